// Peak search: the quadratic fit against NumPy's least squares over the 19 points, the
// candidates against SciPy's maximum_filter (18-neighbour footprint), synthetic Gaussians in
// P 1, P -1 and P 1 21/c 1 built with gemmi's operators, the tie rule, duplicates and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "murvlib/murv_density_maps.h"
#include "murvlib/murv_geometry.h"
#include "murvlib/tests/density_maps_test_support.h"

using namespace murv;

namespace {

Crystal_Cell cell_of(Vec3f lengths, Vec3f angles) {
  Crystal_Cell c;
  set_crystal_cell(lengths, angles, c);
  return c;
}

Space_Group group_of(std::string_view symbol) {
  Space_Group g;
  Set_SpaceGroup(symbol, g);
  return g;
}

fio::Array<float, 2> peak_array(int cols) {
  fio::Array<float, 2> p;
  p.allocate_extents({4, cols});
  return p;
}

// Operators of a fixture group: rotation rows and translation, 12 numbers each.
struct Op {
  float r[3][3];
  float t[3];
  Vec3f apply(const Vec3f& x) const {
    Vec3f y{};
    for (int i = 0; i < 3; ++i) y[std::size_t(i)] = r[i][0] * x[0] + r[i][1] * x[1] + r[i][2] * x[2] + t[i];
    return y;
  }
};

std::vector<Op> fixture_ops(const std::string& name) {
  for (const auto& g : maps_test::groups_named("group"))
    if (g.head[1] == name) {
      std::vector<Op> ops;
      const auto& v = g.at("ops");
      for (std::size_t o = 0; o + 12 <= v.size(); o += 12) {
        Op op{};
        for (int i = 0; i < 9; ++i) op.r[i / 3][i % 3] = float(v[o + std::size_t(i)]);
        for (int i = 0; i < 3; ++i) op.t[i] = float(v[o + 9 + std::size_t(i)]);
        ops.push_back(op);
      }
      return ops;
    }
  ADD_FAILURE() << "no group " << name;
  return {};
}

float wrap_half(float d) { return d - std::round(d); }

}  // namespace

TEST(PeakFit, EqualsLeastSquaresQuadratic) {
  int seen = 0;
  for (const auto& g : maps_test::groups_named("peakfit")) {
    ++seen;
    const int n = std::stoi(g.head[1]);
    const auto grid = maps_test::grid<int32_t>(n, n, n, g.at("grid"));
    const auto& pt = g.at("point");
    Vec3f pos{};
    Peak_Position_Fit(pos, grid, int(pt[0]), int(pt[1]), int(pt[2]));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pos[std::size_t(c)], g.at("result")[std::size_t(c)], 1e-5) << seen <<
        " " << c;
  }
  EXPECT_EQ(seen, 3);
  // A ramp has no maximum: the fitted offset exceeds a step and the point stays.
  fio::Array<int32_t, 3> ramp;
  ramp.allocate_extents({5, 5, 5});
  for (int k = 1; k <= 5; ++k)
    for (int j = 1; j <= 5; ++j)
      for (int i = 1; i <= 5; ++i) ramp(i, j, k) = 100 * i + j;
  Vec3f pos{};
  Peak_Position_Fit(pos, ramp, 3, 3, 3);
  EXPECT_EQ(pos, (Vec3f{0.4f, 0.4f, 0.4f}));
}

// Without ties, the peaks of P 1 (a cell large enough that no two lie within 0.25 A) are the
// maximum_filter maxima, in band and scan order; row 4 holds Rho at each grid point.
TEST(PeakSearch, CandidatesAreTheLocalMaxima) {
  const auto g = maps_test::groups_named("maxima").at(0);
  const int n = std::stoi(g.head[1]);
  const auto rho = maps_test::grid(n, n, n, g.at("grid"));
  const auto& values = g.at("values");
  auto peaks = peak_array(100);
  int32_t np = 100;
  Search_Rho_Peaks(rho, group_of("P 1"), cell_of({100, 100, 100}, {90, 90, 90}), np, peaks);
  EXPECT_FALSE(err_maps.failed);
  ASSERT_EQ(np, int32_t(values.size()));
  for (int p = 1; p <= np; ++p) EXPECT_EQ(peaks(4, p), float(values[std::size_t(p - 1)])) << "peak " << p;
  for (int p = np + 1; p <= 100; ++p) EXPECT_EQ(peaks(4, p), 0.0f);
  // One wanted peak: the first candidate of the highest band.
  np = 1;
  Search_Rho_Peaks(rho, group_of("P 1"), cell_of({100, 100, 100}, {90, 90, 90}), np, peaks);
  EXPECT_EQ(np, 1);
  EXPECT_EQ(peaks(4, 1), float(values[0]));
}

// Gaussians at known positions, repeated by gemmi's operators: the search returns one peak
// per position, highest first, each equivalent to its position within a quarter grid step.
TEST(PeakSearch, SyntheticGaussiansInThreeGroups) {
  struct Case {
    const char* fixture;
    const char* symbol;
    Vec3f lengths, angles;
    std::array<int, 3> n;
    std::vector<std::pair<Vec3f, float>> atoms;
  } cases[] = {
      {"P_1", "P 1", {8, 9, 10}, {80, 95, 100}, {32, 36, 40}, {{{0.12f, 0.31f, 0.77f}, 9}, {{0.61f, 0.83f, 0.24f}, 6}}},
      {"P_-1", "P -1", {8, 9, 10}, {80, 95, 100}, {32, 36, 40},
       {{{0.12f, 0.31f, 0.77f}, 9}, {{0.31f, 0.63f, 0.14f}, 5}}},
      {"P_1_21/c_1", "P 1 21/c 1", {9, 10, 11}, {90, 105, 90}, {36, 40, 44},
       {{{0.13f, 0.21f, 0.37f}, 8}, {{0.38f, 0.07f, 0.81f}, 4}, {{0.71f, 0.19f, 0.06f}, 6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const auto ops = fixture_ops(c.fixture);
    const Crystal_Cell cell = cell_of(c.lengths, c.angles);
    fio::Array<float, 3> rho;
    rho.allocate_extents({c.n[0], c.n[1], c.n[2]});
    for (int k = 1; k <= c.n[2]; ++k)
      for (int j = 1; j <= c.n[1]; ++j)
        for (int i = 1; i <= c.n[0]; ++i) {
          const Vec3f x{float(i - 1) / float(c.n[0]), float(j - 1) / float(c.n[1]), float(k - 1) / float(c.n[2])};
          float v = 0;
          for (const auto& [pos, h] : c.atoms)
            for (const Op& op : ops) {
              const Vec3f y = op.apply(pos);
              const Vec3f d{wrap_half(x[0] - y[0]), wrap_half(x[1] - y[1]), wrap_half(x[2] - y[2])};
              const float r = Distance_Fract({0, 0, 0}, d, cell);
              v += h * std::exp(-r * r / (2 * 0.35f * 0.35f));
            }
          rho(i, j, k) = v;
        }
    auto peaks = peak_array(10);
    int32_t np = 10;
    Search_Rho_Peaks(rho, group_of(c.symbol), cell, np, peaks);
    ASSERT_EQ(np, int32_t(c.atoms.size()));
    std::vector<std::size_t> by_height(c.atoms.size());
    for (std::size_t a = 0; a < by_height.size(); ++a) by_height[a] = a;
    std::sort(by_height.begin(), by_height.end(),
              [&](auto a, auto b) { return c.atoms[a].second > c.atoms[b].second; });
    for (int p = 1; p <= np; ++p) {
      const Vec3f found{peaks(1, p), peaks(2, p), peaks(3, p)};
      for (float f : found) {
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
      }
      const Vec3f want = c.atoms[by_height[std::size_t(p - 1)]].first;
      float best = 9;
      for (const Op& op : ops) {
        const Vec3f y = op.apply(want);
        float worst_axis = 0;
        for (int a = 0; a < 3; ++a)
          worst_axis = std::max(worst_axis,
                                std::fabs(wrap_half(found[std::size_t(a)] - y[std::size_t(a)])) * float(
                                    c.n[std::size_t(a)]));
        best = std::min(best, worst_axis);
      }
      EXPECT_LT(best, 0.25f) << "peak " << p << " in grid steps";
    }
  }
}

// Two neighbours of equal working value (10 and 9.996 both give 1000): the tie rule decides
// which one is a candidate, told apart by the value stored in row 4.
TEST(PeakSearch, TieRule) {
  struct Case {
    std::array<int, 3> b;
    int found;
    float first;
  } cases[] = {
      {{4, 3, 3}, 1, 10.0f},    // after in scan order: the first point wins
      {{3, 3, 4}, 1, 10.0f},    // (i, j, k + 1) equal: still a candidate
      {{3, 3, 2}, 1, 9.996f},   // (i, j, k - 1) equal: not a candidate, the neighbour is
      {{2, 3, 3}, 1, 9.996f},   // (i - 1, j, k) equal
      {{2, 4, 3}, 1, 10.0f},    // (i - 1, j + 1, k) comes after in scan order as well
      {{4, 2, 3}, 1, 9.996f},   // (i + 1, j - 1, k) comes before: the neighbour is the candidate
      {{4, 4, 4}, 2, 10.0f},    // corner neighbours are not compared: both are peaks
  };
  for (const auto& c : cases) {
    fio::Array<float, 3> rho;
    rho.allocate_extents({6, 6, 6});
    rho(3, 3, 3) = 10.0f;
    rho(c.b[0], c.b[1], c.b[2]) = 9.996f;
    auto peaks = peak_array(5);
    int32_t np = 5;
    Search_Rho_Peaks(rho, group_of("P 1"), cell_of({10, 10, 10}, {90, 90, 90}), np, peaks);
    EXPECT_EQ(np, c.found) << c.b[0] << c.b[1] << c.b[2];
    EXPECT_EQ(peaks(4, 1), c.first) << c.b[0] << c.b[1] << c.b[2];
  }
}

TEST(PeakSearch, AbsoluteValuesFlatGridsAndErrors) {
  fio::Array<float, 3> rho;
  rho.allocate_extents({6, 6, 6});
  rho(2, 2, 2) = 4.0f;
  rho(5, 5, 5) = -5.0f;
  auto peaks = peak_array(4);
  int32_t np = 4;
  const auto p1 = group_of("P 1");
  const auto cell = cell_of({10, 10, 10}, {90, 90, 90});
  Search_Rho_Peaks(rho, p1, cell, np, peaks, true);
  ASSERT_EQ(np, 2);
  EXPECT_EQ(peaks(4, 1), -5.0f);
  EXPECT_EQ(peaks(4, 2), 4.0f);
  np = 4;
  Search_Rho_Peaks(rho, p1, cell, np, peaks);
  EXPECT_EQ(np, 1);
  EXPECT_EQ(peaks(4, 1), 4.0f);
  for (float c : {0.0f, 3.0f}) {
    rho.fill(c);
    np = 4;
    Search_Rho_Peaks(rho, p1, cell, np, peaks);
    EXPECT_EQ(np, 0);
    EXPECT_FALSE(err_maps.failed);
  }
  np = 5;  // more than the array's columns
  Search_Rho_Peaks(rho, p1, cell, np, peaks);
  EXPECT_TRUE(err_maps.failed);
  EXPECT_EQ(np, 0);
}

TEST(PeakList, DuplicatesByMinimumImageDistance) {
  const auto p1 = group_of("P 1");
  const auto cell = cell_of({10, 10, 10}, {90, 90, 90});
  auto peaks = peak_array(5);
  int32_t count = 0;
  Add_Rho_Peak({0.5f, 0.5f, 0.5f, 7.0f}, p1, cell, count, peaks);
  Add_Rho_Peak({0.52f, 0.5f, 0.5f, 6.0f}, p1, cell, count, peaks);  // 0.2 A away
  EXPECT_EQ(count, 1);
  Add_Rho_Peak({0.53f, 0.5f, 0.5f, 6.0f}, p1, cell, count, peaks);  // 0.3 A away
  EXPECT_EQ(count, 2);
  Add_Rho_Peak({0.999f, 0.2f, 0.2f, 5.0f}, p1, cell, count, peaks);
  Add_Rho_Peak({0.001f, 0.2f, 0.2f, 5.0f}, p1, cell, count, peaks);  // across the cell face
  EXPECT_EQ(count, 3);
  // A point is stored in the asymmetric unit of its group.
  const auto p21c = group_of("P 1 21/c 1");
  count = 0;
  Add_Rho_Peak({0.3f, 0.9f, 0.4f, 1.0f}, p21c, cell, count, peaks);
  ASSERT_EQ(count, 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_GE(peaks(c + 1, 1), p21c.asym_unit[0][std::size_t(c)]);
    EXPECT_LE(peaks(c + 1, 1), p21c.asym_unit[1][std::size_t(c)] + 1e-5f);
  }
}
