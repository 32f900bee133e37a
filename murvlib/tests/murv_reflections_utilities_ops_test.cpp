// Operations on Miller indices and the reciprocal asymmetric unit.
#include <gtest/gtest.h>

#include <cmath>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/tests/reflections_test_support.h"

using namespace murv;
using murv_test::hall_group;

namespace {

// Checks the operations on a single Miller index (multiplicity, equivalence, absence, phase, s and
// unit vector) and the choice of its representative in the asymmetric unit. Tables of cases pair
// an index with its expected result, and run_asu picks the function for the class named in a row.
// In those rows (0 0 0) stands for an index that the unit does not take in. get_hequiv_asu is then
// tested for finding the image that lies inside. The size estimate and the storage of reflection
// lists are covered as well.
struct MultCase {
  const char* hall;
  Vec3i h;
  // The two counts are equal where the group already maps h to -h. Otherwise Friedel's law doubles
  // the first, as for (1 2 3) in P 2, from 2 to 4.
  int32_t friedel_false, friedel_true;
};

// True multiplicities: the number of distinct images under the point group (with Friedel's
// law, under the Laue group).
TEST(ReflectionOps, MultiplicityCountsDistinctImages) {
  // The (0 0 0) rows count 2 as soon as an inversion or Friedel's law applies, although -h equals
  // h there.
  const MultCase cases[] = {
      {"P 2y", {1, 0, 2}, 2, 2},   // (-h,0,-l) is an image of (h,0,l)
      {"P 2y", {1, 2, 3}, 2, 4},
      {"P 2y", {0, 2, 0}, 1, 2},
      {"P 1", {0, 0, 0}, 1, 2},
      {"-P 1", {0, 0, 0}, 2, 2},
      {"-P 2ybc", {1, 2, 3}, 4, 4},       // inversion at the origin
      {"-P 2ab 2bc", {1, 2, 3}, 8, 8},    // P n n n origin choice 1: inversion off the origin
      {"-P 2ab 2bc", {1, 0, 0}, 2, 2},
      {"P 4", {1, 2, 3}, 4, 8},
      {"-F 4 2 3", {1, 2, 3}, 48, 48},
      {"-F 4 2 3", {1, 1, 1}, 8, 8},
  };
  for (const MultCase& c : cases) {
    const Space_Group g = hall_group(c.hall);
    EXPECT_EQ(hkl_multi(c.h, g, false), c.friedel_false) << c.hall << " " << c.h[0] << c.h[1] << c.h[2];
    EXPECT_EQ(hkl_multi(c.h, g, true), c.friedel_true) << c.hall << " " << c.h[0] << c.h[1] << c.h[2];
    const Vec3f hr{float(c.h[0]), float(c.h[1]), float(c.h[2])};
    EXPECT_EQ(hkl_multr(hr, g, false), c.friedel_false) << c.hall;
  }
}

TEST(ReflectionOps, EquivalenceCoversTheInversionPartners) {
  const Space_Group p2 = hall_group("P 2y");
  EXPECT_TRUE(hkl_equivi({1, 2, 3}, {1, 2, 3}, p2));
  EXPECT_TRUE(hkl_equivi({1, 2, 3}, {-1, 2, -3}, p2));
  // The axis along b gives only (-h, k, -l), so -h itself is reached through Friedel's law, the
  // fourth argument in the next check.
  EXPECT_FALSE(hkl_equivi({1, 2, 3}, {-1, -2, -3}, p2));
  EXPECT_TRUE(hkl_equivi({1, 2, 3}, {-1, -2, -3}, p2, true));
  // Inversion away from the origin: -h is an image under the point group.
  const Space_Group pnnn = hall_group("-P 2ab 2bc");
  EXPECT_TRUE(hkl_equivi({1, 2, 3}, {-1, 2, 3}, pnnn));
  // The real version compares with a tolerance: l is off by 0.0001 and still matches.
  EXPECT_TRUE(hkl_equivr({0.5f, 0.25f, 0.0f}, {-0.5f, 0.25f, 0.0001f}, pnnn));
}

TEST(ReflectionOps, AbsenceNeedsANonIntegralPhase) {
  const Space_Group p1 = hall_group("P 1");
  const Space_Group i = hall_group("I 2 2 2");
  for (int h = -2; h <= 2; ++h)
    for (int k = -2; k <= 2; ++k)
      for (int l = -2; l <= 2; ++l) {
        EXPECT_FALSE(hkl_absenti({h, k, l}, p1));
        // Comparing with 0 and not with 1 also holds for negative odd sums, whatever sign the
        // remainder has.
        EXPECT_EQ(hkl_absenti({h, k, l}, i), fio::mod(h + k + l, 2) != 0) << h << k << l;
      }
  const Space_Group p21 = hall_group("P 2yb");  // phase k/2 on (0 k 0)
  // The two-fold turn leaves (0 k 0) unchanged. For k = 1 the phase is a half and the reflection
  // is absent, for k = 2 it is a whole number and the reflection stays.
  EXPECT_TRUE(hkl_absenti({0, 1, 0}, p21));
  EXPECT_FALSE(hkl_absenti({0, 2, 0}, p21));
  // The image (0, 1, -l) counts as unchanged while it is within 0.0002 of (0, 1, l).
  EXPECT_TRUE(hkl_absentr({0.0f, 1.0f, 0.00009f}, p21));
  // The distance between l and -l is 2l: 0.00018 above is within the tolerance, 0.00022 here is
  // beyond it. The image then counts as another index and its phase no longer causes absence.
  EXPECT_FALSE(hkl_absentr({0.0f, 1.0f, 0.00011f}, p21));
}

TEST(ReflectionOps, PhasesAndSinThetaOverLambda) {
  Sym_Op op;
  // With the identity as rotation k equals h, so only the translation moves the phase.
  op.rotation = fio::Mat3i::identity();
  op.translation = {0.0f, 0.0f, 0.5f};
  Vec3i k;
  float phase = 0;
  hkl_rpi({0, 0, 1}, 0.0f, op, k, phase);
  EXPECT_EQ(k, (Vec3i{0, 0, 1}));
  EXPECT_FLOAT_EQ(phase, 180.0f);
  hkl_rpi({0, 0, 3}, 10.0f, op, k, phase);  // 10 - 540 + 3600 = 3070 -> 190
  EXPECT_FLOAT_EQ(phase, 190.0f);
  op.translation = {0.0f, 0.0f, 0.25f};
  // The added 3600 covers ten full turns. The shift here is 41·0.25 = 10.25 turns, so the sum
  // drops below zero.
  hkl_rpi({0, 0, 41}, 0.0f, op, k, phase);  // 0 - 3690 + 3600 = -90: the remainder keeps the sign
  EXPECT_FLOAT_EQ(phase, -90.0f);

  const Crystal_Cell cubic = murv_test::cell_of(4, 4, 4);
  EXPECT_EQ(hs_i({0, 0, 0}, cubic), 0.0f);
  EXPECT_FLOAT_EQ(hs_i({1, 2, 2}, cubic), 0.375f);  // 1/(2d), d = 4/3
  const Crystal_Cell hexa = murv_test::cell_of(3, 3, 5, 90, 90, 120);
  // The (1 0 0) spacing of this cell is 3·√3/2 = 2.598, so s = 1/(2·2.598) = 0.19245.
  EXPECT_NEAR(hs_r({1.0f, 0.0f, 0.0f}, hexa), 1.0f / (2.0f * 3.0f * std::sqrt(3.0f) / 2.0f), 1e-6f);
  const Vec3f u = unit_cart_hkli({1, 0, 0}, hexa);
  EXPECT_NEAR(u[0] * u[0] + u[1] * u[1] + u[2] * u[2], 1.0f, 1e-6f);
  EXPECT_NEAR(u[2], 0.0f, 1e-6f);
  // The zero index has no direction, and the zero vector is returned for it.
  EXPECT_EQ(unit_cart_hkli({0, 0, 0}, hexa), (Vec3f{0, 0, 0}));
}

TEST(ReflectionOps, SizeEstimateAndListStorage) {
  // 8·0.5³·1.05 = 1.05; 1.05·4π·1000/3 = 4398.2...
  EXPECT_EQ(get_maxnumref(0.5f, 1000.0f), 4398);
  // The last argument divides a full count of 8796.46. Left out it acts as 2, 0 is taken as 1, and
  // 48 gives 183.26, cut to 183.
  EXPECT_EQ(get_maxnumref(0.5f, 1000.0f, std::nullopt, 0), 8796);
  EXPECT_EQ(get_maxnumref(0.5f, 1000.0f, std::nullopt, 1), 8796);
  EXPECT_EQ(get_maxnumref(0.5f, 1000.0f, std::nullopt, 48), 183);
  // The inner sphere takes off 8·0.25³ = 0.125, and 0.925·4π·1000/3 = 3874.6 is cut to 3874.
  EXPECT_EQ(get_maxnumref(0.5f, 1000.0f, 0.25f), 3874);  // q = 1.05 - 0.125, the margin on the outer sphere only

  Hkl_Reflection_List list;
  init_reflist(list, 5);
  ASSERT_EQ(list.nref, 5);
  ASSERT_TRUE(list.ref.allocated());
  for (const Hkl_Reflection& r : list.ref.flat()) {
    EXPECT_EQ(r.h, (Vec3i{0, 0, 0}));
    EXPECT_EQ(r.mult, 0);
    EXPECT_EQ(r.fobs + r.fcalc + r.sfobs + r.s + r.phase + r.a + r.b, 0.0f);
  }
  init_reflist(list, 0);
  EXPECT_EQ(list.nref, 0);
  EXPECT_FALSE(list.ref.allocated());
  init_reflist(list, 2);
  // A call without a count releases the two records just made, as a count of 0 does.
  init_reflist(list);
  EXPECT_FALSE(list.ref.allocated());
}

struct AsuCase {
  const char* test;  // tested class
  Vec3i h, expected;
};

Vec3i run_asu(std::string_view test, const Vec3i& h) {
  if (test == "-1") return asu_hkl_triclinic(h);
  if (test == "mmm") return asu_hkl_orthorhombic(h);
  if (test == "2/m b") return asu_hkl_monoclinic(h);
  if (test == "2/m c") return asu_hkl_monoclinic(h, "C");
  // "x" here and "4/mm" below match no known choice, and their rows expect (0 0 0).
  if (test == "2/m x") return asu_hkl_monoclinic(h, "x");
  if (test == "-3" || test == "-3m" || test == "-31m") return asu_hkl_trigonal(h, test);
  if (test == "M-3" || test == "m-3m") return asu_hkl_cubic(h, test);
  if (test == "4/m ?") return asu_hkl_tetragonal(h, "4/mm");
  // No row expects (9 9 9), so a misspelt class name in the table fails.
  return {9, 9, 9};
}

TEST(AsymmetricUnit, TestsPickTheRepresentativeOrNothing) {
  // The -1 and mmm rows may negate the whole index: (1 -2 -3) becomes (-1 2 3), while (1 -2 0)
  // stays and (0 -2 0) becomes (0 2 0). In the other rows the index comes back unchanged or is
  // refused.
  const AsuCase cases[] = {
      {"-1", {1, -2, -3}, {-1, 2, 3}},  {"-1", {1, -2, 0}, {1, -2, 0}},  {"-1", {0, -2, 0}, {0, 2, 0}},
      {"-1", {0, 0, 0}, {0, 0, 0}},     {"mmm", {-1, -2, -3}, {1, 2, 3}}, {"mmm", {1, -2, 3}, {0, 0, 0}},
      {"2/m b", {1, 0, 0}, {1, 0, 0}},  {"2/m b", {-1, 2, 0}, {0, 0, 0}}, {"2/m c", {0, 1, -2}, {0, 0, 0}},
      {"2/m x", {1, 1, 1}, {0, 0, 0}},  {"-3", {2, -1, 1}, {2, -1, 1}},   {"-3", {1, -1, 1}, {0, 0, 0}},
      {"-3m", {1, 1, 1}, {1, 1, 1}},    {"-3m", {1, 2, 3}, {1, 2, 3}},    {"-3m", {2, 1, -1}, {0, 0, 0}},
      {"-3m", {1, 2, -1}, {0, 0, 0}},   {"-3m", {1, 0, -2}, {0, 0, 0}},   {"-3m", {0, 1, 2}, {0, 1, 2}},
      {"-31m", {1, 1, -1}, {1, 1, -1}}, {"-31m", {1, 2, 3}, {0, 0, 0}},
      {"M-3", {1, 2, 0}, {1, 2, 0}},    {"M-3", {2, 1, 0}, {2, 1, 0}},    {"M-3", {2, 1, 1}, {2, 1, 1}},
      {"M-3", {1, 0, 1}, {0, 0, 0}},    {"m-3m", {3, 2, 1}, {3, 2, 1}},   {"4/m ?", {1, 0, 0}, {0, 0, 0}},
  };
  for (const AsuCase& c : cases)
    EXPECT_EQ(run_asu(c.test, c.h), c.expected) << c.test << " (" << c.h[0] << " " << c.h[1] << " " << c.h[2] << ")";
}

TEST(AsymmetricUnit, TetragonalAndHexagonalShareTheirInequalities) {
  for (int h = -3; h <= 3; ++h)
    for (int k = -3; k <= 3; ++k)
      for (int l = -3; l <= 3; ++l) {
        // A change to the inequalities of one system must be made in the other too, or this
        // comparison over 343 indices fails.
        EXPECT_EQ(asu_hkl_hexagonal({h, k, l}, "6/m"), asu_hkl_tetragonal({h, k, l}, "4/M"));
        EXPECT_EQ(asu_hkl_hexagonal({h, k, l}, "6/mmm"), asu_hkl_tetragonal({h, k, l}, "4/mmm"));
      }
}

TEST(AsymmetricUnit, GroupChoosesTheTest) {
  EXPECT_EQ(asu_hkl({0, 1, -2}, hall_group("A 2")), (Vec3i{0, 0, 0}));  // C 2 in setting c1
  Space_Group g = hall_group("P 2y");
  g.number = 0;  // no table number: by Laue class, unique axis b whatever the setting
  g.setting_choice = "c1";
  EXPECT_EQ(asu_hkl({-1, 2, 0}, g), (Vec3i{0, 0, 0}));
  EXPECT_EQ(asu_hkl({1, 2, 0}, g), (Vec3i{1, 2, 0}));
  g.laue_class = "-3m R";  // the library's spelling of -3m on rhombohedral axes
  EXPECT_EQ(asu_hkl({1, 0, 0}, g), asu_hkl_rhombohedral({1, 0, 0}, "-3m"));
  // -42m is a point group but not a Laue class, so no test applies and the result is (0 0 0).
  g.laue_class = "-42m";
  EXPECT_EQ(asu_hkl({1, 0, 0}, g), (Vec3i{0, 0, 0}));
  // Numbered trigonal groups split by their point group: 149 P312 and 150 P321.
  EXPECT_EQ(asu_hkl({1, 1, -1}, hall_group("P 3 2")), (Vec3i{1, 1, -1}));
  EXPECT_EQ(asu_hkl({1, 2, -1}, hall_group("P 3 2\"")), (Vec3i{0, 0, 0}));
}

TEST(AsymmetricUnit, EquivalentInsideTheUnit) {
  const Space_Group g = hall_group("-F 4 2 3");
  // The cubic unit wants h >= k >= l >= 0, so signs are dropped and the indices sorted. An index
  // already inside comes back as it is.
  EXPECT_EQ(get_hequiv_asu({-1, 3, 2}, g), (Vec3i{3, 2, 1}));
  EXPECT_EQ(get_hequiv_asu({3, 2, 1}, g), (Vec3i{3, 2, 1}));
  const Space_Group r = hall_group("-P 3* 2");  // R -3 m on rhombohedral axes
  // Signs cannot change one by one here: the whole index is negated to (1 -2 3) and then reordered
  // to (3 1 -2).
  EXPECT_EQ(get_hequiv_asu({-1, 2, -3}, r), (Vec3i{3, 1, -2}));
}

}  // namespace
