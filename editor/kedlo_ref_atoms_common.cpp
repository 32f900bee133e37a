// What the atom pages beside the nuclear one share: cell helpers, the thermal-term layouts,
// row copies for rebuilt grids and the numbering of rigid-body labels.
#include <algorithm>
#include <cctype>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_ref_atom_list.h"
#include "editor/kedlo_ref_atoms_more.h"
#include "editor/kedlo_refine.h"
#include "kit/front_res/front_res.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "runtime/format.h"

namespace kedlo {

namespace res = kit::res;

// Looks for the number at the second character, then at the third, so C12 gives 12 and Fe3 gives
// 3. A label with a digit in neither place gives 0, and one whose number is malformed gives -1, so
// callers must tell the two apart.
int32_t rigid_label_number(std::string_view label) {
  auto digit = [&](std::size_t i) { return i < label.size() && std::isdigit(static_cast<unsigned char>(label[i])); };
  std::size_t from = 0, to = 0;
  if (digit(1)) from = 1, to = 4;
  else if (digit(2)) from = 2, to = 4;
  else return 0;
  // The window ends before index 4, which allows three digits after a one-letter symbol but two
  // after a two-letter one: C123 gives 123, while Fe123 reads 12, then meets the 3 left over and
  // gives -1.
  std::string_view part = label.substr(from, std::min(to, label.size()) - from);
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  int32_t v = 0;
  for (char c : part) {
    // Only trailing blanks were stripped, so a blank between digits, as in "C1 2", also ends here.
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    v = 10 * v + (c - '0');
  }
  // Characters after the number other than blanks (C1a, C12b) leave it undefined.
  for (std::size_t i = std::min(to, label.size()); i < label.size(); ++i)
    if (label[i] != ' ') return -1;
  return v;
}

namespace atompage {

// Runs the page modally: the hooks fill it before it is shown, then messages are dispatched until
// button 2 leaves without storing or button 1 stores successfully.
void run_atom_page(int32_t dialog, const std::string& title, const std::string& help, const PageHooks& h) {
  refpage::open(dialog, title);
  refpage::codes().build();
  h.fill();
  refpage::show(dialog);
  refpage::PageMessages messages(dialog);
  while (true) {
    const kit::Message& m = messages.next();
    if (m.kind == kit::MsgKind::PushButton) {
      if (m.value1 == 2) break;
      if (m.value1 == 1) {
        // A false return from the store hook keeps the page open with the user's entries intact.
        if (h.store()) break;
      } else if (m.value1 == 9) {
        if (!help.empty()) refpage::help(help);
      } else {
        h.button(m.value1);
      }
    } else if (m.kind == kit::MsgKind::FieldChanged) {
      h.field(m);
    }
  }
  refpage::close(dialog);
}

void count_field(int32_t field, int32_t count) {
  res::put_colours(field, kit::no_colour, 65535);
  res::put_range(field, 0, 500);
  res::put_integer(field, count);
}

// Both accessors return references, so a page can read a slot or hand it over to be written. The
// entry is the atom's place in the whole list (offset plus row), not its row on the page.
float& xv(int32_t entry, int32_t slot) { return kv::params().Atom_Values(entry, slot); }
float& xc(int32_t entry, int32_t slot) { return kv::params().Atom_Codes(entry, slot); }

void put_text(int32_t grid, int32_t col, int32_t row, std::string_view text) {
  res::put_cell_text(grid, col, row, Strip(text));
}

void put_atom_names(int32_t grid, int32_t row, int32_t atom) {
  const kv::Atom_Record& r = kv::atom(atom);
  res::grid_row_label(grid, row, refpage::atom_row_label(row));
  put_text(grid, 1, row, r.Atom_Label.view());
  put_text(grid, 2, row, r.Typ.view());
}

// Takes the phase's atom count as it stands at opening, with a negative count read as 0. Rows 1 to
// nat map to entries offset + 1 to offset + nat; rows beyond nat have no model values to fill
// from.
void PhaseAtoms::take_phase(int32_t p) {
  phase = p;
  offset = atom_list_offset(p);
  nat = std::max(kv::ph(p).Nat, 0);
}

std::string get_text(int32_t grid, int32_t col, int32_t row) { return Strip(res::get_cell_text(grid, col, row)); }

// On an unreadable cell the target keeps its old value, so a model field can be passed directly.
bool get_int(int32_t grid, int32_t col, int32_t row, int32_t& value) {
  const int32_t v = res::get_cell_integer(grid, col, row);
  if (res::last_error() != res::no_error) return false;
  value = v;
  return true;
}

// The columns listed are those of the values, not their check boxes. Each value is read and
// written back with its new code, and an unreadable cell is skipped without stopping the rest.
void mark_cells(int32_t grid, std::initializer_list<int32_t> cols, int32_t rows, bool refine) {
  rows = std::min(rows, res::grid_row_count(grid));
  for (int32_t r = 1; r <= rows; ++r)
    for (int32_t c : cols) {
      const double v = res::get_cell_real(grid, c, r);
      if (res::last_error() != res::no_error) continue;
      Put_Grid_Code(grid, c, r, static_cast<float>(v), refine ? "refin" : "fixed", Fmt);
    }
}

void mark_cell(int32_t grid, int32_t col, int32_t row, bool refine) {
  const double v = res::get_cell_real(grid, col, row);
  if (res::last_error() == res::no_error) Put_Grid_Code(grid, col, row, static_cast<float>(v), refine ? "refin" : "fixed", Fmt);
}

// The column limit is the last value column: 13 covers seven value and box pairs, 27 covers
// fourteen.
void mark_rows(int32_t grid, int32_t rows, bool refine, int32_t last_col) {
  if (rows <= 0) return;
  refpage::set_all(grid, refine, Fmt, rows, 2, true, last_col);
}

void label_atom_rows(int32_t grid, int32_t n) {
  for (int32_t r = 1; r <= std::min(n, res::grid_row_count(grid)); ++r)
    res::grid_row_label(grid, r, refpage::atom_row_label(r));
}

// Each term takes a value column and a check column, so term l sits at columns 2l - 1 and 2l; term
// 7 is at 13 and 14.
void layout_thermal(int32_t grid, ThermalLayout layout) {
  static const char* const mixed[6] = {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6"};
  static const char* const betas[6] = {"B11", "B22", "B33", "B12", "B13", "B23"};
  const int32_t want = layout == ThermalLayout::Betas ? 14 : 28;
  if (res::grid_column_count(grid) != want) res::grid_columns(grid, want);
  for (int32_t l = 1; l <= want / 2; ++l) {
    const int32_t c = 2 * l - 1;
    res::grid_column_kind(grid, c, kit::ControlKind::Real);
    res::grid_column_format(grid, c, "f10.5");
    res::grid_column_kind(grid, c + 1, kit::ControlKind::Check);
    // Enabling every pair undoes the read-only state that a previous Betas layout left on columns
    // 13 and 14, which hold a real term in the wider layouts.
    res::put_column_state(grid, c, kit::FieldState::Enabled);
    res::put_column_state(grid, c + 1, kit::FieldState::Enabled);
    std::string title;
    // The i2 format pads to two places, giving "F 7" where the Template and Short_Factors titles
    // have "F7"; from 10 on they agree.
    const std::string ff = "F" + fio::line("(i2)", l);
    switch (layout) {
      case ThermalLayout::Betas: title = l <= 6 ? betas[l - 1] : " "; break;
      case ThermalLayout::Form_Factors: title = ff; break;
      case ThermalLayout::Mixed: title = l <= 6 ? mixed[l - 1] : ff; break;
      case ThermalLayout::Template: title = l <= 6 ? mixed[l - 1] : "F" + std::to_string(l); break;
      case ThermalLayout::Short_Factors: title = "F" + std::to_string(l); break;
    }
    res::grid_column_title(grid, c, title);
  }
  // There are six betas but seven column pairs, so the last pair has a blank title and is closed
  // to input.
  if (layout == ThermalLayout::Betas) {
    res::put_column_state(grid, 13, kit::FieldState::ReadOnly);
    res::put_column_state(grid, 14, kit::FieldState::ReadOnly);
  }
}

// Cells are copied as text, so an entry that does not read as a number survives a rebuild as
// typed. The copy's length records the grid's width at this moment, so take rows before changing
// the columns.
RowCopy take_row(int32_t grid, int32_t row) {
  RowCopy r(static_cast<std::size_t>(res::grid_column_count(grid)));
  for (std::size_t c = 0; c < r.size(); ++c) {
    const int32_t col = static_cast<int32_t>(c) + 1;
    r[c] = {res::get_cell_text(grid, col, row), res::get_cell_check(grid, col, row),
            res::get_cell_colour(grid, col, row), res::get_cell_option(grid, col, row)};
  }
  return r;
}

// The grid may have changed width since the copy was taken: a 14-column row put into 28 columns
// fills the first 14, and a 28-column row put into 14 loses the rest.
void put_row(int32_t grid, int32_t row, const RowCopy& r) {
  const int32_t cols = std::min(static_cast<int32_t>(r.size()), res::grid_column_count(grid));
  for (int32_t col = 1; col <= cols; ++col) {
    const CellCopy& c = r[static_cast<std::size_t>(col - 1)];
    res::put_cell_text(grid, col, row, c.text);
    res::put_cell_check(grid, col, row, c.check);
    res::put_cell_colours(grid, col, row, c.colour);
  }
  // Columns the copy does not reach are emptied, so they cannot keep values from the row that
  // stood here before.
  for (int32_t col = cols + 1; col <= res::grid_column_count(grid); ++col) {
    res::put_cell_text(grid, col, row, "");
    res::put_cell_check(grid, col, row, false);
  }
}

void clear_row(int32_t grid, int32_t row) {
  for (int32_t col = 1; col <= res::grid_column_count(grid); ++col) {
    res::put_cell_text(grid, col, row, "");
    res::put_cell_check(grid, col, row, false);
    res::put_cell_colours(grid, col, row, kit::no_colour);
  }
}

}  // namespace atompage
}  // namespace kedlo
