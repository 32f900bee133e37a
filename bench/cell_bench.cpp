// The 5^9 matrix enumeration of the cell-transformation search and of the Niggli reduction's
// transformation matrix.
#include <benchmark/benchmark.h>

#include "murvlib/murv_crystal_metrics.h"

using namespace murv;

namespace {

Crystal_Cell cell_of(Vec3f l, Vec3f a) {
  Crystal_Cell c;
  set_crystal_cell(l, a, c);
  return c;
}

// Times the search for the matrix that takes the cell `from` to the cell `to`.
void time_transfm_matrix(benchmark::State& state, const Crystal_Cell& from, const Crystal_Cell& to) {
  fio::Mat3f trans;
  bool ok = false;
  for (auto _ : state) {
    get_transfm_matrix(from, to, trans, ok);
    benchmark::DoNotOptimize(trans);
  }
}

// No matrix matches: the whole enumeration is examined.
void BM_TransfmMatrixFullEnumeration(benchmark::State& state) {
  const Crystal_Cell from = cell_of({4.1f, 5.3f, 6.2f}, {78, 96, 104});
  time_transfm_matrix(state, from, cell_of({7, 9, 13}, {60, 70, 80}));
}
BENCHMARK(BM_TransfmMatrixFullEnumeration)->Unit(benchmark::kMillisecond);

// A match late in the enumeration order.
void BM_TransfmMatrixLateMatch(benchmark::State& state) {
  const Crystal_Cell from = cell_of({4.1f, 5.3f, 6.2f}, {78, 96, 104});
  Crystal_Cell to;
  change_setting_cell(from, fio::Mat3f::from_rows({{{1, 1, 0}, {0, 1, 0}, {2, -1, 1}}}), to);
  time_transfm_matrix(state, from, to);
}
BENCHMARK(BM_TransfmMatrixLateMatch)->Unit(benchmark::kMillisecond);

// Niggli reduction of a skewed cell with the matrix to the reduced basis.
void BM_NiggliWithTransformation(benchmark::State& state) {
  for (auto _ : state) {
    std::array<float, 6> v{5.8309519f, 5.0f, 3.0f, 90.0f, 75.093f, 30.964f};
    Crystal_Cell reduced;
    fio::Mat3f trans;
    niggli_cell_abc(v, nullptr, &reduced, &trans);
    benchmark::DoNotOptimize(trans);
  }
}
BENCHMARK(BM_NiggliWithTransformation)->Unit(benchmark::kMillisecond);

}  // namespace
