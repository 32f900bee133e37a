// Gaussian, Lorentzian and pseudo-Voigt peaks, and the pseudo-Voigt convoluted with the
// axial-divergence asymmetry over tabulated Gauss-Legendre nodes.
#include "murvlib/prof_finger.h"

#include <cmath>
#include <cstddef>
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
constexpr float kDegPerRad = 57.29578f;
constexpr float kAsymOff = 1e-5f;           // s_l + d_l below this: no asymmetry
constexpr float kSlitZero = 1e-7f;          // a slit of no width
constexpr float kCosFloor = 1e-15f;
constexpr float kNormFloor = 1e-8f;

struct Peak {
  float value = 0, dx0 = 0, dh = 0;
};

// The shapes at the offset d = x - x0.
Peak gauss_at(float d, float h) {
  Peak g;
  if (std::fabs(d) / h > kGaussCutoff) return g;
  const float b = 1.6651093f * d / h;  // 2 sqrt(ln 2) d / H
  const float u = b * b;
  g.value = std::exp(-u) * 0.93943727f / h;  // 2 sqrt(ln 2 / pi) / H
  g.dh = (2.0f * u - 1.0f) * g.value / h;
  g.dx0 = 5.545178f * d * g.value / (h * h);  // 8 ln 2
  return g;
}

Peak lorentz_at(float d, float h) {
  Peak l;
  const float q = 4.0f * d * d + h * h;
  l.value = 0.63661975f * h / q;  // 2 / pi
  l.dx0 = 5.092958f * h * d / (q * q);  // 16 / pi
  l.dh = (4.0f * d * d - h * h) * 0.63661975f / (q * q);
  return l;
}

struct Voigt {
  float value = 0, dx0 = 0, dh = 0, deta = 0;
};
Voigt voigt_at(float d, float eta, float h) {
  const Peak g = gauss_at(d, h), l = lorentz_at(d, h);
  const float ge = 1.0f - eta;
  return {ge * g.value + eta * l.value, ge * g.dx0 + eta * l.dx0, ge * g.dh + eta * l.dh, l.value - g.value};
}

// ---- Gauss-Legendre rules ------------------------------------------------------------------

// The k-th positive root (k = 1 the largest) of P_n by Newton's method, with its weight.
void legendre_root(int32_t n, int32_t k, double& x, double& w) {
  x = std::cos(M_PI * (k - 0.25) / (n + 0.5));
  double dp = 0;
  for (int it = 0; it < 100; ++it) {
    double p0 = 1.0, p1 = x;
    for (int32_t j = 2; j <= n; ++j) {
      const double p2 = ((2.0 * j - 1.0) * x * p1 - (j - 1.0) * p0) / j;
      p0 = p1;
      p1 = p2;
    }
    dp = n * (x * p1 - p0) / (x * x - 1.0);
    const double dx = p1 / dp;
    x -= dx;
    if (std::fabs(dx) < 1e-16) break;
  }
  w = 2.0 / ((1.0 - x * x) * dp * dp);
}

// ---- The axial-divergence integration ------------------------------------------------------

// The angles that bound the asymmetric range: 2 phi* (end of the flat part), 2 phi_min (the
// lowest angle divergent rays reach) and g, the derivative of 2 phi_min in radians with
// respect to s_l (equal to that with respect to d_l).
struct AsymRange {
  float phistar = 0, phimin = 0, g = 0;
};
AsymRange asym_range(float c, float s_l, float d_l, float tth0) {
  AsymRange r;
  const float dsl = s_l - d_l;
  const float astar = c * std::sqrt(1.0f + dsl * dsl);
  r.phistar = std::fabs(astar) <= 1.0f ? kDegPerRad * std::acos(astar) : kDegPerRad * std::acos(c);
  if (s_l <= kSlitZero || d_l <= kSlitZero) r.phistar = tth0;
  const float sum = s_l + d_l;
  const float e = 1.0f + sum * sum;
  const float a = c * std::sqrt(e);
  float f = 0.0f;
  if (std::fabs(a) <= 1.0f) {
    r.phimin = kDegPerRad * std::acos(a);
    f = e * (1.0f - c * c * e);
  } else {
    r.phimin = a > 0.0f ? 0.0f : 180.0f;
  }
  r.g = (f > 0.0f && std::fabs(a) <= 1.0f) ? -sum * c / std::sqrt(f) : 0.0f;
  return r;
}

// The weight of one node and its derivatives with respect to s_l and d_l.
struct NodeWeight {
  float w = 0, ws = 0, wd = 0;
};
NodeWeight node_weight(float c, float s_l, float d_l, float delta, float u, const AsymRange& ar) {
  float cd = std::cos(delta / kDegPerRad);
  const float sd = std::sin(delta / kDegPerRad), td = std::tan(delta / kDegPerRad);
  if (std::fabs(cd) < kCosFloor) cd = kCosFloor;
  const float s2 = cd * cd - c * c;
  float wt = 0.0f, dwt = 0.0f;
  if (s2 > 0.0f) {
    const float s = std::sqrt(s2);
    wt = std::fabs(c) / s;
    // d wt / d s_l of wt = |c| / s: the modulus of c, so that the slope keeps its sign for
    // peaks above 90 degrees
    dwt = sd * std::fabs(c) * u * cd / (s * s * s);
  }
  NodeWeight nw;
  const float sum = s_l + d_l;
  if (std::fabs(delta - ar.phimin) > std::fabs(ar.phistar - ar.phimin)) {
    const float m = s_l > d_l ? d_l : s_l;
    nw.w = 2.0f * m * wt / cd;
    const float q = (2.0f * m / cd) * (td * u * wt + dwt);
    const float own = 2.0f * wt / cd + q;
    nw.ws = s_l > d_l ? q : own;
    nw.wd = s_l > d_l ? own : q;
  } else {
    nw.w = (sum * wt - 1.0f) / cd;
    nw.ws = nw.wd = (wt + sum * dwt + u * td * (sum * wt - 1.0f)) / cd;
  }
  return nw;
}

struct AsymSums {
  float w = 0, wp = 0, ws = 0, wsp = 0, wd = 0, wdp = 0, dx0 = 0, dh = 0, deta = 0, shift = 0;
};

AsymSums integrate_nodes(float eta, float h, float s_l, float d_l, float tth, float tth0, float c,
                         const AsymRange& ar) {
  const int32_t k = gl_rule_for_range(tth0 - ar.phimin) - 1;
  const float tsum = tth0 + tth;
  AsymSums sm;
  const Prof_Finger_State& st = prof_finger_state;
  for (int32_t i = 0; i < gl_npoints[k] / 2; ++i) {
    const std::size_t j = std::size_t(gl_offset[k] + i);
    const float x = st.gl_nodes[j], wq = st.gl_weights[j];
    const float delta = (tth0 - ar.phimin) * x + ar.phimin;
    const float u = (1.0f - x) * ar.g;
    const NodeWeight nw = node_weight(c, s_l, d_l, delta, u, ar);
    const Voigt pv = voigt_at(tsum - delta - tth0, eta, h);
    const float ww = wq * nw.w;
    sm.w += ww;
    sm.wp += ww * pv.value;
    sm.ws += wq * nw.ws;
    sm.wsp += wq * nw.ws * pv.value;
    sm.wd += wq * nw.wd;
    sm.wdp += wq * nw.wd * pv.value;
    sm.dx0 += ww * pv.dx0;
    sm.dh += ww * pv.dh;
    sm.deta += ww * pv.deta;
    sm.shift += ww * kDegPerRad * u * pv.dx0;
  }
  return sm;
}

}  // namespace

// ---- Public shapes ---------------------------------------------------------------------------

void gaussian(float x, float x0, float h, float& dx0, float& dh, float& value) {
  const Peak g = gauss_at(x - x0, h);
  dx0 = g.dx0;
  dh = g.dh;
  value = g.value;
}

void lorentzian(float x, float x0, float h, float& dx0, float& dh, float& value) {
  const Peak l = lorentz_at(x - x0, h);
  dx0 = l.dx0;
  dh = l.dh;
  value = l.value;
}

void psvoigtian(float x, float x0, float eta, float h, float& dx0, float& dh, float& deta, float& value) {
  const Voigt v = voigt_at(x - x0, eta, h);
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
    const Voigt v = voigt_at(tth - tth0, eta, h);
    value = v.value;
    d_tth0 = v.dx0;
    d_h = v.dh;
    d_eta = v.deta;
    d_sl = d_dl = 0.0f;
    return;
  }
  const float c = std::cos(tth0 / kDegPerRad);
  const AsymRange ar = asym_range(c, s_l, d_l, tth0);
  const AsymSums sm = integrate_nodes(eta, h, s_l, d_l, tth, tth0, c, ar);
  const float n = std::fabs(sm.w) <= kNormFloor ? 1.0f : sm.w;
  value = sm.wp / n;
  d_tth0 = sm.dx0 / n;
  d_h = sm.dh / n;
  d_eta = sm.deta / n;
  // value = sum(w W P) / sum(w W): the weights and the node positions both move with the
  // slit widths
  d_sl = (sm.wsp + sm.shift) / n - sm.ws * sm.wp / (n * n);
  d_dl = (sm.wdp + sm.shift) / n - sm.wd * sm.wp / (n * n);
}

}  // namespace murv
