// Bragg and RF factors of every phase in every active powder pattern: each reflection's share
// of the observed counts under its peak (the Rietveld partition) against its calculated
// intensity; for profile-matching phases (|Jbt| 2) the same pass is the intensity update.
#include <algorithm>
#include <cmath>
#include <string>

#include "refinement/cycle/kv_cycle_detail.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/format.h"

namespace kv {

namespace {

constexpr int32_t Uni_Tof = 1, Uni_Energy = 2;

// Shorthands for the parameter tables: pv reads a value of one phase in pattern p, gv a value of
// the pattern itself, so the position and shape sums below stay readable.
inline float pv(int32_t ph, int32_t row, int32_t p) { return params().Phase_Values(ph, row, p); }
float gv(int32_t slot, int32_t p) { return params().Global_Values(slot, p); }

void listing(std::string_view fmt, auto... a) {
  // Nothing is written when the listing unit is absent, so callers need no check of their own.
  if (fio::Unit* u = run_unit(Unit_Listing)) fio::write(u->out(), fmt, a...);
}

// The sums of one phase in one pattern.
struct PhaseSums {
  // Io and Fo become the denominators of the two R-factors, dI and dF the sums of absolute
  // differences above them.
  float Io = 0, Fo = 0, dI = 0, dF = 0;
};

// Sets the peak block and shapes of reflection k as the profile path does; returns the
// corrected position.
float set_up_peak(int32_t k, int32_t p, int32_t ph, int32_t npr) {
  // Results go into the shared cs.Peak block and the Shape_Now tables, so one reflection must be
  // finished before the next is set up.
  Refinement_Arrays& a = arrays();
  Cycle_State& cs = cycle();
  Peak_Block& b = cs.Peak;
  const Pattern_Controls& pc = pat(p);
  const float H = a.REFS(k, 1, p), x = a.REFS(k, 2, p);
  b.Iph = ph;
  b.Hw = H;
  b.Hw_R = a.HALFL(k, p);
  // The limit is compared with the uncorrected position x, not with x0.
  b.Use_Asym = pc.Uni == 0 && x <= pc.AsyLim;
  float x0 = x;
  if (pc.Uni == Uni_Tof) {
    const float d = a.REFS(k, 4, p);
    // For npr 10 the position stays as tabulated, without zero shift or quadratic term.
    if (npr != 10) x0 = x + gv(GS_Zero, p) + data().Zero_i(p) + pc.Dtt2_Total * d * d;
    b.Tof_1 = a.REFS(k, 5, p);
    b.Tof_2 = a.REFS(k, 6, p);
    b.Tof_3 = H;
    b.Tof_4 = a.GAM(k, p);
    b.Tof_6 = d;
  } else if (pc.Uni == Uni_Energy) {
    const float d = a.REFS(k, 4, p);
    x0 = x + gv(GS_Zero, p) + pc.Dtt2_Total / (d * d);
  } else {
    // x is in degrees. At x = 60 the sine is 0.866, and c is 0.5 with Cos2T_Flag set (full angle)
    // or 0.866 without it (half angle).
    const float tth = x / 57.29578f;
    const float c = pc.Cos2T_Flag ? std::cos(tth) : std::cos(tth / 2.0f);
    x0 = x + gv(GS_Zero, p) + (gv(GS_SySin, p) + pv(ph, 97, p)) * std::sin(tth) + pv(ph, 95, p) +
         (gv(GS_SyCos, p) + pv(ph, 96, p)) * c;
  }
  b.X_Peak = x0;
  switch (npr) {
    case 5: case 11: case 12:
      cs.Shape_Now(ph, p) = pv(ph, PS_Shape1, p) + pv(ph, PS_X, p) * x + pv(ph, 33, p) * H;
      if (npr == 11) cs.Shape_Now_R(ph, p) = pv(ph, 49, p) + pv(ph, 50, p) * x;
      if (npr == 12) {
        b.S_L = a.SL_I(k, p) + pv(ph, 41, p);
        b.D_L = a.DL_I(k, p) + pv(ph, 42, p);
      }
      break;
    case 6: {
      // The shape varies with position through 100/x and its square: at x = 50 the two
      // coefficients are multiplied by 2 and 4.
      const float m = pv(ph, PS_Shape1, p) + 100.0f * pv(ph, PS_X, p) / x + 1.0e4f * pv(ph, PS_Y, p) / (x * x);
      cs.Shape_Now(ph, p) = m;
      // m differs from reflection to reflection, so the constants that depend on it have to be
      // renewed here each time.
      pearson_vii_constants(ph, p, m);
      break;
    }
    case 7:
      cs.Shape_Now(ph, p) = a.GAM(k, p);
      b.S_L = a.SL_I(k, p) + pv(ph, 41, p);
      b.D_L = a.DL_I(k, p) + pv(ph, 42, p);
      break;
    case 4:
      if (pc.Uni == 0) {
        // 114.59155 is twice 57.29578, so this is the tangent of half of x, with x in degrees.
        const float tanth = std::tan(x / 114.59155f);
        cs.Shape_Now(ph, p) = pv(ph, PS_Shape1, p);
        b.Dsplit = pv(ph, 41, p) * 57.29578f * tanth;
        b.Wx = pv(ph, PS_X, p);
        b.Wy = pv(ph, PS_Y, p) + pv(ph, 42, p) * tanth;
      }
      break;
    default: break;
  }
  return x0;
}

}  // namespace

// For each reflection this integrates the calculated profile twice over the same points, once
// plainly (Sc) and once weighted by observed over calculated counts (So). Both are scaled by Iclc,
// giving Ic and Io. Because they share their points, a peak that is partly cut off loses the same
// range from both.
void Calc_Rfactors_Phase(int32_t listing_flags, int32_t aux) {
  Refinement_Arrays& a = arrays();
  Cycle_State& cs = cycle();
  Peak_Block& b = cs.Peak;
  const int32_t R = dims().MaxREFLX;
  const bool list = (listing_flags & 1) != 0;
  const int32_t nph = std::min(runc().Nph, NPHT);
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    const Pattern_Controls& pc = pat(p);
    if (pc.Pattern_Refine_Flag == 0) continue;
    if (list) listing("(/,a,i3)", " => ---------> Pattern#", p);
    Write_Message_Value(" => ---------> Pattern#", p, 0.0f, 1);
    // Reflections of all phases stand in one list per pattern, so the total over phases bounds the
    // loop and each phase picks out its own entries by irefs_phase.
    int32_t n = 0;
    for (int32_t ph = 1; ph <= nph; ++ph) n += NREF(ph, p);
    n = std::min(n, R);
    const float eps = 1.0e-6f * data().YMAX(p);
    const int32_t npts = data().NPTS(p);
    const float W = pc.Wdt;
    for (int32_t ph = 1; ph <= nph; ++ph) {
      const bool contributes = php(ph, p).Contrib != 0;
      // These phases are handed to the linked statistics routine, if one is set, and get no Bragg
      // R-factor from this function.
      if ((std::abs(php(ph, p).Irf) == 4 && contributes) || runc().Cry == 4) {
        if (cycle_links().Sxtal_Statistics) cycle_links().Sxtal_Statistics(p, ph, 0, aux);
        continue;
      }
      if (!contributes) continue;
      const int32_t npr = php(ph, p).Npr;
      const int32_t jbt = std::abs(kv::ph(ph).Jbt);
      PhaseSums sum;
      const float scale = pv(ph, PS_Scale, p);
      const float asy1 = pv(ph, PS_Asy1, p), asy2 = pv(ph, 35, p), asy3 = pv(ph, 36, p), asy4 = pv(ph, 37, p);
      for (int32_t k = 1; k <= n; ++k) {
        if (irefs_phase(a.IREFS(k, p)) != ph) continue;
        const float H = a.REFS(k, 1, p);
        float L = W * H, Rt = W * (npr == 11 ? a.HALFL(k, p) : H);
        if (pc.Uni == Uni_Tof && npr != 7) {
          L = W * (H + 1.3862944f / a.REFS(k, 5, p));
          Rt = W * (H + 1.3862944f / a.REFS(k, 6, p));
        }
        const float x0 = set_up_peak(k, p, ph, npr);
        bool excluded = false;
        // The reach of the peak, scaled by Excl_Edge_Factor, widens the region: with L = Rt = 1
        // and a factor of 0.5, a region from 30 to 32 drops peaks from 29.5 to 32.5. A dropped
        // reflection enters no sum and keeps its FF.
        for (int32_t r = 1; r <= std::min(pc.Nex, IEXCL) && !excluded; ++r)
          excluded = x0 >= pc.Excl_Low(r) - L * pc.Excl_Edge_Factor && x0 <= pc.Excl_High(r) + Rt * pc.Excl_Edge_Factor;
        if (excluded) continue;
        // With no points i1 is 1 and i2 at most 0, so the loop below does not run.
        const int32_t i1 = std::clamp(point_number(x0 - L, p, npts), 1, std::max(npts, 1));
        const int32_t i2 = std::min(point_number(x0 + Rt, p, npts), npts);
        const float q = a.REFS(k, 3, p);
        const float Iclc = a.FF(k, p) * a.CORR(k, p) * scale * q;
        const float tanth = std::tan(a.REFS(k, 2, p) / 114.59155f), tan2 = std::tan(a.REFS(k, 2, p) / 57.29578f);
        float Sc = 0, So = 0;
        for (int32_t i = i1; i <= i2; ++i) {
          const int32_t kr = a.KR(i, p);
          if (kr == 0 || kr == R) continue;
          const float x = a.TXV(i, p);
          const float delta = x - x0;
          // The step of the point: to the next point, at the last point the previous one.
          const float step = i < npts ? a.TXV(i + 1, p) - x : (npts > 1 ? x - a.TXV(i - 1, p) : 1.0f);
          // Profile 11 has separate half-widths on its two sides; HALFL applies above the peak
          // position.
          const float Hs = (npr == 11 && delta > 0.0f) ? a.HALFL(k, p) : H;
          const float t = delta * delta / (Hs * Hs);
          // Written as a negated comparison so that a NaN is skipped as well as a point more than
          // W widths away.
          if (!(t <= W * W)) continue;
          // t has lost the sign of delta, so the signed offset and the point are left in the
          // shared block before the profile is evaluated.
          b.Delta = delta;
          b.X_Point = x;
          float omega = Profile_Value(p, npr, t, x0);
          if (b.Use_Asym) {
            const HermiteAsymTerms f = Asym_Hermite_Terms(delta / H);
            float as = 1.0f - (asy1 * f.Fa + asy2 * f.Fb) / tanth - (asy3 * f.Fa + asy4 * f.Fb) / tan2;
            // The correction can turn negative far out on a strongly asymmetric peak; the small
            // floor keeps the profile value from changing sign.
            if (as <= 0.0f) as = 1.0e-4f;
            omega *= as;
          }
          const float c = step * omega;
          const float yc = a.YC(i, p);
          if (std::fabs(yc) > eps) {
            Sc += c;
            // Example: c = 0.2, a net observed count of 110 and YC = 100 add 0.22 to So and 0.2 to
            // Sc; with Iclc = 50 and this point alone, Io is 11, Ic is 10 and r is 1.1.
            So += c * (a.Y(i, p) - Background_At_Point(i, p)) / yc;
          } else {
            // Where the calculated count is negligible the quotient would blow up, so the point
            // counts as perfect agreement and pulls the ratio towards 1.
            Sc += c;
            So += c;
          }
        }
        // The floor keeps Io positive when the background exceeds the observed counts, so the
        // update below cannot make FF negative through Io.
        const float Io = std::max(1.0e-8f, Iclc * So);
        float Ic = Iclc * Sc;
        float r = 1.0f;
        // A reflection with practically no calculated intensity keeps r = 1, which leaves its FF
        // unchanged.
        if (Ic > 1.0e-8f) r = Io / Ic;
        else Ic = 1.0e-8f;
        sum.Io += Io;
        const float qs = q * scale;
        const float Fo = std::sqrt(std::fabs(Io / qs)), Fc = std::sqrt(std::fabs(Ic / qs));
        sum.Fo += Fo;
        sum.dI += std::fabs(Io - Ic);
        sum.dF += std::fabs(Fo - Fc);
        // The update follows the sums, so the R-factors describe the FF values that were in force
        // before this pass.
        if (jbt == 2) {
          bool copied = false;
          if (pc.Uni == 0 && irefs_wave(a.IREFS(k, p)) > 1) {
            const auto hkl = irefs_hkl(a.IREFS(k, p));
            // A reflection of a further wavelength takes FF from its nearest earlier partner with
            // the same phase, indices and IHKL. Since m < k, that partner has already been handled
            // in this pass. Without a partner it is scaled by its own ratio.
            for (int32_t m = k - 1; m >= 1 && !copied; --m) {
              if (irefs_phase(a.IREFS(m, p)) != ph || irefs_hkl(a.IREFS(m, p)) != hkl || a.IHKL(m, p) != a.IHKL(k, p))
                continue;
              a.FF(k, p) = a.FF(m, p);
              copied = true;
            }
          }
          if (!copied) a.FF(k, p) = r * a.FF(k, p);
        }
      }
      // The denominator is at least 1, so a phase with no usable reflections gets 0 instead of a
      // division by zero.
      const float RB = 100.0f * sum.dI / std::max(1.0f, sum.Io);
      const float RF = 100.0f * sum.dF / std::max(1.0f, sum.Fo);
      php(ph, p).R_BRAGG_PHASE = RB;
      // For these phase types the value is reported as the magnetic R-factor, and RF is not
      // printed.
      if (jbt == 1 || jbt == 5) {
        if (list) listing("(a,i3,/,a,g10.3)", " => Phase:", ph, " => Magnetic R-factor:", RB);
        Write_Message_Value(" => Phase:", ph, 0.0f, 1);
        Write_Message_Value(" => Magnetic R-factor:", 0, RB, 2);
      } else {
        if (list) listing("(a,i3,2(/,a,g10.3))", " => Phase:", ph, " =>    Bragg R-factor:", RB, " =>    RF-factor     :", RF);
        Write_Message_Value(" => Phase:", ph, 0.0f, 1);
        Write_Message_Value(" =>    Bragg R-factor:", 0, RB, 2);
        Write_Message_Value(" =>    RF-factor     :", 0, RF, 2);
      }
    }
  }
}

}  // namespace kv
