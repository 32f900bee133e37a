// Contour maps: marching-squares lines against matplotlib's segments, band polygons
// against NumPy's areas of the same piecewise-linear surface, band colours and the key,
// saddles, flat and missing data, and the maps replayed through the file writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "kit/core/graphics.h"
#include "kit/core/pg_contour.h"
#include "kit/tests/core/render_check.h"

namespace {

using namespace kit;
using gfx::Pt;

struct Reference {
  pg::Grid grid;
  std::vector<double> levels, thresholds, band_areas;
  std::map<int, std::vector<std::array<double, 4>>> segs;
};

Reference load_reference() {
  Reference r;
  std::ifstream in(std::string(KV_TEST_DATA) + "/pg_contour_reference.txt");
  std::string line;
  std::size_t nx = 0, ny = 0;
  auto values = [](std::istringstream& ss) {
    std::vector<double> v;
    double d;
    while (ss >> d) v.push_back(d);
    return v;
  };
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string tag;
    ss >> tag;
    if (tag == "grid") ss >> nx >> ny;
    else if (tag == "x") r.grid.x = values(ss);
    else if (tag == "y") r.grid.y = values(ss);
    else if (tag == "z") {
      // Stored row by row (y outer); the grid is column-major with x fastest: the same order.
      r.grid.z = values(ss);
    } else if (tag == "levels" || tag == "thresholds") {
      std::size_t n;
      ss >> n;
      (tag == "levels" ? r.levels : r.thresholds) = values(ss);
    } else if (tag == "seg") {
      int k;
      std::array<double, 4> s;
      ss >> k >> s[0] >> s[1] >> s[2] >> s[3];
      r.segs[k].push_back(s);
    } else if (tag == "band") {
      int k;
      double a;
      ss >> k >> a;
      r.band_areas.push_back(a);
    }
  }
  EXPECT_EQ(r.grid.x.size(), nx);
  EXPECT_EQ(r.grid.y.size(), ny);
  return r;
}

TEST(PgContour, LinesMatchMatplotlibSegments) {
  Reference ref = load_reference();
  ASSERT_EQ(ref.levels.size(), 9u);
  const double spacing = std::min(ref.grid.x[1] - ref.grid.x[0], ref.grid.y[1] - ref.grid.y[0]);
  const double tol = 1e-6 * spacing;
  std::size_t total = 0;
  for (std::size_t k = 0; k < ref.levels.size(); ++k) {
    std::vector<std::array<double, 4>> mine;
    for (const auto& line : pg::contour_lines(ref.grid, ref.levels[k]))
      for (std::size_t i = 0; i + 1 < line.size(); ++i)
        mine.push_back({line[i].x, line[i].y, line[i + 1].x, line[i + 1].y});
    auto& theirs = ref.segs[static_cast<int>(k)];
    ASSERT_EQ(mine.size(), theirs.size()) << "level " << ref.levels[k];
    std::vector<char> taken(theirs.size(), 0);
    for (const auto& s : mine) {
      bool found = false;
      for (std::size_t t = 0; t < theirs.size() && !found; ++t) {
        if (taken[t]) continue;
        const auto& o = theirs[t];
        bool same = std::hypot(s[0] - o[0], s[1] - o[1]) < tol && std::hypot(s[2] - o[2], s[3] - o[3]) < tol;
        bool flipped = std::hypot(s[0] - o[2], s[1] - o[3]) < tol && std::hypot(s[2] - o[0], s[3] - o[1]) < tol;
        if (same || flipped) {
          taken[t] = 1;
          found = true;
        }
      }
      ASSERT_TRUE(found) << "level " << ref.levels[k] << " segment " << s[0] << "," << s[1] << " - " << s[2] << ","
                         << s[3];
    }
    total += mine.size();
  }
  EXPECT_GT(total, 500u);
}

TEST(PgContour, BandAreasMatchNumpyAndBandsTakeTheirColours) {
  Reference ref = load_reference();
  auto bands = pg::filled_bands(ref.grid, ref.thresholds);
  ASSERT_EQ(bands.size(), ref.band_areas.size());
  for (std::size_t b = 0; b < bands.size(); ++b) {
    double area = 0;
    for (const auto& p : bands[b]) area += std::fabs(pg::polygon_area(p));
    EXPECT_NEAR(area, ref.band_areas[b], 1e-9 * 27) << "band " << b;
  }

  // Custom bands through the map: band i drawn in level colour i, then the key above.
  gfx::Graphics g;
  pg::Plot plot(g);
  plot.area(0.15, 0.15, 0.85, 0.8);
  plot.units(ref.grid.x.front(), ref.grid.y.front(), ref.grid.x.back(), ref.grid.y.back());
  pg::ContourMap m;
  m.graph_type = 5;
  m.granularity = 8;
  for (int k = 0; k < 8; ++k) m.level_colours.push_back(0x010203 * (k + 1));
  pg::ContourResult r = pg::draw_contour_map(plot, ref.grid, m);
  ASSERT_EQ(r.levels.size(), 9u);
  EXPECT_EQ(r.levels, ref.thresholds);
  // Each band is one command holding its polygons in order (the plot's units are the
  // grid's, on the plot area).
  const auto& cmds = g.current().list.commands;
  ASSERT_GE(cmds.size(), bands.size());
  const gfx::Box box = plot.plot_box();
  for (std::size_t b = 0; b < bands.size(); ++b) {
    ASSERT_EQ(cmds[b].kind, gfx::CmdKind::Polygon);
    ASSERT_EQ(cmds[b].style.colour, m.level_colours[b]) << "band " << b;
    std::vector<std::vector<gfx::Pt>> drawn;
    gfx::for_each_polygon(cmds[b], [&](const gfx::Pt* pts, std::size_t n) { drawn.emplace_back(pts, pts + n); });
    ASSERT_EQ(drawn.size(), bands[b].size()) << "band " << b;
    for (std::size_t p = 0; p < drawn.size(); ++p) {
      ASSERT_EQ(drawn[p].size(), bands[b][p].size()) << "band " << b << " polygon " << p;
      const gfx::Pt& q = bands[b][p][0];
      const double x = box.x1 + (q.x - ref.grid.x.front()) / (ref.grid.x.back() - ref.grid.x.front()) * (box.x2 - box.x1);
      EXPECT_NEAR(drawn[p][0].x, x, 1e-12) << "band " << b << " polygon " << p;
    }
  }
  // The key: eight boxes in the band colours above the plot, with their texts.
  std::vector<std::string> texts;
  for (std::size_t i = bands.size(); i < cmds.size(); ++i) {
    if (cmds[i].kind == gfx::CmdKind::Text) texts.push_back(cmds[i].text);
    else {
      EXPECT_EQ(cmds[i].style.colour, m.level_colours[texts.size()]);
      EXPECT_GT(cmds[i].pts[0].y, plot.plot_box().y2);
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"1 Min", "2", "3", "4", "5", "6", "7", "8 Max"}));
  ASSERT_EQ(r.key.size(), 8u);
  EXPECT_EQ(r.key.front().text, "1 Min   ");
  EXPECT_EQ(r.key.back().text, "8 Max   ");
}

// A large grid is cut in blocks of rows at once: its bands are those of its rows cut
// block by block and joined in row order (each block small enough to be cut in one pass),
// the missing corners and the rectangles of one-band runs included.
TEST(PgContour, LargeGridsGiveTheBandsOfTheirRowsInOrder) {
  pg::Grid g;
  const std::size_t nx = 701, ny = 121;
  for (std::size_t i = 0; i < nx; ++i) g.x.push_back(0.1 * double(i));
  for (std::size_t j = 0; j < ny; ++j) g.y.push_back(double(j) * double(j) / 50);
  for (std::size_t j = 0; j < ny; ++j)
    for (std::size_t i = 0; i < nx; ++i)
      g.z.push_back((i * 7 + j * 3) % 97 == 0 ? -1 : std::sin(double(i) / 13) * std::cos(double(j) / 7) * 10 + double(i % 50) / 10);
  g.missing = -1;
  const std::vector<double> t = {-9, -6, -3, -1, 0, 1, 2, 5, 8, 14};
  const pg::BandPolygons whole = pg::band_polygons(g, t);
  pg::BandPolygons joined;
  joined.pts.resize(t.size() - 1);
  joined.ends.resize(t.size() - 1);
  for (std::size_t j0 = 0; j0 + 1 < ny; j0 += 40) {
    const std::size_t j1 = std::min(ny - 1, j0 + 40);  // rows j0 .. j1 of nodes
    pg::Grid rows;
    rows.x = g.x;
    rows.y.assign(g.y.begin() + std::ptrdiff_t(j0), g.y.begin() + std::ptrdiff_t(j1 + 1));
    rows.z.assign(g.z.begin() + std::ptrdiff_t(j0 * nx), g.z.begin() + std::ptrdiff_t((j1 + 1) * nx));
    rows.missing = g.missing;
    const pg::BandPolygons part = pg::band_polygons(rows, t);
    for (std::size_t b = 0; b < part.pts.size(); ++b) {
      const std::size_t offset = joined.pts[b].size();
      joined.pts[b].insert(joined.pts[b].end(), part.pts[b].begin(), part.pts[b].end());
      for (std::size_t e : part.ends[b]) joined.ends[b].push_back(offset + e);
    }
  }
  std::size_t polygons = 0;
  for (std::size_t b = 0; b < whole.pts.size(); ++b) {
    EXPECT_TRUE(whole.pts[b] == joined.pts[b]) << "band " << b;
    EXPECT_EQ(whole.ends[b], joined.ends[b]) << "band " << b;
    polygons += whole.ends[b].size();
  }
  EXPECT_GT(polygons, 50000u);
}

TEST(PgContour, ScatteredPointsAreGriddedByInverseSquareDistanceWithinTheRadii) {
  // Points at (0,0)=1, (1,0)=3, (3,3)=5 on a 4 x 4 grid over 0..3 with radii 1.2.
  const pg::Grid g = pg::grid_scattered({0, 1, 3}, {0, 0, 3}, {1, 3, 5}, 0, 3, 4, 0, 3, 4, 1.2, 1.2, -100000);
  ASSERT_EQ(g.z.size(), 16u);
  EXPECT_EQ(g.at(0, 0), 1);  // on a point: its value
  EXPECT_EQ(g.at(1, 0), 3);
  EXPECT_EQ(g.at(3, 3), 5);
  // (0,1): (0,0) at distance 1 (weight 1) and (1,0) at sqrt 2 (weight 1/2).
  EXPECT_NEAR(g.at(0, 1), (1 * 1.0 + 3 * 0.5) / 1.5, 1e-12);
  // (2,0): (1,0) at 1 only; (3,3) is beyond the y radius.
  EXPECT_EQ(g.at(2, 0), 3);
  EXPECT_EQ(g.at(0, 3), -100000);  // nothing near: the missing-value marker
  EXPECT_TRUE(g.is_missing(g.at(0, 3)));
  EXPECT_EQ(g.x, (std::vector<double>{0, 1, 2, 3}));
  // No points: every node missing.
  const pg::Grid e = pg::grid_scattered({}, {}, {}, 0, 1, 2, 0, 1, 2, 1, 1, -1);
  EXPECT_EQ(e.z, (std::vector<double>(4, -1)));
}

TEST(PgContour, KeyLabelsAndCountLimits) {
  EXPECT_EQ(pg::band_key_labels(4), (std::vector<std::string>{"1 Min   ", "2       ", "3       ", "4 Max   "}));
  EXPECT_EQ(pg::band_key_labels(20).back(), "20 Max  ");
  struct Case {
    int32_t in, granularity, levels;
  };
  for (Case c : {Case{0, 4, 3}, Case{3, 4, 3}, Case{4, 4, 4}, Case{7, 4, 7}, Case{8, 8, 8}, Case{15, 12, 15},
                 Case{23, 20, 23}, Case{60, 20, 50}}) {
    EXPECT_EQ(pg::clamp_granularity(c.in), c.granularity) << c.in;
    EXPECT_EQ(pg::clamp_contour_levels(c.in), c.levels) << c.in;
  }
  EXPECT_EQ(pg::mix_colour(0x0000FF, 0xFF0000, 0.5), 0x800080);
}

TEST(PgContour, SaddleCellsFollowTheMeanAndPeaksClose) {
  // a (0,0) and c (1,1) high, b and d low: the mean 0.5 decides which pairs join.
  pg::Grid g{{0, 1}, {0, 1}, {1, 0, 0, 1}, std::nullopt};
  g.z = {1, 0, 0, 1};  // (0,0)=1 (1,0)=0 (0,1)=0 (1,1)=1
  auto low = pg::contour_lines(g, 0.4);  // centre above: b and d cut off
  ASSERT_EQ(low.size(), 2u);
  for (const auto& l : low) {
    double mx = (l[0].x + l[1].x) / 2, my = (l[0].y + l[1].y) / 2;
    EXPECT_GT(std::fabs(mx - my), 0.5);  // lines near the low corners (1,0) and (0,1)
  }
  auto high = pg::contour_lines(g, 0.6);  // centre below: a and c cut off
  ASSERT_EQ(high.size(), 2u);
  for (const auto& l : high) {
    double mx = (l[0].x + l[1].x) / 2, my = (l[0].y + l[1].y) / 2;
    EXPECT_LT(std::fabs(mx - my), 1e-12);
  }
  // A peak in the middle of a 3 x 3 grid: one closed line of four segments.
  pg::Grid peak{{0, 1, 2}, {0, 1, 2}, {0, 0, 0, 0, 1, 0, 0, 0, 0}, std::nullopt};
  auto ring = pg::contour_lines(peak, 0.5);
  ASSERT_EQ(ring.size(), 1u);
  ASSERT_EQ(ring[0].size(), 5u);
  EXPECT_EQ(ring[0].front(), ring[0].back());
  EXPECT_NEAR(std::fabs(pg::polygon_area(ring[0])), 0.5, 1e-12);
}

TEST(PgContour, FlatAndMissingDataAndBadGrids) {
  // All values equal: one band in colour 1 and no lines, nothing divided by zero.
  pg::Grid flat{{0, 1, 2}, {0, 1}, std::vector<double>(6, 3.0), std::nullopt};
  for (int type : {1, 2, 3, 4, 5}) {
    gfx::Graphics g;
    pg::Plot plot(g);
    plot.units(0, 0, 2, 1);
    pg::ContourMap m;
    m.graph_type = type;
    m.level_colours = {0x111111, 0x222222, 0x333333, 0x444444};
    pg::draw_contour_map(plot, flat, m);
    std::string d = g.current().list.dump();
    EXPECT_EQ(d.find("nan"), std::string::npos) << type;
    EXPECT_EQ(d.find("Polyline"), std::string::npos) << type;
    std::size_t polygons = 0;
    for (const auto& c : g.current().list.commands)
      if (c.kind == gfx::CmdKind::Polygon && c.pts.size() == 4 && c.pts[0].y < plot.plot_box().y2) {
        ++polygons;
        EXPECT_EQ(c.style.colour, type == 5 ? 0x111111 : m.min_colour);
      }
    EXPECT_EQ(polygons, type <= 2 ? 0u : 1u) << type;
  }

  // A missing value: the four cells around it are neither contoured nor filled.
  pg::Grid g;
  for (int i = 0; i < 5; ++i) g.x.push_back(i);
  for (int j = 0; j < 5; ++j) g.y.push_back(j);
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) g.z.push_back(i + j);
  g.z[2 + 2 * 5] = -999;
  g.missing = -999.0;
  for (const auto& line : pg::contour_lines(g, 3.5))
    for (const Pt& p : line) EXPECT_FALSE(p.x > 1 && p.x < 3 && p.y > 1 && p.y < 3) << p.x << "," << p.y;
  double area = 0;
  for (const auto& band : pg::filled_bands(g, {0, 4, 8}))
    for (const auto& p : band) area += std::fabs(pg::polygon_area(p));
  EXPECT_NEAR(area, 16 - 4, 1e-12);
  EXPECT_EQ(pg::z_range(g), (std::pair<double, double>{0, 8}));

  pg::Grid bad{{0, 1}, {0, 1}, {1, 2, 3}, std::nullopt};
  EXPECT_THROW(pg::contour_lines(bad, 1.5), std::invalid_argument);
  bad.z.push_back(4);
  bad.x = {1, 0};
  EXPECT_THROW(pg::filled_bands(bad, {0, 5}), std::invalid_argument);
  bad.x = {0, 1};
  EXPECT_THROW(pg::filled_bands(bad, {5}), std::invalid_argument);
  EXPECT_THROW(pg::filled_bands(bad, {5, 1}), std::invalid_argument);
}

TEST(PgContour, MapsRenderThroughTheWriters) {
  Reference ref = load_reference();
  for (int type : {2, 4, 5}) {
    gfx::Graphics g;
    g.select(gfx::TargetKind::Bitmap, 1, 800, 600);
    g.clear(0xFFFFFF);
    pg::Plot plot(g);
    plot.area(0.15, 0.15, 0.85, 0.8);
    plot.units(ref.grid.x.front(), ref.grid.y.front(), ref.grid.x.back(), ref.grid.y.back());
    pg::ContourMap m;
    m.graph_type = type;
    for (int k = 0; k < 8; ++k) m.level_colours.push_back(pg::mix_colour(0xFF0000, 0x00FFFF, k / 7.0));
    pg::draw_contour_map(plot, ref.grid, m);
    plot.border(0);
    plot.x_axis(ref.grid.y.front(), "TN", 0);
    plot.y_axis(ref.grid.x.front(), "TN", 0);
    kit::test::expect_renders("pg_contour_" + std::to_string(type), g.current().list);
  }
}

}  // namespace
