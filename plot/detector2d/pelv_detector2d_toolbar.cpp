// The detector viewer's toolbar: contour image or omega scan, the cross-section and 3-D child
// windows, the intensity scale; and the redraw of everything open that every change ends with.
#include <limits>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/state/pelv_detector2d_state.h"
#include "plot/state/pelv_main_state.h"

namespace pelv {
namespace {

namespace res = kit::res;
namespace cmd = detector_cmd;

// Check marks of the toolbar, while it is on the viewer window.
bool toolbar_shown() {
  // The pane test comes last because it needs a valid, open window. A window number of 0 or -1, or
  // a viewer that has been closed, ends the test before the toolbar is looked up.
  const int32_t w = detector_viewer.viewer_window;
  return w > 0 && res::drawing_window_open(w) && res::toolbar_at(w, 1) == Viewer_Toolbar;
}
// Does nothing while the toolbar is absent, so callers can set marks without testing for it first.
void mark(int32_t command, bool on) {
  if (toolbar_shown()) res::command_check(detector_viewer.viewer_window, command, on);
}
// False as well when there is no toolbar. The two toggles below read their state from here, not
// from side_plot, so the marks must be kept in step with side_plot.
bool marked(int32_t command) {
  return toolbar_shown() && res::command_is_checked(detector_viewer.viewer_window, command);
}

// Tool 0 is the rectangle and 1 the line. Each mark is set from a comparison, so exactly one of
// the two is on after either value.
void set_select_tool(int32_t tool) {
  detector_viewer.select_tool = tool;
  mark(cmd::rectangle, tool == 0);
  mark(cmd::line, tool == 1);
}

// The number goes back to -1 so that the > 0 tests here and in Refresh_Detector_View skip the
// closed window. The image pane is selected again because later drawing goes to whichever window
// is selected.
void close_section_window() {
  Detector_Viewer_State& v = detector_viewer;
  if (v.section_window > 0) res::close_drawing_window(v.section_window);
  v.section_window = -1;
  res::select_window(v.image_pane);
}

void close_gl_window() {
  Detector_Viewer_State& v = detector_viewer;
  if (v.gl_window > 0) res::close_gl_window(v.gl_window);
  v.gl_window = -1;
  res::select_window(v.image_pane);
}

// Has no effect in omega-scan mode. The section is taken along a line, so switching on also picks
// the line tool and switching off returns to the rectangle. Only the state is set here; no window
// is opened.
void toggle_cross_section() {
  Detector_Viewer_State& v = detector_viewer;
  if (v.display_mode == 1) return;
  if (marked(cmd::cross_section)) {
    v.side_plot = 0;
    mark(cmd::cross_section, false);
    set_select_tool(0);
    close_section_window();
  } else {
    v.side_plot = 1;
    mark(cmd::cross_section, true);
    mark(cmd::plot3d, false);
    set_select_tool(1);
  }
}

// Side plots 1 and 2 exclude each other: switching this one on clears the cross-section mark. The
// surface covers a zone, hence the rectangle tool.
void toggle_3d() {
  Detector_Viewer_State& v = detector_viewer;
  if (v.display_mode == 1) return;
  if (marked(cmd::plot3d)) {
    v.side_plot = 0;
    mark(cmd::plot3d, false);
    close_gl_window();
  } else {
    v.side_plot = 2;
    mark(cmd::cross_section, false);
    mark(cmd::plot3d, true);
    set_select_tool(0);
  }
}

void choose_scale(int32_t scale) {
  detector_viewer.intensity_scale = scale;
  mark(cmd::linear, scale == 0);
  mark(cmd::logarithmic, scale == 1);
  mark(cmd::square_root, scale == 2);
  Refresh_Detector_View();
}

// The display mode with its marks; the child plots off.
void choose_display(int32_t mode) {
  // Marks and side plot are reset together, so a new mode starts with side_plot 0 and the
  // rectangle tool whatever was on before.
  Detector_Viewer_State& v = detector_viewer;
  v.display_mode = mode;
  mark(cmd::contour, mode == 0);
  mark(cmd::omega_scan, mode == 1);
  v.side_plot = 0;
  mark(cmd::cross_section, false);
  mark(cmd::plot3d, false);
  set_select_tool(0);
}

void contour_display() {
  Detector_Viewer_State& v = detector_viewer;
  choose_display(0);
  // Contour mode opens on the frame that holds the highest count. When no counts are available the
  // current frame is left as it was.
  if (Find_Brightest_Pixel()) v.current_frame = v.max_frame;
  Show_Frame_Angles();
  res::select_dialog(Numor_Panel);
  res::put_state(1586, kit::FieldState::Enabled);
  res::put_state(2024, kit::FieldState::Enabled);
  Show_Numor_Info();
  Refresh_Detector_View();
}

void omega_scan_display() {
  Detector_Viewer_State& v = detector_viewer;
  choose_display(1);
  v.current_frame = 1;
  res::select_dialog(Numor_Panel);
  res::put_integer(1586, v.current_frame);
  // Field 1586 is filled before it is disabled along with the others. Fields 1586 and 2024 are
  // enabled again by contour_display.
  for (const int32_t c : {2022, 2016, 2018, 2020, 2024, 1586}) res::put_state(c, kit::FieldState::Disabled);
  Refresh_Detector_View();
}

}  // namespace

bool Find_Brightest_Pixel() {
  Detector_Viewer_State& v = detector_viewer;
  const murv::SXTAL_Numor* n = Current_Detector_Numor();
  if (n == nullptr || !n->counts.allocated()) return false;
  // Starting at minus infinity lets a data set with only negative counts still yield a maximum.
  float best = -std::numeric_limits<float>::infinity();
  bool found = false;
  // The comparison is strict, so the first of several equal maxima wins, in order of frame and
  // then pixel: with 9 in frames 2 and 5, max_frame is 2. If nothing is found, max_pixel and
  // max_frame keep their old values.
  for (int32_t f = n->counts.lbound(2); f <= n->counts.ubound(2); ++f)
    for (int32_t p = n->counts.lbound(1); p <= n->counts.ubound(1); ++p)
      if (n->counts(p, f) > best) best = n->counts(p, f), v.max_pixel = p, v.max_frame = f, found = true;
  return found;
}

void Detector_Menu_Command() {
  switch (main_loop.msg_record.value1) {
    case cmd::cross_section: toggle_cross_section(); break;
    case cmd::plot3d: toggle_3d(); break;
    case cmd::linear: choose_scale(0); break;
    case cmd::logarithmic: choose_scale(1); break;
    case cmd::square_root: choose_scale(2); break;
    case cmd::contour: contour_display(); break;
    case cmd::omega_scan: omega_scan_display(); break;
    default: break;  // the selection tools and every command of other windows
  }
}

void Refresh_Detector_View() {
  Detector_Viewer_State& v = detector_viewer;
  if (v.display_mode == 0) {
    Plot_Detector_Contour();
  } else {
    res::select_window(v.image_pane);
    Calc_Scan_Plot_Values();
    Draw_Scan_Plot();
    v.plot_shown = true;
  }
  if (v.side_plot == 1) {
    if (v.section_window > 0) {
      res::select_window(v.section_window);
      Calc_Scan_Plot_Values();
      Draw_Scan_Plot();
      v.plot_shown = true;
    }
    // The cross-section was drawn with another window selected. The pane and the area and units of
    // graph 1 are put back so that later work on the image uses its own coordinates. The frame's
    // elements are passed in the order 0, 2, 1, 3.
    res::select_window(v.image_pane);
    const Graph_Frame f = Get_Graph_Frame(1);
    kit::gfx::Graphics& g = res::graphics();
    g.area(f.area[0], f.area[2], f.area[1], f.area[3]);
    g.units(f.units[0], f.units[2], f.units[1], f.units[3]);
  }
  // Kept as the last step because the surface runs its own message loop and normally returns only
  // once its window is closed. It then leaves gl_window at -1, so the next refresh skips it
  // although side_plot is still 2.
  if (v.side_plot == 2 && v.gl_window > 0) Plot_Detector_Surface3D();
}

}  // namespace pelv
