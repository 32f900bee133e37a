// Restraint summaries of the per-cycle results listing: the soft distance and angle
// restraints of a phase and the general linear restraints, each with its statistics.
#include <algorithm>
#include <string>

#include "refinement/listings/kv_listing_detail.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_model.h"

namespace kv::listing_detail {

namespace {

// a / b, or 0 when b is 0 (no observations summed yet).
float ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// The labels that differ between distance and angle restraints, so that write_stats can serve both
// with one layout.
struct StatTexts {
  const char* title;
  const char* sum_text;
  const char* sm_text;
  const char* s2_text;
  const char* rms_text;
};

// mean is per restraint, so multiplying by n restores the sum before Chi2 scales it: n = 10, Chi2
// = 2 and mean = 0.5 give SM = 10, and with S2 = 200 the ratio is 0.05. An S2 of zero prints a
// ratio of 0.
void write_stats(int32_t unit, const StatTexts& t, int32_t n, float mean, float rms) {
  const Cycle_State& cs = cycle();
  const float sm = float(n) * cs.Chi2_Global * mean;
  put(unit, "(/,a,/,a,i3,a,g12.3,4x,a,f12.5,/,a,g12.3,/,a,g12.3)", t.title, t.sum_text, n, " =", mean, " SM/S2 =",
      ratio(sm, cs.S2_Sum), t.sm_text, sm, t.s2_text, cs.S2_Sum);
  put(unit, "(a,i3,a,f10.4)", t.rms_text, n, "}=", rms);
}

}  // namespace

// Prints what is already stored for the phase: the calculated distances and angles, and the count,
// mean and Rms from Cycle_State. Only the difference over sigma and the SM terms are worked out
// here. A kind with a zero count is skipped entirely.
void write_restraint_summaries(int32_t phase, bool o, bool f) {
  const Phase_Controls& c = ph(phase);
  const Cycle_State& cs = cycle();
  if (c.Dis != 0) {
    const StatTexts t{" => Restraints(dist):", "         Sum{W(Dobs-Dcal)**2}/", "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =",
                       "    S2=      Sum{w(yobs-ycal)**2} =", "   Rms=Sqrt{Sum[Dobs-Dcal]**2/"};
    for (int32_t unit : {Unit_Listing, Unit_Summary}) {
      // The listing follows o and the summary follows f; one loop body keeps the two tables
      // identical.
      if (!(unit == Unit_Listing ? o : f)) continue;
      put(unit, "(/,a,/)", " => Distance  restraints:      Dobs     Dcalc  diff/sigma");
      for (int32_t j = 1; j <= std::min(c.Dis, NCONST); ++j) {
        const DistanceRestraint& r = c.Dist_Restraints(j);
        // The difference is signed, observed minus calculated: 1.50 against 1.52 with sigma 0.01
        // prints -2.
        put(unit, "(a,a,a,a,a,2f10.5,f12.5)", "    (", r.Dist_Atoms(1), " - ", r.Dist_Atoms(2), "):       ",
            r.Dist_Value, r.Dist_Real_C, (r.Dist_Value - r.Dist_Real_C) / r.Dist_Sigma);
      }
      write_stats(unit, t, cs.Dist_Restr_N(phase), cs.Dist_Restr_Mean(phase), cs.Dist_Restr_Rms(phase));
    }
  }
  if (c.Ang != 0) {
    const StatTexts t{" => Restraints(Angles):", "         Sum{W(Angobs-Angcal)**2}/",
                       "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =", "    S2=      Sum{w(yobs-ycal)**2}     =",
                       "   Rms=Sqrt{Sum[Angobs-Angcal]**2/"};
    for (int32_t unit : {Unit_Listing, Unit_Summary}) {
      if (!(unit == Unit_Listing ? o : f)) continue;
      put(unit, "(/,a,/)", " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ");
      for (int32_t j = 1; j <= std::min(c.Ang, NCONST); ++j) {
        const AngleRestraint& r = c.Angle_Restraints(j);
        put(unit, "(3(a,a),a,2f10.2,f12.5)", "    (", r.Angle_Atoms(1), " - ", r.Angle_Atoms(2), " - ",
            r.Angle_Atoms(3), "):", r.Angle_Value, r.Angle_Real_C, (r.Angle_Value - r.Angle_Real_C) / r.Angle_Sigma);
      }
      write_stats(unit, t, cs.Ang_Restr_N(phase), cs.Ang_Restr_Mean(phase), cs.Ang_Restr_Rms(phase));
    }
  }
}

// Belongs to the whole run, not to a phase. The table of restraints and their equations goes to
// the listing only, while the closing totals go to either output.
void write_linear_restraints(bool o, bool f) {
  const Run_Controls& rc = runc();
  const Cycle_State& cs = cycle();
  Refinement_Arrays& a = arrays();
  const int32_t nli = std::min(rc.NLI, N_LINC);
  if (o) {
    out("(/,/,a,/)", " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm");
    for (int32_t u = 1; u <= nli; ++u) {
      const Linear_Restraint& r = rc.Linear_Restraints(u);
      out("(a,a,a,2f10.5,f12.5)", "    Indentifier: ", r.Linear_Set_Name, "      ", r.LR_Obs, r.LR_Calc,
          ratio(r.LR_Obs - r.LR_Calc, r.LR_Sig));
      // The equation: "coef*value+" per term, the last plus sign replaced by the result.
      const int32_t nt = std::clamp(r.LR_Nterm, 0, N_LR_TERMS);
      fio::Items it;
      it << "    - Equation#" << u << " -> ";
      for (int32_t j = 1; j <= nt; ++j) {
        // A term beyond the parameter table adds nothing: shown as 0.
        const int32_t p = r.LR_ParNum(j);
        const bool refined = p >= 1 && p <= dims().MaxPARAM;
        // update_quantity_into stores the stepped value in VALX and the step in DVX, so unless a
        // limit cut the step the difference is the value before it.
        it << r.LR_Coef(j) << "*" << (refined ? a.VALX(p) - a.DVX(p) : 0.0f) << "+";
      }
      // The repeat count is built into the format, four items per term: two terms give "(a,i2,a,
      // 2(f10.5,a,f10.5,a))", without the blank. With no terms the short format matches the three
      // leading items.
      std::string text = nt > 0 ? fio::line("(a,i2,a," + std::to_string(nt) + "(f10.5,a,f10.5,a))", it)
                                : fio::line("(a,i2,a)", it);
      // last is the index of the final plus sign, so resizing to it cuts that sign off and the
      // result can follow.
      const std::size_t last = text.find_last_not_of(' ');
      text.resize(last == std::string::npos ? 0 : last);
      text += fio::line("(2(a,f10.5))", " = ", r.LR_Calc, "        Obs:", r.LR_Obs);
      text.resize(text.find_last_not_of(' ') + 1);
      out("(a)", text);
    }
  }
  // LR_Sum already contains the Chi2 factor, so this works in the opposite direction to
  // write_stats: a sum of 12 over 3 restraints with Chi2 = 2 gives a mean of 2. The floor of 1
  // keeps the count from being a zero divisor.
  const float mean = ratio(ratio(cs.LR_Sum, float(std::max(rc.NLI, 1))), cs.Chi2_Global);
  const float lr_s2 = ratio(cs.LR_Sum, cs.S2_Sum);
  for (int32_t unit : {Unit_Listing, Unit_Summary}) {
    if (!(unit == Unit_Listing ? o : f)) continue;
    put(unit, "(/,a,/,a,i3,a,g12.3,4x,a,f12.5,/,a,g12.3,/,a,g12.3)", " => Sum Restraints(linear):",
        "         Sum{W(Vobs-Vcal)**2}/", rc.NLI, " =", mean, " LR/S2 =", lr_s2, "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =",
        cs.LR_Sum, "    S2=      Sum{w(yobs-ycal)**2} =", cs.S2_Sum);
  }
}

}  // namespace kv::listing_detail
