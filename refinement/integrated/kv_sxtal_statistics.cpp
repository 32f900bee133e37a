// The agreement factors of a phase's integrated data in a pattern: the walk over its rows with
// the groups of overlapping powder reflections and the half-wavelength companions, the
// weights of the pattern's scheme, RF2, RF2w, RF and the reduced Chi2, their split into
// fundamental and satellite reflections, the flipping-ratio factors, the live-plot pseudo
// pattern, and the report lines of the cycles and of the end of the run.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "refinement/integrated/kv_sxtal.h"
#include "refinement/integrated/kv_sxtal_detail.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "runtime/format.h"
#include "runtime/registered_record.h"

namespace kv {

namespace {

using namespace sxtal_detail;

// Compares the observed integrated intensities of one phase with calculated ones built from the
// shared reflection arrays, and turns the differences into agreement factors. Sxtal_Statistics
// drives it: a StatisticsWalk sums over the rows, factors_of divides those sums by totals held in
// the shared state, and the results are stored before they are reported. SumF2, SumF and Nobserv
// are only read here, so they must be current before the call, as must CORR and FF. Mode 0 reports
// to the screen and the listing and tracks the largest weighted difference; mode 1 passes the rows
// to the listing callbacks and writes the final report.
const fio::Registered_Record<SxtalListingLinks> links_record{"kv::sxtal_listing_links", fio::State_Scope::Program};

SxtalListingLinks& the_links() { return links_record(); }

const char* const Fmt_Powder =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    Chi2(Intens): ',g10.3)";
const char* const Fmt_Single =
    "(' => Phase:',i3/' =>    RF2 -factor : ',g10.3/' =>    RF2w-factor : ',g10.3/ ' =>    RF  -factor : ',g10.3/"
    "' =>    Chi2(Intens): ',g10.3)";
// The third and fourth factors are fed from RF2 and RF2w, so the five reals have to arrive in the
// order used by write_factors.
const char* const Fmt_Flipping =
    "(' => Phase:',i3/' =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}        = ',"
    "g11.4/' =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})     = ',g11.4/"
    "' =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}    = ',g11.4/"
    "' =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|1.0-Flipobs|^2}) = ',g11.4/"
    "' =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  = ',g11.4)";

// Sums of one class of reflections (all, fundamental, satellite).
struct Sums {
  // rf sums the differences of square roots, d the absolute differences of intensities, chi the
  // weighted squared differences.
  float rf = 0, d = 0, chi = 0;
};

// The suffixes _f and _s mark fundamental and satellite reflections. Factors that factors_of does
// not reach stay 0 and are printed as 0 where the report has a line for them.
struct Factors {
  float RF2 = 0, RF2w = 0, RF = 0, Chi2 = 0;
  float RF2_f = 0, RF_f = 0, RF2w_f = 0, RF2_s = 0, RF_s = 0, RF2w_s = 0;
  float RFlip = 0, RFlipW = 0;
};

// 100 a / b, 0 for a denominator that is not positive.
float percent(float a, float b) { return b > 0.0f ? 100.0f * a / b : 0.0f; }
float percent_sqrt(float a, float b) { return b > 0.0f ? 100.0f * std::sqrt(a / b) : 0.0f; }

// The variance v and numerator factor q of an observation (0.04, not the least squares' 0.01,
// in the modified scheme).
float stat_variance(int32_t ipatt, int32_t iph, int32_t d, float Fo, float sig, float C, float& q) {
  const Refinement_Arrays& a = arrays();
  q = 1.0f;
  float v = sig * sig;
  switch (pat(ipatt).Iwg) {
    case 1: v = MeanVariance(iph, ipatt); break;
    case 2: {
      const float I = (2.0f * C + Fo) / 3.0f;
      v = sig * sig + 0.04f * (I * I);
      break;
    }
    case 3: {
      const WeightingRecord w = a.WGHT(ipatt);
      const float x = a.REFS(d, 4, ipatt);
      // A negative c makes q grow from 0 towards 1 with x, a positive c makes it grow with x from
      // 1. Between -1e-4 and 1e-4 q stays 1.
      if (w.c < -1.0e-4f) q = 1.0f - std::exp(w.c * (x * x));
      else if (w.c > 1.0e-4f) q = std::exp(w.c * (x * x));
      // P mixes the observed and calculated intensities with fraction f: f = 0.25, Fo = 120 and C
      // = 100 give P = 105.
      const float P = w.f * Fo + (1.0f - w.f) * C;
      v = sig * sig + w.d + w.e * x + (w.a * P) * (w.a * P) + w.b * P;
      break;
    }
    default: break;
  }
  // The Chi2 used here was stored before this walk, because Sxtal_Statistics writes the new one
  // only after the walk ends. The 0.1 limit keeps a Chi2 that is still 0 from wiping out the
  // variance.
  if (php(iph, ipatt).Rmuc > 0.9f && Chi2_Intens(iph, ipatt) > 0.1f) v = v * Chi2_Intens(iph, ipatt);
  return v;
}

class StatisticsWalk {
 public:
  StatisticsWalk(int32_t ipatt, int32_t iph, int32_t mode)
      : ipatt_(ipatt), iph_(iph), mode_(mode), f_(ph(iph)), pp_(php(iph, ipatt)),
        half_(half_lambda_active(ipatt, iph)), flip_(pp_.Itypdata == 2), fr_(domain_fractions_of(ipatt, iph)) {
    const Pattern_Controls& pc = pat(ipatt);
    // Sxtal_Statistics repeats this condition before it updates the plot; the two must stay in
    // step, or the plot would use points that were never filled.
    live_ = pc.Ls2 == 4 && pc.Ipr >= 0;
  }

  void run() {
    const Block b = PhaseBlock(ipatt_, iph_);
    const int32_t S = integrated_rows(ipatt_);
    int32_t k = companions_before(ipatt_, iph_);
    const float xl2 = params().Phase_Values(iph_, PS_Half_Lambda, ipatt_);
    float C = 0.0f;
    Refinement_Arrays& a = arrays();
    // The walk runs downwards because the members of an overlap group lie behind the row that
    // carries its observation. With FOBS 120, -1, -1 in rows 5 to 7 and calculated 50, 40, 25,
    // rows 7 and 6 collect 65 and row 5 compares 120 with 115.
    for (int32_t d = b.last; d >= b.first; --d) {
      SxtalWalkRow row;
      row.ipatt = ipatt_, row.iph = iph_, row.row = d;
      const int32_t c = a.ICOD(d, ipatt_);
      // A row with code 0 is calculated only when the half-wavelength part is active; otherwise it
      // keeps the default values of SxtalWalkRow.
      if (c != 0 || half_) {
        const float s = scale(c != 0 ? c : a.IWW(d, ipatt_));
        float term = 0.0f;
        if (half_ && a.IWW(d, ipatt_) != 0) {
          // k advances only for rows with a nonzero IWW, so the order of the walk decides which
          // companion a row gets. An index below 1 means no companion and leaves the term 0.
          const int32_t i = companion_row(S, ++k);
          if (i >= 1) term = s * xl2 * a.CORR(i, ipatt_) * a.FF(i, ipatt_);
        }
        row.scale = s, row.half_term = term;
        row.calc = s * a.CORR(d, ipatt_) * a.FF(d, ipatt_) + term;
        row.magnetic = s * a.CORR(d, ipatt_) * stored_magnetic_part(d, ipatt_);
        // This comes before the sign test, so that test and observation() already see the
        // calculated value.
        if (runc().Cry == 4) a.FOBS(d, ipatt_) = row.calc;
        row.mark = "     ";
      }
      C += row.calc;
      // A negative FOBS marks a group member only when iPow is not 0. For iPow 0 it is an ordinary
      // observation and closes its own sum.
      if (a.FOBS(d, ipatt_) < 0.0f && pp_.iPow != 0) {
        row.member = true;
        if (mode_ == 1 && sxtal_listing_links().Reflection_Line) sxtal_listing_links().Reflection_Line(row);
        continue;
      }
      row.group_calc = C;
      // C is cleared afterwards even if the observation is excluded, so its intensity cannot leak
      // into the next group.
      observation(d, C, row);
      C = 0.0f;
    }
  }

  Sums all, fund, sat;
  float sumF2w = 0, sumF2w_f = 0, sumF2w_s = 0;
  int32_t n_plot = 0;

 private:
  // The scale of code c: Scale1 times the domain fraction, or the scale factor of the group;
  // a flipping ratio of a job +-10 phase has none.
  float scale(int32_t c) const {
    if (flip_ && std::abs(f_.Jbt) == 10) return 1.0f;
    // The sign of the code is ignored and the index is capped at 24, which bounds the table
    // lookups below. Code 0 gives scale 0 when domain fractions are in use, but reads slot 0
    // otherwise.
    const int32_t m = std::min(std::abs(c), 24);
    if (fr_.N > 0) return params().Phase_Values(iph_, PS_Scale, ipatt_) * (m >= 1 ? fr_.f[std::size_t(m)].value : 0.0f);
    return params().Phase_Values(iph_, SCALE_SLOT[std::size_t(m)], ipatt_);
  }

  void observation(int32_t d, float C, SxtalWalkRow& row) {
    Refinement_Arrays& a = arrays();
    const float Fo = a.FOBS(d, ipatt_), sig = a.SIGM(d, ipatt_);
    // These starting values serve an excluded row: with D set to 0 below, its weighted difference
    // is 0 and the division by v stays valid.
    float D = Fo - C, q = 1.0f, v = 1.0e20f;
    row.mark = " Excl";
    // With Rmub = 3 and sig = 10, an observation of 30 counts and one of 29 is excluded. Code 0
    // excludes the row whatever its intensity.
    if (Fo >= pp_.Rmub * sig && a.ICOD(d, ipatt_) != 0) {
      if (live_) {
        ++n_plot;
        // The plot points overwrite the pattern's own Y, YC and TXV from index 1, in the
        // descending order of the walk.
        a.Y(n_plot, ipatt_) = Fo;
        a.YC(n_plot, ipatt_) = C;
        a.TXV(n_plot, ipatt_) = a.REFS(d, 4, ipatt_);
      }
      const bool satellite = a.IHKL(d, ipatt_) != 0;
      Sums& part = satellite ? sat : fund;
      // A negative Fo counts as 0, while a negative C enters by its absolute value, so neither
      // root can fail.
      const float rf = std::fabs(std::sqrt(std::max(Fo, 0.0f)) - std::sqrt(std::fabs(C)));
      all.rf += rf, part.rf += rf;
      all.d += std::fabs(D), part.d += std::fabs(D);
      v = stat_variance(ipatt_, iph_, d, Fo, sig, C, q);
      const float chi = q * (D * D) / v;
      // For flipping ratios the denominator measures the distance from 1, which is what turns RF2w
      // into the R(1-Flip)W factor of the reports.
      const float w2 = flip_ ? q * ((Fo - 1.0f) * (Fo - 1.0f)) / v : q * (Fo * Fo) / v;
      all.chi += chi, part.chi += chi;
      sumF2w += w2;
      (satellite ? sumF2w_s : sumF2w_f) += w2;
      row.mark = "     ";
    } else {
      D = 0.0f;
    }
    row.delta = D;
    // The difference in units of the effective standard deviation: D = 20 with q = 1 and v = 100
    // gives 2.
    row.delta_w = D * std::sqrt(q / v);
    if (mode_ == 0) integrated().Max_Delta_Sigma = std::max(integrated().Max_Delta_Sigma, std::fabs(row.delta_w));
    if (mode_ == 1 && sxtal_listing_links().Reflection_Line) sxtal_listing_links().Reflection_Line(row);
  }

  int32_t ipatt_, iph_, mode_;
  const Phase_Controls& f_;
  const Phase_Pattern_Controls& pp_;
  // flip_ is initialised from pp_, and members are initialised in declaration order, so pp_ has to
  // stay declared above it.
  bool half_, flip_, live_ = false;
  DomainFractions fr_;
};

Factors factors_of(int32_t ipatt, int32_t iph, const StatisticsWalk& w) {
  Factors x;
  x.RF2 = percent(w.all.d, SumF2(iph, ipatt));
  x.RF = percent(w.all.rf, SumF(iph, ipatt));
  // A weighted sum of 4 over a denominator of 400 gives 100 * sqrt(0.01) = 10.
  x.RF2w = percent_sqrt(w.all.chi, w.sumF2w);
  const int32_t P = setup().NPAR_PHASE(iph), N = Nobserv(iph, ipatt);
  // A phase without integrated reflections in the pattern has nothing to warn about.
  if (N <= P && NREF_Int(iph, ipatt) > 0) {
    SxtalRunState& r = sxtal_run();
    // The flag limits the message to one per phase until the run state is cleared, although this
    // function runs at every call.
    if (!r.Dof_Warned(iph))
      Write_Message_Value(" => WARNING: no degrees of freedom left (observations - parameters) for phase:", iph, 0.0f,
                          1);
    r.Dof_Warned(iph) = 1;
  }
  // Without degrees of freedom the divisor is held at 1: N = 10 and P = 12 make Chi2 the plain
  // weighted sum.
  x.Chi2 = w.all.chi / float(std::max(1, N - P));
  if (ph(iph).Nvk != 0) {
    // A class whose sum does not exceed 1 is treated as empty, and its factors remain 0.
    if (SumF_Fund(iph, ipatt) > 1.0f) {
      x.RF_f = 100.0f * w.fund.rf / SumF_Fund(iph, ipatt);
      x.RF2_f = percent(w.fund.d, SumF2_Fund(iph, ipatt));
      x.RF2w_f = percent_sqrt(w.fund.chi, w.sumF2w_f);
    }
    if (SumF_Sat(iph, ipatt) > 1.0f) {
      x.RF_s = 100.0f * w.sat.rf / SumF_Sat(iph, ipatt);
      x.RF2_s = percent(w.sat.d, SumF2_Sat(iph, ipatt));
      x.RF2w_s = percent_sqrt(w.sat.chi, w.sumF2w_s);
    }
  }
  if (php(iph, ipatt).Itypdata == 2) {
    // The floor of 1 prevents a division by zero, and it also lowers the factor when the sum
    // itself is below 1.
    x.RFlip = 100.0f * w.all.d / std::max(1.0f, integrated().SumR(iph, ipatt));
    x.RFlipW = 100.0f * std::sqrt(w.all.chi / std::max(1.0f, integrated().SumRw(iph, ipatt)));
  }
  return x;
}

enum class DataKind { Powder, Flipping, Single };
DataKind kind_of(int32_t ipatt, int32_t iph) {
  // The powder test comes first, so a phase that also has Itypdata 2 is reported as powder.
  if (std::abs(php(iph, ipatt).iPow) >= 2) return DataKind::Powder;
  if (php(iph, ipatt).Itypdata == 2) return DataKind::Flipping;
  return DataKind::Single;
}

void write_factors(std::ostream& out, DataKind kind, int32_t iph, const Factors& x) {
  switch (kind) {
    case DataKind::Powder: fio::write(out, Fmt_Powder, iph, x.RF2, x.RF2w, x.Chi2); break;
    case DataKind::Flipping: fio::write(out, Fmt_Flipping, iph, x.RFlip, x.RFlipW, x.RF2, x.RF2w, x.Chi2); break;
    case DataKind::Single: fio::write(out, Fmt_Single, iph, x.RF2, x.RF2w, x.RF, x.Chi2); break;
  }
}

void screen_lines(DataKind kind, int32_t iph, int32_t nvk, const Factors& x) {
  auto real = [](const char* t, float v) { Write_Message_Value(t, 0, v, 2); };
  Write_Message_Value(" => Phase:", iph, 0.0f, 1);
  switch (kind) {
    case DataKind::Powder:
      real(" =>    RF2 -factor : ", x.RF2);
      real(" =>    RF2w-factor : ", x.RF2w);
      real(" =>    Chi2(Intens): ", x.Chi2);
      break;
    case DataKind::Flipping:
      real(" =>    R(Flip)   -factor : ", x.RFlip);
      real(" =>    R(Flip)W  -factor : ", x.RFlipW);
      real(" =>    R(1-Flip) -factor : ", x.RF2);
      real(" =>    R(1-Flip)W-factor : ", x.RF2w);
      real(" =>    Chi2(I+/I-)       : ", x.Chi2);
      break;
    case DataKind::Single:
      real(" =>    RF2 -factor : ", x.RF2);
      real(" =>    RF2w-factor : ", x.RF2w);
      real(" =>    RF  -factor : ", x.RF);
      real(" =>    Chi2(Intens): ", x.Chi2);
      if (nvk != 0) {
        real(" => RF2-satellites : ", x.RF2_s);
        real(" => RF -satellites : ", x.RF_s);
      }
      break;
  }
}

void final_report(int32_t ipatt, int32_t iph, DataKind kind, const Factors& x) {
  fio::Unit* lst = run_unit(Unit_Listing);
  fio::Unit* sum = run_unit(Unit_Summary);
  const std::string dashes = "     -----------------------------------------------------";
  for (fio::Unit* u : {lst, sum}) {
    // Either unit may be absent; the other one still gets its full report.
    if (!u) continue;
    fio::write(u->out(), "(/,a)", dashes);
    fio::write(u->out(), "(a,i3)", "     R-Factors and Chi2 for Integrated Intensity Pattern #", ipatt);
    fio::write(u->out(), "(a)", dashes);
  }
  for (fio::Unit* u : {sum, lst})
    if (u) write_factors(u->out(), kind, iph, x);
  // Only single-crystal phases with satellites go on to the split by reflection class.
  if (kind != DataKind::Single || ph(iph).Nvk == 0) return;
  const std::pair<const char*, float> split[] = {
      {" =>    RF2 - fundamental reflections: ", x.RF2_f}, {" =>    RF  - fundamental reflections: ", x.RF_f},
      {" =>    RF2w- fundamental reflections: ", x.RF2w_f}, {" =>    RF2 - satellite   reflections: ", x.RF2_s},
      {" =>    RF  - satellite   reflections: ", x.RF_s}, {" =>    RF2w- satellite   reflections: ", x.RF2w_s}};
  for (const auto& [text, value] : split)
    for (fio::Unit* u : {sum, lst})
      if (u) fio::write(u->out(), "(a,g10.3)", text, value);
}

}  // namespace

SxtalListingLinks& sxtal_listing_links() { return the_links(); }

void Sxtal_Statistics(int32_t ipatt, int32_t iph, int32_t mode, int32_t plot_argument) {
  SumF2w(iph, ipatt) = SumF2w_Fund(iph, ipatt) = SumF2w_Sat(iph, ipatt) = 0.0f;
  // The running maximum is shared by all phases, so it must restart here for the value copied
  // after the walk to belong to this phase alone.
  if (mode == 0) integrated().Max_Delta_Sigma = 0.0f;
  const SxtalListingLinks& l = sxtal_listing_links();
  // The listing must be opened before the walk, which calls Reflection_Line for its rows, and is
  // closed only after Chi2 and RF2 are stored.
  if (mode == 1 && l.Start_Listing) l.Start_Listing(ipatt, iph);
  StatisticsWalk w(ipatt, iph, mode);
  w.run();
  // The phase's own largest weighted difference, the reference of its bad-reflection list.
  if (mode == 0) integrated().Max_Delta_Sigma_Phase(iph, ipatt) = integrated().Max_Delta_Sigma;
  SumF2w(iph, ipatt) = w.sumF2w;
  SumF2w_Fund(iph, ipatt) = w.sumF2w_f;
  SumF2w_Sat(iph, ipatt) = w.sumF2w_s;
  const Factors x = factors_of(ipatt, iph, w);
  Chi2_Intens(iph, ipatt) = x.Chi2;
  php(iph, ipatt).R_BRAGG_PHASE = x.RF2;
  const Pattern_Controls& pc = pat(ipatt);
  if (pc.Ls2 == 4 && pc.Ipr >= 0 && ipatt == runc().Range_Pattern) {
    // NPTS becomes the number of accepted observations, and must be set before the update so that
    // the plot covers just the points filled by the walk.
    data().NPTS(ipatt) = w.n_plot;
    Update_Live_Plot(plot_argument);
  }
  if (mode == 1 && l.Finish_Listing) l.Finish_Listing(ipatt, iph);
  const DataKind kind = kind_of(ipatt, iph);
  if (mode == 0) {
    screen_lines(kind, iph, ph(iph).Nvk, x);
    if (fio::Unit* u = run_unit(Unit_Listing)) write_factors(u->out(), kind, iph, x);
  } else if (mode == 1) {
    final_report(ipatt, iph, kind, x);
  }
  // This has to follow the walk, which in this mode puts the calculated intensities into FOBS.
  if (runc().Cry == 4 && l.Calculated_Int_File) l.Calculated_Int_File(ipatt, iph);
}

}  // namespace kv
