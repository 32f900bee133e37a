// The constant-wavelength peak model: parameter names, the calculated intensity with its
// analytic derivatives, the per-peak sub-profiles and the background line. All reals are
// single precision, with the constants of degrees and radians written out.
#include "classic_plot/processing/cw_diffraction_pv.h"

#include <cmath>
#include <string>

#include "murvlib/prof_finger.h"
#include "runtime/format.h"

namespace tvm {

namespace {

constexpr float deg_to_rad = 0.017453292f;
constexpr float rad_to_two_theta = 114.59156f;  // 360 / pi: radians of theta to degrees 2theta
constexpr float ka1_window = 80.0f;             // in half widths
constexpr float sub_profile_window = 25.0f;
constexpr float smallest_eta = 1.0e-6f;

// A prefix and its number in one column below 10, else two (asterisks from 100 on).
std::string numbered(const char* prefix, int32_t n) { return fio::line(n < 10 ? "(a,i1)" : "(a,i2)", prefix, n); }

// Number of peaks of a vector of np parameters with nbac background points.
int32_t peaks_of(int32_t np, int32_t nbac) { return (np - (nbac + 10) + 4) / 4; }

// The background interval of x: the first j (1-based) with bac_pos(j) <= x <= bac_pos(j+1)
// and the fraction t along it; outside all intervals (or with one point) the fallback line
// of the first and last points, which carries the first two values (j = 1).
void background_interval(const Cw_diffraction_pv& s, float x, int32_t& j, float& t) {
  const auto& b = s.bac_pos;
  j = 1;
  t = 0;
  if (s.n_ba < 2) return;
  for (int32_t k = 1; k < s.n_ba; ++k) {
    if (b[k - 1] <= x && x <= b[k]) {
      j = k;
      const float span = b[k] - b[k - 1];
      t = span != 0 ? (x - b[k - 1]) / span : 0.0f;
      return;
    }
  }
  const float span = b[s.n_ba - 1] - b[0];
  t = span != 0 ? (x - b[0]) / span : 0.0f;
}

// Background value with full vector q (q[k - 1] is parameter k); one point gives its value.
float background_value(const Cw_diffraction_pv& s, const float* q, float x, int32_t& j, float& t) {
  background_interval(s, x, j, t);
  if (s.n_ba < 2) return s.n_ba == 1 ? q[9] : 0.0f;
  return q[8 + j] + (q[9 + j] - q[8 + j]) * t;
}

// FWHM of one component at theta (radians) with its derivative factors; a negative
// Caglioti square takes the smallest width and is recorded for the listing.
float component_fwhm(Cw_diffraction_pv& s, const float* q, float theta, int32_t f, Cwl_width_factors& d) {
  const float u = q[3], v = q[4], w = q[5], z = q[6];
  const float tn = std::tan(theta), cs = std::cos(theta);
  const float square = w + (v + u * tn) * tn;
  float hg = cwl_smallest_width;
  if (square >= 0) hg = std::sqrt(square);
  else s.width_clamped = true;
  s.hg = hg;
  if (hg > 1.0e-4f) d = {0.5f * tn * tn / hg, 0.5f * tn / hg, 0.5f / hg, 0.0f};
  else d = {};
  d.z = z > 1.0e-6f ? 1.0f / cs : 0.0f;
  return z / cs + hg + q[f + 2];
}

void set_up_pass(Cw_diffraction_pv& s, std::span<const float> a) {
  murv::Lsq_State_Vector& vs = s.vs;
  s.p.fill(0.0f);
  std::size_t m = 0;
  for (int32_t l = 0; l < vs.np; ++l) s.p[l] = vs.code[l] != 0 && m < a.size() ? a[m++] : vs.pv[l];
  const float* q = s.p.data();
  const float r = q[0];
  s.ratio = 1.0f / (1.0f + r);
  s.cwl_first_peak_par = s.n_ba + 10;
  const bool two = s.jobtyp == 1 || s.jobtyp == 3;
  const int32_t npk = std::min(peaks_of(vs.np, s.n_ba), max_cwl_peaks);
  for (int32_t k = 0; k < npk; ++k) {
    const int32_t f = s.cwl_first_peak_par + 4 * k - 1;  // element of the position
    const float pos = q[f];
    s.peak_int1[k] = s.ratio * q[f + 1];
    const float theta = 0.5f * pos * deg_to_rad;
    s.eta1[k] = q[7] + q[8] * pos + q[f + 3];
    s.fwhm1[k] = component_fwhm(s, q, theta, f, s.dfwhm1[k]);
    const float sn2 = s.rla * std::sin(theta);
    if (two && sn2 <= 1.0f) {
      const float theta2 = std::asin(sn2);
      s.peak_pos2[k] = theta2 * rad_to_two_theta;
      s.eta2[k] = q[7] + q[8] * s.peak_pos2[k] + q[f + 3];
      s.peak_dpos2[k] = s.rla * std::cos(theta) / std::sqrt(1.0f - sn2 * sn2);
      s.peak_int2[k] = r * s.peak_int1[k];
      s.fwhm2[k] = component_fwhm(s, q, theta2, f, s.dfwhm2[k]);
    } else {
      // One wavelength, or a Ka2 line beyond 180 degrees: no second component.
      s.peak_pos2[k] = pos;
      s.peak_int2[k] = 0;
      s.peak_dpos2[k] = two ? 0.0f : 1.0f;
      s.fwhm2[k] = 0;
      s.eta2[k] = 0;
      s.dfwhm2[k] = {};
    }
  }
}

struct Component_value {
  float d_pos = 0, d_h = 0, d_eta = 0, d_sl = 0, d_dl = 0, value = 0;
};

Component_value evaluate(const Cw_diffraction_pv& s, float eta, float h, float x, float pos) {
  Component_value c;
  murv::prof_val(eta, h, s.p[1], s.p[2], x, pos, c.d_pos, c.d_h, c.d_eta, c.d_sl, c.d_dl, c.value, s.asymmetry_on);
  return c;
}

// Adds the derivatives of one evaluated component of intensity I at 2theta tt.
void add_component_derivatives(float* dp, const Component_value& c, float inten, float tt, const Cwl_width_factors& d) {
  dp[1] += inten * c.d_sl;
  dp[2] += inten * c.d_dl;
  const float dh = inten * c.d_h;
  dp[3] += d.u * dh;
  dp[4] += d.v * dh;
  dp[5] += d.w * dh;
  dp[6] += d.z * dh;
  dp[7] += inten * c.d_eta;
  dp[8] += inten * c.d_eta * tt;
}

}  // namespace

void set_nampar(int32_t nbac, int32_t npeaks) {
  auto& names = cw_diffraction_pv().vs.nampar;
  for (auto& n : names) n = "";
  static const char* const fixed[9] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                                       "W-Caglioti",    "Z-parameter", "Eta0-PV",     "X-PV"};
  for (int32_t k = 0; k < 9; ++k) names[k] = fixed[k];
  for (int32_t j = 1; j <= nbac && 8 + j < max_cwl_params; ++j) names[8 + j] = numbered("background_", j);
  static const char* const peak[4] = {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"};
  for (int32_t k = 1; k <= npeaks; ++k) {
    const int32_t f = nbac + 10 + 4 * (k - 1);
    for (int32_t m = 0; m < 4; ++m)
      if (f + m <= max_cwl_params) names[f + m - 1] = numbered(peak[m], k);
  }
}

void sum_pv_peaks(int32_t i, float x, float& ycalc, std::span<const float> a, std::optional<std::span<float>> der) {
  Cw_diffraction_pv& s = cw_diffraction_pv();
  if (i == 1) set_up_pass(s, a);
  const float* q = s.p.data();
  const int32_t np = s.vs.np;
  std::array<float, max_cwl_params> dp_store;
  float* dp = dp_store.data();
  std::fill(dp, dp + np, 0.0f);

  int32_t j = 1;
  float t = 0;
  const float bg = background_value(s, q, x, j, t);
  if (s.n_ba >= 2) {
    dp[8 + j] = 1.0f - t;
    dp[9 + j] = t;
  } else if (s.n_ba == 1) {
    dp[9] = 1.0f;
  }

  const bool two = s.jobtyp == 1 || s.jobtyp == 3;
  const float r = q[0];
  const int32_t npk = std::min(peaks_of(np, s.n_ba), max_cwl_peaks);
  float sum = 0;
  for (int32_t k = 0; k < npk; ++k) {
    const int32_t f = s.cwl_first_peak_par + 4 * k - 1;
    Component_value c1, c2;
    bool in1 = false, in2 = false;
    if (std::fabs(2.0f * (x - q[f]) / s.fwhm1[k]) < ka1_window) {
      c1 = evaluate(s, std::max(s.eta1[k], smallest_eta), s.fwhm1[k], x, q[f]);
      in1 = true;
      sum += s.peak_int1[k] * c1.value;
    }
    if (two && std::fabs(2.0f * (x - s.peak_pos2[k]) / s.fwhm2[k]) <= ka1_window) {
      c2 = evaluate(s, s.eta2[k], s.fwhm2[k], x, s.peak_pos2[k]);
      in2 = true;
      sum += s.peak_int2[k] * c2.value;
    }
    if (!der) continue;
    const float i1 = s.peak_int1[k], i2 = s.peak_int2[k];
    dp[f] += i1 * c1.d_pos + i2 * c2.d_pos * s.peak_dpos2[k];
    dp[f + 1] += s.ratio * (c1.value + r * c2.value);
    dp[f + 2] += i1 * c1.d_h + i2 * c2.d_h;
    dp[f + 3] += i1 * c1.d_eta + i2 * c2.d_eta;
    if (in1) add_component_derivatives(dp, c1, i1, q[f], s.dfwhm1[k]);
    if (in2) add_component_derivatives(dp, c2, i2, s.peak_pos2[k], s.dfwhm2[k]);
    if (two) dp[0] += q[f + 1] / ((1.0f + r) * (1.0f + r)) * (c2.value - c1.value);
  }
  ycalc = sum + bg;
  if (!der) return;
  std::size_t m = 0;
  for (int32_t l = 0; l < np; ++l)
    if (s.vs.code[l] != 0 && m < der->size()) (*der)[m++] = dp[l];
}

void cwl_sub_profile(int32_t n, std::span<const float> x, int32_t kmax, std::span<float> ysub) {
  Cw_diffraction_pv& s = cw_diffraction_pv();
  std::array<float, max_cwl_params> q{};
  for (int32_t l = 0; l < s.vs.np && l < max_cwl_params; ++l) q[l] = s.vs.pv[l];
  s.ratio = 1.0f / (1.0f + q[0]);
  const bool two = s.jobtyp == 1 || s.jobtyp == 3;
  const int32_t npk = std::min(peaks_of(s.vs.np, s.n_ba), max_cwl_peaks);
  for (int32_t k = 0; k < npk && k < kmax; ++k) {
    const int32_t f = s.n_ba + 10 + 4 * k - 1;
    for (int32_t i = 0; i < n; ++i) {
      int32_t j = 1;
      float t = 0;
      float y = background_value(s, q.data(), x[i], j, t);
      if (std::fabs(2.0f * (x[i] - q[f]) / s.fwhm1[k]) < sub_profile_window)
        y += s.peak_int1[k] * evaluate(s, std::max(s.eta1[k], smallest_eta), s.fwhm1[k], x[i], q[f]).value;
      if (two && std::fabs(2.0f * (x[i] - s.peak_pos2[k]) / s.fwhm2[k]) < sub_profile_window)
        y += s.peak_int2[k] * evaluate(s, s.eta2[k], s.fwhm2[k], x[i], s.peak_pos2[k]).value;
      ysub[static_cast<std::size_t>(k) * n + i] = y;
    }
  }
}

float backa_cwl(float x) {
  const Cw_diffraction_pv& s = cw_diffraction_pv();
  int32_t j = 1;
  float t = 0;
  return background_value(s, s.vs.pv.data(), x, j, t);
}

}  // namespace tvm
