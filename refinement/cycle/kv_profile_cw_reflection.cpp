// The constant-wavelength path, per reflection once per cycle: Bragg angle, widths, total FWHM
// and mixing, position, structure factor through the kernel of the phase's job, intensity
// correction, the trigonometry of the asymmetry correction and the stored derivatives of every
// refined parameter, with the ring slot's list of non-zero derivatives.
#include "refinement/cycle/kv_profile_cw_detail.h"

namespace kv {

using namespace cw_detail;

namespace {
void reflection_params(int32_t k, int32_t p, bool& neg_g, bool& neg_l, PathKind kind);
}  // namespace

// ---- reflection parameters -------------------------------------------------------------------

void Reflection_Params_Cw(int32_t k, int32_t p, bool& neg_g, bool& neg_l) {
  reflection_params(k, p, neg_g, neg_l, PathKind::General);
}
void Reflection_Params_Cw_Fast(int32_t k, int32_t p, bool& neg_g, bool& neg_l) {
  reflection_params(k, p, neg_g, neg_l, PathKind::Fast);
}
void Reflection_Params_Pv(int32_t k, int32_t p, bool& neg_g, bool& neg_l) {
  reflection_params(k, p, neg_g, neg_l, PathKind::Pv);
}

void new_intensity_factor_pass() { ++lp_track().pass; }

void track_intensity_factor(int32_t k, int32_t p, float lp_now) {
  if (p < 1 || p > NPATT || lp_now == 0.0f || !std::isfinite(lp_now)) return;
  Refinement_Arrays& a = arrays();
  LpTrack& t = lp_track();
  const uint64_t key = (uint64_t(uint32_t(a.IREFS(k, p))) << 32) | uint32_t(a.IHKL(k, p));
  auto [it, fresh] = t.rows[std::size_t(p - 1)].try_emplace(key);
  LpEntry& e = it->second;
  float& q = a.REFS(k, 3, p);
  if (!fresh && e.refs3 == q) {
    if (e.pass == t.pass) return;  // once per pass
    if (e.lp != 0.0f && lp_now != e.lp) q *= lp_now / e.lp;
  }
  e.lp = lp_now;
  e.refs3 = q;
  e.pass = t.pass;
}

void Sfac_Nuclear_Fast(const KernelCall& call, float& F2, const SfacOptions& options) {
  kernel_table().Sfac_Nuclear(call, F2, options);
}

namespace {

// What the steps of one reflection's parameters share.
struct CwReflection {
  int32_t ph, npr, wave, s;
  int32_t rU, rV, rW;  // the rows of U, V, W (those of the second wavelength when it has its own)
  float U, V, W, IG;
  int32_t spec = 0;  // the special reflection's first row
  float dHG2 = 0, dHL = 0, dShift = 0;
  int32_t ivk = 0;
  murv::Vec3f v;
  float Q = 0, lambda, sin2, h, kk, l;
  float A_, B_, C_, D_, E_, F_;  // the metric coefficients
  float cos2, tan2, tanth, costh, sinth, tth, sin2t, cos2t, d, Bd;
  float S = 0, Z = 0, sigma = 0;  // strain, size and shift
  float dS[Micro_Deriv_Count], dZ[Micro_Deriv_Count], dsig[Micro_Deriv_Count];
  float xi, Xp = 0, Yp = 0, Up;
  float pos, c_disp, xprime, H;
  bool use_asym;
};

// The Gaussian and Lorentzian widths and the total FWHM (a negative width is reported and
// held at 1.0e-10).
void cw_widths(int32_t k, int32_t p, CwReflection& c, bool& neg_g, bool& neg_l, PathKind kind) {
  Refinement_Arrays& a = arrays();
  const Pattern_Controls& pc = pat(p);
  const int32_t ph = c.ph, npr = c.npr;
  const float tanth = c.tanth, costh = c.costh;
  float HG2 = c.W + a.GGI(k, p) + c.dHG2 + c.IG / c.cos2 + c.Bd * c.Bd + (c.V + c.Up * tanth) * tanth;
  c.c_disp = pc.Cos2T_Flag ? c.cos2t : costh;
  c.xprime = c.pos + gv(GS_SyCos, p) * c.c_disp + gv(GS_SySin, p) * c.sin2t;
  if (npr == 11 && c.xprime <= 90.0f) HG2 += pv(ph, R_41, p) / c.tan2;
  if (HG2 >= 0.0f) {
    a.HALFG(k, p) = std::sqrt(HG2);
  } else {
    a.HALFG(k, p) = 1.0e-10f;
    neg_g = true;
    negative_width_line(kind, 0, c.pos, ph);
  }
  if (npr == 7) {
    const float HL = c.dHL + a.CCI(k, p) + c.Xp * tanth + c.Yp / costh;
    if (HL < 0.0f) {
      a.HALFL(k, p) = 1.0e-10f;
      neg_l = true;
      negative_width_line(kind, 1, c.pos, ph);
    } else {
      a.HALFL(k, p) = HL;
    }
    float eta = 0;
    Pv_Fwhm_Eta(a.HALFG(k, p), a.HALFL(k, p), c.H, eta);
    a.GAM(k, p) = eta;
  } else {
    c.H = a.HALFG(k, p);
  }
  if (npr == 11) {
    float HR2 = c.IG / c.cos2 + tanth * ((c.S + pv(ph, R_Ur, p)) * tanth + pv(ph, R_Vr, p)) + pv(ph, R_Wr, p);
    if (c.xprime > 90.0f) HR2 += pv(ph, R_42, p) / c.tan2;
    a.HALFL(k, p) = HR2 < 0.0f ? 1.0e-10f : std::sqrt(HR2);
  }
  a.REFS(k, 1, p) = c.H;
}

// Stored derivatives of the scale, the widths' and shape parameters and the metric.
void cw_profile_derivatives(int32_t p, const CwReflection& c, float T) {
  Refinement_Arrays& a = arrays();
  const int32_t ph = c.ph, npr = c.npr;
  const float tanth = c.tanth, tan2 = c.tan2, pos = c.pos;
  const float h = c.h, kk = c.kk, l = c.l;
  const float scale = pv(ph, R_Scale, p);
  if (scale != 0.0f) add_phase(ph, R_Scale, p, T / scale);
  add_phase(ph, c.rU, p, T * tan2);
  add_phase(ph, c.rV, p, T * tanth);
  add_phase(ph, c.rW, p, T);
  if (npr == 11) {
    add_phase(ph, R_Ur, p, T * tan2);
    add_phase(ph, R_Vr, p, T * tanth);
    add_phase(ph, R_Wr, p, T);
  }
  add_phase(ph, R_IG, p, T / c.cos2);
  if (npr == 7) add_phase(ph, R_Xi, p, tanth * T * std::fabs(a.HSS(c.s)));
  else add_phase(ph, R_Xi, p, T * c.H);
  switch (npr) {
    case 7:
      add_phase(ph, R_X, p, T);
      add_phase(ph, R_Y, p, T / c.costh);
      break;
    case 4:
      add_phase(ph, R_X, p, T);
      add_phase(ph, R_Y, p, T);
      break;
    case 5: case 12: case 11:
      add_phase(ph, R_X, p, T * pos);
      break;
    case 6:
      add_phase(ph, R_X, p, 100.0f * T / pos);
      add_phase(ph, R_Y, p, 10000.0f * T / (pos * pos));
      break;
    default: break;
  }
  if (npr == 4 || npr == 5 || npr == 6 || npr == 11 || npr == 12) add_phase(ph, R_Shape, p, T);
  if (npr == 11) {
    add_phase(ph, R_EtaR, p, T);
    add_phase(ph, R_XR, p, T * pos);
  }
  const float cf = (c.lambda * c.lambda / 4.0f) * rad2_deg * T / (c.sinth * c.costh);
  add_phase(ph, PS_Cell_A, p, cf * h * h);
  add_phase(ph, PS_Cell_B, p, cf * kk * kk);
  add_phase(ph, PS_Cell_C, p, cf * l * l);
  add_phase(ph, PS_Cell_D, p, cf * kk * l);
  add_phase(ph, PS_Cell_E, p, cf * h * l);
  add_phase(ph, PS_Cell_F, p, cf * h * kk);
  if (c.ivk > 0) {
    const float dq[3] = {2.0f * c.A_ * h + c.F_ * kk + c.E_ * l, 2.0f * c.B_ * kk + c.F_ * h + c.D_ * l,
                         2.0f * c.C_ * l + c.E_ * h + c.D_ * kk};
    for (int32_t i = 1; i <= 3; ++i) {
      const int32_t n = params().Kvec_Numbers(ph, c.ivk, i);
      if (n <= 0) continue;
      const float m = program().Codes_Decoded ? params().Kvec_Codes(ph, c.ivk, i) : 1.0f;
      a.DERIV(n) += m * cf * dq[i - 1];
    }
  }
}

// Stored derivatives of the strain (a term of U, or for Npr 7 of U and, through its root, of
// X), size (of Y, Npr 7) and shift (of the position) parameters, the position's and the
// asymmetry's.
void cw_position_derivatives(int32_t p, const CwReflection& c, const Phase_Controls& pf, float T) {
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& pc = pat(p);
  const int32_t ph = c.ph, npr = c.npr;
  const float tanth = c.tanth, tan2 = c.tan2;
  const float strain_f = npr == 7 ? 0.5f * tanth * T : tan2 * T;
  for (int32_t i = 1; i <= R_Strain15 - R_Strain1 + 1; ++i)
    if (c.dS[i - 1] != 0.0f) add_phase(ph, R_Strain1 + i - 1, p, strain_f * c.dS[i - 1]);
  if (npr == 7 && (pf.Size_Model != 0 || pf.Str > 1))
    for (int32_t i = 1; i <= R_Size9 - R_Size1 + 1; ++i)
      if (c.dZ[i - 1] != 0.0f) add_phase(ph, R_Size1 + i - 1, p, c.dZ[i - 1] * T / c.costh);
  if (pf.ModS != 0)
    for (int32_t i = 1; i <= Micro_Deriv_Count; ++i) {
      const int32_t r = hkl_shift_row(pf.ModS, i);
      if (r > 0 && c.dsig[i - 1] != 0.0f) add_phase(ph, r, p, T * c.dsig[i - 1]);
    }
  if (c.spec > 0) {
    add_phase(ph, c.spec, p, T);
    if (npr == 7) add_phase(ph, c.spec + 1, p, T);
    add_phase(ph, c.spec + 2, p, T);
  }
  add_global(GS_Zero, p, T);
  add_global(GS_SyCos, p, T * c.c_disp);
  add_global(GS_SySin, p, T * c.sin2t);
  add_global(GS_Lambda, p, rad2_deg * T * tanth / pc.Lambda_Pair(1));
  add_phase(ph, R_Zero_ph, p, T);
  add_phase(ph, R_SyCos_ph, p, T * c.c_disp);
  add_phase(ph, R_SySin_ph, p, T * c.sin2t);
  if (c.use_asym) {
    add_phase(ph, R_Asy1, p, -T / tanth);
    add_phase(ph, R_Asy2, p, -T / tanth);
    add_phase(ph, R_Asy3, p, -T / a.TANN2(c.s));
    add_phase(ph, R_Asy4, p, -T / a.TANN2(c.s));
  }
  if ((npr == 7 || npr == 12) && c.use_asym) {
    add_phase(ph, R_41, p, T);
    add_phase(ph, R_42, p, T);
  } else if (npr == 4) {
    add_phase(ph, R_41, p, T);
    add_phase(ph, R_42, p, T);
  } else if (npr == 11) {
    if (c.xprime <= 90.0f) add_phase(ph, R_41, p, T / tan2);
    else add_phase(ph, R_42, p, T / tan2);
  }
}

// The slot's non-zero derivatives, which are all the profile of a point adds.
void list_slot_derivatives(int32_t k, int32_t p, int32_t ph, int32_t s, int32_t npar) {
  Refinement_Arrays& a = arrays();
  SlotList& list = slot_list(s);
  const std::vector<uint8_t>& cls = class_table(ph, p);
  list.k = k;
  list.p = p;
  list.entries.clear();
  list.runs.clear();
  const float* ds = &a.dersto(s, 1);
  // A run may hold zeros among its parameters of one class: g c 0 is a zero, and adding a
  // zero to a sum that began at +0 changes none of its bits (while g c is finite).
  for (int32_t j = 0; j < npar;) {
    if (ds[j] == 0.0f) {
      ++j;
      continue;
    }
    const uint8_t c = cls[std::size_t(j) + 1];
    int32_t e = j + 1, last = j, nonzero = 1;
    for (; e < npar; ++e) {
      if (ds[e] == 0.0f) continue;
      if (cls[std::size_t(e) + 1] != c) break;
      last = e;
      ++nonzero;
    }
    if (nonzero >= Shortest_Run) {
      list.runs.push_back({j, last + 1 - j, c});
    } else {
      for (int32_t m = j; m <= last; ++m)
        if (ds[m] != 0.0f) list.entries.push_back({m, c});
    }
    j = last + 1;
  }
}

// The axial (layer) broadening in degrees.
float layer_broadening(const Phase_Controls& pf, const CwReflection& c) {
  float Yd = 0.0f;
  if (pf.Layer_Axis >= 1 && pf.Layer_Axis <= 3) {
    const std::size_t ax = std::size_t(pf.Layer_Axis - 1), o1 = (ax + 1) % 3, o2 = (ax + 2) % 3;
    if (fio::nint(c.v[o1]) != 0 || fio::nint(c.v[o2]) != 0) {
      const float rec = pf.Phase_Cell.rec_len[ax];
      Yd = c.d * c.v[ax] * rec * rec;
    }
  }
  return rad2_deg * c.lambda * Yd / c.costh;
}

// Strain, size and shift with their parameter derivatives (when parameters are refined), and
// the width terms they give.
void cw_microstructure(int32_t k, int32_t p, CwReflection& c, bool micro_d) {
  Refinement_Arrays& a = arrays();
  const int32_t ph = c.ph;
  const fio::Mat3f Qf = phase_metric(ph, p);
  STRAIN(p, k, c.h, c.kk, c.l, ph, c.S, c.Q, Qf, micro_d ? c.dS : nullptr);
  Aniso_Size_Broadening(p, k, c.wave, c.h, c.kk, c.l, ph, c.Z, c.Q, Qf, micro_d ? c.dZ : nullptr);
  c.xi = pv(ph, R_Xi, p);
  const float xi = c.xi;
  if (c.npr == 7) {
    // sqrt|S| enters the Lorentzian width; HSS keeps the sign of S for the derivatives.
    a.HSS(c.s) = std::copysign(std::sqrt(std::fabs(c.S)), c.S);
    c.Xp = pv(ph, R_X, p) + xi * std::fabs(a.HSS(c.s));
    c.Yp = pv(ph, R_Y, p) + c.Z;
    c.Up = c.U + (1.0f - xi) * (1.0f - xi) * c.S;
  } else {
    c.Up = c.U + c.S;
  }
  Hkl_Peak_Shift(p, k, c.wave, c.h, c.kk, c.l, ph, c.tanth, c.sigma, c.Q, Qf, micro_d ? c.dsig : nullptr);
}

void reflection_params(int32_t k, int32_t p, bool& neg_g, bool& neg_l, PathKind kind) {
  Refinement_Arrays& a = arrays();
  const int32_t npar = codes().Refined_Count;
  if (npar > 0) std::fill_n(&a.DERIV(1), npar, 0.0f);
  peak_entry(k, p).valid = false;
  const int32_t code = a.IREFS(k, p);
  const int32_t ph = irefs_phase(code);
  if (php(ph, p).Contrib == 0) return;
  const Pattern_Controls& pc = pat(p);
  CwReflection c;
  c.ph = ph;
  c.npr = php(ph, p).Npr;
  c.wave = irefs_wave(code);
  const bool lam2_uvw = c.wave == 2 && pc.Ratio_Negative_Flag != 0;
  c.rU = lam2_uvw ? R_U2 : R_U, c.rV = lam2_uvw ? R_V2 : R_V, c.rW = lam2_uvw ? R_W2 : R_W;
  c.U = pv(ph, c.rU, p), c.V = pv(ph, c.rV, p), c.W = pv(ph, c.rW, p), c.IG = pv(ph, R_IG, p);
  if (a.SPEC_REF(k, p) & 1) {
    c.spec = a.ICOD(k, p);
    c.dHG2 = pv(ph, c.spec, p);
    c.dHL = pv(ph, c.spec + 1, p);
    c.dShift = pv(ph, c.spec + 2, p);
  }
  c.lambda = pc.Lambda_Pair(c.wave == 2 ? 2 : 1);
  const float sin2 = c.sin2 = bragg_sin2(k, p, ph, c.v, c.ivk, c.Q);
  c.h = c.v[0], c.kk = c.v[1], c.l = c.v[2];
  c.A_ = pv(ph, PS_Cell_A, p), c.B_ = pv(ph, PS_Cell_B, p), c.C_ = pv(ph, PS_Cell_C, p);
  c.D_ = pv(ph, PS_Cell_D, p), c.E_ = pv(ph, PS_Cell_E, p), c.F_ = pv(ph, PS_Cell_F, p);
  // Beyond the limiting sphere: nothing this cycle, and the profile skips the reflection (its
  // values of an earlier cycle stay unused).
  beyond_sphere(k, p) = (sin2 <= 1.0f && sin2 > 0.0f) ? 0 : 1;
  if (beyond_sphere(k, p)) return;
  const int32_t s = c.s = (k % dims().MaxOVERL) + 1;
  c.cos2 = 1.0f - sin2, c.tan2 = sin2 / c.cos2;
  c.tanth = std::sqrt(c.tan2), c.costh = std::sqrt(c.cos2), c.sinth = std::sqrt(sin2);
  c.tth = 2.0f * std::atan(c.tanth);
  c.sin2t = std::sin(c.tth), c.cos2t = std::cos(c.tth);
  set_tangents(s, sin2);
  const Phase_Controls& pf = kv::ph(ph);
  c.d = 1.0f / std::sqrt(c.Q);
  c.Bd = layer_broadening(pf, c);
  cw_microstructure(k, p, c, npar > 0);
  a.REFS(k, 2, p) = c.dShift + c.sigma + c.tth * rad_deg;
  a.REFS(k, 4, p) = c.d;
  {
    // The Lorentz-polarisation-absorption factor follows the position as cell and zero refine.
    float lp = 0.0f;
    Lorentz_Polar_Absorption(ph, p, sin2, c.sinth, c.costh, c.sigma + c.tth * rad_deg, lp, c.wave);
    track_intensity_factor(k, p, lp);
  }
  c.pos = a.REFS(k, 2, p);
  c.use_asym = c.pos <= pc.AsyLim;
  cw_widths(k, p, c, neg_g, neg_l, kind);
  // Structure factor and intensity correction.
  sfac_dispatch(p, k, ph, HklReal3{c.v[0], c.v[1], c.v[2]}, c.Q / 4.0f);
  float T = a.FF(k, p);
  Pref_Orient_Cw(p, c.wave, k, ph, c.Q, c.Q / 4.0f, c.v, phase_metric(ph, p), sin2, T, npar > 0 ? 1 : 0);
  if (npar <= 0) return;
  // Stored derivatives.
  cw_profile_derivatives(p, c, T);
  cw_position_derivatives(p, c, pf, T);
  for (int32_t j = 1; j <= npar; ++j) a.dersto(s, j) = a.DERIV(j);
  list_slot_derivatives(k, p, ph, s, npar);
}

}  // namespace

}  // namespace kv
