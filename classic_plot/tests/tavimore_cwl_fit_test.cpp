// The constant-wavelength peak fit: the doublet model and its derivatives, the widths and
// the width solver, the simulated profiles, the fitting input file and whole fitting jobs
// with their output files, checked against scipy and fityk on a synthetic pattern.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/cwl_profiles.h"
#include "classic_plot/fitting/cwl_result_records.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/processing/tch_solver.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/tests/tavimore_pattern_test_support.h"
#include "murvlib/prof_finger.h"

namespace tvm_test {
namespace {

using tvm_test::slurp;

using Lines = std::vector<std::string>;

// Fixture for the fit model. The model and the fit state are process-wide objects reached through
// accessor functions, so SetUp resets both; otherwise one test's parameters would reach the next.
// Parameters are numbered from 1: 1 to 9 are the globals, then come the background values, then
// four per peak. With two background points, peak 1 has numbers 12 to 15 and peak 2 has 16 to 19,
// which is where the literal indices in the tests come from.
class CwlFit : public PatternLoading {
 protected:
  // The base set-up runs first because it prepares the store; then the model, the fit state and
  // the profile library's tables start afresh.
  void SetUp() override {
    PatternLoading::SetUp();
    tvm::cw_diffraction_pv().reset();
    tvm::cwl_fit_state().reset();
    murv::init_prof_val();
  }
  static tvm::Cw_diffraction_pv& model() { return tvm::cw_diffraction_pv(); }
  // Returns a reference, so a test can overwrite one parameter after set_model. The argument is
  // the parameter number, counted from 1, while the array starts at 0.
  static float& pv(int32_t k) { return model().vs.pv[k - 1]; }
  static int32_t& code(int32_t k) { return model().vs.code[k - 1]; }

  // A model of nbac background points from 20 to 40 (value 10 + j) and the peaks
  // (position, intensity, FWHM shift, eta shift); all parameters refined.
  static void set_model(int32_t jobtyp, int32_t nbac, const std::vector<std::array<float, 4>>& peaks,
                        float sl = 0, float dl = 0) {
    // Writes straight into the shared model. It leaves npeakx, ain and afin alone, so tests that
    // simulate or report must set those themselves.
    tvm::Cw_diffraction_pv& s = model();
    s.jobtyp = jobtyp;
    s.n_ba = nbac;
    s.rla1 = 1.540598f, s.rla2 = 1.544390f;
    s.rla = s.rla2 / s.rla1;
    // The asymmetric profile is switched on as soon as either ratio exceeds one millionth; with
    // both at their default of 0 the peaks stay symmetric.
    s.asymmetry_on = sl > 1.0e-6f || dl > 1.0e-6f;
    // Job types 2 and 4 work with one wavelength, so their Ka2/Ka1 ratio starts at 0 instead of
    // 0.5. The other globals are small non-zero values, so that U, V, W, Z and the mixing terms
    // all have an effect unless a test clears them.
    const float globals[9] = {jobtyp == 2 || jobtyp == 4 ? 0.0f : 0.5f, sl, dl, 0.004f, -0.003f, 0.006f, 0.01f, 0.3f, 0.002f};
    for (int32_t k = 1; k <= 9; ++k) pv(k) = globals[k - 1];
    for (int32_t j = 1; j <= nbac; ++j) {
      // Spreads the points evenly and includes both ends: three points fall at 20, 30 and 40 with
      // values 11, 12 and 13. nbac must be at least 2, because the divisor is nbac - 1.
      s.bac_pos[j - 1] = 20.0f + 20.0f * static_cast<float>(j - 1) / static_cast<float>(nbac - 1);
      pv(9 + j) = 10.0f + static_cast<float>(j);
    }
    // Peak k, counted from 0, starts at parameter nbac + 10 + 4k. With three background points the
    // positions are therefore parameters 13 and 17.
    for (std::size_t k = 0; k < peaks.size(); ++k)
      for (int32_t m = 0; m < 4; ++m) pv(nbac + 10 + 4 * static_cast<int32_t>(k) + m) = peaks[k][m];
    // Two background points and two peaks give 2 + 9 + 8 = 19 parameters.
    s.vs.np = nbac + 9 + 4 * static_cast<int32_t>(peaks.size());
    for (int32_t l = 1; l <= s.vs.np; ++l) code(l) = 1;
  }
  // The refined values, in increasing index order.
  static std::vector<float> refined() {
    // Packs the parameters whose code is not 0, so the position in the result equals the parameter
    // number minus 1 only while nothing is fixed. Call it again after changing a code or a value,
    // since it returns a copy.
    std::vector<float> a;
    for (int32_t l = 1; l <= model().vs.np; ++l)
      if (code(l) != 0) a.push_back(pv(l));
    return a;
  }
  // The model at x for the refined values a (a pass of one point).
  static float at(float x, const std::vector<float>& a, std::vector<float>* der = nullptr) {
    // Passing point number 1 makes the call start a new pass, which also refreshes the per-peak
    // positions, widths and mixings kept in the model from the values in a. Several tests call it
    // just for that effect and ignore the result.
    float y = 0;
    if (der) {
      // The derivatives are packed like a, one entry per refined parameter, and cleared before the
      // call.
      der->assign(a.size(), 0.0f);
      tvm::sum_pv_peaks(1, x, y, a, std::span<float>(*der));
    } else {
      tvm::sum_pv_peaks(1, x, y, a, std::nullopt);
    }
    return y;
  }
};

// --- the model -------------------------------------------------------------------------

struct Derivative_case {
  const char* what;
  int32_t jobtyp;
  float sl, dl;
};

// Compares the analytic derivatives with central differences of the same model, summed over a
// stretch that covers both peaks. Summing keeps a point where a derivative passes through zero
// from spoiling a relative comparison.
TEST_F(CwlFit, DerivativesEqualCentralDifferencesForEveryParameter) {
  const Derivative_case cases[] = {
      {"doublet", 1, 0, 0}, {"doublet with asymmetry", 1, 0.03f, 0.02f}, {"single wavelength", 2, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With everything refined, entry m of a is parameter m + 1, which the index arithmetic below
    // depends on.
    set_model(c.jobtyp, 3, {{28.0f, 500.0f, 0.05f, 0.1f}, {28.6f, 300.0f, -0.02f, 0.05f}}, c.sl, c.dl);
    const std::vector<float> a = refined();
    // Summed over points inside every component's window (a step that moves a window edge
    // over a point is a jump): |analytic - numeric| against |analytic|.
    std::vector<double> err(a.size()), norm(a.size());
    // The step is 1/32 and the start 27.25, both exact in binary, so x gathers no rounding error
    // over the 72 points.
    for (float x = 27.25f; x < 29.5f; x += 0.03125f) {
      std::vector<float> der;
      at(x, a, &der);
      for (std::size_t m = 0; m < a.size(); ++m) {
        // Steps well inside a width for positions, relative for the other parameters.
        const bool position = m + 1 >= 13 && (m + 1 - 13) % 4 == 0;
        // A relative step would move a peak at 28 by 0.028 degrees, too much against its width, so
        // positions move by 0.001. The floor of 0.0001 keeps the step from vanishing for
        // parameters that are zero, such as S/L and D/L in the symmetric cases.
        const float step = position ? 1.0e-3f : std::max(std::fabs(a[m]) * 1.0e-3f, 1.0e-4f);
        std::vector<float> up = a, down = a;
        up[m] += step, down[m] -= step;
        // Divides by the distance between the two stored values, not by twice the step: near 28 a
        // float cannot hold 28 ± 0.001 exactly, and the rounding would show up as an error in the
        // derivative.
        const double numeric = (static_cast<double>(at(x, up)) - static_cast<double>(at(x, down))) /
                               static_cast<double>(up[m] - down[m]);
        err[m] += std::fabs(static_cast<double>(der[m]) - numeric);
        norm[m] += static_cast<double>(std::fabs(der[m]));
      }
    }
    for (std::size_t m = 0; m < a.size(); ++m) {
      // For the single wavelength the analytic derivative with respect to the ratio must be
      // exactly zero, so it is checked by itself and kept out of the relative test.
      if (c.jobtyp == 2 && m == 0) {
        EXPECT_EQ(norm[0], 0.0) << "the ratio has no derivative with one wavelength";
        continue;
      }
      // The asymmetric profile's quadrature rule follows S/L and D/L in steps.
      const double tolerance = (m == 1 || m == 2) && c.sl > 0 ? 1.0e-2 : 5.0e-3;
      // The small absolute term lets a parameter pass when both its analytic and its numeric
      // derivative vanish; a purely relative limit would then demand less than zero.
      EXPECT_LT(err[m], tolerance * norm[m] + 1.0e-6) << "parameter " << m + 1;
    }
  }
}

// Rebuilds the model by hand from the library's pseudo-Voigt and the background, to show that with
// one wavelength nothing else is added.
TEST_F(CwlFit, OneWavelengthIsASumOfSinglePseudoVoigts) {
  set_model(2, 2, {{28.0f, 500.0f, 0.05f, 0.1f}, {28.6f, 300.0f, -0.02f, 0.05f}});
  const std::vector<float> a = refined();
  // Needed before eta1 and fwhm1 are read below: they hold the values of the latest pass, and
  // after a reset there has been none.
  at(20.0f, a);  // the pass set-up
  const tvm::Cw_diffraction_pv& s = model();
  for (float x : {27.9f, 28.0f, 28.3f, 28.7f}) {
    float expected = tvm::backa_cwl(x);
    for (int32_t k = 0; k < 2; ++k) {
      // With two background points the peak positions are parameters 12 and 16, each followed by
      // the intensity that scales the profile.
      const int32_t f = 12 + 4 * k;
      float d0, d1, d2, v;
      murv::psvoigtian(x, pv(f), s.eta1[k], s.fwhm1[k], d0, d1, d2, v);
      expected += pv(f + 1) * v;
    }
    EXPECT_NEAR(at(x, a), expected, 2.0e-6f * expected) << x;
  }
  EXPECT_EQ(s.peak_int2[0], 0.0f);
}

// Pins down the two cut-offs, which differ at the edge itself: the Ka1 component is already
// dropped at exactly 40 widths, while the Ka2 component is still counted there.
TEST_F(CwlFit, ComponentWindowsEndAtFortyWidths) {
  // U = V = Z = 0 and W = 1/16: every FWHM is exactly 0.25, so 10 degrees is 40 widths.
  set_model(2, 2, {{30.0f, 1000.0f, 0.0f, 0.0f}});
  // With only W left, the width is the square root of 0.0625, that is 0.25, and 30 + 40 x 0.25 =
  // 40 is exactly representable. Eta0 stays at 0.3, so the peak keeps a Lorentzian tail that can
  // still be seen this far out.
  pv(4) = pv(5) = pv(7) = 0, pv(6) = 0.0625f;
  std::vector<float> a = refined();
  EXPECT_FLOAT_EQ(at(40.0f, a), tvm::backa_cwl(40.0f)) << "the Ka1 window excludes 40 widths";
  // 39.9 lies 39.6 widths from the peak, just inside the window, so the tail must lift the model
  // above the background.
  EXPECT_GT(at(39.9f, a), tvm::backa_cwl(39.9f));

  set_model(1, 2, {{30.0f, 1000.0f, 0.0f, 0.0f}});
  pv(4) = pv(5) = pv(7) = 0, pv(6) = 0.0625f;
  a = refined();
  at(20.0f, a);
  const float pos2 = model().peak_pos2[0], h2 = model().fwhm2[0];
  // The Ka2 position is not a round number, so this start may miss the edge by a rounding step.
  // The loops move x one representable float at a time, first up to the edge, then back if it was
  // passed, and the assertion stops the test unless the ratio is exactly 80 half widths.
  float x = pos2 + 40.0f * h2;
  while (std::fabs(2.0f * (x - pos2) / h2) < 80.0f) x = std::nextafter(x, 100.0f);
  while (std::fabs(2.0f * (x - pos2) / h2) > 80.0f) x = std::nextafter(x, 0.0f);
  ASSERT_EQ(std::fabs(2.0f * (x - pos2) / h2), 80.0f);
  // Ka1 lies at a lower angle with the same width, so x is already outside its window and the
  // excess over the background comes from Ka2 alone.
  EXPECT_GT(at(x, a), tvm::backa_cwl(x)) << "the Ka2 window still includes 40 widths";
}

TEST_F(CwlFit, MixingAtOrBelowZeroIsUsedAsOneMillionth) {
  // Eta0 is 0.3 and X is cleared below, so a shift of -0.5 gives a mixing of -0.2.
  set_model(2, 2, {{30.0f, 1000.0f, 0.0f, -0.5f}});
  pv(9) = 0;
  const std::vector<float> a = refined();
  const float y = at(30.1f, a);
  const tvm::Cw_diffraction_pv& s = model();
  float d0, d1, d2, v;
  murv::psvoigtian(30.1f, 30.0f, 1.0e-6f, s.fwhm1[0], d0, d1, d2, v);
  // The stored mixing keeps its negative value; the floor applies when the profile is evaluated.
  // Code that reads eta1 must therefore expect values below zero.
  EXPECT_LT(s.eta1[0], 0.0f);
  EXPECT_FLOAT_EQ(y, tvm::backa_cwl(30.1f) + 1000.0f * v);
}

TEST_F(CwlFit, FixedParametersKeepTheirValueAndGetNoDerivative) {
  set_model(1, 2, {{28.0f, 500.0f, 0.05f, 0.1f}, {31.0f, 300.0f, -0.02f, 0.05f}});
  const std::vector<float> all = refined();
  std::vector<float> full;
  const float y_all = at(28.1f, all, &full);
  // Fixes the ratio, U, the intensity of peak 1 and the FWHM shift of peak 2, so that a global and
  // a peak parameter from different places are missing from the packed vector.
  for (int32_t k : {1, 4, 13, 18}) code(k) = 0;
  const std::vector<float> a = refined();
  std::vector<float> der;
  // The value may not change: a fixed parameter is taken from the model instead of the vector. An
  // error in the packing would shift the later parameters by one place and alter the result.
  EXPECT_FLOAT_EQ(at(28.1f, a, &der), y_all);
  ASSERT_EQ(der.size(), all.size() - 4);
  // m counts refined parameters and l counts all of them. m moves on only for a refined one, so
  // after parameter 1 is skipped, parameter 2 is found in der[0] and in full[1].
  std::size_t m = 0;
  for (int32_t l = 1; l <= model().vs.np; ++l) {
    if (code(l) == 0) continue;
    EXPECT_FLOAT_EQ(der[m++], full[l - 1]) << "parameter " << l;
  }
}

TEST_F(CwlFit, NegativeCagliotiSquareAndKa2BeyondHalfCircleStayFinite) {
  set_model(1, 2, {{30.0f, 1000.0f, 0.0f, 0.0f}, {179.5f, 100.0f, 0.0f, 0.0f}});
  // At 30 degrees the U and V terms are below 0.001 in size, so the squared width is about -1 and
  // has no real root; the model must use a floor instead of producing a NaN.
  pv(6) = -1.0f;  // W far below zero
  std::vector<float> a = refined();
  std::vector<float> der;
  const float y = at(30.0f, a, &der);
  EXPECT_TRUE(std::isfinite(y));
  for (float d : der) EXPECT_TRUE(std::isfinite(d));
  EXPECT_TRUE(model().width_clamped);
  // With the squared part floored, what remains is Z / cos(theta) with Z = 0.01 and theta = 15
  // degrees, plus a floor of one millionth.
  EXPECT_FLOAT_EQ(model().fwhm1[0], 0.01f / std::cos(15.0f * 0.017453292f) + 1.0e-6f);
  // The wavelength ratio is about 1.0025 and the sine of 89.75 degrees about 0.99999, so the sine
  // for Ka2 would exceed 1 and the line has no angle.
  EXPECT_EQ(model().peak_int2[1], 0.0f) << "Ka2 of a peak at 179.5 degrees lies beyond 180";
}

TEST_F(CwlFit, ParameterNamesRunFromOneToTwoDigits) {
  // Twelve of each, so that both the background and the peak numbering pass from 9 to 10, where
  // the suffix becomes one character longer.
  tvm::set_nampar(12, 12);
  const auto& n = model().vs.nampar;
  EXPECT_EQ(n[0].trim(), "Ka2/Ka1-ratio");
  EXPECT_EQ(n[8].trim(), "X-PV");
  EXPECT_EQ(n[9 + 9 - 1].trim(), "background_9");
  EXPECT_EQ(n[9 + 10 - 1].trim(), "background_10");
  // The peaks start at parameter 22, so peak 9 begins at 54 and peak 10 at 58. The array counts
  // from 0, hence f9 - 1 for the position and f9 for the intensity. The last parameter is 69, and
  // the blank name checked below belongs to 70.
  const int32_t f9 = 12 + 10 + 4 * 8, f10 = f9 + 4;
  EXPECT_EQ(n[f9 - 1].trim(), "Bragg_Pos_9");
  EXPECT_EQ(n[f9].trim(), "Intensity_9");
  EXPECT_EQ(n[f10 - 1].trim(), "Bragg_Pos_10");
  EXPECT_EQ(n[f10 + 2].trim(), "Shf_EtaPV_10");
  EXPECT_EQ(n[f10 + 4 * 2 + 1].trim(), "Shf_Gamma_12");
  EXPECT_EQ(n[f10 + 4 * 2 + 3].trim(), "") << "blank beyond the last peak";
}

TEST_F(CwlFit, SubProfilesHoldBackgroundPlusOnePeak) {
  set_model(1, 2, {{28.0f, 500.0f, 0.05f, 0.1f}, {31.0f, 300.0f, -0.02f, 0.05f}});
  const std::vector<float> a = refined();
  // cwl_sub_profile uses the positions and widths left by the latest pass, so this call must come
  // before it. The passes made later with changed vectors no longer matter, because ysub is filled
  // by then.
  at(20.0f, a);
  const std::vector<float> x{27.9f, 28.05f, 30.9f, 31.2f};
  // Filled with -1 so that an entry the routine fails to write cannot be mistaken for a background
  // value. The layout is one run of four points per peak.
  std::vector<float> ysub(x.size() * 2, -1.0f);
  tvm::cwl_sub_profile(4, x, 2, ysub);
  // Points 1-2 lie by peak 1, points 3-4 by peak 2: there each sub-profile is the model
  // with the other peak's intensity cleared; beyond 25 half widths only the background.
  for (std::size_t i = 0; i < x.size(); ++i) {
    for (int32_t k = 0; k < 2; ++k) {
      const bool near = static_cast<int32_t>(i / 2) == k;
      std::vector<float> alone = a;
      // Index 12 + 4 x (1 - k) is the intensity of the other peak: 16, or parameter 17, for the
      // first peak and 12, or parameter 13, for the second.
      alone[static_cast<std::size_t>(12 + 4 * (1 - k))] = 0;  // the other peak's intensity
      const float expected = near ? at(x[i], alone) : tvm::backa_cwl(x[i]);
      EXPECT_NEAR(ysub[static_cast<std::size_t>(k) * 4 + i], expected, 1.0e-3f) << "peak " << k + 1 << " at " << x[i];
    }
  }
}

// --- widths, solver, simulation ----------------------------------------------------------

TEST_F(CwlFit, WidthSolverSplitsAsBrentqDoes) {
  // The second line of the reference file holds the case: total width, mixing, then the expected
  // ratio of Lorentzian to total width and the two component widths.
  std::istringstream ref(lines_of(slurp(KV_TEST_DATA + "/fitting/tch_split.txt"))[1]);
  float h, eta, q_ref, hl_ref, hg_ref;
  ref >> h >> eta >> q_ref >> hl_ref >> hg_ref;
  tvm::Cw_diffraction_pv& s = model();
  s.eta = eta;
  // Done in two steps, and the order matters. The functions handed to the solver take their other
  // inputs from the shared model, so eta must be set before the first solve, and h and hl, which
  // need its result q, before the second.
  const float q = tvm::zbrent(tvm::feta, 0.0f, 1.0f, 1.0e-6f);
  s.h = h, s.hl = q * h;
  const float hg = tvm::zbrent(tvm::fgau, 0.0f, h, 1.0e-6f);
  EXPECT_NEAR(q, q_ref, 2.0e-6f);
  EXPECT_NEAR(q * h, hl_ref, 1.0e-6f);
  EXPECT_NEAR(hg, hg_ref, 2.0e-6f);
  EXPECT_NEAR(q, 0.3274f, 5.0e-5f);
  EXPECT_NEAR(hg, 0.2446f, 5.0e-5f);
  EXPECT_TRUE(store().Lecture_ok);

  // Zero mixing puts the root on the lower end of the bracket; the solver must return that end
  // exactly.
  s.eta = 0;
  EXPECT_EQ(tvm::zbrent(tvm::feta, 0.0f, 1.0f, 1.0e-6f), 0.0f);
  // The answer must be queued before the failing call, because the solver reports the failure in a
  // message box.
  it::play_script("answer 1\n");
  // A ratio between 0 and 1 gives a mixing between 0 and 1, so 2 has no solution inside the
  // bracket.
  s.eta = 2.0f;
  (void)tvm::zbrent(tvm::feta, 0.0f, 1.0f, 1.0e-6f);
  EXPECT_FALSE(store().Lecture_ok);
  EXPECT_EQ(last_box(), "Tavimore message:  |  Wrong values to apply T.C.H. formulae !! | style 0");
}

TEST_F(CwlFit, SimulationTakesTwentyPointsPerSmallestWidth) {
  murv_test::ScratchDir work("tvm_cwl_sim", true);
  tvm::Cw_diffraction_pv& s = model();
  set_model(4, 2, {{21.0f, 100.0f, 0.25f, 0.0f}});
  // Clearing U to X also removes the mixing terms, so the peak is a pure Gaussian. At 20 degrees
  // it is four widths away and contributes nothing visible, which is why the first record shows
  // just the background value 11.
  for (int32_t k = 4; k <= 9; ++k) pv(k) = 0;  // the width is the shift alone
  s.npeakx = 1, s.ain = 20.0f, s.afin = 22.0f;
  int32_t n = 0;
  tvm::determination_nombre_de_points(n);
  EXPECT_EQ(n, 160);
  tvm::cwl_profile_simulation();
  const Lines som = lines_of(work.read("profile.som"));
  ASSERT_EQ(som.size(), 160u);
  EXPECT_EQ(som.front(), "       20.00000       11.00000");
  EXPECT_EQ(som.back().substr(0, 15), "       22.00000");
  EXPECT_FALSE(work.has("profile_1.sim")) << "one peak writes the total only";
  // The value at the peak: background plus the unit-area pseudo-Voigt's height (eta 0).
  EXPECT_EQ(tvm::simulated_peak_file_name(9), "profile_9.sim");
  EXPECT_EQ(tvm::simulated_peak_file_name(10), "profile_10.sim");

  // The widths are now 0.5 over the same range of 2 degrees, so 80 points are expected. With two
  // peaks, a file per peak is written beside the total.
  set_model(3, 2, {{20.5f, 100.0f, 0.5f, 0.0f}, {21.5f, 50.0f, 0.5f, 0.0f}});
  for (int32_t k = 4; k <= 9; ++k) pv(k) = 0;
  s.npeakx = 2;
  tvm::cwl_profile_simulation();
  const Lines p1 = lines_of(work.read("profile_1.sim")), p2 = lines_of(work.read("profile_2.sim"));
  const Lines total = lines_of(work.read("profile.som"));
  ASSERT_EQ(p1.size(), 80u);
  ASSERT_EQ(total.size(), 80u);
  for (std::size_t i = 0; i < total.size(); i += 13) {
    // Each peak file holds the background plus one peak and the total holds the background plus
    // both, so the sum of the two less the total leaves the background. Characters 1 to 15 of a
    // record are x; the rest is y.
    const float bg = std::stof(p1[i].substr(15)) + std::stof(p2[i].substr(15)) - std::stof(total[i].substr(15));
    EXPECT_NEAR(bg, tvm::backa_cwl(std::stof(total[i].substr(0, 15))), 2.0e-4f) << total[i];
  }
}

// --- the fitting input file and whole jobs -----------------------------------------------

// A fitting job: title, job line, wavelengths, nine globals, background and peak records.
struct Job {
  // The defaults describe a job that refines cleanly on the copied data: job type 2, one
  // wavelength, two background points and one peak started slightly off its true values. Tests
  // change single fields before calling text().
  std::string title = "synthetic pseudo-Voigt";
  float ain = 28.0f, afin = 32.0f;
  int32_t inst = 10, jobt = 2, cont = 0, ncyc = 30;
  std::vector<std::string> background{"28.0 45.0 1", "32.0 45.0 1"};
  std::vector<std::string> peaks{"30.02 900.0 0.28 0.5 1 1 1 1"};
  std::string text() const {
    std::ostringstream o;
    o << "! a comment line\n" << title << "\n   ! an indented comment\n";
    o << ain << " " << afin << " " << background.size() << " " << peaks.size() << " " << ncyc << " 0 " << inst << " "
      << jobt << " " << cont << " 0 50 0 5.0 0\n";
    o << "1.540598 1.544390  <=  Lambda1 & Lambda2\n";
    // Ratio, S/L, D/L, U, V, W, Z, Eta0, X: the width and mixing are the peak's shifts.
    for (const char* g : {"0.5 0", "0 0", "0 0", "0 0", "0 0", "0 0", "0 0", "0 0", "0 0"}) o << g << "\n";
    for (const auto& b : background) o << b << "\n";
    for (const auto& p : peaks) o << p << "\n";
    return o.str();
  }
};

// Adds whole jobs to the model fixture: an input file is written, the dialogs are answered from a
// script and the fit is started as the menu would start it. What it leaves behind is then read
// from the shared state, the text windows and the files beside the data.
class CwlJob : public CwlFit {
 protected:
  void SetUp() override {
    CwlFit::SetUp();
    store().run_tavimore_by_command_file = true;  // no convergence box
    store().fit_from_pik = true;                  // as the menu command sets it
    store().X_space = 1;
    // The fit writes its results beside the data file, so the pattern is copied into the test's
    // own directory and the shared test data stay untouched.
    data = dir.path("pv_single.dat");
    std::filesystem::copy_file(KV_TEST_DATA + "/fitting/pv_single.dat", data);
  }
  // Runs the input file; the script answers the input and data dialogs, then `more`.
  int32_t run(const std::string& input, bool asks_data = true, const std::string& more = "") {
    // The answers are used in the order in which the dialogs appear, so the script must list the
    // input file before the data file. Pass asks_data as false for a job that does not get as far
    // as asking, such as a simulation.
    std::string script = "answer 1 \"" + input + "\"\n";
    if (asks_data) script += "answer 1 \"" + data + "\"\n";
    it::play_script(script + more);
    int32_t failure = 0;
    tvm::cwl_profile_fitting_start(failure);
    // An unused answer means that a dialog expected by the test did not appear.
    EXPECT_TRUE(it::script_finished()) << "answers left";
    return failure;
  }
  Lines cycle_window() const { return lines_of(it::text_window_contents(store().pelvora_chi2_window)); }
  static std::map<std::string, std::pair<double, double>> reference() {
    std::map<std::string, std::pair<double, double>> r;
    // Each record gives a name, the scipy value and the fityk value; blank lines and lines
    // starting with # are skipped.
    for (const std::string& l : lines_of(slurp(KV_TEST_DATA + "/fitting/pv_single_reference.txt"))) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream in(l);
      std::string name;
      double a, b;
      in >> name >> a >> b;
      r[name] = {a, b};
    }
    return r;
  }
  std::string data;
};

TEST_F(CwlJob, SyntheticPeakRefinesToTheAnswerOfScipyAndFityk) {
  // The start values are off in position, area, width and mixing, so the fit has to move all four.
  const std::string input = dir.file("job.pik", Job{}.text());
  EXPECT_EQ(run(input), 0);
  const auto r = reference();
  const tvm::Cw_diffraction_pv& s = model();
  struct Check {
    const char* name;
    float value, tolerance;
  } checks[] = {{"background_28", pv(10), 0.05f}, {"background_32", pv(11), 0.05f}, {"position", pv(12), 2.0e-5f},
                {"area", pv(13), 0.05f},          {"fwhm", pv(14), 2.0e-5f},         {"eta", pv(15), 2.0e-4f}};
  for (const auto& c : checks) {
    EXPECT_NEAR(c.value, r.at(c.name).first, c.tolerance) << c.name << " against scipy";
    EXPECT_NEAR(c.value, r.at(c.name).second, c.tolerance) << c.name << " against fityk";
  }
  // Compared with the scipy column alone, unlike the parameters above.
  EXPECT_NEAR(tvm::cwl_fit_state().fit_result_chi2, r.at("reduced_chi2").first, 1.0e-3);
  // The standard deviations: square roots of the inverse normal matrix's diagonal.
  std::map<std::string, float> sigma;
  for (const std::string& l : lines_of(slurp(KV_TEST_DATA + "/fitting/pv_single_sigmas.txt"))) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    std::string name;
    float v;
    in >> name >> v;
    sigma[name] = v;
  }
  const int32_t order[6] = {10, 11, 12, 13, 14, 15};
  const char* names[6] = {"background_28", "background_32", "position", "area", "fwhm", "eta"};
  // The limit is relative, 0.2 % of the reference, because the deviations differ widely in size
  // between an area and a position.
  for (int32_t m = 0; m < 6; ++m)
    EXPECT_NEAR(s.vs.spv[order[m] - 1], sigma.at(names[m]), 2.0e-3f * sigma.at(names[m])) << names[m];
  EXPECT_EQ(tvm::cwl_fit_state().n_fit_points, 201);
  EXPECT_EQ(s.vs.code[0], 0) << "one wavelength fixes the ratio";
  EXPECT_EQ(s.vs.pv[0], 0.0f);
  // The result files beside the data file.
  EXPECT_TRUE(dir.has("pv_single_PF.OUT"));
  EXPECT_TRUE(dir.has("pv_single_PF.new"));
  EXPECT_TRUE(dir.has("pv_single_PF.PLV"));
  EXPECT_TRUE(dir.has("pv_single_PF.REF"));
  EXPECT_TRUE(dir.has("pv_single_PF.RST"));
  EXPECT_FALSE(dir.has("pv_single_PF.IPC"));
  EXPECT_TRUE(tvm_test::recorded_calls().empty());
  const Lines report = lines_of(it::text_window_contents(store().pelvora_text_window));
  // Finds the heading of the agreement factors; the values are on the line after it. fio::trim
  // drops trailing blanks but keeps leading ones, so the fixed column offset used below stays
  // valid.
  const auto r_line = std::find_if(report.begin(), report.end(), [](const std::string& l) {
    return fio::trim(l) == "!     Rp(%)    Rwp(%)     Rexp(%)       Chi2";
  });
  ASSERT_NE(r_line, report.end());
  EXPECT_EQ(fio::trim(r_line[1]).substr(34), "  0.953531") << "the report's chi-square is the fit's";
}

TEST_F(CwlJob, CommentedFileWithTwoJobsRunsTwoRefinements) {
  Job first, second;
  // The continuation flag tells the reader that another job follows in the same file. The second
  // job leaves it at 0 and ends the run.
  first.cont = 1;
  first.title = "first job";
  second.title = "second job";
  second.peaks = {"30.0 1000.0 0.3 0.4 1 1 1 1"};
  const std::string input = dir.file("two.pik", first.text() + second.text());
  // One data answer serves both jobs; the check inside run would report a missing or extra dialog
  // only as a leftover, so the titles are counted as well.
  run(input);
  Lines titles;
  for (const std::string& l : cycle_window())
    if (l.rfind(" TITLE: ", 0) == 0) titles.push_back(l);
  EXPECT_EQ(titles.size(), 2u) << it::text_window_contents(store().pelvora_chi2_window);
  EXPECT_EQ(model().title.trim(), "second job");
}

// One refused input file. boxes lists just the message part of each box, without caption and
// style, and its length also decides how many answers are queued.
struct Refusal_case {
  const char* what;
  std::string text;
  Lines boxes;  // "text" of each box
};

TEST_F(CwlJob, BadInputFilesAreRefusedAndNothingIsRefined) {
  Job inst2, nbac101, short_file, few_values, zero_peaks, many_peaks;
  inst2.inst = 2;
  // One more than the 100 background points that HundredBackgroundPointsAndTheRangeWidening
  // accepts.
  nbac101.background.assign(101, "30.0 45.0 0");
  std::string cut = Job{}.text();
  cut = cut.substr(0, cut.find("45.0 1"));  // ends inside the background records
  std::string few = Job{}.text();
  // The default peak record is 28 characters long; it is replaced by one with three values,
  // leaving out the mixing and the four flags.
  few.replace(few.find("30.02 900.0 0.28 0.5 1 1 1 1"), 28, "30.02 900.0 0.28");
  zero_peaks.peaks.clear();
  many_peaks.peaks.assign(101, "30.0 10.0 0.3 0.4 0 0 0 0");
  const Refusal_case cases[] = {
      {"Inst 2", inst2.text(), {"!  Format non compatible with Tavimore !", "bad.pik"}},
      {"Nbac 101", nbac101.text(), {" ! WARNING: too many background parameters !"}},
      {"early end", cut, {" ! Wrong PIK file format: background point (DIR/bad.pik, line 15) !"}},
      {"too few values", few, {" ! Wrong PIK file format: peak record (DIR/bad.pik, line 17) !"}},
      {"no peak", zero_peaks.text(), {" ! Wrong PIK file format: no peak (DIR/bad.pik, line 5) !"}},
      {"101 peaks", many_peaks.text(), {" ! Wrong PIK file format: more than 100 peaks (DIR/bad.pik, line 5) !"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The list of boxes grows through the whole test, so the count taken here separates this
    // case's boxes from the earlier ones.
    const std::size_t before = boxes().size();
    const std::string input = dir.file("bad.pik", c.text);
    std::string answers;
    for (std::size_t i = 0; i < c.boxes.size(); ++i) answers += "answer 1\n";
    // The one-box cases are scripted with an answer for the data file too; the wrong instrument
    // code shows two boxes and gets none.
    run(input, c.boxes.size() == 1, answers);
    Lines shown;
    const Lines all = boxes();
    for (std::size_t k = before; k < all.size(); ++k) {
      const std::string& b = all[k];
      // A recorded box reads caption, text and style separated by bars. Cutting after the first
      // bar and before the last keeps the text even if it contains a bar itself.
      std::string t = b.substr(b.find(" | ") + 3);
      t = t.substr(0, t.rfind(" | "));
      const auto d = t.find(dir.dir().string() + "/");
      // The scratch directory's name is replaced by DIR so that the expected text does not depend
      // on it. The search includes the slash but the replacement does not, so the slash remains.
      if (d != std::string::npos) t.replace(d, dir.dir().string().size(), "DIR");
      shown.push_back(t);
    }
    EXPECT_EQ(shown, c.boxes);
    EXPECT_FALSE(dir.has("pv_single_PF.OUT")) << "no refinement ran";
  }
}

// The instrument code in the job line selects the data format: 10 gives format 1, 0 gives 2, 1
// gives 3 and 11 gives 10. Simulation jobs show this without a data file.
TEST_F(CwlJob, FormatCodesAndJobsWithoutData) {
  struct Format_case {
    int32_t inst, format;
  } cases[] = {{10, 1}, {0, 2}, {1, 3}, {11, 10}};
  for (const auto& c : cases) {
    Job j;
    j.inst = c.inst;
    j.jobt = 4;  // simulation only: no data file is asked
    const std::string input = dir.file("sim.pik", j.text());
    murv_test::ScratchDir work("tvm_cwl_sim", true);
    run(input, false);
    EXPECT_EQ(store().Num_file_format, c.format) << "Inst " << c.inst;
    EXPECT_TRUE(work.has("profile.som"));
  }
  for (int32_t refused : {7, 12}) {
    Job j;
    j.inst = refused;
    // Two answers per refused code, for two boxes. After both codes the list must hold an even
    // number.
    run(dir.file("sim.pik", j.text()), false, "answer 1\nanswer 1\n");
    EXPECT_EQ(boxes().size() % 2, 0u);
  }
}

TEST_F(CwlJob, HundredBackgroundPointsAndTheRangeWidening) {
  Job j;
  j.jobt = 4;
  j.ain = 29.0f, j.afin = 31.0f;
  j.background.clear();
  // The points run from 27.00 to 27 + 0.05 x 99 = 31.95, beyond both ends of the requested range
  // 29 to 31. The range must grow to the outer background points.
  for (int32_t b = 0; b < 100; ++b) j.background.push_back(std::to_string(27.0 + 0.05 * b) + " 50.0 0");
  murv_test::ScratchDir work("tvm_cwl_sim", true);
  run(dir.file("sim.pik", j.text()), false);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(model().n_ba, 100);
  EXPECT_FLOAT_EQ(model().ain, 27.0f);
  EXPECT_FLOAT_EQ(model().afin, 31.95f);
}

TEST_F(CwlJob, NewFileIsCopiedToItsPikNameAndRead) {
  Job j;
  j.jobt = 4;
  const std::string input = dir.file("data.new", j.text());
  // An older file under the target name must be overwritten by the copy, not read in place of the
  // new input.
  dir.file("data.PIK", "an older file\n");
  murv_test::ScratchDir work("tvm_cwl_sim", true);
  run(input, false);
  EXPECT_EQ(dir.read("data.PIK"), j.text());
  EXPECT_EQ(store().file_name.PIK.trim(), "data.PIK");
  EXPECT_EQ(model().title.trim(), "synthetic pseudo-Voigt");
}

}  // namespace
}  // namespace tvm_test

namespace tvm_test {
namespace {

// A noise-free pattern "x y sigma" of one pseudo-Voigt (area 1000, FWHM 0.3, eta 0.4) on 50,
// x from `from` by `step` for n points; sigma as given (0 allowed).
std::string exact_pattern(float from, float step, int32_t n, float centre, float sigma = 1.0f, bool reversed = false) {
  std::vector<std::string> lines;
  for (int32_t i = 0; i < n; ++i) {
    const float x = from + step * static_cast<float>(i);
    const float dx = x - centre, h = 0.3f;
    // Gaussian and Lorentzian of unit area with the same full width h: 0.9394373 is 2 sqrt(ln 2 /
    // pi), 2.7725887 is 4 ln 2 and 0.63661977 is 2 / pi. The mix 0.6 and 0.4 then keeps unit area,
    // so the factor 1000 below is the peak area the fit should find.
    const float g = 0.9394373f / h * std::exp(-2.7725887f * dx * dx / (h * h));
    const float l = 0.63661977f / h / (1.0f + 4.0f * dx * dx / (h * h));
    std::ostringstream o;
    // Nine digits are enough to write a float and read the same value back, so the text adds no
    // error of its own.
    o.precision(9);
    o << x << " " << 50.0f + 1000.0f * (0.6f * g + 0.4f * l) << " " << sigma;
    lines.push_back(o.str());
  }
  if (reversed) std::reverse(lines.begin(), lines.end());
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  return t;
}

TEST_F(CwlJob, StemOfTheOutputNames) {
  // The stem is cut at the last dot and keeps the directory, so d/x.y.dat loses only .dat. A name
  // without a dot falls back to a fixed stem.
  EXPECT_EQ(tvm::cwl_file_stem("D:\\data\\sample.dat"), "D:\\data\\sample");
  EXPECT_EQ(tvm::cwl_file_stem("sample"), "tvm");
  EXPECT_EQ(tvm::cwl_file_stem("d/x.y.dat"), "d/x.y");
}

TEST_F(CwlJob, PointSelectionSortsWeighsAndCountsBothLimits) {
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {{"increasing", exact_pattern(10.0f, 0.02f, 101, 11.0f, 2.0f)},
               {"decreasing", exact_pattern(10.0f, 0.02f, 101, 11.0f, 2.0f, true)},
               {"sigma 0", exact_pattern(10.0f, 0.02f, 101, 11.0f, 0.0f)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tvm::cwl_fit_state().reset();
    // Each case loads its pattern again into an emptied store, under the same file name, so the
    // previous case's points cannot be selected.
    store().Npat = 0;
    dir.file("pv_single.dat", c.data);
    Job j;
    j.ain = 10.0f, j.afin = 12.0f;
    j.background = {"10.0 45.0 1", "12.0 45.0 1"};
    j.peaks = {"11.01 900.0 0.28 0.5 1 1 1 1"};
    run(dir.file("job.pik", j.text()));
    const tvm::Cwl_fit_state& st = tvm::cwl_fit_state();
    // From 10 to 12 in steps of 0.02 there are 100 intervals and so 101 points; losing a point at
    // either limit would give 100 or fewer.
    EXPECT_EQ(st.n_fit_points, 101);
    EXPECT_FLOAT_EQ(model().ain, 10.0f);
    EXPECT_NEAR(model().afin, 12.0f, 1.0e-5f);
    EXPECT_TRUE(std::is_sorted(st.xx.begin(), st.xx.end()));
    // The weight is one over sigma squared: a sigma of 2 gives 0.25. A sigma of 0 would divide by
    // zero and gets the weight 1 instead.
    EXPECT_EQ(st.wf.front(), std::string(c.what) == "sigma 0" ? 1.0f : 0.25f);
    EXPECT_NEAR(pv(12), 11.0f, 1.0e-4f);
  }
}

// Starts at the exact solution of a pattern without noise. Chi-square is then close to zero from
// the first cycle, and the fit must still count as converged and write its files.
TEST_F(CwlJob, PerfectFitConvergesAndWritesItsResults) {
  dir.file("pv_single.dat", exact_pattern(28.0f, 0.02f, 201, 30.0f));
  Job j;
  j.peaks = {"30.0 1000.0 0.3 0.4 1 1 1 1"};
  j.background = {"28.0 50.0 1", "32.0 50.0 1"};
  EXPECT_EQ(run(dir.file("job.pik", j.text())), 0);
  EXPECT_LT(tvm::cwl_fit_state().fit_result_chi2, 1.0e-6f);
  EXPECT_TRUE(model().c.reached);
  EXPECT_TRUE(dir.has("pv_single_PF.new"));
  EXPECT_TRUE(dir.has("pv_single_PF.PLV"));
}

TEST_F(CwlJob, RangeWithoutDataStopsTheJob) {
  Job j;
  // The pattern covers 28 to 32, so no point falls between 50 and 60. The fit must stop at the
  // message box and leave no result file.
  j.ain = 50.0f, j.afin = 60.0f;
  j.background = {"50.0 45.0 1", "60.0 45.0 1"};
  j.peaks = {"55.0 900.0 0.28 0.5 1 1 1 1"};
  run(dir.file("job.pik", j.text()), true, "answer 1\n");
  ASSERT_FALSE(boxes().empty());
  EXPECT_NE(boxes().back().find("No data point in the range"), std::string::npos) << boxes().back();
  EXPECT_FALSE(dir.has("pv_single_PF.new"));
  EXPECT_TRUE(tvm_test::recorded_calls().empty()) << "no result window";
}

TEST_F(CwlJob, FiveCyclesListAtMostSevenLinesAPass) {
  Job j;
  j.ncyc = 5;
  // A start this far off, with the position wrong by half a degree and the width doubled, uses up
  // the five cycles, so the question whether to continue appears.
  j.peaks = {"29.5 300.0 0.6 0.9 1 1 1 1"};
  run(dir.file("job.pik", j.text()), true, "answer 7\n");  // No to "Continue ?"
  // The buffer has seven lines although five cycles were asked for; the window below may show
  // fewer than seven, but at least the five cycle lines.
  EXPECT_EQ(tvm::cwl_fit_state().scroll_lines.size(), 7u);
  const Lines w = cycle_window();  // the title, a blank line, then the pass
  ASSERT_GE(w.size(), 3u);
  EXPECT_LE(w.size() - 2, 7u) << it::text_window_contents(store().pelvora_chi2_window);
  EXPECT_GE(w.size() - 2, 5u) << "five cycle lines";
  EXPECT_EQ(boxes().back(), "Profile fitting | Continue ? | style 36");
  EXPECT_TRUE(dir.has("pv_single_PF.new")) << "No still writes the results";
}

TEST_F(CwlJob, OnlyTwoThetaDataGetResultListsAndSixteenPeaksNoSubProfiles) {
  store().X_space = 2;
  Job j;
  j.peaks.clear();
  // The four zeros fix the peak parameters, leaving just the two background values to refine.
  // Sixteen identical peaks therefore cause no singular matrix.
  for (int32_t k = 0; k < 16; ++k) j.peaks.push_back("31.5 1.0 0.3 0.4 0 0 0 0");
  run(dir.file("job.pik", j.text()));
  // The loaded data set X_space back to 1 before the files open only when it was read
  // first: here the store said 2 when the job opened its files.
  EXPECT_FALSE(dir.has("pv_single_PF.RST"));
  EXPECT_FALSE(dir.has("pv_single_PF.IPC"));
  EXPECT_TRUE(dir.has("pv_single_PF.REF"));
  EXPECT_TRUE(tvm::cwl_fit_state().ysub.empty());

  store().X_space = 1;
  // Fifteen peaks are the most for which sub-profiles are kept, stored as 201 points for each
  // peak.
  j.peaks.pop_back();
  run(dir.file("job.pik", j.text()));
  EXPECT_TRUE(dir.has("pv_single_PF.RST"));
  EXPECT_EQ(tvm::cwl_fit_state().ysub.size(), 201u * 15u);
}

TEST_F(CwlJob, ResultFilesMatchTheirGoldensAndReadBack) {
  store().alpha1 = 1.540598f, store().alpha2 = 1.544390f;
  run(dir.file("job.pik", Job{}.text()));
  for (const char* name : {"pv_single_PF.new", "pv_single_PF.RST"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dir.read(name), slurp(KV_TEST_DATA + "/fitting/" + name));
  }
  // The listing up to the engine's part, and the profile file's head and first records.
  const Lines out = lines_of(dir.read("pv_single_PF.OUT"));
  const Lines golden_out = lines_of(slurp(KV_TEST_DATA + "/fitting/pv_single_PF.OUT.head"));
  // Guards the line below: building a range longer than the listing would read past its end.
  ASSERT_GE(out.size(), golden_out.size());
  EXPECT_EQ(Lines(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(golden_out.size())), golden_out);
  Lines plv = lines_of(dir.read("pv_single_PF.PLV"));
  ASSERT_GE(plv.size(), 2u);
  // The second line names the data file with its full path, which differs from run to run, so the
  // directory is replaced before the comparison with the golden text.
  plv[1].replace(plv[1].find(dir.dir().string()), dir.dir().string().size(), "DIR");
  const Lines golden_plv = lines_of(slurp(KV_TEST_DATA + "/fitting/pv_single_PF.PLV.head"));
  // Seven heading lines come before the 201 points.
  EXPECT_EQ(plv.size(), 7u + 201u);
  EXPECT_EQ(Lines(plv.begin(), plv.begin() + static_cast<std::ptrdiff_t>(golden_plv.size())), golden_plv);

  // The .new reads back into the same job; its title record is not prefixed twice.
  const std::vector<float> fitted(model().vs.pv.begin(), model().vs.pv.begin() + model().vs.np);
  const std::string again = dir.path("pv_single_PF.new");
  // The model is cleared so that the values compared below can only come from reading the .new
  // file; the fitted values were copied beforehand.
  tvm::cw_diffraction_pv().reset();
  run(again);
  EXPECT_EQ(model().title.trim(), "=> TITLE: pv_single.dat");
  EXPECT_EQ(model().n_ba, 2);
  EXPECT_EQ(model().npeakx, 1);
  EXPECT_EQ(model().icont, 0);
  // The file holds rounded decimals and the second fit refines again, so the values agree to 0.2 %
  // plus a small absolute part for parameters that are zero.
  for (std::size_t l = 0; l < fitted.size(); ++l) EXPECT_NEAR(model().vs.pv[l], fitted[l], 2.0e-3f * std::fabs(fitted[l]) + 1e-4f);
  EXPECT_EQ(lines_of(dir.read("pv_single_PF.PLV"))[0], "=> TITLE: pv_single.dat");
  // The second fit appends its records below the first (the header once) and replaces the
  // profile file.
  const Lines rst = lines_of(slurp(KV_TEST_DATA + "/fitting/pv_single_PF.RST"));
  // Both fits end at the same printed result, so the expected file is the golden one with its last
  // record repeated.
  Lines twice = rst;
  twice.push_back(rst.back());
  EXPECT_EQ(lines_of(dir.read("pv_single_PF.RST")), twice);
  EXPECT_EQ(lines_of(dir.read("pv_single_PF.PLV")).size(), 7u + 201u);
}

TEST_F(CwlJob, PercentIsWrittenRoundedHalfAwayFromZero) {
  for (const auto& [percent, written] : {std::pair{2.5f, "     3"}, std::pair{-2.5f, "    -3"}}) {
    tvm::Cw_diffraction_pv& s = model();
    Job j;
    // A complete fit fills the points, the calculated curve and the file names. The two fields are
    // changed afterwards and the files written once more, so what is tested is the writing alone.
    run(dir.file("job.pik", j.text()));
    s.c.percent = percent;
    s.c.constr = true;
    const tvm::Cwl_fit_state& st = tvm::cwl_fit_state();
    tvm::cwl_output_files(st.n_fit_points, st.xx, st.fobs, st.fcalc, 10, st.fit_result_chi2);
    // The third line is the job record; the constraint flag and the percentage occupy six
    // characters each, starting at offsets 75 and 84. Truncation would print 2 and rounding to
    // even would also print 2, so 2.5 tells the rules apart.
    const std::string rec = lines_of(dir.read("pv_single_PF.new"))[2];
    EXPECT_EQ(rec.substr(75, 6), "     1") << rec;
    EXPECT_EQ(rec.substr(84, 6), written) << rec;
  }
}

// The input file written when the parameter box is accepted is read back by the fit from an
// input file into the same job: range, background, wavelengths, every parameter and flag.
TEST_F(CwlJob, StartingInputFileReadsBackIntoTheSameJob) {
  murv_test::ScratchDir work("tvm_cwl_pik", true);
  tvm::Cw_diffraction_pv& s = model();
  // The large area checks that the number format keeps enough digits: 1234567.891 must return
  // within about one millionth of its value.
  set_model(4, 2, {{28.0f, 1234567.891f, 0.1f, 0.02f}, {31.0f, 10.0f, 0.3f, 0.0f}});
  // Fixes the first peak's intensity and V, so that cleared flags in both the peak records and the
  // globals have to survive the round trip.
  code(13) = 0, code(5) = 0;
  store().npeak = 2;
  store().fichier_reduit = "sample.dat";
  s.ain = 20.0f, s.afin = 40.0f, s.c.icyc = 30;
  tvm::save_as_pelvora_cwl_file();
  const Lines f = lines_of(work.read("old_pelvora_CWL.pik"));
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f[0], "TITLE: sample.dat");
  // 19 is nine globals, two background values and two peaks of four. Values, flags and wavelengths
  // are copied here because the reset below clears the originals.
  const std::vector<float> values(s.vs.pv.begin(), s.vs.pv.begin() + 19);
  const std::vector<int32_t> flags(s.vs.code.begin(), s.vs.code.begin() + 19);
  const float rla1 = s.rla1, rla2 = s.rla2;

  s.reset();
  run(work.path("old_pelvora_CWL.pik"), false);
  EXPECT_EQ(s.title.trim(), "TITLE: sample.dat");
  EXPECT_EQ(s.n_ba, 2);
  EXPECT_EQ(s.npeakx, 2);
  EXPECT_EQ(s.c.icyc, 30);
  EXPECT_EQ(s.jobtyp, 4);
  EXPECT_FLOAT_EQ(s.ain, 20.0f);
  EXPECT_FLOAT_EQ(s.afin, 40.0f);
  EXPECT_FLOAT_EQ(s.rla1, rla1);
  EXPECT_FLOAT_EQ(s.rla2, rla2);
  for (std::size_t l = 0; l < values.size(); ++l) {
    EXPECT_NEAR(s.vs.pv[l], values[l], 1.0e-6f * std::max(1.0f, std::fabs(values[l]))) << l + 1;
    // The ratio was flagged for refinement in the model, but reading a one-wavelength job clears
    // that flag, so parameter 1 is expected to differ.
    EXPECT_EQ(s.vs.code[l], l == 0 ? 0 : flags[l]) << l + 1;  // one wavelength: no ratio refined
  }
}

}  // namespace
}  // namespace tvm_test

namespace tvm_test {
namespace {

// Expected lines written by gfortran with the same edits and values.
TEST(CwlResultRecords, FollowTheirLayouts) {
  // One peak result is written through each of the record writers. The copy marked as non-Voigt
  // has the same numbers, which shows that the flag alone replaces the four component columns by
  // stars.
  tvm::Cwl_peak_result v{30.000698f, 0.000807f, 1000.41f, 5.56f, 0.298194f, 0.0023f, 0.40946f, 0.0143f,
                         0.04f,      0.2f,      0.098f,   0.21f, 0.15f,     0.31f,   2150.5f,  true};
  tvm::Cwl_peak_result nv = v;
  nv.voigt = false;
  tvm::Fit_output_file ref, irf, rst, ipc;
  tvm::add_ref_block(ref, "d/sample.dat", {v, nv});
  const Lines r = lines_of(ref.text);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0], "");
  EXPECT_EQ(r[1], " => TITLE: d/sample.dat");
  EXPECT_EQ(r[3], "   30.000698    0.000807      1000.41        5.56     0.298194    0.002300    0.409460    0.014300"
                  "    0.040000    0.200000    0.098000    0.210000    0.150000    0.310000     2150.50");
  EXPECT_EQ(r[4], "   30.000698    0.000807      1000.41        5.56     0.298194    0.002300    0.409460    0.014300"
                  "    ******    ******    ******    ******    0.310000       2150.5");
  tvm::add_irf_records(irf, {v}, 0.02f, 0.01f);
  EXPECT_EQ(irf.text, "    30.000698     0.200000    0.098000    0.020000    0.010000\n");
  // With a wavelength the record gains a d column: 1.540598 / (2 sin(15.000349 degrees)) =
  // 2.97614. A wavelength of 0 leaves the column out instead of printing a zero.
  tvm::add_rst_records(rst, {v}, 1.540598f, 1.0e-6f);
  tvm::add_rst_records(rst, {v}, 0.0f, 1.0e-6f);
  EXPECT_EQ(rst.text, "   30.000698    0.000807     2.97614     1000.41        5.56\n"
                      "   30.000698    0.000807     1000.41        5.56\n");

  tvm::Cwl_ipc_result ok{tvm::Cwl_ipc_result::ok, 30.0007f, 0.3456f, 0.24f, 0.1f, 0.22f, 0.098f, 0.02f, 0.08f, 1.5f,
                         0.5f, 1.4f, 2.1f, 0.3f, 1.8f, 2.9f, 24.3f, 0.071f, 344.8f, 0.1234f};
  tvm::add_ipc_records(ipc, {ok}, true, 344.8f, 12.5f, 0.1234f, 0.0f);
  EXPECT_EQ(ipc.text, "   30.0007    0.3456   0.2400  0.1000  0.2200  0.0980  0.0200  0.0800      1.5000  0.5000  1.4000"
                      "  2.1000  0.3000  1.8000   2.9000        24.3000           0.07       344.80       0.1234\n")
      << "one peak: no trailer";
  tvm::Cwl_ipc_result bad = ok;
  bad.kind = tvm::Cwl_ipc_result::non_voigt;
  ipc.text.clear();
  // With two peaks the averages follow the records, even though one of the peaks is a problem line
  // with no size or strain of its own.
  tvm::add_ipc_records(ipc, {bad, ok}, true, 344.8f, 12.5f, 0.1234f, 0.0f);
  const Lines w = lines_of(ipc.text);
  ASSERT_EQ(w.size(), 6u);
  EXPECT_EQ(w[0], "   30.0007    0.3456   <<< problem: non Voigtian profile !");
  EXPECT_EQ(w[3], "   >> Average apparent size and standard deviation (anisotropy):    344.80 (    12.50)");
  EXPECT_EQ(w[5], "");

  ipc.text.clear();
  tvm::add_ipc_header(ipc, {"sample.dat", "", 1, 0.004f, -0.003f, 0.006f, 0.01f, 0.02f, 0.0f, 1.540598f, 1.0e-6f});
  const Lines h = lines_of(ipc.text);
  EXPECT_EQ(h[1], "! => Data file name: sample.dat");
  EXPECT_EQ(h[7], "!  IRF: HGi**2 = U.tan**2(theta) + V.tan(theta) + W") << "no IRF file line";
  EXPECT_EQ(h[9], "!  with: U =  0.0040;  V = -0.0030;  W =  0.0060");
  // The unit is the single Latin-1 byte C5, not a UTF-8 sequence, so the fixed-column text keeps
  // one byte per character.
  EXPECT_NE(std::find(h.begin(), h.end(), "! WAVE (\xC5) =         1.54060"), h.end());
  EXPECT_EQ(h.back(), "!");
}

}  // namespace
}  // namespace tvm_test

namespace tvm_test {
namespace {

// The report of a fit from a model state set by hand: one peak of FWHM 0.5 (the shift alone)
// at 2theta 40 with the given mixing.
class CwlReport : public CwlFit {
 protected:
  // Builds just enough state for the report to run without a fit. The mixing equals eta_shift
  // because the globals that add to it are cleared, and peaks stand 5 degrees apart from 40 on.
  void report(float eta_shift, int32_t npeaks = 1) {
    std::vector<std::array<float, 4>> peaks;
    for (int32_t k = 0; k < npeaks; ++k) peaks.push_back({40.0f + 5.0f * k, 1000.0f, 0.5f, eta_shift});
    set_model(2, 2, peaks);
    for (int32_t k = 4; k <= 9; ++k) pv(k) = 0;
    tvm::Cw_diffraction_pv& s = model();
    s.npeakx = npeaks;
    s.c.npvar = 3;
    // The report takes the widths and mixings from the model's per-peak values, which exist only
    // after a pass; this call makes one.
    at(40.0f, refined());
    tvm::Cwl_fit_state& st = tvm::cwl_fit_state();
    st.fobs = {100.0f, 200.0f, 300.0f, 400.0f};
    st.fcalc = {110.0f, 190.0f, 300.0f, 400.0f};
    st.wf = {0.01f, 0.005f, 1.0f, 1.0f};
    // The files are marked open with empty text, so a second call in the same test starts with
    // fresh records, while the text window keeps what it had.
    for (tvm::Fit_output_file* f : {&st.ref, &st.rst, &st.ipc}) f->open = true, f->text.clear();
    st.ref.name = dir.path("x_PF.REF"), st.rst.name = dir.path("x_PF.RST"), st.ipc.name = dir.path("x_PF.IPC");
    store().fit_file_name = "d/sample.dat";
    tvm::cwl_plv_output_window(1.5f, 4);
  }
  static Lines window() { return lines_of(it::text_window_contents(store().pelvora_text_window)); }
};

TEST_F(CwlReport, VoigtSplitBreadthsAndAgreementFactors) {
  store().X_space = 1;
  report(0.0f);
  const Lines ref = lines_of(tvm::cwl_fit_state().ref.text);
  // A blank line, the title, the column heading and one record.
  ASSERT_EQ(ref.size(), 4u);
  std::istringstream rec(ref[3]);
  std::vector<float> v;
  for (float x; rec >> x;) v.push_back(x);
  ASSERT_EQ(v.size(), 15u);
  EXPECT_FLOAT_EQ(v[4], 0.5f);                // FWHM
  EXPECT_NEAR(v[9], 0.5f, 1.0e-5f);           // HG
  EXPECT_NEAR(v[10], 0.0f, 1.0e-5f);          // HL
  // The breadth of a Gaussian is its width times sqrt(pi / ln 2) / 2, about 1.0645; for 0.5 that
  // is 0.532. With mixing 0 the total breadth is the same.
  EXPECT_NEAR(v[11], 0.532f, 5.0e-4f);        // Beta_G
  EXPECT_NEAR(v[12], 0.0f, 1.0e-5f);          // Beta_L
  EXPECT_NEAR(v[13], 0.532f, 5.0e-4f);        // Beta
  const Lines w = window();
  const auto r = std::find_if(w.begin(), w.end(), [](const std::string& l) {
    return fio::trim(l) == "!     Rp(%)    Rwp(%)     Rexp(%)       Chi2";
  });
  ASSERT_NE(r, w.end());
  // The heading is searched by its trimmed text, but its stored length is checked here, since the
  // trimming would hide a change in the padding.
  EXPECT_EQ(r->size(), 256u) << "the two lines keep their trailing blanks";
  // Rp = 100 x 20 / 1000, Rwp = 100 sqrt((1 + 0.5) / 1000), Rexp = 100 sqrt((4 - 3) / 1000).
  EXPECT_EQ(fio::trim(r[1]), "       2.0       3.9      3.1623     1.50000");
  EXPECT_EQ(lines_of(tvm::cwl_fit_state().rst.text).size(), 1u);
  EXPECT_EQ(w.back(), std::string(80, '*'));

  report(0.0f);
  EXPECT_EQ(lines_of(tvm::cwl_fit_state().ref.text).size(), 4u) << "each call gives the job's block";
  const Lines both = window();
  EXPECT_EQ(std::count(both.begin(), both.end(), std::string(80, '*')), 2) << "the second report appends";
}

TEST_F(CwlReport, NonVoigtPeaksAndTheIntrinsicProfileList) {
  store().X_space = 1;
  store().IRF_known = store().create_IPC_file = true;
  store().IRESO = 1;
  store().my_W = 0.01f;  // HGi 0.1, HLi 0
  store().alpha1 = 1.540598f;
  // One answer, for the box that announces the created file.
  it::play_script("answer 1\n");
  // A mixing of 1.2 lies above 1, so the peak cannot be split into Gaussian and Lorentzian parts.
  // The result files must mark it, not print meaningless widths.
  report(1.2f, 2);
  const Lines ref = lines_of(tvm::cwl_fit_state().ref.text);
  EXPECT_NE(ref[3].find("    ******    ******    ******    ******"), std::string::npos) << ref[3];
  const Lines ipc = lines_of(tvm::cwl_fit_state().ipc.text);
  EXPECT_NE(std::find(ipc.begin(), ipc.end(), "   40.0000    0.4440   <<< problem: non Voigtian profile !"), ipc.end())
      << tvm::cwl_fit_state().ipc.text;
  EXPECT_EQ(boxes().back(), "Tavimore message: | d/sample_PF.IPC FILE has been created | style 0");
  // The list is written and closed by the report itself, unlike the other files, which the caller
  // keeps open.
  EXPECT_FALSE(tvm::cwl_fit_state().ipc.open);

  it::play_script("answer 1\n");
  report(0.3f, 1);
  const Lines one = lines_of(tvm::cwl_fit_state().ipc.text);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one.back().substr(0, 10), "   40.0000") << "one peak: no average lines";

  // Anything other than 2theta data cannot be corrected for the instrument. The report must say so
  // in a box and add no record to the RST text.
  store().X_space = 2;
  it::play_script("answer 1\n");
  report(0.3f, 1);
  EXPECT_EQ(boxes().back(),
            "Tavimore message: | !! Data are not angular dispersive: IRF corrections can not be performed !! | style 0");
  EXPECT_TRUE(tvm::cwl_fit_state().rst.text.empty());
}

}  // namespace
}  // namespace tvm_test

namespace tvm_test {
namespace {

// The peak-fitting profile file read as format 100, as the open command reads it.
class PlvReading : public CwlJob {
 protected:
  // answers must equal the number of boxes the load will show, since a leftover answer fails the
  // test.
  bool load_plv(const std::string& path, int answers = 0) {
    std::string script;
    for (int i = 0; i < answers; ++i) script += "answer 1\n";
    it::play_script(script);
    // The slot count goes back to 0 so that the file's curves land in slots 1 to 5, whatever was
    // loaded before.
    store().Npat = store().nb_pattern_to_plot = 0;
    store().current_file_name = path;
    store().Num_file_format = 100;
    tvm::lecture_rietveld_file();
    EXPECT_TRUE(it::script_finished()) << path << ": fewer boxes than expected";
    return store().Lecture_ok;
  }
  // A profile file of the given points and peaks (positions 30 + k, heights -5).
  std::string plv(int32_t points, int32_t peaks, bool colon = true) {
    // Seven heading lines, as in the files the fit writes. With colon set to false the line with
    // the number of points loses its colon, which the reader must refuse.
    std::string t = " => TITLE: made by hand\n => Data file name: x.dat\n => Instrm        :    1\n";
    t += " => Lambda(1&2)   :   1.54060  1.54439\n";
    t += colon ? fio::line("(a,i9)", " => Numb.of.points: ", points) : fio::line("(a,i9)", " => Numb.of.points  ", points);
    t += "\n" + fio::line("(a,i9)", " => Numb.of.peaks : ", peaks) + "\n    2Theta     Yobs ...\n";
    for (int32_t i = 1; i <= points; ++i) {
      const float x = 29.0f + 0.1f * static_cast<float>(i);
      // The first rows carry a peak's data after their own five columns. A file therefore cannot
      // deliver more peaks than it has points, whatever its heading announces.
      if (i <= peaks)
        t += fio::line("(f10.4,4f10.2,f10.4,f10.2,1x,f10.2,2f8.4)", x, 100.0f + i, 90.0f, 10.0f, 50.0f,
                       30.0f + static_cast<float>(i), -5.0f, 1000.0f * i, 0.3f, 0.4f) + "\n";
      else
        t += fio::line("(f10.4,4f10.2)", x, 100.0f + i, 90.0f, 10.0f, 50.0f) + "\n";
    }
    return dir.file("made_PF.PLV", t);
  }
};

TEST_F(PlvReading, AFitsProfileFileLoadsBack) {
  run(dir.file("job.pik", Job{}.text()));
  ASSERT_TRUE(load_plv(dir.path("pv_single_PF.PLV")));
  tvm::Tavimore_params& p = store();
  // Slots 1 to 4 hold the curves with all the points; slot 5 holds one entry per peak.
  for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(p.nombre_de_points(k), 201) << "slot " << k;
  EXPECT_EQ(p.nombre_de_points(5), 1);
  EXPECT_FLOAT_EQ(p.X(1, 5), 30.0007f);
  const tvm::Cwl_fit_state& st = tvm::cwl_fit_state();
  ASSERT_EQ(st.Profile_parameter.size(), 1u);
  // The limits here are the decimals of the file: area to two places, width and mixing to four, so
  // the fitted 0.298194 returns as 0.2982.
  EXPECT_FLOAT_EQ(st.Profile_parameter[0].intensite, 1000.41f);
  EXPECT_FLOAT_EQ(st.Profile_parameter[0].fwhm, 0.2982f);
  EXPECT_FLOAT_EQ(st.Profile_parameter[0].eta, 0.4095f);
  EXPECT_FLOAT_EQ(p.X(201, 3), 32.0f);
  EXPECT_EQ(p.legend_main.text.trim(), " => TITLE: synthetic pseudo-Voigt");
  EXPECT_TRUE(p.file_type.PLV);
}

TEST_F(PlvReading, CountsAndRefusals) {
  ASSERT_TRUE(load_plv(plv(1000, 3)));
  for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(store().nombre_de_points(k), 1000);
  EXPECT_EQ(store().nombre_de_points(5), 3);
  EXPECT_FLOAT_EQ(store().X(3, 5), 33.0f);
  EXPECT_FLOAT_EQ(store().Y(3, 5), -5.0f);
  // Ordinates were written as 100 + i, so the last of 1000 points is 1100; the points beyond the
  // peaks' rows must be read as well.
  EXPECT_FLOAT_EQ(store().Y(1000, 1), 1100.0f);

  // The heading announces four peaks but there are two rows to carry them. The counts must follow
  // what was read.
  ASSERT_TRUE(load_plv(plv(2, 4)));
  EXPECT_EQ(store().nombre_de_points(5), 2) << "slot 5 reports the peaks read";
  EXPECT_EQ(tvm::cwl_fit_state().Profile_parameter.size(), 2u);

  // The reader's refusal, then the loading's own report of the failed file.
  const auto shown = [](const std::string& text) {
    const Lines b = Tavimore::boxes();
    return std::any_of(b.begin(), b.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_FALSE(load_plv(plv(3, 1, false), 2));
  EXPECT_TRUE(shown("Tavimore message: | ! Erroneous format ! | style 0"));
  // One point more than the store can hold; the refusal must come before anything is written past
  // its end.
  EXPECT_FALSE(load_plv(plv(store().MaxPoints + 1, 1), 2));
  EXPECT_TRUE(shown("Too many points"));
}

}  // namespace
}  // namespace tvm_test

namespace tvm_test {
namespace {

// The final plot from a fit state set by hand: five points from 28 to 32 with observed
// intensities 100..600 and npeak peaks at 28.5 + 0.25 k.
class CwlFinalPlot : public CwlFit {
 protected:
  // Builds a fresh store of the given number of curve slots and calls the final plot as a finished
  // fit would. courbes and failure let a test reach the cases where there is no room or no valid
  // calculated curve.
  void plot(int32_t npeak, int32_t courbes = 15, int32_t failure = 0) {
    start_store(courbes, 1000);
    store().data_file(1).title = "the pattern";
    store().num_file_on_screen = 1;
    store().data_directory = dir.dir().string() + "/";
    tvm::Cw_diffraction_pv& s = model();
    s.n_ba = 2;
    s.ain = 28.0f, s.afin = 32.0f;
    store().npeak = npeak;
    // With two background points the position of peak k, counted from 1, is parameter 12 + 4(k -
    // 1).
    for (int32_t k = 1; k <= npeak; ++k) pv(12 + 4 * (k - 1)) = 28.5f + 0.25f * static_cast<float>(k);
    tvm::Cwl_fit_state& st = tvm::cwl_fit_state();
    st.xx = {28.0f, 29.0f, 30.0f, 31.0f, 32.0f};
    st.fobs = {100.0f, 350.0f, 600.0f, 350.0f, 100.0f};
    st.fcalc = {100.0f, 340.0f, 610.0f, 350.0f, 100.0f};
    // Five values per peak up to 15 peaks and nothing above that, which is how the fit itself
    // leaves the sub-profiles.
    st.ysub.assign(npeak <= 15 ? 5u * static_cast<std::size_t>(npeak) : 0u, 60.0f);
    tvm::cwl_fit_final_plot(5, failure);
  }
  static std::string title(int32_t slot) { return store().data_file(slot).title.trim(); }
};

TEST_F(CwlFinalPlot, SlotsFilesAndOffsets) {
  murv_test::ScratchDir work("tvm_cwl_plot", true);
  dir.file("peak_1.xy", "an older per-peak file\n");
  plot(1);
  tvm::Tavimore_params& p = store();
  // With one peak there are four curves: observed, calculated, difference and peak marks. From two
  // peaks on, each peak adds a curve between the observed and the calculated one, so three peaks
  // give seven.
  EXPECT_EQ(p.Npat, 4);
  EXPECT_EQ(title(1), "Yobs");
  EXPECT_EQ(title(2), "tvm_fit.cal");
  EXPECT_EQ(title(3), "Yobs-Ycalc");
  EXPECT_EQ(title(4), "peaks positions");
  EXPECT_TRUE(dir.has("peak_1.xy")) << "one peak: no per-peak file, none deleted";
  EXPECT_FLOAT_EQ(p.Y_delta, 500.0f);
  // 350 - 340 = 10, drawn from a zero line at 100 - 0.2 x 500 = 0.
  EXPECT_FLOAT_EQ(p.Y(2, 3), 10.0f) << "the difference's zero at Yobs_mini - 0.2 Y_delta = 0";
  EXPECT_FLOAT_EQ(p.Y(1, 4), 50.0f);
  EXPECT_EQ(p.pattern(1).color, 255);
  EXPECT_EQ(p.pattern(4).type, 8);
  const Lines cal = lines_of(dir.read("tvm_fit.cal"));
  // The title is a fixed field of 256 characters and is written with its padding; the text itself
  // takes 11 of them.
  EXPECT_EQ(cal[0], "! TITLE: the pattern" + std::string(256 - 11, ' '));
  EXPECT_EQ(cal[1], "! Calculated profile with  1 peak");
  EXPECT_EQ(cal[2], "      28.00000     100.00000");
  EXPECT_TRUE(work.has("tvm_fit.dom"));
  EXPECT_EQ(lines_of(dir.read("obs_calc.xy"))[1], "! Yobs - Ycalc ");

  plot(3);
  EXPECT_EQ(lines_of(dir.read("tvm_fit.cal"))[1], "! Calculated profile with  3 peaks");
  EXPECT_EQ(lines_of(dir.read("peak_1.xy"))[1], "! Peak:  1") << "the older file was replaced";
  EXPECT_EQ(p.Npat, 3 + 4);
  EXPECT_EQ(title(2), "peak_1.xy");
  EXPECT_EQ(lines_of(dir.read("peak_2.xy"))[1], "! Peak:  2");
}

// The full plot needs npeak + 4 slots with at least one to spare. Ten peaks need 14 of 15 and fit;
// eleven need all 15, so the peak curves are dropped and four remain; twelve fit in a store of 20.
TEST_F(CwlFinalPlot, RoomForTheCurves) {
  murv_test::ScratchDir work("tvm_cwl_plot", true);
  struct Case {
    int32_t npeak, courbes, npat;
  } cases[] = {{10, 15, 14}, {11, 15, 4}, {12, 20, 16}};
  for (const auto& c : cases) {
    plot(c.npeak, c.courbes);
    EXPECT_EQ(store().Npat, c.npat) << c.npeak << " peaks";
  }
  EXPECT_TRUE(dir.has("peak_7.xy"));
  EXPECT_TRUE(dir.has("peak_12.xy"));
  // A failed fit keeps the observed data, peaks and marks, without calculated curves.
  plot(2, 15, 1);
  // Observed data, two peak curves and the marks: 1 + 2 + 1.
  EXPECT_EQ(store().Npat, 4);
  EXPECT_EQ(title(4), "peaks positions");
}

TEST_F(CwlFinalPlot, PeaksAtTheRangeLimitsAreNotMarked) {
  murv_test::ScratchDir work("tvm_cwl_plot", true);
  // The first call builds the state; the peak is then moved onto the lower limit and the plot
  // repeated, so the file is written anew.
  plot(1);
  pv(12) = 28.0f;  // at ain
  int32_t failure = 0;
  tvm::cwl_fit_final_plot(5, failure);
  // The two heading lines alone: a peak must lie strictly inside the range to be marked.
  EXPECT_EQ(lines_of(dir.read("peaks.xy")).size(), 2u);
}

TEST_F(CwlFinalPlot, AFitInProgressFillsFourSlotsAndRedraws) {
  start_store(15, 1000);
  tvm::Tavimore_params& p = store();
  tvm::Cw_diffraction_pv& s = model();
  s.n_ba = 2, s.ain = 28.0f, s.afin = 32.0f;
  p.npeak = 2;
  pv(12) = 29.0f, pv(16) = 32.0f;  // the second peak at afin is not marked
  // A marker value in the place of the second peak. It must still be there after the plot, which
  // shows that the skipped peak was not written although slot 4 counts both.
  p.X(2, 4) = -7.0f;
  int32_t redraws = 0;
  tvm::set_redraw_hook([&] { ++redraws; });
  const std::vector<float> x = {28, 29, 30, 31, 32}, yobs = {100, 350, 600, 350, 100}, ycalc = {100, 340, 610, 350, 100};
  tvm::plot_fit(1, 5, x, yobs, ycalc);
  EXPECT_EQ(p.Npat, 4);
  EXPECT_EQ(p.nb_pattern_to_plot, 4);
  const char* titles[4] = {"Yobs", "Ycalc", "Yobs-Ycalc", "peaks positions"};
  for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(p.data_file(k).title.trim(), titles[k - 1]);
  EXPECT_EQ(p.nombre_de_points(4), 2);
  EXPECT_FLOAT_EQ(p.X(3, 2), 30.0f);
  EXPECT_FLOAT_EQ(p.Y(3, 3), -10.0f) << "600 - 610 + 100 - 0.2 x 500";
  EXPECT_FLOAT_EQ(p.X(1, 4), 29.0f);
  // The mark's height comes from the observed range 100 to 600, the same as in the final plot.
  EXPECT_FLOAT_EQ(p.Y(1, 4), 50.0f);
  EXPECT_FLOAT_EQ(p.X(2, 4), -7.0f);
  EXPECT_EQ(p.pattern(2).style, 1);
  EXPECT_EQ(p.tmp_file_name.trim(), "Profile fitting: cycle # 1");
  EXPECT_TRUE(p.modif_pattern_color);
  EXPECT_EQ(redraws, 1);
  // A later cycle: new ordinates on the abscissae of the first.
  p.data_file(2).title = "kept";
  // Zero abscissae on purpose: from the second cycle on, x must be ignored and the stored values
  // kept. The changed title above shows in the same way that titles are set in the first cycle
  // only.
  const std::vector<float> later = {0, 0, 0, 0, 0}, calc2 = {101, 351, 601, 351, 101};
  tvm::plot_fit(12, 5, later, yobs, calc2);
  EXPECT_FLOAT_EQ(p.X(3, 2), 30.0f);
  EXPECT_FLOAT_EQ(p.Y(3, 2), 601.0f);
  EXPECT_EQ(p.data_file(2).title.trim(), "kept");
  // The cycle number takes two characters, so cycle 1 has a blank after the sign and cycle 12 does
  // not.
  EXPECT_EQ(p.tmp_file_name.trim(), "Profile fitting: cycle #12");
}

}  // namespace
}  // namespace tvm_test
