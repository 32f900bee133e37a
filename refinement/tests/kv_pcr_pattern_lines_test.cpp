// The per-pattern lines of the control file on small single-layout files: the weighting lines,
// the VARY and FIX lines, the wavelength and cycle rules, background points, scattering
// tables, the instrument and background lines, and the run-mode adjustments.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kv_pcr_test_support.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"

namespace {

using kv::pat;
using kv::runc;
using kv_test::error_lines;
using kv_test::SingleFile;

// The coefficient number j may be zero or negative, as the cases below use -11 to 21. coeff_slot
// turns it into the index of the store, so a raw j must not be passed to Global_Values or
// Global_Codes.
float value(int32_t j, int32_t p = 1) { return kv::params().Global_Values(kv::coeff_slot(j), p); }
float code(int32_t j, int32_t p = 1) { return kv::params().Global_Codes(kv::coeff_slot(j), p); }

// Joins n copies with a newline between them and none after the last, so a caller that appends
// more text adds its own newline. An n of 0 gives an empty string.
std::string repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "\n" : "") + line;
  return s;
}

class PcrPatternLines : public kv_test::PcrTest {
 protected:
  bool read_file(const SingleFile& f, std::optional<int32_t> mode = std::nullopt) { return read(f.text(), mode); }
  // The reader's position line ("Please check your input file at line") comes last in the message
  // list, so this is the message that tells where the reading stopped. Without messages it gives
  // an empty string instead of calling back() on an empty list.
  std::string last_error() const {
    const auto e = error_lines();
    return e.empty() ? std::string() : e.back();
  }
};

// WGHT, wght and Wght are accepted and WGht is refused. The word after the coefficients is matched
// by case: REFINE leaves Refine false. With two lines for the one pattern the later wins, so a is
// 0.7 and not 0.5. An unreadable coefficient does not fail the reading but gives the default
// record.
TEST_F(PcrPatternLines, WeightingLinesTakeTheirKeywordInThreeSpellings) {
  struct Case {
    const char* lines;
    bool ok;
    bool refine;
    float a;
  };
  const Case cases[] = {
      {"WGHT 0.5 0 0 0 0 0.25 refine", true, true, 0.5f},
      {"! c\nWGHT 0.5 0 0 0 0 0.25 fixed\nwght 0.7 0 0 0 0 0.25 refine", true, true, 0.7f},
      {"Wght 0.5 0 0 0 0 0.25 REFINE", true, false, 0.5f},
      {"WGHT 0.5 zero", true, false, 0.1f},  // unreadable: the single layout's defaults
      {"WGht 0.5 0 0 0 0 0.25 refine", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    SingleFile f;
    f.set("Iwg", 3);
    f.weights = c.lines;
    ASSERT_EQ(read_file(f), c.ok) << testing::PrintToString(error_lines());
    // A refused file has no record worth comparing, so refine and a of such a case are fillers.
    if (!c.ok) continue;
    const kv::WeightingRecord& w = kv::arrays().WGHT(1);
    EXPECT_EQ(w.Refine, c.refine);
    EXPECT_FLOAT_EQ(w.a, c.a);
  }
  // The table compares only a, so the unreadable line is read once more to check the far end of
  // the default record, where f is one third.
  SingleFile f;
  f.set("Iwg", 3);
  f.weights = "WGHT 0.5 zero";
  ASSERT_TRUE(read_file(f));
  EXPECT_FLOAT_EQ(kv::arrays().WGHT(1).f, 1.0f / 3.0f);
}

TEST_F(PcrPatternLines, VaryAndFixLines) {
  struct Case {
    const char* lines;
    bool ok;
    const char* vary;
    const char* fix;
    const char* error_line;
  };
  const Case cases[] = {
      {"! c1\n! c2", true, "", "", ""},
      {"FIX zero", true, "", "FIX zero", ""},
      {"VARY zero\n! between\nFIX zero", true, "VARY zero", "FIX zero", ""},
      {"FIX zero\nVARY zero", false, "", "FIX zero", " => Please check your input file at line:      6 !"},
      {"vary zero", false, "", "", " => Please check your input file at line:      5 !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    SingleFile f;
    f.vary_fix = c.lines;
    ASSERT_EQ(read_file(f), c.ok);
    if (!c.ok) {
      EXPECT_EQ(last_error(), c.error_line);
      continue;
    }
    EXPECT_EQ(pat(1).Vary_Line.trimmed(), c.vary);
    EXPECT_EQ(pat(1).Fix_Line.trimmed(), c.fix);
    // The flag is expected exactly when the expected text is not empty, which the first character
    // of c.vary tells.
    EXPECT_EQ(pat(1).Vary_Flag, *c.vary != 0);
  }
}

TEST_F(PcrPatternLines, WavelengthLineRulesAndTheResolutionFile) {
  make_files({"a.irf"});
  SingleFile f;
  f.set("Res", 1);
  f.weights = "a.irf";  // the resolution file name follows the job line
  f.wavelength = " 1.0 1.1 0.9 40.0 2.0 0.5 0.0 60.0 0.7 0.0";
  f.cycle = "  0 0.001 1.0 1.0 1.0 1.0  5.0 0.05 100.0 0.0 0.0";
  // A reference, so the settings below reach the fixture's own entry for pattern 1; they must be
  // made before read_file.
  kv_test::IrfStandIn& s = irf_[1];
  s.wave = true;
  s.lambda1 = 2.0f;
  s.lambda2 = 2.1f;
  s.ratio = 0.5f;
  s.cthm = true;
  s.cthm_value = 0.8f;
  s.range = true;
  s.thmin = 10.0f;
  s.thmax = 120.0f;
  s.step = 0.02f;
  ASSERT_TRUE(read_file(f)) << testing::PrintToString(error_lines());
  const kv::Pattern_Controls& c = pat(1);
  EXPECT_FLOAT_EQ(c.Lambda_Pair(1), 2.0f);
  EXPECT_FLOAT_EQ(c.Lambda_Weight(2), 0.5f);
  EXPECT_FLOAT_EQ(c.Cthm, 0.8f);
  EXPECT_FLOAT_EQ(c.Rpolarz, 0.7f);
  // Neither the wavelength line nor the resolution data holds 3.0 for this field: the reader sets
  // it in place of the 2.0 on the line.
  EXPECT_FLOAT_EQ(c.Wdt, 3.0f);
  EXPECT_FLOAT_EQ(c.Thmin, 10.0f);
  EXPECT_FLOAT_EQ(c.Thmax, 120.0f);
  EXPECT_FLOAT_EQ(c.Step, 0.05f);
  EXPECT_EQ(c.Ioc, 1);  // Ioc 0 becomes 1 with a resolution file
  EXPECT_FLOAT_EQ(runc().Eps, 0.001f);
  EXPECT_EQ(runc().NCY, 1);
  EXPECT_EQ(kv::run().Irf_File_Name(1).trimmed(), "a.irf");
}

// A cycle count below 1 becomes 1. An Eps of 0.0005 is replaced by 0.01, while 0.001 is still kept
// as read, and so is 0.2, so the limit lies between the first two.
TEST_F(PcrPatternLines, CycleLineLimits) {
  struct Case {
    const char* ncy_eps;
    int32_t ncy;
    float eps;
  };
  const Case cases[] = {{" -3 0.0005", 1, 0.01f}, {"  0 0.001", 1, 0.001f}, {"  1 0.2", 1, 0.2f}, {"  2 0.2", 2, 0.2f}};
  for (const Case& c : cases) {
    SingleFile f;
    // Only the first two numbers vary; the rest of the line stays fixed so that a failure points
    // to them.
    f.cycle = std::string(c.ncy_eps) + " 1.0 1.0 1.0 1.0  10.0 0.05 120.0 0.0 0.0";
    ASSERT_TRUE(read_file(f));
    EXPECT_EQ(runc().NCY, c.ncy) << c.ncy_eps;
    EXPECT_FLOAT_EQ(runc().Eps, c.eps) << c.ncy_eps;
  }
}

// The sign and size of Nba choose what is read. 5 takes five points of three numbers, -6 six
// points of two numbers, and -5 no points but blocks of six coefficients, which a comment line
// ends.
TEST_F(PcrPatternLines, BackgroundPointsByKindAndLimits) {
  struct Case {
    int32_t nba, nex;
    std::string points, background;
    bool ok;
    // The number of the last point expected in the store, 0 where Nba asks for coefficients
    // instead.
    int32_t read_points;
  };
  // One line of six coefficients followed by the line of their six codes.
  const std::string six = " 1 2 3 4 5 6\n 0 0 0 0 0 0";
  const std::vector<Case> cases = {
      {5, 0, repeat(" 10.0 1.0 0.0", 5), "", true, 5},
      {-5, 0, "", six + "\n" + six + "\n!", true, 0},
      {-6, 0, repeat(" 10.0 1.0", 6), "", true, 6},
      {277, 30, repeat(" 10.0 1.0 0.0", 277) + "\n" + repeat(" 1.0 2.0", 30), "", true, 277},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nba);
    SingleFile f;
    f.set("Nba", c.nba).set("Nex", c.nex);
    f.points = c.points;
    f.background = c.background;
    ASSERT_EQ(read_file(f), c.ok) << testing::PrintToString(error_lines());
    // The stored Nba has lost its sign: -6 is kept as 6.
    EXPECT_EQ(pat(1).Nba, std::abs(c.nba));
    // The last point is checked because a miscount shows there: with Nba 277 and Nex 30, point 277
    // must hold 10.0 and not the 1.0 that begins the excluded regions. Where no points are read,
    // point 1 must still be 0.
    EXPECT_FLOAT_EQ(pat(1).Bkg_Position(c.read_points > 0 ? c.read_points : 1), c.read_points > 0 ? 10.0f : 0.0f);
  }
}

// A table of pairs ends at the -100.0 line and holds at most 59 pairs, so the 60th is refused. Nsc
// may be negative or positive; its absolute value is the number of species. With Job 1 the two
// species lines stand alone, without a table.
TEST_F(PcrPatternLines, ScatteringTables) {
  const std::string pair = "  0.5 8.0";
  struct Case {
    int32_t job, nsc;
    std::string lines;
    bool ok;
    int32_t pairs;
    std::string error;
  };
  const std::vector<Case> cases = {
      {0, -1, "Fe   0.0 0.0 1\n" + repeat(pair, 59) + "\n  -100.0", true, 59, ""},
      {0, -1, "Fe   0.0 0.0 1\n" + repeat(pair, 60), false, 0,
       " => Limit exceeded: pairs of the scattering table Fe of pattern  1, maximum 59"},
      {1, -2, "Fe   0.0 0.0 0\nO    0.0 0.0 0", true, 0, ""},  // neutron lengths need no table
      {0, 1, "Fe   0.0 0.0 2", true, 0, ""},
      {0, 1, "Fe   0.0 0.0 1\n" + repeat(" 0.1 1.0 0.0", 60), false, 0, " Too many scattering factor entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.substr(0, 20));
    SingleFile f;
    f.set("Job", c.job).set("Nsc", c.nsc);
    // The species lines and their tables go in through the section of the file that otherwise
    // carries the background points.
    f.points = c.lines;
    ASSERT_EQ(read_file(f), c.ok);
    if (!c.ok) {
      // The first message gives the cause; a position line would come after it, so last_error
      // would not serve here.
      EXPECT_EQ(error_lines().front(), c.error);
      continue;
    }
    EXPECT_EQ(kv::model().Species.Sp_TabN(1, 1), c.pairs);
    EXPECT_EQ(kv::model().Species.Sp_Count(1), std::abs(c.nsc));
  }
}

// Each case reads one file and checks a single coefficient j, its value v and its code c. In the
// Debye-like cases the third block of six starts at coefficient 19, so the -3 lands in 20 and
// becomes 1, while the 0.5 lands in 21 and stays.
TEST_F(PcrPatternLines, InstrumentAndBackgroundLines) {
  const std::string six = " 1 2 3 4 5 6\n 0 0 0 0 0 0";
  struct Case {
    const char* what;
    int32_t nba, uni;
    std::string instrument, background, vary_fix;
    int32_t j;
    float v, c;
  };
  const std::vector<Case> cases = {
      {"Debye-like values below 1e-5 become 1", -1, 0, "", six + "\n" + six + "\n 0 -3 0.5 0 0 0\n 0 0 0 0 0 0", "",
       20, 1.0f, 0},
      {"Debye-like value kept", -1, 0, "", six + "\n" + six + "\n 0 -3 0.5 0 0 0\n 0 0 0 0 0 0", "", 21, 0.5f, 0},
      {"twelve Chebyshev terms end at a comment", -5, 0, "", six + "\n" + six + "\n! end", "", 13,
       0.0f, 0},
      {"back_n refines where zero, FIX wins", 0, 0, "", " 1 2 3 4 5 6\n 0 21 0 0 0 0", "VARY back_4\nFIX back_1", 2,
       2.0f, 21.0f},
      {"FIX back_n", 0, 0, "", six, "VARY back_4\nFIX back_1", 1, 1.0f, 0.0f},
      {"transformed background, value 1 below 1e-10", 1, 0, "", " 0 2 3 4\n 0 0 0 0", "", 1, 1.0f, 0},
      {"Fourier window", -2, 0, "", " 12.5", "", 0, 0, 0},
      {"time of flight, bank 2 sin theta", 0, 1, " 0 0 7000 0 -1 0 1.93185 0 0", six, "", -4, 1.93185f, 0},
      {"FIX Microabs", 0, 0, " 0 0 0 0 0 0 1.5406 0 1\n 1 11 2 21 3 31", six, "VARY P0\nFIX Microabs", -3, 1.0f, 0},
      {"VARY sycos with FIX dtt1", 0, 0, " 0 0 0 0 0 0 1.5406 0 0", six, "VARY sycos\nFIX dtt1", -11, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SingleFile f;
    f.set("Nba", c.nba).set("Uni", c.uni);
    // With Uni 1 the wavelength line has another form, with three numbers, so the default line of
    // SingleFile cannot stay.
    if (c.uni == 1) f.wavelength = " 40.0 2.0 0";
    // An empty instrument text means that the default line of SingleFile is kept, not that the
    // line is left out.
    if (!c.instrument.empty()) f.instrument = c.instrument;
    f.background = c.background;
    f.vary_fix = c.vary_fix;
    ASSERT_TRUE(read_file(f)) << testing::PrintToString(error_lines());
    // With Nba -2 the one number read is a window kept in the pattern record, not a coefficient,
    // so value and code have nothing to compare.
    if (c.nba == -2) {
      EXPECT_FLOAT_EQ(pat(1).Fourier_Window, 12.5f);
      continue;
    }
    EXPECT_FLOAT_EQ(value(c.j), c.v);
    // The code shows whether a VARY or FIX name took effect: FIX Microabs turns the 11 of the file
    // into 0, while coefficient 2, named by neither line, keeps its 21.
    EXPECT_FLOAT_EQ(code(c.j), c.c);
    if (c.uni == 1) {
      // The bank angle is derived from 2 sin theta: 1.93185 / 2 = 0.965925, whose arcsine is 75
      // degrees, and twice that is 150. The tolerance covers the rounding of the five decimals.
      EXPECT_NEAR(pat(1).Two_Theta_Bank, 150.0f, 1e-3);
    }
  }
}

TEST_F(PcrPatternLines, InstrumentLineErrors) {
  SingleFile f;
  f.instrument = " 0 0 0 0 0 0 1.5406 0 2\n 11 0.5\n 0.0";
  EXPECT_FALSE(read_file(f));
  EXPECT_EQ(error_lines(), (std::vector<std::string>{" Too many profiles contributing to background of pattern#   1",
                                                      " => Please check your input file at line:      8 !"}));
  f.instrument = " 0 0 0 0 0 0 1.5406 0 2\n 1 0.5\n 0.0";
  f.background = " 1 2 3 4 5 6\n 0 0 0 0 0 0";
  f.phase = f.trailing = f.tail = "";
  f.background = "";
  EXPECT_FALSE(read_file(f));
  EXPECT_EQ(
      error_lines(),
      (std::vector<std::string>{" => Unexpected end of file: line after the additional background of pattern  1",
                                                      " => Please check your input file at line:     10 !"}));
}

// With Job 2 the refined count comes out as 0 although the file asks for 9.
TEST_F(PcrPatternLines, RefinedCountAndRunModes) {
  SingleFile f;
  f.set("Job", 2);
  f.refined = "  9";
  ASSERT_TRUE(read_file(f));
  EXPECT_EQ(kv::codes().Refined_Count, 0);

  SingleFile w;  // the windowed run puts the live plot on pattern 1; the sequential mode
  ASSERT_TRUE(read_file(w, 1));
  EXPECT_EQ(pat(1).Ls2, 4);
  // The flag lives in global state and not in the file, so it also governs the reading below. The
  // object w is used again, and its new settings add to the text already read.
  kv::front().Sequential_Flag = 1;
  w.set("Rpa", -1).set("Ipr", 2).set("Sym", 1);
  ASSERT_TRUE(read_file(w));
  EXPECT_EQ(runc().Rpa, -2);
  EXPECT_EQ(runc().Sym, 0);
  EXPECT_EQ(runc().Sho, 1);
  EXPECT_EQ(pat(1).Ipr, 0);
  EXPECT_EQ(pat(1).Ls2, 4);  // no range line asked for: Range_Pattern 1 with Ls2 0 becomes 4
}

// In the sequential search run a file of two patterns ends up as one. The 5 and 2 on the first
// pattern's line come out as Nba 0 and Nex 0, and the text has no lines for them. Pattern 2 takes
// its file code and extension from pattern 1, so the line after a.dat is never used as a name.
TEST_F(PcrPatternLines, MultiLayoutSearchRunReadsEveryPatternsLinesThenOne) {
  make_files({"a.dat", "b.dat"});
  kv::front().Sequential_Flag = 1;
  kv::front().File_Code(1) = "seq";
  kv::front().Data_File_Ext(1) = ".xy";
  const std::string text =
      "Search\nNPATT      2      1 1\nW_PAT 1 1\n   1 0 0 0 2 0 0\n"
      "   0 7 5 2 0 0 0 0 0 0 0 0 0 0\n   0 7 0 0 0 0 3 0 0 0 0 0 0 0\n"
      "WGHT 0.2 0 0 0 0 0.3 refine\n! names\na.dat\nnot read at all\n"
      "   0 0 0 0 0 0\n   0 0 0 0 0 0 0 0 0 0 0\n"
      "  3 0.1 1 1 1 1\n 10 0.05 100 0 0\n  0\nPhase\n 0 3 0 0\n 1 0\n 2 1 1 1\n";
  ASSERT_TRUE(read(text)) << testing::PrintToString(error_lines());
  EXPECT_EQ(kv::dims().npatt, 1);
  EXPECT_EQ(pat(1).Nba, 0);
  EXPECT_EQ(pat(1).Nex, 0);
  // Only the second pattern's line has weighting scheme 3, so the single WGHT line belongs to
  // record 2 and not to record 1.
  EXPECT_TRUE(kv::arrays().WGHT(2).Refine);
  EXPECT_EQ(kv::front().File_Code(2).trimmed(), "seq");
  EXPECT_EQ(kv::front().Data_File_Ext(2), ".xy");
  EXPECT_EQ(pat(1).Ioc, 1);
  EXPECT_EQ(runc().Nconfg, 2);
}

// For a single crystal run the reader changes the job number: 0 becomes 2, 1 becomes 3, 4 becomes
// -4, and -1 stays. It also forces one phase and no limit lines, whatever the file asks for.
TEST_F(PcrPatternLines, SingleCrystalRunMapsTheJob) {
  struct Case {
    int32_t job, mapped;
  };
  for (const Case c : {Case{0, 2}, Case{1, 3}, Case{4, -4}, Case{-1, -1}}) {
    SingleFile f;
    f.set("Job", c.job).set("Cry", 4).set("Nph", 3).set("Nre", 2);
    // The sections emptied here are not expected in such a file; the line in trailing is.
    f.wavelength = f.points = f.instrument = f.background = "";
    f.trailing = " 0.84 1 0 0.9 0.1 0";
    ASSERT_TRUE(read_file(f)) << testing::PrintToString(error_lines());
    EXPECT_EQ(pat(1).Job, c.mapped);
    EXPECT_EQ(runc().Nph, 1);
    EXPECT_EQ(runc().Nre, 0);
    EXPECT_FALSE(runc().UB_Given);
  }
}

}  // namespace

namespace {

// Jbt 3 and -3 skip the atom reader even with atoms declared. Jbt 2 and -2 call it only when Nat
// is above 0, and Jbt 0 calls it even with Nat 0.
TEST_F(PcrPatternLines, PhaseLoopCallsTheAtomReaderByTheJob) {
  struct Case {
    int32_t jbt, nat;
    bool atoms;
  };
  for (const Case c : {Case{0, 0, true}, Case{3, 2, false}, Case{-3, 2, false}, Case{2, 0, false}, Case{2, 1, true},
                       Case{-2, 0, false}, Case{-1, 1, true}}) {
    int32_t calls = 0;
    // The replacement only counts and takes no lines, so the phase text below must not contain
    // atom lines even when Nat is 2. It refers to the local calls, so each pass installs its own
    // before reading.
    kv::pcr_phase_readers().Read_Atom_Lines = [&calls](int32_t, int32_t&) { ++calls; };
    SingleFile f;
    // Nat stands before Jbt on the line, the reverse of their order in Case: Case{3, 2, false}
    // gives " 2 3 0 0".
    f.phase = "Phase\n " + std::to_string(c.nat) + " " + std::to_string(c.jbt) + " 0 0\n 1.0 0.0";
    ASSERT_TRUE(read_file(f)) << c.jbt;
    EXPECT_EQ(calls, c.atoms ? 1 : 0) << c.jbt << " " << c.nat;
  }
}

TEST_F(PcrPatternLines, PhaseLoopReadsNuclearAtomsThroughTheAtomReader) {
  // Puts the saved atom reader back in place, so the atom lines below are really parsed.
  kv::pcr_phase_readers().Read_Atom_Lines = saved_readers_.Read_Atom_Lines;
  SingleFile f;
  f.set("Nph", 2);
  f.phase =
      "Phase A\n 2 0 0 0\n"
      "O1   O    0.1 0.25 -0.5 0.5 1.0 0 0 0 0\n  11.0 21.0 0.0 0.0 0.0\n"
      "Fe1  FE   0.0 0.0 0.0 0.3 0.5 0 0 0 0\n  0.0 0.0 0.0 0.0 0.0\n 1.0 0.0\n"
      "Phase B\n 1 0 0 0\nMn1  MN   0.5 0.5 0.5 0.4 1.0 0 0 0 0\n  0.0 0.0 0.0 0.0 0.0\n 2.0 0.0";
  ASSERT_TRUE(read_file(f)) << testing::PrintToString(error_lines());
  // Atoms are numbered through all phases: phase A has two, so the first atom of phase B is atom
  // 3.
  EXPECT_EQ(kv::atom(2).Atom_Label.trimmed(), "Fe1");
  EXPECT_EQ(kv::atom(3).Atom_Label.trimmed(), "Mn1");
  // The first index is the atom and the second the parameter: parameter 2 of atom 1 is its second
  // coordinate, 0.25.
  EXPECT_FLOAT_EQ(kv::params().Atom_Values(1, 2), 0.25f);
  EXPECT_FLOAT_EQ(kv::params().Atom_Codes(1, 1), 11.0f);
  EXPECT_FLOAT_EQ(kv::params().Phase_Values(2, 1, 1), 2.0f);
}

}  // namespace

namespace {

// The file ends where a Fourier or Chebyshev series might continue.
TEST_F(PcrPatternLines, EndOfFileAtTheSeriesTest) {
  SingleFile f;
  f.set("Nba", -4);
  f.background = " 1 2 3 4 5 6\n 0 0 0 0 0 0\n 7 8 9 10 11 12\n 0 0 0 0 0 0";
  f.phase = "";
  EXPECT_FALSE(read_file(f));
  EXPECT_EQ(error_lines(),
            (std::vector<std::string>{" => Unexpected end of file: line after the background coefficients of pattern  1",
                                      " => Please check your input file at line:     12 !"}));
}

}  // namespace
