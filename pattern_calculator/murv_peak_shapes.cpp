// The peak shapes of murv_peak_shapes.h and their closed-form partial derivatives, all in
// single precision.
#include "pattern_calculator/murv_peak_shapes.h"

#include <algorithm>
#include <cmath>

namespace murv {

namespace {

// Half-profile areas of unit height per unit width: Gaussian 2.128934 / 4, and the
// Lorentzian's excess over it 1.0126586 / 4 (split pseudo-Voigt normalisation).
constexpr float split_eta_area = 1.0126586f;
constexpr float split_base_area = 2.128934f;

// Lorentzian fraction of the Thompson-Cox-Hastings mixture, as a cubic in q = HL / H.
constexpr float tch_eta1 = 1.36603f, tch_eta2 = 0.47719f, tch_eta3 = 0.11116f;
constexpr float tch_eta_floor = 1.0e-6f;

struct Shape {
  float value = 0.0f, dx = 0.0f, dh = 0.0f;
};

Shape gaussian(float x, float h, bool derivs) {
  const float h2 = h * h;
  Shape s;
  s.value = (peak_g / h) * std::exp(-peak_c * x * x / h2);
  if (derivs) {
    s.dx = -2.0f * peak_c * x * s.value / h2;
    s.dh = (2.0f * peak_c * x * x / h2 - 1.0f) * s.value / h;
  }
  return s;
}

Shape lorentzian(float x, float h, bool derivs) {
  const float h2 = h * h;
  Shape s;
  s.value = (peak_l / h) / (1.0f + 4.0f * x * x / h2);
  if (derivs) {
    s.dx = -(8.0f * x / h2) * s.value * s.value / (peak_l / h);
    s.dh = (8.0f * x * x / (h2 + 4.0f * x * x) - 1.0f) * s.value / h;
  }
  return s;
}

// (1 - eta) G + eta L with d/dx, d/dH and d/deta (= L - G).
struct Pv_Shape {
  Shape s;
  float deta = 0.0f;
};

Pv_Shape pseudo_voigt(float x, float h, float eta, bool derivs) {
  const Shape g = gaussian(x, h, derivs), l = lorentzian(x, h, derivs);
  Pv_Shape p;
  p.s.value = (1.0f - eta) * g.value + eta * l.value;
  if (derivs) {
    p.s.dx = (1.0f - eta) * g.dx + eta * l.dx;
    p.s.dh = (1.0f - eta) * g.dh + eta * l.dh;
    p.deta = l.value - g.value;
  }
  return p;
}

void put(const Peak_Derivs& dpar, std::initializer_list<float> values) {
  std::copy(values.begin(), values.end(), dpar->begin());
}

}  // namespace

Tch_Width tch_width(float hg, float hl) {
  const float hg2 = hg * hg, hl2 = hl * hl;
  const float sum = hg2 * hg2 * hg + 2.69269f * hg2 * hg2 * hl + 2.42843f * hg2 * hg * hl2 +
                    4.47163f * hg2 * hl2 * hl + 0.07842f * hg * hl2 * hl2 + hl2 * hl2 * hl;
  Tch_Width w;
  w.h = std::pow(std::abs(sum), 0.2f);
  const float q = hl / w.h;
  w.eta = std::max(tch_eta1 * q - tch_eta2 * q * q + tch_eta3 * q * q * q, tch_eta_floor);
  return w;
}

// ---- Gaussian, Lorentzian, pseudo-Voigt ------------------------------------------------------

float Peak_Gaussian(float x, Peak_Params par) { return gaussian(x, par[0], false).value; }

void Peak_Gaussian_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar) {
  const Shape s = gaussian(x, par[0], dpar.has_value());
  value = s.value;
  if (dpar) put(dpar, {s.dx, s.dh});
}

float Peak_Lorentzian(float x, Peak_Params par) { return lorentzian(x, par[0], false).value; }

void Peak_Lorentzian_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar) {
  const Shape s = lorentzian(x, par[0], dpar.has_value());
  value = s.value;
  if (dpar) put(dpar, {s.dx, s.dh});
}

float Peak_Pseudo_Voigt(float x, Peak_Params par) { return pseudo_voigt(x, par[0], par[1], false).s.value; }

void Peak_Pseudo_Voigt_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar) {
  const Pv_Shape p = pseudo_voigt(x, par[0], par[1], dpar.has_value());
  value = p.s.value;
  if (dpar) put(dpar, {p.s.dx, p.s.dh, p.deta});
}

// ---- Hat and exponentials --------------------------------------------------------------------

float Peak_Hat(float x, Peak_Params par) {
  const float h = par[0];
  return (x >= -0.5f * h && x <= 0.5f * h) ? 1.0f / h : 0.0f;
}

void Peak_Hat_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar) {
  const float h = par[0];
  const bool inside = x >= -0.5f * h && x <= 0.5f * h;
  value = inside ? 1.0f / h : 0.0f;
  if (dpar) put(dpar, {0.0f, inside ? -1.0f / (h * h) : 0.0f});
}

float Peak_Exponential(float x, Peak_Params par) {
  const float alpha = par[0];
  return x < 0.0f ? 0.0f : alpha * std::exp(-alpha * x);
}

void Peak_Exponential_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar) {
  const float alpha = par[0];
  value = x < 0.0f ? 0.0f : alpha * std::exp(-alpha * x);
  if (!dpar) return;
  if (x < 0.0f) put(dpar, {0.0f, 0.0f});
  else put(dpar, {-alpha * value, value * (1.0f / alpha - x)});
}

float Peak_Back_To_Back_Exp(float x, Peak_Params par) {
  float v;
  Peak_Back_To_Back_Exp_Deriv(x, par, v);
  return v;
}

// N = alpha beta / (2 (alpha + beta)); d ln N / d alpha = 2N / alpha^2, d ln N / d beta = 2N / beta^2.
void Peak_Back_To_Back_Exp_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar) {
  const float alpha = par[0], beta = par[1];
  const float n = 0.5f * alpha * beta / (alpha + beta);
  value = x < 0.0f ? n * std::exp(alpha * x) : n * std::exp(-beta * x);
  if (!dpar) return;
  const float da = 2.0f * n / (alpha * alpha), db = 2.0f * n / (beta * beta);
  if (x < 0.0f) put(dpar, {alpha * value, value * (da + x), value * db});
  else put(dpar, {-beta * value, value * da, value * (db - x)});
}

// ---- Ikeda-Carpenter ---------------------------------------------------------------------------

float Peak_Ikeda_Carpenter(float x, Peak_Params par) {
  float v;
  Peak_Ikeda_Carpenter_Deriv(x, par, v);
  return v;
}

// v = P Q with P = alpha^3 / 2 and Q = (1 - R) x^2 ea + R k S, where ea = exp(-alpha x),
// eb = exp(-beta x), D = alpha - beta, k = 2 beta / D^3, S = eb - ea (1 + D x + D^2 x^2 / 2).
void Peak_Ikeda_Carpenter_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar) {
  if (x < 0.0f) {
    value = 0.0f;
    if (dpar) put(dpar, {0.0f, 0.0f, 0.0f, 0.0f});
    return;
  }
  const float alpha = par[0], beta = par[1], r = par[2];
  const float d = alpha - beta, d3 = d * d * d;
  const float ea = std::exp(-alpha * x), eb = std::exp(-beta * x);
  const float poly = 1.0f + d * x + 0.5f * d * d * x * x;
  const float p = 0.5f * alpha * alpha * alpha, k = 2.0f * beta / d3;
  const float s = eb - ea * poly;
  const float x2 = x * x;
  value = p * ((1.0f - r) * x2 * ea + r * k * s);
  if (!dpar) return;
  // d poly/dx = D + D^2 x; d poly/dD = x + D x^2.
  const float dpoly_dd = x + d * x2;
  const float ds_dx = -beta * eb + alpha * ea * poly - ea * (d + d * d * x);
  const float ds_da = x * ea * poly - ea * dpoly_dd;
  const float ds_db = -x * eb + ea * dpoly_dd;
  const float dk_da = -3.0f * k / d, dk_db = 2.0f / d3 + 3.0f * k / d;
  const float dq_dx = (1.0f - r) * (2.0f * x - alpha * x2) * ea + r * k * ds_dx;
  const float dq_da = -(1.0f - r) * x2 * x * ea + r * (dk_da * s + k * ds_da);
  const float dq_db = r * (dk_db * s + k * ds_db);
  const float dq_dr = -x2 * ea + k * s;
  put(dpar, {p * dq_dx, 3.0f * value / alpha + p * dq_da, p * dq_db, p * dq_dr});
}

// ---- Split pseudo-Voigt ------------------------------------------------------------------------

float Peak_Split_Pseudo_Voigt(float x, Peak_Params par) {
  float v;
  Peak_Split_Pseudo_Voigt_Deriv(x, par, v);
  return v;
}

// Two half-profiles of unit height, each with its own width and Lorentzian fraction, over the
// area of both: A = (H1 (1.0126586 eta1 + 2.128934) + H2 (1.0126586 eta2 + 2.128934)) / 4.
void Peak_Split_Pseudo_Voigt_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar) {
  const float h1 = par[0], h2 = par[1], eta1 = par[2], eta2 = par[3];
  const bool left = x < 0.0f;
  const float h = left ? h1 : h2, eta = left ? eta1 : eta2;
  const float area = 0.25f * (h1 * (split_eta_area * eta1 + split_base_area) +
                              h2 * (split_eta_area * eta2 + split_base_area));
  const float hh = h * h, u = x * x / hh;
  const float gauss = std::exp(-peak_c * u), lor = 1.0f / (1.0f + 4.0f * u);
  const float profile = (1.0f - eta) * gauss + eta * lor;
  value = profile / area;
  if (!dpar) return;
  // d u / dx = 2x / H^2, d u / dH = -2u / H.
  const float dp_du = -(1.0f - eta) * peak_c * gauss - 4.0f * eta * lor * lor;
  const float dp_dx = dp_du * 2.0f * x / hh, dp_dh = dp_du * (-2.0f * u / h), dp_deta = lor - gauss;
  const float da_dh1 = 0.25f * (split_eta_area * eta1 + split_base_area);
  const float da_dh2 = 0.25f * (split_eta_area * eta2 + split_base_area);
  const float da_deta1 = 0.25f * h1 * split_eta_area, da_deta2 = 0.25f * h2 * split_eta_area;
  const float w = value / area;  // -d value / d area
  const float dh1 = (left ? dp_dh / area : 0.0f) - w * da_dh1;
  const float dh2 = (left ? 0.0f : dp_dh / area) - w * da_dh2;
  const float deta1 = (left ? dp_deta / area : 0.0f) - w * da_deta1;
  const float deta2 = (left ? 0.0f : dp_deta / area) - w * da_deta2;
  put(dpar, {dp_dx / area, dh1, dh2, deta1, deta2});
}

// ---- Thompson-Cox-Hastings pseudo-Voigt ----------------------------------------------------

float Peak_TCH_Pseudo_Voigt(float x, Peak_Params par) {
  const Tch_Width w = tch_width(par[0], par[1]);
  return pseudo_voigt(x, w.h, w.eta, false).s.value;
}

void Peak_TCH_Pseudo_Voigt_Deriv(float x, Peak_Params par, float& value, Peak_Derivs dpar) {
  const float hg = par[0], hl = par[1];
  const Tch_Width w = tch_width(hg, hl);
  const Pv_Shape p = pseudo_voigt(x, w.h, w.eta, dpar.has_value());
  value = p.s.value;
  if (!dpar) return;
  const float hg2 = hg * hg, hl2 = hl * hl, h4 = w.h * w.h * w.h * w.h;
  const float dh_dhg = (5.0f * hg2 * hg2 + 10.77076f * hg2 * hg * hl + 7.2852902f * hg2 * hl2 +
                        8.94326f * hg * hl2 * hl + 0.07842f * hl2 * hl2) * 0.2f / h4;
  const float dh_dhl = (2.69269f * hg2 * hg2 + 4.85686f * hg2 * hg * hl + 13.41489f * hg2 * hl2 +
                        0.31368f * hg * hl2 * hl + 5.0f * hl2 * hl2) * 0.2f / h4;
  const float q = hl / w.h;
  // Where eta sits on its floor it does not move with the widths.
  const float cubic = tch_eta1 * q - tch_eta2 * q * q + tch_eta3 * q * q * q;
  const float deta_dq = cubic > tch_eta_floor ? 1.36603f - 0.95438f * q + 0.33348f * q * q : 0.0f;
  const float dq_dhg = -q / w.h * dh_dhg;
  const float dq_dhl = 1.0f / w.h - q / w.h * dh_dhl;
  put(dpar, {p.s.dx, p.s.dh * dh_dhg + p.deta * deta_dq * dq_dhg, p.s.dh * dh_dhl + p.deta * deta_dq * dq_dhl});
}

}  // namespace murv
