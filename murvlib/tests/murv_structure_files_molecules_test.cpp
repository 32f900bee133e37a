// Molecules of CFL files: blocks read into a molecular crystal, XYZ_FRAME lines placing
// the molecule above them, and the errors of a block that cannot be read.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "murvlib/murv_molecules.h"
#include "murvlib/murv_structure_files.h"
#include "murvlib/tests/test_support.h"  // lines

namespace {

using namespace murv;

Mol_Crystal crystal() {
  Mol_Crystal c;
  set_crystal_cell({10, 10, 10}, {90, 90, 90}, c.cell);
  return c;
}

const char* two_blocks =
    "TITLE two molecules\n"
    "MOLE 2 Pair C\n"
    "C1 C 0.0 0.0 0.0 0 0 0 1.0 1.0\n"
    "C2 C 1.4 0.0 0.0 1 0 0 1.0 1.0\n"
    "XYZ_FRAME 0.1 0.1 0.1, 0.2 0.1 0.1, 0.3 0.3 0.3\n"
    "MOLE 1 Single C\n"
    "O1 O 0.0 0.0 0.0 0 0 0 1.0 1.0\n";

TEST(CflMolecules, BlocksAndFrames) {
  auto lines = murv_test::lines(two_blocks);
  Mol_Crystal c = crystal();
  Init_Err_StrFile();
  Cfl_Get_Molecules(Const_Text_List(lines), static_cast<int32_t>(lines.size()), c);
  ASSERT_FALSE(err_strfile.failed) << err_strfile.text();
  // The title holds MOLE too: it counts, and the reader started there finds the first block.
  ASSERT_EQ(c.molecule_count, 3);
  const Molecule_Record& first = c.molecules(1);
  EXPECT_EQ(first.name.trimmed(), "Pair");
  EXPECT_EQ(first.atom_count, 2);
  EXPECT_TRUE(first.in_crystal);
  EXPECT_TRUE(first.euler_matrix_set);
  EXPECT_FLOAT_EQ(first.centre[2], 0.3f);  // the third point
  EXPECT_EQ(c.molecules(2).name.trimmed(), "Single");
  EXPECT_FALSE(c.molecules(2).in_crystal);
  EXPECT_EQ(c.molecules(3).atom_count, 0);  // no block left for it: default state
}

TEST(CflMolecules, NoMoleculesAndFailures) {
  Mol_Crystal c = crystal();
  c.molecule_count = 7;
  auto none = murv_test::lines("CELL 10 10 10 90 90 90\nATOM A C 0 0 0\n");
  Cfl_Get_Molecules(Const_Text_List(none), 2, c);
  EXPECT_EQ(c.molecule_count, 7);  // untouched
  // An XYZ_FRAME line with eight numbers changes nothing.
  auto eight = murv_test::lines("MOLE 1 One C\nO1 O 0 0 0 0 0 0 1 1\nXYZ_FRAME 0.1 0.1 0.1 0.2 0.1 0.1 0.3 0.3\n");
  Mol_Crystal e = crystal();
  Cfl_Get_Molecules(Const_Text_List(eight), 3, e);
  ASSERT_EQ(e.molecule_count, 1);
  EXPECT_FALSE(e.molecules(1).in_crystal);
  // A second block that cannot be read: one molecule and the reader's message.
  auto bad = murv_test::lines("MOLE 1 One C\nO1 O 0 0 0 0 0 0 1 1\nMOLE 2 Two\nO1 O 0 0 0\n");
  Mol_Crystal b = crystal();
  Init_Err_StrFile();
  Cfl_Get_Molecules(Const_Text_List(bad), 4, b);
  EXPECT_EQ(b.molecule_count, 1);
  EXPECT_TRUE(err_strfile.failed);
  EXPECT_EQ(err_strfile.text(), err_molec.text());
}

}  // namespace
