// Listings of molecules, free atoms and molecular crystals, compared byte for byte with the
// layouts gfortran writes for the same values (tools/molecule_print_reference.f90).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "murvlib/tests/molecules_test_support.h"
#include "murvlib/tests/test_support.h"

namespace murv {
namespace {

using test::make_molecule;

// Prints molecules, free atoms and crystals into string streams and compares the text with a
// stored reference or with text put together from the library's own smaller printers. The
// reference is read whole, and a file that cannot be opened gives an empty string, so the
// comparison fails. The first test writes all its records into one stream in the order of the
// reference, so adding, dropping or moving a print call there shifts everything after it. The
// other tests check single lines, counts and the separators between blocks.
std::string golden() {
  std::ifstream in(murv_test::data_path("molecules/print_molecule.golden"));
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A placed molecule with nearly every field filled, shared by the reference test and the crystal
// test. Changing a value here changes the text the stored reference must hold.
Molecule_Record placed_cartesian() {
  // The second triple of an atom holds its bond partners. The large third atom puts wide numbers
  // into the coordinate columns.
  Molecule_Record m = make_molecule("C", {{{0, 0, 0}}, {{1.39f, -0.5f, 0.25f}, {1, 0, 0}},
                                          {{1234567.5f, -2000.25f, 3}, {2, 1, 0}, "ZE"}});
  m.name = "benzene ring";
  m.atom_labels(3) = "ZE3";
  m.in_crystal = true;
  m.angle_type = "E";
  // The upper-case letters make the tensor blocks appear; the azide record below shows the
  // lower-case counterpart.
  m.tls_type = "TLS";
  m.centre = {0.25f, 0.5f, -0.125f};
  m.centre_codes = {11, 0, 0};
  m.orientation = {10, -20.5f, 30};
  m.orientation_codes = {0, 41, 0};
  m.t_tensor = {0.01f, 0.02f, 0.03f, -0.004f, 0.005f, 0.006f};
  // Each component has its own value, so two swapped components would show in the listing.
  m.t_codes = {51, 52, 53, 54, 55, 56};
  m.l_tensor = {1.5f, 2.5f, 3.5f, 0.1f, 0.2f, 0.3f};
  m.s_tensor = fio::Mat3f::from_rows({{{0.001f, 0.002f, 0.003f}, {0.004f, 0.005f, 0.006f}, {0.007f, 0.008f, -0.009f}}});
  m.s_codes = fio::Mat3f::from_rows({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
  m.euler_matrix = fio::Mat3f::from_rows(
      {{{0.5f, 0.75f, 0.333333f}, {-0.25f, 0, 0.666667f}, {0.125f, -1, -0.999999f}}});
  m.atom_biso(2) = 1.2f;
  m.atom_occupancy(2) = 0.5f;
  m.biso_codes(2) = 0.00002f;
  m.atom_biso(3) = 3.0f;
  // Atom 3 gets the codes 1 to 5 in running order, x, y, z, then biso and occupancy, so a
  // misplaced column is visible.
  for (int k = 1; k <= 3; ++k) m.coordinate_codes(k, 3) = float(k);
  m.biso_codes(3) = 4;
  m.occupancy_codes(3) = 5;
  return m;
}

TEST(MoleculePrint, AgreesWithGfortranLayouts) {
  std::ostringstream out;
  Print_Molecule(placed_cartesian(), out);

  // This molecule is not placed in a crystal and follows the first one in the same stream.
  Molecule_Record water = make_molecule("C", {{{0, 0, 0}}, {{3, 0, 0}, {1, 0, 0}}, {{0, 3, 0}, {1, 2, 0}, "DU"}});
  water.name = "water";
  water.atom_labels(1) = "Oxygen";
  water.atom_labels(3) = "X3";
  water.euler_matrix = fio::Mat3f::identity();
  Print_Molecule(water, out);

  // The coordinates are distance, angle and torsion here, and the first two atoms leave the
  // undefined ones at zero.
  Molecule_Record azide = make_molecule(
      "Z", {{{0, 0, 0}}, {{1.1f, 0, 0}, {1, 0, 0}}, {{1.2f, 109.47f, -60.5f}, {1, 2, 0}}});
  for (int32_t i = 1; i <= 3; ++i) {
    azide.atom_labels(i) = "N" + std::to_string(i);
    azide.atom_symbols(i) = "N";
  }
  azide.name = "azide";
  azide.in_crystal = true;
  azide.angle_type = "e";  // lower case: the polar wording
  azide.tls_type = "tls";  // lower case: no tensor lines
  azide.centre = {0.1f, 0.2f, 0.3f};
  azide.orientation = {90, 45, -30};
  azide.euler_matrix = fio::Mat3f::identity();
  Print_Molecule(azide, out);

  // Two one-atom molecules cover a lower-case type letter and a letter that names no type.
  for (const auto& [name, type, x]
       : {std::tuple{"sph", "s", Vec3f{1.5f, 90, -45}}, std::tuple{"odd", "X", Vec3f{1, 2, 3}}}) {
    Molecule_Record m = make_molecule(type, {{x}});
    m.name = name;
    m.atom_labels(1) = "N1";
    m.atom_symbols(1) = "N";
    m.euler_matrix = fio::Mat3f::identity();
    Print_Molecule(m, out);
  }

  std::vector<Atom_Site> atoms(2);
  atoms[0].label = "Fe1";
  atoms[0].chem_symbol = "Fe";
  atoms[0].x = {0.1f, 0.2f, 0.3f};
  atoms[0].occ = 1.0f;
  atoms[0].biso = 0.5f;
  // A long label and, below, a very large biso try the limits of the fixed-width columns.
  atoms[1].label = "Oxygen_long";
  atoms[1].chem_symbol = "O";
  atoms[1].x = {-0.25f, 0.5f, 1.75f};
  atoms[1].occ = 0.5f;
  atoms[1].biso = 12345678.0f;
  Print_Free_Atoms(atoms, 2, out);
  // The count is zero although the array holds two atoms; whatever is printed for this call is
  // part of the reference text.
  Print_Free_Atoms(atoms, 0, out);

  EXPECT_EQ(out.str(), golden());
}

TEST(MoleculePrint, CentreAndCounts) {
  // Three atoms of a Z-matrix print no centre; a count beyond the list prints only its atoms.
  Molecule_Record z = make_molecule("Z", {{{0, 0, 0}}, {{3, 0, 0}}, {{0, 3, 0}}});
  std::ostringstream out;
  Print_Molecule(z, out);
  EXPECT_EQ(out.str().find("Geometrical centre"), std::string::npos);
  // The matrix is printed even though this molecule is not placed.
  EXPECT_NE(out.str().find("Euler Matrix"), std::string::npos);
  std::vector<Atom_Site> atoms(1);
  std::ostringstream free;
  Print_Free_Atoms(atoms, 3, free);
  // The heading repeats the count it was given, 3, even though only one atom can be listed.
  EXPECT_NE(free.str().find(" => Number of Free Atoms:    3"), std::string::npos);
  const std::string text = free.str();
  // Six line ends cover the heading and the one atom; reading past the span would add more.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
  // 1000 atoms do not fit the count's field.
  Molecule_Record big;
  // As in Fortran, a number too wide for its field is replaced by stars: 999 fits the three
  // places, 1000 does not.
  Init_Molecule(big, 1000);
  big.coordinate_type = "C";
  std::ostringstream many;
  Print_Molecule(big, many);
  EXPECT_NE(many.str().find("                          Number of atoms: ***\n"), std::string::npos);
}

TEST(MoleculePrint, MolecularCrystalBlocks) {
  Mol_Crystal crystal;
  set_crystal_cell({5, 6, 7}, {90, 90, 90}, crystal.cell);
  std::ostringstream cell, group;
  // The inner parts are taken from their own printers, so this test fixes only the order of the
  // blocks and the blank lines between them, not the layout inside each block.
  write_crystal_cell(crystal.cell, cell);
  write_spacegroup(crystal.space_group, group);
  const std::string head = "\n\n      Molecular Crystal Information  \n      ----------------------------- \n \n" +
      cell.str() +
                           " \n \n" + group.str() + " \n";
  std::ostringstream out;
  Print_Molecular_Crystal(crystal, out);
  EXPECT_EQ(out.str(), head);  // no free atoms, no molecules: nothing more, no heading

  crystal.free_atom_count = 1;
  crystal.free_atoms.allocate_extents({1});
  crystal.molecule_count = 1;
  crystal.molecules.allocate_extents({1});
  crystal.molecules(1) = placed_cartesian();
  std::ostringstream atoms, molecule, full;
  Print_Free_Atoms(std::span<const Atom_Site>(crystal.free_atoms.data(), 1), 1, atoms);
  Print_Molecule(crystal.molecules(1), molecule);
  Print_Molecular_Crystal(crystal, full);
  // The free atoms come before the molecules, and each block brings its own separators of
  // single-blank lines, which the reference text has to reproduce exactly.
  EXPECT_EQ(full.str(), head + " \n" + atoms.str() + " \n \n" + molecule.str() + " \n");
}

}  // namespace
}  // namespace murv
