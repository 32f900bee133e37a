// The mouse in the contour map and the 3-D views, with synthetic messages at pixels computed
// from the units of the map drawn: the read-out, the zoom by slot and by temperature, the cut
// to the drawn axis, the reset, the failed zoom, and the turning with its limits.
#include "kit/front_res/front_windows.h"
#include "pelv_window_test_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "runtime/errors.h"

namespace {

using namespace pelv;
namespace res = kit::res;
using kit::MsgKind;

// Slot k: x 0..50 step 0.5 (101 points), y = k + x, at temperature t.
void load(int32_t k, float t) {
  murv::Diffraction_Pattern& p = profile_slots.Profiles(k);
  murv::Allocate_Diffraction_Pattern(p, 101);
  p.scattering_variable = "2theta";
  for (int32_t i = 1; i <= 101; ++i) p.x(i) = 0.5f * float(i - 1), p.y(i) = float(k) + p.x(i);
  p.npts = 101;
  p.xmin = 0, p.xmax = 50, p.ymin = p.y(1), p.ymax = p.y(101);
  p.tsample = t;
  profile_slots.nperfiles = std::max(profile_slots.nperfiles, k);
}

// The contour map of all slots over x 0..50, as the menu command draws it.
void contour_of(const std::vector<float>& temperatures) {
  for (std::size_t k = 0; k < temperatures.size(); ++k) load(int32_t(k + 1), temperatures[k]);
  xspace.PresentXspace = "2theta";
  Set_Mode_Graph2DContour();
  Graphics_State& s = graphics_state;
  s.PlotXmin = s.FullXmin = 0, s.PlotXmax = s.FullXmax = 50;
  bool error = true;
  std::string message;
  Check_Contour_Data(0, 50, 1, profile_slots.nperfiles, error, message);
  ASSERT_FALSE(error) << message;
  Plot_Graph2DContour(profile_slots.nperfiles, 0, 50, 1, profile_slots.nperfiles);
}

// The window pixel of a point in the units of the last map.
std::pair<int32_t, int32_t> pixel(float x, float y) {
  const Graphics_State& s = graphics_state;
  const Contour_View_State& c = contour_view;
  const auto [w, h] = res::window_drawing_size(0);
  const float fx = s.FrameLeft + (x - c.DrawnX1) / (c.DrawnX2 - c.DrawnX1) * (s.FrameRight - s.FrameLeft);
  const float fy = s.FrameBottom + (y - c.DrawnY1) / (c.DrawnY2 - c.DrawnY1) * (s.FrameTop - s.FrameBottom);
  return {int32_t(std::lround(fx * float(w))), int32_t(std::lround((1 - fy) * float(h)))};
}

void send(void (*routine)(), MsgKind kind, int32_t button, int32_t px, int32_t py) {
  kit::Message m;
  m.kind = kind;
  m.value1 = button;
  m.x = px, m.y = py;
  main_loop.msg_record = m;
  main_loop.msg_type = kind;
  routine();
}
void contour_msg(MsgKind kind, int32_t button, float x, float y) {
  const auto [px, py] = pixel(x, y);
  send(MouseMovement_graph2dcontour, kind, button, px, py);
}
void drag(float x1, float y1, float x2, float y2) {
  contour_msg(MsgKind::MouseButDown, kit::mouse::button_left, x1, y1);
  contour_msg(MsgKind::MouseMove, 0, x2, y2);
  contour_msg(MsgKind::MouseButUp, kit::mouse::button_left, x2, y2);
}

using Mouse3D_Test = pelv_test::Root_Window_Test;

TEST_F(Mouse3D_Test, ContourDragZoomsIntoSlotsAndXAndAClickResets) {
  contour_of(std::vector<float>(10, 0.0f));
  const Graphics_State& s = graphics_state;
  ASSERT_EQ(contour_view.ContourYTitle.trim(), "Pattern");

  contour_msg(MsgKind::MouseMove, 0, 12.5f, 4.2f);
  EXPECT_EQ(res::status_bar_contents(3).substr(0, 12), " X=      12.");
  EXPECT_EQ(res::status_bar_contents(3).size(), 16u);
  EXPECT_EQ(res::status_bar_contents(4), " Pattern:   4");

  drag(20, 2.6f, 30, 7.4f);
  EXPECT_EQ(s.ContourYmin, 3);
  EXPECT_EQ(s.ContourYmax, 7);
  EXPECT_NEAR(s.PlotXmin, 20, 0.1);
  EXPECT_NEAR(s.PlotXmax, 30, 0.1);
  EXPECT_NEAR(s.LastXmin, 20, 0.1);
  EXPECT_EQ(contour_view.GridY.front(), 3);
  EXPECT_EQ(contour_view.GridY.back(), 7);
  EXPECT_FALSE(kit::qt::Backend::instance().queue().enabled(MsgKind::MouseButUp));

  // A click (an x extent of 0.02 or less) goes back to the drawn axis and the full slots.
  drag(25, 4, 25.01f, 6);
  EXPECT_EQ(s.ContourYmin, 1);
  EXPECT_EQ(s.ContourYmax, 10);
  EXPECT_NEAR(s.PlotXmin, 20, 0.1);

  // The right button shows all again.
  contour_msg(MsgKind::MouseButDown, kit::mouse::button_right, 25, 5);
  EXPECT_EQ(s.PlotXmin, 0);
  EXPECT_EQ(s.PlotXmax, 50);
  EXPECT_EQ(s.ContourYmax, 10);

  // Ends beyond the axis and the slots are cut to them.
  drag(-40, -3, 30, 20);
  EXPECT_EQ(s.PlotXmin, 0);
  EXPECT_NEAR(s.PlotXmax, 30, 0.1);
  EXPECT_EQ(s.ContourYmin, 1);
  EXPECT_EQ(s.ContourYmax, 10);

  // Out of the map the read-out is blank.
  contour_msg(MsgKind::MouseMove, 0, 25, 0.2f);
  EXPECT_EQ(res::status_bar_contents(3), " ");
  EXPECT_EQ(res::status_bar_contents(4), " ");
}

TEST_F(Mouse3D_Test, ContourZoomByTemperatureAndAFailedZoomGoesBack) {
  struct Case {
    std::vector<float> temperatures;
    float y1, y2;
    int32_t first, last;
  };
  const std::vector<Case> cases = {
      {{10, 50, 100, 150, 200}, 60, 160, 2, 4},
      {{10, 50, 100, 150, 200}, 160, 60, 2, 4},
      {{200, 150, 100, 50, 10}, 60, 160, 2, 4},
      {{10, 50, 100, 150, 200}, 5, 500, 1, 5},
  };
  for (const Case& c : cases) {
    fio::reset_states(fio::State_Scope::Program);
    for (std::size_t k = 0; k < c.temperatures.size(); ++k) load(int32_t(k + 1), c.temperatures[k]);
    contour_view.ContourYTitle = "Temperature";
    int32_t first = 0, last = 0;
    Contour_Drag_Slots(c.y1, c.y2, first, last);
    EXPECT_EQ(first, c.first) << c.temperatures[0] << " " << c.y1;
    EXPECT_EQ(last, c.last) << c.temperatures[0] << " " << c.y1;
  }

  // Seven temperatures: a drag from 60 K to 260 K draws slots 2 to 6.
  fio::reset_states(fio::State_Scope::Program);
  contour_of({10, 50, 100, 150, 200, 250, 300});
  ASSERT_EQ(contour_view.ContourYTitle.trim(), "Temperature");
  drag(10, 60, 40, 260);
  EXPECT_EQ(graphics_state.ContourYmin, 2);
  EXPECT_EQ(graphics_state.ContourYmax, 6);
  EXPECT_EQ(contour_view.GridY.front(), 50);

  // Five temperatures: slots 2 to 4 cannot form a grid; the error, then the full view again.
  fio::reset_states(fio::State_Scope::Program);
  contour_of({10, 50, 100, 150, 200});
  const Graphics_State& s = graphics_state;
  play("answer 1\n");
  drag(10, 60, 40, 160);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | ERROR: Data points along Y < 4"});
  EXPECT_EQ(s.ContourYmin, 1);
  EXPECT_EQ(s.ContourYmax, 5);
  EXPECT_EQ(s.PlotXmin, 0);
  EXPECT_EQ(s.PlotXmax, 50);
  EXPECT_TRUE(res::script_finished());

  Set_Mode_Graph3D();
  EXPECT_THROW(send(MouseMovement_graph2dcontour, MsgKind::MouseButDown, kit::mouse::button_right, 10, 10),
               fio::ProgramStop);
}

TEST_F(Mouse3D_Test, TurningOneDegreeAMoveWithinItsLimits) {
  for (int32_t k = 1; k <= 4; ++k) load(k, 0);
  Set_Mode_Graph3D();
  Graphics_State& s = graphics_state;
  s.View3DRotation = 0, s.View3DElevation = 22;
  auto msg = [](MsgKind kind, int32_t button, int32_t x,
                int32_t y) { send(MouseMovement_graph3d, kind, button, x, y); };

  msg(MsgKind::MouseMove, 0, 100, 100);  // no button held: nothing
  EXPECT_EQ(s.View3DRotation, 0);
  msg(MsgKind::MouseButDown, kit::mouse::button_left, 100, 100);
  msg(MsgKind::MouseButUp, kit::mouse::button_left, 100, 100);
  EXPECT_EQ(s.View3DRotation, 0);
  EXPECT_EQ(s.View3DElevation, 22);

  // Up the screen (the pixel row falls) with the same column: rotation -1, elevation +1.
  msg(MsgKind::MouseButDown, kit::mouse::button_left, 100, 100);
  msg(MsgKind::MouseMove, 0, 100, 60);
  EXPECT_EQ(s.View3DRotation, -1);
  EXPECT_EQ(s.View3DElevation, 23);
  EXPECT_EQ(res::status_bar_contents(3), " Rotation :    -1.00");
  EXPECT_EQ(res::status_bar_contents(4), " Elevation :    23.00");
  // Right and down, far: one degree each way.
  msg(MsgKind::MouseMove, 0, 400, 300);
  EXPECT_EQ(s.View3DRotation, 0);
  EXPECT_EQ(s.View3DElevation, 22);
  msg(MsgKind::MouseButUp, kit::mouse::button_left, 400, 300);

  struct Limit {
    float rotation, elevation;
    int32_t dx, dy;  // pixels moved
    float rotation_after, elevation_after;
  };
  for (const Limit& c : {Limit{180, 45, 5, -5, 180, 45}, Limit{-180, 0, -5, 5, -180, 0}}) {
    s.View3DRotation = c.rotation, s.View3DElevation = c.elevation;
    msg(MsgKind::MouseButDown, kit::mouse::button_right, 200, 200);
    msg(MsgKind::MouseMove, 0, 200 + c.dx, 200 + c.dy);
    msg(MsgKind::MouseButUp, kit::mouse::button_right, 200 + c.dx, 200 + c.dy);
    EXPECT_EQ(s.View3DRotation, c.rotation_after);
    EXPECT_EQ(s.View3DElevation, c.elevation_after);
  }

  // The wheel starts the turning until the next release; the surface turns too.
  Set_Mode_Graph3DSurf();
  s.View3DRotation = 10, s.View3DElevation = 10;
  msg(MsgKind::MouseButDown, kit::mouse::wheel_up, 200, 200);
  msg(MsgKind::MouseMove, 0, 210, 210);
  msg(MsgKind::MouseMove, 0, 220, 220);
  EXPECT_EQ(s.View3DRotation, 12);
  EXPECT_EQ(s.View3DElevation, 8);
  msg(MsgKind::MouseButUp, kit::mouse::button_left, 220, 220);
  msg(MsgKind::MouseMove, 0, 230, 230);
  EXPECT_EQ(s.View3DRotation, 12);
  EXPECT_FALSE(kit::qt::Backend::instance().queue().enabled(MsgKind::MouseButUp));
}

}  // namespace
