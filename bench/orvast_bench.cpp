// The console Fourier program's map synthesis: 20,000 reflections of P 1 21/c 1 spread over
// the group's four operators with their Friedel mates into a 64^3 coefficient grid, the
// FFT and the densities; and the 64^3 three-dimensional FFT alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "density_maps/fourier_fft.h"
#include "density_maps/orvast.h"
#include "murvlib/murv_library.h"
#include "murvlib/murv_reflections_utilities.h"

namespace {

constexpr int32_t n_grid = 64;
constexpr int32_t n_reflections = 20000;

void prepare_synthesis(orvast::Orvast_State& s, std::ostream& con) {
  murv::reset_all();
  orvast::Init_Fourier_Variables(s);
  s.con = &con;
  murv::set_crystal_cell({10.0f, 11.0f, 12.0f}, {90.0f, 101.0f, 90.0f}, s.ins.Cell);
  murv::Set_SpaceGroup("P 1 21/c 1", s.ins.SpG);
  s.grid.Nx = s.grid.Ny = s.grid.Nz = n_grid;
  uint32_t seed = 20261227u;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / 16777216.0f;
  };
  for (int32_t h = -20; h <= 20; ++h)
    for (int32_t k = 0; k <= 22; ++k)
      for (int32_t l = 0; l <= 21 && int32_t(s.refl.list.size()) < n_reflections; ++l) {
        murv::Hkl_Reflection r;
        r.h = {h, k, l};
        r.fobs = 100.0f * next();
        r.fcalc = r.fobs;
        r.phase = next() < 0.5f ? 0.0f : 180.0f;
        r.s = murv::hs_i(r.h, s.ins.Cell);
        r.aux1 = 1.0f;
        s.refl.list.push_back(r);
      }
  s.ins.Smin = 0.0f;
  s.ins.Smax = 10.0f;
}

void BM_Synthesis64(benchmark::State& st) {
  std::ostringstream con;
  const auto s = std::make_unique<orvast::Orvast_State>();
  prepare_synthesis(*s, con);
  for (auto _ : st) {
    orvast::Fourier_FFT_Map(*s);
    benchmark::DoNotOptimize(s->grid.Rho_Max);
  }
  st.counters["reflections"] = double(s->grid.Nref_Used);
}
BENCHMARK(BM_Synthesis64)->Unit(benchmark::kMillisecond);

void BM_FFT3D_64(benchmark::State& st) {
  std::vector<fourier::Complex_SP> grid(std::size_t(n_grid) * n_grid * n_grid);
  for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = {std::cos(0.731f * float(i % 977)), 0.5f};
  int32_t ierr = 0;
  for (auto _ : st) {
    fourier::FFT_3D(fourier::Complex_Grid_View::contiguous(grid.data(), n_grid, n_grid, n_grid), -1, ierr);
    benchmark::DoNotOptimize(grid.data());
  }
}
BENCHMARK(BM_FFT3D_64)->Unit(benchmark::kMillisecond);

}  // namespace
