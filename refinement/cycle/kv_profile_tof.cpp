// The time-of-flight path: the parameters of a reflection once per cycle (d-spacing, time of
// flight, Gaussian variance, Lorentzian width, total FWHM and mixing, the rise and decay of the
// moderator's exponentials, structure factor through the kernel choice of the phase's job, the
// intensity correction and the stored derivatives) and the profile of a point (the sum of its
// reflections with the derivatives of each parameter class, then the background, YC and the
// normal equations).
//
// Profiles: 9 back-to-back exponentials convoluted with a pseudo-Voigt, 10 the same with the
// epithermal-thermal crossover of the position and the exponentials, 13 the Ikeda-Carpenter
// pulse convoluted with a pseudo-Voigt, 7 the symmetric pseudo-Voigt.
//
// Derivatives are formed in two stages as on the constant-wavelength path: per reflection the
// derivative of the quantity a parameter acts on (variance, Lorentzian width, position, alpha,
// beta, kappa, or for the metric coefficients and the crossover parameters the d-spacing and
// the crossover weight, which move several of those at once), times the intensity, in the
// reflection's ring slot; per point the relative derivative of the peak value by that quantity.
#include <algorithm>
#include <cmath>
#include <vector>

#include "murvlib/tof_profiles.h"
#include "murvlib/prof_finger.h"
#include "refinement/cycle/kv_cycle_detail.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_microstructure.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/cycle/kv_tof_ed_detail.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/format.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

// Phase rows of a time-of-flight pattern.
constexpr int32_t R_Scale = 1, R_Sig2 = 3, R_Sig1 = 4, R_Sig0 = 5, R_Alph0 = 14, R_Strain1 = 18, R_Strain15 = 32,
                  R_Xi = 33, R_Z1 = 34, R_Beta0 = 35, R_Alph1 = 36, R_Beta1 = 37, R_Shift1 = 38, R_Shift3 = 40,
                  R_Gam2 = 46, R_Gam1 = 47, R_Gam0 = 48, R_LStr = 49, R_Size1 = 51, R_Size9 = 59, R_Alph0t = 60,
                  R_Beta0t = 61, R_Alph1t = 62, R_Beta1t = 63, R_Shift64 = 64, R_Shift84 = 84;

constexpr float Fwhm2_Per_Var = 5.5451775f;  // 8 ln 2: a squared FWHM per variance
constexpr float Fwhm_Per_Sigma = 2.35482f;

// The quantity a parameter acts on at a point.
enum Tcls : uint8_t {
  T_Int = 0,  // intensity
  T_Sig,      // Gaussian variance
  T_Gam,      // Lorentzian width
  T_Strain,   // strain parameters (variance and, through its root, the Lorentzian width)
  T_Xi,       // Lorentzian fraction of the strain
  T_Pos,      // position (stored with the sign of the profile's position factor)
  T_Alpha, T_Beta, T_Kappa,
  T_D,        // d-spacing: metric coefficients and propagation-vector components
  T_N,        // crossover weight of profile 10: x-cross and Width
  T_Count
};

// What a reflection's d-spacing and crossover weight move, per ring slot.
struct SlotTerms {
  float dT_dd = 0, dS_dd = 0, dG_dd = 0, dA_dd = 0, dB_dd = 0;
  // Profile 13: the wavelength d f enters the pulse's storage term as kappa does; dK_dd is
  // the change of kappa that matches a change of d there (2 kappa / d).
  float dK_dd = 0;
  float dT_dn = 0, dA_dn = 0, dB_dn = 0;
};

const RunProfileCache<SlotTerms> run_cache{"kv::tof_profile_cache"};
ProfileCache<SlotTerms>& cache() { return run_cache.get(); }
SlotTerms& slot_terms(int32_t s) { return cache().slot(s); }

// The class table of phase ph in pattern p, in the order of the tests of the point routine
// (the first class given to a parameter number stays).
const std::vector<uint8_t>& class_table(int32_t ph, int32_t p) {
  return cache().classes.get(ph, p, T_Int, [&](auto& mark) {
    const auto& num = params().Phase_Numbers;
    auto row = [&](int32_t r, Tcls k) { mark(num(ph, r, p), k); };
    auto word = [&](int32_t w, Tcls k) { mark(params().Global_Numbers(w, p), k); };
    const int32_t npr = php(ph, p).Npr;
    for (int32_t r : {R_Sig2, R_Sig1, R_Sig0}) row(r, T_Sig);
    for (const TofSpecialRows& sp : special_rows(ph, p)) {
      row(sp.base, T_Sig);
      row(sp.base + 1, T_Gam);
      row(sp.base + 2, T_Pos);
    }
    for (int32_t r = R_Strain1; r <= R_Strain15; ++r) row(r, T_Strain);
    row(R_Z1, T_Sig);
    for (int32_t r = R_Gam2; r <= R_LStr; ++r) row(r, T_Gam);
    row(R_Xi, T_Xi);
    for (int32_t r = R_Size1; r <= R_Size9; ++r) row(r, T_Gam);
    for (int32_t w : {GS_Zero, GS_Dtt1, GS_Dtt2}) word(w, T_Pos);
    for (int32_t r = R_Shift1; r <= R_Shift3; ++r) row(r, T_Pos);
    row(R_Alph0, T_Alpha);
    row(R_Beta0, T_Beta);
    row(R_Alph1, T_Alpha);
    row(R_Beta1, npr == 13 ? T_Kappa : T_Beta);
    if (npr == 10) {
      row(R_Alph0t, T_Alpha);
      row(R_Beta0t, T_Beta);
      row(R_Alph1t, T_Alpha);
      row(R_Beta1t, T_Beta);
      for (int32_t w : {GS_Zerot, GS_Dtt1t, GS_Dtt2t}) word(w, T_Pos);
      for (int32_t w : {GS_Xcross, GS_Width}) word(w, T_N);
    }
    for (int32_t r = PS_Cell_A; r <= PS_Cell_F; ++r) row(r, T_D);
    for (int32_t j = 1; j <= kvec_count(ph); ++j)
      for (int32_t i = 1; i <= 3; ++i) mark(params().Kvec_Numbers(ph, j, i), T_D);
    if (kv::ph(ph).ModS != 0)
      for (int32_t r = R_Shift64; r <= R_Shift84; ++r) row(r, T_Pos);
  });
}

void negative_width_line(const char* what, float value, int32_t ph, float tof, const char* fix) {
  if (fio::Unit* u = run_unit(Unit_Listing))
    fio::write(u->out(), "(a,g14.6,a,i3,a,f12.3,a)", what, value, " for phase no. ", ph, " at TOF:", tof, fix);
}

bool tof_profile(int32_t npr) { return npr == 7 || npr == 9 || npr == 10 || npr == 13; }

// The profile value of reflection k at x (the phase's profile 7, 9, 10 or 13) with the
// derivatives in dr and the slope by position in dpos when asked; zero and dtt2 include the
// bank's own terms.
float tof_peak(int32_t k, int32_t p, float x, float zero, float dtt2, float bank, bool derivs, murv::Deriv_TOF& dr,
               float& dpos) {
  const Refinement_Arrays& a = arrays();
  const int32_t ph = irefs_phase(a.IREFS(k, p));
  const int32_t npr = php(ph, p).Npr;
  const float d = a.REFS(k, 4, p), gam = a.HALFL(k, p), eta = a.GAM(k, p);
  const float H = a.REFS(k, 1, p), alpha = a.REFS(k, 5, p), beta = a.REFS(k, 6, p);
  murv::tof_profiles_state.tof_lorentzian_on = gam > 0.001f;
  const float T = npr == 10 ? a.REFS(k, 2, p) : zero + a.REFS(k, 2, p) + dtt2 * d * d;
  const float delta = x - T;
  float omega = 0.0f;
  dpos = 0.0f;
  switch (npr) {
    case 9:
    case 10:
      murv::tof_jorgensen_vondreele(delta, alpha, beta, H, eta, omega, derivs ? &dr : nullptr);
      dpos = dr.dt;
      break;
    case 13: {
      const float kappa = pv(ph, R_Beta1, p) + data().Beta1_i(p);
      murv::tof_ikeda_carpenter(delta, d, alpha, beta, H, eta, kappa, bank, omega, derivs ? &dr : nullptr);
      dpos = dr.dt;
      break;
    }
    default: {  // 7
      float dH = 0, dE = 0, dS = 0, dD = 0;
      if (!murv::prof_finger_state.gl_tables_ready) murv::init_prof_val();
      murv::prof_val(eta, H, 0.0f, 0.0f, x, T, dpos, dH, dE, dS, dD, omega, false);
      dr = murv::Deriv_TOF{};
      dr.gamma = dH;
      dr.eta = dE;
      break;
    }
  }
  return omega;
}

}  // namespace

// ---- the reflection ----------------------------------------------------------------------------

namespace {

// What the steps of one reflection's parameters share.
struct TofPeak {
  int32_t ph, npr, ivk = 0;
  float h, k, l;
  float A_, B_, C_, D_, E_, F_;  // the metric coefficients
  float d, d2, d4;
  // Pattern values, each with the instrument's own part.
  float zero, dtt1, dtt2, zerot, dtt1t, dtt2t, xcross, width, bank;
  float w_ax;                                  // the layer broadening
  float DST = 0, L_size = 0, t_shift = 0, hss;  // strain, size and shift
  float dS[Micro_Deriv_Count] = {}, dZ[Micro_Deriv_Count] = {}, dsig[Micro_Deriv_Count] = {};
  int32_t spec = 0;  // the special reflection's first row
  float dHG2 = 0, dHL = 0, dShift = 0;
  // Exponential coefficients (refinable plus instrumental), for profiles 9, 10 and 13.
  float a0 = 0, a1 = 0, b0 = 0, b1 = 0, a0t = 0, a1t = 0, b0t = 0, b1t = 0;
  float alpha = 0, beta = 0, n = 1, o = 0, Te = 0, Tt = 0, ac = 0, bc = 0, lam = 0;
  // Widths.
  float xi, g1, g2, lstr, sg1, sg2, z1, gam, sig2;
};

void tof_instrument(int32_t p, TofPeak& t) {
  const Data_State& in = data();
  t.zero = gv(GS_Zero, p) + in.Zero_i(p), t.dtt1 = gv(GS_Dtt1, p) + in.Dtt1_i(p);
  t.dtt2 = gv(GS_Dtt2, p) + in.Dtt2_i(p), t.zerot = gv(GS_Zerot, p) + in.Zerot_i(p);
  t.dtt1t = gv(GS_Dtt1t, p) + in.Dtt1t_i(p), t.dtt2t = gv(GS_Dtt2t, p) + in.Dtt2t_i(p);
  t.xcross = gv(GS_Xcross, p) + in.xcross_i(p), t.width = gv(GS_Width, p) + in.wcross_i(p);
  t.bank = gv(GS_Lambda, p);
  cycle().Ikeda_Carpenter_Factor(p) = t.bank;
}

// The layer broadening of a reflection off the layer axis.
float layer_broadening(const Phase_Controls& pf, const murv::Vec3f& v, float d) {
  if (pf.Layer_Axis < 1 || pf.Layer_Axis > 3) return 0.0f;
  const std::size_t ax = std::size_t(pf.Layer_Axis - 1), o1 = (ax + 1) % 3, o2 = (ax + 2) % 3;
  if (fio::nint(v[o1]) == 0 && fio::nint(v[o2]) == 0) return 0.0f;
  const float rec = pf.Phase_Cell.rec_len[ax];
  return v[ax] * rec * rec * d;
}

void tof_exponentials(int32_t p, TofPeak& t) {
  if (t.npr < 8) return;
  const Data_State& in = data();
  const int32_t ph = t.ph;
  t.a0 = pv(ph, R_Alph0, p) + in.Alpha0_i(p);
  t.a1 = pv(ph, R_Alph1, p) + in.Alpha1_i(p);
  t.b0 = pv(ph, R_Beta0, p) + in.Beta0_i(p);
  t.b1 = pv(ph, R_Beta1, p) + in.Beta1_i(p);
  t.a0t = pv(ph, R_Alph0t, p) + in.Alpha0t_i(p);
  t.a1t = pv(ph, R_Alph1t, p) + in.Alpha1t_i(p);
  t.b0t = pv(ph, R_Beta0t, p) + in.Beta0t_i(p);
  t.b1t = pv(ph, R_Beta1t, p) + in.Beta1t_i(p);
}

// The time of flight of the reflection and its exponentials' rise and decay.
void tof_position(int32_t r, int32_t p, TofPeak& t) {
  Refinement_Arrays& a = arrays();
  const float d = t.d;
  switch (t.npr) {
    case 10: {
      t.o = t.width * (t.xcross - 1.0f / d);
      t.n = 0.5f * murv::erfcc(t.o);
      t.Te = t.zero + t.dtt1 * d;
      t.Tt = t.zerot + t.dtt1t * d - t.dtt2t / d;
      a.REFS(r, 2, p) = t.dShift + t.t_shift + t.n * t.Te + (1.0f - t.n) * t.Tt;
      const float Da = (1.0f - t.n) * (t.a0t - t.a1t / d) + t.n * (t.a0 + t.a1 * d);
      const float Db = (1.0f - t.n) * (t.b0t - t.b1t / d) + t.n * (t.b0 + t.b1 * d);
      t.alpha = 1.0f / Da;
      t.beta = 1.0f / Db;
      break;
    }
    case 9:
      a.REFS(r, 2, p) = t.t_shift + a.SL_I(r, p) + t.dShift + t.dtt1 * d;
      t.alpha = t.a0 + t.a1 / d + a.ALFI(r, p);
      t.beta = t.b0 + t.b1 / t.d4 + a.BETI(r, p);
      break;
    case 13:
      a.REFS(r, 2, p) = t.t_shift + a.SL_I(r, p) + t.dShift + t.dtt1 * d;
      t.lam = t.bank * d;
      t.ac = 1.0f / (t.a0 + t.a1 * t.lam);
      t.bc = 1.0f / t.b0;
      t.alpha = t.ac + a.ALFI(r, p);
      t.beta = t.bc + a.BETI(r, p);
      break;
    default:  // 7
      a.REFS(r, 2, p) = t.t_shift + a.SL_I(r, p) + t.dShift + t.dtt1 * d;
      break;
  }
}

// The Gaussian variance and Lorentzian width (a negative one is reported and held at
// 1.0e-10), the total FWHM and the mixing.
void tof_widths(int32_t r, int32_t p, TofPeak& t, bool& neg_g, bool& neg_l) {
  Refinement_Arrays& a = arrays();
  const Data_State& in = data();
  const int32_t ph = t.ph;
  const float d = t.d, d2 = t.d2;
  t.xi = pv(ph, R_Xi, p);
  const float g0 = pv(ph, R_Gam0, p) + in.Gamma0_i(p);
  t.g1 = pv(ph, R_Gam1, p) + in.Gamma1_i(p), t.g2 = pv(ph, R_Gam2, p) + in.Gamma2_i(p), t.lstr = pv(ph, R_LStr, p);
  const float sg0 = pv(ph, R_Sig0, p) + in.Sig0_i(p);
  t.sg1 = pv(ph, R_Sig1, p) + in.Sig1_i(p), t.sg2 = pv(ph, R_Sig2, p) + in.Sig2_i(p), t.z1 = pv(ph, R_Z1, p);
  const float xi = t.xi;
  t.gam = t.dHL + g0 + (t.L_size + t.g2) * d2 + (t.g1 + t.lstr + xi * t.hss) * d + a.CCI(r, p);
  t.sig2 = t.dHG2 + a.GGI(r, p) + sg0 + t.w_ax * t.w_ax / Fwhm2_Per_Var +
           (t.sg1 + (t.sg2 + t.z1) * d2 + (1.0f - xi) * (1.0f - xi) * t.DST) * d2;
  if (t.sig2 >= 0.0f) {
    a.HALFG(r, p) = t.sig2;
  } else {
    negative_width_line(" => Square of Gaussian-FWHM <0 :", t.sig2, ph, a.REFS(r, 2, p), " Fixing to HG=1.0e-10");
    neg_g = true;
    a.HALFG(r, p) = 1.0e-10f;
  }
  if (t.gam >= 0.0f) {
    a.HALFL(r, p) = t.gam;
  } else {
    negative_width_line(" => Lorentzian-FWHM <0 :", t.gam, ph, a.REFS(r, 2, p), " Fixing to HL=1.0e-10");
    neg_l = true;
    a.HALFL(r, p) = 1.0e-10f;
  }
  const float HG = Fwhm_Per_Sigma * std::sqrt(a.HALFG(r, p));
  float H = HG, eta = 0.0f;
  if (t.gam > 0.001f) Pv_Fwhm_Eta(HG, t.gam, H, eta);
  a.GAM(r, p) = eta;
  a.REFS(r, 1, p) = H;
}

// Stored derivatives of the scale, the instrument's position terms, the metric and the
// exponentials. Position entries carry the sign sg of the profile's position factor.
void tof_position_derivatives(int32_t p, const TofPeak& t, const Phase_Controls& pf, float Y, float sg) {
  const int32_t ph = t.ph;
  const float d = t.d, d2 = t.d2, d4 = t.d4, n = t.n;
  const float h = t.h, k = t.k, l = t.l;
  const float scale = pv(ph, R_Scale, p);
  if (scale != 0.0f) add_phase_deriv(ph, R_Scale, p, Y / scale);
  if (t.npr == 10) {
    add_global_deriv(GS_Zero, p, sg * Y * n);
    add_global_deriv(GS_Dtt1, p, sg * Y * n * d);
    add_global_deriv(GS_Zerot, p, sg * Y * (1.0f - n));
    add_global_deriv(GS_Dtt1t, p, sg * Y * (1.0f - n) * d);
    add_global_deriv(GS_Dtt2t, p, -sg * Y * (1.0f - n) / d);
    // The crossover weight n moves the position and both exponentials: stored by n.
    const float dn_do = 0.5f * murv::erfccp(t.o);
    add_global_deriv(GS_Xcross, p, Y * dn_do * t.width);
    add_global_deriv(GS_Width, p, Y * dn_do * (t.xcross - 1.0f / d));
  } else {
    add_global_deriv(GS_Zero, p, sg * Y);
    add_global_deriv(GS_Dtt1, p, sg * Y * d);
    add_global_deriv(GS_Dtt2, p, sg * Y * d2);
  }
  // Metric coefficients and propagation-vector components: stored by d (dd/dQ = -d^3/2).
  const float m = -0.5f * Y * d2 * d;
  add_phase_deriv(ph, PS_Cell_A, p, h * h * m);
  add_phase_deriv(ph, PS_Cell_B, p, k * k * m);
  add_phase_deriv(ph, PS_Cell_C, p, l * l * m);
  add_phase_deriv(ph, PS_Cell_D, p, k * l * m);
  add_phase_deriv(ph, PS_Cell_E, p, h * l * m);
  add_phase_deriv(ph, PS_Cell_F, p, h * k * m);
  if (t.ivk > 0) {
    const float dq[3] = {2.0f * t.A_ * h + t.F_ * k + t.E_ * l, t.F_ * h + 2.0f * t.B_ * k + t.D_ * l,
                         t.E_ * h + t.D_ * k + 2.0f * t.C_ * l};
    for (int32_t i = 1; i <= 3; ++i) add_kvec_deriv(ph, t.ivk, i, dq[i - 1] * m);
  }
  switch (t.npr) {
    case 9:
      add_phase_deriv(ph, R_Alph0, p, Y);
      add_phase_deriv(ph, R_Beta0, p, Y);
      add_phase_deriv(ph, R_Alph1, p, Y / d);
      add_phase_deriv(ph, R_Beta1, p, Y / d4);
      break;
    case 13:
      add_phase_deriv(ph, R_Alph0, p, -t.ac * t.ac * Y);
      add_phase_deriv(ph, R_Beta0, p, -t.bc * t.bc * Y);
      add_phase_deriv(ph, R_Alph1, p, -t.lam * t.ac * t.ac * Y);
      add_phase_deriv(ph, R_Beta1, p, Y);  // kappa
      break;
    case 10: {
      const float a2 = t.alpha * t.alpha, b2 = t.beta * t.beta;
      add_phase_deriv(ph, R_Alph0, p, -a2 * n * Y);
      add_phase_deriv(ph, R_Beta0, p, -b2 * n * Y);
      add_phase_deriv(ph, R_Alph1, p, -a2 * n * d * Y);
      add_phase_deriv(ph, R_Beta1, p, -b2 * n * d * Y);
      add_phase_deriv(ph, R_Alph0t, p, -a2 * (1.0f - n) * Y);
      add_phase_deriv(ph, R_Beta0t, p, -b2 * (1.0f - n) * Y);
      add_phase_deriv(ph, R_Alph1t, p, a2 * (1.0f - n) * Y / d);
      add_phase_deriv(ph, R_Beta1t, p, b2 * (1.0f - n) * Y / d);
      break;
    }
    default: break;
  }
  if (t.spec > 0) {
    add_phase_deriv(ph, t.spec, p, Y);
    add_phase_deriv(ph, t.spec + 1, p, Y);
    add_phase_deriv(ph, t.spec + 2, p, sg * Y);
  }
  if (pf.ModS != 0)
    for (int32_t i = 1; i <= Micro_Deriv_Count; ++i) {
      const int32_t row = hkl_shift_row(pf.ModS, i);
      if (row > 0 && t.dsig[i - 1] != 0.0f) add_phase_deriv(ph, row, p, sg * Y * t.dsig[i - 1]);
    }
}

// Stored derivatives of the widths' parameters.
void tof_width_derivatives(int32_t p, const TofPeak& t, float Y) {
  const int32_t ph = t.ph;
  const float d = t.d, d2 = t.d2, d4 = t.d4;
  add_phase_deriv(ph, R_Sig2, p, Y * d4);
  add_phase_deriv(ph, R_Sig1, p, Y * d2);
  add_phase_deriv(ph, R_Sig0, p, Y);
  add_phase_deriv(ph, R_Z1, p, Y * d4);
  for (int32_t i = 1; i <= R_Strain15 - R_Strain1 + 1; ++i)
    if (t.dS[i - 1] != 0.0f) add_phase_deriv(ph, R_Strain1 + i - 1, p, d * Y * t.dS[i - 1]);
  add_phase_deriv(ph, R_Xi, p, d * Y);
  add_phase_deriv(ph, R_Gam2, p, Y * d2);
  add_phase_deriv(ph, R_Gam1, p, Y * d);
  add_phase_deriv(ph, R_Gam0, p, Y);
  add_phase_deriv(ph, R_LStr, p, Y * d);
  for (int32_t i = 1; i <= R_Size9 - R_Size1 + 1; ++i)
    if (t.dZ[i - 1] != 0.0f) add_phase_deriv(ph, R_Size1 + i - 1, p, Y * d2 * t.dZ[i - 1]);
}

// What d and the crossover weight move (variance and width only while not held at 1.0e-10).
void tof_slot_terms(int32_t s, const TofPeak& t) {
  SlotTerms& st = slot_terms(s);
  st = SlotTerms{};
  const float d = t.d, d2 = t.d2, d4 = t.d4, n = t.n;
  float dn_dd = 0.0f;
  if (t.npr == 10) {
    dn_dd = 0.5f * murv::erfccp(t.o) * t.width / d2;
    st.dT_dd = n * t.dtt1 + (1.0f - n) * (t.dtt1t + t.dtt2t / d2) + (t.Te - t.Tt) * dn_dd;
    st.dT_dn = t.Te - t.Tt;
    const float ea = (t.a0 + t.a1 * d) - (t.a0t - t.a1t / d), eb = (t.b0 + t.b1 * d) - (t.b0t - t.b1t / d);
    st.dA_dn = -t.alpha * t.alpha * ea;
    st.dB_dn = -t.beta * t.beta * eb;
    st.dA_dd = -t.alpha * t.alpha * ((1.0f - n) * t.a1t / d2 + n * t.a1 + dn_dd * ea);
    st.dB_dd = -t.beta * t.beta * ((1.0f - n) * t.b1t / d2 + n * t.b1 + dn_dd * eb);
  } else {
    st.dT_dd = t.dtt1 + 2.0f * t.dtt2 * d;
    if (t.npr == 9) {
      st.dA_dd = -t.a1 / d2;
      st.dB_dd = -4.0f * t.b1 / (d4 * d);
    } else if (t.npr == 13) {
      st.dA_dd = -t.ac * t.ac * t.a1 * t.bank;
      st.dK_dd = 2.0f * t.b1 / d;
    }
  }
  const float xi = t.xi;
  if (t.sig2 >= 0.0f)
    st.dS_dd = 2.0f * d * t.sg1 + 4.0f * d2 * d * (t.sg2 + t.z1) + 2.0f * d * (1.0f - xi) * (1.0f - xi) * t.DST +
               6.0f * t.w_ax * t.w_ax / (Fwhm2_Per_Var * d);
  if (t.gam >= 0.0f) st.dG_dd = 2.0f * d * (t.L_size + t.g2) + (t.g1 + t.lstr + xi * t.hss);
}

}  // namespace

void Reflection_Params_Tof(int32_t r, int32_t p, bool& neg_g, bool& neg_l) {
  Refinement_Arrays& a = arrays();
  const int32_t npar = codes().Refined_Count;
  if (npar > 0) std::fill_n(&a.DERIV(1), npar, 0.0f);
  const int32_t code = a.IREFS(r, p);
  TofPeak t;
  const int32_t ph = t.ph = irefs_phase(code);
  // A phase that does not contribute to the pattern gets nothing, and the point routine
  // skips its reflections.
  if (php(ph, p).Contrib == 0) return;
  const int32_t npr = t.npr = php(ph, p).Npr;
  if (!tof_profile(npr)) stop_run(" Illegal profile function request");
  const Phase_Controls& pf = kv::ph(ph);
  const murv::Vec3f v = reflection_indices(r, p, ph, t.ivk);
  const float h = t.h = v[0], k = t.k = v[1], l = t.l = v[2];
  t.A_ = pv(ph, PS_Cell_A, p), t.B_ = pv(ph, PS_Cell_B, p), t.C_ = pv(ph, PS_Cell_C, p);
  t.D_ = pv(ph, PS_Cell_D, p), t.E_ = pv(ph, PS_Cell_E, p), t.F_ = pv(ph, PS_Cell_F, p);
  const float Q = t.A_ * h * h + t.B_ * k * k + t.C_ * l * l + t.D_ * k * l + t.E_ * h * l + t.F_ * h * k;
  const float s2 = 0.25f * Q;
  const float d = t.d = 1.0f / std::sqrt(Q);
  t.d2 = d * d, t.d4 = t.d2 * t.d2;
  const int32_t s = (r % dims().MaxOVERL) + 1;
  tof_instrument(p, t);
  t.w_ax = t.dtt1 * t.d2 * layer_broadening(pf, v, d);
  // Strain, size and shift.
  const fio::Mat3f Qf = phase_metric(ph, p);
  const bool micro_d = npar > 0;
  STRAIN(p, r, h, k, l, ph, t.DST, Q, Qf, micro_d ? t.dS : nullptr);
  Aniso_Size_Broadening(p, r, 1, h, k, l, ph, t.L_size, Q, Qf, micro_d ? t.dZ : nullptr);
  Hkl_Peak_Shift(p, r, 1, h, k, l, ph, d, t.t_shift, Q, Qf, micro_d ? t.dsig : nullptr);
  // HSS keeps the sign of the strain term for the derivatives; the width takes its magnitude.
  a.HSS(s) = std::copysign(Fwhm_Per_Sigma * std::sqrt(std::fabs(t.DST)), t.DST);
  t.hss = std::fabs(a.HSS(s));
  if (a.SPEC_REF(r, p) & 1) {
    t.spec = a.ICOD(r, p);
    t.dHG2 = pv(ph, t.spec, p);
    t.dHL = pv(ph, t.spec + 1, p);
    t.dShift = pv(ph, t.spec + 2, p);
  }
  tof_exponentials(p, t);
  tof_position(r, p, t);
  a.REFS(r, 4, p) = d;
  {
    // The Lorentz factor (d^4) follows the d-spacing as the cell refines.
    float lp = 0.0f;
    Lorentz_Polar_Absorption(ph, p, d, 0.0f, 1.0f, a.REFS(r, 2, p), lp, 1);
    track_intensity_factor(r, p, lp);
  }
  a.REFS(r, 5, p) = t.alpha;
  a.REFS(r, 6, p) = t.beta;
  tof_widths(r, p, t, neg_g, neg_l);
  // Structure factor (the kernel of the phase's job) and the intensity correction.
  sfac_dispatch(p, r, ph, HklReal3{h, k, l}, s2);
  float Y = a.FF(r, p);
  Pref_Orient_Tof(p, r, ph, Q, s2, v, Qf, Y, npar > 0 ? 1 : 0);
  if (npar <= 0) return;

  // Stored derivatives. Position entries carry the sign of the profile's position factor:
  // the exponential profiles give the slope by the offset x - T (minus the slope by T), the
  // pseudo-Voigt of profile 7 the slope by T.
  const float sg = npr == 7 ? 1.0f : -1.0f;
  tof_position_derivatives(p, t, pf, Y, sg);
  tof_width_derivatives(p, t, Y);
  tof_slot_terms(s, t);
  for (int32_t j = 1; j <= npar; ++j) a.dersto(s, j) = a.DERIV(j);
}

// ---- width derivatives ------------------------------------------------------------------------

void Tof_Width_Derivatives(float sigma2, float gamma, float H, float& dh_dhg, float& dh_dhl, float& deta_dsig2,
                           float& deta_dgam, float& deta_dh) {
  dh_dhg = 1.0f;
  dh_dhl = deta_dsig2 = deta_dgam = deta_dh = 0.0f;
  if (!(gamma > 0.001f) || H <= 0.0f) return;
  const float HG = std::sqrt(Fwhm2_Per_Var * sigma2);
  const float g = gamma, q = g / H, f = 0.2f / (H * H * H * H);
  const float HG2 = HG * HG, HG3 = HG2 * HG, HG4 = HG3 * HG, g2 = g * g, g3 = g2 * g, g4 = g3 * g;
  dh_dhg = f * (5.0f * HG4 + 4.0f * 2.69269f * HG3 * g + 3.0f * 2.42843f * HG2 * g2 + 2.0f * 4.47163f * HG * g3 +
                0.07842f * g4);
  dh_dhl = f * (2.69269f * HG4 + 2.0f * 2.42843f * HG3 * g + 3.0f * 4.47163f * HG2 * g2 + 4.0f * 0.07842f * HG * g3 +
                5.0f * g4);
  const float e = 1.36603f - 2.0f * 0.47719f * q + 3.0f * 0.11116f * q * q;
  deta_dh = -e * q / H;
  deta_dgam = e * (1.0f - q * dh_dhl) / H;
  deta_dsig2 = HG > 0.0f ? deta_dh * dh_dhg * 2.7725887f / HG : 0.0f;
}

// ---- the point ----------------------------------------------------------------------------------

void Calc_Profile_Tof(int32_t& i, int32_t p, float x) {
  Refinement_Arrays& a = arrays();
  const Cycle_State& cs = cycle();
  const int32_t npar = codes().Refined_Count;
  if (npar > 0) std::fill_n(&a.DERIV(1), npar, 0.0f);
  float yc = 0.0f;
  const int32_t first = cs.Cur_First(p), last = cs.Cur_Last(p);
  const bool derivs = std::abs(pat(p).Job) < 2 && npar > 0;
  const float zero = gv(GS_Zero, p) + data().Zero_i(p), dtt2 = gv(GS_Dtt2, p) + data().Dtt2_i(p);
  const float bank = gv(GS_Lambda, p);
  const int32_t O = dims().MaxOVERL;
  for (int32_t k = first; first != 0 && k <= last; ++k) {
    const int32_t ph = irefs_phase(a.IREFS(k, p));
    if (php(ph, p).Contrib == 0) continue;
    const int32_t npr = php(ph, p).Npr;
    if (!tof_profile(npr)) stop_run(" Illegal profile function request");
    const int32_t s = (k % O) + 1;
    const float d = a.REFS(k, 4, p), sig2 = a.HALFG(k, p), gam = a.HALFL(k, p);
    const float H = a.REFS(k, 1, p);
    const bool lor = gam > 0.001f;
    murv::Deriv_TOF dr;
    // The slopes by position (signed as the stored position entries), H and eta.
    float dpos = 0.0f;
    const float omega = tof_peak(k, p, x, zero, dtt2, bank, derivs, dr, dpos);
    const float c = pv(ph, R_Scale, p) * a.REFS(k, 3, p) * omega;
    yc += a.FF(k, p) * a.CORR(k, p) * c;
    if (!derivs) continue;
    float g[T_Count] = {};
    g[T_Int] = 1.0f;
    if (omega > 1.0e-10f) {
      float dh_dhg, dh_dhl, de_ds, de_dg, de_dh;
      Tof_Width_Derivatives(sig2, gam, H, dh_dhg, dh_dhl, de_ds, de_dg, de_dh);
      if (!lor) dh_dhg = 1.0f, dh_dhl = de_dg = de_dh = 0.0f;
      const float inv = 1.0f / omega;
      const float ra = npr == 7 ? 0.0f : dr.alfa * inv, rb = npr == 7 ? 0.0f : dr.beta * inv;
      const float rT = dpos * inv;
      const float sigma = std::sqrt(sig2);
      const float rs = (1.17741f / sigma) * dh_dhg * (de_dh * dr.eta + dr.gamma) * inv;
      const float rg = (de_dg * dr.eta + dh_dhl * dr.gamma) * inv;
      // The slope by the time of flight itself.
      const float rTT = npr == 7 ? rT : -rT;
      const float S = a.HSS(s), xi = pv(ph, R_Xi, p);
      float o = 0.0f, ax = 0.0f;
      if (std::fabs(S) >= 1.0e-10f) {
        o = xi * 2.7725887f * rg / S + rs * (1.0f - xi) * (1.0f - xi) * d;
        ax = std::fabs(S) * rg - 2.0f * (1.0f - xi) * rs * (S * std::fabs(S)) / (Fwhm_Per_Sigma * Fwhm_Per_Sigma) * d;
      }
      const SlotTerms& st = slot_terms(s);
      g[T_Sig] = rs;
      g[T_Gam] = rg;
      g[T_Strain] = o;
      g[T_Xi] = ax;
      g[T_Pos] = rT;
      g[T_Alpha] = ra;
      g[T_Beta] = rb;
      g[T_Kappa] = npr == 13 ? dr.kappa * inv : 0.0f;
      g[T_D] = st.dT_dd * rTT + st.dS_dd * rs + st.dG_dd * rg + st.dA_dd * ra + st.dB_dd * rb +
               st.dK_dd * g[T_Kappa];
      g[T_N] = st.dT_dn * rTT + st.dA_dn * ra + st.dB_dn * rb;
    }
    distribute_derivatives(class_table(ph, p), s, c, g, T_Count);
  }
  point_background_and_lsq(i, p, x, yc);
}

PeakContribution tof_peak_contribution(int32_t k, int32_t p, float x) {
  PeakContribution r;
  const Refinement_Arrays& a = arrays();
  const int32_t ph = irefs_phase(a.IREFS(k, p));
  if (php(ph, p).Contrib == 0 || !tof_profile(php(ph, p).Npr)) return r;
  const float zero = gv(GS_Zero, p) + data().Zero_i(p), dtt2 = gv(GS_Dtt2, p) + data().Dtt2_i(p);
  murv::Deriv_TOF dr;
  float dpos = 0;
  r.reached = true;
  r.omega = tof_peak(k, p, x, zero, dtt2, gv(GS_Lambda, p), false, dr, dpos);
  r.jlpc = r.omega * a.REFS(k, 3, p) * a.CORR(k, p);
  r.value = pv(ph, R_Scale, p) * a.FF(k, p) * r.jlpc;
  return r;
}

void Calc_Pattern_Tof(int32_t p, bool& neg_g, bool& neg_l) {
  point_loop(p, Reflection_Params_Tof, Calc_Profile_Tof, neg_g, neg_l);
}

}  // namespace kv
