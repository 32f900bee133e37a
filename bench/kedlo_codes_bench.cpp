// The editor's code states over a large job: 500 atoms in 2 phases, 10 patterns. A page fill
// colours 2,500 parameters (x, y, z, B and occupancy of every atom, some tied in pairs): with
// the table of numbers built once per fill, against one walk of the job per parameter. And the
// opening of the constraints dialog on the same job (offscreen, closed by a script).
#include <benchmark/benchmark.h>

#include "kedlo_bench_job.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/kedlo_code_dialogs.h"
#include "editor/kedlo_codes_walk.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;

constexpr int32_t Atoms = 500, Patterns = 10;

// The job of the round-trip file with one pattern and two phases, grown in the model: the
// pattern copied to ten, phase 1 copied to phase 2, 250 atoms each.
bool large_job() {
  static bool ready = false;
  if (ready) return true;
  if (!kedlo_bench::Open_Round_Trip_Job("kedlo_codes_bench")) return false;
  // Room for the job's 2,510 parameter numbers.
  kv::Deallocate_Refinement_Arrays();
  kv::dims().MaxPARAM = 4000;
  kv::Allocate_Refinement_Arrays();
  kv::dims().npatt = Patterns;
  for (int32_t n = 2; n <= Patterns; ++n) {
    kv::pat(n) = kv::pat(1);
    kv::php(1, n) = kv::php(1, 1);
  }
  kv::runc().Nph = 2;
  kv::ph(2) = kv::ph(1);
  for (int32_t n = 1; n <= Patterns; ++n) kv::php(2, n) = kv::php(1, 1);
  kv::ph(1).Nat = kv::ph(2).Nat = Atoms / 2;
  kv::Param_State& p = kv::params();
  for (int32_t a = 2; a <= Atoms; ++a) {
    kv::atom(a) = kv::atom(1);
    kv::atom(a).Atom_Label = "A" + std::to_string(a);
    for (int32_t s = 1; s <= kv::NAT_P; ++s) p.Atom_Values(a, s) = p.Atom_Values(1, s);
  }
  kedlo::for_each_job_code([](float& c) { c = 0.0f; });
  int32_t number = 0;
  for (int32_t a = 1; a <= Atoms; ++a)
    for (int32_t s = 1; s <= 5; ++s) {
      // The occupancy of every second atom tied to its B, the others on their own.
      if (s == 5 && a % 2 == 0) p.Atom_Codes(a, s) = kedlo::Make_Code(number, 0.5f);
      else p.Atom_Codes(a, s) = kedlo::Make_Code(++number, 1.0f);
    }
  for (int32_t n = 1; n <= Patterns; ++n) p.Global_Codes(1, n) = kedlo::Make_Code(++number, 1.0f);
  kv::codes().Refined_Count = number;
  ready = true;
  return true;
}

int32_t fill_page(const kedlo::CodeNumberTable* table) {
  int32_t shared = 0;
  for (int32_t a = 1; a <= Atoms; ++a)
    for (int32_t slot = 1; slot <= 5; ++slot) {
      const std::string state = kedlo::Get_Code_State(kv::params().Atom_Codes(a, slot), table);
      if (state == "refco") ++shared;
    }
  return shared;
}

void BM_PageStatesWithTable(benchmark::State& state) {
  if (!large_job()) return state.SkipWithError("the job did not open");
  int32_t shared = 0;
  for (auto _ : state) {
    kedlo::CodeNumberTable table;
    table.build();
    shared = fill_page(&table);
    benchmark::DoNotOptimize(shared);
  }
}
BENCHMARK(BM_PageStatesWithTable)->Unit(benchmark::kMillisecond);

// The reference: one walk of the job's codes per parameter shown.
void BM_PageStatesWalkPerParameter(benchmark::State& state) {
  if (!large_job()) return state.SkipWithError("the job did not open");
  int32_t shared = 0;
  for (auto _ : state) {
    shared = fill_page(nullptr);
    benchmark::DoNotOptimize(shared);
  }
}
BENCHMARK(BM_PageStatesWalkPerParameter)->Unit(benchmark::kMillisecond);

void BM_OpenConstraintsDialog(benchmark::State& state) {
  if (!large_job()) return state.SkipWithError("the job did not open");
  const kv::Param_State saved = kv::params();
  for (auto _ : state) {
    state.PauseTiming();
    kv::params() = saved;
    res::play_script("click 2\n");
    state.ResumeTiming();
    kedlo::Dialog_Constraints();
  }
  state.counters["relations"] = double(Atoms / 2);
}
BENCHMARK(BM_OpenConstraintsDialog)->Unit(benchmark::kMillisecond);

}  // namespace
