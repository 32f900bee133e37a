// The command rows of the root window's Profiles, Options, X space and Tools menus.
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "plot/dialogs/pelv_dialogs.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/hklgen/pelv_hklgen.h"
#include "plot/preferences/pelv_preferences.h"
#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/root_window/pelv_win_root_commands.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "plot/xspace/pelv_xspace.h"
#include "runtime/fstr.h"

namespace pelv {
namespace {

namespace res = kit::res;

// The profile transformations that may continue with the mouse: their dialog fills the
// profile list; asked for the mouse, the mouse operation `move_mode` starts.
using Mouse_Dialog = void (*)(bool&, std::vector<int32_t>&, bool&, std::string&);
void mouse_transformation(Mouse_Dialog dialog, int32_t move_mode, const char* status) {
  // The list lives in root_window, so the choice made in the dialog outlasts this call.
  std::vector<int32_t>& list = root_window.MouseProfileList;
  // One 0 for each loaded profile, slot k at index k - 1: three profiles give 0, 0, 0. The mouse
  // tools later change the slots whose entry is 1. The max keeps a negative count from turning
  // into a huge size.
  list.assign(std::size_t(std::max(profile_slots.nperfiles, 0)), 0);
  bool by_mouse = false, error = true;
  std::string message;
  dialog(by_mouse, list, error, message);
  if (error) {
    Report_Error(error, message);
  } else if (by_mouse) {
    // Nothing is transformed yet: this only selects the mouse operation, which does its work on
    // later messages. Offset_Align_Profiles comes without a status text, so the bar keeps what it
    // shows.
    graphics_state.MoveMode = move_mode;
    if (status) res::status_bar_text(1, status);
  }
  // Reached after an error and after a cancel too.
  Refresh_Graph();
}

// A copy of slot 1 in a new slot, marked as a copy.
void copy_profile() {
  Profile_Slots& s = profile_slots;
  // Tested before slot k is touched, since slots run from 1 to Max_Profiles.
  if (s.nperfiles >= Max_Profiles) {
    murv::Show_Error_Box("The maximum number of profiles has been attained!");
    return;
  }
  const int32_t k = s.nperfiles + 1;
  Init_Profile(s.Profiles(k));
  Init_Profile_Info(s.Profiles_Info(k));
  Copy_Profile(s.Profiles(1), s.Profiles(k));
  Copy_Profile_Info(s.Profiles_Info(1), s.Profiles_Info(k));
  // Title, file name and kind are set after the copies, which would otherwise replace them with
  // those of slot 1. If slot 1 came from a.dat, the title is "Copy of a.dat".
  s.Profiles(k).title = "Copy of " + s.Profiles_Info(1).file_name.trim();
  s.Profiles_Info(k).file_name = "<copy>";
  s.Profiles_Info(k).kind = "COPY";
  // The count goes up last, once slot k is complete, and before Plot_ReMake so that the new
  // profile is counted.
  s.nperfiles = k;
  Plot_ReMake();
}

// Runs an operation that answers with a flag and a message. The flag starts as true, so an
// untouched one counts as a failure, and a failure leaves the graph as it is. After success,
// remake chooses Plot_ReMake over Refresh_Graph.
template <class Operation>
void checked(Operation operation, bool remake) {
  bool error = true;
  std::string message;
  operation(error, message);
  Report_Error(error, message);
  if (error) return;
  if (remake) Plot_ReMake();
  else Refresh_Graph();
}

bool profile_commands(int32_t command) {
  switch (command) {
    case 40141: checked(Shift_Profiles, true); break;
    case 40149: mouse_transformation(Offset_Align_Profiles, 3, nullptr); break;
    case 40124: mouse_transformation(Scale_X_Profiles, 5, "Select pivot reference point to scaling X"); break;
    case 40115: mouse_transformation(Scale_Y_Profiles, 4, "Select pivot reference point to scaling Y"); break;
    case 40026: checked(Normalize_Monitor_Profiles, true); break;
    case 40102: copy_profile(); break;
    // These three rows get no result back, so the graph is redrawn even if the user changed
    // nothing.
    case 40023: ShowProfile_Config(); Refresh_Graph(); break;
    case 40025: Sort_Profiles_Dialog(); Refresh_Graph(); break;
    case 40037: Delete_Profiles(); Plot_ReMake(); break;
    default: return false;
  }
  return true;
}

void insert_excluded_region() {
  // The menu row passes 0 and 0 as the region, where the mouse selection passes the two ends of
  // its band. The choice between rebuilding and refreshing is the same in both places and should
  // stay so.
  checked([](bool& error, std::string& message) { Insert_Excluded_Region(0.0f, 0.0f, error, message); },
          plot_preferences.ignore_excluded_at_sides);
}

bool option_commands(int32_t command) {
  switch (command) {
    case 40110:
      // Only selects the mouse mode and disables its own row, so it can't be chosen again
      // meanwhile. MouseMovement_SelExclReg enables item 40110 and sets MoveMode to 0 when the
      // selection ends.
      graphics_state.MoveMode = 2;
      res::command_enable(0, 40110, false);
      break;
    case 40151: insert_excluded_region(); break;
    case 40034: Admin_Excluded_Regions(); Plot_ReMake(); break;
    case 40158: Play_Profiles(); Refresh_Graph(); break;
    case 40033: Preferences_Dialog(); break;
    default: return false;
  }
  return true;
}

// A conversion of every profile; its failure is shown even when it says "Cancelled", and the
// plot is rebuilt in any case.
void convert(const char* target) {
  // Here 0 means success, so an untouched status reports no failure, the opposite of the error
  // flags above.
  int32_t status = 0;
  std::string message;
  Convert_Xspace(target, status, message);
  Report_Always(status != 0, message);
  Plot_ReMake();
}

// 2theta and TOF start from each profile's own scattering variable, which mixed profiles lack.
void convert_from_origin(const char* target) {
  // Tested before any conversion, so a refused request leaves profiles and plot unchanged. The d-,
  // q- and s-space rows call convert directly and skip this test.
  if (xspace.MixedXspace) {
    murv::Show_Error_Box("Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.");
    return;
  }
  convert(target);
}

bool xspace_commands(int32_t command) {
  int32_t status = 0;
  switch (command) {
    case 40042: convert_from_origin("2theta"); break;
    case 40043: convert_from_origin("TOF"); break;
    case 40017: convert("d-space"); break;
    case 40089: convert("q-space"); break;
    case 40081: convert("s-space"); break;
    case 40087: Change_Wavelength(status); break;
    case 40088: Change_Dtt(status); break;
    default: return false;
  }
  return true;
}

}  // namespace

// 40154 is handled here because it belongs to none of the three groups. The others are tried in
// turn until one returns true; false means that the command is not one of these menus'.
bool Profile_Option_Commands(int32_t command) {
  if (command == 40154) {
    HKL_Gen_Command();
    return true;
  }
  return profile_commands(command) || option_commands(command) || xspace_commands(command);
}

}  // namespace pelv
