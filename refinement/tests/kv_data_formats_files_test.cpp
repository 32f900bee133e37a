// The instrument data files with headers of their own: UXD (Ins 9), GSAS (Ins 12) and the
// PANalytical and Philips files of Ins 13 (csv, UDF, JCP, XRDML), each as hand-made cases with
// their failures, and the UXD, UDF, XRDML and csv fixtures against what xyconv reads of them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kv_data_test_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/data/kv_pattern_formats.h"
#include "runtime/format.h"

namespace {

using kv_test::split_lines;
using kv_test::write_text;

// Writes small instrument files into the working directory, has the engine read them as patterns,
// and compares what is left in the shared pattern state with hand-worked numbers. A reading that
// stops gives back its box text, and the message area holds the longer reason for some stops. Each
// call of read_file sets up a new run, so the accessors that follow speak only of the latest file.
// The last test replaces the hand-made text by stored fixtures and a table of points from xyconv.
class DataFiles : public kv_test::DataTest {
 protected:
  // Patterns 1 .. npatt read text as one file of format ins and extension ext; the box text
  // of the first that stops, or nullopt.
  std::optional<std::string> read_file(int32_t ins, const std::string& text, const std::string& ext = ".dat",
                                       int32_t npatt = 1, int32_t max_point = 8000) {
    // The order is fixed: a new run, then the patterns, then the file, then the reading. Loops
    // over cases lean on this to start each file from the same state.
    restart();
    start_run(npatt, max_point);
    // The patterns share one file name and extension, so pattern 2 is read from the same file as
    // pattern 1.
    for (int32_t n = 1; n <= npatt; ++n) pattern(n, "fmt", ext, ins);
    write_text("fmt" + ext, text);
    // The patterns are read in ascending order because a later one goes on where the earlier one
    // ended, as the two-bank GSAS test shows.
    for (int32_t n = 1; n <= npatt; ++n)
      if (std::optional<std::string> box = read(n)) return box;
    return std::nullopt;
  }
  // Compares whole lines, leading blanks and column padding included, so the wanted text must be
  // spaced exactly as the listing prints it.
  bool listed(const std::string& want) {
    for (const std::string& l : listing())
      if (l == want) return true;
    return false;
  }
};

// ---- UXD ----

TEST_F(DataFiles, UxdBlocks) {
  // y1 and ylast are the stored intensities, after any conversion from counts per second: 5.5 at 2
  // seconds becomes 11, while 5.5 given as counts stays 5.5.
  struct Case {
    const char* name;
    std::string text;
    int32_t npts;
    float y1, ylast;
  };
  // The blanks around the second equals sign must be accepted. The lower-case _steptime=9 must not
  // count: the expected factor is 2, and 9 would turn 5.5 into 49.5.
  const std::string head = "; comment\n_START=10.0\n_STEPSIZE = 0.02\n_STEPTIME=2\n_steptime=9\n";
  const Case cases[] = {
      {"2theta cps, blanks", head + "_2THETACPS\n10.00 5.5\n10.02 5.5\n", 2, 11.0f, 11.0f},
      {"2theta counts, blanks", head + "_2THETACOUNTS\n10.00 5.5\n10.02 5.5\n", 2, 5.5f, 5.5f},
      {"cps converted", head + "_CPS\n1 2 3\n", 3, 2.0f, 6.0f},
      {"counts, eight a line", head + "_COUNTS\n1 2 3 4 5 6 7 8\n9 10 11\n", 11, 1.0f, 11.0f},
      {"counts, semicolons", head + "_COUNTS\n1;2\n3;4\n", 4, 1.0f, 4.0f},
      {"2theta, TAB", head + "_2THETACOUNTS\n10.00\t7\n10.02\t8\n10.04\t9\n", 3, 7.0f, 9.0f},
      {"2theta, commas, line after a keyword with =", head + "_2THETACOUNTS = 2\nskipped\n10.0,7\n10.0,8\n", 2, 7.0f, 8.0f},
      {"data end at a comment", head + "_COUNTS\n1 2\n; next\n3\n", 2, 1.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fatal check, since after a failed reading the values below would mean nothing.
    ASSERT_EQ(read_file(9, c.text), std::nullopt);
    EXPECT_EQ(npts(), c.npts);
    EXPECT_FLOAT_EQ(y(1), c.y1);
    EXPECT_FLOAT_EQ(y(c.npts), c.ylast);
    // The variance of a count is the count after conversion: a CPS value of 3 at 2 seconds gives
    // intensity 6 and variance 6.
    EXPECT_FLOAT_EQ(var(c.npts), c.ylast);
    EXPECT_FLOAT_EQ(kv::pat(1).Thmin, 10.0f);
    // Angles come from _START and _STEPSIZE, not from the angle column. The comma case writes 10.0
    // on both of its lines and still must give 10.02 for point 2.
    EXPECT_FLOAT_EQ(txv(2), 10.02f);
    EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 10.0f + float(c.npts - 1) * 0.02f);
  }
  // The heading is echoed, the keyword line included; no step time leaves CPS values.
  ASSERT_EQ(read_file(9, "_START=\n_STEPSIZE=0.5\n_CPS\n0 4\n"), std::nullopt);
  // The first value is a zero count, which gets variance 1 instead of 0.
  EXPECT_FLOAT_EQ(var(1), 1.0f);
  EXPECT_FLOAT_EQ(var(3), 1.0f);  // every slot beyond the points too
  EXPECT_FLOAT_EQ(y(2), 4.0f);
  const std::vector<std::string> out = listing();
  EXPECT_NE(std::find(out.begin(), out.end(), "    _CPS"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), " => UXD: no _STEPTIME, CPS values taken as counts"), out.end());
}

TEST_F(DataFiles, UxdFailures) {
  const std::string bad = " Error on Socabim UXD Intensity file, check your instr parameter!";
  // Three files without a single point: no data keyword at all, a keyword with nothing after it,
  // and the form with an equals sign with nothing after it.
  EXPECT_EQ(read_file(9, "_START=1\n_STEPSIZE=1\n"), bad);
  EXPECT_EQ(read_file(9, "_START=1\n_COUNTS\n"), bad);
  EXPECT_EQ(read_file(9, "_START=1\n_COUNTS=1\n"), bad);
  // A count above MaxPOINT stops before the data; an unreadable one is passed over.
  EXPECT_EQ(read_file(9, "_STEPCOUNT=600\n_COUNTS\n1 2\n", ".dat", 1, 500), " Too many points");
  // The limit is still 500, but the unreadable count is ignored and the two values that follow are
  // read.
  EXPECT_EQ(read_file(9, "_STEPCOUNT=many\n_COUNTS\n1 2\n", ".dat", 1, 500), std::nullopt);
  // More values than MaxPOINT without a count.
  std::string many = "_COUNTS\n";
  // 60 lines of ten values make 600, above the limit of 500.
  for (int32_t i = 0; i < 60; ++i) many += "1 2 3 4 5 6 7 8 9 10\n";
  EXPECT_EQ(read_file(9, many, ".dat", 1, 500), " Too many points");
  // A header value that is not a number.
  EXPECT_EQ(read_file(9, "_START=ten\n_COUNTS\n1 2\n"), " Program interrupted");
}

// ---- GSAS ----

std::string bank(const std::string& items) {
  std::string line = "BANK " + items;
  // Pads the record to 80 columns. The resize would also cut longer text, so the items must fit in
  // the 75 columns after "BANK ".
  line.resize(80, ' ');
  return line + "\n";
}

TEST_F(DataFiles, GsasStandardBanks) {
  // Constant wavelength: ten (counters, count) pairs a record; a blank counter, 2 counters,
  // a zero count.
  std::string pairs = std::string(2, ' ') + "    10" + " 2    10" + " 1     0";
  // The first three pairs are written by hand above, so the loop starts at 4. The line break after
  // pair 10 leaves two pairs for the second record, in step with the 2 records announced.
  for (int32_t i = 4; i <= 12; ++i) pairs += fio::line("(i2,f6.0)", 1, float(i)) + (i == 10 ? "\n" : "");
  const std::string std_file = "title\n" + bank("1 12 2 CONST 1000 5 0 0 STD") + pairs + "\n";
  ASSERT_EQ(read_file(12, std_file), std::nullopt);
  EXPECT_EQ(npts(), 12);
  // For constant wavelength the coefficients are divided by 100: 1000 becomes a start of 10 and 5
  // a step of 0.05.
  EXPECT_FLOAT_EQ(kv::pat(1).Thmin, 10.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Step, 0.05f);
  EXPECT_FLOAT_EQ(txv(2), 10.05f);
  // The blank counter field of the first pair is taken as one counter.
  EXPECT_EQ(iww(1), 1);
  EXPECT_FLOAT_EQ(var(1), 10.0f);
  // A count of 10 seen by 2 counters has variance 10 / 2 = 5.
  EXPECT_FLOAT_EQ(var(2), 5.0f);
  // A zero count is stored as intensity 1.
  EXPECT_FLOAT_EQ(y(3), 1.0f);
  EXPECT_FLOAT_EQ(y(12), 12.0f);
  EXPECT_FLOAT_EQ(kv::data().VAR_RATIO(1), 1.0f);
  EXPECT_TRUE(listed(" => Number of items read in BANK line:  9"));
  EXPECT_TRUE(listed(" -> IBANK,NCHAN,NREC:     1   12    2"));
  EXPECT_TRUE(listed(" -> COEFFS          :       1000.000         5.000         0.000         0.000"));
  // Time of flight (Job < 0): ten intensities a record, no divisor; eight items read as STD.
  restart();
  start_run(1);
  pattern(1, "tof", ".gsa", 12);
  // Must be set before the reading, because the sign of Job decides both the record layout and
  // whether the coefficients are divided.
  kv::pat(1).Job = -1;
  std::string tens;
  for (int32_t i = 1; i <= 12; ++i) tens += fio::line("(f8.0)", float(10 * i)) + (i == 10 ? "\n" : "");
  write_text("tof.gsa", bank("1 12 2 CONST 1000 5 0 0") + tens + "\n");
  ASSERT_EQ(read(1), std::nullopt);
  // The same coefficients as in the first half, now kept as written: start 1000 and step 5.
  EXPECT_FLOAT_EQ(kv::pat(1).Thmin, 1000.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Step, 5.0f);
  EXPECT_FLOAT_EQ(y(12), 120.0f);
  EXPECT_EQ(npts(), 12);
}

TEST_F(DataFiles, GsasTwoBanksAndEarlyEnd) {
  // Bank 7 holds its 12 points; pattern 2 then reads bank 3, after it.
  std::string text = bank("7 12 3 CONST 1000 5 0 0 ESD");
  // Pairs of intensity and sigma, five to a record, so 12 points fill records of 5, 5 and 2.
  for (int32_t i = 1; i <= 12; ++i) text += fio::line("(2f8.0)", 100.0f, 5.0f) + (i % 5 == 0 || i == 12 ? "\n" : "");
  const std::string second = bank("3 4 1 CONST 2000 10 0 0 ESD") +
                             fio::line("(8f8.0)", 1.f, 1.f, 2.f, 1.f, 3.f, 1.f, 4.f, 2.f) + "\n";
  ASSERT_EQ(read_file(12, text + second, ".gsa", 2), std::nullopt);
  EXPECT_EQ(npts(1), 12);
  // The sigma of 5 is squared to 25, and against the intensity of 100 this gives the ratio 0.25
  // checked next.
  EXPECT_FLOAT_EQ(var(1, 1), 25.0f);
  EXPECT_FLOAT_EQ(kv::data().VAR_RATIO(1), 0.25f);
  EXPECT_EQ(npts(2), 4);
  EXPECT_FLOAT_EQ(kv::pat(2).Thmin, 20.0f);
  // The last pair of the second bank is intensity 4 with sigma 2, hence variance 4.
  EXPECT_FLOAT_EQ(var(4, 2), 4.0f);
  // A bank that announces 12 points and holds 10 before the next BANK line is cut short:
  // refused, naming the file and the line where it ends.
  std::string cut = bank("7 12 2 CONST 1000 5 0 0 ESD");
  // Two full records hold 10 points. The BANK line of the second bank then stands where the third
  // record should be.
  for (int32_t i = 1; i <= 10; ++i) cut += fio::line("(2f8.0)", 100.0f, 5.0f) + (i % 5 == 0 ? "\n" : "");
  EXPECT_EQ(read_file(12, cut + second, ".gsa", 2), " Error on Intensity file, check your instr parameter!");
  // The box text is the general one, so the cause has to be looked for in the message area.
  const std::vector<std::string> l = shown();
  EXPECT_NE(std::find_if(l.begin(), l.end(),
                         [](const std::string& m) {
                           return m.find("Error in data file fmt.gsa at line") != std::string::npos &&
                                  m.find("the bank ends after 10 of its 12 points") != std::string::npos;
                         }),
            l.end());
}

TEST_F(DataFiles, GsasTimeOfFlightTriplets) {
  // Four triplets a record: TOF F8.0, intensity F7.4, sigma F5.4 (implied decimals).
  auto triplets = [](const std::vector<float>& tof) {
    std::string s;
    for (std::size_t i = 0; i < tof.size(); ++i)
      s += fio::line("(f8.0)", tof[i]) + "  10000" + " 1000" + (i % 4 == 3 || i + 1 == tof.size() ? "\n" : "");
    return s;
  };
  // RALF: TOF / 32 = 1000, 1010, 1030; Y 1000 * 1 / width, sigma 1000 * 0.1 / width.
  ASSERT_EQ(read_file(12, bank("1 3 1 RALF 32000 320 0 0 ALT") + triplets({32000, 32320, 32960}), ".gsa"), std::nullopt);
  // Three triplets give two points, since a point needs the next time to get its width and the
  // last one has none.
  EXPECT_EQ(npts(), 2);
  EXPECT_EQ(kv::data().CONST_STEP(1), 0);
  EXPECT_FLOAT_EQ(txv(2), 1010.0f);
  // The widths are 10 and 20, so the intensities are 1000 / 10 = 100 and 1000 / 20 = 50. The
  // sigmas are 100 / 10 = 10 and 100 / 20 = 5, which squared give 100 and 25.
  EXPECT_FLOAT_EQ(y(1), 100.0f);
  EXPECT_FLOAT_EQ(y(2), 50.0f);
  EXPECT_FLOAT_EQ(var(1), 100.0f);
  EXPECT_FLOAT_EQ(var(2), 25.0f);
  // The ratios 100 / 100 and 25 / 50 are summed but divided by the 3 announced channels, not by
  // the 2 points kept.
  EXPECT_FLOAT_EQ(kv::data().VAR_RATIO(1), (1.0f + 0.5f) / 3.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmin, 1000.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Step, 10.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 1010.0f);
  EXPECT_TRUE(listed("                FMT = 4(F8.0,F7.4,F5.4)"));
  // ALT CONST: intensities as read, coefficients undivided, TOF divided; the range cut.
  restart();
  start_run(1);
  pattern(1, "alt", ".gsa", 12);
  // The limits are in divided units. The times over 32 run from 1000 to 1050 in steps of 10, so
  // 1005 to 1045 keeps the four from 1010 to 1040.
  kv::data().Tof_Min(1) = 1005;
  kv::data().Tof_Max(1) = 1045;
  write_text("alt.gsa", bank("1 6 2 CONST 32000 320 0 0 ALT") + triplets({32000, 32320, 32640, 32960, 33280, 33600}));
  ASSERT_EQ(read(1), std::nullopt);
  EXPECT_EQ(npts(), 4);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmin, 1010.0f);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 1040.0f);
  // The step stays at the undivided coefficient, although neighbouring points lie 10 apart.
  EXPECT_FLOAT_EQ(kv::pat(1).Step, 320.0f);
  EXPECT_FLOAT_EQ(y(1), 1.0f);
  EXPECT_FLOAT_EQ(var(1), 0.01f);
}

TEST_F(DataFiles, GsasFailures) {
  const std::string seven = "1\n2\n3\n4\n5\n6\n7\n";
  struct Case {
    const char* name;
    std::string text;
    // Empty when the file must be read without a stop.
    std::string box;
  };
  const Case cases[] = {
      {"bank on line 8", seven + bank("1 2 1 CONST 1000 5 0 0"), " => Error in the input GSAS-file: BANK not found!"},
      {"bank on line 7", "1\n2\n3\n4\n5\n6\n" + bank("1 2 1 CONST 1000 5 0 0") + " 1   5 1   6\n", ""},
      {"incomplete", bank("1 2 1 CONST 1000 5 0"), " => Error in the input GSAS-file: incomplete BANK line"},
      {"std not const", bank("1 2 1 RALF 1000 5 0 0 STD"), " => Only BINTYP=CONST is allowed for standard data"},
      {"esd not const", bank("1 2 1 RALF 1000 5 0 0 ESD"), " => Only BINTYP=CONST is allowed for ESD data"},
      {"alt binning", bank("1 2 1 LOG6 1000 5 0 0 ALT"), " => Only BINTYP=RALF or CONST is allowed for ALT data"},
      {"dattyp", bank("1 2 1 CONST 1000 5 0 0 FXYE"), " => Only DATTYP=STD, ESD or ALT can be read"},
      {"no point", bank("1 2 1 CONST 1000 5 0 0") + "BANK 2\n", " Error on Intensity file, check your instr parameter!"},
      {"too many", bank("1 600 1 CONST 1000 5 0 0"), " Too many points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit of 500 matters only to the case that announces 600 points.
    const std::optional<std::string> box = read_file(12, c.text, ".gsa", 1, 500);
    if (c.box.empty()) {
      EXPECT_EQ(box, std::nullopt);
    } else {
      EXPECT_EQ(box, c.box);
    }
    // The data unit must no longer be connected after a stop or after a good reading.
    EXPECT_EQ(kv::front().Units.find(kv::Unit_Data), nullptr);
  }
}

// ---- PANalytical and Philips files ----

TEST_F(DataFiles, JcpFiles) {
  // Counts without a point have three implied decimals; with one they are read as written.
  auto record = [](float x, const std::string& counts) { return fio::line("(f9.3,1x)", x) + counts + "\n"; };
  // The first count has no decimal point and reads as 1.234; the others have one and keep their
  // value.
  const std::string five = "       1234      2000.      3000.      4000.      5000.";
  const std::string head = "## TITLE= jcp fixture\n##$WAVELENGTH ALPHA1= 1.5406\n## FIRSTX= 10.0\n## LASTX=10.2\n"
                           "## DELTAX= 0.02\n";
  ASSERT_EQ(read_file(13, head + "## NPOINTS= 12\n## XYDATA= X++<Y..Y>\n" + record(10.0f, five) + record(10.1f, five) +
                              record(10.2f, "      6000.      7000.") + "## END=\n",
                      ".jcp"),
            std::nullopt);
  EXPECT_EQ(npts(), 12);  // every announced point
  // The step is marked as not constant, although the abscissae checked below are evenly spaced.
  EXPECT_EQ(kv::data().CONST_STEP(1), 0);
  EXPECT_FLOAT_EQ(y(1), 1.234f);
  EXPECT_FLOAT_EQ(var(1), 1.234f);
  EXPECT_FLOAT_EQ(y(5), 5000.0f);
  EXPECT_FLOAT_EQ(y(12), 7000.0f);
  EXPECT_FLOAT_EQ(txv(4), 10.06f);
  // Point 12 lies at 10 + 11 * 0.02 = 10.22, beyond LASTX, while Thmax keeps the header's 10.2.
  // The two need not agree.
  EXPECT_FLOAT_EQ(txv(12), 10.22f);
  EXPECT_FLOAT_EQ(kv::pat(1).Thmax, 10.2f);
  const std::vector<std::string> out = listing();
  EXPECT_NE(std::find(out.begin(), out.end(), " -> Title:  jcp fixture"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), " -> K-Alpha1 wavelength:    1.54060"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), " -> Scan step size:   0.020000"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), " -> No. of points:    12"), out.end());
  EXPECT_EQ(read_file(13, head + "## XYDATA= X++<Y..Y>\n" + record(10.0f, five), ".jcp"),
            " Error reading a profile JCP-DATA file: ## NPOINTS= missing");
  // Without an XYDATA line the search for the data runs into the end of the file. The upper-case
  // extension must lead to the same reader.
  EXPECT_EQ(read_file(13, head + "## NPOINTS= 2\n", ".JCP"), " Program interrupted");
  EXPECT_EQ(shown().front(), " => Error reading a profile JCP-DATA file: end of file!");
}

TEST_F(DataFiles, UdfFiles) {
  // Eight values to a line, separated by commas, with a slash closing each line; 17 values give
  // lines of 8, 8 and 1.
  auto records = [](int32_t n) {
    std::string s;
    for (int32_t i = 1; i <= n; ++i) s += fio::line("(f8.0)", float(i)) + (i % 8 == 0 || i == n ? "/\n" : ",");
    return s;
  };
  // The step before the range: the count is taken at "RawScan" from the final values.
  const std::string head = "SampleIdent,Sample5 ,/\nLabdaAlpha1, 1.54060,/\nScanStepSize,    0.020,/\n";
  ASSERT_EQ(read_file(13, head + "DataAngleRange,  10.0000,  10.3200,/\nRawScan\n" + records(17), ".udf"), std::nullopt);
  // The file states no count; it follows from the range: 0.32 / 0.02 + 1 = 17.
  EXPECT_EQ(npts(), 17);
  EXPECT_EQ(kv::data().CONST_STEP(1), 1);
  EXPECT_FLOAT_EQ(y(8), 8.0f);
  EXPECT_FLOAT_EQ(y(17), 17.0f);
  EXPECT_FLOAT_EQ(txv(17), 10.32f);
  const std::vector<std::string> out = listing();
  EXPECT_NE(std::find(out.begin(), out.end(), " -> Sample Identification: Sample5 ,/"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), " -> Data angle range:   10.00000  10.32000"), out.end());
  // 5 to 119.99 at 0.02: int(5749.5 + 1.2) points.
  ASSERT_EQ(read_file(13, "DataAngleRange,  5.0000,  119.9900,/\nScanStepSize,    0.020,/\nRawScan\n" + records(5750),
                      ".UDF"),
            std::nullopt);
  EXPECT_EQ(npts(), 5750);
  // The header is complete but "RawScan" is missing, so the data never begin.
  EXPECT_EQ(read_file(13, head + "DataAngleRange,  10.0000,  10.3200,/\n", ".udf"), " Program interrupted");
  EXPECT_EQ(shown().front(), " => Error reading a profile UDF-DATA file: end of file!");
}

TEST_F(DataFiles, CsvFiles) {
  const std::string head = "Title 1,csv\nData angle range,10.0100,10.0500\nScan step size,0.02\nNo. of points,3\n"
                           "[Scan points]\nAngle,Intensity\n";
  // The second point is separated by a blank instead of a comma, and both forms must be read.
  ASSERT_EQ(read_file(13, head + "10.0100,1234\n10.0300 1244\n10.0500,0\n", ".csv"), std::nullopt);
  EXPECT_EQ(npts(), 3);
  EXPECT_EQ(kv::data().CONST_STEP(1), 0);
  EXPECT_FLOAT_EQ(txv(1), 10.01f);
  EXPECT_FLOAT_EQ(y(2), 1244.0f);
  EXPECT_FLOAT_EQ(txv(2), 10.03f);
  // The zero count keeps a variance of 1.
  EXPECT_FLOAT_EQ(var(3), 1.0f);
  // A list that ends before its "No. of points" is cut short: refused.
  EXPECT_EQ(read_file(13, head + "10.0100,1234\n10.0300,1244\n", ".CSV"),
            " Error on Intensity file, check your instr parameter!");
  EXPECT_EQ(read_file(13, "Title 1,csv\n", ".csv"), " Program interrupted");
  EXPECT_EQ(shown().front(), " => Error reading a profile CSV-DATA file: end of file!");
  EXPECT_EQ(read_file(13, head + "10.0100,1234\n", ".csv"), " Error on Intensity file, check your instr parameter!");
}

TEST_F(DataFiles, XrdmlFiles) {
  // Carries the angles only. The cases append their own intensities, and the failures cut it short
  // or leave it without data.
  const std::string pos = "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10.0</startPosition>\n"
                          "<endPosition>10.2</endPosition>\n";
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"intensities, one record", "<intensities unit=\"counts\">   12 15 18</intensities>\n"},
      {"counts, one record", "  <counts unit=\"counts\">12\t15 18</counts>\n"},
      {"counts, several records", "<counts unit=\"counts\">12\n 15\n18 </counts>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(read_file(13, pos + c.body, ".xrdml"), std::nullopt);
    EXPECT_EQ(npts(), 3);
    // The step is not in the file: it is the range over the intervals, 0.2 / 2 = 0.1. The
    // subtraction leaves a rounding error, hence the tolerance.
    EXPECT_NEAR(kv::pat(1).Step, 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(y(3), 18.0f);
    EXPECT_NEAR(txv(2), 10.1f, 1e-5);
  }
  const std::string xr = " Error reading a profile XRDML-DATA file: ";
  // Ordered by how far the reading gets: no positions, no start, no end, no intensities, a value
  // that is not a number, and a list without its closing tag.
  const std::pair<std::string, std::string> failures[] = {
      {"<xml/>\n", xr + "end of file!"},
      {"<positions axis=\"2Theta\" unit=\"deg\">\n", xr + "<startPosition> string not found!"},
      {pos.substr(0, pos.find("<end")), xr + "<endPosition> string not found!"},
      {pos, xr + "<intensities unit=\"counts\"> string not found!"},
      {pos + "<counts unit=\"counts\">1 2 x</counts>\n", xr + "error reading the intensities"},
      {pos + "<counts unit=\"counts\">1 2 3\n", xr + "error reading the intensities"},
  };
  for (const auto& [text, message] : failures) {
    SCOPED_TRACE(message);
    EXPECT_EQ(read_file(13, text, ".Xrdml"), " Program interrupted");
    EXPECT_EQ(shown().front(), " =>" + message);  // as the message area shows it
  }
  // A single value leaves no interval from which to work out a step, so it is refused with a box
  // text of its own.
  EXPECT_EQ(read_file(13, pos + "<counts unit=\"counts\">7</counts>\n", ".xrdml"),
            " => Too few points in data file: fmt.xrdml");
}

TEST_F(DataFiles, CountLineWords) {
  // The count is one more than the number of blank runs, trailing blanks left out. So empty text
  // gives 1, and the leading blank of " 1 2" makes it 3.
  const std::pair<std::string_view, int32_t> cases[] = {{"", 1}, {"x", 1}, {"1 2 3", 3}, {"1  2   3   ", 3}, {" 1 2", 3}};
  for (const auto& [text, count] : cases) {
    int32_t c = 0;
    kv::Count_Line_Words(text, c);
    EXPECT_EQ(c, count) << text;
  }
}

// ---- the fixtures against xyconv ----

TEST_F(DataFiles, FixturesAsXyconvReadsThem) {
  // File name to its points as angle and intensity, from columns 0, 2 and 3. The rows must stand
  // in scan order, since they are compared by position.
  std::map<std::string, std::vector<std::pair<float, float>>> want;
  for (const std::vector<std::string>& r : murv_test::read_tsv_file(murv_test::data_path("formats/xyconv_points.tsv")))
    want[r[0]].emplace_back(std::stof(r[2]), std::stof(r[3]));
  // Guards against a short or empty table, with which the loop would pass without testing all the
  // formats.
  ASSERT_EQ(want.size(), 4u);
  for (const auto& [name, points] : want) {
    SCOPED_TRACE(name);
    const std::string ext = name.substr(name.find('.'));
    restart();
    start_run(1);
    pattern(1, "oracle", ext, ext == ".uxd" ? 9 : 13);
    // The copy has the same name on each run, and without the overwrite option copy_file fails
    // when the target exists.
    std::filesystem::copy_file(murv_test::data_path("formats/" + name), "oracle" + ext,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(read(1), std::nullopt);
    // Must be fatal: the loop below indexes the table by the engine's count and could run past its
    // end.
    ASSERT_EQ(npts(), int32_t(points.size()));
    for (int32_t i = 1; i <= npts(); ++i) {
      EXPECT_NEAR(txv(i), points[std::size_t(i - 1)].first, 1e-5) << i;
      EXPECT_FLOAT_EQ(y(i), points[std::size_t(i - 1)].second) << i;
      // The variance is compared with the intensity itself, so this holds only for fixtures
      // without zero counts, whose variance would be 1.
      EXPECT_FLOAT_EQ(var(i), points[std::size_t(i - 1)].second) << i;
    }
  }
  // The second block of the UXD fixture is the second pattern of the file.
  restart();
  start_run(2);
  pattern(1, "oracle", ".uxd", 9);
  pattern(2, "oracle", ".uxd", 9);
  std::filesystem::copy_file(murv_test::data_path("formats/oracle.uxd"), "oracle.uxd",
                             std::filesystem::copy_options::overwrite_existing);
  // Pattern 1 has to be read first, to bring the file to its second block.
  ASSERT_EQ(read(1), std::nullopt);
  ASSERT_EQ(read(2), std::nullopt);
  EXPECT_EQ(npts(2), 5);
  EXPECT_FLOAT_EQ(kv::pat(2).Thmin, 20.0f);
  EXPECT_FLOAT_EQ(kv::pat(2).Step, 0.05f);
  EXPECT_FLOAT_EQ(y(1, 2), 300.0f);
  EXPECT_FLOAT_EQ(y(5, 2), 344.0f);
}

}  // namespace
