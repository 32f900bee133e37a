// The nuclear atom page over a phase of 500 anisotropic atoms (offscreen): the page filled,
// shown and stored by OK under a script, against the same 500 x 11 value-and-box pairs put into
// the page's two grids with bare kit calls (the kit's share of the page's work).
#include <benchmark/benchmark.h>

#include "kedlo_bench_job.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;

constexpr int32_t Atoms = 500;

// The round-trip job with one pattern, its first phase grown to 500 anisotropic atoms, every
// position refined and the betas of every second atom tied in pairs.
bool large_phase() {
  static bool ready = false;
  if (ready) return true;
  if (!kedlo_bench::Open_Round_Trip_Job("kedlo_atoms_bench")) return false;
  kv::runc().Nph = 1;
  kv::ph(1).Nat = Atoms;
  kv::Param_State& p = kv::params();
  int32_t number = 0;
  for (int32_t a = 1; a <= Atoms; ++a) {
    kv::atom(a) = kv::atom(1);
    kv::atom(a).Atom_Label = "A" + std::to_string(a);
    kv::atom(a).N_t = 2;
    for (int32_t s = 1; s <= kv::NAT_P; ++s) p.Atom_Values(a, s) = 0.001f * static_cast<float>(a + s);
    for (int32_t s = 1; s <= 3; ++s) p.Atom_Codes(a, s) = kedlo::Make_Code(++number, 1.0f);
    for (int32_t s = kv::AS_Beta11; s <= kv::AS_Beta23; ++s)
      p.Atom_Codes(a, s) = kedlo::Make_Code(a % 2 ? ++number : number, 1.0f);
  }
  ready = true;
  return true;
}

void BM_AtomPageFillAndOk(benchmark::State& state) {
  if (!large_phase()) return state.SkipWithError("the job did not open");
  const kv::Param_State saved = kv::params();
  for (auto _ : state) {
    state.PauseTiming();
    kv::params() = saved;
    res::play_script("click 1\n");
    state.ResumeTiming();
    kedlo::Dialog_RefPhaAtm1(1);
  }
  state.counters["atoms"] = Atoms;
}
BENCHMARK(BM_AtomPageFillAndOk)->Unit(benchmark::kMillisecond);

// The same cells written and read back with the kit alone, no codes, no states, no model.
void BM_BareGridPutsAndReads(benchmark::State& state) {
  if (!large_phase()) return state.SkipWithError("the job did not open");
  const kv::Param_State& p = kv::params();
  for (auto _ : state) {
    res::load_dialog(174);
    res::grid_rows(1353, Atoms);
    res::grid_rows(1354, Atoms);
    for (int32_t a = 1; a <= Atoms; ++a) {
      for (int32_t s = 1; s <= 5; ++s) {
        res::put_cell_real(1353, 2 * s + 1, a, p.Atom_Values(a, s), "f10.5");
        res::put_cell_check(1353, 2 * s + 2, a, true);
      }
      for (int32_t l = 1; l <= 6; ++l) {
        res::put_cell_real(1354, 2 * l - 1, a, p.Atom_Values(a, 12 + l), "f10.5");
        res::put_cell_check(1354, 2 * l, a, true);
      }
    }
    res::play_script("click 1\n");
    res::show_dialog(res::Show::SemiModeless);
    res::wait_message();
    double sum = 0;
    for (int32_t a = 1; a <= Atoms; ++a) {
      for (int32_t s = 1; s <= 5; ++s) sum += res::get_cell_real(1353, 2 * s + 1, a) + res::get_cell_check(1353, 2 * s + 2, a);
      for (int32_t l = 1; l <= 6; ++l) sum += res::get_cell_real(1354, 2 * l - 1, a) + res::get_cell_check(1354, 2 * l, a);
    }
    benchmark::DoNotOptimize(sum);
    res::unload_dialog();
  }
}
BENCHMARK(BM_BareGridPutsAndReads)->Unit(benchmark::kMillisecond);

}  // namespace
