// Timings of the flipping-ratio kernel with multipole form factors: P 4 21 2 (8 operators),
// cell 10.2 10.2 12.6 A, 4 "MULT" atoms (32 form-factor parameters each, local frames turned
// about different axes), 1000 reflections of lowest d*, q2 0.7, no extinction.
//  - flipping_derivs: Aspherical_Sfac with the 128 form-factor parameters and the scale refined;
//  - flipping_values: no derivatives.
// The figure compared is the time per atom and operator (ns_per_atom_op); the peer is
// tools/bench_aspherical_peers.py (numpy, the same values vectorised over reflections).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine_bench_support.h"
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace {

using kv_bench::Refl;

constexpr int32_t n_atoms = 4;
constexpr int32_t n_refl = 1000;

// The 32 parameters of the multipole model of the peer script.
constexpr float mult_params[32] = {0.8f,  3.0f,  0.2f,  1.8f,  0.1f,  -0.2f, 0.15f, 2.6f,  0.05f, -0.1f, 0.3f,
                                   0.12f, -0.25f, 2.9f, 0.02f, 0.04f, -0.06f, 0.08f, -0.1f, 0.12f, -0.03f, 3.3f,
                                   0.01f, -0.02f, 0.03f, -0.04f, 0.2f, 0.05f, -0.06f, 0.07f, -0.08f, 3.6f};

void prepare(bool derivs) {
  kv_bench::prepare_run(1100, 3000, 200);
  kv_bench::set_group("P 4 21 2", 10.2f, 10.2f, 12.6f, 90, 90, 90);
  kv::Phase_Controls& f = kv::ph(1);
  f.Jbt = 10;
  f.Nat = n_atoms;
  kv::php(1, 1).Itypdata = 2;
  kv::integrated().polarp = 0.95f;
  kv::integrated().polarm = 0.9f;
  kv::params().Phase_Values(1, 1, 1) = 1.2f;
  kv::model().Species.Sp_Dfp(1, 1) = 1.03f;
  const float pos[n_atoms][3] = {{0.11f, 0.23f, 0.37f}, {0.61f, 0.12f, 0.81f}, {0.33f, 0.71f, 0.05f}, {0.82f, 0.44f, 0.63f}};
  auto& v = kv::params().Atom_Values;
  int32_t p = 0;
  for (int32_t i = 1; i <= n_atoms; ++i) {
    kv::Atom_Record& a = kv::atom(i);
    a.Atom_Label = "Ni" + std::to_string(i);
    a.Typ = "MULT";
    a.N_t = 4;
    a.Spc = i;
    kv::Atom_Species(i, 1) = -1;
    v(i, 1) = pos[i - 1][0], v(i, 2) = pos[i - 1][1], v(i, 3) = pos[i - 1][2], v(i, 4) = 0.3f, v(i, 5) = 1.0f;
    for (int32_t k = 0; k < 32; ++k) v(i, 19 + k) = mult_params[k];
    kv::Local_Frame_Record& r = kv::model().Local_Frames[std::size_t(i - 1)];
    const int32_t e[6] = {2, 1, 2, 2, 4, 4};
    for (int32_t q = 1; q <= 6; ++q) r.Exponents(q) = e[q - 1];
    // A rotation by 30 i degrees about z.
    const float c = std::cos(0.5235988f * float(i)), s = std::sin(0.5235988f * float(i));
    r.Frame_Matrix(1, 1) = c, r.Frame_Matrix(1, 2) = -s, r.Frame_Matrix(2, 1) = s, r.Frame_Matrix(2, 2) = c;
    r.Frame_Matrix(3, 3) = 1.0f;
    if (derivs)
      for (int32_t k = 19; k <= 50; ++k) kv::params().Atom_Numbers(i, k) = ++p, kv::params().Atom_Codes(i, k) = 1.0f;
  }
  if (derivs) kv::params().Phase_Numbers(1, 1, 1) = ++p, kv::params().Phase_Codes(1, 1, 1) = 1.0f;
  kv::codes().Refined_Count = p;
  kv::runc().Cry = 1;
  for (int32_t r = 1; r <= n_refl; ++r) kv::arrays().GAM(r, 1) = 0.7f, kv::arrays().ICOD(r, 1) = 1;
}

void run_pass(benchmark::State& st) {
  const kv::Phase_Controls& f = kv::ph(1);
  const std::vector<Refl> refl = kv_bench::lowest_reflections({0, 0, 0}, n_refl);
  float* deriv = kv::arrays().DERIV.data();
  const int32_t npar = kv::codes().Refined_Count;
  double sum = 0;
  for (auto _ : st) {
    for (std::size_t r = 0; r < refl.size(); ++r) {
      for (int32_t p = 0; p < npar; ++p) deriv[p] = 0.0f;
      float R = 0;
      kv::Aspherical_Sfac({1, int32_t(r + 1), 1, f.Nsym, f.Nat, 0, f.Cen, refl[r].h, refl[r].stl2}, R);
      sum += double(R);
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(deriv[0]);
  }
  st.counters["parameters"] = double(npar);
  st.counters["ns_per_atom_op"] = benchmark::Counter(double(refl.size()) * n_atoms * f.Nsym * 1e-9,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_flipping_derivs(benchmark::State& st) {
  prepare(true);
  run_pass(st);
}
BENCHMARK(BM_flipping_derivs)->Unit(benchmark::kMillisecond);

void BM_flipping_values(benchmark::State& st) {
  prepare(false);
  run_pass(st);
}
BENCHMARK(BM_flipping_values)->Unit(benchmark::kMillisecond);

}  // namespace
