// The time-of-flight peak model: parameter names, the calculated intensity with its
// analytic derivatives (with and without the Lorentzian part), the per-peak sub-profiles and
// the background line. All reals are single precision.
#include "classic_plot/fitting/tof_diffraction.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "murvlib/tof_profiles.h"
#include "runtime/format.h"

namespace tvm::tof_diffraction {

// One instance, built at the first call; reset() assigns into it, so references taken earlier stay
// valid.
Tof_diffraction& state() {
  static Tof_diffraction s;
  return s;
}

namespace {

constexpr float fwhm_of_sigma = 2.35482f;
constexpr float ln4 = 1.3862944f;
constexpr float window_widths = 15.0f;
constexpr float eta_on = 1.0e-5f;
constexpr float smallest_variance = 1.0e-4f;

// A one-digit number has its own format because i2 would put a blank before it: background_7,
// background_12.
std::string numbered(const char* prefix, int32_t n) { return fio::line(n < 10 ? "(a,i1)" : "(a,i2)", prefix, n); }

// The peak count follows from the vector's length. With np 20, nbac 2 and 6 a peak, (20 - 9 + 6) /
// 6 = 17 / 6 gives 2; without peak parameters, np 8 gives 5 / 6 = 0. The clamp keeps the per-peak
// arrays within bounds.
int32_t peaks_of(int32_t np, int32_t nbac, int32_t per_peak) {
  return std::clamp((np - (nbac + 7) + per_peak) / per_peak, 0, max_tof_peaks);
}

// The background interval of x (the first j with pos(j) <= x <= pos(j + 1)) and the fraction
// along it; outside all intervals the line of the first and last points with the first two
// values (j = 1).
void background_interval(const Tof_diffraction& s, float x, int32_t& j, float& t) {
  const auto& b = s.tof_bkg_pos;
  const int32_t n = std::min(s.Nbac, tof_background_slots);
  j = 1, t = 0;
  if (n < 2) return;
  for (int32_t k = 1; k < n; ++k) {
    // Positions must rise for this to match. An x on a shared point takes the lower interval with
    // t = 1, the same value as the upper one with t = 0.
    if (b[k - 1] <= x && x <= b[k]) {
      j = k;
      const float span = b[k] - b[k - 1];
      t = span != 0 ? (x - b[k - 1]) / span : 0.0f;
      return;
    }
  }
  const float span = b[n - 1] - b[0];
  t = span != 0 ? (x - b[0]) / span : 0.0f;
}

// Background j, counted from 1, sits at q[5 + j]. Between points at 1000 and 2000 with values 10
// and 20, x = 1500 gives t = 0.5 and 15. A single point makes a constant background, none gives 0.
float background_value(const Tof_diffraction& s, const float* q, float x, int32_t& j, float& t) {
  background_interval(s, x, j, t);
  if (s.Nbac < 2) return s.Nbac == 1 ? q[6] : 0.0f;
  return q[5 + j] + (q[6 + j] - q[5 + j]) * t;
}

void add_background_derivatives(const Tof_diffraction& s, float* dp, int32_t j, float t) {
  if (s.Nbac >= 2) {
    dp[5 + j] = 1.0f - t;
    dp[6 + j] = t;
  } else if (s.Nbac == 1) {
    dp[6] = 1.0f;
  }
}

// The full vector from the refined values and the per-peak intensities and variances.
void set_up_pass(Tof_diffraction& s, std::span<const float> a, int32_t per_peak) {
  murv::Lsq_State_Vector& vs = s.tof_state;
  s.p.fill(0.0f);
  std::size_t m = 0;
  // Refined values come from a in rising index order wherever the code is not 0, the others from
  // the stored vector; compress must walk the codes in the same order.
  for (int32_t l = 0; l < vs.np && l < max_tof_params; ++l)
    s.p[l] = vs.code[l] != 0 && m < a.size() ? a[m++] : vs.pv[l];
  s.tof_first_peak_par = s.Nbac + 7;
  const float* q = s.p.data();
  const float dtt1 = tof_fit_params().tof_dtt1;
  const float inverse = dtt1 != 0 ? 1.0f / dtt1 : 0.0f;
  const int32_t npk = peaks_of(vs.np, s.Nbac, per_peak);
  for (int32_t k = 0; k < npk; ++k) {
    const int32_t f = s.tof_first_peak_par + per_peak * k - 1;  // element of the position
    s.tof_peak_int[k] = q[f + 1];
    // With position 10000 and dtt1 5000, d is 2 and the factors are 16, 4 and 1. A zero dtt1 makes
    // d zero and leaves Global-Sig-0 alone.
    const float d = q[f] * inverse, d2 = d * d;
    s.tof_peak_var[k] = q[4] + (q[2] * d2 + q[3]) * d2;
    // Zero factors keep this peak from adding to the derivatives of the three shared variance
    // parameters; its own variance shift still gets one.
    s.tof_var_factors[k] =
        s.tof_peak_var[k] > smallest_variance ? std::array<float, 3>{d2 * d2, d2, 1.0f} : std::array<float, 3>{};
  }
}

// index counts from 1. A code of 1 is enough by itself, so an eta that starts at zero can still be
// refined.
bool lorentzian_wanted(const Tof_diffraction& s, int32_t index) {
  return std::fabs(s.p[static_cast<std::size_t>(index - 1)]) > eta_on ||
         s.tof_state.code[static_cast<std::size_t>(index - 1)] == 1;
}

void compress(const Tof_diffraction& s, const float* dp, std::span<float> der) {
  std::size_t m = 0;
  for (int32_t l = 0; l < s.tof_state.np; ++l)
    if (s.tof_state.code[l] != 0 && m < der.size()) der[m++] = dp[l];
}

// The derivatives of one peak's term inten * value of a Jorgensen sum, peak parameters from
// f: the shared and the peak's own alpha and beta, its position and intensity, and its
// variance, also through the three shared variance parameters by the peak's factors v.
void add_peak_derivatives(float* dp, int32_t f, float inten, float value, const murv::Deriv_TOF& d,
                          const std::array<float, 3>& v) {
  // Alpha is the shared value plus the peak's own shift, so both get the same derivative; the
  // shared one accumulates over the peaks. Beta works likewise.
  dp[0] += inten * d.alfa;
  dp[f + 3] += inten * d.alfa;
  dp[1] += inten * d.beta;
  dp[f + 4] += inten * d.beta;
  // dt is x minus the position, hence the minus sign.
  dp[f] += -inten * d.dt;
  dp[f + 1] += value;
  const float dvar = inten * d.sigma;
  dp[f + 2] += dvar;
  dp[2] += dvar * v[0];
  dp[3] += dvar * v[1];
  dp[4] += dvar * v[2];
}

}  // namespace

float gaussian_fwhm(float variance) { return fwhm_of_sigma * std::sqrt(std::fabs(variance)); }

// With w 0.1 and hg 10 the window reaches 15 * (13.86 + 10), about 358, on that side; a slower
// decay widens it.
bool in_window(float dt, float alpha, float beta, float hg) {
  const float w = dt <= 0 ? alpha : beta;
  return std::fabs(dt) <= window_widths * (ln4 / w + hg);
}

// All names are blanked first so that a smaller job keeps none of the previous ones. With 2
// background points, peak 2 starts at parameter 2 + 7 + 6 = 15.
void set_nampar(int32_t nbac, int32_t npeaks) {
  auto& names = state().tof_state.nampar;
  for (auto& n : names) n = "";
  static const char* const fixed[6] = {"Global-alpha", "Global-beta", "Global-Sig-2",
                                       "Global-Sig-1", "Global-Sig-0", "Global-eta"};
  for (int32_t k = 0; k < 6; ++k) names[static_cast<std::size_t>(k)] = fixed[k];
  for (int32_t j = 1; j <= nbac && 6 + j <= max_tof_params; ++j)
    names[static_cast<std::size_t>(5 + j)] = numbered("background_", j);
  static const char* const peak[5] = {"Bragg_Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_"};
  for (int32_t k = 1; k <= npeaks; ++k) {
    const int32_t f = nbac + 7 + 6 * (k - 1);
    for (int32_t m = 0; m < 5; ++m)
      if (f + m <= max_tof_params) names[static_cast<std::size_t>(f + m - 1)] = numbered(peak[m], k);
  }
}

// A pass must begin with i = 1: that call alone fills the full vector, intensities and variances
// that the later points reuse, so a change in a has no effect until the next one.
void sum_jorgensen_vondreele_peaks(int32_t i, float x, float& ycalc, std::span<const float> a,
                                   std::optional<std::span<float>> der) {
  Tof_diffraction& s = state();
  bool& lorentz = murv::tof_profiles_state.tof_lorentzian_on;
  const int32_t np = std::min(s.tof_state.np, max_tof_params);
  const int32_t npk = peaks_of(np, s.Nbac, 6);
  if (i == 1) {
    set_up_pass(s, a, 6);
    // Decided once a pass and kept in murv's shared state; a single peak with a wanted eta turns
    // it on for all.
    lorentz = std::fabs(s.tof_state.pv[5]) > eta_on || s.tof_state.code[5] == 1;
    for (int32_t k = 0; k < npk; ++k) lorentz = lorentz || lorentzian_wanted(s, s.Nbac + 7 + 6 * k + 5);
  }
  const float* q = s.p.data();
  std::array<float, max_tof_params> dp_store;
  float* dp = dp_store.data();
  std::fill(dp, dp + np, 0.0f);
  int32_t j = 1;
  float t = 0;
  const float bg = background_value(s, q, x, j, t);
  add_background_derivatives(s, dp, j, t);

  float sum = 0;
  for (int32_t k = 0; k < npk; ++k) {
    const int32_t f = s.tof_first_peak_par + 6 * k - 1;
    const float dt = x - q[f];
    const float hg = gaussian_fwhm(q[f + 2] + s.tof_peak_var[k]);
    const float alpha = q[0] + q[f + 3], beta = q[1] + q[f + 4];
    // A peak too far from x adds neither intensity nor derivatives.
    if (!in_window(dt, alpha, beta, hg)) continue;
    const float eta = q[5] + q[f + 5];
    float value = 0;
    murv::Deriv_TOF d;
    murv::tof_jorgensen_vondreele(dt, alpha, beta, hg, eta, value, der ? &d : nullptr);
    const float inten = s.tof_peak_int[k];
    sum += inten * value;
    if (!der) continue;
    add_peak_derivatives(dp, f, inten, value, d, s.tof_var_factors[k]);
    dp[5] += inten * d.eta;
    dp[f + 5] += inten * d.eta;
  }
  ycalc = sum + bg;
  if (der) compress(s, dp, *der);
}

// Follows the same pass rule with five parameters a peak and no eta. No window is tested, so each
// peak is evaluated at each point, and the total variance is passed on directly instead of as a
// width.
void sum_jorgensen_peaks(int32_t i, float x, float& ycalc, std::span<const float> a,
                         std::optional<std::span<float>> der) {
  Tof_diffraction& s = state();
  const int32_t np = std::min(s.tof_state.np, max_tof_params);
  const int32_t npk = peaks_of(np, s.Nbac, 5);
  if (i == 1) set_up_pass(s, a, 5);
  const float* q = s.p.data();
  std::array<float, max_tof_params> dp_store;
  float* dp = dp_store.data();
  std::fill(dp, dp + np, 0.0f);
  int32_t j = 1;
  float t = 0;
  const float bg = background_value(s, q, x, j, t);
  add_background_derivatives(s, dp, j, t);
  float sum = 0;
  for (int32_t k = 0; k < npk; ++k) {
    const int32_t f = s.tof_first_peak_par + 5 * k - 1;
    const float dt = x - q[f];
    const float alpha = q[0] + q[f + 3], beta = q[1] + q[f + 4];
    float value = 0;
    murv::Deriv_TOF d;
    murv::tof_jorgensen(dt, alpha, beta, q[f + 2] + s.tof_peak_var[k], value, der ? &d : nullptr);
    const float inten = s.tof_peak_int[k];
    sum += inten * value;
    if (!der) continue;
    add_peak_derivatives(dp, f, inten, value, d, s.tof_var_factors[k]);
  }
  ycalc = sum + bg;
  if (der) compress(s, dp, *der);
}

// Positions, shapes and background come from the stored vector, but intensities and instrumental
// variances from the last pass, so a pass with the same values must have been set up before.
void tof_sub_profile_jorgensen_vondreele(int32_t n, std::span<const float> x, int32_t kmax, std::span<float> ysub) {
  const Tof_diffraction& s = state();
  std::array<float, max_tof_params> q{};
  const int32_t np = std::min(s.tof_state.np, max_tof_params);
  std::copy(s.tof_state.pv.begin(), s.tof_state.pv.begin() + np, q.begin());
  const int32_t npk = peaks_of(np, s.Nbac, 6);
  // The reduced n is also the stride in ysub: with 100 points, peak 3 starts at element 200.
  n = std::min(n, static_cast<int32_t>(x.size()));
  for (int32_t k = 1; k <= npk && k <= kmax; ++k) {
    const int32_t f = s.Nbac + 7 + 6 * (k - 1) - 1;
    const float hg = gaussian_fwhm(q[f + 2] + s.tof_peak_var[k - 1]);
    const float alpha = q[0] + q[f + 3], beta = q[1] + q[f + 4], eta = q[5] + q[f + 5];
    for (int32_t i = 1; i <= n; ++i) {
      const std::size_t at = static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(n) + (i - 1);
      if (at >= ysub.size()) return;
      int32_t j = 1;
      float t = 0;
      float y = background_value(s, q.data(), x[i - 1], j, t);
      const float dt = x[i - 1] - q[f];
      if (in_window(dt, alpha, beta, hg)) {
        float value = 0;
        murv::tof_jorgensen_vondreele(dt, alpha, beta, hg, eta, value);
        y += s.tof_peak_int[k - 1] * value;
      }
      ysub[at] = y;
    }
  }
}

// Reads the stored vector directly, so it needs no pass set-up; refined values count here only
// once they are in pv.
float backa_tof(float x) {
  const Tof_diffraction& s = state();
  int32_t j = 1;
  float t = 0;
  return background_value(s, s.tof_state.pv.data(), x, j, t);
}

}  // namespace tvm::tof_diffraction
