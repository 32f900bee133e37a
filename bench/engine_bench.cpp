// The refinement engine's per-run costs: the reset of the run state with the default values
// over the refinement arrays at standard dimensions, and the release and allocation of the
// arrays at standard dimensions for 50 patterns.
#include <benchmark/benchmark.h>

#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_defaults.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_state.h"

namespace {

void BM_ResetRunStateAndDefaults(benchmark::State& state) {
  kv::reset_program_state();
  for (auto _ : state) {
    kv::reset_run_state();
    state.PauseTiming();
    kv::Allocate_Refinement_Arrays();  // standard dimensions, one pattern
    state.ResumeTiming();
    kv::Set_Default_Values();
    benchmark::ClobberMemory();
  }
  kv::reset_program_state();
}
BENCHMARK(BM_ResetRunStateAndDefaults)->Unit(benchmark::kMillisecond);

void BM_ReleaseAndAllocate50Patterns(benchmark::State& state) {
  kv::reset_program_state();
  kv::dims().npatt = kv::NPATT;
  kv::Allocate_Refinement_Arrays();
  for (auto _ : state) {
    kv::Deallocate_Refinement_Arrays();
    kv::Allocate_Refinement_Arrays();
    benchmark::DoNotOptimize(kv::arrays().Allocated_Memory);
  }
  state.counters["bytes"] = double(kv::arrays().Allocated_Memory);
  kv::reset_program_state();
}
BENCHMARK(BM_ReleaseAndAllocate50Patterns)->Unit(benchmark::kMillisecond);

}  // namespace
