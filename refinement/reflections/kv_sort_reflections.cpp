// Orders the rows of a phase's block (or of a whole pattern) by their bare position. The
// permutation is the stable one: rows of equal position keep their order, as an odd-even
// transposition sort with a strict test leaves them. Every per-reflection array moves with
// its row, whatever the profile, so a special reflection's flag, its widths and its observed
// values stay with the reflection they belong to.
#include <algorithm>
#include <numeric>
#include <vector>

#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_reflections.h"

namespace kv {

namespace {

// Row r0 + k receives the value of row r0 + idx[k - 1], through one scratch column.
template <class T>
void permute(fio::Array<T, 2>& a, int32_t r0, int32_t p, const std::vector<int32_t>& idx, std::vector<T>& scratch) {
  if (!a.allocated()) return;
  const std::size_t n = idx.size();
  scratch.resize(n);
  for (std::size_t k = 0; k < n; ++k) scratch[k] = a(r0 + idx[k], p);
  for (std::size_t k = 0; k < n; ++k) a(r0 + int32_t(k) + 1, p) = scratch[k];
}

}  // namespace

void Sort_Reflections(int32_t p, int32_t maxreflx, int32_t c) {
  int32_t r0 = 0, n = 0;
  if (c == Sort_All_Phases) {
    n = rows_of_pattern(p);
  } else {
    r0 = rows_before_phase(c, p);
    n = NREF(c, p);
  }
  n = std::min(n, maxreflx - r0);
  if (n <= 1) return;
  Refinement_Arrays& A = arrays();
  std::vector<int32_t> idx(static_cast<std::size_t>(n));
  std::iota(idx.begin(), idx.end(), 1);
  std::stable_sort(idx.begin(), idx.end(),
                   [&](int32_t a, int32_t b) { return A.REFS(r0 + b, 2, p) > A.REFS(r0 + a, 2, p); });
  if (std::is_sorted(idx.begin(), idx.end())) return;

  std::vector<int32_t> si;
  std::vector<float> sf;
  std::vector<Logical1> sl;
  std::vector<ReflectionText> st;
  permute(A.IREFS, r0, p, idx, si);
  for (int32_t k = 1; k <= 6; ++k) {
    sf.resize(std::size_t(n));
    for (int32_t j = 0; j < n; ++j) sf[std::size_t(j)] = A.REFS(r0 + idx[std::size_t(j)], k, p);
    for (int32_t j = 0; j < n; ++j) A.REFS(r0 + j + 1, k, p) = sf[std::size_t(j)];
  }
  for (auto* a : {&A.MLT, &A.IHKL, &A.ICOD}) permute(*a, r0, p, idx, si);
  permute(A.SPEC_REF, r0, p, idx, sl);
  for (auto* a : {&A.GAM, &A.HALFL, &A.HALFG, &A.CCI, &A.GGI, &A.SL_I, &A.DL_I, &A.ALFI, &A.BETI, &A.FF, &A.CORR,
                  &A.ASFA, &A.BSFA, &A.FOBS, &A.SIGM, &A.FHASEN})
    permute(*a, r0, p, idx, sf);
  permute(A.extraSXinfo, r0, p, idx, st);
}

}  // namespace kv
