// The listing call of the integrated-data statistics: the Fourier lines in their five layouts
// (groups with a code-0 member, an observation at zero, flipping ratios), the merge of the
// Fourier file after the last phase, the reflection lines of the listing, the bad-reflection
// list of a run of two phases against each phase's own largest difference, the sorted .prf
// with its title rule, the flipping-ratio .hkl, and the file of calculated intensities of the
// simulation mode read back through the integrated-intensity reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "refinement/integrated/kv_integrated_file.h"
#include "refinement/integrated/kv_integrated_output.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_state.h"
#include "refinement/tests/kv_integrated_support.h"
#include "runtime/format.h"

namespace {

using kv_test::read_text;
using kv_test::split_lines;

// Each test fills the integrated-data arrays by hand, calls the statistics routine, or in one case
// the intensity writer directly, and compares the text left on disk with literal lines. Rows run
// from top() downwards with phase 2 below phase 1, so phase 1 has to be loaded first. The routine
// takes the pattern, the phase, a report mode (0 for a cycle, 1 for the end of the run) and a
// cycle number. State lives in the kv globals, so tests with several calls reopen units, delete
// files or reset arrays between them. A negative Fo leaves the observation to a later row of the
// group.
struct Row {
  int32_t h, k, l, code;
  float FF, corr, Fo, sig, phase, A, B, s;
};

// Both phases get the same cell and unit scales, so expected numbers follow from the rows alone; a
// test that uses phase 2 raises Nph to 2 itself, since Nph decides which phase counts as the last.
class SxtalListingTest : public kv_test::IntegratedTest {
 protected:
  void SetUp() override {
    IntegratedTest::SetUp();
    kv::bind_integrated_listing();
    kv::runc().Nph = 1;
    kv::runc().Cry = 1;
    kv::runc().Pcr_Title = "Listing test";
    for (int32_t ph = 1; ph <= 2; ++ph) {
      set_phase(ph, "P 1", {5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f});
      kv::ph(ph).Phase_Name = "Test phase";
      kv::php(ph, 1).Irf = 4;
      pv(ph, kv::PS_Scale) = 1.0f;
    }
  }
  // The rows of phase ph (phase 1 from MaxREFLX down, phase 2 below it).
  void rows(int32_t ph, const std::vector<Row>& v) {
    // The count is stored before the rows because loading phase 2 reads the count of phase 1: with
    // five rows in phase 1, phase 2 starts at top() - 5.
    kv::NREF_Int(ph, 1) = int32_t(v.size());
    const int32_t base = ph == 1 ? top() : top() - kv::NREF_Int(1, 1);
    kv::Nobserv(ph, 1) = int32_t(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      const Row& x = v[i];
      const int32_t r = base - int32_t(i);
      A().IREFS(r, 1) = kv::irefs_code(ph, 1, x.h, x.k, x.l);
      A().ICOD(r, 1) = x.code;
      A().FF(r, 1) = x.FF;
      A().CORR(r, 1) = x.corr;
      A().FOBS(r, 1) = x.Fo;
      A().SIGM(r, 1) = x.sig;
      A().FHASEN(r, 1) = x.phase;
      A().ASFA(r, 1) = x.A;
      A().BSFA(r, 1) = x.B;
      A().REFS(r, 4, 1) = x.s;
      // The sum grows with each call and is not cleared here. Negative group members add nothing:
      // fourier_rows gives 9 + 0 + 0 + 20 + 0 = 29.
      kv::SumF2(ph, 1) += std::max(x.Fo, 0.0f);
    }
  }
  // A failed open leaves this helper alone; the calling test is marked as failed but runs on.
  static void open_fourier() {
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Fourier, "job.fou", fio::OpenMode::Replace).ok());
  }
  // Closing comes first so that everything written has reached the file; the unit must be opened
  // again before the next Fourier output.
  static std::string close_and_read(int32_t unit, const std::string& name) {
    kv::front().Units.close(unit);
    return read_text(name);
  }
};

// A single reflection (F_o 9 over F_c^2 4), a group of three (the code-0 member adds no
// entry: C = 1 + 4, u = 2) and an observation at zero (F_o' 0, sigma F_c sqrt(sigma / C)).
const std::vector<Row> fourier_rows = {
    {1, 2, 3, 1, 4.0f, 1.0f, 9.0f, 0.6f, 1.5707964f, 0.0f, 2.0f, 0.25f},
    {2, 0, 0, 1, 1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.30f},
    {2, 1, 0, 0, 9.0f, 1.0f, -1.0f, 1.0f, 0.0f, 3.0f, 0.0f, 0.30f},
    {2, 1, 1, 1, 4.0f, 1.0f, 20.0f, 2.0f, 0.0f, 2.0f, 0.0f, 0.31f},
    {3, 0, 0, 1, 4.0f, 1.0f, 0.0f, 4.0f, 0.0f, 2.0f, 0.0f, 0.35f},
};

// Amplitudes are square roots: 9 gives F_o' 3 with sigma 0.6 / (2 x 3) = 0.1. The group shares its
// observation in proportion to the calculated part: u = sqrt(20 / 5) = 2 turns F_c 1 and 2 into 2
// and 4, with sigmas 0.1 and 0.2. For the observation at zero that division would fail, so the
// sigma is 2 x sqrt(4 / 4) = 2.
TEST_F(SxtalListingTest, FourierLayouts) {
  struct Case {
    int32_t fou;
    std::string text;
  };
  // Columns after h k l: layout 1 has F_c, phase, F_o', sigma; 2 has F_o', sigma; 3 has A, B,
  // F_o', s; 4 has F_o', F_c, phase; 5 has F_c, phase, F_o', sigma, s. Layouts 1 and 2 start with
  // a phase line, and 7 writes nothing.
  const std::vector<Case> cases = {
      {1,
       " Phase no.:   1 Test phase                    \n"
       "    1    2    3    2.0000   90.0000    3.0000    0.1000\n"
       "    2    0    0    1.0000    0.0000    2.0000    0.1000\n"
       "    2    1    1    2.0000    0.0000    4.0000    0.2000\n"
       "    3    0    0    2.0000    0.0000    0.0000    2.0000\n"},
      {2,
       " Phase no.:   1 Test phase                    \n"
       "   1   2   3    3.00    0.10\n"
       "   2   0   0    2.00    0.10\n"
       "   2   1   1    4.00    0.20\n"
       "   3   0   0    0.00    2.00\n"},
      {3,
       "   1   2   3    0.0000    2.0000    3.0000 0.25000\n"
       "   2   0   0    1.0000    0.0000    2.0000 0.30000\n"
       "   2   1   1    2.0000    0.0000    4.0000 0.31000\n"
       "   3   0   0    2.0000    0.0000    0.0000 0.35000\n"},
      {4,
       "   1   2   3      3.0000      2.0000     90.0000\n"
       "   2   0   0      2.0000      1.0000      0.0000\n"
       "   2   1   1      4.0000      2.0000      0.0000\n"
       "   3   0   0      0.0000      2.0000      0.0000\n"},
      {5,
       "   1   2   3      2.000000     90.000000      3.000000      0.100000      0.250000\n"
       "   2   0   0      1.000000      0.000000      2.000000      0.100000      0.300000\n"
       "   2   1   1      2.000000      0.000000      4.000000      0.200000      0.310000\n"
       "   3   0   0      2.000000      0.000000      0.000000      2.000000      0.350000\n"},
      {7, ""},
  };
  kv::runc().Nph = 2;  // not the last phase: no merge
  kv::php(1, 1).iPow = 1;
  rows(1, fourier_rows);
  // Each round replaces the file, so a layout is compared without the lines of the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fou);
    kv::pat(1).Fou = c.fou;
    open_fourier();
    kv::Sxtal_Statistics(1, 1, 1, 1);
    EXPECT_EQ(close_and_read(kv::Unit_Fourier, "job.fou"), c.text);
  }
  // Without a run mode no lines are written.
  kv::runc().Cry = 0;
  kv::pat(1).Fou = 3;
  open_fourier();
  kv::Sxtal_Statistics(1, 1, 1, 1);
  EXPECT_EQ(close_and_read(kv::Unit_Fourier, "job.fou"), "");
}

TEST_F(SxtalListingTest, FlippingRatiosCarryTheirOwnSigma) {
  kv::runc().Nph = 2;
  kv::php(1, 1).Itypdata = 2;
  rows(1, {{1, 1, 0, 1, 1.1f, 1.0f, 1.2f, 0.05f, 0.5f, 3.0f, 4.0f, 0.2f}});
  const std::string head = " Phase no.:   1 Test phase                    \n";
  const std::pair<int32_t, std::string> cases[] = {
      {1, head + "    1    1    0    5.0000   28.6479    5.0000    0.0000\n"},
      {2, head + "   1   1   0    5.00    0.00\n"},
      {5, "   1   1   0      5.000000     28.647890      5.000000      0.000001      0.200000\n"}};
  for (const auto& [fou, text] : cases) {
    kv::pat(1).Fou = fou;
    open_fourier();
    kv::Sxtal_Statistics(1, 1, 1, 1);
    EXPECT_EQ(close_and_read(kv::Unit_Fourier, "job.fou"), text) << fou;
  }
}

// With Nph at 1 this phase is the last, which triggers the merge. 1 0 0 and -1 0 0 become one
// reflection; their sigmas are 0.6 / (2 x 3) = 0.1 and 0.6 / (2 x 4) = 0.075, so the weights are
// 100 and 177.8 and the mean is 3.64, nearer to the more precise 4.
TEST_F(SxtalListingTest, LastPhaseMergesTheFourierFile) {
  kv::pat(1).Fou = 5;
  kv::pat(1).Job = 1;
  rows(1, {{1, 0, 0, 1, 4.0f, 1.0f, 9.0f, 0.6f, 0.0f, 2.0f, 0.0f, 0.1f},
           {-1, 0, 0, 1, 4.0f, 1.0f, 16.0f, 0.6f, 0.0f, 2.0f, 0.0f, 0.1f}});
  open_fourier();
  kv::Sxtal_Statistics(1, 1, 1, 1);
  EXPECT_EQ(kv::front().Units.find(kv::Unit_Fourier), nullptr);  // closed after the merge
  // F_o' 3 and 4 with sigmas 0.1 and 0.075: the inverse-variance mean.
  const float w1 = 1.0f / (0.1f * 0.1f), w2 = 1.0f / (0.075f * 0.075f);
  int32_t h = 0, k = 0, l = 0;
  float avg = 0, Fc = 0, phase = 0;
  const std::string merged = read_text("job.fou");
  ASSERT_EQ(split_lines(merged).size(), 1u);
  // The merged file keeps the name job.fou but has its own columns: h k l, mean F_o', F_c and
  // phase, without sigma or s.
  ASSERT_TRUE(fio::read(merged, "(3i4,2f14.8,f12.4)", h, k, l, avg, Fc, phase).ok());
  EXPECT_EQ(h, 1);
  EXPECT_NEAR(avg, (3.0f * w1 + 4.0f * w2) / (w1 + w2), 1e-6f);
  EXPECT_EQ(Fc, 2.0f);
  EXPECT_NE(read_text("job.mrg").find(" => Number of reflections read               :      2"), std::string::npos);
}

// The difference of the first row is (9 - 4) / 0.6 = 8.3333. A code-0 row is still listed, but
// marked Excl and with its calculated value and difference at zero, although FF times CORR is 4.
TEST_F(SxtalListingTest, ListingLines) {
  kv::pat(1).Fou = 0;
  rows(1, {{1, 2, 3, 1, 4.0f, 1.0f, 9.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.25f},
           {1, 0, 0, 0, 4.0f, 1.0f, 4.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.15f}});
  kv::Sxtal_Statistics(1, 1, 1, 1);
  const std::string out = listing();
  EXPECT_NE(out.find(" => F2cal= scale*Corr*F2\n"
                     "   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)     Dif/sig   Extinction(y)"
                     "      Sinthet/lamb  Lambda/2-Contr\n"
                     "   1   2   3   0     1       9.0000       4.0000        0.0000        8.3333     1.00000     "
                     "       0.25000       0.00000\n"
                     "   1   0   0   0     0       4.0000       0.0000        0.0000        0.0000     1.00000 Excl"
                     "       0.15000       0.00000\n"),
            std::string::npos)
      << out;
}

// Members print their own calculated values and no observation. The row that closes the group adds
// a second line with the sum 1 + 4 = 5 and the difference (20 - 5) / 2 = 7.5.
TEST_F(SxtalListingTest, GroupedPowderLines) {
  kv::pat(1).Fou = 0;
  kv::php(1, 1).iPow = 1;
  rows(1, {{2, 0, 0, 1, 1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.30f},
           {2, 1, 1, 1, 4.0f, 1.0f, 20.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.31f}});
  A().extraSXinfo(top(), 1) = "first member";
  kv::Sxtal_Statistics(1, 1, 1, 1);
  const std::string out = listing();
  // Member: h k l nu code, 13 blanks under F2obs, calc, magnetic part, 14 blanks, CORR, mark, s,
  // half-wavelength term, info; the observation's second line: F_o, C and D_w.
  const std::string blank13(13, ' '), blank14(14, ' ');
  EXPECT_NE(out.find("   2   0   0   0     1" + blank13 + "       1.0000        0.0000" + blank14 +
                     "     1.00000            0.30000       0.00000  first member\n"
                     "   2   1   1   0     1" + blank13 + "       4.0000        0.0000" + blank14 +
                     "     1.00000            0.31000       0.00000\n" + std::string(22, ' ') +
                     "      20.0000       5.0000" + blank14 + "        7.5000\n"),
            std::string::npos)
      << out;
}

// The limits are 0.6 x 8.33 = 5.0 for phase 1 and 0.6 x 1 = 0.6 for phase 2. The rows tell a
// shared maximum apart from separate ones: with 8.33 for both, 0 0 1 would drop out, and with 1
// for both, the 0.7 of 1 0 0 would be listed.
TEST_F(SxtalListingTest, BadReflectionsOfEveryPhaseAgainstTheirOwnLargestDifference) {
  kv::runc().Nph = 2;
  kv::pat(1).Fou = 0;
  rows(1, {{1, 2, 3, 1, 4.0f, 1.0f, 9.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.25f},    // D 8.33
           {1, 0, 0, 1, 4.0f, 1.0f, 4.7f, 1.0f, 0.0f, 0.0f, 0.0f, 0.15f}});  // D 0.7: below 0.6 x 8.33
  rows(2, {{0, 0, 1, 1, 4.0f, 1.0f, 5.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.10f},    // D 1
           {0, 0, 2, 1, 4.0f, 1.0f, 4.1f, 1.0f, 0.0f, 0.0f, 0.0f, 0.20f}});  // D 0.1
  // The cycle pass runs over both phases before the first final pass, so phase 1 is reported after
  // phase 2 has had its differences computed.
  for (int32_t ph : {1, 2}) kv::Sxtal_Statistics(1, ph, 0, 1);
  for (int32_t ph : {1, 2}) kv::Sxtal_Statistics(1, ph, 1, 1);
  EXPECT_EQ(read_text("job_bad_refl.hkl"),
            "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)\n"
            "  ------------------------------------------------------------\n"
            "  => PCR-file:job.pcr\n"
            "  => F2cal= scale*Corr*F2\n"
            "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   \n"
            "   1   2   3   0     1       9.0000       4.0000        8.3333\n"
            "   0   0   1   0     1       5.0000       4.0000        1.0000\n");
  // The simulation mode opens no list.
  std::filesystem::remove("job_bad_refl.hkl");
  kv::runc().Cry = 4;
  kv::Sxtal_Statistics(1, 1, 1, 1);
  EXPECT_FALSE(std::filesystem::exists("job_bad_refl.hkl"));
}

// Lines are ordered by s, not by row: 0 1 0 at 0.10 precedes 1 2 3 at 0.25, and the info text set
// on the first row has to move with it. The code-0 row is left out even though its s is the
// smallest.
TEST_F(SxtalListingTest, ProfileFileSortedWithItsTitle) {
  kv::pat(1).Fou = 0;
  kv::pat(1).Prf = 1;
  rows(1, {{1, 2, 3, 1, 4.0f, 1.0f, 9.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.25f},
           {1, 0, 0, 0, 4.0f, 1.0f, 4.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.05f},  // excluded
           {0, 1, 0, 1, 4.0f, 1.0f, 5.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.10f}});
  A().extraSXinfo(top(), 1) = "info text";
  // A leading COMM is cut from the title and the blank after it stays; Comment does not match and
  // is kept whole.
  const std::pair<std::string, std::string> titles[] = {{"COMM Listing test", " Listing test"},
                                                        {"Comment", "Comment"}};
  // The whole file is compared in both rounds, so the second call must replace the first file, not
  // append to it.
  for (const auto& [title, head] : titles) {
    kv::runc().Pcr_Title = title;
    kv::Sxtal_Statistics(1, 1, 1, 1);
    EXPECT_EQ(read_text("job.prf"),
              head + "\n"
                     " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv"
                     "        Additional information            \n"
                     "     0.10000        5.00        4.00        1.00        1.00   0   1   0    0\n"
                     "     0.25000        9.00        4.00        0.50       10.00   1   2   3    0info text\n");
  }
  kv::pat(1).Prf = 0;
  std::filesystem::remove("job.prf");
  kv::Sxtal_Statistics(1, 1, 1, 1);
  EXPECT_FALSE(std::filesystem::exists("job.prf"));
}

// The calculated ratio is FF alone: 1.1 is printed unchanged while CORR 0.9 appears just in the
// extinction column. Differences keep their sign, (0.7 - 0.8) / 0.05 = -2. The heading is written
// once and the unit stays open between the phases, so phase 2 appends its line.
TEST_F(SxtalListingTest, FlippingRatioFileOfTwoPhases) {
  kv::runc().Nph = 2;
  kv::pat(1).Fou = 0;
  kv::pat(1).Hkl = 2;
  for (int32_t ph : {1, 2}) kv::php(ph, 1).Itypdata = 2;
  rows(1, {{1, 1, 0, 1, 1.1f, 0.9f, 1.2f, 0.05f, 0.0f, 3.0f, 4.0f, 0.2f}});
  rows(2, {{0, 0, 2, 1, 0.8f, 1.0f, 0.7f, 0.05f, 0.0f, 1.0f, 0.0f, 0.3f}});
  A().GAM(top(), 1) = 0.25f;
  for (int32_t ph : {1, 2}) kv::Sxtal_Statistics(1, ph, 1, 1);
  EXPECT_EQ(kv::front().Units.find(10), nullptr);  // closed after the last phase
  EXPECT_EQ(read_text("job.hkl"),
            " => Flipping Ratios (I+/I-):\n"
            "   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)      Mag(A)      Mag(B)"
            "   Extinction(y)     Sinthet/lamb    q2=sin^2(alpha)\n"
            "   1   1   0     1      1.2000      1.1000      2.0000      0.0000      0.0000      3.0000      4.0000"
            "      0.9000            0.20000       0.25000\n"
            "   0   0   2     1      0.7000      0.8000     -2.0000      0.0000      0.0000      1.0000      0.0000"
            "      1.0000            0.30000       0.00000\n");
}

// The written intensity is scale x FF x CORR, with the scale picked by the code: code 1 gives 1 x
// 4 x 0.9 = 3.6, code 2 gives 2 x 9 x 0.8 = 14.4. Since the scale is already applied, the file
// carries code 1 for both. Phase 1 goes to job.int, phase 2 to job_ph2.int.
TEST_F(SxtalListingTest, CalculatedIntensitiesOfEachPhaseReadBack) {
  kv::runc().Nph = 2;
  kv::runc().Cry = 4;
  kv::runc().Pcr_Title = "COMM simulated";
  for (int32_t ph : {1, 2}) kv::php(ph, 1).Lambda = 0.8405f;
  rows(1, {{1, 2, 3, 1, 4.0f, 0.9f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.25f},
           {1, 0, 0, 2, 9.0f, 0.8f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.15f},
           {0, 0, 1, 1, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.1f}});  // q 0: not written
  rows(2, {{0, 1, 0, 1, 2.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.2f}});
  pv(1, 2) = 2.0f;
  A().GAM(top(), 1) = 0.5f;
  A().GAM(top() - 1, 1) = 0.25f;
  // Phase 1 fills three rows, so the first row of phase 2 is top() - 3, even though one phase 1
  // row is not written.
  A().GAM(top() - 3, 1) = 0.75f;
  for (int32_t ph : {1, 2}) kv::Sxtal_Statistics(1, ph, 1, 1);
  EXPECT_EQ(read_text("job.int"),
            "COMM simulated\n"
            "(3i4,2f13.4,i3,4f8.4)\n"
            "!  Lambda  Itypdata  iPow \n"
            "  0.8405       0       0\n"
            "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)\n"
            "   1   2   3       3.6000       0.1000  1  0.9000  0.5000\n"
            "   1   0   0      14.4000       0.1000  1  0.8000  0.2500\n");
  ASSERT_TRUE(std::filesystem::exists("job_ph2.int"));
  EXPECT_NE(read_text("job_ph2.int").find("   0   1   0       1.0000       0.1000  1  0.5000  0.7500\n"),
            std::string::npos);
  // Read back: the same indices, values, sigmas and codes.
  const std::string text = read_text("job.int");
  // The arrays are cleared and the simulation mode is left before reading, so the values checked
  // below come from the file.
  kv::integrated().reset();
  kv::runc().Cry = 0;
  write_int(1, text);
  kv::Read_Integrated_Intensities(1, 1);
  ASSERT_EQ(kv::NREF_Int(1, 1), 2);
  EXPECT_EQ(kv::irefs_hkl(A().IREFS(top(), 1)), (std::array<int32_t, 3>{1, 2, 3}));
  EXPECT_EQ(kv::irefs_hkl(A().IREFS(top() - 1, 1)), (std::array<int32_t, 3>{1, 0, 0}));
  EXPECT_NEAR(A().FOBS(top(), 1), 3.6f, 1e-5f);
  EXPECT_NEAR(A().FOBS(top() - 1, 1), 14.4f, 1e-5f);
  EXPECT_NEAR(A().SIGM(top() - 1, 1), 0.1f, 1e-6f);
  EXPECT_EQ(A().ICOD(top() - 1, 1), 1);
}

}  // namespace

namespace {

// With iPow 2, CORR holds the j LP factor, so the listed multiplicity is not applied again: 2 x 3
// = 6 although Mult is 4. The group sum is 6 + 4 = 10 and the difference (12 - 10) / 2 = 1.
TEST_F(SxtalListingTest, PowderClusterLines) {
  kv::pat(1).Fou = 0;
  kv::php(1, 1).iPow = 2;
  rows(1, {{1, 1, 0, 1, 2.0f, 3.0f, -1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.20f},
           {2, 0, 0, 1, 1.0f, 4.0f, 12.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.21f}});
  A().MLT(top(), 1) = 4;
  A().MLT(top() - 1, 1) = 2;
  kv::Sxtal_Statistics(1, 1, 1, 1);
  const std::string out = listing();
  // Member: multiplicity, calc, magnetic part, FF, j LP and s; the observation's second line:
  // F_o, the group sum, D_w and the mark.
  const std::string b13(13, ' '), b14(14, ' '), b20(20, ' ');
  EXPECT_NE(out.find(" => Ical= scale*j*LP*Corr*F2  (C.W.)\n"
                     "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)      Dif/sig        "
                     "F2cal(Nuc+Mag)"
                     "        jLP     Sinthet/lamb\n"
                     "   1   1   0   0     4" + b13 + "       6.0000        0.0000" + b20 +
                     "        2.0000        3.0000       0.20000\n"
                     "   2   0   0   0     2" + b13 + "       4.0000        0.0000" + b20 +
                     "        1.0000        4.0000       0.21000\n" + std::string(22, ' ') +
                     "      12.0000      10.0000" + b14 + "        1.0000     \n"),
            std::string::npos)
      << out;
}

}  // namespace

namespace {

// Both rows have the indices 1 0 0 and differ by the vector number, 0 for the fundamental and 1
// for the satellite, so the nvk column is what keeps them apart on reading.
TEST_F(SxtalListingTest, CalculatedIntensitiesWithVectorsAndOrientationMatrixReadBack) {
  kv::runc().Cry = 4;
  kv::php(1, 1).Lambda = 1.2f;
  kv::php(1, 1).Itypdata = 0;
  kv::php(1, 1).UB_Given = true;
  for (int32_t i = 1; i <= 3; ++i) kv::php(1, 1).UB_Matrix(i, i) = 0.2f;
  kv::ph(1).Nvk = 1;
  kv::params().Kvec_Values(1, 1, 3) = 0.5f;
  rows(1, {{1, 0, 0, 1, 4.0f, 0.9f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.1f},
           {1, 0, 0, 1, 2.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.12f}});
  A().IHKL(top() - 1, 1) = 1;
  A().GAM(top(), 1) = 0.5f;  // written whatever q is, with propagation vectors
  // The writer is called without a statistics pass before it, and the intensity column is 0
  // although FF x CORR of the first row is 3.6. This test covers the header, vector and matrix
  // layout, not the values.
  kv::Write_Calculated_Int_File(1, 1);
  EXPECT_EQ(read_text("job.int"),
            "Listing test\n"
            "(4i4,2f13.4,i3,4f8.4)\n"
            "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat \n"
            "  1.2000       0       0   0.00000   0.00000    1\n"
            "   0.2000   0.0000   0.0000\n"
            "   0.0000   0.2000   0.0000\n"
            "   0.0000   0.0000   0.2000\n"
            "    1\n"
            "    1   0.00000   0.00000   0.50000\n"
            "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)\n"
            "   1   0   0   0       0.0000       0.1000  1  0.9000  0.5000\n"
            "   1   0   0   1       0.0000       0.1000  1  1.0000  0.0000\n");
  const std::string text = read_text("job.int");
  kv::integrated().reset();
  kv::runc().Cry = 0;
  // Cleared so that the check below proves that the reader sets it from the header.
  kv::php(1, 1).UB_Given = false;
  write_int(1, text);
  kv::Read_Integrated_Intensities(1, 1);
  ASSERT_EQ(kv::NREF_Int(1, 1), 2);
  EXPECT_TRUE(kv::php(1, 1).UB_Given);
  EXPECT_EQ(kv::php(1, 1).UB_Matrix(2, 2), 0.2f);
  EXPECT_EQ(A().IHKL(top(), 1), 0);
  EXPECT_EQ(A().IHKL(top() - 1, 1), 1);
  EXPECT_EQ(A().ICOD(top() - 1, 1), 1);
  EXPECT_NEAR(A().SIGM(top(), 1), 0.1f, 1e-6f);
}

}  // namespace
