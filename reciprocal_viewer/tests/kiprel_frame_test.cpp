// The plot frame and the node estimators against cctbx's reciprocal metric and numpy
// (tools/gen_kiprel_frame_reference.py), the box and the nodes of the 5 angstrom cube, the
// failure of an empty search box, and the index ranges of the reflection list.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "reciprocal_viewer/kiprel.h"
#include "reciprocal_viewer/tests/kiprel_test_support.h"

namespace {

using namespace kiprel;

using kiprel_test::reference_rows;

// A short row throws at `at` and a non-numeric field throws in `stof`, so a damaged reference row
// fails the test instead of passing with a made-up value.
float num(const std::vector<std::string>& row, std::size_t i) { return std::stof(row.at(i)); }
Vec3f vec(const std::vector<std::string>& row,
          std::size_t i) { return {num(row, i), num(row, i + 1), num(row, i + 2)}; }

// Columns 1 to 3 hold the cell edges and 4 to 6 the angles in every reference row used here; the
// columns from 7 on differ between the "frame" and the "count" rows.
murv::Crystal_Cell cell_of(const std::vector<std::string>& row) {
  murv::Crystal_Cell c;
  murv::set_crystal_cell(vec(row, 1), vec(row, 4), c);
  return c;
}

murv::Crystal_Cell cube(float a) {
  murv::Crystal_Cell c;
  murv::set_crystal_cell({a, a, a}, {90, 90, 90}, c);
  return c;
}

// The tolerance is absolute and applies to each component, so callers comparing long vectors scale
// it by the expected length.
void expect_near(const Vec3f& got, const Vec3f& want, float tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i + 1;
}

// The viewer state is global, so SetUp resets it before each test. `boxes_` must stay declared
// before `binding_`: members are built in order and destroyed in reverse, so the recorder outlives
// the binding that refers to it.
class Viewer_Frame : public ::testing::Test {
 protected:
  void SetUp() override { Set_Viewer_Defaults(); }
  murv::RecordingMessages boxes_;
  murv::ScopedMessageBinding binding_{boxes_};
};

TEST_F(Viewer_Frame, SectionCoordinatesMatchTheCartesianReciprocalFrame) {
  const auto rows = reference_rows("frame");
  ASSERT_EQ(rows.size(), 30u);
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r));
    const murv::Crystal_Cell cell = cell_of(r);
    // Columns 7 to 12 give the two section directions, 13 to 15 a further vector and 16 to 18 its
    // expected plot coordinates.
    const Vec3f u1 = vec(r, 7), u2 = vec(r, 10);
    const fio::Mat3f m = Plot_Frame_Matrix(u1, u2, cell);
    const float l1 = murv::norm_r(u1, cell.GR), l2 = murv::norm_r(u2, cell.GR);
    // The first direction must land on +x with its reciprocal length unchanged.
    expect_near(m * u1, {l1, 0, 0}, 2e-5f * l1);
    const Vec3f m2 = m * u2;
    EXPECT_GE(m2[1], 0.0f);
    // Only x and y enter the length, so a component of u2 out of the plot plane would make it fall
    // short of l2.
    EXPECT_NEAR(std::hypot(m2[0], m2[1]), l2, 2e-5f * l2);
    expect_near(m * vec(r, 13), vec(r, 16), 1e-4f);
    // Building the matrix also sets the global mark size, here from the length of the first
    // direction.
    EXPECT_FLOAT_EQ(viewer.mark_unit, 0.7f * l1);
  }
}

TEST_F(Viewer_Frame, ThirdDirectionKeepsTheFrameRightHanded) {
  const murv::Crystal_Cell c = cube(5.0f);
  // a*, b*: the first candidate with a non-zero determinant is (0, 0, 1).
  expect_near(Plot_Frame_Matrix({1, 0, 0}, {0, 1, 0}, c) * Vec3f{0, 0, 1}, {0, 0, 0.2f}, 1e-6f);
  // b*, a*: (1, 0, 0) and (0, 1, 0) lie in the plane, (0, 0, 1) gives -1 and is turned.
  const fio::Mat3f m = Plot_Frame_Matrix({0, 1, 0}, {1, 0, 0}, c);
  expect_near(m * Vec3f{0, 0, -1}, {0, 0, 0.2f}, 1e-6f);
  // a* is the second direction in this call, so it lands on +y, with length 1/5 = 0.2.
  expect_near(m * Vec3f{1, 0, 0}, {0, 0.2f, 0}, 1e-6f);
}

TEST_F(Viewer_Frame, CubeSectionKeepsTheNodesWithinTheResolution) {
  viewer.cells[0] = cube(5.0f);
  viewer.cell_count = 1;
  // The limit 1/0.99 is 5.05 steps of 0.2, so h² + k² may reach 25 but not 26. That gives 81
  // lattice points, less the origin.
  EXPECT_EQ(Estimate_Reflections({1, 0, 0}, {0, 1, 0}, 0.99f), 80);
  const murv::Hkl_Reflection_List& l = viewer.estimated_list;
  EXPECT_EQ(l.ref.size(), 169u);  // m1 = m2 = 5: a box of 13 x 13
  EXPECT_EQ(viewer.estimated_coords.size(), 169u);
  EXPECT_EQ(l.ref(1).h, (Vec3i{-5, 0, 0}));  // i outer from -6, j inner
  EXPECT_EQ(l.ref(2).h, (Vec3i{-4, -3, 0}));
  for (int32_t n = 1; n <= l.nref; ++n) {
    const Vec3i h = l.ref(n).h;
    const int32_t q = h[0] * h[0] + h[1] * h[1];
    EXPECT_TRUE(q > 0 && q <= 25 && h[2] == 0) << h[0] << " " << h[1] << " " << h[2];
    EXPECT_NEAR(l.ref(n).s, 5.0f / std::sqrt(float(q)), 1e-5f);
    // The list counts from 1 and the coordinates from 0, so entry n belongs to coordinate n - 1.
    expect_near(viewer.estimated_coords[std::size_t(n - 1)], {0.2f * h[0], 0.2f * h[1], 0}, 1e-6f);
  }
  EXPECT_EQ(l.ref(81).h, (Vec3i{0, 0, 0}));  // the rest of the box stays zero
  EXPECT_EQ(viewer.read_failed, 0);
}

TEST_F(Viewer_Frame, NodeAtTheLimitIsKeptAndTheOriginNever) {
  viewer.cells[0] = cube(4.0f);  // exact in binary: |(4, 0, 0)| = 1
  // The circle of radius 4 holds 49 lattice points, and leaving out the origin gives 48.
  EXPECT_EQ(Estimate_Reflections({1, 0, 0}, {0, 0, 1}, 1.0f), 48);  // 0 < h² + l² <= 16
  bool limit = false;
  for (int32_t n = 1; n <= viewer.estimated_list.nref; ++n) {
    EXPECT_NE(viewer.estimated_list.ref(n).h, (Vec3i{0, 0, 0}));
    limit = limit || viewer.estimated_list.ref(n).h == Vec3i{4, 0, 0};
  }
  EXPECT_TRUE(limit);
}

TEST_F(Viewer_Frame, ThreeDimensionalCountEqualsTheLatticePointsInTheSphere) {
  const auto rows = reference_rows("count");
  ASSERT_EQ(rows.size(), 10u);
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r));
    // The 3-D estimator takes no arguments: it reads the cell and d_min from the viewer state, so
    // both must be set before the call.
    viewer.cells[0] = cell_of(r);
    viewer.d_min = num(r, 7);
    Estimate_Reflections_3D();
    EXPECT_EQ(viewer.estimated_list.nref, std::stoi(r.at(8)));
  }
}

TEST_F(Viewer_Frame, ThreeDimensionalPointsCarryTheChosenValue) {
  viewer.cells[0] = cube(5.0f);
  viewer.d_min = 1.0f;
  murv::init_reflist(viewer.hkl_list, 2);
  viewer.hkl_list.ref(1) = {{1, 0, 0}, 0, 100.0f, 90.0f};
  viewer.hkl_list.ref(2) = {{0, 2, -1}, 0, 50.0f, 60.0f};
  for (int32_t choice : {0, 1, 2}) {
    viewer.intensity_choice = choice;
    Estimate_Reflections_3D();
    // Still 2 on each pass: the points are rebuilt, not appended.
    ASSERT_EQ(viewer.point_count, 2);
    const auto& p = viewer.points_3d[1];
    expect_near({p[0], p[1], p[2]}, {0, 0.4f, -0.2f}, 1e-6f);
    // Choices 0 and 1 give the two stored values, and choice 2 their difference, 50 - 60 = -10.
    EXPECT_FLOAT_EQ(p[3], (std::array<float, 3>{50.0f, 60.0f, -10.0f})[std::size_t(choice)]);
  }
}

TEST_F(Viewer_Frame, EmptySearchBoxFailsAndKeepsTheLists) {
  viewer.cells[0] = cube(5.0f);
  // A successful estimation first, so that there is a list for the failing call to keep.
  Estimate_Reflections({1, 0, 0}, {0, 1, 0}, 1.0f);
  const int32_t kept = viewer.estimated_list.nref;
  // A zero first direction spans no section; the call returns the count of the earlier list.
  EXPECT_EQ(Estimate_Reflections({0, 0, 0}, {0, 1, 0}, 1.0f), kept);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].message, "Number of estimated reflections was zero!");
  EXPECT_EQ(boxes_.boxes[0].title, "Error Message");
  EXPECT_EQ(viewer.read_failed, -1);
  // The estimators never clear the flag.
  Estimate_Reflections({1, 0, 0}, {0, 1, 0}, 1.0f);
  EXPECT_EQ(viewer.read_failed, -1);
}

TEST_F(Viewer_Frame, IndexRangesAndFirstLayers) {
  struct Case {
    std::vector<Vec3i> hkl;
    std::array<int32_t, 4> min, max, layer;
  };
  // A first layer is the lowest index when the range lies above zero, as 2 for 2 to 9, and 0 when
  // the range includes zero, as for -9 to 9. An empty list gives zeros throughout.
  const Case cases[] = {
      {{}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {{{2, 1, 1}, {9, 3, 4}, {5, 2, 2}}, {2, 1, 1, 0}, {9, 3, 4, 0}, {2, 1, 1, 0}},
      {{{-9, 0, 0}, {9, -2, 5}}, {-9, -2, 0, 0}, {9, 0, 5, 0}, {0, 0, 0, 0}},
      // A zero reflection (a blank line of the file) enters the ranges.
      {{{2, 3, 4}, {0, 0, 0}}, {0, 0, 0, 0}, {2, 3, 4, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.hkl));
    murv::init_reflist(viewer.hkl_list, int32_t(c.hkl.size()));
    for (std::size_t i = 0; i < c.hkl.size(); ++i) viewer.hkl_list.ref(int(i + 1)).h = c.hkl[i];
    // The sevens stand for values left by an earlier file; the fourth entries must return to 0
    // although no reflection has a fourth index.
    viewer.layer = {7, 7, 7, 7};
    viewer.index_min[3] = viewer.index_max[3] = 7;
    Set_Index_Ranges();
    EXPECT_EQ(viewer.index_min, c.min);
    EXPECT_EQ(viewer.index_max, c.max);
    EXPECT_EQ(viewer.layer, c.layer);
  }
}

}  // namespace
