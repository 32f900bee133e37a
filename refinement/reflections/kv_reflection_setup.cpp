// The set-up of one reflection row when a producer enters it into a pattern's list: its
// position in the pattern's scattering variable, code word, special-reflection link,
// intensity factor, instrumental and broadening terms, layer terms, peak widths by profile and
// kind, and the starting intensity of a profile-matching phase.
#include <algorithm>
#include <cmath>

#include "murvlib/murv_math_general.h"  // locate_r
#include "murvlib/tof_profiles.h"       // erfcc
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_sfac.h"
#include "refinement/state/kv_step_point.h"

namespace kv {

namespace {

// Turns one reflection into a filled row i of pattern p, in two calls made in a fixed order.
// reflection_entry_position first places the scattering vector in the pattern's variable, and
// set_up_reflection_row then takes that result and writes the shared refinement arrays at (i, p).
// Inside the second call the resolution-file terms go in before the widths that add them, and the
// widths go in before the starting intensity, which multiplies by REFS(i,1). Helpers branch on the
// pattern's kind (Uni) and on the profile number, so the meaning of some array slots, HALFL and
// HALFG above all, depends on both.
constexpr int32_t Uni_Cw = 0, Uni_Tof = 1, Uni_Energy = 2, Uni_Q = 3, Uni_S = 4;
constexpr float two_pi = 6.2831853f;
constexpr float tof_fwhm2 = 5.5451775f;  // 8 ln 2: FWHM^2 of a Gaussian of variance 1

// Phase slots of the widths and shapes (the time-of-flight names share slots with the others).
constexpr int32_t PS_Sig2 = 3, PS_Sig1 = 4, PS_Sig0 = 5, PS_Alph0 = 14, PS_LStrain = 33, PS_Beta0 = 35,
                  PS_Alph1 = 36, PS_Beta1 = 37, PS_Shp1 = 41, PS_Shp2 = 42, PS_Gam2 = 46, PS_Gam1 = 47,
                  PS_Gam0 = 48, PS_LStr = 49, PS_Alph0t = 60, PS_Beta0t = 61, PS_Alph1t = 62, PS_Beta1t = 63,
                  PS_Ur = 46, PS_Vr = 47, PS_Wr = 48;

// A squared width can come out negative, for instance through a negative V term; the clamp then
// gives width 0 instead of NaN.
float root(float x) { return std::sqrt(std::max(x, 0.0f)); }

// The layer width term L and the layer factor f of a LAYER phase.
struct LayerTerms {
  // The defaults are neutral: L = 0 adds nothing to a width and f = 1 leaves the intensity factor
  // unchanged.
  float L = 0, f = 1;
};
// A reflection gets either a width term or a factor, never both. Off the stacking row L is set; on
// it only f can change.
LayerTerms layer_terms(int32_t ph, const murv::Vec3f& v, float d) {
  LayerTerms t;
  const Phase_Controls& c = kv::ph(ph);
  const int32_t axis = c.Layer_Axis;
  if (axis < 1 || axis > 3) return t;
  // Cyclic choice of the two other axes, zero-based: Layer_Axis 3 gives a = 2, o1 = 0, o2 = 1.
  const std::size_t a = std::size_t(axis - 1), o1 = (a + 1) % 3, o2 = (a + 2) % 3;
  // Indices are rounded to the nearest integer, so a satellite at (0.3, 0, 4) with axis 3 counts
  // as lying on the stacking row.
  const int32_t ra = fio::nint(v[a]), r1 = fio::nint(v[o1]), r2 = fio::nint(v[o2]);
  if (r1 != 0 || r2 != 0) {
    const float rec = c.Phase_Cell.rec_len[a];
    // L keeps the sign of the index, which is harmless because the width routines square it. With
    // index 2, rec_len 0.1 and d = 3, L = 2 * 0.01 * 3 = 0.06.
    t.L = v[a] * rec * rec * d;
  } else if (c.Layer_Order != 0 && ra % c.Layer_Order == 0) {
    // With Layer_Order 3, index 6 gets f = 3 while index 4 keeps f = 1. The test for a zero order
    // stands before the modulo, which would otherwise divide by zero.
    t.f = float(c.Layer_Order);
  }
  return t;
}

// The special-reflection link of the row: an entry of the phase's list with the same h, k, l and
// vector number.
void special_reflection(int32_t p, int32_t ph, int32_t i, const ReflectionIdentity& id) {
  Refinement_Arrays& A = arrays();
  const int32_t nsp = php(ph, p).Nsp_Ref;
  // Leaving here keeps the zeros the caller has just stored in SPEC_REF and ICOD.
  if (nsp <= 0 || !model().Spec_Ref_Hkl.allocated()) return;
  int32_t before = 0;
  // List entries of the earlier phases in this pattern are counted so that the code numbers run on
  // from phase to phase.
  for (int32_t k = 1; k < ph; ++k) before += php(k, p).Nsp_Ref;
  const auto& list = model().Spec_Ref_Hkl;
  const int32_t n = std::min(nsp, list.ubound(2));
  for (int32_t j = 1; j <= n; ++j) {
    // The sum of absolute differences is zero only when h, k, l and the vector number all agree.
    const int32_t diff = std::abs(list(1, j, ph, p) - id.hkl[0]) + std::abs(list(2, j, ph, p) - id.hkl[1]) +
                         std::abs(list(3, j, ph, p) - id.hkl[2]) + std::abs(list(4, j, ph, p) - id.ivk);
    if (diff != 0) continue;
    A.SPEC_REF(i, p) = 1;
    // Codes step by three per list entry: with before = 2, j = 1 and Last_Slot 10 the code is 3 *
    // 2 + 10 + 1 = 17, and the next entry gets 20. The loop does not stop at a match, so the last
    // of duplicate entries wins.
    A.ICOD(i, p) = 3 * (before + j - 1) + params().Last_Slot(ph) + 1;
  }
}

// The instrumental terms of the resolution file.
void instrumental_terms(int32_t p, int32_t w, int32_t i, const ReflectionPosition& pos) {
  Refinement_Arrays& A = arrays();
  // The width and shape formulas add these terms unconditionally, so they must be zero when no
  // resolution file or table fills them.
  A.GGI(i, p) = A.CCI(i, p) = A.ALFI(i, p) = A.BETI(i, p) = 0.0f;
  const Pattern_Controls& c = pat(p);
  if (c.Res == 0) return;
  const ReflectionServices& s = reflection_services();
  if (c.Uni == Uni_Cw) {
    s.Irf_Reflection_Widths(p, w, i, pos.bare, pos.tan2, pos.tanth, pos.costh);
  } else if (c.Uni == Uni_Tof) {
    if (data().Irf_List_SigGam(p) || data().Irf_List_AlfBet(p)) s.Irf_Lookup_Reflection(p, i, pos.d);
  } else if (c.Uni == Uni_Energy) {
    s.Irf_Reflection_Widths(p, w, i, pos.bare, pos.eb * pos.eb, pos.eb, 1.0f);
  }
}

// S is a squared width: it adds directly to Gaussian terms, and its square root goes into
// Lorentzian ones.
struct Broadening {
  float S = 0, FL = 0;
  LayerTerms layer;
  bool read_file = false;  // the row comes from a reflection file (RowForm::Read_File)
};

// The time-of-flight variance and Lorentzian gamma (with or without the layer term).
void tof_widths(int32_t p, int32_t ph, int32_t i, const ReflectionPosition& pos, const Broadening& b, bool layer) {
  Refinement_Arrays& A = arrays();
  const Data_State& r = data();
  const float d = pos.d, xi = pv(ph, PS_LStrain, p);
  const float s0 = pv(ph, PS_Sig0, p) + r.Sig0_i(p), s1 = pv(ph, PS_Sig1, p) + r.Sig1_i(p);
  const float s2 = pv(ph, PS_Sig2, p) + r.Sig2_i(p) + pv(ph, PS_GauSiz, p);
  // The variance is a polynomial in d squared: at d = 2 the s1 and strain terms count 4 times and
  // s2 counts 16 times. The share xi splits the strain; xi = 0.25 and S = 4 give 0.5625 * 4 = 2.25
  // here and 0.25 * 2 = 0.5 in the Lorentzian part.
  float sig2 = A.GGI(i, p) + s0 + (s1 + (1.0f - xi) * (1.0f - xi) * b.S + s2 * d * d) * d * d;
  if (layer) {
    const float ld = b.layer.L * pat(p).Dtt1_Total * d;
    // ld is a full width, so its square is divided by 8 ln 2 to become a variance: ld = 10 adds
    // about 18.
    sig2 += ld * ld / tof_fwhm2;
  }
  const float g0 = pv(ph, PS_Gam0, p) + r.Gamma0_i(p), g1 = pv(ph, PS_Gam1, p) + r.Gamma1_i(p) + pv(ph, PS_LStr, p);
  const float g2 = pv(ph, PS_Gam2, p) + r.Gamma2_i(p);
  const float gam = g0 + (g1 + xi * root(b.S)) * d + (g2 + b.FL) * d * d + A.CCI(i, p);
  // For time of flight HALFG holds the variance, not a width as in the other branches of profile
  // 7. Code that reads it must know the pattern's kind.
  A.HALFG(i, p) = sig2;
  A.HALFL(i, p) = gam;
  float H = 0, eta = 0;
  // The service expects a full width, hence the conversion: a variance of 1 goes in as about
  // 2.355.
  reflection_services().Pv_Fwhm_Eta(root(tof_fwhm2 * sig2), gam, H, eta);
  A.REFS(i, 1, p) = H;
  A.GAM(i, p) = eta;
}

// The rise and decay coefficients of the time-of-flight profiles, by the pattern's Npr.
void tof_shape(int32_t p, int32_t ph, int32_t i, const ReflectionPosition& pos) {
  Refinement_Arrays& A = arrays();
  const Data_State& r = data();
  const float d = pos.d;
  const float a0 = pv(ph, PS_Alph0, p) + r.Alpha0_i(p), a1 = pv(ph, PS_Alph1, p) + r.Alpha1_i(p);
  const float b0 = pv(ph, PS_Beta0, p) + r.Beta0_i(p), b1 = pv(ph, PS_Beta1, p) + r.Beta1_i(p);
  switch (pat(p).Npr) {
    case 10: {
      const float a0t = pv(ph, PS_Alph0t, p) + r.Alpha0t_i(p), a1t = pv(ph, PS_Alph1t, p) + r.Alpha1t_i(p);
      const float b0t = pv(ph, PS_Beta0t, p) + r.Beta0t_i(p), b1t = pv(ph, PS_Beta1t, p) + r.Beta1t_i(p);
      const float n = pos.n_cross;
      // The cross-over weight mixes the two coefficient laws before the reciprocal is taken. With
      // n = 1, a0 = 1, a1 = 2 and d = 2 the slot holds 1 / 5 = 0.2; with n = 0 only a0t - a1t / d
      // counts.
      A.REFS(i, 5, p) = 1.0f / (n * (a0 + a1 * d) + (1.0f - n) * (a0t - a1t / d));
      A.REFS(i, 6, p) = 1.0f / (n * (b0 + b1 * d) + (1.0f - n) * (b0t - b1t / d));
      break;
    }
    case 9:
      // Profile 9 stores the coefficients themselves, not reciprocals, and the decay term falls
      // with the fourth power of d: at d = 2, b1 is divided by 16.
      A.REFS(i, 5, p) = a0 + A.ALFI(i, p) + a1 / d;
      A.REFS(i, 6, p) = b0 + A.BETI(i, p) + b1 / (d * d * d * d);
      break;
    case 13:
      // Here the resolution-file term is added after the reciprocal, so ALFI and BETI are in the
      // units of the stored value.
      A.REFS(i, 5, p) = 1.0f / (a1 * gv(GS_Lambda, p) * d + a0) + A.ALFI(i, p);
      A.REFS(i, 6, p) = A.BETI(i, p) + 1.0f / b0;
      break;
    default:
      break;
  }
}

// The widths of profile 7: separate Gaussian and Lorentzian widths.
void widths_profile7(int32_t p, int32_t ph, int32_t w, int32_t i, const ReflectionPosition& pos, const Broadening& b) {
  Refinement_Arrays& A = arrays();
  const ReflectionState& R = reflections();
  const Pattern_Controls& c = pat(p);
  const float xi = pv(ph, PS_LStrain, p), gs = pv(ph, PS_GauSiz, p);
  const float U = R.Cag_U(w, p), V = R.Cag_V(w, p), W = R.Cag_W(w, p), X = R.Cag_X(p), Y = R.Cag_Y(p);
  // A row read from a reflection file takes the whole strain term as Gaussian.
  const float strain_g = b.read_file ? b.S : (1.0f - xi) * (1.0f - xi) * b.S;
  // With xi = 0.25 and S = 4 a generated row gets 2.25 as Gaussian and 0.5 as Lorentzian strain; a
  // read row gets 4 and 0.
  const float strain_l = b.read_file ? 0.0f : xi * root(b.S);
  float hg = 0, hl = 0;
  if (c.Uni == Uni_Cw) {
    const float cos2 = pos.costh * pos.costh;
    // 114.59156 is 360/pi, which turns a width in theta radians into degrees of 2theta. L = 0.001
    // at wavelength 1.54 gives 0.176 degrees before the division by cos theta.
    const float lc = b.layer.L * 114.59156f * c.Lambda_Pair(w);
    hg = root(A.GGI(i, p) + lc * lc / cos2 + V * pos.tanth + W + (strain_g + U) * pos.tan2 + gs / cos2);
    hl = (b.FL + Y) / pos.costh + A.CCI(i, p) + (X + strain_l) * pos.tanth;
  } else if (c.Uni == Uni_Tof) {
    tof_widths(p, ph, i, pos, b, true);
    A.REFS(i, 5, p) = A.REFS(i, 6, p) = 0.0f;
    // tof_widths has already stored the widths and the mixing; going on would overwrite them with
    // values from the zero hg and hl.
    return;
  } else if (c.Uni == Uni_Energy) {
    hg = root(A.GGI(i, p) + W + gs + (V + (strain_g + U) * pos.eb) * pos.eb);
    hl = b.FL + Y + A.CCI(i, p) + (X + strain_l) * pos.eb;
  } else {
    return;
  }
  A.HALFG(i, p) = hg;
  A.HALFL(i, p) = hl;
  float H = 0, eta = 0;
  reflection_services().Pv_Fwhm_Eta(hg, hl, H, eta);
  A.REFS(i, 1, p) = H;
  A.GAM(i, p) = eta;
}

// The widths of the other profiles.
void widths_other(int32_t p, int32_t ph, int32_t w, int32_t i, const ReflectionPosition& pos, const Broadening& b) {
  Refinement_Arrays& A = arrays();
  const ReflectionState& R = reflections();
  const Pattern_Controls& c = pat(p);
  const int32_t npr = php(ph, p).Npr;
  const float gs = pv(ph, PS_GauSiz, p);
  const float U = R.Cag_U(w, p), V = R.Cag_V(w, p), W = R.Cag_W(w, p);
  const float S = b.S, d = pos.d;
  switch (c.Uni) {
    case Uni_Cw: {
      const float cos2 = pos.costh * pos.costh;
      // The layer broadening of a reflection off the stacking row is part of its width from
      // the start, as the cycles compute it: the points a peak reaches are chosen from this
      // width before the first cycle, and a narrower one cut the broadened peak short.
      const float lc = b.layer.L * 114.59156f * c.Lambda_Pair(w);
      float h2 = (S + U) * pos.tan2 + V * pos.tanth + W + gs / cos2 + lc * lc / cos2;
      // For profile 11 REFS(i,1) is one side of the peak. Its extra term applies up to 90 degrees
      // and that of the other side above 90, both judged by the full position P.
      if (npr == 11 && pos.P <= 90.0f) h2 += pv(ph, PS_Shp1, p) / pos.tan2;
      A.REFS(i, 1, p) = root(h2);
      if (npr == 11) {
        float r2 = b.read_file ? pv(ph, PS_Ur, p) * pos.tan2 + pv(ph, PS_Vr, p) * pos.tanth + pv(ph, PS_Wr, p)
                               : (pv(ph, PS_Ur, p) + S) * pos.tan2 + pv(ph, PS_Vr, p) * pos.tanth + pv(ph, PS_Wr, p) +
                                     gs / cos2;
        if (pos.P > 90.0f) r2 += pv(ph, PS_Shp2, p) / pos.tan2;
        // For profile 11 HALFL carries the width of the right half, not a Lorentzian width.
        A.HALFL(i, p) = root(r2);
      }
      break;
    }
    case Uni_Tof:
      // A generated row leaves the layer term out here, while profile 7 includes it for both row
      // forms.
      tof_widths(p, ph, i, pos, b, b.read_file);
      tof_shape(p, ph, i, pos);
      break;
    case Uni_Energy:
      A.REFS(i, 1, p) = root(b.FL + gs + W + (V + (S + U) * pos.eb) * pos.eb);
      break;
    case Uni_Q:
      // This polynomial is a width, not a squared width, so the sign is dropped instead of a root
      // taken. The factor two_pi carries it from 1/d to Q: W = 0.01 alone gives 0.0628.
      A.REFS(i, 1, p) = std::fabs(two_pi * (b.FL + gs + W + (S + V + U / d) / d));
      break;
    case Uni_S:
      A.REFS(i, 1, p) = std::fabs(b.FL + gs + W + (S + V + U / d) / d);
      break;
    default:
      break;
  }
}

// The intensity scale K of the starting intensity.
float intensity_scale(int32_t p, int32_t ph, const ReflectionPosition& pos, int32_t npts) {
  const Pattern_Controls& c = pat(p);
  const Refinement_Arrays& A = arrays();
  // Mean step over the whole pattern; fewer than two points give 0, hence K = 0, which the callers
  // raise to 1.
  const float delta = npts > 1 ? (A.TXV(npts, p) - A.TXV(1, p)) / float(npts - 1) : 0.0f;
  const float V = kv::ph(ph).Phase_Cell.Vol_cel, d = pos.d;
  const float l1 = c.Lambda_Pair(1);
  if (c.Uni == Uni_Cw) return V * 0.8772982f * delta / (l1 * l1 * l1) * pos.sin2 * pos.costh;
  if (c.Uni == Uni_Tof) return V * 2.0f * two_pi * delta / c.Dtt1_Total / (d * d * d * d);
  if (c.Uni == Uni_Energy) return V * 2.0f * two_pi * delta / c.Dtt1_Total / (d * d);
  return 0.0f;
}

// The observed points of a pattern as the data-input module holds them.
struct PatternPoints {
  int32_t npts = 0;            // NPTS
  bool constant_step = false;  // CONST_STEP
};
PatternPoints pattern_points(int32_t p) { return {data().NPTS(p), data().CONST_STEP(p) != 0}; }

// The pattern point at the full position P (clamped to the pattern's points).
int32_t point_at(int32_t p, float P, const PatternPoints& pts) {
  const Pattern_Controls& c = pat(p);
  int32_t j;
  // A zero step falls back to the search in the stored abscissae, even when the pattern is flagged
  // as constant-step.
  if (pts.constant_step && c.Step != 0.0f) {
    j = step_point(P, c.Thmin, c.Step, pts.npts);
  } else {
    std::span<const float> x(&arrays().TXV(1, p), std::size_t(pts.npts));
    j = murv::locate_r(x, pts.npts, P);
  }
  // Positions beyond either end use the end point. Callers check npts >= 1 first, since std::clamp
  // needs its lower limit not to exceed the upper.
  return std::clamp(j, 1, pts.npts);
}

// The starting intensity of a profile-matching phase.
void starting_intensity(int32_t p, int32_t ph, int32_t w, int32_t i, const murv::Vec3f& v, float s,
                        const ReflectionPosition& pos, float lpa) {
  Refinement_Arrays& A = arrays();
  const Phase_Controls& f = kv::ph(ph);
  // A phase with atoms starts from its calculated nuclear value and does not touch the observed
  // pattern. The offset skips the atoms of earlier phases: 5 and 3 atoms before phase 3 make it 8.
  if (f.Nat > 0) {
    int32_t offset = 0;
    for (int32_t k = 1; k < ph; ++k) offset += kv::ph(k).Nat;
    float f2 = 0.0f;
    kernel_table().Sfac_Nuclear({p, i, ph, f.Nsym, f.Nat, offset, f.Cen, v, s * s}, f2, {});
    A.FF(i, p) = f2;
    return;
  }
  // Must come before the denominator below, which reads the CORR(i, p) set here.
  row_correction(p, ph, w, i, v, s, pos);
  const PatternPoints pts = pattern_points(p);
  float net = 0.0f;
  if (pts.npts >= 1) {
    const int32_t j = point_at(p, pos.P, pts);
    net = std::fabs(A.Y(j, p) - A.BK(j, p));
  }
  const float K = intensity_scale(p, ph, pos, pts.npts);
  // Height times width stands for the peak area. With net = 200, width 0.2 and K = 0.5 (raised to
  // 1) top is 40; the floor of 0.001 keeps it positive where the data equal the background.
  const float top = std::max(net * A.REFS(i, 1, p) / std::max(K, 1.0f), 0.001f);
  const float den = lpa * pv(ph, PS_Scale, p) * A.CORR(i, p) * float(A.MLT(i, p));
  // Dividing takes out the factors that multiply the intensity: lpa 2, scale 0.01, correction 1
  // and multiplicity 8 give 0.16, so 40 becomes 250. A zero factor, such as a zero scale, stores
  // top undivided.
  A.FF(i, p) = den != 0.0f ? top / den : top;
}

// The starting intensity of a profile-matching row read from a reflection file without
// intensities: always from the observed pattern, with the wavelength's intensity ratio.
void starting_intensity_read(int32_t p, int32_t ph, int32_t w, int32_t i, const ReflectionPosition& pos, float lpa) {
  Refinement_Arrays& A = arrays();
  const PatternPoints pts = pattern_points(p);
  float net = 0.0f;
  if (pts.npts >= 1) {
    const int32_t j = point_at(p, pos.P, pts);
    net = std::fabs(A.Y(j, p) - A.BK(j, p));
  }
  const float K = intensity_scale(p, ph, pos, pts.npts);
  // The wavelength weight is applied after the floor, so a weight of 0.5 can bring the value down
  // to 0.0005. Unlike the generated case, CORR is not part of the denominator.
  const float top = std::max(net * A.REFS(i, 1, p) / std::max(K, 1.0f), 0.001f) * pat(p).Lambda_Weight(w);
  const float den = float(A.MLT(i, p)) * lpa * pv(ph, PS_Scale, p);
  A.FF(i, p) = den != 0.0f ? top / den : top;
}

}  // namespace

bool row_correction(int32_t p, int32_t ph, int32_t w, int32_t i, const murv::Vec3f& v, float s,
                    const ReflectionPosition& pos) {
  const float rd2 = 1.0f / (pos.d * pos.d), s2 = s * s;
  const fio::Mat3f M = phase_metric(ph, p);
  // The intensity passed in is a throwaway zero; the result wanted is what the routine stores in
  // CORR(i, p).
  float y = 0.0f;
  switch (pat(p).Uni) {
    case Uni_Cw: Pref_Orient_Cw(p, w, i, ph, rd2, s2, v, M, pos.sin2, y, 0); return true;
    case Uni_Tof: Pref_Orient_Tof(p, i, ph, rd2, s2, v, M, y, 0); return true;
    case Uni_Energy: Pref_Orient_Ed(p, i, ph, rd2, s2, v, M, y, 0); return true;
    default: return false;
  }
}

ReflectionPosition reflection_entry_position(int32_t p, int32_t ph, int32_t w, int32_t i, const murv::Vec3f& v,
                                              float s) {
  ReflectionPosition r;
  const Pattern_Controls& c = pat(p);
  const Data_State& irf = data();
  const ReflectionServices& svc = reflection_services();
  // Since s = 1/(2d), s = 0.25 gives d = 2 and 1/d^2 = 0.25. The vector must not be the origin, as
  // s = 0 has no finite d.
  const float rd2 = 4.0f * s * s;
  r.d = 0.5f / s;
  const float zero = gv(GS_Zero, p) + irf.Zero_i(p);
  switch (c.Uni) {
    case Uni_Cw: {
      const float lw = c.Lambda_Pair(w);
      r.sin2 = s * s * lw * lw;
      if (r.sin2 < 1.0e-10f || r.sin2 >= 1.0f) return r;
      r.tan2 = r.sin2 / (1.0f - r.sin2);
      r.costh = std::sqrt(1.0f - r.sin2);
      r.sinth = std::sqrt(r.sin2);
      r.tanth = std::sqrt(r.tan2);
      // 0.008726646 is pi/360, so theta in radians becomes 2theta in degrees: pi/6 gives 60.
      const float tth = std::atan(r.tanth) / 0.008726646f;
      // For 2theta the hkl shift is part of bare and so affects the sort order; for time of flight
      // and energy it goes into D and does not.
      r.bare = tth + svc.Hkl_Peak_Shift(p, i, w, v, ph, r.tanth, rd2);
      const float cs = c.Cos2T_Flag ? 1.0f - 2.0f * r.sin2 : r.costh;
      r.D = gv(GS_SySin, p) * 2.0f * r.sinth * r.costh + gv(GS_SyCos, p) * cs;
      r.Z = zero;
      r.refs4 = r.sin2;
      break;
    }
    case Uni_Tof: {
      const float d = r.d, shift = svc.Hkl_Peak_Shift(p, i, w, v, ph, d, rd2);
      if (c.Npr == 10) {
        // The weight is 0.5 where 1/d equals the cross-over value. With a positive width factor it
        // tends to 1 at short d and to 0 at long d.
        r.n_cross = 0.5f * murv::erfcc((gv(GS_Xcross, p) + irf.xcross_i(p) - 1.0f / d) *
                                       (gv(GS_Width, p) + irf.wcross_i(p)));
        r.bare = r.n_cross * (zero + c.Dtt1_Total * d) +
                 (1.0f - r.n_cross) * (gv(GS_Zerot, p) + irf.Zerot_i(p) + c.Dtt1t_Total * d - c.Dtt2t_Total / d);
        r.D = shift;
        // Both branches of bare already contain their own zero, so a second one here would count
        // it twice.
        r.Z = 0.0f;
      } else {
        r.bare = c.Dtt1_Total * d;
        // Only the linear term is in bare; the quadratic one travels in D with the hkl shift.
        r.D = c.Dtt2_Total * d * d + shift;
        r.Z = zero;
      }
      r.refs4 = d;
      break;
    }
    case Uni_Energy: {
      const float d = r.d;
      r.eb = c.Dtt1_Total / d;
      r.bare = r.eb;
      r.D = c.Dtt2_Total / (d * d) + svc.Hkl_Peak_Shift(p, i, w, v, ph, 1.0f / d, rd2);
      r.Z = zero;
      r.refs4 = d;
      break;
    }
    // Q and 1/d patterns take no displacement or hkl shift, so D stays 0.
    case Uni_Q:
      r.bare = two_pi / r.d;
      r.Z = zero;
      r.refs4 = r.d;
      break;
    default:  // Uni 4, 1/d
      r.bare = 1.0f / r.d;
      r.Z = zero;
      r.refs4 = r.d;
      break;
  }
  r.P = r.bare + r.D + r.Z;
  r.made = true;
  return r;
}

void set_up_reflection_row(int32_t p, int32_t ph, int32_t w, int32_t i, const murv::Vec3f& v, float s,
                           const ReflectionPosition& pos, const ReflectionIdentity& id, RowForm form) {
  Refinement_Arrays& A = arrays();
  const bool read_file = form == RowForm::Read_File;
  const ReflectionServices& svc = reflection_services();
  A.IREFS(i, p) = irefs_code(ph, w, id.hkl[0], id.hkl[1], id.hkl[2]);
  A.MLT(i, p) = id.mult;
  A.IHKL(i, p) = id.ivk;
  // Cleared first because special_reflection writes only on a match; otherwise a reused row could
  // keep the link of another reflection.
  A.SPEC_REF(i, p) = 0;
  A.ICOD(i, p) = 0;
  special_reflection(p, ph, i, id);
  float lpa = 0.0f;
  // The bare position is passed on purpose, as the factor is defined before zero and displacement
  // shifts.
  Lorentz_Polar_Absorption(ph, p, pos.refs4, pos.sinth, pos.costh, pos.bare, lpa, w);
  instrumental_terms(p, w, i, pos);
  const float rd2 = 1.0f / (pos.d * pos.d);
  Broadening b;
  b.S = svc.STRAIN(p, i, v, ph, rd2, kv::ph(ph).Strain_Model);
  b.FL = svc.Aniso_Size_Broadening(p, i, w, v, ph, rd2);
  b.layer = layer_terms(ph, v, pos.d);
  b.read_file = read_file;
  if (php(ph, p).Npr == 7) widths_profile7(p, ph, w, i, pos, b);
  else widths_other(p, ph, w, i, pos, b);
  const Phase_Controls& f = kv::ph(ph);
  // A generated row of a phase with both settings is multiplied by its number of propagation
  // vectors: Nvk = 2 doubles REFS(i,3).
  const float mk = !read_file && f.Eff_Moment && f.Minus_K_Added == "Y" ? float(f.Nvk) : 1.0f;
  // Sort_Reflections orders rows by this slot, so it holds the bare position and not P.
  A.REFS(i, 2, p) = pos.bare;
  A.REFS(i, 3, p) = b.layer.f * lpa * mk;
  A.REFS(i, 4, p) = pos.refs4;
  // Only phases with Jbt 2 or -2 get a starting intensity; for the rest FF(i, p) is left as it
  // was.
  if (std::abs(f.Jbt) != 2) return;
  // REFS(i,1), MLT and lpa must be in place by now, because the estimate from the observed pattern
  // uses all three.
  if (!read_file) starting_intensity(p, ph, w, i, v, s, pos, lpa);
  else if (php(ph, p).Irf == 1) starting_intensity_read(p, ph, w, i, pos, lpa);
}

}  // namespace kv
