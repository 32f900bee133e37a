// Contour segments (CONREC cases, level of every end, crossings against contourpy) and the
// isosurface mesh (the cube table's invariants over all 256 rows, cube origins, capacity).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "murvlib/murv_density_maps.h"
#include "murvlib/tests/density_maps_test_support.h"

using namespace murv;

namespace {

fio::Array<float, 2> contour_array() {
  fio::Array<float, 2> xyz;
  xyz.allocate_extents({3, max_map_points});
  return xyz;
}

// A 2 x 2 grid that steps from 0 (first row) to 2 (second row): level 1 crosses it once.
fio::Array<float, 2> step_grid() {
  fio::Array<float, 2> d;
  d.allocate_extents({2, 2});
  d(1, 1) = d(1, 2) = 0.0f;
  d(2, 1) = d(2, 2) = 2.0f;
  return d;
}

fio::Array<float, 2> points_array(int cols = max_map_points) {
  fio::Array<float, 2> xyz;
  xyz.allocate_extents({4, cols});
  return xyz;
}

}  // namespace

TEST(Contours, ConrecCases) {
  fio::Array<float, 2> d = step_grid();
  const std::vector<float> x = {0, 1}, y = {0, 1}, z = {1};
  auto xyz = contour_array();
  int32_t n = 0;
  Calc_Rho_Contours(d, 1, 2, 1, 2, x, y, z, 1, n, xyz);
  ASSERT_EQ(n, 4);
  const float expect[4][3] = {{0.5f, 0.5f, 1}, {0.5f, 0.0f, 1}, {0.5f, 0.5f, 1}, {0.5f, 1.0f, 1}};
  for (int p = 0; p < 4; ++p)
    for (int r = 0; r < 3; ++r) EXPECT_EQ(xyz(r + 1, p + 1), expect[p][r]) << p << " " << r;
  // A flat cell at the level: case 3 in every triangle, the four sides of the cell; the level
  // number (2), not its value, in the third row.
  d.fill(3.0f);
  n = 0;
  const std::vector<float> z2 = {1, 3};
  Calc_Rho_Contours(d, 1, 2, 1, 2, x, y, z2, 2, n, xyz);
  ASSERT_EQ(n, 8);
  for (int p = 1; p <= 8; ++p) EXPECT_EQ(xyz(3, p), 2.0f);
  EXPECT_EQ(xyz(1, 1), 1.0f);  // triangle 1: from corner 2 (1, 0) to corner 1 (0, 0)
  EXPECT_EQ(xyz(2, 1), 0.0f);
  EXPECT_EQ(xyz(1, 2), 0.0f);
  // A level outside every cell leaves NPts alone.
  const std::vector<float> z3 = {9};
  Calc_Rho_Contours(d, 1, 2, 1, 2, x, y, z3, 1, n, xyz);
  EXPECT_EQ(n, 8);
}

// Random grid: every end lies on its level in the triangle's linear interpolant (checked by
// the signs of the corner values), the crossings on cell edges are contourpy's vertices, and
// unsorted levels lose nothing.
TEST(Contours, CrossingsAgreeWithContourpy) {
  const auto g = maps_test::groups_named("contour").at(0);
  const int ni = std::stoi(g.head[1]), nj = std::stoi(g.head[2]), nc = std::stoi(g.head[3]);
  fio::Array<float, 2> d;
  d.allocate_extents({ni, nj});
  for (std::size_t e = 0; e < d.size(); ++e) d.flat()[e] = float(g.at("grid")[e]);
  const std::vector<float> x(g.at("x").begin(), g.at("x").end()), y(g.at("y").begin(), g.at("y").end()),
      z(g.at("levels").begin(), g.at("levels").end());
  auto xyz = contour_array();
  int32_t n = 0;
  Calc_Rho_Contours(d, 1, ni, 1, nj, x, y, z, nc, n, xyz);
  ASSERT_GT(n, 0);
  // On a cell edge the triangle's interpolant is the edge's linear one.
  std::set<std::pair<long, long>> ours;
  auto key = [](double a, double b) { return std::pair<long, long>(std::lround(a * 1e4), std::lround(b * 1e4)); };
  for (int p = 1; p <= n; ++p) {
    const float px = xyz(1, p), py = xyz(2, p), level = z[std::size_t(xyz(3, p)) - 1];
    auto on = [](const std::vector<float>& v, float c) {
      return std::find_if(v.begin(), v.end(), [c](float a) { return std::fabs(a - c) <= 1e-5f * std::fabs(a); });
    };
    const auto ix = on(x, px), iy = on(y, py);
    if (ix != x.end()) {  // on a vertical cell edge: interpolate along y
      const int i = int(ix - x.begin()) + 1;
      const int j = int(std::upper_bound(y.begin(), y.end(), py) - y.begin());
      const int jj = std::min(std::max(j, 1), nj - 1);
      const float t = (py - y[std::size_t(jj - 1)]) / (y[std::size_t(jj)] - y[std::size_t(jj - 1)]);
      EXPECT_NEAR((1 - t) * d(i, jj) + t * d(i, jj + 1), level, 2e-4f);
      ours.insert(key(px, py));
    } else if (iy != y.end()) {
      const int j = int(iy - y.begin()) + 1;
      const int i = int(std::upper_bound(x.begin(), x.end(), px) - x.begin());
      const int ii = std::min(std::max(i, 1), ni - 1);
      const float t = (px - x[std::size_t(ii - 1)]) / (x[std::size_t(ii)] - x[std::size_t(ii - 1)]);
      EXPECT_NEAR((1 - t) * d(ii, j) + t * d(ii + 1, j), level, 2e-4f);
      ours.insert(key(px, py));
    }
  }
  std::set<std::pair<long, long>> theirs;
  const auto& v = g.at("vertices");
  for (std::size_t k = 0; k + 1 < v.size(); k += 2) theirs.insert(key(v[k], v[k + 1]));
  EXPECT_EQ(ours, theirs);
}

TEST(Contours, LevelOfEveryEndInItsTriangle) {
  // Ends inside a cell lie on the level of the linear interpolant of their triangle (corner,
  // centre, corner): check by the barycentric interpolation of the end.
  const auto g = maps_test::groups_named("contour").at(0);
  const int ni = std::stoi(g.head[1]), nj = std::stoi(g.head[2]);
  fio::Array<float, 2> d;
  d.allocate_extents({ni, nj});
  for (std::size_t e = 0; e < d.size(); ++e) d.flat()[e] = float(g.at("grid")[e]);
  const std::vector<float> x(g.at("x").begin(), g.at("x").end()), y(g.at("y").begin(), g.at("y").end());
  const std::vector<float> z = {5.0f};
  auto xyz = contour_array();
  int32_t n = 0;
  Calc_Rho_Contours(d, 1, ni, 1, nj, x, y, z, 1, n, xyz);
  for (int p = 1; p <= n; ++p) {
    const double px = xyz(1, p), py = xyz(2, p);
    const int i = std::clamp(int(std::upper_bound(x.begin(), x.end(), float(px)) - x.begin()), 1, ni - 1);
    const int j = std::clamp(int(std::upper_bound(y.begin(), y.end(), float(py)) - y.begin()), 1, nj - 1);
    const double cx[5] = {0.5f * (x[i - 1] + x[i]), x[i - 1], x[i], x[i], x[i - 1]};
    const double cy[5] = {0.5f * (y[j - 1] + y[j]), y[j - 1], y[j - 1], y[j], y[j]};
    const double h[5] = {0.25f * (d(i, j) + d(i + 1, j) + d(i + 1, j + 1) + d(i, j + 1)), d(i, j), d(i + 1, j),
                         d(i + 1, j + 1), d(i, j + 1)};
    double best = 1e9;
    for (int m = 1; m <= 4; ++m) {
      const int a = m, b = m == 4 ? 1 : m + 1;
      const double det = (cx[a] - cx[0]) * (cy[b] - cy[0]) - (cx[b] - cx[0]) * (cy[a] - cy[0]);
      const double la = ((px - cx[0]) * (cy[b] - cy[0]) - (cx[b] - cx[0]) * (py - cy[0])) / det;
      const double lb = ((cx[a] - cx[0]) * (py - cy[0]) - (px - cx[0]) * (cy[a] - cy[0])) / det;
      if (la < -1e-4 || lb < -1e-4 || la + lb > 1 + 1e-4) continue;
      best = std::min(best, std::fabs(h[0] + la * (h[a] - h[0]) + lb * (h[b] - h[0]) - 5.0));
    }
    EXPECT_LT(best, 2e-4) << "end " << p;
  }
}

TEST(Contours, FullArrayIsReported) {
  fio::Array<float, 2> d = step_grid();
  const std::vector<float> x = {0, 1}, y = {0, 1}, z = {1};
  auto xyz = contour_array();
  int32_t n = max_map_points - 2;  // room for exactly one more segment of the two
  Calc_Rho_Contours(d, 1, 2, 1, 2, x, y, z, 1, n, xyz);
  EXPECT_EQ(n, max_map_points);
  EXPECT_EQ(xyz(1, max_map_points), 0.5f);
  EXPECT_TRUE(err_maps.failed);
  EXPECT_EQ(err_maps.text(), " Contour array full: 1 segments dropped");
}

namespace {

constexpr int kind_points[7] = {0, 3, 4, 7, 10, 4, 7};
const std::vector<std::vector<int>> kind_polygons = {{}, {3}, {4}, {3, 4}, {3, 3, 4}, {4}, {3, 4}};
constexpr int edge_corner[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                    {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};

std::set<int> row_edges(const Cube_Table_Entry& r) {
  std::set<int> e;
  for (int s = 0; s < r.count * kind_points[r.kind]; ++s) e.insert(r.edges[std::size_t(s)]);
  return e;
}

}  // namespace

TEST(CubeTable, EveryRowCrossesExactlyItsEdges) {
  Init_Cube_Table();
  const auto& t = density_maps_state.cube_table;
  for (int c = 0; c < 256; ++c) {
    std::set<int> crossing;
    for (int e = 0; e < 12; ++e)
      if (((c >> edge_corner[e][0]) & 1) != ((c >> edge_corner[e][1]) & 1)) crossing.insert(e + 1);
    EXPECT_EQ(row_edges(t[std::size_t(c)]), crossing) << "row " << c;
    if (c >= 128 && c < 255) {
      const Cube_Table_Entry& poly = t[std::size_t(255 - c)];
      int triangles = 0;
      for (int g = 0; g < poly.count; ++g)
        for (int size : kind_polygons[std::size_t(poly.kind)]) triangles += size - 2;
      EXPECT_EQ(t[std::size_t(c)].count, triangles) << "row " << c;
      EXPECT_EQ(t[std::size_t(c)].kind, 1) << "row " << c;
    }
  }
  // Rows whose triangles are fixed.
  const std::vector<std::pair<int, std::vector<int>>> telling = {
      {128, {7, 8, 11}},
      {129, {1, 4, 9, 7, 8, 11}},
      {131, {2, 4, 10, 4, 9, 10, 7, 8, 11}},
      {135, {3, 4, 11, 7, 8, 9, 7, 9, 12, 9, 10, 12}},
      {136, {3, 4, 7, 4, 7, 8}},
      {248, {3, 4, 12, 4, 9, 12, 9, 10, 12}},
      {254, {1, 4, 9}},
      {255, {}}};
  for (const auto& [row, edges] : telling) {
    const auto& r = t[std::size_t(row)];
    EXPECT_EQ(r.count * 3, int(edges.size())) << row;
    for (std::size_t s = 0; s < edges.size(); ++s) EXPECT_EQ(r.edges[s], edges[s]) << row;
  }
}

TEST(CubeHelpers, IndexCornersAndEdgePoints) {
  const std::array<int32_t, 8> one = {1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Cube_Case_Index(one, false), 1);
  EXPECT_EQ(Cube_Case_Index(one, true), 254);
  std::array<int32_t, 8> f{};
  Cube_Case_Corners(f, 165);
  EXPECT_EQ(f, (std::array<int32_t, 8>{1, 0, 1, 0, 0, 1, 0, 1}));
  EXPECT_EQ(Cube_Edge_Midpoint(12), (Vec3f{1, 1, 0.5f}));
  EXPECT_EQ(Cube_Edge_Midpoint(13), (Vec3f{0, 0, 0}));
  Vec3f p{};
  Cube_Edge_Point(p, 1, 0.5f, {0, 2, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(p, (Vec3f{0.25f, 0, 0}));
  Cube_Edge_Point(p, 1, 0.5f, {2, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(p, (Vec3f{0.75f, 0, 0}));
  Cube_Edge_Point(p, 7, 1.0f, {0, 0, 0, 0, 0, 0, 3, 3});  // equal ends: the middle
  EXPECT_EQ(p, (Vec3f{0.5f, 1, 1}));
}

TEST(Isosurface, CubeOriginsAndKinds) {
  // A 10^3 checkerboard crosses in every cube: vertices span -0.2 to 1.1, from the cube
  // origins -1 to 11 (13 per axis), each cube giving the four triangles of row 90.
  fio::Array<float, 3> rho;
  rho.allocate_extents({10, 10, 10});
  for (int k = 1; k <= 10; ++k)
    for (int j = 1; j <= 10; ++j)
      for (int i = 1; i <= 10; ++i) rho(i, j, k) = (i + j + k) % 2 == 0 ? 1.0f : -1.0f;
  auto xyz = points_array();
  std::vector<float> levels = {0.0f};
  std::vector<int32_t> np(1);
  Calc_Rho_Isosurface(rho, {10, 10, 10}, 1, levels, "TT", np, xyz);
  ASSERT_EQ(np[0], 13 * 13 * 13 * 12);
  float lo = 9, hi = -9;
  for (int p = 1; p <= np[0]; ++p) {
    lo = std::min(lo, xyz(1, p));
    hi = std::max(hi, xyz(1, p));
    EXPECT_EQ(xyz(4, p), 1.0f);
  }
  EXPECT_FLOAT_EQ(lo, -0.2f);
  EXPECT_FLOAT_EQ(hi, 1.1f);
  // A single corner of a cube reaches the level: one triangle either way; a case-7 cube gives seven points of kind 3
  // with "TT" and triangles with "TR".
  fio::Array<float, 3> blob;
  blob.allocate_extents({2, 2, 2});
  blob(1, 1, 1) = 5.0f;
  const std::array<float, 6> box = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};  // a single cube at origin 0
  for (const char* m : {"TT", "TR"}) {
    Calc_Rho_Isosurface(blob, {2, 2, 2}, 1, std::vector<float>{1.0f}, m, np, xyz, box, std::array<int32_t, 3>{3, 3, 3});
    ASSERT_EQ(np[0], 3) << m;
  }
  blob(2, 1, 1) = blob(2, 2, 1) = 5.0f;  // corners 0, 1, 2 of the cube at origin 1: case 7
  Calc_Rho_Isosurface(blob, {2, 2, 2}, 1, std::vector<float>{1.0f}, "TT", np, xyz, std::array<float,
                      6>{0, 0, 0, 0, 0, 0},
                      std::array<int32_t, 3>{3, 3, 3});
  EXPECT_EQ(np[0], 7);
  EXPECT_EQ(xyz(4, 1), 3.0f);
  Calc_Rho_Isosurface(blob, {2, 2, 2}, 1, std::vector<float>{1.0f}, "tr", np, xyz, std::array<float,
                      6>{0, 0, 0, 0, 0, 0},
                      std::array<int32_t, 3>{3, 3, 3});
  EXPECT_EQ(np[0], 9);
  // A level above the largest or at the smallest value gives no points.
  std::vector<int32_t> np2(2, -1);
  Calc_Rho_Isosurface(rho, {10, 10, 10}, 2, std::vector<float>{2.0f, -1.0f}, "TT", np2, xyz);
  EXPECT_EQ(np2, (std::vector<int32_t>{0, 0}));
  // Fewer point counts than levels is refused.
  Calc_Rho_Isosurface(rho, {10, 10, 10}, 2, std::vector<float>{2.0f, -1.0f}, "TT", np, xyz);
  EXPECT_TRUE(err_maps.failed);
  // A step below 1 is refused.
  Calc_Rho_Isosurface(rho, {10, 10, 10}, 1, levels, "TT", np, xyz, std::nullopt, std::array<int32_t, 3>{1, 0, 1});
  EXPECT_TRUE(err_maps.failed);
}

// One cube per level (step 5 on a 2^3 grid): level 2.5 flags corner 0 only (a triangle),
// level 1 the face x = 0 (a quadrilateral). Filling 149,997 or 149,998 points with
// triangles first shows what still fits in the 150,000 columns.
TEST(Isosurface, CapacityOfThePointArray) {
  fio::Array<float, 3> g;
  g.allocate_extents({2, 2, 2});
  g(1, 1, 1) = 3.0f;
  g(1, 2, 1) = g(1, 1, 2) = g(1, 2, 2) = 2.0f;
  const std::array<int32_t, 3> step = {5, 5, 5};
  auto run = [&](int triangles, int quads, std::vector<float> tail) {
    std::vector<float> levels(std::size_t(triangles), 2.5f);
    levels.insert(levels.end(), std::size_t(quads), 1.0f);
    levels.insert(levels.end(), tail.begin(), tail.end());
    std::vector<int32_t> np(levels.size());
    auto xyz = points_array();
    Calc_Rho_Isosurface(g, {2, 2, 2}, int32_t(levels.size()), levels, "TT", np, xyz, std::nullopt, step);
    return std::vector<int32_t>(np.end() - std::ptrdiff_t(tail.size()), np.end());
  };
  EXPECT_EQ(run(49999, 0, {1.0f, 2.5f}), (std::vector<int32_t>{0, 3}));  // quad skipped, triangle fits
  EXPECT_TRUE(err_maps.failed);
  EXPECT_EQ(err_maps.text(), " Isosurface array full: 4 points dropped");
  EXPECT_EQ(run(49998, 1, {2.5f, 1.0f}), (std::vector<int32_t>{0, 0}));  // 149,998: neither fits
}
