// The transformation dialogs of the profile list: offset/align (105), scaling of x (154) and
// of y (152) with their choice of profiles and of the mouse instead of typed values, shift
// (143) and monitor normalisation (146).
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "plot/calculations/pelv_calculations.h"
#include "plot/dialogs/pelv_dialogs.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/state/pelv_io_files_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/format.h"

namespace pelv {

namespace res = kit::res;

namespace {

using kit::FieldState;
using kit::Message;
using kit::MsgKind;

// Runs the modal dialogs that change the loaded profiles. The offset and the two scaling dialogs
// share one routine driven by a small record of identifiers; it fills a selection vector and reads
// the typed values, and its callers then apply the operation profile by profile. Shift and monitor
// normalisation offer no choice of profiles and test their conditions before their dialog opens.
// In each operation status starts true and turns false once the work is done or, with manual set,
// is left to the caller; otherwise message says why nothing was changed.
constexpr int32_t Select_All = 1332, Deselect_All = 1333;

Profile_Info& info(int32_t i) { return profile_slots.Profiles_Info(i); }

void unload(int32_t dialog) {
  res::select_dialog(dialog);
  res::unload_dialog();
}

// One of the three selection dialogs: its grid, its "manually" box and value fields, and
// the message when nothing is chosen.
struct Selection_Dialog {
  int32_t dialog, grid, manual_box;
  // The values are returned in this order and the callers index them without a size check: the
  // offset needs two fields, a scaling three.
  std::vector<int32_t> fields;
  const char* none_message;
};

const Selection_Dialog Offset_Spec{Offset_Dialog, 1339, 1343, {1341, 1342},
                                   "No files have been selected for offset/align. Operation cancelled"};
const Selection_Dialog Scale_X_Spec{Scale_X_Dialog, 1416, 1417, {1418, 1419, 1420},
                                    "No files have been selected for scaling X. Operation cancelled"};
const Selection_Dialog Scale_Y_Spec{Scale_Y_Dialog, 1412, 1411, {1413, 1414, 1415},
                                    "No files have been selected for scaling Y. Operation cancelled"};

// Run once before the dialog is shown and again at each change of the box, so the fields agree
// with it from the start.
void value_fields_state(const Selection_Dialog& d) {
  const FieldState st = res::get_check(d.manual_box) ? FieldState::Disabled : FieldState::Enabled;
  for (int32_t f : d.fields) res::put_state(f, st);
}

// The dialog up to an accepted OK: true with the typed values (when not manual) and the
// selection, false with status and message set. The dialog is unloaded on return.
bool run_selection(const Selection_Dialog& d, bool& manual, std::vector<int32_t>& selection, bool& status,
                   std::string& message, std::vector<float>& values) {
  // Taken once: the grid rows, the selection vector and the loops below all rely on the same
  // count.
  const int32_t n = profile_slots.nperfiles;
  manual = false;
  status = true;
  res::load_dialog(d.dialog);
  res::grid_rows(d.grid, n);
  for (int32_t i = 1; i <= n; ++i) {
    res::grid_row_label(d.grid, i, fio::line("(i4)", i));
    res::put_cell_text(d.grid, 1, i, info(i).file_name.trim());
    res::put_cell_text(d.grid, 2, i, info(i).kind.trim());
    res::put_cell_check(d.grid, 3, i, false);
    // A PRF profile is listed but its check cell cannot be ticked by hand; the Select All branch
    // below leaves it out as well.
    if (info(i).is_prf()) res::put_cell_state(d.grid, 3, i, FieldState::ReadOnly);
  }
  value_fields_state(d);
  res::show_dialog(res::Show::Modal);
  // Needed for the manual box to be noticed while the loop runs; switched off again after the
  // loop, whether the dialog ended with OK or Cancel.
  res::enable_messages(MsgKind::FieldChanged, true);
  int32_t b = 0;
  for (;;) {
    const Message m = res::wait_message();
    res::select_dialog(d.dialog);
    if (m.kind == MsgKind::Expose) Repaint_Window();
    if (m.kind == MsgKind::FieldChanged && m.win == d.dialog && m.value1 == d.manual_box) value_fields_state(d);
    // Closing the dialog by its frame counts as button 2, the same path as Cancel.
    if (m.kind == MsgKind::CloseRequest && m.win == d.dialog) b = 2;
    if (m.kind == MsgKind::PushButton && m.win == d.dialog) b = m.value1;
    // Both buttons write each row, so Deselect All also clears ticks set by hand. The loop then
    // goes on, since neither value ends it.
    if (b == Select_All || b == Deselect_All)
      for (int32_t i = 1; i <= n; ++i) res::put_cell_check(d.grid, 3, i, b == Select_All && !info(i).is_prf());
    if (b == 1 || b == 2) break;
    // Forgets a handled button; otherwise the next message of any kind would repeat Select All and
    // overwrite later ticks.
    b = 0;
  }
  res::select_dialog(d.dialog);
  res::enable_messages(MsgKind::FieldChanged, false);
  bool ok = b == 1;
  // Entry i - 1 stands for profile i, 1 when chosen. The vector has n entries even after a cancel,
  // then all 0.
  selection.assign(std::size_t(n), 0);
  int32_t chosen = 0;
  if (ok)
    for (int32_t i = 1; i <= n; ++i)
      if (res::get_cell_check(d.grid, 3, i)) selection[std::size_t(i - 1)] = 1, ++chosen;
  if (!ok) {
    message = "Cancelled";
  } else if (chosen == 0) {
    message = d.none_message;
    ok = false;
  } else if (res::get_check(d.manual_box)) {
    // Manual is no failure although the function returns false: status is cleared and the
    // selection kept, while the false result stops the caller from applying values that were not
    // read.
    manual = true;
    status = false;
    ok = false;
  } else {
    for (int32_t f : d.fields) {
      // The error is asked right after each field, so that it belongs to this one. The first bad
      // field ends the reading, and the values gathered so far go unused because the result is
      // false.
      values.push_back(float(res::get_real(f)));
      if (res::last_error() != res::no_error) {
        message = "Wrong value in a field. Operation cancelled";
        ok = false;
        break;
      }
    }
  }
  // Comes after the last read of the grid, box and fields, which need the dialog loaded.
  unload(d.dialog);
  return ok;
}

template <class Apply>
void scale_profiles(const Selection_Dialog& d, bool& manual, std::vector<int32_t>& selection, bool& status,
                    std::string& message, Apply apply) {
  std::vector<float> v;
  if (!run_selection(d, manual, selection, status, message, v)) return;
  float m = 0.0f, c = 0.0f;
  // The three typed values give one slope m and constant c, shared by the chosen profiles. A false
  // result stops here with no profile touched.
  if (!Scaling_Line(v[0], v[1], v[2], m, c)) {
    message = "Present value equal to the reference value. Operation cancelled";
    return;
  }
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i)
    if (selection[std::size_t(i - 1)] == 1) apply(i, m, c);
  status = false;
}

const char* const Prf_Message = "Profile PRF in memory. Operation not permitted";

}  // namespace

void Offset_Align_Profiles(bool& manual, std::vector<int32_t>& selection, bool& status, std::string& message) {
  std::vector<float> v;
  if (!run_selection(Offset_Spec, manual, selection, status, message, v)) return;
  // Each chosen profile gets the same two typed values.
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i)
    if (selection[std::size_t(i - 1)] == 1) Offset_Profile(i, v[0], v[1]);
  status = false;
}

void Scale_X_Profiles(bool& manual, std::vector<int32_t>& selection, bool& status, std::string& message) {
  scale_profiles(Scale_X_Spec, manual, selection, status, message, Scale_X_Profile);
}

void Scale_Y_Profiles(bool& manual, std::vector<int32_t>& selection, bool& status, std::string& message) {
  scale_profiles(Scale_Y_Spec, manual, selection, status, message, Scale_Y_Profile);
}

void Shift_Profiles(bool& status, std::string& message) {
  status = true;
  if (profile_slots.ProfilePRFloaded) {
    message = Prf_Message;
    return;
  }
  const Detector_Runs_State& last = detector_runs;
  res::load_dialog(Shift_Dialog);
  // The last shift is put in both pairs of fields; just the first pair, 1334 and 1335, is read
  // back below.
  res::put_real(1334, last.last_shift_x, "f12.4");
  res::put_real(1335, last.last_shift_y, "f12.4");
  res::put_real(1336, last.last_shift_x, "f12.4");
  res::put_real(1337, last.last_shift_y, "f12.4");
  const bool ok = Run_Modal_Dialog(Shift_Dialog);
  res::select_dialog(Shift_Dialog);
  const float sx = float(res::get_real(1334));
  // Each error is picked up before the next read, then combined, so a bad x is not hidden by a
  // good y.
  bool read = res::last_error() == res::no_error;
  const float sy = float(res::get_real(1335));
  read = read && res::last_error() == res::no_error;
  unload(Shift_Dialog);
  // Cancel is tested before the reading result: a cancelled dialog with a bad field reports the
  // cancel.
  if (!ok) {
    message = "Cancelled";
    return;
  }
  if (!read) {
    message = "Wrong value in a field. Operation cancelled";
    return;
  }
  Shift_All_Profiles(sx, sy);
  status = false;
}

void Normalize_Monitor_Profiles(bool& status, std::string& message) {
  status = true;
  if (profile_slots.ProfilePRFloaded) {
    message = Prf_Message;
    return;
  }
  if (!open_files.UniformProfiles) {
    message = "Normalization impossible: non-uniform profiles";
    return;
  }
  // One monitor below 1 refuses the whole operation, before the average is taken or the dialog
  // shown.
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i)
    if (profile_slots.Profiles(i).monitor < 1.0f) {
      message = "Normalization impossible: some profile has no valid monitor";
      return;
    }
  const float average = Average_Monitor();
  res::load_dialog(Normalize_Dialog);
  res::put_real(1345, average, "f14.2");
  res::put_real(1346, 0.0, "f14.2");
  const bool ok = Run_Modal_Dialog(Normalize_Dialog);
  res::select_dialog(Normalize_Dialog);
  float target = float(res::get_real(1346));
  if (res::last_error() != res::no_error) target = 0.0f;  // an empty field: the average
  unload(Normalize_Dialog);
  if (!ok) {
    message = "Cancelled";
    return;
  }
  // A target below 1 means the average: the preset 0.0 or a typed 0.5 gives the average, 5000
  // gives 5000.
  Normalize_Monitors(target >= 1.0f ? target : average);
  status = false;
}

}  // namespace pelv
