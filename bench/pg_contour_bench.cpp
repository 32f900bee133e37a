// The kit's series graphics on the plot program's largest inputs: contour lines and filled
// bands of 50 profiles of 2000 points and of a 128 x 128 detector frame, the full redraw
// of the frame's map (lines and custom bands with the key, into a drawing list), and a
// shaded surface of 200 x 50 cells. tools/bench_pg_contour_peers.py times matplotlib's
// contour generator on the same grids.
#include <benchmark/benchmark.h>

#include <cmath>
#include <array>
#include <cstdint>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/core/pg_3d.h"
#include "kit/core/pg_contour.h"

using namespace kit;

namespace {

// 50 profiles of 2000 points: peaks that drift and grow from profile to profile over a
// sloping background.
pg::Grid series(std::size_t nx, std::size_t ny) {
  pg::Grid g;
  for (std::size_t i = 0; i < nx; ++i) g.x.push_back(10 + 0.05 * static_cast<double>(i));
  for (std::size_t j = 0; j < ny; ++j) g.y.push_back(static_cast<double>(j + 1));
  for (std::size_t j = 0; j < ny; ++j)
    for (std::size_t i = 0; i < nx; ++i) {
      double x = g.x[i], v = 50 - 0.2 * x;
      for (int k = 0; k < 12; ++k) {
        double c = 15 + 7 * k + 0.02 * static_cast<double>(j), w = 0.1 + 0.01 * k;
        v += (1000 + 20.0 * static_cast<double>(j) * (k % 3)) * std::exp(-(x - c) * (x - c) / (2 * w * w));
      }
      g.z.push_back(v);
    }
  return g;
}

// A detector frame: Bragg spots on noise from a fixed generator.
pg::Grid frame(std::size_t n) {
  pg::Grid g;
  for (std::size_t i = 0; i < n; ++i) g.x.push_back(static_cast<double>(i + 1));
  g.y = g.x;
  uint32_t seed = 20261228u;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  };
  std::vector<std::array<double, 3>> spots;
  for (int k = 0; k < 30; ++k) spots.push_back({next() * n, next() * n, 200 + 2000 * next()});
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < n; ++i) {
      double v = 20 + 10 * next();
      for (const auto& s : spots) {
        double dx = static_cast<double>(i) - s[0], dy = static_cast<double>(j) - s[1];
        v += s[2] * std::exp(-(dx * dx + dy * dy) / 8);
      }
      g.z.push_back(v);
    }
  return g;
}

const pg::Grid& series_grid() {
  static const pg::Grid g = series(2000, 50);
  return g;
}
const pg::Grid& frame_grid() {
  static const pg::Grid g = frame(128);
  return g;
}

void lines(benchmark::State& state, const pg::Grid& g) {
  auto [lo, hi] = pg::z_range(g);
  auto levels = pg::equal_levels(lo, hi, 10);
  for (auto _ : state) {
    std::size_t n = 0;
    for (double l : levels) n += pg::contour_lines(g, l).size();
    benchmark::DoNotOptimize(n);
  }
}

void bands(benchmark::State& state, const pg::Grid& g) {
  auto [lo, hi] = pg::z_range(g);
  std::vector<double> t;
  for (int k = 0; k <= 8; ++k) t.push_back(lo + (hi - lo) * k / 8);
  for (auto _ : state) benchmark::DoNotOptimize(pg::filled_bands(g, t));
}

void redraw(benchmark::State& state, int type) {
  const pg::Grid& g = frame_grid();
  gfx::Graphics gr;
  gr.select(gfx::TargetKind::Bitmap, 1, 800, 800);
  pg::ContourMap m;
  m.graph_type = type;
  m.granularity = 20;
  for (int k = 0; k < 20; ++k) m.level_colours.push_back(pg::mix_colour(0xFF0000, 0x0000FF, k / 19.0));
  std::size_t commands = 0;
  for (auto _ : state) {
    gr.current().list.clear();
    pg::Plot plot(gr);
    plot.area(0.1, 0.1, 0.9, 0.85);
    plot.units(1, 1, 128, 128);
    pg::draw_contour_map(plot, g, m);
    plot.border(0);
    plot.x_axis(1, "TN", 0);
    plot.y_axis(1, "TN", 0);
    commands = gr.current().list.commands.size();
  }
  state.counters["commands"] = static_cast<double>(commands);
}

void surface(benchmark::State& state) {
  const pg::Grid g = series(201, 51);
  auto [lo, hi] = pg::z_range(g);
  gfx::Graphics gr;
  gr.select(gfx::TargetKind::Bitmap, 1, 800, 600);
  pg::SurfaceStyle st;
  st.variant = pg::surface_variant(pg::SurfaceOption::SmoothLattice);
  for (auto _ : state) {
    gr.current().list.clear();
    pg::Plot plot(gr);
    plot.area(0.1, 0.1, 0.9, 0.9);
    pg::Projection p({g.x.front(), g.x.back(), g.y.front(), g.y.back(), lo, hi}, 30, 22);
    pg::frame_3d(plot, p, 0);
    pg::surface(plot, p, g, st);
    benchmark::DoNotOptimize(gr.current().list.commands.size());
  }
}

}  // namespace

BENCHMARK_CAPTURE(lines, series_2000x50, series_grid())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bands, series_2000x50, series_grid())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lines, frame_128x128, frame_grid())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bands, frame_128x128, frame_grid())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(redraw, frame_128x128_lines, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(redraw, frame_128x128_bands, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(surface)->Name("surface_200x50")->Unit(benchmark::kMillisecond);
