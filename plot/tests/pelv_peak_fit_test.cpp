// The peak fits without their dialogs: both models and their analytic derivatives against an
// independent numpy model, the fits of synthetic patterns against scipy's least squares,
// the run's copy-back, ycalc and question, the listing heads against gfortran, the
// resolution file's widths against scipy's brentq, and the resolution-file reader.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "murvlib/murv_optimization_lsq.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tof_profiles.h"
#include "pelv_window_test_support.h"
#include "plot/peak_fit/pelv_peak_fit.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"

namespace {

using namespace pelv;
namespace res = kit::res;

std::string data(const std::string& name) { return std::string(KV_TEST_DATA) + "/peak_fit/" + name; }

// Shorthand for the one live parameter state. The helpers write start values into it, the model
// calls take their refined values from it, and a fit leaves its values and standard deviations
// there. It is a reference, so a change made by one step of a test is still in place for the next.
murv::Lsq_State_Vector& vs() { return peak_fit.fit_parameters; }

// ---- fixtures ---------------------------------------------------------------------------

struct Model_Case {
  std::string name;
  // The setting depends on the model: setup_model stores it as the wavelength ratio for constant
  // wavelength and as dtt1 for time of flight. x1 and x2 are the two background positions.
  double setting = 0, x1 = 0, x2 = 0;
  std::vector<double> p;
  std::vector<std::vector<double>> rows;  // x, value, derivative of each parameter
  std::vector<std::size_t> skip;          // parameters (1-based) whose derivatives are not compared
};

// Reads blocks made of a header line (tag, name, setting, x1, x2, parameter count, point count,
// skip list), then np values, then npts rows of np + 2 numbers. Blank and # lines are passed over
// between blocks only; inside a block the numbers are read as one stream, so a comment there would
// stop the extraction.
std::vector<Model_Case> read_model_cases(const std::string& file) {
  std::ifstream in(data(file));
  std::vector<Model_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string word;
    Model_Case c;
    int np = 0, npts = 0;
    std::string skip;
    s >> word >> c.name >> c.setting >> c.x1 >> c.x2 >> np >> npts >> skip;
    // A skip field of "-" stands for no skipped parameter: the empty stream makes the loop below
    // run zero times. A field of "3,5" yields 3 and 5.
    std::istringstream ks(skip == "-" ? "" : skip);
    for (std::string k; std::getline(ks, k, ',');) c.skip.push_back(std::stoul(k));
    c.p.resize(std::size_t(np));
    for (double& v : c.p) in >> v;
    c.rows.assign(std::size_t(npts), std::vector<double>(std::size_t(np + 2)));
    for (auto& r : c.rows)
      for (double& v : r) in >> v;
    // The extraction above stops before the newline of the last row; this takes the rest of that
    // line, so the next getline starts on a fresh one.
    std::getline(in, line);
    cases.push_back(c);
  }
  return cases;
}

struct Fit_Fixture {
  // The kind "cw" selects the constant-wavelength fit and layout; the tests handle any other text
  // as time of flight.
  std::string kind;
  double setting = 0, x1 = 0, x2 = 0, chi2 = 0;
  // These four vectors and refine run parallel, one entry per parameter, fixed ones included: the
  // start value, the value to be recovered, scipy's result and its standard deviation.
  std::vector<double> start, truth, scipy, sd;
  std::vector<int32_t> refine;
  // Despite its name, sigma holds variances: the weights built from it are 1 / sigma, with no
  // squaring.
  std::vector<float> x, y, sigma;
};

// The first line without a # is the header. After it come np rows of start, refine code, truth,
// scipy value and standard deviation, then m rows of x, y and variance.
Fit_Fixture read_fit(const std::string& file) {
  std::ifstream in(data(file));
  Fit_Fixture f;
  std::string line, word;
  while (std::getline(in, line) && line[0] == '#') {
  }
  std::istringstream s(line);
  int np = 0, m = 0;
  s >> word >> f.kind >> f.setting >> f.x1 >> f.x2 >> np >> m >> f.chi2;
  for (int k = 0; k < np; ++k) {
    double a, t, v, d;
    int r;
    in >> a >> r >> t >> v >> d;
    f.start.push_back(a), f.refine.push_back(r), f.truth.push_back(t), f.scipy.push_back(v), f.sd.push_back(d);
  }
  for (int i = 0; i < m; ++i) {
    float x, y, s2;
    in >> x >> y >> s2;
    f.x.push_back(x), f.y.push_back(y), f.sigma.push_back(s2);
  }
  return f;
}

// The parameter list of values p, every one refined unless refine says otherwise.
void set_parameters(const std::vector<double>& p, const std::vector<int32_t>& refine = {}) {
  // Starts from a fresh state, so standard deviations and codes left by an earlier case cannot
  // leak into this one.
  vs() = murv::Lsq_State_Vector{};
  vs().np = int32_t(p.size());
  for (std::size_t k = 0; k < p.size(); ++k) {
    vs().pv[k] = float(p[k]);
    // A refine list that is not empty must be at least as long as p, since it is indexed without a
    // check.
    vs().code[k] = refine.empty() ? 1 : refine[k];
  }
}

// Packs the refined parameters into the short vector a model takes as its argument: codes 1, 0, 1
// with values a, b, c give a, c. Once a parameter is fixed, positions in this vector no longer
// equal parameter numbers.
std::vector<float> refined_values() {
  std::vector<float> a;
  for (int32_t k = 0; k < vs().np; ++k)
    if (vs().code[std::size_t(k)]) a.push_back(vs().pv[std::size_t(k)]);
  return a;
}

using Model = void (*)(int32_t, float, float&, std::span<const float>, std::optional<std::span<float>>);

// The model over xs in order (iv = 1 first); values and, with derivatives, each point's
// derivative vector.
std::vector<float> evaluate(Model model, const std::vector<float>& xs, std::vector<std::vector<float>>* der = nullptr) {
  // Taken from the live state at each call, so a test changes a parameter by writing to vs() and
  // evaluating again.
  const std::vector<float> a = refined_values();
  std::vector<float> y(xs.size());
  // Rows have one column per refined parameter and start at zero, so an entry that the model does
  // not write reads as 0.
  if (der) der->assign(xs.size(), std::vector<float>(a.size()));
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // The point number restarts at 1 on each call of evaluate, so the model sees every call as a
    // new pass over a pattern. Without a derivative span it is asked for the value alone.
    if (der) model(int32_t(i + 1), xs[i], y[i], a, std::span<float>((*der)[i]));
    else model(int32_t(i + 1), xs[i], y[i], a, std::nullopt);
  }
  return y;
}

void setup_model(const Model_Case& c, bool cw) {
  // The reset comes first, so that the background, setting and parameters written below are the
  // ones the model finds.
  fio::reset_states(fio::State_Scope::Program);
  fit_state.n_bck = 2;
  fit_state.bck_x = {float(c.x1), float(c.x2)};
  if (cw) fit_state.lambda_ratio = float(c.setting);
  else fit_state.tof_dtt1 = float(c.setting);
  // No refine list is passed, so every parameter is refined and derivative column k belongs to
  // parameter k + 1. check_against_numpy relies on this when it indexes der[i][k].
  set_parameters(c.p);
}

// Every analytic derivative against the numpy central difference: 1e-3 relative, plus 2e-4 of
// the parameter's largest derivative over the points for the near-zero derivatives where the
// single-precision profile cancels (dP/deta = L - G near its sign change).
void check_against_numpy(const Model_Case& c, Model model) {
  std::vector<float> xs;
  for (const auto& r : c.rows) xs.push_back(float(r[0]));
  std::vector<std::vector<float>> der;
  const std::vector<float> y = evaluate(model, xs, &der);
  for (std::size_t k = 0; k < c.p.size(); ++k) {
    // The skip list counts from 1 while k counts from 0, hence k + 1.
    if (std::find(c.skip.begin(), c.skip.end(), k + 1) != c.skip.end()) continue;
    double scale = 0;
    // Columns 0 and 1 of a row are x and the value, so the derivative of the parameter with index
    // k is in column 2 + k.
    for (const auto& r : c.rows) scale = std::max(scale, std::fabs(r[2 + k]));
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const double ref = c.rows[i][2 + k];
      // For a reference of 0.001 in a column whose largest derivative is 100, the tolerance is
      // 0.000001 + 0.02 + 0.000001, so the scale term dominates near a zero crossing. The last
      // term keeps the tolerance above zero for a column that is zero throughout.
      EXPECT_NEAR(der[i][k], ref, 1e-3 * std::fabs(ref) + 2e-4 * scale + 1e-6)
          << c.name << " parameter " << k + 1 << " at x = " << xs[i];
    }
  }
  for (std::size_t i = 0; i < xs.size(); ++i)
    EXPECT_NEAR(y[i], c.rows[i][1], 1e-4 * std::fabs(c.rows[i][1])) << c.name << " at x = " << xs[i];
}

// The derivative of parameter k (1-based) against a central difference of the model itself.
void check_own_difference(Model model, const std::vector<float>& xs, int32_t k, float step, double tolerance) {
  // The analytic derivatives are taken at the unshifted value, before the parameter is moved up
  // and down.
  std::vector<std::vector<float>> der;
  evaluate(model, xs, &der);
  const float v = vs().pv[std::size_t(k - 1)];
  vs().pv[std::size_t(k - 1)] = v + step;
  const std::vector<float> up = evaluate(model, xs);
  vs().pv[std::size_t(k - 1)] = v - step;
  const std::vector<float> dn = evaluate(model, xs);
  // Puts the value back, because callers check several parameters in a row on the same state.
  vs().pv[std::size_t(k - 1)] = v;
  int32_t col = 0;
  // Finds the packed column of parameter k by counting the refined parameters before it: codes 1,
  // 0, 1 and k = 3 give column 1. Parameter k must itself be refined, or the column would belong
  // to another one.
  for (int32_t j = 1; j < k; ++j) col += vs().code[std::size_t(j - 1)] ? 1 : 0;
  double scale = 0;
  for (const auto& d : der) scale = std::max(scale, double(std::fabs(d[std::size_t(col)])));
  // A column of zeros would match a model that ignores the parameter, so that case fails here. The
  // assertion leaves this helper, not the calling test.
  ASSERT_GT(scale, 0.0) << "parameter " << k;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // The two single-precision values are widened before the subtraction, so the difference adds
    // no rounding of its own. The step still has to be large enough to stand out from the rounding
    // of the model values.
    const double diff = (double(up[i]) - double(dn[i])) / (2.0 * double(step));
    EXPECT_NEAR(der[i][std::size_t(col)], diff, tolerance * scale) << "parameter " << k << " at x = " << xs[i];
  }
}

// ---- models -----------------------------------------------------------------------------

TEST(PeakFitModels, DerivativesAndValuesMatchNumpy) {
  for (const Model_Case& c : read_model_cases("cw_model.txt")) {
    setup_model(c, true);
    check_against_numpy(c, CW_Peaks_Model);
  }
  for (const Model_Case& c : read_model_cases("tof_model.txt")) {
    setup_model(c, false);
    check_against_numpy(c, TOF_Peaks_Model);
  }
}

TEST(PeakFitModels, AsymmetryAndLorentzianDerivativesMatchTheirOwnDifferences) {
  Model_Case c = read_model_cases("cw_model.txt").at(0);
  setup_model(c, true);
  vs().pv[1] = 0.03f, vs().pv[2] = 0.02f;
  // Set after setup_model, whose reset would come too late if the order were swapped. Parameters 2
  // and 3 get non-zero values above so that their differences are taken away from zero.
  peak_fit.prof_asym_on = true;
  std::vector<float> xs;
  for (float x = 24.0f; x < 26.0f; x += 0.05f) xs.push_back(x);
  check_own_difference(CW_Peaks_Model, xs, 2, 0.0005f, 0.02);
  check_own_difference(CW_Peaks_Model, xs, 3, 0.0005f, 0.02);

  Model_Case t = read_model_cases("tof_model.txt").at(0);
  setup_model(t, false);
  // A mixing value of 0.3 lies well inside the range, so a step of 0.01 either way stays between 0
  // and 1.
  vs().pv[5] = 0.3f;
  std::vector<float> ts;
  for (float x = 11900.0f; x < 12150.0f; x += 5.0f) ts.push_back(x);
  check_own_difference(TOF_Peaks_Model, ts, 6, 0.01f, 0.01);
  EXPECT_TRUE(murv::tof_profiles_state.tof_lorentzian_on);
  // Eight common parameters come first and each peak has six, so the sixth one of peak 1 is
  // parameter 14.
  check_own_difference(TOF_Peaks_Model, ts, 8 + 6, 0.01f, 0.01);  // the eta shift of peak 1
}

// One constant-wavelength peak at 2theta 40 of intensity 1000, background 10 and 20.
void one_cw_peak(double ratio, double lambda_ratio, double u, double v, double w, double z, double eta0) {
  fio::reset_states(fio::State_Scope::Program);
  fit_state.n_bck = 2;
  // The background runs from 10 at x = 30 to 20 at x = 50, which makes it 15 under the peak at 40.
  // With U = V = Z = 0 and W = 0.01 the width is sqrt(0.01) = 0.1, the h used in the checks.
  fit_state.bck_x = {30.0f, 50.0f};
  fit_state.lambda_ratio = float(lambda_ratio);
  set_parameters({ratio, 0, 0, u, v, w, z, eta0, 0, 10, 20, 40.0, 1000.0, 0.0, 0.0});
}

// Reference profile of unit area with full width h at half height. At d = h / 2 the exponent is
// -2.7725887 / 4, a factor of 0.5, and the Lorentzian divides by 1 + 1 = 2, so both parts are at
// half height there.
float pv_value(float x, float x0, float h, float eta) {
  const float d = x - x0;
  const float g = 0.93943727f / h * std::exp(-2.7725887f * d * d / (h * h));
  const float l = 0.63661977f / h / (1.0f + 4.0f * d * d / (h * h));
  return eta * l + (1.0f - eta) * g;
}

TEST(PeakFitModels, ConstantWavelengthEdgeCases) {
  std::vector<std::vector<float>> der;
  // R = 0: no K-alpha2 part; the R derivative is the sum of I (P2 - P1).
  one_cw_peak(0.0, 1.01, 0, 0, 0.01, 0, 0.5);
  std::vector<float> y = evaluate(CW_Peaks_Model, {40.05f}, &der);
  const float h = 0.1f;
  // Bragg's law at fixed spacing: the sine of the half angle scales with the wavelength. For a
  // ratio of 1.01 and a first peak at 40 the second lies near 40.417.
  const float tt2 = float(2.0 * std::asin(1.01 * std::sin(20.0 * M_PI / 180.0)) * 180.0 / M_PI);
  // The background at 40.05 is really 15.025. The value is about 3955, so the tolerance is about
  // 0.04 and covers using 15 here.
  EXPECT_NEAR(y[0], 15.0f + 1000.0f * pv_value(40.05f, 40.0f, h, 0.5f), 1e-5f * y[0]);
  EXPECT_NEAR(peak_fit.tt2[0], tt2, 1e-4f);
  // The components are weighted 1 / (1 + R) and R / (1 + R), so the derivative by R is I (P2 - P1)
  // / (1 + R)^2, and the divisor is 1 at R = 0.
  EXPECT_NEAR(der[0][0], 1000.0f * (pv_value(40.05f, tt2, h, 0.5f) - pv_value(40.05f, 40.0f, h, 0.5f)), 1e-2f);
  // lambda ratio 1: the two components coincide, dtt2 = 1.
  one_cw_peak(0.5, 1.0, 0, 0, 0.01, 0, 0.5);
  y = evaluate(CW_Peaks_Model, {40.02f}, &der);
  EXPECT_FLOAT_EQ(peak_fit.dtt2[0], 1.0f);
  EXPECT_NEAR(peak_fit.tt2[0], 40.0f, 1e-4f);
  EXPECT_NEAR(y[0], 15.0f + 1000.0f * pv_value(40.02f, 40.0f, h, 0.5f), 1e-5f * y[0]);
  // Z = 0 gives no Z derivative; U = V = W = 0 gives the width of Z and the shift alone and
  // no U, V, W derivative.
  one_cw_peak(0.5, 1.01, 0, 0, 0, 0, 0.5);
  // Index 13 is the width shift of peak 1. With the other width terms at zero, the total width
  // must equal it.
  vs().pv[13] = 0.08f;
  y = evaluate(CW_Peaks_Model, {40.03f}, &der);
  EXPECT_FLOAT_EQ(peak_fit.h1[0], 0.08f);
  for (int32_t k = 4; k <= 7; ++k) EXPECT_EQ(der[0][std::size_t(k - 1)], 0.0f) << "parameter " << k;
  // 50 widths away: the background alone, no peak derivative.
  one_cw_peak(0.5, 1.01, 0, 0, 0.01, 0, 0.5);
  y = evaluate(CW_Peaks_Model, {40.0f - 50.0f * 0.1f}, &der);
  // At x = 35 the line between the background points gives 10 + 10 * 5 / 20 = 12.5.
  EXPECT_FLOAT_EQ(y[0], 10.0f + 10.0f * (35.0f - 30.0f) / 20.0f);
  EXPECT_EQ(der[0][12], 0.0f);
  // eta below 1e-6 is raised for K-alpha1 only: a negative eta2 is used as it comes.
  one_cw_peak(0.5, 1.01, 0, 0, 0.01, 0, -0.01);
  y = evaluate(CW_Peaks_Model, {40.0f}, &der);
  const float p2 = pv_value(40.0f, peak_fit.tt2[0], h, -0.01f);
  EXPECT_NEAR(y[0], 15.0f + 1000.0f / 1.5f * pv_value(40.0f, 40.0f, h, 0.000001f) + 500.0f / 1.5f * p2, 1e-5f * y[0]);
}

// One time-of-flight peak at 20000 on a flat background; sig0 = variance.
void one_tof_peak(double variance, double eta, int32_t eta_refined) {
  fio::reset_states(fio::State_Scope::Program);
  fit_state.n_bck = 2;
  fit_state.bck_x = {15000.0f, 25000.0f};
  fit_state.tof_dtt1 = 10000.0f;
  set_parameters({0.1, 0.03, 0, 0, variance, eta, 5, 5, 20000, 1000, 0, 0, 0, 0},
                 {1, 1, 1, 1, 1, eta_refined, 1, 1, 1, 1, 1, 1, 1, 0});
}

TEST(PeakFitModels, TimeOfFlightEdgeCases) {
  std::vector<std::vector<float>> der;
  // Both calls have eta = 0 and differ only in its refine code. A refined eta needs the Lorentzian
  // part even at zero, since its derivative depends on it.
  one_tof_peak(50, 0, 0);
  evaluate(TOF_Peaks_Model, {20000.0f}, &der);
  EXPECT_FALSE(murv::tof_profiles_state.tof_lorentzian_on);
  one_tof_peak(50, 0, 1);
  evaluate(TOF_Peaks_Model, {20000.0f}, &der);
  EXPECT_TRUE(murv::tof_profiles_state.tof_lorentzian_on);
  // A variance of 0.0001 or less: no sig2, sig1, sig0 derivative, its shift keeps one.
  one_tof_peak(0.0001, 0, 0);
  vs().pv[10] = 30.0f;
  evaluate(TOF_Peaks_Model, {20005.0f}, &der);
  EXPECT_EQ(der[0][2], 0.0f);
  EXPECT_EQ(der[0][3], 0.0f);
  EXPECT_EQ(der[0][4], 0.0f);
  EXPECT_NE(der[0][10], 0.0f);
  // A negative variance plus shift is taken by its absolute value.
  one_tof_peak(-40, 0, 0);
  // Kept in a variable because the next one_tof_peak call resets the state.
  const float neg = evaluate(TOF_Peaks_Model, {20003.0f})[0];
  one_tof_peak(40, 0, 0);
  EXPECT_FLOAT_EQ(neg, evaluate(TOF_Peaks_Model, {20003.0f})[0]);
  // The windows: alpha on the left (15 (2 ln 2 / 0.1 + g) = 208 + 15 g), beta on the right
  // (15 (2 ln 2 / 0.03 + g) = 693 + 15 g); g = 2.35482 sqrt(40).
  const float g = 2.35482f * std::sqrt(40.0f);
  // With g about 14.9, left is about 431 and right about 917. Each limit is probed one unit inside
  // and one unit outside; the last case, at about +432, is beyond the left width but still inside
  // the right one, so swapped sides would show.
  const float left = 15.0f * (1.3862944f / 0.1f + g), right = 15.0f * (1.3862944f / 0.03f + g);
  struct Case {
    float dt;
    bool peak;
  };
  for (const Case& c : {Case{-left + 1.0f, true}, Case{-left - 1.0f, false}, Case{right - 1.0f, true},
                        Case{right + 1.0f, false}, Case{left + 1.0f, true}}) {
    const float y = evaluate(TOF_Peaks_Model, {20000.0f + c.dt}, &der)[0];
    EXPECT_EQ(der[0][9] != 0.0f, c.peak) << "dt " << c.dt;
    if (!c.peak) {
      EXPECT_FLOAT_EQ(y, 5.0f);
    }
  }
}

// ---- output files -------------------------------------------------------------------------

TEST(PeakFitOutput, HeadsMatchGfortran) {
  fio::reset_states(fio::State_Scope::Program);
  murv::Diffraction_Pattern p;
  p.title = "Synthetic pattern for the heads";
  Fit_State& f = fit_state;
  f.n_bck = 2;
  f.bck_line(1).x = 20.0f, f.bck_line(2).x = 40.0f;
  f.bck_x = {20.0f, 40.0f};
  f.lambda1 = 1.5406f, f.lambda2 = 1.5444f;
  peak_fit.fit_conditions.icyc = 30;
  set_parameters({0.5, 0, 0, 0.01, -0.02, 0.03, 0, 0.3, 0.001, 100.5, 120.25, 25.123456, 1234.56, 0, 0, 31.5,
                  98765.4321, 0.01, -0.02, 123456789.0, 5.0, 0, 0},
                 {1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0});
  // Cleared so that the check below proves the head sets the count itself: 11 common parameters
  // plus 4 for each of 3 peaks is 23. The refine codes above contain 14 ones, the expected npvar.
  vs().np = 0;
  std::ostringstream cw;
  Write_CW_Fit_Head(cw, p, 3);
  EXPECT_EQ(cw.str(), murv_test::slurp(data("cw_head.golden")));
  EXPECT_EQ(vs().np, 23);
  EXPECT_EQ(peak_fit.fit_conditions.npvar, 14);

  f.bck_line(1).x = 10000.0f, f.bck_line(2).x = 25000.5f;
  f.bck_x = {10000.0f, 25000.5f};
  peak_fit.fit_conditions.icyc = 12;
  set_parameters({0.1, 0.03, 0, 60, 20, 0, 50, 55.5, 12000.123, 5000.5, 0.1, 0.2, 0.3, 0.4, 20000.5, 123, -1.5, 0,
                  0, 0},
                 {1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1});
  std::ostringstream tof;
  Write_TOF_Fit_Head(tof, p, 2);
  EXPECT_EQ(tof.str(), murv_test::slurp(data("tof_head.golden")));
  // The codes hold 5 ones among the eight common parameters, 2 for the first peak and 6 for the
  // second.
  EXPECT_EQ(peak_fit.fit_conditions.npvar, 13);

  std::ostringstream irf;
  Write_IRF_Head(irf, 2);
  Write_IRF_Line(irf, 25.5f, 0.1f, 0.0f, 0.012f, 0.0034f);
  EXPECT_EQ(irf.str(), murv_test::slurp(data("irf_head.golden")));
}

TEST(PeakFitOutput, WidthsMatchBrentq) {
  std::ifstream in(data("tch_widths.txt"));
  std::string line;
  int32_t cases = 0;
  while (std::getline(in, line)) {
    if (line[0] == '#') continue;
    std::istringstream s(line);
    float h, eta, hg_ref, hl_ref;
    s >> h >> eta >> hg_ref >> hl_ref;
    float hg = 0, hl = 0;
    TCH_Widths(h, eta, hg, hl);
    // The tolerance is absolute up to h = 1 and grows with h above it, following single-precision
    // rounding.
    EXPECT_NEAR(hg, hg_ref, 2e-6f * std::max(1.0f, h)) << h << " " << eta;
    EXPECT_NEAR(hl, hl_ref, 2e-6f * std::max(1.0f, h)) << h << " " << eta;
    ++cases;
  }
  // Guards against a missing or shortened data file, with which the loop would pass without
  // comparing anything.
  EXPECT_EQ(cases, 5);
  std::ostringstream out;
  Write_IRF_Line(out, 30.0f, 0.1f, 0.5f, 0.0f, 0.0f);
  // The second and third columns are the Gaussian and Lorentzian widths solved from h = 0.1 and
  // eta = 0.5; the last two numbers pass through as given.
  EXPECT_EQ(out.str(), "    30.000000     0.075334    0.042216    0.000000    0.000000\n");
  // One eta is just above 1, the other just below 0.000001. Both width columns then hold
  // asterisks, as Fortran prints a number that does not fit its field.
  for (float eta : {1.01f, 0.0000009f}) {
    out.str("");
    Write_IRF_Line(out, 30.0f, 0.1f, eta, 0.0f, 0.0f);
    EXPECT_NE(out.str().find("    ******    ******"), std::string::npos) << eta;
  }
}

TEST(PeakFitOutput, BaseNames) {
  // The cut is at the last dot of the file's own name, a leading dot does not count as an
  // extension, and trailing blanks are dropped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"data.dat", "data"}, {"a.b.xy", "a.b"}, {".x", ".x"}, {"noext", "noext"}, {"dir/run.xy  ", "dir/run"},
      // A folder's dot is no extension of the file.
      {"/d/run.v2/102577", "/d/run.v2/102577"}, {"/d/run.v2/s.xy", "/d/run.v2/s"}, {"d.1/.x", "d.1/.x"}};
  for (const auto& [name, base] : cases) EXPECT_EQ(Peak_Fit_Base_Name(name), base) << name;
}

// ---- the resolution-file reader ---------------------------------------------------------------

class PeakFitIrf : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    // Created after the base class is ready and removed before it in TearDown. The tests use bare
    // file names, which resolve inside this directory.
    dir_ = std::make_unique<murv_test::ScratchDir>("pelv_peak_fit_irf", true);
  }
  void TearDown() override {
    dir_.reset();
    Root_Window_Test::TearDown();
  }
  std::unique_ptr<murv_test::ScratchDir> dir_;
};

TEST_F(PeakFitIrf, KeywordsCommentsAndRows) {
  dir_->file("inst.irf",
             "Test instrument  ireso 6\n"
             "! a comment\n"
             "JOBT neut\n"
             "# another\n"
             "WAVE  1.5406 1.5444 0.5\n"
             "ASYM 0.021 0.012\n"
             "GEOM SYNC 0.95\n"
             "PROF 7 0.1 0.2 0.3\n"
             "D2TOF 7500.5 -1.25\n"
             "SIGMA 1.0\n"
             "THRG 10 0.05 120\n"
             "TOFRG 1000 5 20000\n"
             "   0.01 -0.02 0.03 0.004 0.5 0.001\n"
             "   1 2 3 4 5 6\n"
             "   7 8 9 10 11 12\n"
             "  42\n");
  // Starts at -1 so that the 0 checked below must have been written by the reader.
  int32_t error = -1;
  // The name is given without its extension; the reader finds inst.irf.
  Load_IRF_File("inst", error);
  EXPECT_EQ(error, 0);
  const Fit_IRF_Record& r = fit_irf;
  EXPECT_EQ(r.irf_title.trimmed(), "Test instrument  ireso 6");
  EXPECT_EQ(r.ireso, 6);
  EXPECT_EQ(r.job_type, 3);
  EXPECT_EQ(r.jobt_given, 1);
  EXPECT_EQ(r.wave_given, 1);
  EXPECT_EQ(r.wave, (std::array<float, 3>{1.5406f, 1.5444f, 0.5f}));
  EXPECT_EQ(r.asym_given, 1);
  EXPECT_EQ(r.asym, (std::array<float, 2>{0.021f, 0.012f}));
  EXPECT_EQ(r.geometry, 3);
  EXPECT_FLOAT_EQ(r.geometry_value, 0.95f);
  EXPECT_EQ(r.prof_number, 7);
  EXPECT_EQ(r.prof_given, 1);
  EXPECT_EQ(r.d2tof, (std::array<float, 2>{7500.5f, -1.25f}));  // two values with ireso 6
  EXPECT_EQ(r.sigma_given, 0);                                    // one value of three
  // THRG and TOFRG fill the same record, and the later line in the file wins.
  EXPECT_EQ(r.x_range, (std::array<float, 3>{1000.0f, 5.0f, 20000.0f}));
  // The file has three lines of six numbers; the third is not kept, and the single value comes
  // from the line holding 42 alone.
  EXPECT_EQ(r.row_count, 2);
  EXPECT_EQ(r.rows[0], (std::array<float, 6>{0.01f, -0.02f, 0.03f, 0.004f, 0.5f, 0.001f}));
  EXPECT_EQ(r.rows[1], (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(r.single_value, 42);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(PeakFitIrf, ErrorsEmptyTheRecord) {
  dir_->file("empty.irf", "");
  // Set beforehand so that the first failing load has something to clear; the second case then
  // checks that the flag stays 0.
  fit_irf.wave_given = 1;
  struct Case {
    const char* name;
    std::string box;
  };
  for (const Case& c :
       {Case{"missing", "Error Message | Error when openning the IRF File: missing.irf (No such file or directory)"},
        Case{"empty", "Error Message | Error reading IRF File: empty.irf"}}) {
    play("answer 1\n");
    int32_t error = 0;
    Load_IRF_File(c.name, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
    EXPECT_EQ(fit_irf.wave_given, 0);
  }
}

// ---- fit runs -----------------------------------------------------------------------------------

class PeakFitRun : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    dir_ = std::make_unique<murv_test::ScratchDir>("pelv_peak_fit_run", true);
  }
  void TearDown() override {
    dir_.reset();
    Root_Window_Test::TearDown();
  }
  // The fixture's pattern in slot 1 and its start values in the fit state, as the dialog
  // leaves them.
  murv::Diffraction_Pattern& load(const Fit_Fixture& f) {
    // The reset must precede everything below, including the window flag. Tests that change a
    // setting therefore do so after load, not before it.
    fio::reset_states(fio::State_Scope::Program);
    root_window.window_open = true;
    murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
    murv::Allocate_Diffraction_Pattern(p, int32_t(f.x.size()));
    for (std::size_t i = 0; i < f.x.size(); ++i)
      p.x(int32_t(i + 1)) = f.x[i], p.y(int32_t(i + 1)) = f.y[i], p.sigma(int32_t(i + 1)) = f.sigma[i];
    p.title = "synthetic";
    profile_slots.nperfiles = 1;
    const bool cw = f.kind == "cw";
    const int32_t per = cw ? 4 : 6, first = cw ? 12 : 9;
    // Derives the peak count from the layout: 19 constant-wavelength parameters give (19 - 12 + 1)
    // / 4 = 2, and 20 time-of-flight ones give (20 - 9 + 1) / 6 = 2.
    const int32_t n = (int32_t(f.start.size()) - first + 1) / per;
    Fit_State& s = fit_state;
    s.n_bck = 2;
    s.n_fit_peaks = n;
    for (int32_t j = 1; j <= n; ++j) s.fit_peaks(j).picked = true, s.fit_peaks(j).use = 1;
    s.bck_line(1) = {float(f.x1), 0, true};
    s.bck_line(2) = {float(f.x2), 0, true};
    if (cw) s.lambda_ratio = float(f.setting), s.lambda1 = 1.5406f, s.lambda2 = 1.5444f;
    else s.tof_dtt1 = float(f.setting);
    s.fit_cycles = 30;
    peak_fit.fit_conditions.icyc = 30;
    set_parameters(f.start, f.refine);
    return p;
  }
  std::unique_ptr<murv_test::ScratchDir> dir_;
};

TEST_F(PeakFitRun, SyntheticPatternsAgreeWithScipy) {
  for (const char* name : {"cw_fit_2.txt", "cw_fit_5.txt", "tof_fit_2.txt", "tof_fit_5.txt"}) {
    SCOPED_TRACE(name);
    const Fit_Fixture f = read_fit(name);
    murv::Diffraction_Pattern& p = load(f);
    play("");
    int32_t status = -1;
    if (f.kind == "cw") Fit_CW_Peaks("synthetic.dat", p, status);
    else Fit_TOF_Peaks("synthetic.dat", p, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(peak_fit.fit_conditions.reached);
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    for (std::size_t k = 0; k < f.start.size(); ++k) {
      // Fixed parameters keep their start value and have no deviation to compare.
      if (!f.refine[k]) continue;
      const double v = vs().pv[k], sd = f.sd[k];
      // Two scales are at work: the same minimum as scipy within a tenth of a standard deviation,
      // but the true value only within three, since the noise moves the minimum itself.
      EXPECT_NEAR(v, f.scipy[k], 0.1 * sd) << "parameter " << k + 1;
      EXPECT_NEAR(v, f.truth[k], 3.0 * sd) << "parameter " << k + 1;
      EXPECT_NEAR(vs().spv[k], sd, 0.02 * sd) << "parameter " << k + 1;
    }
    EXPECT_NEAR(peak_fit.fit_chi2, f.chi2, 1e-3 * f.chi2);
    EXPECT_TRUE(dir_->has("synthetic_pf.out"));
  }
}

TEST_F(PeakFitRun, CopyBackYcalcAndTicks) {
  Fit_Fixture f = read_fit("cw_fit_2.txt");
  // Points exactly at both background points, and a fixed width shift of 0.01 for peak 1.
  f.x.insert(f.x.begin(), float(f.x1)), f.y.insert(f.y.begin(), 777.0f), f.sigma.insert(f.sigma.begin(), 0.0f);
  f.x.push_back(float(f.x2)), f.y.push_back(555.0f), f.sigma.push_back(1.0f);
  f.start[13] = 0.01;
  murv::Diffraction_Pattern& p = load(f);
  play("");
  int32_t status = -1;
  Fit_CW_Peaks("synthetic.dat", p, status);
  ASSERT_EQ(status, 0);
  // Points lying on the background positions are outside the fitted range, so their ycalc repeats
  // the observed value; the next point inside gets a calculated one.
  EXPECT_EQ(p.ycalc(1), 777.0f);
  EXPECT_EQ(p.ycalc(p.npts), 555.0f);
  EXPECT_NE(p.ycalc(2), p.y(2));
  const auto& pv = vs().pv;
  EXPECT_FLOAT_EQ(fit_state.fit_peaks(1).pos, pv[11]);
  EXPECT_FLOAT_EQ(fit_state.fit_peaks(1).inten, pv[12] / (0.01f * 1.6064467f));
  EXPECT_EQ(fit_state.fit_peaks(2).inten, 0.0f);  // a width shift of 0 keeps the old height
  EXPECT_FLOAT_EQ(fit_state.glb[2], pv[5]);
  EXPECT_FLOAT_EQ(fit_state.bck_line(2).y, pv[10]);
  const Profile_Info& info = profile_slots.Profiles_Info(1);
  EXPECT_EQ(info.nrefl, 2);
  // Peak 2 starts four parameters after peak 1, so its position is at index 11 + 4 = 15.
  EXPECT_FLOAT_EQ(info.ref_pos(2), pv[15]);
  EXPECT_EQ(profile_slots.ProfilePRFactive, 1);
  EXPECT_FALSE(profile_slots.ProfilePRFloaded);
}

TEST_F(PeakFitRun, WeightOneWithoutAPositiveVariance) {
  // A zero variance inside the range, then a pattern without variances: weights of 1 where
  // 1 / variance would be infinite or absent.
  const Fit_Fixture f = read_fit("cw_fit_2.txt");
  for (bool with_sigma : {true, false}) {
    murv::Diffraction_Pattern& p = load(f);
    if (with_sigma) p.sigma(100) = 0.0f;
    else p.sigma.deallocate(), p.sigma_allocated = false;
    play("");
    int32_t status = -1;
    Fit_CW_Peaks("synthetic.dat", p, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::isfinite(peak_fit.fit_chi2)) << with_sigma;
    EXPECT_GT(peak_fit.fit_chi2, 0.0f);
    EXPECT_NEAR(vs().pv[11], f.truth[11], 0.01) << with_sigma;
  }
}

TEST_F(PeakFitRun, NoAtTheQuestionKeepsTheFirstCall) {
  const Fit_Fixture f = read_fit("tof_fit_2.txt");
  murv::Diffraction_Pattern& p = load(f);
  // Overrides the 30 cycles set by load, so that the first call ends before convergence and the
  // question appears.
  peak_fit.fit_conditions.icyc = 1;
  // The same first call made directly.
  murv::Lsq_State_Vector expected = vs();
  {
    std::vector<float> w(f.sigma.size()), yc(f.x.size());
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = 1.0f / f.sigma[i];
    // load fills only the background lines; the model reads bck_x, which has to be set by hand
    // when the fit routine is bypassed.
    fit_state.bck_x = {float(f.x1), float(f.x2)};
    // Works on a copy, so the direct call leaves the conditions of the later run untouched.
    murv::Lsq_Conditions c = peak_fit.fit_conditions;
    expected.np = int32_t(f.start.size());
    // The model reads the global state, so the start values must be in vs() during the call. The
    // second swap moves the result into expected and puts the start values back for the real run.
    std::swap(expected, vs());
    std::ostringstream sink;
    float chi2 = 0;
    std::vector<std::string> text(8, std::string(80, ' '));
    murv::marquardt_fit_v1(TOF_Peaks_Model, f.x, f.y, w, yc, int32_t(f.x.size()), c, vs(), sink, chi2,
                           std::span<std::string>(text));
    // If this call had converged, the run below would ask nothing and the test would prove
    // nothing.
    ASSERT_FALSE(c.reached);
    std::swap(expected, vs());
  }
  play("answer 2\n");
  int32_t status = -1;
  Fit_TOF_Peaks("synthetic.dat", p, status);
  EXPECT_EQ(boxes(), std::vector<std::string>{" | Convergence not reached!. Do you want continue it?"});
  // Exact equality is intended: both paths do the same arithmetic from the same start, so a
  // further cycle after the answer would show up.
  for (std::size_t k = 0; k < f.start.size(); ++k) EXPECT_EQ(vs().pv[k], expected.pv[k]) << k + 1;
  EXPECT_EQ(fit_state.fit_peaks(1).pos, expected.pv[8]);
}

TEST_F(PeakFitRun, ResolutionFileAppendsAndNoPointsRefuses) {
  const Fit_Fixture f = read_fit("cw_fit_2.txt");
  for (int run = 0; run < 2; ++run) {
    murv::Diffraction_Pattern& p = load(f);
    // Set after load, which resets the state. The scratch directory outlives that reset, so the
    // second run finds the first run's file.
    fit_state.make_irf = true;
    play("");
    int32_t status = -1;
    Fit_CW_Peaks("pat.a.xy", p, status);
    ASSERT_EQ(status, 0);
  }
  const std::string irf = dir_->read("pat.a_pf.IRF");
  EXPECT_EQ(irf.rfind("! Resolution function (IRESO=8)", 0), 0u);
  EXPECT_EQ(irf.find("! Resolution", 1), std::string::npos);
  // Two heading lines, written once, plus one line for each of 2 peaks in each of 2 runs: 6 in
  // all.
  EXPECT_EQ(std::count(irf.begin(), irf.end(), '\n'), 2 + 2 * 2);
  EXPECT_NE(dir_->read("pat.a_pf.out").find(" => Convergence reached!"), std::string::npos);

  murv::Diffraction_Pattern& p = load(f);
  // The range is narrower than the point spacing, so no point falls inside it. The run must refuse
  // before it creates a listing.
  fit_state.bck_line(1).x = 20.001f, fit_state.bck_line(2).x = 20.002f;
  play("answer 1\n");
  int32_t status = 0;
  Fit_CW_Peaks("none.dat", p, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | No pattern points between the background points"});
  EXPECT_FALSE(dir_->has("none_pf.out"));

  // A listing that cannot be written is reported; the fit itself stands.
  murv::Diffraction_Pattern& q = load(f);
  play("answer 1\n");
  // status still holds 1 from the refused run, so the 0 checked next must come from this call.
  Fit_CW_Peaks("missing_dir/run.dat", q, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         "Error Message | Error writing the file: missing_dir/run_pf.out: No such file or directory"});
  EXPECT_TRUE(peak_fit.fit_conditions.reached);
}

}  // namespace
