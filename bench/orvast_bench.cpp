// The console Fourier program's map synthesis: 20,000 reflections of P 1 21/c 1 spread over
// the group's four operators with their Friedel mates into a 64^3 (and 128^3) coefficient
// grid, the FFT and the densities; and the three-dimensional FFT of such a grid alone. The
// peer is numpy's fftn of the same grids (tools/bench_orvast_peers.py).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "murvlib/fourier_fft.h"
#include "density_maps/orvast.h"
#include "murvlib/murv_library.h"
#include "murvlib/murv_reflections_utilities.h"

namespace {

constexpr int32_t n_reflections = 20000;

void prepare_synthesis(orvast::Orvast_State& s, std::ostream& con, int32_t n_grid) {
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

void BM_Synthesis(benchmark::State& st) {
  std::ostringstream con;
  const auto s = std::make_unique<orvast::Orvast_State>();
  prepare_synthesis(*s, con, int32_t(st.range(0)));
  for (auto _ : st) {
    orvast::Fourier_FFT_Map(*s);
    benchmark::DoNotOptimize(s->grid.Rho_Max);
  }
  st.counters["reflections"] = double(s->grid.Nref_Used);
}
BENCHMARK(BM_Synthesis)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_FFT3D(benchmark::State& st) {
  const int32_t n_grid = int32_t(st.range(0));
  std::vector<fourier::ComplexSp> start(std::size_t(n_grid) * n_grid * n_grid);
  for (std::size_t i = 0; i < start.size(); ++i) start[i] = {std::cos(0.731f * float(i % 977)), 0.5f};
  std::vector<fourier::ComplexSp> grid = start;
  int32_t ierr = 0;
  for (auto _ : st) {
    // The same values every time: the inverse transform scales them down, and values worn
    // down to subnormals would be slower to work with.
    st.PauseTiming();
    std::copy(start.begin(), start.end(), grid.begin());
    st.ResumeTiming();
    fourier::FFT_3D(fourier::ComplexGridView::contiguous(grid.data(), n_grid, n_grid, n_grid), -1, ierr);
    benchmark::DoNotOptimize(grid.data());
  }
}
BENCHMARK(BM_FFT3D)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace
