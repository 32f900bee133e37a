// The 2-D plot as drawing lists: the style slots of the profiles, the .prf curves and ticks,
// "MONO" error bars, the patch over the negative numbers, excluded regions drawn again, the
// title and the legend; then the bitmap put on the window, the rebuild and the redraw by mode.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "kit/front_res/front_windows.h"
#include "murvlib/tests/scratch_support.h"
#include "pelv_window_test_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "runtime/errors.h"

namespace {

using namespace pelv;
namespace gfx = kit::gfx;
namespace res = kit::res;

// Slot k: n points from x0 step 1, y = y0 + 10 i, ycalc = y - 4, sigma 3, of the given kind.
void load(int32_t k, int32_t n, float x0, float y0, const char* kind = "DATA", int32_t phases = 0) {
  murv::Diffraction_Pattern& p = profile_slots.Profiles(k);
  murv::Allocate_Diffraction_Pattern(p, n);
  p.scattering_variable = "2theta";
  for (int32_t i = 1; i <= n; ++i) {
    p.x(i) = x0 + float(i - 1);
    p.y(i) = y0 + 10.0f * float(i);
    p.ycalc(i) = p.y(i) - 4;
    p.sigma(i) = 3;
  }
  p.npts = n;
  p.xmin = x0, p.xmax = x0 + float(n - 1), p.ymin = y0 + 10.0f, p.ymax = y0 + 10.0f * float(n);
  Profile_Info& info = profile_slots.Profiles_Info(k);
  info.kind = kind;
  info.nphases = phases;
  info.file_name = "profile" + std::to_string(k) + ".dat";
  profile_slots.nperfiles = std::max(profile_slots.nperfiles, k);
}

// Reflections of slot k at the given positions, phase by phase.
void reflections(int32_t k, const std::vector<std::pair<float, int32_t>>& refl) {
  Profile_Info& info = profile_slots.Profiles_Info(k);
  const int32_t n = int32_t(refl.size());
  info.nrefl = n;
  info.ref_pos.allocate({fio::Bounds{1, n}});
  info.ref_phase.allocate({fio::Bounds{1, n}});
  for (int32_t r = 1; r <= n; ++r) {
    info.ref_pos(r) = refl[std::size_t(r - 1)].first;
    info.ref_phase(r) = refl[std::size_t(r - 1)].second;
  }
}

// The plot drawn into a target of 1200 x 800 pixels of its own.
gfx::DrawList picture(int32_t n, float x1, float x2, float y1, float y2) {
  gfx::Graphics& g = res::graphics();
  g.push(gfx::TargetKind::HardCopy, 77, 1200, 800);
  g.current().list.clear();
  Draw_Graph2D_Picture(n, x1, x2, y1, y2);
  gfx::DrawList l = g.current().list;
  g.pop();
  g.drop_target(gfx::TargetKind::HardCopy, 77);
  return l;
}
gfx::DrawList full_picture() {
  const Graphics_State& s = graphics_state;
  return picture(profile_slots.nperfiles, s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax);
}

std::vector<gfx::Command> of(const gfx::DrawList& l, gfx::CmdKind kind, int32_t colour) {
  std::vector<gfx::Command> out;
  for (const gfx::Command& c : l.commands)
    if (c.kind == kind && c.style.colour == colour) out.push_back(c);
  return out;
}
std::vector<std::string> texts(const gfx::DrawList& l) {
  std::vector<std::string> out;
  for (const gfx::Command& c : l.commands)
    if (c.kind == gfx::CmdKind::Text) out.push_back(c.text);
  return out;
}
bool has_text(const gfx::DrawList& l, const std::string& t) {
  const std::vector<std::string> all = texts(l);
  return std::find(all.begin(), all.end(), t) != all.end();
}
// The longest polyline of a colour, in points (0 for none).
std::size_t longest_line(const gfx::DrawList& l, int32_t colour) {
  std::size_t n = 0;
  for (const gfx::Command& c : of(l, gfx::CmdKind::Polyline, colour)) n = std::max(n, c.pts.size());
  return n;
}

// A data value as a fraction of the target height in the view y1..y2.
double fy(double v) {
  const Graphics_State& s = graphics_state;
  return 0.15 + (v - double(s.LastYmin)) / double(s.LastYmax - s.LastYmin) * 0.7;
}

constexpr int32_t Red = rgb(255, 0, 0), Black = 0, Blue = rgb(0, 0, 255), Green = rgb(0, 128, 0);
constexpr int32_t Grey = rgb(192, 192, 192);

using Graph2D_Test = pelv_test::Root_Window_Test;

TEST_F(Graph2D_Test, OneDataProfileWithItsSlotTitleAxesFrameAndLegend) {
  load(1, 5, 10, 0);
  profile_slots.Profiles(1).title = "Corundum at 300 K";
  xspace.XAxisTitle = "2Theta(degrees)";
  xspace.YAxisTitle = "Intensity";
  ASSERT_TRUE(Plot_ReMake_State());
  const gfx::DrawList l = full_picture();
  ASSERT_FALSE(l.commands.empty());
  EXPECT_EQ(l.commands.front().kind, gfx::CmdKind::Clear);
  EXPECT_EQ(l.commands.front().style.colour, rgb(150, 200, 150));
  // The frame filled in the foreground colour, from 0.15 to 0.85 of the picture.
  const std::vector<gfx::Command> fills = of(l, gfx::CmdKind::Polygon, rgb(235, 235, 235));
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_NEAR(fills[0].pts[0].x, 0.15, 1e-9);
  // Slot 1: red squares and a red line through the five points.
  const std::vector<gfx::Command> marks = of(l, gfx::CmdKind::Marker, Red);
  ASSERT_EQ(marks.size(), 5u + 1u);  // and the legend's sample
  EXPECT_EQ(marks[0].marker, gfx::Marker::Square);
  EXPECT_NEAR(marks[0].size, 0.01, 1e-9);
  EXPECT_NEAR(marks[0].pts[0].y, fy(10), 1e-6);
  EXPECT_EQ(longest_line(l, Red), 5u);
  EXPECT_TRUE(has_text(l, "Corundum at 300 K"));
  EXPECT_TRUE(has_text(l, "2Theta(degrees)"));
  EXPECT_TRUE(has_text(l, "Intensity"));
  EXPECT_TRUE(has_text(l, "profile1.dat"));
  // The frame's border last but the legend: black, two wide.
  bool border = false;
  for (const gfx::Command& c : of(l, gfx::CmdKind::Polyline, Black))
    border = border || (c.pts.size() == 5 && c.style.line_width == 2);
  EXPECT_TRUE(border);
  EXPECT_FLOAT_EQ(graphics_state.LastXmin, 10);
  EXPECT_FLOAT_EQ(graphics_state.LastXmax, 14);

  // The centre target: two lines through the middle and two rectangles around it.
  auto rectangles = [](const gfx::DrawList& d) {
    std::vector<std::pair<double, double>> corners;
    for (const gfx::Command& c : of(d, gfx::CmdKind::Polyline, Black))
      if (c.pts.size() == 5 && c.style.line_width == 1) corners.emplace_back(c.pts[0].x * 1200, c.pts[0].y * 800);
    return corners;
  };
  EXPECT_TRUE(rectangles(l).empty());
  root_window.ViewTarget = true;
  const std::vector<std::pair<double, double>> target = rectangles(full_picture());
  ASSERT_EQ(target.size(), 2u);
  EXPECT_NEAR(target[0].first, 500, 1e-6);
  EXPECT_NEAR(target[0].second, 320, 1e-6);
  EXPECT_NEAR(target[1].first, 400, 1e-6);
  EXPECT_NEAR(target[1].second, 240, 1e-6);
}

TEST_F(Graph2D_Test, SlotsRepeatAfterTwelveAndTheLegendStopsAtThirtyTwo) {
  for (int32_t k = 1; k <= N_Profile_Styles; ++k) {
    Profile_Style& st = plot_preferences.profile_styles(k);
    st.line_colour = st.marker_colour = 1000 * k;
    st.marker_type = k == 7 ? 1 : 2 + k % 7;  // slot 7 draws no marker
  }
  for (int32_t k = 1; k <= 13; ++k) load(k, 4, 10, float(k));
  ASSERT_TRUE(Plot_ReMake_State());
  const gfx::DrawList l = full_picture();
  EXPECT_EQ(longest_line(l, 1000), 4u);
  // Profile 13 is drawn as profile 1: its line, markers and legend entry in slot 1's colour.
  EXPECT_EQ(of(l, gfx::CmdKind::Polyline, 1000).size(), 2u * 2u);
  EXPECT_EQ(of(l, gfx::CmdKind::Marker, 1000).size(), 2u * 5u);
  EXPECT_TRUE(of(l, gfx::CmdKind::Marker, 7000).empty());
  EXPECT_TRUE(has_text(l, "profile13.dat"));
  EXPECT_TRUE(has_text(l, "Plot multi file"));

  // A hidden profile is neither drawn nor listed in the legend, whose next entries move up;
  // with 33 profiles no legend.
  profile_slots.Profile_Shown(2) = false;
  const gfx::DrawList hidden = full_picture();
  EXPECT_TRUE(of(hidden, gfx::CmdKind::Polyline, 2000).empty());
  EXPECT_FALSE(has_text(hidden, "profile2.dat"));
  const std::vector<gfx::Command> before = of(l, gfx::CmdKind::Polyline, 2000),
  after = of(hidden, gfx::CmdKind::Polyline, 3000);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_DOUBLE_EQ(after.back().pts[0].y, before.back().pts[0].y);  // profile 3's sample in row 2
  for (int32_t k = 14; k <= 33; ++k) load(k, 4, 10, float(k));
  ASSERT_TRUE(Plot_ReMake_State());
  const gfx::DrawList many = full_picture();
  for (const std::string& t : texts(many)) EXPECT_EQ(t.find(".dat"), std::string::npos) << t;
}

TEST_F(Graph2D_Test, PrfProfileDrawsTheCalculatedCurveTheDifferenceAndOneTickRowPerPhase) {
  load(1, 11, 10, 0, "PRF", 2);
  reflections(1, {{11, 1}, {12.5f, 2}, {15, 1}, {40, 1}});
  ASSERT_TRUE(Plot_ReMake_State());
  const Graphics_State& s = graphics_state;
  const gfx::DrawList l = full_picture();
  // The calculated curve in black, the difference in blue at DiffOffset + y - ycalc.
  EXPECT_EQ(longest_line(l, Black), 11u);
  std::vector<gfx::Command> dif = of(l, gfx::CmdKind::Polyline, Blue);
  ASSERT_EQ(dif.size(), 1u);
  ASSERT_EQ(dif[0].pts.size(), 11u);
  EXPECT_NEAR(dif[0].pts[0].y, fy(double(s.DiffOffset) + 4), 1e-6);
  // Ticks: the reflection at 40 lies outside the view; each row in its phase's place.
  const std::vector<gfx::Command> ticks = of(l, gfx::CmdKind::Polyline, Green);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_NEAR(ticks[1].pts[0].y, fy(double(s.DiffOffset + s.ReflTickTop(2))), 1e-6);
  EXPECT_NEAR(ticks[1].pts[1].y, fy(double(s.DiffOffset + s.ReflTickBottom(2))), 1e-6);
  EXPECT_NEAR(ticks[0].pts[0].y, fy(double(s.DiffOffset + s.ReflTickTop(1))), 1e-6);

  // The "Show" switches leave each part out.
  graphics_state.ShowYcalc = false;
  graphics_state.ShowRefl = false;
  const gfx::DrawList less = full_picture();
  EXPECT_EQ(longest_line(less, Black), 5u);  // only the frame's border
  EXPECT_TRUE(of(less, gfx::CmdKind::Polyline, Green).empty());
  EXPECT_EQ(of(less, gfx::CmdKind::Polyline, Blue).size(), 1u);
}

TEST_F(Graph2D_Test, MonoShowsErrorBarsAndNoLineItsCurvesAsMarkers) {
  load(1, 6, 10, 0, "MONO", 1);
  ASSERT_TRUE(Plot_ReMake_State());
  const gfx::DrawList l = full_picture();
  // Six vertical bars of y -+ sigma with their caps, no line through the points.
  std::vector<gfx::Command> bars;
  for (const gfx::Command& c : of(l, gfx::CmdKind::Polyline, Red))
    if (c.pts.size() == 2 && c.pts[0].x == c.pts[1].x) bars.push_back(c);
  ASSERT_EQ(bars.size(), 6u);
  EXPECT_NEAR(bars[0].pts[0].y, fy(7), 1e-6);
  EXPECT_NEAR(bars[0].pts[1].y, fy(13), 1e-6);
  EXPECT_EQ(longest_line(l, Red), 2u);
  EXPECT_EQ(of(l, gfx::CmdKind::Marker, Black).size(), 6u);
  EXPECT_EQ(of(l, gfx::CmdKind::Marker, Blue).size(), 6u);
  EXPECT_EQ(longest_line(l, Blue), 0u);

  // A DATA profile never shows error bars, whatever its sigma holds.
  profile_slots.Profiles_Info(1).kind = "DATA";
  profile_slots.ProfilePRFloaded = false;
  EXPECT_EQ(longest_line(full_picture(), Red), 6u);
}

TEST_F(Graph2D_Test, NegativeNumbersAreCoveredOnlyWithAPrfProfileAndZeroAboveTheFrameBottom) {
  struct Case {
    const char* name;
    const char* kind;
    bool hide;
    float y0;  // y = y0 + 10 i
    bool patch;
  };
  const Case cases[] = {{"prf, zero inside", "PRF", true, -50, true},
                        {"preference off", "PRF", false, -50, false},
                        {"zero under the frame", "PRF", true, 100, false},
                        {"no prf profile", "DATA", true, -50, false}};
  const int32_t background = rgb(150, 200, 150);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fio::reset_states(fio::State_Scope::Program);
    load(1, 11, 10, c.y0, c.kind, 1);
    plot_preferences.hide_negative_y = c.hide;
    ASSERT_TRUE(Plot_ReMake_State());
    const gfx::DrawList l = full_picture();
    const std::vector<gfx::Command> patch = of(l, gfx::CmdKind::Polygon, background);
    ASSERT_EQ(patch.size(), c.patch ? 1u : 0u);
    if (!c.patch) continue;
    double top = 0;
    for (const gfx::Pt& p : patch[0].pts) top = std::max(top, p.y);
    EXPECT_NEAR(top, 0.9 * fy(0), 1e-6);
    // Drawn after the numbers of the vertical axis, which it covers.
    std::size_t patch_at = 0, last_number = 0;
    for (std::size_t i = 0; i < l.commands.size(); ++i) {
      const gfx::Command& cmd = l.commands[i];
      if (cmd.kind == gfx::CmdKind::Polygon && cmd.style.colour == background) patch_at = i;
      if (cmd.kind == gfx::CmdKind::Text && cmd.justify == gfx::Justify::Right && cmd.pts[0].x < 0.15) last_number = i;
    }
    EXPECT_GT(patch_at, last_number);
  }
}

TEST_F(Graph2D_Test, ExcludedRegionsAreDrawnAgainInTheirColour) {
  struct Case {
    const char* name;
    float lo, hi;
    std::size_t markers;
  };
  // Profile x 10..20.
  const Case cases[] = {{"four points", 12, 15, 4},   {"one point", 12, 12.5f, 0}, {"low above high", 15, 12, 0},
                        {"beyond the view", 21, 30, 0}, {"at the start", 5, 11, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fio::reset_states(fio::State_Scope::Program);
    load(1, 11, 10, 0);
    Profile_Info& info = profile_slots.Profiles_Info(1);
    info.nexcl = 1;
    info.excl_min(1) = c.lo;
    info.excl_max(1) = c.hi;
    ASSERT_TRUE(Plot_ReMake_State());
    const gfx::DrawList l = full_picture();
    EXPECT_EQ(of(l, gfx::CmdKind::Marker, Grey).size(), c.markers);
    EXPECT_EQ(longest_line(l, Grey), c.markers);
    plot_preferences.show_excluded = false;
    EXPECT_TRUE(of(full_picture(), gfx::CmdKind::Marker, Grey).empty());
  }
}

TEST_F(Graph2D_Test, TitleByProfileCount) {
  struct Case {
    const char* name;
    const char* single_title;
    const char* profile_title;
    int32_t profiles;
    const char* shown;
  };
  const Case cases[] = {{"cut before CELL:", "", "LaB6 standard CELL: 4.15 4.15 4.15", 1, "LaB6 standard"},
                        {"no CELL:", "", "LaB6 standard", 1, "LaB6 standard"},
                        {"single title of 5", "Mine!", "LaB6 standard", 1, "Mine!"},
                        {"single title of 4 is not used", "Mine", "LaB6", 1, "LaB6"},
                        {"several profiles", "Mine!", "LaB6", 2, "Plot multi file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fio::reset_states(fio::State_Scope::Program);
    for (int32_t k = 1; k <= c.profiles; ++k) load(k, 4, 10, 0);
    profile_slots.Profiles(c.profiles).title = c.profile_title;
    plot_preferences.single_title = c.single_title;
    ASSERT_TRUE(Plot_ReMake_State());
    const gfx::DrawList l = full_picture();
    EXPECT_TRUE(has_text(l, c.shown)) << testing::PrintToString(texts(l));
    plot_preferences.title_text.position = 1;
    EXPECT_FALSE(has_text(full_picture(), c.shown));
  }
}

// A title longer than the window is written smaller so that both its ends stay on it; a
// short one keeps the size of its preference.
TEST_F(Graph2D_Test, LongTitlesAreWrittenSmallerToStayOnTheWindow) {
  const std::string long_title(120, 'W');
  for (const std::string& title : {std::string("LaB6 standard"), long_title}) {
    SCOPED_TRACE(title.size());
    fio::reset_states(fio::State_Scope::Program);
    load(1, 4, 10, 0);
    profile_slots.Profiles(1).title = title;
    ASSERT_TRUE(Plot_ReMake_State());
    const double preference = plot_preferences.title_text.size / 1000.0;
    const gfx::DrawList l = full_picture();
    const auto it = std::find_if(l.commands.begin(), l.commands.end(),
                                 [&](const gfx::Command& c) { return c.kind == gfx::CmdKind::Text &&
                                                             c.text == title; });
    ASSERT_NE(it, l.commands.end());
    EXPECT_LE(it->char_width * double(title.size()), 0.9 + 1e-9);
    if (title.size() * preference <= 0.9) {
      EXPECT_NEAR(it->char_width, preference, 1e-6);
    } else {
      EXPECT_LT(it->char_width, preference);
    }
  }
}

TEST_F(Graph2D_Test, DenseLinesKeepEachPixelColumnsExtremesAndHardCopiesEveryPoint) {
  load(1, 20000, 0, 0);
  murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
  for (int32_t i = 1; i <= 20000; ++i) {
    p.x(i) = 0.001f * float(i);
    p.y(i) = float((i * 7919) % 1000);  // jumps inside every column
  }
  p.xmin = p.x(1), p.xmax = p.x(20000), p.ymin = 0, p.ymax = 999;
  plot_preferences.profile_styles(1).marker_type = 1;
  ASSERT_TRUE(Plot_ReMake_State());
  auto line = [](const gfx::DrawList& l) {
    std::vector<gfx::Pt> pts;
    for (const gfx::Command& c : of(l, gfx::CmdKind::Polyline, Red))
      if (c.pts.size() > pts.size()) pts = c.pts;
    return pts;
  };
  const std::vector<gfx::Pt> thin = line(full_picture());
  EXPECT_LE(thin.size(), 4u * 841u);
  EXPECT_GT(thin.size(), 2u * 840u);
  // A hard copy keeps every point; each pixel column of the window reaches as low and as
  // high through the thinned line as through all of them.
  graphics_state.HardCopyActive = true;
  const std::vector<gfx::Pt> all = line(full_picture());
  EXPECT_EQ(all.size(), 20000u);
  auto reach = [](const std::vector<gfx::Pt>& pts) {
    std::map<int32_t, std::pair<double, double>> out;
    for (const gfx::Pt& q : pts) {
      auto [it, fresh] = out.try_emplace(int32_t(std::floor((q.x - 0.15) / 0.7 * 841)), q.y, q.y);
      it->second = {std::min(it->second.first, q.y), std::max(it->second.second, q.y)};
    }
    return out;
  };
  EXPECT_EQ(reach(thin), reach(all));
}

TEST_F(Graph2D_Test, ZeroRangesAreWidenedAndBrokenPrfStateStops) {
  load(1, 1, 5, 0);
  ASSERT_TRUE(Plot_ReMake_State());
  (void)picture(1, 5, 5, 0, 0);
  EXPECT_FLOAT_EQ(graphics_state.LastXmin, 4.95f);
  EXPECT_FLOAT_EQ(graphics_state.LastXmax, 5.05f);
  EXPECT_FLOAT_EQ(graphics_state.LastYmin, -1);
  EXPECT_FLOAT_EQ(graphics_state.LastYmax, 1);

  profile_slots.ProfilePRFloaded = true;
  profile_slots.ProfilePRFactive = 0;
  try {
    (void)picture(1, 0, 1, 0, 1);
    ADD_FAILURE() << "no stop";
  } catch (const fio::ProgramStop& e) {
    EXPECT_STREQ(e.what(), "Fault /pelv_graphics/plot_graph2d/034");
  }
  profile_slots.ProfilePRFactive = 2;
  EXPECT_THROW((void)picture(1, 0, 1, 0, 1), fio::ProgramStop);
}

// What the window shows at the middle of its drawing area (or at its top left corner).
uint32_t centre_pixel(bool corner = false) {
  const gfx::Rgba pic = res::window_picture(0);
  const std::size_t at = corner ? std::size_t(4 * (3 * pic.width + 3))
                                : (std::size_t(pic.height / 2) * std::size_t(pic.width) +
                                   std::size_t(pic.width / 2)) * 4;
  return uint32_t(pic.pixels[at]) | uint32_t(pic.pixels[at + 1]) << 8 | uint32_t(pic.pixels[at + 2]) << 16;
}

TEST_F(Graph2D_Test, RebuildAndRedrawPutTheBitmapOfTheModeOnTheWindow) {
  startup.Main_Back_Colour = rgb(10, 20, 30);
  Plot_ReMake();  // no profile: the empty screen
  EXPECT_EQ(centre_pixel(), uint32_t(rgb(10, 20, 30)));

  load(1, 5, 10, 1000);  // all points above the view's middle
  profile_slots.Profiles(1).ymin = 0;
  Plot_ReMake();
  EXPECT_EQ(Graphic_Mode(), "single");
  const int32_t first = graphics_state.WinBitmap;
  EXPECT_EQ(centre_pixel(), uint32_t(rgb(235, 235, 235)));

  struct Case {
    std::function<void()> mode;
    int32_t colour;
  };
  const Case cases[] = {{Set_Mode_None, rgb(10, 20, 30)},
                        {Set_Mode_Multi, rgb(235, 235, 235)},
                        {Set_Mode_Graph2DContour, rgb(214, 214, 214)},
                        {Set_Mode_Graph3D, rgb(220, 200, 253)},
                        {Set_Mode_Graph3DSurf, rgb(193, 193, 132)}};
  for (const Case& c : cases) {
    c.mode();
    profile_slots.nperfiles = 1;
    Refresh_Graph();
    // The views of all profiles draw over the middle; their background shows at the corner.
    const bool view = Graphic_Mode().starts_with("graph");
    EXPECT_EQ(centre_pixel(view), uint32_t(c.colour)) << Graphic_Mode();
  }
  EXPECT_NE(graphics_state.WinBitmap, first);
  EXPECT_TRUE(res::bitmap_exists(graphics_state.WinBitmap));
  EXPECT_FALSE(res::bitmap_exists(first));

  // In "calculation" the peaks go on the window, not into the bitmap.
  Set_Mode_Calculation(2);
  calc_lists.sel_peaks = {{12, 5000, 0}};
  graphics_state.PlotXmin = 10, graphics_state.PlotXmax = 14;
  Refresh_Graph();
  EXPECT_EQ(centre_pixel(), uint32_t(Black));
  const gfx::Rgba bitmap = res::bitmap_picture(graphics_state.WinBitmap);
  const std::size_t at = (std::size_t(bitmap.height / 2) * std::size_t(bitmap.width) +
                          std::size_t(bitmap.width / 2)) * 4;
  EXPECT_EQ(bitmap.pixels[at], 235);
}

}  // namespace
