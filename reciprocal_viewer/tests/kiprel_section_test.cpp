// The two-dimensional section as the kit records it: the scale for the window, the grid,
// the node dots, the intensity discs, the absence rings, the resolution circles, the axes
// legend and the caption, read back from the main window's drawing list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "reciprocal_viewer/kiprel.h"
#include "reciprocal_viewer/tests/kiprel_test_support.h"

namespace {

namespace res = kit::res;
namespace gfx = kit::gfx;
using namespace kiprel;

constexpr int32_t blue = rgb(0, 0, 255);

// A circle of the list in graphics units: its centre and radius, colour and fill.
struct Disc {
  double x, y, r;
  int32_t colour;
  bool filled;
};

class Viewer_Section : public ::testing::Test {
 protected:
  void SetUp() override { open(800, 600); }
  void TearDown() override { res::finish(); }

  void open(int32_t w, int32_t h) {
    res::finish();
    res::start(kiprel_resources());
    res::open_main_window("Kiprel Program", 0, w, h);
    Set_Viewer_Defaults();
  }
  // The 5 angstrom cube in a space group, its c* section (layer `layer`) within 1 angstrom.
  void cube_section(const char* group = "P 1", int32_t layer = 0) {
    murv::set_crystal_cell({5, 5, 5}, {90, 90, 90}, viewer.cells[0]);
    viewer.cell_count = 1;
    murv::Set_SpaceGroup(group, viewer.space_group);
    viewer.d_min = 1.0f;
    viewer.section_u1 = {1, 0, 0};
    viewer.section_u2 = {0, 1, 0};
    viewer.view_axis = view_c;
    viewer.layer[2] = layer;
    viewer.mode_2d = true;
    Estimate_Reflections(viewer.section_u1, viewer.section_u2, viewer.d_min);
    Scale_Section_To_Window();
  }
  const std::vector<gfx::Command>& draw() {
    res::select_window(0);
    Draw_Reciprocal_Section();
    return res::graphics().current().list.commands;
  }
  static gfx::Pt user(gfx::Pt p) { return res::graphics().to_user(p); }
  static std::vector<Disc> discs(const std::vector<gfx::Command>& cmds) {
    std::vector<Disc> out;
    for (const auto& c : cmds) {
      // Filled circles are polygons of 48 points, outlines closed polylines of 49.
      const bool filled = c.kind == gfx::CmdKind::Polygon && c.pts.size() == 48;
      if (!filled && !(c.kind == gfx::CmdKind::Polyline && c.pts.size() == 49)) continue;
      double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
      for (const auto& p : c.pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y),
      y1 = std::max(y1, p.y);
      const gfx::Pt lo = user({x0, y0}), hi = user({x1, y1});
      out.push_back({(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (hi.x - lo.x) / 2, c.style.colour,
                     filled});
    }
    return out;
  }
  static std::vector<Disc> discs_of(const std::vector<gfx::Command>& cmds, int32_t colour, bool filled) {
    std::vector<Disc> d = discs(cmds), out;
    std::copy_if(d.begin(), d.end(), std::back_inserter(out),
                 [&](const Disc& x) { return x.colour == colour && x.filled == filled; });
    return out;
  }
  static std::vector<std::string> texts(const std::vector<gfx::Command>& cmds) {
    std::vector<std::string> out;
    gfx::DrawList l;
    for (const auto& c : cmds)
      if (c.kind == gfx::CmdKind::Text) {
        l.commands = {c};
        out.push_back(l.dump());
      }
    return out;
  }
  // The disc drawn nearest to (x, y) graphics units.
  static const Disc* at(const std::vector<Disc>& d, double x, double y) {
    for (const Disc& e : d)
      if (std::abs(e.x - x) < 0.01 && std::abs(e.y - y) < 0.01) return &e;
    return nullptr;
  }
  static void add_reflections(const std::vector<std::pair<Vec3i, float>>& r) {
    murv::init_reflist(viewer.hkl_list, int32_t(r.size()));
    for (std::size_t i = 0; i < r.size(); ++i) {
      viewer.hkl_list.ref(int(i + 1)).h = r[i].first;
      viewer.hkl_list.ref(int(i + 1)).fobs = r[i].second;
    }
  }
};

TEST_F(Viewer_Section, ScaleMakesTheExtentSymmetricAndFillsNinetyPercent) {
  murv::set_crystal_cell({5, 5, 5}, {90, 90, 90}, viewer.cells[0]);
  viewer.mode_2d = true;
  // Nodes from x -0.5 to 1.0 and y -0.25 to 0.5: taken as -1..1 and -0.5..0.5.
  murv::init_reflist(viewer.estimated_list, 3);
  viewer.estimated_coords = {{-0.5f, 0.5f, 0}, {1.0f, -0.25f, 0}, {0.2f, 0.1f, 0}};
  const auto [w, h] = res::window_drawing_size(0);
  Scale_Section_To_Window();  // no nodes kept: the previous extent stays
  viewer.estimated_list.nref = 3;
  Scale_Section_To_Window();
  const float scale = std::min(0.9f * w / 2.0f, 0.9f * h / 1.0f);
  EXPECT_FLOAT_EQ(viewer.view_scale, scale);
  const gfx::Pt lo = user({0, 0}), hi = user({1, 1});
  EXPECT_NEAR(lo.x, -w / 2.0, 1e-3);  // the origin in the centre
  EXPECT_NEAR(hi.y, h / 2.0, 1e-3);
  EXPECT_NEAR(hi.x - lo.x, w, 1e-3);  // graphics units are about pixels

  // Half the width, the width limiting: half the scale.
  open(w / 2 + (800 - w), 600);  // the same window less half its drawing width
  murv::set_crystal_cell({5, 5, 5}, {90, 90, 90}, viewer.cells[0]);
  viewer.mode_2d = true;
  murv::init_reflist(viewer.estimated_list, 3);
  viewer.estimated_coords = {{-0.5f, 0.5f, 0}, {1.0f, -0.25f, 0}, {0.2f, 0.1f, 0}};
  const auto [w2, h2] = res::window_drawing_size(0);
  ASSERT_EQ(w2, w / 2);
  Scale_Section_To_Window();
  EXPECT_FLOAT_EQ(viewer.view_scale, 0.9f * float(w2) / 2.0f);
  EXPECT_NEAR(viewer.view_scale, scale / 2, 0.5);
}

TEST_F(Viewer_Section, GridWithTwoBlueLinesFromTheOrigin) {
  cube_section();
  viewer.show_cell_grids = true;
  const auto& cmds = draw();
  int32_t red = 0;
  std::vector<std::pair<gfx::Pt, gfx::Pt>> blues;
  for (const auto& c : cmds) {
    if (c.kind != gfx::CmdKind::Polyline || c.pts.size() != 2) continue;
    if (c.style.colour == viewer.grid_colour) ++red;
    if (c.style.colour == blue) blues.push_back({user(c.pts[0]), user(c.pts[1])});
  }
  // imax = jmax = nint(1 / (1 x 0.2)) + 1 = 6: 12 x 13 lines each way, two of them blue.
  EXPECT_EQ(red + int32_t(blues.size()), 2 * 12 * 13);
  ASSERT_EQ(blues.size(), 2u);
  const double s = viewer.view_scale;
  EXPECT_NEAR(blues[0].second.x, 0.2 * s, 1e-3);
  EXPECT_NEAR(blues[0].second.y, 0.0, 1e-3);
  EXPECT_NEAR(blues[1].second.x, 0.0, 1e-3);
  EXPECT_NEAR(blues[1].second.y, 0.2 * s, 1e-3);
}

TEST_F(Viewer_Section, GridIsLeftOutWhenTheLimitMakesItEndless) {
  cube_section();
  viewer.show_cell_grids = true;
  for (float d_min : {0.0f, 1e-9f}) {
    viewer.d_min = d_min;
    for (const auto& c : draw()) EXPECT_NE(c.style.colour, viewer.grid_colour);
  }
  // A cell without metric: nothing endless either, and the legend stays in the picture.
  viewer.cells[0] = murv::Crystal_Cell{};
  viewer.d_min = 1.0f;
  for (const auto& c : draw())
    for (const auto& p : c.pts) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.text;
}

TEST_F(Viewer_Section, DotsOnPresentNodesAndRingsOnAbsentOnesFollowTheLayer) {
  for (int32_t layer : {0, 1}) {
    SCOPED_TRACE(layer);
    cube_section("I m -3 m", layer);  // absent when h + k + l is odd
    viewer.show_absences = true;
    const auto& cmds = draw();
    const std::vector<Disc> dots = discs_of(cmds, viewer.node_colour, true);
    const std::vector<Disc> rings = discs_of(cmds, viewer.absence_colour, false);
    EXPECT_EQ(dots.size() + rings.size(), 80u);
    const double s = viewer.view_scale;
    for (const Disc& d : dots) {
      EXPECT_NEAR(d.r, 0.1, 1e-6);
      EXPECT_EQ((std::lround(d.x / (0.2 * s)) + std::lround(d.y / (0.2 * s)) + layer) % 2, 0);
    }
    for (const Disc& d : rings) {
      EXPECT_NEAR(d.r, 0.15 * double(viewer.mark_unit) * s, 1e-3);
      EXPECT_NE((std::lround(d.x / (0.2 * s)) + std::lround(d.y / (0.2 * s)) + layer) % 2, 0);
    }
    // Layer 0 holds the two nodes (+-1, 0) among the rings; layer 1 shows them as dots.
    EXPECT_EQ(at(dots, 0.2 * s, 0) != nullptr, layer == 1);
  }
}

TEST_F(Viewer_Section, IntensityDiscsOnTheNodesOfTheCurrentLayer) {
  cube_section("P 1", 2);
  viewer.show_points = true;
  // Values 0 to 180: step 10; 95 is level nint(9.5) = 10, 0 is raised to level 1.
  add_reflections({{{1, 2, 2}, 180.0f}, {{2, 0, 2}, 0.0f}, {{0, 2, 2}, 95.0f}, {{1, 2, 1}, 50.0f}});
  const auto& cmds = draw();
  std::vector<Disc> d;
  for (const Disc& x : discs(cmds))
    if (x.filled && x.colour != viewer.node_colour) d.push_back(x);
  ASSERT_EQ(d.size(), 3u);  // (1, 2, 1) lies on another layer
  const double s = viewer.view_scale, unit = viewer.mark_unit;
  struct Expect {
    double x, y;
    int32_t level;
  };
  for (const Expect& e : {Expect{0.2, 0.4, 18}, Expect{0.4, 0.0, 1}, Expect{0.0, 0.4, 10}}) {
    const Disc* x = at(d, e.x * s, e.y * s);
    ASSERT_NE(x, nullptr) << e.x << " " << e.y;
    EXPECT_NEAR(x->r, e.level * unit / 36 * s, 1e-3);
    EXPECT_EQ(x->colour, viewer.value_palette[std::size_t(e.level - 1)]);
  }

  // All values equal: the step is 0 and every disc takes level 1.
  add_reflections({{{1, 2, 2}, 7.0f}, {{2, 0, 2}, 7.0f}});
  for (const Disc& x : discs(draw()))
    if (x.filled && x.colour != viewer.node_colour) {
      EXPECT_NEAR(x.r, unit / 36 * s, 1e-3);
      EXPECT_EQ(x.colour, viewer.value_palette[0]);
    }
}

TEST_F(Viewer_Section, ObservedMinusCalculatedIsLeftInEachReflection) {
  cube_section();
  viewer.show_points = true;
  viewer.intensity_choice = 2;
  add_reflections({{{1, 0, 0}, 10.0f}, {{3, 0, 5}, 4.0f}});
  viewer.hkl_list.ref(1).fcalc = 12.5f;
  viewer.hkl_list.ref(2).fcalc = 1.0f;
  draw();
  EXPECT_FLOAT_EQ(viewer.hkl_list.ref(1).aux2, -2.5f);
  EXPECT_FLOAT_EQ(viewer.hkl_list.ref(2).aux2, 3.0f);
}

TEST_F(Viewer_Section, CirclesThroughTheNodeNearestInD) {
  cube_section();
  viewer.show_circles = true;
  viewer.circles[0] = {rgb(0, 0, 255), 1.0f};
  viewer.circles[1] = {rgb(0, 128, 255), -1.0f};  // not in use: never drawn
  viewer.circles[2] = {rgb(0, 255, 255), 2.0f};   // nearest node d = 5 / sqrt(8) = 1.768
  viewer.circle_count = 3;
  std::vector<Disc> c;
  for (const Disc& d : discs(draw()))
    if (!d.filled && std::abs(d.x) < 1e-6 && std::abs(d.y) < 1e-6) c.push_back(d);
  ASSERT_EQ(c.size(), 2u);
  const double s = viewer.view_scale;
  EXPECT_EQ(c[0].colour, rgb(0, 0, 255));
  EXPECT_NEAR(c[0].r, 1.0 * s, 1e-2);
  EXPECT_EQ(c[1].colour, rgb(0, 255, 255));
  EXPECT_NEAR(c[1].r, std::sqrt(8.0) * 0.2 * s, 1e-2);

  // Without any node a circle has no radius: nothing is drawn.
  viewer.estimated_list.nref = 0;
  EXPECT_TRUE(discs(draw()).empty());
}

TEST_F(Viewer_Section, LegendAndCaptionInTheUnitSquare) {
  cube_section("P 1", 2);
  const gfx::Pt lo = user({0, 0}), hi = user({1, 1});
  const auto& cmds = draw();
  const std::vector<std::string> t = texts(cmds);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], "text c=FFFFFF h=0.0200 cw=0.0080 j=0 r=0.0000 \"a*\" 0.0900,0.0200\n");
  EXPECT_EQ(t[1], "text c=FFFFFF h=0.0200 cw=0.0080 j=0 r=0.0000 \"b*\" 0.0300,0.1000\n");
  EXPECT_EQ(t[2], "text c=00FFFF h=0.0300 cw=0.0100 j=2 r=0.0000 \"L= 2\" 0.9500,0.9500\n");
  // The arrows: along +x 0.06 long, and 0.08 long at the angle of a* and b*.
  std::vector<std::pair<gfx::Pt, gfx::Pt>> white_lines;
  for (const auto& c : cmds)
    if (c.kind == gfx::CmdKind::Polyline && c.style.colour == 0xFFFFFF) white_lines.push_back({c.pts[0], c.pts[1]});
  ASSERT_EQ(white_lines.size(), 2u);
  EXPECT_NEAR(white_lines[0].second.x, 0.08, 1e-9);
  EXPECT_NEAR(white_lines[1].second.y, 0.10, 1e-9);
  // The section's units are back.
  EXPECT_NEAR(user({0, 0}).x, lo.x, 1e-9);
  EXPECT_NEAR(user({1, 1}).y, hi.y, 1e-9);

  // A zone section: the basis vectors as labels, the axis with its inner blanks.
  viewer.view_axis = view_zone;
  viewer.zone.axis = {0, 0, 1};
  viewer.zone.basis_1 = {1, 0, 0};
  viewer.zone.basis_2 = {1, 1, 0};
  const std::vector<std::string> z = texts(draw());
  ASSERT_EQ(z.size(), 3u);
  EXPECT_NE(z[0].find("\"   1   0   0\" 0.0900,0.0200"), std::string::npos) << z[0];
  EXPECT_NE(z[1].find("\"   1   1   0\" 0.0866,0.0766"), std::string::npos) << z[1];  // 45 degrees
  EXPECT_NE(z[2].find("\"View [uvw]= 0   0   1\""), std::string::npos) << z[2];
}

}  // namespace
