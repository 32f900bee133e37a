// The general constant-wavelength path, per point: the profile of a point (the sum of its
// reflections with the derivatives of each parameter class, then the background, YC and the
// normal equations); the parameters of each reflection once per cycle are in
// kv_profile_cw_reflection.cpp.
//
// Derivatives are formed in two stages: per reflection the derivative of the quantity a
// parameter acts on, times the intensity, is stored in the reflection's ring slot; per point
// it is multiplied by the relative derivative of the peak (profile value times asymmetry
// factor) with respect to that quantity. A table per phase and pattern, built once per cycle,
// maps each parameter number to the quantity (its class).
#include "refinement/cycle/kv_profile_cw_detail.h"

namespace kv {

using namespace cw_detail;

namespace {

const fio::Registered_State registrations[] = {
    {"kv::cw_profile_cache", fio::State_Scope::Run, [] { cache().reset(); }},
    {"kv::intensity_factor_track", fio::State_Scope::Run, [] { lp_track().reset(); }},
};

void calc_profile(int32_t& i, int32_t p, float x, PathKind kind);

}  // namespace


// ---- the profile of a point --------------------------------------------------------------------

namespace {

// The asymmetry correction of a peak at reduced distance z: v = 1 - A (1.0e-4 when not
// positive), the functions Fa, Fb and the relative derivatives of v by the peak position and
// by the width (0 where v is held at its floor).
struct Asymmetry {
  float v = 1, A = 0, Fa = 0, Fb = 0, dpos = 0, dH = 0;
};
Asymmetry asymmetry(int32_t ph, int32_t p, int32_t s, float delta, float Hs) {
  Asymmetry r;
  const Refinement_Arrays& a = arrays();
  const float z = delta / Hs;
  const float e = std::exp(-z * z);
  r.Fa = 2.0f * z * e;
  r.Fb = r.Fa * (4.0f * z * z - 3.0f);
  const float t1 = a.TANN(s), t2 = a.TANN2(s);
  const float a1 = pv(ph, R_Asy1, p), a2 = pv(ph, R_Asy2, p), a3 = pv(ph, R_Asy3, p), a4 = pv(ph, R_Asy4, p);
  r.A = (a1 * r.Fa + a2 * r.Fb) / t1 + (a3 * r.Fa + a4 * r.Fb) / t2;
  r.v = 1.0f - r.A;
  if (r.v <= 0.0f) {
    r.v = 1.0e-4f;
    return r;
  }
  const float dFa = (2.0f - 4.0f * z * z) * e;
  const float dFb = dFa * (4.0f * z * z - 3.0f) + 8.0f * z * r.Fa;
  const float dA = (a1 * dFa + a2 * dFb) / t1 + (a3 * dFa + a4 * dFb) / t2;
  r.dpos = dA / (Hs * r.v);
  r.dH = dA * z / (Hs * r.v);
  return r;
}

// The Npr 7 class factors from the peak block (value the profile value, dlnv_* the
// asymmetry terms); y_only keeps the size class to Y.
void tch_factors(int32_t p, int32_t k, int32_t s, float value, float v_fa, float v_fb, float dlnv_pos,
                 float dlnv_H, bool y_only, float* g) {
  const Refinement_Arrays& a = arrays();
  const Peak_Block& b = cycle().Peak;
  std::fill_n(g, int(C_Count), 0.0f);
  g[C_Int] = 1.0f;
  if (value <= 1.0e-10f) return;
  const int32_t ph = b.Iph;
  const float HG = a.HALFG(k, p), HL = a.HALFL(k, p), H = a.REFS(k, 1, p);
  float dHdG, dHdL, dEdG, dEdL;
  Pv_Fwhm_Eta_Deriv(HG, HL, H, dHdG, dHdL, dEdG, dEdL);
  const float aG = HG > 0.0f ? ((b.dPdE * dEdG + b.dPdG * dHdG) / value + dlnv_H * dHdG) / HG : 0.0f;
  const float f = (b.dPdE * dEdL + b.dPdG * dHdL) / value + dlnv_H * dHdL;
  // HSS is sqrt|S| with the sign of S: d sqrt|S| / dS = sign(S) / (2 sqrt|S|) on the
  // Lorentzian side, and the Gaussian side of the mixing takes S itself.
  const float hss = a.HSS(s), tanth = a.TANN(s);
  const float aL = hss != 0.0f ? f / hss : 0.0f;
  const float xi = pv(ph, R_Xi, p);
  g[C_HG2] = g[C_IG] = 0.5f * aG;
  g[C_Strain] = xi * aL + aG * tanth * (1.0f - xi) * (1.0f - xi);
  g[C_Xi] = (xi - 1.0f) * hss * aG * tanth + f;
  g[C_X] = f * tanth;
  g[C_Y] = f;
  g[C_Size] = y_only ? 0.0f : f;
  g[C_SpecHL] = f;
  g[C_Pos] = g[C_PosR] = b.dPdT / value + dlnv_pos;
  g[C_Cell] = 0.5f * g[C_Pos];
  g[C_41] = b.dPdS / value;
  g[C_42] = b.dPdD / value;
  g[C_Fa] = v_fa;
  g[C_Fb] = v_fb;
}

// The Npr 12 class factors.
void axial_factors(int32_t p, int32_t k, float value, float v_fa, float v_fb, float dlnv_pos, float dlnv_H,
                   float* g) {
  const Peak_Block& b = cycle().Peak;
  std::fill_n(g, int(C_Count), 0.0f);
  g[C_Int] = 1.0f;
  if (value <= 1.0e-10f) return;
  const float H = arrays().REFS(k, 1, p);
  const float gE = b.dPdE / value;
  const float rG = (b.dPdG / value + dlnv_H + gE * pv(b.Iph, R_Xi, p)) / (2.0f * H);
  g[C_HG2] = g[C_IG] = g[C_Strain] = rG;
  g[C_Pos] = b.dPdT / value + dlnv_pos;
  // eta = eta0 + X 2theta + xi H follows the reflection's own position.
  g[C_PosR] = g[C_Pos] + gE * pv(b.Iph, R_X, p);
  g[C_Cell] = 0.5f * g[C_PosR];
  g[C_41] = b.dPdS / value;
  g[C_42] = b.dPdD / value;
  g[C_Shape] = g[C_X] = g[C_Xi] = gE;
  g[C_Fa] = v_fa;
  g[C_Fb] = v_fb;
}

// A run of derivatives: each element gets its one product added, so the result is the same at
// any vector width; the loop is also built for the wider vector unit, used where the processor
// has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target_clones("avx2", "default")))
#endif
void add_run(float* __restrict dv, const float* __restrict sv, float f, int32_t count) {
  for (int32_t m = 0; m < count; ++m) dv[m] += f * sv[m];
}

// DERIV(j) += g(class of j) c DERSTO(slot, j) over the refined parameters whose stored
// derivative is not zero (adding g c 0 would change nothing). The slot's list of them serves
// when reflection k of pattern p stored it; otherwise the row is scanned.
void distribute(int32_t k, int32_t ph, int32_t p, int32_t s, float c, const float* g) {
  Refinement_Arrays& a = arrays();
  float gc[C_Count];
  for (int32_t i = 0; i < int32_t(C_Count); ++i) gc[i] = g[i] * c;
  float* deriv = &a.DERIV(1);
  const float* ds = &a.dersto(s, 1);
  const SlotList& list = slot_list(s);
  if (list.k == k && list.p == p) {
    for (const SlotEntry& e : list.entries) deriv[e.j] += gc[e.cls] * ds[e.j];
    for (const SlotRun& r : list.runs) {
      const float f = gc[r.cls];
      if (std::isfinite(f)) {
        add_run(deriv + r.first, ds + r.first, f, r.count);
      } else {
        for (int32_t j = r.first; j < r.first + r.count; ++j)
          if (ds[j] != 0.0f) deriv[j] += f * ds[j];
      }
    }
    return;
  }
  const std::vector<uint8_t>& cls = class_table(ph, p);
  const int32_t npar = codes().Refined_Count;
  const uint8_t* cl = cls.data() + 1;
  for (int32_t j = 0; j < npar; ++j) {
    const float d = ds[j];
    if (d != 0.0f) deriv[j] += gc[cl[j]] * d;
  }
}

}  // namespace

float Tripled_Pv_Deriv(int32_t p, int32_t which) {
  const Peak_Block& b = cycle().Peak;
  const float eta = cycle().Shape_Now(b.Iph, p);
  const float H = b.Hw;
  const float u = b.Delta / H, up = (b.Delta + b.Dsplit) / H, um = (b.Delta - b.Dsplit) / H;
  const float t = u * u, tp = up * up, tm = um * um;
  switch (which) {
    case 1:
      return b.Wx * Pv_Profile_Eta_Deriv(tp) + (1.0f - b.Wx - b.Wy) * Pv_Profile_Eta_Deriv(t) +
             b.Wy * Pv_Profile_Eta_Deriv(tm);
    case 2: return Pv_Profile_Value(eta, tp) - Pv_Profile_Value(eta, t);
    case 3: return Pv_Profile_Value(eta, tm) - Pv_Profile_Value(eta, t);
    case 4: return (-b.Wx * up * Pv_Profile_Slope(eta, tp) + b.Wy * um * Pv_Profile_Slope(eta, tm)) * 2.0f / H;
    default: return 0.0f;
  }
}

void Add_Tch_Derivatives(int32_t p, int32_t k, int32_t slot, int32_t /*spec_pos*/, float c, float value, float fa,
                         float fb, float v, bool y_only) {
  float g[C_Count];
  tch_factors(p, k, slot, value, fa / v, fb / v, 0.0f, 0.0f, y_only, g);
  distribute(k, cycle().Peak.Iph, p, slot, c, g);
}

void Add_Axial_Pv_Derivatives(int32_t p, int32_t k, int32_t slot, float c, float value, float fa, float fb, float A,
                              float v) {
  float g[C_Count];
  const Peak_Block& b = cycle().Peak;
  // The asymmetry's position term of the fast path: 2 Delta A / v.
  const float dpos = b.Use_Asym ? 2.0f * b.Delta * A / v : 0.0f;
  axial_factors(p, k, value, fa / v, fb / v, dpos, 0.0f, g);
  distribute(k, b.Iph, p, slot, c, g);
}

void Calc_Profile_Cw(int32_t& i, int32_t p, float x) { calc_profile(i, p, x, PathKind::General); }
void Calc_Profile_Cw_Fast(int32_t& i, int32_t p, float x) { calc_profile(i, p, x, PathKind::Fast); }
void Calc_Profile_Pv(int32_t& i, int32_t p, float x) { calc_profile(i, p, x, PathKind::Pv); }

namespace {

// The peak of reflection k at x as the point loop forms it: the phase's shape values of the
// reflection (eta, the Pearson VII constants, the axial-divergence and split-profile values),
// the peak position, the width of the side of x, the asymmetry correction and the profile
// value. False when the reflection adds nothing at x: its phase does not contribute, it lies
// beyond the limiting sphere, or x is further than wdt2 (squared widths) from the peak.
struct CwPeak {
  int32_t ph = 0, npr = 0, s = 0;
  float H = 0, tthk = 0, P33 = 0, delta = 0, Hs = 0, n4 = 0, es = 0, Ho = 0, eo = 0, t = 0, omega = 0;
  float eta_d = 0;  // profile 5: H times the derivative of the profile value by eta
  Asymmetry asy;
};

// The values of reflection k's peak that do not depend on the point.
void make_peak_entry(PeakEntry& e, int32_t k, int32_t p, int32_t ph, int32_t npr, float H, float tthk) {
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& pc = pat(p);
  const float zero = gv(GS_Zero, p), sycos = gv(GS_SyCos, p), sysin = gv(GS_SySin, p);
  e.valid = true;
  e.H = H;
  e.tthk = tthk;
  e.P33 = pv(ph, R_Xi, p);
  e.eta = e.etar = 0;
  switch (npr) {
    case 5: case 11: case 12:
      e.eta = pv(ph, R_Shape, p) + pv(ph, R_X, p) * tthk + e.P33 * H;
      if (npr == 11) e.etar = pv(ph, R_EtaR, p) + pv(ph, R_XR, p) * tthk;
      break;
    case 6:
      e.eta = pv(ph, R_Shape, p) + 100.0f * pv(ph, R_X, p) / tthk + 10000.0f * pv(ph, R_Y, p) / (tthk * tthk);
      break;
    case 7: e.eta = a.GAM(k, p); break;
    default: break;
  }
  const float th_r = tthk / rad2_deg, tth_r = tthk / rad_deg;
  const float c_disp = pc.Cos2T_Flag ? std::cos(tth_r) : std::cos(th_r);
  e.x_peak = tthk + zero + pv(ph, R_Zero_ph, p) + (sysin + pv(ph, R_SySin_ph, p)) * std::sin(tth_r) +
             (sycos + pv(ph, R_SyCos_ph, p)) * c_disp;
  if (npr == 7 || npr == 12) {
    e.s_l = a.SL_I(k, p) + pv(ph, R_41, p);
    e.d_l = a.DL_I(k, p) + pv(ph, R_42, p);
  }
}

// cached: the reflection's point-independent values come from its entry (the profile of the
// cycle's points); otherwise they are computed afresh and not kept.
bool prepare_peak(int32_t k, int32_t p, float x, float wdt2, PathKind kind, CwPeak& q, bool cached = true) {
  Refinement_Arrays& a = arrays();
  Cycle_State& cs = cycle();
  Peak_Block& b = cs.Peak;
  const Pattern_Controls& pc = pat(p);
  const int32_t O = dims().MaxOVERL;
  const int32_t ph = irefs_phase(a.IREFS(k, p));
  if (php(ph, p).Contrib == 0 || beyond_sphere(k, p)) return false;
  const int32_t npr = php(ph, p).Npr;
  // The fast path knows three profile functions.
  if (kind == PathKind::Fast && npr != 5 && npr != 7 && npr != 12) stop_run(" Illegal profile function request");
  b.Iph = ph;
  b.X_Point = x;
  const float H = a.REFS(k, 1, p), tthk = a.REFS(k, 2, p);
  PeakEntry fresh;
  PeakEntry& e = cached ? peak_entry(k, p) : fresh;
  if (!e.valid || std::bit_cast<uint32_t>(e.H) != std::bit_cast<uint32_t>(H) ||
      std::bit_cast<uint32_t>(e.tthk) != std::bit_cast<uint32_t>(tthk))
    make_peak_entry(e, k, p, ph, npr, H, tthk);
  const float P33 = e.P33, eta = e.eta, etar = e.etar;
  switch (npr) {
    case 5: case 11: case 12:
      cs.Shape_Now(ph, p) = eta;
      if (npr == 11) cs.Shape_Now_R(ph, p) = etar;
      break;
    case 6:
      cs.Shape_Now(ph, p) = eta;
      pearson_vii_constants(ph, p, eta);
      break;
    case 7: cs.Shape_Now(ph, p) = eta; break;
    default: break;
  }
  const int32_t s = (k % O) + 1;
  b.Use_Asym = tthk <= pc.AsyLim;
  b.Hw = H;
  b.X_Peak = e.x_peak;
  const float delta = x - b.X_Peak;
  b.Delta = delta;
  float Hs = H, n4 = 0, es = eta, Ho = 0, eo = 0;
  if (npr == 7 || npr == 12) {
    b.S_L = e.s_l;
    b.D_L = e.d_l;
  } else if (npr == 11) {
    b.Hw_R = a.HALFL(k, p);
    n4 = 0.25f * ((1.0126586f * eta + 2.128934f) * H + (1.0126586f * etar + 2.128934f) * b.Hw_R);
    Ho = b.Hw_R;
    eo = etar;
    if (delta > 0.0f) {
      std::swap(Hs, Ho);
      std::swap(es, eo);
    }
  }
  const float t = delta * delta / (Hs * Hs);
  if (t > wdt2) return false;
  if (npr == 4) {
    cs.Shape_Now(ph, p) = pv(ph, R_Shape, p);
    b.Dsplit = pv(ph, R_41, p) * rad_deg * a.TANN(s);
    b.Wx = pv(ph, R_X, p);
    b.Wy = pv(ph, R_Y, p) + pv(ph, R_42, p) * a.TANN(s);
  }
  Asymmetry asy;
  if (b.Use_Asym) asy = asymmetry(ph, p, s, delta, Hs);
  float eta_d = 0;
  float omega;
  if (npr == 5) {
    // Profile 5 as the profile function gives it, with its derivative by eta from the same
    // exponential.
    b.Dfac = 0.0f;
    omega = pv_unit_profile(cs.Shape_Now(ph, p), t, H, b.Dfac, eta_d);
  } else {
    omega = Profile_Function(p, npr, t, b.X_Peak);
  }
  q = CwPeak{ph, npr, s, H, tthk, P33, delta, Hs, n4, es, Ho, eo, t, omega, eta_d, asy};
  return true;
}

void calc_profile(int32_t& i, int32_t p, float x, PathKind kind) {
  Refinement_Arrays& a = arrays();
  Cycle_State& cs = cycle();
  Peak_Block& b = cs.Peak;
  const Pattern_Controls& pc = pat(p);
  const int32_t npar = codes().Refined_Count;
  if (npar > 0) std::fill_n(&a.DERIV(1), npar, 0.0f);
  float yc = 0.0f;
  b.X_Point = x;
  const int32_t first = cs.Cur_First(p), last = cs.Cur_Last(p);
  const bool derivs = std::abs(pc.Job) <= 1 && npar > 0;
  const float wdt2 = pc.Wdt * pc.Wdt;
  for (int32_t k = first; first != 0 && k <= last; ++k) {
    CwPeak q;
    if (!prepare_peak(k, p, x, wdt2, kind, q)) continue;
    const int32_t ph = q.ph, npr = q.npr, s = q.s;
    const float H = q.H, tthk = q.tthk, P33 = q.P33, delta = q.delta, Hs = q.Hs, n4 = q.n4, es = q.es, Ho = q.Ho,
                eo = q.eo, t = q.t, omega = q.omega;
    const Asymmetry& asy = q.asy;
    const float ck = omega * a.REFS(k, 3, p) * asy.v * pv(ph, R_Scale, p);
    yc += a.FF(k, p) * a.CORR(k, p) * ck;
    if (!derivs) continue;
    float g[C_Count];
    const float vfa = b.Use_Asym ? asy.Fa / asy.v : 0.0f, vfb = b.Use_Asym ? asy.Fb / asy.v : 0.0f;
    if (npr == 7) {
      tch_factors(p, k, s, omega, vfa, vfb, asy.dpos, asy.dH, false, g);
    } else if (npr == 12) {
      axial_factors(p, k, omega, vfa, vfb, asy.dpos, asy.dH, g);
    } else {
      std::fill_n(g, int(C_Count), 0.0f);
      g[C_Int] = 1.0f;
      if (omega > 1.0e-10f) {
        const float D = b.Dfac, W = Hs * Hs;
        g[C_Pos] = 2.0f * delta * D / W + asy.dpos;
        g[C_Fa] = vfa;
        float slope = 0.0f;  // d ln(profile) / d(the reflection's 2theta) through its shape
        g[C_Fb] = vfb;
        const float gw = (2.0f * D * t - 1.0f) / (2.0f * W) + asy.dH / (2.0f * Hs);
        const float HR = H * omega;  // H times the profile value
        switch (npr) {
          case 5: {
            const float gE = q.eta_d / HR;
            g[C_Shape] = g[C_X] = g[C_Xi] = gE;
            g[C_HG2] = g[C_IG] = g[C_Strain] = gw + gE * P33 / (2.0f * H);
            slope = gE * pv(ph, R_X, p);
            break;
          }
          case 6: {
            const float aa = cs.Pvii_Const(2, ph, p), at = 1.0f + aa * t;
            const float gM = t * cs.Pvii_Const(7, ph, p) / at + cs.Pvii_Const(5, ph, p) - std::log(at);
            g[C_Shape] = g[C_X] = g[C_Y] = gM;
            g[C_HG2] = g[C_IG] = g[C_Strain] = gw;
            slope = -gM * (100.0f * pv(ph, R_X, p) + 20000.0f * pv(ph, R_Y, p) / tthk) / (tthk * tthk);
            break;
          }
          case 4: {
            const float tanth = a.TANN(s);
            g[C_Shape] = Tripled_Pv_Deriv(p, 1) / HR;
            g[C_X] = Tripled_Pv_Deriv(p, 2) / HR;
            const float d3 = Tripled_Pv_Deriv(p, 3) / HR;
            g[C_Y] = d3;
            g[C_41] = Tripled_Pv_Deriv(p, 4) * rad_deg * tanth / HR;
            g[C_42] = d3 * tanth;
            g[C_HG2] = g[C_IG] = g[C_Strain] = gw;
            break;
          }
          case 11: {
            // Own side: the shape and its share of the normalisation; other side: its share only.
            const float own_w = (2.0f * D * t - 0.25f * Hs * (1.0126586f * es + 2.128934f) / n4) / (2.0f * W) +
                                asy.dH / (2.0f * Hs);
            const float other_w = -0.25f * (1.0126586f * eo + 2.128934f) / (2.0f * Ho * n4);
            const float sval = omega * n4;  // eta L + (1 - eta) G of the side
            const float own_e = Pv_Peak_Eta_Deriv(t) / sval - 0.2531646f * Hs / n4;
            const float other_e = -0.2531646f * Ho / n4;
            const bool left = delta <= 0.0f;
            const float gEL = left ? own_e : other_e, gER = left ? other_e : own_e;
            const float gL = (left ? own_w : other_w) + gEL * P33 / (2.0f * H);
            const float gR = left ? other_w : own_w;
            g[C_Shape] = g[C_X] = g[C_Xi] = gEL;
            g[C_EtaR] = gER;
            g[C_HG2] = g[C_41] = gL;
            g[C_HR2] = g[C_42] = gR;
            g[C_IG] = g[C_Strain] = gL + gR;
            slope = gEL * pv(ph, R_X, p) + gER * pv(ph, R_XR, p);
            break;
          }
          default:
            g[C_HG2] = g[C_IG] = g[C_Strain] = gw;
            break;
        }
        g[C_PosR] = g[C_Pos] + slope;
        g[C_Cell] = 0.5f * g[C_PosR];
      }
    }
    distribute(k, ph, p, s, ck, g);
  }
  point_background_and_lsq(i, p, x, yc);
}

}  // namespace

PeakContribution cw_peak_contribution(int32_t k, int32_t p, float x, bool cutoff) {
  PeakContribution r;
  const float w = pat(p).Wdt;
  // The ring slot of k may hold a later reflection's tangents by now; the asymmetry
  // correction and the tripled pseudo-Voigt read them.
  const int32_t ph = irefs_phase(arrays().IREFS(k, p));
  if (php(ph, p).Contrib == 0 || beyond_sphere(k, p)) return r;
  if (php(ph, p).Npr == 4 || arrays().REFS(k, 2, p) <= pat(p).AsyLim) {
    murv::Vec3f v;
    int32_t ivk = 0;
    float Q = 0;
    set_tangents((k % dims().MaxOVERL) + 1, bragg_sin2(k, p, ph, v, ivk, Q));
  }
  CwPeak q;
  if (!prepare_peak(k, p, x, cutoff ? w * w : HUGE_VALF, PathKind::General, q, false)) return r;
  const Refinement_Arrays& a = arrays();
  r.reached = true;
  r.omega = q.omega;
  r.asym = q.asy.v;
  r.jlpc = q.omega * q.asy.v * a.REFS(k, 3, p) * a.CORR(k, p);
  r.value = pv(q.ph, R_Scale, p) * a.FF(k, p) * r.jlpc;
  return r;
}

}  // namespace kv
