// The search for holes in the normal matrix at full dimensions: 50 patterns, 16 phases,
// 830 atoms and 500 refined parameters. Every parameter number is found once, most of them
// late in the search order (atoms, vectors and domains after every pattern's codes), so the
// one pass over the code arrays does all of its work. Peer: tools/bench_final_setup_peers.py.
#include <benchmark/benchmark.h>

#include "refinement/setup/kv_final_setup.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_state.h"
#include "refinement/run/kv_run.h"

namespace {

constexpr int32_t Parameters = 500;

// The same tables as the peer: numbers 1..100 among the pattern codes (every 7th global slot
// and every 11th phase slot of pattern 50 only), 101..480 among the atoms (slot 1 of atom a
// holds 101 + (a - 1) mod 380), 481..500 among the vectors of phase 16.
void fill_full_tables() {
  kv::reset_program_state();
  kv::dims().npatt = kv::NPATT;
  kv::runc().Nph = kv::NPHT;
  for (int32_t k = 1; k <= kv::NPHT; ++k) kv::ph(k).Nat = k <= 14 ? 52 : 51;  // 830 atoms
  kv::ph(16).Nvk = 7;
  kv::Param_State& p = kv::params();
  int32_t e = 0;
  for (int32_t s = 1; s <= kv::NGL && e < 50; s += 7) p.Global_Numbers(s, kv::NPATT) = ++e;
  for (int32_t s = 1; s <= kv::MPAR && e < 100; s += 11) p.Phase_Numbers(kv::NPHT, s, kv::NPATT) = ++e;
  for (int32_t a = 1; a <= kv::NATS; ++a) p.Atom_Numbers(a, 1) = 101 + (a - 1) % 380;
  for (int32_t v = 1, n = 481; v <= 7; ++v)
    for (int32_t c = 1; c <= 3 && n <= Parameters; ++c) p.Kvec_Numbers(kv::NPHT, v, c) = n++;
  kv::codes().Refined_Count = Parameters;
}

void BM_NormalMatrixHoles(benchmark::State& state) {
  fill_full_tables();
  int32_t holes = 0;
  for (auto _ : state) {
    holes = kv::find_normal_matrix_holes();
    benchmark::DoNotOptimize(kv::setup().Refined_Atom_Count);
  }
  state.counters["holes"] = double(holes);
  state.counters["atoms_phase1"] = double(kv::setup().Refined_Atom_Count(1));
  kv::reset_program_state();
}
BENCHMARK(BM_NormalMatrixHoles)->Unit(benchmark::kMillisecond);

void BM_PhaseParameterCounts(benchmark::State& state) {
  fill_full_tables();
  for (auto _ : state) {
    kv::count_phase_parameters();
    benchmark::DoNotOptimize(kv::setup().NPAR_PHASE);
  }
  state.counters["npar_phase16"] = double(kv::setup().NPAR_PHASE(16));
  kv::reset_program_state();
}
BENCHMARK(BM_PhaseParameterCounts)->Unit(benchmark::kMillisecond);

}  // namespace
