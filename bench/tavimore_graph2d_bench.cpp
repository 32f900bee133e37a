// The plot program's 2-D plot in a main window of 1200 x 800 pixels: one .prf profile of
// 10,000 points with 500 reflection ticks (the redraw of a zoom or a drag must stay under a
// frame of 16 ms), and 50 profiles of 5000 points. Each is measured whole (a new bitmap, the
// drawing, the bitmap rasterised and put on the window) and as the drawing list alone; the
// peer draws the first picture's points, curves and ticks with QPainter directly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/state_registry.h"

// The peer: Qt's painter, after the suite's headers (Qt's keywords are macros).
#include <QImage>
#include <QPainter>

namespace {

// A pseudo-random number in [0, 1) of an integer, the same on every run.
float hashed(int32_t r) {
  uint32_t h = uint32_t(r) * 2654435761u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return float(h & 0xFFFFFF) / float(0x1000000);
}

// Slot k: n points over 10..130 degrees with a peak every 0.24 degrees on a falling
// background; the heights spread as a powder pattern's do (a few strong, most weak).
void load(int32_t k, int32_t n, const char* kind, int32_t reflections) {
  murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(k);
  pelv::Profile_Info& info = pelv::profile_slots.Profiles_Info(k);
  murv::Allocate_Diffraction_Pattern(p, n);
  p.scattering_variable = "2theta";
  const float step = 120.0f / float(n - 1);
  for (int32_t i = 1; i <= n; ++i) {
    const float x = 10.0f + step * float(i - 1);
    const int32_t r = int32_t(std::lround(x / 0.24f));
    const float t = x - 0.24f * float(r), u = hashed(r);
    p.x(i) = x;
    p.ycalc(i) = 300.0f - x + 2000.0f * u * u * u * std::exp(-t * t / 0.0008f) + 10.0f * float(k);
    p.y(i) = p.ycalc(i) + 20.0f * std::sin(float(i));
  }
  p.npts = n, p.xmin = p.x(1), p.xmax = p.x(n), p.ymin = 0, p.ymax = 2400;
  info.kind = kind;
  info.file_name = "bench" + std::to_string(k) + ".prf";
  info.nphases = reflections > 0 ? 2 : 0;
  info.nrefl = reflections;
  if (reflections > 0) {
    info.ref_pos.allocate({fio::Bounds{1, reflections}});
    info.ref_phase.allocate({fio::Bounds{1, reflections}});
    for (int32_t r = 1; r <= reflections; ++r) {
      info.ref_pos(r) = 10.0f + 0.24f * float(r);
      info.ref_phase(r) = 1 + r % 2;
    }
  }
  pelv::profile_slots.nperfiles = std::max(pelv::profile_slots.nperfiles, k);
}

void open_window(int32_t profiles, int32_t points, int32_t reflections) {
  fio::reset_states(fio::State_Scope::Program);
  kit::res::start(pelv::tavimore_resources());
  kit::res::open_main_window("Tavimore-2006", 30001, 1200, 800);
  kit::res::status_bar_parts({4500, 1500, 1500, 1500, 1000});
  pelv::root_window.window_open = true;
  kit::qt::Backend::instance().pump();
  for (int32_t k = 1; k <= profiles; ++k) load(k, points, k == 1 && reflections > 0 ? "PRF" : "DATA", k == 1 ? reflections : 0);
  pelv::Plot_ReMake_State();
}

void run(benchmark::State& state, bool whole) {
  const pelv::Graphics_State& s = pelv::graphics_state;
  const int32_t n = pelv::profile_slots.nperfiles;
  if (!whole) kit::res::graphics().select(kit::gfx::TargetKind::HardCopy, 9, 1200, 800);
  for (auto _ : state) {
    if (whole) pelv::plot_graph2d(n, s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax);
    else pelv::Draw_Graph2D_Picture(n, s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax);
    kit::qt::Backend::instance().pump();
  }
  kit::res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

void BM_Graph2D_Prf10000(benchmark::State& state) {
  open_window(1, 10000, 500);
  run(state, true);
}
BENCHMARK(BM_Graph2D_Prf10000)->Unit(benchmark::kMillisecond);

void BM_Graph2D_Prf10000_ListOnly(benchmark::State& state) {
  open_window(1, 10000, 500);
  run(state, false);
}
BENCHMARK(BM_Graph2D_Prf10000_ListOnly)->Unit(benchmark::kMillisecond);

void BM_Graph2D_50x5000(benchmark::State& state) {
  open_window(50, 5000, 0);
  run(state, true);
}
BENCHMARK(BM_Graph2D_50x5000)->Unit(benchmark::kMillisecond);

void BM_Graph2D_50x5000_ListOnly(benchmark::State& state) {
  open_window(50, 5000, 0);
  run(state, false);
}
BENCHMARK(BM_Graph2D_50x5000_ListOnly)->Unit(benchmark::kMillisecond);

// The peer: the same points, curves and ticks drawn with QPainter straight onto an image of
// the window's size, smoothed as the kit smooths (markers and ticks on the pixel grid).
void BM_QPainterSamePicture(benchmark::State& state) {
  open_window(1, 10000, 500);
  const pelv::Graphics_State& s = pelv::graphics_state;
  const murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(1);
  const pelv::Profile_Info& info = pelv::profile_slots.Profiles_Info(1);
  const double w = 1200, h = 800;
  auto px = [&](double x) { return (0.15 + 0.7 * (x - double(s.PlotXmin)) / double(s.PlotXmax - s.PlotXmin)) * w; };
  auto py = [&](double y) { return (1 - (0.15 + 0.7 * (y - double(s.PlotYmin)) / double(s.PlotYmax - s.PlotYmin))) * h; };
  QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, w, h), QColor(150, 200, 150));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::red, 1.0));
    for (int32_t i = 1; i <= p.npts; ++i) {
      const double x = std::floor(px(p.x(i))) + 0.5, y = std::floor(py(p.y(i))) + 0.5;
      const QPointF c[5] = {{x - 3, y - 4}, {x + 3, y - 4}, {x + 3, y + 4}, {x - 3, y + 4}, {x - 3, y - 4}};
      painter.drawPolyline(c, 5);
    }
    std::vector<QLineF> ticks;
    for (int32_t r = 1; r <= info.nrefl; ++r) {
      const double x = std::floor(px(info.ref_pos(r))) + 0.5;
      const int32_t ph = info.ref_phase(r);
      ticks.emplace_back(x, py(double(s.DiffOffset + s.ReflTickTop(ph))), x, py(double(s.DiffOffset + s.ReflTickBottom(ph))));
    }
    painter.setPen(QPen(QColor(0, 128, 0), 1.0));
    painter.drawLines(ticks.data(), int(ticks.size()));
    painter.setRenderHint(QPainter::Antialiasing, true);
    std::vector<QPointF> line(std::size_t(p.npts));
    for (int32_t curve = 0; curve < 3; ++curve) {
      for (int32_t i = 1; i <= p.npts; ++i) {
        const double y = curve == 0 ? double(p.y(i)) : curve == 1 ? double(p.ycalc(i)) : double(s.DiffOffset - p.ycalc(i) + p.y(i));
        line[std::size_t(i - 1)] = QPointF(px(double(p.x(i))), py(y));
      }
      painter.setPen(QPen(curve == 0 ? Qt::red : curve == 1 ? Qt::black : Qt::blue, 1.0));
      painter.drawPolyline(line.data(), int(line.size()));
    }
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
  kit::res::finish();
  fio::reset_states(fio::State_Scope::Program);
}
BENCHMARK(BM_QPainterSamePicture)->Unit(benchmark::kMillisecond);

}  // namespace
