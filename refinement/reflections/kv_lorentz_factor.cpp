// The Lorentz, polarisation and absorption factor of a reflection by the pattern's kind and
// geometry code Ilo, with the footprint, layered-sample and user corrections, and the
// coefficient set of the cylinder absorption that the time-of-flight correction shares.
#include <cassert>
#include <cmath>

#include "murvlib/murv_math_general.h"  // sind_sp, locate_r
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"

namespace kv {

namespace {

constexpr int32_t Uni_Tof = 1, Uni_Energy = 2, Uni_Q = 3, Uni_S = 4;

bool xray_job(int32_t job) { return job == 0 || job == 2; }

// Product of the layers above phase ph and, for ph itself, its own layer, in a layered sample
// (phase 1 on top).
float layer_attenuation(int32_t ph, int32_t p, float sinth) {
  float a = 1.0f;
  for (int32_t j = 1; j < ph; ++j) a *= std::exp(-2.0f * php(j, p).Rmua / sinth);
  const float own = php(ph, p).Rmua;
  if (own > 1.0e-5f) a *= 0.5f * (1.0f - std::exp(-2.0f * own / sinth)) / own;
  return a;
}

// The asymmetric transmission plate of Ilo 4 with the fixed angle alpha. Where
// sin(2theta + alpha) = sin(alpha) the formula is 0/0; its limit (mu/sin alpha) exp(-mu/sin alpha)
// stands there.
float transmission_plate(float mu, float position, float alpha) {
  const float sa = murv::sind_sp(alpha), sp = murv::sind_sp(position + alpha);
  const float den = 1.0f - sa / sp;
  if (std::fabs(den) < 1.0e-6f || !std::isfinite(den)) return (mu / sa) * std::exp(-mu / sa);
  return (std::exp(-mu / sp) - std::exp(-mu / sa)) / den;
}

// Absorption of Ilo 0, 3 and -2 by Iabscor.
float flat_absorption(int32_t iabscor, float mu, float sinth) {
  const float s2 = sinth * sinth;
  if (iabscor == 2) return std::exp(-(1.7133f - 0.0368f * s2) * mu + (0.0927f + 0.375f * s2) * mu * mu);
  if (iabscor == 4) return cylinder_absorption(cylinder_coefficients(sinth), mu);
  return 1.0f;
}

float polarisation(const Pattern_Controls& c, float sin2, float fs) {
  const float pc = (1.0f - 2.0f * sin2) * (1.0f - 2.0f * sin2);
  const float K = c.Rpolarz;
  if (c.Ins == 4) return 1.0f - K + K * pc;
  switch (c.Ilo) {
    case 0: case 1: case 6:
      return fs * (1.0f + c.Cthm * pc);
    case 2: case 4: {
      const float rc = std::sqrt(std::fabs(c.Cthm));
      return fs * (K * (1.0f + c.Cthm * pc) / (1.0f + c.Cthm) + (1.0f - K) * (1.0f + rc * pc) / (1.0f + rc));
    }
    case 3: case -2:
      return 1.0f - K + K * pc;
    default:
      return 1.0f;
  }
}

// The Ilo 6 factor; 1 (its value whenever theta' = theta) where a denominator vanishes (the
// first counts as zero below 1e-5 sin^2 theta, which single precision cannot resolve).
float ilo6_factor(float sinth, float costh, float position, float sent0) {
  const float g = sent0 / 2.0f, tp = position / 2.0f;
  const float tg = murv::tand_sp(g), sg = murv::sind_sp(g);
  const float d1 = sinth * sinth - tg * tg * costh * costh;
  const float s1 = murv::sind_sp(tp + g), s2 = murv::sind_sp(tp - g);
  if (std::fabs(d1) <= 1.0e-5f * sinth * sinth || s1 == 0.0f || s2 == 0.0f) return 1.0f;
  const float d2 = (1.0f / s1 + 1.0f / s2) * sg;
  if (d2 == 0.0f) return 1.0f;
  const float f = (2.0f * sinth * tg / d1) / d2;
  return std::isfinite(f) ? f : 1.0f;
}

// The user correction of Cor 1 (a table x, y, the value y_m at and above the last abscissa) or
// of a correction polynomial (type 1).
float user_correction(const Pattern_Controls& c, float x) {
  const CorrectionTable& t = c.Corr_Table;
  assert(t.N <= NPRC);
  const int32_t m = std::min(t.N, NPRC);
  if (c.Cor == 1) {
    if (m < 1) return 1.0f;
    std::span<const float> xs(t.S.begin(), std::size_t(m));
    const int32_t i = murv::locate_r(xs, m, x);
    if (i >= m) return t.A(m);
    return t.A(i) + (x - t.S(i)) / (t.S(i + 1) - t.S(i)) * (t.A(i + 1) - t.A(i));
  }
  if (t.Kind == 1 && m >= 1) {
    float v = t.A(1), xp = 1.0f;
    for (int32_t i = 1; i < m; ++i) {
      xp *= x;
      v += t.A(i + 1) * xp;
    }
    return v;
  }
  return 1.0f;
}

}  // namespace

CylinderCoefficients cylinder_coefficients(float s) {
  CylinderCoefficients c;
  const float rs = std::sqrt(s);
  c.C2 = 0.109561f * rs - 26.0456f + (25.99978f - 0.01911f * std::pow(s, 0.25f)) * std::exp(-0.024514f * s);
  c.C3 = s * ((0.871081f * s + 1.219077f) * rs - 0.39499f - 0.2327f * s * s) - 0.02489f - 1.31268f * s * s;
  c.C4 = 0.003045f + 0.018167f * s - 0.03305f * s * s;
  c.C4p = 0.01433902f + s * (0.11075504f + s * (-0.0877629f + s * (0.1002088f - 0.0336778f * s)));
  c.C5 = (0.013869f - 0.01249f * s) * std::exp(3.27094f * s) +
         (13.77317f * s + 0.337894f) / std::pow(1.0f + 11.53544f * s, 1.555039f);
  c.C6 = 1.163198f - 0.13576f * rs + 1.933433f / std::pow(1.0f + 23.12967f * s, 1.686715f);
  c.C7 = 4.4365e-4f - 0.004259f / std::pow(1.0f + 0.41051f * s, 148.4202f);
  return c;
}

float cylinder_absorption(const CylinderCoefficients& c, float mu) {
  if (mu < 3.0f) return std::exp(-mu * (1.697653f + mu * (c.C2 + mu * (c.C3 + mu * c.C4))));
  return c.C7 + (c.C4p - c.C7) / std::pow(1.0f + (mu - 3.0f) * c.C5, c.C6);
}

float cylinder_absorption_dlog(const CylinderCoefficients& c, float mu) {
  if (mu < 3.0f) return -(1.697653f + mu * (2.0f * c.C2 + mu * (3.0f * c.C3 + mu * 4.0f * c.C4)));
  const float b = 1.0f + (mu - 3.0f) * c.C5;
  const float a = cylinder_absorption(c, mu);
  const float da = -(c.C4p - c.C7) * c.C6 * c.C5 / std::pow(b, c.C6 + 1.0f);
  return da / a;
}

void Lorentz_Polar_Absorption(int32_t ph, int32_t p, float r, float sinth, float costh, float position, float& L,
                              int32_t w) {
  const Pattern_Controls& c = pat(p);
  if (c.Uni == Uni_Tof) {
    L = 0.5f * params().Global_Values(GS_Lambda, p) * r * r * r * r * user_correction(c, position);
    return;
  }
  if (c.Uni == Uni_Energy) {
    L = r * r;
    return;
  }
  if (c.Uni == Uni_Q || c.Uni == Uni_S) {  // no sin theta for these kinds: the factor 1
    L = 1.0f;
    return;
  }
  const float sin2 = sinth * sinth;
  float fs = 1.0f, g = 1.0f;
  const bool xray = xray_job(c.Job);
  if (c.Sent0 > 0.0f && (c.Ilo == 0 || c.Ilo == 3 || c.Ilo == -1) && xray) {
    const float se = murv::sind_sp(c.Sent0 / 2.0f);
    if (sinth <= se) fs = sinth / se;
  }
  if (c.Ilo == 1) {
    const float den = murv::sind_sp(position - c.PSD);
    if (den == 0.0f) {  // 2theta = alpha: the divisor grows without bound
      L = 0.0f;
      return;
    }
    g = 1.0f + murv::sind_sp(c.PSD) / den;
  }
  const float lorentz = 2.0f * sin2 * costh * g;
  const float mu = c.MuR_Pair(w == 2 ? 2 : 1);
  if (c.Ilo == 5 || c.Ilo == 6) {
    L = (xray ? layer_attenuation(ph, p, sinth) : 1.0f) / (2.0f * sin2 * costh);
  } else if (mu < 1.0e-6f) {
    L = c.Ilo == -1 ? 1.0f : 1.0f / lorentz;
  } else if (c.Ilo == -1) {
    L = 1.0f;
  } else {
    float a = 1.0f;
    if (c.Ilo == 0 || c.Ilo == 3 || c.Ilo == -2) a = flat_absorption(c.Iabscor, mu, sinth);
    else if (c.Ilo == 2) a = std::exp(-mu / costh) / costh;
    else if (c.Ilo == 4) a = transmission_plate(mu, position, c.PSD);
    L = a / lorentz;
  }
  const bool has_polarisation = c.Ilo == 0 || c.Ilo == 1 || c.Ilo == 2 || c.Ilo == 3 || c.Ilo == -2 ||
                                c.Ilo == 4 || c.Ilo == 6;
  if (has_polarisation && (c.Job == 0 || (c.Job == 2 && c.Ilo != -1))) L *= polarisation(c, sin2, fs);
  if (c.Ilo == 6) L *= ilo6_factor(sinth, costh, position, c.Sent0);
  L *= user_correction(c, position);
}

}  // namespace kv
