// Every reader on cut and damaged versions of good files: each ends with its error or with
// a consistent record (npts points within the arrays, extrema of those points), never
// outside an array (the sanitizer build checks) and never with an exception.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "murvlib/tests/murv_pattern_files_support.h"
#include "runtime/format.h"

using namespace murv;
using namespace pattern_test;

namespace {

// Feeds the readers many slightly broken texts and accepts two outcomes, a reported error or a
// record that holds together. Each case pairs a reader with a small good text; damaged() derives
// the broken copies, the reader runs on each through an in-memory LineReader, and
// expect_consistent() judges the record. The global pattern_error links the last two steps, so
// nothing that changes it may come between them. A second test hands records with no points or a
// single point to the processing routines.
class Robustness : public PatternTest {};

using Reader = void (*)(fio::LineReader&, Diffraction_Pattern&);
// Reader is a plain pointer to a function of two parameters, and default arguments do not travel
// through such a pointer. Readers with further parameters therefore need a wrapper of this kind.
void gsas_cw(fio::LineReader& in, Diffraction_Pattern& p) { Read_Pattern_GSAS(in, p); }
void gsas_tof(fio::LineReader& in, Diffraction_Pattern& p) { Read_Pattern_GSAS(in, p, "TOF"); }
void isis(fio::LineReader& in, Diffraction_Pattern& p) {
  std::vector<Diffraction_Pattern> pats(3);
  int32_t n = 3;
  Read_Pattern_ISIS(in, pats, n);
  // Only the first of the three patterns is handed on, so the consistency check does not see the
  // other two.
  p = pats[0];
}

// The first lines of a fixture.
std::string head(const std::string& name, int lines) {
  const std::string all = slurp(fixture(name));
  std::size_t p = 0;
  // After the loop p stands on the last newline wanted, and the cut keeps that newline. A fixture
  // with fewer lines ends the loop with npos and is returned whole.
  for (int l = 0; l < lines && p != std::string::npos; ++l) p = all.find('\n', p + 1);
  return all.substr(0, p == std::string::npos ? all.size() : p + 1);
}

// A read that reports no error holds points, every one finite with a variance of no sign.
void expect_consistent(const Diffraction_Pattern& p, const std::string& what) {
  if (pattern_error.failed) return;
  // The order matters: with no points y(1) below would not exist, and with npts beyond an array
  // the loop would read outside it. A failed ASSERT leaves only this helper, so the caller goes on
  // with the next text.
  ASSERT_GE(p.npts, 1) << what;
  ASSERT_LE(std::size_t(p.npts), p.y.size()) << what;
  ASSERT_LE(std::size_t(p.npts), p.x.size()) << what;
  ASSERT_LE(std::size_t(p.npts), p.sigma.size()) << what;
  float lo = p.y(1), hi = p.y(1);
  for (int i = 1; i <= p.npts; ++i) {
    ASSERT_TRUE(std::isfinite(p.x(i)) && std::isfinite(p.y(i)) && std::isfinite(p.sigma(i))) << what;
    ASSERT_GE(p.sigma(i), 0.0f) << what;
    lo = std::min(lo, p.y(i)), hi = std::max(hi, p.y(i));
  }
  EXPECT_EQ(p.ymin, lo) << what;
  EXPECT_EQ(p.ymax, hi) << what;
}

// Prefixes of the text at every line end, and copies with single characters replaced.
std::vector<std::string> damaged(const std::string& good, std::mt19937& rng) {
  std::vector<std::string> out;
  for (std::size_t p = good.find('\n'); p != std::string::npos; p = good.find('\n', p + 1)) out.push_back(
      good.substr(0, p + 1));
  const std::string junk = "x-.9 0E+,;\t!#/";
  for (int k = 0; k < 300 && !good.empty(); ++k) {
    std::string s = good;
    // One character changes per copy. It may hit a newline and join two lines, or happen to be
    // replaced by itself, which leaves a good text. The loop condition keeps an empty text away
    // from the modulo by zero.
    s[rng() % s.size()] = junk[rng() % junk.size()];
    out.push_back(s);
  }
  return out;
}

}  // namespace

TEST_F(Robustness, DamagedFilesEndInAnErrorOrAConsistentRecord) {
  const std::string d1b = [] {
    std::string l4(112, ' ');
    // The fields are found by column, so each replacement is exactly as long as the blanks it
    // covers (8 and 9) and the line stays 112 characters long.
    l4.replace(23, 8, "  10.000");
    l4.replace(76, 9, "    0.100");
    return "1\n2\n3\n" + l4 + "\n  12\n" +
        fio::line("(10(i2,f8.0))", 1, 5.0f, 1, 6.0f, 1, 7.0f, 1, 8.0f, 1, 9.0f, 1, 1.0f, 1, 2.0f, 1, 3.0f, 1, 4.0f, 1,
                  5.0f, 1, 6.0f, 1, 7.0f) + "\nend\n";
  }();
  struct Case {
    Reader reader;
    std::string good;
  };
  // The good texts are kept small and their ranges agree with their data, so that damage is what
  // upsets the reader. For example, 10 to 11.1 by 0.1 is 12 points, given as a row of ten and a
  // row of two, and seven points from 1 by 0.1 put the second data line at 1 + 5 * 0.1 = 1.5.
  const Case cases[] = {
      {Read_Pattern_NLS, "! t\n10 0.1 11.1\n" +
       std::string("   1.0   2.0   3.0   4.0   5.0   6.0   7.0   8.0   9.0  10.0\n") +
                             "   1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0\n   5.0   6.0\n   1.0   "
                             "1.0\n"},
      {Read_Pattern_D1A_D2B, "t\n                      50\n   10000\n  2000.0  1000.0\n" +
       fio::line("(10(i2,f6.0))", 1, 5.0f, 2, 6.0f, 1, 7.0f) + "\n  -1000.\n"},
      {Read_Pattern_D1A_Old, "10 0.1 10.2\n" + fio::line("(10(i2,f6.0))", 1, 5.0f, 2, 6.0f, 1, 7.0f) + "\n"},
      {Read_Pattern_D1B_D20, d1b},
      {Read_Pattern_G41, "t\n2\n3\n! c\n4 1 1 1 10 10\n10 0.1 10.3\n1 2 3 4\n1 1 1 1\n"},
      {Read_Pattern_DMC, head("dmc_sig.dat", 12)},
      {Read_Pattern_Socabim, head("uxd_counts.uxd", 16)},
      {Read_Pattern_Socabim, "_2THETA=10\n_STEPSIZE=0.1\n_STEPCOUNT=4\n_2THETACPS=1\n;x\n10.0;1;2\n10.2;3\n"},
      {Read_Pattern_XYSigma, head("xysigma_inter.dat", 20)},
      {Read_Pattern_XYSigma, "t\n# c\n1 2 3\n2 3 4\n3 4 5\n"},
      {gsas_cw, "t\nBANK 1 12 2 CONST 1000 5 0 0 STD\n" + fio::line("(10(i2,f6.0))", 1, 5.0f, 2, 6.0f, 1, 7.0f) +
       "\nBANK 2\n"},
      {gsas_cw, "t\nBANK 1 4 1 CONST 1000 5 0 0 ESD\n" +
       fio::line("(10f8.0)", 5.0f, 1.0f, 6.0f, 2.0f, 7.0f, 1.0f, 8.0f, 1.0f) + "\n"},
      {gsas_tof, "t\nBANK 1 4 1 RALF 32000 3200 0 0 ALT\n" +
       fio::line("(4(f8.0,f7.1,f5.1))", 32000.0f, 1.0f, 1.0f, 35200.0f, 2.0f, 1.0f, 38400.0f, 3.0f, 1.0f, 41600.0f,
                 4.0f, 1.0f) + "\n"},
      {Read_Pattern_CSV, head("scan_3501.csv", 16)},
      {Read_Pattern_UDF, head("scan_3501.udf", 14)},
      {Read_Pattern_JCP, "t\n## FIRSTX= 1\n## DELTAX= 0.1\n## NPOINTS= 7\n## XYDATA= X++<Y..Y>\n" +
                             fio::line("(f9.3,1x,5f11.3)", 1.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f) + "\n" +
                             fio::line("(f9.3,1x,5f11.3)", 1.5f, 6.0f, 7.0f) + "\n## END=\n"},
      {Read_Pattern_XRDML, head("scan_current.xrdml", 24)},
      {Read_Pattern_Time_Variable, "t\n2\n3\n4\n10 0.1 10.3\n" +
       fio::line("(5(f6.0,f10.0))", 1.0f, 5.0f, 2.0f, 6.0f, 1.0f, 7.0f, 1.0f, 8.0f) + "\n"},
      {Read_Pattern_Free, "t\nTSAMP 3\n10 0.1 11 s\n1 2 3 4 5 6 7 8 9 10 11\n"},
      {Read_Pattern_Free, "BANK 1 12 1 CONST 1000 5\n1 2 3 4 5 6 7 8 9 10 11 12\n"},
      {isis, "t\nfac_y 2\nBANK 1 RALF\n1 2 3\n2 3 4\n\nBANK 2\n1 2 0\n2 1 0\n"},
      {isis, "t\nBANK 1\n1 2 3\n2 3 4\n0 0 0\nBANK 2\n1 2 0\n2 1 0\n"},
  };
  // The fixed seed gives the same damaged texts on each run, so a failure can be repeated. All
  // cases draw from this one generator, so adding or moving a case changes the damage done to
  // those after it.
  std::mt19937 rng(20261227);
  for (const Case& c : cases) {
    for (const std::string& text : damaged(c.good, rng)) {
      // A new record for each text, so no points from an earlier read can pass for the result of
      // this one.
      Diffraction_Pattern p;
      auto in = fio::LineReader::from_text(text);
      ASSERT_NO_THROW(c.reader(in, p)) << text;
      expect_consistent(p, text);
    }
  }
}

TEST_F(Robustness, ProcessingRoutinesOnDegenerateRecords) {
  Diffraction_Pattern empty;
  int32_t n = 0;
  // With no points there is nothing to work on. The calls without a check of their own only have
  // to return without touching an array.
  EXPECT_EQ(Peak_Half_Width(empty, 1.0f, 1.0f, 0.0f), -1.0f);
  Auto_Background_Points(empty, 1, 1);
  float v[2] = {1, 1}, pos[2] = {1, 2};
  Set_Background_Inter(empty, v, pos, 1);
  Set_Background_Poly(empty, 50.0f, {}, 0);
  Noisy_Points_Analysis(empty, n);
  std::vector<Diffraction_Pattern> one(1);
  const bool sel[1] = {true};
  Diffraction_Pattern merged;
  Rebin_Pattern(one, 1, sel, merged);
  EXPECT_EQ(merged.npts, 0);

  Diffraction_Pattern single;
  Allocate_Diffraction_Pattern(single, 1);
  single.y(1) = 5.0f;
  single.ymax = 5.0f;
  // One point forms no interval that could hold the peak, so the answer is the failure value -1
  // even though the position and height match the point.
  EXPECT_EQ(Peak_Half_Width(single, 0.0f, 5.0f, 0.0f), -1.0f);
  Auto_Background_Points(single, 2, 3);
  EXPECT_TRUE(pattern_error.failed);
  Set_Background_Inter(single, v, pos, 2);
  Noisy_Points_Analysis(single, n);
  EXPECT_EQ(n, 0);
}
