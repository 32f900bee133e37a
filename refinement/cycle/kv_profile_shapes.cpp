// Peak shapes of the refinement: the Thompson-Cox-Hastings width functions of the
// pseudo-Voigt, the normalised profile functions Npr 0-13 with the shape factor from which
// the profile paths form the position and width derivatives, the Pearson VII constants with
// their gamma-ratio table, and the Hermite functions of the peak-asymmetry correction.
#include <algorithm>
#include <cmath>
#include <string>

#include "murvlib/prof_finger.h"
#include "murvlib/tof_profiles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/format.h"

namespace kv {

namespace {

// The two prefactors give each component unit area at unit FWHM, so a value built from them needs
// only a division by H to be normalised.
constexpr float c_gauss = 0.93943727f;   // 2 sqrt(ln 2 / pi)
constexpr float c_lor = 0.63661975f;     // 2 / pi
constexpr float c_4ln2 = 2.7725887f;     // 4 ln 2
constexpr float c_ln2 = 0.69314718f;

// The throw keeps the noreturn promise in the language's eyes, so callers need no code path after
// a failed check.
[[noreturn]] void stop_box(const std::string& text) {
  Stop_Warning_Box(text, 1);
  throw fio::ProgramStop("", 1);  // not reached: the box stops the run
}

// Digamma in double precision: recurrence up to x >= 6, then the asymptotic series.
double digamma(double x) {
  double r = 0.0;
  // Uses psi(x) = psi(x + 1) - 1/x, so x must be positive. The smallest argument from the table is
  // 0.1, which takes six steps to reach 6.1.
  while (x < 6.0) {
    r -= 1.0 / x;
    x += 1.0;
  }
  const double f = 1.0 / (x * x);
  return r + std::log(x) - 0.5 / x -
         f * (1.0 / 12.0 - f * (1.0 / 120.0 - f * (1.0 / 252.0 - f * (1.0 / 240.0 - f / 132.0))));
}

// R(m) = Gamma(m)/Gamma(m - 1/2) and R'(m) at m = 0.60, 0.62, ..., 1.62.
struct GammaRatioTable {
  std::array<float, 52> R{}, Rp{};
  GammaRatioTable() {
    for (int32_t j = 0; j < 52; ++j) {
      const double m = 0.6 + 0.02 * j;
      const double r = std::exp(std::lgamma(m) - std::lgamma(m - 0.5));
      R[std::size_t(j)] = float(r);
      // R' follows from the logarithmic derivative: R'/R = psi(m) - psi(m - 1/2).
      Rp[std::size_t(j)] = float(r * (digamma(m) - digamma(m - 0.5)));
    }
  }
};
// The table is built once, on the first call, and shared read-only afterwards.
const GammaRatioTable& gamma_ratio() {
  static const GammaRatioTable t;
  return t;
}

// The numerical profile (Npr 8) at u = Delta/H for a peak at x_peak: the value, and the
// shape factor in dfac.
float numerical_profile(float u, float x_peak, float& dfac) {
  const NumericalProfile& np = runc().Shp_Profile;
  dfac = 0.0f;
  // A slope needs two abscissae and a value needs one shape; with less, both the profile and the
  // factor are zero.
  if (np.NP < 2 || np.NT < 1) return 0.0f;
  int32_t j = 1;
  float s = 0.0f;
  if (np.NT >= 2) {
    const auto angle = [&](int32_t k) { return np.Shape_Head(k); };
    if (x_peak >= angle(np.NT)) {
      j = np.NT;  // beyond the last shape angle: the last shape alone
    } else if (x_peak > angle(1)) {
      // Bisection needs the shape angles in ascending order. With angles 20, 40, 60 and a peak at
      // 30 it ends at j = 1, s = 0.5, the mean of the first two shapes.
      int32_t lo = 1, hi = np.NT;
      while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (x_peak >= angle(mid)) lo = mid;
        else hi = mid;
      }
      j = lo;
      s = (x_peak - angle(j)) / (angle(j + 1) - angle(j));
    } else {
      // s is zero or negative here: with first angles 20 and 40, a peak at 10 gives s = -0.5,
      // hence 1.5 times the first shape minus 0.5 times the second.
      s = (x_peak - angle(1)) / (angle(2) - angle(1));  // linear extrapolation below the first
    }
  }
  // The upper end is excluded, which keeps lo + 1 within the table after the search below.
  if (u < np.X(1) || u >= np.X(np.NP)) return 0.0f;
  int32_t lo = 1, hi = np.NP;
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) / 2;
    if (u >= np.X(mid)) lo = mid;
    else hi = mid;
  }
  // At the last shape, or with a single one, there is no neighbour j + 1 to read.
  const bool two = j < np.NT;
  const auto val = [&](int32_t i) {
    const float a = np.Values(1, j, i);
    return two ? (1.0f - s) * a + s * np.Values(1, j + 1, i) : a;
  };
  const float v0 = val(lo), v1 = val(lo + 1);
  const float slope = (v1 - v0) / (np.X(lo + 1) - np.X(lo));
  const float v = v0 + slope * (u - np.X(lo));
  // The factor is -(dv/dt)/v with t = u * u, so the slope by u is divided by 2u. Near the centre
  // or where v is tiny the quotient is ill-defined and the factor stays zero.
  if (std::fabs(u) > 1.0e-5f && v > 1.0e-5f) dfac = -slope / (2.0f * u * v);
  return v;
}

}  // namespace

// ---- pseudo-Voigt width functions ------------------------------------------------------------

void Pv_Fwhm_Eta(float hg, float hl, float& h, float& eta) {
  const float g2 = hg * hg, l2 = hl * hl;
  const float P = hg * (g2 * g2 + 2.42843f * g2 * l2 + 0.07842f * l2 * l2) +
                  hl * (2.69269f * g2 * g2 + 4.47163f * g2 * l2 + l2 * l2);
  h = std::pow(P, 0.2f);
  const float q = hl / h;
  eta = std::max(((0.11116f * q - 0.47719f) * q + 1.36603f) * q, 1.0e-6f);
}

namespace {
void width_derivs(float hg, float hl, float h, float& dh_dhg, float& dh_dhl) {
  const float h2 = h * h;
  // From h^5 = P, dh = dP / (5 h^4); the brackets below are the partial derivatives of P, for
  // example 10.77076 = 4 * 2.69269. A change to the coefficients of P must be repeated here.
  const float f = 0.2f / (h2 * h2);
  const float g2 = hg * hg, l2 = hl * hl;
  dh_dhg = f * (5.0f * g2 * g2 + 10.77076f * g2 * hg * hl + 7.28529f * g2 * l2 + 8.94326f * hg * l2 * hl +
                0.07842f * l2 * l2);
  dh_dhl = f * (2.69269f * g2 * g2 + 4.85686f * g2 * hg * hl + 13.41489f * g2 * l2 + 0.31368f * hg * l2 * hl +
                5.0f * l2 * l2);
}
// Derivative of the cubic for eta by q = hl/h; the floor on eta is not considered.
float eta_q_deriv(float q) { return 1.36603f - 0.95438f * q + 0.33348f * q * q; }
}  // namespace

void Pv_Fwhm_Eta_Deriv(float hg, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dhg,
                       float& deta_dhl) {
  width_derivs(hg, hl, h, dh_dhg, dh_dhl);
  const float q = hl / h;
  const float e = eta_q_deriv(q);
  // eta depends on the widths through q alone: dq/dhg = -q (dh/dhg) / h, while dq/dhl has the
  // extra 1/h from hl itself.
  deta_dhg = -e * q * dh_dhg / h;
  deta_dhl = e * (1.0f - q * dh_dhl) / h;
}

// h and q are outputs in mode 0 but inputs in modes 1 and 2, so mode 0 has to run first for the
// same widths. Null pointers skip their results, and an unknown mode changes nothing.
void Pv_Width_Mode(int32_t mode, float hg, float hl, float& h, float& q, float* eta, float* dh_dhg, float* dh_dhl,
                   float* deta_dq) {
  switch (mode) {
    case 0: {
      const float g2 = hg * hg, l2 = hl * hl;
      const float P = hg * (g2 * g2 + 2.42843f * g2 * l2 + 0.07842f * l2 * l2) +
                      hl * (2.69269f * g2 * g2 + 4.47163f * g2 * l2 + l2 * l2);
      // The magnitude keeps the fractional power real when a negative width makes P negative.
      h = std::pow(std::fabs(P), 0.2f);
      q = hl / h;
      if (eta) *eta = std::max(((0.11116f * q - 0.47719f) * q + 1.36603f) * q, 1.0e-6f);
      break;
    }
    case 1:
      if (dh_dhg && dh_dhl) width_derivs(hg, hl, h, *dh_dhg, *dh_dhl);
      break;
    case 2:
      if (deta_dq) *deta_dq = eta_q_deriv(q);
      break;
    default: break;
  }
}

namespace {

// The Gaussian and Lorentzian terms of the pseudo-Voigt functions at x.
struct PvTerms {
  float g, l;
};
// x is the squared offset in units of the FWHM, (Delta/H)^2. The cut at -104 corresponds to x
// above about 37.5, roughly 6.1 FWHM from the centre.
PvTerms pv_terms(float x) {
  // Far in a peak's tail the Gaussian is below the smallest float: exp gives +0 there, which
  // is returned at once rather than through the library's underflow path.
  const float arg = -c_4ln2 * x;
  return {arg < -104.0f ? 0.0f : std::exp(arg), 1.0f / (1.0f + 4.0f * x)};
}
float pv_value(float eta, PvTerms w) { return (1.0f - eta) * c_gauss * w.g + eta * c_lor * w.l; }
float pv_slope(float eta, PvTerms w) { return eta * 2.546479f * w.l * w.l + (1.0f - eta) * 2.6046731f * w.g; }
float pv_eta_deriv(PvTerms w) { return c_lor * w.l - c_gauss * w.g; }

}  // namespace

float Pv_Profile_Value(float eta, float x) { return pv_value(eta, pv_terms(x)); }

float Pv_Profile_Slope(float eta, float x) { return pv_slope(eta, pv_terms(x)); }

float Pv_Profile_Eta_Deriv(float x) { return pv_eta_deriv(pv_terms(x)); }

// dfac is a ratio and so independent of H, but eta_deriv is not divided by H as the returned value
// is. When the value is zero dfac keeps what the caller put there.
float pv_unit_profile(float eta, float x, float H, float& dfac, float& eta_deriv) {
  const PvTerms w = pv_terms(x);
  const float v = pv_value(eta, w);
  if (v != 0.0f) dfac = pv_slope(eta, w) / v;
  eta_deriv = pv_eta_deriv(w);
  return v / H;
}

// Without the area prefactors both terms are 1 at x = 0, so the height is 1 for any eta, and eta
// mixes heights rather than areas.
float Pv_Peak_Value(float eta, float x) {
  const PvTerms w = pv_terms(x);
  return (1.0f - eta) * w.g + eta * w.l;
}

float Pv_Peak_Eta_Deriv(float x) {
  const PvTerms w = pv_terms(x);
  return w.l - w.g;
}

void Pv_To_Voigt_Breadths(float h, float eta, float& hg, float& hl) {
  // phi is the FWHM over the integral breadth: 2/pi for eta = 1 and about 0.939 for eta = 0. In
  // the latter case the polynomials below return hg close to h and hl close to 0.
  const float phi = 2.0f * (eta / 3.1415927f + (1.0f - eta) / 2.1289341f);
  const float beta = h / phi;
  float bg = beta, bl = 0.0f;
  // Keeps the argument of the square root from going negative.
  if (phi - c_lor >= 0.0f) {
    bg = beta * (0.642f + 1.4187f * std::sqrt(phi - c_lor) - 2.2043f * phi + 1.8706f * phi * phi);
    bl = beta * (2.0207f - 0.4803f * phi - 1.7756f * phi * phi);
  }
  // Integral breadths are turned back into FWHMs, with factor 2/2.1289341 for the Gaussian and
  // 2/pi for the Lorentzian.
  hg = 2.0f * bg / 2.1289341f;
  hl = c_lor * bl;
}

// ---- Pearson VII --------------------------------------------------------------------------------

void pearson_vii_constants(int32_t ph, int32_t p, float m) {
  // Written as a negation so that a NaN is rejected too. The limit is the first table entry.
  if (!(m >= 0.6f)) {
    if (fio::Unit* u = run_unit(Unit_Listing))
      fio::write(u->out(), "(/,/,a,f6.2,/,/)", " => Unacceptable M value in calculating Pearson VII function", m);
    stop_box(" Pearson VII M-value unacceptable!");
  }
  const GammaRatioTable& g = gamma_ratio();
  // m is split into n whole steps and a remainder f inside the table. For m = 2.75: n = 2, f =
  // 0.75, j = 8, mj = 0.74 and w1 = 0.5; the clamp to 51 leaves entry a + 1 valid.
  const int32_t n = int32_t(m - 0.6f);
  const float f = m - float(n);
  const int32_t j = std::clamp(int32_t((f - 0.6f) / 0.02f + 1.0001f), 1, 51);
  const float mj = 0.6f + 0.02f * float(j - 1);
  const float w1 = (f - mj) / 0.02f;
  const std::size_t a = std::size_t(j - 1);
  float R = g.R[a] + w1 * (g.R[a + 1] - g.R[a]);
  float Rp = g.Rp[a] + w1 * (g.Rp[a + 1] - g.Rp[a]);
  for (int32_t step = 0; step < n; ++step) {
    const float o = f + float(step), oh = o - 0.5f;
    // Climbs by R(o + 1) = R(o) * o / (o - 1/2) and its derivative. Rp must be updated first,
    // because it needs R from before the step.
    Rp = Rp * o / oh - 0.5f * R / (oh * oh);
    R = R * o / oh;
  }
  const float u = std::pow(2.0f, 1.0f / m);
  const float w2 = u - 1.0f, w = std::sqrt(w2);
  const float a4 = 4.0f * w2;
  auto& c = cycle().Pvii_Const;
  c(1, ph, p) = w;
  c(2, ph, p) = a4;
  c(3, ph, p) = m * a4;
  // Entry 4 normalises the area. Entry 5 is the derivative of its logarithm by m, and entry 7 is
  // -m times the derivative of entry 2 by m.
  c(4, ph, p) = 2.0f * w * R / 1.7724539f;
  c(5, ph, p) = Rp / R - c_ln2 * u / (2.0f * w2 * m * m);
  c(6, ph, p) = c_ln2 * u / (2.0f * w2);
  c(7, ph, p) = 4.0f * c_ln2 * u / m;
}

void Pearson_VII(int32_t p) {
  const int32_t ph = cycle().Peak.Iph;
  pearson_vii_constants(ph, p, cycle().Shape_Now(ph, p));
}

HermiteAsymTerms Asym_Hermite_Terms(float z) {
  HermiteAsymTerms t;
  t.Fa = 2.0f * z * std::exp(-z * z);
  t.Fb = t.Fa * (4.0f * z * z - 3.0f);
  return t;
}

// ---- profile functions -----------------------------------------------------------------------

float Profile_Function(int32_t p, int32_t npr, float t, float x_peak) {
  Cycle_State& cs = cycle();
  Peak_Block& b = cs.Peak;
  b.Dfac = 0.0f;
  if (npr < 0 || npr > 13) stop_box(" Illegal profile function request");
  const int32_t ph = b.Iph;
  const float eta = cs.Shape_Now(ph, p);
  const float H = b.Hw;
  switch (npr) {
    case 0:
      b.Dfac = c_4ln2;
      return c_gauss * std::exp(-c_4ln2 * t) / H;
    case 1: {
      const float d = 1.0f + 4.0f * t;
      b.Dfac = 4.0f / d;
      return c_lor / d / H;
    }
    case 2: {
      const float d = 1.0f + 1.6568543f * t;
      // The factor is the exponent times the coefficient of t: 2 * 1.6568543 here, and 1.5 *
      // 2.3496041 for profile 3.
      b.Dfac = 3.3137085f / d;
      return 0.81944966f / (d * d) / H;
    }
    case 3: {
      const float d = 1.0f + 2.3496041f * t;
      b.Dfac = 3.5244062f / d;
      return 0.76642096f / (d * std::sqrt(d)) / H;
    }
    case 4: {
      const float up = (b.Delta + b.Dsplit) / H, um = (b.Delta - b.Dsplit) / H;
      const float tp = up * up, tm = um * um;
      // The three weights add up to one, so the shifted copies leave the total area unchanged.
      const float wc = 1.0f - b.Wx - b.Wy;
      const float v = b.Wx * Pv_Profile_Value(eta, tp) + wc * Pv_Profile_Value(eta, t) + b.Wy * Pv_Profile_Value(eta, tm);
      const float s = b.Wx * Pv_Profile_Slope(eta, tp) + wc * Pv_Profile_Slope(eta, t) + b.Wy * Pv_Profile_Slope(eta, tm);
      if (v != 0.0f) b.Dfac = s / v;
      return v / H;
    }
    case 5: {
      float eta_deriv = 0;
      return pv_unit_profile(eta, t, H, b.Dfac, eta_deriv);
    }
    case 6: {
      const float m = eta;
      const float a = 4.0f * (std::pow(2.0f, 1.0f / m) - 1.0f);
      const float d = 1.0f + a * t;
      // The stored constants must come from pearson_vii_constants with the same m, since a is
      // recomputed here while m * a and the norm are read back.
      b.Dfac = cs.Pvii_Const(3, ph, p) / d;
      return cs.Pvii_Const(4, ph, p) / std::pow(d, m) / H;
    }
    case 7:
    case 12: {
      float value = 0.0f;
      if (!murv::prof_finger_state.gl_tables_ready) murv::init_prof_val();
      murv::prof_val(eta, H, b.S_L, b.D_L, b.X_Point, b.X_Peak, b.dPdT, b.dPdG, b.dPdE, b.dPdS, b.dPdD, value,
                     b.Use_Asym);
      return value;
    }
    case 8:
      return numerical_profile(b.Delta / H, x_peak, b.Dfac) / H;
    case 9:
    case 10: {
      float value = 0.0f;
      murv::tof_jorgensen_vondreele(b.Delta, b.Tof_1, b.Tof_2, b.Tof_3, b.Tof_4, value);
      return value;
    }
    case 11: {
      const float etar = cs.Shape_Now_R(ph, p);
      // n4 adds the areas of the two half peaks, each with its own width and mixing. Both halves
      // have height 1 at the centre, so they join there; t must be formed with the width of the
      // side the point lies on.
      const float n4 = 0.25f * ((1.0126586f * eta + 2.128934f) * H + (1.0126586f * etar + 2.128934f) * b.Hw_R);
      const float e = b.Delta > 0.0f ? etar : eta;
      const float L = 1.0f / (1.0f + 4.0f * t), G = std::exp(-c_4ln2 * t);
      const float v = e * L + (1.0f - e) * G;
      if (std::fabs(v) > 1.0e-6f) b.Dfac = (4.0f * e * L * L + (1.0f - e) * c_4ln2 * G) / v;
      return v / n4;
    }
    default: {  // 13
      float value = 0.0f;
      murv::tof_ikeda_carpenter(b.Delta, b.Tof_6, b.Tof_1, b.Tof_2, b.Tof_3, b.Tof_4, b.Tof_5,
                                cs.Ikeda_Carpenter_Factor(p), value);
      return value;
    }
  }
}

}  // namespace kv
