// Preferred orientation and the intensity corrections of a reflection for the three pattern
// kinds: the exponential and March-Dollase models (one or several axes, with azimuthal
// integration at constant wavelength) averaged over the equivalent reflections, the overall
// displacement factor, surface roughness and the second wavelength's ratio at constant
// wavelength, absorption and extinction at time of flight, and their derivatives.
// Everything is computed in single precision, with the constants as the models state them.
#include <cmath>
#include <string>

#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"

namespace kv {

namespace {

// Each of the three public correction routines evaluates a PoModel for one reflection, multiplies
// its PO by the other corrections into a factor K, stores K in CORR(n, p) and scales the caller's
// Y in place. If derivatives are wanted, model_derivatives then multiplies the entries already in
// DERIV by K and adds the terms of the correction parameters. Those terms use Y after scaling, so
// the order is fixed: evaluate, scale Y, scale DERIV, add. The pattern's Nor selects the model,
// and the kind of pattern limits which values of Nor are accepted.
enum class Kind { Cw, Tof, Ed };

constexpr int32_t PS_Bov = 2, PS_Pref1 = 12, PS_Pref2 = 13, PS_Extinc = 17, PS_Abscor1 = 41, PS_Abscor2 = 42;
constexpr int32_t max_axes = 5;
constexpr float md_floor = 1.0e-5f;

int32_t pn(int32_t ph, int32_t slot, int32_t p) { return params().Phase_Numbers(ph, slot, p); }
// March-Dollase parameters and axis fractions alternate in the phase's slots: axis 1 uses 85 and
// 86, axis 2 uses 87 and 88.
int32_t md_slot(int32_t j) { return 83 + 2 * j; }
int32_t fraction_slot(int32_t j) { return 84 + 2 * j; }

// B(x, y) = sum M(i,i) x_i y_i + 1/2 sum_{i<j} M(i,j) (x_i y_j + x_j y_i).
float bilinear(const fio::Mat3f& M, const murv::Vec3f& x, const murv::Vec3f& y) {
  float b = M(1, 1) * x[0] * y[0] + M(2, 2) * x[1] * y[1] + M(3, 3) * x[2] * y[2];
  // For x = y the half cancels the doubled product, so an off-diagonal element of M is the whole
  // coefficient of x_i x_j, not half of it.
  b += 0.5f * (M(1, 2) * (x[0] * y[1] + x[1] * y[0]) + M(1, 3) * (x[0] * y[2] + x[2] * y[0]) +
               M(2, 3) * (x[1] * y[2] + x[2] * y[1]));
  return b;
}

// Squared cosine between G and the direction (P1, P2, P3, N_P).
float cos2(const fio::Mat3f& M, const murv::Vec3f& G, float rd2, const float* dir) {
  const murv::Vec3f P{dir[0], dir[1], dir[2]};
  const float b = bilinear(M, G, P);
  // rd2 and dir[3] act as the squared lengths of G and of the direction, and neither may be zero.
  // Rounding can leave the result slightly above 1, which is why the callers take the absolute
  // value of 1 - c.
  return b * b / (rd2 * dir[3]);
}

// t^(-3/2) as the cube of a Newton-refined reciprocal square root, and t^(-5/2).
struct PowerPair {
  float m32 = 0, m52 = 0;
};
PowerPair march_powers(float t) {
  const float r0 = 1.0f / std::sqrt(t);
  // One Newton step, r0 (3 - t r0^2) / 2, which leaves an exact r0 unchanged. For t = 4, r0 and r
  // are 0.5, so the pair is 0.125 and 0.03125. t must be positive.
  const float r = -0.5f * r0 * (t * r0 * r0 - 3.0f);
  return {r * r * r, r * r * r * r * r};
}

// One March-Dollase term of parameter r at squared cosine c: value and its derivative in r.
struct MdTerm {
  float value = 0, deriv = 0;
};
MdTerm march_dollase(float r, float c) {
  // r = 1 gives t = 1 and a value of 1 at every angle, which is no texture. With r = 2 and c = 1,
  // t is 4, the value 0.125 and the derivative -1.5 * 4 * 0.03125 = -0.1875.
  const float t = r * r * c + std::fabs(1.0f - c) / r;
  const PowerPair q = march_powers(t);
  return {q.m32, -1.5f * (2.0f * r * c - std::fabs(1.0f - c) / (r * r)) * q.m52};
}

// A March-Dollase parameter at or below 1e-5 divides by zero: 1e-5 is used instead, with one
// warning line per phase and cycle; the stored parameter is left as it is.
float md_parameter(float r, int32_t ph) {
  // A NaN fails this comparison too and is replaced by the floor.
  if (r > md_floor) return r;
  // The added 1 keeps cycle 0 distinct from a stored mark of 0.
  const int32_t mark = cycle().Icyc + 1;
  int32_t& warned = reflections().PO_Small_Warned_Cycle(ph);
  if (warned != mark) {
    warned = mark;
    Write_Message_Value(" => March-Dollase parameter below 1.0E-05 (1.0E-05 used) for phase: ", ph, 0.0f, 1);
  }
  return md_floor;
}

// The equivalents H.R (G_j = sum_i H_i R(i,j)) under the first N_e operators of the phase.
int32_t equivalents(int32_t ph, const murv::Vec3f& H, std::array<murv::Vec3f, 192>& out) {
  const murv::Space_Group& g = kv::ph(ph).Phase_SpaceGroup;
  int32_t ne = g.reduced_op_count * g.centre_code;
  // A centre_code of zero makes the product zero, and twice the reduced count is used instead: 12
  // operators then give 24 equivalents.
  if (ne <= 0) ne = 2 * g.reduced_op_count;
  ne = std::clamp(ne, 0, int32_t(out.size()));
  for (int32_t k = 0; k < ne; ++k) out[std::size_t(k)] = H * g.ops[std::size_t(k)].rotation;
  return ne;
}

// The model's value PO and what its derivatives need.
struct PoModel {
  float PO = 1.0f;
  // The defaults describe a reflection without texture: PO is 1, and the derivative terms built
  // from alpha2, o, Q and D1 vanish.
  float alpha2 = 0, o = 1.0f;  // NORI 0
  float Q = 1.0f, D1 = 0;      // NORI 1
  int32_t naxes = 0;           // NORI 2, 3
  // Fractions, averaged values and averaged derivatives per axis, indexed from 1 as the axes are;
  // element 0 is unused.
  std::array<float, max_axes + 1> f{}, P{}, D{};
};

// Callers carry on without a return after this call, so they depend on the box ending the run.
void stop(std::string_view text) { Stop_Warning_Box(text, 1); }

void exponential_model(PoModel& m, const fio::Mat3f& M, const murv::Vec3f& H, float rd2, const float* dir, float G1,
                       float G2, Kind kind) {
  const float c = cos2(M, H, rd2, dir);
  // Near c = 0 the quotient (1 - c) / c below would overflow or divide by zero, so the limit of
  // the squared angle, (pi/2)^2, is used. The threshold depends on the kind: c = 5e-8 counts as
  // perpendicular for Ed only.
  const bool perpendicular = kind == Kind::Ed ? std::fabs(c) < 1.0e-7f : c < 1.0e-8f;
  if (perpendicular) {
    m.alpha2 = 2.4674013f;
  } else {
    // The angle comes from tan^2 = (1 - c) / c: c = 0.25 gives atan(sqrt(3)) = 1.0472, so alpha2
    // is about 1.097.
    const float a = std::atan(std::sqrt(std::fabs((1.0f - c) / c)));
    m.alpha2 = a * a;
  }
  m.o = std::exp(G1 * m.alpha2);
  m.PO = G2 + (1.0f - G2) * m.o;
}

// G2 is the untextured fraction and the remainder follows the mean over the equivalents. All of
// them share rd2, because symmetry operators keep the length of H.
void march_model(PoModel& m, const fio::Mat3f& M, std::span<const murv::Vec3f> eq, float rd2, const float* dir, float G1,
                 float G2, int32_t ph) {
  const float r = md_parameter(G1, ph);
  float q = 0, d = 0;
  for (const murv::Vec3f& G : eq) {
    const MdTerm t = march_dollase(r, cos2(M, G, rd2, dir));
    q += t.value;
    d += t.deriv;
  }
  const float n = float(eq.size());
  m.Q = q / n;
  m.D1 = d / n;
  m.PO = G2 + (1.0f - G2) * m.Q;
}

// NORI 2 (steps = 0) and NORI 3 (azimuthal integration over `steps` angles, sigma = sin^2 theta).
void multi_axis_model(PoModel& m, int32_t ph, int32_t p, const fio::Mat3f& M, std::span<const murv::Vec3f> eq, float rd2,
                      int32_t steps, float sigma) {
  const Phase_Pattern_Controls& c = php(ph, p);
  m.naxes = std::clamp(c.naxes, 0, max_axes);
  if (m.naxes < 1) {  // no axis given: no texture (an empty sum would cancel the reflection)
    m.PO = 1.0f;
    return;
  }
  float rest = 1.0f;
  for (int32_t j = 1; j < m.naxes; ++j) {
    m.f[std::size_t(j)] = pv(ph, fraction_slot(j), p);
    rest -= m.f[std::size_t(j)];
  }
  // The last axis takes what the others leave, so its own fraction slot is not read: 0.5 and 0.3
  // on two of three axes give 0.2 here.
  m.f[std::size_t(m.naxes)] = rest;
  m.PO = 0;
  const float n = float(eq.size());
  for (int32_t j = 1; j <= m.naxes; ++j) {
    const float dir[4] = {c.PO_Axes(1, j), c.PO_Axes(2, j), c.PO_Axes(3, j), c.PO_Axes(4, j)};
    const float r = md_parameter(pv(ph, md_slot(j), p), ph);
    float sum = 0, dsum = 0;
    for (const murv::Vec3f& G : eq) {
      const float cc = cos2(M, G, rd2, dir);
      if (steps == 0) {
        const MdTerm t = march_dollase(r, cc);
        sum += t.value;
        dsum += t.deriv;
        continue;
      }
      const float a = cc * sigma, b = std::fabs(1.0f - cc) * std::fabs(1.0f - sigma);
      float s = 0, ds = 0;
      for (int32_t k = 1; k <= steps; ++k) {
        // k runs from 1 to steps, so the full circle is covered without counting 0 and 2 pi twice.
        // With 4 steps the squared sine is 1, 0, 1, 0, and the squared cosine alternates between a
        // + b and a.
        const float phi = 6.2831853f * float(k) / float(steps);
        const float sp = std::sin(phi);
        const MdTerm t = march_dollase(r, b * sp * sp + a);
        s += t.value;
        ds += t.deriv;
      }
      sum += s / float(steps);
      dsum += ds / float(steps);
    }
    m.P[std::size_t(j)] = sum / n;
    m.D[std::size_t(j)] = dsum / n;
    m.PO += m.f[std::size_t(j)] * m.P[std::size_t(j)];
  }
}

// The preferred-orientation value by the pattern's NORI, with the stops of each kind.
PoModel evaluate_model(Kind kind, int32_t p, int32_t ph, float rd2, const murv::Vec3f& H, const fio::Mat3f& M,
                        float sin2) {
  PoModel m;
  const int32_t nori = pat(p).Nor;
  const float G1 = pv(ph, PS_Pref1, p), G2 = pv(ph, PS_Pref2, p);
  const bool fixed_zero = std::fabs(G1) < 1.0e-7f && std::fabs(G2) < 1.0e-7f && pn(ph, PS_Pref1, p) == 0 &&
                          pn(ph, PS_Pref2, p) == 0;
  // Both parameters zero and not refined means no correction. Without this exit, NORI 1 would
  // raise G1 = 0 to the floor and apply an extreme texture. For Cw and Tof it is limited to NORI
  // below 2, since the multi-axis models read other slots. It also comes before the stops below,
  // so an Ed pattern with NORI 2 can leave here.
  if (fixed_zero && (kind == Kind::Ed || nori < 2)) return m;
  if (kind == Kind::Ed && nori == 2) stop(" P.Orient. Model not available ");
  if (kind == Kind::Tof && nori == 3) stop(" Illegal value of NORI for TOF ");
  const int32_t top = kind == Kind::Cw ? 3 : kind == Kind::Tof ? 2 : 1;
  if (nori < 0 || nori > top) stop(" Illegal value of NORI  ");
  const Phase_Pattern_Controls& c = php(ph, p);
  const float dir1[4] = {c.Pref_Dir(1, 1), c.Pref_Dir(2, 1), c.Pref_Dir(3, 1), c.Pref_Dir(4, 1)};
  if (nori == 0) {
    exponential_model(m, M, H, rd2, dir1, G1, G2, kind);
    return m;
  }
  std::array<murv::Vec3f, 192> eq;
  int32_t ne = 1;
  // An Ed reflection is evaluated for H alone, without averaging over equivalents.
  if (kind == Kind::Ed) eq[0] = H;
  else ne = equivalents(ph, H, eq);
  const std::span<const murv::Vec3f> list(eq.data(), std::size_t(ne));
  if (nori == 1) march_model(m, M, list, rd2, dir1, G1, G2, ph);
  else multi_axis_model(m, ph, p, M, list, rd2, nori == 3 ? std::max(c.N_Int_steps, 1) : 0, sin2);
  return m;
}

void add_deriv(int32_t number, float value) {
  // A number of zero or less belongs to a parameter that is not refined. Terms are added rather
  // than assigned, so parameters sharing one number sum their contributions.
  if (number > 0 && number <= arrays().DERIV.ubound(1)) arrays().DERIV(number) += value;
}

// Scales DERIV by K and adds the preferred-orientation and displacement terms.
void model_derivatives(Kind kind, int32_t p, int32_t ph, float s2, const PoModel& m, float K, float Y) {
  const int32_t npar = std::min(codes().Refined_Count, arrays().DERIV.allocated() ? arrays().DERIV.ubound(1) : 0);
  // This must precede every add_deriv: the terms added below use a Y that already contains K and
  // would otherwise be multiplied by it twice.
  for (int32_t j = 1; j <= npar; ++j) arrays().DERIV(j) *= K;
  add_deriv(pn(ph, PS_Bov, p), -2.0f * s2 * Y);
  const int32_t nori = pat(p).Nor;
  const float G2 = pv(ph, PS_Pref2, p);
  const bool known = kind == Kind::Ed ? (nori == 0 || nori == 1) : (nori >= 0 && nori <= 3);
  // Catches an Ed pattern whose unsupported NORI passed evaluate_model through the fixed-zero
  // exit.
  if (!known) stop(" P.Orient. Model not available ");
  if (nori == 0) {
    // Y / PO removes the orientation factor and keeps all the others, so multiplying by dPO/dG1
    // gives dY/dG1. The other orientation terms work in the same way.
    add_deriv(pn(ph, PS_Pref1, p), m.alpha2 * (1.0f - G2) * m.o * Y / m.PO);
    add_deriv(pn(ph, PS_Pref2, p), (1.0f - m.o) * Y / m.PO);
  } else if (nori == 1) {
    add_deriv(pn(ph, PS_Pref1, p), (1.0f - G2) * m.D1 * Y / m.PO);
    add_deriv(pn(ph, PS_Pref2, p), (1.0f - m.Q) * Y / m.PO);
  } else {
    for (int32_t j = 1; j <= m.naxes; ++j) {
      const std::size_t u = std::size_t(j);
      add_deriv(pn(ph, md_slot(j), p), m.f[u] * m.D[u] * Y / m.PO);
      // Raising one fraction lowers the last by the same amount, hence the difference from the
      // last axis; for the last axis itself the term is zero.
      add_deriv(pn(ph, fraction_slot(j), p), (m.P[u] - m.P[std::size_t(m.naxes)]) * Y / m.PO);
    }
  }
}

bool wants(int32_t want_derivatives) { return want_derivatives != 0 && codes().Refined_Count > 0; }

// Surface roughness of constant-wavelength X-ray patterns: SR, with a = Tau y, y = 1/sin theta.
struct Roughness {
  bool on = false;
  float SR = 1.0f, a = 0, y = 0;
};
Roughness roughness(int32_t p, float sin2) {
  Roughness r;
  const Pattern_Controls& c = pat(p);
  const bool geometry = c.Ilo == 0 || c.Ilo == 3 || c.Ilo == -1 || c.Ilo == -2;
  if (!((c.MORE == 1 || c.MORE == 3) && geometry && (c.Job == 0 || c.Job == 2))) return r;
  r.on = true;
  const float y0 = 1.0f / std::sqrt(sin2);
  // The same Newton step as in march_powers, applied to sin^2 theta: 0.25 gives y = 2.
  r.y = -0.5f * y0 * (sin2 * y0 * y0 - 3.0f);
  const auto& g = params().Global_Values;
  r.a = g(GS_Tau, p) * r.y;
  // With Tau = 0.1 and y = 2, a is 0.2; P0 = 0.05 and Cp = 0.5 then give SR = 1 - 0.05 - 0.5 * 0.2
  // * 0.8 = 0.87.
  r.SR = 1.0f - g(GS_P0, p) - g(GS_Cp, p) * r.a * (1.0f - r.a);
  return r;
}

}  // namespace

// Slots D, E and F go to (2,3), (1,3) and (1,2), in that order. The values are stored unhalved,
// and bilinear reads only the upper triangle.
fio::Mat3f phase_metric(int32_t ph, int32_t p) {
  const auto v = [&](int32_t s) { return params().Phase_Values(ph, s, p); };
  fio::Mat3f M;
  M(1, 1) = v(PS_Cell_A);
  M(2, 2) = v(PS_Cell_B);
  M(3, 3) = v(PS_Cell_C);
  M(2, 3) = M(3, 2) = v(PS_Cell_D);
  M(1, 3) = M(3, 1) = v(PS_Cell_E);
  M(1, 2) = M(2, 1) = v(PS_Cell_F);
  return M;
}

void Pref_Orient_Cw(int32_t p, int32_t w, int32_t n, int32_t ph, float rd2, float s2, const murv::Vec3f& H,
                    const fio::Mat3f& M, float sin2, float& Y, int32_t want_derivatives) {
  const PoModel m = evaluate_model(Kind::Cw, p, ph, rd2, H, M, sin2);
  const Roughness r = roughness(p, sin2);
  const float Rw = w == 2 ? pat(p).Lambda_Weight(2) : 1.0f;
  const float K = std::exp(-2.0f * pv(ph, PS_Bov, p) * s2) * m.PO * r.SR * Rw;
  arrays().CORR(n, p) = K;
  Y *= K;
  if (!wants(want_derivatives)) return;
  model_derivatives(Kind::Cw, p, ph, s2, m, K, Y);
  const auto& num = params().Global_Numbers;
  // Y is proportional to Rw, so its derivative is Y / Rw; a zero ratio is skipped because it
  // cannot be divided out.
  if (w == 2 && Rw != 0.0f) add_deriv(num(GS_Ratio, p), Y / Rw);
  if (r.on) {
    const float cp = params().Global_Values(GS_Cp, p);
    add_deriv(num(GS_P0, p), -Y / r.SR);
    add_deriv(num(GS_Cp, p), -r.a * (1.0f - r.a) * Y / r.SR);
    // The derivative of a (1 - a) in Tau is y (1 - 2a), because a = Tau y.
    add_deriv(num(GS_Tau, p), -cp * r.y * (1.0f - 2.0f * r.a) * Y / r.SR);
  }
}

namespace {

// Absorption of a time-of-flight reflection at wavelength lambda and d ln T / d ABSCOR1, ABSCOR2.
struct TofAbsorption {
  float T = 1.0f, dA1 = 0, dA2 = 0;
};
TofAbsorption tof_absorption(int32_t p, int32_t ph, float lambda, float sb) {
  TofAbsorption t;
  const float a1 = pv(ph, PS_Abscor1, p), a2 = pv(ph, PS_Abscor2, p);
  const float sb2 = sb * sb;
  switch (pat(p).Iabscor) {
    case 1: {
      const float x = a1 * lambda + a2;
      float dx;
      // Small x would lose its digits in 1 - exp(-2x) and divide by zero at 0, so a series is used
      // there and for negative x. At x = 1 the closed form gives T = 0.432 and dx = -0.687; at x =
      // 0 the series gives 1 and -1.
      if (x > 0.001f) {
        t.T = (1.0f - std::exp(-2.0f * x)) / (2.0f * x);
        dx = (std::exp(-2.0f * x) / t.T - 1.0f) / x;
      } else {
        t.T = 1.0f - x + 2.0f * x * x / 3.0f;
        dx = (4.0f * x / 3.0f - 1.0f) / t.T;
      }
      // dx is d ln T / dx, and x = a1 lambda + a2, so the chain rule adds lambda for the first
      // parameter and 1 for the second.
      t.dA1 = dx * lambda;
      t.dA2 = dx;
      break;
    }
    case 2: {
      const float y = a1 * lambda;
      t.T = std::exp(-(1.7133f - 0.0368f * sb2) * y + (0.0927f + 0.375f * sb2) * y * y);
      t.dA1 = -lambda * (1.7133f - 0.0368f * sb2 - 2.0f * (0.0927f + 0.375f * sb2) * y);
      break;
    }
    case 3:
      t.T = std::exp(-a1 * lambda);
      t.dA1 = -lambda;
      break;
    case 4: {
      const float y = a1 * lambda;
      const CylinderCoefficients c = cylinder_coefficients(sb);
      t.T = cylinder_absorption(c, y);
      t.dA1 = cylinder_absorption_dlog(c, y) * lambda;
      break;
    }
    // Any other Iabscor leaves T at 1 and both derivatives at 0.
    default:
      break;
  }
  return t;
}

// Extinction of a time-of-flight reflection and d ln E / d Extinc.
struct TofExtinction {
  float E = 1.0f, dlog = 0;
};
TofExtinction tof_extinction(int32_t p, int32_t ph, int32_t n, float lambda, float sb) {
  TofExtinction e;
  const float ext = pv(ph, PS_Extinc, p);
  // Written as a negation so that NaN, like zero or a negative value, leaves E at 1 with no
  // derivative.
  if (!(ext > 0.0f)) return e;
  const float V = php(ph, p).Cell_Volume(1);
  // dxde is dx/dExtinc and depends on FF(n, p), which must be filled before this call.
  const float dxde = arrays().FF(n, p) * (lambda / V) * (lambda / V);
  const float x = ext * dxde;
  const float eb = 1.0f / std::sqrt(1.0f + x);
  float el, del;
  // Two expansions of el, in x below 1 and in 1/x from there on. Each del is the term-by-term
  // derivative of its el, so the two must be changed together.
  if (x < 1.0f) {
    el = 1.0f - x / 2.0f + x * x / 4.0f - 5.0f * x * x * x / 48.0f;
    del = -0.5f + 0.5f * x - 0.3125f * x * x;
  } else {
    const float z = 1.0f / x, rz = std::sqrt(z);
    el = 0.7978846f * rz * (1.0f - z / 8.0f - 3.0f * z * z / 128.0f - 15.0f * z * z * z / 1024.0f);
    del = 0.7978846f * rz * z *
          (-0.5f + 0.1875f * z + 0.05859375f * z * z + 0.05126953f * z * z * z);
  }
  const float deb = -0.5f / ((1.0f + x) * std::sqrt(1.0f + x));
  const float sb2 = sb * sb;
  // Interpolates from el at sb = 0 to eb at sb = 1. For x = 0.5 and sb^2 = 0.25, el = 0.7995 and
  // eb = 0.8165 give E = 0.804.
  e.E = el + (eb - el) * sb2;
  e.dlog = (del + (deb - del) * sb2) / e.E * dxde;
  return e;
}

}  // namespace

void Pref_Orient_Tof(int32_t p, int32_t n, int32_t ph, float rd2, float s2, const murv::Vec3f& H, const fio::Mat3f& M,
                     float& Y, int32_t want_derivatives) {
  // sin^2 theta is passed as 0 because only NORI 3 uses it, and that model stops the run for this
  // kind.
  const PoModel m = evaluate_model(Kind::Tof, p, ph, rd2, H, M, 0.0f);
  const float two_sb = params().Global_Values(GS_Lambda, p);
  // REFS(n, 4, p) must already be set for this row; the GS_Lambda slot serves here as twice sb.
  const float lambda = arrays().REFS(n, 4, p) * two_sb;
  const float sb = 0.5f * two_sb;
  const TofAbsorption a = tof_absorption(p, ph, lambda, sb);
  const TofExtinction e = tof_extinction(p, ph, n, lambda, sb);
  const float K = std::exp(-2.0f * pv(ph, PS_Bov, p) * s2) * m.PO * a.T * e.E;
  arrays().CORR(n, p) = K;
  Y *= K;
  if (!wants(want_derivatives)) return;
  model_derivatives(Kind::Tof, p, ph, s2, m, K, Y);
  // The absorption and extinction terms are logarithmic derivatives, so multiplying by the scaled
  // Y completes them.
  add_deriv(pn(ph, PS_Abscor1, p), a.dA1 * Y);
  add_deriv(pn(ph, PS_Abscor2, p), a.dA2 * Y);
  add_deriv(pn(ph, PS_Extinc, p), e.dlog * Y);
}

void Pref_Orient_Ed(int32_t p, int32_t n, int32_t ph, float rd2, float s2, const murv::Vec3f& H, const fio::Mat3f& M,
                    float& Y, int32_t want_derivatives) {
  const PoModel m = evaluate_model(Kind::Ed, p, ph, rd2, H, M, 0.0f);
  // Only displacement and orientation enter K here, so model_derivatives supplies all the terms
  // and nothing is added after it.
  const float K = std::exp(-2.0f * pv(ph, PS_Bov, p) * s2) * m.PO;
  arrays().CORR(n, p) = K;
  Y *= K;
  if (!wants(want_derivatives)) return;
  model_derivatives(Kind::Ed, p, ph, s2, m, K, Y);
}

}  // namespace kv
