// Gaussian, Lorentzian and pseudo-Voigt peaks, and the pseudo-Voigt convoluted with the
// axial-divergence asymmetry over tabulated Gauss-Legendre nodes.
#include "murvlib/prof_finger.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "murvlib/murv_math_general.h"
#include "runtime/state_registry.h"

namespace murv {

Prof_Finger_State prof_finger_state;
namespace {
const fio::Registered_State registration{"prof_finger_state", fio::State_Scope::Library, [] { prof_finger_state.reset(); }};
}  // namespace

void Prof_Finger_State::reset() {
  gl_nodes.fill(0.0f);
  gl_weights.fill(0.0f);
  gl_tables_ready = false;
}

namespace {

constexpr float kGaussCutoff = 6.0f;        // in widths from the peak
constexpr float kAsymOff = 1e-5f;           // s_l + d_l below this: no asymmetry
constexpr float kSlitZero = 1e-7f;          // a slit of no width
constexpr float kCosFloor = 1e-15f;
constexpr float kNormFloor = 1e-8f;

// The constants of the shapes: the single-precision ones as the public shapes have always
// used them, full double values for the inside of the asymmetric integration.
template <class T>
struct Shape_Constants;
template <>
struct Shape_Constants<float> {
  static constexpr float gauss_b = 1.6651093f, gauss_norm = 0.93943727f, gauss_dx0 = 5.545178f;
  static constexpr float two_over_pi = 0.63661975f, sixteen_over_pi = 5.092958f;
};
template <>
struct Shape_Constants<double> {
  static constexpr double gauss_b = 1.6651092223153954, gauss_norm = 0.9394372786996513,
                          gauss_dx0 = 5.545177444479562;
  static constexpr double two_over_pi = 0.6366197723675814, sixteen_over_pi = 5.092958178940651;
};

template <class T>
struct Peak {
  T value = 0, dx0 = 0, dh = 0;
};

// The shapes at the offset d = x - x0, in the precision of their arguments.
template <class T>
Peak<T> gauss_at(T d, T h) {
  Peak<T> g;
  if (std::fabs(d) / h > T(kGaussCutoff)) return g;
  using K = Shape_Constants<T>;
  const T b = K::gauss_b * d / h;  // 2 sqrt(ln 2) d / H
  const T u = b * b;
  g.value = std::exp(-u) * K::gauss_norm / h;  // 2 sqrt(ln 2 / pi) / H
  g.dh = (T(2) * u - T(1)) * g.value / h;
  g.dx0 = K::gauss_dx0 * d * g.value / (h * h);  // 8 ln 2
  return g;
}

template <class T>
Peak<T> lorentz_at(T d, T h) {
  Peak<T> l;
  using K = Shape_Constants<T>;
  const T q = T(4) * d * d + h * h;
  l.value = K::two_over_pi * h / q;                // 2 / pi
  l.dx0 = K::sixteen_over_pi * h * d / (q * q);    // 16 / pi
  l.dh = (T(4) * d * d - h * h) * K::two_over_pi / (q * q);
  return l;
}

template <class T>
struct Voigt {
  T value = 0, dx0 = 0, dh = 0, deta = 0;
};
template <class T>
Voigt<T> voigt_at(T d, T eta, T h) {
  const Peak<T> g = gauss_at(d, h), l = lorentz_at(d, h);
  const T ge = T(1) - eta;
  return {ge * g.value + eta * l.value, ge * g.dx0 + eta * l.dx0, ge * g.dh + eta * l.dh, l.value - g.value};
}

// ---- The axial-divergence integration ------------------------------------------------------

// The asymmetric branch works in double precision inside: near the peak the weight
// 1 / sqrt(cos^2 delta - cos^2 2theta0) is a difference of two nearly equal numbers, which in
// single precision costs about one per cent of the peak below 10 degrees. Only the inputs and
// the results are single precision.
constexpr double kRad = 57.29577951308232;  // degrees per radian

// The angles that bound the asymmetric range: 2 phi* (end of the flat part), 2 phi_min (the
// lowest angle divergent rays reach) and g, the derivative of 2 phi_min in radians with
// respect to s_l (equal to that with respect to d_l).
struct AsymRange {
  double phistar = 0, phimin = 0, g = 0;
};
AsymRange asym_range(double c, double s_l, double d_l, double tth0) {
  AsymRange r;
  const double dsl = s_l - d_l;
  const double astar = c * std::sqrt(1.0 + dsl * dsl);
  r.phistar = std::fabs(astar) <= 1.0 ? kRad * std::acos(astar) : kRad * std::acos(c);
  if (s_l <= double(kSlitZero) || d_l <= double(kSlitZero)) r.phistar = tth0;
  const double sum = s_l + d_l;
  const double e = 1.0 + sum * sum;
  const double a = c * std::sqrt(e);
  double f = 0.0;
  if (std::fabs(a) <= 1.0) {
    r.phimin = kRad * std::acos(a);
    f = e * (1.0 - c * c * e);
  } else {
    r.phimin = a > 0.0 ? 0.0 : 180.0;
  }
  r.g = (f > 0.0 && std::fabs(a) <= 1.0) ? -sum * c / std::sqrt(f) : 0.0;
  return r;
}

// The weight of one node and its derivatives with respect to s_l and d_l.
struct NodeWeight {
  double w = 0, ws = 0, wd = 0;
};
NodeWeight node_weight(double c, double s_l, double d_l, double delta, double u, const AsymRange& ar) {
  double cd = std::cos(delta / kRad);
  const double sd = std::sin(delta / kRad);
  const double td = sd / cd;
  if (std::fabs(cd) < double(kCosFloor)) cd = double(kCosFloor);
  // In double precision the difference keeps about 12 digits down to the nodes nearest the
  // peak, which single precision loses.
  const double s2 = cd * cd - c * c;
  double wt = 0.0, dwt = 0.0;
  if (s2 > 0.0) {
    const double s = std::sqrt(s2);
    wt = std::fabs(c) / s;
    // d wt / d s_l of wt = |c| / s: the modulus of c, so that the slope keeps its sign for
    // peaks above 90 degrees
    dwt = sd * std::fabs(c) * u * cd / (s * s * s);
  }
  NodeWeight nw;
  const double sum = s_l + d_l;
  if (std::fabs(delta - ar.phimin) > std::fabs(ar.phistar - ar.phimin)) {
    const double m = s_l > d_l ? d_l : s_l;
    nw.w = 2.0 * m * wt / cd;
    const double q = (2.0 * m / cd) * (td * u * wt + dwt);
    const double own = 2.0 * wt / cd + q;
    nw.ws = s_l > d_l ? q : own;
    nw.wd = s_l > d_l ? own : q;
  } else {
    nw.w = (sum * wt - 1.0) / cd;
    nw.ws = nw.wd = (wt + sum * dwt + u * td * (sum * wt - 1.0)) / cd;
  }
  return nw;
}

struct AsymSums {
  double w = 0, wp = 0, ws = 0, wsp = 0, wd = 0, wdp = 0, dx0 = 0, dh = 0, deta = 0, shift = 0;
};

AsymSums integrate_nodes(double eta, double h, double s_l, double d_l, double tth, double tth0, double c,
                         const AsymRange& ar) {
  const double range = tth0 - ar.phimin;
  // The weights grow as 1 / sqrt(2theta0 - delta) towards the peak: with delta = 2theta0 -
  // range t^2 (t = 1 - x) the integrand times d delta / dt = 2 range t stays finite, and the
  // rule integrates a smooth function. Its first kink, where the flat part of the weights
  // ends, needs a few nodes even in the narrowest range: the 10-point rule at least.
  const int32_t k = std::max(gl_rule_for_range(float(range)), 2) - 1;
  AsymSums sm;
  const Prof_Finger_State& st = prof_finger_state;
  for (int32_t i = 0; i < gl_npoints[k] / 2; ++i) {
    const std::size_t j = std::size_t(gl_offset[k] + i);
    const double t = 1.0 - double(st.gl_nodes[j]);
    const double wq = 2.0 * t * double(st.gl_weights[j]);  // the common factor range cancels
    const double delta = tth0 - range * t * t;
    const double u = t * t * ar.g;
    const NodeWeight nw = node_weight(c, s_l, d_l, delta, u, ar);
    const Voigt<double> pv = voigt_at(tth - delta, eta, h);
    const double ww = wq * nw.w;
    sm.w += ww;
    sm.wp += ww * pv.value;
    sm.ws += wq * nw.ws;
    sm.wsp += wq * nw.ws * pv.value;
    sm.wd += wq * nw.wd;
    sm.wdp += wq * nw.wd * pv.value;
    sm.dx0 += ww * pv.dx0;
    sm.dh += ww * pv.dh;
    sm.deta += ww * pv.deta;
    sm.shift += ww * kRad * u * pv.dx0;
  }
  return sm;
}

}  // namespace

// ---- Public shapes ---------------------------------------------------------------------------

void gaussian(float x, float x0, float h, float& dx0, float& dh, float& value) {
  const Peak<float> g = gauss_at(x - x0, h);
  dx0 = g.dx0;
  dh = g.dh;
  value = g.value;
}

void lorentzian(float x, float x0, float h, float& dx0, float& dh, float& value) {
  const Peak<float> l = lorentz_at(x - x0, h);
  dx0 = l.dx0;
  dh = l.dh;
  value = l.value;
}

void psvoigtian(float x, float x0, float eta, float h, float& dx0, float& dh, float& deta, float& value) {
  const Voigt<float> v = voigt_at(x - x0, eta, h);
  dx0 = v.dx0;
  dh = v.dh;
  deta = v.deta;
  value = v.value;
}

void init_prof_val() {
  Prof_Finger_State& st = prof_finger_state;
  for (std::size_t k = 0; k < gl_npoints.size(); ++k) {
    const int32_t n = gl_npoints[k], half = n / 2;
    for (int32_t i = 1; i <= half; ++i) {
      double x = 0, w = 0;
      legendre_root(n, i, x, w);
      // root i counts down from the largest; entries ascend
      const std::size_t j = std::size_t(gl_offset[k] + half - i);
      st.gl_nodes[j] = float(x);
      st.gl_weights[j] = float(w);
    }
  }
  st.gl_tables_ready = true;
}

int32_t gl_rule_for_range(float range) {
  if (!(range > 0.0f)) return 1;       // also a NaN range, which has no integer value
  if (range >= 1.0f) return 14;        // at least 1000 points: the largest rule
  const auto need = int32_t(1000.0f * range);  // truncated toward zero
  int32_t k = 0;
  while (gl_npoints[std::size_t(k)] < need && k < 13) ++k;
  return k + 1;
}

void prof_val(float eta, float h, float s_l, float d_l, float tth, float tth0, float& d_tth0, float& d_h,
              float& d_eta, float& d_sl, float& d_dl, float& value, bool use_asym) {
  if (s_l + d_l < kAsymOff || !use_asym) {
    const Voigt<float> v = voigt_at(tth - tth0, eta, h);
    value = v.value;
    d_tth0 = v.dx0;
    d_h = v.dh;
    d_eta = v.deta;
    d_sl = d_dl = 0.0f;
    return;
  }
  const double c = std::cos(double(tth0) / kRad);
  const AsymRange ar = asym_range(c, s_l, d_l, tth0);
  const AsymSums sm = integrate_nodes(eta, h, s_l, d_l, tth, tth0, c, ar);
  const double n = std::fabs(sm.w) <= double(kNormFloor) ? 1.0 : sm.w;
  value = float(sm.wp / n);
  d_tth0 = float(sm.dx0 / n);
  d_h = float(sm.dh / n);
  d_eta = float(sm.deta / n);
  // value = sum(w W P) / sum(w W): the weights and the node positions both move with the
  // slit widths
  d_sl = float((sm.wsp + sm.shift) / n - sm.ws * sm.wp / (n * n));
  d_dl = float((sm.wdp + sm.shift) / n - sm.wd * sm.wp / (n * n));
}

}  // namespace murv
