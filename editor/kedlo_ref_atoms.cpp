// "Atoms Information" (dialog 174), the atom page of nuclear phases: the atoms grid (label,
// type, position, isotropic displacement, occupancy, thermal kind, bond-valence species), the
// grid of anisotropic or form-factor terms of the atoms that have them, and the special
// form-factor blocks of the "SASH" atoms. The page stores only at its OK; a change of the atom
// count goes through the shared atom list, so the later phases' atoms move with it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_ref_atom_list.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "runtime/format.h"

namespace kedlo {

namespace res = kit::res;

namespace {

constexpr int32_t Dialog = 174;
constexpr int32_t Count = 1356, Atoms = 1353, Terms = 1354, Sash = 1355;
constexpr int32_t Refine_Positions = 1269, Refine_Biso = 1509, Refine_Baniso = 1510, Fix_All = refpage::Fix_All;
constexpr const char* Format = "(f10.5)";
constexpr const char* Matrix_Format = "(f8.4)";
constexpr int32_t Species_Col = 14, Option_Col = 13, B_Col = 9;
constexpr int32_t Max_Coefficients = 12;

// Thermal kinds by option of column 13: 1 isotropic, 2 anisotropic, 3 special form factor,
// 4 isotropic turned into anisotropic terms.
int32_t option_of(int32_t n_t) {
  switch (n_t) {
    case 0: return 1;
    case 2: return 2;
    case 4: return 3;
    case -2: return 4;
    default: return 0;
  }
}

int32_t n_t_of(int32_t option) {
  switch (option) {
    case 2: return 2;
    case 3: return 4;
    case 4: return -2;
    default: return 0;
  }
}

bool is_sash(std::string_view typ) { return Strip(typ) == "SASH"; }

// One row of the term grid: the atom row it belongs to and its kind (option 2 or 3).
struct TermRow {
  int32_t atom = 0, option = 0;
  bool operator==(const TermRow&) const = default;
};

struct Page {
  int32_t phase = 0, offset = 0;
  int32_t count_seen = 0;     // the count field as last handled
  bool bvs = false;           // the species column is edited
  std::vector<TermRow> terms;        // rows of grid 1354 at its last rebuild
  std::vector<int32_t> sash_atoms;    // atom rows owning the blocks of grid 1355
  std::vector<int32_t> opening_n_t;   // N_t of the phase's atoms when the page opened
  std::vector<int32_t> opening_record;  // their special form-factor record then, 0 for none
};

Page& page() {
  static Page p;
  return p;
}

int32_t entry_of(int32_t row) { return page().offset + row; }

// N_t of atom row i at opening; rows beyond the phase's atoms are new (0).
int32_t opening_n_t(int32_t row) {
  const Page& p = page();
  return row >= 1 && row <= static_cast<int32_t>(p.opening_n_t.size()) ? p.opening_n_t[static_cast<std::size_t>(row - 1)] : 0;
}
bool existing(int32_t row) { return row >= 1 && row <= static_cast<int32_t>(page().opening_n_t.size()); }

// The special form-factor record of an atom: the one its Spc named at opening, when it was a
// "SASH" atom of a form-factor kind.
kv::Harm_Set* record_of(int32_t row) {
  if (!existing(row)) return nullptr;
  const int32_t k = page().opening_record[static_cast<std::size_t>(row - 1)];
  return k >= 1 ? &kv::model().Harm_Sets.at(static_cast<std::size_t>(k - 1)) : nullptr;
}

int32_t rows_shown() { return std::clamp(res::get_integer(Count), 0, res::grid_row_count(Atoms)); }

// ---- the species column ---------------------------------------------------------------------------

// Editable when the phase asks for bond-valence sums; a "SASH" atom's Spc is its record number
// and stays read-only.
void species_state(int32_t row) {
  const bool on = page().bvs && !record_of(row);
  res::put_cell_state(Atoms, Species_Col, row, on ? kit::FieldState::Enabled : kit::FieldState::ReadOnly);
}

// ---- grid 1354 ---------------------------------------------------------------------------------------

void term_headers(int32_t n_aniso, int32_t n_form, bool rebuild) {
  static const char* const B[6] = {"B11", "B22", "B33", "B12", "B13", "B23"};
  static const char* const Mixed[6] = {"B11/F1", "B22/F2", "B33/F3", "B12/F4", "B13/F5", "B23/F6"};
  if (n_form == 0) {
    if (res::grid_column_count(Terms) != 14) res::grid_columns(Terms, 14);
    for (int32_t c = 13; c <= 14; ++c) {
      res::grid_column_title(Terms, c, " ");
      res::put_column_state(Terms, c, kit::FieldState::ReadOnly);
    }
    for (int32_t l = 1; l <= 6; ++l) res::grid_column_title(Terms, 2 * l - 1, B[l - 1]);
    return;
  }
  if (res::grid_column_count(Terms) != 28) {
    res::grid_columns(Terms, 28);
    for (int32_t c = 1; c <= 28; ++c)
      res::grid_column_kind(Terms, c, c % 2 ? kit::ControlKind::Real : kit::ControlKind::Check);
  }
  for (int32_t c = 13; c <= 14; ++c) res::put_column_state(Terms, c, kit::FieldState::Enabled);
  // The fill keeps the template's "F1" ... "F14"; a rebuild writes the number in two columns.
  for (int32_t l = 1; l <= 14; ++l) {
    std::string h;
    if (n_aniso > 0 && l <= 6) h = Mixed[l - 1];
    else if (rebuild) h = "F" + fio::line("(i2)", l);
    else h = "F" + std::to_string(l);
    res::grid_column_title(Terms, 2 * l - 1, h);
  }
}

// The row of atom row i: terms 1 to 6 from slots 13 to 18 (anisotropic) or 1 to 14 from slots
// 19 to 32 (form factor); the cells an anisotropic row does not use are read-only.
void fill_term_row(int32_t r, const TermRow& t) {
  res::grid_row_label(Terms, r, refpage::atom_row_label(t.atom));
  const int32_t ncol = res::grid_column_count(Terms);
  for (int32_t c = 1; c <= ncol; ++c) {
    res::put_cell_state(Terms, c, r, kit::FieldState::Enabled);
    if (c % 2) res::put_cell_text(Terms, c, r, "");
    else res::put_cell_check(Terms, c, r, false);
  }
  const bool aniso = t.option == 2;
  const int32_t n = aniso ? 6 : 14, first = aniso ? kv::AS_Beta11 : 19;
  const kv::Param_State& ps = kv::params();
  const bool from_model = existing(t.atom);
  for (int32_t l = 1; l <= n; ++l) {
    const int32_t s = first + l - 1;
    const float v = from_model ? ps.Atom_Values(entry_of(t.atom), s) : 0.0f;
    const float code = from_model ? ps.Atom_Codes(entry_of(t.atom), s) : 0.0f;
    refpage::put_pair(Terms, 2 * l - 1, r, v, code, Format);
  }
  if (aniso)
    for (int32_t c = 13; c <= ncol; ++c) res::put_cell_state(Terms, c, r, kit::FieldState::ReadOnly);
}

void rebuild_terms(const std::vector<TermRow>& rows, bool rebuild) {
  Page& p = page();
  p.terms = rows;
  res::put_state(Terms, kit::FieldState::Disabled);
  if (rows.empty()) {
    res::grid_rows(Terms, 0);
    return;
  }
  int32_t n_aniso = 0, n_form = 0;
  for (const TermRow& t : rows) (t.option == 2 ? n_aniso : n_form) += 1;
  res::put_state(Terms, kit::FieldState::Enabled);
  term_headers(n_aniso, n_form, rebuild);
  res::grid_rows(Terms, static_cast<int32_t>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) fill_term_row(static_cast<int32_t>(r) + 1, rows[r]);
}

// ---- grid 1355 ---------------------------------------------------------------------------------------

// Block k of the grid from a record (or a unit matrix without coefficients for an atom that
// has none yet).
void fill_block(int32_t k, int32_t atom_row) {
  const int32_t r0 = 3 * (k - 1);
  kv::Harm_Set fresh;
  fresh.Kind = "ylmp";
  for (int32_t i = 1; i <= 3; ++i) fresh.Matrix(i, i) = 1.0f;
  const kv::Harm_Set* h = record_of(atom_row);
  if (!h) h = &fresh;
  const bool klj = Strip(h->Kind.view()).substr(0, 3) == "klj";
  const int32_t n = std::clamp(h->N, 0, Max_Coefficients);
  for (int32_t r = 1; r <= 3; ++r) {
    const int32_t row = r0 + r;
    res::grid_row_label(Sash, row, r == 1 ? refpage::atom_row_label(atom_row) : "");
    for (int32_t c = 1; c <= 19; ++c) res::put_cell_state(Sash, c, row, kit::FieldState::Enabled);
    res::put_cell_option(Sash, 1, row, klj ? 2 : 1);
    res::put_cell_state(Sash, 2, row, kit::FieldState::ReadOnly);
    if (r > 1) {
      res::put_cell_state(Sash, 1, row, kit::FieldState::ReadOnly);
      res::put_cell_state(Sash, 6, row, kit::FieldState::ReadOnly);
    }
    for (int32_t j = 1; j <= 3; ++j) res::put_cell_real(Sash, 2 + j, row, h->Matrix(r, j), kit_format(Matrix_Format));
    if (r == 1) res::put_cell_integer(Sash, 6, row, h->N);
    else res::put_cell_text(Sash, 6, row, "");
    const bool indices = !(klj && r == 3);
    static const char* const Ylmp[3] = {"l", "m", "m"};
    static const char* const Klj[3] = {"l", "j", ""};
    res::put_cell_text(Sash, 7, row, klj ? Klj[r - 1] : Ylmp[r - 1]);
    res::put_cell_state(Sash, 7, row, kit::FieldState::ReadOnly);
    for (int32_t c = 1; c <= Max_Coefficients; ++c) {
      if (indices && c <= n) {
        res::put_cell_integer(Sash, 7 + c, row, h->Terms(r, c));
      } else {
        res::put_cell_text(Sash, 7 + c, row, "");
        res::put_cell_state(Sash, 7 + c, row, kit::FieldState::ReadOnly);
      }
    }
  }
}

// A block's type or number of coefficients changed: the index cells that take a value follow
// (the first N of each row, none in the third row of a "klj" block), the rows repeat the type.
void block_changed(int32_t row) {
  if (row < 1 || row > res::grid_row_count(Sash)) return;
  const int32_t r0 = 3 * ((row - 1) / 3);
  const int32_t option = res::get_cell_option(Sash, 1, r0 + 1);
  int32_t n = res::get_cell_integer(Sash, 6, r0 + 1);
  if (res::last_error() != res::no_error) return;
  n = std::clamp(n, 0, Max_Coefficients);
  static const char* const Ylmp[3] = {"l", "m", "m"};
  static const char* const Klj[3] = {"l", "j", ""};
  for (int32_t r = 1; r <= 3; ++r) {
    res::put_cell_option(Sash, 1, r0 + r, option);
    res::put_cell_text(Sash, 7, r0 + r, option == 2 ? Klj[r - 1] : Ylmp[r - 1]);
    const bool indices = !(option == 2 && r == 3);
    for (int32_t c = 1; c <= Max_Coefficients; ++c)
      res::put_cell_state(Sash, 7 + c, r0 + r,
                          indices && c <= n ? kit::FieldState::Enabled : kit::FieldState::ReadOnly);
  }
}

void rebuild_sash(const std::vector<int32_t>& atoms) {
  Page& p = page();
  p.sash_atoms = atoms;
  res::put_state(Sash, kit::FieldState::Disabled);
  res::grid_rows(Sash, 3 * static_cast<int32_t>(atoms.size()));
  if (atoms.empty()) return;
  res::put_state(Sash, kit::FieldState::Enabled);
  for (std::size_t k = 0; k < atoms.size(); ++k) fill_block(static_cast<int32_t>(k) + 1, atoms[k]);
}

// ---- the atoms grid ------------------------------------------------------------------------------------

// The B cell and its box by the row's option: read-only with 0 and an unticked box for an
// anisotropic atom, editable for the isotropic kinds.
void b_state(int32_t row, int32_t option) {
  if (option == 2) {
    Put_Grid_Code(Atoms, B_Col, row, 0.0f, "fixed", Format);
    res::put_cell_state(Atoms, B_Col, row, kit::FieldState::ReadOnly);
    res::put_cell_state(Atoms, B_Col + 1, row, kit::FieldState::ReadOnly);
  } else if (option == 1 || option == 4) {
    res::put_cell_state(Atoms, B_Col, row, kit::FieldState::Enabled);
    res::put_cell_state(Atoms, B_Col + 1, row, kit::FieldState::Enabled);
  }
}

// The term rows and the blocks the atoms grid asks for: options 2 and 3 in atom order, and
// the option-3 rows typed "SASH".
void listed_rows(int32_t n, std::vector<TermRow>& terms, std::vector<int32_t>& sash) {
  terms.clear();
  sash.clear();
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t o = res::get_cell_option(Atoms, Option_Col, i);
    if (o == 2 || o == 3) terms.push_back({i, o});
    if (o == 3 && is_sash(res::get_cell_text(Atoms, 2, i))) sash.push_back(i);
  }
}

// After a change in the atoms grid or of the count: B cells by option, and the term grid and
// the blocks rebuilt from the model when the atoms they list have changed (a row never shows
// another atom's values).
void atoms_changed(int32_t n) {
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t o = res::get_cell_option(Atoms, Option_Col, i);
    if (o == 2 && res::get_cell_state(Atoms, B_Col, i) != kit::FieldState::ReadOnly) b_state(i, 2);
    else if (o != 2) b_state(i, o);
  }
  std::vector<TermRow> terms;
  std::vector<int32_t> sash;
  listed_rows(n, terms, sash);
  if (terms != page().terms) rebuild_terms(terms, true);
  if (sash != page().sash_atoms) rebuild_sash(sash);
}

void count_changed() {
  Page& p = page();
  const int32_t n = std::max(res::get_integer(Count), 0);
  if (n == 0) {
    for (int32_t g : {Terms, Sash, Atoms}) res::put_state(g, kit::FieldState::Disabled);
    p.count_seen = 0;
    return;
  }
  const int32_t before = res::grid_row_count(Atoms);
  res::grid_rows(Atoms, n);
  // Rows the grid gains start empty; a row that comes back after a lower count is cleared too.
  for (int32_t r = std::min(before, p.count_seen) + 1; r <= n; ++r) {
    res::grid_row_label(Atoms, r, refpage::atom_row_label(r));
    for (int32_t c = 1; c <= 12; ++c) {
      res::put_cell_state(Atoms, c, r, kit::FieldState::Enabled);
      if (c <= 2 || c % 2) res::put_cell_text(Atoms, c, r, "");
      else res::put_cell_check(Atoms, c, r, false);
      res::put_cell_colours(Atoms, c, r, kit::no_colour);
    }
    res::put_cell_option(Atoms, Option_Col, r, 1);
    res::put_cell_text(Atoms, Species_Col, r, "");
    species_state(r);
  }
  res::put_state(Atoms, kit::FieldState::Enabled);
  p.count_seen = n;
  atoms_changed(n);
}

// ---- buttons -----------------------------------------------------------------------------------------------

void set_cell(int32_t grid, int32_t col, int32_t row, bool refine) {
  const double v = res::get_cell_real(grid, col, row);
  if (res::last_error() != res::no_error) return;
  grid_scratch().value = static_cast<float>(v);
  Put_Grid_Code(grid, col, row, grid_scratch().value, refine ? "refin" : "fixed", Format);
}

void refine_positions() {
  for (int32_t r = 1; r <= rows_shown(); ++r)
    for (int32_t c : {3, 5, 7}) set_cell(Atoms, c, r, true);
}

void refine_biso() {
  for (int32_t r = 1; r <= rows_shown(); ++r) {
    const int32_t o = res::get_cell_option(Atoms, Option_Col, r);
    if (o == 1 || o == 4) set_cell(Atoms, B_Col, r, true);
  }
}

// The term rows walked in step with the atom rows of option 2 or 3.
void term_cells(bool refine) {
  if (res::get_state(Terms) == kit::FieldState::Disabled) return;
  int32_t k = 0;
  for (int32_t r = 1; r <= rows_shown(); ++r) {
    const int32_t o = res::get_cell_option(Atoms, Option_Col, r);
    if (o != 2 && o != 3) continue;
    if (++k > res::grid_row_count(Terms)) break;
    for (int32_t c = 1; c < res::grid_column_count(Terms); c += 2)
      if (res::get_cell_state(Terms, c, k) != kit::FieldState::ReadOnly) set_cell(Terms, c, k, refine);
  }
}

void fix_all() {
  for (int32_t r = 1; r <= res::grid_row_count(Atoms); ++r)
    for (int32_t c : {3, 5, 7, 9, 11}) set_cell(Atoms, c, r, false);
  term_cells(false);
}

// The model's code of the pair a click in a grid addresses.
float atom_code(int32_t col, int32_t row) {
  if (!existing(row) || col < 4 || col > 12) return 0.0f;
  return kv::params().Atom_Codes(entry_of(row), col / 2 - 1);
}

float term_code(int32_t col, int32_t row) {
  const Page& p = page();
  if (row < 1 || row > static_cast<int32_t>(p.terms.size())) return 0.0f;
  const TermRow& t = p.terms[static_cast<std::size_t>(row - 1)];
  if (!existing(t.atom)) return 0.0f;
  const int32_t slot = (t.option == 2 ? kv::AS_Beta11 : 19) + col / 2 - 1;
  return kv::params().Atom_Codes(entry_of(t.atom), slot);
}

// ---- storing ---------------------------------------------------------------------------------------------

std::string cell_word(int32_t grid, int32_t col, int32_t row, std::size_t width) {
  std::string s = Strip(res::get_cell_text(grid, col, row));
  if (s.size() > width) s.resize(width);
  return s;
}

// The rows of the atoms grid into the phase's atoms; false at the first row with a cell that
// does not read (earlier rows and the readable part of that row are stored).
bool store_atoms(int32_t n) {
  kv::Param_State& ps = kv::params();
  const Page& p = page();
  int32_t term_row = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t e = entry_of(i);
    kv::Atom_Record& a = kv::atom(e);
    bool ok = true;
    a.Atom_Label = cell_word(Atoms, 1, i, 6);
    a.Typ = cell_word(Atoms, 2, i, 4);
    const int32_t option = res::get_cell_option(Atoms, Option_Col, i);
    // An anisotropic atom that was one already keeps its isotropic value and code.
    const bool keep_b = option == 2 && existing(i) && opening_n_t(i) == 2;
    for (int32_t s = 1; s <= 5; ++s) {
      if (s == kv::AS_Biso && keep_b) continue;
      ok = refpage::get_pair(Atoms, 2 * s + 1, i, ps.Atom_Values(e, s), ps.Atom_Codes(e, s), Format) && ok;
    }
    if (p.bvs && res::get_cell_state(Atoms, Species_Col, i) == kit::FieldState::Enabled) {
      const int32_t spc = res::get_cell_integer(Atoms, Species_Col, i);
      if (res::last_error() == res::no_error) a.Spc = spc;
      else ok = false;
    }
    // An atom whose kind has no option keeps it with its slots.
    if (option != 0 || !existing(i)) a.N_t = n_t_of(option);
    if (option == 2 || option == 3) {
      ++term_row;
      const int32_t terms = option == 2 ? 6 : 14, first = option == 2 ? kv::AS_Beta11 : 19;
      if (term_row > res::grid_row_count(Terms)) ok = false;
      else
        for (int32_t l = 1; l <= terms; ++l)
          ok = refpage::get_pair(Terms, 2 * l - 1, term_row, ps.Atom_Values(e, first + l - 1),
                                 ps.Atom_Codes(e, first + l - 1), Format) &&
               ok;
    }
    if (!ok) return false;
  }
  return true;
}

bool read_int(int32_t col, int32_t row, int32_t& out) {
  const int32_t v = res::get_cell_integer(Sash, col, row);
  if (res::last_error() != res::no_error) return false;
  out = v;
  return true;
}

// The blocks into the records of their atoms (the record the atom's Spc names, a new one for an
// atom that had none); false at the first block with a cell that does not read.
bool store_blocks() {
  kv::Model& m = kv::model();
  const Page& p = page();
  for (std::size_t k = 0; k < p.sash_atoms.size(); ++k) {
    const int32_t row = p.sash_atoms[k];
    if (row > static_cast<int32_t>(kv::ph(p.phase).Nat)) continue;
    kv::Atom_Record& a = kv::atom(entry_of(row));
    if (!is_sash(a.Typ.view()) || a.N_t != 4) continue;
    kv::Harm_Set* h = record_of(row);
    if (!h) {
      if (m.FF_Object_Count >= kv::N_FF_OBJECTS) return false;
      a.Spc = ++m.FF_Object_Count;
      h = &m.Harm_Sets.at(static_cast<std::size_t>(a.Spc - 1));
      *h = kv::Harm_Set{};
    } else {
      a.Spc = page().opening_record[static_cast<std::size_t>(row - 1)];
    }
    const int32_t r0 = 3 * static_cast<int32_t>(k);
    const int32_t option = res::get_cell_option(Sash, 1, r0 + 1);
    if (option == 1) h->Kind = "ylmp";
    else if (option == 2) h->Kind = "klj";
    const bool ylmp = Strip(h->Kind.view()) == "ylmp";
    int32_t n = 0;
    if (!read_int(6, r0 + 1, n) || n < 0 || n > Max_Coefficients) return false;
    h->N = n;
    for (int32_t r = 1; r <= 3; ++r) {
      for (int32_t j = 1; j <= 3; ++j)
        if (!refpage::get_value(Sash, 2 + j, r0 + r, h->Matrix(r, j), Matrix_Format)) return false;
      if (r == 3 && !ylmp) continue;
      for (int32_t c = 1; c <= n; ++c)
        if (!read_int(7 + c, r0 + r, h->Terms(r, c))) return false;
    }
  }
  return true;
}

// New "SASH" atoms need records of their own: at most 50 in the job.
bool records_available(int32_t n) {
  int32_t needed = 0;
  std::vector<TermRow> terms;
  std::vector<int32_t> sash;
  listed_rows(n, terms, sash);
  for (int32_t row : sash)
    if (!record_of(row)) ++needed;
  return kv::model().FF_Object_Count + needed <= kv::N_FF_OBJECTS;
}

// OK: false when the page stays open (the count refused).
bool store() {
  Page& p = page();
  const int32_t n = std::clamp(res::get_integer(Count), 0, res::grid_row_count(Atoms));
  if (!records_available(n)) {
    refpage::error("At most 50 special form-factor records in all phases");
    return false;
  }
  if (!set_phase_atom_count(p.phase, n)) return false;
  p.offset = atom_list_offset(p.phase);
  mark_edited();
  if (n == 0) return true;
  if (!store_atoms(n)) refpage::error("Some cells are undefined (II)");
  if (!store_blocks()) refpage::error("Some cells are undefined (III)");
  return true;
}

}  // namespace

Atm1Counts Fill_RefPhaAtm1(int32_t phase, int32_t offset) {
  Page& p = page();
  p.phase = phase;
  p.offset = offset;
  const kv::Phase_Controls& f = kv::ph(phase);
  const int32_t nat = std::max(f.Nat, 0);
  p.count_seen = nat;
  p.bvs = (f.Jdi == 3 || f.Jdi == 4) && f.Bvs_Flag.trimmed() == "BVS";
  p.opening_n_t.clear();
  p.opening_record.clear();
  for (int32_t i = 1; i <= nat; ++i) {
    const kv::Atom_Record& a = kv::atom(offset + i);
    p.opening_n_t.push_back(a.N_t);
    const bool holder = is_sash(a.Typ.view()) && (a.N_t == 4 || a.N_t == 5) && a.Spc >= 1 &&
                        a.Spc <= std::min(kv::model().FF_Object_Count, kv::N_FF_OBJECTS);
    p.opening_record.push_back(holder ? a.Spc : 0);
  }
  p.terms.clear();
  p.sash_atoms.clear();
  refpage::codes().build();
  res::put_state(Sash, kit::FieldState::Disabled);
  res::put_state(Terms, kit::FieldState::Disabled);
  res::put_integer(Count, nat);
  Atm1Counts counts;
  if (nat == 0) {
    res::put_state(Atoms, kit::FieldState::Disabled);
    return counts;
  }
  res::grid_rows(Atoms, nat);
  const kv::Param_State& ps = kv::params();
  std::vector<TermRow> terms;
  std::vector<int32_t> sash;
  for (int32_t i = 1; i <= nat; ++i) {
    const int32_t e = offset + i;
    const kv::Atom_Record& a = kv::atom(e);
    res::grid_row_label(Atoms, i, refpage::atom_row_label(i));
    res::put_cell_text(Atoms, 1, i, std::string(a.Atom_Label.trimmed()));
    res::put_cell_text(Atoms, 2, i, std::string(a.Typ.trimmed()));
    for (int32_t s = 1; s <= 5; ++s) refpage::put_pair(Atoms, 2 * s + 1, i, ps.Atom_Values(e, s), ps.Atom_Codes(e, s), Format);
    const int32_t o = option_of(a.N_t);
    res::put_cell_option(Atoms, Option_Col, i, o);
    if (a.N_t == 2) {
      b_state(i, 2);
      ++counts.aniso;
      terms.push_back({i, 2});
    } else if (a.N_t == 4) {
      ++counts.form;
      terms.push_back({i, 3});
      if (is_sash(a.Typ.view())) {
        ++counts.sash;
        sash.push_back(i);
      }
    }
    species_state(i);
    if (p.bvs) res::put_cell_integer(Atoms, Species_Col, i, a.Spc);
  }
  rebuild_terms(terms, false);
  rebuild_sash(sash);
  return counts;
}

void Dialog_RefPhaAtm1(int32_t phase) {
  refpage::open(Dialog, "Atoms Information: " + refpage::phase_word(phase));
  res::put_colours(Count, -1, 65535);
  res::put_range(Count, 0, 500);
  Fill_RefPhaAtm1(phase, atom_list_offset(phase));
  refpage::show(Dialog);
  refpage::PageMessages messages(Dialog);
  while (true) {
    const kit::Message& m = messages.next();
    res::select_dialog(Dialog);
    if (m.kind == kit::MsgKind::FieldChanged) {
      if (m.value1 == Count || m.value2 == Count) {
        if (res::get_integer(Count) != page().count_seen || m.value2 == Count) count_changed();
        continue;
      }
      if (m.value1 == Atoms && m.value2 == Atoms) {
        refpage::click(m, Atoms, 2, Format, atom_code);
        atoms_changed(rows_shown());
      } else if (m.value1 == Terms && m.value2 == Terms) {
        refpage::click(m, Terms, 2, Format, term_code);
      } else if (m.value1 == Sash) {
        block_changed(m.row_left);
      }
      continue;
    }
    if (m.kind != kit::MsgKind::PushButton || m.win != Dialog) continue;
    if (m.value1 == kit::id_help) refpage::help("dialog_refphaatm1.htm");
    else if (m.value1 == kit::id_cancel) break;
    else if (m.value1 == kit::id_ok) {
      if (store()) break;
    } else if (m.value1 == Refine_Positions) refine_positions();
    else if (m.value1 == Refine_Biso) refine_biso();
    else if (m.value1 == Refine_Baniso) term_cells(true);
    else if (m.value1 == Fix_All) fix_all();
  }
  refpage::close(Dialog);
}

}  // namespace kedlo
