// Empirical formulas and formula weights of atom lists, molecules and molecular crystals, and
// the atom lists of molecules and molecular crystals in the coordinates asked for.
#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "murvlib/murv_molecules.h"
#include "murvlib/murv_scattering_tables.h"  // element table, Get_Chem_Symbol

namespace murv {

namespace {

constexpr int32_t element_rows = 108;

// Atoms counted by row of the element table; symbols that match no row are not counted.
class Element_Counts {
 public:
  // Symbol: two characters, compared upper case with the table's symbols from the first row on.
  void add(std::string_view symbol) {
    const std::string key = fio::upper(fio::cut_pad(symbol, 2));
    const auto& table = scattering_tables_state.Element_Table;
    for (int32_t r = 1; r <= element_rows; ++r)
      if (table(r).symbol.view() == key) {
        ++counts_[std::size_t(r - 1)];
        return;
      }
  }
  // The formula in row order (H4C2O1) and its weight; blank and 0 when nothing was counted.
  void write(fio::CharSpan formula, float* weight) const {
    std::string text;
    float w = 0.0f;
    const auto& table = scattering_tables_state.Element_Table;
    for (int32_t r = 1; r <= element_rows; ++r) {
      const int32_t n = counts_[std::size_t(r - 1)];
      if (n == 0) continue;
      std::string symbol = table(r).symbol.str();
      symbol[1] = fio::lower_char(symbol[1]);
      text = fio::trim(text) + fio::trim(symbol) + fio::adjustl(fio::line("(i5)", n));
      w = w + float(n) * table(r).atomic_weight;
    }
    formula = text;
    if (weight) *weight = w;
  }

 private:
  std::array<int32_t, element_rows> counts_{};
};

// The shared scheme of the formula operations: nothing to count gives a blank formula and
// weight 0 without touching the element table; otherwise the table is filled for the count
// and released after it.
void formula_of(bool any, const std::function<void(Element_Counts&)>& count, fio::CharSpan formula, float* weight) {
  formula = "";
  if (weight) *weight = 0.0f;
  if (!any) return;
  Fill_Element_Table();
  Element_Counts counts;
  count(counts);
  counts.write(formula, weight);
  Free_Element_Table();
}

int32_t atoms_held(const Atom_Site_List& list) { return std::min(list.natoms, list.capacity()); }
int32_t free_atoms_held(const Mol_Crystal& c) { return std::min<int64_t>(c.free_atom_count, int64_t(c.free_atoms.size())); }
int32_t molecules_held(const Mol_Crystal& c) { return std::min<int64_t>(c.molecule_count, int64_t(c.molecules.size())); }
int32_t molecule_atoms(const Molecule_Record& m) { return m.arrays_fit() ? std::max(m.atom_count, 0) : 0; }

}  // namespace

void Get_Formula_Atom_List(const Atom_Site_List& atoms, fio::CharSpan formula, float* weight) {
  formula_of(atoms.natoms >= 1, [&](Element_Counts& c) {
    for (int32_t i = 1; i <= atoms_held(atoms); ++i) c.add(atoms.atom(i).chem_symbol.view());
  }, formula, weight);
}

void Get_Formula_Molecule(const Molecule_Record& molecule, fio::CharSpan formula, float* weight) {
  formula_of(molecule.atom_count >= 1, [&](Element_Counts& c) {
    for (int32_t i = 1; i <= molecule_atoms(molecule); ++i) {
      fio::FStr<2> symbol;
      Get_Chem_Symbol(molecule.atom_symbols(i).view(), symbol);
      c.add(symbol.view());
    }
  }, formula, weight);
}

void Get_Formula_Mol_Crystal(const Mol_Crystal& crystal, fio::CharSpan formula, float* weight) {
  formula_of(crystal.free_atom_count >= 1 || crystal.molecule_count >= 1, [&](Element_Counts& c) {
    for (int32_t i = 1; i <= free_atoms_held(crystal); ++i) c.add(crystal.free_atoms(i).chem_symbol.view());
    // Molecule atoms by the first two characters of their species, as written.
    for (int32_t k = 1; k <= molecules_held(crystal); ++k) {
      const Molecule_Record& m = crystal.molecules(k);
      for (int32_t i = 1; i <= molecule_atoms(m); ++i) c.add(m.atom_symbols(i).view().substr(0, 2));
    }
  }, formula, weight);
}

// ---- Atom lists -----------------------------------------------------------------------------

namespace {

constexpr std::string_view msg_cell = "You need the Cell_Type on this routine";

// Converts the working copy to the wanted letter; false when the cell is missing or a
// conversion failed (err_molec says why).
bool convert_to(Molecule_Record& w, char wanted, const Crystal_Cell* cell) {
  const char from = w.coordinate_type(1);
  if (wanted == from) return true;
  auto need_cell = [&](const std::function<void(const Crystal_Cell&)>& run) {
    if (!cell) {
      err_molec.set(msg_cell);
      return false;
    }
    run(*cell);
    return !err_molec.failed;
  };
  auto plain = [&](const std::function<void()>& run) {
    run();
    return !err_molec.failed;
  };
  switch (wanted) {
    case 'C':
      if (from == 'F') return need_cell([&](const Crystal_Cell& c) { Fractional_to_Cartesian(w, c); });
      if (from == 'S') return plain([&] { Spherical_to_Cartesian(w); });
      if (from == 'Z') return plain([&] { Zmatrix_to_Cartesian(w); });
      break;
    case 'F':
      if (from == 'C') return need_cell([&](const Crystal_Cell& c) { Cartesian_to_Fractional(w, c); });
      if (from == 'S') return need_cell([&](const Crystal_Cell& c) { Spherical_to_Fractional(w, c); });
      if (from == 'Z') return need_cell([&](const Crystal_Cell& c) { Zmatrix_to_Fractional(w, c); });
      break;
    case 'S':
      if (from == 'C') return plain([&] { Cartesian_to_Spherical(w); });
      if (from == 'F') return need_cell([&](const Crystal_Cell& c) { Fractional_to_Spherical(w, c); });
      if (from == 'Z') return plain([&] { Zmatrix_to_Spherical(w); });
      break;
    case 'Z':
      if (from == 'C') return plain([&] { Cartesian_to_Zmatrix(w, nullptr, cell); });
      if (from == 'F') return need_cell([&](const Crystal_Cell& c) { Fractional_to_Zmatrix(w, c); });
      if (from == 'S') return plain([&] { Spherical_to_ZMatrix(w, nullptr, cell); });
      break;
    default:
      break;
  }
  return true;  // any other pair leaves the coordinates as they are
}

void fill_atom(const Molecule_Record& m, int32_t i, Atom_Site& a) {
  a.label = m.atom_labels(i).view();
  a.scatt_symbol = m.atom_symbols(i).view();
  Get_Chem_Symbol(a.scatt_symbol.view(), a.chem_symbol);
  a.active = true;
  a.z = m.atom_z(i);
  a.mult = 1;
  a.x = m.coords(i);
  a.x_std = {0, 0, 0};
  a.x_mult = {m.coordinate_codes(1, i), m.coordinate_codes(2, i), m.coordinate_codes(3, i)};
  a.x_code = {m.coordinate_code_numbers(1, i), m.coordinate_code_numbers(2, i), m.coordinate_code_numbers(3, i)};
  a.occ = m.atom_occupancy(i);
  a.occ_std = 0.0f;
  a.occ_mult = m.occupancy_codes(i);
  a.occ_code = m.occupancy_code_numbers(i);
  a.biso = m.atom_biso(i);
  a.biso_std = 0.0f;
  a.biso_mult = m.biso_codes(i);
  a.biso_code = m.biso_code_numbers(i);
}

}  // namespace

void Molecule_To_Atom_List(const Molecule_Record& molecule, Atom_Site_List& atoms, std::optional<std::string_view> type,
                           const Crystal_Cell* cell) {
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  if (molecule.atom_count < 1) return;
  if (!molecule.arrays_fit()) {
    err_molec.set("Error in Molecule_To_Atom_List: the atom arrays hold fewer atoms than the atom count");
    return;
  }
  const char wanted = type ? fio::adjustl(*type).c_str()[0] : 'F';
  Molecule_Record w = molecule;
  if (!convert_to(w, wanted, cell)) return;
  Alloc_Atom_List(w.atom_count, atoms);
  for (int32_t i = 1; i <= atoms.natoms; ++i) fill_atom(w, i, atoms.atom(i));
}

void Mol_Crystal_To_Atom_List(const Mol_Crystal& crystal, Atom_Site_List& atoms) {
  Free_Atom_List(atoms);
  atoms.natoms = 0;
  if (crystal.free_atom_count > int64_t(crystal.free_atoms.size()) ||
      crystal.molecule_count > int64_t(crystal.molecules.size())) {
    err_molec.set("Error in Mol_Crystal_To_Atom_List: the crystal counts more atoms or molecules than it holds");
    return;
  }
  const int32_t nfree = std::max(crystal.free_atom_count, 0);
  int32_t total = nfree;
  for (int32_t k = 1; k <= crystal.molecule_count; ++k) total += molecule_atoms(crystal.molecules(k));
  if (total <= 0) return;
  Alloc_Atom_List(total, atoms);
  // The list counts the atoms it receives: molecules not placed in the crystal add none.
  int32_t filled = 0;
  for (int32_t i = 1; i <= nfree; ++i) atoms.atom(++filled) = crystal.free_atoms(i);
  atoms.natoms = filled;
  for (int32_t k = 1; k <= crystal.molecule_count; ++k) {
    const Molecule_Record& m = crystal.molecules(k);
    if (m.atom_count <= 0 || !m.in_crystal) continue;
    Atom_Site_List part;
    Molecule_To_Atom_List(m, part, "F", &crystal.cell);
    if (err_molec.failed) return;
    for (int32_t i = 1; i <= part.natoms; ++i) atoms.atom(++filled) = part.atom(i);
    atoms.natoms = filled;
  }
}

}  // namespace murv
