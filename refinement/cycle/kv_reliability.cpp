// Reliability factors of a powder pattern: the residual sums of every point outside the
// excluded regions and of the points with Bragg contributions, the R factors, the deviance,
// the Durbin-Watson statistic, the correlated-residuals factor Scor (Berar-Lelann), the
// expected values, and their listing, summary and R-factor file records.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "refinement/cycle/kv_cycle_detail.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/run/kv_listing_line.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Passed as the marker to Scor_Factor, it forces the Scor calculation in a cycle whose number is
// not NCY.
constexpr int32_t Final_Pass = 123;
constexpr int32_t Unit_Rfactor = 2;

// The sums of one point set, in single precision and in point order.
struct Sums {
  // All members but dw are filled by add; dw needs the preceding point as well, so the loop in
  // Scor_Factor accumulates it.
  float ydif = 0, yobs = 0, ycal = 0, ynet = 0, res = 0, wyobs2 = 0, wynet2 = 0, inv_yt = 0, dev = 0, dw = 0;
  // yt is the calculated count with the background b included, so yo - yt is the full residual
  // while yn removes the background from the observed count only. The weight is 1/var, so var must
  // not be zero.
  void add(float yo, float yt, float b, float var) {
    const float d = yo - yt, w = 1.0f / var, yn = yo - b;
    ydif += std::fabs(d);
    yobs += yo;
    ycal += yt;
    ynet += yn;
    res += w * d * d;
    wyobs2 += w * yo * yo;
    wynet2 += w * yn * yn;
    // A point the model gives no intensity (no background, far from every peak) has no
    // 1/Ycalc: it would make the deviance's X term, and with it Dev*, infinite or NaN.
    if (std::fabs(yt) > 1.0e-10f) inv_yt += 1.0f / yt;
    // Half of the point's deviance; finish_set doubles the sum. With yo = 110 and yt = 100 the
    // term is 110 ln(1.1) - 10 = 0.484, and twice that, 0.97, is close to d*d/yt = 1. A point with
    // either count near zero adds nothing, which keeps the logarithm finite.
    if (std::fabs(yo) > 1.0e-10f && std::fabs(yt) > 1.0e-10f) dev += yo * std::log(std::fabs(yo / yt)) - (yo - yt);
  }
};

// a / b, or 0 with the pattern's warning when b is 0 (an empty sum, no degrees of freedom).
struct Guard {
  // Stays set once any division had a zero denominator, so a caller that shares one Guard between
  // both point sets prints a single warning, however many factors were zeroed.
  bool warned = false;
  float div(float a, float b) {
    if (b != 0.0f) return a / b;
    warned = true;
    return 0.0f;
  }
};

// Turns raw sums into the factors that need no parameter count; stats_of_set adds the others later
// from the N, Rwp and weighted sums stored here. With u.res = 50 and u.wyobs2 = 20000, Rwp is 100
// sqrt(0.0025) = 5. The _B factors keep the same numerators but divide by the
// background-subtracted sums.
void finish_set(ReliabilitySet& s, const Sums& u, int32_t n, Guard& g) {
  s.N = n;
  s.Sum_Ydif = u.ydif;
  s.Sum_Yobs = u.yobs;
  s.Sum_Ycal = u.ycal;
  s.Sum_Ynet = u.ynet;
  s.Residual = u.res;
  s.Sum_wYobs2 = u.wyobs2;
  s.Sum_wYnet2 = u.wynet2;
  s.X_Term = u.inv_yt / 6.0f;
  s.Deviance = 2.0f * u.dev;
  s.DW_Num = u.dw;
  s.DW = g.div(u.dw, u.res);
  s.Rp = 100.0f * g.div(u.ydif, u.yobs);
  s.Rwp = 100.0f * std::sqrt(g.div(u.res, u.wyobs2));
  s.Rp_B = 100.0f * g.div(u.ydif, u.ynet);
  s.Rwp_B = 100.0f * std::sqrt(g.div(u.res, u.wynet2));
}

void warn(int32_t p) {
  listing_line(fio::line("(a,i3)", " => WARNING: empty sums or no degrees of freedom; factors set to 0 for pattern:", p));
}

// Scor over the Bragg points 2 .. npts outside the excluded regions, in order.
float correlated_residuals(int32_t p, const std::vector<bool>& ex, float s_bragg, Guard& g) {
  Refinement_Arrays& a = arrays();
  const int32_t npts = data().NPTS(p), R = dims().MaxREFLX;
  // With rp = 0 the first kept point takes the sign-change branch and adds nothing; vp = 1 keeps
  // the division there defined.
  float rp = 0.0f, vp = 1.0f, run = 0.0f, total = 0.0f;
  bool in_run = false;
  for (int32_t i = 2; i <= npts; ++i) {
    const int32_t k = a.KR(i, p);
    // Skipped points leave rp and vp untouched, so a run may continue across an excluded region or
    // a gap between peaks. Both 0 and MaxREFLX in KR mark a point without Bragg contribution.
    if (ex[std::size_t(i - 1)] || k == 0 || k == R) continue;
    const float var = a.VAR(i, p);
    const float r = a.Y(i, p) - Background_At_Point(i, p) - a.YC(i, p);
    if (rp * r <= 0.0f) {
      total += run * run;
      // The finished run is squared into total, and the previous point's amplitude is kept on its
      // own until the next step.
      run = std::fabs(rp) / std::sqrt(vp);
      in_run = false;
    } else {
      // On entering a run, the amplitude still held belongs to an earlier point, so it is squared
      // into total before run restarts from zero.
      if (!in_run) {
        in_run = true;
        total += run * run;
        run = 0.0f;
      }
      // q is the previous point's squared normalised residual and t, between 0 and 1, its
      // correlated share. With q = 1 and r * r / var = 1, t is 3.545 / 5.545 = 0.639: run gains
      // 0.639 and total gains 1 - 0.409 = 0.591. At t = 0 the point would simply add q.
      const float q = rp * rp / vp;
      float t = std::sqrt(6.2831855f * (r * r / var + q));
      t = t / (t + 2.0f);
      run += std::sqrt(q) * t;
      total += q * (1.0f - t * t);
    }
    rp = r;
    vp = var;
  }
  // The last open run has not been squared yet, so it is added here.
  return std::sqrt(g.div(total + run * run, s_bragg));
}

// One value in its edit descriptor ("(g10.3)"), or, for a value that is not a finite number (a
// statistic of empty or degenerate sums), the word "undefined" right-aligned in the field.
std::string val(std::string_view fmt, float v) {
  if (std::isfinite(v)) return fio::line(fmt, v);
  // The first number in the descriptor is the field width: "(g10.3)" gives 10, so the nine-letter
  // word gets one leading blank. In a narrower field such as "(f7.4)" the word is written whole
  // after a blank and the column widens.
  const std::size_t at = fmt.find_first_of("0123456789");
  const std::size_t width = at == std::string_view::npos ? 0 : std::size_t(std::stoi(std::string(fmt.substr(at))));
  const std::string word = "undefined";
  return word.size() >= width ? " " + word : std::string(width - word.size(), ' ') + word;
}

void write_scor(float scor) {
  if (fio::Unit* u = run_unit(Unit_Summary)) u->out() << " => Scor:" << val("(f7.4)", scor) << '\n';
  if (fio::Unit* u = run_unit(Unit_Listing))
    u->out() << "\n   Standard deviations have to be multiplied by:" << val("(f7.4)", scor) << '\n'
             << "   (correlated residuals) See references:\n"
             << "   J.F. Berar & P. Lelann, J. Appl. Cryst. 24, 1-5 (1991)\n"
             << "   J.F. Berar, Acc. in Pow. Diff. II, NIST Sp.Pub. 846, 63 (1992)\n\n";
}

// Needs the values left by finish_set. Chi2 reduces to Residual / |Dof|: N = 1000, 20 parameters
// and a residual of 1470 give 1470 / 980 = 1.5, and N_Sigma = 0.5 sqrt(490) = 11.1.
void stats_of_set(ReliabilitySet& s, Guard& g) {
  s.Dof = s.N - params_per_pattern();
  // The absolute value keeps the square roots real when there are more parameters than points.
  const float f = float(std::abs(s.Dof));
  s.Rexp = 100.0f * std::sqrt(g.div(f, s.Sum_wYobs2));
  // The call g.div(0, 0) yields 0 and also raises the warning flag.
  s.Chi2 = s.Rexp != 0.0f ? (s.Rwp / s.Rexp) * (s.Rwp / s.Rexp) : g.div(0.0f, 0.0f);
  s.Rexp_B = 100.0f * std::sqrt(g.div(f, s.Sum_wYnet2));
  s.Chi2_B = s.Rexp_B != 0.0f ? (s.Rwp_B / s.Rexp_B) * (s.Rwp_B / s.Rexp_B) : g.div(0.0f, 0.0f);
  s.Dev_Star = g.div(s.Deviance, f + s.X_Term);
  // For N = 1000 and f = 980 this is 2 (1.0194 - 0.0976) = 1.84, the value printed as DW-exp.
  s.Q_D = f != 0.0f ? 2.0f * (float(s.N - 1) / f - 3.0902f / std::sqrt(float(s.N + 2))) : g.div(0.0f, 0.0f);
  s.N_Sigma = (s.Chi2 - 1.0f) * std::sqrt(f / 2.0f);
}

}  // namespace

// Must run before Rfactor_Stats_Pattern, which in turn precedes Write_Reliability_Factors, because
// each reads what the former stored in Reliability(p). One pass collects the sums of all counted
// points and of those without Bragg intensity.
void Scor_Factor(int32_t p, int32_t cycle_no, int32_t marker) {
  Refinement_Arrays& a = arrays();
  Cycle_State& cs = cycle();
  const int32_t npts = data().NPTS(p), R = dims().MaxREFLX;
  const std::vector<bool> ex = excluded_points(p, npts);
  Sums all, none;  // every counted point; the counted points without Bragg intensity
  bool first = true;
  float e_prev = 0.0f;
  for (int32_t i = 1; i <= npts; ++i) {
    if (ex[std::size_t(i - 1)]) continue;
    const float yo = a.Y(i, p), b = Background_At_Point(i, p), yt = a.YC(i, p) + b, var = a.VAR(i, p);
    const int32_t k = a.KR(i, p);
    const bool bragg = k != 0 && k != R;
    all.add(yo, yt, b, var);
    if (!bragg) none.add(yo, yt, b, var);
    // The normalised residual. Its squared change from the preceding counted point, even one
    // across an excluded region, is the Durbin-Watson numerator, and the term belongs to the set
    // of the later point.
    const float e = (yo - yt) / std::sqrt(var);
    if (!first) {
      const float term = (e - e_prev) * (e - e_prev);
      all.dw += term;
      if (!bragg) none.dw += term;
    }
    first = false;
    e_prev = e;
  }
  // The Bragg sums are the difference of the two sets. If no point has Bragg intensity, both sets
  // received identical additions and finite sums cancel to zero, which Guard then catches.
  Sums br;
  br.ydif = all.ydif - none.ydif;
  br.yobs = all.yobs - none.yobs;
  br.ycal = all.ycal - none.ycal;
  br.ynet = all.ynet - none.ynet;
  br.res = all.res - none.res;
  br.wyobs2 = all.wyobs2 - none.wyobs2;
  br.wynet2 = all.wynet2 - none.wynet2;
  br.inv_yt = all.inv_yt - none.inv_yt;
  br.dev = all.dev - none.dev;
  br.dw = all.dw - none.dw;
  Guard g;
  PatternReliability& rel = cs.Reliability(p);
  // The point counts come from the cycle state, not from the loop above, so they have to describe
  // the same selection of points.
  finish_set(rel.All, all, cs.Nin(p), g);
  finish_set(rel.Bragg, br, cs.Nc(p), g);
  cs.S_Pattern(p) = rel.All.Residual;
  // Scor divides by the Bragg residual, so it follows finish_set. In other cycles rel.Scor is left
  // as it was.
  if (cycle_no == runc().NCY || marker == Final_Pass) {
    rel.Scor = correlated_residuals(p, ex, rel.Bragg.Residual, g);
    write_scor(rel.Scor);
  }
  if (g.warned) warn(p);
}

void Rfactor_Stats_Pattern(int32_t p) {
  Cycle_State& cs = cycle();
  Guard g;
  stats_of_set(cs.Reliability(p).All, g);
  stats_of_set(cs.Reliability(p).Bragg, g);
  cs.Chi2_Pattern(p) = cs.Reliability(p).All.Chi2;
  if (g.warned) warn(p);
}

namespace {

// One point set's records: the listing's block, the summary's block and the R-factor file's.
void write_set(int32_t p, const ReliabilitySet& s, bool bragg, bool listing, bool summary, int32_t cycle_no,
               std::string_view method) {
  // A null pointer covers both an output not asked for and a unit that run_unit does not supply;
  // the blocks below test only the pointer.
  fio::Unit* lst = listing ? run_unit(Unit_Listing) : nullptr;
  fio::Unit* sum = summary ? run_unit(Unit_Summary) : nullptr;
  const char* heading = bragg ? " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:"
                              : " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:";
  const std::string rf = " => R-Factors: " + val("(g10.3)", s.Rp) + val("(g10.3)", s.Rwp) + " Chi2:" +
                         val("(g10.3)", s.Chi2) + " DW-Stat.:" + val("(f8.4)", s.DW) + fio::line("(a,i3)", "   Patt#:", p);
  const std::string ex =
      " => Expected :          " + val("(g10.3)", s.Rexp) + std::string(26, ' ') + val("(f8.4)", s.Q_D);
  // Divides by N rather than Dof, so it differs from sqrt(Chi2): a residual of 1470 over 1000
  // points gives 1.212, against 1.225 with 980 degrees of freedom.
  const float gof = s.N > 0 ? std::sqrt(s.Residual / float(s.N)) : 0.0f;
  if (lst) {
    std::ostream& o = lst->out();
    fio::write(o, "(/,a,i3,/)", heading, p);
    o << rf << '\n' << ex << '\n';
    o << " => Deviance :" << val("(g10.3)", s.Deviance) << "     Dev*: " << val("(g11.4)", s.Dev_Star) << '\n';
    o << " => GoF-index:" << val("(g9.2)", gof) << "     Sqrt(Residual/N)\n";
  }
  // The message lines are written for the all-points set alone, whatever the listing and summary
  // flags say.
  if (!bragg) {
    Write_Message_Line(rf.substr(0, 132));
    Write_Message_Line(ex.substr(0, 132));
  }
  if (sum) {
    if (bragg) fio::write(sum->out(), "(/,a,i3,/)", heading, p);
    else fio::write(sum->out(), "(/,a,i3,/,/,2(a,i3))", heading, p, "  => Cycle:", cycle_no, " => MaxCycle:", runc().NCY);
  }
  for (fio::Unit* u : {lst, sum})
    if (u) fio::write(u->out(), "(a,i5)", " => N-P+C: ", s.Dof);
  if (lst)
    fio::write(lst->out(), "(/,a,/,1x,6g14.4,/)",
               " =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition", s.Sum_Ydif,
               s.Sum_Yobs, s.Sum_Ycal, s.Sum_wYobs2, s.Residual, cycle().Condition_Estimate);
  if (lst) {
    std::ostream& o = lst->out();
    o << " => Conventional Rietveld Rp,Rwp,Re and Chi2: " << val("(g10.3)", s.Rp_B) << val("(g10.3)", s.Rwp_B)
      << val("(g10.3)", s.Rexp_B) << val("(g11.4)", s.Chi2_B) << '\n';
    o << " => (Values obtained using Ynet, but true sigma(y))\n";
    fio::write(o, "(a,2g14.4)", " =>  SumYnet, Sum(w Ynet**2): ", s.Sum_Ynet, s.Sum_wYnet2);
  }
  if (!bragg) {
    Write_Message_Value(" Conventional Rietveld R-factors for Pattern:", p, 0.0f, 1);
    Write_Message_Line(" => Rp:" + val("(g10.3)", s.Rp_B) + " Rwp:" + val("(g10.3)", s.Rwp_B) + " Rexp:" +
                       val("(f8.2)", s.Rexp_B) + "                        Chi2:" + val("(g10.3)", s.Chi2_B));
  }
  if (sum) {
    std::ostream& o = sum->out();
    fio::write(o, "(a,i3)", " =>  R-factors (not corrected for background) for Pattern:", p);
    o << " => Rp:" << val("(g10.3)", s.Rp) << " Rwp:" << val("(g10.3)", s.Rwp) << " Rexp:" << val("(f8.2)", s.Rexp)
      << " Chi2:" << val("(g10.3)", s.Chi2) << "  " << method << " refinement\n";
    fio::write(o, "(a,i3)", " => Conventional Rietveld R-factors for Pattern:", p);
    o << " => Rp:" << val("(g10.3)", s.Rp_B) << " Rwp:" << val("(g10.3)", s.Rwp_B) << " Rexp:" << val("(f8.2)", s.Rexp_B)
      << " Chi2:" << val("(g10.3)", s.Chi2_B) << '\n';
    o << " => Deviance: " << val("(g10.3)", s.Deviance) << "     Dev*  : " << val("(g11.4)", s.Dev_Star) << '\n';
    o << " => DW-Stat.: " << val("(f9.4)", s.DW) << "     DW-exp: " << val("(f10.4)", s.Q_D) << '\n';
  }
  // These records depend on Rpa alone, not on the two flags. The fourth letter of each tag, A or
  // B, tells the all-points set from the Bragg set.
  if (runc().Rpa > 0) {
    if (fio::Unit* u = run_unit(Unit_Rfactor)) {
      std::ostream& o = u->out();
      const auto four = [](float a, float b, float c, float d) {
        return val("(g11.4)", a) + val("(g11.4)", b) + val("(g11.4)", c) + val("(g11.4)", d);
      };
      o << (bragg ? "RFBR " : "RFAR ") << four(s.Rp, s.Rwp, s.Rexp, s.Chi2) << '\n';
      o << (bragg ? "RFBC " : "RFAC ") << four(s.Rp_B, s.Rwp_B, s.Rexp_B, s.Chi2_B) << fio::line("(i8)", s.Dof) << '\n';
      o << (bragg ? "DEVB " : "DEVA ") << four(s.Deviance, s.Dev_Star, s.DW, s.Q_D) << '\n';
    }
  }
  if (sum) {
    const char* fmt = bragg ? "(f12.3)" : "(f8.3)";
    for (fio::Unit* u : {lst, sum})
      if (u) u->out() << " => N-sigma of the GoF: " << val(fmt, s.N_Sigma) << '\n';
  }
}

}  // namespace

void Write_Reliability_Factors(int32_t p, bool listing, bool summary, int32_t cycle_no, std::string_view method) {
  Cycle_State& cs = cycle();
  const PatternReliability& rel = cs.Reliability(p);
  write_set(p, rel.All, false, listing, summary, cycle_no, method);
  write_set(p, rel.Bragg, true, listing, summary, cycle_no, method);
  cs.Rexp_B_All(p) = rel.All.Rexp_B;
  cs.Rexp_B_Bragg(p) = rel.Bragg.Rexp_B;
}

}  // namespace kv
