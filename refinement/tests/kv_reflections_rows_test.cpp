// The code word of a reflection, the row arithmetic of the lists and the sort by position.
#include <algorithm>
#include <numeric>
#include <vector>

#include "refinement/tests/kv_reflections_support.h"

namespace {

using kv_test::ReflectionTest;

TEST(Reflection_Code_Word, PartExampleAndSignedGroupOfEight) {
  const int32_t word = kv::irefs_code(3, 1, -2, 0, 5);
  EXPECT_EQ(word, 3 * (1 << 27) + (1 << 24) + 126 * 65536 + 128 * 256 + 133);
  EXPECT_EQ(kv::irefs_code(11, 1, -2, 0, 5), -word);
  EXPECT_EQ(kv::irefs_phase(-word), 11);
  // A non-negative word with a phase field of 9..15 decodes to that phase too.
  EXPECT_EQ(kv::irefs_phase(12 * (1 << 27) + (1 << 24) + 0x808080), 12);
}

TEST(Reflection_Code_Word, RoundTripsEveryPhaseWavelengthAndIndexExtreme) {
  const int32_t extremes[] = {-128, -1, 0, 1, 127};
  for (int32_t ph = 1; ph <= 16; ++ph)
    for (int32_t w = 1; w <= 2; ++w)
      for (int32_t h : extremes)
        for (int32_t k : extremes)
          for (int32_t l : extremes) {
            const int32_t c = kv::irefs_code(ph, w, h, k, l);
            EXPECT_EQ(kv::irefs_decode(c), (kv::IrefsFields{ph, w, h, k, l})) << ph << " " << w;
            EXPECT_EQ(c < 0, ph > 8);
          }
  // Field values: -128 packs to 0, 127 to 255, the satellites of the origin to 128, 128, 128.
  EXPECT_EQ(kv::irefs_code(1, 1, -128, 127, 0) & 0xFFFFFF, 0 * 65536 + 255 * 256 + 128);
  EXPECT_EQ(kv::irefs_code(16, 2, 0, 0, 0), -(8 * (1 << 27) + 2 * (1 << 24) + 0x808080));
}

TEST_F(ReflectionTest, RowsOfPhasesIntegratedDataAndCompanions) {
  kv::runc().Nph = 3;
  kv::NREF(1, 1) = 40;
  kv::NREF(2, 1) = 30;
  kv::NREF(3, 1) = 5;
  EXPECT_EQ(kv::phase_first_row(1, 1), 1);
  EXPECT_EQ(kv::phase_first_row(2, 1), 41);
  EXPECT_EQ(kv::phase_first_row(3, 1), 71);
  EXPECT_EQ(kv::rows_of_pattern(1), 75);
  EXPECT_EQ(kv::integrated_row(1), 4000);
  EXPECT_EQ(kv::integrated_row(10), 3991);
  EXPECT_EQ(kv::integrated_row(5000), 1);
  EXPECT_EQ(kv::companion_row(100, 1), 3899);
}

// ---- sorting ------------------------------------------------------------------------------

// The odd-even transposition sort with the strict test: pairs (1,2), (3,4) ... then (2,3),
// (4,5) ... swapped only when the second key is smaller, passes repeated while one swaps.
std::vector<int32_t> odd_even_permutation(const std::vector<float>& key) {
  std::vector<int32_t> idx(key.size());
  std::iota(idx.begin(), idx.end(), 0);
  for (std::size_t pass = 0; pass <= key.size() + 1; ++pass) {
    bool swapped = false;
    for (std::size_t start : {std::size_t(0), std::size_t(1)})
      for (std::size_t i = start; i + 1 < idx.size(); i += 2)
        if (key[std::size_t(idx[i + 1])] < key[std::size_t(idx[i])]) {
          std::swap(idx[i], idx[i + 1]);
          swapped = true;
        }
    if (!swapped) break;
  }
  return idx;
}

struct SortCase {
  const char* name;
  std::vector<float> phase1, phase2;  // positions of the two phases' blocks
  int32_t code;                       // phase to sort, or 1000
};

TEST_F(ReflectionTest, SortGivesTheOddEvenTranspositionPermutationAndMovesEveryArray) {
  const SortCase cases[] = {
      {"empty", {}, {}, 1},
      {"one row", {5.0f}, {}, 1},
      {"sorted", {1, 2, 3, 4}, {}, 1},
      {"reversed with ties", {9, 7, 7, 3, 7, 1, 3}, {}, 1},
      {"all equal", {2, 2, 2, 2, 2}, {}, 1},
      {"second phase only", {4, 3}, {8, 6, 6, 2, 9}, 2},
      {"interleaved phases", {1, 5, 9, 13, 5}, {3, 5, 7, 11, 1, 5}, 1000},
  };
  for (const SortCase& sc : cases) {
    SCOPED_TRACE(sc.name);
    kv::runc().Nph = 2;
    kv::NREF(1, 1) = int32_t(sc.phase1.size());
    kv::NREF(2, 1) = int32_t(sc.phase2.size());
    kv::php(1, 1).Npr = 5;  // a profile of 6 or lower: the widths and flags move all the same
    std::vector<float> all = sc.phase1;
    all.insert(all.end(), sc.phase2.begin(), sc.phase2.end());
    for (std::size_t r = 0; r < all.size(); ++r) {
      const int32_t i = int32_t(r) + 1;
      A().REFS(i, 2, 1) = all[r];
      A().IREFS(i, 1) = 1000 + i;
      A().SPEC_REF(i, 1) = i % 3 == 0;
      A().HALFL(i, 1) = 10.0f * float(i);
      A().FOBS(i, 1) = 20.0f * float(i);
      A().SIGM(i, 1) = 30.0f * float(i);
      A().REFS(i, 6, 1) = float(i);
    }
    const int32_t r0 = sc.code == 2 ? int32_t(sc.phase1.size()) : 0;
    const std::vector<float> block(all.begin() + r0, sc.code == 1 ? all.begin() + long(sc.phase1.size()) : all.end());
    const std::vector<int32_t> expect = odd_even_permutation(block);
    kv::Sort_Reflections(1, kv::dims().MaxREFLX, sc.code);
    for (std::size_t k = 0; k < block.size(); ++k) {
      const int32_t row = r0 + int32_t(k) + 1, from = r0 + expect[k] + 1;
      EXPECT_EQ(A().IREFS(row, 1), 1000 + from) << "row " << row;
      EXPECT_EQ(A().REFS(row, 2, 1), all[std::size_t(from - 1)]);
      EXPECT_EQ(A().REFS(row, 6, 1), float(from));
      EXPECT_EQ(A().SPEC_REF(row, 1), from % 3 == 0);  // the flag stays with its reflection
      EXPECT_EQ(A().HALFL(row, 1), 10.0f * float(from));
      EXPECT_EQ(A().FOBS(row, 1), 20.0f * float(from));
      EXPECT_EQ(A().SIGM(row, 1), 30.0f * float(from));
    }
    // Rows outside the block are untouched.
    for (std::size_t r = 0; r < all.size(); ++r) {
      const int32_t i = int32_t(r) + 1;
      if (i > r0 && i <= r0 + int32_t(block.size())) continue;
      EXPECT_EQ(A().IREFS(i, 1), 1000 + i);
    }
  }
}

}  // namespace
