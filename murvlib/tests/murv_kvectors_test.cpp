// Propagation-vector groups: lattice equivalence, the little group and star of k with the
// coset decomposition they form, images under G_k, and the printout (byte for byte against
// layouts written by data/reflections_golden.f90 with gfortran).
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "murvlib/murv_kvectors.h"
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/tests/reflections_test_support.h"
#include "murvlib/tests/test_support.h"

using namespace murv;
using murv_test::hall_group;

namespace {

TEST(KVectors, LatticeAndOppositeEquivalence) {
  struct Case {
    Vec3f k1, k2;
    const char* lattice;
    bool equivalent;
  };
  const Case lattice_cases[] = {
      {{0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, "C", true}, {{0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, "A", false},
      {{0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, " p", true}, {{1, 1, 1}, {0, 0, 0}, "F", true},
      {{1, 1, 0}, {0, 0, 0}, "F", false},              {{2, 0, 2}, {0, 0, 0}, "F", true},
      {{1, 1, 1}, {0, 0, 0}, "R", false},              {{-1, 1, 0}, {0, 0, 0}, "R", false},
      {{2, 1, 1}, {0, 0, 0}, "R", true},               {{1, 0, 0}, {0, 0, 0}, "X", false},
  };
  for (const Case& c : lattice_cases)
    EXPECT_EQ(K_Lattice_Equiv(c.k1, c.k2, c.lattice), c.equivalent)
        << c.lattice << " " << c.k1[0] << " " << c.k1[1] << " " << c.k1[2];
  EXPECT_FALSE(K_Opposite_Equiv({0.5f, 0, 0}, "I"));
  EXPECT_TRUE(K_Opposite_Equiv({0.5f, 0, 0}, "P"));
  EXPECT_TRUE(K_Opposite_Equiv({0.5f, 0, 0}, "X"));  // an unknown letter: true when 2k is integral
  EXPECT_FALSE(K_Opposite_Equiv({0.3f, 0, 0}, "X"));
  EXPECT_FALSE(K_Opposite_Equiv({0.3f, 0, 0}, "P"));
  EXPECT_TRUE(K_Opposite_Equiv({0.500004f, 0, 0}, "P"));  // within 1e-5 of an integer
}

std::string printed(const K_Vector_Group& gk) {
  std::ostringstream os;
  Write_K_Group(gk, &os);
  return os.str();
}

TEST(KVectors, PrintoutsOfTheGroup) {
  K_Vector_Group gk;
  Build_K_Group({0.1f, 0.2f, 0.3f}, hall_group("-P 1"), gk);
  EXPECT_EQ(gk.gk_count, 1);
  EXPECT_EQ(gk.arm_count, 2);
  EXPECT_FALSE(gk.minus_k_equivalent);
  EXPECT_EQ(gk.gk_ops(192), 1);
  EXPECT_EQ(gk.gk_ops(191), 2);
  EXPECT_EQ(printed(gk), murv_test::read_test_data("reflections_kgroup_p-1.txt"));

  Build_K_Group({0.1f, 0.2f, 0.3f}, hall_group("P 2y"), gk);
  EXPECT_EQ(printed(gk), murv_test::read_test_data("reflections_kgroup_p2.txt"));

  Build_K_Group({0, 0, 0}, hall_group("-P 2y"), gk);
  EXPECT_EQ(gk.gk_count, 4);
  EXPECT_EQ(gk.arm_count, 1);
  EXPECT_TRUE(gk.minus_k_equivalent);
  EXPECT_EQ(printed(gk), murv_test::read_test_data("reflections_kgroup_p2m_k0.txt"));
}

// The arms' operator lists partition the visited operators into cosets of G_k of equal size,
// each operator taking k to its own arm, and no two arms equivalent.
::testing::AssertionResult is_coset_partition(const Vec3f& k, const Space_Group& g, const K_Vector_Group& gk) {
  const int32_t n = (g.centre_code == 1 ? 1 : 2) * g.reduced_op_count;
  const std::string_view lat = g.lattice_letter.view();
  std::multiset<int32_t> seen{1};
  for (int32_t a = 1; a <= gk.arm_count; ++a) {
    int32_t size = a == 1 ? 1 : 0;
    for (int32_t p = a == 1 ? 2 : 1; p <= max_k_arms && gk.arm_ops(p, a) != 0; ++p) {
      const int32_t o = gk.arm_ops(p, a);
      seen.insert(o);
      ++size;
      if (!K_Lattice_Equiv(hr_r(k, g.ops[std::size_t(o - 1)].rotation), gk.arms(a), lat))
        return ::testing::AssertionFailure() << "operator " << o << " does not reach arm " << a;
    }
    if (size != gk.gk_count)
      return ::testing::AssertionFailure() << "arm " << a << " has " << size << " operators, G_k " << gk.gk_count;
    for (int32_t b = 1; b < a; ++b)
      if (K_Lattice_Equiv(gk.arms(a), gk.arms(b), lat))
        return ::testing::AssertionFailure() << "arms " << b << " and " << a << " are equivalent";
  }
  if (int32_t(seen.size()) != n || std::set<int32_t>(seen.begin(), seen.end()).size() != seen.size())
    return ::testing::AssertionFailure() << seen.size() << " operators placed of " << n;
  for (int32_t j = 2; j <= gk.gk_count; ++j)
    if (gk.gk_ops(j) <= gk.gk_ops(j - 1)) return ::testing::AssertionFailure() << "G_k not in increasing order";
  return ::testing::AssertionSuccess();
}

TEST(KVectors, StarAndLittleGroupPartitionTheGroup) {
  const Vec3f vectors[] = {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}, {0.1f, 0.2f, 0.3f},
                           {1.0f / 3, 1.0f / 3, 0}, {0.25f, 0.25f, 0}};
  K_Vector_Group gk;
  for (int32_t row = 1; row <= spgr_row_count; row += 3) {
    set_spgr_info();
    const std::string hall = Spgr_Info(row).hall_symbol.trim();
    const Space_Group g = hall_group(hall);
    for (const Vec3f& k : vectors) {
      Build_K_Group(k, g, gk);
      EXPECT_TRUE(is_coset_partition(k, g, gk)) << hall << " k = " << k[0] << " " << k[1] << " " << k[2];
      EXPECT_TRUE(K_Image_Equiv(k, k, gk));
    }
  }
}

TEST(KVectors, RebuildsStartFromAClearedRecordAndImagesUnderGk) {
  const Space_Group g = hall_group("-P 4 2");
  K_Vector_Group once, twice;
  Build_K_Group({0.5f, 0.0f, 0.0f}, g, once);
  Build_K_Group({0.1f, 0.2f, 0.3f}, g, twice);
  Build_K_Group({0.5f, 0.0f, 0.0f}, g, twice);
  EXPECT_EQ(printed(once), printed(twice));
  EXPECT_EQ(once.arm_ops_data, twice.arm_ops_data);
  EXPECT_EQ(once.gk_ops_data, twice.gk_ops_data);

  // In P 1 1 2 both operators keep (0 0 1/2); no operator maps it onto -k exactly, so -k is
  // an image only when asked for (-k is equivalent to k: 2k is a lattice vector).
  K_Vector_Group p2;
  Build_K_Group({0.0f, 0.0f, 0.5f}, hall_group("P 2"), p2);
  EXPECT_EQ(p2.gk_count, 2);
  EXPECT_TRUE(K_Image_Equiv({0, 0, 0.5f}, {0, 0, 0.5f}, p2));
  EXPECT_FALSE(K_Image_Equiv({0, 0, 0.5f}, {0, 0, -0.5f}, p2));
  EXPECT_TRUE(K_Image_Equiv({0, 0, 0.5f}, {0, 0, -0.5f}, p2, true));
  EXPECT_TRUE(K_Image_Equiv({0.1f, 0.2f, 0.5f}, {-0.1f, -0.2f, 0.5f}, p2));
}

}  // namespace
