// The commands of the calculations on profiles: the smoothing dialog, the sum/average and
// difference dialogs, the efficiency correction and the multiply/shift dialog. Each runs its
// own message loop; the numeric work is in pelv_calculations.cpp.
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "plot/calculations/pelv_calculations.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"

namespace pelv {

namespace res = kit::res;

namespace {

using kit::FieldState;
using kit::Message;
using kit::MsgKind;

// Collects the user's choices in dialogs and passes them to the numeric cores. A command loads and
// fills its dialog, takes messages until a button ends the loop, reads the fields while the dialog
// is still loaded, and unloads it on each way out; the efficiency correction asks only for a file.
// button_of reduces push buttons and close requests to one number for the loops. The smoothing
// commands report refusals in error boxes, whereas the others start with error set and put the
// reason in message. Sum, difference and efficiency clear error on success, while the multiply
// dialog ends with it set.
constexpr int32_t Text_Title = 1329, Spin_Points = 1282, Radio_First = 1020, Radio_All = 1021, Check_New = 1330,
                  Check_Efficiency = 1647;
// Select_All and Deselect_All also serve the multiply dialog, so both dialogs depend on these
// numbers.
constexpr int32_t Sum_Title = 1338, Sum_Grid = 1331, Select_All = 1332, Deselect_All = 1333;
constexpr int32_t List_A = 1226, List_B = 1227;
constexpr int32_t Mult_Grid = 1527, Field_Shift = 1530, Field_Mult = 1531, Field_Norm = 1666, Set_Shift = 1528,
                  Set_Mult = 1529, Set_Norm = 1665, Apply_Button = 1532, Save_Button = 1534, Close_Button = 1533;

murv::Diffraction_Pattern& pattern(int32_t i) { return profile_slots.Profiles(i); }
Profile_Info& info(int32_t i) { return profile_slots.Profiles_Info(i); }

// A push button of the dialog, or a close request taken as the button `close_as`.
int32_t button_of(const Message& m, int32_t dialog, int32_t close_as) {
  if (m.kind == MsgKind::PushButton && m.win == dialog) return m.value1;
  if (m.kind == MsgKind::CloseRequest && m.win == dialog) return close_as;
  // Messages of other kinds or other windows give 0, which the loops treat as no button.
  return 0;
}

// ---- Smoothing -----------------------------------------------------------------------------

struct Smoothing_Choice {
  // On OK every member is overwritten from the dialog; after Cancel the callers return without
  // looking at them.
  bool all = false, new_profile = true, efficiency = false;
  int32_t pts = 5;
};

// Dialog 140 up to OK (true) or Cancel (false); it stays loaded for the caller's unload.
bool run_smoothing_dialog(const char* text, bool polynomial, Smoothing_Choice& choice) {
  res::load_dialog(Smoothing_Dialog);
  res::put_text(Text_Title, text);
  // In single mode the choice between slot 1 and all slots is locked, and the radio buttons stay
  // as the dialog loads them.
  const FieldState radios = Graphic_Mode() == "single" ? FieldState::Disabled : FieldState::Enabled;
  res::put_state(Radio_First, radios);
  res::put_state(Radio_All, radios);
  // The five-point filter has a fixed width, so the number of points has no effect there.
  if (polynomial) res::put_state(Spin_Points, FieldState::Disabled);
  res::show_dialog(res::Show::SemiModeless);
  // Switched on for this dialog only; close_smoothing_dialog switches it off, so the callers must
  // go through it after Cancel as well as after OK.
  res::enable_messages(MsgKind::FieldChanged, true);
  for (;;) {
    const Message m = res::wait_message();
    // The dialog does not stop the main window from needing a redraw, and this loop is what
    // receives the request.
    if (m.kind == MsgKind::Expose) {
      Repaint_Window();
      continue;
    }
    if (m.kind == MsgKind::FieldChanged && m.win == Smoothing_Dialog && m.value1 == m.value2) {
      if (m.value1 == Radio_First) res::put_state(Check_New, FieldState::Enabled);
      // Smoothing all slots works in place, so the new-profile box has no meaning with that
      // choice. Going back to the first radio button enables it again.
      if (m.value1 == Radio_All) res::put_state(Check_New, FieldState::Disabled);
      continue;
    }
    // Closing the window counts as button 2, the same as Cancel.
    const int32_t b = button_of(m, Smoothing_Dialog, 2);
    if (b == 2) return false;
    if (b == 1) break;
  }
  choice.pts = res::get_integer(Spin_Points);
  // The error state is asked right after the read it belongs to. An unreadable number becomes 0,
  // which Fourier_Smoothing refuses as outside 1 to 250.
  if (res::last_error() != res::no_error) choice.pts = 0;
  choice.all = res::get_radio(Radio_First) == Radio_All;
  choice.new_profile = res::get_check(Check_New);
  choice.efficiency = res::get_check(Check_Efficiency);
  return true;
}

void close_smoothing_dialog() {
  res::enable_messages(MsgKind::FieldChanged, false);
  if (res::dialog_loaded(Smoothing_Dialog)) {
    // Unloading acts on the current dialog, so this one is made current first.
    res::select_dialog(Smoothing_Dialog);
    res::unload_dialog();
  }
}

// Slot 1 copied into a new slot named as a smoothed profile; 0 (with the box) when the list is full.
int32_t new_smoothed_slot() {
  // Slot numbers start at 1, which leaves 0 free to mean that no slot was made; callers test for
  // it before smoothing.
  if (!New_Profile_Slot(1)) {
    murv::Show_Error_Box(Max_Profiles_Message);
    return 0;
  }
  const int32_t k = profile_slots.nperfiles;
  // Must come before the name is replaced below: until then the copy still carries the file name
  // of slot 1.
  pattern(k).title = "Smoothing Fourier of " + info(k).file_name.trim();
  // This kind is accepted by Fourier_Smoothing, so a smoothed profile can be smoothed again.
  info(k).kind = "SMOO";
  info(k).file_name = "<smoothing>";
  return k;
}

std::span<float> y_values(int32_t i) {
  murv::Diffraction_Pattern& p = pattern(i);
  // An empty span is harmless to both smoothing routines: the filter wants at least 5 values and
  // the Fourier one at least 1.
  if (!p.y.allocated()) return {};
  return p.y.flat();
}

void fourier_smooth_slot(int32_t i, float pts) {
  const std::span<float> y = y_values(i);
  // Fourier_Smooth_Array copies n values without checking the span, so npts is capped by the real
  // size of y.
  Fourier_Smooth_Array(y, std::min<int32_t>(pattern(i).npts, int32_t(y.size())), pts);
}

std::string ignored(int32_t i, const char* why) { return "Profile " + info(i).file_name.trim() + "\r" + why; }

}  // namespace

void Polynomial_Smoothing() {
  Smoothing_Choice c;
  if (!run_smoothing_dialog("Select order polynomial", true, c)) {
    close_smoothing_dialog();
    return;
  }
  // With a single target only slot 1 is considered. Profiles of PRF type are refused here, and in
  // the run over all slots they are skipped with a box while the others are still filtered.
  if (!c.all) {
    if (info(1).is_prf()) {
      murv::Show_Error_Box("Operation not permitted over this profile type");
    } else if (c.new_profile) {
      // A full list gives k = 0; the box has been shown by then, and the filter is skipped.
      if (const int32_t k = new_smoothed_slot()) LowPass_Filter(y_values(k));
    } else {
      LowPass_Filter(y_values(1));
    }
  } else {
    for (int32_t i = 1; i <= profile_slots.nperfiles; ++i) {
      if (info(i).is_prf()) murv::Show_Error_Box(ignored(i, "is of PRF type. It will be ignored"));
      else LowPass_Filter(y_values(i));
    }
  }
  close_smoothing_dialog();
}

void Fourier_Smoothing() {
  Smoothing_Choice c;
  if (!run_smoothing_dialog("No. points for Fourier window", false, c)) {
    close_smoothing_dialog();
    return;
  }
  const float pts = float(c.pts);
  // Narrower than the PRF test of the five-point filter: sums, averages and differences, with
  // kinds SUMM, AVER and DIFF, are refused too.
  auto smoothable = [](int32_t i) { return info(i).kind == "DATA" || info(i).kind == "SMOO"; };
  // Checked before any slot is touched, so a bad value neither adds a profile nor changes one.
  if (c.pts < 1 || c.pts > 250) {
    murv::Show_Error_Box("Incorrect value of parameter ");
  } else if (!c.all) {
    if (!smoothable(1)) {
      murv::Show_Error_Box("Operation not permitted over this profile type");
    } else if (c.new_profile) {
      if (const int32_t k = new_smoothed_slot()) {
        fourier_smooth_slot(k, pts);
        fio::Status failure;
        // The ratio needs raw and smoothed values side by side, which exist only when the result
        // went to a new slot: slot 1 is still raw and k is smoothed. In the other cases the
        // efficiency box is not consulted. A refused output name stops the condition before
        // anything is written.
        if (c.efficiency && !output_refused(Efficiency_File_Name) &&
            !Write_Efficiency_File(Efficiency_File_Name, y_values(1), y_values(k), &failure))
          murv::Show_Error_Box(std::string("ERROR opening the file ") + Efficiency_File_Name + " (" +
                               fio::failure_reason(failure) + ")");
      }
    } else {
      fourier_smooth_slot(1, pts);
    }
  } else {
    for (int32_t i = 1; i <= profile_slots.nperfiles; ++i) {
      if (smoothable(i)) fourier_smooth_slot(i, pts);
      else murv::Show_Error_Box(ignored(i, "is not of DATA type. It will be ignored"));
    }
  }
  close_smoothing_dialog();
}

// ---- Sum, average and difference ------------------------------------------------------------

namespace {

void fill_sum_grid() {
  const int32_t n = profile_slots.nperfiles;
  res::grid_rows(Sum_Grid, n);
  for (int32_t i = 1; i <= n; ++i) {
    res::put_cell_text(Sum_Grid, 1, i, info(i).file_name.trim());
    res::put_cell_text(Sum_Grid, 2, i, info(i).kind.trim());
    res::put_cell_integer(Sum_Grid, 3, i, pattern(i).npts);
    res::put_cell_check(Sum_Grid, 4, i, false);
    // The tick of a PRF profile cannot be set by hand, and the select-all button passes over it as
    // well, which keeps such profiles out of the sum.
    if (info(i).is_prf()) res::put_cell_state(Sum_Grid, 4, i, FieldState::ReadOnly);
  }
}

void unload(int32_t dialog) {
  res::select_dialog(dialog);
  res::unload_dialog();
}

}  // namespace

void Sum_Average_Profiles(int32_t mode, bool& error, std::string& message) {
  // Set at the start, so that leaving by Cancel reports an error without further work.
  error = true;
  res::load_dialog(Sum_Dialog);
  res::put_text(Sum_Title, mode == 1 ? "Average of profiles" : "Sum of profiles");
  fill_sum_grid();
  res::show_dialog(res::Show::SemiModeless);
  const int32_t n = profile_slots.nperfiles;
  for (;;) {
    const int32_t b = button_of(res::wait_message(), Sum_Dialog, 2);
    if (b == 2) {
      message = "Cancelled";
      unload(Sum_Dialog);
      return;
    }
    if (b == Select_All || b == Deselect_All)
      for (int32_t i = 1; i <= n; ++i) res::put_cell_check(Sum_Grid, 4, i, b == Select_All && !info(i).is_prf());
    if (b == 1) break;
  }
  std::vector<int32_t> chosen;
  // Rows are visited upwards, which gives Sum_Average_Chosen the increasing slot numbers it
  // expects; the lowest ticked slot supplies x. The ticks must be read before the dialog is
  // unloaded.
  for (int32_t i = 1; i <= n; ++i)
    if (res::get_cell_check(Sum_Grid, 4, i)) chosen.push_back(i);
  error = !Sum_Average_Chosen(mode, chosen, message);
  unload(Sum_Dialog);
}

void Difference_Profiles(bool& error, std::string& message) {
  error = true;
  std::vector<std::string> entries;
  // Entries follow the slot order from 1, so the option number chosen later is the slot number
  // itself. Number and separator take 7 of the 20 characters, leaving 13 for the name.
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i)
    entries.push_back((fio::line("(i5)", i) + ". " + info(i).file_name.trim()).substr(0, 20));
  res::load_dialog(Difference_Dialog);
  res::put_options(List_A, entries, 1);
  res::put_options(List_B, entries, 1);
  if (!Run_Modal_Dialog(Difference_Dialog)) {
    message = "Cancelled";
    unload(Difference_Dialog);
    return;
  }
  res::select_dialog(Difference_Dialog);
  // Both lists are read while the dialog is loaded. The profile from the first list is the one
  // subtracted from.
  const int32_t a = res::get_option(List_A), b = res::get_option(List_B);
  if (a < 1 || b < 1) message = "Cancelled";  // an empty list: nothing to subtract
  else error = !Difference_Of(a, b, message);
  unload(Difference_Dialog);
}

// ---- Corrections -----------------------------------------------------------------------------

void Apply_Efficiency_File(bool& error, std::string& message) {
  error = true;
  int32_t P = 0;
  // The longest profile sets the table size, so every point of every profile has an entry; shorter
  // profiles use only the beginning.
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i) P = std::max(P, pattern(i).npts);
  // Without any profile the test is passed over: P stays 0, the table is empty and applying it
  // changes nothing.
  if (profile_slots.nperfiles >= 1 && P == 0) {
    message = "ERROR zero points in profiles!";
    return;
  }
  std::string name = " ";
  res::select_file(kit::qt::file_flags::must_exist, "Input Efficiency File |*.eff;*.xy|", "Select Eff files to open",
                   name);
  if (res::exit_button() == 0) {
    message = "Cancelled";
    return;
  }
  name = fio::trim(name);
  fio::LineReader in;
  if (!in.open(name)) {
    message = "ERROR opening the file " + name + " (" + in.failure() + ")";
    return;
  }
  // From here on the call counts as successful. Points the file gives no record for get shift 0
  // and efficiency 1, and so stay as they are.
  error = false;
  Apply_Efficiency_Table(Read_Efficiency_Records(in, P));
}

namespace {

void fill_multiply_grid() {
  const int32_t n = profile_slots.nperfiles;
  res::grid_rows(Mult_Grid, n);
  for (int32_t d = 1; d <= n; ++d) {
    res::put_cell_text(Mult_Grid, 1, d, info(d).file_name.trim());
    // Rows start unticked with shift 0 and multiplier 1, so a row that is ticked but not edited
    // leaves its profile's values unchanged.
    res::put_cell_check(Mult_Grid, 2, d, false);
    res::put_cell_real(Mult_Grid, 3, d, 0.0);
    res::put_cell_real(Mult_Grid, 4, d, 1.0);
  }
}

// The shift and multiplier of every ticked row, in row order; false (with the box) when a
// cell does not read.
struct Row_Values {
  int32_t d;
  float s, m;
};
// Collects all rows before the caller applies any, so one unreadable cell means that no profile is
// changed.
bool ticked_rows(std::vector<Row_Values>& rows) {
  for (int32_t d = 1; d <= profile_slots.nperfiles; ++d) {
    if (!res::get_cell_check(Mult_Grid, 2, d)) continue;
    const double s = res::get_cell_real(Mult_Grid, 3, d);
    // Kept aside because reading the next cell replaces the error state.
    const bool s_ok = res::last_error() == res::no_error;
    const double m = res::get_cell_real(Mult_Grid, 4, d);
    if (!s_ok || res::last_error() != res::no_error) {
      murv::Show_Error_Box("Wrong value in row " + std::to_string(d) + " of the grid");
      return false;
    }
    rows.push_back({d, float(s), float(m)});
  }
  return true;
}

// A real field for the "Set" buttons; false (with the box) when it does not read.
bool field_value(int32_t field, float& v) {
  const double r = res::get_real(field);
  // On failure v is not written and the caller's button branch is not taken, so the grid keeps its
  // values.
  if (res::last_error() != res::no_error) {
    murv::Show_Error_Box("Wrong value in the field");
    return false;
  }
  v = float(r);
  return true;
}

}  // namespace

void Multiply_Shift_Profiles(bool& error, std::string& message) {
  error = true;
  res::load_dialog(Multiply_Dialog);
  fill_multiply_grid();
  res::show_dialog(res::Show::Modeless);
  const int32_t n = profile_slots.nperfiles;
  for (;;) {
    const Message m = res::wait_message();
    if (m.kind == MsgKind::Expose) {
      Refresh_Graph();
      continue;
    }
    const int32_t b = button_of(m, Multiply_Dialog, Close_Button);
    if (b == 0) continue;
    // Makes this dialog current for the field and grid calls below.
    res::select_dialog(Multiply_Dialog);
    float v = 0.0f;
    if (b == Select_All || b == Deselect_All) {
      for (int32_t d = 1; d <= n; ++d) res::put_cell_check(Mult_Grid, 2, d, b == Select_All);
    } else if (b == Set_Shift && field_value(Field_Shift, v)) {
      // Fills the column for every row, ticked or not. Profiles change only with Apply, which
      // looks at the ticked rows.
      for (int32_t d = 1; d <= n; ++d) res::put_cell_real(Mult_Grid, 3, d, v);
    } else if (b == Set_Mult && field_value(Field_Mult, v)) {
      for (int32_t d = 1; d <= n; ++d) res::put_cell_real(Mult_Grid, 4, d, v);
    } else if (b == Set_Norm && field_value(Field_Norm, v)) {
      // Each row gets its own multiplier from the current ymax of its profile: for a value of 100,
      // profiles with maxima 50 and 200 get 2 and 0.5.
      for (int32_t d = 1; d <= n; ++d) res::put_cell_real(Mult_Grid, 4, d, Normalisation_Multiplier(d, v));
    } else if (b == Apply_Button) {
      std::vector<Row_Values> rows;
      // The box has been shown; the dialog stays open so that the cell can be corrected.
      if (!ticked_rows(rows)) continue;
      // Applying with nothing ticked ends the dialog, with this text as the reason.
      if (rows.empty()) {
        message = "ERROR: No profile selected to multiply";
        break;
      }
      // The cells keep their values afterwards, so a second Apply works on top of the first: a
      // shift of 0.1 applied twice moves x by 0.2.
      for (const Row_Values& r : rows) Apply_Shift_Multiply(r.d, r.s, r.m);
      Refresh_Graph();
    } else if (b == Save_Button) {
      fio::Status failure;
      // Saves the accumulated totals of all n slots, not the cells of the grid; values typed but
      // not yet applied are not in the file.
      if (!output_refused(Efficiency_File_Name) && !Write_Shift_Multiplier_File(Efficiency_File_Name, n, &failure))
        murv::Show_Error_Box(std::string("ERROR opening the file ") + Efficiency_File_Name + " (" +
                             fio::failure_reason(failure) + ")");
    } else if (b == Close_Button) {
      message = "Cancelled";
      break;
    }
  }
  unload(Multiply_Dialog);
}

}  // namespace pelv
