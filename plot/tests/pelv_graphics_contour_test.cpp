// The views of all profiles: the grid check with its messages and its vertical axis, the
// contour map of each type as a drawing list (the filled levels with their clamped counts and
// key), the 3-D lines cut to the shortest profile, and the surface.
#include <algorithm>
#include <functional>
#include <set>

#include "pelv_window_test_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_xspace_state.h"

namespace {

using namespace pelv;
namespace gfx = kit::gfx;
namespace res = kit::res;

// Slot k: n points x = x0 + i - 1, y = 10 k + i (a ramp up x and up the slots), at temperature t.
void load(int32_t k, int32_t n, float t = 0, float x0 = 1) {
  // Point i of slot k is x = x0 + i - 1, y = 10 k + i, so a test can compute any value by hand:
  // slot 3 with 20 points has x 1..20 and y 31..50.
  murv::Diffraction_Pattern& p = profile_slots.Profiles(k);
  murv::Allocate_Diffraction_Pattern(p, n);
  p.scattering_variable = "2theta";
  for (int32_t i = 1; i <= n; ++i) p.x(i) = x0 + float(i - 1), p.y(i) = float(10 * k + i);
  p.npts = n;
  // Both x and y rise with i, so the first and last points are the extremes and no search is
  // needed.
  p.xmin = x0, p.xmax = x0 + float(n - 1), p.ymin = p.y(1), p.ymax = p.y(n);
  p.tsample = t;
  // The count only grows here: loading slot 3 again after five slots leaves it at 5, which lets a
  // test replace one profile of a full set.
  profile_slots.nperfiles = std::max(profile_slots.nperfiles, k);
}
// Gives the slots one common x grid 1..n and equal temperatures of 0, so the vertical axis falls
// back to pattern numbers.
void load_all(int32_t slots, int32_t n) {
  for (int32_t k = 1; k <= slots; ++k) load(k, n);
  xspace.PresentXspace = "2theta";
}

// What a drawing routine puts into a hard-copy target of 1200 x 800 of its own.
gfx::DrawList drawn(const std::function<void()>& draw) {
  gfx::Graphics& g = res::graphics();
  g.push(gfx::TargetKind::HardCopy, 78, 1200, 800);
  g.current().list.clear();
  // The flag is on only while the routine draws; it is put back before the return so that later
  // code in the same test does not run in hard-copy mode.
  graphics_state.HardCopyActive = true;
  draw();
  graphics_state.HardCopyActive = false;
  // The list is copied out before the target is popped and dropped.
  gfx::DrawList l = g.current().list;
  g.pop();
  g.drop_target(gfx::TargetKind::HardCopy, 78);
  return l;
}
// Matches the exact colour, so whatever else is drawn in the same colour is counted too.
std::size_t count(const gfx::DrawList& l, gfx::CmdKind kind, int32_t colour) {
  return std::size_t(std::count_if(l.commands.begin(), l.commands.end(),
                                   [&](const gfx::Command& c) { return c.kind == kind && c.style.colour == colour; }));
}
std::set<int32_t> fill_colours(const gfx::DrawList& l) {
  std::set<int32_t> out;
  for (const gfx::Command& c : l.commands)
    if (c.kind == gfx::CmdKind::Polygon) out.insert(c.style.colour);
  return out;
}
std::vector<std::string> texts(const gfx::DrawList& l) {
  std::vector<std::string> out;
  for (const gfx::Command& c : l.commands)
    if (c.kind == gfx::CmdKind::Text) out.push_back(c.text);
  return out;
}
// Compares whole texts: looking for "2" is not satisfied by "12 Max".
bool has_text(const gfx::DrawList& l, const std::string& t) {
  const std::vector<std::string> all = texts(l);
  return std::find(all.begin(), all.end(), t) != all.end();
}

using Contour_Test = pelv_test::Root_Window_Test;

TEST_F(Contour_Test, CheckContourDataMessagesInOrder) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    float xlow, xhigh;
    int32_t first, last;
    std::string message;
  };
  // Each set-up is meant to break one rule. Asking for 3..9 with five slots loaded finds only
  // slots 3, 4 and 5, hence the message for fewer than four patterns.
  const std::vector<Case> cases = {
      {"d-space", [] { load_all(5, 20), xspace.PresentXspace = "d-space"; }, 0, 30, 1, 5,
       "Graphic type not permitted in present xspace"},
      {"lengths differ", [] { load_all(5, 20), load(3, 19); }, 0, 30, 1, 5, "X Size mismatch data"},
      {"x differ", [] { load_all(5, 20), profile_slots.Profiles(4).x(7) += 0.001f; }, 0, 30, 1, 5,
       "X-values of different patterns are not equal "},
      {"three patterns", [] { load_all(5, 20); }, 0, 30, 2, 4, "Data points along Y < 4"},
      {"range past the slots", [] { load_all(5, 20); }, 0, 30, 3, 9, "Data points along Y < 4"},
      // x 1..20: strictly inside 5..15 are 6..14, nine points.
      {"nine points", [] { load_all(4, 20); }, 5, 15, 1, 4, "Data points along X < 10"},
      {"no patterns", [] { xspace.PresentXspace = "mono"; }, 0, 30, 1, 5, "Data points along Y < 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Slots would otherwise survive from the case before, and the last case relies on none being
    // loaded.
    fio::reset_states(fio::State_Scope::Program);
    c.setup();
    // Starts as false so that the check itself has to report the error.
    bool error = false;
    std::string message;
    Check_Contour_Data(c.xlow, c.xhigh, c.first, c.last, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(contour_view.GridX.empty());  // the last grid (none) stays
  }
}

TEST_F(Contour_Test, GridAndItsVerticalAxisByTemperatureOrder) {
  struct Case {
    const char* what;
    std::vector<float> temperatures;
    std::string title;
    std::vector<float> grid_y;  // slots 2..5
  };
  // Temperatures become the axis only if they strictly rise or strictly fall. The order is judged
  // from slot 1 although the grid starts at slot 2: in "equal at the start" slots 2..5 rise from
  // 10 to 200, yet the equal pair in slots 1 and 2 gives pattern numbers.
  const std::vector<Case> cases = {
      {"rising", {10, 50, 100, 150, 200}, "Temperature", {50, 100, 150, 200}},
      {"falling", {200, 150, 100, 50, 10}, "Temperature", {150, 100, 50, 10}},
      {"equal at the start", {10, 10, 100, 150, 200}, "Pattern", {2, 3, 4, 5}},
      {"up then down", {10, 50, 100, 50, 10}, "Pattern", {2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fio::reset_states(fio::State_Scope::Program);
    for (int32_t k = 1; k <= 5; ++k) load(k, 30, c.temperatures[std::size_t(k - 1)]);
    xspace.PresentXspace = "TOF";
    // Both start with stale values, so a check that succeeds must clear the error itself.
    bool error = true;
    std::string message = "old";
    Check_Contour_Data(3.5f, 20, 2, 5, error, message);
    ASSERT_FALSE(error) << message;
    EXPECT_EQ(contour_view.ContourYTitle.trim(), c.title);
    EXPECT_EQ(contour_view.GridY, c.grid_y);
    // x strictly inside 3.5..20: 4..19, 16 points; z(i, j) is slot j + 1's value at x 4 + i - 1.
    ASSERT_EQ(contour_view.GridX.size(), 16u);
    EXPECT_EQ(contour_view.GridX.front(), 4);
    EXPECT_EQ(contour_view.GridX.back(), 19);
    // The first value is slot 2 at x = 4, its fourth point: 10 * 2 + 4 = 24.
    EXPECT_EQ(contour_view.GridZ[0], 24);
    // x runs fastest in the flat grid, 16 values a slot, so index 15 + 3 * 16 is the last x of the
    // fourth row, slot 5 at x = 19.
    EXPECT_EQ(contour_view.GridZ[15 + 3 * 16], 50 + 19);
  }
}

// Contour types 1 to 5 over 6 slots of 40 points: lines in the two end colours, graded fills,
// and the custom levels with their counts clamped and stored back and their key.
TEST_F(Contour_Test, ContourTypesAsDrawingLists) {
  load_all(6, 40);
  bool error = true;
  std::string message;
  // The limits 0 and 100 lie outside x 1..40, so all 40 points of the six slots enter the grid.
  Check_Contour_Data(0, 100, 1, 6, error, message);
  ASSERT_FALSE(error);
  Plot_Preferences& pr = plot_preferences;
  for (int32_t type : {1, 2}) {
    pr.contour_type = type;
    const gfx::DrawList l = drawn([] { Plot_Graph2DContour(6, 0, 100, 1, 6); });
    EXPECT_GT(count(l, gfx::CmdKind::Polyline, pr.contour_min_z), 0u) << type;
    EXPECT_GT(count(l, gfx::CmdKind::Polyline, pr.contour_max_z), 0u) << type;
    EXPECT_TRUE(has_text(l, "Plot 2D contour multi file"));
    EXPECT_TRUE(has_text(l, "Pattern"));
  }
  // For the graded fills the two end colours must both appear as polygon colours, not just as
  // lines.
  for (int32_t type : {3, 4}) {
    pr.contour_type = type;
    const std::set<int32_t> fills = fill_colours(drawn([] { Plot_Graph2DContour(6, 0, 100, 1, 6); }));
    EXPECT_TRUE(fills.count(pr.contour_min_z) && fills.count(pr.contour_max_z)) << type;
  }
  struct Levels {
    int32_t sets_in, sets_out, levels_in, levels_out;
  };
  // The number of sets is not simply limited to a range: 7 comes back as 4 and 23 as 20, while 12
  // stays, which fits rounding down to a multiple of 4. Levels of 0 and 70 come back as 3 and 50;
  // 30 is kept.
  for (const Levels& c : {Levels{7, 4, 0, 3}, Levels{23, 20, 30, 30}, Levels{12, 12, 70, 50}}) {
    SCOPED_TRACE(c.sets_in);
    pr.contour_type = 5;
    pr.contour_granularity = c.sets_in;
    pr.contour_levels = c.levels_in;
    const gfx::DrawList l = drawn([] { Plot_Graph2DContour(6, 0, 100, 1, 6); });
    EXPECT_EQ(pr.contour_granularity, c.sets_out);
    EXPECT_EQ(pr.contour_levels, c.levels_out);
    EXPECT_TRUE(has_text(l, "1 Min"));
    EXPECT_TRUE(has_text(l, std::to_string(c.sets_out) + " Max"));
    // Inner entries of the key carry the bare number; 2 is an inner entry even with the fewest
    // sets tried here, 4.
    EXPECT_TRUE(has_text(l, "2"));
    // The bands use custom colours 1..g only.
    std::set<int32_t> allowed;
    for (int32_t k = 1; k <= c.sets_out; ++k) allowed.insert(pr.contour_colours(k));
    // The foreground colour is let through because polygons other than the bands may use it.
    for (int32_t colour : fill_colours(l))
      if (colour != pr.contour_foreground) {
        EXPECT_TRUE(allowed.count(colour)) << colour;
      }
  }
  // The vertical limits left by the drawing are pattern numbers, the slots 1 to 6 asked for.
  EXPECT_EQ(graphics_state.ContourYmin, 1);
  EXPECT_EQ(graphics_state.ContourYmax, 6);
}

TEST_F(Contour_Test, ThreeDLinesAreCutToTheShortestProfileAndTheSurfaceIsShaded) {
  // The lengths differ on purpose: 25 is the shortest, so all three lines must end there. The grid
  // check would refuse such slots, and this view is drawn without it.
  load(1, 30), load(2, 25), load(3, 40);
  xspace.PresentXspace = "2theta";
  const gfx::DrawList l = drawn([] { Plot_Graph3D(3, 1, 40, 0, 80, 0, 22); });
  const Plot_Preferences& pr = plot_preferences;
  for (int32_t k = 1; k <= 3; ++k) {
    // Takes the longest polyline in the slot's line colour, so shorter strokes that share the
    // colour do not matter.
    std::size_t longest = 0;
    for (const gfx::Command& c : l.commands)
      if (c.kind == gfx::CmdKind::Polyline && c.style.colour == pr.profile_styles(k).line_colour)
        longest = std::max(longest, c.pts.size());
    EXPECT_EQ(longest, 25u) << k;
  }
  EXPECT_TRUE(has_text(l, "Plot 3D multi file"));
  EXPECT_TRUE(has_text(l, "Patterns"));
  EXPECT_TRUE(has_text(l, "Intensity (arb. units)"));

  // The surface starts from a fresh state, with slots of equal length that pass the grid check.
  fio::reset_states(fio::State_Scope::Program);
  load_all(5, 20);
  bool error = true;
  std::string message;
  Check_Contour_Data(0, 100, 1, 5, error, message);
  ASSERT_FALSE(error);
  // Twenty points over five slots leave 19 x 4 = 76 cells; the count is a lower bound, since other
  // parts of the picture may be polygons too.
  const gfx::DrawList s = drawn([] { Plot_Graph3DSurf(30, 20); });
  // 19 x 4 cells, each a shaded polygon.
  EXPECT_GE(std::count_if(s.commands.begin(), s.commands.end(),
                          [](const gfx::Command& c) { return c.kind == gfx::CmdKind::Polygon; }),
            19 * 4);
  EXPECT_TRUE(has_text(s, "Plot 3D surface multi file"));
  EXPECT_TRUE(has_text(s, "Pattern"));
}

}  // namespace
