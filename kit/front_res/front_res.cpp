// The resource-style facade over the Qt backend: the selection of the current dialog, the
// typed puts and gets of every field kind, and the last-error / last-answer state.
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"

#include "kit/core/dialog_model.h"
#include "kit/core/os.h"
#include "kit/qt/backend.h"
#include "kit/qt/painter.h"
#include "kit/qt/windows.h"
#include "runtime/files.h"
#include "runtime/process.h"
#include "runtime/format.h"
#include "runtime/list.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <chrono>
#include <thread>

namespace kit::res {

namespace {

// What the functions below remember between calls. A caller first picks a dialog with load_dialog,
// select_dialog or open_main_window. The field functions then reach it through current(), change
// or read the Field records of the core's dialog model, and report a change with touched(). Calls
// that parse numbers, print, save pictures or run commands leave their outcome in last_error.
// Windows, menus, timers and drawing go to the one Qt backend and need no selected dialog.
struct FacadeState {
  int32_t selected = 0;
  int32_t gl_window = 0;
  // Number reads, printing, picture saving and commands set this on success as well as on failure.
  // Puts of text, checks or options leave it alone, so a caller should ask for it straight after
  // the call it cares about.
  int32_t last_error = no_error;
  int32_t last_answer = 0;
  int32_t exit_button = 0;
  int32_t screen_width = 0, screen_height = 0;  // fixed by a test; 0: the real screen's
  // Filled by save_picture alone and emptied again by the next save that works.
  std::string save_problem;  // why the last picture could not be written
  // Assigning a fresh object means that a new member is reset through its own initializer, with
  // nothing to add here. It also drops a screen size fixed with fix_screen_size.
  void reset() { *this = FacadeState{}; }
};

FacadeState state;

qt::Backend& be() { return qt::Backend::instance(); }

// Every field function comes through here, so the selection is looked up again on each call and no
// dialog pointer is kept. A selected id whose dialog is no longer loaded is reported as a usage
// error. The dereference at the end relies on usage_error not returning.
DialogState& current() {
  if (state.selected == 0) usage_error("no dialog is selected");
  DialogState* d = be().dialog(state.selected);
  if (!d) usage_error("dialog " + std::to_string(state.selected) + " is not loaded");
  return *d;
}

// A real shown with a display format such as "f8.3"; without one, as the list-directed
// writer gives it. The shown text is trimmed.
std::string real_text(double v, const std::string& format) {
  std::string out;
  if (!format.empty()) {
    fio::Status st;
    // The caller gives the bare edit descriptor and the parentheses are added here: "f8.3" becomes
    // "(f8.3)", and 3.14159 then gives "   3.142", trimmed below to "3.142". A format that does
    // not parse leaves `out` empty.
    const fio::Format* f = fio::parse_format("(" + format + ")", st);
    if (f && st.ok()) {
      fio::OutItems items;
      fio::add_item(items, v);
      out = fio::line_items(*f, items);
    }
  }
  // Reached without a format, with one that could not be parsed, or when the formatted line came
  // out empty, so a bad format still shows the number.
  if (out.empty()) out = fio::list_line(v);
  auto b = out.find_first_not_of(' ');
  auto e = out.find_last_not_of(' ');
  // With nothing but blanks both positions are npos and substr would throw, hence the test on `b`.
  return b == std::string::npos ? "" : out.substr(b, e - b + 1);
}

// Reads a number from a field's text and records the outcome in last_error. Blank text counts as
// bad_number and not as a silent zero, so a caller tells an empty field from a typed "0" only
// through last_error().
template <class T>
T read_number(const std::string& text) {
  T v{};
  state.last_error = no_error;
  if (text.find_first_not_of(' ') == std::string::npos || !fio::read_list(text, v).ok()) {
    state.last_error = bad_number;
    // A failed read may have left something in `v`, so a new zero value is returned instead.
    return T{};
  }
  return v;
}

// Finds a field of the selected dialog and passes on the kinds the caller accepts. Each put and
// get names its own list: labels, for instance, can be written as numbers but not read back as
// numbers.
Field& numeric(int32_t field, std::initializer_list<ControlKind> kinds) { return current().field_of(field, kinds); }

void touched(int32_t field) { current().touched(field); }

// The reference points into the grid's own cells. grid_rows replaces that storage, so use the
// reference at once and do not hold it over a call that reshapes the grid.
Cell& cell(int32_t field, int32_t col, int32_t row) {
  return current().field_of(field, {ControlKind::Grid}).cell(col, row);
}

const GridColumn& column(int32_t field, int32_t col) {
  return current().field_of(field, {ControlKind::Grid}).column(col);
}

}  // namespace

// Brings up the backend, hands it the resources and clears this facade's state. Because of that
// reset, fix_screen_size has to be called after start to have any effect.
void start(const ResourceSet& resources, int argc, char** argv) {
  be().start(argc, argv);
  be().set_resources(resources);
  state.reset();
  // A program started with KIT_SCRIPT naming a script file plays it, as a test does in
  // process: whole jobs run through the executable itself (KIT_LOG keeps what it showed).
  if (argv) be().take_environment_script();
}

int32_t last_error() { return state.last_error; }

Message wait_message() { return be().wait(); }
bool poll_message(Message& m) { return be().peek(m); }
bool wait_message_for(int32_t ms, Message& m) { return be().wait_for(ms, m); }
bool peek_message(Message& m) { return be().peek_pass(m); }
void enable_messages(MsgKind kind, bool on) { be().queue().enable(kind, on); }

void open_main_window(const std::string& title, int32_t menu, int32_t width, int32_t height, int32_t content_dialog,
                      const MainWindowFrame& frame) {
  be().open_main_window(title, menu, width, height, content_dialog, frame);
  // The content dialog becomes the selected one, so field calls can follow without select_dialog.
  // With 0 the earlier selection stays.
  if (content_dialog != 0) state.selected = content_dialog;
}
bool may_end_program() { return be().may_end(); }
void close_main_window() { be().close_main_window(); }
void put_main_menu(int32_t menu) { be().put_main_menu(menu); }
int32_t main_menu() { return be().main_menu(); }
void place_main_window(int32_t left, int32_t top, bool on_top) { be().place_main_window(left, top, on_top); }
std::pair<int32_t, int32_t> main_window_position() { return be().main_window_position(); }
std::pair<int32_t, int32_t> main_window_size() { return be().main_window_size(); }
void menu_check(int32_t command, bool on) { be().menu_set_checked(command, on); }
bool menu_is_checked(int32_t command) { return be().menu_checked(command); }
bool menu_is_toggle(int32_t command) { return be().menu_checkable(command); }
void menu_enable(int32_t command, bool on) { be().menu_set_enabled(command, on); }
bool menu_is_enabled(int32_t command) { return be().menu_enabled(command); }
void menu_rename(int32_t command, const std::string& text) { be().menu_set_text(command, text); }
void menu_add_after(int32_t after, int32_t command, const std::string& text) { be().menu_insert(after, command, text); }
void split_main_window(int32_t panes) { be().split_panes(panes); }
void write_pane(int32_t pane, const std::string& text) { be().pane_append(pane, text); }
std::string pane_contents(int32_t pane) { return be().pane_text(pane); }
void status_bar_parts(const std::vector<int32_t>& widths) { be().status_parts(widths); }
void status_bar_text(int32_t part, const std::string& text) { be().status_text(part, text); }
std::string status_bar_contents(int32_t part) { return be().status_text(part); }
void set_main_window_title(const std::string& title) { be().set_window_title(title); }
std::string main_window_title() { return be().window_title(); }

void load_dialog(int32_t id) {
  be().load_dialog(id);
  // Set after the backend call, so if loading throws, the previous dialog stays selected.
  state.selected = id;
}

// Switches between dialogs that are already loaded. The check comes first, so a wrong id leaves
// the old selection in place.
void select_dialog(int32_t id) {
  if (!be().dialog(id)) usage_error("dialog " + std::to_string(id) + " is not loaded");
  state.selected = id;
}

int32_t selected_dialog() { return state.selected; }

void show_dialog(Show how) { be().show_dialog(current().id(), how == Show::Modal); }
void show_dialog_centred(Show how) {
  // The dialog is positioned before it is shown, since a modal show may be followed directly by
  // the program's message loop.
  be().centre_dialog_on_screen(current().id());
  show_dialog(how);
}
void hide_dialog() { be().hide_dialog(current().id()); }

void unload_dialog() {
  be().unload_dialog(current().id());
  // The selection is cleared with the dialog, so a field call made next is stopped in current()
  // until another dialog is loaded or selected.
  state.selected = 0;
}

bool dialog_loaded(int32_t id) { return be().dialog(id) != nullptr; }

void put_dialog_title(const std::string& title) { be().set_dialog_title(current().id(), title); }
std::string get_dialog_title() { return current().title; }

void put_visible(int32_t field, bool visible) {
  current().field(field).visible = visible;
  touched(field);
}

bool get_visible(int32_t field) { return current().field(field).visible; }

bool put_picture_file(int32_t field, const std::string& path) {
  Field& f = current().field_of(field, {ControlKind::Picture});
  // An empty or unreadable path returns false and the field keeps the picture it had. The kind of
  // the field is asked for before this, so a wrong field is a usage error even with a bad path.
  if (path.empty() || !be().picture_readable(path)) return false;
  f.picture = path;
  touched(field);
  return true;
}

void reset_picture(int32_t field) {
  current().field_of(field, {ControlKind::Picture}).picture.clear();
  touched(field);
}

std::string picture_file(int32_t field) { return current().field_of(field, {ControlKind::Picture}).picture; }

void put_text(int32_t field, const std::string& text) {
  current().field(field).text = text;
  touched(field);
}

std::string get_text(int32_t field) { return current().field(field).text; }

// A spin box holds its number in `value`, while the other kinds hold it as text. A spin of reals
// is refused here and is set with put_real.
void put_integer(int32_t field, int32_t value) {
  Field& f = numeric(field, {ControlKind::Integer, ControlKind::Edit, ControlKind::Spin, ControlKind::Label});
  if (f.kind == ControlKind::Spin && f.real_spin) usage_error("field " + std::to_string(field) + " is a spin of reals");
  if (f.kind == ControlKind::Spin) f.value = value;
  else f.text = std::to_string(value);
  touched(field);
}

int32_t get_integer(int32_t field) {
  Field& f = numeric(field, {ControlKind::Integer, ControlKind::Edit, ControlKind::Spin});
  // A spin has no text to parse. last_error is still set to no_error, or a failure left by an
  // earlier read would seem to belong to this one.
  if (f.kind == ControlKind::Spin) {
    if (f.real_spin) usage_error("field " + std::to_string(field) + " is a spin of reals");
    state.last_error = no_error;
    return f.value;
  }
  return read_number<int32_t>(f.text);
}

// Writes a real to a text-like field or to a spin of reals. A spin's value is clamped to its
// range: with 0 to 10 set, 12.5 is stored as 10. A text field takes the value as given, and its
// range is compared only when get_real reads it.
void put_real(int32_t field, double value, const std::string& format) {
  Field& f = numeric(field, {ControlKind::Real, ControlKind::Edit, ControlKind::Label, ControlKind::Spin});
  if (f.kind == ControlKind::Spin) {
    if (!f.real_spin) usage_error("field " + std::to_string(field) + " is a spin of integers");
    f.real_value = f.has_real_range ? std::clamp(value, f.real_lo, f.real_hi) : value;
  } else {
    // The format of the call wins over the field's own. If both are empty, real_text uses
    // list-directed output.
    f.text = real_text(value, format.empty() ? f.format : format);
  }
  touched(field);
}

// An out-of-range number is returned as typed, with out_of_range in last_error: for a range of 0
// to 1 the text "1.5" gives 1.5. Text that is not a number gives 0 and bad_number.
double get_real(int32_t field) {
  Field& f = numeric(field, {ControlKind::Real, ControlKind::Edit, ControlKind::Spin});
  if (f.kind == ControlKind::Spin) {
    if (!f.real_spin) usage_error("field " + std::to_string(field) + " is a spin of integers");
    state.last_error = no_error;
    return f.real_value;
  }
  const double v = read_number<double>(f.text);
  // The range is compared only after a good read, so bad_number is not overwritten when the
  // returned 0 happens to lie outside the range.
  if (state.last_error == no_error && f.has_real_range && (v < f.real_lo || v > f.real_hi))
    state.last_error = out_of_range;
  return v;
}

void put_real_range(int32_t field, double lo, double hi) {
  Field& f = numeric(field, {ControlKind::Real, ControlKind::Spin});
  if (f.kind == ControlKind::Spin && !f.real_spin) usage_error("field " + std::to_string(field) + " is a spin of integers");
  // Written as a negated comparison so that a NaN bound is refused too; `lo > hi` would let it
  // through, and std::clamp needs ordered bounds.
  if (!(lo <= hi)) usage_error("field " + std::to_string(field) + " cannot take an empty range");
  f.has_real_range = true;
  f.real_lo = lo;
  f.real_hi = hi;
  // A spin is pulled into the new range at once. A real text field keeps its text, and get_real
  // reports it if it now lies outside.
  if (f.kind == ControlKind::Spin) f.real_value = std::clamp(f.real_value, lo, hi);
  touched(field);
}

void put_check(int32_t field, bool on) {
  current().field_of(field, {ControlKind::Check}).check = on;
  touched(field);
}

bool get_check(int32_t field) { return current().field_of(field, {ControlKind::Check}).check; }

void put_radio(int32_t field) {
  DialogState& d = current();
  d.select_radio(field);
  // Choosing one button clears the others in its group, so each member is reported as changed, not
  // just the one chosen.
  for (int32_t r : d.radio_group(d.field(field).radio_first)) d.touched(r);
}

// `first` may be any button of the group, because the group is found through its radio_first. The
// answer is the id of the checked button, or 0 when none is checked.
int32_t get_radio(int32_t first) {
  DialogState& d = current();
  Field& f = d.field_of(first, {ControlKind::Radio});
  for (int32_t r : d.radio_group(f.radio_first))
    if (d.field(r).check) return r;
  return 0;
}

void put_options(int32_t field, const std::vector<std::string>& items, int32_t selected) {
  Field& f = current().field_of(field, {ControlKind::Combo, ControlKind::List});
  f.items = items;
  // Entries are counted from 1 and 0 means none selected. The start entry is clamped and not
  // refused: with three items a request for 5 selects 3, and an empty list gives 0. put_option, in
  // contrast, rejects an entry that does not exist.
  f.option = items.empty() ? 0 : std::clamp<int32_t>(selected, 0, static_cast<int32_t>(items.size()));
  touched(field);
}

void put_option(int32_t field, int32_t selected) {
  Field& f = current().field_of(field, {ControlKind::Combo, ControlKind::List});
  if (selected < 0 || selected > static_cast<int32_t>(f.items.size()))
    usage_error("field " + std::to_string(field) + " has no entry " + std::to_string(selected));
  f.option = selected;
  touched(field);
}

int32_t get_option(int32_t field) { return current().field_of(field, {ControlKind::Combo, ControlKind::List}).option; }

void put_range(int32_t field, int32_t lo, int32_t hi) {
  Field& f = current().field_of(field, {ControlKind::Spin, ControlKind::Trackbar, ControlKind::Progress});
  // A spin of reals keeps its bounds in other members, so integer bounds are passed on as reals.
  if (f.real_spin) return put_real_range(field, lo, hi);
  f.has_range = true;
  f.lo = lo;
  f.hi = hi;
  // The value is moved into the new range straight away: 50 under a range of 0 to 20 becomes 20.
  f.value = std::clamp(f.value, lo, hi);
  touched(field);
}

void put_state(int32_t field, FieldState st) {
  current().field(field).state = st;
  touched(field);
}

FieldState get_state(int32_t field) { return current().field(field).state; }

void put_colours(int32_t field, int32_t fg, int32_t bg) {
  Field& f = current().field(field);
  f.fg = fg;
  f.bg = bg;
  touched(field);
}

void put_value(int32_t field, int32_t value) {
  Field& f = current().field_of(field, {ControlKind::Trackbar, ControlKind::Progress, ControlKind::Spin});
  // Without a range the value is stored as given, because `lo` and `hi` mean nothing until
  // has_range is set.
  f.value = f.has_range ? std::clamp(value, f.lo, f.hi) : value;
  touched(field);
}

int32_t get_value(int32_t field) {
  return current().field_of(field, {ControlKind::Trackbar, ControlKind::Progress, ControlKind::Spin}).value;
}

// Changes the number of rows and keeps the content of those that remain. A new cell array is
// built, the common rows are copied, and only then do the new cells and count replace the old,
// since the copy loop still reads the field's present rows. Extra rows begin with default cells.
void grid_rows(int32_t field, int32_t rows) {
  Field& f = current().field_of(field, {ControlKind::Grid});
  // This must come before the cast to size_t below, where a negative count would turn into an
  // enormous one.
  if (rows < 0) usage_error("grid " + std::to_string(field) + " cannot have " + std::to_string(rows) + " rows");
  std::vector<Cell> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(f.columns()));
  // Cells are stored row by row while columns and rows count from 1. With two columns, column 2 of
  // row 3 goes to index (3 - 1) * 2 + 2 - 1 = 5.
  for (int32_t r = 1; r <= std::min(rows, f.rows); ++r)
    for (int32_t c = 1; c <= f.columns(); ++c)
      cells[static_cast<std::size_t>((r - 1) * f.columns() + c - 1)] = f.cell(c, r);
  f.cells = std::move(cells);
  f.rows = rows;
  // Kept as long as `rows`, because the row label functions check the row against that count and
  // then index this vector directly.
  f.row_labels.resize(static_cast<std::size_t>(rows));
  touched(field);
}

void grid_row_label(int32_t field, int32_t row, const std::string& label) {
  Field& f = current().field_of(field, {ControlKind::Grid});
  if (row < 1 || row > f.rows) usage_error("grid " + std::to_string(field) + " has no row " + std::to_string(row));
  f.row_labels[static_cast<std::size_t>(row - 1)] = label;
  touched(field);
}

std::string get_grid_row_label(int32_t field, int32_t row) {
  const Field& f = current().field_of(field, {ControlKind::Grid});
  if (row < 1 || row > f.rows) usage_error("grid " + std::to_string(field) + " has no row " + std::to_string(row));
  return f.row_labels[static_cast<std::size_t>(row - 1)];
}

int32_t grid_row_count(int32_t field) { return current().field_of(field, {ControlKind::Grid}).rows; }

void put_cell_text(int32_t field, int32_t col, int32_t row, const std::string& text) {
  cell(field, col, row).text = text;
  touched(field);
}

std::string get_cell_text(int32_t field, int32_t col, int32_t row) { return cell(field, col, row).text; }

// Cells hold numbers as text, so 42 is stored as "42" and get_cell_integer parses it again.
void put_cell_integer(int32_t field, int32_t col, int32_t row, int32_t value) {
  put_cell_text(field, col, row, std::to_string(value));
}

// Works like get_real for one cell: a number outside the column's range is returned with
// out_of_range set, and unreadable text gives 0 with bad_number.
int32_t get_cell_integer(int32_t field, int32_t col, int32_t row) {
  const int32_t v = read_number<int32_t>(cell(field, col, row).text);
  const GridColumn& gc = column(field, col);
  if (state.last_error == no_error && gc.has_range && (v < gc.lo || v > gc.hi)) state.last_error = out_of_range;
  return v;
}

void put_cell_real(int32_t field, int32_t col, int32_t row, double value, const std::string& format) {
  // An empty format falls back to the column's format, the same precedence put_real applies to a
  // field.
  put_cell_text(field, col, row, real_text(value, format.empty() ? column(field, col).format : format));
}

double get_cell_real(int32_t field, int32_t col, int32_t row) { return read_number<double>(cell(field, col, row).text); }

void put_cell_check(int32_t field, int32_t col, int32_t row, bool on) {
  cell(field, col, row).check = on;
  touched(field);
}

bool get_cell_check(int32_t field, int32_t col, int32_t row) { return cell(field, col, row).check; }

void put_cell_option(int32_t field, int32_t col, int32_t row, int32_t option) {
  const GridColumn& gc = column(field, col);
  // The entries belong to the column and the cell stores just the number of one, with 0 for none.
  // That is why the check uses the column's list.
  if (option < 0 || option > static_cast<int32_t>(gc.items.size()))
    usage_error("column " + std::to_string(col) + " of grid " + std::to_string(field) + " has no entry " +
                std::to_string(option));
  cell(field, col, row).option = option;
  touched(field);
}

int32_t get_cell_option(int32_t field, int32_t col, int32_t row) { return cell(field, col, row).option; }

void put_cell_state(int32_t field, int32_t col, int32_t row, FieldState st) {
  cell(field, col, row).state = st;
  touched(field);
}

void put_column_state(int32_t field, int32_t col, FieldState st) {
  // The result is dropped on purpose. The call is there to have the field and column examined
  // before `col - 1` is used as an index.
  column(field, col);
  current().field(field).column_states[static_cast<std::size_t>(col - 1)] = st;
  touched(field);
}

FieldState get_column_state(int32_t field, int32_t col) {
  column(field, col);
  return current().field(field).column_states[static_cast<std::size_t>(col - 1)];
}

void put_cell_colours(int32_t field, int32_t col, int32_t row, int32_t fg, int32_t bg) {
  Cell& c = cell(field, col, row);
  c.fg = fg;
  c.bg = bg;
  touched(field);
}

int32_t get_cell_colour(int32_t field, int32_t col, int32_t row) { return cell(field, col, row).fg; }
int32_t get_cell_background(int32_t field, int32_t col, int32_t row) { return cell(field, col, row).bg; }

FieldState get_cell_state(int32_t field, int32_t col, int32_t row) { return cell(field, col, row).state; }

void grid_columns(int32_t field, int32_t count) {
  current().field_of(field, {ControlKind::Grid}).set_columns(count);
  touched(field);
}

int32_t grid_column_count(int32_t field) { return current().field_of(field, {ControlKind::Grid}).columns(); }

namespace {
// Gives a column that can be changed, where column() gives a const one. f.column(col) runs first
// for its check of the column, as the index after it has none.
GridColumn& column_to_set(int32_t field, int32_t col) {
  Field& f = current().field_of(field, {ControlKind::Grid});
  f.column(col);
  return f.grid_columns[static_cast<std::size_t>(col - 1)];
}
}  // namespace

void grid_column_kind(int32_t field, int32_t col, ControlKind kind) {
  if (kind != ControlKind::Edit && kind != ControlKind::Integer && kind != ControlKind::Real &&
      kind != ControlKind::Check && kind != ControlKind::Combo)
    usage_error(std::string("a grid column cannot be of kind ") + kind_word(kind));
  GridColumn& gc = column_to_set(field, col);
  // Cells are emptied only when the kind really changes, so setting the same kind again keeps what
  // was entered. Text, check and option are cleared because they belonged to the old kind; states
  // and colours stay.
  if (gc.kind != kind) {
    Field& f = current().field(field);
    for (int32_t r = 1; r <= f.rows; ++r) {
      Cell& c = f.cell(col, r);
      c.text.clear();
      c.check = false;
      c.option = 0;
    }
  }
  gc.kind = kind;
  touched(field);
}

void grid_column_title(int32_t field, int32_t col, const std::string& title) {
  column_to_set(field, col).title = title;
  touched(field);
}

std::string get_grid_column_title(int32_t field, int32_t col) {
  return current().field_of(field, {ControlKind::Grid}).column(col).title;
}

void grid_column_options(int32_t field, int32_t col, const std::vector<std::string>& items) {
  column_to_set(field, col).items = items;
  Field& f = current().field(field);
  // Cells refer to entries by number, so a shorter list could leave some pointing past its end.
  // After a cut from five entries to three, a cell with 4 falls back to 0 while one with 3 keeps
  // its number, whatever text now stands there.
  for (int32_t r = 1; r <= f.rows; ++r)
    if (f.cell(col, r).option > static_cast<int32_t>(items.size())) f.cell(col, r).option = 0;
  touched(field);
}

// Stores the bounds without altering any cell. They take effect when get_cell_integer compares a
// value with them.
void grid_column_range(int32_t field, int32_t col, int32_t lo, int32_t hi) {
  if (lo > hi) usage_error("column " + std::to_string(col) + " of grid " + std::to_string(field) + " cannot take an empty range");
  GridColumn& gc = column_to_set(field, col);
  gc.has_range = true;
  gc.lo = lo;
  gc.hi = hi;
}

void grid_column_format(int32_t field, int32_t col, const std::string& format) { column_to_set(field, col).format = format; }

void select_tab(int32_t field, int32_t page) {
  Field& f = current().field_of(field, {ControlKind::Tab});
  // Pages count from 1 and are checked against the resource's page list. The backend then makes
  // the switch, and this function does not set the field's `page` itself.
  if (page < 1 || page > static_cast<int32_t>(f.res->pages.size()))
    usage_error("tab control " + std::to_string(field) + " has no page " + std::to_string(page));
  be().select_tab(current().id(), field, page);
}

int32_t current_tab(int32_t field) { return current().field_of(field, {ControlKind::Tab}).page; }

namespace {
// Shared check for the page functions. The page is compared with page_titles only, yet callers
// index page_enabled as well, so the two vectors must keep the same length.
Field& tab_with_page(int32_t field, int32_t page) {
  Field& f = current().field_of(field, {ControlKind::Tab});
  if (page < 1 || page > static_cast<int32_t>(f.page_titles.size()))
    usage_error("tab control " + std::to_string(field) + " has no page " + std::to_string(page));
  return f;
}
}  // namespace

void put_tab_page_state(int32_t field, int32_t page, bool enabled) {
  tab_with_page(field, page).page_enabled[static_cast<std::size_t>(page - 1)] = enabled;
  touched(field);
}

bool tab_page_enabled(int32_t field, int32_t page) {
  return tab_with_page(field, page).page_enabled[static_cast<std::size_t>(page - 1)];
}

void put_tab_page_title(int32_t field, int32_t page, const std::string& title) {
  tab_with_page(field, page).page_titles[static_cast<std::size_t>(page - 1)] = title;
  touched(field);
}

std::string tab_page_title(int32_t field, int32_t page) {
  return tab_with_page(field, page).page_titles[static_cast<std::size_t>(page - 1)];
}

void tree_clear(int32_t field) {
  Field& f = current().field_of(field, {ControlKind::Tree});
  // The selection is dropped together with the items, since the id it held would otherwise name an
  // item that is gone.
  f.tree.clear();
  f.tree_selected = 0;
  touched(field);
}

void tree_add(int32_t field, int32_t id, int32_t parent, const std::string& text) {
  Field& f = current().field_of(field, {ControlKind::Tree});
  // Ids must be unique within a tree, because tree_item and tree_selected_text both stop at the
  // first match.
  for (const TreeItem& t : f.tree)
    if (t.id == id) usage_error("tree " + std::to_string(field) + " already has item " + std::to_string(id));
  f.tree.push_back({id, parent, text});
  touched(field);
}

std::vector<TreeItem> tree_items(int32_t field) { return current().field_of(field, {ControlKind::Tree}).tree; }

void tree_select(int32_t field, int32_t id) {
  current().field_of(field, {ControlKind::Tree}).tree_selected = id;
  touched(field);
}

int32_t tree_selected(int32_t field) { return current().field_of(field, {ControlKind::Tree}).tree_selected; }

// Returns an empty string when no item has the selected id, as after tree_clear.
std::string tree_selected_text(int32_t field) {
  Field& f = current().field_of(field, {ControlKind::Tree});
  for (const TreeItem& t : f.tree)
    if (t.id == f.tree_selected) return t.text;
  return "";
}

namespace {
// The reference points into the tree's vector and is no longer valid once tree_add has grown it,
// so callers use it within one statement.
TreeItem& tree_item(int32_t field, int32_t id) {
  for (TreeItem& t : current().field_of(field, {ControlKind::Tree}).tree)
    if (t.id == id) return t;
  usage_error("tree " + std::to_string(field) + " has no item " + std::to_string(id));
}
}  // namespace

void tree_expand(int32_t field, int32_t id, bool expanded) {
  tree_item(field, id).expanded = expanded;
  touched(field);
}

bool tree_is_expanded(int32_t field, int32_t id) { return tree_item(field, id).expanded; }

int32_t message_box(int32_t buttons, int32_t icon, int32_t default_button, const std::string& text,
                    const std::string& title) {
  state.last_answer = be().message_box(buttons, icon, default_button, text, title);
  return state.last_answer;
}

int32_t last_answer() { return state.last_answer; }

// `name` is passed by reference to the backend's file box. Whether the box was confirmed is not
// returned but read afterwards from exit_button(): 1 for yes, 0 for no.
void select_file(int32_t flags, const std::string& filter, const std::string& title, std::string& name) {
  state.exit_button = be().select_file(flags, filter, title, name) ? 1 : 0;
}

int32_t exit_button() { return state.exit_button; }
void show_help(const std::string& path) { be().open_help(path); }

namespace {
// Keeps a missing spooler apart from other failures, because print_problem gives it a message of
// its own. NoFile and SpoolerFailed leave the switch and share print_failed.
int32_t print_error(qt::Backend::PrintResult r) {
  switch (r) {
    case qt::Backend::PrintResult::Printed: return no_error;
    case qt::Backend::PrintResult::NoSpooler: return print_no_spooler;
    case qt::Backend::PrintResult::NoFile:
    case qt::Backend::PrintResult::SpoolerFailed: break;
  }
  return print_failed;
}
}  // namespace

bool print_text_file(const std::string& path) {
  be().log().add("print", path);
  state.last_error = print_error(be().print_text_file(path));
  return state.last_error == no_error;
}

bool print_picture(const gfx::DrawList& list, int32_t width, int32_t height) {
  be().log().add("print", "picture " + std::to_string(width) + " x " + std::to_string(height));
  // The page goes to the spooler from a file of its own, removed once it is printed.
  std::error_code ec;
  // The error_code overload does not throw; a system without a usable temporary directory is
  // handled by the `ec` tests below and ends as print_failed.
  const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  static int32_t serial = 0;
  // The process id separates programs running at the same time and the counter separates pages of
  // one run: the second page of process 4711 gets a name ending in "4711-2.ps".
  const std::string path =
      (dir / ("korvalin-print-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".ps")).string();
  fio::TemporaryPath page;  // removed also when a signal ends the program while it prints
  // Registered before the file is written, so an interruption during the write is covered as well.
  if (!ec) page.enter_file(path);
  if (ec || !gfx::save_file(path, gfx::write_postscript(list, false))) {
    state.last_error = print_failed;
  } else {
    state.last_error = print_error(be().print_text_file(path));
  }
  // Runs after success and after failure, and only once print_text_file has returned, since that
  // call still needs the file.
  page.remove();
  return state.last_error == no_error;
}

// Words the failure from last_error, so it has to be called before anything else that sets it,
// such as a number read or a command.
std::string print_problem(const std::string& what) {
  if (state.last_error == print_no_spooler) {
    std::string names;
    for (const char* name : qt::print_spoolers) names += (names.empty() ? "" : " and ") + std::string(name);
    return "Nothing can be printed: no print spooler is installed (looked for the commands " + names +
           " on the PATH)";
  }
  return what + " could not be printed";
}

std::pair<int32_t, int32_t> hard_copy_page(bool printer) {
  if (printer) return {842, 595};
  return {1600, 1200};
}

os::FileInfo file_info(const std::string& path) { return os::file_info(path); }
int32_t open_text_window(const std::string& path, const std::string& title) {
  return be().open_editor_window(path, title);
}
int32_t open_output_window(const std::string& path, const std::string& title) {
  return be().open_editor_window(path, title, true);
}
int32_t open_child_window(const std::string& title, int32_t height, bool read_only) {
  return be().open_child(title, height, read_only);
}
void close_child_window(int32_t handle) { be().close_child(handle); }
void child_insert_text(int32_t handle, int64_t position, const std::string& text) {
  be().child_insert(handle, position, text);
}
int64_t child_text_length(int32_t handle) { return be().child_length(handle); }
std::string child_contents(int32_t handle) { return be().child_text(handle); }
int32_t screen_height() { return screen_size().second; }
std::pair<int32_t, int32_t> screen_size() {
  // A fixed size counts only if both numbers are positive. Setting either to 0 brings back the
  // real screen's size.
  if (state.screen_width > 0 && state.screen_height > 0) return {state.screen_width, state.screen_height};
  return {be().screen_width(), be().screen_height()};
}
void fix_screen_size(int32_t width, int32_t height) {
  state.screen_width = width;
  state.screen_height = height;
}
void repaint_windows() { be().pump_output(); }

void run_command(const std::string& line, bool wait, bool in_terminal) {
  os::CommandFlags flags;
  flags.wait = wait;
  flags.in_terminal = in_terminal;
  be().log().add("command", line);
  // The callback lets the backend handle its events from within os::run_command. It captures
  // nothing and therefore fetches the backend instance itself.
  int32_t code = os::run_command(line, flags, nullptr, [] { qt::Backend::instance().pump(); });
  // Every result other than command_ok becomes command_failed; the code itself is not kept.
  state.last_error = code == os::command_ok ? no_error : command_failed;
}

void run_command(const std::vector<std::string>& argv, const os::CommandFlags& flags) {
  be().log().add("command", fio::command_line(argv));
  const int32_t code = os::run_command(argv, flags, nullptr, [] { qt::Backend::instance().pump(); });
  state.last_error = code == os::command_ok ? no_error : command_failed;
}

void start_timer(int32_t number, int32_t ms, bool repeat) { be().start_timer(number, ms, repeat); }
void stop_timer(int32_t number) { be().stop_timer(number); }

// One drawing state for the whole program, created at the first call. The reference stays valid,
// and finish() resets the object without replacing it.
gfx::Graphics& graphics() {
  static gfx::Graphics g;
  return g;
}

void draw_on_window(const gfx::DrawList& list) { be().show_picture(list); }
gfx::Rgba window_picture() { return be().window_picture(); }
std::pair<int32_t, int32_t> window_drawing_size() { return be().drawing_area_size(); }

gfx::Rgba render_picture(const gfx::DrawList& list, int32_t width, int32_t height) {
  return qt::rasterise(list, width, height);
}

void draw_onto(const gfx::DrawList& list, gfx::Rgba& picture) {
  // The buffer must hold exactly four bytes a pixel: 2 x 3 pixels need 24. Negative sizes are
  // raised to 0 before the cast, as they would otherwise become huge unsigned numbers.
  const std::size_t bytes = static_cast<std::size_t>(std::max(picture.width, 0)) *
                            static_cast<std::size_t>(std::max(picture.height, 0)) * 4;
  if (picture.width <= 0 || picture.height <= 0 || picture.pixels.size() != bytes)
    usage_error("cannot draw onto a picture of " + std::to_string(picture.width) + " x " +
                std::to_string(picture.height) + " pixels holding " + std::to_string(picture.pixels.size()) +
                " bytes: make it with render_picture first");
  qt::replay(list, picture, picture.width, picture.height);
}

gfx::Rgba load_picture(const std::string& path) { return qt::load_picture(path); }

namespace {

// The picture's file: the list encoded as `kind` and written through the write gate, whole
// or not at all; "Cannot write file '<path>': <reason>" when it could not be.
fio::Status write_picture(const gfx::DrawList& list, PictureFile kind, const std::string& path, int32_t width,
                          int32_t height) {
  std::string bytes;
  try {
    // The formats made here are encoded completely in memory first, so an encoder that throws does
    // so before the target file is touched. BMP, PCX and PNG need pixels and are drawn at the
    // given size, while the PostScript, HPGL, DXF and CGM writers take no size.
    switch (kind) {
      case PictureFile::PostScript: bytes = gfx::write_postscript(list, false); break;
      case PictureFile::Eps: bytes = gfx::write_postscript(list, true); break;
      case PictureFile::Svg: bytes = gfx::write_svg(list, width, height); break;
      case PictureFile::Hpgl: bytes = gfx::write_hpgl(list); break;
      case PictureFile::Dxf: bytes = gfx::write_dxf(list); break;
      case PictureFile::Cgm: bytes = gfx::write_cgm(list); break;
      case PictureFile::Bmp: bytes = gfx::write_bmp(qt::rasterise(list, width, height)); break;
      case PictureFile::Pcx: bytes = gfx::write_pcx(qt::rasterise(list, width, height)); break;
      case PictureFile::Png: bytes = gfx::write_png(qt::rasterise(list, width, height)); break;
      // The one format that does not pass through `bytes`: write_pdf gets the path and its status
      // is returned as it is.
      case PictureFile::Pdf: return qt::write_pdf(list, path);
      case PictureFile::Wmf: bytes = gfx::write_wmf(list, width, height); break;
      case PictureFile::Emf: bytes = gfx::write_emf(list, width, height); break;
    }
  } catch (const std::exception& e) {
    // An encoder that failed leaves the file as it was.
    return fio::Status::error(EIO, "Cannot write file '" + path + "': the picture could not be encoded (" +
                                       e.what() + ")");
  }
  return fio::write_file_atomic(path, bytes, true);
}

}  // namespace

bool save_picture(const gfx::DrawList& list, PictureFile kind, const std::string& path, int32_t width,
                  int32_t height) {
  const fio::Status st = write_picture(list, kind, path, width, height);
  state.last_error = st.ok() ? no_error : save_failed;
  // The reason is kept without the rest of the status, for save_problem(), and is emptied on
  // success so that an old one does not linger.
  state.save_problem = st.ok() ? std::string() : fio::failure_reason(st);
  return st.ok();
}

std::string save_problem() { return state.save_problem; }

m3d::Model& model3d() {
  static m3d::Model m;
  return m;
}

int32_t open_gl_window(const std::string& title, int32_t width, int32_t height) {
  return be().open_gl_window(title, width, height);
}

void close_gl_window(int32_t handle) {
  // Drawing windows are closed by a function of their own, so the handle is tested for that kind
  // before it is treated as a plain GL window.
  if (qt::win::drawing_window_open(handle)) return close_drawing_window(handle);  // a GL drawing child window
  be().close_gl_window(handle);
  // The selection is cleared only if it was this window; closing another one leaves it alone.
  if (state.gl_window == handle) state.gl_window = 0;
}

bool gl_window_open(int32_t handle) { return be().gl_window_open(handle); }

void select_gl_window(int32_t handle) {
  // 0 is accepted without a check and means that no window is selected, after which draw_model and
  // swap_gl_buffers are usage errors.
  if (handle != 0 && !be().gl_window_open(handle)) usage_error("no GL window " + std::to_string(handle) + " to select");
  state.gl_window = handle;
}

int32_t selected_gl_window() { return state.gl_window; }

void draw_model() {
  if (state.gl_window == 0) usage_error("no GL window is selected to draw the 3-D model in");
  be().gl_window_show(state.gl_window, model3d(), false);
}

void swap_gl_buffers() {
  if (state.gl_window == 0) usage_error("no GL window is selected to swap");
  be().pump();  // the window paints the model drawn last
}

std::pair<int32_t, int32_t> gl_window_size(int32_t handle) { return be().gl_window_size(handle); }
gfx::Rgba gl_window_picture(int32_t handle) { return be().gl_window_picture(handle); }
bool gl_windows_draw_with_gl() { return be().gl_windows_available(); }

void pause(int32_t hundredths) {
  be().log().add("pause", std::to_string(hundredths));
  // Under a script the pause is logged but not waited for, so scripted runs do not take the extra
  // time.
  if (be().scripted()) return;
  // The steady clock keeps the length right if the system time is changed meanwhile. A pause of 25
  // lasts at least 250 ms, and a negative one ends at once.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(10 * std::max(hundredths, 0));
  while (std::chrono::steady_clock::now() < end) {
    // Output is pumped about every 10 ms so that windows keep up during the wait; the sleep keeps
    // the loop from using a full processor.
    be().pump_output();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

namespace {
// Where the program's own GL drawing goes: a field of a dialog, an off-screen picture, or nowhere.
// Each select function replaces the whole record, so field and picture are not both set.
struct ProgramGlTarget {
  int32_t dialog = 0, field = 0;  // the GL field drawn into; 0 when none
  bool picture = false;
};
ProgramGlTarget gl_target;
}  // namespace

bool select_gl_field(int32_t field) {
  // The dialog's id is stored with the field, so show_gl_field still reaches the right dialog if
  // another one has been selected in between.
  const int32_t dialog = current().id();
  const auto [w, h] = be().gl_field_size(dialog, field);
  be().log().add("gltarget", "field " + std::to_string(dialog) + " " + std::to_string(field));
  gl_target = {dialog, field, false};
  be().gl_field_report_resizes(dialog, field);
  return be().gl_target_begin(w, h);
}

bool select_gl_picture(int32_t width, int32_t height) {
  be().log().add("gltarget", "picture " + std::to_string(width) + " " + std::to_string(height));
  gl_target = {0, 0, true};
  return be().gl_target_begin(width, height);
}

void select_no_gl() {
  be().log().add("gltarget", "none");
  gl_target = {};
}

// Copies what was drawn into the selected GL field. It does nothing when the target is a picture
// or none, and an empty read-back leaves the field's present image.
void show_gl_field() {
  if (gl_target.field == 0) return;
  gfx::Rgba p = be().gl_target_read();
  if (!p.pixels.empty()) be().gl_field_show(gl_target.dialog, gl_target.field, p);
  be().pump_output();
}

// Gives an empty picture unless select_gl_picture made the current target.
gfx::Rgba gl_picture() { return gl_target.picture ? be().gl_target_read() : gfx::Rgba{}; }

std::pair<int32_t, int32_t> gl_field_size(int32_t field) { return be().gl_field_size(current().id(), field); }
gfx::Rgba gl_field_picture(int32_t field) { return be().gl_field_picture(current().id(), field); }

// Projects the 3-D model to the size of the current 2-D target and appends the resulting commands.
// What was drawn there before stays beneath it, and a second call adds the model again.
void draw_model_on_target() {
  gfx::Target& t = graphics().current();
  const gfx::DrawList drawn = m3d::project(model3d(), t.width, t.height, &be().outline_font());
  t.list.commands.insert(t.list.commands.end(), drawn.commands.begin(), drawn.commands.end());
}

void play_script(const std::string& text) { be().set_script(text); }
bool script_finished() { return be().script_done(); }
const KitLog& log() { return be().log(); }

// Returns everything to the state of a fresh start. The windows facade is finished before the
// backend is reset, followed by the drawing state, the 3-D model and the selection with the last
// results.
void finish() {
  finish_windows();
  be().reset();
  graphics().reset();
  model3d().reset();
  state.reset();
}

}  // namespace kit::res
