// Timings of a phase's reflection block: generation by Laue class with the set-up of every row
// (Pnma, 20 x 15 x 12 A, 2theta up to 150 degrees at 1.5406 A: about 9000 reflections, two
// wavelengths, profile 7), and the sort of a whole pattern of 20000 rows given in reverse order.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_state.h"

namespace {

void prepare(int32_t maxreflx) {
  kv::reset_run_state();
  kv::Dimensions& d = kv::dims();
  d.MaxREFLX = maxreflx;
  d.MaxPOINT = maxreflx;
  d.MaxPARAM = 20;
  d.MaxOVERL = 16;
  d.npatt = 1;
  kv::Allocate_Refinement_Arrays();
  kv::runc().Nph = 1;
}

void BM_generate_Pnma_large_cell(benchmark::State& st) {
  prepare(40000);
  kv::Phase_Controls& f = kv::ph(1);
  murv::Set_SpaceGroup("-P 2ac 2n", f.Phase_SpaceGroup, std::nullopt, std::nullopt, "HAL");
  murv::set_crystal_cell({20.0f, 15.0f, 12.0f}, {90.0f, 90.0f, 90.0f}, f.Phase_Cell);
  kv::Pattern_Controls& c = kv::pat(1);
  c.Lambda_Pair(1) = 1.5406f;
  c.Lambda_Pair(2) = 1.5444f;
  c.Thmin = 5.0f;
  c.Thmax = 150.0f;
  c.Wdt = 8.0f;
  kv::php(1, 1).Npr = 7;
  kv::params().Phase_Values(1, kv::PS_W, 1) = 0.01f;
  for (int32_t w = 1; w <= 2; ++w) kv::reflections().Cag_W(w, 1) = 0.01f;
  kv::reflections().Cag_Y(1) = 0.05f;
  for (auto _ : st) {
    kv::NREF(1, 1) = 0;
    kv::Generate_Reflections(1, kv::dims().MaxREFLX, 1);
    benchmark::DoNotOptimize(kv::NREF(1, 1));
  }
  st.counters["rows"] = double(kv::NREF(1, 1));
  st.SetItemsProcessed(st.iterations() * int64_t(kv::NREF(1, 1)));
}
BENCHMARK(BM_generate_Pnma_large_cell)->Unit(benchmark::kMillisecond);

void BM_sort_20000_rows_reversed(benchmark::State& st) {
  const int32_t n = 20000;
  prepare(n);
  kv::NREF(1, 1) = n;
  for (auto _ : st) {
    st.PauseTiming();
    for (int32_t i = 1; i <= n; ++i) kv::arrays().REFS(i, 2, 1) = float(n - i);
    st.ResumeTiming();
    kv::Sort_Reflections(1, n, 1);
  }
  st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(BM_sort_20000_rows_reversed)->Unit(benchmark::kMillisecond);

}  // namespace
