// The symmetry-mode atom page of the Refinement Information dialog (dialog 115, job +-6): the
// phase's atoms with their anisotropic or form-factor terms, its polarisation vectors and its
// mode amplitudes with their refine boxes and output flags.
//
// What OK keeps sound: the vectors of all phases share one table sized by phase 1, so a count
// that would give a later phase more vectors than phase 1 is refused with the reader's own
// message (the file would not read back), and the table is resized without losing any phase's
// vectors; the amplitudes sit in the further slots 98.. of pattern 1, so a new count moves the
// phase's special-reflection slots after them.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_ref_atom_list.h"
#include "editor/kedlo_ref_atoms_rows.h"
#include "editor/kedlo_ref_page_tools.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "runtime/format.h"

namespace kedlo {

namespace res = kit::res;
using namespace atompage;

namespace {

constexpr int32_t Dialog = 115, Count = 1356, Atoms = 1028, Thermal = 1064, Vectors = 1065, Amplitudes = 1066;
constexpr int32_t Vector_Count = 1062, Amplitude_Count = 1061;
constexpr int32_t Refine_Positions = 1269, Refine_Biso = 1509, Refine_Baniso = 1510, Fix_All = 1343;
constexpr int32_t Refine_Amplitudes = 1060, Fix_Amplitudes = 1063;
// In the Atoms grid a value sits in an odd column from 3 to 11 and its refine box in the column
// after it, so the kind and species columns follow the last pair, 11 and 12.
constexpr int32_t Kind_Col = 13, Species_Col = 14;
constexpr const char* Amp_Fmt = "(f11.6)";
constexpr const char* Allocation_Message = " Allocation problem: The first phase must have the highest number of modes! ";

// Options of the kind column and the N_t each stands for.
int32_t option_of(int32_t nt) { return nt == 0 ? 1 : nt == 2 ? 2 : nt == 4 ? 3 : nt == -2 ? 4 : 0; }
// Inverse of option_of: N_t 4 is shown as option 3, and option 3 gives 4 again. An N_t outside the
// table has option 0, which would come back here as 0, so row_kind asks the model instead when a
// cell has no option.
int32_t kind_of_option(int32_t o) { return o == 2 ? 2 : o == 3 ? 4 : o == 4 ? -2 : 0; }

// Decides both whether the species column can be edited and whether its cells are read back; fill,
// count change and store all ask here, so the three agree.
bool species_editable(int32_t phase) {
  const kv::Phase_Controls& f = kv::ph(phase);
  return (f.Jdi == 3 || f.Jdi == 4) && f.Bvs_Flag.view() == "BVS";
}

// The six anisotropic terms are slots 13 to 18 of the atom, the fourteen form-factor terms slots
// 19 to 32. Term l has its value in column 2l-1 and its box in 2l: form-factor term 14 is column
// 27 and slot 32.
void fill_thermal_row(int32_t row, int32_t entry, bool form) {
  const int32_t lo = form ? 19 : 13, n = form ? 14 : 6;
  for (int32_t l = 1; l <= n; ++l)
    refpage::put_pair(Thermal, 2 * l - 1, row, xv(entry, lo + l - 1), xc(entry, lo + l - 1), Fmt);
}

// The "B" cell of an anisotropic atom shows 0 and is locked with its box.
void lock_biso(int32_t row, bool lock) {
  // Unlocking changes only the cell states, so the 0 written by an earlier lock stays in the cell
  // until the user types another value. store_atoms reads column 9 of locked rows too, so that 0
  // reaches slot 4 of the atom.
  const kit::FieldState st = lock ? kit::FieldState::ReadOnly : kit::FieldState::Enabled;
  if (lock) {
    Put_Grid_Code(Atoms, 9, row, 0.0f, "fixed", Fmt);
    res::put_cell_check(Atoms, 10, row, false);
  }
  res::put_cell_state(Atoms, 9, row, st);
  res::put_cell_state(Atoms, 10, row, st);
}

}  // namespace

// Loads the whole page from the model and returns how many atoms have N_t 2 (aniso) and N_t 4
// (form). Grid row i stands for model atom offset + i, so offset must be the number of atoms
// stored before this phase.
ModesCounts Fill_RefPhaAtmModes(int32_t phase, int32_t offset) {
  ModesCounts n;
  const int32_t nat = std::max(kv::ph(phase).Nat, 0);
  dlg::enable_all({Amplitudes, Vectors}, true);
  // The thermal grid stays off unless the atom loop finds at least one row for it.
  dlg::enable(Thermal, false);
  res::put_integer(Count, nat);
  if (nat == 0) {
    dlg::enable(Atoms, false);
  } else {
    res::grid_rows(Atoms, nat);
    const bool bvs = species_editable(phase);
    res::put_column_state(Atoms, Species_Col, bvs ? kit::FieldState::Enabled : kit::FieldState::ReadOnly);
    // Atom rows that need a thermal row, in ascending order. With atoms 2 and 5 anisotropic,
    // thermal row 1 belongs to atom 2 and row 2 to atom 5, which is the order keys_of produces as
    // well.
    std::vector<int32_t> rows;
    for (int32_t i = 1; i <= nat; ++i) {
      const int32_t a = offset + i;
      const kv::Atom_Record& r = kv::atom(a);
      put_atom_names(Atoms, i, a);
      for (int32_t s = 1; s <= 5; ++s) refpage::put_pair(Atoms, 2 * s + 1, i, xv(a, s), xc(a, s), Fmt);
      // An N_t without an option leaves the cell unset, and row_kind then keeps the model's value
      // on OK.
      if (option_of(r.N_t) > 0) res::put_cell_option(Atoms, Kind_Col, i, option_of(r.N_t));
      if (bvs) res::put_cell_integer(Atoms, Species_Col, i, r.Spc);
      if (r.N_t == 2) {
        ++n.aniso;
        // Has to follow the loop over the five pairs, which has just put the model's value into
        // column 9; locking first would let that loop overwrite the 0.
        lock_biso(i, true);
        rows.push_back(i);
      } else if (r.N_t == 4) {
        ++n.form;
        rows.push_back(i);
      }
    }
    if (!rows.empty()) {
      dlg::enable(Thermal, true);
      res::grid_rows(Thermal, static_cast<int32_t>(rows.size()));
      // A zero count of one kind means that all listed rows are of the other kind; the last choice
      // is for a mixture of both.
      layout_thermal(Thermal, n.form == 0   ? ThermalLayout::Betas
                              : n.aniso == 0 ? ThermalLayout::Short_Factors
                                             : ThermalLayout::Template);
      for (std::size_t k = 0; k < rows.size(); ++k) {
        const int32_t row = static_cast<int32_t>(k) + 1, i = rows[k];
        res::grid_row_label(Thermal, row, refpage::atom_row_label(i));
        fill_thermal_row(row, offset + i, kv::atom(offset + i).N_t == 4);
      }
    }
  }
  const kv::Model& m = kv::model();
  const int32_t nv = std::max(m.N_vector_modes(phase), 0);
  res::put_integer(Vector_Count, nv);
  // Vectors beyond the rows the grid has are not shown, though the count field still gives the
  // full number.
  for (int32_t r = 1; r <= std::min(nv, res::grid_row_count(Vectors)); ++r) {
    const kv::Symmetry_Mode_Vector& v = kv::mode_vector(r, phase);
    res::grid_row_label(Vectors, r, "Vector #" + fio::line("(i3)", r));
    res::put_cell_integer(Vectors, 1, r, v.Nm);
    put_text(Vectors, 2, r, v.Atm.view());
    put_text(Vectors, 3, r, v.Irrep.view());
    const float reals[4] = {v.Vx, v.Vy, v.Vz, v.Coeff};
    for (int32_t c = 0; c < 4; ++c) res::put_cell_real(Vectors, 4 + c, r, reals[c], "f11.6");
  }
  const int32_t na = std::max(kv::ph(phase).Furth, 0);
  res::put_integer(Amplitude_Count, na);
  for (int32_t k = 1; k <= std::min(na, res::grid_row_count(Amplitudes)); ++k) {
    res::grid_row_label(Amplitudes, k, "Mode #" + fio::line("(i3)", k));
    put_text(Amplitudes, 1, k, kv::ph(phase).Furth_Name(k).view());
    // The pair fills column 2 with the amplitude and column 3 with its box; the name is in column
    // 1 and the output flag in column 4.
    refpage::put_pair(Amplitudes, 2, k, kv::Mode_Amp(phase, k), kv::Mode_Mult(phase, k), Amp_Fmt);
    res::put_cell_integer(Amplitudes, 4, k, kv::ph(phase).Amplitude_Flags(k));
  }
  return n;
}

namespace {

// The page's working state. The dialog's cells hold the edits and the model changes only in store;
// between the two, thermal_keys records which atom and which set of terms each thermal row shows.
// Whatever redraws the thermal rows must keep it in step, because clicks and store find their
// slots through it.
struct ModesPage : PhaseAtoms {
  std::vector<RowKey> thermal_keys;  // part 1: form factors

  // An unreadable or negative count acts as 0. The error state belongs to the read just before it,
  // so no other res call may come between the two.
  int32_t count() const {
    const int32_t n = res::get_integer(Count);
    return res::last_error() == res::no_error ? std::max(n, 0) : 0;
  }
  int32_t atom_rows() const { return std::min(count(), res::grid_row_count(Atoms)); }
  // The kind a row asks for: its option's, or the model's of an atom without an option.
  int32_t row_kind(int32_t i) const {
    const int32_t o = res::get_cell_option(Atoms, Kind_Col, i);
    if (o >= 1) return kind_of_option(o);
    // A row past nat was added in the dialog and has no model atom yet, so without an option its
    // kind is 0.
    return i <= nat ? kv::atom(offset + i).N_t : 0;
  }
  // One key for each row with option 2 or 3, in row order; the other options have no thermal
  // terms. Options 1, 2, 3 in rows 1 to 3 give the keys {2, 0} and {3, 1}, hence two thermal rows.
  std::vector<RowKey> keys_of(int32_t n) const {
    std::vector<RowKey> k;
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t o = res::get_cell_option(Atoms, Kind_Col, i);
      if (o == 2 || o == 3) k.push_back({i, o == 3 ? 1 : 0});
    }
    return k;
  }

  void rebuild(int32_t n) {
    const std::vector<RowKey> keys = keys_of(n);
    // Equal keys mean the same rows with the same kinds, so the cells and anything typed in them
    // are left alone. The part is compared too: an atom going from option 2 to 3 keeps its row
    // number but still causes a rebuild.
    if (keys == thermal_keys) return;
    const bool any_ff = std::any_of(keys.begin(), keys.end(), [](const RowKey& k) { return k.part == 1; });
    const bool all_ff = std::all_of(keys.begin(), keys.end(), [](const RowKey& k) { return k.part == 1; });
    // all_of is true for an empty list, so without this test a page with no thermal atoms would be
    // laid out for form factors.
    if (!keys.empty())
      layout_thermal(Thermal, all_ff ? ThermalLayout::Form_Factors : any_ff ? ThermalLayout::Mixed : ThermalLayout::Betas);
    rebuild_rows(Thermal, thermal_keys, keys, [&](int32_t r, const RowKey& k) {
      // Only atoms already in the model have terms to show; a row added in the dialog has none to
      // load.
      if (k.atom <= nat) fill_thermal_row(r, offset + k.atom, k.part == 1);
    });
    // Anisotropic rows among form-factor rows have no terms after the sixth.
    const int32_t cols = res::grid_column_count(Thermal);
    for (std::size_t r = 0; r < keys.size() && cols > 14; ++r)
      for (int32_t c = 15; c <= cols; ++c)
        res::put_cell_state(Thermal, c, static_cast<int32_t>(r) + 1,
                            keys[r].part == 0 ? kit::FieldState::ReadOnly : kit::FieldState::Enabled);
  }

  // Goes through all rows, whichever cell was changed. Locking a locked row again gives the same
  // result, and rebuild returns at once when no kind has changed.
  void atoms_changed(int32_t n) {
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t o = res::get_cell_option(Atoms, Kind_Col, i);
      if (o == 1 || o == 4) lock_biso(i, false);
      else if (o == 2) lock_biso(i, true);
    }
    rebuild(n);
  }

  void count_changed() {
    const int32_t n = count();
    if (n == 0) {
      dlg::enable_all({Thermal, Atoms}, false);
      // Forgetting the keys makes a later nonzero count build its thermal rows from an empty list
      // instead of comparing equal to the old one and stopping early.
      thermal_keys.clear();
      return;
    }
    dlg::enable(Atoms, true);
    // The rows must exist before rebuild, which reads the kind cell of each row up to n.
    res::grid_rows(Atoms, n);
    label_atom_rows(Atoms, n);
    res::put_column_state(Atoms, Species_Col, species_editable(phase) ? kit::FieldState::Enabled : kit::FieldState::ReadOnly);
    rebuild(n);
  }

  // Gives the model's present code for a clicked box, found from its even column. In Atoms, column
  // 4 is slot 1 and column 12 slot 5; in Thermal, column 2 is slot 13, or 19 in a form-factor row.
  // The result is 0 for an atom the model does not have yet or a slot out of range.
  float code_of(int32_t grid, int32_t col, int32_t row) const {
    RowKey k{row, 0};
    int32_t slot = col / 2 - 1;
    if (grid == Thermal) {
      if (row < 1 || row > static_cast<int32_t>(thermal_keys.size())) return 0.0f;
      k = thermal_keys[static_cast<std::size_t>(row - 1)];
      slot = (k.part == 1 ? 18 : 12) + col / 2;
    }
    return k.atom >= 1 && k.atom <= nat && slot >= 1 && slot <= kv::NAT_P ? xc(offset + k.atom, slot) : 0.0f;
  }

  // Amplitude rows of the model's count: the box alone sets the state word.
  void amplitude_boxes() {
    const int32_t na = std::min(std::max(kv::ph(phase).Furth, 0), res::grid_row_count(Amplitudes));
    for (int32_t k = 1; k <= na; ++k) {
      const double v = res::get_cell_real(Amplitudes, 2, k);
      // A row whose amplitude does not read is skipped, so what the user typed stays there to be
      // corrected.
      if (res::last_error() != res::no_error) continue;
      Put_Grid_Code(Amplitudes, 2, k, static_cast<float>(v), res::get_cell_check(Amplitudes, 3, k) ? "refin" : "fixed", Amp_Fmt);
    }
  }

  void mark_amplitudes(bool refine) {
    // Takes the count from the dialog, unlike amplitude_boxes, so rows the user has added but not
    // yet stored are marked as well.
    const int32_t na = std::min(std::max(res::get_integer(Amplitude_Count), 0), res::grid_row_count(Amplitudes));
    for (int32_t k = 1; k <= na; ++k) {
      const double v = res::get_cell_real(Amplitudes, 2, k);
      if (res::last_error() != res::no_error) continue;
      Put_Grid_Code(Amplitudes, 2, k, static_cast<float>(v), refine ? "refin" : "fixed", Amp_Fmt);
    }
  }

  // ---- storing ---------------------------------------------------------------------------------

  // The vector table resized to phase 1's count with every phase's vectors kept.
  static void resize_vectors(int32_t rows) {
    kv::Model& m = kv::model();
    // The table is NPHT blocks of equal length, one block per phase. Growing from 3 to 5 rows
    // moves phase 2's first vector from index 3 to index 5, so a plain resize of the array would
    // give vectors to the wrong phase. Shrinking drops the rows past the new length.
    const std::size_t have = m.Mode_Vectors.size() / std::size_t(kv::NPHT);
    if (static_cast<std::size_t>(rows) == have) return;
    std::vector<kv::Symmetry_Mode_Vector> t(std::size_t(rows) * std::size_t(kv::NPHT));
    for (int32_t q = 1; q <= kv::NPHT; ++q)
      for (std::size_t r = 1; r <= std::min(have, std::size_t(rows)); ++r)
        t[(r - 1) + std::size_t(rows) * std::size_t(q - 1)] = m.Mode_Vectors[(r - 1) + have * std::size_t(q - 1)];
    m.Mode_Vectors = std::move(t);
  }

  // Whether the vector counts read back: no later phase with more vectors than phase 1.
  bool vector_counts_fit(int32_t nv) const {
    const kv::Model& m = kv::model();
    // Puts nv in place of the edited phase's count, so the test can run before the model is
    // changed. With 4 vectors in phase 1, setting phase 2 to 5 fails; so does lowering phase 1 to
    // 3 while phase 2 has 4.
    const int32_t first = phase == 1 ? nv : m.N_vector_modes(1);
    for (int32_t q = 2; q <= kv::runc().Nph; ++q)
      if ((q == phase ? nv : m.N_vector_modes(q)) > first) return false;
    return true;
  }

  bool get_flag(int32_t k, int32_t& flag) const {
    // A flag the user did not change keeps the model's value, also one the cell's range
    // does not offer (the reader's default -1 of a flag not listed).
    if (Strip(res::get_cell_text(Amplitudes, 4, k)) == std::to_string(flag)) return true;
    return get_int(Amplitudes, 4, k, flag);
  }

  // False when a count is refused (the page stays open); the page closes after any other OK.
  bool store() {
    const int32_t n = res::get_integer(Count);
    if (res::last_error() != res::no_error) return false;
    const int32_t nv = std::max(res::get_integer(Vector_Count), 0);
    const int32_t na = std::max(res::get_integer(Amplitude_Count), 0);
    // The atom and vector limits are tested before the special reflections are moved, so a count
    // refused by either never reaches that step.
    if (!atom_list_fits(phase, n)) {
      refpage::error(Atom_Limit_Message);
      return false;
    }
    if (!vector_counts_fit(nv)) {
      refpage::error(Allocation_Message);
      return false;
    }
    // Runs while Furth still holds the old amplitude count; the new one is passed in and goes to
    // Furth only further down.
    if (!move_special_reflections(phase, na)) {
      refpage::error("The special reflections of " + refpage::phase_word(phase) + " do not fit after " +
                     std::to_string(na) + " mode amplitudes");
      return false;
    }
    if (!set_phase_atom_count(phase, n)) return false;
    mark_edited();
    rebuild(std::min(n, res::grid_row_count(Atoms)));  // a kind changed in the cell left for OK
    // Depends on the rebuild just before it. With stale keys, an atom switched to another kind
    // would find no matching thermal row and its terms would not be stored.
    store_atoms(n);

    kv::Model& m = kv::model();
    m.N_vector_modes(phase) = nv;
    // The new count must be in the model first, because for phase 1 this call reads the value just
    // set. It must also come before the loop below, since resizing replaces the table and would
    // leave references into the old one dangling.
    resize_vectors(m.N_vector_modes(1));
    for (int32_t r = 1; r <= nv; ++r) {
      kv::Symmetry_Mode_Vector& v = kv::mode_vector(r, phase);
      bool ok = r <= res::grid_row_count(Vectors) && get_int(Vectors, 1, r, v.Nm);
      if (ok) {
        v.Atm = get_text(Vectors, 2, r);
        v.Irrep = get_text(Vectors, 3, r);
        float* reals[4] = {&v.Vx, &v.Vy, &v.Vz, &v.Coeff};
        // The &= does not short-circuit, so all four numbers are read even when an earlier one
        // fails.
        for (int32_t c = 0; c < 4; ++c) ok &= refpage::get_value(Vectors, 4 + c, r, *reals[c], Amp_Fmt);
      }
      if (!ok) {
        refpage::error("Some cells are undefined (III)");
        // Ends only the vector loop: rows already read stay stored, and the amplitudes are still
        // handled.
        break;
      }
    }

    kv::Phase_Controls& f = kv::ph(phase);
    f.Furth = na;
    for (int32_t k = 1; k <= na; ++k) {
      // An amplitude without a grid row cannot be read and counts as undefined.
      bool ok = k <= res::grid_row_count(Amplitudes);
      if (ok) {
        f.Furth_Name(k) = get_text(Amplitudes, 1, k);
        ok &= refpage::get_pair(Amplitudes, 2, k, kv::Mode_Amp(phase, k), kv::Mode_Mult(phase, k), Amp_Fmt);
        ok &= get_flag(k, f.Amplitude_Flags(k));
      }
      if (!ok) {
        refpage::error("Some cells are undefined (IV)");
        break;
      }
    }
    return true;
  }

  void store_atoms(int32_t n) {
    const bool bvs = species_editable(phase);
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t a = atom_entry(phase, i);
      kv::Atom_Record& r = kv::atom(a);
      bool ok = i <= res::grid_row_count(Atoms);
      if (ok) {
        r.Atom_Label = get_text(Atoms, 1, i);
        r.Typ = get_text(Atoms, 2, i);
        for (int32_t s = 1; s <= 5; ++s) ok &= refpage::get_pair(Atoms, 2 * s + 1, i, xv(a, s), xc(a, s), Fmt);
        if (bvs) ok &= get_int(Atoms, Species_Col, i, r.Spc);
        // Set before the thermal terms, because the kind decides which slots they go to.
        r.N_t = row_kind(i);
        const auto it = std::find_if(thermal_keys.begin(), thermal_keys.end(), [i](const RowKey& k) { return k.atom == i; });
        // The key's part must agree with the kind, otherwise the row holds the other set of terms
        // and is not read. For an atom of kind 2 with the second key, row 2 is read, columns 1 to
        // 11, into slots 13 to 18.
        if (it != thermal_keys.end() && (r.N_t == 2 || r.N_t == 4) && (it->part == 1) == (r.N_t == 4)) {
          const int32_t row = static_cast<int32_t>(it - thermal_keys.begin()) + 1;
          const int32_t lo = r.N_t == 4 ? 19 : 13, terms = r.N_t == 4 ? 14 : 6;
          for (int32_t l = 1; l <= terms; ++l)
            ok &= refpage::get_pair(Thermal, 2 * l - 1, row, xv(a, lo + l - 1), xc(a, lo + l - 1), Fmt);
        }
      }
      if (!ok) {
        refpage::error("Some cells are undefined (II)");
        // Later atoms keep what the model has for them; store itself goes on with the vectors.
        return;
      }
    }
  }

  void run(int32_t p) {
    // First, because the hooks below work with phase, offset and nat.
    take_phase(p);
    PageHooks h;
    h.fill = [this] {
      count_field(Count, nat);
      Fill_RefPhaAtmModes(phase, offset);
      // Needs the kind cells that the line above has filled. The thermal rows are drawn already,
      // so the keys are only recorded, and a rebuild without a changed kind has nothing to do.
      if (nat > 0) thermal_keys = keys_of(std::min(nat, res::grid_row_count(Atoms)));
    };
    h.store = [this] { return store(); };
    h.button = [this](int32_t b) {
      if (b == Refine_Positions) {
        mark_cells(Atoms, {3, 5, 7}, atom_rows(), true);
      } else if (b == Refine_Biso) {
        for (int32_t i = 1; i <= atom_rows(); ++i) {
          const int32_t o = res::get_cell_option(Atoms, Kind_Col, i);
          // Column 9 of an anisotropic row is locked at 0 and must not be given a refine code.
          if (o == 1 || o == 4) mark_cell(Atoms, 9, i, true);
        }
      } else if (b == Refine_Baniso) {
        mark_rows(Thermal, static_cast<int32_t>(thermal_keys.size()), true);
      } else if (b == Fix_All) {
        mark_cells(Atoms, {3, 5, 7, 9, 11}, atom_rows(), false);
        mark_rows(Thermal, static_cast<int32_t>(thermal_keys.size()), false);
      } else if (b == Refine_Amplitudes || b == Fix_Amplitudes) {
        mark_amplitudes(b == Refine_Amplitudes);
      }
    };
    // The count field or a grid left or changed in place; a refine box clicked. The vector
    // grid's changes call for nothing.
    h.field = [this](const kit::Message& m) {
      const int32_t g = m.value1;
      if (g == Count) {
        count_changed();
      } else if (g == Atoms || g == Thermal) {
        if (m.value2 == g) refpage::click(m, g, 2, Fmt, [&](int32_t c, int32_t r) { return code_of(g, c, r); });
        // Comes after the click is handled, so locks and thermal rows follow the grid's new
        // contents.
        if (g == Atoms) atoms_changed(atom_rows());
      } else if (g == Amplitudes) {
        amplitude_boxes();
      }
    };
    // The page has no help topic.
    run_atom_page(Dialog, "Atoms Information (Symmetry Modes): " + refpage::phase_word(p), "", h);
  }
};

}  // namespace

// The page object is a temporary that lives until run returns. The hooks capture its address, so
// they must not be kept beyond this call.
void Dialog_RefPhaAtmModes(int32_t phase) { ModesPage().run(phase); }

}  // namespace kedlo
