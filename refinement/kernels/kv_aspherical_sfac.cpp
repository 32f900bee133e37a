// The flipping-ratio kernel of polarised-neutron single-crystal data: nuclear and aspherical
// magnetic structure factors of a job +-10 phase, the flipping ratio R = I+/I- with the beam
// polarisations and optionally extinction, and the derivatives of R with respect to the
// magnetic scale, the extinction parameters and the form-factor parameters; with the
// extinction factors of the polarised intensities.
#include <algorithm>
#include <cmath>
#include <vector>

#include "murvlib/murv_messages.h"
#include "murvlib/murv_reflections_utilities.h"
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/kernels/kv_extinction_cylinder.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

constexpr float two_pi = 6.2831855f;
constexpr int32_t first_ff = 19, n_ff = NAT_P - first_ff + 1;  // slots 19..64
constexpr int32_t ext_slot = 13;                                 // Ext1 .. Ext6 in 13 .. 18

bool multipolar(std::string_view t) {
  return t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "OCTU" || t == "DISP" || t == "MULT";
}

// Warnings shown once per run: the scale selector per phase, "OCTU" per atom.
struct AsphericalState {
  std::vector<uint8_t> Scale_Warned, Octu_Warned;
  void reset() {
    Scale_Warned.assign(std::size_t(NPHT) + 1, 0);
    Octu_Warned.assign(std::size_t(NATS) + 1, 0);
  }
};
AsphericalState& aspherical_state() {
  static AsphericalState s = [] {
    AsphericalState t;
    t.reset();
    return t;
  }();
  return s;
}
const fio::Registered_State aspherical_registration{"kv::aspherical_sfac", fio::State_Scope::Run,
                                                    [] { aspherical_state().reset(); }};

void octu_warning(int32_t i) {
  uint8_t& w = aspherical_state().Octu_Warned[std::size_t(std::clamp(i, 0, NATS))];
  if (w) return;
  w = 1;
  if (fio::Unit* u = run_unit(Unit_Listing))
    u->out() << " => Warning: atom " << fio::trim_view(atom(i).Atom_Label.view())
             << " has the form-factor code OCTU, which has no terms: its magnetic form factor is 0\n";
}

// What one atom leaves for the derivatives: its magnetic sums before the factor L_j = Occ K w,
// the factor Occ K, w, the derivatives of w ("MPOL"), and its block of form-factor sums.
struct AtomTerms {
  float AM = 0, BM = 0, occk = 0, w = 0;
  float dw[4] = {};
  bool mpol = false;
  int32_t block = -1;
};
struct Work {
  std::vector<AtomTerms> atoms;
  std::vector<float> sums;  // per block: dC_re, dS_re, dC_im, dS_im of the 46 slots
};
Work& work() {
  static Work w;
  return w;
}

}  // namespace

void Polarised_Extinction(int32_t Ipat, int32_t Iref, int32_t Iph, const HklReal3& h, float Stl2, float AN,
                          float BN, float AM, float BM, float& yp, float& ym, float& ys, std::array<float, 6>& dYp,
                          std::array<float, 6>& dYm, std::array<float, 6>& dYs, std::array<float, 6>& dF) {
  yp = ym = ys = 1.0f;
  dYp.fill(0.0f);
  dYm.fill(0.0f);
  dYs.fill(0.0f);
  dF.fill(0.0f);
  const Phase_Pattern_Controls& pp = php(Iph, Ipat);
  const int32_t model = ph(Iph).Ext_Model;
  if (std::lround(std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2])) == 0 || std::abs(pp.iPow) >= 2 || model < 1 ||
      model > 4)
    return;
  const Refinement_Arrays& ra = arrays();
  const Param_State& prm = params();
  const float lambda = pp.Lambda;
  const float q2 = ra.GAM(Iref, Ipat);
  const float sl2 = Stl2 * lambda * lambda;
  const float s2t = model == 4 ? std::sin(2.0f * std::asin(lambda * std::sqrt(Stl2)))
                               : 2.0f * std::sqrt(sl2 * (1.0f - sl2));
  // A reflection at or beyond the back-scattering limit has no sin 2theta to divide by.
  if (!(s2t > 0.0f) || !(Stl2 > 0.0f)) return;
  const float FN2 = AN * AN + BN * BN, FM2 = AM * AM + BM * BM, P = AN * AM + BN * BM;
  const float I[3] = {FN2 + q2 * (FM2 + 2.0f * P), FN2 + q2 * (FM2 - 2.0f * P), q2 * (1.0f - q2) * FM2};
  // d I / d A_M and d I / d B_M, halved: the factors of the derivative formulas.
  const float fa[3] = {q2 * (AM + AN), q2 * (AM - AN), q2 * (1.0f - q2) * AM};
  const float fb[3] = {q2 * (BM + BN), q2 * (BM - BN), q2 * (1.0f - q2) * BM};
  float* y[3] = {&yp, &ym, &ys};
  std::array<float, 6>* dY[3] = {&dYp, &dYm, &dYs};
  const float l3 = lambda * lambda * lambda * 0.001f / s2t;
  auto ext = [&](int32_t e) { return prm.Phase_Values(Iph, ext_slot + e - 1, Ipat); };
  if (model == 1) {
    const float g = ext(1);
    for (int32_t q = 0; q < 3; ++q) {
      const float x = I[q] * l3;
      const float base = 1.0f + g * x;
      if (!(base > 0.0f)) continue;  // an extinction parameter far below 0: no factor
      const float v = 1.0f / std::sqrt(base);
      *y[q] = v;
      (*dY[q])[0] = -x * v * v * v / 2.0f;
      if (std::fabs(I[q]) > 0.001f) {
        dF[std::size_t(2 * q)] = (v * v * v - v) * fa[q] / I[q];
        dF[std::size_t(2 * q + 1)] = (v * v * v - v) * fb[q] / I[q];
      }
    }
  } else if (model == 2 || model == 3) {
    const std::array<float, 4> rec{ra.REFS(Iref, 1, Ipat), lambda / s2t, ra.REFS(Iref, 2, Ipat),
                                   ra.REFS(Iref, 3, Ipat)};
    const bool refined = prm.Phase_Numbers(Iph, ext_slot, Ipat) != 0 || prm.Phase_Numbers(Iph, ext_slot + 1, Ipat) != 0;
    for (int32_t q = 0; q < 3; ++q) {
      float d1 = 0, d2 = 0;
      Extinction_Mosaic(I[q], rec, ext(1), ext(2), model - 1, *y[q], refined ? &d1 : nullptr, refined ? &d2 : nullptr);
      (*dY[q])[0] = d1;
      (*dY[q])[1] = d2;
      // dy/dI by a central difference of the mosaic factor (it gives no derivative by the
      // intensity), so that the scale and form-factor derivatives of R see the extinction.
      if (std::fabs(I[q]) > 0.001f) {
        const float dI = 5.0e-3f * std::fabs(I[q]);
        float up = 1, dn = 1;
        Extinction_Mosaic(I[q] + dI, rec, ext(1), ext(2), model - 1, up);
        Extinction_Mosaic(I[q] - dI, rec, ext(1), ext(2), model - 1, dn);
        const float dydI = (up - dn) / (2.0f * dI);
        dF[std::size_t(2 * q)] = 2.0f * dydI * fa[q];
        dF[std::size_t(2 * q + 1)] = 2.0f * dydI * fb[q];
      }
    }
  } else {
    const float hh[6] = {h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
    float t = 0.0f;
    for (int32_t e = 0; e < 6; ++e) t += ext(e + 1) * hh[e];
    for (int32_t q = 0; q < 3; ++q) {
      const float v = I[q] * l3 * 0.25f / Stl2;
      const float base = 1.0f + t * v;
      if (!(base > 0.0f)) continue;
      const float yy = 1.0f / std::sqrt(base), y3 = yy * yy * yy;
      *y[q] = yy;
      for (int32_t e = 0; e < 6; ++e) (*dY[q])[std::size_t(e)] = -0.5f * y3 * v * hh[e];
      if (I[q] >= 1.0e-5f) {
        dF[std::size_t(2 * q)] = -t * v * y3 * fa[q] / I[q];
        dF[std::size_t(2 * q + 1)] = -t * v * y3 * fb[q] / I[q];
      }
    }
  }
}

namespace {

// What the atom sums of one reflection read.
struct AsphReflection {
  int32_t Ipat, Iph, Nsym;
  float Stl2;
  const HklReal3& h;
  const Phase_Controls& phase;
  bool acentric, derivs, nuc_from_file;
  ComplexFormFactor object_ff;
};

// The nuclear sums and magnetic sums of one atom over the operators.
struct AsphOpSums {
  float nc_re = 0, nc_im = 0, ns_re = 0, ns_im = 0;  // nuclear cosine and sine sums of c
  float mc_re = 0, mc_im = 0, ms_re = 0, ms_im = 0;  // magnetic ones of f
};

// Sums atom i (species t) over the operators; with ff_model its magnetic form factor comes
// from its multipole terms at each rotated scattering vector (and their derivatives into ds),
// else it is f0. dRe and dIm are the caller's scratch for the multipole derivatives.
void asph_operator_sums(const AsphReflection& rf, int32_t i, int32_t t, const Local_Frame_Record* frame, bool ff_model,
                        bool ff_derivs, float f0_re, float f0_im, float* ds, float* dRe, float* dIm,
                        AsphOpSums& os) {
  const Param_State& prm = params();
  auto v = [&](int32_t s) { return prm.Atom_Values(i, s); };
  const HklReal3& h = rf.h;
  const murv::Space_Group& group = rf.phase.Phase_SpaceGroup;
  const bool acentric = rf.acentric;
  const float x = v(AS_X), y = v(AS_Y), z = v(AS_Z);
  const float b[6] = {v(13), v(14), v(15), v(16), v(17), v(18)};
  for (int32_t s = 1; s <= rf.Nsym; ++s) {
    const murv::Sym_Op& op = group.ops[std::size_t(s - 1)];
    float hr[3];
    for (int c = 1; c <= 3; ++c)
      hr[c - 1] = h[0] * float(op.rotation(1, c)) + h[1] * float(op.rotation(2, c)) + h[2] * float(op.rotation(3, c));
    const float phi = two_pi * (hr[0] * x + hr[1] * y + hr[2] * z + h[0] * op.translation[0] +
                                h[1] * op.translation[1] + h[2] * op.translation[2]);
    const float T = std::exp(-(b[0] * hr[0] * hr[0] + b[1] * hr[1] * hr[1] + b[2] * hr[2] * hr[2] +
                               2.0f * b[3] * hr[0] * hr[1] + 2.0f * b[4] * hr[0] * hr[2] + 2.0f * b[5] * hr[1] * hr[2]));
    const float tc = T * std::cos(phi), ts_ = T * std::sin(phi);
    if (!rf.nuc_from_file) {
      float c_re = 1.0f, c_im = 0.0f;
      if (t < 0 && rf.object_ff)
        rf.object_ff(rf.Ipat, rf.Iph, t, i, rf.Stl2, {hr[0], hr[1], hr[2]}, c_re, c_im, nullptr, nullptr);
      os.nc_re += c_re * tc, os.nc_im += c_im * tc;
      if (acentric) os.ns_re += c_re * ts_, os.ns_im += c_im * ts_;
    }
    float f_re = f0_re, f_im = f0_im;
    if (ff_model) {
      // The direction of the rotated scattering vector h R in the atom's local frame: the
      // image of the atom under the operator scatters as the atom itself at h R.
      const murv::Vec3f u = murv::unit_cart_hklr({hr[0], hr[1], hr[2]}, rf.phase.Phase_Cell);
      std::array<float, 3> d{u[0], u[1], u[2]};
      if (frame)
        for (int32_t r = 1; r <= 3; ++r)
          d[std::size_t(r - 1)] =
              frame->Frame_Matrix(r, 1) * u[0] + frame->Frame_Matrix(r, 2) * u[1] + frame->Frame_Matrix(r, 3) * u[2];
      f_re = f_im = 0.0f;
      Multipole_Terms(rf.Ipat, i, rf.Stl2, d, f_re, f_im, ff_derivs ? dRe : nullptr, ff_derivs ? dIm : nullptr);
      if (ff_derivs) {
        for (int32_t e = 0; e < n_ff; ++e) {
          const float dr = dRe[first_ff - 1 + e], di = dIm[first_ff - 1 + e];
          float* q = ds + 4 * e;
          q[0] += tc * dr, q[2] += tc * di;
          if (acentric) q[1] += ts_ * dr, q[3] += ts_ * di;
        }
      }
    }
    os.mc_re += f_re * tc, os.mc_im += f_im * tc;
    if (acentric) os.ms_re += f_re * ts_, os.ms_im += f_im * ts_;
  }
}

// Atom j of the phase: its terms for the derivatives into wk, and its share of the nuclear
// (AN, BN) and magnetic (AM, BM) sums.
void asph_atom(Work& wk, const AsphReflection& rf, int32_t Iat0, int32_t j, int32_t& blocks, float* dRe, float* dIm,
               float& AN, float& BN, float& AM, float& BM) {
  const Param_State& prm = params();
  const SpeciesTable& sp = model().Species;
  const int32_t i = Iat0 + j + 1;
  const Atom_Record& a = atom(i);
  AtomTerms& at = wk.atoms[std::size_t(j)];
  at = AtomTerms{};
  const std::string_view typ = a.Typ.view();
  const bool mult_code = multipolar(typ);
  if (typ == "OCTU") octu_warning(i);
  const float K = std::exp(-prm.Atom_Values(i, AS_Biso) * rf.Stl2);
  const int32_t t = Atom_Species(i, rf.Ipat);
  const int32_t ts = std::abs(t);
  const float b1 = ts >= 1 && ts <= N_SPE ? sp.Sp_Dfp(ts, rf.Ipat) : 0.0f;
  const float b2 = ts >= 1 && ts <= N_SPE ? sp.Sp_Dfpp(ts, rf.Ipat) : 0.0f;
  // The weight of the atom and the form factor of the operator loop.
  float f0_re = 0.0f, f0_im = 0.0f;
  const Local_Frame_Record* frame = nullptr;
  if (t >= 1) {
    at.w = 0.0f;
  } else if (typ == "MPOL") {
    float w = 0, wi = 0;
    Expsum_Form_Factor(rf.Ipat, -Atom_Mag_Species(i, rf.Ipat), i, rf.Stl2, w, wi, dRe, dIm);
    at.w = w;
    at.mpol = true;
    for (int32_t q = 0; q < 4; ++q) at.dw[q] = dRe[first_ff - 1 + q];
    f0_re = 1.0f;
  } else {
    at.w = 1.0f;
    const int32_t k = a.Spc;
    if (k >= 1 && k <= int32_t(model().Local_Frames.size())) frame = &model().Local_Frames[std::size_t(k - 1)];
  }
  const bool ff_model = t < 0 && mult_code;
  const bool ff_derivs = rf.derivs && ff_model;
  float* ds = nullptr;
  if (ff_derivs) {
    at.block = blocks++;
    const std::size_t need = std::size_t(blocks) * 4 * n_ff;
    if (wk.sums.size() < need) wk.sums.resize(need);
    ds = &wk.sums[std::size_t(at.block) * 4 * n_ff];
    std::fill(ds, ds + 4 * n_ff, 0.0f);
  }
  AsphOpSums os;
  asph_operator_sums(rf, i, t, frame, ff_model, ff_derivs, f0_re, f0_im, ds, dRe, dIm, os);
  const float occk = prm.Atom_Values(i, AS_Occ) * K;
  if (!rf.nuc_from_file) {
    AN += occk * (b1 * (os.nc_re - os.ns_im) - b2 * (os.nc_im + os.ns_re));
    BN += occk * (b1 * (os.ns_re + os.nc_im) + b2 * (os.nc_re - os.ns_im));
  }
  at.AM = os.mc_re - os.ms_im;
  at.BM = os.ms_re + os.mc_im;
  at.occk = occk;
  AM += occk * at.w * at.AM;
  BM += occk * at.w * at.BM;
}

// The polarised intensities U (I+) and D (I-), their derivatives by E = sc AM and F = sc BM,
// and with extinction the derivatives of the three extinction factors.
struct RatioTerms {
  float U = 0, D = 0, dUE = 0, dUF = 0, dDE = 0, dDF = 0;
  std::array<float, 6> dYp{}, dYm{}, dYs{}, dF{};
  float dUy[3] = {}, dDy[3] = {};
};

RatioTerms ratio_terms(int32_t Ipat, int32_t Iref, int32_t Iph, const HklReal3& h, float Stl2, float AN, float BN,
                        float E, float F, float q2, bool with_ext) {
  RatioTerms r;
  const float P = AN * E + BN * F, FN2 = AN * AN + BN * BN, FM2 = E * E + F * F;
  const float pp = integrated().polarp, pm = integrated().polarm;
  float yp = 1, ym = 1, ys = 1;
  if (!with_ext) {
    const float N = FN2 + q2 * FM2;
    r.U = N + 2.0f * pp * q2 * P;
    r.D = N - 2.0f * pm * q2 * P;
    r.dUE = 2.0f * q2 * E + 2.0f * pp * q2 * AN, r.dDE = 2.0f * q2 * E - 2.0f * pm * q2 * AN;
    r.dUF = 2.0f * q2 * F + 2.0f * pp * q2 * BN, r.dDF = 2.0f * q2 * F - 2.0f * pm * q2 * BN;
    return r;
  }
  Polarised_Extinction(Ipat, Iref, Iph, h, Stl2, AN, BN, E, F, yp, ym, ys, r.dYp, r.dYm, r.dYs, r.dF);
  const float ap = (yp * (1 + pp) + ym * (1 - pp)) / 2, dp = (yp * (1 + pp) - ym * (1 - pp)) / 2;
  const float am = (yp * (1 - pm) + ym * (1 + pm)) / 2, dm = (yp * (1 - pm) - ym * (1 + pm)) / 2;
  const float L = FN2 + q2 * q2 * FM2, Kf = q2 * (1 - q2) * FM2;
  r.U = L * ap + 2 * q2 * P * dp + ys * Kf;
  r.D = L * am + 2 * q2 * P * dm + ys * Kf;
  const float dL = 2 * q2 * q2, dK = 2 * q2 * (1 - q2);  // times E or F
  r.dUE = dL * E * ap + 2 * q2 * AN * dp + ys * dK * E, r.dDE = dL * E * am + 2 * q2 * AN * dm + ys * dK * E;
  r.dUF = dL * F * ap + 2 * q2 * BN * dp + ys * dK * F, r.dDF = dL * F * am + 2 * q2 * BN * dm + ys * dK * F;
  r.dUy[0] = (L + 2 * q2 * P) * (1 + pp) / 2, r.dUy[1] = (L - 2 * q2 * P) * (1 - pp) / 2, r.dUy[2] = Kf;
  r.dDy[0] = (L + 2 * q2 * P) * (1 - pm) / 2, r.dDy[1] = (L - 2 * q2 * P) * (1 + pm) / 2, r.dDy[2] = Kf;
  return r;
}

// The magnetic scale: ICOD 1..5 rows 1..5, 6 row 12; another code warns once per phase and
// takes 0.
float magnetic_scale(int32_t Ipat, int32_t Iref, int32_t Iph, int32_t& scale_row) {
  const int32_t k = std::abs(arrays().ICOD(Iref, Ipat));
  scale_row = 0;
  if (k >= 1 && k <= 5) scale_row = k;
  else if (k == 6) scale_row = 12;
  if (scale_row > 0) return params().Phase_Values(Iph, scale_row, Ipat);
  if (!aspherical_state().Scale_Warned[std::size_t(Iph)]) {
    aspherical_state().Scale_Warned[std::size_t(Iph)] = 1;
    murv::Show_Error_Box("  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.");
  }
  return 0.0f;
}

// The phase of the magnetic structure factor E + iF.
void store_phase(int32_t Ipat, int32_t Iref, bool acentric, float E, float F, float FM2, Refinement_Arrays& ra) {
  float psi = 0.0f;
  if (acentric) {
    float a = 0.0f;
    if (FM2 >= 1.0e-5f) a = std::asin(std::clamp(F / std::sqrt(FM2), -1.0f, 1.0f));
    if (E < 0.0f) a = 3.1415927f - a;
    if (a < 0.0f) a += two_pi;
    psi = a;
  } else {
    psi = E < 0.0f ? 3.1415927f : 0.0f;
  }
  ra.FHASEN(Iref, Ipat) = psi;
}

// The derivatives of R by the magnetic scale, the extinction parameters and the atoms'
// form-factor parameters.
void asph_derivatives(const Work& wk, const RatioTerms& rt, int32_t Ipat, int32_t Iph, int32_t Nat, int32_t Iat0,
                      int32_t scale_row, float sc, float AM, float BM, bool with_ext, Refinement_Arrays& ra) {
  const Param_State& prm = params();
  const int32_t npar = codes().Refined_Count;
  const float U = rt.U, D = rt.D;
  const float D2 = D * D;
  float dRy[3];
  for (int32_t q = 0; q < 3; ++q) dRy[q] = (rt.dUy[q] * D - U * rt.dDy[q]) / D2;
  const float dRE = (rt.dUE * D - U * rt.dDE) / D2 + dRy[0] * rt.dF[0] + dRy[1] * rt.dF[2] + dRy[2] * rt.dF[4];
  const float dRF = (rt.dUF * D - U * rt.dDF) / D2 + dRy[0] * rt.dF[1] + dRy[1] * rt.dF[3] + dRy[2] * rt.dF[5];
  auto add = [&](int32_t number, float mult, float value) {
    if (number >= 1 && number <= npar) ra.DERIV(number) += mult * value;
  };
  if (scale_row > 0 && sc > 1.0e-4f)
    add(prm.Phase_Numbers(Iph, scale_row, Ipat), prm.Phase_Codes(Iph, scale_row, Ipat), AM * dRE + BM * dRF);
  if (with_ext)
    for (int32_t e = 0; e < 6; ++e) {
      const int32_t n = prm.Phase_Numbers(Iph, ext_slot + e, Ipat);
      if (n != 0)
        add(n, prm.Phase_Codes(Iph, ext_slot + e, Ipat),
            dRy[0] * rt.dYp[std::size_t(e)] + dRy[1] * rt.dYm[std::size_t(e)] + dRy[2] * rt.dYs[std::size_t(e)]);
    }
  for (int32_t j = 0; j < Nat; ++j) {
    const int32_t i = Iat0 + j + 1;
    if (atom(i).N_t <= 3) continue;
    const AtomTerms& at = wk.atoms[std::size_t(j)];
    const float* ds = at.block >= 0 ? &wk.sums[std::size_t(at.block) * 4 * n_ff] : nullptr;
    for (int32_t e = 0; e < n_ff; ++e) {
      const int32_t s = first_ff + e;
      const int32_t n = prm.Atom_Numbers(i, s);
      if (n == 0) continue;
      // d (w A_Mj) = w dA + A_Mj dw, formed without dividing by w.
      float dA = 0.0f, dB = 0.0f;
      if (ds) {
        const float* q = ds + 4 * e;
        dA = at.w * (q[0] - q[3]);
        dB = at.w * (q[1] + q[2]);
      }
      if (at.mpol && e < 4) {
        dA += at.AM * at.dw[e];
        dB += at.BM * at.dw[e];
      }
      if (dA == 0.0f && dB == 0.0f) continue;
      add(n, prm.Atom_Codes(i, s), sc * at.occk * (dA * dRE + dB * dRF));
    }
  }
}

}  // namespace

void Aspherical_Sfac(const KernelCall& call, float& R, const SfacOptions&) {
  const auto& [Ipat, Iref, Iph, Nsym, Nat, Iat0, Cen, h, Stl2] = call;
  Work& wk = work();
  Refinement_Arrays& ra = arrays();
  const bool derivs = codes().Refined_Count > 0 && std::abs(runc().Cry) <= 1 && ra.DERIV.allocated();
  const AsphReflection rf{Ipat,      Iph,    Nsym,  Stl2, h, ph(Iph), Cen == 1, derivs, integrated().iNuc != 0,
                           form_factor_services().Object_Form_Factor};
  if (int32_t(wk.atoms.size()) < Nat) wk.atoms.resize(std::size_t(Nat));

  float AN = 0, BN = 0, AM = 0, BM = 0;
  float dRe[NAT_P], dIm[NAT_P];
  int32_t blocks = 0;
  for (int32_t j = 0; j < Nat; ++j) asph_atom(wk, rf, Iat0, j, blocks, dRe, dIm, AN, BN, AM, BM);
  if (rf.nuc_from_file) {
    AN = ra.REFS(Iref, 5, Ipat);
    BN = ra.REFS(Iref, 6, Ipat);
  }

  int32_t scale_row = 0;
  const float sc = magnetic_scale(Ipat, Iref, Iph, scale_row);
  const float E = sc * AM, F = sc * BM;
  const float q2 = ra.GAM(Iref, Ipat);
  const float FM2 = E * E + F * F;
  stored_magnetic_part(Iref, Ipat) = FM2;
  ra.GGI(Iref, Ipat) = float(Cen) * AN;
  ra.CCI(Iref, Ipat) = float(Cen) * BN;
  ra.ASFA(Iref, Ipat) = float(Cen) * E;
  ra.BSFA(Iref, Ipat) = float(Cen) * F;

  const bool with_ext = ph(Iph).Ext_Model != 0;
  RatioTerms rt = ratio_terms(Ipat, Iref, Iph, h, Stl2, AN, BN, E, F, q2, with_ext);
  // A reflection with neither a nuclear nor a magnetic part has no ratio: 1.
  if (rt.D == 0.0f) {
    R = 1.0f;
    rt.U = rt.D = 1.0f;
    rt.dUE = rt.dUF = rt.dDE = rt.dDF = 0.0f;
    std::fill(rt.dUy, rt.dUy + 3, 0.0f);
    std::fill(rt.dDy, rt.dDy + 3, 0.0f);
  } else {
    R = rt.U / rt.D;
  }
  if (pat(Ipat).Fou != 0 || runc().Rpa == -1) store_phase(Ipat, Iref, rf.acentric, E, F, FM2, ra);
  if (!derivs) return;
  asph_derivatives(wk, rt, Ipat, Iph, Nat, Iat0, scale_row, sc, AM, BM, with_ext, ra);
}

}  // namespace kv
