// The time-of-flight peak model: derivatives against central differences, the Gaussian-only
// case, the asymmetric window, a negative total variance, the parameter names, the
// sub-profiles and background, and a synthetic three-peak pattern refined against scipy.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/tof_diffraction.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tof_profiles.h"

namespace {

namespace tof = tvm::tof_diffraction;
using Model = void (*)(int32_t, float, float&, std::span<const float>, std::optional<std::span<float>>);

// Fixture for calling the peak model directly, without a plot or a job. Parameters live in the
// shared state, numbered from 1: six globals, then Nbac background values, then one block a peak.
// The tests address them by these numbers, so changing the number of background points moves every
// peak index.
class TofModel : public tvm_test::Tavimore {
 protected:
  // The model state, the fit parameters and the profile library's state outlive a test, so all
  // three are cleared. With tof_dtt1 at 10000 and the other parameters reset, a peak at 20000 has
  // d = 2, which the variances worked out by hand below rely on.
  void SetUp() override {
    Tavimore::SetUp();
    s().reset();
    tvm::tof_fit_params().reset();
    tvm::tof_fit_params().tof_dtt1 = 10000.0f;
    murv::tof_profiles_state.reset();
  }
  static tof::Tof_diffraction& s() { return tof::state(); }
  // Takes the 1-based number k, which must be at least 1: zero would wrap to a huge index in the
  // cast.
  static float& pv(int32_t k) { return s().tof_state.pv[static_cast<std::size_t>(k - 1)]; }
  static int32_t& code(int32_t k) { return s().tof_state.code[static_cast<std::size_t>(k - 1)]; }
  // Globals, background points (tof, value) and peaks (tof, intensity, then the shifts of
  // variance, alpha, beta and, with six a peak, eta); every parameter refined.
  static void set_model(const std::array<float, 6>& globals, const std::vector<std::pair<float, float>>& background,
                        const std::vector<std::vector<float>>& peaks, int32_t per_peak = 6) {
    // Nbac has to be stored first, since the peak blocks start at Nbac + 7. With two background
    // points and six a peak, the first peak begins at 9, the second at 15, and np is 20.
    tof::Tof_diffraction& m = s();
    m.Nbac = static_cast<int32_t>(background.size());
    for (int32_t k = 1; k <= 6; ++k) pv(k) = globals[static_cast<std::size_t>(k - 1)];
    for (int32_t j = 1; j <= m.Nbac; ++j) {
      m.tof_bkg_pos[static_cast<std::size_t>(j - 1)] = background[static_cast<std::size_t>(j - 1)].first;
      pv(6 + j) = background[static_cast<std::size_t>(j - 1)].second;
    }
    for (std::size_t k = 0; k < peaks.size(); ++k)
      for (int32_t q = 0; q < per_peak; ++q)
        pv(m.Nbac + 7 + per_peak * static_cast<int32_t>(k) + q) = peaks[k][static_cast<std::size_t>(q)];
    m.tof_state.np = 6 + m.Nbac + per_peak * static_cast<int32_t>(peaks.size());
    // Only the codes up to np are set. A test that holds a parameter fixed clears its code after
    // this call and before refined().
    for (int32_t l = 1; l <= m.tof_state.np; ++l) code(l) = 1;
  }
  // Packs the parameters whose code is not zero, in order. An index into the result, or into the
  // derivatives, therefore counts refined parameters and not parameter numbers. Call it again
  // after changing a code, or the vector no longer matches the codes.
  static std::vector<float> refined() {
    std::vector<float> a;
    for (int32_t l = 1; l <= s().tof_state.np; ++l)
      if (code(l) != 0) a.push_back(pv(l));
    return a;
  }
  static float at(Model f, float x, const std::vector<float>& a, std::vector<float>* der = nullptr) {
    float y = 0;
    if (der) {
      // The derivative span needs one slot for each refined parameter; it is sized and zeroed here
      // so that nothing is left from an earlier point.
      der->assign(a.size(), 0.0f);
      f(1, x, y, a, std::span<float>(*der));
    } else {
      f(1, x, y, a, std::nullopt);
    }
    return y;
  }
};

TEST_F(TofModel, DerivativesEqualCentralDifferencesForEveryParameter) {
  struct Case {
    const char* what;
    Model model;
    int32_t per_peak;
    float eta, eta_shift;
  } cases[] = {{"pseudo-Voigt", tof::sum_jorgensen_vondreele_peaks, 6, 0.3f, 0.05f},
               {"Gaussian convolution", tof::sum_jorgensen_vondreele_peaks, 6, 0.0f, 0.0f},
               {"without Lorentzian part", tof::sum_jorgensen_peaks, 5, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<float>> peaks = {{19980, 150000, 30, 0.01f, 0.002f, c.eta_shift},
                                             {20150, 90000, -20, -0.005f, 0.003f, 0}};
    // For the model with five parameters a peak this cuts off the eta shift; set_model would
    // otherwise still read only the first five.
    for (auto& p : peaks) p.resize(static_cast<std::size_t>(c.per_peak));
    set_model({0.05f, 0.02f, 4.0f, 300.0f, 20.0f, c.eta}, {{19000, 50}, {20000, 45}, {21000, 30}}, peaks,
              c.per_peak);
    if (c.eta == 0) code(6) = 0;  // the Gaussian case: eta neither set nor refined
    // With three background points the peaks start at 10, so this clears 15 and 21, the two eta
    // shifts. For l below 10 the remainder is zero or negative in C++, so no global or background
    // code is touched.
    for (int32_t l = 1; l <= s().tof_state.np; ++l)
      if (c.per_peak == 6 && c.eta == 0 && (l - s().Nbac - 7) % 6 == 5) code(l) = 0;
    const std::vector<float> a = refined();
    for (float x : {19900.0f, 19990.0f, 20060.0f, 20200.0f, 20000.0f}) {
      std::vector<float> der;
      const float y = at(c.model, x, a, &der);
      if (c.eta == 0) {
        EXPECT_FALSE(murv::tof_profiles_state.tof_lorentzian_on);
      }
      // Perturbs one refined parameter at a time. The step is 0.5 for a position of 19980, 0.6 for
      // a Sig-1 of 300, and the floor of 1e-4 for a beta of 0.02, whose 0.2 % would be only 4e-5.
      for (std::size_t m = 0; m < a.size(); ++m) {
        // Steps small against the widths (positions by half a unit of time of flight).
        const float h = std::fabs(a[m]) > 1000.0f ? 0.5f : std::max(std::fabs(a[m]) * 2.0e-3f, 1.0e-4f);
        std::vector<float> up = a, down = a;
        up[m] += h, down[m] -= h;
        // Divides by the difference actually stored, not by 2h, because adding h to a large float
        // rounds.
        const float fd = (at(c.model, x, up) - at(c.model, x, down)) / ((up[m] - down[m]));
        // The single-precision noise of the two values, divided by the step.
        const float noise = 2.0e-6f * std::fabs(y) / h;
        // Allows 2 % of the larger derivative plus the rounding noise. With y = 100 and a step of
        // 1e-4 that noise term is 2, so it matters most for the small parameters.
        EXPECT_NEAR(der[m], fd, 0.02f * std::max(std::fabs(fd), std::fabs(der[m])) + noise)
            << "x " << x << " parameter " << m + 1 << " of the refined";
      }
    }
  }
}

TEST_F(TofModel, WithoutEtaTheShapeIsTheGaussianConvolution) {
  set_model({0.05f, 0.02f, 0, 300.0f, 20.0f, 0}, {{10000, 0}, {30000, 0}}, {{20000, 1000, 0, 0, 0, 0}});
  // Parameter 14 is the eta shift of the only peak: 6 globals, 2 background points, sixth of its
  // block. Both eta codes must be off for the Gaussian path.
  code(6) = 0, code(6 + 2 + 6) = 0;
  // The peak is at d = 2, so the variance is 20 + 300 x 4 = 1220; Sig-2 is zero and adds nothing.
  const float var = 20.0f + 300.0f * 4.0f;
  for (float x : {19900.0f, 20000.0f, 20100.0f}) {
    const float y = at(tof::sum_jorgensen_vondreele_peaks, x, refined());
    float g = 0;
    murv::tof_jorgensen(x - 20000.0f, 0.05f, 0.02f, var, g);
    EXPECT_NEAR(y, 1000.0f * g, 1.0e-4f * 1000.0f * g) << x;
  }
  EXPECT_FALSE(murv::tof_profiles_state.tof_lorentzian_on);
  // Refining the eta shift alone turns the Lorentzian part on.
  code(6 + 2 + 6) = 1;
  // Called for its effect on the flag; the value is dropped. Eta and its shift are still 0 here,
  // so it is the refinement code that switches the part on.
  at(tof::sum_jorgensen_vondreele_peaks, 20000.0f, refined());
  EXPECT_TRUE(murv::tof_profiles_state.tof_lorentzian_on);
}

TEST_F(TofModel, TheWindowIsWiderOnTheSideOfTheSlowerExponential) {
  // No background: outside its window a peak adds exactly nothing.
  set_model({0.05f, 0.02f, 0, 0, 100.0f, 0}, {{10000, 0}, {30000, 0}}, {{20000, 1.0e6f, 0, 0, 0, 0}});
  const float hg = tof::gaussian_fwhm(100.0f);
  // Alpha sets the reach below the peak and beta the reach above. The exponential terms are about
  // 27.7 and 69.3, so the upper side is longer by 15 x 41.6, about 624, whatever the Gaussian
  // width is.
  const float low = 15.0f * (1.3862944f / 0.05f + hg), high = 15.0f * (1.3862944f / 0.02f + hg);
  ASSERT_GT(high, low + 10.0f);
  const std::vector<float> a = refined();
  auto y = [&](float x) { return at(tof::sum_jorgensen_vondreele_peaks, x, a); };
  EXPECT_EQ(y(20000.0f - low - 2.0f), 0.0f);
  EXPECT_GT(y(20000.0f - low + 2.0f), 0.0f);
  // The same distance that lies outside on the low side is still inside on the high side, which a
  // symmetric window would fail.
  EXPECT_GT(y(20000.0f + low + 2.0f), 0.0f);
  EXPECT_GT(y(20000.0f + high - 2.0f), 0.0f);
  EXPECT_EQ(y(20000.0f + high + 2.0f), 0.0f);
}

TEST_F(TofModel, ANegativeTotalVarianceStillGivesAWidth) {
  // The shift of -5000 outweighs the 1220 from the globals, leaving a total variance of -3780.
  set_model({0.05f, 0.02f, 0, 300.0f, 20.0f, 0.2f}, {{19000, 50}, {21000, 30}}, {{20000, 1.0e5f, -5000, 0, 0, 0}});
  std::vector<float> der;
  const float y = at(tof::sum_jorgensen_vondreele_peaks, 20010.0f, refined(), &der);
  EXPECT_TRUE(std::isfinite(y));
  // The background line alone gives 39.9 at 20010, so passing 40 shows that the peak still
  // contributes.
  EXPECT_GT(y, 40.0f);
  for (float d : der) EXPECT_TRUE(std::isfinite(d));
  EXPECT_FLOAT_EQ(tof::gaussian_fwhm(-3780.0f), tof::gaussian_fwhm(3780.0f));
  std::vector<float> sub(3);
  const std::vector<float> xs = {19990, 20000, 20010};
  tof::tof_sub_profile_jorgensen_vondreele(3, xs, 1, sub);
  for (float v : sub) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(TofModel, EverySixthNameIsBlank) {
  // Two background points and twelve peaks: peak 12 starts at 9 + 66 = 75 and its last slot, 80,
  // is the blank one. Slot 81 is past the last peak.
  tof::set_nampar(2, 12);
  const auto& n = s().tof_state.nampar;
  auto name = [&](int32_t k) { return std::string(n[static_cast<std::size_t>(k - 1)].trim()); };
  EXPECT_EQ(name(1), "Global-alpha");
  EXPECT_EQ(name(5), "Global-Sig-0");
  EXPECT_EQ(name(6), "Global-eta");
  EXPECT_EQ(name(8), "background_2");
  const char* peak[6] = {"Bragg_Pos_1", "Intensity_1", "Shf_Sigma_1", "Shf_Alpha_1", "Shf__Beta_1", ""};
  for (int32_t q = 0; q < 6; ++q) EXPECT_EQ(name(9 + q), peak[q]);
  EXPECT_EQ(name(9 + 66), "Bragg_Pos_12");
  EXPECT_EQ(name(9 + 66 + 5), "");
  EXPECT_EQ(name(9 + 72), "");
}

TEST_F(TofModel, SubProfilesAddUpAndTheBackgroundFollowsItsPoints) {
  set_model({0.05f, 0.02f, 0, 300.0f, 20.0f, 0.1f},
            {{19000, 50}, {20000, 40}, {21000, 30}},
            {{19950, 90000, 0, 0, 0, 0}, {20100, 60000, 0, 0, 0, 0.02f}});
  const std::vector<float> a = refined();
  const std::vector<float> xs = {19900, 20000, 20120};
  std::vector<float> ycalc;
  for (std::size_t i = 0; i < xs.size(); ++i) ycalc.push_back(at(tof::sum_jorgensen_vondreele_peaks, xs[i], a));
  std::vector<float> sub(6, -1.0f);
  tof::tof_sub_profile_jorgensen_vondreele(3, xs, 2, sub);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const float bg = tof::backa_tof(xs[i]);
    // The profiles are stored one peak after another, three points each, so point i of the second
    // peak is at 3 + i. Each already includes the background, so the sum of two holds it twice and
    // one copy is taken off.
    EXPECT_NEAR(sub[i] + sub[3 + i] - bg, ycalc[i], 1.0e-4f * ycalc[i]) << xs[i];
  }
  // The -1 fill marks slots that were not written: with kmax 1 the second peak's block must keep
  // it.
  std::vector<float> one(6, -1.0f);
  tof::tof_sub_profile_jorgensen_vondreele(3, xs, 1, one);
  EXPECT_EQ(one[3], -1.0f) << "kmax stops the peaks";
  EXPECT_FLOAT_EQ(tof::backa_tof(20000), 40.0f);
  EXPECT_FLOAT_EQ(tof::backa_tof(20500), 35.0f);
  // Beyond the span: the line from the first to the last point's abscissa, carrying the
  // first two values (50 and 40 over 19000..21000).
  EXPECT_FLOAT_EQ(tof::backa_tof(22000), 35.0f);
}

TEST_F(TofModel, ASyntheticThreePeakPatternRefinesToTheAnswerOfScipy) {
  std::vector<float> x, y, w;
  std::ifstream in(KV_TEST_DATA + "/fitting/tof_three_peaks.dat");
  // The columns are position, counts and standard deviation; the weight is the inverse variance.
  // Reading ends at the first row that does not parse, so the count is checked next.
  for (float t, c, sg; in >> t >> c >> sg;) x.push_back(t), y.push_back(c), w.push_back(1.0f / (sg * sg));
  ASSERT_EQ(x.size(), 3001u);
  set_model({0.04f, 0.025f, 0, 250.0f, 20.0f, 0}, {{13000, 45}, {28000, 35}},
            {{15010, 180000, 0, 0, 0, 0}, {20010, 140000, 0, 0, 0, 0}, {26010, 90000, 0, 0, 0, 0}});
  // Starts from nothing refined, then frees alpha, beta, Sig-1, both background values, and the
  // position and intensity of three peaks: 5 + 6 = 11, which must agree with npvar below.
  for (int32_t l = 1; l <= s().tof_state.np; ++l) code(l) = 0;
  for (int32_t k : {1, 2, 4, 7, 8}) code(k) = 1;
  for (int32_t k = 0; k < 3; ++k) code(9 + 6 * k) = code(10 + 6 * k) = 1;
  murv::Lsq_Conditions c;
  c.icyc = 60;
  c.npvar = 11;
  std::vector<float> yc(x.size());
  float chi2 = 0;
  std::ostringstream listing;
  // Up to three runs of at most 60 cycles, each going on from the parameters the previous one left
  // in tof_state, until convergence is reported.
  for (int run = 0; run < 3 && !c.reached; ++run)
    murv::marquardt_fit_v1(tof::sum_jorgensen_vondreele_peaks, x, y, w, yc, static_cast<int32_t>(x.size()), c,
                           s().tof_state, listing, chi2, std::nullopt);
  EXPECT_TRUE(c.reached);
  std::map<std::string, double> ref;
  std::ifstream r(KV_TEST_DATA + "/fitting/tof_three_peaks_reference.txt");
  for (std::string l; std::getline(r, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream f(l);
    std::string name;
    double v = 0;
    f >> name >> v;
    ref[name] = v;
  }
  // The values are copied when the array is built, so it has to stand after the fit. The
  // tolerances follow the size of each parameter, from 2e-5 for beta to 20 for an intensity.
  const struct {
    const char* name;
    float value;
    double tolerance;
  } checks[] = {{"alpha", pv(1), 2e-4},        {"beta", pv(2), 2e-5},          {"sig1", pv(4), 0.5},
                {"background_13000", pv(7), 0.05}, {"background_28000", pv(8), 0.05}, {"position_1", pv(9), 0.05},
                {"intensity_1", pv(10), 20},   {"position_2", pv(15), 0.05},   {"intensity_2", pv(16), 20},
                {"position_3", pv(21), 0.05},  {"intensity_3", pv(22), 20}};
  for (const auto& ch : checks) {
    // Looking up with at() makes a name missing from the reference file throw instead of comparing
    // with zero.
    EXPECT_NEAR(ch.value, ref.at(ch.name), ch.tolerance) << ch.name;
  }
  EXPECT_NEAR(chi2, ref.at("reduced_chi2"), 2e-3);
}

}  // namespace
