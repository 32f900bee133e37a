// The drawing frame: cell metric against gemmi, box centre and size, conversions, space
// groups (centrings against cctbx) and the trackball.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "viewer3d/scene_frame.h"

namespace {

using namespace kvs;

// Drives the setters and conversions that work on the global frame, which SetUp resets so that no
// cell, box or flag passes from one test to the next. A setter stores its value and raises a
// change flag; the tests lower a flag by hand before checking whether a later call raises it
// again. Reference numbers for cells and lattice centrings are read from data files, and the row
// counts at the end show that those files were read through.
class Frame : public ::testing::Test {
 protected:
  void SetUp() override { frame.reset(); }
};

// The tolerance is relative above 1 and absolute below: 0.01 for an expected 1000, but 1e-5 for an
// expected 0, where a purely relative one would demand an exact match.
void expect_rel(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, 1e-5 * std::max(1.0, std::abs(want))) << what;
}

TEST_F(Frame, MetricEdgesAndVolumeAgreeWithGemmi) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/cell_frames.txt");
  ASSERT_TRUE(in) << "cell_frames.txt";
  int cells = 0;
  Vec3 len, ang;
  // A record is six cell numbers, nine matrix elements row by row and the volume. A failed read
  // ends the loop, which the cell count below would show.
  while (in >> len[0] >> len[1] >> len[2] >> ang[0] >> ang[1] >> ang[2]) {
    double m[3][3], volume;
    for (auto& row : m)
      for (double& v : row) in >> v;
    in >> volume;
    Set_Scene_Cell(len, ang);
    ASSERT_TRUE(frame.cell);
    const Scene_Cell& c = *frame.cell;
    const std::string what = "cell " + std::to_string(cells + 1);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        expect_rel(at(c.metric, i, j), m[i][j], what + " M" + std::to_string(i) + std::to_string(j));
        // Column j of edges is column j of the metric divided by the length of that edge, so it
        // holds the edge's direction as a unit vector.
        expect_rel(at(c.edges, i, j), m[i][j] / double(len[j]), what + " U" + std::to_string(i) + std::to_string(j));
      }
    expect_rel(c.volume, volume, what + " volume");
    // The j-th edge converts into the j-th column.
    const Vec3 b = Frac_To_Cart({0, 1, 0});
    expect_rel(double(b[0]), m[0][1], what + " b.x");
    expect_rel(double(b[1]), m[1][1], what + " b.y");
    ++cells;
  }
  EXPECT_EQ(cells, 3);
}

TEST_F(Frame, DefaultBoxOfACubeAndItsFlags) {
  EXPECT_EQ(Frac_To_Cart({0.2f, 0.3f, 0.4f}), (Vec3{0.2f, 0.3f, 0.4f}));  // no cell: identity
  Set_Default_Box();
  // Making the default box leaves box_changed down, whereas Set_Scene_Box below raises it.
  EXPECT_FALSE(frame.box_changed);
  // The default box runs from -0.15 to 1.15 on each axis, so its extent is 1.3; with the 10 Å cell
  // below this becomes 13.
  EXPECT_NEAR(frame.scene_size, 1.3, 1e-6);  // fractional extents without a cell
  Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
  EXPECT_TRUE(frame.cell_changed);
  EXPECT_FALSE(frame.box_changed);
  for (float v : frame.box_centre) EXPECT_NEAR(v, 5.0f, 1e-5f);
  EXPECT_NEAR(frame.scene_size, 13.0, 1e-5);
  // The limits themselves count as inside.
  EXPECT_TRUE(Inside_Box({1.15f, -0.15f, 0.5f}));
  EXPECT_FALSE(Inside_Box({1.16f, 0.5f, 0.5f}));
  Set_Scene_Box(-1, 2, 0, 1, 0, 0.5f);
  EXPECT_TRUE(frame.box_changed);
  // The size is the largest extent: 3, 1 and 0.5 cells of 10 Å give 30, 10 and 5. The centre is
  // the middle of each range, so z is 0.25 × 10 = 2.5.
  EXPECT_NEAR(frame.scene_size, 30.0, 1e-5);
  EXPECT_NEAR(frame.box_centre[0], 5.0f, 1e-5f);
  EXPECT_NEAR(frame.box_centre[2], 2.5f, 1e-5f);
  const Vec3 t = Lattice_Point_To_Cart({1, -2, 0});
  EXPECT_NEAR(t[0], 10, 1e-5f);
  EXPECT_NEAR(t[1], -20, 1e-5f);
  EXPECT_NEAR(t[2], 0, 1e-5f);
}

TEST_F(Frame, ACellWithANonPositiveValueIsIgnored) {
  Set_Scene_Cell({4, 5, 6}, {90, 90, 90});
  frame.cell_changed = false;
  // Each case spoils one value. Where b and gamma equal the stored ones, as in the first and third
  // cases, the flag is what shows that the call was ignored.
  for (const auto& [len, ang] : {std::pair<Vec3, Vec3>{{0, 5, 6}, {90, 90, 90}}, {{4, -5, 6}, {90, 90, 90}},
                                 {{4, 5, 6}, {90, 0, 90}}, {{4, 5, 6}, {90, 90, -120}}}) {
    Set_Scene_Cell(len, ang);
    EXPECT_EQ(frame.cell->b, 5.0f);
    EXPECT_EQ(frame.cell->gamma, 90.0f);
    EXPECT_FALSE(frame.cell_changed);
  }
  frame.reset();
  Set_Scene_Cell({0, 0, 0}, {0, 0, 0});
  EXPECT_FALSE(frame.cell);
  EXPECT_TRUE(frame.box);  // the default box is made first all the same
}

TEST_F(Frame, BoxLinesThroughAPoint) {
  Set_Scene_Box(0, 1, -1, 2, 0.5f, 0.75f);
  // The result holds two end points per axis in x, y, z order, with that coordinate replaced by
  // the lower and upper box limit. A zero in the second argument skips the axis and leaves its two
  // points at the origin; 2 selects an axis just as 1 does.
  const auto r = Box_Lines_Through_Point({0.3f, 0.4f, 0.6f}, {1, 0, 2});
  EXPECT_EQ(r[0], (Vec3{0, 0.4f, 0.6f}));
  EXPECT_EQ(r[1], (Vec3{1, 0.4f, 0.6f}));
  EXPECT_EQ(r[2], (Vec3{}));
  EXPECT_EQ(r[3], (Vec3{}));
  EXPECT_EQ(r[4], (Vec3{0.3f, 0.4f, 0.5f}));
  EXPECT_EQ(r[5], (Vec3{0.3f, 0.4f, 0.75f}));
}

TEST_F(Frame, CartesianToSpherical) {
  struct Case {
    Vec3 v, want;
  };
  // The result is length, azimuth from +x in degrees, and elevation above the x-y plane, so -z
  // gives -90. The zero vector comes out with elevation 90, like a point on +z.
  for (const Case& k : {Case{{0, 0, 0}, {0, 0, 90}}, Case{{0, 1, 0}, {1, 90, 0}}, Case{{0, 0, 2}, {2, 0, 90}},
                        Case{{-1, 0, 0}, {1, 180, 0}}, Case{{0, 0, -3}, {3, 0, -90}},
                        Case{{1, 1, 0}, {std::sqrt(2.0f), 45, 0}}}) {
    const Vec3 s = Cart_To_Spherical(k.v);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], k.want[i], 1e-4f) << k.v[0] << " " << k.v[1] << " " << k.v[2];
  }
}

TEST_F(Frame, TrackballQuaternion) {
  EXPECT_EQ(Trackball_Quaternion({0, 0, 1}, {0, 0, 1}), (std::array<float, 4>{1, 0, 0, 0}));
  // Points this close count as no movement. The comparison is exact, so even a tiny vector part
  // would fail.
  EXPECT_EQ(Trackball_Quaternion({0, 0, 1}, {0, 5e-9f, 1}), (std::array<float, 4>{1, 0, 0, 0}));
  // From +x to +y the axis is +z; a chord of length s turns the view by s·112.5 degrees.
  const float s = std::sqrt(2.0f);
  // The chord √2 turns by about 159.1°, so half is about 79.55°. The scalar part comes first in
  // the quaternion and z last.
  const auto q = Trackball_Quaternion({1, 0, 0}, {0, 1, 0});
  const float half = s * 112.5f / 2 * 3.14159265f / 180;
  EXPECT_NEAR(q[0], std::cos(half), 1e-6f);
  EXPECT_NEAR(q[3], std::sin(half), 1e-6f);
  EXPECT_NEAR(q[1], 0, 1e-7f);
  // A chord of 2 turns by 225 degrees: cos(112.5°) for the scalar part (points that are not
  // quite antipodal, so the axis exists).
  const float e = 1e-3f;
  const auto w = Trackball_Quaternion({1, 0, 0}, {-std::sqrt(1 - e * e), e, 0});
  // The scalar part is negative here, and acos still returns the half angle of 112.5° because its
  // range goes up to 180°.
  EXPECT_NEAR(std::acos(w[0]) * 2 * 180 / 3.14159265f, 225.0f, 0.05f);
  // Antipodal points: no axis, no turn, and no NaN.
  EXPECT_EQ(Trackball_Quaternion({1, 0, 0}, {-1, 0, 0}), (std::array<float, 4>{1, 0, 0, 0}));
}

TEST_F(Frame, SpaceGroupsAndTheFallBackToP1) {
  // 48 operations of the point group times 4 centrings of F give 192.
  Set_Scene_Space_Group("F m -3 m");
  EXPECT_TRUE(frame.symmetry_changed);
  EXPECT_EQ(frame.space_group.multiplicity, 192);
  frame.symmetry_changed = false;
  // An unknown symbol is not ignored as a bad cell is: the group is replaced by P 1 and the flag
  // is raised.
  Set_Scene_Space_Group("Q 7 x");
  EXPECT_TRUE(frame.symmetry_changed);
  EXPECT_EQ(frame.space_group.multiplicity, 1);
  EXPECT_EQ(frame.space_group.hm_symbol.trimmed(), "P 1");
  // With an empty symbol the group is built from the generators; the inversion and the identity
  // make 2.
  const std::string gens[] = {"-x,-y,-z"};
  Set_Scene_Space_Group("", gens, 1);
  EXPECT_EQ(frame.space_group.multiplicity, 2);
  frame.symmetry_changed = false;
  Set_Space_Group_P1();
  EXPECT_TRUE(frame.symmetry_changed);
  EXPECT_EQ(frame.space_group.multiplicity, 1);
}

TEST_F(Frame, BareLatticeLettersGiveCctbxCentrings) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/lattice_centrings.txt");
  ASSERT_TRUE(in);
  std::string letter;
  int count, rows = 0;
  while (in >> letter >> count) {
    // A new group for each row, so nothing from the previous letter can satisfy the counts.
    murv::Space_Group g;
    set_lattice_group(letter, g);
    EXPECT_FALSE(murv::symmetry_error.failed) << letter;
    EXPECT_EQ(g.lattice_points, count) << letter;
    EXPECT_EQ(g.multiplicity, count) << letter;  // the centrings of the identity only
    ++rows;
  }
  EXPECT_EQ(rows, 7);
}

}  // namespace
