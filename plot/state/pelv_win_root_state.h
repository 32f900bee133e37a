// The root window's state (root_window/pelv_win_root.h): its flags, its mouse tools and what
// its commands keep from one use to the next.
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/state_registry.h"

namespace pelv {

struct Root_Window_State {
  // The main window with its menu and status bar is open: the routines that set menu items
  // and status-bar parts touch them only then.
  bool window_open = false;
  bool ViewTarget = false;    // "View target at centre" (menu item 40111)
  // Toolbar 30104 has been shown once: its buttons without a menu entry exist from then on.
  bool ViewToolbarKnown = false;
  // The profiles the Offset/Align and scaling dialogs chose for the mouse of MoveMode 3 to 5.
  std::vector<int32_t> MouseProfileList;
  // What the next click of the peak-detection and background sub-modes does is kept in
  // Detection_State (peak_insert, peak_delete, bkg_insert, bkg_delete), which the mouse reads.
  // The directory of the institute numors, and whether it has been chosen.
  fio::PathText NumorDataDir;  // kept whole
  bool NumorDirReady = false;
  // The text-editor child windows, each open beside the others: every Text editor or Edit a
  // PCR file command opens one more (a file open already comes to the front), and the messages
  // of each reach the editor's handler, which closes the one they name. Child windows count
  // from 1 and 0 is the root window: none is an editor before one first opens.
  std::vector<int32_t> Editor_Windows;
  bool is_editor(int32_t window) const {
    return window > 0 && std::find(Editor_Windows.begin(), Editor_Windows.end(), window) != Editor_Windows.end();
  }
  void reset() { *this = Root_Window_State{}; }
};

// The mouse tools of the 2-D graph, one block per tool; each keeps its values between messages.
struct Root_Mouse_State {
  // Rubber-band zoom: a left press until the next left release; graphics positions.
  int32_t zoom_drag = 0;
  float zoom_anchor_x = 0, zoom_anchor_y = 0, zoom_corner_x = 0, zoom_corner_y = 0;
  bool cursor_inside = false;
  // Drag of the window: the last position in plot units.
  bool dragging = false;
  float drag_last_x = 0, drag_last_y = 0;
  // Excluded-region band: its edges in graphics units and the height they were converted at.
  int32_t selecting = 0;
  float band_start = 0, band_end = 0, band_height = 0;
  // Offset/align and the two scalings: drag start and end (graphics units), the marker line,
  // whether the pivot was accepted and on which side of 0 the factor drag started.
  bool in_zone = false;
  int32_t tool_drag = 0;
  bool pivot_set = false, reference_positive = false;
  float start_x = 0, start_y = 0, end_x = 0, end_y = 0, marker = 0;
  void reset() { *this = Root_Mouse_State{}; }
};
inline Root_Mouse_State root_mouse;
inline const fio::Registered_State root_mouse_registration{"pelv_win_root_mouse", fio::State_Scope::Program,
                                                           [] { root_mouse.reset(); }};
inline Root_Window_State root_window;
inline const fio::Registered_State root_window_registration{"pelv_win_root", fio::State_Scope::Program,
                                                            [] { root_window.reset(); }};

// The detector viewer, the profile shifts and the refinement runs started from the menus.
struct Detector_Runs_State {
  bool Detector2D_Flag = false;    // the detector viewer has run since the last numor load
  // The values of the last "Shift profiles": profile i stands (i - 1) times them away from
  // where it was loaded. Emptying the list puts them back to 0.
  float last_shift_x = 0.0f;
  float last_shift_y = 0.0f;
  // The control file and the data file of the last refinement run, proposed to the next one.
  fio::PathText last_pcr_file;   // kept whole, as every path here
  fio::PathText last_data_file;
  // The calculated-profile file the last run was to write ("" when no run was started).
  std::string last_profile_file;
  void reset() { *this = Detector_Runs_State{}; }
};
inline Detector_Runs_State detector_runs;
inline const fio::Registered_State detector_runs_registration{"pelv_detector_runs", fio::State_Scope::Program,
                                                              [] { detector_runs.reset(); }};

}  // namespace pelv
