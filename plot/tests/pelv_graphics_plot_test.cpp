// The limits and layout of the 2-D plot: full ranges with the excluded regions at the sides,
// the tick rows of the .prf zone, the mixed x space, the choice of single or multi from any
// mode, and the vertical focus.
#include <cmath>

#include "kit/front_res/front_windows.h"
#include "pelv_window_test_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"

namespace {

using namespace pelv;
namespace res = kit::res;

// Slot k: n points from x0 step 1, y = y0 + 10 i, in the given x space and kind.
void load(int32_t k, int32_t n, float x0, float y0, const char* var = "2theta", const char* kind = "DATA",
          int32_t phases = 0) {
  // Slots and points count from 1. As an example, load(1, 11, 10, 0) gives x 10 to 20 and y 10 to
  // 110, so y is 30 at x 12.
  murv::Diffraction_Pattern& p = profile_slots.Profiles(k);
  murv::Allocate_Diffraction_Pattern(p, n);
  p.scattering_variable = var;
  for (int32_t i = 1; i <= n; ++i) {
    p.x(i) = x0 + float(i - 1);
    p.y(i) = y0 + 10.0f * float(i);
  }
  p.npts = n;
  // The stored ranges are written by hand and must match the points above: the first y is y0 + 10,
  // not y0.
  p.xmin = x0, p.xmax = x0 + float(n - 1), p.ymin = y0 + 10.0f, p.ymax = y0 + 10.0f * float(n);
  profile_slots.Profiles_Info(k).kind = kind;
  profile_slots.Profiles_Info(k).nphases = phases;
  // The count only grows here, so a test that wants fewer profiles than before must set nperfiles
  // to 0 first.
  profile_slots.nperfiles = std::max(profile_slots.nperfiles, k);
}

using Plot_Limits_Test = pelv_test::Root_Window_Test;
// A read-only name for the live state: expectations see what the last call left, while the tests
// write through graphics_state.
const Graphics_State& g = graphics_state;

// Each profile is narrowed on its own and the full range then spans what remains. For "both
// sides", profile 1 keeps 12 to 18 and profile 2 keeps 15 to 22, which together give 12 to 22. A
// region starting exactly at the first point, such as 10 to 13, counts as a side.
TEST_F(Plot_Limits_Test, FullRangesSkipTheExcludedRegionsAtTheSidesWhenAsked) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> regions;  // of profile 1, x 10..20
    bool ignore;
    float xmin, xmax;
  };
  const Case cases[] = {
      {"preference off", {{0, 12}, {18, 30}}, false, 10, 25},
      {"both sides", {{0, 12}, {18, 30}}, true, 12, 22},
      {"a region inside stays", {{14, 15}}, true, 10, 22},
      {"low side from the start", {{10, 13}}, true, 13, 22},
      // Profile 2 (x 15..25) always loses 22..25; profile 1 loses everything here.
      {"narrowed to nothing", {{-5, 40}}, true, 15, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fio::reset_states(fio::State_Scope::Program);
    load(1, 11, 10, 0);
    load(2, 11, 15, 5);
    Profile_Info& a = profile_slots.Profiles_Info(1);
    a.nexcl = int32_t(c.regions.size());
    for (std::size_t r = 0; r < c.regions.size(); ++r) {
      // Regions count from 1 in the profile and from 0 in the vector, hence the shift.
      a.excl_min(int(r) + 1) = c.regions[r].first;
      a.excl_max(int(r) + 1) = c.regions[r].second;
    }
    Profile_Info& b = profile_slots.Profiles_Info(2);
    b.nexcl = 1;
    b.excl_min(1) = 22, b.excl_max(1) = 99;
    plot_preferences.ignore_excluded_at_sides = c.ignore;
    ASSERT_TRUE(Plot_ReMake_State());
    EXPECT_FLOAT_EQ(g.FullXmin, c.xmin);
    EXPECT_FLOAT_EQ(g.FullXmax, c.ignore ? c.xmax : 25);
    EXPECT_FLOAT_EQ(g.PlotXmin, g.FullXmin);
    EXPECT_FLOAT_EQ(g.FullYmin, 10);
    // The y range still covers all points of both profiles, 10 to 110 and 15 to 115, even where x
    // is narrowed or profile 1 drops out. The view adds 5 percent of 105 at each end, giving 4.75
    // to 120.25.
    EXPECT_FLOAT_EQ(g.FullYmax, 115);
    EXPECT_FLOAT_EQ(g.PlotYmax, 115 + 0.05f * 105);
    EXPECT_FLOAT_EQ(g.PlotYmin, 10 - 0.05f * 105);
    EXPECT_EQ(g.ContourYmax, 2);
  }
  // Both profiles narrowed to nothing: the plain range.
  fio::reset_states(fio::State_Scope::Program);
  load(1, 11, 10, 0);
  profile_slots.Profiles_Info(1).nexcl = 1;
  profile_slots.Profiles_Info(1).excl_min(1) = -1;
  profile_slots.Profiles_Info(1).excl_max(1) = 50;
  plot_preferences.ignore_excluded_at_sides = true;
  ASSERT_TRUE(Plot_ReMake_State());
  // With nothing left to span, the rebuild still succeeds and falls back to the range it would
  // have without exclusions.
  EXPECT_FLOAT_EQ(g.FullXmin, 10);
  EXPECT_FLOAT_EQ(g.FullXmax, 20);
}

TEST_F(Plot_Limits_Test, PrfZoneHoldsOneTickRowPerPhaseAboveTheDifferenceZero) {
  for (int32_t phases : {1, 2, 16}) {
    SCOPED_TRACE(phases);
    fio::reset_states(fio::State_Scope::Program);
    load(1, 11, 10, 0);
    load(2, 11, 10, 90, "2theta", "PRF", phases);  // y 100..200: R = 190
    ASSERT_TRUE(Plot_ReMake_State());
    // Holds the slot number of the profile of kind PRF, not a flag.
    EXPECT_EQ(profile_slots.ProfilePRFactive, 2);
    EXPECT_EQ(g.PRFPhases, phases);
    // With 1 phase u is 26.6 / 28 = 0.95. The row spans 10 to 17 units below the data minimum, and
    // 11 more units reach the difference zero at 28 units, which is 0.14 r. More phases shrink the
    // unit, not the zone.
    const float r = 190, u = 0.14f * r / float(8 * phases + 20);
    EXPECT_FLOAT_EQ(g.TickUnit, u);
    // The zone replaces the 5 percent margin below the data: the view ends at 10 - 38 = -28, under
    // the difference zero at -16.6.
    EXPECT_FLOAT_EQ(g.PlotYmin, 10 - 0.2f * r);
    EXPECT_FLOAT_EQ(g.PRFYmin, g.PlotYmin);
    EXPECT_FLOAT_EQ(g.DiffOffset, 10 - 0.14f * r);
    for (int32_t p = 1; p <= phases; ++p) {
      // Rows 7 units long, 1 apart, starting 2 units below the data.
      EXPECT_NEAR(g.DiffOffset + g.ReflTickTop(p), 10 - float(8 * p + 2) * u, 1e-3);
      EXPECT_NEAR(g.ReflTickTop(p) - g.ReflTickBottom(p), 7 * u, 1e-4);
    }
    // The difference zero lies 11 units under the last row.
    EXPECT_NEAR(g.ReflTickBottom(phases), 11 * u, 1e-3);
  }
}

TEST_F(Plot_Limits_Test, OneProfileIsSingleAndAPrfAloneGreysTheTools) {
  struct Case {
    const char* kind;
    int32_t profiles;
    const char* mode;
    bool tools;
  };
  // The number of profiles alone picks single or multi. The tools field is read only for the cases
  // with one profile.
  for (const Case& c : {Case{"DATA", 1, "single", true}, Case{"MONO", 1, "single", false},
                        Case{"PRF", 2, "multi", false}}) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.profiles));
    fio::reset_states(fio::State_Scope::Program);
    // Has to follow the reset, which puts the program state back to its start; the item checks
    // below need the main window to count as open.
    root_window.window_open = true;
    load(1, 5, 10, 0, "2theta", c.kind, 1);
    if (c.profiles == 2) load(2, 5, 10, 0);
    calc_lists.sel_peaks.push_back({1, 2, 3});
    calc_lists.hklgen.push_back({});
    ASSERT_TRUE(Plot_ReMake_State());
    EXPECT_EQ(Graphic_Mode(), c.mode);
    // Ending in single drops the selected peaks and generated reflections; ending in multi keeps
    // them.
    EXPECT_EQ(calc_lists.sel_peaks.empty(), c.profiles == 1);
    EXPECT_EQ(calc_lists.hklgen.empty(), c.profiles == 1);
    if (c.profiles == 1) {
      for (int32_t item : {40024, 40095, 40099, 40120, 40138, 40139, 40154}) {
        // 40099 and 40139 stay greyed even with the tools allowed, because single mode leaves
        // those two as they were and enables neither.
        EXPECT_EQ(res::command_is_enabled(0, item), c.tools && item != 40099 && item != 40139) << item;
      }
    }
    EXPECT_TRUE(res::command_is_enabled(0, 40016));
  }
}

// The rebuild runs in every mode: the views rebuild as from "multi", a calculation tool is
// left first; it always ends in "single" or "multi".
TEST_F(Plot_Limits_Test, RebuildFromEveryMode) {
  const std::vector<std::function<void()>> setters = {
      Set_Mode_None, Set_Mode_Single, Set_Mode_Multi, Set_Mode_Graph2DContour, Set_Mode_Graph3D, Set_Mode_Graph3DSurf,
      [] { Set_Mode_Calculation(1); }, [] { Set_Mode_Calculation(3); }};
  for (int32_t n : {1, 2}) {
    for (std::size_t m = 0; m < setters.size(); ++m) {
      SCOPED_TRACE(std::to_string(n) + " profiles, mode " + std::to_string(m));
      setters[m]();
      profile_slots.nperfiles = 0;
      for (int32_t k = 1; k <= n; ++k) load(k, 5, 10, 0);
      ASSERT_TRUE(Plot_ReMake_State());
      EXPECT_EQ(Graphic_Mode(), n == 1 ? "single" : "multi");
      // Set_Mode_Multi by itself keeps CalcMode and single and multi keep the check marks, so
      // these zeros and cleared marks show that the calculation was really left before the new
      // mode was set.
      EXPECT_EQ(graphics_state.CalcMode, 0);
      EXPECT_FALSE(res::command_is_checked(0, 40024));
      EXPECT_FALSE(res::command_is_checked(0, 40120));
    }
  }
  profile_slots.nperfiles = 0;
  // With no profile there is nothing to lay out and the rebuild reports false, so callers have to
  // look at the result.
  EXPECT_FALSE(Plot_ReMake_State());
}

TEST_F(Plot_Limits_Test, MixedXspaceGreysBothXspaceItems) {
  struct Case {
    const char* a;
    const char* b;
    bool mixed, two_theta, tof;
  };
  for (const Case& c : {Case{"2theta", "2theta", false, true, false}, Case{"TOF", "TOF", false, false, true},
                        Case{"d-space", "d-space", false, false, false}, Case{"2theta", "TOF", true, false, false}}) {
    SCOPED_TRACE(std::string(c.a) + "/" + c.b);
    profile_slots.nperfiles = 0;
    // Each item starts in the opposite of its expected state, so a rebuild that did not write it
    // would fail. Single and multi mode leave both items alone, which means the rebuild itself
    // must set them.
    res::command_enable(0, 40042, !c.two_theta);
    res::command_enable(0, 40043, !c.tof);
    load(1, 5, 10, 0, c.a);
    load(2, 5, 10, 0, c.b);
    ASSERT_TRUE(Plot_ReMake_State());
    EXPECT_EQ(xspace.MixedXspace, c.mixed);
    EXPECT_EQ(res::command_is_enabled(0, 40042), c.two_theta);
    EXPECT_EQ(res::command_is_enabled(0, 40043), c.tof);
  }
}

TEST_F(Plot_Limits_Test, FocusFitsTheDataInsideTheView) {
  load(1, 11, 10, 0);  // y = 10 (x 10) .. 110 (x 20)
  ASSERT_TRUE(Plot_ReMake_State());
  // No point strictly inside: nothing changes.
  graphics_state.PlotXmin = 20, graphics_state.PlotXmax = 30;
  const Graphics_State before = graphics_state;
  Calc_Focus_Limits();
  EXPECT_FLOAT_EQ(g.PlotYmin, before.PlotYmin);
  EXPECT_FLOAT_EQ(g.PlotYmax, before.PlotYmax);
  // Points x 12..14: y 30..50.
  graphics_state.PlotXmin = 11.5f, graphics_state.PlotXmax = 14.5f;
  Calc_Focus_Limits();
  // The y span of 20 gets 5 percent, that is 1, at each end: 29 to 51.
  EXPECT_FLOAT_EQ(g.PlotYmax, 51);
  EXPECT_FLOAT_EQ(g.PlotYmin, 29);

  // With a .prf profile of 2 phases: the difference zone below, or only the tick rows.
  fio::reset_states(fio::State_Scope::Program);
  for (bool show_dif : {true, false}) {
    SCOPED_TRACE(show_dif);
    profile_slots.nperfiles = 0;
    load(1, 11, 10, 0, "2theta", "PRF", 2);
    ASSERT_TRUE(Plot_ReMake_State());
    // Set after the rebuild and before the focus, which reads it to decide how far down the view
    // goes.
    graphics_state.ShowYdif = show_dif;
    graphics_state.PlotXmin = 11.5f, graphics_state.PlotXmax = 14.5f;
    Calc_Focus_Limits();
    // The zone is scaled by the focused range with its margins, 22, not by the full data range; 36
    // is 8 * 2 + 20 for the two phases.
    const float r = 51 - 29, u = 0.14f * r / 36;
    EXPECT_FLOAT_EQ(g.DiffOffset, 29 - 0.14f * r);
    EXPECT_FLOAT_EQ(g.PRFYmin, 29 - 0.2f * r);
    // Without the difference the view ends at the bottom of the second tick row, 8 * 2 + 9 = 25
    // units under 29, about 26.86; with it the view goes down to 24.6. DiffOffset and PRFYmin are
    // the same either way.
    EXPECT_NEAR(g.PlotYmin, show_dif ? 29 - 0.2f * r : 29 - 25 * u, 1e-4);
  }
}

}  // namespace
