// The pattern store at standard dimensions (MaxREFLX 20000, MaxPOINT 70000): a pattern copied
// behind the last one and the copy deleted again, with one and with ten patterns held.
#include <benchmark/benchmark.h>

#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_state.h"
#include "refinement/store/kv_store.h"

namespace {

void BM_CopyAndDeletePattern(benchmark::State& state) {
  kv::reset_program_state();
  const int32_t n = int32_t(state.range(0));
  kv::dims().npatt = n;
  kv::Allocate_Refinement_Arrays();
  for (auto _ : state) {
    if (!kv::Copy_Pattern(1)) state.SkipWithError("copy refused");
    kv::dims().npatt = n + 1;
    if (!kv::Delete_Pattern(n + 1)) state.SkipWithError("delete refused");
    kv::dims().npatt = n;
    benchmark::ClobberMemory();
  }
  kv::reset_program_state();
}
BENCHMARK(BM_CopyAndDeletePattern)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
