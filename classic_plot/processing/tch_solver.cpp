// Brent's root finder and the two TCH functions it solves, all in 32-bit reals.
#include "classic_plot/processing/tch_solver.h"

#include <algorithm>
#include <cmath>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"

namespace tvm {

// Finds where a one-variable function crosses zero, and supplies two such functions for splitting
// a peak width. Both read their fixed inputs from the one object cw_diffraction_pv returns, so
// eta, or h and hl, must be set there before zbrent runs. A missing sign change is reported
// through the shared parameters, not the return value.
Cw_diffraction_pv& cw_diffraction_pv() {
  static Cw_diffraction_pv s;
  return s;
}

Tof_fit_params& tof_fit_params() {
  static Tof_fit_params s;
  return s;
}

// The coefficients sum to 1, so this goes from eta at q = 0 to eta - 1 at q = 1, and [0, 1]
// brackets a root for eta between 0 and 1.
float feta(float q) {
  const float eta = cw_diffraction_pv().eta;
  return eta - (1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q);
}

float fgau(float hg) {
  const Cw_diffraction_pv& s = cw_diffraction_pv();
  const float hl = s.hl;
  const float sum = hg * hg * hg * hg * hg + 2.69269f * hg * hg * hg * hg * hl + 2.42843f * hg * hg * hg * hl * hl +
                    4.47163f * hg * hg * hl * hl * hl + 0.07842f * hg * hl * hl * hl * hl + hl * hl * hl * hl * hl;
  return s.h - std::pow(sum, 0.2f);
}

namespace {
// Zero matches neither sign, so an end that is already a root passes as a bracket.
bool same_sign(float a, float b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }
float sign_of(float a, float b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }
}  // namespace

float zbrent(const std::function<float(float)>& f, float x1, float x2, float tol) {
  constexpr float eps = 3.0e-8f;
  constexpr int32_t max_iterations = 100;
  Tavimore_params& p = tavimore_params();
  float a = x1, b = x2, fa = f(a), fb = f(b);
  if (same_sign(fa, fb)) {
    p.info_box = kit::items::message_box(" Wrong values to apply T.C.H. formulae !!", "Tavimore message: ");
    p.Lecture_ok = false;
  } else {
    p.Lecture_ok = true;
  }
  float c = b, fc = fb, d = 0, e = 0;
  for (int32_t iter = 0; iter < max_iterations; ++iter) {
    if (same_sign(fb, fc)) {
      c = a, fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
    }
    const float tol1 = 2.0f * eps * std::fabs(b) + 0.5f * tol;
    const float xm = 0.5f * (c - b);
    if (std::fabs(xm) < tol1 || std::fabs(fb) < eps) return b;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const float s = fb / fa;
      float pp = 0, q = 0;
      if (std::fabs(a - c) < eps) {
        pp = 2.0f * xm * s;
        q = 1.0f - s;
      } else {
        q = fa / fc;
        const float r = fb / fc;
        pp = s * (2.0f * xm * q * (q - r) - (b - a) * (r - 1.0f));
        q = (q - 1.0f) * (r - 1.0f) * (s - 1.0f);
      }
      if (pp > 0) q = -q;
      pp = std::fabs(pp);
      // The interpolated step is kept only if it covers less than three quarters of the way to c
      // and less than half the step before last; otherwise the interval is halved.
      if (2.0f * pp < std::min(3.0f * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
        e = d;
        d = pp / q;
      } else {
        d = xm, e = d;
      }
    } else {
      d = xm, e = d;
    }
    a = b, fa = fb;
    b += std::fabs(d) > tol1 ? d : sign_of(tol1, xm);
    fb = f(b);
  }
  return b;
}

}  // namespace tvm
