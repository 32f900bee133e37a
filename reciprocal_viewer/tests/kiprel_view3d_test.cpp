// Diffractometer angles to scattering vectors (the four-circle cases worked by hand, the
// normal-beam ones against the library's own conversion), the cells' axes, the 3-D frame as
// the kit records it, and the mouse in both views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_diffractometer_geometry.h"
#include "reciprocal_viewer/kiprel.h"
#include "reciprocal_viewer/tests/kiprel_test_support.h"

namespace {

namespace res = kit::res;
namespace gfx = kit::gfx;
using namespace kiprel;

class Viewer_3D : public kiprel_test::Viewer_Window {
 protected:
  void SetUp() override {
    Viewer_Window::SetUp();
    viewer.wavelength = 1.0f;
    viewer.detector_distance = 100.0f;
  }

  static Vec3f convert(int32_t geometry, Angle_Record a) {
    viewer.geometry = geometry;
    viewer.angle_records = {a};
    viewer.angle_count = 1;
    Angles_To_Reciprocal();
    return {viewer.points_3d[0][0], viewer.points_3d[0][1], viewer.points_3d[0][2]};
  }
  static void expect_near(const Vec3f& got, const Vec3f& want, float tol = 1e-4f) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
  }
};

Angle_Record angles(float det, float nu, float omega, float chi, float phi, float dx = 0, float dz = 0) {
  Angle_Record a;
  a.detector_angle = det;
  a.nu = nu;
  a.omega = omega;
  a.chi = chi;
  a.phi = phi;
  a.det_x = dx;
  a.det_z = dz;
  return a;
}

TEST_F(Viewer_3D, FourCircleAnglesGiveTheScatteringVectorInThePhiFrame) {
  struct Case {
    const char* name;
    int32_t geometry;
    Angle_Record a;
    Vec3f h;
  } cases[] = {
      {"4C+0D 2theta 60", geometry_4c_0d, angles(60, 0, 0, 0, 0), {-0.8660254f, -0.5f, 0}},
      {"4C+0D phi 90", geometry_4c_0d, angles(60, 0, 0, 0, 90), {-0.5f, 0.8660254f, 0}},
      {"bisecting 30 0 0", geometry_bisecting, angles(0, 0, 30, 0, 0), {-1, 0, 0}},
      {"4C+2D spot at 45", geometry_4c_2d, angles(0, 0, 0, 0, 0, 100, 0), {0.70710678f, 0.70710678f - 1, 0}},
      {"4C+2D no spot direction", geometry_4c_2d, angles(30, 0, 0, 0, 0, 0, 0), {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "4C+2D no spot direction") viewer.detector_distance = 0;
    expect_near(convert(c.geometry, c.a), c.h);
    EXPECT_EQ(viewer.points_3d[0][3], 100.0f);
    viewer.detector_distance = 100;
  }
}

TEST_F(Viewer_3D, NormalBeamPointsAgreeWithTheLibrarysConversion) {
  // gamma, nu, omega: the point detector's vector is the library's with gamma and omega
  // turned the other way; nu tilts the beam out of the horizontal plane.
  const float sets[][3] = {{0, 0, 0}, {60, 0, 0}, {60, 0, 30}, {35, 12, -70}, {-120, -25, 200}, {10, 40, 95}};
  for (const auto& s : sets) {
    SCOPED_TRACE(std::to_string(s[0]) + " " + std::to_string(s[1]) + " " + std::to_string(s[2]));
    const Vec3f want = murv::Z_From_Normal_Beam(1.0f, -s[0], -s[2], s[1]);
    expect_near(convert(geometry_nb_0d, angles(s[0], s[1], s[2], 0, 0)), want);
    // The area detector's spot straight ahead is the same point.
    expect_near(convert(geometry_nb_2d, angles(s[0], s[1], s[2], 0, 0, 0, 0)), want);
  }
  expect_near(convert(geometry_nb_2d, angles(0, 0, 0, 0, 0)), {0, 0, 0});  // the undiffracted beam
}

TEST_F(Viewer_3D, NoWavelengthOrNoRecordsConvertNothing) {
  viewer.wavelength = 0;
  res::play_script("answer 1\n");
  Angle_Record a = angles(60, 0, 0, 0, 0);
  a.h_x = 7;
  const Vec3f h = convert(geometry_4c_0d, a);
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(res::log().of("box").size(), 1u);
  EXPECT_NE(res::log().of("box")[0].find("Error reading the Wavelength"), std::string::npos);
  EXPECT_EQ(h, (Vec3f{7, 0, 0}));  // the record keeps what it held

  viewer.angle_records.clear();
  viewer.angle_count = 0;
  Angles_To_Reciprocal();
  EXPECT_TRUE(viewer.points_3d.empty());
  EXPECT_EQ(viewer.point_count, 0);
}

TEST_F(Viewer_3D, CellAxesOfTheFiveAngstromCube) {
  murv::set_crystal_cell({5, 5, 5}, {90, 90, 90}, viewer.cells[0]);
  viewer.cell_count = 1;
  Set_Cell_Axes_3D();
  const auto& ax = viewer.cell_axes_3d[0];
  expect_near(ax[0], {0, 0, 0});
  expect_near(ax[1], {0.2f, 0, 0});
  expect_near(ax[2], {0, 0.2f, 0});
  expect_near(ax[3], {0, 0, 0.2f});
}

TEST(Viewer_3D_Palette, ValuesPickTheirColourInTwentySteps) {
  const struct {
    float v, lo, hi;
    int32_t k;
  } cases[] = {{95, 0, 200, 10}, {0, 0, 200, 1}, {200, 0, 200, 20}, {4, 0, 200, 1}, {5, 0, 200, 1},
               {15, 0, 200, 2},  {7, 7, 7, 1}};
  for (const auto& c : cases) EXPECT_EQ(Value_Colour_Index(c.v, c.lo, c.hi), c.k) << c.v;
}

// The frame that Draw_Reciprocal_3D puts on the viewer's bitmap: drawn again on that bitmap
// after it, and read before the bitmap is shown (showing it empties the drawing list).
gfx::DrawList drawn_frame() {
  Draw_Reciprocal_3D();
  res::select_bitmap(viewer.bitmap);
  Draw_Reciprocal_3D_Frame();
  gfx::DrawList list = res::graphics().current().list;
  res::select_window(0);
  res::put_bitmap(viewer.bitmap, 0, 0, 0);
  return list;
}

// The filled circles of the frame: centre x, y and colour, in drawing order.
struct Dot {
  double x, y;
  int32_t colour;
};
std::vector<Dot> dots(const gfx::DrawList& l) {
  std::vector<Dot> out;
  for (const gfx::Command& c : l.commands)
    if (c.kind == gfx::CmdKind::Polygon && c.pts.size() > 8) {
      double x = 0, y = 0;
      for (const gfx::Pt& p : c.pts) x += p.x, y += p.y;
      out.push_back({x / double(c.pts.size()), y / double(c.pts.size()), c.style.colour});
    }
  return out;
}
std::vector<const gfx::Command*> lines(const gfx::DrawList& l) {
  std::vector<const gfx::Command*> out;
  for (const gfx::Command& c : l.commands)
    if (c.kind == gfx::CmdKind::Polyline && c.pts.size() == 2) out.push_back(&c);
  return out;
}

TEST_F(Viewer_3D, FrameDrawsPointsByDepthAxesByTheirTipsAndTheLatticeGrid) {
  res::select_window(0);
  res::graphics().area(0, 0, 1, 1);
  res::graphics().units(-10, -10, 10, 10);
  viewer.view_scale = 10;
  viewer.view_offset_x = 0.1f;
  viewer.geometry = no_geometry;
  viewer.show_points = true;
  viewer.points_3d = {{0.2f, 0, 5, 200}, {-0.3f, 0.1f, -1, 0}, {0, 0.4f, 2, 95}};
  viewer.point_count = 3;
  const std::vector<Dot> d = dots(drawn_frame());
  ASSERT_EQ(d.size(), 3u);
  const auto& pal = viewer.value_palette;
  // z -1, 2, 5: value 0 (colour 1), 95 (colour 10), 200 (colour 20); x = (0.1 + x) * 10
  // graphics units, -10..10 across the window.
  const auto frac = [](double u) { return (u + 10) / 20; };
  EXPECT_NEAR(d[0].x, frac(-2.0), 1e-3);
  EXPECT_NEAR(d[1].y, frac(4.0), 1e-3);
  EXPECT_NEAR(d[2].x, frac(3.0), 1e-3);
  EXPECT_EQ(d[0].colour, pal[0]);
  EXPECT_EQ(d[1].colour, pal[9]);
  EXPECT_EQ(d[2].colour, pal[19]);
  // Points from angles are all white.
  viewer.geometry = geometry_4c_0d;
  for (const Dot& x : dots(drawn_frame())) EXPECT_EQ(x.colour, rgb(255, 255, 255));

  // Hidden points: only the axes, ordered by their tips' z (c* nearest drawn last).
  viewer.show_points = false;
  viewer.cell_count = 1;
  viewer.cell_axes_3d[0] = {Vec3f{0, 0, 0}, Vec3f{1, 0, 0.5f}, Vec3f{0, 1, -1}, Vec3f{0, 0, 1}};
  const gfx::DrawList hidden = drawn_frame();
  EXPECT_TRUE(dots(hidden).empty());
  auto l = lines(hidden);
  ASSERT_EQ(l.size(), 3u);
  const auto& col = viewer.cell_axis_colours[0];
  EXPECT_EQ(l[0]->style.colour, col[1]);
  EXPECT_EQ(l[1]->style.colour, col[0]);
  EXPECT_EQ(l[2]->style.colour, col[2]);
  viewer.show_cell_grids = true;
  viewer.cell_grid_flags[0] = true;
  EXPECT_EQ(lines(drawn_frame()).size(), 3u + 147u);
  viewer.cell_grid_flags[0] = false;
  EXPECT_EQ(lines(drawn_frame()).size(), 3u);
}

// The main window at 800 x 600 pixels with one point at (1, 0, 0) and one cell.
struct Drag_Case {
  const char* name;
  int32_t mode;  // cmd::rotate_xy ...
  bool points;
  bool ctrl;
  bool move_cell;
  int32_t dx, dy;
  Vec3f point, axis;  // the point and the cell's a* tip afterwards
};

TEST_F(Viewer_3D, DragsTurnMoveOrScaleWhatTheStateAndModeSay) {
  const Vec3f p0{1, 0, 0}, a0{0.2f, 0, 0};
  // 400 pixels across an 800-pixel window turn by 90 degrees.
  const Drag_Case cases[] = {
      {"xy left: all turn about y", cmd::rotate_xy, true, false, true, 400, 0, {0, 0, -1}, {0, 0, -0.2f}},
      {"xy ctrl: only the cells", cmd::rotate_xy, true, true, true, 400, 0, p0, {0, 0, -0.2f}},
      {"xy cell not moving", cmd::rotate_xy, true, false, false, 400, 0, {0, 0, -1}, a0},
      {"xy points hidden: nothing", cmd::rotate_xy, false, false, true, 400, 0, p0, a0},
      {"z left: all turn", cmd::rotate_z, true, false, true, 400, 0, {0, 1, 0}, {0, 0.2f, 0}},
      {"z hidden ctrl: cells", cmd::rotate_z, false, true, true, 400, 0, p0, {0, 0.2f, 0}},
      {"z hidden left: nothing", cmd::rotate_z, false, false, true, 400, 0, p0, a0},
      {"zoom up", cmd::zoom, true, false, false, 0, -5, {1.1f, 0, 0}, {0.22f, 0, 0}},
      {"zoom down", cmd::zoom, true, false, false, 0, 5, {0.9f, 0, 0}, {0.18f, 0, 0}},
      {"zoom sideways", cmd::zoom, true, false, false, 5, 0, p0, a0},
  };
  const auto [w, h] = res::window_drawing_size(0);
  for (const Drag_Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer.mode_3d = true;
    viewer.rotate_xy = c.mode == cmd::rotate_xy;
    viewer.rotate_z = c.mode == cmd::rotate_z;
    viewer.zoom = c.mode == cmd::zoom;
    viewer.translate = false;
    viewer.show_points = c.points;
    viewer.points_3d = {{p0[0], p0[1], p0[2], 100}};
    viewer.point_count = 1;
    viewer.cell_count = 1;
    viewer.move_cell[0] = c.move_cell;
    viewer.cell_axes_3d[0] = {Vec3f{0, 0, 0}, a0, Vec3f{0, 0.2f, 0}, Vec3f{0, 0, 0.2f}};
    viewer.view_scale = 100;
    viewer.dragging = true;
    viewer.drag_pixel = {w / 2, h / 2};
    kit::Message m;
    m.kind = kit::MsgKind::MouseMove;
    m.x = w / 2 + c.dx * w / 800;
    m.y = h / 2 + c.dy;
    m.buttons = kit::mouse::left | (c.ctrl ? kit::mouse::control : 0);
    Reciprocal_Mouse_Move(m);
    expect_near({viewer.points_3d[0][0], viewer.points_3d[0][1], viewer.points_3d[0][2]}, c.point, 2e-3f);
    expect_near(viewer.cell_axes_3d[0][1], c.axis, 2e-3f);
    EXPECT_EQ(viewer.drag_pixel[0], m.x);
  }
  // A right-button drag is neither state 4 nor 5: rotate_xy turns nothing.
  viewer.rotate_xy = true;
  viewer.rotate_z = viewer.zoom = false;
  viewer.show_points = true;
  viewer.move_cell[0] = true;
  viewer.points_3d = {{1, 0, 0, 100}};
  viewer.cell_axes_3d[0][1] = a0;
  viewer.drag_pixel = {0, 0};
  kit::Message m;
  m.kind = kit::MsgKind::MouseMove;
  m.x = 100;
  m.buttons = kit::mouse::right;
  Reciprocal_Mouse_Move(m);
  expect_near({viewer.points_3d[0][0], viewer.points_3d[0][1], viewer.points_3d[0][2]}, p0);
  expect_near(viewer.cell_axes_3d[0][1], a0);
}

TEST_F(Viewer_3D, InTheSectionTheNodeUnderThePointerShowsWithItsLayer) {
  Set_Status_Bar_Labels();
  res::select_window(0);
  res::graphics().area(0, 0, 1, 1);
  res::graphics().units(0, 0, 800, 600);
  res::update_window(0);
  viewer.mode_2d = true;
  viewer.view_axis = view_c;
  viewer.layer[2] = 3;
  viewer.view_scale = 1;
  murv::init_reflist(viewer.estimated_list, 2);
  viewer.estimated_list.nref = 2;
  viewer.estimated_list.ref(1).h = {1, 0, 0};
  viewer.estimated_list.ref(2).h = {2, 1, 0};
  viewer.estimated_coords = {{100, 100, 0}, {103, 102, 0}};
  kit::Message m;
  m.kind = kit::MsgKind::MouseMove;
  const auto at = [&](int32_t ux, int32_t uy) {
    const auto [w, h] = res::window_drawing_size(0);
    m.x = ux * w / 800;
    m.y = h - uy * h / 600;
    Reciprocal_Mouse_Move(m);
    return res::status_bar_contents(6);
  };
  EXPECT_EQ(at(104, 102), "1  0  3");  // both within 5 units: the first of the list
  EXPECT_EQ(at(300, 300), "1  0  3");  // no node: the last one stays
  EXPECT_EQ(at(107, 104), "2  1  3");
}

TEST_F(Viewer_3D, NodeProfilePointsAreThoseWithinTheInclusiveBounds) {
  viewer.view_axis = view_c;
  viewer.reference_points = {{{1.5f, 2, 3}, {}, 1}, {{1, 2.5f, 3.05f}, {}, 2}, {{1, 2, 3.06f}, {}, 3},
                             {{0.5f, 1.5f, 2.95f}, {}, 4}, {{1.51f, 2, 3}, {}, 5}};
  viewer.reference_count = 5;
  const auto pts = Node_Profile_Points({1, 2, 3});
  std::vector<float> got;
  for (const auto& p : pts) got.push_back(p[2]);
  EXPECT_EQ(got, (std::vector<float>{1, 2, 4}));
  EXPECT_EQ(pts[0][0], 1.5f);  // (h, k) kept for the c* view
  viewer.reference_points.assign(1200, {{1, 2, 3}, {}, 1});
  viewer.reference_count = 1200;
  EXPECT_EQ(Node_Profile_Points({1, 2, 3}).size(), 1000u);
  viewer.view_axis = view_zone;
  EXPECT_TRUE(Node_Profile_Points({1, 2, 3}).empty());
}

TEST_F(Viewer_3D, NodeWindowPlotsTheProfileAndItsDragTurnsTheSurfaceByTwoDegrees) {
  viewer.view_axis = view_c;
  // A peak on a 5 x 5 pattern of points around (1, 2, 0).
  for (int32_t i = -2; i <= 2; ++i)
    for (int32_t j = -2; j <= 2; ++j)
      viewer.reference_points.push_back(
          {{1 + 0.2f * float(i), 2 + 0.2f * float(j), 0.01f}, {}, 100.0f / float(1 + i * i + j * j)});
  viewer.reference_count = int32_t(viewer.reference_points.size());
  // Whether the window shows a pixel of the colour (RGBA bytes).
  const auto shows = [](int32_t w, int32_t colour) {
    const gfx::Rgba pic = res::window_picture(w);
    for (std::size_t i = 0; i + 3 < pic.pixels.size(); i += 4)
      if (pic.pixels[i] == (colour & 255) && pic.pixels[i + 1] == ((colour >> 8) & 255) &&
          pic.pixels[i + 2] == ((colour >> 16) & 255))
        return true;
    return false;
  };
  // The contour map in the node window, its first set blue and its second green; the
  // window is kept between plots.
  Plot_Node_Profile({1, 2, 0}, 0);
  const int32_t w = viewer.child_window;
  ASSERT_GT(w, 0);
  EXPECT_EQ(res::window_title(w), "HKL 1  2  0");
  EXPECT_TRUE(shows(w, rgb(0, 0, 255)));
  EXPECT_TRUE(shows(w, rgb(0, 255, 0)));
  Plot_Node_Profile({1, 2, 0}, 1);
  EXPECT_EQ(viewer.child_window, w);
  // The surface in seven bands from red (lowest) to white (highest).
  EXPECT_TRUE(shows(w, rgb(255, 0, 0)));
  EXPECT_TRUE(shows(w, rgb(255, 255, 255)));
  EXPECT_TRUE(shows(w, rgb(255, 0, 255)));

  // Drags inside it: each message 2 degrees, the tilt held to 0..45, the azimuth's sign kept.
  viewer.mode_2d = true;
  viewer.dragging = true;
  viewer.surface_tilt = 44;
  viewer.surface_azimuth = -358;
  viewer.drag_point = {-1e9f, -1e9f};
  kit::Message m;
  m.kind = kit::MsgKind::MouseMove;
  m.win = w;
  m.x = 200;
  m.y = 10;  // up and right of the start
  Reciprocal_Mouse_Move(m);
  EXPECT_EQ(viewer.surface_tilt, 45.0f);
  EXPECT_EQ(viewer.surface_azimuth, -356.0f);
  viewer.drag_point = {1e9f, -1e9f};
  Reciprocal_Mouse_Move(m);  // left: the azimuth goes down past -360 and keeps its sign
  viewer.surface_azimuth = -359;
  viewer.drag_point = {1e9f, 1e9f};
  Reciprocal_Mouse_Move(m);
  EXPECT_EQ(viewer.surface_azimuth, -1.0f);
  viewer.surface_tilt = 0;
  viewer.drag_point = {1e9f, 1e9f};
  Reciprocal_Mouse_Move(m);  // down at 0 stays 0
  EXPECT_EQ(viewer.surface_tilt, 0.0f);
  EXPECT_EQ(viewer.child_window, w);
}

}  // namespace
