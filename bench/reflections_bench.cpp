// Timings of powder reflection generation: every reflection of the asymmetric unit up to
// sin(theta)/lambda = 1 per angstrom, sorted by s, for a large face-centred cubic cell
// (Fm-3m, a = 20 A: 48 operators per absence test) and a large triclinic one (P1, a = 30 A:
// the biggest box, one operator).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "murvlib/murv_reflections_utilities.h"

namespace {

void generate(benchmark::State& st, const char* hall, float a) {
  auto g = std::make_unique<murv::Space_Group>();
  murv::Set_SpaceGroup(hall, *g, std::nullopt, std::nullopt, "HAL");
  murv::Crystal_Cell cell;
  murv::set_crystal_cell({a, a, a}, {90, 90, 90}, cell);
  const int32_t capacity = murv::get_maxnumref(1.0f, cell.Vol_cel, std::nullopt, g->multiplicity);
  murv::Hkl_Reflection_List list;
  for (auto _ : st) {
    murv::hkl_uni_refllist(cell, *g, true, 0.0f, 1.0f, "s", capacity, list);
    benchmark::DoNotOptimize(list.nref);
  }
  st.counters["reflections"] = double(list.nref);
  st.SetItemsProcessed(st.iterations() * int64_t(list.nref));
}

void BM_powder_Fm3m_a20_to_s1(benchmark::State& st) { generate(st, "-F 4 2 3", 20.0f); }
BENCHMARK(BM_powder_Fm3m_a20_to_s1)->Unit(benchmark::kMillisecond);

void BM_powder_P1_a30_to_s1(benchmark::State& st) { generate(st, "P 1", 30.0f); }
BENCHMARK(BM_powder_P1_a30_to_s1)->Unit(benchmark::kMillisecond);

}  // namespace
