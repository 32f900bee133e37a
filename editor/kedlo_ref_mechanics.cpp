// What every parameter page of the refinement dialog shares: loading and closing, its message
// wait, the value-and-box pairs written from the model and read back into it, the refine-box
// clicks and the refine and fix buttons.
#include <cmath>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "runtime/format.h"

namespace kedlo::refpage {

namespace res = kit::res;

std::string phase_word(int32_t f) { return "Phase " + std::to_string(f); }
std::string pattern_word(int32_t p) { return "Pattern " + std::to_string(p); }

void open(int32_t dialog, const std::string& title) {
  res::load_dialog(dialog);
  res::put_dialog_title(title);
}

void show(int32_t dialog) {
  res::select_dialog(dialog);
  res::show_dialog(res::Show::SemiModeless);
  // The page loops see box clicks, radio choices and count changes as FieldChanged messages, so
  // this kind has to be on before the first next().
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  res::enable_messages(kit::MsgKind::TabChanged, true);
}

// Waits for one message. A request to close the dialog is rewritten as a push of the cancel
// button, so the page loops need no case of their own for it; other messages pass through
// unchanged.
kit::Message next(int32_t dialog, const kit::Message* last) {
  dlg::probe(dialog, last);
  kit::Message m = res::wait_message();
  if (dlg::close_requested(m, dialog)) {
    m.kind = kit::MsgKind::PushButton;
    m.value1 = kit::id_cancel;
  }
  return m;
}

// unload_dialog takes no dialog number and acts on the selected one, hence the selection first.
// Afterwards the Refinement Information dialog, if it is loaded, is selected again so that later
// calls address it. A dialog that is not loaded is skipped.
void close(int32_t dialog) {
  if (res::dialog_loaded(dialog)) {
    res::select_dialog(dialog);
    res::unload_dialog();
  }
  if (res::dialog_loaded(Refinement_Dialog)) res::select_dialog(Refinement_Dialog);
}

// The two parts are joined as they stand, so Manual_Dir has to end in its own separator.
void help(const std::string& topic) { res::show_help(editor().Manual_Dir + topic); }

void error(const std::string& text) { murv::Show_Error_Box(text); }

// One table shared by the pages. Each page calls build() on it after open() and before its first
// put_pair, which looks up the state of a code here.
CodeNumberTable& codes() {
  static CodeNumberTable t;
  return t;
}

void put_pair(int32_t grid, int32_t col, int32_t row, float value, float code, std::string_view format) {
  Put_Grid_Code(grid, col, row, value, Get_Code_State(code, &codes()), format);
}

namespace {

}  // namespace

// A cell that still shows what the model value prints as leaves the model value alone, so display
// rounding does not eat digits: 0.1234567 shown in f10.4 reads 0.1235, and an untouched cell keeps
// 0.1234567. Otherwise the number is taken from the cell; if it does not read, value stays as it
// was and the result is false.
bool get_value(int32_t grid, int32_t col, int32_t row, float& value, std::string_view format) {
  const std::string text = fio::strip(res::get_cell_text(grid, col, row));
  if (!text.empty() && std::isfinite(value) &&
      text == fio::strip(fio::line("(" + kit_format(format) + ")", value)))
    return true;
  const double v = res::get_cell_real(grid, col, row);
  if (res::last_error() != res::no_error) return false;
  value = static_cast<float>(v);
  return true;
}

// The box sits one column right of its value. The code is read first and whatever the value does,
// so a false result can still come with a changed code.
bool get_pair(int32_t grid, int32_t col, int32_t row, float& value, float& code, std::string_view format) {
  Get_Grid_Code(grid, col + 1, row, code);
  return get_value(grid, col, row, value, format);
}

// Acts only when the cell entered is also the cell left and its column is a multiple of step: with
// step 2 columns 2, 4, 6 are boxes, with step 3 only column 3 of a three-column grid.
bool click(const kit::Message& m, int32_t grid, int32_t step, std::string_view format,
           const std::function<float(int32_t col, int32_t row)>& code_of) {
  if (m.kind != kit::MsgKind::FieldChanged || m.value1 != grid || m.value2 != grid) return false;
  // step is tested before the remainder is taken, which keeps a zero step from dividing.
  if (m.col_left != m.col_entered || m.row_left != m.row_entered || step < 1 || m.col_entered % step != 0)
    return false;
  // Update_Grid_Code is not passed the current code; it is left in the shared scratch just before
  // the call.
  grid_scratch().code = code_of ? code_of(m.col_entered, m.row_entered) : 0.0f;
  return Update_Grid_Code(m, step, format, &codes());
}

void set_all(int32_t grid, bool refine, std::string_view format, int32_t rows, int32_t step, bool only_enabled,
             int32_t last_col) {
  if (only_enabled && res::get_state(grid) == kit::FieldState::Disabled) return;
  // A row or column limit of 0 means the whole grid; a larger limit than the grid has is cut to
  // its size.
  const int32_t nr = rows > 0 ? std::min(rows, res::grid_row_count(grid)) : res::grid_row_count(grid);
  const int32_t nc = last_col > 0 ? std::min(last_col, res::grid_column_count(grid)) : res::grid_column_count(grid);
  GridScratch& s = grid_scratch();
  // The inner bound c + 1 <= nc leaves out a value column with no box column after it. Cells that
  // do not read are passed over and keep their text.
  for (int32_t r = 1; r <= nr; ++r)
    for (int32_t c = 1; c + 1 <= nc; c += step) {
      const double v = res::get_cell_real(grid, c, r);
      if (res::last_error() != res::no_error) continue;
      s.value = static_cast<float>(v);
      Put_Grid_Code(grid, c, r, s.value, refine ? "refin" : "fixed", format);
    }
}

std::function<bool(std::string_view, int32_t, int32_t)>& dispatch_probe() {
  static std::function<bool(std::string_view, int32_t, int32_t)> p;
  return p;
}

std::string atom_row_label(int32_t i) { return "Atom #" + fio::line("(i3)", i); }

}  // namespace kedlo::refpage
