// Field records of a loaded dialog, radio groups and the field-changed rule.
#include "kit/core/dialog_model.h"

#include <algorithm>

#include "runtime/errors.h"

namespace kit {

// Builds the run-time state of a dialog from its resource and turns the user's moves into
// messages. The constructor copies each numbered control into a field record, then groups the
// radios, then checks the first radio of a group that has none checked; that order matters, as
// each step reads what the one before wrote. Lookups by id or grid position go through accessors
// that stop the program through usage_error on a bad number. Focus moves compare the new position
// with a focus record that several dialogs may share, and update it after building the message.
void usage_error(const std::string& what) { throw fio::ProgramStop(what, 3); }

// Cells lie row by row, so the index depends on the current column count: with 4 columns, column 2
// of row 3 is (3-1)*4+1 = 9.
Cell& Field::cell(int32_t col, int32_t row) {
  int32_t nc = columns();
  if (row < 1 || row > rows || col < 1 || col > nc)
    usage_error("grid " + std::to_string(res ? res->id : 0) + " has no cell (" + std::to_string(col) + "," +
                std::to_string(row) + ")");
  return cells[static_cast<std::size_t>((row - 1) * nc + (col - 1))];
}

const GridColumn& Field::column(int32_t col) const {
  if (col < 1 || col > columns())
    usage_error("grid " + std::to_string(res ? res->id : 0) + " has no column " + std::to_string(col));
  return grid_columns[static_cast<std::size_t>(col - 1)];
}

void Field::set_columns(int32_t count) {
  if (count < 0) usage_error("grid " + std::to_string(res ? res->id : 0) + " cannot have " + std::to_string(count) + " columns");
  const int32_t old = columns();
  std::vector<Cell> kept(static_cast<std::size_t>(rows) * static_cast<std::size_t>(count));
  // Copy before grid_columns is resized, since cell() finds the old position through columns().
  // Going from 2 to 3 columns, the first cell of row 2 moves from index 2 to index 3.
  for (int32_t r = 1; r <= rows; ++r)
    for (int32_t c = 1; c <= std::min(old, count); ++c)
      kept[static_cast<std::size_t>((r - 1) * count + c - 1)] = cell(c, r);
  // New columns take the kind (and look) of the last one, or are text columns.
  GridColumn added = old > 0 ? grid_columns.back() : GridColumn{};
  // The copied column must not repeat the heading of the one it was taken from.
  added.title.clear();
  grid_columns.resize(static_cast<std::size_t>(count), added);
  column_states.resize(static_cast<std::size_t>(count), FieldState::Enabled);
  cells = std::move(kept);
}

namespace {

Field make_field(const Control& c) {
  Field f;
  f.res = &c;
  f.kind = c.kind;
  f.text = c.kind == ControlKind::Label || c.kind == ControlKind::Button ? c.caption : c.text;
  f.check = c.checked;
  f.value = c.value;
  f.items = c.items;
  // A combo or list with entries starts with one selected: a resource value of 0 becomes entry 1.
  // Without entries it stays 0, none.
  f.option = (c.kind == ControlKind::Combo || c.kind == ControlKind::List) && !c.items.empty()
                 ? std::max<int32_t>(1, c.value)
                 : 0;
  f.has_range = c.has_range;
  f.lo = c.lo;
  f.hi = c.hi;
  f.has_real_range = c.has_real_range;
  f.real_lo = c.real_lo;
  f.real_hi = c.real_hi;
  f.real_spin = is_real_spin(c);
  // A missing or negative step becomes 1.
  f.step = c.step > 0 ? c.step : 1.0;
  f.real_value = c.real_value;
  if (c.kind == ControlKind::Group) f.text = c.caption;
  if (c.kind == ControlKind::Tab) {
    f.page_enabled.assign(c.pages.size(), true);
    for (const TabPage& p : c.pages) f.page_titles.push_back(p.title);
  }
  f.state = c.state;
  f.fg = c.fg;
  f.bg = c.bg;
  f.format = c.format;
  if (c.kind == ControlKind::Grid) {
    f.rows = c.rows;
    f.column_states.assign(c.columns.size(), FieldState::Enabled);
    f.grid_columns = c.columns;
    f.cells.assign(static_cast<std::size_t>(c.rows) * c.columns.size(), Cell{});
    for (int32_t r = 1; r <= c.rows; ++r) f.row_labels.push_back("");
  }
  return f;
}

// Radios that follow one another in one container form a group.
void number_radios(const std::vector<Control>& cs, std::vector<std::pair<int32_t, Field>>& fields) {
  // Each nesting level has its own first, so a group never spans two containers. Radios 10 and 11,
  // a check box, then radio 13 give the groups 10, 10 and 13.
  int32_t first = 0;
  for (const auto& c : cs) {
    if (c.kind == ControlKind::Radio) {
      if (first == 0) first = c.id;
      for (auto& [id, f] : fields)
        if (id == c.id) f.radio_first = first;
    } else if (c.kind != ControlKind::Row) {
      // Any control but a radio or a Row ends the group; a Row between two radios leaves them
      // together.
      first = 0;
    }
    number_radios(c.children, fields);
  }
}

}  // namespace

// Keeps a pointer to the resource, which must outlive this object.
DialogState::DialogState(const DialogRes& res) : title(res.title), res_(&res) {
  for (const Control* c : res.numbered()) fields_.emplace_back(c->id, make_field(*c));
  number_radios(res.controls, fields_);
  // A group whose radios are all unchecked starts on its first radio.
  for (auto& [id, f] : fields_) {
    // Only the group's first radio goes on, so each group is looked at once.
    if (f.kind != ControlKind::Radio || f.radio_first != id) continue;
    auto group = radio_group(id);
    bool any = std::any_of(group.begin(), group.end(), [&](int32_t r) { return field(r).check; });
    if (!any) f.check = true;
  }
}

bool DialogState::has_field(int32_t id) const {
  return std::any_of(fields_.begin(), fields_.end(), [&](const auto& p) { return p.first == id; });
}

// Searches in order, so a repeated id yields its first record. The list does not grow after
// construction, so the reference stays good as long as the dialog.
Field& DialogState::field(int32_t id) {
  for (auto& [fid, f] : fields_)
    if (fid == id) return f;
  usage_error("dialog " + std::to_string(res_->id) + " has no field " + std::to_string(id));
}

const Field& DialogState::field(int32_t id) const { return const_cast<DialogState*>(this)->field(id); }

Field& DialogState::field_of(int32_t id, std::initializer_list<ControlKind> kinds) {
  Field& f = field(id);
  if (std::find(kinds.begin(), kinds.end(), f.kind) == kinds.end())
    usage_error("field " + std::to_string(id) + " of dialog " + std::to_string(res_->id) + " is a " +
                kind_word(f.kind) + " field");
  return f;
}

std::vector<int32_t> DialogState::radio_group(int32_t first) const {
  std::vector<int32_t> out;
  for (const auto& [id, f] : fields_)
    if (f.kind == ControlKind::Radio && f.radio_first == first) out.push_back(id);
  return out;
}

// Sets every radio of the group in one pass, which leaves exactly the given one checked.
void DialogState::select_radio(int32_t id) {
  Field& f = field_of(id, {ControlKind::Radio});
  for (int32_t r : radio_group(f.radio_first)) field(r).check = r == id;
}

Message DialogState::field_message(int32_t left, int32_t entered) const {
  Message m;
  m.kind = MsgKind::FieldChanged;
  m.win = res_->id;
  m.value1 = left;
  m.value2 = entered;
  return m;
}

std::vector<Message> DialogState::user_entered(int32_t entered, int32_t col, int32_t row) {
  std::vector<Message> out;
  FocusTrack& f = *focus_;
  if (f.owner == this && entered == f.current && row == f.row && col == f.col) return out;
  // Nothing is reported when no field was current. The old field is looked up in its owner, which
  // may be a page other than this dialog.
  if (f.owner && f.current != 0 && is_text_entry(f.owner->field(f.current).kind)) {
    Message m = field_message(f.current, entered);
    m.col_left = f.col;
    m.row_left = f.row;
    m.col_entered = col;
    m.row_entered = row;
    out.push_back(m);
  }
  // The focus record moves on even when no message was made, so the next move is measured from
  // here.
  f.owner = this;
  f.current = entered;
  f.col = col;
  f.row = row;
  return out;
}

Message DialogState::user_changed(int32_t id, int32_t col, int32_t row) {
  Message m = field_message(id, id);
  m.row_left = m.row_entered = row;
  m.col_left = m.col_entered = col;
  return m;
}

}  // namespace kit
