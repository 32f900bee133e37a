// Timing of one cycle of a single-crystal refinement: the 100-atom P1 structure of
// refinement/tests/data/sfac_p1_atoms.txt (cell 10.5 11.3 12.1 A, 92 97 104 deg, neutrons),
// the 8,000 reflections of a half-space nearest the origin as one F^2 data set read into the
// top rows, and Sxtal_Intensities_Lsq refining x, y, z and B of every atom and the scale (401
// parameters): the nuclear kernel with its derivatives, the Shelx-like extinction correction,
// and the accumulation of every observation into the upper triangle of RJAC and into VX.
// tools/bench_sxtal_peers.py times numpy on the same work (the same structure factors and
// derivatives vectorised, J^T W J and J^T W r by matrix products in single precision).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine_bench_support.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"

namespace {

constexpr int32_t Nref = 8000;

struct Hkl {
  int32_t h, k, l;
  double s2;
};

// The Nref reflections of the half-space (h > 0, or h = 0 and k > 0, or h = k = 0 and l > 0)
// with the smallest sin theta / lambda.
std::vector<Hkl> nearest_reflections() {
  const fio::Mat3f& g = kv::ph(1).Phase_Cell.GR;
  std::vector<Hkl> v;
  const int32_t m = 16;
  for (int32_t h = -m; h <= m; ++h)
    for (int32_t k = -m; k <= m; ++k)
      for (int32_t l = -m; l <= m; ++l) {
        if (!(h > 0 || (h == 0 && k > 0) || (h == 0 && k == 0 && l > 0))) continue;
        const double s2 = (double(g(1, 1)) * h * h + double(g(2, 2)) * k * k + double(g(3, 3)) * l * l +
                           2.0 * double(g(1, 2)) * h * k + 2.0 * double(g(1, 3)) * h * l + 2.0 * double(g(2, 3)) * k * l) /
                          4.0;
        v.push_back({h, k, l, s2});
      }
  std::sort(v.begin(), v.end(), [](const Hkl& a, const Hkl& b) { return a.s2 < b.s2; });
  v.resize(Nref);
  return v;
}

void BM_sxtal_cycle_p1_100_atoms(benchmark::State& st) {
  kv_bench::prepare_run(Nref + 100, 3 * Nref, 420);
  kv_bench::load_p1();
  kv::Phase_Controls& f = kv::ph(1);
  f.Jbt = 0;
  f.Ext_Model = 1;
  kv::Phase_Pattern_Controls& pp = kv::php(1, 1);
  pp.Irf = 4, pp.iPow = 0, pp.Lambda = 0.8f, pp.Rmua = 1.0f, pp.Rmub = 0.0f;
  kv::pat(1).W_PAT = 1.0f;
  kv::pat(1).Iwg = 0;
  kv::Param_State& p = kv::params();
  const fio::Mat3f& g = f.Phase_Cell.GR;
  const float metric[6] = {g(1, 1), g(2, 2), g(3, 3), 2 * g(2, 3), 2 * g(1, 3), 2 * g(1, 2)};
  for (int32_t k = 0; k < 6; ++k) p.Phase_Values(1, kv::PS_Cell_A + k, 1) = metric[k];
  int32_t n = 0;
  for (int32_t i = 1; i <= f.Nat; ++i)
    for (int32_t s = 1; s <= 4; ++s) p.Atom_Numbers(i, s) = ++n, p.Atom_Codes(i, s) = 1.0f;
  p.Phase_Values(1, kv::PS_Scale, 1) = 1.0f;
  p.Phase_Numbers(1, kv::PS_Scale, 1) = ++n;
  p.Phase_Codes(1, kv::PS_Scale, 1) = 1.0f;
  p.Phase_Values(1, kv::PS_Ext1, 1) = 0.01f;
  kv::codes().Refined_Count = n;
  const std::vector<Hkl> refl = nearest_reflections();
  kv::Refinement_Arrays& a = kv::arrays();
  kv::NREF_Int(1, 1) = Nref;
  for (int32_t i = 0; i < Nref; ++i) {
    const int32_t row = kv::dims().MaxREFLX - i;
    const Hkl& r = refl[std::size_t(i)];
    a.IREFS(row, 1) = kv::irefs_code(1, 1, r.h, r.k, r.l);
    a.ICOD(row, 1) = 1;
    a.FOBS(row, 1) = float(100 + i % 37);
    a.SIGM(row, 1) = 5.0f;
    a.REFS(row, 4, 1) = float(std::sqrt(r.s2));
  }
  for (auto _ : st) {
    kv::Sxtal_Intensities_Lsq(1, n);
    benchmark::DoNotOptimize(a.RJAC(1, 1));
    benchmark::DoNotOptimize(a.VX(n));
  }
  st.counters["reflections"] = double(Nref);
  st.counters["parameters"] = double(n);
}
BENCHMARK(BM_sxtal_cycle_p1_100_atoms)->Unit(benchmark::kMillisecond);

}  // namespace
