// Marquardt fits: a Gaussian on a linear background against SciPy's curve_fit, the step's
// limits and edge rules, and the listings (header, cycle lines and tables, restore message,
// both failure ends, correlations and the final list) against their fixed layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_optimization_lsq.h"
#include "murvlib/tests/lsq_test_support.h"
#include "murvlib/tests/scratch_support.h"

using namespace murv;

namespace {

// y = b0 + b1 x + A exp(-(x - x0)^2 / (2 s^2)) with its derivatives.
float gauss(float x, std::span<const float> a, float* d) {
  // u is the distance from the centre a[3] in units of the width a[4], so a[4] must not be zero.
  // At x = a[3], u = 0 and e = 1: the result is the background plus a[2], and the derivatives for
  // centre and width both vanish.
  const float u = (x - a[3]) / a[4];
  const float e = std::exp(-0.5f * u * u);
  // A null d means that only the value is wanted; otherwise d must have room for five entries, in
  // the same order as a.
  if (d) {
    d[0] = 1.0f;
    d[1] = x;
    // The derivative for the amplitude is e alone. The next two follow from the chain rule:
    // du/da[3] = -1 / a[4] and du/da[4] = -u / a[4], each multiplied by -a[2] * e * u, which is
    // why their signs come out positive.
    d[2] = e;
    d[3] = a[2] * e * u / a[4];
    d[4] = a[2] * e * u * u / a[4];
  }
  return a[0] + a[1] * x + a[2] * e;
}

// Adapter for the span-based driver: a missing d becomes a null pointer, so gauss skips the
// derivatives.
Point_Model_V1 gauss_v1 = [](int32_t, float x, float& yc, std::span<const float> a, std::optional<std::span<float>> d) {
  yc = gauss(x, a, d ? d->data() : nullptr);
};

// Adapter for the record-based driver: parameters are read from vs.pv and derivatives go back
// through vs.dpv. The presence of wd, not the value it holds, asks for derivatives; without it dpv
// is left as it was.
Point_Model_V2 gauss_v2 = [](int32_t, float x, float& yc, Lsq_State_Vector& vs, std::optional<bool> wd) {
  std::array<float, 5> d{};
  yc = gauss(x, std::span<const float>(vs.pv.data(), 5), wd ? d.data() : nullptr);
  if (wd)
    for (int k = 0; k < 5; ++k) vs.dpv[std::size_t(k)] = d[std::size_t(k)];
};

// Fit input in float, the precision of the library, and the reference optimum and deviations in
// double, so that the comparison adds no rounding of its own to the reference.
struct Gauss_Data {
  std::vector<float> x, y, w, yc, start;
  std::vector<double> popt, psd;
};

Gauss_Data gauss_data() {
  for (const auto& g : lsq_test::read_groups("lsq_reference.txt")) {
    if (g.head[0] != "gauss") continue;
    Gauss_Data d;
    d.x = lsq_test::as_float(g.rec.at("x"));
    d.y = lsq_test::as_float(g.rec.at("y"));
    // A weight of 1 / y stands for a standard deviation of sqrt(y), so every y in the fixture has
    // to be positive.
    for (float y : d.y) d.w.push_back(1.0f / y);
    d.yc.assign(d.x.size(), 0.0f);
    d.start = lsq_test::as_float(g.rec.at("start"));
    d.popt = g.rec.at("popt");
    d.psd = g.rec.at("psd");
    return d;
  }
  // ADD_FAILURE records the failure but does not leave the function, so an empty record is still
  // returned and the calling test goes on with no points.
  ADD_FAILURE() << "no gauss group";
  return {};
}

// Every parameter starts as free (code 1); a test that wants a fixed one sets its code to 0
// afterwards. Names missing from the list fall back to p1, p2 and so on, counted from 1.
Lsq_State_Vector state(const std::vector<float>& start, std::vector<std::string> names = {}) {
  Lsq_State_Vector v;
  v.np = int32_t(start.size());
  for (std::size_t k = 0; k < start.size(); ++k) {
    v.pv[k] = start[k];
    v.code[k] = 1;
    v.nampar[k] = k < names.size() ? names[k] : "p" + std::to_string(k + 1);
  }
  return v;
}

// Blank lines are kept as empty strings, while a final newline adds no extra entry: "a\n\nb\n"
// gives "a", "" and "b". The layout tests depend on this when they compare whole listings.
std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

int count_lines(const std::string& s, std::string_view prefix) {
  int n = 0;
  for (const auto& l : lines_of(s))
    if (l.starts_with(prefix)) ++n;
  return n;
}

// Text blank-padded to n characters.
std::string pad(std::string_view t, std::size_t n) { return std::string(t) + std::string(n - t.size(), ' '); }

// Compares whole lines, so leading and trailing blanks count; some expected lines end in a blank
// on purpose.
bool has_line(const std::string& s, std::string_view line) {
  for (const auto& l : lines_of(s))
    if (l == line) return true;
  return false;
}

}  // namespace

// Both drivers converge to curve_fit's optimum, with its absolute-sigma standard deviations.
TEST(MarquardtFit, GaussianAgreesWithCurveFit) {
  Gauss_Data g = gauss_data();
  const int32_t nobs = int32_t(g.x.size());
  for (int form = 1; form <= 2; ++form) {
    SCOPED_TRACE(form);
    Lsq_Conditions c;
    c.icyc = 30;
    Lsq_State_Vector vs = state(g.start);
    std::ostringstream ipr;
    // One line for each of the 30 possible cycles and one for the closing message.
    std::vector<std::string> text(31, std::string(100, ' '));
    float chi2 = 0;
    if (form == 1) {
      marquardt_fit_v1(gauss_v1, g.x, g.y, g.w, g.yc, nobs, c, vs, ipr, chi2, text);
    } else {
      Lsq_Data d{nobs, g.x, g.y, g.w, g.yc};
      marquardt_fit_v2(gauss_v2, d, c, vs, ipr, chi2, text);
    }
    EXPECT_TRUE(c.reached) << ipr.str();
    // npvar was not set by the test: the driver counts the free parameters from the codes.
    EXPECT_EQ(c.npvar, 5);
    for (int k = 0; k < 5; ++k) {
      // The absolute 1e-4 keeps the check usable for a parameter near zero, where a purely
      // relative bound would shrink to nothing. For a reference of 100 the allowance is 0.02 +
      // 0.0001 = 0.0201.
      EXPECT_NEAR(vs.pv[std::size_t(k)], g.popt[std::size_t(k)], 2e-4 * std::fabs(g.popt[std::size_t(k)]) + 1e-4)
          << "parameter " << k + 1;
      EXPECT_NEAR(vs.spv[std::size_t(k)], g.psd[std::size_t(k)], 2e-3 * g.psd[std::size_t(k)]) << "sigma " << k + 1;
    }
  }
}

// icyc 50 writes a cycle table every cycle, 51 none; the cycle lines go to the text lines.
TEST(MarquardtFit, CycleTablesUpToFiftyCycles) {
  Gauss_Data g = gauss_data();
  for (int icyc : {50, 51}) {
    Lsq_Conditions c;
    c.icyc = icyc;
    Lsq_State_Vector vs = state(g.start);
    std::ostringstream ipr;
    // Filled with 'x' so that a line the fit never touched can be told from one it blanked. Sixty
    // lines exceed the 51 cycles plus closing message, so the last one can never carry fit output.
    std::vector<std::string> text(60, std::string(120, 'x'));
    float chi2 = 0;
    // A fresh copy for each run, so both cycle limits start from the same weights.
    std::vector<float> w = g.w;
    marquardt_fit_v1(gauss_v1, g.x, g.y, w, g.yc, int32_t(g.x.size()), c, vs, ipr, chi2, text);
    int cycles = 0;
    for (const auto& t : text)
      if (t.starts_with(" => Cycle No.:")) ++cycles;
    // With a single cycle the table count below could not tell one table per cycle from one table
    // per fit.
    EXPECT_GT(cycles, 1);
    EXPECT_EQ(count_lines(ipr.str(), "    Name-Par"), icyc == 50 ? cycles : 0);
    EXPECT_TRUE(has_line(ipr.str(),
                         fio::line("(a,i3,a)", " => Marquardt Least Squares Fitting for ", icyc, " cycles")));
    // Lines after the last one written are blank, not left over.
    EXPECT_EQ(text.back(), std::string(120, ' '));
    // The closing message takes the slot right after the last cycle line, so its index equals the
    // number of cycles. It is 69 characters long and blank-padded to the 120 of the caller's
    // string.
    EXPECT_EQ(text[std::size_t(cycles)],
              std::string(" => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)") +
                                             std::string(120 - 69, ' '));
  }
}

// A straight line through exact data: chi2 = 0 converges (no division by zero), the result
// listing carries the analytic covariance (1.1, 0.1; correlation -90.5%, never listed).
TEST(MarquardtFit, ExactLineListing) {
  // The points lie on y = 3 + 2 x. With unit weights the normal matrix is [5 15; 15 55] with
  // determinant 50, so its inverse is [1.1 -0.3; -0.3 0.1]. The listed deviations are sqrt(1.1) =
  // 1.04881 and sqrt(0.1) = 0.31623.
  std::vector<float> x = {1, 2, 3, 4, 5}, y = {5, 7, 9, 11, 13}, w(5, 1.0f), yc(5);
  Point_Model_V1 line = [](int32_t, float xv, float& ycalc, std::span<const float> a,
                           std::optional<std::span<float>> d) {
    ycalc = a[0] + a[1] * xv;
    if (d) {
      (*d)[0] = 1.0f;
      (*d)[1] = xv;
    }
  };
  Lsq_Conditions c;
  c.icyc = 20;
  Lsq_State_Vector vs = state({2.5f, 2.2f}, {"Intercept", "A slope whose name runs past forty characters"});
  std::ostringstream ipr;
  float chi2 = -1;
  marquardt_fit_v1(line, x, y, w, yc, 5, c, vs, ipr, chi2);
  EXPECT_TRUE(c.reached);
  EXPECT_NEAR(vs.pv[0], 3.0f, 1e-4f);
  EXPECT_NEAR(vs.pv[1], 2.0f, 1e-4f);
  const std::vector<std::string> l = lines_of(ipr.str());
  const std::vector<std::string> head = {
      "",
      " -------------------------------------------------",
      " => Marquardt Least Squares Fitting for  20 cycles",
      " -------------------------------------------------",
      "",
      " => Number of observations   :      5",
      " => Number of free parameters:      2",
      " => Range of variable X      : (      1.0000,      5.0000)",
  };
  // Has to be an ASSERT: a shorter listing would make the loop below read past the end of l.
  ASSERT_GE(l.size(), head.size());
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(l[i], head[i]);
  const std::string s = ipr.str();
  // Rex comes from the degrees of freedom and the sum of the observations: 100 * sqrt((5 - 2) /
  // 45) = 25.820. The other two are zero because the residuals vanish.
  EXPECT_TRUE(has_line(s, "  Rfact=    0.000   Rwfact=    0.000   Rex=   25.820"));
  EXPECT_TRUE(has_line(s, "  Final value of Marquardt F-Lambda =            0.000"));
  EXPECT_TRUE(has_line(s, " => There is no correlations greater than 50% "));
  EXPECT_TRUE(has_line(s, "    1    " + pad("Intercept", 40) + "     1             3.00000             1.04881"));
  EXPECT_TRUE(
      has_line(s, "    2    A slope whose name runs past forty chara     2             2.00000             0.31623"));
  EXPECT_TRUE(has_line(s, " => Final value of Chi2:      0.00000"));
  // correl holds the inverse of the matrix normalised to a unit diagonal, so dividing by the root
  // of the two curv_mat diagonals gives the covariance. Here the normalised off-diagonal is 15 /
  // sqrt(275) = 0.9045, its inverse element about -4.975, and -4.975 / 16.583 = -0.3.
  EXPECT_FLOAT_EQ(correl(1, 2) / std::sqrt(curv_mat(1, 1) * curv_mat(2, 2)), -0.3f);
}

// output_cyc takes part of its input from shared module arrays, which a fit would normally have
// filled. Their indexing differs: namfree is packed over the free parameters, while pv_new,
// pv_shift and spv use the full parameter number. With the second parameter fixed, the third has
// its name in namfree[1] and its values at index 2.
TEST(MarquardtFit, CycleTableLayout) {
  Lsq_State_Vector vs = state({1.5f, -2.0f, 7.0f}, {"Scale", "Fixed one", "Name longer than twenty-five characters"});
  vs.code[1] = 0;
  namfree[0] = "Scale";
  namfree[1] = vs.nampar[2];
  pv_new = {};
  pv_shift = {};
  pv_new[0] = 1.75f;
  pv_shift[0] = 0.25f;
  vs.spv[0] = 0.5f;
  pv_new[2] = 7.0f;
  // A zero deviation must print a Change/Sigma of 0 instead of dividing by it; the first row shows
  // the normal case, 0.25 / 0.5 = 0.5.
  vs.spv[2] = 0.0f;
  std::ostringstream ipr;
  output_cyc(3, ipr, 12.5f, vs);
  const std::vector<std::string> expect = {
      "",
      "",
      " => Cycle No.:    3  Chi2 =     12.500000",
      "",
      "",
      "    Name-Par                 No.      Old-Value          Change        New-Value         Sigma        "
      "Change/Sigma",
      "",
      " Scale                         1         1.500000        0.250000        1.750000        0.500000        "
      "0.500000",
      " Name longer than twenty-f     3         7.000000        0.000000        7.000000        0.000000        "
      "0.000000",
  };
  EXPECT_EQ(lines_of(ipr.str()), expect);
}

// Correlations: exactly 50 is not listed, 51 is, -95 never; names cut to 25 in the lines,
// whole in the final list; listing twice prints the same values.
TEST(MarquardtFit, CorrelationBlockAndFinalList) {
  Lsq_Conditions c;
  c.npvar = 3;
  Lsq_State_Vector vs = state({1.0f, 2.0f, 3.0f}, {"alpha", "beta", "gamma-with-a-name-longer-than-25"});
  for (int k = 0; k < 3; ++k) {
    namfree[std::size_t(k)] = vs.nampar[std::size_t(k)];
    // Deliberately not what the matrices below would give (sqrt(4 / 4) = 1): the 0.12500 in the
    // final list shows that the deviations are read from spv and not recomputed.
    vs.spv[std::size_t(k)] = 0.125f;
  }
  // The wanted correlations. Storing them times 4 gives correl a diagonal of 4, so the listing
  // must normalise: 2.04 / sqrt(4 * 4) = 0.51, printed as 51. The test is on the signed value,
  // which is why -0.95 stays out.
  const float r[3][3] = {{1.0f, 0.5f, -0.95f}, {0.5f, 1.0f, 0.51f}, {-0.95f, 0.51f, 1.0f}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      curv_mat(i, j) = i == j ? 4.0f : 0.0f;
      correl(i, j) = 4.0f * r[i - 1][j - 1];
    }
  std::string first;
  // Nothing is set up again between the passes, so a listing that changed curv_mat, correl or the
  // names in place would show in the second one.
  for (int pass = 0; pass < 2; ++pass) {
    std::ostringstream ipr;
    info_lsq_lm(1.25f, ipr, c, vs);
    const std::vector<std::string> expect = {
        "",
        " => Correlation Matrix: ",
        "",
        "    Correlation:  51 > 50% for parameters:   beta                      & gamma-with-a-name-longer-",
        "",
        " => There are   1 values of Correlation > 50%",
        "",
        "",
        "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
        "      --------------------------------------------------------",
        "",
        "",
        "    #   Parameter name                       No.(Model)         Final-Value   Standard Deviation",
        "",
        "    1    " + pad("alpha", 40) + "     1             1.00000             0.12500",
        "    2    " + pad("beta", 40) + "     2             2.00000             0.12500",
        "    3    " + pad("gamma-with-a-name-longer-than-25", 40) + "     3             3.00000             0.12500",
        "",
        " => Final value of Chi2:    1.25000",
    };
    EXPECT_EQ(lines_of(ipr.str()), expect);
  }
}

namespace {

// y = a1 + a2 x whose trial evaluations are far off (no trial is ever accepted), or whose
// second parameter has no influence (singular matrix).
Point_Model_V1 broken_line(bool singular) {
  // Whether derivatives are requested tells the two kinds of evaluation apart: calls with d return
  // the true line and build the matrix, calls without it are the trials.
  return [singular](int32_t, float xv, float& yc, std::span<const float> a, std::optional<std::span<float>> d) {
    yc = a[0] + a[1] * xv;
    if (d) {
      (*d)[0] = 1.0f;
      (*d)[1] = singular ? 0.0f : xv;
    } else if (!singular) {
      // Against observations of a few units this leaves residuals of nearly 1e4, so chi-square
      // rises in every trial whatever the step is.
      yc = 1.0e4f;
    }
  };
}

}  // namespace

TEST(MarquardtFit, FailureEnds) {
  std::vector<float> x = {1, 2, 3, 4}, y = {1, 3, 4, 7}, w(4, 1.0f), yc(4);
  // Singular matrix: the message names the parameter; the diagonal block is listed.
  {
    Lsq_Conditions c;
    c.icyc = 5;
    Lsq_State_Vector vs = state({0.5f, 1.0f}, {"offset", "slope"});
    std::ostringstream ipr;
    std::vector<std::string> text(6, std::string(150, ' '));
    float chi2 = 0;
    // The zero derivative column makes the second diagonal element 0, while the first is the sum
    // of four ones, 4. Parameter 2 therefore fails as a pivot, and both values reappear in the
    // listing below.
    marquardt_fit_v1(broken_line(true), x, y, w, yc, 4, c, vs, ipr, chi2, text);
    EXPECT_FALSE(c.reached);
    EXPECT_EQ(fio::trim_view(text[0]),
              " => IFAIL /= 0 :   2  => Singular matrix!!, problem with parameter no.:    2 -> slope");
    // The caller's text refers to the output file; the listing itself carries the shorter form
    // without that hint, so the two strings must not be merged.
    EXPECT_EQ(fio::trim_view(text[1]),
              " => Marquardt convergence not reached (F-lambda increased too much, see output file).");
    const std::string s = ipr.str();
    EXPECT_TRUE(has_line(s, " => Marquardt convergence not reached (F-lambda increased too much)."));
    EXPECT_TRUE(has_line(s, " =>  Diagonal elements of LSQ-matrix before inversion"));
    EXPECT_TRUE(has_line(s, "    offset                     (  1,  1)        4.000000"));
    EXPECT_TRUE(has_line(s, "    slope                      (  2,  2)        0.000000"));
    // A failed step leaves the starting value in place.
    EXPECT_EQ(vs.pv[0], 0.5f);
  }
  // Trials that never improve: ifail 1 after 40 trials; the IFAIL line carries no stale
  // message (the error state is cleared when a fit starts).
  {
    Lsq_Conditions c;
    c.icyc = 5;
    Lsq_State_Vector vs = state({0.5f, 1.0f});
    std::ostringstream ipr;
    std::vector<std::string> text(6, std::string(100, ' '));
    float chi2 = 0;
    marquardt_fit_v1(broken_line(false), x, y, w, yc, 4, c, vs, ipr, chi2, text);
    // The singular fit above leaves its message in the shared error state, so the order of the two
    // blocks matters: only after such a failure can this one show that the state was cleared.
    // Running out of trials sets ifail but not the module error.
    EXPECT_FALSE(lsq_err);
    EXPECT_EQ(fio::trim_view(text[0]), " => IFAIL /= 0 :   1");
    EXPECT_FALSE(c.reached);
  }
}

TEST(MarquardtFit, RestoreTest) {
  // percent 100 prints two asterisks; a negative old value is restored as well.
  std::vector<float> x = {1, 2, 3, 4, 5}, y = {-10, -20, -30, -40, -50}, w(5, 1.0f), yc(5);
  // The data follow y = -10 x and the fit starts at -1, so the full change to the optimum is -9,
  // or 900% of the old value, far above the limit of 100%.
  Point_Model_V1 scale = [](int32_t, float xv, float& ycalc, std::span<const float> a,
                            std::optional<std::span<float>> d) {
    ycalc = a[0] * xv;
    if (d) (*d)[0] = xv;
  };
  Lsq_Conditions c;
  c.icyc = 2;
  c.constr = true;
  c.percent = 100.0f;
  Lsq_State_Vector vs = state({-1.0f}, {"k"});
  std::ostringstream ipr;
  float chi2 = 0;
  std::vector<std::string> text(3, std::string(100, ' '));
  marquardt_fit_v1(scale, x, y, w, yc, 5, c, vs, ipr, chi2, text);
  const std::string s = ipr.str();
  EXPECT_TRUE(has_line(s, " => Some parameters have been restored to their initial value "));
  EXPECT_TRUE(has_line(s, "    because of local divergence (change > **%)"));
  EXPECT_TRUE(has_line(s, "    Look at the above list for parameters having a '*'"));
  // Exact equality holds because the old value is put back, not approached again. Each cycle
  // therefore starts from -1, meets the same limit and adds another mark to the name.
  EXPECT_EQ(vs.pv[0], -1.0f);
  EXPECT_EQ(namfree[0].trim(), "k-*-*");  // marks accumulate over the two cycles
}

TEST(MarquardtStep, TrialLimitsAndEdgeRules) {
  // 40 trials up to 2000 points, 20 beyond.
  for (int32_t nobs : {2000, 2001}) {
    const std::size_t sz = static_cast<std::size_t>(nobs);
    std::vector<float> x(sz), y(sz), w(sz, 1.0f), yc(sz);
    for (int32_t i = 0; i < nobs; ++i) {
      x[std::size_t(i)] = float(i) / float(nobs);
      y[std::size_t(i)] = 1.0f + 2.0f * x[std::size_t(i)];
    }
    Lsq_Conditions c;
    // The step is called directly, so the test supplies npvar, which the drivers otherwise derive
    // from the codes.
    c.npvar = 2;
    std::vector<float> a = {0.0f, 0.0f}, sa(2);
    float lambda = 1.0e-19f, chi2 = 0;  // 39 raises stay at or below the lambda ceiling
    int32_t ifail = 0, nt = 0;
    curfit_v1(broken_line(false), x, y, w, nobs, c, a, sa, lambda, yc, chi2, ifail, nt);
    EXPECT_EQ(ifail, 1);
    EXPECT_EQ(nt, nobs == 2000 ? 40 : 20);
    // A rejected trial must not reach the caller's parameters, hence the exact comparison.
    EXPECT_EQ(a[0], 0.0f);
  }
  // Lambda 0: no trial, ntrials 1, lambda stays 0; iw = 1 keeps the weight where yc <= 0.
  std::vector<float> x = {0, 1, 2}, y = {1, 2, 4}, w = {3, 3, 3}, yc(3);
  Lsq_Conditions c;
  c.npvar = 2;
  // With iw = 1 the step replaces each weight by 1 / yc where yc is positive, and it does so in
  // the caller's w. The parameters {0, 1} give yc = 0, 1, 2, so the weights 3, 3, 3 become 3, 1,
  // 0.5.
  c.iw = 1;
  std::vector<float> a = {0.0f, 1.0f}, sa(2);
  float lambda = 0.0f, chi2 = 0;
  // Starts at -1 so that the 0 expected below must have been written by the step.
  int32_t ifail = -1, nt = 0;
  curfit_v1(broken_line(false), x, y, w, 3, c, a, sa, lambda, yc, chi2, ifail, nt);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(nt, 1);
  EXPECT_EQ(lambda, 0.0f);
  EXPECT_EQ(w[0], 3.0f);  // yc = 0
  EXPECT_EQ(w[1], 1.0f);  // 1 / yc with yc = 1
  EXPECT_EQ(w[2], 0.5f);
  EXPECT_EQ(a[0], 0.0f);
  // The residuals are 1, 1 and 2, and 3 points less 2 parameters leave a divisor of 1, so
  // chi-square is 3 + 1 + 2 = 6. It uses the updated weights, and its small size shows that no
  // trial value of 1e4 entered it.
  EXPECT_FLOAT_EQ(chi2, (3.0f * 1.0f + 1.0f * 1.0f + 0.5f * 4.0f) / 1.0f);
}

TEST(MarquardtFit, InputErrors) {
  std::vector<float> x = {1, 2}, y = {1, 2}, w(2, 1.0f), yc(2);
  Lsq_Conditions c;
  c.icyc = 5;
  // Two free parameters on two points leave no degrees of freedom to divide chi-square by.
  Lsq_State_Vector vs = state({1.0f, 1.0f});
  std::ostringstream ipr;
  float chi2 = 7;
  marquardt_fit_v1(gauss_v1, x, y, w, yc, 2, c, vs, ipr, chi2);
  EXPECT_TRUE(lsq_err);
  // An empty listing shows that the refusal comes before the header is written.
  EXPECT_EQ(ipr.str(), "");
  EXPECT_EQ(vs.pv[0], 1.0f);
  vs.np = 810;
  Lsq_Data d{2, x, y, w, yc};
  marquardt_fit_v2(gauss_v2, d, c, vs, ipr, chi2);
  EXPECT_TRUE(lsq_err);
  EXPECT_FALSE(c.reached);
}

// Both drivers run the same arithmetic, so they end on the same values: the record-based one
// keeps the step accepted in the converging cycle as the first one does.
TEST(MarquardtFit, BothFormsEndOnTheSameValues) {
  Gauss_Data g = gauss_data();
  const int32_t nobs = int32_t(g.x.size());
  Lsq_Conditions c1, c2;
  c1.icyc = c2.icyc = 30;
  Lsq_State_Vector v1 = state(g.start), v2 = state(g.start);
  std::ostringstream ipr;
  std::vector<std::string> text(31, std::string(100, ' '));
  float chi1 = 0, chi2 = 0;
  // The first fit works on copies, so the second one gets the original weights even if the first
  // changes its own.
  std::vector<float> w1 = g.w, yc1 = g.yc;
  marquardt_fit_v1(gauss_v1, g.x, g.y, w1, yc1, nobs, c1, v1, ipr, chi1, text);
  Lsq_Data d{nobs, g.x, g.y, g.w, g.yc};
  marquardt_fit_v2(gauss_v2, d, c2, v2, ipr, chi2, text);
  // Stops here if either fit failed, since values from an unfinished fit say nothing about the
  // agreement.
  ASSERT_TRUE(c1.reached && c2.reached);
  // Compared without tolerance on purpose: this holds only while both forms do the same float
  // operations in the same order. Reordering a sum in one of them can break it although both fits
  // remain accurate.
  EXPECT_EQ(chi1, chi2);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(v1.pv[std::size_t(k)], v2.pv[std::size_t(k)]) << k;
    EXPECT_EQ(v1.spv[std::size_t(k)], v2.spv[std::size_t(k)]) << k;
  }
}

// Identical derivative columns with lambda 0: the inversion fails at the second pivot, and the
// message names that parameter.
TEST(MarquardtStep, SingularMatrixNamesThePivot) {
  std::vector<float> x = {1, 2, 3}, y = {1, 2, 4}, w(3, 1.0f), yc(3);
  Point_Model_V1 twins = [](int32_t, float xv, float& ycalc, std::span<const float> a,
                            std::optional<std::span<float>> d) {
    ycalc = (a[0] + a[1]) * xv;
    // With equal columns all four matrix elements are 1 + 4 + 9 = 14, or 1 after normalising.
    // Eliminating the first pivot leaves 1 - 1 = 0 for the second. A positive lambda would enlarge
    // the diagonal and hide the singularity, so the test uses 0.
    if (d) (*d)[0] = (*d)[1] = xv;
  };
  Lsq_Conditions c;
  c.npvar = 2;
  // The error message takes the name from namfree, which has to be filled by hand when the step is
  // called without a driver.
  namfree[0] = "first";
  namfree[1] = "second";
  std::vector<float> a = {1.0f, 2.0f}, sa = {-1.0f, -1.0f};
  float lambda = 0.0f, chi2 = 0;
  int32_t ifail = 0, nt = 0;
  // The error state is shared between tests, and here no driver runs to clear it first.
  lsq_err = false;
  curfit_v1(twins, x, y, w, 3, c, a, sa, lambda, yc, chi2, ifail, nt);
  EXPECT_EQ(ifail, 2);
  EXPECT_EQ(lsq_err_mess.trim(), " => Singular matrix!!, problem with parameter no.:    2 -> second");
  EXPECT_EQ(a, (std::vector<float>{1.0f, 2.0f}));
  // A standard deviation cannot be -1, so the marker proves that sa was not written on failure.
  EXPECT_EQ(sa, (std::vector<float>{-1.0f, -1.0f}));
}

// A caller's text shorter than the fit's lines: the lines that fit are written, no more.
TEST(MarquardtFit, ShortTextArray) {
  Gauss_Data g = gauss_data();
  Lsq_Conditions c;
  c.icyc = 30;
  Lsq_State_Vector vs = state(g.start);
  std::ostringstream ipr;
  std::vector<std::string> text(2, std::string(30, '?'));
  float chi2 = 0;
  // Only the first of the two strings is handed over; the second is a guard that reveals a write
  // past the end of the span.
  marquardt_fit_v1(gauss_v1, g.x, g.y, g.w, g.yc, int32_t(g.x.size()), c, vs, ipr, chi2,
                   std::span<std::string>(text.data(), 1));
  // The line is cut at the string's own 30 characters, which falls inside the blanks before the
  // chi-square value. The string is not enlarged to fit.
  EXPECT_EQ(text[0], " => Cycle No.:    1  Chi2 =   ");
  EXPECT_EQ(text[1], std::string(30, '?'));
  // Running out of text lines must not end the fit itself.
  EXPECT_TRUE(c.reached);
}

TEST(MarquardtListing, ObservedAndCalculatedFile) {
  std::vector<float> x = {1, 2}, y = {4, 9}, yc = {4.5f, 8.0f}, w = {0.25f, 0.0f};
  Lsq_Conditions c;
  c.npvar = 1;
  Lsq_State_Vector vs = state({1.0f});
  // The listing uses these shared matrices, so they get a valid 1 by 1 content instead of what an
  // earlier test left there.
  curv_mat(1, 1) = correl(1, 1) = 1.0f;
  std::ostringstream ipr;
  // The file goes to the working directory: run in a scratch directory of its own.
  std::string xy;
  {
    const murv_test::ScratchDir scratch("lsq_xy", true);
    info_lsq_output(1.0f, 0.0f, 2, x, y, yc, w, ipr, c, vs, true);
    // Copied into xy while the scratch directory is still in scope, so the comparison below needs
    // no file.
    xy = scratch.read("LM_fit.xy");
  }
  // The last column is 1 / sqrt(w): a weight of 0.25 gives 2, and a weight of 0 must print as
  // Infinity in the same field width.
  EXPECT_EQ(xy,
            "!        X             Y-obs          Y-calc           Sigma\n"
            "          1.0000          4.0000          4.5000          2.0000\n"
            "          2.0000          9.0000          8.0000        Infinity\n");
  // The observations sum to 13. Rfact = 100 * (0.5 + 1) / 13 = 11.538, Rwfact = 100 * sqrt(0.25 *
  // 0.25 / 13) = 6.934 and Rex = 100 * sqrt((2 - 1) / 13) = 27.735. The point of weight 0 adds no
  // weighted residual but still counts in Rfact and in the sum.
  EXPECT_TRUE(has_line(ipr.str(), "  Rfact=   11.538   Rwfact=    6.934   Rex=   27.735"));
}
