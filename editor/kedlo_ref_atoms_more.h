// The atom pages of the Refinement Information dialog beside the nuclear one: the
// symmetry-mode page, the magnetic pages of jobs 1, 5, 10 and 15 and the rigid-body page, with
// what they share: cell helpers, the thermal-term grid layouts, and grid rows that follow
// their atom when the grid is rebuilt.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/dialog_model.h"
#include "kit/core/messages.h"

namespace kedlo {

// The symmetry-mode page (the selected dialog) filled from the model; the counts of its
// anisotropic (N_t 2) and form-factor (N_t 4) atoms, the rows of its thermal-term grid.
struct ModesCounts {
  int32_t aniso = 0, form = 0;
};
ModesCounts Fill_RefPhaAtmModes(int32_t phase, int32_t offset);

// The number in a rigid-body atom label: characters 2-4 when character 2 is a digit, else
// characters 3-4 when character 3 is; 0 when there is none. A digit run followed by other
// characters (C1a) gives -1: such a label does not follow the numbering.
int32_t rigid_label_number(std::string_view label);

namespace atompage {

inline constexpr const char* Fmt = "(f10.5)";

// One atom page's life: loaded with its title ("Atoms Information: Phase 2"), filled, shown
// and run until Cancel, or OK when `store` says the page may close; help (button 9) shows
// the topic when there is one; the other buttons and every field change go to the page.
struct PageHooks {
  std::function<void()> fill;
  std::function<bool()> store;
  std::function<void(int32_t button)> button;
  std::function<void(const kit::Message& m)> field;
};
void run_atom_page(int32_t dialog, const std::string& title, const std::string& help, const PageHooks& hooks);

// The hooks that fill the page from the model and store it back (the page's fill and store).
template <class Page>
PageHooks page_hooks(Page& page) {
  PageHooks h;
  h.fill = [&page] { page.fill(); };
  h.store = [&page] { return page.store(); };
  return h;
}

// What every atom page keeps of its phase: the phase, its atoms offset + 1 .. offset + nat.
struct PhaseAtoms {
  int32_t phase = 0, nat = 0, offset = 0;
  // The page's phase p, its offset in the atom list and its atom count.
  void take_phase(int32_t p);
};

// A count field of the atom pages: its colours, the range 0 to 500 and the count.
void count_field(int32_t field, int32_t count);

float& xv(int32_t entry, int32_t slot);
float& xc(int32_t entry, int32_t slot);

// Text cells: written trimmed, read without the blanks around them.
void put_text(int32_t grid, int32_t col, int32_t row, std::string_view text);
// Row `row` of the grid headed "Atom #row", with the atom's label and type in columns 1 and 2.
void put_atom_names(int32_t grid, int32_t row, int32_t atom);
std::string get_text(int32_t grid, int32_t col, int32_t row);
// An integer cell; false when it does not read or lies outside the column's range.
bool get_int(int32_t grid, int32_t col, int32_t row, int32_t& value);

// Rewrites the readable value cells of rows 1..rows in the given columns with the state
// "refin" or "fixed" (display only).
void mark_cells(int32_t grid, std::initializer_list<int32_t> cols, int32_t rows, bool refine);
void mark_cell(int32_t grid, int32_t col, int32_t row, bool refine);
// The same for every odd column up to last_col (0: the grid's last column).
void mark_rows(int32_t grid, int32_t rows, bool refine, int32_t last_col = 0);

// Grid rows relabelled 1..n with "Atom #" and the number.
void label_atom_rows(int32_t grid, int32_t n);

// Layouts of a 28-column thermal-term grid (value and box per term).
enum class ThermalLayout {
  Betas,          // 14 columns "B11" ... "B23", columns 13 and 14 headed " " and read-only
  Form_Factors,   // 28 columns "F 1" ... "F14"
  Mixed,          // 28 columns "B11/F1" ... "B23/F6", "F 7" ... "F14"
  Template,       // 28 columns as the resource heads them ("B11/F1" ... "F7" ... "F14")
  Short_Factors,  // the resource's columns with "F1" ... "F6" over the first six terms
};
void layout_thermal(int32_t grid, ThermalLayout layout);

// A grid's rows as keys (an atom, or an atom and a set) so that a rebuild can keep what a row
// shows with its key: the rows of keys already listed keep their cells, the others are
// cleared and handed to `fill`.
struct RowKey {
  int32_t atom = 0, part = 0;
  bool operator==(const RowKey&) const = default;
};
struct CellCopy {
  std::string text;
  bool check = false;
  int32_t colour = kit::no_colour;
  int32_t option = 0;
};
using RowCopy = std::vector<CellCopy>;
RowCopy take_row(int32_t grid, int32_t row);
void put_row(int32_t grid, int32_t row, const RowCopy& r);
void clear_row(int32_t grid, int32_t row);

}  // namespace atompage
}  // namespace kedlo
