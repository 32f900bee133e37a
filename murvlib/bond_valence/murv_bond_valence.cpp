// The bond-valence atom list: occupancies relative to the first atom, species names from
// symbol and rounded charge (cations first, then anions, each sorted), their ionic radii and
// the species index of every atom; the module error state and the built-in parameter table.
#include "murvlib/murv_bond_valence.h"

#include <cmath>
#include <vector>

#include "murvlib/murv_math_general.h"        // sort_strings
#include "murvlib/murv_scattering_tables.h"   // Get_Element_Ionic_Radius
#include "murvlib/murv_string_utilities.h"    // u_case, pack_string

namespace murv {

namespace {

// Prepares an atom list for bond-valence sums. The list is first sized and reset, the caller then
// fills in its atoms, and Set_Bvs_Species derives the rest in a fixed order: occupancies, distinct
// species, radii and last the species index of each atom. Those indices are what the sums use to
// find radii and pair parameters. Failures are reported through the shared err_bvs and not by a
// return value, so callers clear it before a run and test it afterwards. The parameter table is
// shared state too, filled before lookups and freed after them.
constexpr float default_cation_radius = 0.8f;  // radius of a cation the element table lacks
constexpr float unknown_anion_radius = 0.0f;   // an anion outside the 14 has no radius
// A species name has room for one charge digit after the sign, and the code that takes names apart
// reads just one.
constexpr int32_t max_charge_digit = 9;

// The position is the reference number stored with the parameters, so entries must keep their
// order; entry 0 also serves for numbers out of range.
const std::array<fio::FStr<80>, bvs_reference_count> reference_texts = {
    fio::FStr<80>("Unknown"),
    fio::FStr<80>("Brown I.D. & Altermatt D. (1985) Acta Cryst. B41, 244-247 (empirical)"),
    fio::FStr<80>("Brese N.E. & O'Keeffe M. (1991) Acta Cryst. B47, 192-197 (extrapolated)"),
    fio::FStr<80>("Adams S. (2001) Acta Cryst. B57, 278-287 (with second neighbours)"),
    fio::FStr<80>("Published bond-valence parameters, reference 4 (citation not recorded)"),
    fio::FStr<80>("Private communication (first correspondent)"),
    fio::FStr<80>("Published bond-valence parameters, reference 6 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 7 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 8 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 9 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 10 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 11 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 12 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 13 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 14 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 15 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 16 (citation not recorded)"),
    fio::FStr<80>("Krivovichev S.V. & Brown I.D. (2001) Z. Kristallogr. 216, 245-247"),
    fio::FStr<80>("Burns P.C., Ewing R.C. & Hawthorne F.C. (1997) Can. Mineral. 35, 1551-1570"),
    fio::FStr<80>("Published bond-valence parameters, reference 19 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 20 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 21 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 22 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 23 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 24 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 25 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 26 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 27 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 28 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 29 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 30 (citation not recorded)"),
    fio::FStr<80>("Published bond-valence parameters, reference 31 (citation not recorded)"),
    fio::FStr<80>("Private communication (second correspondent)"),
};

// Bond-valence occupancies of every atom and N_Atoms_UCell. With the group's multiplicity
// the occupancies are taken as site fractions and scaled so that the first atom is full.
void set_occupancies(Bvs_Atom_List& list, const int32_t* general_multiplicity) {
  // The sum restarts here and occ itself is never changed, so a repeated call does not scale
  // twice.
  list.N_Atoms_UCell = 0.0f;
  const Atom_Site& first = list.Atoms(1);
  for (int32_t i = 1; i <= list.Num_Atoms; ++i) {
    Atom_Site& a = list.Atoms(i);
    float f = 1.0f;
    if (general_multiplicity) {
      const float m = float(*general_multiplicity);
      // Occupancy over multiplicity, relative to the first atom. With m = 8, a first atom of
      // multiplicity 4 and occ 0.5 gets f = 2 / 1 = 2 and becomes 1.0; another of multiplicity 2
      // and occ 0.25 gets f = 4 / 1 = 4 and also becomes 1.0. Every multiplicity and the first
      // occupancy are divisors and must not be zero.
      f = (m / float(a.mult)) * 1.0f / (first.occ * m / float(first.mult));
    }
    a.free_values[0] = a.occ * f;
    a.free_values[1] = a.occ_std * f;
    list.N_Atoms_UCell += float(a.mult) * a.occ * f;
  }
}

// Upper-case two-character symbol of an atom.
std::string atom_symbol(const Atom_Site& a) { return u_case(a.chem_symbol.view()); }

// Species name of an atom of rounded charge q (|q| <= 9, q != 0): FE+3, O-2.
Bvs_Name species_name(const Atom_Site& a, int32_t q) {
  // Two columns give " 3" or "-2", so position 0 is either a blank to be replaced by "+" or
  // already the minus sign. pack_string then closes the gap after a one-letter symbol: "O -2"
  // becomes "O-2".
  std::string charge = fio::line("(i2)", q);
  if (q > 0) charge[0] = '+';
  return Bvs_Name(pack_string(atom_symbol(a) + charge));
}

// Collects the distinct cation and anion names in atom order; false (err_bvs set) on an
// atom without a usable charge. Stops once bvs_max_species names are known.
bool collect_species(const Bvs_Atom_List& list, std::vector<Bvs_Name>& cations, std::vector<Bvs_Name>& anions) {
  for (int32_t i = 1; i <= list.Num_Atoms; ++i) {
    const Atom_Site& a = list.Atoms(i);
    // Rounding decides the species: a charge of 1.8 counts as +2, while 0.3 rounds to 0 and is
    // refused like a missing charge.
    const int32_t q = fio::nint(a.charge);
    if (q == 0) {
      err_bvs.set(" The Atom " + std::string(a.label.view()) + "has not charge");
      return false;
    }
    if (std::abs(q) > max_charge_digit) {
      err_bvs.set(" The Atom " + std::string(a.label.view()) + "has a charge beyond -9..+9");
      return false;
    }
    const Bvs_Name name = species_name(a, q);
    std::vector<Bvs_Name>& names = q < 0 ? anions : cations;
    bool known = false;
    for (const Bvs_Name& n : names) known = known || n == name;
    if (known) continue;
    names.push_back(name);
    // Names are added one at a time, so the total meets the limit exactly. Stopping is not a
    // failure here: later atoms may still belong to a known species, and set_species_indices
    // reports those that do not.
    if (int32_t(cations.size() + anions.size()) == bvs_max_species) break;
  }
  return true;
}

void set_species_radii(Bvs_Atom_List& list) {
  for (int32_t n = 1; n <= list.Num_Cations; ++n) {
    const std::string name(list.Species(n).view());
    const std::size_t k = name.find('+');
    // In "FE+3" the sign is at position 2, so the element is "FE" and the valence 3.
    const int32_t valence = name[k + 1] - '0';
    float r = 0.0f;
    Get_Element_Ionic_Radius(name.substr(0, k), valence, r);
    // r starts at 0, so a lookup that leaves it alone also ends in the default radius.
    list.Radius(n) = r < 0.01f ? default_cation_radius : r;
  }
  for (int32_t n = 1; n <= list.Num_Anions; ++n) {
    // Anions follow the cations in Species and Radius, hence the offset. An anion outside the
    // built-in names keeps radius 0 without an error at this point.
    float& r = list.Radius(list.Num_Cations + n);
    r = unknown_anion_radius;
    for (int32_t k = 1; k <= bvs_anion_count; ++k)
      if (Bvs_Anion(k) == list.Species(list.Num_Cations + n)) {
        r = Bvs_Anion_Radius[std::size_t(k - 1)];
        break;
      }
  }
}

// Element (upper case, blank-padded to 2) and signed charge of a species name.
void split_species(const Bvs_Name& name, fio::FStr<2>& element, int32_t& charge) {
  const std::string s(name.view());
  std::size_t k = s.find('+');
  if (k == std::string::npos) k = s.find('-');
  element = fio::FStr<2>(s.substr(0, k));
  charge = (s[k] == '-' ? -1 : 1) * (s[k + 1] - '0');
}

// Species index of every atom; an atom whose species is not among the list's (the list was
// cut at bvs_max_species) sets err_bvs, since no sum can be formed for it.
void set_species_indices(Bvs_Atom_List& list) {
  for (int32_t i = 1; i <= list.Num_Atoms; ++i) {
    Atom_Site& a = list.Atoms(i);
    const fio::FStr<2> symbol(atom_symbol(a));
    const int32_t q = fio::nint(a.charge);
    for (int32_t j = 1; j <= list.Num_Species; ++j) {
      fio::FStr<2> element;
      int32_t charge = 0;
      split_species(list.Species(j), element, charge);
      // Both parts must agree, so the same element with two charges counts as two species.
      if (element == symbol && charge == q) {
        a.ind[0] = j;
        break;
      }
    }
    // The search leaves ind[0] untouched when nothing matches, so this test relies on the atom not
    // carrying a valid index from before. The loop goes on to the remaining atoms after an error.
    if (a.ind[0] < 1 || a.ind[0] > list.Num_Species)
      err_bvs.set(" The Atom " + std::string(a.label.view()) + "has no species: more than 50 species");
  }
}

}  // namespace

// Needed before a new run: Set_Bvs_Species does not clear the state, and Fill_Table_d0 gives up
// after applying user lines if an error is still set.
void Init_Err_Bvs() { err_bvs.clear(); }

// The names are packed in fields of four characters and k counts from 1, so k = 3 reads characters
// 8 to 11.
Bvs_Name Bvs_Anion(int32_t k) { return Bvs_Name(Bvs_Anions_Text.substr(std::size_t(4 * (k - 1)), 4)); }

const fio::FStr<80>& Bvs_Reference(int32_t index) {
  const bool valid = index >= 0 && index < bvs_reference_count;
  return reference_texts[std::size_t(valid ? index : 0)];
}

// Takes only the count from `atoms`; their data must be put into the list before Set_Bvs_Species.
// The tolerance is a percentage, so 20 stretches the bond limit by a factor of 1.2.
void Alloc_Bvs_Atom_List(const Atom_Site_List& atoms, Bvs_Atom_List& list) {
  list.Num_Atoms = atoms.natoms;
  list.Num_Species = list.Num_Anions = list.Num_Cations = 0;
  list.Tolerance = 20.0f;
  list.N_Atoms_UCell = 0.0f;
  const int32_t n = std::max(list.Num_Atoms, 0);
  // A large enough array is kept, so its size may exceed Num_Atoms and loops must run to
  // Num_Atoms.
  if (!list.Atoms.allocated() || int32_t(list.Atoms.size()) < n) list.Atoms.allocate({fio::Bounds{1, n}});
  for (int32_t i = 1; i <= n; ++i) Reset_Atom_Site(list.Atoms(i));
}

// A null multiplicity means the occupancies are used as they are, and a null tolerance keeps the
// present one. When an atom has no usable charge the species counts stay as they were, though the
// occupancies are already set.
void Set_Bvs_Species(Bvs_Atom_List& list, const int32_t* general_multiplicity, const float* tolerance) {
  if (list.Num_Atoms == 0) return;
  if (tolerance) list.Tolerance = *tolerance;
  set_occupancies(list, general_multiplicity);
  std::vector<Bvs_Name> cations, anions;
  if (!collect_species(list, cations, anions)) return;
  // Sorting must come before the indices are assigned, because those are positions in the final
  // list. Cations take 1 to Num_Cations and anions the rest, an order on which the pair tables
  // rely.
  sort_strings(std::span<Bvs_Name>(cations));
  sort_strings(std::span<Bvs_Name>(anions));
  list.Num_Cations = int32_t(cations.size());
  list.Num_Anions = int32_t(anions.size());
  list.Num_Species = list.Num_Cations + list.Num_Anions;
  list.Species.allocate({fio::Bounds{1, list.Num_Species}});
  list.Radius.allocate({fio::Bounds{1, list.Num_Species}});
  for (int32_t n = 1; n <= list.Num_Cations; ++n) list.Species(n) = cations[std::size_t(n - 1)];
  for (int32_t n = 1; n <= list.Num_Anions; ++n) list.Species(list.Num_Cations + n) = anions[std::size_t(n - 1)];
  set_species_radii(list);
  if (list.Num_Species > 0) set_species_indices(list);
}

// Zero counts make loops over a freed list do nothing. Species and Radius keep their storage.
void Free_Bvs_Atom_List(Bvs_Atom_List& list) {
  list.Atoms.deallocate();
  list.Num_Atoms = list.Num_Species = list.Num_Anions = list.Num_Cations = 0;
}

void Fill_Bvs_Parameter_Table() {
  auto& table = bond_valence_state.Bvs_Table;
  // A table that is still allocated is refilled in place. Its rows count from 1, those of the
  // built-in array from 0.
  if (!table.allocated()) table.allocate({fio::Bounds{1, bvs_table_rows}});
  for (int32_t n = 1; n <= bvs_table_rows; ++n) table(n) = bond_valence_rows::parameter_rows[std::size_t(n - 1)];
}

// Pair tables already filled hold their own copies of the values, so sums still work after this.
void Free_Bvs_Parameter_Table() { bond_valence_state.Bvs_Table.deallocate(); }

}  // namespace murv
