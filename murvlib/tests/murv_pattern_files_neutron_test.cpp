// The pattern record's storage and the readers of the neutron and older fixed-column layouts
// (NLS, D1A/D2B, old D1A, D1B/D20, G41, DMC/HRPT, ISIS banks, counting time per point):
// their counts and variances, the implied-decimal fields (gfortran's values), the DMC fixture
// against xyconv, and every failure message from a minimal broken file.
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/tests/murv_pattern_files_support.h"
#include "murvlib/tests/test_support.h"
#include "runtime/format.h"

using namespace murv;
using namespace pattern_test;

namespace {

// Checks the pattern record's allocation and release, then feeds the text-layout readers and
// compares the Diffraction_Pattern they fill. Small builders compose the input with the fio
// formatter, placing zero counts, zero counters and implied-decimal fields at known points so that
// the expected variances can be worked out by hand. A test wraps such a string with text(), or
// opens a fixture, passes it to one reader, and looks at the shared pattern_error before trusting
// the arrays. The sigma array holds variances, not deviations, in these expectations. The last
// test drives the readers through a table of broken inputs and compares the exact messages.
class Record : public PatternTest {};
class Neutron : public PatternTest {};

// A line of the (10(i2,f6.0)) pair layout.
std::string pair_line(const std::vector<int32_t>& cells, const std::vector<float>& y) {
  // The length of y decides how many pairs are written, so cells must be at least as long.
  // Counters 2, 2 with counts 100, 101 give " 2  100. 2  101.", and up to ten pairs fit on the one
  // line.
  fio::Items items;
  for (std::size_t k = 0; k < y.size(); ++k) items << cells[k] << y[k];
  return fio::line("(10(i2,f6.0))", items) + "\n";
}

// NLS file of n points from 10 by 0.1: intensity 100 + i, deviation 10, except at
// points 1 and 5 (deviation 0).
std::string nls_file(int n) {
  // The last angle is computed from n so that the header announces exactly n points: n = 100 gives
  // 19.9, and n = 95 gives 19.4.
  std::string s = "! NLS test pattern\n   ! a comment\n10.0 0.1 " + fio::line("(f6.1)", 10.0f + 0.1f * float(n - 1)) +
      "\n";
  // Intensities and deviations alternate line by line, ten values at a time. With n = 95 the final
  // pair of lines holds five values each, which exercises a partly filled block.
  for (int first = 1; first <= n; first += 10) {
    fio::Items y, d;
    for (int i = first; i <= std::min(first + 9, n); ++i) {
      y << float(100 + i);
      d << (i == 1 || i == 5 ? 0.0f : 10.0f);
    }
    s += fio::line("(10f8.1)", y) + "\n" + fio::line("(10f8.1)", d) + "\n";
  }
  return s;
}

// D1A/D2B file: step 0.05 and start 10 written with implied decimals, monitors m and r,
// `lines` full data lines (counters 2, counts 100 + i), an optional short line, then -1000.
std::string d1a_file(int lines, int short_pairs, const std::string& monitors = "  2000.0  1000.0") {
  std::string s = "D1A test pattern\n                      50\n   10000\n" + monitors + "\n";
  // The running index i is captured by reference and is not reset between lines, so the counts
  // keep rising through the file. Being zero-based, i == 3 puts the zero counter on point 4 and i
  // == 7 puts the zero count on point 8.
  int i = 0;
  auto line = [&](int pairs) {
    std::vector<int32_t> c;
    std::vector<float> y;
    for (int k = 0; k < pairs; ++k, ++i) {
      c.push_back(i == 3 ? 0 : 2);
      y.push_back(i == 7 ? 0.0f : float(100 + i));
    }
    s += pair_line(c, y);
  };
  for (int l = 0; l < lines; ++l) line(10);
  if (short_pairs > 0) line(short_pairs);
  // The -1000 line is the end mark. The failure table has a file that stops without it and expects
  // an error.
  return s + "  -1000.\n";
}

// D1B/D20 file of n points: line 4 has the monitor, xmin written as 2000 (implied 2.000)
// and the step, set-point and sample temperatures.
std::string d1b_file(int n, bool trailer = true) {
  std::string s = "D1B header line 1\nD1B title\nsecond title part\n";
  std::string l4(112, ' ');
  l4.replace(0, 13, "      100000.");
  l4.replace(23, 8, "    2000");
  l4.replace(76, 36, "    0.200  300.000    0.000  295.000");
  s += l4 + "\n" + fio::line("(i4)", n) + "\n";
  fio::Items items;
  // Point 3 gets a zero cell count and point 2 a zero intensity, the two special cases of the
  // variance. The others have one cell and intensity 10 * i.
  for (int i = 1; i <= n; ++i) items << (i == 3 ? 0 : 1) << (i == 2 ? 0.0f : float(10 * i));
  // All pairs go through one format call. The format holds ten pairs and starts a new record when
  // it is used up, so 25 points become lines of 10, 10 and 5.
  s += fio::line("(10(i2,f8.0))", items) + "\n";
  // The reader needs a line after the data. With trailer false the same complete data must be
  // reported as an error, as the failure table checks.
  return trailer ? s + "end of data\n" : s;
}

std::string g41_file(int flag, float norm, float counting) {
  std::string s = "G41 title\nline two\nline three\n  ! comment\n! Npoints TSample ...\n";
  s += fio::line("(i6,1x,2f10.3,i5,2f18.1)", 12, 295.0f, 300.0f, flag, norm, counting) + "\n";
  s += "  10.00000     0.10000    11.10000\n";
  // Eight values on the first line and four on the second make up the 12 announced points. Point 7
  // is negative to test how the variance and the count are corrected.
  s += "10 20 30 40 50 60 -70 80\n90 100 110 120\n";
  // Deviations are present only when the flag on the parameter line is not zero. Point 7 has
  // deviation 0, so its variance has to come from the replacement value.
  if (flag != 0) s += "1 2 3 4 5 6 0 8\n9 10 11 12\n";
  return s;
}

}  // namespace

// ---- record ----------------------------------------------------------------------------

TEST_F(Record, AllocationSizesZeroesAndRefusesZero) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, 5);
  p.y(3) = 7.0f;
  // A refused allocation sets npts to 0 but keeps the earlier storage: the five elements and y(3)
  // = 7 are still there. Code that sees the error must therefore not take the array size for the
  // point count.
  Allocate_Diffraction_Pattern(p, 0);
  EXPECT_TRUE(pattern_error.failed);
  EXPECT_EQ(message(), " Attempt to allocate Diffraction_Pattern with 0-dimension");
  // The text itself has 57 characters, so the 58th shows that the stored message is padded with
  // blanks.
  EXPECT_EQ(pattern_error.message.view().substr(0, 58), " Attempt to allocate Diffraction_Pattern with 0-dimension ");
  EXPECT_EQ(p.npts, 0);
  EXPECT_EQ(p.y.size(), 5u);
  EXPECT_EQ(p.y(3), 7.0f);

  // Allocating again after the refusal replaces the old arrays, and the zero check would catch the
  // 7 left in y(3).
  Allocate_Diffraction_Pattern(p, 8);
  for (auto* a : {&p.x, &p.y, &p.sigma, &p.ycalc, &p.background}) {
    ASSERT_EQ(a->size(), 8u);
    for (float v : a->flat()) EXPECT_EQ(v, 0.0f);
  }
  ASSERT_EQ(p.point_status.size(), 8u);
  ASSERT_EQ(p.contributions.size(), 8u);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(p.point_status(i), 1);
  EXPECT_TRUE(p.y_given && p.sigma_given && p.status_allocated && p.x_allocated);
}

// Trailing blanks in the mode do not matter, and a mode such as "DAT" or "PRF" releases nothing. x
// and y survive each mode tried here.
TEST_F(Record, ReleaseByUse) {
  struct Case {
    const char* mode;
    bool sigma, ycalc, background, status;
  };
  const Case cases[] = {{"data", false, false, false, false}, {"DATA   ", false, false, false, false},
                        {"DATAS", true, false, false, false}, {"RIETV", true, true, true, false},
                        {"GRAPH", true, false, false, true},  {"DAT", true, true, true, true},
                        {"PRF", true, true, true, true}};
  for (const Case& c : cases) {
    Diffraction_Pattern p;
    Allocate_Diffraction_Pattern(p, 4);
    p.x(2) = 1.5f;
    p.y(2) = 9.0f;
    Release_Pattern_Arrays(p, c.mode);
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(p.sigma_allocated, c.sigma);
    EXPECT_EQ(p.sigma_given, c.sigma);
    EXPECT_EQ(p.ycalc_allocated && p.ycalc_given, c.ycalc);
    EXPECT_EQ(p.background_allocated && p.background_given, c.background);
    EXPECT_EQ(p.status_allocated, c.status);
    // The flags and the real storage must agree, because a caller may test either one before it
    // reads sigma.
    EXPECT_EQ(p.sigma.allocated(), c.sigma);
    EXPECT_EQ(p.x(2), 1.5f);
    EXPECT_EQ(p.y(2), 9.0f);
  }
}

// ---- NLS, D1A/D2B, old D1A ------------------------------------------------------------------

TEST_F(Neutron, NlsReadsEveryAnnouncedPair) {
  for (int n : {100, 95}) {
    Diffraction_Pattern p;
    auto in = text(nls_file(n));
    Read_Pattern_NLS(in, p);
    SCOPED_TRACE(n);
    ASSERT_FALSE(pattern_error.failed) << message();
    ASSERT_EQ(p.npts, n);
    EXPECT_EQ(p.title, "! NLS test pattern");
    for (int i = 1; i <= n; ++i) EXPECT_EQ(p.y(i), float(100 + i)) << i;
    EXPECT_EQ(p.sigma(1), 0.0f);
    EXPECT_EQ(p.sigma(5), 1.0f);
    // The file holds deviations and the record holds variances, so 10 becomes 100.
    EXPECT_EQ(p.sigma(n), 100.0f);
    EXPECT_FLOAT_EQ(p.x(n), 10.0f + 0.1f * float(n - 1));
    EXPECT_EQ(p.ymin, 101.0f);
    EXPECT_EQ(p.ymax, float(100 + n));
  }
}

// When the first line already parses as start, step and end, it serves as both title and header.
// The ten points from 10.0 to 10.9 then take one blank line of intensities and one of deviations,
// which read as zeros.
TEST_F(Neutron, NlsTitleLineCanBeTheHeader) {
  Diffraction_Pattern p;
  auto in = text("10.0 0.1 10.9\n" + std::string(80, ' ') + "\n" + std::string(80, ' ') + "\n");
  Read_Pattern_NLS(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.title, "10.0 0.1 10.9");
  EXPECT_EQ(p.npts, 10);
  EXPECT_EQ(p.sigma(2), 1.0f);  // zero deviations become 1
}

TEST_F(Neutron, D1aKeepsTheLastDataLineAndPaddingIsNoPoint) {
  struct Case {
    int lines, short_pairs, npts;
  };
  // The first case ends on a full line of ten pairs, whose points must all be counted before the
  // end mark. In the second, two full lines and four pairs give 24, so the blank rest of the short
  // line must not be read as six more points.
  for (const Case c : {Case{49, 0, 490}, Case{2, 4, 24}}) {
    Diffraction_Pattern p;
    auto in = text(d1a_file(c.lines, c.short_pairs));
    Read_Pattern_D1A_D2B(in, p);
    SCOPED_TRACE(c.npts);
    ASSERT_FALSE(pattern_error.failed) << message();
    EXPECT_EQ(p.npts, c.npts);
    EXPECT_EQ(p.y.size(), 3600u);  // room for 360 lines of 0.05 degrees
    EXPECT_FLOAT_EQ(p.step, 0.05f);
    EXPECT_FLOAT_EQ(p.xmin, 10.0f);
    // The end angle follows from the points found, not from the file: 24 points give 10 + 23 *
    // 0.05 = 11.15.
    EXPECT_FLOAT_EQ(p.xmax, 10.0f + float(c.npts - 1) * 0.05f);
    EXPECT_EQ(p.monitor, 2000.0f);
    // f = 2000 / 1000 = 2: twice count over counters.
    EXPECT_EQ(p.sigma(1), 100.0f);
    EXPECT_EQ(p.sigma(4), 2.0f * 103.0f);  // counter 0 counts as 1
    EXPECT_EQ(p.y(8), 1.0f);               // a zero count becomes 1
    EXPECT_EQ(p.sigma(8), 1.0f);
    EXPECT_EQ(p.y(c.npts), float(100 + c.npts - 1));
  }
}

// The second monitor of 0.5 is below 1, so the ratio 2000 / 0.5 = 4000 is not applied. Point 1
// keeps 100 / 2 = 50 instead of 200000.
TEST_F(Neutron, D1aVarianceFactorNeedsASecondMonitorOfOneOrMore) {
  Diffraction_Pattern p;
  auto in = text(d1a_file(1, 0, "  2000.0     0.5"));
  Read_Pattern_D1A_D2B(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.sigma(1), 50.0f);  // f = 1
}

TEST_F(Neutron, ImpliedDecimalFieldsAsGfortranReadsThem) {
  // The start line of the D1A/D2B layout is an F8.3 field.
  for (const auto& row : murv_test::read_tsv_file(fixture("implied_decimals.tsv"))) {
    // Rows in F8.3 go through the whole D1A/D2B reader, which also checks how it cuts the start
    // line. Rows in other formats are given straight to fio::read.
    if (row[1] != "(F8.3)") {
      // The other layouts' fields (JCP F11.3, D1B F9.3, GSAS F8.0 and F5.4) as the readers slice them.
      float v = 0.0f;
      ASSERT_TRUE(fio::read(row[0], row[1], v).ok()) << row[0];
      EXPECT_EQ(v, std::stof(row[2])) << "'" << row[0] << "' " << row[1];
      continue;
    }
    Diffraction_Pattern p;
    auto in = text("title\n                      50\n" + row[0] + "\n  2000.0  1000.0\n" + pair_line({1}, {5.0f}) +
                   "  -1000.\n");
    Read_Pattern_D1A_D2B(in, p);
    ASSERT_FALSE(pattern_error.failed) << message();
    // Exact equality is intended, since the value has to match gfortran's to the last bit of the
    // float.
    EXPECT_EQ(p.xmin, std::stof(row[2])) << "'" << row[0] << "'";
  }
}

TEST_F(Neutron, OldD1aDividesByCounters) {
  Diffraction_Pattern p;
  std::string s = "10.0 0.1 12.9\n";
  for (int l = 0; l < 3; ++l) {
    std::vector<int32_t> c(10, 4);
    std::vector<float> y(10, 40.0f);
    // On the second line of ten, c[0] is point 11 and y[1] is point 12, so the zero counter and
    // the zero count are tested separately.
    if (l == 1) c[0] = 0, y[1] = 0.0f;
    s += pair_line(c, y);
  }
  auto in = text(s);
  Read_Pattern_D1A_Old(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.npts, 30);
  EXPECT_EQ(p.title, " No title: data format -> old D1A");
  // The variance is the count over the counter, 40 / 4 = 10, with no monitor factor in this
  // layout.
  EXPECT_EQ(p.sigma(1), 10.0f);
  EXPECT_EQ(p.sigma(11), 40.0f);  // counter 0 -> 1
  EXPECT_EQ(p.y(12), 1.0f);
  EXPECT_EQ(p.sigma(12), 0.25f);  // 1 / 4
  EXPECT_FLOAT_EQ(p.xmax, 12.9f);
}

// ---- D1B/D20, G41, DMC --------------------------------------------------------------------

TEST_F(Neutron, D1bReadsRepeatGroupsOverLines) {
  Diffraction_Pattern p;
  auto in = text(d1b_file(25));
  Read_Pattern_D1B_D20(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.title, "D1B title second title part");
  EXPECT_EQ(p.npts, 25);
  EXPECT_EQ(p.monitor, 100000.0f);
  EXPECT_EQ(p.xmin, 2.0f);  // "    2000" with three implied decimals
  EXPECT_FLOAT_EQ(p.step, 0.2f);
  EXPECT_EQ(p.tsetting, 300.0f);
  EXPECT_EQ(p.tsample, 295.0f);
  EXPECT_EQ(p.y(2), 1.0f);
  EXPECT_EQ(p.sigma(2), 1.0f);
  EXPECT_EQ(p.sigma(3), 30.0f);  // cell count 0 counts as one
  EXPECT_EQ(p.y(25), 250.0f);
  // The layout gives start, step and count, so the end is derived: 2 + 24 * 0.2 = 6.8.
  EXPECT_FLOAT_EQ(p.xmax, 2.0f + 24 * 0.2f);
}

TEST_F(Neutron, G41Variances) {
  struct Case {
    int flag;
    float norm, counting, sigma2, sigma7;
  };
  // The negative count of point 7 keeps a positive variance.
  const Case cases[] = {{0, 100000.0f, 50000.0f, 40.0f, 140.0f}, {0, 100000.0f, 1.0f, 20.0f, 70.0f},
                        {1, 100000.0f, 50000.0f, 4.0f, 1.0f}};
  for (const Case& c : cases) {
    Diffraction_Pattern p;
    auto in = text(g41_file(c.flag, c.norm, c.counting));
    Read_Pattern_G41(in, p);
    SCOPED_TRACE(c.counting);
    ASSERT_FALSE(pattern_error.failed) << message();
    EXPECT_EQ(p.npts, 12);
    EXPECT_EQ(p.monitor, c.norm);
    EXPECT_EQ(p.norm_monitor, c.norm);
    EXPECT_EQ(p.tsample, 295.0f);
    EXPECT_FLOAT_EQ(p.xmax, 11.1f);
    EXPECT_EQ(p.sigma(2), c.sigma2);
    EXPECT_EQ(p.sigma(7), c.sigma7);
    // With deviations in the file, the count of -70 is raised to a small positive value.
    if (c.flag) { EXPECT_EQ(p.y(7), 1.0e-4f); }
  }
}

TEST_F(Neutron, DmcAgainstXyconvWithAndWithoutDeviations) {
  // One oracle serves both files, because they share angles and intensities and differ in whether
  // deviations follow.
  const auto oracle = oracle_columns("dmc_nosig.dat.xyconv");
  for (const char* name : {"dmc_nosig.dat", "dmc_sig.dat"}) {
    fio::LineReader in;
    ASSERT_TRUE(in.open(fixture(name)));
    Diffraction_Pattern p;
    Read_Pattern_DMC(in, p);
    SCOPED_TRACE(name);
    ASSERT_FALSE(pattern_error.failed) << message();
    // This must stop the test on a mismatch, as the loop below indexes oracle by npts.
    ASSERT_EQ(p.npts, int(oracle.size()));
    for (int i = 1; i <= p.npts; ++i) {
      EXPECT_NEAR(p.x(i), oracle[std::size_t(i - 1)].first, 1e-5);
      EXPECT_EQ(p.y(i), float(oracle[std::size_t(i - 1)].second));
      // Rebuilds the deviation as a number with two decimals. A count of 200 gives 14.14, whose
      // square is 199.94, so the variance is compared within one percent of the count.
      const float s = std::round(std::sqrt(p.y(i)) * 100.0f) / 100.0f;
      EXPECT_NEAR(p.sigma(i), std::string(name) == "dmc_sig.dat" ? s * s : p.y(i), 1e-2f * p.y(i));
    }
  }
}

TEST_F(Neutron, DmcPointCountLimits) {
  struct Case {
    const char* range;
    int npts;
  };
  // 11.9 gives 20 points, the fewest accepted here, while 11.8 gives 19 and is refused. A zero
  // step has to end in the same message. The two blank lines are the 20 intensities, and a file
  // that ends there, without deviations, is still valid.
  for (const Case c : {Case{"10 0.1 11.9", 20}, Case{"10 0.1 11.8", 0}, Case{"10 0 11.9", 0}}) {
    Diffraction_Pattern p;
    auto in = text(std::string("t\nt\n") + c.range + "\n" + std::string(80, ' ') + "\n" + std::string(80, ' ') + "\n");
    Read_Pattern_DMC(in, p);
    SCOPED_TRACE(c.range);
    if (c.npts) {
      EXPECT_FALSE(pattern_error.failed) << message();
      EXPECT_EQ(p.npts, c.npts);
    } else {
      EXPECT_EQ(message(), " Number of points too low! check your instr parameter!");
    }
  }
}

// ---- counting time per point ---------------------------------------------------------------

TEST_F(Neutron, TimeVariableNormalisesToTheMeanTime) {
  // Each count is scaled by the mean time over its own time. Times 1, 1, 2 have the mean 4/3, so
  // point 1 becomes 100 * 4/3 = 133.333 and point 3 becomes 400 * 4/3 / 2 = 266.667.
  Diffraction_Pattern p;
  auto in = text("title\nl2\nl3\nl4\n10.0, 0.1, 10.2\n" +
                 fio::line("(5(f6.0,f10.0))", 1.0f, 100.0f, 1.0f, 100.0f, 2.0f, 400.0f) + "\n");
  Read_Pattern_Time_Variable(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  ASSERT_EQ(p.npts, 3);
  EXPECT_NEAR(p.y(1), 133.333f, 1e-3);
  EXPECT_NEAR(p.y(3), 266.667f, 1e-3);
  EXPECT_EQ(p.sigma(3), p.y(3));

  // The end angle is deliberately off the grid: 10.04 / 0.1 is 100.4 steps, which must come out as
  // 101 points. The header also uses blanks where the first one used commas.
  std::string s = "title\nl2\nl3\nl4\n10.0 0.1 20.04\n";
  fio::Items items;
  for (int i = 0; i < 101; ++i) items << 2.0f << float(i);
  s += fio::line("(5(f6.0,f10.0))", items) + "\n";
  auto in2 = text(s);
  // The record is reused, so the reader has to replace the arrays of 3 points with arrays of 101.
  Read_Pattern_Time_Variable(in2, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.npts, 101);
  EXPECT_EQ(p.y(101), 100.0f);  // equal times leave the counts
}

// ---- failures -------------------------------------------------------------------------------

TEST_F(Neutron, FailureMessagesFromBrokenFiles) {
  using Reader = void (*)(fio::LineReader&, Diffraction_Pattern&);
  struct Case {
    Reader reader;
    std::string file;
    std::string message;
  };
  // A blank line is valid data of ten zeros, not an error, so it can fill one block and let the
  // file break off in the next.
  const std::string blank80(80, ' ');
  // The cases follow the order in which a reader consumes its file, so each input is valid up to
  // the step under test. For NLS, "10 1 19" announces ten points: the message ends in 1 when the
  // intensities are missing and in 2 when the deviations are. The step 1e-30 gives a point count
  // far beyond the integer range, which must be reported as a bad count. For DMC, a third blank
  // line starts the deviations, and a block once started must be complete.
  const Case cases[] = {
      {Read_Pattern_NLS, "! only a comment\n", " Error in  Intensity file, check your instr parameter!"},
      {Read_Pattern_NLS, "title\n", " Error in  Intensity file, check your instr parameter!"},
      {Read_Pattern_NLS, "10 0 20\n", " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_NLS, "10 -0.1 0\n", " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_NLS, "10 1e-30 20\n", " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_NLS, "10 1 19\n", " Error in (NLS) Intensity file, check your instr parameter!1"},
      {Read_Pattern_NLS, "10 1 19\n" + blank80 + "\n", " Error in (NLS) Intensity file, check your instr parameter!2"},
      {Read_Pattern_D1A_D2B, "title\n                   0.05\n",
       " Error in Intensity file, check your instr parameter!"},
      {Read_Pattern_D1A_D2B, "title\n                       0\n   10000\n  1.0  1.0\n",
       " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_D1A_D2B, "title\n                      50\n   10000\n  1.0  1.0\n" + pair_line({1}, {5.0f}),
       " Error in Intensity file, check your instr parameter!"},
      {Read_Pattern_D1A_Old, "10 x 20\n", " Error in Intensity file, check your instr parameter!"},
      {Read_Pattern_D1A_Old, "20 0.1 10\n", " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_D1A_Old, "10 0.1 12.9\n" + pair_line({1}, {5.0f}),
       " Error in Intensity file, check your instr parameter!"},
      {Read_Pattern_D1B_D20, "one\ntwo\n", " Error in  Intensity file, check your instr parameter!"},
      {Read_Pattern_D1B_D20, "one\ntwo\nthree\n", " Error in Intensity file, check your instr parameter!"},
      {Read_Pattern_D1B_D20, "one\ntwo\nthree\n\n   0\n",
       " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_D1B_D20, "one\ntwo\nthree\n\n   3\n 1   x\n",
       " Error in  Intensity file, check your instr parameter!"},
      {Read_Pattern_D1B_D20, d1b_file(25, false), " Error in Intensity file, check your instr parameter!"},
      {Read_Pattern_G41, "t\n2\n3\n ! c\n", " Error in Intensity file, check your instr parameter! "},
      {Read_Pattern_G41, "t\n2\n3\n0 1 1 0 1 1\n", " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_G41, "t\n2\n3\n5 1 1 0 1 1\n10 0.1 10.4\n1 2 3\n",
       " Error in Intensity file, check your instr parameter! "},
      {Read_Pattern_DMC, "", " Error in Intensity file (first line), check your instr parameter!"},
      {Read_Pattern_DMC, "t\n", " Error in Intensity file (second line), check your instr parameter!"},
      {Read_Pattern_DMC, "t\nt\n10 x\n",
       " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!"},
      {Read_Pattern_DMC, "t\nt\n10 0.1 11.9\n   1.0 x\n",
       " Error in Intensity file (intensities), check your instr parameter!"},
      {Read_Pattern_DMC, "t\nt\n10 0.1 11.9\n" + blank80 + "\n" + blank80 + "\n" + blank80 + "\n",
       " Error in Intensity file (sigmas), check your instr parameter!"},
      {Read_Pattern_Time_Variable, "t\n2\n3\n", " Error in  Intensity file, check your instr parameter!"},
      {Read_Pattern_Time_Variable, "t\n2\n3\n4\n10 0 20\n", " Error in  Intensity file, check your instr parameter!"},
      {Read_Pattern_Time_Variable, "t\n2\n3\n4\n10 0.1 10.1\n" + fio::line("(5(f6.0,f10.0))", 1.0f, 5.0f, 0.0f, 5.0f) +
       "\n", " Zero time in *.DAT "},
  };
  for (const Case& c : cases) {
    Diffraction_Pattern p;
    auto in = text(c.file);
    c.reader(in, p);
    EXPECT_TRUE(pattern_error.failed) << c.file;
    // The stored message has a fixed width, so the expected text is padded to 150 characters
    // before the comparison.
    EXPECT_EQ(pattern_error.message.view(), fio::cut_pad(c.message, 150)) << c.file;
  }
}
