// The profile-list dialogs: excluded regions (dialog 121 to insert, tree dialog 110 to look
// at and delete them), delete (138), sort (142) and show (119).
#include "plot/dialogs/pelv_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "plot/calculations/pelv_calculations.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/format.h"

namespace pelv {

namespace res = kit::res;
namespace box = kit::qt::box;

namespace {

using kit::FieldState;
using kit::Message;
using kit::MsgKind;

// Control numbers as the dialog resources define them; changing one here without the resource
// breaks the link. Buttons 1 and 2 have no name here and appear as plain numbers in the loops
// below.
constexpr int32_t Field_From = 1225, Field_To = 1224, Insert_Grid = 1228, Select_All = 1332, Deselect_All = 1333;
constexpr int32_t Tree = 1319, Delete_Button = 1322, Delete_All_Button = 1323, Insert_Button = 1324;
constexpr int32_t Delete_Grid = 1220, Delete_Select_All = 1409, Delete_Deselect_All = 1410;
constexpr int32_t Sort_Grid = 1290, Radio_Sort_First = 1002, Radio_Custom = 1005, Radio_Ascending = 1011,
                  Radio_Descending = 1012, Sort_Apply = 1320;
constexpr int32_t Show_Group = 1032, Check_Ycalc = 1040, Check_Ydif = 1042, Check_Refl = 1044, Show_Grid = 1033,
                  Show_Select_All = 1043, Show_Deselect_All = 1408, Save_Buffer_Command = 40009;

// Slots count from 1, as do the grid rows, so row i of a grid stands for profile i. The reference
// is to the list itself, not to a copy.
Profile_Info& info(int32_t i) { return profile_slots.Profiles_Info(i); }
murv::Diffraction_Pattern& pattern(int32_t i) { return profile_slots.Profiles(i); }

std::string row_label(int32_t i) { return fio::line("(i4)", i); }

// unload_dialog takes no number and works on the selected dialog, so the selection has to come
// first.
void unload(int32_t dialog) {
  res::select_dialog(dialog);
  res::unload_dialog();
}

// The pushed button of the dialog (a close request counts as `close_as`); expose messages
// of the main window are answered by repainting it. 0 for any other message.
int32_t next_button(int32_t dialog, int32_t close_as) {
  // Takes exactly one message, so callers loop on it. Buttons pushed in other dialogs also give 0.
  const Message m = res::wait_message();
  if (m.kind == MsgKind::Expose) Repaint_Window();
  if (m.kind == MsgKind::PushButton && m.win == dialog) return m.value1;
  if (m.kind == MsgKind::CloseRequest && m.win == dialog) return close_as;
  return 0;
}

// Covers rows 1 to nperfiles of the selected dialog's grid, so the grid must have been filled from
// the same profile list.
void tick_all(int32_t grid, int32_t col, bool on) {
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i) res::put_cell_check(grid, col, i, on);
}

bool confirmed(const std::string& text) {
  return res::message_box(box::ok_cancel, box::icon_question, 1, text, "Confirmation....") == box::answer_ok;
}

}  // namespace

// ---- Excluded regions ------------------------------------------------------------------------

void Insert_Excluded_Region(float x1, float x2, bool& status, std::string& message) {
  // Set to true first so that each early return below counts as a refusal; only the last lines
  // turn it to false.
  status = true;
  const int32_t n = profile_slots.nperfiles;
  res::load_dialog(Insert_Excluded_Dialog);
  // The range may come in either order: x1 = 30 and x2 = 20 fill the fields with 20 and 30.
  res::put_real(Field_From, std::min(x1, x2), "f10.2");
  res::put_real(Field_To, std::max(x1, x2), "f10.2");
  res::grid_rows(Insert_Grid, n);
  for (int32_t i = 1; i <= n; ++i) {
    res::grid_row_label(Insert_Grid, i, row_label(i));
    res::put_cell_text(Insert_Grid, 1, i, info(i).file_name.trim());
    res::put_cell_text(Insert_Grid, 2, i, info(i).kind.trim());
    res::put_cell_check(Insert_Grid, 3, i, false);
  }
  res::show_dialog(res::Show::Modal);
  int32_t b = 0;
  // Ends on 1 (OK) or 2 (Cancel or the close box). The two tick buttons and the 0 of unrelated
  // messages keep it going.
  while (b != 1 && b != 2) {
    b = next_button(Insert_Excluded_Dialog, 2);
    if (b == Select_All || b == Deselect_All) tick_all(Insert_Grid, 3, b == Select_All);
  }
  res::select_dialog(Insert_Excluded_Dialog);
  if (b == 2) {
    message = "Cancelled";
    unload(Insert_Excluded_Dialog);
    return;
  }
  const float from = float(res::get_real(Field_From));
  // The status is saved at once because last_error is shared, and the second read would replace
  // the result of the first.
  const bool from_ok = res::last_error() == res::no_error;
  const float to = float(res::get_real(Field_To));
  // The ticks are collected before the dialog is unloaded, since the grid goes with it.
  std::vector<int32_t> ticked;
  for (int32_t i = 1; i <= n; ++i)
    if (res::get_cell_check(Insert_Grid, 3, i)) ticked.push_back(i);
  unload(Insert_Excluded_Dialog);
  // Equal limits are refused too. The tree dialog opens this one with 0 and 0, so pressing OK
  // without typing a range ends here.
  if (!from_ok || res::last_error() != res::no_error || from >= to) {
    message = "ERROR: minimal X value >= maximal X value";
    return;
  }
  if (ticked.empty()) {
    message = "ERROR: No profile selected to add excluded region";
    return;
  }
  // A profile without room gets its own error box and the loop goes on with the rest; the call
  // still reports success.
  for (int32_t i : ticked)
    if (!Add_Excluded_Region(i, from, to))
      murv::Show_Error_Box("Profile No " + fio::line("(i5)", i) + " has too many Excluded Regions");
  status = false;
  message.clear();
}

// Rebuilds the whole tree in the selected dialog. Item numbers carry the profile and region, and
// delete_selected_item takes them apart again, so both must use the same step and a profile must
// have fewer regions than the step.
void Fill_Excluded_Tree() {
  res::tree_clear(Tree);
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i) {
    const Profile_Info& r = info(i);
    const int32_t id = Excluded_Tree_Step * i;
    res::tree_add(Tree, id, 0, r.file_name.trim());
    if (r.nexcl == 0) res::tree_add(Tree, id + 1, id, "No excluded regions");
    for (int32_t k = 1; k <= r.nexcl; ++k)
      res::tree_add(Tree, id + k, id, Excluded_Region_Text(k, r.excl_min(k), r.excl_max(k)));
  }
}

namespace {

// "Delete" on the selected tree item; true when something was removed.
bool delete_selected_item() {
  // Undoes the numbering of the tree: 3002 gives profile 3 and region 2, and 3000 gives region 0,
  // meaning the profile itself. A number below the step belongs to no profile.
  const int32_t id = res::tree_selected(Tree);
  if (id < Excluded_Tree_Step) return false;
  const int32_t c = id / Excluded_Tree_Step, k = id % Excluded_Tree_Step;
  // The child "No excluded regions" has number 1 like a real first region, so the region count has
  // to be tested before k is used.
  if (c > profile_slots.nperfiles || info(c).nexcl == 0) return false;
  const std::string file = info(c).file_name.trim();
  if (k != 0) {
    if (!confirmed("Do you want to delete the excluded region\rNo " + fio::line("(i3)", k) + " of profile: " + file +
                   " ?"))
      return false;
    Delete_Excluded_Region(c, k);
  } else {
    if (!confirmed("Do you want to delete ALL excluded regions\rof profile: " + file + " ?")) return false;
    Clear_Excluded_Regions(c);
  }
  return true;
}

// The dialog is selected again first, since the insert dialog may have taken the selection. The
// tree is refilled rather than patched because the item numbers depend on each region's current
// position.
void refill_and_redraw() {
  res::select_dialog(Admin_Excluded_Dialog);
  Fill_Excluded_Tree();
  Refresh_Graph();
}

}  // namespace

void Admin_Excluded_Regions() {
  res::load_dialog(Admin_Excluded_Dialog);
  Fill_Excluded_Tree();
  res::show_dialog(res::Show::Modal);
  for (;;) {
    // The close box counts as button 1, the same as leaving by the button. Deletions are made as
    // they are confirmed, so leaving undoes nothing.
    const int32_t b = next_button(Admin_Excluded_Dialog, 1);
    res::select_dialog(Admin_Excluded_Dialog);
    if (b == 1) break;
    if (b == Delete_Button) {
      if (delete_selected_item()) refill_and_redraw();
    } else if (b == Delete_All_Button) {
      if (confirmed("Do you want to delete ALL excluded regions\rof ALL profiles?")) {
        for (int32_t i = 1; i <= profile_slots.nperfiles; ++i) Clear_Excluded_Regions(i);
        refill_and_redraw();
      }
    } else if (b == Insert_Button) {
      bool status = true;
      std::string message;
      // Runs the insert dialog on top of this one. A cancel stays silent and is known only by its
      // text, so the word "Cancelled" must match the one set in Insert_Excluded_Region.
      Insert_Excluded_Region(0.0f, 0.0f, status, message);
      if (!status) refill_and_redraw();
      else if (message != "Cancelled") murv::Show_Error_Box(message);
    }
  }
  unload(Admin_Excluded_Dialog);
}

// ---- Delete, sort and show ----------------------------------------------------------------------

void Delete_Profiles() {
  // The count can be held for the whole dialog because the list is changed only just before the
  // loop ends.
  const int32_t n = profile_slots.nperfiles;
  if (n < 1) return;
  res::load_dialog(Delete_Profiles_Dialog);
  res::grid_rows(Delete_Grid, n);
  for (int32_t i = 1; i <= n; ++i) {
    res::grid_row_label(Delete_Grid, i, row_label(i));
    res::put_cell_text(Delete_Grid, 1, i, info(i).file_name.trim());
    res::put_cell_check(Delete_Grid, 2, i, false);
    res::put_cell_text(Delete_Grid, 3, i, info(i).kind.trim());
    res::put_cell_text(Delete_Grid, 4, i, pattern(i).scattering_variable.trim());
    res::put_cell_text(Delete_Grid, 5, i, pattern(i).title.trim());
  }
  res::show_dialog(res::Show::Modal);
  for (;;) {
    const int32_t b = next_button(Delete_Profiles_Dialog, 2);
    res::select_dialog(Delete_Profiles_Dialog);
    if (b == 2) break;
    if (b == Delete_Select_All || b == Delete_Deselect_All) tick_all(Delete_Grid, 2, b == Delete_Select_All);
    if (b != 1) continue;
    // Made anew at each OK, since the user may answer No and change the ticks. Element i - 1
    // belongs to profile i, and the assignment inside the condition stores the tick and tests it
    // in one step.
    std::vector<bool> ticked(std::size_t(n), false);
    std::string names;
    for (int32_t i = 1; i <= n; ++i)
      if ((ticked[std::size_t(i - 1)] = res::get_cell_check(Delete_Grid, 2, i))) names += info(i).file_name.trim() + "\r";
    const int32_t count = int32_t(std::count(ticked.begin(), ticked.end(), true));
    // OK with nothing ticked closes the dialog and leaves the list alone.
    if (count == 0) break;
    // The heading takes 40 characters, so at most 460 remain for the names. The question is added
    // after the cut, so a long list cannot push it out.
    std::string text = ("The following profiles will be delete:\r\r" + names).substr(0, 500);
    text += "\rAre you sure?";
    // Any answer but Yes returns to the dialog with the ticks still in place.
    if (res::message_box(box::yes_no, box::icon_exclamation, 2, text, "Warning") != box::answer_yes) continue;
    // Removing every profile takes another path: the list is reset and the mode is set to none,
    // instead of passing the ticks on.
    if (count == n) {
      Reset_Profiles();
      Set_Mode_None();
    } else {
      Remove_Ticked_Profiles(ticked);
    }
    break;
  }
  unload(Delete_Profiles_Dialog);
}

namespace {

void fill_sort_grid() {
  // Called at opening and again after each sort. Column 4 gets the present positions 1 to n as
  // keys, so an ascending custom sort with untouched keys keeps the order; typing 0 in row 3 would
  // bring that profile to the top.
  const int32_t n = profile_slots.nperfiles;
  res::grid_rows(Sort_Grid, n);
  for (int32_t i = 1; i <= n; ++i) {
    res::grid_row_label(Sort_Grid, i, row_label(i));
    res::put_cell_text(Sort_Grid, 1, i, info(i).file_name.trim());
    res::put_cell_text(Sort_Grid, 2, i, pattern(i).title.trim());
    res::put_cell_real(Sort_Grid, 3, i, pattern(i).tsample);
    res::put_cell_real(Sort_Grid, 4, i, double(i));
  }
}

// The keys of the grid's chosen column; false (with the box) when a cell does not read.
bool sort_keys(std::vector<float>& keys) {
  // Column 4 holds the typed keys and column 3 the sample temperatures. Both are read from the
  // grid, so an edited temperature counts as a key without being stored in the profile here.
  const int32_t col = res::get_radio(Radio_Sort_First) == Radio_Custom ? 4 : 3;
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i) {
    // Keys are appended, so the caller must pass an empty vector. The status is tested after each
    // read to name the right row; after a failure the vector holds only part of the keys and must
    // be dropped.
    keys.push_back(float(res::get_cell_real(Sort_Grid, col, i)));
    if (res::last_error() != res::no_error) {
      murv::Show_Error_Box("Wrong value in row " + std::to_string(i) + " of the grid");
      return false;
    }
  }
  return true;
}

}  // namespace

void Sort_Profiles_Dialog() {
  res::load_dialog(Sort_Dialog);
  fill_sort_grid();
  res::show_dialog(res::Show::Modal);
  for (;;) {
    const int32_t b = next_button(Sort_Dialog, 2);
    res::select_dialog(Sort_Dialog);
    if (b == 2) break;
    if (b != Sort_Apply) continue;
    // A fresh vector for each Apply, as sort_keys appends. A bad cell returns to the dialog before
    // the list is touched.
    std::vector<float> keys;
    if (!sort_keys(keys)) continue;
    // The sort takes 1 for ascending and 2 for descending.
    const int32_t order = res::get_radio(Radio_Ascending) == Radio_Descending ? 2 : 1;
    Sort_Profiles_And_Flags(order, keys);
    res::select_dialog(Sort_Dialog);
    // The rows must be rewritten, since profile i may now be another one; key i of the old grid
    // would otherwise sit beside the wrong name at the next Apply.
    fill_sort_grid();
    Refresh_Graph();
  }
  unload(Sort_Dialog);
}

namespace {

void fill_show_dialog() {
  const Profile_Slots& s = profile_slots;
  // The active index is checked against the list as well as the loaded flag, because it is used
  // below to look up the file name.
  const bool prf = s.ProfilePRFloaded && s.ProfilePRFactive >= 1 && s.ProfilePRFactive <= s.nperfiles;
  const FieldState state = prf ? FieldState::Enabled : FieldState::Disabled;
  res::put_text(Show_Group, prf ? "File PRF loaded : " + info(s.ProfilePRFactive).file_name.trim()
                                : std::string("File PRF loaded : <<< none >>> "));
  for (int32_t f : {Show_Group, Check_Ycalc, Check_Ydif, Check_Refl}) res::put_state(f, state);
  // Without a usable .prf profile the three boxes are disabled and not filled in.
  if (prf) {
    res::put_check(Check_Ycalc, graphics_state.ShowYcalc);
    res::put_check(Check_Ydif, graphics_state.ShowYdif);
    res::put_check(Check_Refl, graphics_state.ShowRefl);
  }
  res::grid_rows(Show_Grid, s.nperfiles);
  for (int32_t i = 1; i <= s.nperfiles; ++i) {
    res::grid_row_label(Show_Grid, i, row_label(i));
    res::put_cell_text(Show_Grid, 1, i, info(i).file_name.trim());
    res::put_cell_text(Show_Grid, 2, i, info(i).kind.trim());
    res::put_cell_check(Show_Grid, 3, i, s.Profile_Shown(i));
    res::put_cell_text(Show_Grid, 4, i, pattern(i).title.trim());
  }
}

// Runs only on OK. Without a loaded .prf profile the three drawing flags keep their values, while
// the shown flags are taken from column 3 in every case.
void apply_show_dialog() {
  Profile_Slots& s = profile_slots;
  if (s.ProfilePRFloaded) {
    graphics_state.ShowYcalc = res::get_check(Check_Ycalc);
    graphics_state.ShowYdif = res::get_check(Check_Ydif);
    graphics_state.ShowRefl = res::get_check(Check_Refl);
  }
  for (int32_t i = 1; i <= s.nperfiles; ++i) s.Profile_Shown(i) = res::get_cell_check(Show_Grid, 3, i);
}

}  // namespace

void ShowProfile_Config() {
  if (profile_slots.nperfiles < 1) return;
  res::load_dialog(Show_Dialog);
  fill_show_dialog();
  res::show_dialog(res::Show::Modal);
  for (;;) {
    // Reads messages itself instead of through next_button because a menu command, saving the
    // buffer to a file, is also answered while the dialog is open.
    const Message m = res::wait_message();
    if (m.kind == MsgKind::Expose) {
      Repaint_Window();
      continue;
    }
    if (m.kind == MsgKind::MenuSelect && m.value1 == Save_Buffer_Command) {
      Save_Buffer_File();
      continue;
    }
    if (m.kind == MsgKind::CloseRequest && m.win == Show_Dialog) break;
    if (m.kind != MsgKind::PushButton || m.win != Show_Dialog) continue;
    res::select_dialog(Show_Dialog);
    if (m.value1 == 2) break;
    if (m.value1 == Show_Select_All || m.value1 == Show_Deselect_All) tick_all(Show_Grid, 3, m.value1 == Show_Select_All);
    // OK applies the ticks and redraws but leaves the dialog open. Button 2 or the close box then
    // leaves without applying later ticks, and without taking back what was already applied.
    if (m.value1 == 1) {
      apply_show_dialog();
      Refresh_Graph();
    }
  }
  unload(Show_Dialog);
}

}  // namespace pelv
