// One cost evaluation of the global searches (the kernels without derivatives reading the
// form-factor cache, then the R factor against integrated intensities):
//  - PbSO4 (P n m a, 5 atoms, neutrons), the first 202 reflections of the unique set to
//    2theta 155.95 deg at 1.909 A;
//  - a whole annealing of that PbSO4 phase: 50 temperatures x 100 cycles x 10 parameters
//    (50,000 evaluations with their moves and statistics; run files not written);
//  - the 100-atom P1 structure of refinement/tests/data/sfac_p1_atoms.txt with 2000
//    reflections of the half-space, in order of generation.
// tools/bench_search_peers.py times cctbx's direct summation on the same 2000 reflections,
// alternating with this program.
#include <benchmark/benchmark.h>

#include <array>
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
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/state/kv_state.h"

namespace {

void prepare() { kv_bench::prepare_run(4000, 4000 * 100 + 4000, 20); }
void set_group(const char* symbol, float a, float b, float c, float al, float be, float ga) {
  kv_bench::set_group(symbol, a, b, c, al, be, ga);
  kv::params().Phase_Values(1, kv::PS_Scale, 1) = 1.0f;
}
using kv_bench::species_of;

// Up to n reflections to d = 1.909 / (2 sin 77.975 deg), from slot MaxREFLX down, with an
// observed value each; the unique octant with the absences of P n m a, or the half-space.
int32_t store_reflections(bool pnma, int32_t n) {
  const fio::Mat3f& g = kv::ph(1).Phase_Cell.GR;
  const double dmin = 1.909 / (2.0 * std::sin(155.95 / 2.0 * 3.14159265358979 / 180.0));
  const double s2max = 1.0 / (dmin * dmin);
  kv::Refinement_Arrays& ra = kv::arrays();
  const int32_t high = kv::dims().MaxREFLX;
  int32_t count = 0;
  for (int32_t h = -16; h <= 16 && count < n; ++h)
    for (int32_t k = -16; k <= 16 && count < n; ++k)
      for (int32_t l = -16; l <= 16 && count < n; ++l) {
        if (pnma) {
          if (h < 0 || k < 0 || l < 0 || (h == 0 && k == 0 && l == 0)) continue;
          if ((h == 0 && (k + l) % 2) || (l == 0 && h % 2) || (k == 0 && l == 0 && h % 2) ||
              (h == 0 && l == 0 && k % 2) || (h == 0 && k == 0 && l % 2))
            continue;
        } else if (!(h > 0 || (h == 0 && k > 0) || (h == 0 && k == 0 && l > 0))) {
          continue;
        }
        const double s2 = double(g(1, 1)) * h * h + double(g(2, 2)) * k * k + double(g(3, 3)) * l * l +
                          2.0 * double(g(1, 2)) * h * k + 2.0 * double(g(1, 3)) * h * l +
                          2.0 * double(g(2, 3)) * k * l;
        if (s2 > s2max) continue;
        const int32_t o = high - count++;
        ra.IREFS(o, 1) = kv::irefs_code(1, 1, h, k, l);
        ra.REFS(o, 4, 1) = float(std::sqrt(s2) / 2.0);
        ra.ICOD(o, 1) = 1;
        ra.FOBS(o, 1) = 100.0f;
        ra.SIGM(o, 1) = 10.0f;
      }
  return count;
}

void run(benchmark::State& st, int32_t n) {
  const int32_t high = kv::dims().MaxREFLX, low = high - n + 1;
  kv::Check_Natm_Nref(1, 1, 0, high, low, kv::ph(1).Phase_Cell.GR);
  float cost = 0;
  for (auto _ : st) {
    kv::Anneal_Cost(1, 1, 0, high, low, 100.0f * float(n), cost);
    benchmark::DoNotOptimize(cost);
  }
  st.counters["reflections"] = double(n);
  st.counters["atoms"] = double(kv::ph(1).Nat);
}

void load_pbso4() {
  set_group("P n m a", 8.4797f, 5.3984f, 6.9588f, 90, 90, 90);
  struct A {
    const char* typ;
    float x, y, z, b, occ;
  };
  const A atoms[] = {{"PB", 0.1879f, 0.25f, 0.1672f, 1.48f, 0.5f},
                     {"S", 0.0654f, 0.25f, 0.6845f, 0.42f, 0.5f},
                     {"O", 0.9083f, 0.25f, 0.5953f, 2.07f, 0.5f},
                     {"O", 0.1935f, 0.25f, 0.5433f, 1.36f, 0.5f},
                     {"O", 0.0812f, 0.0271f, 0.8089f, 1.32f, 1.0f}};
  auto& v = kv::params().Atom_Values;
  for (int32_t i = 1; i <= 5; ++i) {
    const A& a = atoms[i - 1];
    kv::Atom_Species(i, 1) = species_of(a.typ);
    v(i, 1) = a.x, v(i, 2) = a.y, v(i, 3) = a.z, v(i, 4) = a.b, v(i, 5) = a.occ;
  }
  kv::ph(1).Nat = 5;
}

void BM_search_cost_pbso4(benchmark::State& st) {
  prepare();
  load_pbso4();
  run(st, store_reflections(true, 202));
}
BENCHMARK(BM_search_cost_pbso4)->Unit(benchmark::kMicrosecond);

// The coordinates x, z of the four atoms on the mirror and x, y of the general O searched
// within +-0.03 of the published structure; the observed values are the structure's own.
void BM_simulated_annealing_pbso4(benchmark::State& st) {
  prepare();
  load_pbso4();
  const int32_t n = store_reflections(true, 202);
  kv::Refinement_Arrays& ra = kv::arrays();
  const int32_t high = kv::dims().MaxREFLX;
  kv::Check_Natm_Nref(1, 1, 0, high, high - n + 1, kv::ph(1).Phase_Cell.GR);
  float total = 0;
  for (int32_t o = high; o > high - n; --o) {
    float f2 = 0;
    const std::array<int32_t, 3> hkl = kv::irefs_hkl(ra.IREFS(o, 1));
    const kv::HklReal3 h{float(hkl[0]), float(hkl[1]), float(hkl[2])};
    kv::Sfac_Nuclear_SA({1, o, 1, kv::ph(1).Nsym, 5, 0, kv::ph(1).Cen, h, ra.REFS(o, 4, 1) * ra.REFS(o, 4, 1)}, high,
                        f2);
    ra.FOBS(o, 1) = f2, ra.SIGM(o, 1) = 0.01f * f2 + 0.1f;
    total += f2;
  }
  kv::NREF_Int(1, 1) = n;
  kv::SumF2(1, 1) = total;
  kv::php(1, 1).Irf = 4;
  kv::Run_Controls& run = kv::runc();
  run.Nre = 10, run.max_sa_param = 10;
  const int32_t places[10][2] = {{1, 1}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 3}, {4, 1}, {4, 3}, {5, 1}, {5, 2}};
  std::vector<float> truth;
  for (int32_t j = 1; j <= 10; ++j) {
    const auto [i, c] = places[j - 1];
    kv::params().Atom_Numbers(i, c) = j, kv::params().Atom_Codes(i, c) = 1.0f;
    truth.push_back(kv::params().Atom_Values(i, c));
    ra.ILI(j) = j, ra.NUMPAR(j) = 1;
    ra.VLIM1(j) = truth.back() - 0.03f, ra.VLIM2(j) = truth.back() + 0.03f;
  }
  run.T_ini = 2.0f, run.Anneal = 0.9f, run.Accept = 0.0f;
  run.NumTemps = 50, run.NumThCyc = 0, run.Nconfg = 100, run.InitConf = 0;
  run.Nsolu = 1, run.Num_Ref = n, run.NAlgor = 0;
  kv::anneal_outputs() = kv::AnnealOutputs{};
  double evaluations = 0;
  for (auto _ : st) {
    for (int32_t j = 1; j <= 10; ++j) {
      const auto [i, c] = places[j - 1];
      kv::params().Atom_Values(i, c) = truth[std::size_t(j - 1)];
      ra.DVX(j) = 0.01f;
    }
    for (int32_t k = 1; k <= 8; ++k) run.Seed_Random(k) = 4711;
    kv::Simulated_Annealing(1, 10);
    evaluations += double(kv::cycle().Icyc);
  }
  st.counters["evaluations"] = benchmark::Counter(evaluations, benchmark::Counter::kAvgIterations);
  st.counters["evaluations/s"] = benchmark::Counter(evaluations, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_simulated_annealing_pbso4)->Unit(benchmark::kMillisecond);

void BM_search_cost_p1_100_atoms(benchmark::State& st) {
  prepare();
  kv_bench::load_p1();
  kv::params().Phase_Values(1, kv::PS_Scale, 1) = 1.0f;
  run(st, store_reflections(false, 2000));
}
BENCHMARK(BM_search_cost_p1_100_atoms)->Unit(benchmark::kMillisecond);

}  // namespace
