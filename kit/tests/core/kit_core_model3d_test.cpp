// The 3-D model store: capacities and counts, the surface of a series of profiles as a dump,
// the programming errors and their messages, the matrices against NumPy, the fixed lighting,
// 3-D text laid out from outlines or strokes, and the projection to a drawing list (pinned,
// identical run to run, in painter's order, replayed through the file writers).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "kit/core/model3d.h"
#include "kit/core/writers.h"
#include "kit/tests/core/render_check.h"
#include "kit/tests/model3d_fixture.h"
#include "kit/tests/golden.h"
#include "runtime/errors.h"

namespace {

using namespace kit;
using m3d::Vec3;

using kit::test::expect_golden;
using kit::test::read_file;

std::string line_starting(const std::string& dump, const std::string& prefix) {
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return line;
  return "";
}

TEST(Model3d, SurfaceOfTenByFourProfiles) {
  m3d::Model m;
  test::surface_model(m, 10, 4, false);
  EXPECT_EQ(m.max_vertices(), 3 * 10 * 4);
  EXPECT_EQ(m.max_facets(), 9 * 10 * 4);
  EXPECT_EQ(m.vertices_in_use(), 40);
  EXPECT_EQ(m.facets_in_use(), 9 * 3);
  const std::string dump = m.dump();
  EXPECT_EQ(line_starting(dump, "span "), "span x -1.5000 1.5000 y -0.8333 1.6667 z -1.0000 1.0000");
  // The closed list of five is stored as the four-sided facet.
  EXPECT_EQ(line_starting(dump, "f 1 "), "f 1 m1 1 2 12 11");
  EXPECT_EQ(line_starting(dump, "material 1 "), "material 1 C032A0");
  expect_golden("model3d_surface.dump", dump);
  // Scaling the width by 2 doubles the width only.
  std::vector<float> x(m.xs().begin(), m.xs().end());
  for (float& v : x) v *= 2;
  std::vector<float> y(m.ys().begin(), m.ys().end()), z(m.zs().begin(), m.zs().end());
  m.set_vertices(x, y, z);
  EXPECT_EQ(line_starting(m.dump(), "span "), "span x -3.0000 3.0000 y -0.8333 1.6667 z -1.0000 1.0000");
  // The order (v, v+1, w+1, w) over x and z gives a normal pointing down.
  const Vec3 n = m.facet_normal(m.facets()[0]);
  EXPECT_LT(n.y, -0.5);
  EXPECT_LT(m.vertex_normals()[0].y, -0.5);
}

TEST(Model3d, ProgrammingErrorsNameTheNumbers) {
  auto message = [](auto&& call) -> std::string {
    m3d::Model m;
    m.start(4, 1);
    const float x[] = {0, 1, 1, 0}, y[] = {0, 0, 1, 1}, z[] = {0, 0, 0, 0};
    m.set_vertices(x, y, z);
    try {
      call(m);
    } catch (const fio::ProgramStop& e) {
      return e.what();
    }
    return "no error";
  };
  struct Case {
    const char* name;
    std::function<void(m3d::Model&)> call;
    const char* expected;
  };
  const Case cases[] = {
      {"vertex past the count", [](m3d::Model& m) { const int32_t f[] = {1, 2, 5}; m.add_facet(f); },
       "facet 1 names vertex 5, outside 1..4"},
      {"vertex 0", [](m3d::Model& m) { const int32_t f[] = {0, 1, 2, 0}; m.add_facet(f); },
       "facet 1 names vertex 0, outside 1..4"},
      {"too few vertices", [](m3d::Model& m) { const int32_t f[] = {1, 2, 1}; m.add_facet(f); },
       "facet 1 has 2 vertices; a facet needs 3 or more"},
      {"facets past the capacity",
       [](m3d::Model& m) {
         const int32_t f[] = {1, 2, 3, 4, 1};
         m.add_facet(f);
         m.add_facet(f);
       },
       "the 3-D model has room for 1 facets, not 2"},
      {"vertices past the capacity",
       [](m3d::Model& m) {
         const float v[5] = {};
         m.set_vertices(v, v, v);
       },
       "the 3-D model has room for 4 vertices, not 5"},
      {"one vertex more", [](m3d::Model& m) { m.add_vertex(0, 0, 0); }, "the 3-D model has room for 4 vertices, not 5"},
      {"arrays of different lengths",
       [](m3d::Model& m) {
         const float a[3] = {}, b[2] = {};
         m.set_vertices(a, a, b);
       },
       "3-D model vertices need three arrays of one length, not 3, 3 and 2"},
      {"render method 6", [](m3d::Model& m) { m.set_method(6); }, "render method 6 is not one of 0 to 5"},
      {"rotation axis 4", [](m3d::Model&) { m3d::Mat4().rotate(4, 10); }, "a rotation is about axis 1, 2 or 3, not 4"},
  };
  for (const Case& c : cases) EXPECT_NE(message(c.call).find(c.expected), std::string::npos) << c.name << ": " << message(c.call);
}

std::vector<double> numbers_after(std::istringstream& in) {
  std::vector<double> v;
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

TEST(Model3d, MatricesAgreeWithNumpy) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/model3d_reference.txt");
  ASSERT_TRUE(in) << "model3d_reference.txt";
  std::string line;
  int turns = 0, views = 0, points = 0;
  m3d::Mat4 V, P;
  while (std::getline(in, line)) {
    const auto eq = line.find(" = ");
    std::istringstream head(line.substr(0, eq)), tail(eq == std::string::npos ? "" : line.substr(eq + 3));
    std::string tag;
    head >> tag;
    if (tag == "turns") {
      int n;
      head >> n;
      m3d::Mat4 m;
      for (int k = 0; k < n; ++k) {
        int axis;
        double degrees;
        head >> axis >> degrees;
        m.rotate(axis, degrees);
      }
      const auto want = numbers_after(tail);
      ASSERT_EQ(want.size(), 16u);
      for (std::size_t k = 0; k < 16; ++k) EXPECT_NEAR(m.m[k], want[k], 1e-12) << line;
      ++turns;
    } else if (tag == "view") {
      const auto a = numbers_after(head), want = numbers_after(tail);
      ASSERT_EQ(a.size(), 13u);
      ASSERT_EQ(want.size(), 32u);
      m3d::View v;
      v.observer = {a[0], a[1], a[2]};
      v.target = {a[3], a[4], a[5]};
      v.up = {a[6], a[7], a[8]};
      V = m3d::look_at(v);
      P = m3d::perspective(a[9], a[10], a[11], a[12]);
      for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_NEAR(V.m[k], want[k], 1e-12) << line;
        EXPECT_NEAR(P.m[k], want[16 + k], 1e-12) << line;
      }
      ++views;
    } else if (tag == "point") {
      const auto a = numbers_after(head);
      double w = 0;
      const Vec3 c = P.apply(V.apply({a[0], a[1], a[2]}), 1, &w);
      EXPECT_NEAR((c.x / w + 1) / 2, a[3], 1e-12) << line;
      EXPECT_NEAR((c.y / w + 1) / 2, a[4], 1e-12) << line;
      ++points;
    }
  }
  EXPECT_EQ(turns, 7);
  EXPECT_EQ(views, 3);
  EXPECT_EQ(points, 12);
  // The scene rotation's third column after a quarter turn about y is +x.
  m3d::Mat4 r;
  r.rotate(2, 90);
  EXPECT_NEAR(r.column(2).x, 1, 1e-15);
}

TEST(Model3d, FixedLightingLightsBothFaces) {
  const int32_t c = test::rgb(200, 100, 40);
  const Vec3 p{0, 0, 0}, light{0, 10, 0}, eye{0, 5, 5};
  // Facing the light: ambient + diffuse = the full colour; the normal's sign does not matter.
  EXPECT_EQ(m3d::lit_colour(c, {0, 1, 0}, p, light, eye), c);
  EXPECT_EQ(m3d::lit_colour(c, {0, -1, 0}, p, light, eye), c);
  // Edge on to the light: the ambient part only, rounded.
  EXPECT_EQ(m3d::lit_colour(c, {1, 0, 0}, p, light, eye), test::rgb(50, 25, 10));
  // The side turned away from the viewer is not the one lit.
  EXPECT_EQ(m3d::lit_colour(c, {0, 1, 0}, p, light, {0, -5, 5}), test::rgb(50, 25, 10));
}

TEST(Model3d, TextFromOutlinesOrStrokes) {
  m3d::Text3D t;
  t.text = "A B";
  t.origin = {1, 2, 3};
  t.direction = {0, 0, -2};  // along -z, upright along y
  t.width = 0.06, t.height = 0.1, t.depth = 0.05;
  test::BoxFont font;
  m3d::TextShape s = m3d::text_shape(t, &font);
  ASSERT_EQ(s.contours.size(), 4u);  // two frames of two contours; the blank has none
  // The first glyph's outer corner (0.05 em, 0) is 0.05 wide units along the baseline.
  const Vec3 a = s.contours[0][0];
  EXPECT_NEAR(a.x, 1, 1e-12);
  EXPECT_NEAR(a.y, 2, 1e-12);
  EXPECT_NEAR(a.z, 3 - 0.05 * 0.06 / 0.6, 1e-12);
  // The third character starts two advances along: 2 * 0.6 em = 2 widths.
  EXPECT_NEAR(s.contours[2][0].z, 3 - 2 * 0.06 - 0.005, 1e-12);
  EXPECT_NEAR(s.contours[0][2].y, 2 + 0.07, 1e-12);
  // direction x up = -z x y = +x; the extrusion goes the other way.
  EXPECT_NEAR(s.normal.x, 1, 1e-12);
  EXPECT_NEAR(s.extrusion.x, -0.05, 1e-12);
  // Centred: the text's middle is at the origin.
  t.justify = gfx::Justify::Centre;
  s = m3d::text_shape(t, &font);
  EXPECT_NEAR(s.contours[0][0].z, 3 + 1.5 * 0.06 - 0.005, 1e-12);
  // Without a font: strokes in the same frame.
  s = m3d::text_shape(t, nullptr);
  EXPECT_TRUE(s.contours.empty());
  ASSERT_FALSE(s.strokes.empty());
  for (const auto& line : s.strokes)
    for (const Vec3& p : line) EXPECT_NEAR(p.x, 1, 1e-12);
}

m3d::Model surface_scene(int method) {
  m3d::Model m;
  test::surface_model(m, 10, 4);
  test::initial_view(m);
  m.set_method(method);
  return m;
}

TEST(Model3d, ProjectionPinnedAndRepeatable) {
  test::BoxFont font;
  for (int method : {0, 1, 2, 4}) {
    const m3d::Model m = surface_scene(method);
    const gfx::DrawList a = m3d::project(m, 800, 600, &font), b = m3d::project(m, 800, 600, &font);
    EXPECT_EQ(a.dump(), b.dump()) << method;
    expect_golden("model3d_projected_" + std::to_string(method) + ".dump", a.dump());
  }
}

TEST(Model3d, ProjectionDrawsFarthestFirstInTheMethodsColours) {
  // Two squares facing the observer on the z axis; the farther one is given first and last.
  m3d::Model m;
  m.start(8, 2);
  const float x[] = {-1, 1, 1, -1, -0.5, 0.5, 0.5, -0.5}, y[] = {-1, -1, 1, 1, -0.5, -0.5, 0.5, 0.5},
              z[] = {0, 0, 0, 0, 2, 2, 2, 2};
  m.set_vertices(x, y, z);
  const int32_t near[] = {5, 6, 7, 8}, far[] = {1, 2, 3, 4};
  m.add_facet(near, 2);
  m.add_facet(far, 1);
  m.set_material(1, 0x0000FF);
  m.set_material(2, 0x00FF00);
  m.view.observer = {0, 0, 10};
  m.light = {0, 0, 100};
  m.background = 0x808080;
  m.set_line_colour(0x123456);
  auto kinds = [](const gfx::DrawList& l) {
    std::string s;
    for (const auto& c : l.commands)
      s += (c.kind == gfx::CmdKind::Clear ? "C" : c.kind == gfx::CmdKind::Polygon ? "P" : "L") +
           std::to_string(c.style.colour) + " ";
    return s;
  };
  m.set_method(2);
  EXPECT_EQ(kinds(m3d::project(m, 400, 400)), "C8421504 P255 P65280 ");
  m.set_method(1);
  EXPECT_EQ(kinds(m3d::project(m, 400, 400)), "C8421504 P8421504 L1193046 P8421504 L1193046 ");
  m.set_method(0);
  EXPECT_EQ(kinds(m3d::project(m, 400, 400)), "C8421504 L1193046 L1193046 ");
  // Lit, facing the light head on: the full material colour.
  m.set_method(3);
  EXPECT_EQ(kinds(m3d::project(m, 400, 400)), "C8421504 P255 P65280 ");
  // Both squares centred; by perspective the far one (2 wide at 10) looks wider than the
  // near one (1 wide at 8).
  const gfx::DrawList l = m3d::project(m, 400, 400);
  const auto &far_pts = l.commands[1].pts, &near_pts = l.commands[2].pts;
  EXPECT_NEAR(near_pts[0].x + near_pts[1].x, 1, 1e-12);
  EXPECT_NEAR(far_pts[1].x - far_pts[0].x, (near_pts[1].x - near_pts[0].x) * 1.6, 1e-12);
  // An observer between the squares: the one behind it is left out.
  m.view.observer = {0, 0, 1};
  EXPECT_EQ(kinds(m3d::project(m, 400, 400)), "C8421504 P255 ");
}

TEST(Model3d, HardCopiesReadByOutsidePrograms) {
  test::BoxFont font;
  const gfx::DrawList list = m3d::project(surface_scene(4), 800, 600, &font);
  kit::test::expect_renders("model3d_hard_copy", list);
  if (!kit::test::installed("python3")) GTEST_SKIP() << "python3 is not installed";
  ASSERT_TRUE(gfx::save_file("model3d_hard_copy.dxf", gfx::write_dxf(list)));
  const int rc = kit::test::run_program(
      {"/usr/bin/python3", "-c",
       "import sys\ntry:\n import ezdxf\nexcept ImportError:\n sys.exit(77)\n"
       "d = ezdxf.readfile(sys.argv[1])\nsys.exit(0 if len(d.modelspace()) > 100 else 1)",
       "model3d_hard_copy.dxf"});
  if (rc == 77) GTEST_SKIP() << "python3-ezdxf is not installed";
  EXPECT_EQ(rc, 0) << read_file("pg_render_output.txt");
}

}  // namespace
