// The PbSO4 example refined in process, from the control file to the last output file, in a
// scratch folder: with NCY 1 (one least-squares cycle after the set-up: profile with
// derivatives, normal matrix, solution, shifts, then the end-of-run output) and with the
// example's NCY 20 (the cycles until convergence). The cycles of the last run are counted
// from their headings; the cost of one cycle is the difference of the two runs over the
// extra cycles.
// Peers measured on this job: GSAS-II 0.28-0.39 s per cycle, libobjcryst 0.13 s per cycle
// (tools/bench_objcryst_pbso4.py re-measures the latter).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
// GCC 12 reports a false "may be used uninitialized" inside the std::function members of
// <regex> when it is compiled with the sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string>
#include <vector>

#include "engine_bench_support.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"

namespace {

namespace fs = std::filesystem;

// Shows nothing; counts the cycle headings of the run.
class Quiet_Sink : public kv::Run_Sink {
 public:
  int32_t cycles = 0;
  void message_line(std::string_view m) override { cycles += m.find(">>> CYCLE:") != std::string_view::npos; }
  void message_value(std::string_view m, int32_t, float, int32_t) override {
    cycles += m.find(">>> CYCLE:") != std::string_view::npos;
  }
  void stop_warning(std::string_view) override {}
  void error_box(std::string_view, std::string_view) override {}
  void update_live_plot(int32_t) override {}
  void clear_live_plot() override {}
  void reset_live_plot() override {}
  void check_stop_request(int32_t&) override {}
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the job `code` of the current folder in process (its control file names the data
// file); the cycles it made.
int32_t run_job(const std::string& code) {
  kv::reset_program_state();
  auto sink = std::make_shared<Quiet_Sink>();
  kv::bind_sink(sink);
  kv::bind_engine_stages();
  kv::front().File_Code(0) = code;
  kv::Run_One_Job();
  return sink->cycles;
}

std::string with_cycles(const std::string& pcr, int32_t ncy) {
  return std::regex_replace(pcr, std::regex("\n 20  0.10"),
                            "\n" + std::string(ncy < 10 ? "  " : " ") + std::to_string(ncy) + "  0.10");
}

void BM_Pbso4_Run(benchmark::State& state) {
  const int32_t ncy = int32_t(state.range(0));
  kv_bench::Scratch_Dir scratch("kv_pbso4_bench");
  const fs::path ex = fs::path(KV_SOURCE_DIR) / "examples/pbso4";
  const std::string pcr = with_cycles(slurp(ex / "pbso4.pcr"), ncy);
  fs::copy_file(ex / "pbso4n.dat", "pbso4n.dat", fs::copy_options::overwrite_existing);
  int32_t cycles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    { std::ofstream("pbso4.pcr", std::ios::binary) << pcr; }
    state.ResumeTiming();
    cycles = run_job("pbso4");
  }
  state.counters["cycles"] = cycles;
}
BENCHMARK(BM_Pbso4_Run)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The 100-atom P 1 case (bench/data, written by tools/gen_p1_bench_jobs.py): the scale,
// background and the 300 coordinates refined from shifted positions with NCY 1 and 3. The
// refinement reads the pattern that its calculation job (p1calc.pcr: the simulated pattern
// with Poisson noise) made once, p1calc_100.sim, so that every run refines the same counts
// (the program seeds the noise from the clock). libobjcryst takes about 10 s per cycle on a
// 100-atom P 1 case.
void BM_P1_Refinement(benchmark::State& state) {
  const int32_t ncy = int32_t(state.range(0));
  kv_bench::Scratch_Dir scratch("kv_p1_bench");
  const fs::path data = fs::path(KV_SOURCE_DIR) / "bench/data";
  fs::copy_file(data / "p1calc_100.sim", "p1calc.sim", fs::copy_options::overwrite_existing);
  const std::string pcr = with_cycles(slurp(data / "p1ref.pcr"), ncy);
  int32_t cycles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    { std::ofstream("p1ref.pcr", std::ios::binary) << pcr; }
    state.ResumeTiming();
    cycles = run_job("p1ref");
  }
  state.counters["cycles"] = cycles;
  state.counters["points"] = kv::data().NPTS(1);
}
BENCHMARK(BM_P1_Refinement)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The processor time of the calling thread in seconds: on a loaded machine the time the
// thread waits for its core is not the job's.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Runs the job `code` as run_job does; its processor seconds, and the cycles it made in
// `cycles`.
double timed_job(const std::string& code, int32_t& cycles) {
  const double t0 = thread_seconds();
  cycles = run_job(code);
  return thread_seconds() - t0;
}

// The P 1 atom-count series (bench/data, tools/gen_p1_bench_jobs.py): 25 to 400 atoms at the
// density of the 100-atom case (the cell grows with the atoms, and the reflections with it),
// the same instrument and range, the scale, the background and x, y, z of every atom but the
// first (which fixes the origin) refined from shifted positions. The refinement reads the
// pattern its calculation job made once (p1calc_N.sim): the same counts in every run. Each
// iteration runs the refinement with NCY 1 and with NCY 2; its time is one cycle, the
// difference of their processor times. (The 400-atom case is more than its pattern determines: its third cycle stops
// on divergence before the solution; its second is whole, like every case's.) Every case
// runs with the same dimension file, large enough for 400 atoms, so the array sizes do not
// change between the cases. Counters: atoms, reflections of the pattern, points, refined
// parameters, and the cycles of the NCY 2 run.
void BM_P1_Atoms(benchmark::State& state) {
  const int32_t atoms = int32_t(state.range(0));
  const std::string tag = "_" + std::to_string(atoms);
  kv_bench::Scratch_Dir scratch("kv_p1_atoms_bench");
  const fs::path data = fs::path(KV_SOURCE_DIR) / "bench/data";
  fs::copy_file(data / ("p1calc" + tag + ".sim"), "p1calc.sim", fs::copy_options::overwrite_existing);
  { std::ofstream("korvalin.dim", std::ios::binary) << "MaxPOINT = 70000 !\nMaxREFLX = 20000 !\nMaxPARAM = 1300 !\nMaxOVERL = 8000 !\n"; }
  const std::string ref = slurp(data / ("p1ref" + tag + ".pcr"));
  const std::string one = with_cycles(ref, 1), two = with_cycles(ref, 2);
  int32_t cycles = 0;
  for (auto _ : state) {
    { std::ofstream("p1ref.pcr", std::ios::binary) << one; }
    const double t1 = timed_job("p1ref", cycles);
    { std::ofstream("p1ref.pcr", std::ios::binary) << two; }
    const double t2 = timed_job("p1ref", cycles);
    state.SetIterationTime(std::max(0.0, t2 - t1));
  }
  state.counters["atoms"] = atoms;
  state.counters["reflections"] = kv::NREF(1, 1);
  state.counters["points"] = kv::data().NPTS(1);
  state.counters["params"] = kv::codes().Refined_Count;
  state.counters["cycles"] = cycles;
}
BENCHMARK(BM_P1_Atoms)
    ->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)
    ->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace
