// The energy-dispersive path: the parameters of a reflection once per cycle (energy, Gaussian
// and Lorentzian widths, total FWHM and mixing, structure factor through the kernel choice of
// the phase's job, intensity correction and stored derivatives) and the profile of a point.
//
// The energy of a reflection is E = Zero + StE1/d + StE2/d^2 + shift; its widths grow with
// E0 = StE1/d as the constant-wavelength widths grow with tan theta. Profile 7 combines the
// Gaussian and Lorentzian widths; every other profile function takes the Gaussian width alone.
// Derivatives in two stages as on the other paths; the metric coefficients, the propagation-
// vector components and StE1 move E0 and with it the widths, which their class takes into
// account.
#include <algorithm>
#include <cmath>
#include <vector>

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

constexpr int32_t R_Scale = 1, R_U = 3, R_V = 4, R_W = 5, R_X = 15, R_Y = 16, R_Shape = 17, R_Strain1 = 18,
                  R_Strain15 = 32, R_Xi = 33, R_IG = 34, R_Shift1 = 38, R_Shift3 = 40, R_Size1 = 51, R_Size9 = 59,
                  R_Shift64 = 64, R_Shift84 = 84;

enum Ecls : uint8_t {
  E_Int = 0,
  E_HG2,     // squared Gaussian width (U, V, W, G-Size)
  E_Strain,
  E_Xi,
  E_X, E_Y,  // Lorentzian width terms of profile 7
  E_Size,
  E_Shape,   // the shape value and, for profile 5, its slope X
  E_Pos,     // the energy alone: Zero, StE2
  E_PosR,    // the reflection's own energy (the shifts), which the shape of profile 5 follows
  E_E1,      // StE1: the energy and E0 alike
  E_D,       // metric coefficients and vector components: the energy and E0 in their ratio
  E_Count
};

// What E0 moves per ring slot: the squared Gaussian width, the Lorentzian width, and the
// share of E0 in the energy's change with the metric (w).
struct EdSlotTerms {
  float dHG2_dE0 = 0, dHL_dE0 = 0, w = 0;
};

const RunProfileCache<EdSlotTerms> run_cache{"kv::ed_profile_cache"};
ProfileCache<EdSlotTerms>& cache() { return run_cache.get(); }
EdSlotTerms& slot_terms(int32_t s) { return cache().slot(s); }

const std::vector<uint8_t>& class_table(int32_t ph, int32_t p) {
  return cache().classes.get(ph, p, E_Int, [&](auto& mark) {
    auto row = [&](int32_t r, Ecls k) { mark(params().Phase_Numbers(ph, r, p), k); };
    const int32_t npr = php(ph, p).Npr;
    for (int32_t r = PS_Cell_A; r <= PS_Cell_F; ++r) row(r, E_D);
    for (int32_t j = 1; j <= kvec_count(ph); ++j)
      for (int32_t i = 1; i <= 3; ++i) mark(params().Kvec_Numbers(ph, j, i), E_D);
    mark(params().Global_Numbers(GS_Zero, p), E_Pos);
    mark(params().Global_Numbers(GS_Dtt1, p), E_E1);
    mark(params().Global_Numbers(GS_Dtt2, p), E_Pos);
    for (int32_t r = R_Shift1; r <= R_Shift3; ++r) row(r, E_PosR);
    if (kv::ph(ph).ModS != 0)
      for (int32_t r = R_Shift64; r <= R_Shift84; ++r) row(r, E_PosR);
    for (int32_t r : {R_U, R_V, R_W, R_IG}) row(r, E_HG2);
    for (int32_t r = R_Strain1; r <= R_Strain15; ++r) row(r, E_Strain);
    if (npr == 7) {
      row(R_Xi, E_Xi);
      row(R_X, E_X);
      row(R_Y, E_Y);
      for (int32_t r = R_Size1; r <= R_Size9; ++r) row(r, E_Size);
    } else {
      row(R_Shape, E_Shape);
      if (npr == 5) row(R_X, E_Shape);
    }
  });
}

void width_line(const char* what, float e, int32_t ph, const char* fix) {
  if (fio::Unit* u = run_unit(Unit_Listing))
    fio::write(u->out(), "(a,f10.4,a,i3,a)", what, e, " for phase no. ", ph, fix);
}

// The peak of reflection k at x as the point loop forms it (the shape values of the phase's
// profile function, the energy of the peak, the cut-off at wdt2 squared widths and the
// profile value); false when x lies beyond the cut-off.
bool ed_peak(int32_t k, int32_t p, float x, float zero, float ste2, float wdt2, float& delta, float& t, float& omega) {
  const Refinement_Arrays& a = arrays();
  Cycle_State& cs = cycle();
  Peak_Block& b = cs.Peak;
  const int32_t ph = irefs_phase(a.IREFS(k, p));
  const int32_t npr = php(ph, p).Npr;
  b.X_Point = x;
  b.Use_Asym = false;
  b.S_L = b.D_L = 0.0f;
  b.Iph = ph;
  const float H = a.REFS(k, 1, p), d = a.REFS(k, 4, p);
  b.Hw = H;
  b.Hw_R = H;
  switch (npr) {
    case 5: cs.Shape_Now(ph, p) = pv(ph, R_Shape, p) + pv(ph, R_X, p) * a.REFS(k, 2, p); break;
    case 7: cs.Shape_Now(ph, p) = a.GAM(k, p); break;
    case 6:
      cs.Shape_Now(ph, p) = pv(ph, R_Shape, p);
      pearson_vii_constants(ph, p, cs.Shape_Now(ph, p));
      break;
    default: cs.Shape_Now(ph, p) = cs.Shape_Now_R(ph, p) = pv(ph, R_Shape, p); break;
  }
  const float Ep = zero + a.REFS(k, 2, p) + ste2 / (d * d);
  b.X_Peak = Ep;
  delta = x - Ep;
  b.Delta = delta;
  t = delta * delta / (H * H);
  if (t > wdt2) return false;
  b.Dfac = 0.0f;
  omega = Profile_Value(p, npr, t, Ep);
  return true;
}

// Stored derivatives of the scale, the shift, the widths' and the shape parameters.
void ed_profile_derivatives(int32_t p, int32_t ph, const Phase_Controls& pf, int32_t npr, int32_t s, float E0, float Y,
                            const float* dS, const float* dZ, const float* dsig) {
  const Refinement_Arrays& a = arrays();
  const float scale = pv(ph, R_Scale, p);
  if (scale != 0.0f) add_phase_deriv(ph, R_Scale, p, Y / scale);
  if (pf.ModS != 0)
    for (int32_t i = 1; i <= Micro_Deriv_Count; ++i) {
      const int32_t row = hkl_shift_row(pf.ModS, i);
      if (row > 0 && dsig[i - 1] != 0.0f) add_phase_deriv(ph, row, p, Y * dsig[i - 1]);
    }
  add_phase_deriv(ph, R_U, p, Y * E0 * E0);
  add_phase_deriv(ph, R_V, p, Y * E0);
  add_phase_deriv(ph, R_W, p, Y);
  add_phase_deriv(ph, R_IG, p, Y);
  if (npr == 7) {
    for (int32_t i = 1; i <= R_Strain15 - R_Strain1 + 1; ++i)
      if (dS[i - 1] != 0.0f) add_phase_deriv(ph, R_Strain1 + i - 1, p, 0.5f * E0 * Y * dS[i - 1]);
    add_phase_deriv(ph, R_Xi, p, std::fabs(a.HSS(s)) * E0 * Y);
    add_phase_deriv(ph, R_X, p, Y);
    add_phase_deriv(ph, R_Y, p, Y);
    if (pf.Size_Model != 0 || pf.Str == 2 || pf.Str == 3)
      for (int32_t i = 1; i <= R_Size9 - R_Size1 + 1; ++i)
        if (dZ[i - 1] != 0.0f) add_phase_deriv(ph, R_Size1 + i - 1, p, Y * dZ[i - 1]);
  } else {
    for (int32_t i = 1; i <= R_Strain15 - R_Strain1 + 1; ++i)
      if (dS[i - 1] != 0.0f) add_phase_deriv(ph, R_Strain1 + i - 1, p, E0 * E0 * Y * dS[i - 1]);
    // The shape value (and for profile 5 its slope with the energy); no other profile has
    // a shape that these rows move.
    if (npr == 5 || npr == 6) add_phase_deriv(ph, R_Shape, p, Y);
    if (npr == 5) add_phase_deriv(ph, R_X, p, E0 * Y);
  }
}

}  // namespace

void Reflection_Params_Ed(int32_t r, int32_t p, bool& neg_g, bool& neg_l) {
  Refinement_Arrays& a = arrays();
  const int32_t npar = codes().Refined_Count;
  if (npar > 0) std::fill_n(&a.DERIV(1), npar, 0.0f);
  const int32_t code = a.IREFS(r, p);
  const int32_t ph = irefs_phase(code);
  if (php(ph, p).Contrib == 0) return;
  const Phase_Controls& pf = kv::ph(ph);
  const int32_t npr = php(ph, p).Npr;
  const int32_t comp = irefs_wave(code);
  int32_t ivk = 0;
  const murv::Vec3f v = reflection_indices(r, p, ph, ivk);
  const float h = v[0], k = v[1], l = v[2];
  const float A_ = pv(ph, PS_Cell_A, p), B_ = pv(ph, PS_Cell_B, p), C_ = pv(ph, PS_Cell_C, p);
  const float D_ = pv(ph, PS_Cell_D, p), E_ = pv(ph, PS_Cell_E, p), F_ = pv(ph, PS_Cell_F, p);
  const float Q = A_ * h * h + B_ * k * k + C_ * l * l + D_ * k * l + E_ * h * l + F_ * h * k;
  const float s2 = 0.25f * Q, rd = std::sqrt(Q), d = 1.0f / rd;
  const float ste1 = gv(GS_Dtt1, p) + data().Dtt1_i(p), ste2 = gv(GS_Dtt2, p) + data().Dtt2_i(p);
  const float E0 = ste1 / d;
  const int32_t s = (r % dims().MaxOVERL) + 1;
  a.TANN(s) = E0;
  const fio::Mat3f Qf = phase_metric(ph, p);
  const bool micro_d = npar > 0;
  float dS[Micro_Deriv_Count] = {}, dZ[Micro_Deriv_Count] = {}, dsig[Micro_Deriv_Count] = {};
  float DST = 0.0f, L_size = 0.0f, t_shift = 0.0f;
  STRAIN(p, r, h, k, l, ph, DST, Q, Qf, micro_d ? dS : nullptr);
  Aniso_Size_Broadening(p, r, comp, h, k, l, ph, L_size, Q, Qf, micro_d ? dZ : nullptr);
  Hkl_Peak_Shift(p, r, comp, h, k, l, ph, rd, t_shift, Q, Qf, micro_d ? dsig : nullptr);
  const float xi = pv(ph, R_Xi, p);
  const float U = pv(ph, R_U, p), V = pv(ph, R_V, p), W = pv(ph, R_W, p), IG = pv(ph, R_IG, p);
  float Xe = 0, Ye = 0, Fq;
  if (npr == 7) {
    // sqrt|DST| with the sign of DST, for the derivatives; the width takes its magnitude.
    a.HSS(s) = std::copysign(std::sqrt(std::fabs(DST)), DST);
    Xe = xi * std::fabs(a.HSS(s)) + pv(ph, R_X, p);
    Ye = L_size + pv(ph, R_Y, p);
    Fq = U + (1.0f - xi) * (1.0f - xi) * DST;
  } else {
    Fq = U + DST;
  }
  a.REFS(r, 2, p) = t_shift + E0;
  a.REFS(r, 4, p) = d;
  {
    // The Lorentz factor (d^2) follows the d-spacing as the cell refines.
    float lp = 0.0f;
    Lorentz_Polar_Absorption(ph, p, d, 0.0f, 1.0f, a.REFS(r, 2, p), lp, 1);
    track_intensity_factor(r, p, lp);
  }
  const float HG2 = a.GGI(r, p) + W + IG + V * E0 + Fq * E0 * E0;
  if (HG2 >= 0.0f) {
    a.HALFG(r, p) = std::sqrt(HG2);
  } else {
    neg_g = true;
    a.HALFG(r, p) = 1.0e-10f;
    width_line(" => Square of Gaussian FWHM < 0 at Energy: ", a.REFS(r, 2, p), ph, " -> Fixing to HG=1.0e-10");
  }
  float H = a.HALFG(r, p), gam = 0.0f;
  if (npr == 7) {
    gam = Xe * E0 + a.CCI(r, p) + Ye;
    if (gam < 0.0f) {
      gam = 1.0e-10f;
      a.HALFL(r, p) = 1.0e-10f;
      neg_l = true;
      width_line(" => Lorentzian FWHM < 0 at Energy: ", a.REFS(r, 2, p), ph, " -> Fixing to HL=1.0e-10");
    } else {
      a.HALFL(r, p) = gam;
    }
    float eta = 0.0f;
    Pv_Fwhm_Eta(a.HALFG(r, p), gam, H, eta);
    a.GAM(r, p) = eta;
  }
  a.REFS(r, 1, p) = H;
  sfac_dispatch(p, r, ph, HklReal3{h, k, l}, s2);
  float Y = a.FF(r, p);
  Pref_Orient_Ed(p, r, ph, Q, s2, v, Qf, Y, npar > 0 ? 1 : 0);
  if (npar <= 0) return;

  ed_profile_derivatives(p, ph, pf, npr, s, E0, Y, dS, dZ, dsig);
  add_global_deriv(GS_Zero, p, Y);
  add_global_deriv(GS_Dtt1, p, Y * rd);
  add_global_deriv(GS_Dtt2, p, Y * Q);
  // dE/dQ = StE1 d/2 + StE2, for the metric coefficients and, for a satellite, also the
  // components of its vector.
  const float m = Y * (0.5f * ste1 * d + ste2);
  add_phase_deriv(ph, PS_Cell_A, p, h * h * m);
  add_phase_deriv(ph, PS_Cell_B, p, k * k * m);
  add_phase_deriv(ph, PS_Cell_C, p, l * l * m);
  add_phase_deriv(ph, PS_Cell_D, p, k * l * m);
  add_phase_deriv(ph, PS_Cell_E, p, h * l * m);
  add_phase_deriv(ph, PS_Cell_F, p, h * k * m);
  if (ivk > 0) {
    const float dq[3] = {2.0f * A_ * h + F_ * k + E_ * l, F_ * h + 2.0f * B_ * k + D_ * l,
                         E_ * h + D_ * k + 2.0f * C_ * l};
    for (int32_t i = 1; i <= 3; ++i) add_kvec_deriv(ph, ivk, i, dq[i - 1] * m);
  }
  EdSlotTerms& st = slot_terms(s);
  st = EdSlotTerms{};
  const float dEdQ = 0.5f * ste1 * d + ste2;
  st.w = dEdQ != 0.0f ? 0.5f * ste1 * d / dEdQ : 0.0f;
  if (HG2 >= 0.0f) st.dHG2_dE0 = V + 2.0f * Fq * E0;
  if (npr == 7 && a.HALFL(r, p) == gam && gam > 1.0e-10f) st.dHL_dE0 = Xe;
  for (int32_t j = 1; j <= npar; ++j) a.dersto(s, j) = a.DERIV(j);
}

void Calc_Profile_Ed(int32_t& i, int32_t p, float x) {
  Refinement_Arrays& a = arrays();
  Cycle_State& cs = cycle();
  Peak_Block& b = cs.Peak;
  const int32_t npar = codes().Refined_Count;
  if (npar > 0) std::fill_n(&a.DERIV(1), npar, 0.0f);
  float yc = 0.0f;
  b.X_Point = x;
  b.Use_Asym = false;
  b.S_L = b.D_L = 0.0f;
  const int32_t first = cs.Cur_First(p), last = cs.Cur_Last(p);
  const bool derivs = std::abs(pat(p).Job) < 2 && npar > 0;
  const float zero = gv(GS_Zero, p), ste2 = gv(GS_Dtt2, p) + data().Dtt2_i(p);
  const float wdt2 = pat(p).Wdt * pat(p).Wdt;
  const int32_t O = dims().MaxOVERL;
  for (int32_t k = first; first != 0 && k <= last; ++k) {
    const int32_t ph = irefs_phase(a.IREFS(k, p));
    if (php(ph, p).Contrib == 0) continue;
    const int32_t npr = php(ph, p).Npr;
    const int32_t s = (k % O) + 1;
    const float H = a.REFS(k, 1, p);
    float delta = 0, t = 0;
    float omega = 0;
    if (!ed_peak(k, p, x, zero, ste2, wdt2, delta, t, omega)) continue;
    const float c = pv(ph, R_Scale, p) * omega * a.REFS(k, 3, p);
    yc += a.FF(k, p) * c * a.CORR(k, p);
    if (!derivs) continue;
    float g[E_Count] = {};
    g[E_Int] = 1.0f;
    if (omega > 1.0e-10f) {
      const EdSlotTerms& st = slot_terms(s);
      const float E0 = a.TANN(s);
      float rPos, rHG2, rHL = 0.0f, rShape = 0.0f;
      if (npr == 7) {
        const float HG = a.HALFG(k, p), HL = a.HALFL(k, p);
        float dHdG, dHdL, dEdG, dEdL;
        Pv_Fwhm_Eta_Deriv(HG, HL, H, dHdG, dHdL, dEdG, dEdL);
        rPos = b.dPdT / omega;
        rHG2 = HG > 0.0f ? (b.dPdG * dHdG + b.dPdE * dEdG) / omega / (2.0f * HG) : 0.0f;
        rHL = (b.dPdG * dHdL + b.dPdE * dEdL) / omega;
        const float hss = a.HSS(s), xi = pv(ph, R_Xi, p);
        g[E_Strain] = 2.0f * (1.0f - xi) * (1.0f - xi) * E0 * rHG2 + (hss != 0.0f ? xi * rHL / hss : 0.0f);
        g[E_Xi] = rHL - 2.0f * (1.0f - xi) * hss * E0 * rHG2;
        g[E_X] = E0 * rHL;
        g[E_Y] = rHL;
        const bool size_ok = !(kv::ph(ph).Size_Model == 0 && kv::ph(ph).Str < 2);
        g[E_Size] = size_ok ? rHL : 0.0f;
      } else {
        const float D = b.Dfac, H2 = H * H;
        rPos = 2.0f * D * delta / H2;
        rHG2 = (2.0f * D * t - 1.0f) / (2.0f * H2);
        g[E_Strain] = rHG2;
        if (npr == 5) {
          rShape = Pv_Profile_Eta_Deriv(t) / (H * omega);
        } else if (npr == 6) {
          const float aa = cs.Pvii_Const(2, ph, p), at = 1.0f + aa * t;
          rShape = t * cs.Pvii_Const(7, ph, p) / at + cs.Pvii_Const(5, ph, p) - std::log(at);
        }
        g[E_Shape] = rShape;
      }
      g[E_HG2] = rHG2;
      g[E_Pos] = rPos;
      g[E_PosR] = rPos + (npr == 5 ? pv(ph, R_X, p) * rShape : 0.0f);
      // E0 also moves the shape of profile 5 (eta0 + X E).
      const float rE0 = st.dHG2_dE0 * rHG2 + st.dHL_dE0 * rHL + (npr == 5 ? pv(ph, R_X, p) * rShape : 0.0f);
      g[E_E1] = rPos + rE0;
      g[E_D] = rPos + st.w * rE0;
    }
    distribute_derivatives(class_table(ph, p), s, c, g, E_Count);
  }
  point_background_and_lsq(i, p, x, yc);
}

PeakContribution ed_peak_contribution(int32_t k, int32_t p, float x) {
  PeakContribution r;
  const Refinement_Arrays& a = arrays();
  const int32_t ph = irefs_phase(a.IREFS(k, p));
  if (php(ph, p).Contrib == 0) return r;
  const float zero = gv(GS_Zero, p), ste2 = gv(GS_Dtt2, p) + data().Dtt2_i(p);
  const float w = pat(p).Wdt;
  float delta = 0, t = 0;
  if (!ed_peak(k, p, x, zero, ste2, w * w, delta, t, r.omega)) return PeakContribution{};
  r.reached = true;
  r.jlpc = r.omega * a.REFS(k, 3, p) * a.CORR(k, p);
  r.value = pv(ph, R_Scale, p) * a.FF(k, p) * r.jlpc;
  return r;
}

void Calc_Pattern_Ed(int32_t p, bool& neg_g, bool& neg_l) {
  point_loop(p, Reflection_Params_Ed, Calc_Profile_Ed, neg_g, neg_l);
}

}  // namespace kv
