// Mouse navigation: the trackball mapping, the quaternion's matrix against scipy, drags in
// the three modes through the drawing field, and the coarse and fine shape lists.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "viewer3d/tests/window/kv_studio_test_support.h"

namespace {

using kvs_test::Viewer;
using kvs_test::data_file;
namespace res = kit::res;

TEST(KvStudioTrackball, InsideOutsideAndOnTheRim) {
  struct Case {
    int32_t x, y;
    kvs::Vec3 point;
  } cases[] = {
      {200, 100, {0, 0, 1}},                  // the centre of a 400 x 200 field
      {300, 100, {0.5f, 0, 0.8660254f}},      // halfway to the right edge
      {200, 0, {0, 1, 0}},                    // top edge: on the rim
      {400, 200, {0.7071068f, -0.7071068f, 0}},  // corner: outside, back onto the rim
      {-50, 100, {-1, 0, 0}},                 // left of the field: clamped to its edge
      {900, -30, {0.7071068f, 0.7071068f, 0}},  // beyond two edges at once
      {200, 500, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    const kvs::Vec3 p = kvs::Trackball_Point(c.x, c.y, 400, 200);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.point[i], 1e-6f) << c.x << "," << c.y << " component " << i;
  }
}

TEST(KvStudioTrackball, MatrixOfTheViewQuaternionAsScipyGivesIt) {
  std::ifstream in(data_file("quaternion_matrices.txt"));
  ASSERT_TRUE(in) << "quaternion_matrices.txt";
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    kvs::Quaternion q;
    std::string bar;
    float r[9];
    s >> q[0] >> q[1] >> q[2] >> q[3] >> bar;
    for (float& v : r) s >> v;
    const std::array<float, 16> m = kvs::Quaternion_To_Matrix(q);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) EXPECT_NEAR(m[4 * col + row], r[3 * row + col], 2e-6f) << line;
    for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(m[i], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
    ++cases;
  }
  EXPECT_EQ(cases, 16);
}

class Mouse : public Viewer {
 public:
  void SetUp() override {
    Viewer::SetUp();
    start({data_file("nacl.kvs")});
  }
  // The shapes of the shared lists as last compiled: sphere slices and stacks, bond and arrow slices.
  std::string last(const std::string& what) {
    const std::string& d = rec().dump;
    const auto at = d.rfind(what + " ");
    return at == std::string::npos ? "" : d.substr(at, d.find('\n', at) - at);
  }
};

TEST_F(Mouse, PressAndReleaseRebuildTheSharedListsCoarseThenFineUnderTheirNames) {
  const uint32_t sphere = kvs::shapes.sphere_list, bond = kvs::shapes.bond_cylinder_list;
  const auto rotation = kvs::frame.rotation;
  rec().clear();
  ASSERT_TRUE(act("press 1 100,100\n"));
  EXPECT_EQ(last("Sphere"), "Sphere OUTSIDE 0.3 6 6");
  EXPECT_NE(last("Cylinder").find(" 2 1"), std::string::npos) << last("Cylinder");
  EXPECT_NE(rec().dump.find("NewList " + std::to_string(sphere) + " COMPILE"), std::string::npos);
  ASSERT_TRUE(act("release 1 100,100\n"));
  EXPECT_EQ(last("Sphere"), "Sphere OUTSIDE 0.3 20 20");
  EXPECT_NE(last("Cylinder").find(" 20 1"), std::string::npos) << last("Cylinder");
  EXPECT_EQ(kvs::shapes.sphere_list, sphere);
  EXPECT_EQ(kvs::shapes.bond_cylinder_list, bond);
  EXPECT_EQ(kvs::frame.rotation, rotation);
  EXPECT_EQ(kvs::mouse.view, kvs::identity_quaternion);
}

TEST_F(Mouse, RotationComposesDragAfterViewAndStaysUnit) {
  // The drawing field's size as the drag will meet it: the resize and expose of the window's
  // showing are served first (on a loaded machine they can still be queued after the start).
  ASSERT_TRUE(act(""));
  const auto [w, h] = kvs::frame.area_size;
  ASSERT_GT(w, 0);
  // The drag's quaternion times the view quaternion, step by step.
  kvs::Quaternion expected = kvs::identity_quaternion;
  kvs::Vec3 from = kvs::Trackball_Point(w / 2, h / 2, w, h);
  const std::pair<int, int> moves[] = {{w / 2 + w / 4, h / 2}, {w / 2 + w / 4, h / 2 + h / 4}, {w / 2, h / 2}};
  std::string script = "press 1 " + std::to_string(w / 2) + "," + std::to_string(h / 2) + "\n";
  for (auto [x, y] : moves) {
    const kvs::Vec3 to = kvs::Trackball_Point(x, y, w, h);
    expected = kvs::Quaternion_Product(kvs::Trackball_Quaternion(from, to), expected);
    from = to;
    script += "move " + std::to_string(x) + "," + std::to_string(y) + " left\n";
  }
  ASSERT_TRUE(act(script));
  ASSERT_EQ(kvs::frame.area_size[0], w) << "the field was resized during the drag";
  ASSERT_EQ(kvs::frame.area_size[1], h) << "the field was resized during the drag";
  const kvs::Quaternion q = kvs::mouse.view;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], expected[i], 1e-5f) << i;
  EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-6f);
  // Out and back along another path: the view has turned, not returned.
  EXPECT_GT(2 * std::acos(q[0]) * 180 / 3.14159265f, 1.0f);  // degrees left over
  EXPECT_EQ(kvs::frame.rotation, kvs::Quaternion_To_Matrix(q));
  // The last position is not moved in rotate mode: a move without a button does nothing.
  ASSERT_TRUE(act("release 1 " + std::to_string(w / 2) + "," + std::to_string(h / 2) + "\nmove 10,10\n"));
  EXPECT_EQ(kvs::mouse.view, q);
}

TEST_F(Mouse, ALongDragKeepsAUnitViewThatSavesWithoutNaN) {
  std::string script = "press 1 300,200\n";
  for (int i = 0; i < 400; ++i) {
    const double a = i * 0.37;
    script += "move " + std::to_string(300 + int(250 * std::cos(a))) + "," +
        std::to_string(200 + int(180 * std::sin(3 * a))) +
              " left\n";
  }
  ASSERT_TRUE(act(script + "release 1 300,200\n"));
  const kvs::Quaternion q = kvs::mouse.view;
  EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-6f);
  const std::string saved = scene_lines();
  EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("NaN"), std::string::npos) << saved;
  EXPECT_NE(saved.find("ROTAX"), std::string::npos);
}

TEST_F(Mouse, ADragOutsideTheFieldTurnsAboutTheRim) {
  ASSERT_TRUE(act("press 1 -20,-20\nmove -20,3000 left\nrelease 1 -20,3000\n"));
  // Both points lie on the rim (z = 0): the turn is about the viewing axis.
  const kvs::Quaternion q = kvs::mouse.view;
  EXPECT_NEAR(q[1], 0.0f, 1e-6f);
  EXPECT_NEAR(q[2], 0.0f, 1e-6f);
  EXPECT_GT(std::fabs(q[3]), 0.1f);
}

TEST_F(Mouse, AWheelTurnStartsNoDrag) {
  ASSERT_TRUE(act("wheel down 100,100\nwheel up 100,100\nmove 300,200\n"));
  EXPECT_FALSE(kvs::mouse.button_down);
  EXPECT_EQ(kvs::mouse.view, kvs::identity_quaternion);
  EXPECT_EQ(kvs::shapes.sphere_slices, 20);
}

TEST_F(Mouse, ZoomLooksAtVerticalMovesOnly) {
  ASSERT_TRUE(act("click 1003\npress 1 100,100\nmove 100,101 left\nmove 100,300 left\nmove 150,300 left\n"
                  "move 150,200 left\nrelease 1 150,200\n"));
  EXPECT_EQ(kvs::mouse.mode, 2);
  EXPECT_FLOAT_EQ(kvs::frame.zoom, 1.0f * 1.05f * 1.05f * 0.95f * 0.95f);
  EXPECT_EQ(kvs::mouse.view, kvs::identity_quaternion);
}

TEST_F(Mouse, TranslationInWholePixelsUntilTheResetButton) {
  ASSERT_TRUE(act("click 1004\npress 1 100,100\nmove 130,90 left\nmove 131,95 left\nrelease 1 131,95\n"
                  "press 1 10,10\nmove 0,20 left\nrelease 1 0,20\n"));
  EXPECT_EQ(kvs::mouse.mode, 3);
  EXPECT_EQ(kvs::frame.screen_shift, (std::array<int32_t, 2>{21, -5}));
  const auto [w, h] = kvs::frame.area_size;
  const int32_t side = std::max(w, h);
  EXPECT_NE(rec().dump.rfind("Viewport 21 " + std::to_string(-5 + (std::min(w, h) - side) / 2) + " "),
            std::string::npos);
  ASSERT_TRUE(act("click 1005\n"));
  EXPECT_EQ(kvs::frame.screen_shift, (std::array<int32_t, 2>{0, 0}));
  EXPECT_EQ(kvs::frame.zoom, 1.0f);
}

TEST_F(Mouse, TheGraphicsQualityHoldsAfterADrag) {
  ASSERT_TRUE(act("menu 40029\nspin 1171 32\npress 1 50,50\nmove 60,60 left\n"));
  EXPECT_EQ(last("Sphere"), "Sphere OUTSIDE 0.3 6 6");
  ASSERT_TRUE(act("release 1 60,60\n"));
  EXPECT_EQ(last("Sphere"), "Sphere OUTSIDE 0.3 32 32");
  EXPECT_EQ(kvs::shapes.bond_slices, 32);
  EXPECT_EQ(kvs::shapes.arrow_slices, 32);
}

}  // namespace
