// A long job in the windowed refinement program against the console one: the PbSO4 example
// with the live plot on (Ls2 4) and 200 cycles (relaxed shifts that never converge), run in
// process by wkv2k's own main routine (offscreen, its window, text pane and live plot; Exit
// after the run) and by kv2k's (its messages to a discarded stream). The windowed run may
// cost at most 1.5 times the console run: its plot is redrawn a few times a second, not at
// every cycle, and its windows repaint ten times a second, not at every message line.
// Measured (release, a loaded 15-core machine, means of 3): kv2k 2017 ms, wkv2k 2544 ms
// (1.26x); with a repaint at every line it was 4139 ms against 2071 ms (2.0x).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_bench_support.h"
#include "kit/front_res/front_res.h"
#include "refinement/console/kv2k_state.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_state.h"
#include "runtime/program_main.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;

// The windowed runs draw on the offscreen platform (no display needed).
const bool offscreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return true;
}();

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos) std::abort();
  return text.replace(at, from.size(), to);
}

// The example with 200 cycles (shifts relaxed to a twentieth, so that no cycle meets the
// convergence test) and the live plot on.
void write_job() {
  const fs::path ex = fs::path(KV_SOURCE_DIR) / "examples/pbso4";
  std::string pcr = slurp(ex / "pbso4.pcr");
  pcr = replaced(pcr, "\n 20  0.10  1.00  1.00  1.00  1.00", "\n200  0.01  0.05  0.05  0.05  0.05");
  pcr = replaced(pcr, "   0   0   1   0   0   0   3   0   0   0   0  !-> Patt#: 1",
                 "   0   0   1   0   4   0   3   0   0   0   0  !-> Patt#: 1");
  std::ofstream("pbso4.pcr", std::ios::binary) << pcr;
  fs::copy_file(ex / "pbso4n.dat", "pbso4n.dat", fs::copy_options::overwrite_existing);
}

// The cycle headings in the run's listing.
int32_t cycles_run() {
  const std::string listing = slurp("pbso4.out");
  int32_t n = 0;
  for (std::size_t at = 0; (at = listing.find("CYCLE No.", at)) != std::string::npos; ++at) ++n;
  return n;
}

// Timed runs of the job: each from a fresh copy of the files and a fresh engine; `setup` and
// `done` (untimed) bind and unbind the program around `run`.
void time_runs(benchmark::State& state, const std::function<void()>& setup, const std::function<void()>& run,
               const std::function<void()>& done) {
  kv_bench::Scratch_Dir scratch("kv_wkv2k_job_bench");
  for (auto _ : state) {
    state.PauseTiming();
    write_job();
    kv::reset_program_state();
    kv::bind_engine_stages();
    setup();
    state.ResumeTiming();
    run();
    state.PauseTiming();
    done();
    state.counters["cycles"] = cycles_run();
    state.ResumeTiming();
  }
}

const std::vector<std::string> Args{"pbso4"};

void BM_Kv2k_Job(benchmark::State& state) {
  int saved = -1;
  time_runs(
      state,
      [&] {
        // The console's messages go to a discarded standard output.
        std::cout.flush();
        std::fflush(stdout);
        saved = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
      },
      [] { fio::run_program([] { return kv::Refinement_Console_Main(Args, fio::console_in()); }, std::cout, std::cerr); },
      [&] {
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
      });
}
BENCHMARK(BM_Kv2k_Job)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_Wkv2k_Job(benchmark::State& state) {
  time_runs(
      state,
      [] {
        kit::res::start(wkv2k::wkv2k_resources());
        wkv2k::bind_gui_parts();
        kit::res::play_script("menu 40004\n");
      },
      [] { wkv2k::Refinement_Gui_Main(Args); },
      [] { kit::res::finish(); });
}
BENCHMARK(BM_Wkv2k_Job)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
