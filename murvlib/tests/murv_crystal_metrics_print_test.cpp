// The metric-information block, byte for byte against layouts written by gfortran with the
// same edit descriptors (tests/data/cell_print_*.txt, from tools/gen_cell_fixtures.py).
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/tests/cell_test_records.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

std::string golden(const std::string& name) { return murv_test::read_test_data(name); }

// Goes through the stream overload, so the whole block comes back as one string, newlines
// included, ready for an exact comparison.
std::string printed(const Crystal_Cell& cell) {
  std::ostringstream os;
  write_crystal_cell(cell, os);
  return os.str();
}

using murv_test::cols;
using murv_test::triclinic_record;

}  // namespace

TEST(CellPrintout, CubicCellOfEdgeFiveBuiltByTheCellBuilder) {
  Crystal_Cell cell;
  set_crystal_cell({5, 5, 5}, {90, 90, 90}, cell);
  const std::string out = printed(cell);
  EXPECT_EQ(out, golden("cell_print_cubic5.txt"));
  // The comparison above already covers every byte; the picked lines below show in the source what
  // the layout looks like and narrow down a mismatch. n counts from 1.
  std::istringstream lines(out);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    if (n == 7) {
      EXPECT_EQ(line, "         a =       5.0000      b =       5.0000      c =       5.0000");
    }
    if (n == 9) {
      // 5 * 5 * 5 = 125, with four decimals.
      EXPECT_EQ(line, "                        Direct Cell Volume =     125.0000");
    }
    if (n == 15) {
      // The reciprocal volume is 1 / 125 = 0.008, printed with eight decimals to keep small values
      // readable.
      EXPECT_EQ(line, "                    Reciprocal Cell Volume =   0.00800000");
    }
    if (n == 24) {
      // No frame letter was passed to the builder, so this is the text of its default frame.
      EXPECT_EQ(line, " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
    }
  }
  EXPECT_EQ(n, 36);
}

TEST(CellPrintout, TriclinicRecordInFrameA) {
  EXPECT_EQ(printed(triclinic_record()), golden("cell_print_triclinic.txt"));
}

// The volume field is 12 characters wide with 4 decimals, so 9999999.9999 is the largest value
// that fits. 17610000.0000 needs 13 characters and, as in Fortran, the field is filled with
// asterisks.
TEST(CellPrintout, VolumeOfTenMillionPrintsAsAsterisks) {
  // Filled by hand, without the cell builder, so the printed numbers depend only on these stored
  // values.
  Crystal_Cell c;
  c.cell_len = {250.5f, 260.25f, 270.125f};
  c.cell_ang = {90, 90, 90};
  c.rec_len = {0.003992f, 0.0038425f, 0.003702f};
  c.rec_ang = {90, 90, 90};
  c.GD = cols({62750.25f, 0, 0, 0, 67730.06f, 0, 0, 0, 72967.52f});
  c.GR = cols({1.5936e-05f, 0, 0, 0, 1.4765e-05f, 0, 0, 0, 1.3704e-05f});
  c.Cr_Orth_cel = cols({250.5f, 0, 0, 0, 260.25f, 0, 0, 0, 270.125f});
  c.Orth_Cr_cel = cols({0.003992f, 0, 0, 0, 0.0038425f, 0, 0, 0, 0.003702f});
  c.BL_M = c.Orth_Cr_cel;
  c.BL_Minv = c.Cr_Orth_cel;
  c.Vol_cel = 17610000.0f;
  c.RVol_cel = 5.6786e-08f;
  c.Cart_Frame = 'x';
  const std::string out = printed(c);
  EXPECT_EQ(out, golden("cell_print_huge.txt"));
  EXPECT_NE(out.find("Direct Cell Volume = ************\n"), std::string::npos);
}

TEST(CellPrintout, FrameLineFollowsTheFrameLetter) {
  const std::string a_text = " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   \n";
  const std::string c_text = " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   \n";
  // Either case of A selects the first text; C, c and the unknown letter x all give the second.
  for (char f : {'A', 'a', 'C', 'c', 'x'}) {
    Crystal_Cell cell;
    set_crystal_cell({4, 5, 6}, {90, 90, 90}, cell, std::string(1, f));
    const std::string out = printed(cell);
    const bool frame_a = f == 'A' || f == 'a';
    EXPECT_NE(out.find(frame_a ? a_text : c_text), std::string::npos) << f;
    // The other text must be absent too, so a block printing both frame lines fails.
    EXPECT_EQ(out.find(frame_a ? c_text : a_text), std::string::npos) << f;
  }
}

TEST(CellPrintout, WritesToStandardOutputByDefault) {
  Crystal_Cell cell;
  set_crystal_cell({5, 5, 5}, {90, 90, 90}, cell);
  std::ostringstream capture;
  std::streambuf* old = std::cout.rdbuf(capture.rdbuf());
  write_crystal_cell(cell);
  // Restored before capture goes out of scope; otherwise std::cout would keep a pointer to a
  // destroyed buffer.
  std::cout.rdbuf(old);
  EXPECT_EQ(capture.str(), golden("cell_print_cubic5.txt"));
}
