// The command rows of the root window, each sent through its handler: which operation it
// reached (the dialog or chooser the script answers, the boxes, the state), how it reports a
// failure, whether it redraws after one, and the mode and status texts it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_pattern_files.h"
#include "plot/calculations/pelv_calculations.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/peak_fit/pelv_peak_fit.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_detection_state.h"
#include "plot/state/pelv_generic_graphics_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_hklgen_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "plot/tests/pelv_window_test_support.h"
#include "plot/xspace/pelv_xspace.h"
#include "runtime/errors.h"

namespace {

using namespace pelv;
namespace res = kit::res;
using Boxes = std::vector<std::string>;

// Slot i: 21 points of 2theta data, x = 10 .. 30, a peak at 20, wavelength 1.54.
void put_profile(int32_t i, const char* variable = "2theta") {
  murv::Diffraction_Pattern& p = profile_slots.Profiles(i);
  murv::Allocate_Diffraction_Pattern(p, 21);
  for (int32_t k = 1; k <= 21; ++k) {
    p.x(k) = 9.0f + float(k);
    p.y(k) = 100.0f + 50.0f * float(i) + (k == 11 ? 400.0f : 0.0f);
  }
  p.scattering_variable = variable;
  p.lambda1 = p.lambda2 = 1.54f;
  Set_XY_Limits(p);
  profile_slots.Profiles_Info(i).kind = "DATA";
  profile_slots.Profiles_Info(i).file_name = "p" + std::to_string(i) + ".dat";
  profile_slots.nperfiles = std::max(profile_slots.nperfiles, i);
}

class Root_Commands : public pelv_test::Root_Window_Test {
 protected:
  static void send(int32_t command) {
    main_loop.msg_record = {};
    main_loop.msg_record.kind = kit::MsgKind::MenuSelect;
    main_loop.msg_record.value1 = command;
    ihand_winroot();
  }
  // n loaded profiles drawn as after a load.
  static void load(int32_t n) {
    for (int32_t i = 1; i <= n; ++i) put_profile(i);
    if (n > 0) Set_Axis_Titles("2theta");
    if (n > 0) Plot_ReMake();
  }
  static std::string status(int32_t part) { return res::status_bar_contents(part); }
  // A script with "window @" aimed at the child window opened next (child windows are
  // numbered in the order they open, so earlier rows move it).
  static std::string aimed(std::string script) {
    const std::size_t at = script.find("window @");
    if (at == std::string::npos) return script;
    const int32_t probe = res::open_drawing_window({});
    res::close_drawing_window(probe);
    return script.replace(at + 7, 1, std::to_string(probe + 1));
  }
};

TEST_F(Root_Commands, EveryRow) {
  struct Row {
    int32_t command;
    int32_t profiles;                // loaded before
    std::function<void()> before;    // more set-up, may be empty
    std::string script;              // the answers the operation needs
    Boxes boxes;                     // boxes shown
    bool redraw;                     // a new window picture
    const char* mode;                // afterwards
    const char* status1;             // status-bar part 1 afterwards, nullptr: not looked at
    std::function<bool()> reached;   // the state the operation left, may be empty
  };
  const Row rows[] = {
      // File menu: the choosers and dialogs reached; cancelling a loader still rebuilds.
      {40014, 1, {}, "answer 0", {}, true, "single", nullptr, {}},
      {40016, 1, {}, "answer 0", {}, true, "single", nullptr,
       [] { return res::log().of("file") == Boxes{"Select PRF files to open | Input PRF File (*.prf)|*.prf| | 4"}; }},
      {40015, 1, {}, "answer 0", {}, true, "single", nullptr, {}},
      {40157, 1, {}, "answer 0", {}, true, "single", nullptr,
       [] { return res::log().of(
           "file") == Boxes{"Select RawData file to open | Input RawData File (*.3T2)|*.3t2| | 4"}; }},
      {40208, 1, {}, "answer 0", {}, false, "single", nullptr, {}},
      {40209, 1, {}, "answer 0", {}, false, "single", nullptr, {}},
      {40009, 1, {}, "answer 0", {}, false, "single", nullptr, {}},
      {40044, 1, {}, "click 2", {}, false, "single", nullptr, {}},
      {40197, 1, {}, "answer 0", {}, true, "single", nullptr, {}},
      {40211, 1, {}, "click 2", {}, true, "single", nullptr, {}},
      {40210, 1, {}, "answer 0", {}, false, "single", nullptr, {}},
      {40030, 1, {}, "", {}, false, "single", nullptr,
       [] { return quickview.QuickViewShown && !res::menu_is_enabled(40030); }},
      {40122, 1, {}, "answer 1", {"Error Message | Error detecting the Operating System"}, false, "single", nullptr,
       {}},
      {40038, 1, {}, "answer 1", {"Error Message | Bad name: len_trim=0"}, true, "single", nullptr, {}},
      // The generic graphics window opens on its title screen; its Exit comes back here.
      {40179, 1, {}, "menu 40205 window @", {}, true, "single", nullptr,
       [] { return generic_graphics.window_handle == -1; }},
      // The detector viewer, closed at once: the main window comes back in the mode "none".
      {40169, 1, {}, "close\nanswer 1", {"Information Message |  Leaving 2D mode"}, true, "none", nullptr,
       [] { return detector_runs.Detector2D_Flag; }},
      {40019, 2, {}, "", {}, true, "none", nullptr, [] { return profile_slots.nperfiles == 0; }},
      // Plot menu.
      {40021, 1, [] { graphics_state.PlotYmax = 9000; }, "", {}, true, "single", nullptr,
       [] { return graphics_state.PlotYmax < 1000; }},
      {40111, 1, {}, "", {}, true, "single", nullptr,
       [] { return root_window.ViewTarget && res::menu_is_checked(40111); }},
      {40027, 1, {}, "", {}, true, "multi", nullptr, {}},
      {40028, 4, [] { graphics_state.View3DRotation = 45; }, "", {}, true, "graph3d", nullptr,
       [] { return status(3) == " Rotation :     0.00" && status(4) == " Elevation :    22.00"; }},
      // One profile makes no grid: "ERROR: " and the whole message, and the mode stays.
      {40031, 1, {}, "answer 1", {"Error Message | ERROR: "}, false, "single", nullptr, {}},
      {40125, 1, {}, "answer 1", {"Error Message | ERROR: "}, false, "single", nullptr, {}},
      {40022, 1, {}, "answer 1", {"Error Message | ERROR: "}, false, "single", nullptr, {}},
      // Profiles menu: a cancelled dialog shows nothing; some rows redraw all the same.
      {40141, 1, {}, "click 2", {}, false, "single", nullptr, {}},
      {40149, 2, {}, "click 2", {}, true, "multi", nullptr, [] { return root_window.MouseProfileList.size() == 2; }},
      {40124, 2, {}, "click 2", {}, true, "multi", nullptr, [] { return graphics_state.MoveMode == 0; }},
      {40115, 2, {}, "click 2", {}, true, "multi", nullptr, {}},
      {40026, 1, {}, "answer 1", {"Error Message | Normalization impossible: non-uniform profiles"}, false, "single",
       nullptr, {}},
      {40023, 1, {}, "click 2", {}, true, "single", nullptr, {}},
      {40025, 2, {}, "click 2", {}, true, "multi", nullptr, {}},
      {40037, 2, {}, "click 2", {}, true, "multi", nullptr, {}},
      // Options menu.
      {40110, 1, {}, "", {}, false, "single", nullptr,
       [] { return graphics_state.MoveMode == 2 && !res::menu_is_enabled(40110); }},
      {40151, 1, {}, "click 2", {}, false, "single", nullptr, {}},
      {40034, 1, {}, "click 1", {}, true, "single", nullptr, {}},
      {40158, 1, {}, "click 1351", {}, true, "single", nullptr, {}},
      // X space: a refused conversion is shown even so and the plot rebuilt.
      {40042, 1, {}, "answer 1", {"Error Message | Same xspace..."}, true, "single", nullptr, {}},
      {40042, 1, [] { xspace.MixedXspace = true; }, "answer 1",
       {"Error Message | Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of "
        "origin."},
       false, "single", nullptr, {}},
      {40017, 1, {}, "", {}, true, "single", nullptr, [] { return xspace.PresentXspace == "d-space"; }},
      // 2theta data cannot become time of flight: refused, shown, and the plot rebuilt.
      {40043, 1, {}, "answer 1", {"Error Message | Fault in Tavimore: Impossible to convert 2theta -> TOF"}, true,
       "single",
       nullptr, [] { return xspace.PresentXspace == "2theta"; }},
      {40089, 1, {}, "", {}, true, "single", nullptr, [] { return xspace.PresentXspace == "q-space"; }},
      {40081, 1, {}, "", {}, true, "single", nullptr, [] { return xspace.PresentXspace == "s-space"; }},
      {40087, 1, {}, "click 2", {}, false, "single", nullptr, {}},
      {40088, 1, {}, "click 2", {}, false, "single", nullptr, {}},
      {40033, 1, {}, "click 2", {}, false, "single", nullptr, {}},
      {40154, 1, {}, "click 2", {}, false, "single", nullptr, [] { return !hklgen.hklgen_open; }},
      // A second HKL Gen runs the set-up again but keeps the marks and the shown dialog.
      {40154, 1, [] { hklgen.hklgen_open = true; calc_lists.hklgen = {{20, 500}}; }, "click 1", {}, false, "single",
       nullptr, [] { return calc_lists.hklgen.size() == 1 && !res::dialog_loaded(156); }},
      // Calculations: operations on the profiles.
      {40100, 2, {}, "click 2", {}, false, "multi", nullptr, {}},
      {40123, 2, {}, "click 2", {}, true, "multi", nullptr, {}},  // Average redraws after a cancel
      {40101, 2, {}, "click 2", {}, false, "multi", nullptr, {}},
      {40163, 1, {}, "answer 0", {}, false, "single", nullptr, {}},
      {40020, 1, {}, "click 2", {}, true, "single", nullptr, {}},
      {40090, 2, [] { Set_Mode_Single(); }, "click 2", {}, true, "multi", nullptr, {}},
      // The sub-modes: status texts and what the next click does.
      {40095, 1, {}, "", {}, true, "calculation", "Select the range for fitting procedure on two Background points",
       [] { return graphics_state.CalcMode == 1; }},
      {40099, 1, [] { Set_Mode_Calculation(1); }, "", {}, true, "single", " ", {}},
      {40194, 1, [] { Set_Mode_Calculation(1); }, "click 2", {}, true, "calculation",
       "Insert or delete peaks can be done before to fit procedure", [] { return res::menu_is_checked(40194); }},
      {40146, 1, [] { Set_Mode_Calculation(1); res::menu_check(40194, true); }, "", {}, true, "calculation",
       "Select the range for fitting procedure on two Background points", [] { return !res::menu_is_checked(40194); }},
      {40096, 1, [] { detection_state.peak_insert = true; }, "", {}, true, "calculation", "Peaks allocation: ",
       [] { return graphics_state.CalcMode == 2 && !detection_state.peak_insert; }},
      {40097, 1, [] { Set_Mode_Calculation(2); }, "", {}, true, "single", " ",
       [] { return res::cursor_shape(0) == res::CursorShape::Arrow; }},
      {40092, 1, [] { Set_Mode_Calculation(2); }, "click 2", {}, false, "calculation", nullptr, {}},
      {40147, 1, [] { Set_Mode_Calculation(2); calc_lists.sel_peaks = {{20, 500, 100}}; calc_lists.bkg_points =
                     {{10, 1}}; },
       "", {}, true, "calculation", nullptr,
       [] { return calc_lists.sel_peaks.empty() && calc_lists.bkg_points.size() == 1; }},
      {40093, 1, [] { Set_Mode_Calculation(2); }, "", {}, false, "calculation", "Peaks allocation: Insert peak",
       [] { return detection_state.peak_insert && !detection_state.peak_delete &&
                   res::cursor_shape(0) == res::CursorShape::Cross; }},
      {40094, 1, [] { Set_Mode_Calculation(2); detection_state.peak_insert = true; }, "", {}, false, "calculation",
       "Peaks allocation: Delete peak", [] { return !detection_state.peak_insert && detection_state.peak_delete; }},
      {40010, 1, {}, "answer 1", {"Error Message | No peaks has been selected"}, false, "single", nullptr, {}},
      {40098, 1, {}, "answer 1", {"Error Message | No peaks has been selected"}, false, "single", nullptr, {}},
      {40160, 1, {}, "answer 1", {"Error Message | No peaks has been selected"}, false, "single", nullptr, {}},
      {40177, 1, {}, "answer 1", {"Error Message | No peaks has been selected"}, false, "single", nullptr, {}},
      {40191, 1, {}, "answer 1", {"Error Message | No peaks has been selected"}, false, "single", nullptr, {}},
      {40180, 1, [] { Set_Mode_Calculation(2); }, "click 2", {}, false, "calculation", nullptr, {}},
      {40138, 1, [] { detection_state.bkg_delete = true; }, "", {}, true, "calculation", "Background allocation: ",
       [] { return graphics_state.CalcMode == 3 && !detection_state.bkg_delete; }},
      {40139, 1, [] { Set_Mode_Calculation(3); }, "", {}, true, "single", " ", {}},
      {40159, 1, [] { Set_Mode_Calculation(3); }, "click 2", {}, false, "calculation", nullptr, {}},
      {40148, 1, [] { Set_Mode_Calculation(3); calc_lists.bkg_points = {{10, 1}}; }, "", {}, true, "calculation",
       nullptr, [] { return calc_lists.bkg_points.empty(); }},
      {40144, 1, [] { Set_Mode_Calculation(3); }, "", {}, false, "calculation", "Background allocation: Insert point",
       [] { return detection_state.bkg_insert && !detection_state.bkg_delete; }},
      {40145, 1, [] { Set_Mode_Calculation(3); }, "", {}, false, "calculation", "Background allocation: Delete point",
       [] { return !detection_state.bkg_insert && detection_state.bkg_delete; }},
      {40002, 1, {}, "answer 1", {"Error Message | No background points has been selected"}, false, "single", nullptr,
       {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.command));
    fio::reset_states(fio::State_Scope::Program);
    root_window.window_open = true;
    Set_Mode_None();
    calc_lists.sel_peaks.clear();
    load(r.profiles);
    if (r.before) r.before();
    res::status_bar_text(1, "before");
    const int32_t bitmap = graphics_state.WinBitmap;
    play(aimed(r.script));
    send(r.command);
    EXPECT_TRUE(res::script_finished());
    Boxes shown = boxes();
    // A contour refusal's reason is the checker's own; only its prefix is fixed here.
    for (std::string& b : shown)
      if (b.rfind("Error Message | ERROR: ", 0) == 0) b.resize(23);
    EXPECT_EQ(shown, r.boxes);
    EXPECT_EQ(graphics_state.WinBitmap != bitmap, r.redraw);
    EXPECT_EQ(Graphic_Mode(), r.mode);
    if (r.status1) {
      EXPECT_EQ(status(1), r.status1);
    }
    if (r.reached) {
      EXPECT_TRUE(r.reached());
    }
  }
}

TEST_F(Root_Commands, ViewSteps) {
  load(1);
  Graphics_State& g = graphics_state;
  struct Step {
    int32_t command;
    float xmin, xmax, ymin, ymax;
  };
  g.PlotXmin = 0, g.PlotXmax = 100, g.PlotYmin = 0, g.PlotYmax = 200;
  g.FullXmin = 10, g.FullXmax = 120;
  // Each step works on the present view, so presses compound; only the two end buttons look
  // at the data's range.
  const Step steps[] = {
      {40137, 5, 95, 0, 200},     {40137, 9.5, 90.5, 0, 200},  {40136, 5.45, 94.55, 0, 200},
      {40106, -3.46, 85.64, 0, 200}, {40109, 5.45, 94.55, 0, 200}, {40118, 5.45, 94.55, -10, 190},
      {40119, 5.45, 94.55, 0, 200},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    const int32_t bitmap = g.WinBitmap;
    send(s.command);
    EXPECT_NEAR(g.PlotXmin, s.xmin, 1e-4);
    EXPECT_NEAR(g.PlotXmax, s.xmax, 1e-4);
    EXPECT_NEAR(g.PlotYmin, s.ymin, 1e-4);
    EXPECT_NEAR(g.PlotYmax, s.ymax, 1e-4);
    EXPECT_NE(g.WinBitmap, bitmap);
  }
  g.PlotXmin = 40, g.PlotXmax = 60;
  send(40133);
  EXPECT_FLOAT_EQ(g.PlotXmin, 10);
  EXPECT_FLOAT_EQ(g.PlotXmax, 30);
  send(40116);
  EXPECT_FLOAT_EQ(g.PlotXmin, 100);
  EXPECT_FLOAT_EQ(g.PlotXmax, 120);
  // The drag of all profiles and its end.
  res::put_toolbar(0, 4, Toolbar_View);
  root_window.ViewToolbarKnown = true;
  const std::string tips = res::toolbar_contents(0, 4);
  for (const char* tip : {"#40133 All left", "#40116 Right", "#40137 Expand graph",
                          "#40105 Shift all profiles graphically"})
    EXPECT_NE(tips.find(tip), std::string::npos) << tip;
  send(40105);
  EXPECT_EQ(g.MoveMode, 1);
  EXPECT_EQ(res::cursor_shape(0), res::CursorShape::FourWay);
  EXPECT_FALSE(res::command_is_enabled(0, 40105));
  EXPECT_TRUE(res::command_is_enabled(0, 40113));
  send(40113);
  EXPECT_EQ(g.MoveMode, 0);
  EXPECT_EQ(res::cursor_shape(0), res::CursorShape::Arrow);
  EXPECT_TRUE(res::command_is_enabled(0, 40105));
  EXPECT_FALSE(res::command_is_enabled(0, 40113));
  // Outside the view modes the buttons and Focus are program faults.
  const std::pair<int32_t, const char*> faults[] = {
      {40021, "Fault: pelv_win_root/ihand_win_root/017 focus no permited"},
      {40137, "/Fault: /pelv_win_root/ihand_winroot/035 Op. not permited"},
      {40133, "/Fault: /pelv_win_root/ihand_winroot/035 Op. not permitted"},
  };
  Set_Mode_Graph3D();
  for (const auto& [command, text] : faults) {
    try {
      send(command);
      ADD_FAILURE() << command << " did not stop";
    } catch (const fio::ProgramStop& s) {
      EXPECT_STREQ(s.what(), text);
    }
  }
}

TEST_F(Root_Commands, CopyProfile) {
  load(3);
  profile_slots.Profiles_Info(1).file_name = "first.dat   ";
  send(40102);
  ASSERT_EQ(profile_slots.nperfiles, 4);
  EXPECT_EQ(profile_slots.Profiles(4).title.trim(), "Copy of first.dat");
  EXPECT_EQ(profile_slots.Profiles_Info(4).file_name.trim(), "<copy>");
  EXPECT_EQ(profile_slots.Profiles_Info(4).kind.trim(), "COPY");
  EXPECT_EQ(profile_slots.Profiles(4).y(11), profile_slots.Profiles(1).y(11));
  EXPECT_EQ(Graphic_Mode(), "multi");
  // A full list refuses the copy and changes nothing.
  profile_slots.nperfiles = Max_Profiles;
  play("answer 1");
  send(40102);
  EXPECT_EQ(boxes(), Boxes{"Error Message | The maximum number of profiles has been attained!"});
  EXPECT_EQ(profile_slots.nperfiles, Max_Profiles);
}

TEST_F(Root_Commands, StartRefinementByScatteringVariable) {
  // The variable is trimmed and lower-cased: "2THETA" fits by constant wavelength, "TOF " by
  // time of flight; each opens its own start-value dialog.
  const std::pair<const char*, int32_t> cases[] = {{"2THETA", 170}, {"TOF ", 178}};
  for (const auto& [variable, dialog] : cases) {
    SCOPED_TRACE(variable);
    profile_slots.reset();
    put_profile(1, variable);
    Plot_ReMake();
    // A fitting range and one peak, so that the dialog opens.
    fit_state.bck_line(1).selected = fit_state.bck_line(2).selected = true;
    fit_state.n_fit_peaks = 1;
    int32_t shown = 0;
    peak_fit_dialog_probe() = [&shown](int32_t d) { shown = d; };
    play("click 2");
    send(40150);
    peak_fit_dialog_probe() = nullptr;
    EXPECT_EQ(shown, dialog);
  }
  profile_slots.reset();
  put_profile(1, "Energy");
  Plot_ReMake();
  play("answer 1");
  send(40150);
  EXPECT_EQ(boxes(), Boxes{"Error Message | Fitting procedure is not available for this type of data"});
  EXPECT_EQ(Graphic_Mode(), "single");
}

}  // namespace
