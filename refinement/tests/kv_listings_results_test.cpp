// The per-cycle results listing: the whole main listing, summary and refined-parameters file
// of a final cycle of a small model, the switches (Sho, NCY, convergence), the phases it
// skips or treats apart, and the reflection-count marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refinement/tests/kv_listings_support.h"

namespace {

using kv_test::pad;
using kv_test::rep;
using Lines = std::vector<std::string>;

class ResultsListing : public kv_test::ListingTest {};

// The value, shift and sigma triples of the atom line and the polynomial background lines.
const std::string Atom_Line = " Fe1      0.13281 0.00781 0.00024  0.25000 0.00000 0.00000  0.37500 0.00000 0.00000 "
                              " 0.53906 0.03906 0.03125  1.00000 0.00000 0.00000";
const std::string G12_Zero = "  0.0000    ";

TEST_F(ResultsListing, FinalCycleOfOnePhaseAndOnePattern) {
  const Files f = run_cycle(5);
  const Lines out = {
      " " + rep('+', 120),
      "",
      " => CYCLE No.:    5",
      " " + rep('-', 87),
      " => Phase  1 Name: " + pad("Test phase", 70),
      " " + rep('-', 87),
      " => New parameters, shifts, and standard deviations",
      "",
      " Atom        x       dx      sx       y       dy      sy       z       dz      sz       B       dB      sB"
      "      occ.    docc.   socc.",
      "",
      Atom_Line,
      "[profile]",
      "",
      " ==> GLOBAL PARAMETERS FOR PATTERN#  1",
      "",
      "",
      " => Zero-point:    -0.0020   -0.0020    0.0010",
      " => Background Polynomial Parameters ==>",
      "       101.50      1.5000     0.50000    ",
      "     " + G12_Zero + G12_Zero + G12_Zero,
      "     " + G12_Zero + G12_Zero + G12_Zero,
      "     " + G12_Zero + G12_Zero + G12_Zero,
      "     " + G12_Zero + G12_Zero + G12_Zero,
      "     " + G12_Zero + G12_Zero + G12_Zero,
      "",
      " => Cos( theta)-shift parameter :   0.0000  0.0000  0.0000",
      " => Sin(2theta)-shift parameter :   0.0000  0.0000  0.0000",
      "[reliability 1]",
      "",
      " => Global user-weigthed Chi2 (Bragg contrib.):   1.25    ",
  };
  EXPECT_EQ(f.out, out);
  const Lines sum = {
      "",
      " ==> RESULTS OF REFINEMENT:",
      "",
      "",
      " => No. of fitted parameters:    4",
      "",
      "",
      rep('-', 78),
      " => Phase No.  1 " + pad("Test phase", 40) + pad("P m -3 m", 20),
      rep('-', 78),
      "",
      " =>  No. of reflections for pattern#:   1:    42  ",
      "",
      "",
      " ==> ATOM PARAMETERS:",
      "",
      "  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult",
      " Fe1     0.13281(  24)  0.25000(   0)  0.37500(   0)  0.539( 31)  1.000(  0)    1",
      "[profile]",
      "",
      " ==> GLOBAL PARAMETERS FOR PATTERN#  1",
      "",
      "",
      " => Zero-point:    -0.0020    0.0010",
      " => Background Polynomial Parameters ==>",
      rep(' ', 29) + "  101.50     0.50000    ",
      rep(' ', 29) + G12_Zero + G12_Zero,
      rep(' ', 29) + G12_Zero + G12_Zero,
      rep(' ', 29) + G12_Zero + G12_Zero,
      rep(' ', 29) + G12_Zero + G12_Zero,
      rep(' ', 29) + G12_Zero + G12_Zero,
      " ",
      " => Cos( theta)-shift parameter :   0.0000  0.0000",
      " => Sin(2theta)-shift parameter :   0.0000  0.0000",
      "[reliability 1]",
      "",
      " => Global user-weigthed Chi2 (Bragg contrib.):   1.25    ",
  };
  EXPECT_EQ(f.sum, sum);
  const std::string g4_zero = "   0.000    ";
  const Lines rpa = {
      "PHAS1 " + pad("Test phase", 30),
      "SPGR " + pad("P m -3 m", 20),
      "NATM    1",
      "COND    0   0   0   0",
      "ATOM Fe1      0.13281   0.25000   0.37500   0.53906   1.00000  0  0    1",
      "SIGM        0.00024   0.00000   0.00000   0.03125   0.00000",
      "PROF",
      "ZERO   -0.00195   0.00098",
      "BACK    101.5    " + g4_zero + g4_zero + g4_zero + g4_zero + g4_zero,
      "SIGM   0.5000    " + g4_zero + g4_zero + g4_zero + g4_zero + g4_zero,
      "RFAC",
  };
  EXPECT_EQ(f.rpa, rpa);
  // The recorded parameters: value, shift and sigma of each.
  kv::Refinement_Arrays& a = kv::arrays();
  EXPECT_FLOAT_EQ(a.VALX(1), 0.1328125f);
  EXPECT_FLOAT_EQ(a.DVX(1), 0.0078125f);
  EXPECT_FLOAT_EQ(a.SVALX(1), 0.000244140625f);
  EXPECT_FLOAT_EQ(a.VALX(4), 101.5f);
  EXPECT_FLOAT_EQ(a.SVALX(4), 0.5f);
  const Lines calls_expected = {"stats 1", "profile 1 1", "reliability 1 L.S. 5", "rfactors 1 5"};
  EXPECT_EQ(calls, calls_expected);
  // The text window: the global Chi2 line only.
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(lines().back(), kv::message_value_text(" => Global user-weigthed Chi2 (Bragg contrib.): ", 0, 1.25f, 2,
                                                  kv::MessageForm::Window_Area));
}
}  // namespace

namespace {

// Sho 1 with NCY 5: cycles 1 to 4 write nothing to the listings but still update; cycle 5
// writes everything. Sho 0 writes the main listing every cycle, the summary only at the end.
TEST_F(ResultsListing, ShortOutputAndTheFinalCycle) {
  for (int32_t sho : {1, 0}) {
    SCOPED_TRACE(sho);
    kv::reset_program_state();
    kv::bind_sink(sink_);
    SetUp();
    kv::runc().Sho = sho;
    for (int32_t c = 1; c <= 5; ++c) {
      const Files f = run_cycle(c);
      const bool final = c == 5;
      EXPECT_EQ(f.out.empty(), sho == 1 && !final) << c;
      EXPECT_EQ(f.sum.empty(), !final) << c;
      EXPECT_EQ(f.rpa.empty(), !final) << c;
      EXPECT_FLOAT_EQ(kv::params().Atom_Values(1, 1), 0.125f + 0.0078125f * float(c));
    }
  }
}

// Convergence at cycle 3 of 10 makes it the final cycle, with the two convergence lines after
// the cycle header and the text-window messages.
TEST_F(ResultsListing, ConvergenceMakesTheCycleFinal) {
  kv::runc().NCY = 10;
  kv::runc().Sho = 1;
  const Files f = run_cycle(3, kv::Converged_Status);
  ASSERT_GE(f.out.size(), 5u);
  EXPECT_EQ(f.out[2], " => CYCLE No.:    3");
  EXPECT_EQ(f.out[3], " =>  Convergence reached at this CYCLE !!!!");
  EXPECT_EQ(f.out[4], " =>  Parameter shifts set to zero");
  EXPECT_FALSE(f.sum.empty());
  EXPECT_EQ(f.rpa.front().substr(0, 5), "PHAS1");
  const auto shown = lines();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], kv::message_line_text(" ", kv::MessageForm::Window_Area));
  EXPECT_EQ(shown[1], kv::message_value_text(" Convergence reached at this CYCLE !!!!: CYCLE No.", 3, 0.0f, 1,
                                             kv::MessageForm::Window_Area));
}

// A phase that contributes only to excluded patterns is skipped: no header, no update; the
// atoms of the next phase keep their offset. The reflection-count marker "/2" appears when
// the two wavelengths differ by more than 1e-6.
TEST_F(ResultsListing, SkippedPhaseAndTheTwoWavelengthMarker) {
  kv::runc().Nph = 2;
  kv::ph(2) = kv::ph(1);
  kv::ph(2).Phase_Name = "Second";
  kv::atom(2) = kv::atom(1);
  kv::atom(2).Atom_Label = "O2";
  kv::php(2, 1).Contrib = 1;
  kv::NREF(2, 1) = 7;
  kv::codes().Phase_Fixed(1) = true;
  kv::params().Atom_Values(2, 1) = 0.5f;
  struct Marker {
    float l2;
    const char* mark;
  };
  for (const Marker& m : {Marker{1.5406f + 2.0e-6f, "/2"}, Marker{1.5406f + 1.0e-6f, "  "}}) {
    kv::pat(1).Lambda_Pair(2) = m.l2;
    const Files f = run_cycle(5);
    const std::string count = std::string(" =>  No. of reflections for pattern#:   1:     7") + m.mark;
    EXPECT_NE(std::find(f.sum.begin(), f.sum.end(), count), f.sum.end()) << m.mark;
    EXPECT_EQ(std::count_if(f.out.begin(), f.out.end(), [](const std::string& s) { return s.find("Name:") != s.npos; }),
              1);
    EXPECT_NE(std::find_if(f.out.begin(), f.out.end(), [](const std::string& s) { return s.rfind(" O2 ", 0) == 0; }),
              f.out.end());
    EXPECT_EQ(f.rpa.front().substr(0, 12), "PHAS2 Second");
  }
  EXPECT_FLOAT_EQ(kv::params().Atom_Values(1, 1), 0.125f);  // the skipped phase's atom
  EXPECT_EQ(calls[1], "profile 1 2");
}

// A profile-only phase gets its headers and counts and its atoms' main-listing lines with no
// column header; no summary atom lines and no ATOM records. Phase 12 prints "*" in PHAS.
TEST_F(ResultsListing, ProfileOnlyPhaseAndATwoDigitPhaseNumber) {
  kv::runc().Nph = 12;
  for (int32_t k = 1; k <= 11; ++k) kv::codes().Phase_Fixed(k) = true;
  kv::ph(12) = kv::ph(1);
  kv::ph(12).Jbt = 2;
  kv::ph(12).Nat = 1;
  kv::php(12, 1).Contrib = 1;
  for (int32_t k = 1; k <= 11; ++k) kv::ph(k).Nat = 0;
  const Files f = run_cycle(5);
  EXPECT_EQ(std::count(f.out.begin(), f.out.end(), " => New parameters, shifts, and standard deviations"), 0);
  EXPECT_NE(std::find(f.out.begin(), f.out.end(), Atom_Line), f.out.end());
  EXPECT_EQ(std::count(f.sum.begin(), f.sum.end(), " ==> ATOM PARAMETERS:"), 0);
  EXPECT_EQ(f.rpa[0], "PHAS* " + pad("Test phase", 30));
  EXPECT_EQ(std::count_if(f.rpa.begin(), f.rpa.end(), [](const std::string& s) { return s.rfind("ATOM", 0) == 0; }),
            0);
}

// A second run of the same job appends its records to the refined-parameters file.
TEST_F(ResultsListing, SecondRunAppendsToTheRefinedParametersFile) {
  open_units();
  kv::Write_Refinement_Results(5, 0);
  kv::close_run_units();
  const auto first = kv_test::split_lines(kv_test::read_text("job.rpa"));
  open_units();
  kv::Write_Refinement_Results(5, 0);
  const auto both = file("rpa");
  ASSERT_EQ(both.size(), 2 * first.size());
  EXPECT_EQ(std::vector<std::string>(both.begin(), both.begin() + std::ptrdiff_t(first.size())), first);
  EXPECT_EQ(both[first.size()].substr(0, 5), "PHAS1");
}

}  // namespace

namespace {

// Limits in force: a parameter stopped at its limit is listed after the pattern blocks, just
// before the Chi2 line, in both listings of a final cycle; with the main listing off the
// value is still clamped and nothing is written.
TEST_F(ResultsListing, ClampedParametersAreListedBeforeTheChi2) {
  kv::runc().Nre = 1;
  kv::Refinement_Arrays& a = kv::arrays();
  a.NUMPAR(1) = 1, a.VLIM1(1) = 0.0f, a.VLIM2(1) = 0.1298828125f;
  const Lines warning = {"",
                         " => WARNING!! the following parameters have gone out of limits!",
                         "",
                         "  -> Parameter no.:   1 Fixed to:     0.1299",
                         " ",
                         "",
                         " => Global user-weigthed Chi2 (Bragg contrib.):   1.25    "};
  kv::runc().Sho = 1;
  EXPECT_TRUE(run_cycle(1).out.empty());
  EXPECT_FLOAT_EQ(kv::params().Atom_Values(1, 1), 0.1298828125f);
  kv::params().Atom_Values(1, 1) = 0.125f;
  const Files f = run_cycle(5);
  ASSERT_GE(f.out.size(), warning.size());
  EXPECT_EQ(Lines(f.out.end() - std::ptrdiff_t(warning.size()), f.out.end()), warning);
  EXPECT_EQ(Lines(f.sum.end() - std::ptrdiff_t(warning.size()), f.sum.end()), warning);
  // The recorded shift is the computed one, the value the clamped one.
  EXPECT_FLOAT_EQ(a.VALX(1), 0.1298828125f);
  EXPECT_FLOAT_EQ(a.DVX(1), 0.0078125f);
}

}  // namespace

namespace {

// The records of one final cycle in their order: phase, atoms, the profile listing's, then
// per pattern ZERO, LAMB, MICR and the background (polynomial and Debye-like terms), then
// the reliability records.
TEST_F(ResultsListing, RefinedParametersRecordsInOrder) {
  kv::Pattern_Controls& c = kv::pat(1);
  c.MORE = 1;
  c.Nba = 1, c.Bkg_Sign = -1;
  kv::Param_State& pr = kv::params();
  pr.Global_Values(9, 1) = 1.5f;
  refine_global(1, 9, 5, 1.0f, 0.0078125f, 1.0f / 16777216.0f);
  kv::codes().Refined_Count = 5;
  pr.Global_Values(10, 1) = 0.5f, pr.Global_Values(11, 1) = 0.25f, pr.Global_Values(12, 1) = 0.125f;
  pr.Global_Values(26, 1) = 2.0f, pr.Global_Values(32, 1) = 3.5f;
  const std::string z = "   0.000    ";
  const std::string z5 = z + z + z + z + z;
  const Lines rpa = {"PHAS1 " + pad("Test phase", 30),
                     "SPGR " + pad("P m -3 m", 20),
                     "NATM    1",
                     "COND    0   0   0   0",
                     "ATOM Fe1      0.13281   0.25000   0.37500   0.53906   1.00000  0  0    1",
                     "SIGM        0.00024   0.00000   0.00000   0.03125   0.00000",
                     "PROF",
                     "ZERO   -0.00195   0.00098",
                     "LAMB    1.50781   0.00024",
                     "MICR    0.50000   0.00000   0.25000   0.00000   0.12500   0.00000",
                     "BACK    101.5    " + z5,
                     "SIGM   0.5000    " + z5,
                     "BACQ    2.000    " + z5,
                     "SIGM " + z + z5,
                     "BACD    3.500    " + z5,
                     "SIGM " + z + z5,
                     "RFAC"};
  EXPECT_EQ(run_cycle(5).rpa, rpa);
  EXPECT_FLOAT_EQ(c.Lambda_Pair(1), 1.5078125f);
}

}  // namespace
