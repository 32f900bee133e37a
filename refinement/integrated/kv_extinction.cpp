// The extinction correction of one integrated reflection: the starting factor (the satellite
// multiplier of an effective-moment phase, the absorption of a time-of-flight reflection), the
// powder clusters' stored factor, and the Shelx-like isotropic and anisotropic and the
// Becker-Coppens Gaussian and Lorentzian models, with the derivatives of the refined
// parameters. All in single precision.
#include <cmath>
#include <cstdlib>
#include <string>

#include "refinement/integrated/kv_sxtal.h"
#include "refinement/integrated/kv_sxtal_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

using sxtal_detail::phase_slot_parameter;
using sxtal_detail::SlotParameter;

constexpr int32_t Ext_Shelx_Iso = 1, Ext_BC_Gauss = 2, Ext_BC_Lorentz = 3, Ext_Shelx_Aniso = 4;

void extinction_warning(const HklReal3& h) {
  Run_State& r = run();
  r.Extinction_Warning_Set = true;
  r.Extinction_Warning = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: " +
                         fio::line("(3f8.2)", h[0], h[1], h[2]) + "  Check cell parameters !!!";
}

// The starting factor y0.
float starting_factor(int32_t n, int32_t r, int32_t p) {
  const Refinement_Arrays& a = arrays();
  const Phase_Controls& f = ph(p);
  float y0 = 1.0f;
  if (f.Minus_K_Added == "Y" && f.Eff_Moment && a.IHKL(r, n) != 0) y0 = float(f.Nvk);
  if (php(p, n).Jtyp == -1 && a.REFS(r, 6, n) > 0.0f) y0 = y0 * a.REFS(r, 6, n);
  return y0;
}

// One model's result: y, d ln y / d ln F2 and, per used parameter, F2 (dy/dE) / y.
struct ModelResult {
  float y = 1.0f;
  float slope = 0.0f;
  int32_t used = 0;
  float d[6]{};
};

ModelResult shelx_isotropic(int32_t n, int32_t p, float lambda, float F2, float S2T) {
  ModelResult m;
  m.used = 1;
  const float x = 0.001f * lambda * lambda * lambda * F2 / S2T;
  float& e1 = params().Phase_Values(p, PS_Ext1, n);
  if (e1 < 0.0f) {
    e1 = 1.0e-5f;
    sxtal_detail::SxtalRunState& w = sxtal_detail::sxtal_run();
    if (!w.Ext1_Warned)
      Write_Message_Value(" => WARNING: negative Ext1 (Shelx-like extinction) replaced by 1.0E-05 for phase:", p,
                          0.0f, 1);
    w.Ext1_Warned = true;
  }
  const float q = 1.0f + e1 * x;
  m.y = 1.0f / std::sqrt(q);
  const float y2 = m.y * m.y;
  m.slope = -0.5f * e1 * x * y2;
  m.d[0] = -0.5f * F2 * x * y2;
  return m;
}

ModelResult shelx_anisotropic(int32_t n, int32_t p, const HklReal3& hkl, float s2, float lambda, float F2,
                               float S2T) {
  ModelResult m;
  m.used = 6;
  const int32_t jtyp = php(p, n).Jtyp;
  const float c = (jtyp == 0 || jtyp == 2) ? 1.0e-6f : 0.001f;
  const float x = c * lambda * lambda * lambda * F2 / S2T * 0.25f / s2;
  const float h = hkl[0], k = hkl[1], l = hkl[2];
  const float mj[6] = {h * h, k * k, l * l, h * k, h * l, k * l};
  float Q = 0.0f;
  for (int32_t j = 0; j < 6; ++j) Q += params().Phase_Values(p, PS_Ext1 + j, n) * mj[j];
  m.y = 1.0f / std::sqrt(1.0f + Q * x);
  const float y2 = m.y * m.y;
  m.slope = -0.5f * Q * x * y2;
  for (int32_t j = 0; j < 6; ++j) m.d[j] = -0.5f * F2 * x * mj[j] * y2;
  return m;
}

// Becker-Coppens: x = R1 F2 / 1.5 a phi with a = 1.5 E1 / P, phi the mosaic function of a and
// E2; y = (1 + 2x + A x^2 / (1 + B x))^(-1/2). The derivatives of x are written in forms that
// stay finite at E1 = 0 and E2 = 0.
ModelResult becker_coppens(int32_t n, int32_t r, int32_t p, int32_t model, float s2, float lambda, float F2,
                            float S2T) {
  const Refinement_Arrays& ra = arrays();
  ModelResult m;
  m.used = 2;
  const float R1 = ra.REFS(r, 1, n), A = ra.REFS(r, 2, n), B = ra.REFS(r, 3, n);
  const float P = php(p, n).Jtyp == -1 ? 1.0f / s2 : lambda / S2T;
  const float E1 = params().Phase_Values(p, PS_Ext1, n), E2 = params().Phase_Values(p, PS_Ext1 + 1, n);
  const float a = 1.5f * E1 / P;
  const float c = R1 * F2 / 1.5f;
  float phi, dx_dE1, dx_dE2;
  if (model == Ext_BC_Gauss) {
    // phi = |E2| / sqrt(E2^2 + a^2 / 2).
    const float q = E2 * E2 + 0.5f * a * a;
    phi = q > 0.0f ? std::fabs(E2) / std::sqrt(q) : 1.0f;
    const float q32 = q * std::sqrt(q);
    dx_dE1 = q > 0.0f ? c * (1.5f / P) * std::fabs(E2) * E2 * E2 / q32 : c * (1.5f / P);
    dx_dE2 = q > 0.0f ? c * a * a * a / (2.0f * q32) * (E2 < 0.0f ? -1.0f : 1.0f) : 0.0f;
  } else {
    // phi = 1.5 E2 / (1.5 E2 + a).
    const float den = 1.5f * E2 + a;
    phi = den != 0.0f ? 1.5f * E2 / den : 1.0f;
    dx_dE1 = den != 0.0f ? c * (1.5f / P) * (1.5f * E2) * (1.5f * E2) / (den * den) : c * (1.5f / P);
    dx_dE2 = den != 0.0f ? 1.5f * c * a * a / (den * den) : 0.0f;
  }
  const float x = c * a * phi;
  const float L = 1.0f + B * x;
  const float M = 1.0f / (1.0f + 2.0f * x + A * x * x / L);
  m.y = std::sqrt(M);
  // dy/dx / y = -y^2 (1 + A x (1 + B x / 2) / L^2).
  const float g = -M * (1.0f + A * x * (1.0f + 0.5f * B * x) / (L * L));
  m.slope = g * x;
  m.d[0] = F2 * g * dx_dE1;
  m.d[1] = F2 * g * dx_dE2;
  return m;
}

}  // namespace

void Extinction_Correction(int32_t n, int32_t r, int32_t p, const HklReal3& hkl, float s2, float lambda) {
  Refinement_Arrays& ra = arrays();
  float& corr = ra.CORR(r, n);
  const float y0 = starting_factor(n, r, p);
  if (std::fabs(hkl[0]) + std::fabs(hkl[1]) + std::fabs(hkl[2]) <= 1.0e-5f) {
    corr = y0;
    return;
  }
  if (std::abs(php(p, n).iPow) > 1) {
    corr = ra.REFS(r, 1, n);
    return;
  }
  const int32_t model = ph(p).Ext_Model;
  if (model < Ext_Shelx_Iso || model > Ext_Shelx_Aniso) {
    corr = y0;
    return;
  }
  // sin theta. At |sin theta| = 1 sin 2theta vanishes and the models are as undefined as
  // beyond it: both keep the starting factor with the warning.
  const float v = std::sqrt(s2) * lambda;
  ModelResult m;
  m.y = NAN;
  if (std::fabs(v) < 1.0f) {
    const float S2T = std::sin(2.0f * std::asin(v));
    const float F2 = ra.FF(r, n);
    if (model == Ext_Shelx_Iso) m = shelx_isotropic(n, p, lambda, F2, S2T);
    else if (model == Ext_Shelx_Aniso) m = shelx_anisotropic(n, p, hkl, s2, lambda, F2, S2T);
    else m = becker_coppens(n, r, p, model, s2, lambda, F2, S2T);
  }
  if (!(m.y > 0.0f) || !std::isfinite(m.y) || !std::isfinite(m.slope)) {
    corr = y0;
    extinction_warning(hkl);
    return;
  }
  corr = y0 * m.y;
  const int32_t npar = codes().Refined_Count;
  if (npar <= 0 || !ra.DERIV.allocated()) return;
  // The kernel's derivatives of F2 become those of F2 y / y (see the header).
  if (m.slope != 0.0f) {
    const float k = 1.0f + m.slope;
    float* d = &ra.DERIV(1);
    for (int32_t j = 0; j < npar; ++j) d[j] = d[j] * k;
  }
  for (int32_t j = 0; j < m.used; ++j) {
    const SlotParameter e = phase_slot_parameter(p, PS_Ext1 + j, n);
    if (e.number != 0 && e.number <= npar) ra.DERIV(e.number) = e.mult * m.d[j];
  }
}

}  // namespace kv
