// The powder path of one phase at the end of a run: the observed integrated intensity of each
// reflection (its share of the observed counts under the peak), Fo and Fc, the records of the
// reflection files (.fou, .hkl, the per-phase file, .sav), the reflection table of the main
// listing with the micro-structure and TOF look-up lines, the phase's R factors; and the
// weight fractions of a pattern with its R-factor block.
#include <algorithm>
#include <cmath>
#include <string>

#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/exports/kv_micro_files.h"
#include "refinement/listings/kv_end_of_run.h"
#include "refinement/listings/kv_end_of_run_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_fitted_field.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_step_point.h"
#include "runtime/format.h"

namespace kv {
namespace eor {

namespace {

// The unit numbers are the link between the routines: a header routine or open_kind fills a unit
// and the record writers find it again through unit_out with the same number, so a changed number
// must change here for both sides.
constexpr int32_t Unit_Fou = 9, Unit_Hkl = 10, Unit_Sav = 11, Unit_Phase_Hkl = 16, Unit_Mic = 29, Unit_Rpa = 2;
// Ln2x2 is 2 ln 2 and scales the decay of the TOF exponentials into a range; Deg is the number of
// degrees in a radian, so dividing an angle by it gives the argument for sin, cos and tan.
constexpr float Ln2x2 = 1.3862944f, Deg = 57.29578f, Two_Pi = 6.2831855f;

// True when the pattern is calculated without observed counts to compare with. The sign of Job
// does not matter: 2, 3 or -3 give true, while 0, 1 and 4 give false.
bool calculation_job(int32_t p) {
  const int32_t j = std::abs(pat(p).Job);
  return j > 1 && j != 4;
}

// The point of x: for constant steps int((x - Thmin)/Step + 1.5), otherwise the i with
// TXV(i) <= x < TXV(i+1) (0 below the first point, Npts at or beyond the last).
int32_t point_of(float x, int32_t p) {
  const Pattern_Controls& pc = pat(p);
  if (data().CONST_STEP(p) == 1) return step_point(x, pc.Thmin, pc.Step, data().NPTS(p));
  const Refinement_Arrays& a = arrays();
  // Bisection between two sentinels that are never read as points, with TXV(lo) <= x < TXV(hi)
  // kept at each step; TXV must rise with i. For points 10, 20, 30, 40 and x = 25: lo 0, hi 5,
  // then m = 2 gives lo = 2, m = 3 gives hi = 3, and 2 is returned.
  int32_t lo = 0, hi = data().NPTS(p) + 1;
  while (hi - lo > 1) {
    const int32_t m = (lo + hi) / 2;
    if (x >= a.TXV(m, p)) lo = m;
    else hi = m;
  }
  return lo;
}

// The values of one reflection (the part of the computation that the records print).
struct Refl {
  int32_t k = 0, code = 1, h = 0, kk = 0, l = 0, ivk = 0, mult = 0;
  // H is the width and Tk the position as stored in REFS; T is the position after the zero and the
  // shifts, and L and R are the distances from T that the peak is followed to the left and to the
  // right.
  float H = 0, Tk = 0, d = 0, T = 0, L = 0, R = 0, q = 0;
  // S1 is the profile summed over the points, S3 the same sum weighted by observed over calculated
  // counts, and S2 the variance of S3. Ic is the intensity before these sums; Icr = S1 * Ic and
  // Iobs = S3 * Ic. D is sqrt(S1/S3), that is Fc/Fo, and 1 means no correction.
  float S1 = 0, S2 = 0, S3 = 0, Ic = 0, Icr = 0, Iobs = 0, dI = 0, sig = 0, Fo = 0, Fc = 0, sF = 0, D = 1, sIr = 0;
  float F2out = 0, sOut = 0, eta = 0, eta_r = 0;
  float hr = 0, kr = 0, lr = 0;  // indices with the propagation vector
};

// The sums of a phase.
struct PhaseSums {
  // Io and Fo are the denominators of the two R factors, dI and dF the sums of absolute
  // differences above them, and chi2 the sum of (dI/sig)^2.
  float Io = 0, dI = 0, Fo = 0, dF = 0, chi2 = 0;
  // extracted is the length of the compacted list that store_observed builds; listed numbers the
  // rows of the main table and also decides when its header is repeated.
  int32_t extracted = 0, listed = 0;
  float size = 0, strain = 0, size2 = 0, strain2 = 0;
  int32_t n_size = 0, n_strain = 0;
};

// Position, range and shape of reflection r: false when it is skipped (beyond Thmax, or
// inside an excluded region widened by its range).
bool position_and_shape(Refl& r, int32_t p, int32_t phase, int32_t npr) {
  // Fills the shared Peak block and the phase's shape values as well as r. intensities() reads
  // both for the same reflection, so it must follow this call directly, before another reflection
  // overwrites them. On false, r is only partly filled and must not be used.
  Refinement_Arrays& a = arrays();
  Cycle_State& cs = cycle();
  Peak_Block& b = cs.Peak;
  const Pattern_Controls& pc = pat(p);
  const int32_t k = r.k;
  r.H = a.REFS(k, 1, p);
  r.Tk = a.REFS(k, 2, p);
  r.q = a.REFS(k, 3, p);
  r.d = a.REFS(k, 4, p);
  const float W = pc.Wdt;
  r.L = r.R = W * r.H;
  b.Iph = phase;
  b.Hw = r.H;
  float z0 = gv(GS_Zero, p);
  // This profile has two halves: H stays the width on the left, HALFL is the width on the right,
  // and the right half gets its own shape value, linear in Tk, from slots 49 and 50.
  if (npr == 11) {
    b.Hw_R = a.HALFL(k, p);
    r.R = W * b.Hw_R;
    cs.Shape_Now_R(phase, p) = pv(phase, 50, p) * r.Tk + pv(phase, 49, p);
  }
  if (npr == 12 || (npr == 7 && pc.Uni == 0)) {
    b.S_L = a.SL_I(k, p) + pv(phase, 41, p);
    b.D_L = a.DL_I(k, p) + pv(phase, 42, p);
  }
  float shift = 0;
  if (pc.Uni == 1) {
    b.Use_Asym = false;
    b.Tof_6 = r.d;
    // The positions of the cycles: the zero of the pattern plus that of the resolution file.
    z0 += data().Zero_i(p);
    // For profile 10 the shift cancels z0, so that T comes out as Tk when z0 is added below; the
    // zero must not be applied to it twice. The others get the quadratic term Dtt2 * d^2.
    shift = npr == 10 ? -z0 : pc.Dtt2_Total * r.d * r.d;
    if (npr != 7) {
      const float al = a.REFS(k, 5, p), be = a.REFS(k, 6, p);
      b.Tof_1 = al;
      b.Tof_2 = be;
      // The exponential tails reach beyond the width, so each side is widened by 2 ln 2 over its
      // own constant: with be = 0.05 the right side gains 27.7 before the factor W. Profile 13
      // uses the right-hand range on both sides.
      r.R = W * (r.H + Ln2x2 / be);
      r.L = npr == 13 ? r.R : W * (r.H + Ln2x2 / al);
    } else {
      b.Tof_1 = b.Tof_2 = 0;
    }
    b.Tof_3 = r.H;
    b.Tof_4 = a.GAM(k, p);
    b.Tof_5 = data().Beta1_i(p) + pv(phase, 37, p);
  } else if (pc.Uni == 2) {
    b.Use_Asym = false;
    // The terms in 1/d are set to zero for d = 0, which keeps an infinite value out of the
    // position.
    b.Tof_6 = r.d != 0 ? 1.0f / r.d : 0.0f;
    shift = r.d != 0 ? pc.Dtt2_Total / (r.d * r.d) : 0.0f;
  } else {
    // The asymmetry correction is applied only up to the limit AsyLim; intensities() reads this
    // flag for each point.
    b.Use_Asym = r.Tk <= pc.AsyLim;
    if (pc.Uni == 0) {
      // Half of Tk in radians. The cosine term takes theta, or 2 theta when the flag is set, while
      // the sine term always takes 2 theta; the pattern's coefficients and the phase's own ones
      // add up.
      const float th = r.Tk / 2.0f / Deg;
      const float c = pc.Cos2T_Flag ? std::cos(2.0f * th) : std::cos(th);
      shift = pv(phase, 95, p) + (gv(GS_SyCos, p) + pv(phase, 96, p)) * c +
              (gv(GS_SySin, p) + pv(phase, 97, p)) * std::sin(2.0f * th);
    }
  }
  r.T = r.Tk + shift + z0;
  if (r.T > pc.Thmax) return false;
  // The factor sets how much of the range widens an excluded region. With a region from 30 to 32,
  // e = 0.5 and L = R = 1, a peak at T from 29.5 to 32.5 is skipped, although its tail may reach
  // points outside the region.
  const float e = pc.Excl_Edge_Factor;
  for (int32_t x = 1; x <= std::min(pc.Nex, IEXCL); ++x)
    if (r.T >= pc.Excl_Low(x) - e * r.L && r.T <= pc.Excl_High(x) + e * r.R) return false;
  b.X_Peak = r.T;
  // Shape values from the position.
  switch (npr) {
    case 5: case 11: case 12: cs.Shape_Now(phase, p) = pv(phase, PS_X, p) * r.Tk + pv(phase, PS_Shape1, p); break;
    case 6: {
      // The shape falls with the position through 1/Tk and 1/Tk^2. At Tk = 50 the factors are
      // 100/50 = 2 and 10000/2500 = 4, so m is the first parameter plus 2 times PS_X plus 4 times
      // PS_Y.
      const float m = pv(phase, PS_Shape1, p) + 100.0f * pv(phase, PS_X, p) / r.Tk +
                      10000.0f * pv(phase, PS_Y, p) / (r.Tk * r.Tk);
      cs.Shape_Now(phase, p) = m;
      // Called after the shape is stored: it is given only the pattern number, so what it needs of
      // this peak has to be in the shared state already.
      Pearson_VII(p);
      break;
    }
    case 7: case 9: case 10: cs.Shape_Now(phase, p) = a.GAM(k, p); break;
    // Other profiles keep the value that phase_powder_path puts in Shape_Now before its loop, the
    // phase's first shape parameter.
    default: break;
  }
  r.eta = cs.Shape_Now(phase, p);
  r.eta_r = cs.Shape_Now_R(phase, p);
  return true;
}

// The point loop and the intensities of reflection r: its window of points, the observed
// and calculated intensities shared out over them, and the sums of the phase.
void intensities(Refl& r, int32_t p, int32_t phase, int32_t npr) {
  // Shares the counts out by the calculated pattern: at each point the peak gets the observed net
  // count times its part of the calculated net count. The sums S1 and S3 turn the model intensity
  // into Icr and Iobs, and their ratio into D.
  Refinement_Arrays& a = arrays();
  Peak_Block& b = cycle().Peak;
  const Pattern_Controls& pc = pat(p);
  const int32_t npts = data().NPTS(p);
  const float scale = pv(phase, PS_Scale, p);
  const int32_t k = r.k;
  // The model intensity before the profile is summed. The later conversions to the F^2 scale undo
  // this product by dividing by q, scale and CORR.
  r.Ic = std::fabs(scale * r.q * a.FF(k, p) * a.CORR(k, p));
  // Without observed counts the observed values are set equal to the calculated ones. D = 1, S1 =
  // S3 = 1 and zero differences let the record writers run unchanged.
  if (calculation_job(p)) {
    r.Iobs = r.Icr = r.Ic;
    r.D = 1;
    r.Fo = a.FF(k, p);
    r.sF = 0.5f * std::sqrt(std::fabs(a.FF(k, p)));
    r.sIr = 0.5f * std::sqrt(r.Ic);
    r.S1 = r.S3 = 1;
    r.S2 = 0;
    r.dI = 0;
    r.sig = 0;
    r.Fc = r.Fo;
    return;
  }
  // point_of gives 0 below the first point, so the lower end is raised to 1. When the upper end
  // comes out below it, the loop does not run and the floors after the loop supply the sums.
  const int32_t i1 = std::min(npts, std::max(1, point_of(r.T - r.L, p)));
  const int32_t i2 = std::min(npts, point_of(r.T + r.R, p));
  float tanth = 0, tan2th = 0;
  if (pc.Uni == 0) {
    // Tangents of theta and of 2 theta, from Tk in degrees; they serve the split profile just
    // below and the divisions of the asymmetry terms in the loop.
    tanth = std::tan(r.Tk / 2.0f / Deg);
    tan2th = std::tan(r.Tk / Deg);
    if (npr == 4) {
      b.Wx = pv(phase, PS_X, p);
      b.Wy = pv(phase, PS_Y, p) + pv(phase, 42, p) * tanth;
      b.Dsplit = pv(phase, 41, p) * Deg * tanth;
    }
  }
  const int32_t R = dims().MaxREFLX;
  const float W2 = pc.Wdt * pc.Wdt;
  // Below a millionth of the pattern's maximum the calculated net count is taken as nothing: with
  // YMAX = 20000 the limit is 0.02. This avoids dividing by a value near zero.
  const float eps = 1.0e-6f * data().YMAX(p);
  float S1 = 0, S2 = 0, S3 = 0;
  float w = r.H;
  for (int32_t i = i1; i <= i2; ++i) {
    const int32_t kr = a.KR(i, p);
    // Points with KR equal to 0 or to MaxREFLX are left out of all three sums.
    if (kr == 0 || kr == R) continue;
    const float x = a.TXV(i, p) - r.T;
    // Right of the peak the second width takes over. The points run upward, so w never has to go
    // back to the left-hand width within the loop.
    if (npr == 11 && x > 0.0f) w = a.HALFL(k, p);
    // The squared distance in widths, compared with the squared limit to avoid a root. With Wdt =
    // 8 and a width of 0.1, points more than 0.8 from the peak are passed over.
    const float u = x * x / (w * w);
    if (u > W2) continue;
    // The distance and the abscissa go through the shared block, so they have to be set before
    // Profile_Value is called for this point.
    b.Delta = x;
    b.X_Point = a.TXV(i, p);
    float om = Profile_Value(p, npr, u, r.T);
    if (b.Use_Asym) {
      const HermiteAsymTerms f = Asym_Hermite_Terms(x / r.H);
      // The floor of 1e-4 keeps the profile positive where the asymmetry terms would take the
      // factor to zero or below.
      om *= std::max(1.0e-4f, 1.0f - (pv(phase, PS_Asy1, p) * f.Fa + pv(phase, 35, p) * f.Fb) / tanth -
                                  (pv(phase, 36, p) * f.Fa + pv(phase, 37, p) * f.Fb) / tan2th);
    }
    // The distance to the next point; the last point has none and takes the distance to the one
    // before, and a pattern of a single point gets 0.
    const float dx = i < npts ? a.TXV(i + 1, p) - a.TXV(i, p) : (npts > 1 ? a.TXV(i, p) - a.TXV(i - 1, p) : 0.0f);
    S1 += dx * om;
    const float bk = Background_At_Point(i, p);
    // YC is read as including the background, the form in which final_profile_arrays leaves it. If
    // it did not, the background would be taken off twice here and the sharing would be wrong.
    const float c = a.YC(i, p) - bk;
    float ratio = 1, g = 0;
    if (std::fabs(c) >= eps) {
      // Observed over calculated net count: with Y = 150, YC = 130 and a background of 50 the
      // ratio is 100/80 = 1.25. Where c is too small the ratio stays 1, so the point adds to S3
      // just what it adds to S1.
      ratio = (a.Y(i, p) - bk) / c;
      g = dx * om / c;
    }
    // g is the derivative of S3 with respect to the observed count, so g^2 * VAR summed over the
    // points is the variance of S3.
    S2 += g * g * a.VAR(i, p);
    S3 += dx * om * ratio;
  }
  // A peak without usable points would leave S1 at zero; the floor keeps D and the divisions by it
  // finite.
  S1 = std::max(S1, 1.0e-8f);
  // The observed net area is zero or negative, so no ratio can be formed: D becomes 1 and S3 a
  // tiny positive number, which makes Iobs practically zero.
  if (S3 <= 1.0e-8f) {
    r.D = 1;
    S3 = 1.0e-8f;
    r.sIr = std::sqrt(std::fabs(S2));
  } else {
    // With S1 = 1 and S3 = 1.25, D is 0.894, and Iobs/Icr = 1/D^2 = 1.25.
    r.D = std::sqrt(S1 / S3);
    // The deviation of Fo/Fc = sqrt(S3/S1): its derivative with respect to S3 is 0.5/sqrt(S1*S3),
    // and S3 * D equals that root. fou_record multiplies it by F.
    r.sIr = std::sqrt(std::fabs(S2)) * 0.5f / (S3 * r.D);
  }
  r.S1 = S1;
  r.S2 = S2;
  r.S3 = S3;
  r.Icr = S1 * r.Ic;
  r.Iobs = S3 * r.Ic;
  const float qs = r.q * scale;
  // Only q and the scale are divided out, so the factor CORR is still contained in Fo and Fc.
  r.Fo = std::sqrt(std::fabs(r.Iobs / qs));
  r.Fc = std::sqrt(std::fabs(r.Icr / qs));
  // The change in Fc when its square is raised by S2/qs; unlike a division by 2 Fc, this stays
  // finite when Fc is zero.
  r.sF = std::sqrt(std::fabs(r.Fc * r.Fc + std::fabs(S2) / qs)) - r.Fc;
  r.dI = r.Iobs - r.Icr;
  // Two parts added in quadrature: the misfit S3 * dI and the counting part sqrt(S2) * Icr. A
  // badly fitted reflection therefore gets a larger deviation than its counts alone would give.
  r.sig = std::sqrt((S3 * r.dI) * (S3 * r.dI) + std::fabs(S2) * r.Icr * r.Icr);
}

// Must run before store_observed handles the same reflection, which may overwrite the BSFA and
// FHASEN read here.
void fou_record(const Refl& r, int32_t p, int32_t phase) {
  const int32_t fou = pat(p).Fou;
  const Refinement_Arrays& a = arrays();
  const int32_t jbt = std::abs(ph(phase).Jbt);
  const float A = a.ASFA(r.k, p), B = a.BSFA(r.k, p), phi = a.FHASEN(r.k, p);
  float F = 0, Fq = 0, sq = 0;
  // For these phases F is taken from FF and D and not from the A and B parts, and no deviation is
  // computed, so sq stays 0 unless the test below changes it.
  if (jbt == 2 || jbt == 3) {
    F = Fq = std::sqrt(a.FF(r.k, p) / r.D);
  } else {
    F = std::sqrt(A * A + B * B);
    // The observed amplitude is the calculated one times Fo/Fc = 1/D: F = 50 with D = 0.894 gives
    // 55.9.
    Fq = F / r.D;
    sq = r.sIr * F;
  }
  // A reflection that vanishes in both value and deviation is written with a deviation of 1
  // instead of 0.
  if (sq < 0.01f && Fq < 0.01f) sq = 1;
  std::ostream& out = unit_out(Unit_Fou);
  // By Bragg's law sin(theta)/lambda is 1/(2d): d = 2 gives 0.25.
  const float stl = 0.5f / r.d;
  // The sign chooses the source as well as the layout: 1 and 2 print Fo and Fc from the shared
  // intensities, -1 and -2 the amplitudes scaled by D. The phase angle is held in radians; only 4
  // and -4 convert it to degrees.
  switch (fou) {
    case 1: fio::write(out, "(3i5,4f10.4)", r.h, r.kk, r.l, r.Fc, phi, r.Fo, r.sF); break;
    case -1: fio::write(out, "(3i5,4f10.4)", r.h, r.kk, r.l, F, phi, Fq, sq); break;
    case 2: case 7: fio::write(out, "(3i4,2f8.2)", r.h, r.kk, r.l, r.Fo, r.sF); break;
    case -2: fio::write(out, "(3i4,2f8.2)", r.h, r.kk, r.l, Fq, sq); break;
    case 3: case -3: fio::write(out, "(3i4,3f12.4,f8.5)", r.h, r.kk, r.l, A, B, Fq, stl); break;
    case 4: case -4: fio::write(out, "(3i4,3f12.4)", r.h, r.kk, r.l, Fq, F, phi * Deg); break;
    case 6: fio::write(out, "(3i4,3f12.4)", r.h, r.kk, r.l, Fq * std::cos(phi), Fq * std::sin(phi), sq); break;
    case -6: fio::write(out, "(3i4,3f12.4)", r.h, r.kk, r.l, A, B, sq); break;
    default: break;
  }
}

void hkl_record(const Refl& r, int32_t p, int32_t phase) {
  const Pattern_Controls& pc = pat(p);
  const Refinement_Arrays& a = arrays();
  const int32_t hkl = pc.Hkl;
  std::ostream& out = unit_out(Unit_Hkl);
  const bool vk = ph(phase).Nvk != 0;
  const float FF = a.FF(r.k, p);
  const float scale = pv(phase, PS_Scale, p);
  // The deviation of the intensity brought to the scale of F^2, by dividing out the factors that
  // Ic was multiplied by.
  const float sint = r.sig / (r.q * scale * a.CORR(r.k, p));
  const float Q = Two_Pi / r.d;
  if (hkl == 1) {
    if (std::abs(pc.Job) < 2) {
      if (!vk) {
        if (pc.Uni == 1)
          fio::write(out, "(i3,3i4,i6,f10.6,2f10.3,3f9.1)", r.code, r.h, r.kk, r.l, r.mult, r.d, r.Tk, r.H, r.Iobs, r.Icr,
                     r.dI);
        else
          fio::write(out, "(i3,3i4,i6,f10.6,f10.3,f10.6,3f9.1)", r.code, r.h, r.kk, r.l, r.mult, r.d, r.Tk, r.H, r.Iobs,
                     r.Icr, r.dI);
      } else {
        // With propagation vectors the vector's number takes the place of the code, and the
        // indices are printed as fractions with the vector already added.
        if (pc.Uni == 1)
          fio::write(out, "(i3,3f8.4,i8,f9.5,2f10.3,2f9.2)", r.ivk, r.hr, r.kr, r.lr, r.mult, r.d, r.Tk, r.H, r.Iobs, r.Icr);
        else
          fio::write(out, "(i3,3f8.4,i8,f9.5,f10.3,f10.6,2f9.2)", r.ivk, r.hr, r.kr, r.lr, r.mult, r.d, r.Tk, r.H, r.Iobs,
                     r.Icr);
      }
    } else if (r.code == 1) {
      fio::write(out, "(3i4,i5,f13.2,f12.4,f12.4,2f10.6)", r.h, r.kk, r.l, r.mult, r.Icr, std::sqrt(std::fabs(FF)), r.Tk,
                 r.d, Q);
    }
    return;
  }
  // The remaining layouts list a reflection once, for code 1; records of a second wavelength are
  // dropped.
  if (r.code != 1) return;
  switch (hkl) {
    case 2: fio::write(out, "(3i4,i8,f10.5,f10.4,f10.5,f10.3,f10.4)", r.h, r.kk, r.l, r.mult, 0.5f / r.d, r.Tk, r.H, FF, sint); break;
    case -2: fio::write(out, "(3i4,f15.6,f15.4)", r.h, r.kk, r.l, r.H, FF); break;
    case 3: case -3:
      fio::write(out, "(3i4,i8,3f12.4,f16.4,i5)", r.h, r.kk, r.l, r.mult, a.ASFA(r.k, p), a.BSFA(r.k, p), r.Tk, r.Icr,
                 a.ICOD(r.k, p));
      break;
    case 4:
      if (!vk) fio::write(out, "(3i4,2f12.4,a)", r.h, r.kk, r.l, FF, sint, "   1");
      else fio::write(out, "(4i4,2f12.4,a)", r.h, r.kk, r.l, r.ivk, FF, sint, "   1");
      break;
    case 5:
      if (!vk)
        fio::write(out, "(3i4,i5,f14.5,f14.4,2f14.6,f14.5)", r.h, r.kk, r.l, r.mult, std::sqrt(std::fabs(FF)), r.Tk, r.d, Q, FF);
      else
        fio::write(out, "(4i4,i5,f14.5,f14.4,2f14.5,f14.5)", r.h, r.kk, r.l, r.ivk, r.mult, std::sqrt(std::fabs(FF)), r.Tk,
                   r.d, Q, FF);
      break;
    default: break;
  }
}

// The table of the main listing: which header and record layout a phase uses.
enum class Variant { A, B, C, D, E, F, G, H, I, J };

// Three groups of profile types, and within each the same order of tests: propagation vectors
// first, then Jbt of 10 or -10, which adds the Imag column. A phase with both gets the vector
// layout and no Imag column. Only the first group has a TOF layout of its own, C.
Variant variant_of(int32_t p, int32_t phase) {
  const int32_t npr = php(phase, p).Npr;
  const bool vk = ph(phase).Nvk != 0, ten = std::abs(ph(phase).Jbt) == 10, tof = pat(p).Uni == 1;
  if (npr == 7 || npr == 9 || npr == 10 || npr == 13) return vk ? Variant::A : ten ? Variant::B : tof ? Variant::C : Variant::D;
  if (npr == 11) return vk ? Variant::E : ten ? Variant::F : Variant::G;
  return vk ? Variant::H : ten ? Variant::I : Variant::J;
}

// The headings are spaced to stand over the columns of table_record, so a changed field width or a
// new column needs both functions changed for that variant.
void table_header(std::ostream& out, Variant v) {
  switch (v) {
    case Variant::A:
      fio::write(out, "(/,'   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF','      Icalc       Iobs      Sigma     HwG       HwL       ETA  ','     H1        H2        H3        d-hkl     CORR',/)");
      break;
    case Variant::B:
      fio::write(out, "(/,'   No.  Code     H   K   L  Mult     Hw     2theta/TOF','      Icalc       Imag       Iobs      Sigma     HwG       HwL     ',' ETA        d-hkl    CORR',/)");
      break;
    case Variant::C:
      fio::write(out, "(/,a,a,/)", "   No.  Code     H   K   L  Mult     Hw     2theta/TOF",
                 "      Icalc       Iobs      Sigma    HwG     HwL     ETA     d-hkl  TOF_alpha  TOF_beta     CORR");
      break;
    case Variant::D:
      fio::write(out, "(/,a,a,/)", "   No.  Code     H   K   L  Mult     Hw         2theta",
                 "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR");
      break;
    case Variant::E:
      fio::write(out, "(/,'   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF','      Icalc       Iobs      Sigma    HwL     HwR     ETAL','     ETAR     H1      H2      H3      d-hkl     CORR',/)");
      break;
    case Variant::F:
      fio::write(out, "(/,'   No.  Code     H   K   L  Mult    Hw    2theta/TOF','      Icalc       Imag       Iobs      Sigma    HwL     HwR     ','ETAL     ETAR      d-hkl     CORR',/)");
      break;
    case Variant::G:
      fio::write(out, "(/,'   No.  Code     H   K   L  Mult    Hw    2theta/TOF','      Icalc       Iobs      Sigma    HwL     HwR     ETAL','    ETAR       d-hkl     CORR',/)");
      break;
    case Variant::H:
      fio::write(out, "(/,'   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    ','2theta/TOF     Icalc       Iobs      Sigma      H1     H2    H3      d-hkl     CORR',/)");
      break;
    case Variant::I:
      fio::write(out, "(/,'   No.  Code     H   K   L  Mult      Hw      ETA/M    ','2theta/TOF     Icalc       Imag       Iobs      Sigma      d-hkl     CORR',/)");
      break;
    case Variant::J:
      fio::write(out, "(/,'   No.  Code     H   K   L  Mult      Hw      ETA/M    ','2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR',/)");
      break;
  }
}

void table_record(std::ostream& out, Variant v, const Refl& r, int32_t no, int32_t p, int32_t phase) {
  const Refinement_Arrays& a = arrays();
  const bool tof = pat(p).Uni == 1;
  // For TOF HALFG is a variance, and sqrt(8 ln 2 * variance) turns it into a full width at half
  // maximum: 4 gives 4.71. Otherwise it is already a width.
  const float hwg = tof ? std::sqrt(5.5451775f * a.HALFG(r.k, p)) : a.HALFG(r.k, p), hwl = a.HALFL(r.k, p);
  const float corr = a.CORR(r.k, p);
  const float scale = pv(phase, PS_Scale, p);
  // The Imag values are read from the last MaxREFLX places of BK, one for each reflection. With
  // MaxPOINT = 50000 and MaxREFLX = 10000, reflection 1 is at 40001. The index is checked against
  // the extent of BK before use.
  const int32_t mk = dims().MaxPOINT - dims().MaxREFLX + r.k;
  const float imag = (v == Variant::B || v == Variant::F || v == Variant::I) && mk >= 1 && mk <= a.BK.extent(1)
                         ? scale * r.q * corr * r.S1 * a.BK(mk, p)
                         : 0.0f;
  const float al = a.REFS(r.k, 5, p), be = a.REFS(r.k, 6, p);
  switch (v) {
    case Variant::A:
      if (tof)
        fio::write(out, "(1x,i6,i4,3x,3i4,i5,i6,f8.3,f12.3,2f11.1,f11.3,3f8.3,3f8.4,f10.6,f14.6)", no, r.code, r.h, r.kk, r.l,
                   r.ivk, r.mult, r.H, r.Tk, r.Icr, r.Iobs, r.sig, hwg, hwl, r.eta, r.hr, r.kr, r.lr, r.d, corr);
      else
        fio::write(out, "(1x,i6,i4,3x,3i4,i5,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,3f10.4,f10.6,f14.6)", no, r.code, r.h, r.kk,
                   r.l, r.ivk, r.mult, r.H, r.Tk, r.Icr, r.Iobs, r.sig, hwg, hwl, r.eta, r.hr, r.kr, r.lr, r.d, corr);
      break;
    case Variant::B:
      if (tof)
        fio::write(out, "(1x,i6,i4,3x,3i4,i6,f10.3,f12.3,3f11.1,f11.3,3f8.3,f10.6,f14.6)", no, r.code, r.h, r.kk, r.l, r.mult,
                   r.H, r.Tk, r.Icr, imag, r.Iobs, r.sig, hwg, hwl, r.eta, r.d, corr);
      else
        fio::write(out, "(1x,i6,i4,3x,3i4,i6,f10.6,f12.3,3f11.1,f11.3,4f10.6,f14.6)", no, r.code, r.h, r.kk, r.l, r.mult, r.H,
                   r.Tk, r.Icr, imag, r.Iobs, r.sig, hwg, hwl, r.eta, r.d, corr);
      break;
    case Variant::C:
      // d, alpha and beta keep a blank between them (beta reaches 100 and more at short d).
      out << fio::line("(1x,i6,i4,3x,3i4,i6,f10.3,f12.3,2f11.1,f11.3,3f8.3)", no, r.code, r.h, r.kk, r.l, r.mult, r.H,
                       r.Tk, r.Icr, r.Iobs, r.sig, hwg, hwl, r.eta)
          << fitted_f(r.d, 10, 6, true) << fitted_f(al, 10, 6, true) << fitted_f(be, 10, 6, true) << '\n';
      break;
    case Variant::D:
      fio::write(out, "(1x,i6,i4,3x,3i4,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,f10.6,f14.6)", no, r.code, r.h, r.kk, r.l, r.mult,
                 r.H, r.Tk, r.Icr, r.Iobs, r.sig, hwg, hwl, r.eta, r.d, corr * r.q);
      break;
    case Variant::E:
      fio::write(out, "(1x,i6,i4,3x,3i4,i5,i6,f8.4,f12.3,2f11.1,f11.3,4f8.4,3f8.4,f10.6,f14.6)", no, r.code, r.h, r.kk, r.l,
                 r.ivk, r.mult, (r.H + hwl) / 2.0f, r.Tk, r.Icr, r.Iobs, r.sig, r.H, hwl, r.eta, r.eta_r, r.hr, r.kr, r.lr,
                 r.d, corr);
      break;
    case Variant::F:
      fio::write(out, "(1x,i6,i4,3x,3i4,i6,f8.3,f12.3,3f11.1,f11.3,4f8.3,f10.6,f14.6)", no, r.code, r.h, r.kk, r.l, r.mult,
                 (r.H + hwl) / 2.0f, r.Tk, r.Icr, imag, r.Iobs, r.sig, r.H, hwl, r.eta, r.eta_r, r.d, corr);
      break;
    case Variant::G:
      fio::write(out, "(1x,i6,i4,3x,3i4,i6,f8.3,f12.3,2f11.1,f11.3,4f8.3,f10.6,f14.6)", no, r.code, r.h, r.kk, r.l, r.mult,
                 (r.H + hwl) / 2.0f, r.Tk, r.Icr, r.Iobs, r.sig, r.H, hwl, r.eta, r.eta_r, r.d, corr);
      break;
    case Variant::H:
      fio::write(out, "(1x,i6,i4,3x,3i4,i5,i6,2f10.6,f12.3,2f11.1,f11.3,3f8.4,f10.6,f14.6)", no, r.code, r.h, r.kk, r.l, r.ivk,
                 r.mult, r.H, r.eta, r.Tk, r.Icr, r.Iobs, r.sig, r.hr, r.kr, r.lr, r.d, corr);
      break;
    case Variant::I:
      fio::write(out, "(1x,i6,i4,3x,3i4,i6,2f10.6,f12.3,3f11.1,f11.3,f10.6,f14.6)", no, r.code, r.h, r.kk, r.l, r.mult, r.H,
                 r.eta, r.Tk, r.Icr, imag, r.Iobs, r.sig, r.d, corr);
      break;
    case Variant::J:
      fio::write(out, "(1x,i6,i4,3x,3i4,i6,2f10.6,f12.3,2f11.1,f11.3,f16.4,f10.6,f14.6)", no, r.code, r.h, r.kk, r.l, r.mult,
                 r.H, r.eta, r.Tk, r.Icr, r.Iobs, r.sig, a.FF(r.k, p), r.d, corr);
      break;
  }
}

void tof_irf_row(const Refl& r, int32_t p, int32_t phase, int32_t npr) {
  EndOfRunState& e = end_of_run();
  if (!e.Tof_Irf_Flag(p) || e.Tof_Irf_Unit == 0) return;
  // Keeps d strictly rising in the table: after 1.2000 a reflection at 1.2005 is dropped and one
  // at 1.2015 is written. The negated test also drops a d that is not a number. write_tof_irf_bank
  // resets the last d to 0 for each bank.
  if (!(r.d > e.Tof_Irf_Last_D + 0.001f)) return;
  const Refinement_Arrays& a = arrays();
  // For profile 10 the shift is what remains of the position after the linear term Dtt1 * d.
  float shift = npr == 10 ? r.T - pat(p).Dtt1_Total * r.d : 0.0f;
  // A special reflection carries its own shift: ICOD holds the first of its three phase slots
  // (D-HG^2, D-HL, shift), so the shift is the third.
  if (a.SPEC_REF(r.k, p) & 1) {
    // With ICOD = 60 the shift is in slot 62. The range test keeps a code that points outside the
    // phase's parameters from being read.
    const int32_t slot = a.ICOD(r.k, p) + 2;
    if (slot >= 1 && slot <= MPAR) shift += pv(phase, slot, p);
  }
  fio::write(unit_out(e.Tof_Irf_Unit), "(f12.5,5f14.5)", r.d, a.HALFG(r.k, p), a.HALFL(r.k, p), a.REFS(r.k, 5, p),
             a.REFS(r.k, 6, p), shift);
  // Counts the rows actually written; end_tof_irf_bank prints this number as NPOINTS.
  ++e.Tof_Irf_Rows;
  e.Tof_Irf_Last_D = r.d;
}

// The observed values of reflection r that the later writers read.
void store_observed(const Refl& r, int32_t p, int32_t phase, PhaseSums& s) {
  Refinement_Arrays& a = arrays();
  const Phase_Controls& c = ph(phase);
  const int32_t k = r.k;
  const float scale = pv(phase, PS_Scale, p);
  const int32_t irf = php(phase, p).Irf;
  // Replaces the imaginary part by the observed intensity on the F^2 scale. The record writers
  // print BSFA as the imaginary part, so they have to be done with this reflection first.
  if (c.Isy != 0 && irf < 1 && irf != -4) a.BSFA(k, p) = r.Iobs / r.q / scale / a.CORR(k, p);
  // Fo^2 of the reflection: FF/D is |Fo| |Fc|, Iobs/Icr = 1/D^2.
  if (std::abs(c.Jbt) != 2) a.FOBS(k, p) = a.FF(k, p) / (r.D * r.D);
  if (std::abs(c.Jbt) == 2 && r.code == 1 && (std::abs(c.Jvi) == 11 || std::abs(c.Jvi) == 12)) {
    // The list is packed from the front of the same arrays. At most one entry is added for each
    // reflection, in rising k, so n never passes k and entries of later reflections are not
    // overwritten.
    const int32_t n = ++s.extracted;
    // Keeps the number of the source reflection, stored as a float, so that an entry of the list
    // can be traced back to it.
    a.FHASEN(n, p) = float(k);
    const float ff = a.FF(k, p) / r.D;
    const float sg = std::max(r.sig / (r.q * scale * a.CORR(k, p)), 2.0e-4f);
    // The tests are in order of priority: Jtyp of -1 stores F^2 whatever Jvi is, then -11 stores
    // F, 12 or -12 stores F^2 times the multiplicity, and what is left stores the integrated
    // intensity. The floors keep values and deviations above zero.
    if (php(phase, p).Jtyp == -1) {
      a.FOBS(n, p) = std::max(ff, 1.0e-4f);
      a.SIGM(n, p) = sg;
    } else if (c.Jvi == -11) {
      a.FOBS(n, p) = std::sqrt(std::max(ff, 1.0e-4f));
      // The deviation of a square root: F^2 = 100 with deviation 4 gives F = 10 with deviation 4 *
      // 0.5 / 10 = 0.2. FOBS must be set first.
      a.SIGM(n, p) = sg * 0.5f / a.FOBS(n, p);
    } else if (std::abs(c.Jvi) == 12) {
      a.FOBS(n, p) = std::max(ff, 1.0e-4f) * float(a.MLT(k, p));
      a.SIGM(n, p) = sg * float(a.MLT(k, p));
    } else {
      a.FOBS(n, p) = std::max(r.Ic / r.D, 1.0e-4f);
      a.SIGM(n, p) = std::max(r.sig, 2.0e-4f);
    }
  }
}

}  // namespace

// ---- weight fractions and the R-factor block ---------------------------------------------------

void weight_fractions(int32_t p) {
  // There is one set of fractions for the whole run state, so a call for another pattern replaces
  // them; they must be printed before that.
  EndOfRunState& e = end_of_run();
  std::array<float, NPHT> w{}, s{};
  float W = 0, T = 0;
  for (int32_t m = 1; m <= nph(); ++m) {
    if (codes().Phase_Fixed(m)) continue;
    const int32_t jbt = ph(m).Jbt, aj = std::abs(jbt);
    if (aj == 1 || aj == 5) continue;
    Phase_Pattern_Controls& pp = php(m, p);
    // The factor is a divisor below, so a missing one is set to 1. The change is made in the
    // phase's controls and shows in the listing.
    if (pp.Brind < 1.0e-4f) pp.Brind = 1.0f;
    if (pp.Contrib == 1 && (jbt == 0 || aj == 3 || aj == 4 || aj == 6 || aj == 10)) {
      const float scale = pv(m, PS_Scale, p), V = pp.Cell_Volume(1);
      // A zero scale or volume gives weight 0 (and no division by zero in its deviation).
      if (scale != 0.0f && V != 0.0f) {
        // The weight of a phase is scale * volume * ATZ / Brindley factor. Phases passed over keep
        // weight 0 and so get a fraction of 0.
        w[std::size_t(m - 1)] = scale * V / pp.Brind * ph(m).ATZ;
        // The relative variance of the weight: the variances of scale and volume, each over the
        // square of its value, added as independent.
        s[std::size_t(m - 1)] = pp.Cell_Volume(3) / (scale * scale) + pp.Cell_Volume(2) / (V * V);
      }
    }
  }
  for (int32_t m = 1; m <= NPHT; ++m) W += w[std::size_t(m - 1)];
  // When no phase has a weight the sum is replaced by 1, which gives fractions of 0 and not a
  // division by zero.
  if (W < 1.0e-11f) W = 1.0f;
  for (int32_t m = 1; m <= NPHT; ++m) T += w[std::size_t(m - 1)] * w[std::size_t(m - 1)] * s[std::size_t(m - 1)];
  // Runs over the whole table and not just the phases in use, so values left from an earlier
  // pattern are cleared. Weights 3 and 1 give 75 and 25.
  for (int32_t m = 1; m <= NPHT; ++m) {
    const float f = 100.0f * w[std::size_t(m - 1)] / W;
    e.Weight_Fraction(m) = f;
    // Combines the phase's own relative variance with that of the sum, T/W^2. For weights 3 and 1
    // with s = 0.0004 each, T = 0.004, T/16 = 0.00025, and the deviation of the 75 is 75 *
    // sqrt(0.00065) = 1.9.
    e.Weight_Sigma(m) = f * std::sqrt(std::fabs(s[std::size_t(m - 1)] + T / (W * W)));
  }
}

// Prints what phase_powder_path and weight_fractions have stored for this pattern, so both must
// have run for it before.
void write_rfactor_block(int32_t p) {
  const EndOfRunState& e = end_of_run();
  const std::string dash = "     -----------------------------------------------------";
  for (int32_t u : {Unit_Listing, Unit_Summary}) {
    std::ostream& out = unit_out(u);
    fio::write(out, "(/,a)", dash);
    fio::write(out, "(a,i3)", "     BRAGG R-Factors and weight fractions for Pattern #", p);
    fio::write(out, "(a)", dash);
  }
  for (int32_t m = 1; m <= nph(); ++m) {
    const Phase_Pattern_Controls& pp = php(m, p);
    // phase_powder_path leaves these phases before it stores R factors, so there is nothing of
    // this kind to print for them.
    if (std::abs(pp.Irf) == 4) continue;
    const std::string_view name = fio::trim_view(ph(m).Phase_Name.view());
    const int32_t aj = std::abs(ph(m).Jbt);
    const float rb = e.RBragg_Tab(m, p), rf = e.RF_Tab(m, p);
    for (int32_t u : {Unit_Listing, Unit_Summary}) {
      std::ostream& out = unit_out(u);
      if (aj == 1 || aj == 5)
        fio::write(out, "(/,' => Phase:',i3,5x,a,/,' => Magnetic R-factor: ',g10.3)", m, name, rb);
      else
        fio::write(out,
                   "(/,' => Phase:',i3,5x,a,/,' => Bragg R-factor: ',g10.3,'   Vol:',f9.3,'(',f6.3,')  Fract(%): ',"
                   "f7.2,'(',f5.2,')',/,' => Rf-factor=',g10.3,'         ATZ:',f16.3,'   Brindley: ',f7.4)",
                   m, name, rb, pp.Cell_Volume(1), std::sqrt(std::fabs(pp.Cell_Volume(2))), e.Weight_Fraction(m),
                   e.Weight_Sigma(m), rf, ph(m).ATZ, pp.Brind);
    }
    // The same numbers go once, without text, to the summary unit opened for Rpa.
    if (runc().Rpa > 0)
      fio::write(unit_out(Unit_Rpa), "('BRAG',i1,2f9.3,4f12.3)", m, rb, rf, pp.Cell_Volume(1), e.Weight_Fraction(m),
                 ph(m).ATZ, pp.Brind);
  }
}

// ---- phase box and reflection-file headers ---------------------------------------------------------

void write_phase_box(int32_t p, int32_t phase) {
  std::ostream& out = unit_out(Unit_Listing);
  const std::string bar(110, '-');
  fio::write(out, "(/,1x,a)", bar);
  fio::write(out, "(2(a,i3),a,a30)", " Pattern#", p, " Phase No: ", phase, " Phase name: ",
             ph(phase).Phase_Name.view().substr(0, 30));
  fio::write(out, "(1x,a)", bar);
}

void write_reflection_headers(int32_t p, int32_t phase) {
  const Pattern_Controls& pc = pat(p);
  const Phase_Controls& c = ph(phase);
  const Phase_Pattern_Controls& pp = php(phase, p);
  const std::string name(c.Phase_Name.view());
  // Layout 7 shares its records with layout 2 but gets no heading line.
  if (pc.Fou != 0 && pc.Fou != 7)
    fio::write(unit_out(Unit_Fou), "(a,i3,1x,a30)", " Phase no.: ", phase, name.substr(0, 30));
  // The same two values are excluded where phase_powder_path decides on hkl_record, so a heading
  // and its records appear or are left out together.
  if (pc.Hkl == 0 || pc.Hkl == 10) return;
  std::ostream& out = unit_out(Unit_Hkl);
  const int32_t hkl = pc.Hkl;
  if (hkl == -2) {
    fio::write(out, "(a)", ">  h   k   l          Fwhm         F2 ");
  } else {
    fio::write(out, "(a,i3,1x,a15,1x,i6,a,i8,f8.2,a)", ">Phase no.: ", phase, name.substr(0, 15), NREF(phase, p),
               " reflections, N&T: ", data().Numor(p), data().Tsample(p), "    (The # of eff. reflections may be lower)");
    const std::string sg = "!  SPGR: " + std::string(fio::trim_view(c.Spg_Symbol.view())) + ";  CELL: ";
    fio::write(out, "(a,6f12.5)", sg, pp.Cell_Patt(1), pp.Cell_Patt(2), pp.Cell_Patt(3), pp.Cell_Patt(4),
               pp.Cell_Patt(5), pp.Cell_Patt(6));
  }
  const int32_t nvk = std::abs(c.Nvk);
  auto vectors = [&](std::string_view fmt) {
    for (int32_t i = 1; i <= nvk; ++i)
      fio::write(out, fmt, i, params().Kvec_Values(phase, i, 1), params().Kvec_Values(phase, i, 2),
                 params().Kvec_Values(phase, i, 3));
  };
  // The headings belong to the columns written by hkl_record for the same value; the two switches
  // have to be kept in step.
  switch (hkl) {
    case 1:
      if (std::abs(pc.Job) < 2 || pc.Job == 4)
        fio::write(out, "(a)", " Code h   k   l  Mult     D(A)      2T         HW       Iobs    Icalc   io-ic");
      else
        fio::write(out, "(a)", "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )");
      break;
    case 2: fio::write(out, "(a)", "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2"); break;
    case 3: case -3: fio::write(out, "(a)", "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code"); break;
    case 4:
      // This layout starts with the Fortran format of its own records. With propagation vectors
      // the format gains a fourth integer for the vector's number, and the vectors themselves
      // follow.
      if (nvk == 0) {
        fio::write(out, "(a)", "(3i4,2f12.4,i4,3f8.4)");
        fio::write(out, "(f8.4,a)", pc.Lambda_Pair(1), "   0   0");
      } else {
        fio::write(out, "(a)", "(4i4,2f12.4,i4,3f8.0)");
        fio::write(out, "(f8.4,a)", pc.Lambda_Pair(1), "   0   0");
        fio::write(out, "(i4)", nvk);
        vectors("(i3,3f10.5)");
      }
      break;
    case 5:
      if (nvk == 0) {
        fio::write(out, "(a,f15.4)",
                   "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:", c.ATZ);
      } else {
        fio::write(out, "(a)", "   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2");
        fio::write(out, "(a,i3)", " Number of propagation vectors:", nvk);
        vectors("(i3,2x,3f10.5)");
      }
      break;
    default: break;
  }
}

void write_sav_header(int32_t p) {
  std::ostream& out = unit_out(Unit_Sav);
  const std::string_view t = runc().Pcr_Title.view();
  // The cut at 4 happens only after the four letters have matched, so the title is long enough for
  // it; a shorter title is printed whole.
  fio::write(out, "(a)", t.substr(0, 4) == "COMM" ? t.substr(4, 146) : t);
  fio::write(out, "(2i8,f8.2)", runc().Nph, data().Numor(p), data().Tsample(p));
}

namespace {

void phase_file_header(int32_t p, int32_t phase) {
  // Opens the unit that phase_powder_path then fills with one record for each listed reflection
  // and closes after its loop.
  std::ostream& out = open_kind(10, p, phase, Unit_Phase_Hkl);
  const Phase_Controls& c = ph(phase);
  const Phase_Pattern_Controls& pp = php(phase, p);
  fio::write(out, "(2(a,i3),1x,a20,a,f9.6,a,6f10.4)", " Pattern#", p, " Phase No: ", phase,
             c.Phase_Name.view().substr(0, 20), " Lambda: ", pat(p).Lambda_Pair(1), " CELL: ", pp.Cell_Patt(1),
             pp.Cell_Patt(2), pp.Cell_Patt(3), pp.Cell_Patt(4), pp.Cell_Patt(5), pp.Cell_Patt(6));
  fio::write(out, "(2i8,f8.2,3a)", NREF(phase, p), data().Numor(p), data().Tsample(p), "  SPGr: ",
             fio::trim_view(c.Spg_Symbol.view()), "  <-- The number of effective reflections may be lower");
  const int32_t nvk = std::abs(c.Nvk);
  if (nvk != 0) {
    fio::write(out, "(a,i3)", " Number of propagation vectors:", nvk);
    for (int32_t i = 1; i <= nvk; ++i)
      fio::write(out, "(i3,2x,3f10.5)", i, params().Kvec_Values(phase, i, 1), params().Kvec_Values(phase, i, 2),
                 params().Kvec_Values(phase, i, 3));
  }
}

// Reflection k of the phase (its word of IREFS given): code, indices, vector, multiplicity,
// and the scattering vector (the indices plus the propagation vector when it has one).
Refl reflection_of(int32_t k, int32_t p, int32_t phase, int32_t word, int32_t nvk) {
  const Refinement_Arrays& a = arrays();
  Refl r;
  r.k = k;
  r.code = irefs_wave(word);
  const auto hkl = irefs_hkl(word);
  r.h = hkl[0];
  r.kk = hkl[1];
  r.l = hkl[2];
  r.ivk = a.IHKL(k, p);
  r.mult = a.MLT(k, p);
  r.hr = float(r.h);
  r.kr = float(r.kk);
  r.lr = float(r.l);
  // A vector number of 0 marks a reflection without a vector, which keeps its integer indices.
  // Indices 1 0 0 with the vector 0.5 0 0 become 1.5 0 0.
  if (nvk != 0 && r.ivk > 0 && r.ivk <= N_EQ) {
    r.hr += params().Kvec_Values(phase, r.ivk, 1);
    r.kr += params().Kvec_Values(phase, r.ivk, 2);
    r.lr += params().Kvec_Values(phase, r.ivk, 3);
  }
  return r;
}

}  // namespace

// ---- the powder path of a phase ---------------------------------------------------------------------

void phase_powder_path(int32_t p, int32_t phase, int32_t& irf_unit) {
  (void)irf_unit;
  const EndOfRunLinks& l = end_of_run_links();
  EndOfRunState& e = end_of_run();
  const Pattern_Controls& pc = pat(p);
  const Phase_Controls& c = ph(phase);
  const Phase_Pattern_Controls& pp = php(phase, p);
  Refinement_Arrays& a = arrays();
  const int32_t jbt = std::abs(c.Jbt);
  // The phase's own file is written only for Jbt of 2 or -2; the same test guards its records and
  // its closing.
  if (jbt == 2) phase_file_header(p, phase);
  write_phase_box(p, phase);
  // Single-crystal phases have no profile to share out: their statistics are printed by the linked
  // writers, and the rest of the path, R factors included, is not run.
  if (std::abs(pp.Irf) == 4 || runc().Cry == 4) {
    if (pc.Uni == 10) call(l.Laue_Statistics, "Laue_Statistics", p, phase, 1, 1);
    else call(l.Sxtal_Statistics, "Sxtal_Statistics", p, phase, 1, 1);
    return;
  }
  const int32_t npr = pp.Npr;
  const bool mic = pc.Res != 0;
  if (mic) Write_Microstructure_Header(open_kind(24, p, phase, Unit_Mic), phase, p);
  write_reflection_headers(p, phase);
  const Variant v = variant_of(p, phase);
  const bool family = v == Variant::C || v == Variant::D;  // 7, 9, 10, 13 without vectors, not +-10
  std::ostream& list = unit_out(Unit_Listing);
  // The starting value for profiles that position_and_shape does not give a shape of their own.
  cycle().Shape_Now(phase, p) = pv(phase, PS_Shape1, p);
  PhaseSums s;
  int32_t n = 0;
  // The reflections of all phases share one list for the pattern, so the loop covers the total and
  // picks out this phase by the number held in IREFS.
  for (int32_t k = 1; k <= NPHT; ++k) n += NREF(k, p);
  n = std::min(n, dims().MaxREFLX);
  // Used as a switch below: 2 gives 0.5, so the weights 0.5 + jq and 0.5 - jq are 1 and 0; -2
  // gives -0.5 and the weights 0 and 1.
  const float jq = float(c.Jbt) / 4.0f;  // real division: Jbt 2 gives 0.5
  const int32_t nvk = std::abs(c.Nvk);
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t word = std::abs(a.IREFS(k, p));
    if (irefs_phase(word) != phase) continue;
    Refl r = reflection_of(k, p, phase, word, nvk);
    // A reflection skipped here enters no sum, no file and no stored value.
    if (!position_and_shape(r, p, phase, npr)) continue;
    intensities(r, p, phase, npr);
    if (calculation_job(p)) {
      // Without observed counts the sums are set, not added to, so that the R factors come out as
      // 0 and the test for an empty sum stays quiet.
      s.Io = 1;
      s.dI = 0;
      s.dF = 0;
    } else {
      s.Io += r.Iobs;
      s.dI += std::fabs(r.dI);
      s.Fo += r.Fo;
      s.dF += std::fabs(r.Fo - r.Fc);
      // Reflections with a vanishing deviation are left out, as their quotient would swamp the
      // sum.
      if (r.sig > 1.0e-6f) s.chi2 += (r.dI / r.sig) * (r.dI / r.sig);
    }
    // With the weights from jq this is the observed integrated intensity Ic/D for Jbt = 2, and the
    // amplitude sqrt(FF/D) for Jbt = -2. The deviation below is mixed in the same way.
    r.F2out = std::max(r.Ic / r.D, 1.0e-6f) * (0.5f + jq) + std::sqrt(std::fabs(a.FF(k, p) / r.D)) * (0.5f - jq);
    r.sOut = (0.5f + jq) * r.sig + (0.5f - jq) * r.sF;
    // The reflection files (before the stored values: extraction reuses FHASEN, FOBS and SIGM
    // as its list, at positions up to this reflection's).
    if (r.code == 1 && pc.Fou != 0) fou_record(r, p, phase);
    if (pc.Hkl != 0 && pc.Hkl != 10) hkl_record(r, p, phase);
    if (r.code == 1 && jbt == 2) {
      if (nvk == 0)
        fio::write(unit_out(Unit_Phase_Hkl), "(3i4,i5,2f15.3,2(1x,f12.4))", r.h, r.kk, r.l, r.mult,
                   std::max(r.F2out, 0.001f), std::max(r.sOut, 0.002f), r.Tk, r.H);
      else
        fio::write(unit_out(Unit_Phase_Hkl), "(4i4,i5,2f15.3,2(1x,f12.4))", r.h, r.kk, r.l, r.ivk, r.mult,
                   std::max(r.F2out, 0.001f), std::max(r.sOut, 0.002f), r.Tk, r.H);
    }
    if (runc().Rpa == 2 && r.code == 1 && jbt == 2 && r.Tk >= pc.Range_Low && r.Tk <= pc.Range_High)
      fio::write(unit_out(Unit_Sav), "(4i4,f14.3,f12.4,f12.6)", r.h, r.kk, r.l, r.mult, std::max(r.Iobs, 0.001f), r.Tk, r.d);
    store_observed(r, p, phase, s);
    // The table of the main listing, with the micro-structure and TOF look-up lines.
    if (r.code == 2 && pc.Ioc < 2) continue;
    const int32_t no = ++s.listed;
    // With Ioc = 0 the loop ends here for each reflection, so the TOF look-up rows and the
    // micro-structure lines below are not written either.
    if (pc.Ioc == 0) continue;
    // The header is repeated before rows 1, 61, 121 and so on.
    if ((no - 1) % 60 == 0) table_header(list, v);
    table_record(list, v, r, no, p, phase);
    if (!family) continue;
    tof_irf_row(r, p, phase, npr);
    if (mic) {
      // Both flags start at 0 for each reflection; one that comes back as 1 keeps the reflection
      // out of that count, by which the averages are formed later.
      int32_t fs = 0, fe = 0;
      call(l.Write_Mic_File, "Write_Mic_File", p, k, r.Icr, r.Iobs, s.size, s.strain, s.size2, s.strain2, fs, fe);
      if (fs != 1) ++s.n_size;
      if (fe != 1) ++s.n_strain;
    }
  }
  // The phase totals.
  if (std::fabs(s.Io) < 1.0e-6f) {
    Stop_Warning_Box("Sum(Iobs)=0: have you really reflections?", 0);
    s.Io = 1;
  }
  e.Chi2_Int_Tab(phase, p) = s.chi2;
  // In percent, with a denominator of at least 1: differences of 50 on a sum of 2000 give 2.5.
  e.RBragg_Tab(phase, p) = 100.0f * s.dI / std::max(1.0f, s.Io);
  php(phase, p).R_BRAGG_PHASE = e.RBragg_Tab(phase, p);
  e.Sum_Iobs_Tab(phase, p) = s.Io;
  e.RF_Tab(phase, p) = 100.0f * s.dF / std::max(1.0f, s.Fo);
  if (jbt == 2) {
    // Closed before the extracted list is written, when all records of the phase are in.
    close_unit(Unit_Phase_Hkl);
    if (std::abs(c.Jvi) == 11 || std::abs(c.Jvi) == 12)
      call(l.Write_Extracted_Intensities, "Write_Extracted_Intensities", s.extracted, phase, p);
  }
  if (pc.Hkl == 1) fio::write(unit_out(Unit_Hkl), "(a)", "        ");
  if (mic) {
    std::ostream& out = unit_out(Unit_Mic);
    if (npr == 7) write_microstructure_averages(out, s.n_size, s.n_strain, s.size, s.size2, s.strain, s.strain2);
    out.flush();
    close_unit(Unit_Mic);
    // The size and strain files are written only when at least one reflection was counted for
    // them.
    if (std::abs(c.Jvi) == 5) {
      if (s.n_size > 0) call(l.Write_Size_File, "Write_Size_File", phase, p);
      if (s.n_strain > 0) call(l.Write_Strain_File, "Write_Strain_File", phase, p);
    }
  }
}

}  // namespace eor
}  // namespace kv
