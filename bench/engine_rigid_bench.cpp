// Timings of the rigid-body structure-factor kernel against the nuclear kernel on the same
// atoms: P 1 21/c 1, cell 10.2 11.4 12.6 A, beta 101 deg, 100 atoms in 10 TLS groups of 10
// (spherical internal coordinates 0.6-3.0 A from each origin, non-zero T, L and S), neutrons;
// the 2000 reflections of lowest sin(theta)/lambda of a half-space. One pass over them:
//  - rigid body, job 4: derivatives of every group's origin, Euler angles and 21 TLS
//    parameters and of every atom's B (370 parameters);
//  - nuclear, job 0, on the positions the set-up gives and the isotropic B alone: derivatives
//    of x, y, z and B of every atom (400 parameters).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine_bench_support.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_scattering_tables.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/kernels/kv_rigid_bodies.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"

namespace {

struct Refl {
  kv::HklReal3 h;
  float stl2;
};

// A sink that drops everything (the set-up writes its banner).
constexpr int32_t n_groups = 10, per_group = 10;

void prepare() {
  kv::reset_program_state();
  kv::bind_sink(std::make_shared<kv_bench::Quiet_Sink>());
  kv::Dimensions& d = kv::dims();
  d.MaxREFLX = 2400;
  d.MaxPOINT = 5000;
  d.MaxPARAM = 420;
  d.MaxOVERL = 16;
  d.npatt = 1;
  kv::Allocate_Refinement_Arrays();
  kv::runc().Nph = 1;
  kv::Phase_Controls& f = kv::ph(1);
  murv::Set_SpaceGroup("P 1 21/c 1", f.Phase_SpaceGroup);
  murv::set_crystal_cell({10.2f, 11.4f, 12.6f}, {90.0f, 101.0f, 90.0f}, f.Phase_Cell);
  const murv::Space_Group& g = f.Phase_SpaceGroup;
  f.Nsym = g.reduced_op_count;
  f.Cen = g.centre_code == 2 ? 2 : 1;
  f.CenMult = float(g.lattice_points * f.Cen);
  f.CenMult2 = (g.lattice_points * f.Cen) * (g.lattice_points * f.Cen);
  f.Nat = n_groups * per_group;
  kv::php(1, 1).Contrib = 1;
  kv::php(1, 1).Jtyp = 1;
  kv::SpeciesTable& s = kv::model().Species;
  const char* types[3] = {"C", "N", "O"};
  for (int32_t k = 1; k <= 3; ++k) {
    s.Sp_Name(k, 1) = types[k - 1];
    float b = 0;
    murv::Get_Element_Scatt_Length(types[k - 1], b);
    s.Sp_Dfp(k, 1) = b;
  }
  s.Sp_Count(1) = 3;
  kv::cycle().Icyc = 1;
  kv::rigid().ORT_DONE.fill(true);
}

// The 100 atoms as 10 TLS groups, refined: origin, angles, TLS and B.
void load_rigid() {
  kv::ph(1).Jbt = 4;
  std::mt19937 rng(20261228);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  auto& v = kv::params().Atom_Values;
  auto& num = kv::params().Atom_Numbers;
  auto& mul = kv::params().Atom_Codes;
  int32_t p = 0;
  const char* types[3] = {"C", "N", "O"};
  for (int32_t g = 0; g < n_groups; ++g) {
    const char prefix = char('A' + g);
    for (int32_t k = 1; k <= per_group; ++k) {
      const int32_t i = g * per_group + k;
      kv::atom(i).Atom_Label = std::string(1, prefix) + std::to_string(k);
      kv::atom(i).Typ = types[i % 3];
      kv::atom(i).Mag = 0;
      kv::Atom_Species(i, 1) = i % 3 + 1;
      v(i, 4) = 0.5f + u(rng), v(i, 5) = 1.0f;
      v(i, 9) = 0.6f + 2.4f * u(rng), v(i, 10) = 3.1f * u(rng), v(i, 11) = 6.2f * u(rng);
      num(i, 4) = ++p, mul(i, 4) = 1.0f;
      if (k > 1) continue;
      v(i, 6) = 5.01f;
      v(i, 7) = 3.1f * u(rng), v(i, 8) = 6.2f * u(rng), v(i, 15) = 6.2f * u(rng);
      v(i, 12) = u(rng), v(i, 13) = u(rng), v(i, 14) = u(rng);
      for (int32_t c : {7, 8, 15, 12, 13, 14}) num(i, c) = ++p, mul(i, c) = 1.0f;
    }
    const float tls[21] = {0.012f, 0.018f, 0.009f, 0.002f, -0.001f, 0.0015f, 0.0021f, 0.0034f, 0.0016f, 0.0004f,
                           -0.0003f, 0.0002f, 0.0011f, 0.0f, -0.0007f, 0.0009f, -0.0004f, 0.0006f, -0.0008f,
                           0.0005f, 0.0003f};
    for (int32_t j = 0; j < 21; ++j) {
      const int32_t slot = kv::TLS_FIRST_PAR + 21 * g + j + 1;
      kv::params().Phase_Values(1, slot, 1) = tls[j];
      if (j == 13) continue;  // S22 follows the trace
      kv::params().Phase_Numbers(1, slot, 1) = ++p;
      kv::params().Phase_Codes(1, slot, 1) = 1.0f;
    }
  }
  kv::codes().Refined_Count = p;
}

std::vector<Refl> reflections(std::size_t count) {
  const fio::Mat3f& g = kv::ph(1).Phase_Cell.GR;
  std::vector<Refl> out;
  const int32_t m = 14;
  for (int32_t h = -m; h <= m; ++h)
    for (int32_t k = -m; k <= m; ++k)
      for (int32_t l = -m; l <= m; ++l) {
        if (!(h > 0 || (h == 0 && k > 0) || (h == 0 && k == 0 && l > 0))) continue;
        const double s2 = double(g(1, 1)) * h * h + double(g(2, 2)) * k * k + double(g(3, 3)) * l * l +
                          2.0 * double(g(1, 2)) * h * k + 2.0 * double(g(1, 3)) * h * l + 2.0 * double(g(2, 3)) * k * l;
        out.push_back({{float(h), float(k), float(l)}, float(s2 / 4.0)});
      }
  std::sort(out.begin(), out.end(), [](const Refl& a, const Refl& b) { return a.stl2 < b.stl2; });
  out.resize(count);
  return out;
}

void run_pass(benchmark::State& st, const std::vector<Refl>& refl, kv::SfacKernel kernel) {
  const kv::Phase_Controls& f = kv::ph(1);
  float* deriv = kv::arrays().DERIV.data();
  const int32_t npar = kv::codes().Refined_Count;
  double sum = 0;
  for (auto _ : st) {
    for (std::size_t r = 0; r < refl.size(); ++r) {
      for (int32_t p = 0; p < npar; ++p) deriv[p] = 0.0f;
      float f2 = 0;
      kernel({1, int32_t(r + 1), 1, f.Nsym, f.Nat, 0, f.Cen, refl[r].h, refl[r].stl2}, f2, {});
      sum += double(f2);
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(deriv[0]);
  }
  st.counters["reflections"] = double(refl.size());
  st.counters["parameters"] = double(npar);
  st.SetItemsProcessed(st.iterations() * int64_t(refl.size()));
}

void BM_rigid_body_10_tls_groups_derivatives(benchmark::State& st) {
  prepare();
  load_rigid();
  const std::vector<Refl> refl = reflections(2000);
  float f2 = 0;
  kv::Sfac_Rigid_Body({1, 1, 1, kv::ph(1).Nsym, kv::ph(1).Nat, 0, kv::ph(1).Cen, refl[0].h, refl[0].stl2}, f2);
  run_pass(st, refl, &kv::Sfac_Rigid_Body);
}
BENCHMARK(BM_rigid_body_10_tls_groups_derivatives)->Unit(benchmark::kMillisecond);

void BM_nuclear_same_atoms_derivatives(benchmark::State& st) {
  prepare();
  load_rigid();
  const std::vector<Refl> refl = reflections(2000);
  float f2 = 0;
  kv::Sfac_Rigid_Body({1, 1, 1, kv::ph(1).Nsym, kv::ph(1).Nat, 0, kv::ph(1).Cen, refl[0].h, refl[0].stl2}, f2);
  // The placed atoms as independent ones: x, y, z and B refined.
  kv::ph(1).Jbt = 0;
  auto& v = kv::params().Atom_Values;
  auto& num = kv::params().Atom_Numbers;
  auto& mul = kv::params().Atom_Codes;
  num.fill(0);
  int32_t p = 0;
  for (int32_t i = 1; i <= kv::ph(1).Nat; ++i) {
    for (int32_t c = 6; c <= 18; ++c) v(i, c) = 0.0f;
    for (int32_t s = 1; s <= 4; ++s) num(i, s) = ++p, mul(i, s) = 1.0f;
  }
  kv::params().Phase_Numbers.fill(0);
  kv::codes().Refined_Count = p;
  run_pass(st, refl, &kv::Sfac_Nuclear);
}
BENCHMARK(BM_nuclear_same_atoms_derivatives)->Unit(benchmark::kMillisecond);

}  // namespace
