// The state of a loaded dialog: one value record per numbered control, kept by the kit for
// the program's puts and gets and for the user's edits, and the rule by which the user's
// moves become field-changed messages (a text field reports when it is left, naming the
// field entered; check boxes, radios, options and grid cells report a change in place
// with the same field twice).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/messages.h"
#include "kit/core/resources.h"

namespace kit {

struct Cell {
  std::string text;   // the shown text of text, integer and real cells
  bool check = false;
  int32_t option = 0; // 1-based entry of an option cell, 0 none
  FieldState state = FieldState::Enabled;
  int32_t fg = no_colour, bg = no_colour;
  bool hidden = false; // shows nothing and takes no input; its value is kept
};

struct TreeItem {
  int32_t id = 0;
  int32_t parent = 0;  // 0: a root item
  std::string text;
  bool expanded = true;
};

struct Field {
  const Control* res = nullptr;
  ControlKind kind = ControlKind::Label;
  std::string text;                // shown text of labels, edits, integer and real fields
  bool check = false;              // check boxes and radios
  int32_t value = 0;               // spins, trackbars, progress
  int32_t option = 0;              // combos and lists: 1-based selected entry, 0 none
  std::vector<std::string> items;
  bool has_range = false;
  int32_t lo = 0, hi = 0;
  // Real fields and real spins: the bounds a value must keep, the spin's value and step.
  bool has_real_range = false;
  double real_lo = 0, real_hi = 0;
  double real_value = 0;
  double step = 0;
  bool real_spin = false;
  FieldState state = FieldState::Enabled;
  bool visible = true;             // hidden fields and groups keep their values
  int32_t fg = no_colour, bg = no_colour;
  std::string format;
  int32_t radio_first = 0;         // radios: the first radio of the group
  // Picture fields: the image file shown, empty while the resource bitmap shows.
  std::string picture;
  // Grids
  int32_t rows = 0;
  std::vector<std::string> row_labels;
  std::vector<FieldState> column_states;
  std::vector<int32_t> hidden_columns;  // columns from 1 not shown (their cells keep their values)
  std::vector<GridColumn> grid_columns;  // the resource's columns until the program sets others
  std::vector<Cell> cells;         // row-major, rows x columns
  // Tabs: the page shown, and per page its enabled state and title.
  int32_t page = 1;
  std::vector<bool> page_enabled;
  std::vector<std::string> page_titles;
  // Trees
  std::vector<TreeItem> tree;
  int32_t tree_selected = 0;

  int32_t columns() const { return static_cast<int32_t>(grid_columns.size()); }
  const GridColumn& column(int32_t col) const;  // from 1; a programming error when outside
  // Sets the number of columns; the cells of the columns kept keep their values.
  void set_columns(int32_t count);
  Cell& cell(int32_t col, int32_t row);  // column first, from 1; a programming error when outside
};

class DialogState;

// Where the user is: the field (and grid cell) that has the focus. A dialog and the tab
// pages shown inside it share one, so leaving a page's field for the dialog's reports.
struct FocusTrack {
  DialogState* owner = nullptr;  // the dialog or page that holds the current field
  int32_t current = 0;
  int32_t col = 0, row = 0;
};

class DialogState {
 public:
  explicit DialogState(const DialogRes& res);
  // Tab pages share the focus of the dialog that shows them.
  void share_focus_of(DialogState& host) { focus_ = host.focus_; }

  int32_t id() const { return res_->id; }
  const DialogRes& res() const { return *res_; }
  // The window title: the resource's until the program sets another.
  std::string title;
  // The field with this number; a programming error ("dialog 103 has no field 1099")
  // stops the program.
  Field& field(int32_t id);
  const Field& field(int32_t id) const;
  bool has_field(int32_t id) const;
  // Same, and a programming error when the field is not of one of these kinds.
  Field& field_of(int32_t id, std::initializer_list<ControlKind> kinds);

  // Radios of one group: the ids in order, and the 1-based position of the checked one.
  std::vector<int32_t> radio_group(int32_t first) const;
  void select_radio(int32_t id);

  // The user's moves, as the backend reports them; they return the messages to deliver.
  // Focus entering `entered` (0: the dialog itself): a text-entry field left reports.
  std::vector<Message> user_entered(int32_t entered, int32_t col = 0, int32_t row = 0);
  // A value changed in place (check, radio, option, spin, trackbar, grid cell). It does
  // not move the current field: a check cell toggled by a click leaves the field where
  // it was, and the next move reports the field left before it.
  Message user_changed(int32_t id, int32_t col = 0, int32_t row = 0);

  // Called after every program-side change of a field (the backend refreshes its widget).
  std::function<void(int32_t id)> on_put;
  void touched(int32_t id) {
    if (on_put) on_put(id);
  }

 private:
  Message field_message(int32_t left, int32_t entered) const;

  const DialogRes* res_;
  std::vector<std::pair<int32_t, Field>> fields_;
  std::shared_ptr<FocusTrack> focus_ = std::make_shared<FocusTrack>();
};

// Stops the program with a programming-error message (never a user's fault).
[[noreturn]] void usage_error(const std::string& what);

}  // namespace kit
