// The two peak models of the peak fits: a linear background plus K-alpha1/K-alpha2 doublets
// of pseudo-Voigt peaks with Caglioti widths (constant wavelength), or plus back-to-back
// exponentials convolved with a pseudo-Voigt whose variance is quadratic in d^2 (time of
// flight), with their analytic derivatives. Both rebuild their per-peak quantities at the
// first point of an evaluation and reuse them for the others.
#include <algorithm>
#include <cmath>

#include "murvlib/prof_finger.h"
#include "murvlib/tof_profiles.h"
#include "plot/peak_fit/pelv_peak_fit.h"
#include "plot/state/pelv_peak_fit_state.h"

namespace pelv {

namespace {

// cur(k), 1-based: the fit's value of a refined parameter, the list's value otherwise.
void fill_current(std::span<const float> a) {
  // The span a holds the refined values only, in list order, so next moves on only at entries with
  // a nonzero code. With codes 0, 1, 0, 1 and a = {5, 7}, cur(2) is 5, cur(4) is 7, and cur(1) and
  // cur(3) come from pv. Entries beyond np stay zero.
  Peak_Fit_State& s = peak_fit;
  const murv::Lsq_State_Vector& vs = s.fit_parameters;
  s.cur.fill(0.0f);
  std::size_t next = 0;
  for (int32_t k = 0; k < vs.np; ++k)
    s.cur[std::size_t(k)] = vs.code[std::size_t(k)] != 0 && next < a.size() ? a[next++] : vs.pv[std::size_t(k)];
}

float& cur(int32_t k) { return peak_fit.cur[std::size_t(k - 1)]; }
float& dcur(int32_t k) { return peak_fit.dcur[std::size_t(k - 1)]; }

// Derivatives of the refined parameters, packed in list order.
void pack_derivatives(std::span<float> der) {
  // Must walk the list in the same order as fill_current, so that der[j] belongs to a[j].
  const murv::Lsq_State_Vector& vs = peak_fit.fit_parameters;
  std::size_t j = 0;
  for (int32_t k = 0; k < vs.np && j < der.size(); ++k)
    if (vs.code[std::size_t(k)] != 0) der[j++] = peak_fit.dcur[std::size_t(k)];
}

// The fraction u of x between the two background points, and the line through b1 and b2.
float background(float x, float b1, float b2, float& u) {
  // Outside the two points the line is extrapolated. With points at 10 and 20, x = 15 gives u =
  // 0.5, and b1 = 100, b2 = 200 give 150. The callers also use 1 - u and u as the derivatives with
  // respect to b1 and b2. The two points need different x.
  const float x1 = fit_state.bck_x[0], x2 = fit_state.bck_x[1];
  u = (x - x1) / (x2 - x1);
  return b1 + (b2 - b1) * u;
}

// Width derivative factors with respect to U, V, W and Z for tan theta t, the square root q
// and cos theta c.
std::array<float, 4> width_factors(float t, float q, float c, float z) {
  // The first three are the derivatives of sqrt(U t^2 + V t + W), left at zero when q is too small
  // to divide by. The order matches list entries 4 to 7.
  std::array<float, 4> f{};
  if (q > 0.0001f) f = {t * t / (2.0f * q), t / (2.0f * q), 1.0f / (2.0f * q), 0.0f};
  f[3] = z > 0.000001f ? 1.0f / c : 0.0f;
  return f;
}

void cw_setup(std::span<const float> a) {
  Peak_Fit_State& s = peak_fit;
  // The asymmetric profile integrates over quadrature tables made once.
  if (s.prof_asym_on && !murv::prof_finger_state.gl_tables_ready) murv::init_prof_val();
  fill_current(a);
  // The nine globals and the n_bck backgrounds come first, so with two backgrounds the peaks start
  // at entry 12, four entries each. This has to agree with cw_read and Set_CW_Fit_Names.
  s.first_peak_par = fit_state.n_bck + 10;
  // With np = 19 and two backgrounds this is (19 - 11) / 4 = 2 peaks. An incomplete last group is
  // dropped, and the clamp keeps j inside the per-peak arrays.
  s.n_model_peaks = std::clamp((s.fit_parameters.np - fit_state.n_bck - 9) / 4, 0, Max_Fit_Peaks);
  const float r = cur(1), u = cur(4), v = cur(5), w = cur(6), z = cur(7), eta0 = cur(8), xpv = cur(9);
  const float lr = fit_state.lambda_ratio;
  for (int32_t j = 0; j < s.n_model_peaks; ++j) {
    const int32_t h = s.first_peak_par + 4 * j;
    const float tt = cur(h), inten = cur(h + 1), dh = cur(h + 2), deta = cur(h + 3);
    const std::size_t p = std::size_t(j);
    // The listed intensity is the sum of both components: 300 with ratio 0.5 splits into 200 here
    // and 100 in i2.
    s.i1[p] = inten / (1.0f + r);
    const float theta = tt * 0.5f / 57.29578f;
    const float t = std::tan(theta), c = std::cos(theta);
    // A negative radicand makes q and h1 NaN; the window test in CW_Peaks_Model is then false and
    // the K-alpha1 component is left out.
    const float q = std::sqrt((u * t + v) * t + w);
    s.h1[p] = q + z / c + dh;
    s.eta1[p] = eta0 + xpv * tt + deta;
    s.dh1[p] = width_factors(t, q, c, z);
    // Bragg's law at equal d: sin(theta2) = (lambda2 / lambda1) sin(theta1). The factor 114.59156
    // below turns theta in radians into two-theta in degrees.
    const float sn = lr * std::sin(theta);
    const float theta2 = std::asin(sn);
    s.tt2[p] = 114.59156f * theta2;
    // The derivative of the K-alpha2 position with respect to the K-alpha1 position, needed
    // because only the latter is a parameter.
    s.dtt2[p] = lr * c / std::sqrt(1.0f - sn * sn);
    s.i2[p] = inten * r / (1.0f + r);
    const float t2 = std::tan(theta2), c2 = std::cos(theta2);
    const float q2 = std::sqrt((u * t2 + v) * t2 + w);
    s.h2[p] = dh + z / c2 + q2;
    s.eta2[p] = eta0 + xpv * s.tt2[p] + deta;
    s.dh2[p] = width_factors(t2, q2, c2, z);
  }
}

// One pseudo-Voigt component: its value and derivatives from prof_val.
struct Component {
  bool on = false;
  float p = 0, d_x0 = 0, d_h = 0, d_eta = 0, d_sl = 0, d_dl = 0;
};

Component component(float eta, float h, float x, float x0) {
  Component c;
  c.on = true;
  murv::prof_val(eta, h, cur(2), cur(3), x, x0, c.d_x0, c.d_h, c.d_eta, c.d_sl, c.d_dl, c.p, peak_fit.prof_asym_on);
  return c;
}

// The derivatives of one peak's two components (intensities i1, i2).
void cw_peak_derivatives(int32_t j, const Component& k1, const Component& k2) {
  // Expects dcur cleared for the current point. Entries shared by the peaks are added up, while
  // the peak's own intensity, width and mixing entries are simply assigned.
  const Peak_Fit_State& s = peak_fit;
  const std::size_t p = std::size_t(j);
  const int32_t h = s.first_peak_par + 4 * j;
  const float r = cur(1), inten = cur(h + 1);
  const float i1 = s.i1[p], i2 = s.i2[p];
  const float p1 = k1.on ? k1.p : 0.0f, p2 = k2.on ? k2.p : 0.0f;
  float d_h1 = 0, d_h2 = 0, d_e1 = 0, d_e2 = 0;
  if (k1.on) {
    dcur(h) += i1 * k1.d_x0;
    d_h1 = i1 * k1.d_h, d_e1 = i1 * k1.d_eta;
    dcur(2) += i1 * k1.d_sl;
    dcur(3) += i1 * k1.d_dl;
  }
  if (k2.on) {
    dcur(h) += i2 * k2.d_x0 * s.dtt2[p];
    d_h2 = i2 * k2.d_h, d_e2 = i2 * k2.d_eta;
    dcur(2) += i2 * k2.d_sl;
    dcur(3) += i2 * k2.d_dl;
  }
  dcur(h + 1) = (p1 + r * p2) / (1.0f + r);
  dcur(h + 2) = d_h1 + d_h2;
  dcur(h + 3) = d_e1 + d_e2;
  // The U, V, W and Z derivatives chain each component's width derivative with the factors
  // cw_setup stored for its own angle.
  for (int32_t f = 0; f < 4; ++f) dcur(4 + f) += d_h1 * s.dh1[p][std::size_t(f)] + d_h2 * s.dh2[p][std::size_t(f)];
  dcur(8) += d_e1 + d_e2;
  dcur(9) += d_e1 * cur(h) + d_e2 * s.tt2[p];
  // The derivative of inten (p1 + r p2) / (1 + r) with respect to r.
  dcur(1) += inten * (p2 - p1) / ((1.0f + r) * (1.0f + r));
}

void tof_setup(std::span<const float> a, bool with_derivatives) {
  Peak_Fit_State& s = peak_fit;
  const murv::Lsq_State_Vector& vs = s.fit_parameters;
  // A single peak with a nonzero or refined eta turns the Lorentzian part on for all peaks, since
  // the switch is one shared flag. The global eta is tested on the list's starting value, the
  // peaks' on the current one.
  bool lorentz = std::fabs(vs.pv[5]) > 0.00001f || vs.code[5] == 1;
  fill_current(a);
  s.first_peak_par = fit_state.n_bck + 7;
  s.n_model_peaks = std::clamp((vs.np - fit_state.n_bck - 6) / 6, 0, Max_Fit_Peaks);
  const float sig2 = cur(3), sig1 = cur(4), sig0 = cur(5);
  for (int32_t j = 0; j < s.n_model_peaks; ++j) {
    const int32_t h = s.first_peak_par + 6 * j;
    const std::size_t p = std::size_t(j);
    s.inten_j[p] = cur(h + 1);
    if (std::fabs(cur(h + 5)) > 0.00001f || vs.code[std::size_t(h + 4)] == 1) lorentz = true;
    const float d = cur(h) / fit_state.tof_dtt1;
    const float d2 = d * d;
    // With d = 2 and coefficients 1, 3, 5 this is (1 * 4 + 3) * 4 + 5 = 33.
    s.var_j[p] = (sig2 * d2 + sig1) * d2 + sig0;
    // The factors are filled only if the first point asks for derivatives, so the later points of
    // an evaluation must ask for the same as point 1.
    if (with_derivatives && s.var_j[p] > 0.0001f) s.f4[p] = d2 * d2, s.f2[p] = d2, s.f0[p] = 1.0f;
    else s.f4[p] = s.f2[p] = s.f0[p] = 0.0f;
  }
  murv::tof_profiles_state.tof_lorentzian_on = lorentz;
}

}  // namespace

void CW_Peaks_Model(int32_t iv, float xv, float& yc, std::span<const float> a, std::optional<std::span<float>> der) {
  Peak_Fit_State& s = peak_fit;
  // At other points a is not read: new values take effect only through a call with iv = 1, which
  // has to come first.
  if (iv == 1) cw_setup(a);
  std::fill_n(s.dcur.begin(), std::clamp(s.fit_parameters.np, 0, murv::max_free_par), 0.0f);
  float u = 0.0f;
  const float bck = background(xv, cur(10), cur(11), u);
  float sum = 0.0f;
  for (int32_t j = 0; j < s.n_model_peaks; ++j) {
    const std::size_t p = std::size_t(j);
    const float tt = cur(s.first_peak_par + 4 * j);
    Component k1, k2;
    // The K-alpha1 window is open at 80 half-widths, the K-alpha2 window closed.
    if (std::fabs(xv - tt) * 2.0f / s.h1[p] < 80.0f) k1 = component(std::max(s.eta1[p], 0.000001f), s.h1[p], xv, tt);
    // The reach is 40 times the width on each side: a width of 0.1 takes in points up to 4 degrees
    // away.
    if (std::fabs(xv - s.tt2[p]) * 2.0f / s.h2[p] <= 80.0f) k2 = component(s.eta2[p], s.h2[p], xv, s.tt2[p]);
    if (k1.on) sum += s.i1[p] * k1.p;
    if (k2.on) sum += s.i2[p] * k2.p;
    if (der) cw_peak_derivatives(j, k1, k2);
  }
  yc = bck + sum;
  if (!der) return;
  dcur(10) = 1.0f - u;
  dcur(11) = u;
  pack_derivatives(*der);
}

void TOF_Peaks_Model(int32_t iv, float xv, float& yc, std::span<const float> a, std::optional<std::span<float>> der) {
  Peak_Fit_State& s = peak_fit;
  if (iv == 1) tof_setup(a, der.has_value());
  std::fill_n(s.dcur.begin(), std::clamp(s.fit_parameters.np, 0, murv::max_free_par), 0.0f);
  float u = 0.0f;
  const float bck = background(xv, cur(7), cur(8), u);
  float sum = 0.0f;
  for (int32_t j = 0; j < s.n_model_peaks; ++j) {
    const std::size_t p = std::size_t(j);
    const int32_t h = s.first_peak_par + 6 * j;
    const float dt = xv - cur(h);
    const float al = cur(1) + cur(h + 3), be = cur(2) + cur(h + 4);
    // 2.35482 turns a standard deviation into a full width at half maximum. The absolute value
    // keeps the root real when a peak's shift makes the variance negative.
    const float g = 2.35482f * std::sqrt(std::fabs(s.var_j[p] + cur(h + 2)));
    const float e = cur(6) + cur(h + 5);
    // Fifteen decay lengths (2 ln 2 / rate) plus fifteen Gaussian widths on the point's side.
    const float limit = dt <= 0.0f ? 15.0f * (1.3862944f / al + g) : 15.0f * (1.3862944f / be + g);
    // The rising side uses alpha, the falling side beta. With al = 0.1 and g = 10 the limit before
    // the peak is 15 * (13.86 + 10), about 358. Points beyond it add neither value nor
    // derivatives.
    if (std::fabs(dt) > limit) continue;
    float value = 0.0f;
    murv::Deriv_TOF d;
    murv::tof_jorgensen_vondreele(dt, al, be, g, e, value, der ? &d : nullptr);
    const float inten = s.inten_j[p];
    sum += inten * value;
    if (!der) continue;
    dcur(1) += inten * d.alfa;
    dcur(2) += inten * d.beta;
    dcur(6) += inten * d.eta;
    // d.sigma is used as the derivative with respect to the variance, so the three coefficients
    // need only the factors d^4, d^2 and 1.
    dcur(3) += inten * d.sigma * s.f4[p];
    dcur(4) += inten * d.sigma * s.f2[p];
    dcur(5) += inten * d.sigma * s.f0[p];
    // Subtracted because dt = xv - position falls as the position grows.
    dcur(h) -= inten * d.dt;
    dcur(h + 1) += value;
    dcur(h + 2) += inten * d.sigma;
    dcur(h + 3) += inten * d.alfa;
    dcur(h + 4) += inten * d.beta;
    dcur(h + 5) += inten * d.eta;
  }
  yc = bck + sum;
  if (!der) return;
  dcur(7) = 1.0f - u;
  dcur(8) = u;
  pack_derivatives(*der);
}

void Set_CW_Fit_Names(int32_t n_bck, int32_t n) {
  auto& names = peak_fit.fit_parameters.nampar;
  // Clearing first removes names left by a longer list or by the other model.
  for (auto& nm : names) nm = "";
  const char* const globals[] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                                 "W-Caglioti",    "Z-parameter", "Eta0-PV",     "X-PV"};
  for (int32_t k = 0; k < 9; ++k) names[std::size_t(k)] = globals[k];
  for (int32_t i = 1; i <= n_bck; ++i) names[std::size_t(8 + i)] = "background_" + std::to_string(i);
  const char* const peak[] = {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"};
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t c = 0; c < 4; ++c) {
      // With two backgrounds, the intensity of peak 2 is entry 12 + 4 + 1 = 17. Names past the
      // list's capacity are skipped, as list_peaks skips their values.
      const int32_t k = n_bck + 10 + 4 * (j - 1) + c;
      if (k <= murv::max_free_par) names[std::size_t(k - 1)] = std::string(peak[c]) + std::to_string(j);
    }
}

void Set_TOF_Fit_Names(int32_t n_bck, int32_t n) {
  auto& names = peak_fit.fit_parameters.nampar;
  for (auto& nm : names) nm = "";
  const char* const globals[] = {"Global-alpha", "Global-beta", "Global-Sig-2",
                                 "Global-Sig-1", "Global-Sig-0", "Global-eta"};
  for (int32_t k = 0; k < 6; ++k) names[std::size_t(k)] = globals[k];
  for (int32_t i = 1; i <= n_bck; ++i) names[std::size_t(5 + i)] = "background_" + std::to_string(i);
  const char* const peak[] = {"TOF___Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"};
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t c = 0; c < 6; ++c) {
      // Six globals instead of nine put the first peak at entry 9 for two backgrounds; Shf_Alpha_2
      // is then 9 + 6 + 3 = 18. The order of the six names must match the offsets TOF_Peaks_Model
      // adds to h.
      const int32_t k = n_bck + 7 + 6 * (j - 1) + c;
      if (k <= murv::max_free_par) names[std::size_t(k - 1)] = std::string(peak[c]) + std::to_string(j);
    }
}

}  // namespace pelv
