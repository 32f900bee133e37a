// Formulas and formula weights of atoms and molecules, and the atom lists of molecules and
// molecular crystals.
#include <gtest/gtest.h>

#include "murvlib/murv_scattering_tables.h"
#include "murvlib/tests/molecules_test_support.h"

namespace murv {
namespace {

using test::expect_near;
using test::make_molecule;

// Checks formula texts, weights and atom lists against small inputs built by hand. The helpers
// fill an atom list from bare symbols and look up single element weights, so the expected sums use
// the same table values as the library. The conversion tests report failure through the shared
// err_molec, which keeps its message until it is cleared. They therefore clear it before a call
// whose outcome they check and again at the end, so that nothing carries over into the next test.
float weight_of(std::string_view symbol) {
  float w = 0;
  Get_Element_Weight(symbol, w);
  return w;
}

Atom_Site_List atom_list(std::initializer_list<const char*> symbols) {
  Atom_Site_List list;
  Alloc_Atom_List(int32_t(symbols.size()), list);
  int32_t i = 0;
  for (const char* s : symbols) list.atom(++i).chem_symbol = s;
  return list;
}

TEST(Formula, RowOrderCountsAndWeight) {
  const Atom_Site_List list = atom_list({"C", "C", "H", "H", "H", "H", "O"});
  fio::FStr<40> formula;
  // Starts at a value no weight can have, so a call that left it untouched would be noticed.
  float weight = -1;
  Get_Formula_Atom_List(list, formula, &weight);
  // The list begins with carbon, yet H comes first: the order is that of the element table, and a
  // count of one is written out.
  EXPECT_EQ(formula, "H4C2O1");
  EXPECT_FALSE(scattering_tables_state.Element_Table.allocated());  // released after the count
  // Summed in single precision in row order: H, then C, then O.
  float want = 0;
  want = want + 4.0f * weight_of("H");
  want = want + 2.0f * weight_of("C");
  want = want + 1.0f * weight_of("O");
  // The comparison is exact, so the expected value has to be added up in the same order and
  // precision as in the library; another order could round differently.
  EXPECT_EQ(weight, want);
  fio::FStr<4> short_text;
  Get_Formula_Atom_List(list, short_text);
  // Four characters have room for H4C2 only. The tail O1 is cut off without an error, and the
  // weight argument may be left out.
  EXPECT_EQ(short_text.view(), "H4C2");
  // Unknown symbols are skipped; only unknown ones give a blank formula and weight 0.
  Get_Formula_Atom_List(atom_list({"Xx", "fe", "ze", "d"}), formula, &weight);
  // Symbols match in any case and come out in the table's spelling, and D is counted apart from H.
  EXPECT_EQ(formula, "Fe1Ze1D1");
  Get_Formula_Atom_List(atom_list({"Xx"}), formula, &weight);
  EXPECT_TRUE(formula.blank());
  EXPECT_EQ(weight, 0.0f);
  Atom_Site_List empty;
  Get_Formula_Atom_List(empty, formula, &weight);
  EXPECT_TRUE(formula.blank());
}

TEST(Formula, MoleculesAndCrystals) {
  Molecule_Record m = make_molecule("C", {{{0, 0, 0}, {}, "Fe3+"}, {{0, 0, 0}, {}, "C12"}, {{0, 0, 0}, {}, "O2-"}});
  fio::FStr<20> formula;
  Get_Formula_Molecule(m, formula);
  // For a single molecule the charge and digits are dropped before the lookup: Fe3+ counts as Fe,
  // C12 as C and O2- as O.
  EXPECT_EQ(formula, "C1O1Fe1");
  Mol_Crystal crystal;
  crystal.free_atom_count = 2;
  crystal.free_atoms.allocate_extents({2});
  crystal.free_atoms(1).chem_symbol = "H";
  crystal.free_atoms(2).chem_symbol = "H";
  crystal.molecule_count = 1;
  crystal.molecules.allocate_extents({1});
  crystal.molecules(1) = m;
  // Molecule atoms by their first two characters: Fe3+ counts as Fe, C12 and O2- not at all.
  Get_Formula_Mol_Crystal(crystal, formula);
  EXPECT_EQ(formula, "H2Fe1");
  // Counts beyond what the crystal holds are not read.
  crystal.free_atom_count = 5;
  Get_Formula_Mol_Crystal(crystal, formula);
  EXPECT_EQ(formula, "H2Fe1");
}

TEST(AtomList, MoleculeInTheCoordinatesAskedFor) {
  Crystal_Cell cell;
  set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell, "A");
  Molecule_Record m = make_molecule("C", {{{1, 0, 0}, {}, "Fe3+"}, {{0, 1, 0}}, {{0, 0, 1}}});
  m.atom_labels(1) = "C1";
  // Coordinate 2 of atom 1, counted from one; it comes back below at index 1 of the zero-based
  // x_mult and x_code.
  m.coordinate_codes(2, 1) = 11;
  m.coordinate_code_numbers(2, 1) = 1;
  m.atom_z(1) = 26;
  m.occupancy_codes(1) = 21;
  m.in_crystal = true;
  m.angle_type = "P";
  m.centre = {0.5f, 0.5f, 0.5f};
  Atom_Site_List list;
  Init_Err_Molec();
  Molecule_To_Atom_List(m, list);
  // With neither a target type nor a cell the conversion is refused and the list stays empty.
  EXPECT_EQ(err_molec.text(), "You need the Cell_Type on this routine");
  EXPECT_EQ(list.natoms, 0);
  Init_Err_Molec();
  // The target equals the stored type, so no cell is needed and the coordinates are passed on as
  // they are.
  Molecule_To_Atom_List(m, list, "C");
  ASSERT_FALSE(err_molec.failed);
  ASSERT_EQ(list.natoms, 3);
  EXPECT_EQ(list.atom(1).x, (Vec3f{1, 0, 0}));
  EXPECT_EQ(list.atom(1).label.view(), "C1        ");
  EXPECT_EQ(list.atom(1).scatt_symbol, "Fe3+");
  EXPECT_EQ(list.atom(1).chem_symbol, "Fe");
  EXPECT_EQ(list.atom(1).z, 26);
  EXPECT_EQ(list.atom(1).x_mult[1], 11.0f);
  EXPECT_EQ(list.atom(1).x_code[1], 1);
  EXPECT_EQ(list.atom(1).occ_mult, 21.0f);
  EXPECT_EQ(list.atom(1).mult, 1);
  EXPECT_TRUE(list.atom(1).active);
  EXPECT_EQ(list.atom(1).u_type, "none");
  EXPECT_EQ(list.atom(1).thermal_type, "isotr");
  Molecule_To_Atom_List(m, list, std::nullopt, &cell);
  // Without a target type but with a cell the result is fractional: x = 1 in a cell of edge 10
  // adds 0.1 to the centre, 0.5 + 0.1 = 0.6.
  expect_near(list.atom(1).x, {0.6f, 0.5f, 0.5f});
  EXPECT_EQ(m.coordinate_type, "C");  // the molecule is not changed
  // Leading blanks are skipped; the letters are compared in upper case only.
  Molecule_To_Atom_List(m, list, " Z", &cell);
  ASSERT_FALSE(err_molec.failed) << err_molec.text();
  // In a Z-matrix the first value of atom 2 is its distance from atom 1, here from (1,0,0) to
  // (0,1,0).
  EXPECT_NEAR(list.atom(2).x[0], std::sqrt(2.0f), 1e-5f);
  Molecule_To_Atom_List(m, list, " z");
  // A lower-case z matches no type, so the stored Cartesian values come back unconverted and no
  // cell is asked for.
  EXPECT_EQ(list.atom(2).x, (Vec3f{0, 1, 0}));
  // A failing conversion gives an empty list and keeps its message.
  Molecule_Record two = make_molecule("C", {{{0, 0, 0}}, {{1, 0, 0}}});
  Molecule_To_Atom_List(two, list, "Z");
  EXPECT_EQ(err_molec.text(), "Error in Cartesian_to_Zmatrix: You need at least three atoms");
  EXPECT_EQ(list.natoms, 0);
  Init_Err_Molec();
}

TEST(AtomList, MolecularCrystal) {
  Mol_Crystal crystal;
  set_crystal_cell({10, 10, 10}, {90, 90, 90}, crystal.cell, "A");
  crystal.free_atom_count = 2;
  crystal.free_atoms.allocate_extents({2});
  crystal.free_atoms(1).label = "Na1";
  crystal.free_atoms(2).label = "Cl1";
  crystal.free_atoms(2).x = {0.5f, 0.5f, 0.5f};
  crystal.molecule_count = 2;
  crystal.molecules.allocate_extents({2});
  crystal.molecules(1) = make_molecule("C", {{{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}});
  crystal.molecules(1).in_crystal = true;
  crystal.molecules(1).angle_type = "P";
  crystal.molecules(1).centre = {0.25f, 0.25f, 0.25f};
  crystal.molecules(2) = make_molecule("C", {{{1, 0, 0}}});  // not placed: not listed
  Init_Err_Molec();
  Atom_Site_List list;
  Mol_Crystal_To_Atom_List(crystal, list);
  ASSERT_FALSE(err_molec.failed) << err_molec.text();
  EXPECT_EQ(list.natoms, 5);
  // Room is made for every atom of the crystal, 2 free + 3 + 1, although the atom of the unplaced
  // molecule is then left out and only 5 are listed.
  EXPECT_EQ(list.capacity(), 6);
  EXPECT_EQ(list.atom(1).label, "Na1");
  EXPECT_EQ(list.atom(2).x, (Vec3f{0.5f, 0.5f, 0.5f}));
  // Free atoms come first, so atom 3 is the first of the molecule: 0.25 + 1/10 = 0.35.
  expect_near(list.atom(3).x, {0.35f, 0.25f, 0.25f});
  expect_near(list.atom(5).x, {0.25f, 0.25f, 0.35f});
  EXPECT_EQ(list.atom(5).thermal_type, "isotr");
  // The count now exceeds the two molecules held. This is an error here, and the five atoms listed
  // before are dropped.
  crystal.molecule_count = 3;
  Mol_Crystal_To_Atom_List(crystal, list);
  EXPECT_TRUE(err_molec.failed);
  EXPECT_EQ(list.natoms, 0);
  Init_Err_Molec();
}

}  // namespace
}  // namespace murv
