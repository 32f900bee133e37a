// Timings of the nuclear structure-factor kernel, one pass over a pattern's reflections:
//  - P1, cell 10.5 11.3 12.1 A, 92 97 104 deg, the 100 atoms of
//    refinement/tests/data/sfac_p1_atoms.txt (at least 1.3 A apart, Uiso 0.02), neutrons at
//    1.909 A to 2theta 155.95 deg: 3117 reflections; values alone, and with the derivatives of
//    x, y, z and B of every atom (400 parameters);
//  - PbSO4 (P n m a, 5 atoms) on the same range with the derivatives of its 17 positional,
//    displacement and occupancy parameters.
// tools/bench_sfac_peers.py times cctbx's direct summation (f_calc and gradients) on the same
// P1 structure and reflections, alternating with this program.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_scattering_tables.h"
#include "engine_bench_support.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/state/kv_state.h"

namespace {

struct Refl {
  kv::HklReal3 h;
  float stl2;
};

void prepare(int32_t maxparam) { kv_bench::prepare_run(4000, 8000, maxparam); }
using kv_bench::set_group;
using kv_bench::species_of;

// Every reflection of a half-space (h > 0, or h = 0 and k > 0, or h = k = 0 and l > 0) with
// d >= lambda / (2 sin theta_max); for P n m a only h, k, l >= 0 and the absences of the group.
std::vector<Refl> reflections(bool orthorhombic_unique) {
  const fio::Mat3f& g = kv::ph(1).Phase_Cell.GR;
  const double dmin = 1.909 / (2.0 * std::sin(155.95 / 2.0 * 3.14159265358979 / 180.0));
  const double s2max = 1.0 / (dmin * dmin);
  std::vector<Refl> out;
  const int32_t m = 16;
  for (int32_t h = -m; h <= m; ++h)
    for (int32_t k = -m; k <= m; ++k)
      for (int32_t l = -m; l <= m; ++l) {
        if (orthorhombic_unique) {
          if (h < 0 || k < 0 || l < 0 || (h == 0 && k == 0 && l == 0)) continue;
          // P n m a: 0kl k+l = 2n, hk0 h = 2n, h00, 0k0, 00l even.
          if (h == 0 && (k + l) % 2) continue;
          if (l == 0 && h % 2) continue;
          if (k == 0 && l == 0 && h % 2) continue;
          if (h == 0 && l == 0 && k % 2) continue;
          if (h == 0 && k == 0 && l % 2) continue;
        } else if (!(h > 0 || (h == 0 && k > 0) || (h == 0 && k == 0 && l > 0))) {
          continue;
        }
        const double s2 = double(g(1, 1)) * h * h + double(g(2, 2)) * k * k + double(g(3, 3)) * l * l +
                          2.0 * double(g(1, 2)) * h * k + 2.0 * double(g(1, 3)) * h * l +
                          2.0 * double(g(2, 3)) * k * l;
        if (s2 > s2max) continue;
        out.push_back({{float(h), float(k), float(l)}, float(s2 / 4.0)});
      }
  return out;
}

using kv_bench::load_p1;

void load_pbso4() {
  set_group("P n m a", 8.4797f, 5.3984f, 6.9588f, 90, 90, 90);
  struct A {
    const char* label;
    const char* typ;
    float x, y, z, b, occ;
  };
  const A atoms[] = {{"Pb", "PB", 0.1879f, 0.25f, 0.1672f, 1.48f, 0.5f},
                     {"S", "S", 0.0654f, 0.25f, 0.6845f, 0.42f, 0.5f},
                     {"O1", "O", 0.9083f, 0.25f, 0.5953f, 2.07f, 0.5f},
                     {"O2", "O", 0.1935f, 0.25f, 0.5433f, 1.36f, 0.5f},
                     {"O3", "O", 0.0812f, 0.0271f, 0.8089f, 1.32f, 1.0f}};
  auto& v = kv::params().Atom_Values;
  auto& num = kv::params().Atom_Numbers;
  auto& mul = kv::params().Atom_Codes;
  int32_t p = 0;
  for (int32_t i = 1; i <= 5; ++i) {
    const A& a = atoms[i - 1];
    kv::atom(i).Typ = a.typ;
    kv::Atom_Species(i, 1) = species_of(a.typ);
    v(i, 1) = a.x, v(i, 2) = a.y, v(i, 3) = a.z, v(i, 4) = a.b, v(i, 5) = a.occ;
    // x and z (y too for the general site), B, and the occupancies of the oxygens.
    for (int32_t s : {1, 2, 3, 4, 5}) {
      if ((s == 2 && i < 5) || (s == 5 && i < 3)) continue;
      num(i, s) = ++p;
      mul(i, s) = 1.0f;
    }
  }
  kv::ph(1).Nat = 5;
  kv::codes().Refined_Count = p;
}

void run_pass(benchmark::State& st, const std::vector<Refl>& refl, bool clear_deriv) {
  const kv::Phase_Controls& f = kv::ph(1);
  float* deriv = kv::arrays().DERIV.data();
  const int32_t npar = kv::codes().Refined_Count;
  double sum = 0;
  for (auto _ : st) {
    for (std::size_t r = 0; r < refl.size(); ++r) {
      if (clear_deriv)
        for (int32_t p = 0; p < npar; ++p) deriv[p] = 0.0f;
      float f2 = 0;
      kv::Sfac_Nuclear({1, int32_t(r + 1), 1, f.Nsym, f.Nat, 0, f.Cen, refl[r].h, refl[r].stl2}, f2);
      sum += double(f2);
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(deriv[0]);
  }
  st.counters["reflections"] = double(refl.size());
  st.counters["parameters"] = double(npar);
  st.SetItemsProcessed(st.iterations() * int64_t(refl.size()));
}

void BM_sfac_p1_100_atoms_values(benchmark::State& st) {
  prepare(20);
  load_p1();
  run_pass(st, reflections(false), false);
}
BENCHMARK(BM_sfac_p1_100_atoms_values)->Unit(benchmark::kMillisecond);

void BM_sfac_p1_100_atoms_derivatives(benchmark::State& st) {
  prepare(420);
  load_p1();
  auto& num = kv::params().Atom_Numbers;
  auto& mul = kv::params().Atom_Codes;
  int32_t p = 0;
  for (int32_t i = 1; i <= kv::ph(1).Nat; ++i)
    for (int32_t s = 1; s <= 4; ++s) num(i, s) = ++p, mul(i, s) = 1.0f;
  kv::codes().Refined_Count = p;
  run_pass(st, reflections(false), true);
}
BENCHMARK(BM_sfac_p1_100_atoms_derivatives)->Unit(benchmark::kMillisecond);

void BM_sfac_pbso4_derivatives(benchmark::State& st) {
  prepare(40);
  load_pbso4();
  run_pass(st, reflections(true), true);
}
BENCHMARK(BM_sfac_pbso4_derivatives)->Unit(benchmark::kMicrosecond);

}  // namespace
