// A drawing child window of 1200 x 800 pixels: a bitmap of its size put on it, and a
// drawing list of a 10,000-point curve replayed there, each with the paint event that shows
// it. The peers are the same two things done with QPainter directly on a QImage.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"

namespace {

// The kit benches and the QPainter ones share these constants, so both sides of a comparison cover
// the same 960,000 pixels and the same number of curve points.
constexpr int32_t width = 1200, height = 800, points = 10000;

// The static local lives until the program ends, so the reference stays valid however long the kit
// keeps it after start.
const kit::ResourceSet& no_resources() {
  static kit::ResourceSet set;
  return set;
}

// The product of sine and cosine stays within -1 and 1, so the value lies between 0.1 and 0.9 and
// fits a unit-square frame; curve(0) is 0.5.
double curve(int32_t i) { return 0.5 + 0.4 * std::sin(i * 0.01) * std::cos(i * 0.0007); }

// Starts the kit, opens the window and pumps once, so events already pending from the opening are
// handled before a caller starts timing. The caller ends the session with finish.
int32_t open_child() {
  kit::res::start(no_resources());
  kit::res::ChildWindow spec;
  spec.title = "Bench";
  spec.width = width;
  spec.height = height;
  const int32_t w = kit::res::open_drawing_window(spec);
  kit::qt::Backend::instance().pump();
  return w;
}

void BM_PutBitmapOnChild(benchmark::State& state) {
  const int32_t w = open_child();
  const int32_t bm = kit::res::create_bitmap(width, height);
  kit::res::select_bitmap(bm);
  kit::gfx::Graphics& g = kit::res::graphics();
  g.units(0, 0, 1, 1);
  // Each segment needs point i + 1, so the loop stops one short: 10,000 points give 9,999 separate
  // lines, the last ending at x = 0.9999.
  for (int32_t i = 0; i + 1 < points; ++i) g.line(i / double(points), curve(i), (i + 1) / double(points), curve(i + 1));
  kit::res::bitmap_picture(bm);  // drawn once; the loop only puts it
  for (auto _ : state) {
    kit::res::put_bitmap(bm, w, 0, 0);
    kit::qt::Backend::instance().pump();
  }
  kit::res::finish();
}
BENCHMARK(BM_PutBitmapOnChild)->Unit(benchmark::kMillisecond);

void BM_ReplayPointsOnChild(benchmark::State& state) {
  const int32_t w = open_child();
  kit::gfx::Graphics g;
  // The plot is recorded for the size the window reports, which need not be taken to equal the
  // size asked for.
  auto [dw, dh] = kit::res::window_drawing_size(w);
  g.select(kit::gfx::TargetKind::Window, w, dw, dh);
  std::vector<double> xs(points), ys(points);
  for (int32_t i = 0; i < points; ++i) xs[i] = i / double(points), ys[i] = curve(i);
  g.polyline(xs, ys);
  // Recording ends here, outside the loop, so the timing covers only the replay and the pumped
  // events.
  const kit::gfx::DrawList list = g.current().list;
  for (auto _ : state) {
    kit::res::draw_on_window(w, list);
    kit::qt::Backend::instance().pump();
  }
  kit::res::finish();
}
BENCHMARK(BM_ReplayPointsOnChild)->Unit(benchmark::kMillisecond);

void BM_QPainterDrawImage(benchmark::State& state) {
  kit::res::start(no_resources());
  QImage src(width, height, QImage::Format_RGBX8888);
  src.fill(Qt::white);
  QImage onto(width, height, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter p(&onto);
    // Source mode overwrites the target pixels instead of blending with them, which makes this a
    // plain copy with format conversion.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, src);
    p.end();
    benchmark::DoNotOptimize(onto.constBits());
  }
}
BENCHMARK(BM_QPainterDrawImage)->Unit(benchmark::kMillisecond);

void BM_QPainterPolyline(benchmark::State& state) {
  kit::res::start(no_resources());
  QPolygonF line;
  // Pixel rows count downwards, so the curve is flipped: point 0 with value 0.5 lands at (0, 400),
  // and point 5000 has x = 600.
  for (int32_t i = 0; i < points; ++i) line << QPointF(i * width / double(points), (1 - curve(i)) * height);
  QImage onto(width, height, QImage::Format_RGB32);
  for (auto _ : state) {
    // Clearing on each pass keeps antialiased edges from building up over earlier passes; its cost
    // is part of the measured time.
    onto.fill(Qt::white);
    QPainter p(&onto);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.drawPolyline(line);
    p.end();
    benchmark::DoNotOptimize(onto.constBits());
  }
}
BENCHMARK(BM_QPainterPolyline)->Unit(benchmark::kMillisecond);

}  // namespace
