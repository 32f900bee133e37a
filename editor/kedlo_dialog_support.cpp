// What the block dialogs share: control states, help pages, the test probe and the reading of
// numeric fields on OK.
#include <algorithm>
#include <string>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "runtime/format.h"

namespace kedlo {

namespace res = kit::res;

// Small helpers that the block dialogs build their message loops from, together with the Reader
// that collects their numeric input. A loop runs start_dialog, then dialog_closed as the last step
// for each message, and finish_dialog at the end. The function held here is shared by all dialogs
// and starts empty; probe calls it when one is bound. On OK a dialog reads its fields through one
// Reader, which keeps the first failure, and should store only when report returns true.
std::function<void(int32_t, const kit::Message*)>& dialog_probe() {
  static std::function<void(int32_t, const kit::Message*)> p;
  return p;
}

// Overwrites whatever the table held for these six entries, unlike bind_code_dialogs, which keeps
// an earlier binding.
void bind_general_dialogs() {
  EditorDialogs& d = editor_dialogs();
  d.Dialog_General = Dialog_General;
  d.Dialog_Patterns = Dialog_Patterns;
  d.Dialog_Phases = Dialog_Phases;
  d.Dialog_Output = Dialog_Output;
  d.Dialog_IRF_Editor = Dialog_IRF_Editor;
  d.Dialog_Template = Dialog_Template;
}

namespace dlg {

std::string pattern_word(int32_t c) { return "Pattern " + std::to_string(c); }

void enable(int32_t field, bool on) { res::put_state(field, on ? kit::FieldState::Enabled : kit::FieldState::Disabled); }

void enable_all(std::initializer_list<int32_t> fields, bool on) {
  for (int32_t f : fields) enable(f, on);
}

bool is_enabled(int32_t field) { return res::get_state(field) != kit::FieldState::Disabled; }

void help(const std::string& page) { res::show_help(editor().Manual_Dir + page); }

// The bound function may select other dialogs, so the selection is noted before the call and put
// back after it, but only if that dialog is still loaded.
void probe(int32_t dialog, const kit::Message* m) {
  if (!dialog_probe()) return;
  const int32_t sel = res::selected_dialog();
  dialog_probe()(dialog, m);
  if (res::dialog_loaded(sel)) res::select_dialog(sel);
}

bool is_button(const kit::Message& m, int32_t id) { return m.kind == kit::MsgKind::PushButton && m.value1 == id; }

bool close_requested(const kit::Message& m, int32_t dialog) {
  return m.kind == kit::MsgKind::CloseRequest && m.win == dialog;
}

bool closed(const kit::Message& m, int32_t dialog, int32_t cancel) {
  return is_button(m, cancel) || close_requested(m, dialog);
}

// A message that closes the dialog returns before the probe, so the probe sees only messages after
// which the dialog is still open.
bool dialog_closed(int32_t dialog, const kit::Message& m) {
  if (closed(m, dialog)) return true;
  probe(dialog, &m);
  return false;
}

void start_dialog(int32_t dialog) {
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  res::show_dialog(res::Show::SemiModeless);
  probe(dialog, nullptr);
}

// The dialog is selected first because unload_dialog takes no number and works on the selected
// one.
void finish_dialog(int32_t dialog) {
  res::enable_messages(kit::MsgKind::FieldChanged, false);
  res::select_dialog(dialog);
  res::unload_dialog();
}

bool changed(const kit::Message& m, int32_t field) {
  return m.kind == kit::MsgKind::FieldChanged && m.value1 == field;
}

// Both values must name the field; a message whose value2 is another number passes changed but not
// this test.
bool changed_inside(const kit::Message& m, int32_t field) { return changed(m, field) && m.value2 == field; }

// The format is given without brackets: "f8.3" becomes "(f8.3)", and 1.23456 is shown as "1.235".
std::string shown(float value, const char* format) { return fio::strip(fio::line("(" + std::string(format) + ")", value)); }

// Compares texts, not numbers: with current 1.23456 and "f8.3", a field still showing "1.235"
// returns 1.23456. Any other text is read as a number, and a failure is noted there.
float Reader::real(int32_t field, const char* caption, float current, const char* format) {
  if (fio::strip(res::get_text(field)) == shown(current, format)) return current;
  return real(field, caption);
}

float Reader::cell_real(int32_t grid, int32_t col, int32_t row, const char* caption, float current,
                        const char* format) {
  if (fio::strip(res::get_cell_text(grid, col, row)) == shown(current, format)) return current;
  return cell_real(grid, col, row, caption);
}

// A value is returned even when the reading failed, so the caller must ask ok or report before
// using it.
float Reader::real(int32_t field, const char* caption) {
  const double v = res::get_real(field);
  if (res::last_error() == res::bad_number) fail(std::string("\"") + caption + "\" holds no valid number");
  else if (res::last_error() == res::out_of_range) fail(std::string("\"") + caption + "\" is out of its range");
  return static_cast<float>(v);
}

int32_t Reader::integer(int32_t field, const char* caption) {
  const int32_t v = res::get_integer(field);
  if (res::last_error() != res::no_error) fail(std::string("\"") + caption + "\" holds no valid integer");
  return v;
}

float Reader::cell_real(int32_t grid, int32_t col, int32_t row, const char* caption) {
  const double v = res::get_cell_real(grid, col, row);
  if (res::last_error() != res::no_error)
    fail(std::string("\"") + caption + "\" of row " + std::to_string(row) + " holds no valid number");
  return static_cast<float>(v);
}

// Later failures are dropped, so the error box names the first field that did not read, in the
// order of the calls.
void Reader::fail(const std::string& what) {
  if (error_.empty()) error_ = what;
}

bool Reader::report() const {
  if (ok()) return true;
  murv::Show_Error_Box("Input values are incorrect: " + error_);
  return false;
}

}  // namespace dlg
}  // namespace kedlo
