// Timings of the space-group builder (items per second: one record, or one operator list, per
// item): every row of the settings table built once by its
// Hermann-Mauguin symbol and by its Hall symbol, the 230 groups by number, and one common
// group (a structure reader builds one group per phase; a subgroup search builds hundreds).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_symmetry_tables.h"

namespace {

std::vector<std::string> row_texts(bool hall) {
  murv::set_spgr_info();
  std::vector<std::string> t;
  for (int i = 1; i <= murv::spgr_row_count; ++i)
    t.push_back(hall ? murv::Spgr_Info(i).hall_symbol.trim() : murv::Spgr_Info(i).hm_symbol.trim());
  return t;
}

void run_all(benchmark::State& st, const std::vector<std::string>& texts) {
  auto g = std::make_unique<murv::Space_Group>();
  for (auto _ : st) {
    for (const std::string& s : texts) {
      murv::Set_SpaceGroup(s, *g);
      benchmark::DoNotOptimize(g->multiplicity);
    }
  }
  st.SetItemsProcessed(st.iterations() * int64_t(texts.size()));
}

void BM_every_row_by_hm_symbol(benchmark::State& st) { run_all(st, row_texts(false)); }
BENCHMARK(BM_every_row_by_hm_symbol)->Unit(benchmark::kMillisecond);

void BM_every_row_by_hall_symbol(benchmark::State& st) { run_all(st, row_texts(true)); }
BENCHMARK(BM_every_row_by_hall_symbol)->Unit(benchmark::kMillisecond);

void BM_every_number(benchmark::State& st) {
  std::vector<std::string> t;
  for (int n = 1; n <= 230; ++n) t.push_back(std::to_string(n));
  run_all(st, t);
}
BENCHMARK(BM_every_number)->Unit(benchmark::kMillisecond);

void BM_one_group(benchmark::State& st) {
  run_all(st, {"P 21/c"});
}
BENCHMARK(BM_one_group)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Every row by its symbol written compactly (blanks removed, as users type P21/c or Fm-3m):
// the look-up that ignores blanks.
void BM_every_row_by_compact_symbol(benchmark::State& st) {
  std::vector<std::string> t;
  for (const std::string& s : row_texts(false)) {
    std::string c;
    for (char ch : s)
      if (ch != ' ') c += ch;
    t.push_back(c);
  }
  run_all(st, t);
}
BENCHMARK(BM_every_row_by_compact_symbol)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The operators alone: the Hall reader and the Hermann-Mauguin reader over every row's
// symbol (the Hermann-Mauguin rows without a setting suffix), without the record.
void BM_operators_from_every_hall_symbol(benchmark::State& st) {
  const std::vector<std::string> t = row_texts(true);
  std::vector<fio::Mat3i> rot(24);
  std::vector<murv::Vec3f> tra(24);
  for (auto _ : st) {
    for (const std::string& s : t) {
      int32_t sys = 0, centre = 0, lat = 0, n = 0, ngen = 0;
      fio::FStr<2> bravais;
      murv::Vec3f c{};
      murv::get_so_from_hall(sys, centre, lat, n, rot, tra, bravais, c, ngen, s);
      benchmark::DoNotOptimize(n);
    }
  }
  st.SetItemsProcessed(st.iterations() * int64_t(t.size()));
}
BENCHMARK(BM_operators_from_every_hall_symbol)->Unit(benchmark::kMillisecond);

void BM_operators_from_every_hm_symbol(benchmark::State& st) {
  std::vector<std::string> t;
  for (const std::string& s : row_texts(false))
    if (s.find(':') == std::string::npos) t.push_back(s);
  std::vector<fio::Mat3i> rot(24);
  std::vector<murv::Vec3f> tra(24);
  for (auto _ : st) {
    for (const std::string& s : t) {
      int32_t sys = 0, centre = 0, lat = 0, n = 0;
      fio::FStr<2> bravais;
      murv::get_so_from_hms(s, sys, centre, lat, n, rot, tra, bravais);
      benchmark::DoNotOptimize(n);
    }
  }
  st.SetItemsProcessed(st.iterations() * int64_t(t.size()));
}
BENCHMARK(BM_operators_from_every_hm_symbol)->Unit(benchmark::kMillisecond);

}  // namespace
