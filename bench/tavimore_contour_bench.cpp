// The plot program's contour view over 50 profiles of 3000 points on one x grid (a powder
// pattern whose peaks shift and grow down the series): the grid check that builds the grid,
// and the map of filled custom levels drawn whole into a main window of 1200 x 800 and as its
// drawing list alone. The peers: for the check, one plain copy of the intensities into a
// matrix (the floor of any check that reads every point); for the map, the kit's filled
// bands of the same grid with the same thresholds, without frame, axes, titles or key.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kit/core/pg_contour.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "runtime/state_registry.h"

namespace {

constexpr int32_t Profiles = 50, Points = 3000;

void load_series() {
  for (int32_t k = 1; k <= Profiles; ++k) {
    murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(k);
    murv::Allocate_Diffraction_Pattern(p, Points);
    p.scattering_variable = "2theta";
    for (int32_t i = 1; i <= Points; ++i) {
      const float x = 10.0f + 0.04f * float(i - 1);
      const float t = std::fmod(x + 0.01f * float(k), 2.5f) - 1.25f;
      p.x(i) = x;
      p.y(i) = 100.0f + (500.0f + 20.0f * float(k)) * std::exp(-t * t / 0.01f);
    }
    p.npts = Points, p.xmin = p.x(1), p.xmax = p.x(Points), p.ymin = 100, p.ymax = 1600;
    p.tsample = 10.0f + 5.0f * float(k);
  }
  pelv::profile_slots.nperfiles = Profiles;
  pelv::xspace.PresentXspace = "2theta";
}

void BM_Check_Contour_Data_50x3000(benchmark::State& state) {
  fio::reset_states(fio::State_Scope::Program);
  load_series();
  bool error = true;
  std::string message;
  for (auto _ : state) {
    pelv::Check_Contour_Data(0, 200, 1, Profiles, error, message);
    benchmark::DoNotOptimize(pelv::contour_view.GridZ.data());
  }
  if (error) state.SkipWithError(message.c_str());
  fio::reset_states(fio::State_Scope::Program);
}
BENCHMARK(BM_Check_Contour_Data_50x3000)->Unit(benchmark::kMicrosecond);

void BM_Check_Contour_Data_Peer_Copy(benchmark::State& state) {
  fio::reset_states(fio::State_Scope::Program);
  load_series();
  std::vector<float> z(std::size_t(Profiles) * Points);
  for (auto _ : state) {
    for (int32_t k = 1; k <= Profiles; ++k) {
      const murv::Diffraction_Pattern& p = pelv::profile_slots.Profiles(k);
      for (int32_t i = 1; i <= Points; ++i) z[std::size_t(i - 1) + std::size_t(k - 1) * Points] = p.y(i);
    }
    benchmark::DoNotOptimize(z.data());
  }
  fio::reset_states(fio::State_Scope::Program);
}
BENCHMARK(BM_Check_Contour_Data_Peer_Copy)->Unit(benchmark::kMicrosecond);

void open_window() {
  fio::reset_states(fio::State_Scope::Program);
  kit::res::start(pelv::tavimore_resources());
  kit::res::open_main_window("Tavimore-2006", 30001, 1200, 800);
  pelv::root_window.window_open = true;
  kit::qt::Backend::instance().pump();
  load_series();
  bool error = true;
  std::string message;
  pelv::Check_Contour_Data(0, 200, 1, Profiles, error, message);
  pelv::plot_preferences.contour_type = 5;
}

void run_map(benchmark::State& state, bool whole) {
  open_window();
  if (!whole) kit::res::graphics().select(kit::gfx::TargetKind::HardCopy, 9, 1200, 800);
  for (auto _ : state) {
    if (whole) {
      pelv::Plot_Graph2DContour(Profiles, 10, 130, 1, Profiles);
      kit::qt::Backend::instance().pump();
    } else {
      pelv::graphics_state.HardCopyActive = true;
      kit::res::graphics().current().list.clear();
      pelv::Plot_Graph2DContour(Profiles, 10, 130, 1, Profiles);
      pelv::graphics_state.HardCopyActive = false;
    }
  }
  if (!whole) {
    const auto& commands = kit::res::graphics().current().list.commands;
    std::size_t points = 0;
    for (const auto& c : commands) points += c.pts.size();
    state.counters["commands"] = double(commands.size());
    state.counters["points"] = double(points);
  }
  kit::res::finish();
  fio::reset_states(fio::State_Scope::Program);
}
void BM_Contour_Type5_50x3000(benchmark::State& state) { run_map(state, true); }
BENCHMARK(BM_Contour_Type5_50x3000)->Unit(benchmark::kMillisecond);
void BM_Contour_Type5_50x3000_ListOnly(benchmark::State& state) { run_map(state, false); }
BENCHMARK(BM_Contour_Type5_50x3000_ListOnly)->Unit(benchmark::kMillisecond);

void BM_Contour_Type5_Peer_KitBands(benchmark::State& state) {
  fio::reset_states(fio::State_Scope::Program);
  load_series();
  kit::pg::Grid grid;
  for (int32_t i = 1; i <= Points; ++i) grid.x.push_back(pelv::profile_slots.Profiles(1).x(i));
  for (int32_t k = 1; k <= Profiles; ++k) grid.y.push_back(k);
  for (int32_t k = 1; k <= Profiles; ++k)
    for (int32_t i = 1; i <= Points; ++i) grid.z.push_back(pelv::profile_slots.Profiles(k).y(i));
  const auto [zmin, zmax] = kit::pg::z_range(grid);
  std::vector<double> t;
  for (int32_t k = 0; k <= 30; ++k) t.push_back(zmin + (zmax - zmin) * k / 30);
  for (auto _ : state) {
    auto bands = kit::pg::filled_bands(grid, t);
    benchmark::DoNotOptimize(bands.data());
  }
  fio::reset_states(fio::State_Scope::Program);
}
BENCHMARK(BM_Contour_Type5_Peer_KitBands)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
