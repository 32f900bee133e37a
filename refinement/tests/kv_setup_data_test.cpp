// The pattern data of the set-up: numerical profile and intensity-correction files, the points
// of a calculation, the intensity corrections, the weights, the range listing and the point
// limit; the variance-correction file with its diagnostic files.
#include <cmath>

#include "kv_setup_test_support.h"

namespace kv_test {
namespace {

using kv::pat;

// Base fixture for the data tests. Tests either write small input files and run the readers on
// them, or fill the point arrays directly with points() when only the later variance step is under
// test.
class PatternDataTest : public SetupTest {
 protected:
  // n points x = x0 + (i - 1) dx with counts y and variances var.
  void points(int32_t n, float x0, float dx, float y = 100.0f, float var = 100.0f) {
    // NPTS and the arrays are set together, and only entries 1 to n are written. Since Y and VAR
    // are filled again on each call, a test can call points() once more to undo a correction made
    // in place.
    kv::data().NPTS(1) = n;
    for (int32_t i = 1; i <= n; ++i) {
      kv::arrays().TXV(i, 1) = x0 + float(i - 1) * dx;
      kv::arrays().Y(i, 1) = y;
      kv::arrays().VAR(i, 1) = var;
    }
  }
  static float var(int32_t i) { return kv::arrays().VAR(i, 1); }
};

// ---- numerical profile and correction files -------------------------------------------------------

TEST_F(PatternDataTest, NumericalProfileIsReadOnceForAllPatterns) {
  start(2);
  // Two points by two columns: each block gives an x and then four numbers. The first index of
  // Values runs fastest, so Values(2, 1, 1) is the 2 of the first block and Values(1, 2, 2) is the
  // 7, third number of the second block.
  write_text("job.shp", "profile\n2 2 0.5 0.7\n-1.0 1 2 3 4\n1.0\n 5 6 7 8\n");
  pat(1).Npr = 8, pat(2).Npr = 8;
  kv::write_pattern_conditions(1);
  // The file is spoiled between the two calls, so the values checked below survive only if the
  // second pattern reuses the profile already held in runc().
  write_text("job.shp", "damaged");
  kv::write_pattern_conditions(2);
  const kv::NumericalProfile& np = kv::runc().Shp_Profile;
  EXPECT_EQ(np.NP, 2);
  EXPECT_EQ(np.NT, 2);
  EXPECT_FLOAT_EQ(np.Shape_Head(2), 0.7f);
  EXPECT_FLOAT_EQ(np.X(2), 1.0f);
  EXPECT_FLOAT_EQ(np.Values(2, 1, 1), 2.0f);
  EXPECT_FLOAT_EQ(np.Values(1, 2, 2), 7.0f);
}

TEST_F(PatternDataTest, NumericalProfileLimits) {
  start(1);
  // No table rows follow the counts here or in the next file, so both limits have to be caught
  // from the count line, before any values are read.
  write_text("job.shp", "profile\n151 1 0.5\n");
  EXPECT_EQ(stop_text([] { kv::read_numerical_profile(); }), " => Too many points in numerical profile!");
  write_text("job.shp", "profile\n3 26\n");
  EXPECT_EQ(stop_text([] { kv::read_numerical_profile(); }), " => Too many coefficients or columns in file: job.shp");
  // With job.shp gone the failure names global.shp, which shows that the reader falls back to that
  // name and reports the last one tried.
  std::remove("job.shp");
  EXPECT_EQ(stop_text([] { kv::read_numerical_profile(); }),
            " => Error opening file: global.shp Unit:24 (No such file or directory)");
}

TEST_F(PatternDataTest, CorrectionFilesByKind) {
  start(1);
  // A reference, so the checks after each read see the current table of the pattern.
  const kv::CorrectionTable& t = pat(1).Corr_Table;
  pat(1).Cor = 1;
  // With Cor = 1 the file is a plain list of x and correction pairs, and N comes from counting
  // them up to the blank line.
  write_text("job.cor", "pairs\n0.1 1.5\n0.2 2.5\n\n");
  kv::read_correction_file(1);
  EXPECT_EQ(t.N, 2);
  EXPECT_FLOAT_EQ(t.S(2), 0.2f);
  EXPECT_FLOAT_EQ(t.A(2), 2.5f);
  pat(1).Cor = 2;
  // The second line holds kind, model and number of coefficients. Kind 1 gives coefficients
  // without deviations, and they may be spread over several lines: the third one is found on the
  // line after the first two.
  write_text("job.cor", "kind 1\n1 1 3\n1.0 2.0\n 3.0\n");
  kv::read_correction_file(1);
  EXPECT_EQ(t.Kind, 1);
  EXPECT_FLOAT_EQ(t.A(3), 3.0f);
  EXPECT_FLOAT_EQ(t.A(4), 0.0f);
  // Kind 2 gives each coefficient followed by its deviation, so 0.2 lands in S(2). The surplus 9.9
  // on the count line does no harm.
  write_text("job.cor", "kind 2\n2 2 2 9.9\n1.0 0.1 2.0 0.2\n");
  kv::read_correction_file(1);
  EXPECT_EQ(t.Model, 2);
  EXPECT_FLOAT_EQ(t.S(2), 0.2f);
  EXPECT_FLOAT_EQ(t.A(3), 0.0f);  // cleared, not left from the previous file
  write_text("job.cor", "too many\n2 1 151\n");
  EXPECT_EQ(stop_text([] { kv::read_correction_file(1); }), " => Too many coefficients or columns in file: job.cor");
}

TEST_F(PatternDataTest, IntensityCorrectionsByModel) {
  struct Case {
    int32_t model, n;
    std::vector<float> a, s;
  };
  const double x = 2.0, y0 = 50.0;
  // The sizes pick the branches of model 2: with 3 coefficients there is no extra exponential
  // term, with 4 there is one whose exponent coefficient is absent, and with 5 that term is
  // complete.
  const Case cases[] = {
      {1, 3, {2.0f, 0.5f, 0.25f}, {0.1f, 0.2f, 0.3f}},
      {2, 3, {1.0f, 2.0f, 4.0f}, {0.1f, 0.2f, 0.3f}},
      {2, 4, {1.0f, 2.0f, 4.0f, 0.5f}, {0.1f, 0.2f, 0.3f, 0.4f}},
      {2, 5, {1.0f, 2.0f, 4.0f, 0.5f, 0.125f}, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
  };
  for (const Case& c : cases) {
    restart();
    start(1);
    write_free_data("pat1.dat", float(x), 1.0f, 1, float(y0));
    kv::Pattern_Controls& pc = pat(1);
    pc.Cor = 2, pc.Job = 1, pc.Ins = 0;
    std::string text = "cor\n2 " + std::to_string(c.model) + " " + std::to_string(c.n) + "\n";
    for (int32_t k = 0; k < c.n; ++k) text += std::to_string(c.a[std::size_t(k)]) + " " +
        std::to_string(c.s[std::size_t(k)]) + "\n";
    write_text("job.cor", text);
    // The correction table has to be loaded before the points, because read_pattern_points applies
    // it to the counts while it fills Y and VAR.
    kv::read_correction_file(1);
    kv::read_pattern_points(1);
    // The sums written out for the case.
    double corr = 0, vc = 0;
    // Coefficients are numbered from 1 as in the tables, and one past the end counts as zero. For
    // n = 4 this makes a(5) = 0, so the exponential below is 1 and a(4) = 0.5 is added as a
    // constant.
    const auto a = [&](int k) { return k <= c.n ? double(c.a[std::size_t(k - 1)]) : 0.0; };
    const auto s = [&](int k) { return k <= c.n ? double(c.s[std::size_t(k - 1)]) : 0.0; };
    if (c.model == 1) {
      // At x = 2 the first case gives corr = 2 + 1 + 1 = 4 and vc = 0.01 + 0.16 + 1.44 = 1.61, so
      // Y is expected at 12.5 and the variance at 50/16 + 1.61/50 = 3.1572.
      for (int k = 1; k <= c.n; ++k) corr += a(k) * std::pow(x, k - 1), vc += s(k) * s(k) * std::pow(x, 2 * k - 2);
    } else {
      const double S = std::exp(-a(3) / (x * x)) / std::pow(x, 5);
      corr = a(1) + a(2) * S;
      vc = s(1) * s(1) + S * S * (s(2) * s(2) - a(2) * a(2) * s(3) * s(3) / (x * x));
      // Integer division: n = 4 and n = 5 both give one exponential term, n = 3 gives none.
      const int m = c.n >= 4 ? (c.n - 2) / 2 : 0;
      for (int j = 1; j <= m; ++j) {
        const double e = std::exp(-a(2 * j + 3) * x * x);
        corr += a(2 * j + 2) * e;
        vc += e * e * (s(2 * j + 2) * s(2 * j + 2) - std::pow(a(2 * j + 2) * x, 2));
      }
    }
    EXPECT_NEAR(kv::arrays().Y(1, 1), y0 / corr, 1e-5 * y0 / corr) << c.model << " " << c.n;
    // The free-format reader gives each point its count as variance.
    EXPECT_NEAR(var(1), y0 / (corr * corr) + vc / y0, 1e-4) << c.model << " " << c.n;
  }
}

TEST_F(PatternDataTest, APointWithoutCountsGetsNoVarianceTerm) {
  start(1);
  // The count is zero, so the term vc / y, here 9 / 0, would be infinite if it were added to the
  // variance. The point must keep a finite variance, and its intensity stays 0 / 2 = 0.
  write_free_data("pat1.dat", 1.0f, 1.0f, 1, 0.0f);
  pat(1).Cor = 2, pat(1).Job = 1;
  write_text("job.cor", "cor\n2 1 1\n2.0 3.0\n");
  kv::read_correction_file(1);
  kv::read_pattern_points(1);
  EXPECT_TRUE(std::isfinite(var(1)));
  EXPECT_FLOAT_EQ(kv::arrays().Y(1, 1), 0.0f);
}

// ---- points ------------------------------------------------------------------------------------

TEST_F(PatternDataTest, CalculationGridAndPointLimit) {
  start(1);
  // No data file is written, as the grid comes from the limits alone. Both ends are counted: (20 -
  // 10) / 0.02 + 1 = 501 points.
  pat(1).Job = 2, pat(1).Thmin = 10.0f, pat(1).Step = 0.02f, pat(1).Thmax = 20.0f;
  kv::read_pattern_points(1);
  EXPECT_EQ(kv::data().NPTS(1), 501);
  EXPECT_FLOAT_EQ(kv::arrays().TXV(1, 1), 10.0f);
  EXPECT_NEAR(kv::arrays().TXV(501, 1), 20.0f, 1e-4f);
  EXPECT_TRUE(listing().empty());
  restart();
  // The second argument lowers the point capacity to 400, so the same 501-point grid no longer
  // fits. Job = -3 takes the grid path as well.
  start(1, 400);
  pat(1).Job = -3, pat(1).Thmin = 10.0f, pat(1).Step = 0.02f, pat(1).Thmax = 20.0f;
  EXPECT_EQ(stop_text([] { kv::read_pattern_points(1); }), " Too many data points");
  EXPECT_EQ(listing(), (std::vector<std::string>{" => Program can handle only  400 points",
                                                 "       501 points were input"}));
  // The window gets its own, longer wording, separate from the stop text and the two listing
  // lines.
  EXPECT_TRUE(contains(lines(), kv::message_line_text(
      " Too many data points NPTS>MaxPOINT!", kv::MessageForm::Window_Area)));
}

TEST_F(PatternDataTest, RangeListingByAbscissa) {
  struct Case {
    int32_t uni, ste;
    std::vector<std::string> want;
  };
  // All cases share one data set, 10 + 40 * 0.05 = 12 with 41 points. Only the 2theta form states
  // a step; the other two give just the limits and the number of points.
  const Case cases[] = {
      {0, 1, {" ==> Angular range, step and number of points:",
              "     2Thmin:      10.000000  2Thmax:      12.000000  Step:       0.050000  No. of points:     41"}},
      {1, 1, {" ==> T.O.F. range, and number of points:", "    TOFmin:      10.000000  TOFmax:      12.000000",
              "    No. of points:     41"}},
      {2, 1, {" ==> Energy range, and number of points:", "   Emin:      10.000000  Emax:      12.000000",
              "    No. of points:     41"}},
  };
  for (const Case& c : cases) {
    restart();
    start(1);
    write_free_data("pat1.dat", 10.0f, 0.05f, 41);
    pat(1).Job = 0, pat(1).Uni = c.uni, pat(1).Iwg = 2;
    kv::read_pattern_points(1);
    // With Iwg = 2 the variances are replaced by 1, checked at the last point so that the whole
    // range is covered.
    EXPECT_FLOAT_EQ(var(41), 1.0f);
    const std::vector<std::string> out = listing(), sum = summary();
    EXPECT_EQ(section(out, " ==> "), c.want) << c.uni;
    EXPECT_EQ(section(sum, " ==> "), c.want) << c.uni;
  }
  restart();
  start(1);
  write_free_data("pat1.dat", 10.0f, 0.05f, 41);
  pat(1).Ste = 2;
  kv::read_pattern_points(1);
  EXPECT_TRUE(contains(listing(), " => The number of data points has been reduced by a factor of  2"));
}

TEST_F(PatternDataTest, VariableStepDataTurnsTheProfileFileChoice) {
  start(1);
  // Six header lines come before the data. The steps are 0.5 and then 0.7, so the pattern cannot
  // be marked as constant step, and the reader also changes Prf from 1 to -3.
  write_text("pat1.dat", "XYDATA\n\n\n\n\n\n10.0 5 2\n10.5 6 2\n11.2 7 2\n");
  pat(1).Ins = 10, pat(1).Prf = 1;
  kv::read_pattern_points(1);
  EXPECT_EQ(kv::data().CONST_STEP(1), 0);
  EXPECT_EQ(pat(1).Prf, -3);
}

// ---- variance correction -----------------------------------------------------------------------

class VarianceTest : public PatternDataTest {
 protected:
  // The base set-up runs first, then a one-pattern job is started, and only then are the pattern
  // values set. The wavelength matters to the test that converts 2theta to Q; tests for other
  // abscissas override Uni.
  void SetUp() override {
    PatternDataTest::SetUp();
    start(1);
    pat(1).Uni = 0, pat(1).Lambda_Pair(1) = 1.5f;
  }
  // A curve file: header, "itype fact", then the lines given.
  static void curve(const std::string& name, const std::string& head, const std::vector<std::string>& rows) {
    std::string t = "Header line\n" + head + "\n";
    for (const std::string& r : rows) t += r + "\n";
    write_text(name, t);
  }
  // The corrections interpolate the squares 1, 4, 9, 16, 25, 36 of these values. At x = 25 that
  // gives (4 + 9) / 2 = 6.5, whereas squaring the interpolated 2.5 would give 6.25.
  static std::vector<std::string> six_rows() { return {"10 1", "20 2", "30 3", "40 4", "50 5", "60 6"}; }
};

TEST_F(VarianceTest, TheDataCodeFileWinsAndTheListingNamesIt) {
  points(8, 20.0f, 5.0f, 100.0f, 100.0f);
  // Both files are present with different factors, so the result tells which one was used: the
  // first point becomes 92 with this file and would be 96 with corr_var.wgt.
  curve("pat1.wgt", "0 2.0", six_rows());
  curve("corr_var.wgt", "0 1.0", six_rows());
  kv::Read_Variance_Correction(1, 8);
  EXPECT_FLOAT_EQ(var(1), 100.0f - 2.0f * 4.0f);
  EXPECT_FLOAT_EQ(var(2), 100.0f - 2.0f * 6.5f);
  EXPECT_FLOAT_EQ(var(8), 100.0f);  // 55 is past the five entries that take part
  EXPECT_EQ(listing(), (std::vector<std::string>{
                           "", " => File for modifying variances => pat1.wgt",
                           " => Variances are modified according to Var= Var(statistics) - fact * corr ",
                           "    Where corr is interpolated between the SQUARES of the given values ",
                           " => Header: Header line", "    Multiplier factor:     2.0000",
                           "    Scattering variable: 2Theta "}));
  const std::vector<std::string> xy = split_lines(read_text("test_var.xy"));
  ASSERT_EQ(xy.size(), 8u);
  // The columns are x, the variance before, the interpolated square without the factor, and the
  // variance after: 100 - 2 * 4 = 92.
  EXPECT_EQ(xy[0], "            20.00000           100.00000             4.00000            92.00000");
  EXPECT_EQ(split_lines(read_text("test_var2.xy"))[0], "            92.00000            20.00000            12.50000");
}

TEST_F(VarianceTest, MissingOrDamagedFilesKeepTheVariances) {
  points(2, 20.0f, 5.0f);
  // Three failures in a row: no file at all, an unreadable itype, and a table with too few rows.
  // The listing collects the messages of all three, and the last one prints its header block
  // before the row count is rejected.
  kv::Read_Variance_Correction(1, 2);
  curve("corr_var.wgt", "x 2.0", six_rows());
  kv::Read_Variance_Correction(1, 2);
  curve("corr_var.wgt", "0 2.0", {"10 1", "20 2", "30 3", "40 4", "50 5"});
  kv::Read_Variance_Correction(1, 6);
  EXPECT_FLOAT_EQ(var(1), 100.0f);
  EXPECT_EQ(listing(), (std::vector<std::string>{
                           "", " => WARNING: File corr_var.wgt, for correcting variances, not found!",
                           " => WARNING: corrected variances are not used!", "", "",
                           " => WARNING: error reading file => corr_var.wgt",
                           " => WARNING: corrected variances are not used!", "", "",
                           " => File for modifying variances => corr_var.wgt",
                           " => Variances are modified according to Var= Var(statistics) - fact * corr ",
                           "    Where corr is interpolated between the SQUARES of the given values ",
                           " => Header: Header line", "    Multiplier factor:     2.0000",
                           "    Scattering variable: 2Theta ", "",
                           " => WARNING: too small number of points in file => corr_var.wgt",
                           " => WARNING: corrected variances are not used!", ""}));
}

TEST_F(VarianceTest, OnlyEntriesBeforeTheLastCountedLineInterpolate) {
  // Six valid lines: five take part, so 55 lies outside the curve.
  points(2, 45.0f, 10.0f);
  curve("corr_var.wgt", "0 1.0", six_rows());
  kv::Read_Variance_Correction(1, 10);
  // 45 lies midway between 40 and 50, so the correction is (16 + 25) / 2 = 20.5.
  EXPECT_FLOAT_EQ(var(1), 100.0f - 20.5f);
  EXPECT_FLOAT_EQ(var(2), 100.0f);
  // A trailing text line is counted, so the sixth pair takes part.
  points(2, 45.0f, 10.0f);
  std::vector<std::string> rows = six_rows();
  rows.push_back("end of table");
  curve("corr_var.wgt", "0 1.0", rows);
  kv::Read_Variance_Correction(1, 10);
  // 55 now lies between 50 and 60, giving (25 + 36) / 2 = 30.5. The points were set again
  // beforehand because the previous call had already changed the variances.
  EXPECT_FLOAT_EQ(var(2), 100.0f - 30.5f);
  // A point on a tabulated x takes the tabulated square.
  points(1, 30.0f, 1.0f);
  kv::Read_Variance_Correction(1, 10);
  EXPECT_FLOAT_EQ(var(1), 100.0f - 9.0f);
}

TEST_F(VarianceTest, ScatteringVariablesAndDecreasingTimeOfFlight) {
  // itype 2 on time of flight: v = Dtt1 / t = 1/d decreases along the pattern.
  pat(1).Uni = 1, pat(1).Dtt1_Total = 1000.0f;
  // The first point sits exactly on 0.5, the last entry that takes part, and is still corrected.
  // As v falls from point to point, the search for the interval must also work backwards through
  // the table.
  points(3, 2000.0f, 500.0f);  // v = 0.5, 0.4, 0.3333
  curve("corr_var.wgt", "2 1.0", {"0.1 1", "0.2 2", "0.3 3", "0.4 4", "0.5 5", "0.6 6"});
  kv::Read_Variance_Correction(1, 10);
  EXPECT_FLOAT_EQ(var(1), 100.0f - 25.0f);
  EXPECT_FLOAT_EQ(var(2), 100.0f - 16.0f);
  // 1/3 lies between 0.3 and 0.4, where the square rises from 9 to 16, a slope of 70. The
  // correction is about 11.333 and the variance about 88.667.
  EXPECT_NEAR(var(3), 100.0f - (9.0f + (1.0f / 3.0f - 0.3f) * 70.0f), 1e-3f);
  EXPECT_TRUE(contains(listing(), "    Scattering variable: s=1/d "));
  // itype 3 on 2theta: Q = 2pi 2 sin(theta) / lambda, with the zero shift.
  pat(1).Uni = 0;
  // This coefficient is the zero shift, subtracted before the conversion: 60.5 - 0.5 = 60 degrees
  // 2theta.
  coeff(-12) = 0.5f;
  points(1, 60.5f, 1.0f);  // theta = 30 degrees: Q = 2pi / 1.5
  // Dividing by 114.59156, which is 360 / pi, turns 2theta in degrees into theta in radians. The
  // result is about 4.189, between the entries 4 and 5, so the correction is 16 + 0.189 * 9, about
  // 17.70.
  const float q = 6.2831855f * 2.0f * std::sin(60.0f / 114.59156f) / 1.5f;
  curve("corr_var.wgt", "3 1.0", {"1 1", "2 2", "3 3", "4 4", "5 5", "6 6"});
  kv::Read_Variance_Correction(1, 10);
  const float c2 = 16.0f + (q - 4.0f) * 9.0f;
  EXPECT_NEAR(var(1), 100.0f - c2, 1e-3f);
}

TEST_F(VarianceTest, EnergyPatternsKeepTheirVariances) {
  pat(1).Uni = 2;
  points(2, 20.0f, 5.0f);
  curve("corr_var.wgt", "0 1.0", six_rows());
  kv::Read_Variance_Correction(1, 10);
  EXPECT_FLOAT_EQ(var(1), 100.0f);
  // Energy patterns have no correction to show: the second diagnostic file yields no text, while
  // the first is still written with a correction of 0 and equal variances before and after.
  EXPECT_EQ(read_text("test_var2.xy"), "");
  EXPECT_EQ(split_lines(read_text("test_var.xy"))[1],
            "            25.00000           100.00000             0.00000           100.00000");
}

TEST_F(VarianceTest, CorrectionsThatLeaveNoVarianceAreCounted) {
  points(3, 20.0f, 10.0f, 5.0f, 5.0f);  // corr 4, 9, 16 with fact 1
  curve("corr_var.wgt", "0 1.0", six_rows());
  kv::Read_Variance_Correction(1, 10);
  // 5 - 4 = 1 stays positive and is accepted. The other two would become -4 and -11, so they keep
  // 5 and make up the count of 2 in the warning.
  EXPECT_FLOAT_EQ(var(1), 1.0f);
  EXPECT_FLOAT_EQ(var(2), 5.0f);
  EXPECT_FLOAT_EQ(var(3), 5.0f);
  EXPECT_TRUE(contains(listing(), " => WARNING:      2 points keep Var(statistics): Var - fact*corr <= 0"));
}

}  // namespace
}  // namespace kv_test
