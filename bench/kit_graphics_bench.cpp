// Drawing a pattern plot (3,000 points as markers, the calculated and difference lines,
// 500 reflection marks, axes, titles and a legend) at 800 x 600: recording it through the
// graphics state, replaying it onto a picture, redrawing the main window, writing PNG
// (the kit's encoder and Qt's) and PostScript. The peer is the same drawing done with
// QPainter directly on a QImage, from coordinates already in pixels: the window redraw is
// measured against it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "kit/qt/painter.h"
#include "kit/tests/live_plot.h"
#include "qpainter_peer.h"

namespace {

constexpr int32_t width = 800, height = 600;

const kit::ResourceSet& no_resources() {
  static kit::ResourceSet set;
  return set;
}

kit::gfx::DrawList pattern() {
  kit::gfx::Graphics g;
  g.select(kit::gfx::TargetKind::Bitmap, 1, width, height);
  kit_test::live_plot(g, 3000, 500);
  return g.current().list;
}

void BM_RecordPattern(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pattern());
}
BENCHMARK(BM_RecordPattern)->Unit(benchmark::kMillisecond);

void BM_ReplayOntoPicture(benchmark::State& state) {
  kit::res::start(no_resources());
  kit::gfx::DrawList list = pattern();
  kit::gfx::Rgba picture = kit::res::render_picture(list, width, height);
  for (auto _ : state) {
    kit::res::draw_onto(list, picture);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}
BENCHMARK(BM_ReplayOntoPicture)->Unit(benchmark::kMillisecond);

// The main window's drawing area of 800 x 600 gets the plot and shows it (the paint event
// included).
void BM_WindowRedraw(benchmark::State& state) {
  kit::res::start(no_resources());
  kit::res::open_main_window("Pattern", 0, width, height);
  kit::qt::Backend::instance().pump();
  auto [w, h] = kit::res::window_drawing_size();
  kit::gfx::Graphics g;
  g.select(kit::gfx::TargetKind::Window, 0, w, h);
  kit_test::live_plot(g, 3000, 500);
  const kit::gfx::DrawList list = g.current().list;
  for (auto _ : state) {
    kit::res::draw_on_window(list);
    kit::qt::Backend::instance().pump();
  }
  state.counters["pixels"] = static_cast<double>(w) * h;
  kit::res::finish();
}
BENCHMARK(BM_WindowRedraw)->Unit(benchmark::kMillisecond);

void BM_QPainterDirect(benchmark::State& state) {
  kit::res::start(no_resources());
  const bench_peer::Direct d = bench_peer::direct_drawing(pattern(), width, height);
  QImage img(width, height, QImage::Format_RGB32);
  const QFont font = bench_peer::direct_font(static_cast<int>(0.04 * height));
  for (auto _ : state) {
    bench_peer::draw_direct(img, d, font);
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_QPainterDirect)->Unit(benchmark::kMillisecond);

void BM_WritePng(benchmark::State& state) {
  kit::res::start(no_resources());
  const kit::gfx::Rgba picture = kit::res::render_picture(pattern(), width, height);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = kit::gfx::write_png(picture).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);

void BM_WritePngByQt(benchmark::State& state) {
  kit::res::start(no_resources());
  const kit::gfx::Rgba picture = kit::res::render_picture(pattern(), width, height);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = kit::qt::png_by_qt(picture).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WritePngByQt)->Unit(benchmark::kMillisecond);

void BM_WritePostScript(benchmark::State& state) {
  kit::gfx::DrawList list = pattern();
  for (auto _ : state) benchmark::DoNotOptimize(kit::gfx::write_postscript(list, false));
}
BENCHMARK(BM_WritePostScript)->Unit(benchmark::kMillisecond);

}  // namespace
