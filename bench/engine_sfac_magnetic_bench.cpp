// Timings of the magnetic kernel of moment components against the nuclear kernel on the same
// structure: P 4 21 2 (8 operators), cell 10.2 10.2 12.6 A, 20 atoms (seeded positions and
// moments), two magnetic-matrix sets (atoms alternating between them), propagation vector
// (0.31, 0, 0.17), 2000 satellites, derivatives on.
//  - nuclear: Sfac_Nuclear with x, y, z, B of every atom (80 parameters);
//  - magnetic_xyzb: Sfac_Magnetic with the same 80 parameters;
//  - magnetic_all: Sfac_Magnetic with slots 1..12 of every atom (240 parameters);
//  - magnetic_values: no derivatives.
// The figure compared is the time per atom and operator (ns_per_atom_op).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine_bench_support.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/state/kv_state.h"

namespace {

using kv_bench::Refl;

// The benchmarks build one seeded structure in global phase 1, choose which atom slots are
// refined, and pass the same kind of reflection list through either kernel. The order is prepare,
// then the refined parameters, then reflections and run_pass, because run_pass reads the operator
// count, atom count and Refined_Count from that global state. Since both kernels go through the
// same loop, their times per atom and operator can be compared directly.
constexpr int32_t n_atoms = 20;
constexpr int32_t n_refl = 2000;

// Finds the rotation by comparing all nine elements with each reference matrix and returns its
// position counted from 1. A rotation that matches none also returns 1.
int32_t code_of(const fio::Mat3i& r) {
  for (std::size_t j = 0; j < murv::Reference_Rotations.size(); ++j) {
    bool same = true;
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) same = same && murv::Reference_Rotations[j](a, b) == r(a, b);
    if (same) return int32_t(j + 1);
  }
  return 1;
}

// maxparam must cover the highest parameter number given out later; the callers pass 300 for at
// most 240.
void prepare(int32_t maxparam, int32_t jbt) {
  // An acentric group: Cen 1, and the pattern's phase a contributing neutron phase.
  kv_bench::prepare_run(2100, 4000, maxparam);
  kv_bench::set_group("P 4 21 2", 10.2f, 10.2f, 12.6f, 90, 90, 90);
  kv::Phase_Controls& f = kv::ph(1);
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  f.Jbt = jbt;
  f.Nat = n_atoms;
  f.Nvk = 1;
  f.MagMat = 2;
  for (int32_t o = 1; o <= f.Nsym; ++o) {
    // Operators are numbered from 1 here, but g.ops is indexed from 0.
    const int32_t c = code_of(g.ops[std::size_t(o - 1)].rotation);
    f.Mag_Rot_Code(1, o) = c;
    // Set 2 takes the negated code and a phase of 0.25, so the atoms of the two sets use different
    // entries.
    f.Mag_Rot_Code(2, o) = -c;
    f.Mag_Phase(2, o) = 0.25f;
  }
  // These components must agree with the offset the magnetic benchmarks pass to reflections().
  kv::params().Kvec_Values(1, 1, 1) = 0.31f, kv::params().Kvec_Values(1, 1, 3) = 0.17f;
  for (int32_t k = 1; k <= 3; ++k) kv::php(1, 1).Cell_Patt(k) = f.Phase_Cell.cell_len[std::size_t(k - 1)];
  for (int32_t k = 4; k <= 6; ++k) kv::php(1, 1).Cell_Patt(k) = 90.0f;
  kv::SpeciesTable& s = kv::model().Species;
  const float lengths[4] = {0.5803f, 0.4149f, 0.945f, -0.3438f};
  const float j0[7] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
  for (int32_t k = 1; k <= 4; ++k) s.Sp_Dfp(k, 1) = lengths[k - 1];
  for (int32_t c = 1; c <= 7; ++c) s.Sp_Coef(c, 5, 1) = j0[c - 1];
  s.Sp_Count(1) = 5;
  // The fixed seed gives every benchmark the same atoms, so a difference in time does not come
  // from the structure. Adding or moving a draw changes all the values after it.
  std::mt19937 rng(20261228);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  auto& v = kv::params().Atom_Values;
  for (int32_t i = 1; i <= n_atoms; ++i) {
    kv::Atom_Record& a = kv::atom(i);
    a.Atom_Label = "A" + std::to_string(i);
    a.N_t = 1, a.Mag = 1 + (i - 1) % 2, a.Vek = 1;
    // Species 1 to 4 repeat along the atoms while the magnetic species stays 5, the one given
    // coefficients above; atom 6 gets species 2 and matrix set 2.
    kv::Atom_Species(i, 1) = 1 + (i - 1) % 4;
    kv::Atom_Mag_Species(i, 1) = 5;
    v(i, 1) = u(rng), v(i, 2) = u(rng), v(i, 3) = u(rng), v(i, 4) = 0.5f, v(i, 5) = 1.0f;
    for (int32_t q = 6; q <= 11; ++q) v(i, q) = 2.0f * u(rng) - 1.0f;
    v(i, 12) = 0.1f * u(rng);
  }
}

// The first n_refl reflections by increasing d*, each plus the offset k0.
std::vector<Refl> reflections(const std::array<float, 3>& k0) { return kv_bench::lowest_reflections(k0, n_refl); }

void refine_atoms(int32_t last_slot) {
  auto& num = kv::params().Atom_Numbers;
  auto& mul = kv::params().Atom_Codes;
  int32_t p = 0;
  // Numbers run on from atom to atom without gaps: with four slots, atom 2 starts at 5 and atom 20
  // ends at 80.
  for (int32_t i = 1; i <= n_atoms; ++i)
    for (int32_t s = 1; s <= last_slot; ++s) num(i, s) = ++p, mul(i, s) = 1.0f;
  kv::codes().Refined_Count = p;
}

void run_pass(benchmark::State& st, const std::vector<Refl>& refl, kv::SfacKernel kernel, bool magnetic) {
  const kv::Phase_Controls& f = kv::ph(1);
  float* deriv = kv::arrays().DERIV.data();
  const int32_t npar = kv::codes().Refined_Count;
  kv::SfacOptions o;
  if (magnetic) o.Kvec = 1;
  double sum = 0;
  for (auto _ : st) {
    for (std::size_t r = 0; r < refl.size(); ++r) {
      // The clearing is timed too, for both kernels alike; with no refined parameters it does
      // nothing.
      for (int32_t p = 0; p < npar; ++p) deriv[p] = 0.0f;
      float f2 = 0;
      // Reflections are numbered from 1, so the last is 2000, within the 2100 given to
      // prepare_run.
      kernel({1, int32_t(r + 1), 1, f.Nsym, f.Nat, 0, f.Cen, refl[r].h, refl[r].stl2}, f2, o);
      // Summing every result and handing the sum to DoNotOptimize keeps the compiler from dropping
      // the work.
      sum += double(f2);
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(deriv[0]);
  }
  // One pass is 2000 x 20 x 8 = 320,000 units.
  const double units = double(refl.size()) * n_atoms * f.Nsym;
  st.counters["parameters"] = double(npar);
  // The inverted rate is seconds per pass divided by units x 1e-9, which is nanoseconds per unit:
  // a pass of 3.2 ms gives 10.
  st.counters["ns_per_atom_op"] =
      benchmark::Counter(units * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_nuclear_20_atoms_8_ops(benchmark::State& st) {
  prepare(300, 0);
  refine_atoms(4);
  run_pass(st, reflections({0, 0, 0}), kv::Sfac_Nuclear, false);
}
BENCHMARK(BM_nuclear_20_atoms_8_ops)->Unit(benchmark::kMillisecond);

void BM_magnetic_xyzb(benchmark::State& st) {
  prepare(300, 1);
  refine_atoms(4);
  run_pass(st, reflections({0.31f, 0, 0.17f}), kv::Sfac_Magnetic, true);
}
BENCHMARK(BM_magnetic_xyzb)->Unit(benchmark::kMillisecond);

void BM_magnetic_all_slots(benchmark::State& st) {
  prepare(300, 1);
  refine_atoms(12);
  run_pass(st, reflections({0.31f, 0, 0.17f}), kv::Sfac_Magnetic, true);
}
BENCHMARK(BM_magnetic_all_slots)->Unit(benchmark::kMillisecond);

void BM_magnetic_values(benchmark::State& st) {
  prepare(300, 1);
  // Set explicitly because the count is global and run_pass reads it.
  kv::codes().Refined_Count = 0;
  run_pass(st, reflections({0.31f, 0, 0.17f}), kv::Sfac_Magnetic, true);
}
BENCHMARK(BM_magnetic_values)->Unit(benchmark::kMillisecond);

}  // namespace
