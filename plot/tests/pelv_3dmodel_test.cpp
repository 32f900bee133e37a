// The 3-D model view on small grids: the surface's extent and facets, the axis labels, the
// flat grid, the observer and light positions, the mouse, the spin timer, the menu commands
// and their dialogs, and leaving back to the main window's mode.
#include <cmath>

#include "kit/front_res/front_windows.h"
#include "pelv_window_test_support.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/model3d/pelv_3dmodel.h"
#include "plot/state/pelv_3dmodel_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "runtime/process.h"

namespace {

using namespace pelv;
namespace res = kit::res;
using kit::MsgKind;

// A grid of nx points by ny profiles: x from 10 in steps of 0.5, profile coordinates 1..ny,
// z(i, j) = i + 10 j (or one value everywhere).
void grid(int32_t nx, int32_t ny, bool flat = false) {
  // Fills the shared contour_view that Build_Model3D and Model3D_Open draw from, so it has to run
  // before either of them. The loops rewrite each element after the resize, so a second call
  // leaves nothing of the first grid.
  Contour_View_State& c = contour_view;
  c.GridX.resize(std::size_t(nx));
  c.GridY.resize(std::size_t(ny));
  c.GridZ.resize(std::size_t(nx * ny));
  for (int32_t i = 0; i < nx; ++i) c.GridX[std::size_t(i)] = 10 + 0.5f * float(i);
  for (int32_t j = 0; j < ny; ++j) c.GridY[std::size_t(j)] = float(j + 1);
  // Heights are stored profile by profile with x running fastest: point i of profile j, both from
  // 0, is at i + j * nx. For 10 x 4 points, i = 9 and j = 3 give index 39 and height 39.
  for (int32_t j = 0; j < ny; ++j)
    for (int32_t i = 0; i < nx; ++i) c.GridZ[std::size_t(i + j * nx)] = flat ? 7.0f : float(i + 10 * j);
  c.ContourYTitle = "Pattern";
  xspace.XAxisTitle = "2Theta(degrees)";
}

// The limits start inverted so that the first vertex replaces both; with no vertices lo stays
// above hi.
struct Extent {
  float lo[3]{1e9f, 1e9f, 1e9f}, hi[3]{-1e9f, -1e9f, -1e9f};
};
// Measures the model as last built, so a changed grid or scale shows here only after a rebuild. A
// NaN coordinate loses both comparisons and leaves the 1e9 start values, which then fail the
// checks.
Extent extent() {
  Extent e;
  const kit::m3d::Model& m = res::model3d();
  const std::span<const float> v[3] = {m.xs(), m.ys(), m.zs()};
  for (int k = 0; k < 3; ++k)
    for (const float a : v[k]) e.lo[k] = std::min(e.lo[k], a), e.hi[k] = std::max(e.hi[k], a);
  return e;
}

// The order of the model's texts is kept, since the label test compares by position: x labels,
// profile labels, then the two titles.
std::vector<std::string> texts() {
  std::vector<std::string> out;
  for (const auto& t : res::model3d().texts()) out.push_back(t.text);
  return out;
}

class Model3D_Test : public pelv_test::Root_Window_Test {
 protected:
  // Timer messages carry window 0, the others the model window's number at the moment of the call,
  // so the view must already be open for those.
  static kit::Message msg(MsgKind kind, int32_t value1 = 0, int32_t x = 0, int32_t y = 0) {
    kit::Message m;
    m.kind = kind;
    m.win = kind == MsgKind::TimerExpired ? 0 : model3d.model_window;
    m.value1 = value1;
    m.x = x, m.y = y;
    return m;
  }
  static bool handle(MsgKind kind, int32_t value1 = 0, int32_t x = 0, int32_t y = 0) {
    return Model3D_Handle(msg(kind, value1, x, y));
  }
  // A failed ASSERT_TRUE returns from this helper only; the calling test records the failure and
  // carries on.
  static void menu(int32_t command) { ASSERT_TRUE(handle(MsgKind::MenuSelect, command)); }
};

// The unscaled box is 3 wide in x, 2 deep in z and 2.5 high in y; the grid's heights go to y and
// its profiles to z.
TEST_F(Model3D_Test, SurfaceSpansThreeByTwoAndScalingXWidensOnly) {
  grid(10, 4);
  model3d.restart();
  Build_Model3D();
  Extent e = extent();
  EXPECT_FLOAT_EQ(e.lo[0], -1.5f);
  EXPECT_FLOAT_EQ(e.hi[0], 1.5f);
  EXPECT_NEAR(e.lo[1], -0.8333f, 1e-4);
  EXPECT_NEAR(e.hi[1], 1.6667f, 1e-4);
  EXPECT_FLOAT_EQ(e.lo[2], -1.0f);
  EXPECT_FLOAT_EQ(e.hi[2], 1.0f);
  const kit::m3d::Model& m = res::model3d();
  // One facet per grid cell: 10 x 4 points give 9 x 3 = 27. Vertices count from 1, ten to a
  // profile, so the first cell is 1, 2 and, on the next profile, 12, 11.
  ASSERT_EQ(m.facets_in_use(), 9 * 3);
  const std::span<const int32_t> first = m.facet_vertices(m.facets().front());
  EXPECT_EQ(std::vector<int32_t>(first.begin(), first.end()), (std::vector<int32_t>{1, 2, 12, 11}));
  EXPECT_EQ(m.facets().front().material, 1);
  EXPECT_EQ(m.max_vertices(), 120);
  EXPECT_EQ(m.max_facets(), 360);
  EXPECT_EQ(m.solids().size(), 2u);
  EXPECT_EQ(m.material(1).colour, 160 + 256 * 50 + 65536 * 192);

  // A new scale takes effect at the next build. Factor 2 turns -1.5 .. 1.5 into -3 .. 3 and must
  // leave height and depth alone.
  model3d.scale_x = 2;
  Build_Model3D();
  e = extent();
  EXPECT_FLOAT_EQ(e.lo[0], -3.0f);
  EXPECT_FLOAT_EQ(e.hi[0], 3.0f);
  EXPECT_FLOAT_EQ(e.hi[2], 1.0f);
  EXPECT_NEAR(e.hi[1], 1.6667f, 1e-4);

  // A 3000 x 50 grid: (nx - 1)(ny - 1) facets.
  grid(3000, 50);
  Build_Model3D();
  EXPECT_EQ(res::model3d().facets_in_use(), 146951);
}

// The x labels stand at the ends and quarters of 10 .. 14.5, that is 10, 11.125, 12.25, 13.375 and
// 14.5. 12.25 is a tie and is expected as 12.2, not 12.3.
TEST_F(Model3D_Test, LabelsWithOneDecimalAndTheQuartersOnlyBeyondFourProfiles) {
  grid(10, 4);
  model3d.restart();
  Build_Model3D();
  EXPECT_EQ(texts(), (std::vector<std::string>{"10.0", "11.1", "12.2", "13.4", "14.5", "1.0", "4.0",
                                               "2Theta(degrees)", "Pattern"}));
  grid(10, 9);
  Build_Model3D();
  const std::vector<std::string> t = texts();
  // Skips the five x labels and the two titles. For 9 profiles the inner labels are 2, 4 and 6,
  // the whole parts of 9/4, 18/4 and 27/4, not the evenly spaced 3, 5 and 7.
  EXPECT_EQ(std::vector<std::string>(t.begin() + 5, t.end() - 2),
            (std::vector<std::string>{"1.0", "2.0", "4.0", "6.0", "9.0"}));
}

// Equal heights give a range of 0 to scale by; the whole surface is expected at the level where
// the lowest point of an uneven grid lies.
TEST_F(Model3D_Test, FlatGridLiesAtTheLowestHeight) {
  grid(10, 4, true);
  model3d.restart();
  Build_Model3D();
  const Extent e = extent();
  EXPECT_NEAR(e.lo[1], -0.8333f, 1e-4);
  EXPECT_NEAR(e.hi[1], -0.8333f, 1e-4);
}

TEST_F(Model3D_Test, ObserverAndLightStartFromTheirAngles) {
  model3d.restart();
  Set_Obs_Position();
  Set_Light_Position();
  // Distance 20, rotation -45 and elevation 22.5 give y = 20 sin 22.5 = 7.65 and 18.48 across,
  // shared as -13.07 in x and 13.07 in z. The light, at distance 12, rotation 0 and elevation 45,
  // has 8.49 in both y and z.
  const std::array<float, 3> obs{-13.07f, 7.65f, 13.07f}, light{0, 8.49f, 8.49f};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(model3d.obs_pos[std::size_t(k)], obs[std::size_t(k)], 0.01) << k;
    EXPECT_NEAR(model3d.light_pos[std::size_t(k)], light[std::size_t(k)], 0.01) << k;
  }
}

TEST_F(Model3D_Test, MouseTurnsClampsAndZooms) {
  grid(10, 4);
  Model3D_Open();
  ASSERT_GT(model3d.model_window, 0);
  EXPECT_EQ(res::window_status_contents(model3d.model_window, 1), "Model 3D");
  const auto [w, h] = res::gl_window_size(model3d.model_window);
  // A drag across the full width turns by 180 degrees, wrapped into -180 .. 180.
  handle(MsgKind::MouseButDown, kit::mouse::button_left, w, h / 2);
  handle(MsgKind::MouseMove, 0, 0, h / 2);
  // Half a turn from the opening -45 gives 135, and another half turn gives -45 again; without
  // wrapping the angle would leave the range.
  EXPECT_NEAR(model3d.obs_rot, 135, 1e-3);
  handle(MsgKind::MouseMove, 0, -w, h / 2);
  EXPECT_NEAR(model3d.obs_rot, -45, 1e-3);
  // Down past the bottom: the elevation stops at 89.9.
  handle(MsgKind::MouseMove, 0, -w, 3 * h);
  EXPECT_FLOAT_EQ(model3d.obs_elev, 89.9f);
  handle(MsgKind::MouseMove, 0, -w, -6 * h);
  EXPECT_FLOAT_EQ(model3d.obs_elev, -89.9f);
  handle(MsgKind::MouseButUp, kit::mouse::button_left, 0, 0);
  // Once the button is released, a move must no longer turn the view.
  handle(MsgKind::MouseMove, 0, 0, 0);
  EXPECT_FLOAT_EQ(model3d.obs_elev, -89.9f);
  // The wheel arrives as a button press. The distance stops at 30 one way and at 2 the other,
  // however many notches follow.
  for (int k = 0; k < 12; ++k) handle(MsgKind::MouseButDown, kit::mouse::wheel_up);
  EXPECT_FLOAT_EQ(model3d.obs_dist, 30);
  for (int k = 0; k < 40; ++k) handle(MsgKind::MouseButDown, kit::mouse::wheel_down);
  EXPECT_FLOAT_EQ(model3d.obs_dist, 2);
  // The position must already follow the new angle and distance, without a separate call to
  // Set_Obs_Position.
  EXPECT_NEAR(model3d.obs_pos[1], 2 * std::sin(-89.9 * M_PI / 180), 1e-4);
  Model3D_Leave();
}

TEST_F(Model3D_Test, SpinStepsWrapAndTheSpeedsTurnClockwise) {
  grid(10, 4);
  Model3D_Open();
  menu(40040);
  EXPECT_FLOAT_EQ(model3d.spin_step, 5);
  // Setting the angle by hand and sending the timer message directly makes the steps exact, with
  // no waiting. 175 + 5 stays at 180; the next step passes it and gives -175.
  model3d.obs_rot = 175;
  handle(MsgKind::TimerExpired, Spin_Timer);
  EXPECT_FLOAT_EQ(model3d.obs_rot, 180);
  handle(MsgKind::TimerExpired, Spin_Timer);
  EXPECT_FLOAT_EQ(model3d.obs_rot, -175);
  menu(40074);
  EXPECT_FLOAT_EQ(model3d.spin_step, -5);
  model3d.obs_rot = -178;
  handle(MsgKind::TimerExpired, Spin_Timer);
  // The expected angle is one step inside the opposite limit, 180 - 5 = 175, not the 177 that
  // adding 360 to -183 would give.
  EXPECT_FLOAT_EQ(model3d.obs_rot, 175);
  menu(40071);
  EXPECT_FLOAT_EQ(model3d.spin_step, 1);
  menu(40060);
  menu(40074);
  menu(40073);
  EXPECT_FLOAT_EQ(model3d.spin_step, 2);
  menu(40059);
  Model3D_Leave();
  // The step is kept by the next opening, the angles start again.
  Model3D_Open();
  EXPECT_FLOAT_EQ(model3d.spin_step, 2);
  EXPECT_FLOAT_EQ(model3d.obs_rot, -45);
  Model3D_Leave();
}

TEST_F(Model3D_Test, RenderItemsSmoothingAndColours) {
  grid(10, 4);
  // Point 5 of the second profile, counted from 0, whose height would otherwise be 15.
  contour_view.GridZ[std::size_t(5 + 10)] = 100;  // a spike the smoothing spreads
  Model3D_Open();
  const int32_t win = model3d.model_window;
  EXPECT_TRUE(res::command_is_checked(win, 40054));
  EXPECT_FALSE(res::command_is_enabled(win, 40051));
  EXPECT_FALSE(res::command_is_enabled(win, 40055));
  menu(40052);
  EXPECT_EQ(model3d.render_method, 2);
  EXPECT_EQ(res::model3d().method, kit::m3d::RenderMethod::Solid);
  // The six render items act as one choice: picking one must clear the check mark of the one
  // before.
  for (int32_t item = 40050; item <= 40055; ++item) EXPECT_EQ(res::command_is_checked(win, item), item == 40052);
  // Smoothing changes GridZ in place, so a copy is needed to compare with.
  const std::vector<float> once = contour_view.GridZ;
  menu(40061);
  EXPECT_NE(contour_view.GridZ, once);
  // The answers are queued before the commands that use them: 255, red, goes to the surface and
  // 65280 = 256 * 255, green, to the edges.
  play("answer 1 255\nanswer 1 65280\n");
  menu(40063);
  menu(40048);
  EXPECT_EQ(res::model3d().material(1).colour, 255);
  EXPECT_EQ(res::model3d().line_colour(), 65280);
  Model3D_Leave();
  Model3D_Open();
  // The chosen colours outlast closing the view, while the render method goes back to its opening
  // value 4.
  EXPECT_EQ(model3d.model_colour, 255);
  EXPECT_EQ(model3d.edge_colour, 65280);
  EXPECT_EQ(model3d.render_method, 4);
  Model3D_Leave();
}

TEST_F(Model3D_Test, DialogsOfTheMenu) {
  grid(10, 4);
  startup.OS_Word = "LINU";
  startup.Browser_Prog = "firefox";
  startup.Home_Page_Address = "https://korvalin.example.org/";
  Model3D_Open();
  struct Case {
    int32_t command;
    std::string script;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {40062, "type 1308 \"5.5\"\nclick 1\nanswer 1\n", {"Error Message | Invalid value. Try again."}},
      {40062, "type 1310 \"0.1\"\nclick 1\nanswer 1\n", {"Error Message | Invalid value. Try again."}},
      {40062, "type 1308 \"2\"\ntype 1310 \"0.2\"\nclick 1\n", {}},
      {40032, "click 1\nanswer 1 postscript \"\" a4 landscape\nanswer 1\n",
       {"Error Message | Incorrect Filename: no file name was given"}},
      {40039, "answer 1 postscript \" \" a4 landscape\nanswer 1\n",
       {"Error Message | Incorrect Filename: no file name was given"}},
      {40078, "click 1\n", {}},
      {40066, "click 1\n", {}},
  };
  for (const Case& c : cases) {
    // The script must be queued first, because the dialog runs inside the menu command.
    // script_finished then shows that no scripted step was left unused.
    play(c.script);
    menu(c.command);
    EXPECT_TRUE(res::script_finished()) << c.command;
    EXPECT_EQ(boxes(), c.boxes) << c.command;
  }
  EXPECT_FLOAT_EQ(model3d.scale_x, 2);
  EXPECT_FLOAT_EQ(model3d.scale_y, 1);
  EXPECT_FLOAT_EQ(model3d.scale_z, 0.2f);
  // No build is called here: accepting the scales has to rebuild the model itself, 1.5 * 2 = 3.
  EXPECT_FLOAT_EQ(extent().hi[0], 3.0f);
  // Must exist before the command, so that the browser's start is among its calls.
  fio::ProcessRecorder recorder;
  menu(40065);
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].line(), "firefox https://korvalin.example.org/");
  EXPECT_FALSE(recorder.calls()[0].options.wait);
  Model3D_Leave();
}

TEST_F(Model3D_Test, ObserverPanelRecomputesAndShowsThePosition) {
  grid(10, 4);
  Model3D_Open();
  // Rotation 90, elevation 0 and distance 10 put the observer on the x axis at 10.
  play("spin 1265 90\nspin 1263 0\nspin 1262 10\nclick 1257\n");
  menu(40047);
  EXPECT_FLOAT_EQ(model3d.obs_rot, 90);
  EXPECT_NEAR(model3d.obs_pos[0], 10, 1e-4);
  EXPECT_NEAR(model3d.obs_pos[1], 0, 1e-4);
  EXPECT_EQ(res::window_status_contents(model3d.model_window, 3), " Rotation :    90.00");
  EXPECT_EQ(res::window_status_contents(model3d.model_window, 4), " Elevation :     0.00");
  EXPECT_FALSE(res::dialog_loaded(123));
  play("spin 1258 0\nspin 1259 90\nclose\n");
  menu(40046);
  // The light keeps its distance of 12, and its new angles hold although the panel is closed
  // without a button.
  EXPECT_NEAR(model3d.light_pos[0], 12, 1e-4);
  EXPECT_NEAR(model3d.light_pos[2], 0, 1e-4);
  EXPECT_FALSE(res::dialog_loaded(130));
  Model3D_Leave();
}

TEST_F(Model3D_Test, LeavingRestoresTheModeOrRedraws) {
  grid(10, 4);
  int32_t window = 0;  // child windows are numbered on from the last one
  for (const char* mode : {"multi", "graph3d", "single"}) {
    if (std::string(mode) == "multi") Set_Mode_Multi();
    if (std::string(mode) == "graph3d") Set_Mode_Graph3D();
    if (std::string(mode) == "single") Set_Mode_Single();
    // The leave command is queued before Model3D_Main and names the window that call will open, so
    // the counter must rise by one on each pass.
    play("menu 40041 window " + std::to_string(++window) + "\n");
    Model3D_Main();
    EXPECT_EQ(Graphic_Mode(), mode);
    EXPECT_EQ(model3d.model_window, 0);
    EXPECT_FALSE(res::drawing_window_open(window));
  }
}

}  // namespace
