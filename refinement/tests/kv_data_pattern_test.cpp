// The observed-pattern reader: free-format (Ins 0) and X,Y,sigma (Ins 10) files as tables of
// hand-made cases with their failures, the resampling against scipy's natural cubic spline,
// keeping one data file open over consecutive patterns (opened anew once read to its end),
// thinning, the completion every format shares, the format dispatch and its messages, and real
// files of Debian's powder packages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kv_data_test_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/data/kv_pattern_formats.h"

namespace {

using kv_test::split_lines;
using kv_test::write_text;

// n counts 100, 101, ... ten to a line.
std::string counts(int32_t n, int32_t first = 100) {
  std::ostringstream s;
  // The break comes after every tenth count and after the last, so there is no blank line at the
  // end. With the default start, point i holds 99 + i, which the tests use as the expected
  // intensity.
  for (int32_t i = 0; i < n; ++i) s << ' ' << first + i << ((i % 10 == 9 || i == n - 1) ? "\n" : "");
  return s.str();
}

// A BANK line: bank and count in columns 5-41, Thmin and Step in columns 47-90.
std::string bank_line(const std::string& bank_and_count, const std::string& thmin_and_step) {
  std::string line = "BANK" + bank_and_count;
  // Padding to 46 characters makes the range start in column 47, where the fixed-column reader
  // looks for it.
  line.resize(46, ' ');
  return line + thmin_and_step + "\n";
}

// A case runs in a fixed order: start_run, pattern with name, extension and format code, the data
// file, then read. read() gives std::nullopt on success and the text of the stop's message
// otherwise. In a loop, restart() comes first so that nothing carries over from the case before.
class PatternData : public kv_test::DataTest {};

// ---- free format ----

struct FreeCase {
  const char* name;
  std::string text;
  int32_t npts;
  // A tsample of -7 means the file gives no temperature and the value set before the read must
  // survive.
  float thmin, step, thmax, tsample;
  int32_t bank;
};

TEST_F(PatternData, FreeFormatFiles) {
  // Seven failed lines are allowed before the start line, and comments do not count among them.
  // The number of points follows from the range: (100 - 10) / 0.05 + 1 = 1801. A BANK line gives
  // the count instead, so its end is derived: 10 + 1999 * 0.02 = 49.98. TSAMP with an unreadable
  // number gives 0, not the old value.
  const FreeCase cases[] = {
      // Three comments and a title line (one failed line) before the start line.
      {"headings", "!a\n!b\n#c\nPbSO4 title\n10.0 0.05 100.0\n" + counts(1801), 1801, 10.0f, 0.05f, 100.0f, -7, 0},
      {"seven failed lines", "t1\nt2\nt3\nt4\nt5\nt6\nt7\n1 1 3\n" + counts(3), 3, 1, 1, 3, -7, 0},
      {"temperature", "10.0 0.1 10.5 TSAMP 295.5\n" + counts(6), 6, 10.0f, 0.1f, 10.5f, 295.5f, 0},
      {"temperature not a number", "10.0 0.1 10.5 TSAMP none\n" + counts(6), 6, 10.0f, 0.1f, 10.5f, 0, 0},
      {"commas", "10.0,0.1,10.5\n" + counts(6), 6, 10.0f, 0.1f, 10.5f, -7, 0},
      {"bank", bank_line(" 1 2000", "10.0 0.02") + counts(2000), 2000, 10.0f, 0.02f, 49.98f, -7, 1},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    start_run(1);
    pattern(1, "free", ".dat", 0);
    kv::data().Tsample(1) = -7;
    write_text("free.dat", c.text);
    ASSERT_EQ(read(1), std::nullopt);
    const kv::Pattern_Controls& p = kv::pat(1);
    EXPECT_EQ(npts(), c.npts);
    EXPECT_FLOAT_EQ(p.Thmin, c.thmin);
    EXPECT_FLOAT_EQ(p.Step, c.step);
    EXPECT_FLOAT_EQ(p.Thmax, c.thmax);
    EXPECT_EQ(kv::data().Tsample(1), c.tsample);
    EXPECT_EQ(kv::data().Bank_No, c.bank);
    EXPECT_EQ(kv::data().CONST_STEP(1), 1);
    EXPECT_EQ(kv::data().VAR_RATIO(1), 1.0f);
    for (int32_t i : {1, c.npts}) {
      EXPECT_EQ(y(i), float(99 + i));
      // Without sigmas in the file, the variance of a point is its count.
      EXPECT_EQ(var(i), y(i));
      // The comparison is exact: each abscissa must come from the start plus a multiple of the
      // step in single precision. Adding the step up point by point would gather rounding errors
      // and fail here.
      EXPECT_EQ(txv(i), c.thmin + float(i - 1) * c.step);
    }
    EXPECT_EQ(kv::front().Units.find(kv::Unit_Data), nullptr);
  }
}

// Shared by the failure tests of both formats; box is the exact text of the message that ends the
// read.
struct PatternFailureCase {
  const char* name;
  std::string text;
  const char* box;
};

TEST_F(PatternData, FreeFormatFailures) {
  // The eighth failed line stops the read although a good start line follows it. "10 1 20" asks
  // for 11 counts and finds 3. A file that ends before a start line has a message of its own; the
  // other cases share one.
  const PatternFailureCase cases[] = {
      {"eight failed lines", "t1\nt2\nt3\nt4\nt5\nt6\nt7\nt8\n1 1 3\n1 2 3\n",
       " Error on Intensity file, check your instr parameter!"},
      {"end of file before the start line", "! only a comment\n", " End of file *.DAT"},
      {"counts cut short", "10 1 20\n1 2 3\n", " Error on Intensity file, check your instr parameter!"},
      {"a count that is not a number", "10 1 12\n1 x 3\n", " Error on Intensity file, check your instr parameter!"},
      {"zero step", "10 0 20\n1 2 3\n", " Error on Intensity file, check your instr parameter!"},
      {"end below the start", "10 1 5\n1 2 3\n", " Error on Intensity file, check your instr parameter!"},
      {"bank line without its range", "BANK 1 20\n" + counts(20), " Error on Intensity file, check your instr parameter!"},
  };
  for (const PatternFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    start_run(1);
    pattern(1, "bad", ".dat", 0);
    write_text("bad.dat", c.text);
    EXPECT_EQ(read(1), c.box);
    EXPECT_EQ(kv::front().Units.find(kv::Unit_Data), nullptr) << "the file is closed after a stop";
    // The flag must be down after a stop, or a later read would count on an open file that is
    // gone.
    EXPECT_FALSE(kv::data().KEEPOPEN);
  }
}

TEST_F(PatternData, PointLimitLines) {
  // The second argument sets MaxPOINT, here below the 1801 points of the file.
  start_run(1, 1000);
  pattern(1, "big", ".dat", 0);
  write_text("big.dat", "10.0 0.05 100.0\n" + counts(1801));
  EXPECT_EQ(read(1), " Too many points");
  EXPECT_EQ(shown(), (std::vector<std::string>{" => Program can handle 1000 points,  1801 points were input",
                                               " => Error in data file big.dat at line 1: the file holds 1801 points, "
                                               "more than MaxPOINT = 1000, the points a pattern can hold: increase "
                                               "MaxPOINT in korvalin.dim (pattern 1, Ins=0)",
                                               " Too many points"}));
  const std::vector<std::string> out = listing();
  ASSERT_GE(out.size(), 2u);
  // The listing breaks into two lines what the screen shows as one, with the point count moved to
  // the second line.
  EXPECT_EQ(out[out.size() - 2], " => Program can handle 1000 points, ");
  EXPECT_EQ(out.back(), "                       1801 points were input");
}

// ---- X, Y, sigma ----

struct XyCase {
  const char* name;
  std::string text;
  int32_t npts;
  float x1, y1, var1;     // the first point
  float xn, yn, varn;     // the last point
  // The mean over the points of variance divided by intensity. An intensity raised to 1e-5 with
  // variance 1 would give 100000 but counts as 1000, so with a second point of ratio 1 the result
  // is (1000 + 1) / 2 = 500.5.
  float var_ratio;
};

TEST_F(PatternData, XySigmaFiles) {
  // Two of the six lines look like data points; they must be skipped by position, not by content.
  const std::string six = "c1\nc2\n1 2 3\nc4\n5 5 5\nc6\n";
  // The INTER factors scale x by the first number and both intensity and sigma by the second: 10
  // 100 10 with 2 and 3 becomes x 20, y 300 and variance (10 * 3)^2 = 900. Only 0 0 0 ends the
  // data; 0 0 1 is a point whose intensity is raised to 1e-5. After an XYDATA heading of six
  // lines, comments and text may still come before the first point.
  const XyCase cases[] = {
      {"six comment lines, whatever they hold", six + "10 100 10\n11 400 20\n", 2, 10, 100, 100, 11, 400, 400, 1.0f},
      {"0 0 1 is a point, 0 0 0 ends", six + "0 0 1\n10 100 10\n0 0 0\n12 7 7\n", 2, 0, 1e-5f, 1, 10, 100, 100, (1000.0f + 1.0f) / 2},
      {"-3 becomes 1e-5 with variance 1", six + "10 -3 2\n11 4 2\n", 2, 10, 1e-5f, 1, 11, 4, 4, (1000.0f + 1.0f) / 2},
      {"no sigma: variances are the intensities", six + "10 100\n11 400\n12 9\n", 3, 10, 100, 100, 12, 9, 9, 1.0f},
      {"TAB separated", six + "10\t100\t10\n11\t400\t20\n", 2, 10, 100, 100, 11, 400, 400, 1.0f},
      {"comments among the points", six + "10 100 10\n! note\n\n11 400 20\n", 2, 10, 100, 100, 11, 400, 400, 1.0f},
      {"factors", "XYDATA\nINTER 2.0 3.0 0 0.0\nh\nh\nh\nh\n10 100 10\n11 400 20\n", 2, 20, 300, 900, 22, 1200,
       3600, (3.0f + 3.0f) / 2},
      {"factors of zero or less become 1", "XYDATA\nINTER 0.0 -2.0 0 0.0\nh\nh\nh\nh\n10 100 10\n11 400 20\n", 2,
       10, 100, 100, 11, 400, 400, 1.0f},
      {"heading, then comments before the first point", "XYDATA\nh\nh\nh\nh\nh\n!\n#\ntext\n10 100 10\n11 400 20\n",
       2, 10, 100, 100, 11, 400, 400, 1.0f},
  };
  for (const XyCase& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    start_run(1);
    pattern(1, "xy", ".dat", 10);
    write_text("xy.dat", c.text);
    ASSERT_EQ(read(1), std::nullopt);
    const kv::Data_State& d = kv::data();
    ASSERT_EQ(npts(), c.npts);
    EXPECT_FLOAT_EQ(txv(1), c.x1);
    EXPECT_FLOAT_EQ(y(1), c.y1);
    EXPECT_FLOAT_EQ(var(1), c.var1);
    EXPECT_FLOAT_EQ(txv(c.npts), c.xn);
    EXPECT_FLOAT_EQ(y(c.npts), c.yn);
    EXPECT_FLOAT_EQ(var(c.npts), c.varn);
    EXPECT_FLOAT_EQ(d.VAR_RATIO(1), c.var_ratio);
    EXPECT_EQ(d.CONST_STEP(1), 0);
    EXPECT_FLOAT_EQ(kv::pat(1).Thmin, c.x1);
    EXPECT_FLOAT_EQ(kv::pat(1).Thmax, c.xn);
    // These points need not be evenly spaced, so Step is the mean spacing and CONST_STEP is 0.
    EXPECT_FLOAT_EQ(kv::pat(1).Step, (c.xn - c.x1) / float(c.npts - 1));
  }
}

TEST_F(PatternData, XySigmaRangeCutOnRawAbscissa) {
  start_run(1);
  pattern(1, "tof", ".dat", 10);
  kv::pat(1).Uni = 1;  // time of flight
  kv::data().Tof_Min(1) = 1000;
  kv::data().Tof_Max(1) = 3000;
  // The limits 1000 to 3000 apply to x as written, both ends included, and the factor 2 comes
  // afterwards: 1000, 2000 and 3000 stay and become 2000, 4000 and 6000. Cutting after the scaling
  // would leave just the points written as 500 and 1000.
  write_text("tof.dat", "XYDATA\nINTER 2.0 1.0 0 0.0\nh\nh\nh\nh\n500 1 1\n1000 2 1\n2000 3 1\n3000 4 1\n4000 5 1\n");
  ASSERT_EQ(read(1), std::nullopt);
  ASSERT_EQ(npts(), 3);
  EXPECT_EQ(txv(1), 2000);
  EXPECT_EQ(txv(3), 6000);
  EXPECT_EQ(y(1), 2);
}

// Unlike the free format, which stops with a message, this format takes the first MaxPOINT lines
// and leaves the rest. Of 80 points, 50 remain, and the last has x = 10 + 49 = 59.
TEST_F(PatternData, XySigmaReadsAtMostMaxPointLines) {
  start_run(1, 50);
  pattern(1, "long", ".dat", 10);
  std::string text = "c\nc\nc\nc\nc\nc\n";
  for (int32_t i = 0; i < 80; ++i) text += std::to_string(10 + i) + " 5 1\n";
  write_text("long.dat", text);
  ASSERT_EQ(read(1), std::nullopt);
  EXPECT_EQ(npts(), 50);
  EXPECT_EQ(txv(50), 59);
}

TEST_F(PatternData, XySigmaTemperatureAndDattLine) {
  start_run(1);
  kv::runc().Rpa = 1;
  pattern(1, "temp", ".dat", 10);
  write_text("temp.dat", "XYDATA\nh\nTEMP  300.5  301\nh\nh\nh\n10 100 10\n11 400 20\n");
  ASSERT_EQ(read(1), std::nullopt);
  // TEMP takes its first number, 300.5; the 301 after it is ignored.
  EXPECT_EQ(kv::data().Tsample(1), 300.5f);
  EXPECT_EQ(kv::data().Numor(1), 1);
  EXPECT_EQ(kv::data().Bank_No, 1);
  // The DATT line holds Numor, the bank number and the temperature with two decimals; it is
  // written because Rpa is 1.
  EXPECT_EQ(closed_unit_text(kv::Unit_Rpa, "job.rpa"), "DATT        1   1      300.50\n");
  const std::vector<std::string> out = listing();
  // The heading is echoed from the line after XYDATA on, so five of its six lines appear.
  const std::vector<std::string> want = {"", " => Reading Intensity data  =>>", "", " => Heading of input data file X,Y,sigma",
                                         "", " -> h", " -> TEMP  300.5  301", " -> h", " -> h", " -> h"};
  EXPECT_EQ(out, want);
}

// Resampling at a constant step along natural cubic splines of Y and VAR, against scipy's
// CubicSpline(bc_type='natural') on the library's committed fixture of irregular points.
TEST_F(PatternData, XySigmaResamplingMatchesScipy) {
  const std::string dir = murv_test::data_path("../../../murvlib/tests/data/pattern_files/");
  start_run(1);
  pattern(1, "xysigma_inter", ".dat", 10);
  // The reader opens the file under the name given to pattern(), so the fixture is copied to the
  // working directory first.
  std::filesystem::copy_file(dir + "xysigma_inter.dat", "xysigma_inter.dat");
  ASSERT_EQ(read(1), std::nullopt);
  const std::vector<std::string> want = split_lines(kv_test::read_text(dir + "xysigma_inter.expected"));
  ASSERT_EQ(npts(), 201);
  ASSERT_EQ(want.size(), 201u);
  for (int32_t i = 1; i <= 201; ++i) {
    std::istringstream s(want[std::size_t(i - 1)]);
    double x = 0, yy = 0, vv = 0;
    s >> x >> yy >> vv;
    // The resampled abscissas are compared exactly, as start plus multiple of the step, while the
    // spline values get a relative tolerance of 2e-5 for single-precision arithmetic.
    EXPECT_EQ(txv(i), 10.0f + float(i - 1) * 0.05f);
    EXPECT_NEAR(y(i), yy, 2e-5 * yy) << "point " << i;
    EXPECT_NEAR(var(i), vv, 2e-5 * vv) << "point " << i;
  }
  const kv::Pattern_Controls& p = kv::pat(1);
  EXPECT_EQ(p.Step, 0.05f);
  EXPECT_EQ(p.Thmax, p.Thmin + 200 * p.Step);
  EXPECT_EQ(kv::data().CONST_STEP(1), 1);
  EXPECT_EQ(kv::data().Tsample(1), 295.0f);
  // The calculated profile and background must be 0 over the full MaxPOINT rows, not just over the
  // 201 points read.
  for (int32_t i = 1; i <= kv::dims().MaxPOINT; ++i) {
    ASSERT_EQ(kv::arrays().BK(i, 1), 0.0f);
    ASSERT_EQ(kv::arrays().YC(i, 1), 0.0f);
  }
  const std::vector<std::string> out = listing();
  EXPECT_NE(std::find(out.begin(), out.end(), " -> Internal interpolation for constant STEP =  0.05000"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), " -> Input X-values multiplied internally by       1.0000"), out.end());
}

TEST_F(PatternData, XySigmaFailures) {
  const std::string six = "c1\nc2\nc3\nc4\nc5\nc6\n";
  // The step of an INTER line matters only when its third number asks for resampling: 1 with a
  // step of 0.0 stops, while 0 with 0.0 is accepted in XySigmaFiles. From 10 to 20 at 0.001 there
  // would be 10001 points, more than the run's limit.
  const PatternFailureCase cases[] = {
      {"one point", six + "10 100 10\n", " => Too few points in data file: bad.dat"},
      {"a data line the finder rejects", six + "10 100 10\n12.5 abc 3\n", " Program interrupted"},
      {"end of file in the heading", "XYDATA\nh\n", " Program interrupted"},
      {"no data line", "XYDATA\nh\nh\nh\nh\nh\ntext\n", " Program interrupted"},
      {"temperature not a number", "XYDATA\nTEMP abc\nh\nh\nh\nh\n10 1 1\n11 1 1\n", " Program interrupted"},
      {"INTER line the finder rejects", "XYDATA\nINTER 1.0 x 1 0.05\nh\nh\nh\nh\n10 1 1\n11 1 1\n", " Program interrupted"},
      {"resampling with a zero step", "XYDATA\nINTER 1 1 1 0.0\nh\nh\nh\nh\n10 1 1\n11 1 1\n",
       " Error on Intensity file, check your instr parameter!"},
      {"resampling beyond MaxPOINT", "XYDATA\nINTER 1 1 1 0.001\nh\nh\nh\nh\n10 1 1\n20 1 1\n", " Too many points"},
  };
  for (const PatternFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    start_run(1);
    pattern(1, "bad", ".dat", 10);
    write_text("bad.dat", c.text);
    EXPECT_EQ(read(1), c.box);
    EXPECT_EQ(kv::front().Units.find(kv::Unit_Data), nullptr);
  }
}

// The messages of the reads that stop: the finder's lines name the file line.
TEST_F(PatternData, XySigmaErrorLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string six = "c1\nc2\nc3\nc4\nc5\nc6\n";
  // In the first case the file has two lines, so the line named is the missing third one.
  const Case cases[] = {
      {"XYDATA\nh\n",
       {" => Error reading a profile DATA file:", " => Data file: bad.dat", " => Please check the data file at line:      3",
        " Program interrupted"}},
      {"XYDATA\nh\nTEMP abc\nh\nh\nh\n1 1\n2 2\n",
       {" => Error reading a profile DATA file:", " => Data file: bad.dat", " => Please check the data file at line:      3",
        " Program interrupted"}},
  };
  for (const Case& c : cases) {
    restart();
    start_run(1);
    pattern(1, "bad", ".dat", 10);
    write_text("bad.dat", c.text);
    // Clearing the sink leaves only the lines of the read itself for the comparison.
    sink_->events.clear();
    read(1);
    EXPECT_EQ(shown(), c.lines);
  }
  restart();
  start_run(1);
  pattern(1, "bad", ".dat", 10);
  write_text("bad.dat", six + "10 100 10\n! c\n12.5 abc 3\n");
  sink_->events.clear();
  read(1);
  const std::vector<std::string> got = shown();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got.front(), " => Error reading a profile DATA file:");
  EXPECT_EQ(got.back(), " Program interrupted");
  bool names_line = false;
  for (const std::string& s : got) names_line |= s.find("12.5 abc 3") != std::string::npos;
  EXPECT_TRUE(names_line) << "the finder's lines show the data line";
  EXPECT_EQ(murv::findfmt_line_number, 9) << "the rejected line is line 9 of the file";
}

// ---- the reader around the formats ----

TEST_F(PatternData, ConsecutivePatternsShareOneOpenFile) {
  // The patterns are all named before the first read, because the reader compares a pattern's file
  // with the next one's to decide whether to keep it open.
  start_run(3);
  pattern(1, "two", ".dat", 0);
  pattern(2, "two", ".dat", 0);
  pattern(3, "other", ".dat", 0);
  // The file holds two blocks one after the other. Pattern 2 must go on at "5 1 6", so its Thmin
  // of 5 proves that the file was not rewound.
  write_text("two.dat", "1 1 3\n" + counts(3, 10) + "5 1 6\n" + counts(2, 20));
  write_text("other.dat", "7 1 7\n" + counts(1, 30));
  ASSERT_EQ(read(1), std::nullopt);
  EXPECT_TRUE(kv::data().KEEPOPEN);
  EXPECT_NE(kv::front().Units.find(kv::Unit_Data), nullptr);
  ASSERT_EQ(read(2), std::nullopt);
  EXPECT_FALSE(kv::data().KEEPOPEN) << "pattern 3 names another file";
  EXPECT_EQ(kv::front().Units.find(kv::Unit_Data), nullptr);
  ASSERT_EQ(read(3), std::nullopt);
  EXPECT_EQ(kv::front().Units.find(kv::Unit_Data), nullptr) << "closed after the last pattern";
  EXPECT_EQ(npts(1), 3);
  EXPECT_EQ(y(3, 1), 12);
  EXPECT_EQ(npts(2), 2);
  EXPECT_EQ(kv::pat(2).Thmin, 5);
  EXPECT_EQ(y(2, 2), 21);
  EXPECT_EQ(y(1, 3), 30);
}

// A file that the first pattern read to its end (blank lines after its data are nothing left
// to read) is opened anew for the second pattern that names it, which reads it from its start.
TEST_F(PatternData, AFileReadToItsEndIsReadAgainFromItsStart) {
  // The second tail holds only blanks, a TAB and line ends. It must not count as data left to
  // read, or pattern 2 would continue there and meet the end of the file.
  for (const char* tail : {"", "\n  \n\t\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(tail)));
    restart();
    start_run(2);
    pattern(1, "one", ".dat", 0);
    pattern(2, "one", ".dat", 0);
    write_text("one.dat", "1 1 3\n" + counts(3, 10) + tail);
    ASSERT_EQ(read(1), std::nullopt);
    EXPECT_FALSE(kv::data().KEEPOPEN);
    EXPECT_EQ(kv::front().Units.find(kv::Unit_Data), nullptr);
    ASSERT_EQ(read(2), std::nullopt);
    EXPECT_EQ(npts(2), 3);
    EXPECT_EQ(y(3, 2), 12);
  }
}

TEST_F(PatternData, AnotherExtensionReopensTheFile) {
  start_run(2);
  pattern(1, "two", ".dat", 0);
  pattern(2, "two", "", 0);  // the opener finds ".dat" for it, but only when it opens
  write_text("two.dat", "1 1 3\n" + counts(3, 10) + "5 1 6\n" + counts(2, 20));
  ASSERT_EQ(read(1), std::nullopt);
  // When pattern 1 ends, the extensions "" and ".dat" still differ, so the file is closed, and
  // pattern 2 opens it anew and reads the first block of three points, not the second of two.
  EXPECT_FALSE(kv::data().KEEPOPEN);
  ASSERT_EQ(read(2), std::nullopt);
  EXPECT_EQ(npts(2), 3) << "read from the file's start";
  EXPECT_EQ(kv::front().Data_File_Ext(2).trimmed(), ".dat");
}

TEST_F(PatternData, ThinningKeepsEveryThirdPoint) {
  start_run(1);
  pattern(1, "thin", ".dat", 0);
  kv::pat(1).Ste = 3;
  std::string text = "10 0.01 19.99\n";
  // Point 2 is by far the highest but is dropped by the thinning, so it would show in YMAX if the
  // maximum were taken too early.
  for (int32_t i = 1; i <= 1000; ++i) text += std::to_string(i == 2 ? 5000 : i) + "\n";
  write_text("thin.dat", text);
  ASSERT_EQ(read(1), std::nullopt);
  // 1000 points with Ste 3 give 1000 / 3 = 333 in whole numbers. The kept ones are 1, 4, ..., 997;
  // point 1000 would be the 334th and is left out.
  ASSERT_EQ(npts(), 333);
  for (int32_t k : {1, 2, 100, 333}) {
    EXPECT_EQ(y(k), float(3 * k - 2));
    EXPECT_EQ(txv(k), 10.0f + float(3 * k - 3) * 0.01f);
  }
  EXPECT_FLOAT_EQ(kv::pat(1).Step, 0.03f);
  // The end is worked out again from the new step, about 10 + 332 * 0.03 = 19.96, instead of the
  // file's 19.99.
  EXPECT_EQ(kv::pat(1).Thmax, 10.0f + 332 * kv::pat(1).Step);
  EXPECT_EQ(kv::data().YMAX(1), 997.0f) << "the dropped point 2 does not count";
}

TEST_F(PatternData, StepOneOrZeroKeepsEveryPoint) {
  for (int32_t ste : {0, 1}) {
    restart();
    start_run(1);
    pattern(1, "all", ".dat", 0);
    kv::pat(1).Ste = ste;
    write_text("all.dat", "1 1 10\n" + counts(10));
    ASSERT_EQ(read(1), std::nullopt);
    EXPECT_EQ(npts(), 10);
  }
}

TEST_F(PatternData, CompletionClearsTheProfileAndExtendsTheAbscissa) {
  start_run(1, 30);
  pattern(1, "full", ".dat", 0);
  // Old values are put into the calculated profile to show that reading a new pattern clears them.
  for (int32_t i = 1; i <= 30; ++i) kv::arrays().YC(i, 1) = 9;
  write_text("full.dat", "10 0.5 24.5\n" + counts(30));
  ASSERT_EQ(read(1), std::nullopt);
  ASSERT_EQ(npts(), 30);
  for (int32_t i = 1; i <= 30; ++i) ASSERT_EQ(kv::arrays().YC(i, 1), 0.0f);
  // TXV has one row more than MaxPOINT, so a pattern that fills all 30 points still has room for
  // the abscissa extrapolated past its end.
  EXPECT_EQ(kv::arrays().TXV.extent(1), 31);
  EXPECT_EQ(txv(31), 2 * txv(30) - txv(29)) << "a full pattern keeps its extrapolated abscissa";
  EXPECT_EQ(kv::data().YMAX(1), 129.0f);
  const std::vector<std::string> out = listing();
  EXPECT_EQ(out, (std::vector<std::string>{"", " => Reading Intensity data  =>>", ""}));
}

TEST_F(PatternData, DattLineOfTheCommonFormats) {
  for (int32_t rpa : {0, 1}) {
    restart();
    start_run(1);
    kv::runc().Rpa = rpa;
    pattern(1, "d", ".dat", 0);
    // This file has no BANK line and gives no run number, so the values set here are the ones the
    // DATT line must show. The temperature 4.567 appears rounded to 4.57.
    kv::data().Numor(1) = 1234;
    kv::data().Bank_No = 2;
    write_text("d.dat", "1 1 3 TSAMP 4.567\n" + counts(3));
    ASSERT_EQ(read(1), std::nullopt);
    EXPECT_EQ(closed_unit_text(kv::Unit_Rpa, "job.rpa"), rpa ? "DATT     1234   2        4.57\n" : "");
  }
  restart();
  start_run(1);
  kv::runc().Rpa = 1;
  pattern(1, "x", ".dat", 10);
  write_text("x.dat", "c\nc\nc\nc\nc\nc\n1 1 1\n2 2 2\n");
  ASSERT_EQ(read(1), std::nullopt);
  EXPECT_EQ(closed_unit_text(kv::Unit_Rpa, "job.rpa"), "") << "format 10 without a TEMP line writes none";
}

TEST_F(PatternData, FormatDispatchMessages) {
  struct Case {
    int32_t ins;
    const char* ext;
    std::string box;
  };
  // Ins 13 chooses its format by the extension, and case counts: .xRdml is unknown. Codes outside
  // the table stop with the general message; the sign matters too, since 13 is valid and -13 is
  // not.
  const Case cases[] = {
      {-1, ".dat", " Invalid INSTR parameter"},
      {15, ".dat", " Invalid INSTR parameter"},
      {-13, ".dat", " Invalid INSTR parameter"},
      {13, ".xRdml", " => Unknown extension for Ins=13 data file: .xRdml"},
      {13, ".txt", " => Unknown extension for Ins=13 data file: .txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ins);
    restart();
    start_run(1);
    pattern(1, "f", c.ext, c.ins);
    write_text(std::string("f") + c.ext, "1 1 3\n1 2 3\n");
    EXPECT_EQ(read(1), c.box);
    EXPECT_EQ(kv::front().Units.find(kv::Unit_Data), nullptr);
  }
  // The Ins 13 lines of the listing come before the stop.
  const std::vector<std::string> out = listing();
  // The listing is that of the last case, .txt, because restart() runs before each one.
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[out.size() - 2], "      Data from PANalytical formats");
  EXPECT_EQ(out.back(), "      Extension:  .txt");
  // Every valid code of the table is found; the invalid ones are not.
  for (int32_t ins : {0, 1, 2, 3, 4, -4, 5, 6, 7, 8, 9, 10, 11, -11, 12, 13, 14, -14})
    EXPECT_NE(kv::find_pattern_format(ins), nullptr) << ins;
  for (int32_t ins : {-1, -2, -3, -5, -10, -12, -13, 15}) EXPECT_EQ(kv::find_pattern_format(ins), nullptr) << ins;
  EXPECT_EQ(kv::ins13_formats().size(), 19u);
}

TEST_F(PatternData, OpenFailureShowsTheOpenersMessage) {
  start_run(1);
  pattern(1, "nofile", "", 0);
  EXPECT_EQ(read(1), " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=nofile Unit: 4 (No "
                     "such file or directory)");
}

// ---- real files of Debian's powder packages ----

// Real free-format (objcryst-fox) and X,Y files (fityk, one TAB-separated), copied from Debian's
// powder packages into the test data, against what numpy makes of them.
TEST_F(PatternData, RealFilesOfDebianPackages) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("data_input_real_files.tsv"));
  // The count is checked first, since an empty table would let the loop pass without testing a
  // file.
  ASSERT_EQ(rows.size(), 5u);
  for (const std::vector<std::string>& r : rows) {
    SCOPED_TRACE(r[0]);
    restart();
    start_run(1);
    std::filesystem::copy_file(murv_test::data_path("real_patterns/" + r[0]), "real.dat",
                               std::filesystem::copy_options::overwrite_existing);
    // The columns of a row are the file name, the format code, the number of points, Thmin, Thmax,
    // Step, the first and last intensity, and the sums of intensities and variances.
    pattern(1, "real", ".dat", std::stoi(r[1]));
    ASSERT_EQ(read(1), std::nullopt);
    const kv::Pattern_Controls& p = kv::pat(1);
    EXPECT_EQ(npts(), std::stoi(r[2]));
    EXPECT_FLOAT_EQ(p.Thmin, std::stof(r[3]));
    EXPECT_FLOAT_EQ(p.Thmax, std::stof(r[4]));
    EXPECT_FLOAT_EQ(p.Step, std::stof(r[5]));
    EXPECT_EQ(y(1), std::stof(r[6]));
    EXPECT_EQ(y(npts()), std::stof(r[7]));
    double sy = 0, sv = 0;
    // The sums are formed in double precision, so that a wrong point anywhere in the file can show
    // without the rounding that single-precision sums would add.
    for (int32_t i = 1; i <= npts(); ++i) sy += double(y(i)), sv += double(var(i));
    EXPECT_DOUBLE_EQ(sy, std::stod(r[8]));
    EXPECT_DOUBLE_EQ(sv, std::stod(r[9]));
  }
}

}  // namespace
