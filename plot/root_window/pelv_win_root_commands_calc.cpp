// The command rows of the root window's Calculations menu: operations on the profiles, and
// the profile-fitting, peak and background sub-modes of the mode "calculation" with their
// status texts, cursors and peak files.
#include <string>
#include <string_view>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "plot/calculations/pelv_calculations.h"
#include "plot/detection/pelv_detection.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/io/pelv_io_files.h"
#include "plot/peak_fit/pelv_peak_fit.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/root_window/pelv_win_root_commands.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_detection_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/fstr.h"
#include "runtime/text.h"

namespace pelv {
namespace {

namespace res = kit::res;

// Shown when the fitting sub-mode opens (40095) and again when its peak lists are emptied (40146),
// so both places give the same instruction.
constexpr const char* Fit_Range_Text = "Select the range for fitting procedure on two Background points";
// Serves both as the command number and as the menu item whose check mark records that the
// detection was run; 40146 reads that mark back.
constexpr int32_t Auto_Fit_Detection = 40194;

void status(const std::string& text) { res::status_bar_text(1, text); }

// An operation with an error flag and message, reported; `redraw` runs after success, and
// after an error too when `always`.
template <class Operation, class Redraw>
void reported(Operation operation, Redraw redraw, bool always = false) {
  // The flag starts as true, so an operation that returns without setting it counts as failed.
  bool error = true;
  std::string message;
  operation(error, message);
  // Called after success too, with the flag false; telling the two cases apart is left to
  // Report_Error.
  Report_Error(error, message);
  if (!error || always) redraw();
}

// The filter hands nothing back, so the graph is redrawn whatever it did. With two or more
// profiles loaded the mode becomes multi first; with one or none it is left as it was.
void smoothing(void (*filter)()) {
  filter();
  if (profile_slots.nperfiles > 1) Set_Mode_Multi();
  Refresh_Graph();
}

// False means that the number belongs to another group, not that the operation failed: a failed
// operation is reported and still returns true.
bool profile_operations(int32_t command) {
  switch (command) {
    // The same operation serves 40100 and 40123 and is told apart by its first argument. 40100
    // calls Plot_ReMake after success alone, while 40123 calls Refresh_Graph after an error as
    // well.
    case 40100: reported([](bool& e, std::string& m) { Sum_Average_Profiles(0, e, m); }, Plot_ReMake); break;
    case 40101: reported(Difference_Profiles, Plot_ReMake); break;
    case 40162: reported(Multiply_Shift_Profiles, Refresh_Graph); break;
    case 40123: reported([](bool& e, std::string& m) { Sum_Average_Profiles(1, e, m); }, Refresh_Graph, true); break;
    case 40163: reported(Apply_Efficiency_File, Refresh_Graph); break;
    case 40020: smoothing(Fourier_Smoothing); break;
    case 40090: smoothing(Polynomial_Smoothing); break;
    default: return false;
  }
  return true;
}

// "Start Refinement": the fit of slot 1 by its scattering variable.
void start_fit() {
  Profile_Slots& s = profile_slots;
  // Trimmed and put in lower case, so "TOF" and "tof" choose the same branch.
  const std::string variable = murv::l_case(s.Profiles(1).scattering_variable.trim());
  // This local status hides the function status() inside start_fit. It starts at 0, which is also
  // the value that lets the fit run after its dialog; any other value ends the command without a
  // fit.
  int32_t status = 0, result = 0;
  if (variable == "2theta") {
    Fit_CW_Peaks_Dialog(status);
    if (status == 0) Fit_CW_Peaks(s.Profiles_Info(1).file_name.str(), s.Profiles(1), result);
  } else if (variable == "tof") {
    Fit_TOF_Peaks_Dialog(status);
    if (status == 0) Fit_TOF_Peaks(s.Profiles_Info(1).file_name.str(), s.Profiles(1), result);
  } else {
    // Any other variable, a blank one included, ends here before a dialog opens.
    murv::Show_Error_Box("Fitting procedure is not available for this type of data");
  }
}

// Leaving a sub-mode returns to "single" through sub-mode 0.
void disable_tool(bool arrow) {
  Set_Mode_Calculation(0);
  Set_Mode_Single();
  // The peak and background groups ask for the arrow because click_tool gave them the cross
  // cursor; 40099 passes false, since the fitting rows do not set a cursor.
  if (arrow) res::set_cursor(0, res::CursorShape::Arrow);
  // The blank overwrites the prompt of the tool being left.
  status(" ");
  Refresh_Graph();
}

bool fitting_commands(int32_t command) {
  switch (command) {
    case 40095:
      // The lists are emptied before sub-mode 1 starts, so the range is selected without peaks
      // from an earlier fit.
      Clear_Peak_Lists();
      Set_Mode_Calculation(1);
      status(Fit_Range_Text);
      Refresh_Graph();
      break;
    case 40099: disable_tool(false); break;
    case Auto_Fit_Detection:
      // The mark is a record, not a switch: choosing the row again runs the detection once more,
      // and 40146 takes the mark off.
      res::menu_check(Auto_Fit_Detection, true);
      status("Insert or delete peaks can be done before to fit procedure");
      Fit_Peak_Detection();
      Refresh_Graph();
      break;
    case 40146:
      // Starts the peak selection again inside the current mode: unlike 40099 it changes neither
      // mode nor sub-mode.
      if (res::menu_is_checked(Auto_Fit_Detection)) res::menu_check(Auto_Fit_Detection, false);
      Clear_Peak_Lists();
      status(Fit_Range_Text);
      Refresh_Graph();
      break;
    case 40150: start_fit(); break;
    default: return false;
  }
  return true;
}

// What the next click of a sub-mode does: insert, delete, or neither.
void click_tool(bool& insert, bool& remove, bool insert_on, bool remove_on, const std::string& text) {
  // Both flags are written on each call, so choosing one tool switches the other off: 40093 leaves
  // insert true and delete false, 40094 the reverse.
  insert = insert_on;
  remove = remove_on;
  res::set_cursor(0, res::CursorShape::Cross);
  status(text);
}

// Opens the sub-mode with neither tool chosen; click_tool sets one of the two flags later.
void enable_tool(int32_t sub_mode, bool& insert, bool& remove, const char* text) {
  insert = false;
  remove = false;
  Set_Mode_Calculation(sub_mode);
  status(text);
  Refresh_Graph();
}

// A peak file; the formats of the indexing programs and of the propagation-vector search
// then offer to run their program on it.
void save_peaks(std::string_view format) {
  bool error = true;
  std::string message, written;
  Save_Peaks_File(format, error, message, &written);
  // The question is put only for a file that was written. Run_Question compares the format text
  // exactly, so the names passed by peak_commands must match its own, the small h of
  // "hoskarinFormat" included.
  if (error) Report_Error(error, message);
  else Run_Question(format, fio::strip(written));
}

bool peak_commands(int32_t command) {
  Detection_State& d = detection_state;
  switch (command) {
    case 40096: enable_tool(2, d.peak_insert, d.peak_delete, "Peaks allocation: "); break;
    case 40097: disable_tool(true); break;
    case 40092: reported(Peak_Detection_Dialog, Refresh_Graph); break;
    case 40180: reported(Satellite_Detection_Dialog, Refresh_Graph); break;
    // Empties the selected peaks directly, not through Clear_Peak_Lists, and keeps the sub-mode
    // and the click flags.
    case 40147: calc_lists.sel_peaks.clear(); Refresh_Graph(); break;
    case 40093: click_tool(d.peak_insert, d.peak_delete, true, false, "Peaks allocation: Insert peak"); break;
    case 40094: click_tool(d.peak_insert, d.peak_delete, false, true, "Peaks allocation: Delete peak"); break;
    // Saving changes nothing on the graph, hence the empty redraw; this format has no program to
    // offer either.
    case 40010: reported([](bool& e, std::string& m) { Save_Peaks_File("FreeFormat", e, m); }, [] {}); break;
    case 40098: save_peaks("DicvolFormat"); break;
    case 40160: save_peaks("ItoFormat"); break;
    case 40177: save_peaks("hoskarinFormat"); break;
    case 40191: save_peaks("TreorFormat"); break;
    default: return false;
  }
  return true;
}

// Works as peak_commands does, but with sub-mode 3 and the two bkg flags, so the flags of the peak
// tools are not touched.
bool background_commands(int32_t command) {
  Detection_State& d = detection_state;
  switch (command) {
    case 40138: enable_tool(3, d.bkg_insert, d.bkg_delete, "Background allocation: "); break;
    case 40139: disable_tool(true); break;
    case 40159: reported(Background_Detection_Dialog, Refresh_Graph); break;
    case 40148: calc_lists.bkg_points.clear(); Refresh_Graph(); break;
    case 40144: click_tool(d.bkg_insert, d.bkg_delete, true, false, "Background allocation: Insert point"); break;
    case 40145: click_tool(d.bkg_insert, d.bkg_delete, false, true, "Background allocation: Delete point"); break;
    case 40002: reported(Write_BGR_File, [] {}); break;
    default: return false;
  }
  return true;
}

}  // namespace

// The groups are tried from left to right, and || stops at the first that knows the number: 40144
// is turned down three times before background_commands takes it. No number stands in two groups;
// if one did, only the earlier group would see it. False tells the caller that the command is not
// one of these.
bool Calculation_Commands(int32_t command) {
  return profile_operations(command) || fitting_commands(command) || peak_commands(command) ||
         background_commands(command);
}

}  // namespace pelv
