// The classic plot program's redraw (`dessin`) into its main window's 800 x 600 drawing area:
// extremes, graduations, frame and the retained picture shown (paint event included).
// One pattern of 10,000 points drawn as a line with 500 reflection tics, and 15 patterns of
// 15,000 points each. The peer is the kit's own retained redraw of the same 10,000 points
// and 500 tics as one polyline (kit_items_bench), run in the same binary.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/qt/backend.h"

namespace {

namespace it = kit::items;

// The store, the main window and the patterns: `patterns` curves of `points` points, and
// with tics a reflection row of 500 tics as the last pattern.
void set_up(int32_t patterns, int32_t points, bool tics) {
  it::start();
  tvm::reset_tavimore_params();
  tvm::set_redraw_hook(tvm::dessin);
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.MaxCourbes = 16;
  p.MaxPoints = points;
  tvm::allocate_arrays();
  tvm::allocate_tmp_arrays();
  tvm::init_param();
  tvm::read_tavimore_set(0);
  for (int32_t k = 1; k <= patterns; ++k) {
    for (int32_t i = 1; i <= points; ++i) {
      const double x = static_cast<double>(i - 1) / (points - 1);
      p.X(i, k) = static_cast<float>(10 + 100 * x);
      p.Y(i, k) = static_cast<float>(1000 * std::exp(-std::pow((x - 0.5) / 0.02, 2)) + 50 * std::sin(60 * x) + 100 * k);
    }
    p.nombre_de_points(k) = points;
    p.trace_pattern(k) = true;
    p.pattern(k) = {0x0000FF * (k % 2) + 0x8000 * (k % 3), 0, 0, 1, 1};
  }
  p.Npat = patterns;
  if (tics) {
    const int32_t k = ++p.Npat;
    for (int32_t i = 1; i <= 500; ++i) {
      p.X(i, k) = static_cast<float>(10 + 100 * (i - 1) / 499.0);
      p.Y(i, k) = -100;
    }
    p.nombre_de_points(k) = 500;
    p.trace_pattern(k) = true;
    p.pattern(k) = {0x00AA00, 8, 2, 0, 1};
  }
  p.Lecture_ok = true;
  p.run_Tavimore_by_command_line = true;
  tvm::rw_main();
  it::set_drawing_size(p.fenetre_principale, 800, 600);
}

void redraw(benchmark::State& state) {
  for (auto _ : state) {
    tvm::dessin();
    kit::qt::Backend::instance().pump();
  }
  state.counters["commands"] =
      static_cast<double>(it::window_list(tvm::tavimore_params().fenetre_principale).commands.size());
  tvm::reset_tavimore_params();
  it::finish();
}

void BM_DessinOnePatternWithTics(benchmark::State& state) {
  set_up(1, 10000, true);
  redraw(state);
}
BENCHMARK(BM_DessinOnePatternWithTics)->Unit(benchmark::kMillisecond);

void BM_DessinFifteenPatterns(benchmark::State& state) {
  set_up(15, 15000, false);
  redraw(state);
}
BENCHMARK(BM_DessinFifteenPatterns)->Unit(benchmark::kMillisecond);

// The peer: the kit's retained redraw of 10,000 points as one polyline and 500 tics.
void BM_KitPolylineRedraw(benchmark::State& state) {
  it::start();
  it::MainWindowSpec spec;
  spec.title = "Bench";
  const it::Window w = it::open_main_window(spec);
  it::set_drawing_size(w, 800, 600);
  std::vector<double> xs(10000), ys(10000);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double x = static_cast<double>(i) / (xs.size() - 1);
    xs[i] = 0.15 + 0.7 * x;
    ys[i] = 0.85 - 0.6 * std::exp(-std::pow((x - 0.5) / 0.02, 2)) - 0.05 * std::sin(60 * x);
  }
  for (auto _ : state) {
    const it::Surface s = it::begin_picture(w);
    it::set_pen(s, 0x0000FF);
    it::polyline(s, xs, ys);
    it::set_pen(s, 0x00AA00);
    for (int i = 0; i < 500; ++i) it::line(s, 0.15 + 0.7 * i / 499.0, 0.88, std::nullopt, 0.9);
    it::end_picture(s);
    kit::qt::Backend::instance().pump();
  }
  it::finish();
}
BENCHMARK(BM_KitPolylineRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
