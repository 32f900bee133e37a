// The rigid-body atom page of the Refinement Information dialog (dialog 167, job +-4). The
// labels of the phase's atoms tell free atoms from rigid blocks: a block is a run of atoms
// numbered 1, 2, 3, ... in their labels, and its atom 1 carries the block's position and
// angles. The page shows the free atoms, one row per block and the internal coordinates of
// the blocks' atoms, and on OK rebuilds the phase's atoms from the grids: the free atoms, then
// each block's atoms labelled by the block's name and their number.
//
// A block holds the atoms the numbering walk gave it (a test of label prefixes would also
// catch atoms of other blocks, and a blank name every atom). A rebuilt atom keeps the fields
// the page does not show from the atom its row came from; a new row starts cleared. A row that
// does not read keeps the page open with nothing stored, since a rebuilt phase would lose it.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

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

constexpr int32_t Dialog = 167, Free_Count = 1411, Block_Count = 1409;
constexpr int32_t Free = 1361, Blocks = 1407, Internal = 1408, Z_Matrix = 1311;
constexpr int32_t Refine_Positions = 1269, Refine_Biso = 1509, Fix_All = 1343;
// The block row's values: X0, Y0, Z0, THETA, PHI, CHI in columns 3, 5, ..., 13.
constexpr std::array<int32_t, 6> Block_Slots = {12, 13, 14, 7, 8, 15};
// The internal-coordinate row's values in columns 2, 4, 6, 8, 10.
constexpr std::array<int32_t, 5> Internal_Slots = {9, 10, 11, 4, 5};

struct Block {
  std::string name;
  std::vector<int32_t> atoms;  // entries of the atom list, its atom 1 first
};

struct RigidPage : PhaseAtoms {
  // OK rebuilds the phase from the grids (free atoms first, blocks relabelled), which changes
  // the file of a phase read with another order or other labels; a page left as it was filled
  // keeps the phase as it is.
  bool touched = false;
  std::vector<int32_t> free_atoms;     // entries
  std::vector<Block> blocks;
  std::vector<int32_t> internal_rows;  // entry of each internal-coordinate row at opening

  // ---- the label walk ---------------------------------------------------------------------------

  void classify() {
    bool bad = false;
    for (int32_t i = 1; i <= nat; ++i) {
      const int32_t a = offset + i;
      const std::string label = Strip(kv::atom(a).Atom_Label.view());
      const int32_t n = rigid_label_number(label);
      if (n == 1) {
        blocks.push_back({label.substr(0, std::min(label.find('1'), std::size_t(3))), {a}});
      } else if (n >= 2 && !blocks.empty()) {
        blocks.back().atoms.push_back(a);
      } else {
        // No number, 0, a number before any block's atom 1, or a malformed number: free.
        bad |= n != 0;
        free_atoms.push_back(a);
      }
    }
    if (bad) refpage::error("Bad Format for Rigid Body");
    for (const Block& b : blocks) internal_rows.insert(internal_rows.end(), b.atoms.begin(), b.atoms.end());
  }

  // ---- filling -----------------------------------------------------------------------------------

  void fill_internal_row(int32_t r, int32_t a, bool values_only_bocc = false) {
    if (!values_only_bocc) {
      put_text(Internal, 1, r, kv::atom(a).Typ.view());
      for (int32_t k = 0; k < 3; ++k)
        refpage::put_pair(Internal, 2 + 2 * k, r, xv(a, Internal_Slots[k]), xc(a, Internal_Slots[k]), Fmt);
    }
    if (!z_matrix())
      for (int32_t k = 3; k < 5; ++k)
        refpage::put_pair(Internal, 2 + 2 * k, r, xv(a, Internal_Slots[k]), xc(a, Internal_Slots[k]), Fmt);
  }

  void fill() {
    res::put_integer(Free_Count, static_cast<int32_t>(free_atoms.size()));
    if (!free_atoms.empty()) {
      res::grid_rows(Free, static_cast<int32_t>(free_atoms.size()));
      for (std::size_t k = 0; k < free_atoms.size(); ++k) {
        const int32_t r = static_cast<int32_t>(k) + 1, a = free_atoms[k];
        res::grid_row_label(Free, r, refpage::atom_row_label(r));
        put_text(Free, 1, r, kv::atom(a).Atom_Label.view());
        put_text(Free, 2, r, kv::atom(a).Typ.view());
        for (int32_t s = 1; s <= 5; ++s) refpage::put_pair(Free, 2 * s + 1, r, xv(a, s), xc(a, s), Fmt);
      }
    } else {
      dlg::enable(Free, false);
    }
    if (blocks.empty()) {
      dlg::enable_all({Block_Count, Blocks, Z_Matrix, Internal}, false);
      return;
    }
    res::put_integer(Block_Count, static_cast<int32_t>(blocks.size()));
    res::grid_rows(Blocks, static_cast<int32_t>(blocks.size()));
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      const int32_t r = static_cast<int32_t>(b) + 1, a = blocks[b].atoms.front();
      res::grid_row_label(Blocks, r, "#" + std::to_string(r));
      put_text(Blocks, 1, r, blocks[b].name);
      res::put_cell_integer(Blocks, 2, r, static_cast<int32_t>(blocks[b].atoms.size()));
      for (std::size_t k = 0; k < Block_Slots.size(); ++k)
        refpage::put_pair(Blocks, 3 + 2 * static_cast<int32_t>(k), r, xv(a, Block_Slots[k]), xc(a, Block_Slots[k]), Fmt);
    }
    label_internal(block_counts());
    for (std::size_t r = 0; r < internal_rows.size(); ++r) fill_internal_row(static_cast<int32_t>(r) + 1, internal_rows[r]);
  }

  // ---- counts and layouts ------------------------------------------------------------------------

  bool z_matrix() const { return res::get_check(Z_Matrix); }

  // The atom counts of block rows 1..(field 1409); a cell that does not read counts 0.
  std::vector<int32_t> block_counts() const {
    const int32_t nb = std::min(std::max(res::get_integer(Block_Count), 0), res::grid_row_count(Blocks));
    std::vector<int32_t> c(static_cast<std::size_t>(nb), 0);
    for (int32_t r = 1; r <= nb; ++r) {
      int32_t n = 0;
      if (get_int(Blocks, 2, r, n)) c[static_cast<std::size_t>(r - 1)] = std::max(n, 0);
    }
    return c;
  }

  // The internal-coordinate grid with one row per atom of the blocks, labelled by block.
  bool label_internal(const std::vector<int32_t>& counts) {
    int32_t sum = 0;
    for (int32_t n : counts) sum += n;
    if (sum == 0) {
      dlg::enable(Internal, false);
      return false;
    }
    dlg::enable(Internal, true);
    res::grid_rows(Internal, sum);
    int32_t r = 0;
    for (std::size_t b = 0; b < counts.size(); ++b)
      for (int32_t j = 0; j < counts[b]; ++j) res::grid_row_label(Internal, ++r, "#" + std::to_string(b + 1));
    return true;
  }

  // Z-matrix layout: 10 columns, "Distance", "Angle", "Torsion" and three connectivity
  // numbers; else 11 columns ending with "B" and "Occ" and their boxes. Back in the second,
  // "B" and "Occ" show the model's values of the rows that came from an atom.
  void layout(bool z) {
    const int32_t want = z ? 10 : 11;
    if (res::grid_column_count(Internal) != want) res::grid_columns(Internal, want);
    static const char* const z_titles[3] = {"Distance", "Angle", "Torsion"};
    static const char* const titles[3] = {"R", "Theta", "Phi"};
    for (int32_t k = 0; k < 3; ++k) res::grid_column_title(Internal, 2 + 2 * k, z ? z_titles[k] : titles[k]);
    if (z) {
      for (int32_t c = 8; c <= 10; ++c) {
        res::grid_column_kind(Internal, c, kit::ControlKind::Integer);
        res::grid_column_title(Internal, c, "N" + std::to_string(c - 7));
      }
      return;
    }
    for (int32_t c = 8; c <= 11; ++c) {
      res::grid_column_kind(Internal, c, c % 2 == 0 ? kit::ControlKind::Real : kit::ControlKind::Check);
      res::grid_column_title(Internal, c, c == 8 ? "B" : c == 10 ? "Occ" : "");
      if (c % 2 == 0) res::grid_column_format(Internal, c, "f10.5");
    }
    const int32_t rows = std::min(res::grid_row_count(Internal), static_cast<int32_t>(internal_rows.size()));
    for (int32_t r = 1; r <= rows; ++r) fill_internal_row(r, internal_rows[static_cast<std::size_t>(r - 1)], true);
  }

  void free_count_changed() {
    const int32_t n = res::get_integer(Free_Count);
    if (res::last_error() != res::no_error) return;
    if (n <= 0) {
      dlg::enable(Free, false);
      return;
    }
    dlg::enable(Free, true);
    res::grid_rows(Free, n);
    for (int32_t r = 1; r <= n; ++r) res::grid_row_label(Free, r, "Atom #" + std::to_string(r));
  }

  void block_count_changed() {
    const int32_t n = res::get_integer(Block_Count);
    if (res::last_error() != res::no_error) return;
    if (n <= 0) {
      dlg::enable_all({Blocks, Internal}, false);
      return;
    }
    dlg::enable(Blocks, true);
    res::grid_rows(Blocks, n);
    for (int32_t r = 1; r <= n; ++r) res::grid_row_label(Blocks, r, "#" + std::to_string(r));
    label_internal(block_counts());
  }

  void box_changed() {
    if (label_internal(block_counts())) layout(z_matrix());
  }

  // ---- buttons and clicks ------------------------------------------------------------------------

  int32_t free_rows() const { return std::min(std::max(res::get_integer(Free_Count), 0), res::grid_row_count(Free)); }
  int32_t block_rows() const { return std::min(std::max(res::get_integer(Block_Count), 0), res::grid_row_count(Blocks)); }

  void mark_all(bool refine, bool positions, bool biso) {
    const int32_t ni = res::grid_row_count(Internal);
    if (positions) {
      mark_cells(Free, refine ? std::initializer_list<int32_t>{3, 5, 7} : std::initializer_list<int32_t>{3, 5, 7, 9, 11},
                 free_rows(), refine);
      mark_cells(Blocks, {3, 5, 7, 9, 11, 13}, block_rows(), refine);
      mark_cells(Internal, {2, 4, 6}, ni, refine);
      if (!refine && !z_matrix()) mark_cells(Internal, {8, 10}, ni, refine);
    }
    if (biso) {
      mark_cells(Free, {9}, free_rows(), true);
      if (!z_matrix()) mark_cells(Internal, {8}, ni, true);
    }
  }

  float code_of(int32_t grid, int32_t col, int32_t row) const {
    auto at = [](const std::vector<int32_t>& v, int32_t r) { return r >= 1 && r <= int32_t(v.size()) ? v[std::size_t(r - 1)] : 0; };
    int32_t a = 0, slot = 0;
    if (grid == Free) {
      a = at(free_atoms, row);
      slot = col / 2 - 1;
    } else if (grid == Blocks) {
      a = row >= 1 && row <= int32_t(blocks.size()) ? blocks[std::size_t(row - 1)].atoms.front() : 0;
      slot = col / 2 - 2 >= 0 && col / 2 - 2 < 6 ? Block_Slots[std::size_t(col / 2 - 2)] : 0;
    } else {
      a = at(internal_rows, row);
      const int32_t k = (col - 3) / 2;
      slot = k >= 0 && k < 5 && !(k >= 3 && z_matrix()) ? Internal_Slots[std::size_t(k)] : 0;
    }
    return a > 0 && slot > 0 ? xc(a, slot) : 0.0f;
  }

  void field_changed(const kit::Message& m) {
    const int32_t g = m.value1;
    const bool one_cell = m.value2 == g && m.col_left == m.col_entered && m.row_left == m.row_entered;
    auto codes = [&](int32_t c, int32_t r) { return code_of(g, c, r); };
    if (g == Internal) {
      // The boxes of this grid stand in the odd columns after each value.
      if (one_cell && m.col_entered >= 3 && m.col_entered % 2 == 1 && !(z_matrix() && m.col_entered > 7))
        refpage::click(m, g, 1, Fmt, codes);
      return;
    }
    if (one_cell && m.col_entered > 3) refpage::click(m, g, 2, Fmt, codes);
    if (g == Blocks && m.col_left == 2) label_internal(block_counts());
  }

  // ---- storing -------------------------------------------------------------------------------

  // The rebuilt atoms: the free rows, then each block's atoms. False when a count is refused.
  bool store() {
    if (!touched) return true;
    const int32_t nf = std::max(res::get_integer(Free_Count), 0);
    const std::vector<int32_t> counts = block_counts();
    int32_t total = nf;
    for (int32_t n : counts) total += n;
    if (!atom_list_fits(phase, total)) {
      refpage::error(Atom_Limit_Message);
      return false;
    }
    auto source = [](const std::vector<int32_t>& v, int32_t r) {
      return r >= 1 && r <= int32_t(v.size()) ? take_atom(v[std::size_t(r - 1)]) : AtomEntryCopy{};
    };
    std::vector<AtomEntryCopy> list;
    bool failed = false;
    for (int32_t r = 1; r <= nf; ++r) {
      AtomEntryCopy a = source(free_atoms, r);
      bool ok = r <= res::grid_row_count(Free);
      if (ok) {
        a.record.Atom_Label = get_text(Free, 1, r);
        a.record.Typ = get_text(Free, 2, r);
        for (int32_t s = 1; s <= 5; ++s)
          ok &= refpage::get_pair(Free, 2 * s + 1, r, a.values[std::size_t(s - 1)], a.codes[std::size_t(s - 1)], Fmt);
      }
      if (!ok) {
        refpage::error("Some Cells are undefined in free atoms area");
        failed = true;
        break;
      }
      list.push_back(a);
    }
    const bool z = z_matrix();
    int32_t first_row = 1;
    for (std::size_t b = 0; b < counts.size(); ++b) {
      const int32_t r = static_cast<int32_t>(b) + 1;
      std::string name = get_text(Blocks, 1, r).substr(0, 3);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      for (int32_t j = 1; j <= counts[b]; ++j) {
        const int32_t row = first_row + j - 1;
        AtomEntryCopy a = source(internal_rows, row);
        bool ok = row <= res::grid_row_count(Internal);
        if (ok) {
          a.record.Atom_Label = (name + std::to_string(j)).substr(0, 6);
          a.record.Typ = get_text(Internal, 1, row);
          for (int32_t k = 0; k < (z ? 3 : 5); ++k) {
            const std::size_t s = std::size_t(Internal_Slots[std::size_t(k)] - 1);
            ok &= refpage::get_value(Internal, 2 + 2 * k, row, a.values[s], Fmt);
            Get_Grid_Code(Internal, 3 + 2 * k, row, a.codes[s]);
          }
          for (std::size_t k = 0; k < Block_Slots.size(); ++k) {
            const std::size_t s = std::size_t(Block_Slots[k] - 1);
            ok &= refpage::get_pair(Blocks, 3 + 2 * static_cast<int32_t>(k), r, a.values[s], a.codes[s], Fmt);
          }
        }
        if (!ok) {
          refpage::error("Some Cells are undefined in ridig blocks area");
          failed = true;
          break;
        }
        list.push_back(a);
      }
      first_row += counts[b];
    }
    // The phase is rebuilt from the grids, so an atom whose row does not read would be lost:
    // nothing is stored and the page stays open for the user to mend the row or cancel.
    if (failed) return false;
    if (!set_phase_atom_count(phase, static_cast<int32_t>(list.size()))) return false;
    for (std::size_t i = 0; i < list.size(); ++i) store_atom_entry(atom_entry(phase, static_cast<int32_t>(i) + 1), list[i]);
    mark_edited();
    return true;
  }

  void run(int32_t p) {
    take_phase(p);
    PageHooks h;
    h.fill = [this] {
      count_field(Free_Count, 0);
      count_field(Block_Count, 0);
      if (nat == 0) {
        dlg::enable_all({Free, Blocks, Internal, Z_Matrix}, false);
        return;
      }
      classify();
      fill();
    };
    h.store = [this] { return store(); };
    h.button = [this](int32_t b) {
      if (b == Refine_Positions || b == Refine_Biso || b == Fix_All) touched = true;
      if (b == Refine_Positions) mark_all(true, true, false);
      else if (b == Refine_Biso) mark_all(true, false, true);
      else if (b == Fix_All) mark_all(false, true, false);
    };
    h.field = [this](const kit::Message& m) {
      const int32_t f = m.value1;
      for (int32_t id : {m.value1, m.value2})
        if (id == Free_Count || id == Block_Count || id == Z_Matrix || id == Free || id == Blocks || id == Internal)
          touched = true;
      if (f == Free_Count) free_count_changed();
      else if (f == Block_Count) block_count_changed();
      else if (f == Z_Matrix && m.value2 == Z_Matrix) box_changed();
      else if (f == Free || f == Blocks || f == Internal) field_changed(m);
    };
    run_atom_page(Dialog, "Atoms Information: " + refpage::phase_word(p), "dialog_refphaatm3.htm", h);
  }
};

}  // namespace

void Dialog_RefPhaAtm3(int32_t phase) { RigidPage().run(phase); }

}  // namespace kedlo
