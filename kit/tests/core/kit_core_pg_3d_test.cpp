// 3-D line plots and surfaces: the projection against NumPy's rotation matrices, the
// viewing-angle rules, the option codes, the back-to-front order of surface quads (with a
// pinned dump) and the pictures replayed through the file writers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kit/core/graphics.h"
#include "kit/core/pg_3d.h"
#include "kit/tests/core/render_check.h"
#include "kit/tests/golden.h"

namespace {

using namespace kit;

using kit::test::expect_golden;
using kit::test::read_file;

// Each "proj" row is checked against the box set by the latest "range" row, so a range has to come
// before the rows that use it. A row gives rotation, elevation and a data point, then the expected
// screen x, screen y and depth.
TEST(Pg3d, ProjectionMatchesNumpy) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/pg_3d_reference.txt");
  std::string line, tag;
  pg::Range3 r;
  std::size_t n = 0;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    ss >> tag;
    if (tag == "range") ss >> r.x1 >> r.x2 >> r.y1 >> r.y2 >> r.z1 >> r.z2;
    if (tag != "proj") continue;
    double rot, elev, x, y, z, sx, sy, depth;
    ss >> rot >> elev >> x >> y >> z >> sx >> sy >> depth;
    pg::Projection p(r, rot, elev);
    auto v = p.view(x, y, z);
    EXPECT_NEAR(v.x, sx, 1e-12) << line;
    EXPECT_NEAR(v.y, sy, 1e-12) << line;
    EXPECT_NEAR(v.depth, depth, 1e-12) << line;
    ++n;
  }
  // The count also catches a reference file that did not open: the loop would then not run at all
  // and n would stay 0.
  EXPECT_EQ(n, 30u);
  // A zero range maps to the box's middle instead of dividing by zero.
  pg::Projection flat({0, 1, 0, 1, 5, 5}, 0, 22);
  EXPECT_TRUE(std::isfinite(flat.view(0.5, 0.5, 5).y));
}

TEST(Pg3d, ViewingAnglesAndOptionCodes) {
  struct Case {
    double in, rotation, elevation;
  };
  // Rotation keeps 0 up to but not including 360 and adds a turn to -30 to give 330, yet 400
  // becomes 0, not 40. Elevation is clamped to 0..45, so 50 gives 45 and -30 gives 0.
  for (Case c : {Case{0, 0, 0}, Case{22, 22, 22}, Case{360, 0, 45}, Case{-360, 0, 0}, Case{-30, 330, 0},
                 Case{400, 0, 45}, Case{359.5, 359.5, 45}, Case{45, 45, 45}, Case{50, 50, 45}}) {
    EXPECT_EQ(pg::normalise_rotation(c.in), c.rotation) << c.in;
    EXPECT_EQ(pg::clamp_elevation(c.in), c.elevation) << c.in;
  }
  // The three arrays are indexed by type - 1. Types 3 and 4 share a shading and differ only in the
  // lattice, as do types 1 and 5.
  const int32_t codes[] = {2065, 513, 33, 17, 5};
  const pg::Shading shading[] = {pg::Shading::Smooth, pg::Shading::Uniform, pg::Shading::Graduated,
                                 pg::Shading::Graduated, pg::Shading::Smooth};
  const bool lattice[] = {true, true, true, false, false};
  for (int t = 1; t <= 5; ++t) {
    auto o = pg::surface_option(t);
    ASSERT_TRUE(o);
    EXPECT_EQ(static_cast<int32_t>(*o), codes[t - 1]);
    EXPECT_EQ(pg::surface_variant(*o).shading, shading[t - 1]);
    EXPECT_EQ(pg::surface_variant(*o).lattice, lattice[t - 1]);
  }
  EXPECT_FALSE(pg::surface_option(0));
  EXPECT_FALSE(pg::surface_option(6));
}

// Heights are stored row by row with x running fastest, the order grid.at(i, j) relies on. Rows
// lie 2 apart in y, so bump(4, 4) spans x 0..3 and y 0..6, with its peak at x = 1, y = 3.
pg::Grid bump(std::size_t nx, std::size_t ny) {
  pg::Grid g;
  for (std::size_t i = 0; i < nx; ++i) g.x.push_back(static_cast<double>(i));
  for (std::size_t j = 0; j < ny; ++j) g.y.push_back(static_cast<double>(j) * 2);
  for (std::size_t j = 0; j < ny; ++j)
    for (std::size_t i = 0; i < nx; ++i) g.z.push_back(std::exp(-0.3 * ((i - 1.0) * (i - 1.0) + (j - 1.5) * (j - 1.5))));
  return g;
}

TEST(Pg3d, SurfaceQuadsGoBackToFront) {
  pg::Grid grid = bump(4, 4);
  pg::Range3 r{0, 3, 0, 6, 0, 1};
  for (double rot : {0.0, 30.0, 135.0, 250.0}) {
    pg::Projection p(r, rot, 22);
    auto order = pg::surface_order(grid, p);
    ASSERT_EQ(order.size(), 9u);
    // Larger than any depth here, so the first quad passes.
    double last = 1e9;
    for (std::size_t cell : order) {
      // Four points a side make three cells a side, numbered along x first: cell 5 is i = 2, j =
      // 1.
      std::size_t i = cell % 3, j = cell / 3;
      double z = (grid.at(i, j) + grid.at(i + 1, j) + grid.at(i + 1, j + 1) + grid.at(i, j + 1)) / 4;
      // Depth is taken at the quad's centre, with the mean of its corner heights; for cell 5 that
      // is x = 2.5, y = 3.
      double d = p.view(i + 0.5, 2 * j + 1.0, z).depth;
      // Equal depths may come in either order; the tolerance absorbs rounding.
      EXPECT_LE(d, last + 1e-12) << rot;
      last = d;
    }
  }
  // The drawing: box, then a fill and a lattice outline per quad, farthest first.
  gfx::Graphics g;
  g.select(gfx::TargetKind::Bitmap, 1, 400, 300);
  pg::Plot plot(g);
  plot.area(0.1, 0.1, 0.9, 0.9);
  pg::Projection p(r, 30, 22);
  pg::frame_3d(plot, p, 0);
  pg::SurfaceStyle st;
  st.variant = pg::surface_variant(pg::SurfaceOption::GraduatedLattice);
  st.lattice_colour = 0x808080;
  pg::surface(plot, p, grid, st);
  const auto& cmds = g.current().list.commands;
  // The frame gives 12 commands and the nine quads two each. The loop below steps in pairs from
  // 12, so the count must hold first.
  ASSERT_EQ(cmds.size(), 12u + 18u);
  for (std::size_t k = 12; k < cmds.size(); k += 2) {
    EXPECT_EQ(cmds[k].fill, gfx::FillKind::Solid);
    EXPECT_EQ(cmds[k + 1].style.colour, 0x808080);
  }
  expect_golden("pg_surface.dump", g.current().list.dump());

  // Bands: each quad takes the colour of the band its mean height falls in.
  gfx::Graphics gb;
  gb.select(gfx::TargetKind::Bitmap, 1, 400, 300);
  pg::Plot banded(gb);
  banded.area(0.1, 0.1, 0.9, 0.9);
  pg::frame_3d(banded, p, 0);
  st.variant = {pg::Shading::Graduated, false};
  st.bands = {0x0000FF, 0x00FFFF, 0x00FF00};
  pg::surface(banded, p, grid, st);
  const auto order = pg::surface_order(grid, p);
  const auto& bc = gb.current().list.commands;
  ASSERT_EQ(bc.size(), 12u + 9u);
  // Without a lattice a quad is a single command, so command 12 + k belongs to order[k].
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k] % 3, j = order[k] / 3;
    const double z = (grid.at(i, j) + grid.at(i + 1, j) + grid.at(i + 1, j + 1) + grid.at(i, j + 1)) / 4;
    // A mean height of 0.5 gives floor(1.5) = 1, the second colour; the minimum keeps a height of
    // exactly 1 in the last band.
    const std::size_t band = std::min<std::size_t>(2, std::size_t(std::floor(z * 3)));  // z range 0..1
    EXPECT_EQ(bc[12 + k].style.colour, st.bands[band]) << k;
  }
}

TEST(Pg3d, LinePlotCurvesAtTheirSeries) {
  gfx::Graphics g;
  g.select(gfx::TargetKind::Bitmap, 1, 800, 600);
  pg::Plot plot(g);
  plot.area(0.1, 0.1, 0.9, 0.9);
  std::vector<pg::Curve3> curves;
  // The peaks stand at x = 35 and grow from 100 to 180 with the series, inside the z range of
  // 0..200.
  for (int k = 0; k < 5; ++k) {
    pg::Curve3 c;
    c.s = k;
    for (int i = 0; i < 50; ++i) {
      c.x.push_back(10 + i);
      c.z.push_back(100 * std::exp(-0.01 * (i - 25) * (i - 25)) * (1 + 0.2 * k));
    }
    curves.push_back(c);
  }
  pg::Range3 r{10, 59, 0, 4, 0, 200};
  pg::Projection p(r, 0, 22);
  pg::frame_3d(plot, p, 0);
  // Counted after the frame, so that only the curves' own commands are checked.
  std::size_t before = g.current().list.commands.size();
  pg::lines_3d(plot, p, curves, {0x0000FF, 0x00FF00});
  const auto& cmds = g.current().list.commands;
  ASSERT_EQ(cmds.size() - before, 5u);
  // At rotation 0 the curves of later series stand higher on the screen (further back).
  double prev = -1;
  for (std::size_t k = 0; k < 5; ++k) {
    const auto& c = cmds[before + k];
    EXPECT_EQ(c.pts.size(), 50u);
    // With more curves than colours, the last colour is kept for the rest instead of starting
    // over.
    EXPECT_EQ(c.style.colour, k == 0 ? 0x0000FF : 0x00FF00);
    // The first points suit this comparison: there the curves are below 0.4 of 200, so the rise
    // comes from the series position.
    EXPECT_GT(c.pts[0].y, prev);
    prev = c.pts[0].y;
  }
  pg::Axes3 axes;
  axes.x_title = "2Theta";
  axes.y_title = "Patterns";
  axes.z_title = "Intensity (arb. units)";
  pg::axes_3d(plot, p, axes);
  kit::test::expect_renders("pg_lines3d", g.current().list);
}

TEST(Pg3d, SurfacesRenderThroughTheWriters) {
  pg::Grid grid = bump(40, 20);
  // One type for each kind of shading; 1 and 2 have a lattice, 4 has none.
  for (int type : {1, 2, 4}) {
    gfx::Graphics g;
    g.select(gfx::TargetKind::Bitmap, 1, 800, 600);
    g.clear(0xFFFFFF);
    pg::Plot plot(g);
    plot.area(0.1, 0.1, 0.9, 0.9);
    // The ranges match the extent of bump(40, 20): 39 steps of 1 in x and 19 steps of 2 in y.
    pg::Projection p({0, 39, 0, 38, 0, 1}, 30, 22);
    pg::frame_3d(plot, p, 0);
    pg::SurfaceStyle st;
    st.variant = pg::surface_variant(*pg::surface_option(type));
    pg::surface(plot, p, grid, st);
    pg::axes_3d(plot, p, {});
    kit::test::expect_renders("pg_surface_" + std::to_string(type), g.current().list);
  }
}

}  // namespace
