// The structure-drawing input of a phase: both layouts, the centring lines and the label split.
#include <gtest/gtest.h>

#include <filesystem>

#include "refinement/exports/kv_scene_files.h"
#include "refinement/tests/kv_scene_support.h"

namespace {

using kv_test::add_atom;
using kv_test::set_phase;
using kv_test::split_lines;

// Each test sets up phases in the engine's shared state, has one phase written out, then reads the
// file back and compares its records by position, so a record added or lost shifts every later
// index.
class DrawingTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // This code and the phase number make the output name: phase 2 gives abc2.sch, phase 12 gives
    // abc12.sch.
    kv::front().File_Code(0) = "abc";
  }
  kv_test::Temp_Dir dir_;
};

TEST_F(DrawingTest, First_Layout_With_F_Centring_And_Inversion) {
  set_phase(1, {"n", "P 1", {5, 5, 5, 90, 90, 90}, ""});
  set_phase(2, {"Spinel MgAl2O4", "F d -3 m", {8.08f, 8.08f, 8.08f, 90, 90, 90}, ""});
  kv::ph(2).Jvi = 1;
  kv::ph(2).Nsym = 2;
  // Phase 1 has an atom of its own so that the record count below also shows that only phase 2's
  // atoms are written.
  add_atom(1, {"X", "C", {0, 0, 0}});
  add_atom(2, {"Mg", "MG", {0.125f, 0.125f, 0.125f}});
  add_atom(2, {"O1", "O", {0.2624f, 0.2624f, 0.2624f}});
  kv::Write_Drawing_Input(2);
  const std::vector<std::string> v = split_lines(kv_test::read_text("abc2.sch"));
  // Three heading records, two atoms, two SYMM records for Nsym = 2 and the seven of the tail: 3 +
  // 2 + 2 + 7 = 14.
  ASSERT_EQ(v.size(), 14u);
  EXPECT_EQ(v[0], "TITL Spinel MgAl2O4" + std::string(56, ' '));
  EXPECT_EQ(v[1], "Remark: F d -3 m            ");
  EXPECT_EQ(v[2], "CELL     8.0800    8.0800    8.0800   90.0000   90.0000   90.0000");
  EXPECT_EQ(v[3], "ATOM Mg        0.12500   0.12500   0.12500");
  EXPECT_EQ(v[4], "ATOM O1        0.26240   0.26240   0.26240");
  EXPECT_EQ(v[5], "SYMM     0.000000   1   0   0    0.000000   0   1   0    0.000000   0   0   1");
  // The inversion comes first, then one record for each non-zero F translation.
  const std::vector<std::string> tail(v.begin() + 7, v.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"DUPL  1-X,1-Y,1-Z", "DUPL X, 1/2+Y, 1/2+Z    ", "DUPL 1/2+X, Y, 1/2+Z    ",
                                            "DUPL 1/2+X, 1/2+Y, Z    ", "BOX    0.05  0.05  0.05", "ADD", "END"}));
}

TEST_F(DrawingTest, First_Layout_Primitive_And_No_Atoms) {
  // Twelve phases are needed to reach a two-digit number in the file name.
  for (int32_t p = 1; p <= 12; ++p) set_phase(p, {"p", "P n m a", {8, 5, 7, 90, 90, 90}, ""});
  // Without operators or inversion, and with a P lattice, neither SYMM nor DUPL records appear.
  kv::ph(12).Nsym = 0;
  kv::ph(12).Cen = 1;
  kv::Write_Drawing_Input(12);
  const std::vector<std::string> v = split_lines(kv_test::read_text("abc12.sch"));
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(v[3], "");  // the atom statement without atoms
  EXPECT_EQ(v[4], "BOX    0.05  0.05  0.05");
}

TEST_F(DrawingTest, Second_Layout_Splits_Labels) {
  set_phase(1, {"Fe oxide", "I 4/m m m", {3, 3, 9, 90, 90, 90}, ""});
  kv::ph(1).Jvi = 2;
  for (const char* l : {"O12", "Fe1", "Fe", "Fe12ab", "O"}) add_atom(1, {l, "O", {0.5f, 0, 0.25f}});
  kv::Write_Drawing_Input(1);
  const std::vector<std::string> v = split_lines(kv_test::read_text("abc1.sch"));
  // Twelve records up to END, then the five atoms, which this layout puts after it.
  ASSERT_EQ(v.size(), 17u);
  EXPECT_EQ(v[0], "TITL Fe oxide" + std::string(62, ' ') + "   I");
  EXPECT_EQ(v[2], "SPGR I 4/m m m" + std::string(11, ' '));
  EXPECT_EQ(v[3], "FORM 4");
  EXPECT_EQ(v[11], "END");
  // The label fills five columns before this: symbol, blank, number; a label without a number gets
  // 1 in the fifth column.
  const std::string x = "   0.50000   0.00000   0.25000";
  EXPECT_EQ(v[12], "O 12 " + x);
  EXPECT_EQ(v[13], "Fe 1 " + x);
  EXPECT_EQ(v[14], "Fe  1" + x);
  EXPECT_EQ(v[15], "Fe 12" + x);  // cut after the fourth character
  EXPECT_EQ(v[16], "O   1" + x);
}

}  // namespace
