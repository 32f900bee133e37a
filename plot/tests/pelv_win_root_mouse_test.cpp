// The mouse tools of the 2-D graph driven by synthetic messages at the pixels of plot points:
// the read-out, the zoom and the click by mode, the pattern pointed at, the clipboard blocks,
// the drag of the window, the excluded-region band, and the scalings and the offset with their
// confirmation.
#include <array>
#include <cmath>

#include "kit/front_res/front_windows.h"
#include "pelv_window_test_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/io/pelv_io_files.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/errors.h"

namespace {

using namespace pelv;
namespace res = kit::res;
using kit::MsgKind;
constexpr int32_t Left = kit::mouse::button_left, Right = kit::mouse::button_right;

// The fixture puts the program's states back before and after each test, so the helpers below
// write freely into the global state.
class Mouse_Test : public pelv_test::Root_Window_Test {};

// Slot k: x 0..100 step 1, y = y0 + slope x.
void load(int32_t k, float y0, float slope = 0) {
  // Slots and points count from 1, so point i lies at x = i - 1 and the last of the 101 points at
  // x = 100.
  murv::Diffraction_Pattern& p = profile_slots.Profiles(k);
  murv::Allocate_Diffraction_Pattern(p, 101);
  p.scattering_variable = "2theta";
  for (int32_t i = 1; i <= 101; ++i) p.x(i) = float(i - 1), p.y(i) = y0 + slope * p.x(i);
  p.npts = 101;
  p.xmin = 0, p.xmax = 100;
  // The pattern is a straight line, so its two end points hold the lowest and the highest y for a
  // slope of either sign.
  p.ymin = std::min(p.y(1), p.y(101)), p.ymax = std::max(p.y(1), p.y(101));
  profile_slots.Profiles_Info(k).file_name = "p" + std::to_string(k) + ".dat";
  profile_slots.Profiles_Info(k).kind = "DATA";
  // The count only grows, so loading a lower slot after a higher one does not hide the higher one.
  profile_slots.nperfiles = std::max(profile_slots.nperfiles, k);
}

// The graph drawn with the window x1..x2, y1..y2.
void view(float x1, float x2, float y1, float y2) {
  Graphics_State& s = graphics_state;
  s.PlotXmin = x1, s.PlotXmax = x2, s.PlotYmin = y1, s.PlotYmax = y2;
  plot_graph2d(profile_slots.nperfiles, x1, x2, y1, y2);
}

// A window whose pixels fall on multiples of sx in x and sy in y: x from about x0 over the
// plot area's width in pixels times sx, y from about 0 likewise, so that the messages carry
// the plot points exactly.
void grid(float sx = 0.1f, float sy = 1, float x0 = 0) {
  // The frame fields are fractions of the drawing area; times its size they give the edges of the
  // plot area in pixels, which need not be whole numbers.
  const Graphics_State& s = graphics_state;
  const auto [w, h] = res::window_drawing_size(0);
  const float left = s.FrameLeft * float(w), bottom = s.FrameBottom * float(h);
  // The first axis value makes up for the fraction of a pixel at the frame's edge. With left =
  // 60.4, x0 = 0 and sx = 0.1 the axis starts at 0.04, and column 61, 0.6 pixels further, falls on
  // 0.04 + 0.06 = 0.1. The window therefore starts at or just above x0, which is why tests compare
  // with a window they have read back.
  const float x1 = x0 + (left - std::floor(left)) * sx, y1 = (bottom - std::floor(bottom)) * sy;
  // The span is the plot area's size in pixels times the step, so one pixel is worth sx in x and
  // sy in y; the tolerances of the tests follow from these steps.
  view(x1, x1 + (s.FrameRight - s.FrameLeft) * float(w) * sx, y1, y1 + (s.FrameTop - s.FrameBottom) * float(h) * sy);
}

// Profiles loaded, their mode set, and the grid window.
void graph(int32_t profiles) {
  // Profile k is flat at y = 100 k, which keeps the profiles apart when a test points at one of
  // them.
  for (int32_t k = 1; k <= profiles; ++k) load(k, 100.0f * float(k));
  // ASSERT_TRUE needs a function that returns void; when it fails it leaves this helper before the
  // grid window is drawn.
  ASSERT_TRUE(Plot_ReMake_State());
  grid();
}

// Takes a plot point to a pixel through the axes last drawn, held in the Last fields, so a graph
// has to be on the screen first. Pixel rows count downwards while frame fractions count upwards,
// hence 1 - fy.
std::pair<int32_t, int32_t> pixel(float x, float y) {
  const Graphics_State& s = graphics_state;
  const auto [w, h] = res::window_drawing_size(0);
  const float fx = s.FrameLeft + (x - s.LastXmin) / (s.LastXmax - s.LastXmin) * (s.FrameRight - s.FrameLeft);
  const float fy = s.FrameBottom + (y - s.LastYmin) / (s.LastYmax - s.LastYmin) * (s.FrameTop - s.FrameBottom);
  return {int32_t(std::lround(fx * float(w))), int32_t(std::lround((1 - fy) * float(h)))};
}

// Calls the tool directly, past the routing by mode, with the message put where the tools look for
// it. The pixel is worked out at the moment of sending, so once the axes have changed the same x
// and y lead to another pixel.
void send(void (*routine)(), MsgKind kind, int32_t button, float x, float y) {
  kit::Message m;
  m.kind = kind;
  m.value1 = button;
  std::tie(m.x, m.y) = pixel(x, y);
  main_loop.msg_record = m;
  main_loop.msg_type = kind;
  routine();
}
// A whole gesture in the order a real mouse gives it: the cursor arrives, the button goes down,
// the cursor travels, the button comes up. With equal ends it is a click.
void drag(void (*routine)(), float x1, float y1, float x2, float y2) {
  send(routine, MsgKind::MouseMove, 0, x1, y1);
  send(routine, MsgKind::MouseButDown, Left, x1, y1);
  send(routine, MsgKind::MouseMove, 0, x2, y2);
  send(routine, MsgKind::MouseButUp, Left, x2, y2);
}

// The scaling and offset tools take a list of profiles, but send() calls routines without
// arguments, so the wrappers below pass this variable on. It holds one flag for each profile, 1
// for ticked, and the fixture does not reset it: a test sets it before using a wrapper.
std::vector<int32_t> chosen;
void scale_x() { MouseMovement_ScalingX(chosen); }
void scale_y() { MouseMovement_ScalingY(chosen); }
void offset() { MouseMovement_OffsetAlign(chosen); }

// The order is x low, x high, y low, y high, and the floats are compared exactly where a gesture
// must leave the window alone.
std::array<float, 4> window() {
  const Graphics_State& s = graphics_state;
  return {s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax};
}

TEST_F(Mouse_Test, ZoomByEitherDirectionAndAClickKeepsTheWindow) {
  graph(1);
  const std::array<float, 4> before = window();
  // A press and release on one spot, and a drag of at most 0.002 in x, are clicks.
  drag(MouseMovement_Dispatch, 30, 100, 30, 100);
  EXPECT_EQ(window(), before);
  // The motion is 200 in y but 0 in x, so the height alone does not make it a zoom.
  drag(MouseMovement_Dispatch, 30, 100, 30, 300);
  EXPECT_EQ(window(), before);
  drag(MouseMovement_Dispatch, 20, 100, 40, 300);
  const std::array<float, 4> forward = window();
  // The tolerances are one pixel of the default grid, 0.1 in x and 1 in y.
  EXPECT_NEAR(forward[0], 20, 0.1);
  EXPECT_NEAR(forward[1], 40, 0.1);
  EXPECT_NEAR(forward[2], 100, 1);
  EXPECT_NEAR(forward[3], 300, 1);
  // The zoom has changed the axes; the grid is drawn again so that the reversed drag meets the
  // same pixels and must give exactly the same window.
  grid();
  drag(MouseMovement_Dispatch, 40, 300, 20, 100);
  EXPECT_EQ(window(), forward);
  // The release has to clear the drag state, or the next motion would go on with the old band.
  EXPECT_EQ(root_mouse.zoom_drag, 0);
  // A band with no height zooms in x and keeps the y window (no window of zero height).
  grid();
  drag(MouseMovement_Dispatch, 20, 200, 40, 200);
  EXPECT_NEAR(graphics_state.PlotXmax, 40, 0.1);
  EXPECT_EQ(graphics_state.PlotYmin, before[2]);
  EXPECT_EQ(graphics_state.PlotYmax, before[3]);
}

TEST_F(Mouse_Test, ReadOutInsideTheAxesOnlyAndTheRightPressShowsAll) {
  graph(1);
  send(MouseMovement_Dispatch, MsgKind::MouseMove, 0, 42, 280);
  EXPECT_EQ(res::status_bar_contents(3), " X=      42.0000");
  EXPECT_EQ(res::status_bar_contents(4), " Y=        280.0");
  // One unit past the right axis is ten pixels at 0.1 each, clearly outside, and both read-out
  // fields go blank.
  send(MouseMovement_Dispatch, MsgKind::MouseMove, 0, graphics_state.LastXmax + 1, 280);
  EXPECT_EQ(res::status_bar_contents(3), " ");
  EXPECT_EQ(res::status_bar_contents(4), " ");
  EXPECT_FALSE(root_mouse.cursor_inside);

  Set_Mode_Calculation(0);
  Graphics_State& s = graphics_state;
  s.FullXmin = 0, s.FullXmax = 100, s.FullYmin = 0, s.FullYmax = 1000;
  send(MouseMovement_Dispatch, MsgKind::MouseButDown, Right, 42, 280);
  // The full x range is taken as it is, while y gains 50 at each end, 5 % of its range of 1000.
  EXPECT_EQ(window(), (std::array<float, 4>{0, 100, -50, 1050}));
}

TEST_F(Mouse_Test, PointedPatternIsTheNearestStoredPointAndATieKeepsTheLowerSlot) {
  load(1, 100);
  load(2, 300);
  load(3, 100);  // as near as slot 1 everywhere
  // Starts at a value no search returns, so that the checks see what the routine wrote.
  int32_t slot = -1;
  // Slots 1 and 3 are both 20 away in y and slot 2 is 180 away; the tie goes to slot 1.
  Find_Pointed_Pattern(50.5f, 120, slot);
  EXPECT_EQ(slot, 1);
  Find_Pointed_Pattern(50, 250, slot);
  EXPECT_EQ(slot, 2);
  // x = 101 lies beyond the patterns' range of 0 to 100, so the answer is 0, for no pattern,
  // although a stored point is only 1 away.
  Find_Pointed_Pattern(101, 100, slot);
  EXPECT_EQ(slot, 0);

  ASSERT_TRUE(Plot_ReMake_State());
  ASSERT_EQ(Graphic_Mode(), "multi");
  grid();
  drag(MouseMovement_Dispatch, 30, 290, 30, 290);
  EXPECT_EQ(res::status_bar_contents(2), "Pointed Pattern    2");
  grid();
  // The points up to x = 100 stay stored and only the upper limits shrink, so the click at x = 30
  // shows that xmax decides whether a pattern is a candidate.
  profile_slots.Profiles(1).xmax = profile_slots.Profiles(2).xmax = profile_slots.Profiles(3).xmax = 20;
  drag(MouseMovement_Dispatch, 30, 290, 30, 290);
  EXPECT_EQ(res::status_bar_contents(2), "Pointed Pattern    0");
}

TEST_F(Mouse_Test, ClipboardBlocksPileUpNewestOnTop) {
  load(1, 100);
  Profile_Info& info = profile_slots.Profiles_Info(1);
  info.kind = "PRF";
  info.nrefl = 3;
  info.ref_pos.allocate({fio::Bounds{1, 3}});
  info.ref_label.allocate({fio::Bounds{1, 3}});
  for (int32_t r = 1; r <= 3; ++r) info.ref_pos(r) = 10.0f * float(r), info.ref_label(r) = " 1 0 " + std::to_string(r);
  profile_slots.ProfilePRFactive = 1;
  startup.Line_End = "\r\n";
  // An empty selection must not bring the dialog up.
  Show_Clipboard_Values(0, {});
  EXPECT_FALSE(startup.Clipboard_Shown);
  Show_Clipboard_Values(2, {1, 3});
  EXPECT_TRUE(startup.Clipboard_Shown);
  Show_Clipboard_Values(1, {2});
  res::select_dialog(Clipboard_Dialog);
  EXPECT_EQ(res::get_text(Clipboard_Field),
            "   1)    20.0000 1 0 2\r\n---------\r\n   2)    30.0000 1 0 3\r\n   1)    10.0000 1 0 1\r\n"
            "---------\r\n");
}

TEST_F(Mouse_Test, DragMovesTheWindowByHalfTheMotionAndARightPressEndsTheTool) {
  graph(1);
  const std::array<float, 4> before = window();
  // A press in the middle of the plot and a motion of 10 to the right, both inside whatever
  // width the window has.
  const float from = 0.5f * (before[0] + before[1]) - 5, to = from + 10;
  graphics_state.MoveMode = 1;
  send(MouseMovement_DragPlot, MsgKind::MouseButDown, Left, before[1] + 1, 100);  // outside: no drag
  send(MouseMovement_DragPlot, MsgKind::MouseMove, 0, to, 100);
  EXPECT_EQ(window(), before);
  send(MouseMovement_DragPlot, MsgKind::MouseButDown, Left, from, 100);
  send(MouseMovement_DragPlot, MsgKind::MouseMove, 0, to, 100);
  const std::array<float, 4> w = window();
  // The motion is +10 in x, so both ends of the window go down by 5; the y ends stay because the
  // cursor kept its height.
  EXPECT_NEAR(w[0], before[0] - 5, 0.01);
  EXPECT_NEAR(w[1], before[1] - 5, 0.01);
  EXPECT_NEAR(w[2], before[2], 0.01);
  send(MouseMovement_DragPlot, MsgKind::MouseButUp, Left, to, 100);
  EXPECT_FALSE(root_mouse.dragging);
  send(MouseMovement_DragPlot, MsgKind::MouseButDown, Right, to, 100);
  EXPECT_EQ(graphics_state.MoveMode, 0);
}

TEST_F(Mouse_Test, BandAddsTheOrderedRegionClampedToTheAxes) {
  graph(1);
  Profile_Info& info = profile_slots.Profiles_Info(1);
  struct Case {
    float from, to, lo, hi;
  };
  const float right = graphics_state.LastXmax;
  // In turn: a band drawn from right to left, one begun left of the axes, one ended beyond the
  // right axis, and one without width, which still counts as a region.
  const Case cases[] = {{40, 30, 30, 40}, {-5, 10, 0, 10}, {40, right + 5, 40, right}, {20, 20, 20, 20}};
  for (const Case& c : cases) {
    // An accepted band sets MoveMode back to 0, so each round draws the graph and switches the
    // tool on again.
    grid();
    graphics_state.MoveMode = 2;
    drag(MouseMovement_SelExclReg, c.from, 200, c.to, 200);
    ASSERT_EQ(graphics_state.MoveMode, 0);
    // A new region is stored last, at index nexcl.
    EXPECT_NEAR(info.excl_min(info.nexcl), c.lo, 0.001) << c.from;
    EXPECT_NEAR(info.excl_max(info.nexcl), c.hi, 0.001) << c.from;
  }
  // Regions are neither merged nor sorted out: 30 to 40 and the one starting at 40 touch, yet both
  // are kept.
  EXPECT_EQ(info.nexcl, 4);
  // A right press ends the tool without a region.
  send(MouseMovement_SelExclReg, MsgKind::MouseButDown, Left, 10, 200);
  send(MouseMovement_SelExclReg, MsgKind::MouseButDown, Right, 20, 200);
  // The left release that follows the right press finds no band in progress and must add nothing.
  send(MouseMovement_SelExclReg, MsgKind::MouseButUp, Left, 20, 200);
  EXPECT_EQ(info.nexcl, 4);
  // A full profile is refused.
  info.nexcl = 100;
  play("answer 1\n");
  drag(MouseMovement_SelExclReg, 10, 200, 20, 200);
  EXPECT_EQ(
      boxes(), std::vector<std::string>{"Error Message | Profile No p1.dathas too much number of Excluded Regions"});
  EXPECT_EQ(info.nexcl, 100);
}

TEST_F(Mouse_Test, BandOverSeveralProfilesGoesThroughTheDialog) {
  graph(2);
  // With two profiles a dialog asks where the region goes. It comes up while the drag's messages
  // are handled, so the clicks are queued before the drag.
  play("click 1332\nclick 1\n");
  drag(MouseMovement_SelExclReg, 40, 200, 30, 200);
  for (int32_t k = 1; k <= 2; ++k) {
    ASSERT_EQ(profile_slots.Profiles_Info(k).nexcl, 1);
    EXPECT_NEAR(profile_slots.Profiles_Info(k).excl_min(1), 30, 0.1);
  }
  play("click 2\n");  // cancelled: no message
  drag(MouseMovement_SelExclReg, 40, 200, 30, 200);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(profile_slots.Profiles_Info(1).nexcl, 1);
}

// The pivot of a scaling X accepted at x = 5, y = 200.
void pivot_x() {
  // The first stage of a scaling is a click that sets the pivot; only the next drag gives the
  // factor.
  graphics_state.MoveMode = 5;
  drag(scale_x, 5, 200, 5, 200);
  ASSERT_TRUE(root_mouse.pivot_set);
}

TEST_F(Mouse_Test, ScalingXMultipliesTheChosenProfilesAndTheirRegions) {
  graph(2);
  chosen = {1, 0};
  profile_slots.Profiles_Info(1).nexcl = 1;
  profile_slots.Profiles_Info(1).excl_min(1) = 10, profile_slots.Profiles_Info(1).excl_max(1) = 12;
  pivot_x();
  // Queued after the pivot click: play() also empties the log, so boxes() shows just the
  // confirmation.
  play("answer 1\n");
  // The factor is the end over the start in x, 30 / 20 = 1.5; the change in y from 300 to 200
  // plays no part.
  drag(scale_x, 20, 300, 30, 200);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Confirmation | The following profiles will be scaling at X according\r"
                                              "to following equation: X' =       1.5000X      0.0000\rp1.dat\r"});
  const murv::Diffraction_Pattern &p = profile_slots.Profiles(1), &q = profile_slots.Profiles(2);
  EXPECT_NEAR(p.x(101), 150, 0.001);
  EXPECT_NEAR(p.xmax, 150, 0.001);
  // The excluded region scales with its profile: 12 * 1.5 = 18.
  EXPECT_NEAR(profile_slots.Profiles_Info(1).excl_max(1), 18, 0.001);
  EXPECT_EQ(p.y(101), 100);
  EXPECT_EQ(q.x(101), 100);  // not ticked
  EXPECT_EQ(graphics_state.MoveMode, 0);
  EXPECT_FALSE(root_mouse.pivot_set);
}

TEST_F(Mouse_Test, ScalingYHalvesAndCancelChangesNothing) {
  for (const bool ok : {true, false}) {
    // The second round needs the same fresh start as the first, so the states are reset here too,
    // and window_open is set again as the fixture does.
    fio::reset_states(fio::State_Scope::Program);
    root_window.window_open = true;
    load(1, 0, 10);
    ASSERT_TRUE(Plot_ReMake_State());
    // y runs from 0 to 1000 here; at 5 per pixel that takes 200 pixels.
    grid(0.1f, 5);
    chosen = {1};
    graphics_state.MoveMode = 4;
    drag(scale_y, 30, 600, 30, 600);
    ASSERT_TRUE(root_mouse.pivot_set);
    play(ok ? "answer 1\n" : "answer 2\n");
    // The factor is 500 / 1000 = 0.5, so the top point goes from 1000 to 500 when accepted and
    // stays at 1000 when cancelled. Either answer ends the tool.
    drag(scale_y, 30, 1000, 30, 500);
    const murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
    EXPECT_NEAR(p.y(101), ok ? 500 : 1000, 1) << ok;
    EXPECT_NEAR(p.ymax, ok ? 500 : 1000, 1) << ok;
    EXPECT_EQ(p.x(101), 100);
    EXPECT_EQ(graphics_state.MoveMode, 0);
  }
}

TEST_F(Mouse_Test, ScalingHoldsTheEndAtZeroAndRefusesBadPivotsAndAStartAtZero) {
  graph(1);
  chosen = {1};
  // A pivot click released 0.03 higher is refused, and stage 1 goes on.
  graphics_state.MoveMode = 5;
  // At 0.01 per pixel in y, 0.03 is three pixels and 0.01 is one. The click is judged in y as
  // well, even for a scaling of x.
  grid(0.1f, 0.01f);
  play("answer 1\n");
  drag(scale_x, 5, 2, 5, 2.03f);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Error selecting X ref. Try again!"});
  EXPECT_FALSE(root_mouse.pivot_set);
  drag(scale_x, 5, 2, 5, 2.01f);
  ASSERT_TRUE(root_mouse.pivot_set);

  // A factor drag from 0 has no factor: refused, back to the pivot.
  grid(0.1f, 1, -10);
  play("answer 1\n");
  drag(scale_x, 0, 200, 10, 200);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Error selecting X ref. Try again!"});
  EXPECT_FALSE(root_mouse.pivot_set);
  EXPECT_EQ(graphics_state.MoveMode, 5);

  // Past 0 the end is held at 0 with the warning, and the factor is 0.
  pivot_x();
  // The messages are sent one at a time because the warning is read between the motion and the
  // release.
  send(scale_x, MsgKind::MouseMove, 0, 20, 200);
  send(scale_x, MsgKind::MouseButDown, Left, 20, 200);
  send(scale_x, MsgKind::MouseMove, 0, -5, 200);
  EXPECT_EQ(res::status_bar_contents(1), "Warning, X final value can't be lower that X ref selected.");
  play("answer 1\n");
  // The end is held at 0, so the factor is 0 / 20 = 0 and each x of the profile becomes 0.
  send(scale_x, MsgKind::MouseButUp, Left, -5, 200);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("X' =       0.0000X"), std::string::npos) << boxes()[0];
  EXPECT_NEAR(profile_slots.Profiles(1).x(101), 0, 1e-4);
}

TEST_F(Mouse_Test, OffsetShiftsTheChosenProfilesAfterTheConfirmation) {
  graph(1);
  chosen = {1};
  graphics_state.MoveMode = 3;
  profile_slots.Profiles_Info(1).nexcl = 1;
  profile_slots.Profiles_Info(1).excl_min(1) = 10, profile_slots.Profiles_Info(1).excl_max(1) = 12;
  play("answer 1\n");
  // One drag gives both shifts, with no pivot before it: 12.5 - 10 = 2.5 in x and 80 - 100 = -20
  // in y. Points, limits and excluded regions all move by them.
  drag(offset, 10, 100, 12.5f, 80);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Confirmation | The following profiles will be shift to\r"
                                              "the relative position:    2.500 ,    -20.0\rp1.dat\r"});
  const murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
  EXPECT_NEAR(p.x(1), 2.5, 0.01);
  EXPECT_NEAR(p.xmax, 102.5, 0.01);
  EXPECT_NEAR(p.y(1), 80, 0.01);
  EXPECT_NEAR(p.ymin, 80, 0.01);
  EXPECT_NEAR(profile_slots.Profiles_Info(1).excl_min(1), 12.5, 0.01);
  EXPECT_EQ(graphics_state.MoveMode, 0);
}

}  // namespace
