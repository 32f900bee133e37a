// The live plot: its limits as a pure function of the pattern, the drawing list of the picture
// in profile and integrated mode (colours, marks by phase, excluded regions, axis texts, the
// status line), the first and later updates of a run, and the zoom and redraws of the window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/front_res/front_res.h"
#include "refinement/gui/tests/wkv2k_test_support.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"

namespace {

namespace gfx = kit::gfx;
namespace res = kit::res;
using wkv2k::gui;
using wkv2k_test::GuiFixture;
using wkv2k_test::Pattern;

constexpr int32_t Red = 255, Black = 0, Blue = 16711680, Green = 32768, White = 16777215;

struct Limits {
  float xmin, xmax, ymin, ymax;
};

Limits limits() { return {gui().Plot_Xmin, gui().Plot_Xmax, gui().Plot_Ymin, gui().Plot_Ymax}; }

void expect_limits(const Limits& want) {
  EXPECT_FLOAT_EQ(gui().Plot_Xmin, want.xmin);
  EXPECT_FLOAT_EQ(gui().Plot_Xmax, want.xmax);
  EXPECT_FLOAT_EQ(gui().Plot_Ymin, want.ymin);
  EXPECT_FLOAT_EQ(gui().Plot_Ymax, want.ymax);
  EXPECT_FLOAT_EQ(gui().Plot_Ymargin, 0.08f * (want.ymax - want.ymin));
}

// Points at x = 5, 6, ... 150 with counts y(x), the plot range 10 to 120.
Pattern points_5_to_150(float (*y)(float)) {
  Pattern p;
  p.n = 146;
  p.x0 = 5;
  p.dx = 1;
  p.y = y;
  p.lo = 10;
  p.hi = 120;
  return p;
}

TEST_F(GuiFixture, PlotLimits) {
  // The range is located by the library's locate_r: x(j) < x <= x(j+1), so the points from 9
  // (just below 10) to 119 (just below 120) are looked at.
  struct Case {
    const char* name;
    float (*y)(float);
    std::vector<std::pair<float, float>> excluded;
    int32_t cry;
    bool integrated;
    Limits want;
  };
  auto rising = [](float x) { return x - 20; };     // the lowest count in range negative
  auto lifted = [](float x) { return x + 100; };
  const Case cases[] = {
      {"range 10-120", lifted, {}, 0, false, {10, 119, 109, 219}},
      {"negative lowest count", rising, {}, 0, false, {10, 119, 0, 99}},
      {"excluded 0-12 and 115-200", rising, {{0, 12}, {115, 200}}, 0, false, {12, 115, 0, 94}},
      {"integrated by Cry", rising, {}, 1, false, {4.98f, 150.02f, 0, 130}},
      {"integrated by Int", rising, {{0, 200}}, 0, true, {4.98f, 150.02f, 0, 130}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::reset_program_state();
    wkv2k_test::put_pattern(points_5_to_150(c.y));
    kv::runc().Cry = c.cry;
    kv::pat(1).Integrated_Flag = c.integrated;
    kv::pat(1).Nex = int32_t(c.excluded.size());
    for (std::size_t k = 0; k < c.excluded.size(); ++k) {
      kv::pat(1).Excl_Low(int32_t(k) + 1) = c.excluded[k].first;
      kv::pat(1).Excl_High(int32_t(k) + 1) = c.excluded[k].second;
    }
    wkv2k::Set_Plot_Limits();
    expect_limits(c.want);
  }
}

TEST_F(GuiFixture, DegeneratePlotLimitsKeepThePreviousOnes) {
  // No points at all on a first drawing: an empty frame over the unit square.
  wkv2k_test::put_pattern(Pattern{});
  wkv2k::Set_Plot_Limits();
  wkv2k::Set_Plot_Frame();
  EXPECT_EQ(limits().xmin, 0);
  EXPECT_EQ(limits().xmax, 1);
  EXPECT_EQ(gui().Plot_Ymargin, 0);
  EXPECT_DOUBLE_EQ(gui().Frame_Y1, 0);
  EXPECT_DOUBLE_EQ(gui().Frame_Y2, 1);
  // Good limits, then a range without a point (Plot_X2 below Plot_X1): the good ones stay.
  Pattern p = points_5_to_150([](float x) { return x; });
  wkv2k_test::put_pattern(p);
  wkv2k::Set_Plot_Limits();
  const Limits good = limits();
  kv::pat(1).Range_Low = 100;
  kv::pat(1).Range_High = 50;
  wkv2k::Set_Plot_Limits();
  expect_limits(good);
  wkv2k_test::put_pattern(Pattern{});
  wkv2k::Set_Plot_Limits();
  expect_limits(good);
}

// ---- the picture -------------------------------------------------------------------------------

// The main window as the program opens it, at a fixed size.
void open_window() {
  res::open_main_window("Korvalin Program", wkv2k::Main_Menu, 800, 600);
  res::split_main_window(1);
  gui().Text_Pane = wkv2k::Text_Pane_Handle;
  gui().Plot_Pane = wkv2k::Plot_Pane_Handle;
}

std::vector<const gfx::Command*> of(const gfx::DrawList& l, gfx::CmdKind kind, int32_t colour) {
  std::vector<const gfx::Command*> out;
  for (const gfx::Command& c : l.commands)
    if (c.kind == kind && c.style.colour == colour) out.push_back(&c);
  return out;
}

std::vector<std::string> texts(const gfx::DrawList& l) {
  std::vector<std::string> out;
  for (const gfx::Command& c : l.commands)
    if (c.kind == gfx::CmdKind::Text) out.push_back(c.text);
  return out;
}

bool has_text(const gfx::DrawList& l, const std::string& t) {
  for (const std::string& s : texts(l))
    if (s == t) return true;
  return false;
}

// A plot-unit y as a fraction of the target: the plot area spans 0.15 to 0.85.
double frac_y(double y) { return 0.15 + 0.7 * (y - gui().Frame_Y1) / (gui().Frame_Y2 - gui().Frame_Y1); }
double frac_x(double x) { return 0.15 + 0.7 * (x - gui().Frame_X1) / (gui().Frame_X2 - gui().Frame_X1); }

// A profile pattern of 101 points from 10 to 60, calculated 100 (or as given) and observed
// 110 (with one point at 300), background 20, three phases.
void profile_pattern(float calculated = 100.0f) {
  Pattern p;
  p.n = 101;
  p.x0 = 10;
  p.dx = 0.5f;
  p.y = [](float x) { return x == 30 ? 300.0f : 110.0f; };
  p.yc = [calculated](float) { return calculated; };
  p.background = 20;
  p.lo = 10;
  p.hi = 60;
  wkv2k_test::put_pattern(p);
  kv::runc().Nph = 3;
  kv::runc().Cry = 0;
  // A mark exactly at the lowest x, one beyond the range, and marks of each phase.
  wkv2k_test::put_reflections({{10, 1}, {20, 1}, {25, 2}, {35, 3}, {70, 1}, {59.5f, 3}});
  kv::pat(1).Nex = 2;
  kv::pat(1).Excl_Low(1) = 40, kv::pat(1).Excl_High(1) = 45;  // inside
  kv::pat(1).Excl_Low(2) = 70, kv::pat(1).Excl_High(2) = 80;  // beyond the range: not drawn
  kv::data().Tsample(1) = 0;
  kv::cycle().Icyc = 3;
  kv::cycle().Chi2_Pattern(1) = 1.84f;
  kv::front().File_Code(1) = "job";
  kv::front().Data_File_Ext(1) = ".dat";
}

TEST_F(GuiFixture, ProfilePicture) {
  open_window();
  profile_pattern();
  wkv2k::Update_Live_Plot(0);
  EXPECT_TRUE(gui().Plot_Ready);
  EXPECT_EQ(gui().Plot_Bitmap, 0);  // count 0: limits and frame only
  expect_limits({10, 60, 110, 300});
  wkv2k::Update_Live_Plot(1);
  ASSERT_EQ(gui().Plot_Bitmap, wkv2k::Plot_Bitmap_Id);
  const gfx::DrawList& l = wkv2k::plot_bitmap_list();
  EXPECT_EQ(gui().Window_List.dump(), l.dump());  // the picture put into the pane

  EXPECT_EQ(of(l, gfx::CmdKind::Marker, Red).size(), 101u);
  // The calculated line carries the background without the argument: 120 at every point.
  const auto black_lines = of(l, gfx::CmdKind::Polyline, Black);
  ASSERT_FALSE(black_lines.empty());
  EXPECT_NEAR(black_lines.front()->pts.front().y, frac_y(120), 1e-9);
  // The difference about the baseline ymin - 2 margin: obs - calc = -10 at most points.
  const double margin = gui().Plot_Ymargin;
  const auto blue = of(l, gfx::CmdKind::Polyline, Blue);
  ASSERT_FALSE(blue.empty());
  EXPECT_NEAR(blue.front()->pts.front().y, frac_y(110 - 2 * margin - 10), 1e-9);
  // Green marks strictly inside the x range, one row per phase: s = margin / 4.
  const auto green = of(l, gfx::CmdKind::Polyline, Green);
  ASSERT_EQ(green.size(), 4u);  // 10 is the lowest x and 70 lies beyond: no marks
  const double s = margin / 4;
  const double rows[] = {20, 25, 35, 59.5};
  const int32_t phases[] = {1, 2, 3, 3};
  for (std::size_t i = 0; i < green.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(green[i]->pts[0].x, frac_x(rows[i]), 1e-9);
    EXPECT_NEAR(green[i]->pts[0].y, frac_y(110 - phases[i] * s), 1e-9);
    EXPECT_NEAR(green[i]->pts[1].y, frac_y(110 - phases[i] * s - 2 * s), 1e-9);
  }
  // One white filled rectangle over the whole height, for the region inside the range.
  const auto white = of(l, gfx::CmdKind::Polygon, White);
  ASSERT_EQ(white.size(), 1u);
  EXPECT_EQ(white[0]->fill, gfx::FillKind::Solid);
  double lo = 1, hi = 0, bottom = 1, top = 0;
  for (const gfx::Pt& q : white[0]->pts) {
    lo = std::min(lo, q.x), hi = std::max(hi, q.x), bottom = std::min(bottom, q.y), top = std::max(top, q.y);
  }
  EXPECT_NEAR(lo, frac_x(40), 1e-9);
  EXPECT_NEAR(hi, frac_x(45), 1e-9);
  EXPECT_NEAR(bottom, 0.15, 1e-9);
  EXPECT_NEAR(top, 0.85, 1e-9);
  EXPECT_TRUE(has_text(l, "2Theta"));
  EXPECT_TRUE(has_text(l, "Intensity (arb. units)"));
  EXPECT_TRUE(has_text(l, "Cycle:  3     Chi2:  1.84    job.dat"));

  // A picture for people to look at, beside the test program.
  const auto [w, h] = res::window_drawing_size();
  EXPECT_TRUE(res::save_picture(l, res::PictureFile::Png, (old_dir_ / "wkv2k_live_plot.png").string(), w, h));

  // The main window's redraw: no background, the same limits.
  wkv2k::Draw_Live_Pattern(1);
  const auto redrawn = of(wkv2k::plot_bitmap_list(), gfx::CmdKind::Polyline, Black);
  ASSERT_FALSE(redrawn.empty());
  EXPECT_NEAR(redrawn.front()->pts.front().y, frac_y(100), 1e-9);
}

TEST_F(GuiFixture, IntegratedPicture) {
  open_window();
  Pattern p;
  p.n = 20;
  p.x0 = 0.1f;
  p.dx = 0.02f;
  p.y = [](float x) { return 1000 * x; };
  p.yc = [](float x) { return 900 * x; };
  wkv2k_test::put_pattern(p);
  kv::runc().Cry = 1;
  wkv2k_test::put_reflections({{0.2f, 1}});
  wkv2k::Update_Live_Plot(1);
  const gfx::DrawList& l = wkv2k::plot_bitmap_list();
  // Observed, calculated and difference as markers; the baseline a blue line; no marks.
  EXPECT_TRUE(of(l, gfx::CmdKind::Polyline, Green).empty());
  EXPECT_EQ(of(l, gfx::CmdKind::Marker, Black).size(), 20u);
  const auto blue = of(l, gfx::CmdKind::Polyline, Blue);
  ASSERT_EQ(blue.size(), 1u);
  const double base = gui().Plot_Ymin - 2 * gui().Plot_Ymargin;
  EXPECT_NEAR(blue[0]->pts[0].y, frac_y(base), 1e-9);
  EXPECT_TRUE(has_text(l, "sin(Theta)/Lambda"));
  EXPECT_TRUE(has_text(l, "Intensity (arb. units)"));
}

TEST_F(GuiFixture, AxisTextsAndStatusLines) {
  open_window();
  struct Case {
    int32_t uni, cry;
    float temperature;
    const char* x;
    const char* status;
    int32_t cycle = 3;
  };
  const Case cases[] = {
      {0, 0, 0, "2Theta", "Cycle:  3     Chi2:  1.84    job.dat"},
      // A search past cycle 999 widens the field instead of filling it with asterisks.
      {0, 0, 0, "2Theta", "Cycle:1234     Chi2:  1.84    job.dat", 1234},
      {1, 0, 300, "TOF (usec)", "Temperature:   300.00    Cycle:  3     Chi2:  1.84    job.dat"},
      {2, 0, 0, "Energy (KeV)", "Cycle:  3     Chi2:  1.84    job.dat"},
      {7, 0, 0, nullptr, "Cycle:  3     Chi2:  1.84    job.dat"},
      {0, 3, 0, "sin(Theta)/Lambda", "Function evaluations:          3           job.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uni * 10 + c.cry);
    profile_pattern();
    kv::pat(1).Uni = c.uni;
    kv::runc().Cry = c.cry;
    kv::data().Tsample(1) = c.temperature;
    kv::cycle().Icyc = c.cycle;
    wkv2k::Set_Plot_Limits();
    wkv2k::Set_Plot_Frame();
    wkv2k::Draw_Live_Pattern();
    const gfx::DrawList& l = wkv2k::plot_bitmap_list();
    if (c.x) {
      EXPECT_TRUE(has_text(l, c.x));
      EXPECT_TRUE(has_text(l, "Intensity (arb. units)"));
    } else {
      EXPECT_FALSE(has_text(l, "Intensity (arb. units)"));
    }
    EXPECT_TRUE(has_text(l, c.status));
  }
}

// A run that stopped at cycle 11 of 20: the updates show the cycle reached, and so does a
// redraw after the run, though the engine's counter holds NCY for the final calculations.
// The updates of a fast run are drawn a few times a second; the last one when the run ends.
TEST_F(GuiFixture, PlotShowsTheCycleReachedAndDrawsAFewTimesASecond) {
  open_window();
  wkv2k::bind_window_sink();
  profile_pattern();
  kv::runc().NCY = 20;
  kv::sink().clear_live_plot();
  for (int32_t c = 1; c <= 11; ++c) {
    kv::cycle().Icyc = c;
    wkv2k::Update_Live_Plot(c);
  }
  EXPECT_TRUE(gui().Plot_Pending);  // eleven updates within the interval: one drawing
  EXPECT_TRUE(has_text(wkv2k::plot_bitmap_list(), "Cycle:  1     Chi2:  1.84    job.dat"));
  wkv2k::finish_live_plot();
  EXPECT_FALSE(gui().Plot_Pending);
  EXPECT_TRUE(has_text(wkv2k::plot_bitmap_list(), "Cycle: 11     Chi2:  1.84    job.dat"));
  kv::cycle().Icyc = kv::runc().NCY;
  wkv2k::Draw_Live_Pattern(1);
  EXPECT_TRUE(has_text(wkv2k::plot_bitmap_list(), "Cycle: 11     Chi2:  1.84    job.dat"));
}

// The run's end draws its final arrays even when its last update was drawn at once: the
// final calculation comes after it (a Load showed Ycalc of an early cycle at the end).
TEST_F(GuiFixture, LastFrameShowsTheFinalCalculation) {
  open_window();
  wkv2k::bind_window_sink();
  profile_pattern();
  kv::sink().clear_live_plot();
  wkv2k::Update_Live_Plot(1);
  ASSERT_FALSE(gui().Plot_Pending);
  const auto early = of(wkv2k::plot_bitmap_list(), gfx::CmdKind::Polyline, Black);
  ASSERT_FALSE(early.empty());
  EXPECT_NEAR(early.front()->pts.front().y, frac_y(120), 1e-9);
  profile_pattern(90.0f);  // the final calculation
  wkv2k::finish_live_plot();
  const auto last = of(wkv2k::plot_bitmap_list(), gfx::CmdKind::Polyline, Black);
  ASSERT_FALSE(last.empty());
  EXPECT_NEAR(last.front()->pts.front().y, frac_y(110), 1e-9);
}

TEST_F(GuiFixture, ZoomKeptThroughARunUntilItsEnd) {
  open_window();
  wkv2k::bind_window_sink();
  profile_pattern();
  wkv2k::Update_Live_Plot(0);
  gui().Plot_Xmin = 20, gui().Plot_Xmax = 30;  // the user's zoom
  wkv2k::Update_Live_Plot(2);
  EXPECT_FLOAT_EQ(gui().Plot_Xmin, 20);
  // The end of the run marks the next update to start afresh.
  kv::sink().reset_live_plot();
  EXPECT_TRUE(gui().Plot_Reset);
  wkv2k::Update_Live_Plot(1);
  EXPECT_FALSE(gui().Plot_Reset);
  EXPECT_FLOAT_EQ(gui().Plot_Xmin, 10);
}

// ---- the window's mouse, expose and resize ----------------------------------------------------

kit::Message mouse(kit::MsgKind kind, int32_t button, double fx, double fy) {
  const auto [w, h] = res::window_drawing_size();
  kit::Message m;
  m.kind = kind;
  m.value1 = button;
  m.x = int32_t(std::lround(fx * w));
  m.y = int32_t(std::lround((1 - fy) * h));
  return m;
}

std::vector<gfx::DrawMode> band_modes() {
  std::vector<gfx::DrawMode> out;
  for (const gfx::Command& c : gui().Band_List.commands) {
    EXPECT_EQ(c.style.colour, Red);
    out.push_back(c.style.mode);
  }
  return out;
}

TEST_F(GuiFixture, ZoomExposeAndResize) {
  using M = kit::MsgKind;
  using D = gfx::DrawMode;
  write("job.pcr", "title\n!Job\n 0\n");
  write("job.dat", "x\n");
  wkv2k_test::stand_ins().on_read = [] { profile_pattern(); };
  wkv2k_test::stand_ins().on_cycles = [] {
    kv::Update_Live_Plot(0);
    kv::Update_Live_Plot(1);
  };
  EXPECT_EQ(run({"job"}, "menu 40004\n"), 0);
  ASSERT_EQ(runs().size(), 1u);
  const std::string plotted = wkv2k::plot_bitmap_list().dump();
  const double x1 = gui().Frame_X1, x2 = gui().Frame_X2, y1 = gui().Frame_Y1, y2 = gui().Frame_Y2;
  EXPECT_TRUE(gui().Plot_Reset);  // set by the run's end

  // The window is closed by Exit; open it again for the messages, as after start-up.
  open_window();
  gui().Job_Loaded = true;
  wkv2k::put_plot_bitmap();
  // Press, two moves and a release: exclusive-or pairs, then one normal rectangle.
  wkv2k::handle_message(mouse(M::MouseButDown, 1, 0.15 + 0.7 * 0.25, 0.15 + 0.7 * 0.5));
  EXPECT_EQ(band_modes(), (std::vector<D>{D::Xor}));
  wkv2k::handle_message(mouse(M::MouseMove, 0, 0.5, 0.6));
  wkv2k::handle_message(mouse(M::MouseMove, 0, 0.15 + 0.7 * 0.75, 0.15 + 0.7 * 0.9));
  EXPECT_EQ(band_modes(), (std::vector<D>{D::Xor, D::Xor, D::Xor, D::Xor, D::Xor}));
  // Each move erases the rectangle before: the same corners drawn twice in a row.
  EXPECT_EQ(gui().Band_List.commands[0].pts, gui().Band_List.commands[1].pts);
  EXPECT_EQ(gui().Band_List.commands[2].pts, gui().Band_List.commands[3].pts);
  wkv2k::handle_message(mouse(M::MouseButUp, 1, 0.15 + 0.7 * 0.75, 0.15 + 0.7 * 0.9));
  EXPECT_EQ(band_modes(), (std::vector<D>{D::Xor, D::Xor, D::Xor, D::Xor, D::Xor, D::Xor, D::Normal}));
  EXPECT_FALSE(gui().Dragging);
  const double tol_x = (x2 - x1) / 500, tol_y = (y2 - y1) / 300;
  EXPECT_NEAR(gui().Plot_Xmin, x1 + 0.25 * (x2 - x1), tol_x);
  EXPECT_NEAR(gui().Plot_Xmax, x1 + 0.75 * (x2 - x1), tol_x);
  EXPECT_NEAR(gui().Plot_Ymin, y1 + 0.5 * (y2 - y1), tol_y);
  EXPECT_NEAR(gui().Plot_Ymax, y1 + 0.9 * (y2 - y1), tol_y);
  EXPECT_FLOAT_EQ(gui().Plot_Ymargin, 0.08f * (gui().Plot_Ymax - gui().Plot_Ymin));
  const std::string zoomed = wkv2k::plot_bitmap_list().dump();
  EXPECT_NE(zoomed, plotted);
  EXPECT_EQ(gui().Window_List.dump(), zoomed);

  // A release within 0.001 of the press changes nothing.
  const Limits before = limits();
  wkv2k::handle_message(mouse(M::MouseButDown, 1, 0.4, 0.4));
  wkv2k::handle_message(mouse(M::MouseButUp, 1, 0.4, 0.4));
  expect_limits(before);
  EXPECT_EQ(wkv2k::plot_bitmap_list().dump(), zoomed);

  // Expose puts the stored picture back without drawing it again; resize draws it again.
  kv::arrays().Y(31, 1) = 250;  // x 25: inside the zoomed range
  kit::Message expose;
  expose.kind = M::Expose;
  wkv2k::handle_message(expose);
  EXPECT_EQ(gui().Window_List.dump(), zoomed);
  kit::Message resize;
  resize.kind = M::Resize;
  wkv2k::handle_message(resize);
  EXPECT_NE(wkv2k::plot_bitmap_list().dump(), zoomed);
  EXPECT_EQ(gui().Window_List.dump(), wkv2k::plot_bitmap_list().dump());

  // The right button shows the full range again.
  wkv2k::handle_message(mouse(M::MouseButDown, 3, 0.5, 0.5));
  expect_limits({10, 60, 110, 300});
}

}  // namespace
