// Reflection generation: shells, index boxes, ordering, capacity and equivalent lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/tests/reflections_test_support.h"

using namespace murv;
using murv_test::cell_of;
using murv_test::hall_group;

namespace {

// Checks which reflections the generators produce, in what order and with what multiplicity.
// Powder shells go through powder, which runs hkl_uni_reflect into a vector of the given capacity
// and cuts it to the returned count. The results are compared with known indices or with a second
// run that differs in one respect. Failures are read from the shared err_refl, which a later
// generation can clear, so it has to be checked before the next call.
std::vector<Hkl_Reflect> powder(const Crystal_Cell& cell, const Space_Group& g, float v1, float v2,
                                std::string_view code = "s", std::size_t capacity = 5000,
                                std::optional<bool> no_order = std::nullopt) {
  std::vector<Hkl_Reflect> out(capacity);
  int32_t n = -1;
  hkl_uni_reflect(cell, g, true, v1, v2, code, n, out, no_order);
  out.resize(std::size_t(n));
  return out;
}

std::vector<Vec3i> indices(const std::vector<Hkl_Reflect>& r) {
  std::vector<Vec3i> v;
  for (const auto& x : r) v.push_back(x.h);
  return v;
}

TEST(ReflectionGeneration, TriclinicBoxAndFriedelPairs) {
  const Crystal_Cell cell = cell_of(5, 5, 5);
  const Space_Group g = hall_group("-P 1");
  std::vector<Hkl_Reflect> out(100);
  int32_t n = 0;
  // s is half the length of the reciprocal vector: (1 0 0) gives 1/(2·5) = 0.1 and is inside the
  // limit, while (1 1 0) gives 0.141 and stays out.
  hkl_gen(cell, g, true, 0.0f, 0.11f, n, out);
  // Box -2..2 x -2..2 x 0..2; inside s <= 0.11: the six (1 0 0)-type vectors up to sign.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(out[0].h, (Vec3i{0, 0, 1}));
  EXPECT_EQ(out[1].h, (Vec3i{0, 1, 0}));
  EXPECT_EQ(out[2].h, (Vec3i{1, 0, 0}));
  for (int i = 0; i < 3; ++i) {
    // One record stands for both h and -h, so three records of multiplicity 2 cover the six
    // vectors.
    EXPECT_EQ(out[std::size_t(i)].mult, 2);
    EXPECT_FLOAT_EQ(out[std::size_t(i)].s, 0.1f);
  }
}

TEST(ReflectionGeneration, ShellLimitsInEitherOrderIncludedAndAsSpacings) {
  // An edge of 4 puts (h 0 0) at s = h/8, so 2/8 and 4/8 fall on the two limits, and both are
  // exact in binary.
  const Crystal_Cell cell = cell_of(4, 4, 4);
  const Space_Group g = hall_group("-P 4 2 3");
  const auto a = powder(cell, g, 0.25f, 0.5f);
  EXPECT_EQ(indices(powder(cell, g, 0.5f, 0.25f)), indices(a));
  // With "R" the limits are spacings d, turned into s = 1/(2d): 2.0 becomes 0.25 and 1.0 becomes
  // 0.5.
  EXPECT_EQ(indices(powder(cell, g, 2.0f, 1.0f, "R")), indices(a));  // 0.25 <= s <= 0.5
  // s = 0.25 is (2 0 0) and s = 0.5 is (4 0 0): both limits are included.
  EXPECT_EQ(a.front().h, (Vec3i{2, 0, 0}));
  EXPECT_EQ(a.back().h, (Vec3i{4, 0, 0}));
  for (const Hkl_Reflect& r : a) EXPECT_TRUE(r.s >= 0.25f && r.s <= 0.5f);
}

TEST(ReflectionGeneration, CentredGroupsLeaveOutTheAbsent) {
  const auto out = powder(cell_of(5, 6, 7), hall_group("-I 2 2"), 0.0f, 0.6f);
  // The loop below would pass on an empty result, so that case is refused first.
  ASSERT_FALSE(out.empty());
  // Body centring removes odd sums: (1 0 0) is absent and (1 1 0) stays.
  for (const Hkl_Reflect& r : out) EXPECT_EQ(fio::mod(r.h[0] + r.h[1] + r.h[2], 2), 0);
}

TEST(ReflectionGeneration, SortedByIndexSortAndCapacityKeepsTheFirst) {
  const Crystal_Cell cell = cell_of(4, 4, 4);
  const Space_Group g = hall_group("-P 4 2 3");
  // Generation order: h slowest, l fastest.
  const auto unsorted = powder(cell, g, 0.0f, 0.7f, "s", 5000, true);
  // The strict comparison, first by h, then k, then l, also rules out duplicates.
  for (std::size_t i = 1; i < unsorted.size(); ++i) EXPECT_LT(unsorted[i - 1].h, unsorted[i].h);
  // Sorted: the generation order permuted by the library's index sort, equal s included
  // ((3 0 0) and (2 2 1) share s = 0.375).
  std::vector<float> s;
  for (const auto& r : unsorted) s.push_back(r.s);
  std::vector<int32_t> order(s.size());
  // sort_r returns positions counted from 1, hence the - 1 where order is used as an index.
  sort_r(s, int32_t(s.size()), order);
  const auto sorted = powder(cell, g, 0.0f, 0.7f);
  ASSERT_EQ(sorted.size(), unsorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i].h, unsorted[std::size_t(order[i] - 1)].h) << i;
  EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.s < b.s; }));

  const auto three = powder(cell, g, 0.0f, 0.7f, "s", 3);
  EXPECT_TRUE(err_refl.failed);
  EXPECT_EQ(err_refl.text(), "The reflection array is full: only its first 3 reflections are kept");
  ASSERT_EQ(three.size(), 3u);
  // The first three generated, (1 0 0), (1 1 0), (1 1 1), then sorted.
  EXPECT_EQ(indices(three), (std::vector<Vec3i>{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}}));
  powder(cell, g, 0.0f, 0.7f);
  EXPECT_FALSE(err_refl.failed);  // a generation that fits clears it
}

TEST(ReflectionGeneration, UnnumberedGroupsUseTheUnitOfTheirLaueClass) {
  const Crystal_Cell cell = cell_of(5, 5, 7, 90, 90, 120);
  for (const char* hall : {"P 3 2", "P 3 2\"", "-P 4 2", "-P 2yc"}) {
    Space_Group g = hall_group(hall);
    // Only the count and the multiplicities of the two runs are compared, position by position.
    // The indices chosen as representatives are not.
    const auto numbered = powder(cell, g, 0.0f, 0.35f);
    // A number of 0 takes the table number away, so the unit has to be chosen from the Laue class.
    g.number = 0;
    const auto unnumbered = powder(cell, g, 0.0f, 0.35f);
    ASSERT_EQ(unnumbered.size(), numbered.size()) << hall;
    for (std::size_t i = 0; i < numbered.size(); ++i) EXPECT_EQ(unnumbered[i].mult, numbered[i].mult) << hall;
  }
}

TEST(ReflectionGeneration, ListsHoldExactlyTheGeneratedRecords) {
  const Crystal_Cell cell = cell_of(4, 5, 6);
  const Space_Group g = hall_group("-P 2ybc");
  Hkl_Reflection_List list;
  // The list starts with 7 records, so the equal counts below show that generation replaces old
  // records and does not append to them.
  init_reflist(list, 7);
  hkl_uni_refllist(cell, g, true, 0.0f, 0.4f, "s", 1000, list);
  const auto ref = powder(cell, g, 0.0f, 0.4f);
  ASSERT_EQ(list.nref, int32_t(ref.size()));
  ASSERT_EQ(list.ref.size(), ref.size());
  // list.ref counts from 1 and the vector from 0.
  for (int32_t i = 1; i <= list.nref; ++i) {
    EXPECT_EQ(list.ref(i).h, ref[std::size_t(i - 1)].h);
    EXPECT_EQ(list.ref(i).mult, ref[std::size_t(i - 1)].mult);
    // Generation has no observed or calculated values to give, so these fields are expected to be
    // zero.
    EXPECT_EQ(list.ref(i).fobs + list.ref(i).a, 0.0f);
  }
  std::vector<Hkl_Reflection> full(1000);
  int32_t n = 0;
  hkl_uni_reflection(cell, g, true, 0.0f, 0.4f, "s", n, full);
  EXPECT_EQ(n, list.nref);
  // The longest spacing in this cell is 6, so no reflection lies below s = 1/12 = 0.083, and the
  // origin at s = 0 is under the lower limit.
  hkl_uni_refllist(cell, g, true, 0.001f, 0.002f, "s", 1000, list);  // an empty shell: the old records released
  EXPECT_EQ(list.nref, 0);
  EXPECT_FALSE(list.ref.allocated());
}

TEST(ReflectionGeneration, SingleCrystalBoxInLoopOrder) {
  const Crystal_Cell cell = cell_of(5, 5, 5);
  const Space_Group p1 = hall_group("P 1");
  std::vector<Hkl_Reflect> out(10);
  int32_t n = 0;
  // The limits allow h = -1, 0 and 1 with k = l = 0. The origin is not kept, and without Friedel's
  // law (-1 0 0) and (1 0 0) stay separate records of multiplicity 1.
  hkl_gen_sxtal_reflection(cell, p1, 0.0f, 1.0f, n, out, std::nullopt, Hkl_Index_Limits{{{-1, 1}, {0, 0}, {0, 0}}});
  ASSERT_EQ(n, 2);
  EXPECT_EQ(out[0].h, (Vec3i{-1, 0, 0}));
  EXPECT_EQ(out[1].h, (Vec3i{1, 0, 0}));
  EXPECT_EQ(out[0].mult, 1);

  // Order (1, 2, 3): h fastest, l slowest.
  Hkl_Reflection_List list;
  // With l slowest and starting at 0, the first record is (-1 -1 0) and the next differs only in
  // h. Its s of 0.141 is just inside the limit of 0.15.
  hkl_gen_sxtal_list(cell, hall_group("P 2y"), 0.0f, 0.15f, n, list, Vec3i{1, 2, 3},
                     Hkl_Index_Limits{{{-1, 1}, {-1, 1}, {0, 1}}});
  ASSERT_EQ(n, list.nref);
  ASSERT_GE(n, 4);
  EXPECT_EQ(list.ref(1).h, (Vec3i{-1, -1, 0}));
  EXPECT_EQ(list.ref(2).h, (Vec3i{0, -1, 0}));
  // The two-fold axis along b turns (-1 -1 0) into (1 -1 0), which makes two images.
  EXPECT_EQ(list.ref(1).mult, 2);  // true multiplicity in P 2 without Friedel's law
}

TEST(ReflectionGeneration, UnusableLimitsAndLoopOrdersGiveNothingAndSaySo) {
  const Crystal_Cell cell = cell_of(5, 5, 5);
  const Space_Group g = hall_group("P 1");
  std::vector<Hkl_Reflect> out(10);
  struct Case {
    float smin, smax;
    Vec3i order;
  };
  const float nan = std::nanf("");
  // The first three cases spoil the limits: not a number at either end, then a value far too large
  // for an index range. The last two spoil the loop order, with an axis 0 and with axis 1 given
  // twice.
  const Case cases[] = {{0.0f, nan, {3, 2, 1}}, {nan, 0.5f, {3, 2, 1}}, {0.0f, 1e9f, {3, 2, 1}},
                        {0.0f, 0.5f, {0, 2, 1}}, {0.0f, 0.5f, {1, 1, 2}}};
  for (const Case& c : cases) {
    // Starting at -1 shows that the call itself writes the 0.
    int32_t n = -1;
    hkl_gen_sxtal_reflection(cell, g, c.smin, c.smax, n, out, c.order);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(err_refl.failed);
    Hkl_Reflection_List list;
    hkl_gen_sxtal_list(cell, g, c.smin, c.smax, n, list, c.order);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list.nref, 0);
  }
  int32_t n = -1;
  hkl_gen(cell, g, true, 0.0f, nan, n, out);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(err_refl.text(), "The sin(theta)/lambda limits give no usable index range for the cell");
}

TEST(ReflectionGeneration, EquivalentLists) {
  std::vector<Vec3i> list(4);
  int32_t mult = 0;
  // P 1 has only the identity, so the second entry comes from Friedel's law, and the given index
  // stands first.
  hkl_equiv_listi({1, 0, 0}, hall_group("P 1"), true, mult, list);
  EXPECT_EQ(mult, 2);
  EXPECT_EQ(list[0], (Vec3i{1, 0, 0}));
  EXPECT_EQ(list[1], (Vec3i{-1, 0, 0}));

  hkl_equiv_listi({1, 0, 2}, hall_group("P 2y"), false, mult, list);
  EXPECT_EQ(mult, 2);
  EXPECT_EQ(list[1], (Vec3i{-1, 0, -2}));

  std::vector<Vec3i> cubic(96);
  hkl_equiv_listi({1, 2, 3}, hall_group("-F 4 2 3"), false, mult, cubic);
  ASSERT_EQ(mult, 48);
  // std::unique removes only neighbouring duplicates, so the images are sorted first. Just the
  // first 48 of the 96 entries are filled.
  std::sort(cubic.begin(), cubic.begin() + 48);
  EXPECT_EQ(std::unique(cubic.begin(), cubic.begin() + 48), cubic.begin() + 48);
  std::vector<Vec3f> real(96);
  // An index on a cubic axis has six images, plus and minus along each of the three axes.
  hkl_equiv_listr({0.5f, 0.0f, 0.0f}, hall_group("-F 4 2 3"), false, mult, real);
  EXPECT_EQ(mult, 6);
}

}  // namespace
