// Readers of the X-ray exchange layouts (UXD, CSV, UDF, JCP, XRDML) against xyconv, and the
// XYSIGMA (resampling against scipy's natural spline), GSAS, free-format and ISIS-bank
// readers on hand-checked files, with every failure message from a minimal broken file.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/murv_pattern_files_support.h"
#include "runtime/format.h"

using namespace murv;
using namespace pattern_test;

namespace {

class Exchange : public PatternTest {};
using Reader = void (*)(fio::LineReader&, Diffraction_Pattern&);
// A Reader pointer takes just two arguments. This wrapper calls the GSAS reader without its
// time-of-flight word, so that constant-wavelength cases fit in the same table as the other
// readers.
void gsas_cw(fio::LineReader& in, Diffraction_Pattern& p) { Read_Pattern_GSAS(in, p); }

// A failed ASSERT in a helper returns from the helper only, so the calling test goes on with an
// unread pattern and has to check the results itself. The reader object ends with this function,
// while the pattern belongs to the caller.
void read_fixture(Reader reader, const std::string& name, Diffraction_Pattern& p) {
  fio::LineReader in;
  ASSERT_TRUE(in.open(fixture(name))) << name;
  reader(in, p);
}

// The pattern's points against the oracle's x and y columns.
void expect_oracle(const Diffraction_Pattern& p, const std::string& oracle_name) {
  // The oracle columns are indexed from 0 and the pattern's points from 1, hence the i - 1 below.
  // The sizes are compared first, so that the loop cannot run past the oracle.
  const auto oracle = oracle_columns(oracle_name);
  ASSERT_EQ(p.npts, int(oracle.size())) << oracle_name;
  for (int i = 1; i <= p.npts; ++i) {
    // Positions may differ by rounding, as they can be rebuilt from start and step, but counts
    // must agree exactly once the oracle's value is narrowed to float.
    ASSERT_NEAR(p.x(i), oracle[std::size_t(i - 1)].first, 2e-4) << oracle_name << " point " << i;
    ASSERT_EQ(p.y(i), float(oracle[std::size_t(i - 1)].second)) << oracle_name << " point " << i;
    // Here sigma holds a variance, not a deviation: a count of 250 has sigma 250, and a count of
    // zero gets 1 so that it is never zero.
    ASSERT_EQ(p.sigma(i), p.y(i) > 1e-5f ? p.y(i) : 1.0f);
  }
}

std::string uxd(const std::string& header, const std::string& data) { return header + data; }

// A GSAS bank of 25 constant-wavelength points: c1 = 1000, c2 = 5 (centidegrees).
std::string gsas_std_bank(int bank) {
  // The header promises 3 records because 25 pairs at ten to a line fill 10 + 10 + 5. Two points
  // are special: point 2 has a zero count, to test the clamp, and point 4 has a cell number of 2,
  // which turns its count of 400 into a variance of 200.
  std::string s = "BANK " + std::to_string(bank) + " 25 3 CONST 1000.0 5.0 0 0 STD\n";
  fio::Items items;
  for (int i = 1; i <= 25; ++i) items << (i == 4 ? 2 : 1) << (i == 2 ? 0.0f : float(100 * i));
  return s + fio::line("(10(i2,f6.0))", items) + "\n";
}

std::string isis_file(int banks, const std::string& fac) {
  // The fac text goes in as the second line, so it must be empty or end with a newline of its own.
  // Each bank has x from 1000 to 5000 and counts 2, 4, 6, 8 and 0. The last count is zero but its
  // x and deviation are not, so that line is still a point and not the end of the bank.
  std::string s = "ISIS test title\n" + fac + "! header comment\n";
  for (int b = 1; b <= banks; ++b) {
    s += "BANK " + std::to_string(b) + " TOF data\n";
    for (int i = 0; i < 5; ++i) s += std::to_string(1000 + 1000 * i) + " " + std::to_string(i == 4 ? 0 : 2 * (i + 1)) +
        " 0.1\n";
  }
  return s;
}

}  // namespace

// ---- oracle files --------------------------------------------------------------------------

TEST_F(Exchange, FixturesReadAsXyconvReadsThem) {
  struct Case {
    Reader reader;
    const char* file;
    const char* oracle;
    float lambda1;
  };
  // Both XRDML files are checked against the same oracle: the old and the current form of the
  // layout must give the same points.
  const Case cases[] = {{Read_Pattern_Socabim, "uxd_counts.uxd", "uxd_counts.uxd.xyconv", 1.5406f},
                        {Read_Pattern_CSV, "scan_3501.csv", "scan_3501.csv.xyconv", 1.5406f},
                        {Read_Pattern_UDF, "scan_3501.udf", "scan_3501.udf.xyconv", 1.5406f},
                        {Read_Pattern_XRDML, "scan_old.xrdml", "scan_old.xrdml.xyconv", 1.540598f},
                        {Read_Pattern_XRDML, "scan_current.xrdml", "scan_old.xrdml.xyconv", 1.540598f}};
  for (const Case& c : cases) {
    Diffraction_Pattern p;
    read_fixture(c.reader, c.file, p);
    SCOPED_TRACE(c.file);
    ASSERT_FALSE(pattern_error.failed) << message();
    // A mismatch inside this helper does not stop the loop, so the wavelength and ratio are still
    // checked for the same case.
    expect_oracle(p, c.oracle);
    EXPECT_EQ(p.lambda1, c.lambda1);
    EXPECT_EQ(p.ratio, 0.5f);
  }
}

TEST_F(Exchange, CsvEndsAtTheLastLineRead) {
  Diffraction_Pattern p;
  read_fixture(Read_Pattern_CSV, "scan_3000.csv", p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.npts, 3000);
  EXPECT_EQ(p.xmax, 80.0f);  // the header's
  EXPECT_EQ(p.title, ",CSV test pattern");
  EXPECT_FALSE(p.constant_step);
  // The header announces 4 points but only 2 lines follow, and the number of lines read wins. The
  // pattern still holds 3000 points from the first read, so this also shows that the old count is
  // replaced. Blanks serve as separators here as well as commas.
  auto in = text("No. of points,4\n[Scan points]\nAngle Intensity\n10.0 5\n10.1   0\n");
  Read_Pattern_CSV(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.npts, 2);
  EXPECT_EQ(p.y(1), 5.0f);
  EXPECT_EQ(p.sigma(2), 1.0f);
}

TEST_F(Exchange, UdfUsesTheFinalHeaderValues) {
  Diffraction_Pattern p;
  read_fixture(Read_Pattern_UDF, "scan_3501.udf", p);
  EXPECT_EQ(p.npts, 3501);
  EXPECT_TRUE(p.constant_step);
  // The step before the range: the count still comes from the range.
  auto in = text("t\nScanStepSize,    0.5,/\nDataAngleRange,  10.0,  12.0,/\nRawScan\n" +
                 fio::line("(7(f8.0,1x),f8.0)", 1.0f, 2.0f, 3.0f, 4.0f, 5.0f) + "\n");
  // Five points come from (12.0 - 10.0) / 0.5 + 1. Computing the count as soon as the step line is
  // met would use a range that has not been read yet.
  Read_Pattern_UDF(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.npts, 5);
  EXPECT_EQ(p.y(5), 5.0f);
}

TEST_F(Exchange, XrdmlScanOnOneLine) {
  std::string counts;
  // The 4500 counts are joined into one very long line, to show that the line length does not
  // limit the reader. They repeat 0 to 49, so point 1 is 0, which gives variance 1, and point 4500
  // is 4499 % 50 = 49.
  for (int i = 0; i < 4500; ++i) counts += std::to_string(i % 50) + " ";
  auto in = text("<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.544</kAlpha2>\n\n"
                 "<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n<positions axis=\"2Theta\" unit=\"deg\">\n"
                 "<startPosition>10</startPosition>\n<endPosition>100</endPosition>\n<intensities unit=\"counts\">" +
                 counts + "</intensities>\n");
  Diffraction_Pattern p;
  Read_Pattern_XRDML(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.npts, 4500);
  // The step is not in the file: it is the range divided by the number of intervals, one fewer
  // than the 4500 points.
  EXPECT_EQ(p.step, 90.0f / 4499.0f);
  EXPECT_EQ(p.y(4500), 49.0f);
  EXPECT_EQ(p.sigma(1), 1.0f);
  EXPECT_EQ(p.lambda2, 1.544f);
}

// ---- Socabim UXD ----------------------------------------------------------------------------

TEST_F(Exchange, SocabimLayouts) {
  const std::string head = "_2THETA=10.0\n_STEPSIZE=0.02\n_STEPCOUNT=3\n_STEPTIME=2\n";
  struct Case {
    std::string file;
    int npts;
    float y3, sigma3;
    char sep;
  };
  // In the second case the file gives 10.40 for the third angle, yet x(3) must be 10.04: positions
  // come from start and step. The third case has rates, so the variance is divided by the step
  // time, 300 / 2 = 150. In the tab case "2,5" is a single number; split at the comma, the third
  // value would be 5 and not 300. In the last case the comment line ends the data, so 4 points
  // remain of the 6 announced.
  const Case cases[] = {
      {uxd(head, "_COUNTS\n100 200 300\n"), 3, 300.0f, 300.0f, ' '},
      {uxd(head, "_2THETACOUNTS\n10.00 100\n10.02 200\n10.40 300\n"), 3, 300.0f, 300.0f, ' '},
      {uxd(head, "_2THETACPS\n10.00 100\n10.02 200\n10.04 300\n"), 3, 300.0f, 150.0f, ' '},
      {uxd("_2THETA=10.0\n_STEPSIZE=0.02\n_STEPCOUNT=4\n", "_COUNTS\n100;200\n300;0\n"), 4, 300.0f, 300.0f, ';'},
      {uxd(head, "_COUNTS\n100\t2,5\n300\n"), 3, 300.0f, 300.0f, '\t'},
      {uxd("_2THETA=10.0\n_STEPSIZE=0.02\n_STEPCOUNT=6\n", "_COUNTS\n100 200 300\n400\n; end of data\n500\n"), 4,
       300.0f, 300.0f, ' '},
  };
  for (const Case& c : cases) {
    Diffraction_Pattern p;
    auto in = text(c.file);
    Read_Pattern_Socabim(in, p);
    SCOPED_TRACE(c.file);
    ASSERT_FALSE(pattern_error.failed) << message();
    EXPECT_EQ(p.npts, c.npts);
    EXPECT_EQ(p.y(3), c.y3);
    EXPECT_EQ(p.sigma(3), c.sigma3);
    EXPECT_FLOAT_EQ(p.x(3), 10.04f);
    // The end of the range follows the points really read: with 4 points it is 10 + 3 * 0.02 =
    // 10.06, even where the header announced 6.
    EXPECT_FLOAT_EQ(p.xmax, 10.0f + float(c.npts - 1) * 0.02f);
    // The separator found is kept in the shared state, so each case must set its own and not
    // inherit the one before.
    EXPECT_EQ(pattern_files_state.socabim_separator, c.sep);
  }
}

TEST_F(Exchange, SocabimCountFromTheRangeAndNoStaleCount) {
  std::string data;
  for (int l = 0; l < 100; ++l) data += "1 2 3 4 5 6 7 8 9 0\n";
  Diffraction_Pattern p;
  // Without a _STEPCOUNT line an old npts could be mistaken for the file's own count, and only 7
  // points would be read.
  p.npts = 7;  // left from an earlier pattern
  auto in = text("_START=20\n_STEPSIZE=0.05\n_COUNTS\n" + data);
  Read_Pattern_Socabim(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  // The storage is sized from the range: 2800 steps of 0.05 lead from 20 to 160, which makes 2801
  // points. The data then fill only 100 lines of ten values, and npts is cut back to those 1000.
  EXPECT_EQ(p.y.size(), 2801u);
  EXPECT_EQ(p.npts, 1000);
  EXPECT_EQ(p.sigma(10), 1.0f);  // a zero count
}

// ---- XYSIGMA --------------------------------------------------------------------------------

TEST_F(Exchange, XySigmaPlainAndScaled) {
  Diffraction_Pattern p;
  auto in = text("My title\n# comment\ntwo theta and counts\n"
                 "INTER 1 10 0 0\n20.0 5 2\n20.1 0 0\n20.2 7 1\n");
  Read_Pattern_XYSigma(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.title, "My title");
  ASSERT_EQ(p.npts, 3);  // the INTER line of a plain file is no header line
  // The INTER line would have multiplied the counts by 10; 5 instead of 50 shows that it was not
  // applied.
  EXPECT_EQ(p.y(1), 5.0f);
  EXPECT_EQ(p.y(2), 1.0e-6f);
  // A zero deviation among non-zero ones becomes a variance of 1. When the whole file has none,
  // the counts are used instead, as a later test shows.
  EXPECT_EQ(p.sigma(2), 1.0f);
  EXPECT_FALSE(p.constant_step);

  // XYDATA on the first line announces a header, here six lines long with that line included,
  // whose keywords are then obeyed. The second INTER value scales the data: a count of 5 becomes
  // 50, and a deviation of 2 becomes a variance of (2 * 10)^2 = 400.
  std::string s = "XYDATA\nTITLE  A scaled file\nScattering variable: TOF\nTEMP 295.5\nINTER 1.0 10.0 0 0.0\nCOND:\n";
  for (int i = 0; i < 12; ++i) s += std::to_string(20 + i) + ".0 5 2\n";
  // The closing zeros come after 12 points, past the tenth, so they end the data and do not become
  // a thirteenth point.
  s += "0 0 0\n";
  auto in2 = text(s);
  Read_Pattern_XYSigma(in2, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.title, "A scaled file");
  EXPECT_EQ(p.scattering_variable, "TOF");
  EXPECT_EQ(p.tsample, 295.5f);
  // The single TEMP value fills both temperatures, the measured one and the setting.
  EXPECT_EQ(p.tsetting, 295.5f);
  EXPECT_EQ(p.npts, 12);  // three zeros after the tenth point end the data
  EXPECT_EQ(p.y(1), 50.0f);
  EXPECT_EQ(p.sigma(1), 400.0f);
  EXPECT_EQ(p.step, 1.0f);
}

// A file without a title line: its first line is the first point, and the caller is told.
TEST_F(Exchange, XySigmaFirstLineOfNumbersIsData) {
  Diffraction_Pattern p;
  auto in = text("20.0 5 2\n20.1 6 2\n20.2 7 1\n");
  Read_Pattern_XYSigma(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  ASSERT_EQ(p.npts, 3);
  EXPECT_EQ(p.title, "");
  // The first line has to be looked at as a possible title and still be used as data; if it were
  // consumed, x(1) would be 20.1.
  EXPECT_EQ(p.x(1), 20.0f);
  EXPECT_EQ(p.sigma(1), 4.0f);
  EXPECT_EQ(pattern_files_state.note, " => The first line of the XYSIGMA file is data: no title");
  auto titled = text("20 degrees and up\n20.0 5 2\n20.1 6 2\n");  // words that are not numbers: a title
  Read_Pattern_XYSigma(titled, p);
  EXPECT_EQ(p.npts, 2);
  EXPECT_EQ(p.title, "20 degrees and up");
  // The note lives in the shared state, so a read that has nothing to report must clear it, or the
  // caller would be told about the previous file.
  EXPECT_EQ(pattern_files_state.note, "");
}

TEST_F(Exchange, XySigmaTerminatorNeedsTenPointsAndZeroDeviationsGiveCounts) {
  Diffraction_Pattern p;
  auto in = text("t\n1 5 0\n0 0 0\n2 6 0\n");
  Read_Pattern_XYSigma(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  // The zeros are the second line of data, too early to end the file, so they stay as a point. Its
  // count of 0 is raised to 1.0e-6 as for any other point.
  ASSERT_EQ(p.npts, 3);
  EXPECT_EQ(p.y(2), 1.0e-6f);
  EXPECT_EQ(p.sigma(1), 5.0f);  // no deviations in the file
  EXPECT_EQ(p.sigma(3), 6.0f);
}

TEST_F(Exchange, XySigmaResamplingMatchesScipyNaturalSpline) {
  Diffraction_Pattern p;
  read_fixture(Read_Pattern_XYSigma, "xysigma_inter.dat", p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_TRUE(p.constant_step);
  ASSERT_EQ(p.npts, 201);
  EXPECT_EQ(p.xmax, 20.0f);
  // Each line of the expected file holds position, intensity and variance for one resampled point.
  std::ifstream in(fixture("xysigma_inter.expected"));
  double x = 0, y = 0, v = 0;
  for (int i = 1; in >> x >> y >> v; ++i) {
    ASSERT_NEAR(p.x(i), x, 1e-5) << i;
    // The tolerance has a relative part for large values and an absolute part for small ones: at y
    // = 100 it is 0.02 + 0.001.
    ASSERT_NEAR(p.y(i), y, 2e-4 * y + 1e-3) << i;
    ASSERT_NEAR(p.sigma(i), v, 2e-4 * v + 1e-3) << i;
    // A spline can dip below the data between two points, so resampled intensities are held at 1
    // or more.
    ASSERT_GE(p.y(i), 1.0f);
  }
}

// ---- GSAS -----------------------------------------------------------------------------------

TEST_F(Exchange, GsasConstantWavelengthAndTimeOfFlight) {
  const std::string file = "GSAS title\n" + gsas_std_bank(1);
  Diffraction_Pattern p;
  auto in = text(file);
  Read_Pattern_GSAS(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.title, "GSAS title");
  EXPECT_EQ(p.npts, 25);
  // Constant-wavelength headers are in hundredths of a degree: 1000 becomes 10.0 and 5 becomes
  // 0.05. In the time-of-flight read below, 2000 and 10 are taken as they stand.
  EXPECT_EQ(p.xmin, 10.0f);
  EXPECT_EQ(p.step, 0.05f);
  EXPECT_EQ(p.y(2), 1.0f);
  EXPECT_EQ(p.sigma(4), 200.0f);  // two cells halve the variance
  EXPECT_TRUE(p.constant_step);

  // The wanted bank stands between two others, so the reader must skip the first and stop before
  // the third. Bank 2 announces 3 points but its record holds only two values, which leaves the
  // third blank.
  const std::string tof = "TOF title\nBANK 1 4 1 CONST 1000 5 0 0 STD\n" +
      fio::line("(10f8.0)", 1.0f, 2.0f, 3.0f, 4.0f) +
                          "\nBANK 2 3 1 CONST 2000 10 0 0 STD\n" + fio::line("(10f8.0)", 7.0f, 8.0f) +
                          "\nBANK 3 2 1 CONST 3000 10 0 0 STD\n" + fio::line("(10f8.0)", 9.0f, 9.0f) + "\n";
  auto in2 = text(tof);
  Read_Pattern_GSAS(in2, p, "TOF2");
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.title, "TOF title");
  EXPECT_EQ(p.npts, 3);
  EXPECT_EQ(p.xmin, 2000.0f);
  EXPECT_EQ(p.step, 10.0f);
  EXPECT_EQ(p.y(2), 8.0f);
  EXPECT_EQ(p.y(3), 1.0f);  // missing point: 0, clamped to 1
  std::string next;
  // The stream is used again after the read: the reader may take bank 2's single record and no
  // more, or a caller going through the banks in turn would lose the next BANK line.
  ASSERT_TRUE(in2.next(next));
  EXPECT_EQ(next.substr(0, 6), "BANK 3");  // left for the next call
}

// Exports put more comment lines before the BANK line than the seven of GSAS's own files;
// a BANK line without a data type is STD.
TEST_F(Exchange, GsasBankAfterALongHeader) {
  std::string file = "Exported pattern\n";
  for (int i = 0; i < 12; ++i) file += "# comment " + std::to_string(i) + "\n";
  file += "BANK 1 4 1 CONST 1000 5 0 0\n" + fio::line("(10(i2,f6.0))", 1, 5.0f, 1, 6.0f, 1, 7.0f, 1, 8.0f) + "\n";
  Diffraction_Pattern p;
  auto in = text(file);
  Read_Pattern_GSAS(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  // The title is the first line, and the comment lines that follow must not replace it.
  EXPECT_EQ(p.title, "Exported pattern");
  ASSERT_EQ(p.npts, 4);
  EXPECT_EQ(p.y(4), 8.0f);
  EXPECT_EQ(p.xmin, 10.0f);
}

// Negative counts (a subtracted background) keep a variance of the count's size.
TEST_F(Exchange, FreeFormatNegativeCountsKeepAPositiveVariance) {
  Diffraction_Pattern p;
  // The range 10 to 11 in steps of 0.1 calls for 11 counts, and the line supplies exactly that
  // many.
  auto in = text("10 0.1 11\n-4 2 3 4 5 6 7 8 9 10 11\n");
  Read_Pattern_Free(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.y(1), -4.0f);
  EXPECT_EQ(p.sigma(1), 4.0f);
}

TEST_F(Exchange, GsasAltConstantComesOutInTheUnitOfStd) {
  std::string alt = "ALT title\nBANK 1 25 7 CONST 1000.0 5.0 0 0 ALT\n";
  fio::Items items;
  // ALT positions are written in 1/32 of the header's unit. The first is 1000 * 32 = 32000, which
  // the reader has to divide by 32 and then by 100 to reach 10.0, as the STD file does. The 25
  // triples at four to a line need the 7 records given in the header.
  for (int i = 0; i < 25; ++i) items << float((1000 + 5 * i) * 32) << float(100 * (i + 1)) << 2.0f;
  alt += fio::line("(4(f8.0,f7.1,f5.1))", items) + "\n";
  Diffraction_Pattern s, a;
  auto in_s = text("STD title\n" + gsas_std_bank(1));
  Read_Pattern_GSAS(in_s, s);
  auto in_a = text(alt);
  Read_Pattern_GSAS(in_a, a);
  ASSERT_FALSE(pattern_error.failed) << message();
  // Both files describe the same axis, so start, step and positions are compared with the STD
  // result and not with fixed numbers.
  EXPECT_EQ(a.xmin, s.xmin);
  EXPECT_EQ(a.step, s.step);
  EXPECT_EQ(a.x(1), a.xmin);
  for (int i = 1; i <= 25; ++i) EXPECT_FLOAT_EQ(a.x(i), s.x(i)) << i;
  EXPECT_FLOAT_EQ(a.xmax, s.xmax);
  // ALT data carry their own deviations: 2 is squared to a variance of 4, where STD would take the
  // variance from the count.
  EXPECT_EQ(a.sigma(1), 4.0f);
}

TEST_F(Exchange, GsasAltRalfBinsPerThousandUnits) {
  std::string f = "RALF\nBANK 1 5 2 RALF 32000 3200 0 0 ALT\n";
  fio::Items items;
  // Divided by 32, the positions are 1000, 1200, 1600, 2200 and 3000, so the bins grow wider: 200,
  // 400, 600 and 800. A width needs the next position, which is why five entries give four points
  // and x(4) = 2200 is the end.
  for (int i = 0; i < 5; ++i) items << float(32000 + 3200 * i * (i + 1)) << 100.0f << 10.0f;
  f += fio::line("(4(f8.0,f7.1,f5.1))", items) + "\n";
  Diffraction_Pattern p;
  auto in = text(f);
  Read_Pattern_GSAS(in, p, "TOF");
  ASSERT_FALSE(pattern_error.failed) << message();
  ASSERT_EQ(p.npts, 4);
  EXPECT_FALSE(p.constant_step);
  EXPECT_EQ(p.x(1), 1000.0f);
  EXPECT_EQ(p.x(2), 1200.0f);
  EXPECT_EQ(p.y(1), 500.0f);     // 100 * 1000 / 200
  EXPECT_EQ(p.sigma(1), 2500.0f);  // (10 * 1000 / 200)^2
  EXPECT_EQ(p.xmin, 1000.0f);
  // This step is the header's 3200 / 32 and not the distance between points, which changes from
  // bin to bin.
  EXPECT_EQ(p.step, 100.0f);
  EXPECT_EQ(p.xmax, p.x(4));
}

// ---- JCP, free format ----------------------------------------------------------------------

TEST_F(Exchange, JcpBlocksOfFiveAndImpliedDecimals) {
  std::string f = "JCP title\n##$WAVELENGTH ALPHA1= 1.5406\n## FIRSTX= 10.0\n## LASTX= 10.22\n## DELTAX= 0.02\n"
                  "## NPOINTS= 12\n## XYDATA= X++<Y..Y>\n";
  f += fio::line("(f9.3,1x,5f11.3)", 10.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f) + "\n";
  f += fio::line("(f9.3,1x,5f11.3)", 10.1f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f) + "\n";
  // In the last record 1234 has no decimal point, so the f11.3 field places it three digits from
  // the right and gives 1.234, while 12.0 has its own point and stays 12. The record is also
  // short: it holds 2 values instead of 5, the last of the 12 points.
  f += "   10.200       1234       12.0\n## END=\n";
  Diffraction_Pattern p;
  auto in = text(f);
  Read_Pattern_JCP(in, p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(p.npts, 12);
  EXPECT_EQ(p.lambda1, 1.5406f);
  // A record gives only the position of its first value, here 10.2 for point 11; the others follow
  // by adding the step, as in 10.2 + 0.02 for point 12.
  EXPECT_FLOAT_EQ(p.x(11), 10.2f);
  EXPECT_FLOAT_EQ(p.x(12), 10.22f);
  EXPECT_FLOAT_EQ(p.x(5), 10.08f);
  EXPECT_FLOAT_EQ(p.y(11), 1.234f);
  EXPECT_EQ(p.y(12), 12.0f);
}

TEST_F(Exchange, FreeFormatHeaders) {
  std::string counts;
  // The 1401 counts match the range in every header below, (80 - 10) / 0.05 + 1. They are
  // separated by commas and start with 0, which the check on sigma(1) needs.
  for (int i = 0; i < 1401; ++i) counts += std::to_string(i % 7) + (i % 10 == 9 ? "\n" : ", ");
  struct Case {
    std::string header;
    std::string title;
    float tsample;
  };
  // Text after the three numbers takes the place of the first line as title. The third case has
  // seven comment lines, the most that are allowed, so it passes only if the line starting with !
  // is not counted; its TSAMP word, inside a comment, sets the temperature.
  const Case cases[] = {
      {"First line\n10.0 0.05 80.0 Sample name here\n", "Sample name here", 0.0f},
      {"First line\n# skipped\n10.0 0.05 80.0\n", "First line", 0.0f},
      {"c1\n! not counted\nc2 TSAMP 295.5\nc3\nc4\nc5\nc6\nc7\n10 0.05 80\n", "c1", 295.5f},
  };
  for (const Case& c : cases) {
    Diffraction_Pattern p;
    auto in = text(c.header + counts);
    Read_Pattern_Free(in, p);
    SCOPED_TRACE(c.header);
    ASSERT_FALSE(pattern_error.failed) << message();
    EXPECT_EQ(p.npts, 1401);
    EXPECT_EQ(p.title, c.title);
    EXPECT_EQ(p.tsample, c.tsample);
    EXPECT_EQ(p.sigma(1), 0.0f);  // not clamped
    EXPECT_FLOAT_EQ(p.x(1401), 80.0f);
  }
}

// ---- ISIS banks ----------------------------------------------------------------------------

TEST_F(Exchange, IsisBanksFactorAndCapacity) {
  std::vector<Diffraction_Pattern> pats(7);
  // Goes in as the room available and comes back as the number of banks found.
  int32_t n = 7;
  auto in = text(isis_file(3, ""));
  Read_Pattern_ISIS(in, pats, n);
  ASSERT_FALSE(pattern_error.failed) << message();
  ASSERT_EQ(n, 3);
  for (int b = 0; b < 3; ++b) {
    const Diffraction_Pattern& p = pats[std::size_t(b)];
    EXPECT_EQ(p.title, "ISIS test title");
    ASSERT_EQ(p.npts, 5);
    EXPECT_EQ(p.y(1), 2000.0f);       // factor 1000
    EXPECT_EQ(p.sigma(1), 10000.0f);  // (1000 * 0.1)^2
    EXPECT_EQ(p.y(5), 0.1f);          // zero counts at x = 5000
    EXPECT_EQ(p.sigma(5), 1000.0f);
    EXPECT_EQ(p.step, 1000.0f);
  }
  // Elements beyond the banks found stay empty.
  EXPECT_EQ(pats[3].npts, 0);

  std::vector<Diffraction_Pattern> few(7);
  n = 7;
  auto in8 = text(isis_file(8, ""));
  Read_Pattern_ISIS(in8, few, n);
  EXPECT_EQ(message(), " Error in Intensity file, wrong number of patterns !");
  // With more banks than room nothing is delivered, not even the first seven: the number of banks
  // has to be known before any pattern is filled.
  EXPECT_EQ(few[0].npts, 0);

  n = 7;
  // The line of zeros ends the bank after 5 points, with no minimum of ten as in the XYSIGMA
  // reader, and the 9999 line behind it must not appear. With fac_y at 1.0 the first count stays 2
  // instead of becoming 2000.
  auto in1 = text(isis_file(1, "the fac_y  1.0\n") + "0 0 0\n9999 5 5\n");
  Read_Pattern_ISIS(in1, pats, n);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(pats[0].npts, 5);  // the closing line ends the bank
  EXPECT_EQ(pats[0].y(1), 2.0f);
}

TEST_F(Exchange, IsisRalfBinsAndZeroDeviations) {
  // Each count is divided by the width of its bin, the distance to the next position: 400 / 4 =
  // 100 and 800 / 4 = 200. The fourth line only closes the third bin, so 3 points remain.
  const std::string f = "RALF title\nfac_y 1\nBANK 1 RALF\n1000 400 0\n1004 400 0\n1008 800 0\n1012 0 0\n\n";
  std::vector<Diffraction_Pattern> pats(2);
  int32_t n = 2;
  auto in = text(f);
  Read_Pattern_ISIS(in, pats, n);
  ASSERT_FALSE(pattern_error.failed) << message();
  const Diffraction_Pattern& p = pats[0];
  ASSERT_EQ(p.npts, 3);
  EXPECT_EQ(p.y(1), 100.0f);
  EXPECT_EQ(p.y(3), 200.0f);
  // no deviations: the variance is the intensity (before the bins were divided: 1 / 16)
  EXPECT_EQ(p.sigma(1), 100.0f);
  EXPECT_EQ(p.step, 4.0f);
}

// ---- failures ------------------------------------------------------------------------------

TEST_F(Exchange, FailureMessagesFromBrokenFiles) {
  struct Case {
    Reader reader;
    std::string file;
    std::string message;
  };
  // Several readers use one text for many causes: the UDF reader reports a missing RawScan, a
  // reversed range and missing counts all as end of file. The message alone therefore does not
  // show which check fired, and each file should break a single rule. In the 1e-30 and 1e30 cases
  // the division gives a number of points far too large for an integer, which must be reported as
  // a bad count.
  const Case cases[] = {
      {Read_Pattern_Socabim, "; only comments\n", " Error on Socabim UXD Intensity file, check your mode parameter!"},
      {Read_Pattern_Socabim, "_START=10\n_STEPSIZE=0\n_COUNTS\n1 2\n",
       " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_Socabim, "_START=10\n_STEPSIZE=1e-30\n_COUNTS\n1 2\n",
       " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_Socabim, "_STEPCOUNT=2\n_COUNTS\n\n",
       " Error on Socabim UXD Intensity file, check your instr parameter!"},
      {Read_Pattern_Socabim, "_STEPCOUNT=2\n_COUNTS\n1 2 3\n",
       " Error on Socabim UXD Intensity file, check your instr parameter!"},
      {Read_Pattern_XYSigma, "", " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_XYSigma, "XYDATA\nTITLE t\n", " Error reading a profile DATA file of XYSigma format"},
      {Read_Pattern_XYSigma, "title\nno numbers here\n", " Error reading a profile DATA file of XYSigma format"},
      {Read_Pattern_XYSigma, "XYDATA\nINTER x y\n3\n4\n5\n", " Error reading"},
      {Read_Pattern_XYSigma, "t\n1 2 3\n1 abc 3\n", " Error reading X,Y, Sigma in profile DATA file"},
      {Read_Pattern_XYSigma, "XYDATA\n2\n3\n4\n5\n6\n", " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_XYSigma, "XYDATA\n2\n3\n4\nINTER 1 1 1 0\n6\n1 2 3\n2 3 4\n",
       " Error in Intensity file, Number of points negative or zero!"},
      {gsas_cw, "t\n2\n3\n4\n5\n6\n7\n8\n", " => Error in the input GSAS-file: BANK not found!"},
      {gsas_cw, "t\nBANK 1 2 1 CONST 1000 5 0 0 FXYE\n1 2 3\n",
       " => GSAS data type FXYE is not read: STD, ESD or ALT only"},
      {Read_Pattern_Free, "10 0.1 11\n1 2 3 4 nan 6 7 8 9 10 11\n",
       " Error in Intensity file, point 5 is not a finite number"},
      {gsas_cw, "t\nBANK 1 0 3 CONST 1000 5 0 0\n", " Error in Intensity file, check your instr parameter!"},
      {gsas_cw, "t\nBANK 1 2 x CONST 1000 5 0 0\n", " Error in Intensity file, check your instr parameter!"},
      {gsas_cw, "t\nBANK 1 2 3\n", " Error in Intensity file, check your instr parameter!"},
      {gsas_cw, "t\nBANK 1 2 3 RALF 1000 5 0 0 STD\n", " => Only BINTYP=CONST is allowed for ESD data"},
      {gsas_cw, "t\nBANK 1 2 3 LOG6 1000 5 0 0 ALT\n", " =>  Only BINTYP=RALF or CONST is allowed for ALT data"},
      {Read_Pattern_CSV, "Title 1,x\n", " Error reading a profile CSV-DATA file: end of file"},
      {Read_Pattern_CSV, "[Scan points]\nAngle,Intensity\n1,2\n",
       " Error in (Csv)Intensity file, Number of points negative or zero!"},
      {Read_Pattern_CSV, "No. of points,2\n[Scan points]\nAngle,Intensity\nnone\n",
       " Error reading a profile CSV-DATA file: end of file"},
      {Read_Pattern_UDF, "t\nScanStepSize,0.1 ,/\n", " Error reading a profile UDF-DATA file: end of file"},
      {Read_Pattern_UDF, "t\nDataAngleRange,  20.0,  10.0,/\nScanStepSize,    0.5,/\nRawScan\n",
       " Error reading a profile UDF-DATA file: end of file"},
      {Read_Pattern_UDF, "t\nDataAngleRange,  10.0,  11.0,/\nScanStepSize,    0.5,/\nRawScan\n",
       " Error reading a profile UDF-DATA file: end of file"},
      {Read_Pattern_JCP, "t\n## NPOINTS= 2\n", " Error reading a profile JCP-DATA file: end of file"},
      {Read_Pattern_JCP, "t\n## NPOINTS= x\n## END=\n", " Error reading a profile JCP-DATA file: end of file"},
      {Read_Pattern_JCP, "t\n## NPOINTS= 0\n## END=\n", " Error reading a profile JCP-DATA file: end of file"},
      {Read_Pattern_JCP, "t\n## XYDATA= X++<Y..Y>\n## NPOINTS= 2\n## END=\n",
       " Error reading a profile JCP-DATA file: end of file"},
      {Read_Pattern_JCP, "t\n## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n  abc\n## END=\n",
       " Error reading a profile JCP-DATA file: end of file"},
      {Read_Pattern_XRDML, "<kAlpha1 unit=\"Angstrom\">1.5</kAlpha1>\n",
       " Error reading a profile XRDML-DATA file: end of file"},
      {Read_Pattern_Free, "title\n", " End of file *.dat"},
      {Read_Pattern_Free, "1\n2\n3\n4\n5\n6\n7\n8\n",
       " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !"},
      {Read_Pattern_Free, "10 0.000001 20\n", " Error in Intensity file, Step value was zero!"},
      {Read_Pattern_Free, "10 0.05 10.4\n",
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
      {Read_Pattern_Free, "10 1e-5 1e30\n", " Error in Intensity file, Number of points negative or zero!"},
      {Read_Pattern_Free, "BANK 1 x\n", " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
      {Read_Pattern_Free, "10 0.1 11\n1 2 3\n", " Error in Intensity file, Number of intensities values is wrong!!"},
  };
  for (const Case& c : cases) {
    // Each case gets a new pattern and a new stream, so nothing left by one failure can cause or
    // hide the next. The checks are EXPECTs, so one wrong message does not keep the remaining
    // cases from running.
    Diffraction_Pattern p;
    auto in = text(c.file);
    c.reader(in, p);
    EXPECT_TRUE(pattern_error.failed) << c.file;
    // The whole 150-character message is compared, blanks included, so text left over from a
    // longer earlier message would be caught.
    EXPECT_EQ(pattern_error.message.view(), fio::cut_pad(c.message, 150)) << c.file;
  }
  // The GSAS bank number comes from the time-of-flight word.
  Diffraction_Pattern p;
  auto in = text("t\nBANK 1 2 3 CONST 1000 5 0 0\n");
  Read_Pattern_GSAS(in, p, "TOF7");
  // The file does have a bank, number 1, so the message must name the bank asked for,
  // right-aligned in two columns.
  EXPECT_EQ(message(), " Error in Intensity file, BANK number:  7 not found!");

  std::vector<Diffraction_Pattern> pats(3);
  int32_t n = 3;
  auto isis = text("title\nBANK 1\n1 2 3\n1 2\n");
  Read_Pattern_ISIS(isis, pats, n);
  EXPECT_EQ(message(), " Error reading an ISIS profile DATA file");
  // The second data line has two values and stops the read, but the first point is already stored.
  // A caller must therefore look at pattern_error and not judge by the contents of the patterns.
  EXPECT_EQ(pats[0].x(1), 1.0f);
}
