// Histograms, polar and pie charts, the y-title codes and number formats of the axes,
// each checked on its drawing list and replayed through the file writers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kit/core/graphics.h"
#include "kit/core/pg.h"
#include "kit/core/pg_charts.h"
#include "kit/tests/core/render_check.h"

namespace {

using namespace kit;

// Collects pointers into the list's own commands, in drawing order. They hold only while the list
// lives and stays unchanged, so the tests below finish drawing before they call this.
std::vector<const gfx::Command*> of_kind(const gfx::DrawList& list, gfx::CmdKind kind) {
  std::vector<const gfx::Command*> out;
  for (const auto& c : list.commands)
    if (c.kind == kind) out.push_back(&c);
  return out;
}

TEST(PgCharts, HistogramBarsStartAtZero) {
  // Two sets of 2 and 4 rows over 0..8: slots of 2, each set a bar of width 1.
  auto bars = pg::histogram_bars({{1, 2}, {3, 4, 5, 6}}, 0, 8);
  // The longest set fixes the slots: 8 / 4 rows = 2 wide. The bars come slot by slot, not set by
  // set: 0..1 is set one's value 1, 1..2 is set two's 3. Rows that the short set lacks give no
  // bar, hence 2 + 4 = 6. The last bar is set two's 6 at 7..8, with the other half of its slot
  // empty.
  ASSERT_EQ(bars.size(), 6u);
  EXPECT_EQ(bars[0].x1, 0);
  EXPECT_EQ(bars[0].x2, 1);
  EXPECT_EQ(bars[1].x1, 1);
  EXPECT_EQ(bars[1].y2, 3);
  EXPECT_EQ(bars.back().x1, 7);
  EXPECT_EQ(bars.back().y2, 6);
  for (const auto& b : bars) EXPECT_EQ(b.y1, 0);

  gfx::Graphics g;
  pg::Plot plot(g);
  plot.area(0.15, 0.15, 0.85, 0.85);
  const double lo = 0, hi = 5;  // the bars' range
  plot.units(0, lo, 3, hi);
  pg::histogram(plot, {{2, 5, 3}}, {0x00AA00});
  auto polys = of_kind(g.current().list, gfx::CmdKind::Polygon);
  ASSERT_EQ(polys.size(), 3u);  // a fill a bar; the outlines are lines
  EXPECT_EQ(of_kind(g.current().list, gfx::CmdKind::Polyline).size(), 3u);
  EXPECT_EQ(polys[0]->style.colour, 0x00AA00);
  EXPECT_EQ(polys[0]->fill, gfx::FillKind::Solid);
  // Each extreme starts at the far end of the 0..1 target fractions, so the first corner read
  // replaces it.
  double bottom = 1, top = 0;
  for (const auto* p : polys)
    for (const auto& pt : p->pts) {
      bottom = std::min(bottom, pt.y);
      top = std::max(top, pt.y);
    }
  EXPECT_NEAR(bottom, 0.15, 1e-12);  // the bars stand on the plot's bottom edge, y = 0
  // The tallest value, 5, equals the upper end of the units, so its bar reaches the top edge
  // exactly.
  EXPECT_NEAR(top, 0.85, 1e-12);
}

TEST(PgCharts, PolarPointsAndRoundScale) {
  // Angles are in degrees, anticlockwise from the x axis. The cosine of 90 degrees is not exactly
  // zero in floating point, so these checks need a tolerance.
  EXPECT_NEAR(pg::polar_point(2, 90).x, 0, 1e-15);
  EXPECT_NEAR(pg::polar_point(2, 90).y, 2, 1e-15);
  EXPECT_NEAR(pg::polar_point(1, 210).x, -std::sqrt(3) / 2, 1e-15);

  gfx::Graphics g;
  // The target is deliberately not square here: a circle in pixels is an ellipse in target
  // fractions, and the 800 and 600 are needed again below to undo that.
  g.select(gfx::TargetKind::Bitmap, 1, 800, 600);
  pg::Plot plot(g);
  plot.area(0.1, 0.1, 0.8, 0.8);
  // The scale goes first: polar_markers is given no outer radius, and its points must land on the
  // scale of 4 set here.
  pg::polar_scale(plot, 4, 0);
  const std::vector<double> r{1, 2, 3.5}, th{0, 45, 200};
  pg::polar_markers(plot, r, th, 0x0000FF, gfx::Marker::Plus, 0.01);
  const auto& list = g.current().list;
  auto marks = of_kind(list, gfx::CmdKind::Marker);
  ASSERT_EQ(marks.size(), 3u);
  // Back from target fractions to pixels: the centre is the plot box's centre and the
  // distance in pixels is proportional to r, at the angle theta.
  const gfx::Box box = plot.plot_box();
  const double cx = (box.x1 + box.x2) / 2, cy = (box.y1 + box.y2) / 2;
  double per_r = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    double px = (marks[i]->pts[0].x - cx) * 800, py = (marks[i]->pts[0].y - cy) * 600;
    double rr = std::hypot(px, py), a = std::atan2(py, px) * 180 / std::numbers::pi;
    // The first point fixes the pixels per unit of radius, and the later points must agree with
    // it.
    if (i == 0) per_r = rr / r[0];
    EXPECT_NEAR(rr / r[i], per_r, 1e-9) << i;
    // atan2 answers within -180..180, so the point at 200 degrees comes back as -160. The
    // remainder of -360 by 360 is 0, which makes the two angles equal.
    EXPECT_NEAR(std::remainder(a - th[i], 360), 0, 1e-9) << i;
  }
  // The outer ring reaches the plot's top and bottom edges (the shorter side).
  EXPECT_NEAR(per_r * 4, (box.y2 - box.y1) / 2 * 600, 1e-6);
  std::size_t numbers = of_kind(list, gfx::CmdKind::Text).size();
  EXPECT_EQ(numbers, 4u + 12u);  // radii 1..4 and the twelve spoke angles
}

TEST(PgCharts, PieSlicesShareTheCircle) {
  // The sum is 12, so one unit is 30 degrees. Slices start at 90, the top, and run anticlockwise:
  // 90 + 30 = 120, + 60 = 180, + 90 = 270, and the last ends at 450, the top again.
  auto s = pg::pie_slices({1, 2, 3, 6});
  ASSERT_EQ(s.size(), 4u);
  const double starts[] = {90, 120, 180, 270}, sweeps[] = {30, 60, 90, 180};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(s[i].start, starts[i]);
    EXPECT_DOUBLE_EQ(s[i].sweep, sweeps[i]);
  }
  // Negative and NaN values count as nothing but keep their place, so indices still match the
  // labels. The total is 2 and each 1 gets half the circle.
  auto neg = pg::pie_slices({-5, 1, NAN, 1});
  EXPECT_EQ(neg[0].sweep, 0);
  EXPECT_EQ(neg[1].sweep, 180);
  EXPECT_EQ(neg[2].sweep, 0);
  // A total of zero must not be divided by: every slice is then empty.
  for (const auto& z : pg::pie_slices({0, 0})) EXPECT_EQ(z.sweep, 0);

  gfx::Graphics g;
  g.select(gfx::TargetKind::Bitmap, 1, 800, 600);
  pg::Plot plot(g);
  plot.area(0.2, 0.2, 0.8, 0.8);
  // One colour for four values is accepted; the colour list may be shorter than the slices.
  pg::pie(plot, {1, 2, 3, 6}, {0x0000FF}, {"a", "b", "c", "d"});
  pg::pie_key(plot, {"a", "b", "c", "d"}, {0x0000FF}, 0.85, 0.8);
  const auto& list = g.current().list;
  auto polys = of_kind(list, gfx::CmdKind::Polygon);
  ASSERT_EQ(polys.size(), 4u);
  const gfx::Box box = plot.plot_box();
  const double cx = (box.x1 + box.x2) / 2 * 800, cy = (box.y1 + box.y2) / 2 * 600;
  for (int i = 0; i < 4; ++i) {
    const auto& pts = polys[i]->pts;  // centre, then the rim from start to end
    // Fractions are scaled to pixels before the angle is taken, because a unit of x and a unit of
    // y differ in length on this target. cx and cy are already in pixels.
    auto angle = [&](const gfx::Pt& p) { return std::atan2(p.y * 600 - cy, p.x * 800 - cx) * 180 / std::numbers::pi; };
    EXPECT_NEAR(std::remainder(angle(pts[1]) - starts[i], 360), 0, 1e-9) << i;
    // The last point lies on the rim, so the centre is not repeated to close the polygon. Slice d
    // ends at 270 + 180 = 450, measured as 90, and the remainder removes the full turn.
    EXPECT_NEAR(std::remainder(angle(pts.back()) - starts[i] - sweeps[i], 360), 0, 1e-9) << i;
  }
  EXPECT_EQ(of_kind(list, gfx::CmdKind::Text).size(), 8u);    // four labels and the key's texts
  EXPECT_EQ(of_kind(list, gfx::CmdKind::Marker).size(), 4u);  // the key's colour squares
}

TEST(PgCharts, YTitleCodesPlaceAndTurnTheTitle) {
  using R = pg::TitleRow;
  using T = pg::TitleTurn;
  struct Case {
    const char* code;
    R row;
    T turn;
    double rotation;
    gfx::Justify justify;
  };
  // The first letter picks the row, the second the turn. Clockwise text runs downwards, so at the
  // top it is left-justified to start at the edge; anticlockwise text runs upwards and is
  // right-justified to end there. At the bottom the two swap, which keeps the title beside the
  // plot.
  const Case cases[] = {{"TV", R::Top, T::Upright, 0, gfx::Justify::Right},
                        {"TR", R::Top, T::Clockwise, -90, gfx::Justify::Left},
                        {"T9", R::Top, T::Anticlockwise, 90, gfx::Justify::Right},
                        {"CV", R::Centre, T::Upright, 0, gfx::Justify::Right},
                        {"CR", R::Centre, T::Clockwise, -90, gfx::Justify::Centre},
                        {"C9", R::Centre, T::Anticlockwise, 90, gfx::Justify::Centre},
                        {"BV", R::Bottom, T::Upright, 0, gfx::Justify::Right},
                        {"BR", R::Bottom, T::Clockwise, -90, gfx::Justify::Right},
                        {"B9", R::Bottom, T::Anticlockwise, 90, gfx::Justify::Left}};
  for (const Case& c : cases) {
    auto code = pg::y_title_code(c.code);
    // The code comes back as an optional, so it must be tested before it is dereferenced.
    ASSERT_TRUE(code) << c.code;
    EXPECT_EQ(*code, (pg::YTitleCode{c.row, c.turn})) << c.code;
    // Fresh graphics for each case, so that exactly one text is in the list.
    gfx::Graphics g;
    pg::Plot plot(g);
    plot.area(0.15, 0.15, 0.85, 0.85);
    plot.y_title_coded("Counts", c.code, 0);
    auto texts = of_kind(g.current().list, gfx::CmdKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->rotation, c.rotation) << c.code;
    EXPECT_EQ(texts[0]->justify, c.justify) << c.code;
    EXPECT_LT(texts[0]->pts[0].x, 0.15) << c.code;
    double y = texts[0]->pts[0].y;
    // A turned title is anchored exactly on the edge its row names, or halfway up: (0.15 + 0.85) /
    // 2 = 0.5.
    if (c.turn != T::Upright) {
      EXPECT_NEAR(y, c.row == R::Top ? 0.85 : c.row == R::Bottom ? 0.15 : 0.5, 1e-12) << c.code;
    } else if (c.row == R::Top) {
      EXPECT_GT(y, 0.8) << c.code;
    } else if (c.row == R::Bottom) {
      EXPECT_NEAR(y, 0.15, 1e-12) << c.code;
    }
  }
  // An unknown code gives an empty optional, and drawing with it adds no command at all.
  EXPECT_FALSE(pg::y_title_code("--"));
  gfx::Graphics g;
  pg::Plot plot(g);
  plot.y_title_coded("none", "--", 0);
  EXPECT_TRUE(g.current().list.commands.empty());
}

TEST(PgCharts, ChartsRenderThroughTheWriters) {
  for (int kind : {1, 3, 7}) {
    gfx::Graphics g;
    g.select(gfx::TargetKind::Bitmap, 1, 800, 600);
    g.clear(0xFFFFFF);
    pg::Plot plot(g);
    if (kind == 1) {
      plot.area(0.15, 0.15, 0.85, 0.85);
      // Sets of unequal length: the five rows of the first make five slots over 0..5, one unit
      // each.
      std::vector<std::vector<double>> sets{{3, 5, 2, 6, 4}, {1, 2, 4, 3}};
      const double lo = 0, hi = 6;  // the bars' range
      plot.units(0, lo, 5, hi);
      pg::histogram(plot, sets, {0x0000FF, 0xFF0000});
      plot.border(0);
      plot.x_axis(lo, "NT", 0);
      plot.y_axis(0, "NT", 0);
      plot.y_title_coded("Counts", "C9", 0);
    } else if (kind == 3) {
      plot.area(0.2, 0.2, 0.8, 0.8);
      pg::pie(plot, {1, 2, 3, 6}, {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF}, {"a", "b", "c", "d"});
    } else {
      plot.area(0.1, 0.1, 0.8, 0.8);
      pg::polar_scale(plot, 4, 0x808080);
      pg::polar_markers(plot, {1, 2, 3, 3.5}, {0, 45, 200, 300}, 0x0000FF, gfx::Marker::FilledCircle, 0.015);
    }
    // The kind is part of the name, so each chart is rendered under a name of its own.
    kit::test::expect_renders("pg_chart_" + std::to_string(kind), g.current().list);
  }
}

}  // namespace
