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

// The peer: the same primitives in pixel coordinates, drawn with QPainter on a QImage,
// smoothed as the kit draws them.
struct Direct {
  struct Line {
    QColor colour;
    QPolygonF pts;
  };
  struct Text {
    QColor colour;
    QPointF at;
    double rotation;
    int justify;
    QString text;
  };
  std::vector<Line> lines;
  std::vector<Text> texts;
};

Direct direct_drawing(const kit::gfx::DrawList& list, int32_t w, int32_t h) {
  Direct d;
  auto at = [&](kit::gfx::Pt q) { return QPointF(q.x * w, (1 - q.y) * h); };
  auto colour = [](int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
  for (const kit::gfx::Command& c : list.commands) {
    if (c.kind == kit::gfx::CmdKind::Polyline || c.kind == kit::gfx::CmdKind::Polygon) {
      Direct::Line l{colour(c.style.colour), {}};
      for (auto& p : c.pts) l.pts << at(p);
      d.lines.push_back(l);
    } else if (c.kind == kit::gfx::CmdKind::Marker) {
      for (auto& s : kit::gfx::marker_shape(c, list.aspect).lines) {
        Direct::Line l{colour(c.style.colour), {}};
        for (auto& p : s) l.pts << at(p);
        d.lines.push_back(l);
      }
    } else if (c.kind == kit::gfx::CmdKind::Text) {
      d.texts.push_back({colour(c.style.colour), at(c.pts[0]), c.rotation, static_cast<int>(c.justify),
                         QString::fromStdString(c.text)});
    }
  }
  return d;
}

void BM_QPainterDirect(benchmark::State& state) {
  kit::res::start(no_resources());
  const Direct d = direct_drawing(pattern(), width, height);
  QImage img(width, height, QImage::Format_RGB32);
  QFont font("DejaVu Sans");
  font.setPixelSize(static_cast<int>(0.04 * height));
  for (auto _ : state) {
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& l : d.lines) {
      p.setPen(QPen(l.colour, 1));
      p.drawPolyline(l.pts);
    }
    p.setFont(font);
    for (const auto& t : d.texts) {
      p.setPen(t.colour);
      p.save();
      p.translate(t.at);
      p.rotate(-t.rotation);
      double tw = p.fontMetrics().horizontalAdvance(t.text);
      p.drawText(QPointF(t.justify == 1 ? -tw / 2 : t.justify == 2 ? -tw : 0, 0), t.text);
      p.restore();
    }
    p.end();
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
