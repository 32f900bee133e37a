// The per-pattern lines of a phase: scale and profile rules, integrated scale factors, the cell
// with its information text and the reflection-file check, the orientation lines, the shift,
// size and strain models (which lines each choice reads), further parameters and special
// reflections, the metric terms against cctbx, propagation vectors and the chirality line.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kv_phase_test_support.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "murvlib/tests/test_support.h"

namespace {

using kv::ph;
using kv::php;
using kv_test::at_line;
using kv_test::error_lines;

// A single-layout phase with the switches a test needs; the model lines go after the
// orientation lines, then a sentinel line that must be the next line left unread.
struct PhaseText {
  // Defaults describe a phase without model, further-parameter, vector or special-reflection
  // lines, so a test sets just the switches it studies and supplies the matching lines in after. A
  // switch and its lines must change together, or the sentinel is no longer the next unread line.
  int32_t jbt = 0, isy = 0, str = 0, furth = 0, nvk = 0, npr = 5, sol = 0, nsp = 0, irf = 0;
  int32_t strain_model = 0, size_model = 0;
  std::string symbol = "P 21/c";
  std::string cell = "5.0 6.0 7.0 90.0 100.0 90.0";
  std::string shape = "0.0";
  // Seven widths; text() appends size_model as the eighth number of the line. They must not all be
  // zero, because without a resolution file the reader refuses such a phase.
  std::string widths = "0.01 -0.02 0.03 0.0 0.0 0.0 0.0";
  std::string after;  // lines after the orientation lines

  std::string text() const {
    const bool more = sol != 0 || nsp != 0;
    std::ostringstream s;
    s << "Phase\n " << "0 0 0 0 0 1 " << jbt << ' ' << irf << ' ' << isy << ' ' << str << ' ' << furth << " 0.0 " <<
        nvk << ' '
      << npr << ' ' << (more ? 1 : 0) << "\n";
    if (more) s << " 0 0 0 " << sol << " 0 0 0 0 0 0 0 " << nsp << " 0 0\n";
    s << symbol << "\n"
      << " 1.0 " << shape << " 0.0 0.0 0.0 0.0 " << strain_model << "\n 11.0 21.0 0 0 0 0\n"
      << " " << widths << " " << size_model << "\n 0 0 0 0 0 0 0\n"
      << " " << cell << "\n 31.0 41.0 51.0 0.0 61.0 0.0\n"
      << " 0 0 0 0 0 0\n 0 0 0 0 0 0\n"
      << after << "SENTINEL\n";
    return s.str();
  }
};

// Binds hand-written phase text, reads it as phase 1 and uses the next unread line as proof of how
// many lines the reader took. A choice that reads one line too few leaves a number line there, and
// one too many swallows the sentinel.
class PhaseLines : public kv_test::PhaseReaderTest {
 protected:
  // Reads the phase and checks that exactly its lines were taken.
  bool read_text(const std::string& text) {
    bind(text);
    // A refused phase returns before the sentinel check, since the reading position then says
    // nothing about line counts. Tests of refusals call bind and read_phase themselves and compare
    // the error lines.
    if (!read_phase(1)) return false;
    kv::PcrLine next;
    EXPECT_TRUE(kv::pcr_text_line(next));
    EXPECT_EQ(next.trimmed(), "SENTINEL");
    return true;
  }
  bool read_phase_text(const PhaseText& t) { return read_text(t.text()); }
};

// The code line of PhaseText gives the shape the code 21 in every case, so the expected codes show
// what the reader does with it. Npr 5 lifts a zero shape to 1.0e-5 and leaves 0.3 alone, Npr 2
// clears both value and code, and Npr 6 keeps 0.7 as written.
TEST_F(PhaseLines, ShapeRulesByPeakFunction) {
  struct Case {
    int32_t npr;
    const char* shape;
    float value, code;
  };
  for (const Case& c : {Case{5, "0.0", 1.0e-5f, 21.0f}, Case{5, "0.3", 0.3f, 21.0f}, Case{2, "0.7", 0.0f, 0.0f},
                        Case{6, "0.7", 0.7f, 21.0f}}) {
    SCOPED_TRACE(c.npr);
    // The framework has already run SetUp once for the test; calling it again gives each case a
    // fresh state, so that a value left by the previous case cannot satisfy this one.
    SetUp();
    PhaseText t;
    t.npr = c.npr;
    t.shape = c.shape;
    // The streamed message is evaluated just when the assertion fails, so front() is not called on
    // the empty error list of a successful read.
    ASSERT_TRUE(read_phase_text(t)) << error_lines().front();
    EXPECT_EQ(value(kv::PS_Shape1), c.value);
    EXPECT_EQ(code(kv::PS_Shape1), c.code);
  }
}

TEST_F(PhaseLines, ZeroHalfWidthsNeedAResolutionFile) {
  PhaseText t;
  t.widths = "0 0 0 0 0 0 0";
  bind(t.text());
  EXPECT_FALSE(read_phase(1));
  EXPECT_EQ(error_lines(), (std::vector<std::string>{
                               " Zero half-width parameters for phase 1 and NO resolution-file provided!",
                               " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y ..",
                               at_line(6)}));
  // The same zero widths are accepted once the pattern has a resolution file, which shows that the
  // refusal depends on Res and not on the widths alone. Res is set after SetUp so that the reset
  // does not undo it.
  SetUp();
  kv::pat(1).Res = 1;
  EXPECT_TRUE(read_phase_text(t)) << error_lines().front();
}

TEST_F(PhaseLines, IntegratedPhasesReadTheirScaleFactorsByDomainsOrByCount) {
  // N_Domains 8: six scale factors, six more in slots 20 to 25.
  bind("Ph\n 0 0 0 0 0 1 1 4 0 0 0 0.0 0 5 1\n 0 0 0 0 0 0 0 0 0 0 0 0 0 8\nP -1\n"
       " 1 2 3 4 5 6\n 11 21 31 41 51 61\n 7 8 9 10 11 12\n 71 81 91 101 111 121\n"
       " 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0\n 11 0 0 0 0 0 0\n 5 6 7 90 100 90\n 31 41 51 0 61 0\n"
       " 0.5 0 0 0 0\n 0 0 0 0 0\nSENTINEL\n");
  // The first six factors end in slot 12 and the next six fill slots 20 to 25, so 7 lands in 20
  // and 12 in 25 with its code 121. The following line of seven parameters ends in slot 19.
  ASSERT_TRUE(read_phase(1)) << error_lines().front();
  EXPECT_EQ(value(12), 6.0f);
  EXPECT_EQ(value(20), 7.0f);
  EXPECT_EQ(value(25), 12.0f);
  EXPECT_EQ(code(25), 121.0f);
  EXPECT_EQ(value(19), 0.7f);
  EXPECT_EQ(ph(1).Ext_Model, 1);  // Ext1 coded
  // The cell code line gives 31 for a, yet the stored code is 0: an integrated phase does not
  // refine its cell here.
  EXPECT_EQ(code(kv::PS_Cell_A), 0.0f);
  EXPECT_EQ(value(35), 0.5f);
  EXPECT_EQ(ph(1).Strain_Model, 0);
  kv::PcrLine next;
  ASSERT_TRUE(kv::pcr_text_line(next));
  EXPECT_EQ(next.trimmed(), "SENTINEL");
  // Num_ScaleFact 20: four value lines and four code lines, the fourth into 32-34 and 36-38.
  SetUp();
  // The count 20 stands as the seventh number of the first scale line and no second header line is
  // given. Factors 13 to 18 go to slots 26 to 31, then 19, 20 and 21 to slots 32 to 34, and 22, 23
  // and 24 to slots 36 to 38.
  bind("Ph\n 0 0 0 0 0 1 1 4 0 0 0 0.0 0 5 0\nP -1\n"
       " 1 2 3 4 5 6 20\n 0 0 0 0 0 0\n 7 8 9 10 11 12\n 0 0 0 0 0 0\n 13 14 15 16 17 18\n 0 0 0 0 0 0\n"
       " 19 20 21 22 23 24\n 191 201 211 221 231 241\n"
       " 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0\n 0 0 0 0 0 0 0\n 5 6 7 90 100 90\n 0 0 0 0 0 0\n"
       " 0.5 0.6 0.7 0.8 0.9\n 0 0 0 0 0\nSENTINEL\n");
  ASSERT_TRUE(read_phase(1)) << error_lines().front();
  EXPECT_EQ(php(1, 1).Num_ScaleFact, 20);
  EXPECT_EQ(value(31), 18.0f);
  EXPECT_EQ(value(34), 21.0f);
  // Slots 35 to 39 are read again by the x-Lambda/2 line after the cell, which wins.
  EXPECT_EQ(value(36), 0.6f);
  // The fourth code line put 241 here first; the zero code of the later line replaces it, so codes
  // are overwritten together with values.
  EXPECT_EQ(code(38), 0.0f);
  EXPECT_EQ(ph(1).Ext_Model, 0);
}

// Each pattern repeats its own cell line with a trailing text. The text of pattern 1 must survive
// the reading of pattern 2, while the cell numbers of pattern 2 are still stored, as its beta of
// 100 shows.
TEST_F(PhaseLines, CellInfoComesFromTheFirstPatternOnly) {
  patterns(2);
  const std::string per_pattern =
      " 1.0 0.0 0.0 0.0 0.0 0.0 0\n 0 0 0 0 0 0\n 0.01 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n";
  bind("Ph\n 0 0 0 0 0 0 0 0.0 0 0\n 1 1\n 0 0 0 0 0\n 0 0 1 0 0 0 0\n 0 0 0 0 0\n 0 0 1 0 0 0 0\nP 21/c\n" +
       per_pattern + " 5 6 7 90 100 90 # from ICSD 1234\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n" + per_pattern +
       " 5 6 7 90 100 90 # second\n 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0\nSENTINEL\n");
  ASSERT_TRUE(read_phase(1)) << error_lines().front();
  EXPECT_EQ(ph(1).Cell_Info.trimmed(), "# from ICSD 1234");
  EXPECT_EQ(php(1, 2).Cell_Patt(5), 100.0f);
}

TEST_F(PhaseLines, ReflectionFileCellReplacesADistantCell) {
  struct Case {
    const char* file_cell;
    float a;
  };
  // The control file's a is 5.0. A file cell 0.5 away leaves it untouched, whereas one 5.0 away
  // replaces it with 10.0; b agrees in both, so it stays 6.0 either way.
  for (const Case& c : {Case{"5.5 6.0 7.0 90.0 100.0 90.0", 5.0f}, Case{"10.0 6.0 7.0 90.0 100.0 90.0", 10.0f}}) {
    SetUp();
    kv_test::Temp_Dir dir;
    kv_test::write_text("r.hkl", std::string("title\n CELL: ") + c.file_cell + "\n");
    bind("Ph\nCOMMANDS\nFILE_HKL r.hkl\nEND\n 0 0 0 0 0 1 3 0 0 0 0 0.0 0 5 0\nP 21/c\n" +
         kv_test::profile_lines() + "SENTINEL\n");
    ASSERT_TRUE(read_phase(1)) << error_lines().front();
    EXPECT_EQ(php(1, 1).Cell_Patt(1), c.a);
    EXPECT_EQ(php(1, 1).Cell_Patt(2), 6.0f);
  }
  // A file gone by the cell line is the reader's error.
  SetUp();
  kv_test::Temp_Dir dir;
  kv_test::write_text("r.hkl", "title\n no cell\n");
  bind("Ph\nCOMMANDS\nFILE_HKL r.hkl\nEND\n 0 0 0 0 0 1 3 0 0 0 0 0.0 0 5 0\nP 21/c\n" + kv_test::profile_lines());
  // The two readers are called by hand so that the file can be removed between them. It must exist
  // while the commands are read, otherwise the failure would come from FILE_HKL and not from the
  // later cell check.
  kv::Read_Phase_Commands(1);
  ASSERT_TRUE(kv::pcr_ok());
  kv_test::fs::remove("r.hkl");
  kv::Read_Phase_Lines(1);
  EXPECT_EQ(error_lines(),
            (std::vector<std::string>{
                " => Error opening the file r.hkl when checking cell parameters (No such file or directory)",
                at_line(14)}));
}

TEST_F(PhaseLines, MultiAxialOrientation) {
  for (int32_t nor : {2, 3}) {
    SCOPED_TRACE(nor);
    SetUp();
    kv::pat(1).Nor = nor;
    PhaseText t;
    // After the axis count, each line holds the three indices, then the MD-r value with its code
    // and the fraction with its code. The two axes fill slots 85 to 88 in that order: 0.6 with
    // code 21 goes to slot 86, and 0.4 to slot 88, where its code 41 is dropped.
    t.after = " 2 0\n 1 0 0 0.0 11.0 0.6 21.0\n 0 0 1 0.8 31.0 0.4 41.0\n";
    ASSERT_TRUE(read_phase_text(t)) << error_lines().front();
    EXPECT_EQ(php(1, 1).naxes, 2);
    EXPECT_EQ(php(1, 1).N_Int_steps, nor == 3 ? 20 : 0);
    EXPECT_EQ(value(85), 1.0f);  // MD-r below 1e-5 becomes 1
    EXPECT_EQ(value(88), 0.4f);
    EXPECT_EQ(code(86), 21.0f);
    EXPECT_EQ(code(88), 0.0f);  // the last fraction is never refined
    EXPECT_EQ(php(1, 1).PO_Axes(3, 2), 1.0f);
    // For the axis (0, 0, 1) every term of the quadratic form but the one in l squared vanishes,
    // so the fourth axis item equals slot 8. This needs the metric terms to be worked out from the
    // cell before the axes are read.
    EXPECT_FLOAT_EQ(php(1, 1).PO_Axes(4, 2), value(8));  // Q(0,0,1) = C
  }
  SetUp();
  kv::pat(1).Nor = 2;
  PhaseText t;
  t.after = " 6 0\n";
  bind(t.text());
  EXPECT_FALSE(read_phase(1));
  EXPECT_EQ(murv::findfmt_error_code, -2);
  EXPECT_EQ(error_lines(), (std::vector<std::string>{"  Maximum 5 preferred orientation directions", at_line(12)}));
}

TEST_F(PhaseLines, TimeOfFlightVoigtClearsTheAsymmetry) {
  kv::pat(1).Uni = 1;
  // Time of flight reads the Gam-2 ... LSiz pair after the widths; Npr 7 an orientation line
  // of eight items.
  bind("Ph\n 0 0 0 0 0 1 0 0 0 0 0 0.0 0 7 0\nP -1\n 1 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0.01 0 0 0 0 0 0 0\n"
       " 0 0 0 0 0 0 0\n 1 2 3 4 5\n 11 21 31 41 51\n 5 6 7 90 90 90\n 0 0 0 0 0 0\n"
       " 0.5 0.6 0.7 0.1 0.2 0.3 0.4 0.5\n 11 21 31 41 51 61 71 81\nSENTINEL\n");
  ASSERT_TRUE(read_phase(1)) << error_lines().front();
  kv::PcrLine next;
  ASSERT_TRUE(kv::pcr_text_line(next));
  EXPECT_EQ(next.trimmed(), "SENTINEL");
  EXPECT_EQ(value(50), 5.0f);
  EXPECT_EQ(code(46), 11.0f);
  EXPECT_EQ(value(12), 0.5f);
  EXPECT_EQ(value(13), 0.6f);
  // The orientation line supplies non-zero numbers and codes beyond its first two items, yet these
  // slots must end empty. One sum tests value and code together, because none of the numbers read
  // is negative and they cannot cancel.
  for (int32_t s : {14, 35, 36, 37, 41, 42}) EXPECT_EQ(value(s) + code(s), 0.0f) << s;
}

TEST_F(PhaseLines, ModelChoicesReadTheirLines) {
  struct Case {
    const char* name;
    int32_t str, sol, size_model, strain_model, npr;
    std::string lines;
    int32_t slot;
    float value;
  };
  const std::string pair6 = " 1 2 3 4 5 6\n 0 0 0 0 0 0\n";
  // Each row gives the switches, the exact lines they call for and one late slot with its expected
  // value. A sum of slots is not needed: the sentinel proves the line count and the slot proves
  // the placement. In "Str 3 Size 30" the size form is read twice into slots 51 to 56, so slot 56
  // holds the 8 of the second line and not the 6 of the first.
  const Case cases[] = {
      {"ModS 0", 0, 1, 0, 0, 5, " 0.1 0.2 0.3 0\n 0 0 0\n", 39, 0.2f},
      {"ModS 1 axis", 0, 1, 0, 0, 5, " 0 0 0 1\n 0 0 0\n 0 0 1\n", 0, 0},
      {"ModS 105", 0, 1, 0, 0, 5, " 0 0 0 105\n 0 0 0\n 1 2\n 0 0\n 3 4 5 6\n 0 0 0 0\n", 73, 6.0f},
      {"ModS 101", 0, 1, 0, 0, 5,
       " 0 0 0 101\n 0 0 0\n 1 2 3 4 5 6\n 0 0 0 0 0 0\n 1 2 3 4 5\n 0 0 0 0 0\n 6 7 8 9 10\n 0 0 0 0 0\n"
       " 11 12 13 14 15\n 0 0 0 0 0\n",
       84, 15.0f},
      {"ModS -102",
       0, 1, 0, 0, 5, " 0 0 0 -102\n 0 0 0\n 1 2 3 4\n 0 0 0 0\n 1 2 3 4 5\n 0 0 0 0 0\n 6 7 8 9\n 0 0 0 0\n",
       78, 9.0f},
      {"ModS -3", 0, 1, 0, 0, 5, " 0 0 0 -3\n 0 0 0\n 1 0 0 0 0 0.1 0\n 0 1 0 0 0 0.2 0\n 0 0 1 0 0 0.3 0\n", 65,
       0.2f},
      {"Str 1 Strain 3", 1, 0, 0, 3, 5, pair6, 23, 6.0f},
      {"Str 4 Strain 9", 4, 0, 0, 9, 5, " 1 2 3 4\n 0 0 0 0\n 5 6 7 8\n 0 0 0 0\n", 25, 8.0f},
      {"Str 1 Strain 1", 1, 0, 0, 1, 5,
       " 1 2 3 4 5\n 0 0 0 0 0\n 6 7 8 9 10\n 0 0 0 0 0\n 11 12 13 14 15\n 0 0 0 0 0\n", 32, 15.0f},
      {"Str 4 Strain 1", 4, 0, 0, 1, 5, " 1 2 3 4 5\n 0 0 0 0 0\n 6 7 8 9 10\n 0 0 0 0 0\n", 27, 10.0f},
      {"Str 1 Strain 14", 1, 0, 0, 14, 5, " 1 2 3 4 5\n 0 0 0 0 0\n", 22, 5.0f},
      {"Str 1 Strain 0", 1, 0, 0, 0, 5, pair6 + " 7 8 9 10 11 12\n 0 0 0 0 0 0\n", 32, 12.0f},
      {"Str -1 Strain 4", -1, 0, 0, 4, 5, pair6 + " 7 8 9 10\n 0 0 0 0\n", 21, 10.0f},
      {"Str 0 Size -3", 0, 0, -3, 0, 5,
       " 0 0 0 1 0 0 0 0 0.1 0\n 1 0 0 0 0 0 0 0 0.2 0\n 2 0 0 0 0 0 0 0 0.3 0\n", 53, 0.3f},
      {"Str 0 Size 1", 0, 0, 1, 0, 5, " 0 0 1\n", 0, 0},
      {"Str 0 Size 15", 0, 0, 15, 0, 5, pair6 + " 7 8 9\n 0 0 0\n", 59, 9.0f},
      {"Str 2", 2, 0, 0, 0, 5, pair6, 56, 6.0f},
      {"Str 0 Strain 7", 0, 0, 0, 7, 5, " 1 0 0\n", 0, 0},
      {"Str 0 Strain 9", 0, 0, 0, 9, 5, " 1 2 3 4 5\n 0 0 0 0 0\n", 25, 5.0f},
      {"Str 3 Size 30", 3, 0, 30, 0, 5,
       pair6 + " 9 9 9 9 9 8\n 0 0 0 0 0 0\n" + pair6 + " 7 8 9 10 11 12\n 0 0 0 0 0 0\n", 56, 8.0f},
      {"Strain 2 Npr 7", 1, 0, 0, 2, 7, " 1 2 3 4 5\n 0 0 0 0 0\n 6 7 8 9\n 0 0 0 0\n 0.05 11\n", 33, 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PhaseText t;
    t.str = c.str;
    t.sol = c.sol;
    t.size_model = c.size_model;
    t.strain_model = c.strain_model;
    t.npr = c.npr;
    t.after = c.lines;
    ASSERT_TRUE(read_phase_text(t)) << error_lines().front();
    // Slot 0 marks rows whose last line is an axis, with no parameter to compare; for these the
    // sentinel check in read_phase_text is the test.
    if (c.slot != 0) {
      EXPECT_EQ(value(c.slot), c.value);
    }
  }
}

TEST_F(PhaseLines, ModelRecordsOfTheShiftSizeAndStrainLines) {
  PhaseText t;
  t.sol = 1;
  t.size_model = -2;
  t.strain_model = 7;
  // A negative model number gives the count of condition lines. ModS -2 takes two shift records,
  // the size model -2 takes two size records, and strain model 7 takes the axis 1 1 1. The size
  // records start with three numbers for Cond_Par, so 7 8 9 go there and the conditions begin with
  // the fourth number.
  t.after = " 0 0 0 -2\n 0 0 0\n 1 1 0 2 0 0.1 0\n 0 0 2 0 0 0.2 0\n"
            " 7 8 9 1 0 0 0 0 0.3 0\n 0 0 0 0 0 0 2 2 0.4 0\n 1 1 1\n";
  ASSERT_TRUE(read_phase_text(t)) << error_lines().front();
  const kv::Phase_Controls& f = ph(1);
  EXPECT_EQ(f.ModS, -2);
  EXPECT_EQ(f.Shift_Cond(4, 1), 2);
  EXPECT_EQ(f.Cond_Par(3, 1), 9);
  EXPECT_EQ(f.Size_Cond(4, 2), 2);
  EXPECT_EQ(f.N_Size_Free, 1);
  EXPECT_EQ(value(52), 0.4f);
  EXPECT_EQ(f.Strain_Axis(3), 1.0f);
  // Q(1,1,1) with the metric terms of slots 6 to 11.
  const float q = value(6) + value(7) + value(8) + value(9) + value(10) + value(11);
  EXPECT_FLOAT_EQ(f.Strain_Axis(4), q);
  // More than ten shift conditions are refused.
  SetUp();
  t.after = " 0 0 0 -11\n 0 0 0\n";
  bind(t.text());
  EXPECT_FALSE(read_phase(1));
  EXPECT_EQ(error_lines(), (std::vector<std::string>{" Too many shift conditions!", at_line(14)}));
}

TEST_F(PhaseLines, FurtherParametersAndSpecialReflectionsFollowTheLastSlot) {
  PhaseText t;
  t.jbt = 4;
  t.furth = 2;
  t.nsp = 1;
  // The two further parameters take slots 98 and 99. The reflection line holds h, k, l and a
  // fourth integer, then three pairs of value and code, which take the next slots: 0.1 goes to
  // 100, 0.2 to 101 and 0.3 with code 31 to 102.
  t.after = " TLS_T11 0.5 11.0\n TLS_T22 0.6 0\n 1 2 3 1 0.1 11 0.2 21 0.3 31\n";
  ASSERT_TRUE(read_phase_text(t)) << error_lines().front();
  EXPECT_EQ(ph(1).Furth_Name(1).trimmed(), "TLS_T11");
  EXPECT_EQ(ph(1).Furth_Name(2).trimmed(), "TLS_T22");
  EXPECT_EQ(value(98), 0.5f);
  EXPECT_EQ(kv::params().Last_Slot(1), 99);
  EXPECT_EQ(value(100), 0.1f);
  EXPECT_EQ(code(102), 31.0f);
  const auto& h = kv::model().Spec_Ref_Hkl;
  EXPECT_EQ(h.extent(2), 80);
  EXPECT_EQ(h(3, 1, 1, 1), 3);
  EXPECT_EQ(h(4, 1, 1, 1), 1);
}

TEST_F(PhaseLines, SpecialReflectionsOfTwoPhasesShareThePatternsSlots) {
  // The text bound here holds phases alone, so the number of phases is set by hand. The reflection
  // table is sized from it, which the memory figure at the end depends on.
  kv::runc().Nph = 2;
  const int64_t before = kv::arrays().Allocated_Memory;
  PhaseText a, b;
  a.nsp = 3;
  a.after = " 1 0 0 0 1 0 0 0 0 0\n 2 0 0 0 2 0 0 0 0 0\n 3 0 0 0 3 0 0 0 0 0\n";
  b.nsp = 2;
  b.after = " 0 1 0 0 0.1 0 0 0 0 0\n 0 2 0 0 0.2 0 0 0 0 0\n";
  std::string text = a.text();
  // Phase 2 must follow directly on phase 1; a sentinel left between them would be read as the
  // name line of phase 2.
  text.erase(text.rfind("SENTINEL"));
  bind(text + b.text());
  ASSERT_TRUE(read_phase(1) && read_phase(2)) << error_lines().front();
  EXPECT_EQ(value(97 + 3 * 3 + 1, 2), 0.1f);  // slot P + 6 + 1 counted from reflection 4
  EXPECT_EQ(value(97 + 3 * 5 - 2, 2), 0.2f);
  EXPECT_EQ(value(97 + 1, 1), 1.0f);
  EXPECT_EQ(kv::model().Spec_Ref_Hkl(2, 2, 2, 1), 2);
  // The table is made once for both phases: 16 for the four items of a reflection, times 2 phases,
  // 1 pattern and 80 reflections, which is 2560. A second allocation for phase 2 would show up as
  // a larger difference.
  EXPECT_EQ(kv::arrays().Allocated_Memory - before, 16 * 2 * 1 * 80);
}

TEST_F(PhaseLines, SpecialReflectionTableGrowsAndTheSlotLimitIsRefused) {
  kv::runc().Nph = 2;
  PhaseText a, b;
  a.nsp = 1;
  a.after = " 1 1 1 0 0 0 0 0 0 0\n";
  b.nsp = 100;
  for (int i = 1; i <= 100; ++i) b.after += " " + std::to_string(i) + " 0 0 0 0 0 0 0 0 0\n";
  std::string text = a.text();
  text.erase(text.rfind("SENTINEL"));
  bind(text + b.text());
  ASSERT_TRUE(read_phase(1) && read_phase(2)) << error_lines().front();
  const auto& h = kv::model().Spec_Ref_Hkl;
  // Reflections are numbered within their phase in this table, so the 100 of phase 2 set the
  // extent and not the total of 101. The parameter slots, in contrast, run on across phases.
  EXPECT_EQ(h.extent(2), 100);
  EXPECT_EQ(h(1, 1, 1, 1), 1);  // kept through the growth
  EXPECT_EQ(h(1, 100, 2, 1), 100);
  // The next reading in the process makes its table afresh, to its own size.
  kv::Set_Default_Values();
  kv::runc().Nph = 1;
  PhaseText d;
  d.nsp = 2;
  d.after = " 0 0 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0 0 0\n";
  ASSERT_TRUE(read_phase_text(d)) << error_lines().front();
  EXPECT_EQ(kv::model().Spec_Ref_Hkl.extent(2), 80);
  EXPECT_EQ(kv::model().Spec_Ref_Hkl(1, 1, 1, 1), 0);
  // 235 reflections pass slot 800 (97 + 3 * 235 = 802).
  SetUp();
  PhaseText c;
  // With 234 reflections the last slot would be 97 + 702 = 799 and still fit. No reflection lines
  // are supplied, so the limit has to be found from the count before they are read.
  c.nsp = 235;
  bind(c.text());
  EXPECT_FALSE(read_phase(1));
  EXPECT_EQ(error_lines().front(), " => Limit exceeded: special-reflection slots of phase  1, maximum 800");
}

std::vector<float> numbers(const std::string& s) {
  std::istringstream in(s);
  std::vector<float> v;
  // Extraction stops at the end of the text or at the first item that is not a number, so a
  // malformed row gives a shorter vector.
  for (float x; in >> x;) v.push_back(x);
  return v;
}

// A group of each Laue class (monoclinic by its unique axis).
std::string group_of(int32_t laue, char axis) {
  switch (laue) {
    case 1: return "P -1";
    case 2: return axis == 'c' ? "P 1 1 2/m" : axis == 'a' ? "P 2/m 1 1" : "P 1 2/m 1";
    case 3: return "P m m m";
    case 4: return "P 4/m";
    case 5: return "P 4/m m m";
    case 6: return "R -3\n 1 1 6 0\nSYMM x,y,z";  // rhombohedral axes: the class given with the operators
    // The embedded line breaks turn the symbol field into three lines: the symbol, a line of
    // counts and class, and the operator. They are read in this way when Isy is -1, which the
    // caller sets for classes 6 and 7.
    case 7: return "R -3 m\n 1 1 7 0\nSYMM x,y,z";
    case 8: return "P -3";
    case 9: return "P -3 m 1";
    case 10: return "P -3 1 m";
    case 11: return "P 6/m";
    case 12: return "P 6/m m m";
    case 13: return "P m -3";
    default: return "P m -3 m";
  }
}

TEST_F(PhaseLines, MetricTermsEqualCctbxReciprocalMetric) {
  std::ifstream in(murv_test::data_path("cell_metric_cctbx.txt"));
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> parts;
    std::stringstream ss(line);
    for (std::string p; std::getline(ss, p, '|');) parts.push_back(p);
    ASSERT_EQ(parts.size(), 4u);
    std::istringstream head(parts[0]);
    int32_t laue = 0;
    char axis = ' ';
    head >> laue >> axis;
    SCOPED_TRACE(line);
    SetUp();
    PhaseText t;
    t.symbol = group_of(laue, axis);
    if (laue == 6 || laue == 7) t.isy = -1;
    t.cell = parts[1];
    ASSERT_TRUE(read_phase_text(t)) << error_lines().front();
    // The class found from the group must be that of the row, since the cell constraints follow
    // from it; otherwise the comparison below would test another class than the one named.
    ASSERT_EQ(kv::codes().Laue(1), laue);
    const std::vector<float> want = numbers(parts[2]), g = numbers(parts[3]);
    for (int32_t i = 1; i <= 6; ++i) EXPECT_NEAR(php(1, 1).Cell_Patt(i), want[std::size_t(i - 1)], 1e-3) << i;
    // The reference lists the cross elements in the order 12, 13, 23, whereas slots 9 to 11 hold
    // the kl, hl and hk terms, hence the reversed indices. Each cross element occurs twice in the
    // quadratic form, hence the factor 2: an element 12 of 0.01 is expected as 0.02 in slot 11.
    const float terms[6] = {g[0], g[1], g[2], 2 * g[5], 2 * g[4], 2 * g[3]};
    // The absolute part of the tolerance covers terms that are zero by symmetry, the relative part
    // larger ones: a term of 0.04 may differ by 2.4e-6.
    for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(value(6 + i), terms[i], 2e-6 + 1e-5 * std::fabs(double(terms[i]))) << i;
    ++rows;
  }
  // A data file that could not be opened gives no lines and the loop would pass without testing
  // anything; the row count turns that into a failure.
  EXPECT_GE(rows, 14);
}

TEST_F(PhaseLines, ChiralityLineIsLookedForOnlyForVectorsNotEquivalentToTheirOpposite) {
  struct Case {
    const char* vector;
    const char* after;
    bool chiral;
    float fraction;
  };
  // (0, 0, 1/2) differs from its opposite by the whole vector (0, 0, 1), so no chirality line is
  // expected. (0.1, 0.2, 0.3) does not, and the line is then optional: in the third case the
  // reader looks for it, finds the sentinel and must leave it unread.
  const Case cases[] = {
      {"0 0 0.5", "", false, 0.0f},
      {"0.1 0.2 0.3", "! Chiral fractions\n 0.7 11.0\n", true, 0.7f},
      {"0.1 0.2 0.3", "", false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vector);
    SetUp();
    PhaseText t;
    t.jbt = 1;
    t.nvk = 1;
    t.symbol = "P -1";
    std::string text = t.text();
    text.erase(text.rfind("SENTINEL"));
    text += std::string(" ") + c.vector + "\n 11 0 0\n" + c.after + "SENTINEL\n";
    ASSERT_TRUE(read_text(text)) << error_lines().front();
    EXPECT_EQ(ph(1).CHIRAL_FLAG, c.chiral);
    EXPECT_EQ(value(kv::PS_Shift2), c.fraction);
    EXPECT_EQ(kv::params().Kvec_Codes(1, 1, 1), 11.0f);
    // The header gives Irf as 0; a phase with a propagation vector ends with -1.
    EXPECT_EQ(php(1, 1).Irf, -1);
  }
}

}  // namespace
