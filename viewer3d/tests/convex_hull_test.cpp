// The convex hull: counts of faces and drawn edges for the regular solids, the points left
// out, the four errors, the GL calls, and random clouds against an independent hull code.
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <numeric>
#include <vector>

#include "scene_test_support.h"
#include "viewer3d/convex_hull.h"

namespace {

using namespace kvs;
using kvs_test::Scene;
using Hull = Scene;

const Rgba face_colour{0.2f, 0.4f, 0.6f, 1.0f};
const Vec3 edge_colour{1, 1, 0};

void draw(const std::vector<Vec3>& p,
          bool edges = true) { chull3D(hull_points(p), face_colour, edges, edge_colour, 2); }

std::vector<Vec3> tetrahedron(float edge) {
  const float s = edge / (2 * std::sqrt(2.0f));
  return {{s, s, s}, {s, -s, -s}, {-s, s, -s}, {-s, -s, s}};
}
std::vector<Vec3> cube() {
  std::vector<Vec3> p;
  for (int i = 0; i < 8; ++i) p.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
  return p;
}
const std::vector<Vec3> octahedron{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

std::string error_text() {
  std::string t = Hull_Error_Text();
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

// Every face of the last hull, its vertices seen counter-clockwise from outside: the
// normal (b − a) × (c − a) points away from the centroid of the hull's vertices.
void expect_outward_faces() {
  const Hull_State& s = hull_state();
  Vec3 c{0, 0, 0};
  int nv = 0;
  const Hull_Vertex* v = s.vertices;
  do {
    c = {c[0] + v->x, c[1] + v->y, c[2] + v->z};
    ++nv;
    v = v->next;
  } while (v != s.vertices);
  for (auto& x : c) x /= float(nv);
  const Hull_Face* f = s.faces;
  do {
    const auto* a = f->vertices[0];
    const auto* b = f->vertices[1];
    const auto* d = f->vertices[2];
    const double ux = b->x - a->x, uy = b->y - a->y, uz = b->z - a->z;
    const double wx = d->x - a->x, wy = d->y - a->y, wz = d->z - a->z;
    const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    EXPECT_GT(nx * double(a->x - c[0]) + ny * double(a->y - c[1]) + nz * double(a->z - c[2]), 0) << "face on " <<
        a->number << ","
                                                                                 << b->number << "," << d->number;
    f = f->next;
  } while (f != s.faces);
}

TEST_F(Hull, SolidsAndPointsLeftOut) {
  auto with = [](std::vector<Vec3> p, std::vector<Vec3> more) {
    p.insert(p.end(), more.begin(), more.end());
    return p;
  };
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    int faces, lines, vertices;
  };
  const std::vector<Case> cases{
      {"tetrahedron", tetrahedron(1), 4, 6, 4},
      {"octahedron", octahedron, 8, 12, 6},
      {"cube, square diagonals not drawn", cube(), 12, 12, 8},
      {"octahedron with its centre last", with(octahedron, {{0, 0, 0}}), 8, 12, 6},
      {"cube with a repeated corner", with(cube(), {{1, 1, 1}}), 12, 12, 8},
      {"tetrahedron of edge 0.05", tetrahedron(0.05f), 4, 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec().clear();
    draw(c.points);
    EXPECT_FALSE(Hull_Error());
    EXPECT_EQ(count(rec().dump, "Begin 0x4"), c.faces);
    EXPECT_EQ(count(rec().dump, "Materialfv FRONT_AND_BACK AMBIENT_AND_DIFFUSE"), c.faces);
    EXPECT_EQ(count(rec().dump, "Begin LINES"), c.lines);
    EXPECT_EQ(hull_count_faces(), c.faces);
    EXPECT_EQ(hull_count_vertices(), c.vertices);
    expect_outward_faces();
  }
  // An inner point is dropped wherever it stands, the first place included.
  for (size_t at = 0; at <= octahedron.size(); ++at) {
    auto p = octahedron;
    p.insert(p.begin() + at, {0.1f, -0.2f, 0.15f});
    rec().clear();
    draw(p);
    EXPECT_EQ(hull_count_faces(), 8) << "inner point at " << at;
    EXPECT_EQ(count(rec().dump, "Begin LINES"), 12) << "inner point at " << at;
    EXPECT_EQ(rec().dump.find("Vertex3f 0.1 -0.2 0.15"), std::string::npos) << "inner point at " << at;
  }
}

TEST_F(Hull, ErrorsDrawNothingAndTheNextCallWorks) {
  EXPECT_EQ(error_text(), "No error in chull3D");
  EXPECT_EQ(Hull_Error_Text().size(), 120u);
  std::vector<Vec3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}};
  std::vector<Vec3> line{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {-1, -1, -1}};
  struct Case {
    const char* name;
    Hull_Points points;
    const char* text;
  };
  const std::vector<Vec3> three{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<Vec3> small = tetrahedron(0.02f);
  Hull_Points two_rows = hull_points(square);
  two_rows.rows = 2;
  Hull_Points two_rows_three = hull_points(three);
  two_rows_three.rows = 2;
  const std::vector<Case> cases{
      {"3 points", hull_points(three), " At least 4 points are required for 3D convex Hull"},
      {"no points", hull_points({}), " At least 4 points are required for 3D convex Hull"},
      {"2 rows", two_rows, " Points not of dimension 3"},
      {"2 rows and 3 points: the second text stays", two_rows_three,
       " At least 4 points are required for 3D convex Hull"},
      {"collinear", hull_points(line), "All points are colinear."},
      {"square with its centre", hull_points(square), "The Hull is coplanar."},
      {"tetrahedron of edge 0.02", hull_points(small), "The Hull is coplanar."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw(tetrahedron(1));  // a good hull first: its records are discarded by the failing call
    rec().clear();
    chull3D(c.points, face_colour, true, edge_colour, 2);
    EXPECT_TRUE(Hull_Error());
    EXPECT_EQ(error_text(), c.text);
    EXPECT_EQ(Hull_Error_Text().size(), 120u);
    EXPECT_EQ(rec().dump, "");
    // The tetrahedron's records are gone; a coplanar set keeps only its seed triangle.
    EXPECT_LE(hull_count_faces(), 2);
  }
  // A success after a failure clears the flag and keeps the last text.
  draw(cube());
  EXPECT_FALSE(Hull_Error());
  EXPECT_EQ(error_text(), "The Hull is coplanar.");
  EXPECT_EQ(hull_count_faces(), 12);
}

TEST_F(Hull, TheCallsOfOneTetrahedron) {
  // Strided input: the points as the columns of a 3 × 4 array stored by rows.
  const float rows[12] = {0, 1, 0, 0, /**/ 0, 0, 1, 0, /**/ 0, 0, 0, 1};
  chull3D({rows, 3, 4, 4, 1}, face_colour, true, edge_colour, 2.5f);
  const std::string& d = rec().dump;
  EXPECT_EQ(d.rfind("Materialfv FRONT_AND_BACK AMBIENT_AND_DIFFUSE 0.2 0.4 0.6 1\nBegin 0x4\nNormal3f ", 0), 0u)
      << d;
  const auto edges = d.find("PushAttrib 0x45\nDisable LIGHTING\nLineWidth 2.5\nColor3f 1 1 0\nBegin LINES\n");
  ASSERT_NE(edges, std::string::npos) << d;
  EXPECT_EQ(count(d, "Normal3f"), 4);
  EXPECT_EQ(count(d, "Vertex3f"), 4 * 3 + 6 * 2);
  EXPECT_EQ(d.substr(d.size() - 14), "End\nPopAttrib\n");
  // The face normal is (second − first) × (third − second), not normalised: for the face
  // on the origin and the points on x and y, of length 1.
  EXPECT_NE(d.find("Normal3f 0 0 -1\n"), std::string::npos) << d;
  expect_outward_faces();

  rec().clear();
  chull3D({rows, 3, 4, 4, 1}, face_colour, false, edge_colour, 2.5f);
  EXPECT_EQ(count(rec().dump, "Begin 0x4"), 4);
  EXPECT_EQ(rec().dump.find("PushAttrib"), std::string::npos);
  EXPECT_EQ(count(rec().dump, "Begin LINES"), 0);
}

// Random clouds (in a cube, a ball, on a sphere) against Qhull's vertex and face counts.
TEST_F(Hull, RandomCloudsAgreeWithAnIndependentHull) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/hull_clouds.txt");
  ASSERT_TRUE(in);
  int n, nv, nf, clouds = 0;
  while (in >> n >> nv >> nf) {
    std::vector<Vec3> p(n);
    for (auto& v : p) in >> v[0] >> v[1] >> v[2];
    SCOPED_TRACE(std::to_string(n) + " points");
    rec().clear();
    draw(p);
    ASSERT_FALSE(Hull_Error()) << error_text();
    EXPECT_EQ(hull_count_vertices(), nv);
    EXPECT_EQ(hull_count_faces(), nf);
    EXPECT_EQ(hull_count_edges(), 3 * nf / 2);
    expect_outward_faces();
    ++clouds;
  }
  EXPECT_EQ(clouds, 11);
}

// A point on the line through A and B, off the plane z = 0 by the least float: the cone face
// on A and B has a normal too short to square (its length comes out 0), and no edge of that
// face is drawn rather than compared through a direction it does not have.
TEST_F(Hull, EdgesOfAFaceWithoutDirectionAreNotDrawn) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  draw({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, -tiny}});
  ASSERT_FALSE(Hull_Error());
  std::string lines;
  std::istringstream in(rec().dump);
  for (std::string l; std::getline(in, l);) lines += l + "|";
  for (const char* ab : {"Begin LINES|Vertex3f 0 0 0|Vertex3f 1 0 0|", "Begin LINES|Vertex3f 1 0 0|Vertex3f 0 0 0|",
                         "Begin LINES|Vertex3f 1 0 0|Vertex3f 2 0 0|", "Begin LINES|Vertex3f 2 0 0|Vertex3f 1 0 0|",
                         "Begin LINES|Vertex3f 0 0 0|Vertex3f 2 0 0|", "Begin LINES|Vertex3f 2 0 0|Vertex3f 0 0 0|"})
    EXPECT_EQ(lines.find(ab), std::string::npos) << ab << "\n" << rec().dump;
  EXPECT_GT(count(rec().dump, "Begin LINES"), 0);
}

}  // namespace
