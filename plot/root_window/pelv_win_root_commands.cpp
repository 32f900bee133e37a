// The command rows of the root window's File and Plot menus and of the view toolbar, and the
// dispatch of a command number to the group of menus that owns it.
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/generic_graphics/pelv_generic_graphics.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/io/pelv_io_files.h"
#include "plot/model3d/pelv_3dmodel.h"
#include "plot/quick_view/pelv_win_qvprf.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/root_window/pelv_win_root_commands.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/fstr.h"

namespace pelv {
namespace {

namespace res = kit::res;

bool view_mode() {
  const fio::FStr<20>& mode = graphics_state.GraphicMode;
  return mode == "single" || mode == "multi" || mode == "calculation";
}

// The open-file dialogs F1 and F2: the chosen name, "" after a cancel.
std::string choose_file(const std::string& filter, const std::string& title) {
  std::string name;
  res::select_file(kit::qt::file_flags::must_exist, filter, title, name);
  return res::exit_button() == 1 ? name : "";
}

void open_recent(int32_t entry) {
  Open_Recent_File(startup.Recent_Files(entry).trim());
  Plot_ReMake();
}

bool file_commands(int32_t command) {
  std::string name;
  switch (command) {
    case 40014: Open_Pattern_Files(""); Plot_ReMake(); break;
    case 40016:
      name = choose_file("Input PRF File (*.prf)|*.prf|", "Select PRF files to open");
      if (!name.empty()) Open_Prf_File(name);
      Plot_ReMake();
      break;
    case 40015: Open_Buffer_File(""); Plot_ReMake(); break;
    case 40157:
      name = choose_file("Input RawData File (*.3T2)|*.3t2|", "Select RawData file to open");
      if (!name.empty()) Open_Raw_Data_File(name);
      Plot_ReMake();
      break;
    // The numor operations fix the numor directory themselves on the first of them.
    case 40197: Open_Numor_Files(); Plot_ReMake(); break;
    case 40211: Load_Powder_Numors(); Plot_ReMake(); break;
    case 40210: View_Numor_Header(); break;
    case 40208: Export_Free_Pattern(); break;
    case 40209: Export_XYS_Pattern(); break;
    case 40009: Save_Buffer_File(); break;
    case 40044: Save_Graphic_File(); break;
    case 40030:
      res::command_enable(0, 40030, false);
      Open_QuickView_Window();
      quickview.QuickViewShown = true;
      break;
    case 40169: Detector2D_Main(); detector_runs.Detector2D_Flag = true; break;
    case 40179: Generic_Graphics_Main(); res::select_window(0); Plot_ReMake(); break;
    case 40122: Print_Graph(); break;
    case 40019: Reset_Profiles(); Set_Mode_None(); Draw_Empty_Screen(); break;
    case 40038: open_recent(1); break;
    case 40067: open_recent(2); break;
    case 40068: open_recent(3); break;
    case 40069: open_recent(4); break;
    case 40070: open_recent(5); break;
    default: return false;
  }
  return true;
}

// The view angles shown in status-bar parts 3 and 4.
void show_angles() {
  const Graphics_State& g = graphics_state;
  res::status_bar_text(3, " Rotation : " + fio::trim(fio::line("(f8.2)", g.View3DRotation)));
  res::status_bar_text(4, " Elevation : " + fio::trim(fio::line("(f8.2)", g.View3DElevation)));
}

// Every 3-D view starts from the same angles, whatever the mouse made of the last one.
void start_angles() {
  graphics_state.View3DRotation = 0.0f;
  graphics_state.View3DElevation = 22.0f;
}

// Whether the profiles first..last make a grid over the view; "ERROR: " and the reason if not.
bool contour_data(int32_t first, int32_t last) {
  const Graphics_State& g = graphics_state;
  bool error = true;
  std::string message;
  Check_Contour_Data(g.PlotXmin, g.PlotXmax, first, last, error, message);
  Report_With_Prefix(error, message);
  return !error;
}

void focus() {
  if (!view_mode()) throw fio::ProgramStop("Fault: pelv_win_root/ihand_win_root/017 focus no permited");
  Calc_Focus_Limits();
  Refresh_Graph();
}

bool plot_commands(int32_t command) {
  Graphics_State& g = graphics_state;
  const int32_t n = profile_slots.nperfiles;
  switch (command) {
    case 40021: focus(); break;
    case 40111:
      root_window.ViewTarget = !root_window.ViewTarget;
      res::menu_check(40111, root_window.ViewTarget);
      Refresh_Graph();
      break;
    case 40027:
      Set_Mode_Multi();
      plot_graph2d(n, g.PlotXmin, g.PlotXmax, g.PlotYmin, g.PlotYmax);
      break;
    case 40028:
      Set_Mode_Graph3D();
      start_angles();
      Plot_Graph3D(n, g.PlotXmin, g.PlotXmax, g.FullYmin, g.FullYmax, g.View3DRotation, g.View3DElevation);
      show_angles();
      break;
    case 40031:
      if (!contour_data(g.ContourYmin, g.ContourYmax)) break;
      Set_Mode_Graph2DContour();
      Plot_Graph2DContour(n, g.PlotXmin, g.PlotXmax, g.ContourYmin, g.ContourYmax);
      break;
    case 40125:
      if (!contour_data(1, n)) break;
      Set_Mode_Graph3DSurf();
      start_angles();
      Plot_Graph3DSurf(g.View3DRotation, g.View3DElevation);
      show_angles();
      break;
    case 40022:
      if (contour_data(g.ContourYmin, g.ContourYmax)) Model3D_Main();
      break;
    default: return false;
  }
  return true;
}

// The eight view steps: each works on the present limits, its widths taken before they
// change, so repeated presses compound. No limit is checked against the data.
bool view_step(int32_t command) {
  Graphics_State& g = graphics_state;
  const float w = g.PlotXmax - g.PlotXmin;
  const float h = g.PlotYmax - g.PlotYmin;
  switch (command) {
    case 40133: g.PlotXmax = g.FullXmin + w; g.PlotXmin = g.FullXmin; break;
    case 40106: g.PlotXmin -= 0.1f * w; g.PlotXmax -= 0.1f * w; break;
    case 40109: g.PlotXmin += 0.1f * w; g.PlotXmax += 0.1f * w; break;
    case 40116: g.PlotXmin = g.FullXmax - w; g.PlotXmax = g.FullXmax; break;
    case 40118: g.PlotYmin -= 0.05f * h; g.PlotYmax -= 0.05f * h; break;
    case 40119: g.PlotYmin += 0.05f * h; g.PlotYmax += 0.05f * h; break;
    case 40136: g.PlotXmin -= 0.05f * w; g.PlotXmax += 0.05f * w; break;
    case 40137: g.PlotXmin += 0.05f * w; g.PlotXmax -= 0.05f * w; break;
    default: return false;
  }
  return true;
}

bool is_view_step(int32_t command) {
  switch (command) {
    case 40133: case 40106: case 40109: case 40116: case 40118: case 40119: case 40136: case 40137: return true;
    default: return false;
  }
}

// The drag of all profiles (40105) and its end (40113) swap which of the two is enabled.
void drag_all(bool on) {
  if (root_window.ViewToolbarKnown) {
    res::command_enable(0, 40113, on);
    res::command_enable(0, 40105, !on);
  }
  res::set_cursor(0, on ? kit::res::CursorShape::FourWay : kit::res::CursorShape::Arrow);
  graphics_state.MoveMode = on ? 1 : 0;
}

bool view_commands(int32_t command) {
  if (is_view_step(command)) {
    // The toolbar is shown only in the view modes; a press in another is a program fault.
    if (!view_mode()) {
      const bool double_t = command == 40133 || command == 40116 || command == 40109 || command == 40106;
      throw fio::ProgramStop(std::string("/Fault: /pelv_win_root/ihand_winroot/035 Op. not ") +
                             (double_t ? "permitted" : "permited"));
    }
    view_step(command);
    Refresh_Graph();
    return true;
  }
  if (command == 40113) drag_all(false);
  else if (command == 40105) drag_all(true);
  else return false;
  return true;
}

}  // namespace

bool File_Plot_Commands(int32_t command) {
  return file_commands(command) || plot_commands(command) || view_commands(command);
}

void Root_Command(int32_t command) {
  if (File_Plot_Commands(command)) return;
  if (Profile_Option_Commands(command)) return;
  if (Calculation_Commands(command)) return;
  Launch_Commands(command);
}

}  // namespace pelv
