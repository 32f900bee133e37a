// Density grids: statistics against NumPy (float64), the interpolators, extended grids and
// sections against SciPy's RegularGridInterpolator on the periodic grid, and their edge rules.
#include <gtest/gtest.h>

#include <cmath>

#include "murvlib/murv_density_maps.h"
#include "murvlib/tests/density_maps_test_support.h"

using namespace murv;
using maps_test::grid;

namespace {

// The 128^3 map of mean 1000 and spread 1 drawn as the fixture script describes.
fio::Array<float, 3> lcg_map(int n) {
  fio::Array<float, 3> g;
  g.allocate_extents({n, n, n});
  // The map is reproduced, not stored, so seed, constants and the order of flat() must match the
  // fixture script. The unsigned product wraps modulo 2^32, which the generator relies on.
  uint32_t s = 20261227u;
  for (float& v : g.flat()) {
    s = s * 1664525u + 1013904223u;
    // Dropping eight bits leaves a 24-bit integer, which a float holds exactly, so u lies in [0,
    // 1) without rounding.
    const float u = float(s >> 8) / 16777216.0f;
    // A uniform distribution of width w has standard deviation w / sqrt(12), so this width gives
    // about 1.
    v = 1000.0f + (u - 0.5f) * 3.4641016f;
  }
  return g;
}

// ref holds maximum, minimum, mean and standard deviation, in that order.
void expect_stats(const fio::Array<float, 3>& g, const std::vector<double>& ref) {
  float mx = 0, mn = 0, ave = 0, sd = 0;
  Calc_Rho_Statistics(g, mx, mn, ave, sd);
  EXPECT_FALSE(err_maps.failed);
  // The extremes are grid values picked unchanged, so they must match exactly; only the mean and
  // deviation get a tolerance.
  EXPECT_EQ(double(mx), ref[0]);
  EXPECT_EQ(double(mn), ref[1]);
  EXPECT_NEAR(ave, ref[2], 1e-6 * std::fabs(ref[2]));
  // A variance of 1e-4 or less is expected to be reported as zero. A deviation of 0.005 (variance
  // 2.5e-5) becomes 0, while 0.02 (4e-4) is kept.
  const double sd_ref = ref[3] * ref[3] > 1e-4 ? ref[3] : 0.0;
  EXPECT_NEAR(sd, sd_ref, 1e-6 * sd_ref + 1e-12);
}

}  // namespace

TEST(DensityStatistics, AgreeWithNumpy) {
  int seen = 0;
  for (const auto& g : maps_test::groups_named("stats")) {
    SCOPED_TRACE(g.head[1]);
    ++seen;
    const int na = std::stoi(g.head[2]), nb = std::stoi(g.head[3]), nc = std::stoi(g.head[4]);
    // This group gives only its results; its grid is generated by lcg_map.
    if (g.head[1] == "lcg128")
      expect_stats(lcg_map(128), g.at("result"));
    else
      expect_stats(grid(na, nb, nc, g.at("grid")), g.at("result"));
  }
  // Without this count the test would pass when the fixture holds no such group, as the loop would
  // not run.
  EXPECT_EQ(seen, 4);
}

TEST(DensityStatistics, FlatAndEmptyGrids) {
  fio::Array<float, 3> flat;
  flat.allocate_extents({3, 2, 2});
  flat.fill(2.5f);
  // The deviation starts at -1 so that the expected 0 must have been written by the call.
  float mx = 0, mn = 0, ave = 0, sd = -1;
  Calc_Rho_Statistics(flat, mx, mn, ave, sd);
  EXPECT_EQ(mx, 2.5f);
  EXPECT_EQ(mn, 2.5f);
  EXPECT_EQ(ave, 2.5f);
  EXPECT_EQ(sd, 0.0f);
  fio::Array<float, 3> empty;
  empty.allocate_extents({3, 0, 2});
  // On a zero extent the call sets the error and returns with the outputs unchanged, so the 7 must
  // still be there.
  mx = mn = ave = sd = 7.0f;
  Calc_Rho_Statistics(empty, mx, mn, ave, sd);
  EXPECT_TRUE(err_maps.failed);
  EXPECT_EQ(err_maps.text(), "Some dimension on Rho is zero");
  EXPECT_EQ(mx, 7.0f);
  EXPECT_EQ(sd, 7.0f);
  Calc_Rho_Statistics(flat, mx, mn, ave, sd);  // a later call clears the flag
  EXPECT_FALSE(err_maps.failed);
}

TEST(DensityInterpolation, AgreesWithRegularGridInterpolator) {
  const auto bi = maps_test::groups_named("bilinear").at(0);
  const auto& c = bi.at("corners");  // c[u + 2 v] = f(u, v)
  for (std::size_t p = 0; p < bi.at("values").size(); ++p) {
    const float u = float(bi.at("points")[2 * p]), v = float(bi.at("points")[2 * p + 1]);
    // The function takes f00, f01, f10, f11, with v changing fastest, but the fixture stores u
    // fastest. Hence c[2], which is f(0,1), comes second.
    EXPECT_NEAR(Bilinear_Interp(u, v, float(c[0]), float(c[2]), float(c[1]), float(c[3])), bi.at("values")[p], 2e-6);
  }
  const auto tri = maps_test::groups_named("trilinear").at(0);
  auto f = [&](int a, int b, int cc) { return float(tri.at("corners")[std::size_t(a + 2 * b + 4 * cc)]); };
  for (std::size_t p = 0; p < tri.at("values").size(); ++p) {
    const auto& pt = tri.at("points");
    const float u = float(pt[3 * p]), v = float(pt[3 * p + 1]), w = float(pt[3 * p + 2]);
    // Here too the last coordinate changes fastest in the arguments, against the first in the
    // fixture; f() does the conversion.
    EXPECT_NEAR(Trilinear_Interp(u, v, w, f(0, 0, 0), f(0, 0, 1), f(0, 1, 0), f(0, 1, 1), f(1, 0, 0), f(1, 0, 1),
                                 f(1, 1, 0), f(1, 1, 1)),
                tri.at("values")[p], 4e-6);
  }
  // Only the corner (1,1) is non-zero and its weight at the centre is 0.5 * 0.5, so 4 gives 1. The
  // next line picks corner (0,0,1), the second argument, and the last one is 4 + 0.25 * (8 - 4).
  EXPECT_EQ(Bilinear_Interp(0.5f, 0.5f, 0, 0, 0, 4), 1.0f);
  EXPECT_EQ(Trilinear_Interp(0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8), 2.0f);
  EXPECT_EQ(Linear_Interp(0.25f, 4.0f, 8.0f), 5.0f);
}

TEST(ExtendedMaps, AgreeWithPeriodicInterpolation) {
  int seen = 0;
  for (const auto& g : maps_test::groups_named("extend")) {
    ++seen;
    const auto rho = grid(5, 4, 3, g.at("grid"));
    std::array<float, 6> lim{};
    for (int k = 0; k < 6; ++k) lim[std::size_t(k)] = float(g.at("limits")[std::size_t(k)]);
    fio::Array<float, 3> out;
    Extend_Rho_Map(rho, {5, 4, 3}, lim, out);
    // Extend_Rho_Map allocates its output itself. In both fixtures it has one point more per axis
    // than the 5 x 4 x 3 grid.
    ASSERT_EQ(out.size(), 6u * 5u * 4u);
    for (std::size_t e = 0; e < out.size(); ++e) EXPECT_NEAR(out.flat()[e], g.at("result")[e], 2e-5) << "element " << e;
  }
  EXPECT_EQ(seen, 2);
}

TEST(ExtendedMaps, UnitBoxCopiesPeriodically) {
  fio::Array<float, 3> rho;
  rho.allocate_extents({3, 2, 2});
  for (std::size_t e = 0; e < rho.size(); ++e) rho.flat()[e] = float(e);
  fio::Array<float, 3> out;
  // The limits are lower and upper bound for each axis in turn. A bound slightly over 1 must still
  // put the points on grid nodes, since the comparison below is exact; the closing point of each
  // axis repeats the first.
  Extend_Rho_Map(rho, {3, 2, 2}, {0, 1.000004f, 0, 1, 0, 1}, out);
  for (int k = 1; k <= 3; ++k)
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(out(i, j, k), rho(i == 4 ? 1 : i, j == 3 ? 1 : j, k == 3 ? 1 : k));
  // One zero among the grid dimensions is an error, even though the array itself is not empty.
  Extend_Rho_Map(rho, {3, 0, 2}, {0, 1, 0, 1, 0, 1}, out);
  EXPECT_TRUE(err_maps.failed);
}

TEST(PlaneSections, AgreeWithPeriodicInterpolation) {
  int seen = 0;
  for (const auto& g : maps_test::groups_named("section")) {
    ++seen;
    const int plane = std::stoi(g.head[1]), layer = std::stoi(g.head[2]);
    const std::array<int32_t, 2> npts = {std::stoi(g.head[3]), std::stoi(g.head[4])};
    const auto rho = grid(5, 4, 3, g.at("grid"));
    std::array<float, 4> win{};
    for (int k = 0; k < 4; ++k) win[std::size_t(k)] = float(g.at("window")[std::size_t(k)]);
    fio::Array<float, 2> sec;
    // Unlike the extended map, the section must be allocated by the caller before the call, at
    // least as large as npts.
    sec.allocate_extents({npts[0], npts[1]});
    Calc_Rho_Section(rho, {5, 4, 3}, plane, layer, win, npts, sec);
    EXPECT_FALSE(err_maps.failed);
    for (std::size_t e = 0; e < sec.size(); ++e)
      EXPECT_NEAR(sec.flat()[e], g.at("result")[e], 2e-5) << "plane " << plane << " element " << e;
  }
  EXPECT_EQ(seen, 3);
}

TEST(PlaneSections, LayersNodesAndErrors) {
  fio::Array<float, 3> rho;
  rho.allocate_extents({4, 3, 2});
  for (std::size_t e = 0; e < rho.size(); ++e) rho.flat()[e] = float(e * e % 7);
  fio::Array<float, 2> a, b;
  a.allocate_extents({5, 3});
  b.allocate_extents({5, 3});
  // The window is the lower corner followed by the upper corner: u from 0 to 1 and v from 0 to 1.
  const std::array<float, 4> win = {0, 0, 1, 1};
  // Layer nc + 1 and layer 0 are layer 1; 5 points over 0..1 hit the grid points, the last
  // row repeating the first.
  Calc_Rho_Section(rho, {4, 3, 2}, 1, 3, win, {5, 3}, a);
  Calc_Rho_Section(rho, {4, 3, 2}, 1, 0, win, {5, 3}, b);
  EXPECT_EQ(a.flat().size(), b.flat().size());
  for (std::size_t e = 0; e < a.size(); ++e) EXPECT_EQ(a.flat()[e], b.flat()[e]);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(a(i, 1), rho(i, 1, 1));
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(a(5, j), a(1, j));
  // A far window reduces by a true modulo: 3.25 is 0.25.
  fio::Array<float, 2> far, near;
  far.allocate_extents({2, 2});
  near.allocate_extents({2, 2});
  // The negative v tests the direction of rounding: -3.5 must become 0.5, where a remainder that
  // keeps the sign would give -0.5.
  Calc_Rho_Section(rho, {4, 3, 2}, 1, 1, {3.25f, -4.0f, 3.75f, -3.5f}, {2, 2}, far);
  Calc_Rho_Section(rho, {4, 3, 2}, 1, 1, {0.25f, 0.0f, 0.75f, 0.5f}, {2, 2}, near);
  for (std::size_t e = 0; e < far.size(); ++e) EXPECT_NEAR(far.flat()[e], near.flat()[e], 1e-5f);
  // The cases in turn: a plane below and above 1 to 3, a negative layer (0 is accepted above), a
  // single point along one axis, and 6 points where the section array has room for 5.
  struct Bad {
    int32_t plane, layer;
    std::array<int32_t, 2> npts;
  } bad[] = {{0, 1, {2, 2}}, {4, 1, {2, 2}}, {1, -1, {2, 2}}, {1, 1, {1, 2}}, {1, 1, {6, 3}}};
  for (const auto& c : bad) {
    Calc_Rho_Section(rho, {4, 3, 2}, c.plane, c.layer, win, c.npts, a);
    EXPECT_TRUE(err_maps.failed) << c.plane << " " << c.layer << " " << c.npts[0];
  }
}
