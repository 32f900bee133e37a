// The classic plot program's memory on a large refinement profile: a current-layout .prf of
// 2,000,000 points and 20,000 reflections (98 MB of text) named on the command line, run as
// the executable runs it (the start sequence, the load, the plot in the main window, then
// the window closed, which saves the last plot into the program's folder). The counter
// peak_rss_MiB is the process's peak resident size (getrusage) at the end; run this benchmark
// alone in its process (--benchmark_filter), as every run adds to the one peak.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/shell/start.h"
#include "kit/front_items/front_items.h"
#include "synthetic_prf.h"

namespace {

namespace it = kit::items;

constexpr int points = 2000000, reflections = 20000;

// The file, written once a run (streamed: the writing adds nothing to the peak).
const std::string& profile_file() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "classic_plot_bench_2000000.prf").string();
    bench_prf::write(p, {"Large profile", 1, points, 0.00007, 0.001, reflections, 0.007});
    return p;
  }();
  return path;
}

double peak_rss_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kibibytes on Linux
}

void BM_Tavimore_prf_2000000_points_load_and_plot(benchmark::State& state) {
  const std::string& file = profile_file();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "classic_plot_bench_folder";
  std::filesystem::create_directories(folder);
  setenv("TAVIMORE", folder.c_str(), 1);
  it::start();
  tvm::set_redraw_hook(tvm::dessin);
  tvm::Tavimore_params& p = tvm::tavimore_params();
  double commands = 0;
  for (auto _ : state) {
    tvm::reset_tavimore_params();
    // The window as the user leaves it: closed from its menu, the quit question answered.
    it::play_script("menu 16385\nanswer 1\n");
    tvm::set_exit_hook([&](int32_t) {
      commands = double(it::window_list(p.fenetre_principale).commands.size());
    });
    if (tvm::tavimore_main({file}) != 0 || !it::script_finished()) state.SkipWithError("the run failed");
  }
  state.counters["points"] = double(p.nombre_de_points(1));
  state.counters["commands"] = commands;
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  tvm::reset_tavimore_params();
  it::finish();
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_Tavimore_prf_2000000_points_load_and_plot)->Unit(benchmark::kMillisecond)->Iterations(1);
