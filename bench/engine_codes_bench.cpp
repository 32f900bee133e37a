// Decoding and automatic numbering of the refinement codes over full tables (16 phases, 830
// atoms, 50 patterns): numbers up to h = 500 with every third number left free and bare codes
// to fill the gaps, so the free list and the compaction both have work to do.
#include <benchmark/benchmark.h>

#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"

namespace {

void fill_full_tables() {
  kv::reset_program_state();
  kv::dims().MaxPARAM = 2000;
  kv::dims().npatt = kv::NPATT;
  kv::arrays().VALX.allocate({fio::Bounds{0, 2000}});
  kv::runc().Nph = kv::NPHT;
  kv::codes().Aut = true;
  kv::codes().Refined_Count = 1;
  for (int32_t k = 1; k <= kv::NPHT; ++k) {
    kv::ph(k).Nat = k <= 14 ? 52 : 51;  // 830 atoms
    for (int32_t n = 1; n <= kv::NPATT; ++n) kv::php(k, n).Contrib = 1;
  }
  for (int32_t n = 1; n <= kv::NPATT; ++n) kv::pat(n).Pattern_Refine_Flag = 1;
  int32_t i = 0;
  auto next_code = [&i]() {
    ++i;
    if (i % 97 == 0) return 1.0f;                  // bare
    const int32_t n = 1 + (i * 7) % 500;
    return n % 3 == 0 ? 0.0f : 10.0f * float(n) + 1.0f;
  };
  auto& p = kv::params();
  for (int32_t a = 1; a <= kv::NATS; ++a)
    for (int32_t s = 1; s <= kv::NAT_P; s += 4) p.Atom_Codes(a, s) = next_code();
  for (int32_t n = 1; n <= kv::NPATT; ++n) {
    for (int32_t k = 1; k <= kv::NPHT; ++k)
      for (int32_t s = 1; s <= kv::MPAR; s += 8) p.Phase_Codes(k, s, n) = next_code();
    for (int32_t s = 1; s <= kv::NGL; s += 4) p.Global_Codes(s, n) = next_code();
  }
  p.Atom_Codes(1, 2) = 5001.0f;  // h = 500
}

void BM_SetCodewordsFullTables(benchmark::State& state) {
  fill_full_tables();
  const kv::Param_State saved = kv::params();
  for (auto _ : state) {
    state.PauseTiming();
    kv::params() = saved;
    kv::arrays().VALX.fill(0.0f);
    kv::codes().Aut = true;
    state.ResumeTiming();
    kv::Set_Codewords();
    benchmark::DoNotOptimize(kv::codes().Refined_Count);
  }
  state.counters["Refined_Count"] = double(kv::codes().Refined_Count);
  kv::reset_program_state();
}
BENCHMARK(BM_SetCodewordsFullTables)->Unit(benchmark::kMillisecond);

}  // namespace
