// Two magnetic atom pages of the Refinement Information dialog: the page of job +-5 (dialog
// 183: the atoms and, row for row, their moment, phase and cone axis) and the basis-function
// page of job +-1 (dialog 178: the atoms, their moment components and their other magnetic
// parameters, or with Isy -2 the nine basis-function coefficients).
#include <algorithm>
#include <array>
#include <cstdlib>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_ref_atom_list.h"
#include "editor/kedlo_ref_atoms_more.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "refinement/state/kv_model.h"

namespace kedlo {

namespace res = kit::res;
using namespace atompage;

namespace {

constexpr int32_t Count = 1356;
constexpr int32_t Refine_Positions = 1269, Refine_Biso = 1509, Fix_All = 1343;
constexpr const char* Undefined = "Some Cells are undefined";

// True only for a change message that names the same grid in both values; the pages pass just
// these on to the click handling.
bool inside(const kit::Message& m, int32_t field) {
  return m.kind == kit::MsgKind::FieldChanged && m.value1 == field && m.value2 == field;
}

// ---- job +-5 ---------------------------------------------------------------------------------

struct ConeMomentPage : PhaseAtoms {
  // The two grids share row numbers: row i of both is model atom offset + i, with slots 1 to 5 in
  // Atoms and 6 to 10 in Moments. Both must therefore always have the same number of rows.
  static constexpr int32_t Dialog = 183, Atoms = 1360, Moments = 1440;

  float code_of(int32_t grid, int32_t col, int32_t row) const {
    if (row < 1 || row > nat) return 0.0f;
    // Turns the even column of a box into its slot. Atoms starts with two name columns, so its
    // column 4 is slot 1; Moments starts with a value, so its column 2 is slot 6 and column 10
    // slot 10.
    const int32_t slot = grid == Atoms ? (col - 2) / 2 : 5 + col / 2;
    return slot >= 1 && slot <= 10 ? xc(offset + row, slot) : 0.0f;
  }

  void fill() {
    count_field(Count, nat);
    if (nat == 0) {
      dlg::enable_all({Atoms, Moments}, false);
      return;
    }
    res::grid_rows(Atoms, nat);
    res::grid_rows(Moments, nat);
    for (int32_t i = 1; i <= nat; ++i) {
      const int32_t a = offset + i;
      res::grid_row_label(Atoms, i, refpage::atom_row_label(i));
      res::grid_row_label(Moments, i, refpage::atom_row_label(i));
      put_text(Atoms, 1, i, kv::atom(a).Atom_Label.view());
      put_text(Atoms, 2, i, kv::atom(a).Typ.view());
      for (int32_t s = 1; s <= 5; ++s) refpage::put_pair(Atoms, 2 * s + 1, i, xv(a, s), xc(a, s), Fmt);
      // Slot 6 goes to column 1 and slot 10 to column 9, each with its box in the next column.
      for (int32_t s = 6; s <= 10; ++s) refpage::put_pair(Moments, 2 * (s - 5) - 1, i, xv(a, s), xc(a, s), Fmt);
    }
  }

  void count_changed() {
    const int32_t n = res::get_integer(Count);
    // While the count does not read, the grids stay as they are. The model's atom count is not
    // touched here; store sets it.
    if (res::last_error() != res::no_error) return;
    if (n <= 0) {
      dlg::enable_all({Atoms, Moments}, false);
      return;
    }
    for (int32_t g : {Atoms, Moments}) {
      dlg::enable(g, true);
      res::grid_rows(g, n);
      label_atom_rows(g, n);
    }
  }

  // Every readable cell of every row goes to the model; false when a cell did not read.
  bool store() {
    const int32_t n = res::get_integer(Count);
    // The phase must have room for n atoms before atom_entry is asked for them, so a refused count
    // ends here with no cell read.
    if (res::last_error() != res::no_error || !set_phase_atom_count(phase, n)) return false;
    mark_edited();
    bool ok = true;
    for (int32_t i = 1; i <= n; ++i) {
      // An atom needs its row in both grids; if either is too short, the loop ends and the page
      // reports undefined cells.
      if (i > res::grid_row_count(Atoms) || i > res::grid_row_count(Moments)) {
        ok = false;
        break;
      }
      const int32_t a = atom_entry(phase, i);
      kv::atom(a).Atom_Label = get_text(Atoms, 1, i);
      kv::atom(a).Typ = get_text(Atoms, 2, i);
      // A bad cell does not stop the loop: &= still makes every read, and the remaining atoms are
      // stored too.
      for (int32_t s = 1; s <= 5; ++s) ok &= refpage::get_pair(Atoms, 2 * s + 1, i, xv(a, s), xc(a, s), Fmt);
      for (int32_t s = 6; s <= 10; ++s)
        ok &= refpage::get_pair(Moments, 2 * (s - 5) - 1, i, xv(a, s), xc(a, s), Fmt);
    }
    if (!ok) refpage::error(Undefined);
    // When this is false, the cells that did read are already in the model and the edit is marked.
    return ok;
  }

  void run(int32_t p) {
    take_phase(p);
    // The fill and store hooks come from page_hooks; only the button and field handling is added
    // here.
    PageHooks h = page_hooks(*this);
    h.button = [this](int32_t b) {
      const int32_t rows = std::max(res::get_integer(Count), 0);
      if (b == Refine_Positions) {
        // Columns 3, 5 and 7 hold slots 1 to 3, column 9 slot 4 and column 11 slot 5.
        mark_cells(Atoms, {3, 5, 7}, rows, true);
      } else if (b == Refine_Biso) {
        mark_cells(Atoms, {9}, rows, true);
      } else if (b == Fix_All) {
        mark_cells(Atoms, {3, 5, 7, 9, 11}, rows, false);
        mark_cells(Moments, {1, 3, 5, 7, 9}, rows, false);
      }
    };
    h.field = [this](const kit::Message& m) {
      if (m.value1 == Count) count_changed();
      else if (inside(m, Atoms) || inside(m, Moments))
        refpage::click(m, m.value1, 2, Fmt, [&](int32_t c, int32_t r) { return code_of(m.value1, c, r); });
    };
    run_atom_page(Dialog, "Atoms Information: " + refpage::phase_word(p), "dialog_refphaatm4.htm", h);
  }
};

// ---- job +-1 ---------------------------------------------------------------------------------

struct BasisPage : PhaseAtoms {
  static constexpr int32_t Dialog = 178, Atoms = 1357, Moments = 1358, Others = 1272;
  static constexpr int32_t Other_Label = 1397, Moment_Label = 1406;
  bool basis = false;  // Isy -2: the coefficients fill the other grid

  // Slots of the other grid's value columns 1, 3, ..., 19.
  std::array<int32_t, 10> other_slots() const {
    // The last pair is out of sequence: columns 1 to 11 are slots 6 to 11, columns 13 to 17 are
    // slots 13 to 15, and column 19 is slot 12. Fill, click and store all take the order from
    // here, so it must be changed in this one place.
    if (basis) return {6, 7, 8, 9, 10, 11, 13, 14, 15, 12};
    // A 0 marks a value column without a slot; users of this list skip it.
    return {13, 14, 15, 0, 0, 0, 0, 0, 0, 0};
  }

  // Maps a value column to its slot, or to 0 if it has none. Atoms has four leading columns here,
  // so column 5 gives l = 3 and slot 1, and column 13 gives slot 5. In Moments column 1 is slot 6
  // and column 13 slot 12.
  int32_t slot_of(int32_t grid, int32_t value_col) const {
    const int32_t l = (value_col + 1) / 2;
    if (grid == Atoms) return value_col >= 5 && value_col <= 13 ? l - 2 : 0;
    if (grid == Moments) return l >= 1 && l <= 7 ? 5 + l : 0;
    return l >= 1 && l <= 10 ? other_slots()[static_cast<std::size_t>(l - 1)] : 0;
  }

  float code_of(int32_t grid, int32_t col, int32_t row) const {
    // The clicked column is the box; its value is one column to the left, so box 6 in Atoms stands
    // for value column 5 and slot 1.
    const int32_t s = slot_of(grid, col - 1);
    return row >= 1 && row <= nat && s > 0 ? xc(offset + row, s) : 0.0f;
  }

  void layout() {
    if (basis) {
      // With basis set, slots 6 to 12 are shown in Others, so Moments is switched off. Store
      // relies on this state to decide which grids to read.
      dlg::enable(Moments, false);
      res::put_text(Other_Label, "Basis Functions Coefficients");
      res::put_text(Moment_Label, " ");
      return;
    }
    if (kv::ph(phase).Jbt == -1) {
      // Only the titles of the first six pairs change; the columns keep their slots 6 to 11.
      static const char* const spherical[6] = {"Re[M]", "Re[Phi]", "Re[Thet]", "Im[M]", "Im[Phi]", "Im[The]"};
      for (int32_t l = 1; l <= 6; ++l) res::grid_column_title(Moments, 2 * l - 1, spherical[l - 1]);
    }
    static const char* const betas[3] = {"B11", "B22", "B33"};
    for (int32_t l = 1; l <= 3; ++l) res::grid_column_title(Others, 2 * l - 1, betas[l - 1]);
    // Three pairs fill columns 1 to 6. The rest have no slot, so they are closed to input, and the
    // odd ones, which carry the titles, are blanked.
    for (int32_t c = 7; c <= 20; ++c) {
      if (c % 2 == 1) res::grid_column_title(Others, c, " ");
      res::put_column_state(Others, c, kit::FieldState::ReadOnly);
    }
  }

  void fill() {
    count_field(Count, nat);
    // Done before the test for an empty phase, so the titles are right even when atoms are added
    // later in the dialog.
    layout();
    // The other grid keeps the resource's labels of its first rows until the count changes.
    for (int32_t r = 1; r <= std::min(4, res::grid_row_count(Others)); ++r)
      res::grid_row_label(Others, r, "Atom #" + std::to_string(r));
    if (nat == 0) {
      dlg::enable_all({Atoms, Moments, Others}, false);
      return;
    }
    for (int32_t g : {Atoms, Moments, Others}) res::grid_rows(g, nat);
    const std::array<int32_t, 10> os = other_slots();
    for (int32_t i = 1; i <= nat; ++i) {
      const int32_t a = offset + i;
      const kv::Atom_Record& r = kv::atom(a);
      put_atom_names(Atoms, i, a);
      res::put_cell_integer(Atoms, 3, i, r.Mag);
      res::put_cell_integer(Atoms, 4, i, r.Vek);
      // Mag and Vek take columns 3 and 4, which moves the five pairs to columns 5 to 13.
      for (int32_t s = 1; s <= 5; ++s) refpage::put_pair(Atoms, 2 * s + 3, i, xv(a, s), xc(a, s), Fmt);
      if (basis) {
        res::grid_row_label(Others, i, refpage::atom_row_label(i));
      } else {
        res::grid_row_label(Moments, i, refpage::atom_row_label(i));
        for (int32_t s = 6; s <= 12; ++s) refpage::put_pair(Moments, 2 * (s - 5) - 1, i, xv(a, s), xc(a, s), Fmt);
      }
      for (std::size_t l = 0; l < os.size(); ++l)
        if (os[l] > 0) refpage::put_pair(Others, 2 * static_cast<int32_t>(l) + 1, i, xv(a, os[l]), xc(a, os[l]), Fmt);
    }
  }

  void count_changed() {
    const int32_t n = res::get_integer(Count);
    if (res::last_error() != res::no_error) return;
    if (n <= 0) {
      dlg::enable_all({Atoms, Moments, Others}, false);
      return;
    }
    std::vector<int32_t> grids = {Atoms, Others};
    // With basis set, Moments must stay disabled. Enabling it here would make store read its
    // unfilled cells into slots 6 to 12, where the coefficients are kept.
    if (!basis) grids.push_back(Moments);
    for (int32_t g : grids) {
      dlg::enable(g, true);
      res::grid_rows(g, n);
      label_atom_rows(g, n);
    }
  }

  // Rows 1..n of one grid into the model, value columns 1, 3, ... with their slots; the first
  // row with an unreadable cell shows the box and ends this grid.
  void store_grid(int32_t grid, int32_t n, int32_t first_col, const std::vector<int32_t>& slots) {
    for (int32_t i = 1; i <= n; ++i) {
      // A row the grid does not have counts as unreadable and ends the grid like a bad cell.
      bool ok = i <= res::grid_row_count(grid);
      if (ok) {
        const int32_t a = atom_entry(phase, i);
        if (grid == Atoms) {
          kv::atom(a).Atom_Label = get_text(Atoms, 1, i);
          kv::atom(a).Typ = get_text(Atoms, 2, i);
          ok &= get_int(Atoms, 3, i, kv::atom(a).Mag);
          ok &= get_int(Atoms, 4, i, kv::atom(a).Vek);
        }
        for (std::size_t l = 0; l < slots.size(); ++l) {
          const int32_t s = slots[l];
          // Column first_col + 2l goes to the l-th slot, counted from 0: in Atoms, where first_col
          // is 5, l = 4 is column 13 and slot 5.
          if (s > 0) ok &= refpage::get_pair(grid, first_col + 2 * static_cast<int32_t>(l), i, xv(a, s), xc(a, s), Fmt);
        }
      }
      if (!ok) {
        refpage::error(Undefined);
        return;
      }
    }
  }

  // False only when the count is refused; the page closes after any other OK.
  bool store() {
    const int32_t n = res::get_integer(Count);
    // Sets the phase's atom count first, since store_grid looks up the model entry of each row up
    // to n.
    if (res::last_error() != res::no_error || !set_phase_atom_count(phase, n)) return false;
    mark_edited();
    store_grid(Atoms, n, 5, {1, 2, 3, 4, 5});
    // Each grid is stored on its own, so an unreadable cell in one does not keep the others from
    // being read. A disabled grid is skipped, and its slots keep the model's values.
    if (dlg::is_enabled(Moments)) store_grid(Moments, n, 1, {6, 7, 8, 9, 10, 11, 12});
    if (dlg::is_enabled(Others)) {
      const std::array<int32_t, 10> os = other_slots();
      // Without basis only the first three slots are passed, the ones with open columns.
      store_grid(Others, n, 1, std::vector<int32_t>(os.begin(), basis ? os.end() : os.begin() + 3));
    }
    return true;
  }

  void run(int32_t p) {
    take_phase(p);
    // Must be set before the dialog runs, because layout, slots and the choice of grids depend on
    // it. It is not read again while the page is open.
    basis = kv::ph(p).Isy == -2;
    PageHooks h = page_hooks(*this);
    h.button = [this](int32_t b) {
      const int32_t rows = std::max(res::get_integer(Count), 0);
      if (b == Refine_Positions) {
        mark_cells(Atoms, {5, 7, 9}, rows, true);
      } else if (b == Refine_Biso) {
        mark_cells(Atoms, {11}, rows, true);
      } else if (b == Fix_All) {
        mark_cells(Atoms, {5, 7, 9, 11, 13}, rows, false);
        // The last argument is the grid's last value column in use: 13 for the seven moment pairs,
        // and 19 or 5 for Others, depending on whether it shows ten pairs or three.
        if (dlg::is_enabled(Moments)) mark_rows(Moments, res::grid_row_count(Moments), false, 13);
        if (dlg::is_enabled(Others)) mark_rows(Others, res::grid_row_count(Others), false, basis ? 19 : 5);
      }
    };
    h.field = [this](const kit::Message& m) {
      // A message from the count field is taken whatever its second value; only the grids need the
      // stricter test.
      if (m.value1 == Count) count_changed();
      else if (inside(m, Atoms) || inside(m, Moments) || inside(m, Others))
        refpage::click(m, m.value1, 2, Fmt, [&](int32_t c, int32_t r) { return code_of(m.value1, c, r); });
    };
    run_atom_page(Dialog, "Atoms Information: " + refpage::phase_word(p), "dialog_refphaatm2.htm", h);
  }
};

}  // namespace

// The page lives just for this call, and the hooks that run sets up point into it.
void Dialog_RefPhaAtm4(int32_t phase) { ConeMomentPage().run(phase); }
void Dialog_RefPhaAtm2(int32_t phase) { BasisPage().run(phase); }

}  // namespace kedlo
