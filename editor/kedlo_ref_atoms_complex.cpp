// The magnetic atom pages with real and imaginary moment components: job +-10 (dialog 185,
// with anisotropic and form-factor terms and the bond-valence species) and job +-15 (dialog
// 189, with each atom's dependent parameter sets). The moment, thermal and dependent-set
// grids list the atoms whose kind (or set count) asks for a row; when a kind or a count
// changes they are rebuilt atom by atom, so every value stays with its atom.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/kedlo_codes.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_ref_atom_list.h"
#include "editor/kedlo_ref_atoms_rows.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "runtime/format.h"

namespace kedlo {

namespace res = kit::res;
using namespace atompage;

namespace {

constexpr int32_t Count = 1356;
constexpr int32_t Refine_Positions = 1269, Refine_Biso = 1509, Refine_Baniso = 1510, Fix_All = 1343;
constexpr const char* Undefined = "Some Cells are undefined";
constexpr int32_t Kind_Col = 15, Last_Col = 16;

struct ComplexPage : PhaseAtoms {
  bool job15 = false;
  int32_t dialog = 0, atoms = 0, moments = 0, thermal = 0, sets = 0;
  std::vector<RowKey> moment_keys, thermal_keys, set_keys;  // part: 1 form factors (thermal), set h

  // The kind an atom row asks for: its option, or (no option chosen) the model's kind of an
  // atom the page opened with, which it keeps.
  int32_t model_kind(int32_t i) const { return i >= 1 && i <= nat ? kv::atom(offset + i).N_t : 0; }
  int32_t row_kind(int32_t i) const {
    const int32_t o = res::get_cell_option(atoms, Kind_Col, i);
    return o >= 1 ? o - 1 : model_kind(i);
  }
  static bool has_moment(int32_t nt) { return nt == 1 || nt == 3; }
  bool has_thermal(int32_t nt) const { return nt == 2 || nt == 3 || (!job15 && (nt == 4 || nt == 5)); }
  bool form_factors(int32_t nt) const { return !job15 && (nt == 4 || nt == 5); }

  int32_t count() const {
    const int32_t n = res::get_integer(Count);
    return res::last_error() == res::no_error ? std::max(n, 0) : 0;
  }
  int32_t rows_of_atoms() const { return std::min(count(), res::grid_row_count(atoms)); }

  // The keys of the grids from the kinds and set counts of rows 1..n.
  std::vector<RowKey> moment_rows(int32_t n) const {
    std::vector<RowKey> k;
    for (int32_t i = 1; i <= n; ++i)
      if (has_moment(row_kind(i))) k.push_back({i, 0});
    return k;
  }
  std::vector<RowKey> thermal_rows(int32_t n) const {
    std::vector<RowKey> k;
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t nt = row_kind(i);
      if (has_thermal(nt)) k.push_back({i, form_factors(nt) ? 1 : 0});
    }
    return k;
  }
  std::vector<RowKey> set_rows(int32_t n) const {
    std::vector<RowKey> k;
    for (int32_t i = 1; i <= n; ++i) {
      int32_t nki = 0;
      if (!get_int(atoms, Last_Col, i, nki)) continue;
      for (int32_t h = 1; h <= nki; ++h) k.push_back({i, h});
    }
    return k;
  }

  // ---- filling from the model --------------------------------------------------------------------

  void fill_moment(int32_t r, const RowKey& k) {
    if (k.atom > nat) return;
    const int32_t a = offset + k.atom;
    for (int32_t s = 6; s <= 12; ++s) refpage::put_pair(moments, 2 * (s - 5) - 1, r, xv(a, s), xc(a, s), Fmt);
  }
  void fill_thermal(int32_t r, const RowKey& k) {
    if (k.atom > nat) return;
    const int32_t a = offset + k.atom, lo = k.part == 1 ? 19 : 13, n = k.part == 1 ? 14 : 6;
    for (int32_t l = 1; l <= n; ++l) refpage::put_pair(thermal, 2 * l - 1, r, xv(a, lo + l - 1), xc(a, lo + l - 1), Fmt);
  }
  void fill_set(int32_t r, const RowKey& k) {
    if (k.atom > nat || k.part > kv::N_DEP_WAVES) return;
    const int32_t a = offset + k.atom, lo = 12 + 7 * k.part;
    for (int32_t l = 0; l <= 6; ++l) refpage::put_pair(sets, 2 * l + 1, r, xv(a, lo + l), xc(a, lo + l), Fmt);
    res::put_cell_integer(sets, 15, r, kv::atom(a).Dep(k.part));
    res::put_cell_integer(sets, 16, r, kv::atom(a).Dvek(k.part));
  }

  void moment_headers() {
    static const char* const cartesian[6] = {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
    static const char* const basis[6] = {"C1", "C2", "C3", "C4", "C5", "C6"};
    static const char* const spherical[6] = {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]"};
    const kv::Phase_Controls& f = kv::ph(phase);
    const char* const* h = f.Jbt > 0 ? cartesian : (!job15 && f.Isy == -2) ? basis : spherical;
    for (int32_t l = 1; l <= 6; ++l) res::grid_column_title(moments, 2 * l - 1, h[l - 1]);
  }

  // The thermal grid's columns for the kinds listed: form factors only, betas only, or both.
  // At opening a mix keeps the resource's headings; a rebuild writes its own.
  void thermal_layout(const std::vector<RowKey>& keys, bool opening = false) {
    if (keys.empty()) return;
    const bool any_ff = std::any_of(keys.begin(), keys.end(), [](const RowKey& k) { return k.part == 1; });
    const bool all_ff = std::all_of(keys.begin(), keys.end(), [](const RowKey& k) { return k.part == 1; });
    layout_thermal(thermal, all_ff   ? ThermalLayout::Form_Factors
                            : !any_ff ? ThermalLayout::Betas
                            : opening ? ThermalLayout::Template
                                      : ThermalLayout::Mixed);
  }

  void rebuild(int32_t n) {
    rebuild_rows(moments, moment_keys, moment_rows(n), [&](int32_t r, const RowKey& k) { fill_moment(r, k); });
    const std::vector<RowKey> tk = thermal_rows(n);
    thermal_layout(tk);
    rebuild_rows(thermal, thermal_keys, tk, [&](int32_t r, const RowKey& k) { fill_thermal(r, k); });
    if (job15) rebuild_sets(n);
  }
  void rebuild_sets(int32_t n) {
    rebuild_rows(sets, set_keys, set_rows(n), [&](int32_t r, const RowKey& k) { fill_set(r, k); });
  }

  void fill() {
    moment_headers();
    count_field(Count, nat);
    if (nat == 0) {
      dlg::enable_all({atoms, moments, thermal}, false);
      if (job15) dlg::enable(sets, false);
      return;
    }
    res::grid_rows(atoms, nat);
    for (int32_t i = 1; i <= nat; ++i) {
      const int32_t a = offset + i;
      const kv::Atom_Record& r = kv::atom(a);
      put_atom_names(atoms, i, a);
      res::put_cell_integer(atoms, 3, i, r.Mag);
      res::put_cell_integer(atoms, 4, i, r.Vek);
      for (int32_t s = 1; s <= 5; ++s) refpage::put_pair(atoms, 2 * s + 3, i, xv(a, s), xc(a, s), Fmt);
      if (r.N_t >= 0 && r.N_t <= 5) res::put_cell_option(atoms, Kind_Col, i, r.N_t + 1);
      res::put_cell_integer(atoms, Last_Col, i, job15 ? r.Nki : r.Spc);
    }
    // Grids without rows stay as the resource has them.
    const std::vector<RowKey> mk = moment_rows(nat), tk = thermal_rows(nat);
    if (!mk.empty()) rebuild_rows(moments, moment_keys, mk, [&](int32_t r, const RowKey& k) { fill_moment(r, k); });
    if (!tk.empty()) {
      thermal_layout(tk, true);
      rebuild_rows(thermal, thermal_keys, tk, [&](int32_t r, const RowKey& k) { fill_thermal(r, k); });
    }
    if (job15) {
      const std::vector<RowKey> sk = set_rows(nat);
      if (!sk.empty()) rebuild_rows(sets, set_keys, sk, [&](int32_t r, const RowKey& k) { fill_set(r, k); });
    }
  }

  void count_changed() {
    const int32_t n = res::get_integer(Count);
    if (res::last_error() != res::no_error) return;
    if (n <= 0) {
      dlg::enable_all({atoms, moments, thermal}, false);
      if (job15) dlg::enable(sets, false);
      return;
    }
    dlg::enable(atoms, true);
    res::grid_rows(atoms, n);
    label_atom_rows(atoms, n);
    rebuild(n);
  }

  // ---- buttons ---------------------------------------------------------------------------------

  // The buttons walk the grids' rows in step with the atoms as the model has them, so the
  // first rows as many as the model's atoms of the kind.
  int32_t model_rows(bool moment) const {
    int32_t k = 0;
    for (int32_t i = 1; i <= nat; ++i) k += moment ? has_moment(model_kind(i)) : has_thermal(model_kind(i));
    return k;
  }

  void fix_all() {
    mark_cells(atoms, {5, 7, 9, 11, 13}, rows_of_atoms(), false);
    mark_rows(moments, model_rows(true), false, 13);
    mark_rows(thermal, model_rows(false), false, job15 ? 11 : 27);
    if (job15) mark_rows(sets, res::grid_row_count(sets), false, 13);
  }

  float code_of(int32_t grid, int32_t col, int32_t row) const {
    auto key = [&](const std::vector<RowKey>& keys) {
      return row >= 1 && row <= static_cast<int32_t>(keys.size()) ? keys[static_cast<std::size_t>(row - 1)] : RowKey{};
    };
    const int32_t l = col / 2;  // the term of the box
    RowKey k;
    int32_t slot = 0;
    if (grid == atoms) {
      k = {row, 0};
      slot = l - 2;
    } else if (grid == moments) {
      k = key(moment_keys);
      slot = 5 + l;
    } else if (grid == thermal) {
      k = key(thermal_keys);
      slot = (k.part == 1 ? 18 : 12) + l;
    } else {
      k = key(set_keys);
      slot = k.part <= kv::N_DEP_WAVES ? 11 + 7 * k.part + l : 0;
    }
    return k.atom >= 1 && k.atom <= nat && slot >= 1 && slot <= kv::NAT_P ? xc(offset + k.atom, slot) : 0.0f;
  }

  // A field change that concerns a grid: a refine box clicked (the same cell), or the cell
  // left in the kind or set-count column of the atoms grid (the user may have changed it).
  void field_changed(const kit::Message& m) {
    const int32_t g = m.value1;
    const bool click = m.value2 == g && m.col_left == m.col_entered && m.row_left == m.row_entered;
    auto codes = [&](int32_t cc, int32_t r) { return code_of(g, cc, r); };
    if (g == atoms) {
      if (click && m.col_entered >= 6 && m.col_entered <= 14) refpage::click(m, g, 2, Fmt, codes);
      else if (m.col_left == Kind_Col) rebuild(rows_of_atoms());
      else if (m.col_left == Last_Col && job15) rebuild_sets(rows_of_atoms());
    } else if (click && (g != sets || m.col_entered < 15)) {
      refpage::click(m, g, 2, Fmt, codes);
    }
  }

  // ---- storing ------------------------------------------------------------------------------------

  // A set count above what an atom's slots hold (the sets take slots 19 onwards, seven each).
  bool sets_fit(int32_t n) {
    if (!job15) return true;
    for (int32_t i = 1; i <= std::min(n, res::grid_row_count(atoms)); ++i) {
      int32_t nki = 0;
      if (get_int(atoms, Last_Col, i, nki) && nki > kv::N_DEP_WAVES) {
        refpage::error("Ndvk of Atom #" + std::to_string(i) + " is " + std::to_string(nki) + ": an atom holds at most " +
                       std::to_string(kv::N_DEP_WAVES) + " dependent parameter sets");
        return false;
      }
    }
    return true;
  }

  // One grid's rows for the atoms listed, each row by its key; false (with the box) at the
  // first row with an unreadable cell.
  template <class Read>
  bool store_rows(int32_t grid, const std::vector<RowKey>& keys, int32_t n, Read&& read) {
    for (std::size_t r = 0; r < keys.size(); ++r) {
      if (keys[r].atom > n) continue;
      if (!read(static_cast<int32_t>(r) + 1, keys[r], atom_entry(phase, keys[r].atom))) {
        refpage::error(Undefined);
        return false;
      }
    }
    (void)grid;
    return true;
  }

  // False only when the count or a set count is refused; the page closes after any other OK.
  bool store() {
    const int32_t n = res::get_integer(Count);
    if (res::last_error() != res::no_error || !sets_fit(n) || !set_phase_atom_count(phase, n)) return false;
    mark_edited();
    const int32_t rows = std::min(n, res::grid_row_count(atoms));
    rebuild(rows);  // a kind or set count changed in the cell left for OK
    for (int32_t i = 1; i <= n; ++i) {
      bool ok = i <= rows;
      if (ok) {
        kv::Atom_Record& r = kv::atom(atom_entry(phase, i));
        const int32_t a = atom_entry(phase, i);
        r.Atom_Label = get_text(atoms, 1, i);
        r.Typ = get_text(atoms, 2, i);
        ok &= get_int(atoms, 3, i, r.Mag);
        ok &= get_int(atoms, 4, i, r.Vek);
        for (int32_t s = 1; s <= 5; ++s) ok &= refpage::get_pair(atoms, 2 * s + 3, i, xv(a, s), xc(a, s), Fmt);
        const int32_t o = res::get_cell_option(atoms, Kind_Col, i);
        if (o >= 1) r.N_t = o - 1;
        ok &= get_int(atoms, Last_Col, i, job15 ? r.Nki : r.Spc);
      }
      if (!ok) {
        refpage::error(Undefined);
        break;
      }
    }
    // The dependent grids' rows go to the atoms they were listed for, when the stored kind
    // still asks for them.
    auto kind = [&](int32_t i) { return kv::atom(atom_entry(phase, i)).N_t; };
    if (dlg::is_enabled(moments))
      store_rows(moments, moment_keys, n, [&](int32_t r, const RowKey& k, int32_t a) {
        if (!has_moment(kind(k.atom))) return true;
        bool ok = true;
        for (int32_t s = 6; s <= 12; ++s) ok &= refpage::get_pair(moments, 2 * (s - 5) - 1, r, xv(a, s), xc(a, s), Fmt);
        return ok;
      });
    if (dlg::is_enabled(thermal)) {
      const bool ok = store_rows(thermal, thermal_keys, n, [&](int32_t r, const RowKey& k, int32_t a) {
        const int32_t nt = kind(k.atom);
        if (!has_thermal(nt) || form_factors(nt) != (k.part == 1)) return true;
        const int32_t lo = k.part == 1 ? 19 : 13, terms = k.part == 1 ? 14 : 6;
        bool ok = true;
        for (int32_t l = 1; l <= terms; ++l)
          ok &= refpage::get_pair(thermal, 2 * l - 1, r, xv(a, lo + l - 1), xc(a, lo + l - 1), Fmt);
        return ok;
      });
      if (!ok && !job15) return true;
    }
    if (job15 && dlg::is_enabled(sets))
      store_rows(sets, set_keys, n, [&](int32_t r, const RowKey& k, int32_t a) {
        kv::Atom_Record& rec = kv::atom(a);
        if (k.part > std::min(rec.Nki, kv::N_DEP_WAVES)) return true;
        const int32_t lo = 12 + 7 * k.part;
        bool ok = true;
        for (int32_t l = 0; l <= 6; ++l) ok &= refpage::get_pair(sets, 2 * l + 1, r, xv(a, lo + l), xc(a, lo + l), Fmt);
        ok &= get_int(sets, 15, r, rec.Dep(k.part));
        ok &= get_int(sets, 16, r, rec.Dvek(k.part));
        return ok;
      });
    return true;
  }

  void run(int32_t p) {
    take_phase(p);
    PageHooks h = page_hooks(*this);
    h.button = [this](int32_t b) {
      if (b == Refine_Positions) mark_cells(atoms, {5, 7, 9}, rows_of_atoms(), true);
      else if (b == Refine_Biso) mark_cells(atoms, {11}, rows_of_atoms(), true);
      else if (b == Refine_Baniso) mark_rows(thermal, model_rows(false), true, 27);
      else if (b == Fix_All) fix_all();
    };
    h.field = [this](const kit::Message& m) {
      if (m.value1 == Count) count_changed();
      else if (m.value1 == atoms || m.value1 == moments || m.value1 == thermal || (job15 && m.value1 == sets))
        field_changed(m);
    };
    run_atom_page(dialog, "Atoms Information: " + refpage::phase_word(p),
                  job15 ? "dialog_refphaatm6.htm" : "dialog_refphaatm5.htm", h);
  }
};

}  // namespace

void Dialog_RefPhaAtm5(int32_t phase) {
  ComplexPage pg;
  pg.dialog = 185, pg.atoms = 1362, pg.moments = 1363, pg.thermal = 1364;
  pg.run(phase);
}

void Dialog_RefPhaAtm6(int32_t phase) {
  ComplexPage pg;
  pg.job15 = true;
  pg.dialog = 189, pg.atoms = 1365, pg.moments = 1366, pg.thermal = 1367, pg.sets = 1368;
  pg.run(phase);
}

}  // namespace kedlo
