// nelvin's redraw of a section: a 64 x 64 x 64 map (an orthorhombic cell of 10 x 12 x 14 A, a
// sum of periodic waves), one picture of a layer with 20 levels as contour lines (mode 1) and
// as filled bands (mode 2), each drawn into an 800 x 600 drawing list; and the simulation show,
// the 65 pictures of every layer along z in mode 1. The target is a redraw under 50 ms.
#include <benchmark/benchmark.h>

#include <cmath>

#include "density_maps/nelvin_section.h"
#include "murvlib/murv_crystal_metrics.h"

using namespace nelvin;

namespace {

constexpr int32_t n = 64;

struct Scene {
  Fourier_Map_Data map;
  Fourier_Gui_Settings st;
  kit::gfx::Graphics g;
  Section_Grid grid;
  Scene() {
    murv::set_crystal_cell({10, 12, 14}, {90, 90, 90}, map.header.cell);
    map.header.title = "Benchmark map";
    map.header.ngrid = {n, n, n};
    map.header.limits = {0, 1, 0, 1, 0, 1};
    map.header.steps = {1.0f / n, 1.0f / n, 1.0f / n};
    map.rho.allocate({fio::Bounds{1, n}, fio::Bounds{1, n}, fio::Bounds{1, n}});
    const double tau = 6.283185307179586;
    for (int32_t k = 1; k <= n; ++k)
      for (int32_t j = 1; j <= n; ++j)
        for (int32_t i = 1; i <= n; ++i) {
          const double x = double(i - 1) / n, y = double(j - 1) / n, z = double(k - 1) / n;
          map.rho(i, j, k) = float(std::cos(tau * 2 * x) * std::cos(tau * 3 * y) + 0.5 * std::sin(tau * (x + y + z)) +
                                   0.3 * std::cos(tau * 5 * z));
        }
    Build_Fourier_Work_Grid(map);
    start_fourier_gui_settings(st);
    g.select(kit::gfx::TargetKind::Bitmap, 1, 800, 600);
  }
  void draw(Fourier_Plot_State& ps) {
    SectionTarget t{g, 800, 600, "Benchmark map", {}};
    g.current().list.clear();
    benchmark::DoNotOptimize(Draw_Fourier_Section(map, ps, st, grid, t));
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

void BM_Redraw(benchmark::State& state) {
  Scene& s = scene();
  Fourier_Plot_State ps;
  ps.mode = int32_t(state.range(0));
  ps.layer[2] = 17;
  for (auto _ : state) s.draw(ps);
  state.counters["commands"] = double(s.g.current().list.commands.size());
}
BENCHMARK(BM_Redraw)->Arg(draw_mode::contour)->Arg(draw_mode::filled)->Unit(benchmark::kMillisecond);

void BM_SimulationShow(benchmark::State& state) {
  Scene& s = scene();
  Fourier_Plot_State ps;
  for (auto _ : state)
    for (int32_t L = 1; L <= n + 1; ++L) {
      ps.layer[2] = L;
      s.draw(ps);
    }
}
BENCHMARK(BM_SimulationShow)->Unit(benchmark::kMillisecond);

}  // namespace
