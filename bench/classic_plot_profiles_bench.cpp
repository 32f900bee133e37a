// The classic plot program's refinement-profile loading: a current-layout .prf of 50,000
// points and 20,000 reflections in two phases through lecture_rietveld_file, as the open
// command reads it, with the zero-shift correction (the file's terms are zero) and the
// difference line and tic rows computed as every load does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/front_items.h"
#include "synthetic_prf.h"

namespace {

const std::string& profile_file() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "classic_plot_bench_50000.prf").string();
    bench_prf::write(p, {"Benchmark profile", 2, 50000, 0.002, 0.01, 20000, 0.005});
    return p;
  }();
  return path;
}

void BM_Tavimore_prf_50000_points_20000_reflections(benchmark::State& state) {
  kit::items::start();
  tvm::Tavimore_params& p = tvm::tavimore_params();
  tvm::reset_tavimore_params();
  tvm::set_redraw_hook(tvm::dessin);
  p.MaxCourbes = 8;
  p.MaxPoints = 60000;
  p.MaxRefl = 25000;
  tvm::allocate_arrays();
  tvm::allocate_tmp_arrays();
  tvm::init_param();
  p.tavimore_file_setup = "";
  tvm::read_tavimore_set(0);
  p.run_Tavimore_by_command_line = true;
  for (auto _ : state) {
    p.Npat = p.nb_pattern_to_plot = p.num_file_on_screen = 0;
    p.current_file_name = profile_file();
    p.Num_file_format = 101;
    tvm::lecture_rietveld_file();
    if (!p.Lecture_ok) state.SkipWithError("the load failed");
    benchmark::DoNotOptimize(p.Y(1, 1));
  }
  state.counters["points"] = double(p.nombre_de_points(1));
  state.counters["reflections"] = double(p.nombre_de_points(4));
}

}  // namespace

BENCHMARK(BM_Tavimore_prf_50000_points_20000_reflections)->Unit(benchmark::kMillisecond);
