// Timings of the symmetry-mode (job +-6) and modulated (job +-15) kernels against the nuclear
// kernel on the same structure: P 21 21 21 (4 operators), cell 10.2 11.4 12.6 A, 20 atoms
// (seeded positions, neutrons), 2000 reflections, derivatives on.
//  - nuclear: Sfac_Nuclear with x, y, z, B of every atom (80 parameters): the reference cost
//    per atom and operator;
//  - job15: Sfac_Job15, every atom with one displacement wave of k = (1/2, 0, 1/3) (a block of
//    6 cells), reflections H + k; with x, y, z, B refined (80), and with the seven wave slots
//    too (220): the cost per atom, operator and cell;
//    and the values alone (tools/bench_sfac_modes_peers.py times cctbx's direct summation on
//    the explicit 480-atom supercell in P 1 for the same count of reflections);
//  - job6: Sfac_Job6 with 50 refined amplitudes, 100 polarisation vectors (each amplitude moves
//    two atoms), x, y, z not refined themselves, B refined (70 parameters).
// The ratio per atom, operator (and cell) is (job time / cells) / nuclear time.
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

constexpr int32_t n_atoms = 20;
constexpr int32_t n_refl = 2000;

void prepare(int32_t maxparam, int32_t jbt) {
  // An acentric group: Cen 1, and the pattern's phase a contributing neutron phase.
  kv_bench::prepare_run(2100, 4000, maxparam);
  kv_bench::set_group("P 21 21 21", 10.2f, 11.4f, 12.6f, 90, 90, 90);
  kv::Phase_Controls& f = kv::ph(1);
  f.Jbt = jbt;
  f.Nat = n_atoms;
  for (int32_t k = 1; k <= 3; ++k) kv::php(1, 1).Cell_Patt(k) = f.Phase_Cell.cell_len[std::size_t(k - 1)];
  kv::SpeciesTable& s = kv::model().Species;
  const float lengths[4] = {0.5803f, 0.4149f, 0.945f, -0.3438f};
  for (int32_t k = 1; k <= 4; ++k) s.Sp_Dfp(k, 1) = lengths[k - 1];
  s.Sp_Count(1) = 4;
  std::mt19937 rng(20261228);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  auto& v = kv::params().Atom_Values;
  for (int32_t i = 1; i <= n_atoms; ++i) {
    kv::atom(i).Atom_Label = "A" + std::to_string(i);
    kv::Atom_Species(i, 1) = 1 + (i - 1) % 4;
    v(i, 1) = u(rng), v(i, 2) = u(rng), v(i, 3) = u(rng), v(i, 4) = 0.5f, v(i, 5) = 1.0f;
  }
}

// The first n_refl reflections by increasing d*, each plus the offset k0.
std::vector<Refl> reflections(const std::array<float, 3>& k0) { return kv_bench::lowest_reflections(k0, n_refl); }

void refine_atoms(int32_t last_slot, int32_t& p) {
  auto& num = kv::params().Atom_Numbers;
  auto& mul = kv::params().Atom_Codes;
  for (int32_t i = 1; i <= n_atoms; ++i)
    for (int32_t s = 1; s <= last_slot; ++s) num(i, s) = ++p, mul(i, s) = 1.0f;
}

template <class Kernel>
void run_pass(benchmark::State& st, const std::vector<Refl>& refl, Kernel kernel, double cells) {
  const kv::Phase_Controls& f = kv::ph(1);
  float* deriv = kv::arrays().DERIV.data();
  const int32_t npar = kv::codes().Refined_Count;
  double sum = 0;
  for (auto _ : st) {
    for (std::size_t r = 0; r < refl.size(); ++r) {
      for (int32_t p = 0; p < npar; ++p) deriv[p] = 0.0f;
      float f2 = 0;
      kernel({1, int32_t(r + 1), 1, f.Nsym, f.Nat, 0, f.Cen, refl[r].h, refl[r].stl2}, f2, kv::SfacOptions{});
      sum += double(f2);
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(deriv[0]);
  }
  const double units = double(refl.size()) * n_atoms * f.Nsym * cells;
  st.counters["parameters"] = double(npar);
  st.counters["ns_per_atom_op_cell"] =
      benchmark::Counter(units * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_nuclear_20_atoms(benchmark::State& st) {
  prepare(100, 0);
  int32_t p = 0;
  refine_atoms(4, p);
  kv::codes().Refined_Count = p;
  run_pass(st, reflections({0, 0, 0}), kv::Sfac_Nuclear, 1.0);
}
BENCHMARK(BM_nuclear_20_atoms)->Unit(benchmark::kMillisecond);

void setup_waves() {
  kv::Phase_Controls& f = kv::ph(1);
  f.Nvk = 1;
  f.DepMat = 1;
  auto& k = kv::params().Kvec_Values;
  k(1, 1, 1) = 0.5f, k(1, 1, 2) = 0.0f, k(1, 1, 3) = 1.0f / 3.0f;
  // The displacement matrices follow the operators' rotations.
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  for (int32_t o = 1; o <= f.Nsym; ++o) {
    const murv::Sym_Op& op = g.ops[std::size_t(o - 1)];
    for (std::size_t j = 0; j < murv::Reference_Rotations.size(); ++j) {
      bool same = true;
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) same = same && murv::Reference_Rotations[j](a, b) == op.rotation(a, b);
      if (same) f.DepMat_Code(1, o) = int32_t(j + 1);
    }
    f.DepMat_Phase(1, o) = 0.125f * float(o - 1);
  }
  auto& v = kv::params().Atom_Values;
  for (int32_t i = 1; i <= n_atoms; ++i) {
    kv::Atom_Record& a = kv::atom(i);
    a.Nki = 1;
    a.Dep(1) = 1;
    a.Dvek(1) = 1;
    const float w[7] = {0.05f, -0.02f, 0.03f, 0.01f, 0.04f, -0.03f, 0.1f * float(i % 5)};
    for (int32_t q = 0; q < 7; ++q) v(i, 19 + q) = w[q];
  }
}

void BM_job15_20_atoms_6_cells_values(benchmark::State& st) {
  prepare(100, 15);
  setup_waves();
  kv::codes().Refined_Count = 0;
  run_pass(st, reflections({0.5f, 0, 1.0f / 3.0f}), kv::Sfac_Job15, 6.0);
}
BENCHMARK(BM_job15_20_atoms_6_cells_values)->Unit(benchmark::kMillisecond);

void BM_job15_20_atoms_6_cells_xyzb(benchmark::State& st) {
  prepare(100, 15);
  setup_waves();
  int32_t p = 0;
  refine_atoms(4, p);
  kv::codes().Refined_Count = p;
  run_pass(st, reflections({0.5f, 0, 1.0f / 3.0f}), kv::Sfac_Job15, 6.0);
}
BENCHMARK(BM_job15_20_atoms_6_cells_xyzb)->Unit(benchmark::kMillisecond);

void BM_job15_20_atoms_6_cells_waves(benchmark::State& st) {
  prepare(240, 15);
  setup_waves();
  int32_t p = 0;
  refine_atoms(4, p);
  auto& num = kv::params().Atom_Numbers;
  auto& mul = kv::params().Atom_Codes;
  for (int32_t i = 1; i <= n_atoms; ++i)
    for (int32_t s = 19; s <= 25; ++s) num(i, s) = ++p, mul(i, s) = 1.0f;
  kv::codes().Refined_Count = p;
  run_pass(st, reflections({0.5f, 0, 1.0f / 3.0f}), kv::Sfac_Job15, 6.0);
}
BENCHMARK(BM_job15_20_atoms_6_cells_waves)->Unit(benchmark::kMillisecond);

void BM_job6_50_amplitudes(benchmark::State& st) {
  prepare(100, 6);
  kv::Model& m = kv::model();
  kv::Phase_Controls& f = kv::ph(1);
  const int32_t n_amp = 50, n_vec = 100;
  f.Furth = n_amp;
  m.N_vector_modes(1) = n_vec;
  m.Mode_Vectors.assign(std::size_t(n_vec) * kv::NPHT, kv::Symmetry_Mode_Vector{});
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-0.05f, 0.05f);
  for (int32_t r = 1; r <= n_vec; ++r) {
    kv::Symmetry_Mode_Vector& mv = kv::mode_vector(r, 1);
    mv.Nm = (r - 1) / 2 + 1;
    mv.Atm = kv::atom(1 + (r * 7) % n_atoms).Atom_Label;
    mv.Vx = u(rng), mv.Vy = u(rng), mv.Vz = u(rng), mv.Coeff = 1.0f;
  }
  int32_t p = 0;
  for (int32_t a = 1; a <= n_amp; ++a) {
    kv::Mode_Amp(1, a) = 0.1f * u(rng);
    kv::Mode_ParNum(1, a) = ++p;
    kv::Mode_Mult(1, a) = 1.0f;
  }
  auto& num = kv::params().Atom_Numbers;
  auto& mul = kv::params().Atom_Codes;
  for (int32_t i = 1; i <= n_atoms; ++i) num(i, 4) = ++p, mul(i, 4) = 1.0f;
  kv::codes().Refined_Count = p;
  run_pass(st, reflections({0, 0, 0}), kv::Sfac_Job6, 1.0);
}
BENCHMARK(BM_job6_50_amplitudes)->Unit(benchmark::kMillisecond);

}  // namespace
