// The view quaternions and the SPHERICAL moment components against the rows of
// tools/gen_scene_view_fixtures.py (scipy's Rotation, a numpy cell frame), within 1e-6.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "viewer3d/scene_file.h"

namespace {

using namespace kvs;

// Reads on from where the stream stands, so a row can be taken in several calls. A row that runs
// short gives zeros for the missing numbers, since the stream's state is not checked here.
std::vector<float> floats(std::istringstream& in, int n) {
  std::vector<float> v(std::size_t(n), 0.0f);
  for (float& x : v) in >> x;
  return v;
}

// Takes four consecutive values starting at index at, with no bounds check: v must hold at least
// at + 4 of them.
Quaternion quaternion(const std::vector<float>& v,
                      std::size_t at = 0) { return {v[at], v[at + 1], v[at + 2], v[at + 3]}; }

// q and want name the same rotation: equal, or equal after a change of sign of all four.
::testing::AssertionResult same_rotation(const Quaternion& q, const Quaternion& want) {
  // Largest component differences from want and from −want. For q = (1, 0, 0, 0) and want = (−1,
  // 0, 0, 0), plus is 2 and minus is 0, so the two match.
  float plus = 0, minus = 0;
  for (int i = 0; i < 4; ++i) plus = std::max(plus, std::fabs(q[i] - want[i])),
  minus = std::max(minus, std::fabs(q[i] + want[i]));
  // One sign must serve all four components; a mixture of signs leaves both maxima large and
  // fails.
  if (std::min(plus, minus) <= 1e-6f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << q[0] << ", " << q[1] << ", " << q[2] << ", " << q[3] <<
      ") differs from ("
                                       << want[0] << ", " << want[1] << ", " << want[2] << ", " << want[3] << ")";
}

void expect_near(const Vec3& got, const std::vector<float>& want, std::size_t at, float tol = 1e-6f) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[at + i], tol) << "component " << i;
}

TEST(Quaternions, AgainstScipyRotation) {
  std::ifstream file(std::string(KV_TEST_DATA) + "/view_quaternions.txt");
  ASSERT_TRUE(file) << "view_quaternions.txt";
  int rows = 0;
  // The loop header counts the row, so a line of an unknown kind is counted too.
  for (std::string line; std::getline(file, line); ++rows) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    SCOPED_TRACE(line);
    if (kind == "product") {
      const auto v = floats(in, 12);
      EXPECT_TRUE(same_rotation(Quaternion_Product(quaternion(v), quaternion(v, 4)), quaternion(v, 8)));
    } else if (kind == "axis_angle") {
      const auto v = floats(in, 8);
      // Compared component by component, not through same_rotation, so here the overall sign has
      // to agree as well.
      const Quaternion q = Axis_Angle_Quaternion(v[0], {v[1], v[2], v[3]});
      for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(q[i], v[4 + i], 1e-6f);
    } else if (kind == "to_axis") {
      const auto v = floats(in, 8);
      float angle = 0;
      Vec3 axis{};
      Quaternion_Axis_Angle(quaternion(v), angle, axis);
      EXPECT_NEAR(angle, v[4], 1e-4f);  // degrees from acosd near its steep ends
      expect_near(axis, v, 5);
    } else if (kind == "rotate") {
      const auto v = floats(in, 10);
      expect_near(Rotate_By_Quaternion(quaternion(v), {v[4], v[5], v[6]}), v, 7, 4e-6f);
    } else if (kind == "view" || kind == "spher") {
      const int n = kind == "view" ? 3 : 2;
      const auto args = floats(in, n);
      std::string rest;
      // The remainder is kept as text because it is either the word none or four numbers; floats
      // would turn none into zeros.
      std::getline(in, rest);
      const auto q = kind == "view" ? view_direction_quaternion({args[0], args[1], args[2]})
                                    : spher_quaternion(args[0], args[1]);
      if (rest.find("none") != std::string::npos) {
        EXPECT_FALSE(q);
      } else {
        std::istringstream r(rest);
        // Stops the test before the empty result would be dereferenced on the next line.
        ASSERT_TRUE(q);
        EXPECT_TRUE(same_rotation(*q, quaternion(floats(r, 4))));
      }
    } else if (kind == "rotxyz") {
      const auto v = floats(in, 7);
      EXPECT_TRUE(same_rotation(rotxyz_quaternion(v[0], v[1], v[2]), quaternion(v, 3)));
    } else if (kind == "rotax") {
      const auto v = floats(in, 8);
      EXPECT_TRUE(same_rotation(Axis_Angle_Quaternion(v[0], {v[1], v[2], v[3]}), quaternion(v, 4)));
    } else if (kind == "spherical") {
      const auto v = floats(in, 12);
      murv::Crystal_Cell cell;
      // The row holds three edges, three angles, three spherical components, then the three
      // expected edge components from index 9.
      murv::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell);
      expect_near(spherical_to_edge_components(v[6], v[7], v[8], &cell), v, 9, 2e-6f);
    } else {
      ADD_FAILURE() << "unknown row";
    }
  }
  // Without this count a shortened data file would pass unnoticed.
  EXPECT_EQ(rows, 43);
}

// The identity goes out as angle 0 about the zero axis and comes back as the identity.
TEST(Quaternions, IdentityAxisAngleRoundTrip) {
  // Starts from non-zero values so that the zeros expected below prove both outputs were written.
  float angle = 1;
  Vec3 axis{1, 1, 1};
  Quaternion_Axis_Angle(identity_quaternion, angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, (Vec3{0, 0, 0}));
  EXPECT_EQ(Axis_Angle_Quaternion(angle, axis), identity_quaternion);
}

}  // namespace
