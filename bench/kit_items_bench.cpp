// A retained redraw through the item-style facade: a pattern of 10,000 points as a polyline
// with 500 tic marks and a frame, recorded in portions and shown in the main window's
// 800 x 600 drawing area (the replay and the paint event included). The peer is the same
// drawing done with QPainter directly on a QImage from pixel coordinates.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kit/front_items/drawing.h"
#include "kit/qt/backend.h"
#include "qpainter_peer.h"

namespace {

namespace it = kit::items;
constexpr int32_t width = 800, height = 600;

void draw_pattern(it::Surface s) {
  std::vector<double> xs(10000), ys(10000);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double x = static_cast<double>(i) / (xs.size() - 1);
    xs[i] = 0.1 + 0.8 * x;
    ys[i] = 0.85 - 0.6 * std::exp(-std::pow((x - 0.5) / 0.02, 2)) - 0.05 * std::sin(60 * x);
  }
  it::set_pen(s, 0x000000);
  it::set_brush(s, -1);
  it::rectangle(s, 0.1, 0.1, 0.9, 0.9);
  it::set_pen(s, 0xFF0000);
  it::polyline(s, xs, ys);
  it::set_pen(s, 0x00AA00);
  for (int i = 0; i < 500; ++i) {
    const double x = 0.1 + 0.8 * i / 499.0;
    it::line(s, x, 0.88, std::nullopt, 0.9);
  }
}

it::Window bench_window() {
  it::start();
  it::MainWindowSpec spec;
  spec.title = "Bench";
  const it::Window w = it::open_main_window(spec);
  it::set_drawing_size(w, width, height);
  return w;
}

void BM_ItemsRetainedRedraw(benchmark::State& state) {
  const it::Window w = bench_window();
  for (auto _ : state) {
    const it::Surface s = it::begin_picture(w);
    draw_pattern(s);
    it::end_picture(s);
    kit::qt::Backend::instance().pump();
  }
  state.counters["commands"] = static_cast<double>(it::window_list(w).commands.size());
  it::finish();
}
BENCHMARK(BM_ItemsRetainedRedraw)->Unit(benchmark::kMillisecond);

void BM_ItemsQPainterDirect(benchmark::State& state) {
  const it::Window w = bench_window();
  const it::Surface s = it::begin_picture(w);
  draw_pattern(s);
  it::end_picture(s);
  const bench_peer::Direct d = bench_peer::direct_drawing(it::window_list(w), width, height);
  it::finish();
  QImage img(width, height, QImage::Format_RGB32);
  const QFont font = bench_peer::direct_font(12);
  for (auto _ : state) {
    bench_peer::draw_direct(img, d, font);
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_ItemsQPainterDirect)->Unit(benchmark::kMillisecond);

}  // namespace
