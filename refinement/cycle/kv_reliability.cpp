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
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

constexpr int32_t Final_Pass = 123;
constexpr int32_t Unit_Rfactor = 2;

// The sums of one point set, in single precision and in point order.
struct Sums {
  float ydif = 0, yobs = 0, ycal = 0, ynet = 0, res = 0, wyobs2 = 0, wynet2 = 0, inv_yt = 0, dev = 0, dw = 0;
  void add(float yo, float yt, float b, float var) {
    const float d = yo - yt, w = 1.0f / var, yn = yo - b;
    ydif += std::fabs(d);
    yobs += yo;
    ycal += yt;
    ynet += yn;
    res += w * d * d;
    wyobs2 += w * yo * yo;
    wynet2 += w * yn * yn;
    inv_yt += 1.0f / yt;
    if (std::fabs(yo) > 1.0e-10f && std::fabs(yt) > 1.0e-10f) dev += yo * std::log(std::fabs(yo / yt)) - (yo - yt);
  }
};

// a / b, or 0 with the pattern's warning when b is 0 (an empty sum, no degrees of freedom).
struct Guard {
  bool warned = false;
  float div(float a, float b) {
    if (b != 0.0f) return a / b;
    warned = true;
    return 0.0f;
  }
};

void finish_set(Reliability_Set& s, const Sums& u, int32_t n, Guard& g) {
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
  float rp = 0.0f, vp = 1.0f, run = 0.0f, total = 0.0f;
  bool in_run = false;
  for (int32_t i = 2; i <= npts; ++i) {
    const int32_t k = a.KR(i, p);
    if (ex[std::size_t(i - 1)] || k == 0 || k == R) continue;
    const float var = a.VAR(i, p);
    const float r = a.Y(i, p) - Background_At_Point(i, p) - a.YC(i, p);
    if (rp * r <= 0.0f) {
      total += run * run;
      run = std::fabs(rp) / std::sqrt(vp);
      in_run = false;
    } else {
      if (!in_run) {
        in_run = true;
        total += run * run;
        run = 0.0f;
      }
      const float q = rp * rp / vp;
      float t = std::sqrt(6.2831855f * (r * r / var + q));
      t = t / (t + 2.0f);
      run += std::sqrt(q) * t;
      total += q * (1.0f - t * t);
    }
    rp = r;
    vp = var;
  }
  return std::sqrt(g.div(total + run * run, s_bragg));
}

void write_scor(float scor) {
  if (fio::Unit* u = run_unit(Unit_Summary)) fio::write(u->out(), "(a,f7.4)", " => Scor:", scor);
  if (fio::Unit* u = run_unit(Unit_Listing))
    fio::write(u->out(), "(/,a,f7.4,/,a,/,a,/,a,/)", "   Standard deviations have to be multiplied by:", scor,
               "   (correlated residuals) See references:", "   J.F. Berar & P. Lelann, J. Appl. Cryst. 24, 1-5 (1991)",
               "   J.F. Berar, Acc. in Pow. Diff. II, NIST Sp.Pub. 846, 63 (1992)");
}

void stats_of_set(Reliability_Set& s, Guard& g) {
  s.Dof = s.N - params_per_pattern();
  const float f = float(std::abs(s.Dof));
  s.Rexp = 100.0f * std::sqrt(g.div(f, s.Sum_wYobs2));
  s.Chi2 = s.Rexp != 0.0f ? (s.Rwp / s.Rexp) * (s.Rwp / s.Rexp) : g.div(0.0f, 0.0f);
  s.Rexp_B = 100.0f * std::sqrt(g.div(f, s.Sum_wYnet2));
  s.Chi2_B = s.Rexp_B != 0.0f ? (s.Rwp_B / s.Rexp_B) * (s.Rwp_B / s.Rexp_B) : g.div(0.0f, 0.0f);
  s.Dev_Star = g.div(s.Deviance, f + s.X_Term);
  s.Q_D = f != 0.0f ? 2.0f * (float(s.N - 1) / f - 3.0902f / std::sqrt(float(s.N + 2))) : g.div(0.0f, 0.0f);
  s.N_Sigma = (s.Chi2 - 1.0f) * std::sqrt(f / 2.0f);
}

}  // namespace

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
    const float e = (yo - yt) / std::sqrt(var);
    if (!first) {
      const float term = (e - e_prev) * (e - e_prev);
      all.dw += term;
      if (!bragg) none.dw += term;
    }
    first = false;
    e_prev = e;
  }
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
  Pattern_Reliability& rel = cs.Reliability(p);
  finish_set(rel.All, all, cs.Nin(p), g);
  finish_set(rel.Bragg, br, cs.Nc(p), g);
  cs.S_Pattern(p) = rel.All.Residual;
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
void write_set(int32_t p, const Reliability_Set& s, bool bragg, bool listing, bool summary, int32_t cycle_no,
               std::string_view method) {
  fio::Unit* lst = listing ? run_unit(Unit_Listing) : nullptr;
  fio::Unit* sum = summary ? run_unit(Unit_Summary) : nullptr;
  const char* heading = bragg ? " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:"
                              : " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:";
  const std::string rf = fio::line("(a,2g10.3,a,g10.3,a,f8.4,a,i3)", " => R-Factors: ", s.Rp, s.Rwp, " Chi2:", s.Chi2,
                                   " DW-Stat.:", s.DW, "   Patt#:", p);
  const std::string ex = fio::line("(a,g10.3,26x,f8.4)", " => Expected :          ", s.Rexp, s.Q_D);
  const float gof = s.N > 0 ? std::sqrt(s.Residual / float(s.N)) : 0.0f;
  if (lst) {
    std::ostream& o = lst->out();
    fio::write(o, "(/,a,i3,/)", heading, p);
    o << rf << '\n' << ex << '\n';
    fio::write(o, "(a,g10.3,a,g11.4)", " => Deviance :", s.Deviance, "     Dev*: ", s.Dev_Star);
    fio::write(o, "(a,g9.2,a)", " => GoF-index:", gof, "     Sqrt(Residual/N)");
  }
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
    fio::write(o, "(a,3g10.3,g11.4)", " => Conventional Rietveld Rp,Rwp,Re and Chi2: ", s.Rp_B, s.Rwp_B, s.Rexp_B,
               s.Chi2_B);
    o << " => (Values obtained using Ynet, but true sigma(y))\n";
    fio::write(o, "(a,2g14.4)", " =>  SumYnet, Sum(w Ynet**2): ", s.Sum_Ynet, s.Sum_wYnet2);
  }
  if (!bragg) {
    Write_Message_Value(" Conventional Rietveld R-factors for Pattern:", p, 0.0f, 1);
    Write_Message_Line(fio::line("(a,g10.3,a,g10.3,a,f8.2,a,g10.3)", " => Rp:", s.Rp_B, " Rwp:", s.Rwp_B, " Rexp:",
                                 s.Rexp_B, "                        Chi2:", s.Chi2_B));
  }
  if (sum) {
    std::ostream& o = sum->out();
    fio::write(o, "(a,i3)", " =>  R-factors (not corrected for background) for Pattern:", p);
    fio::write(o, "(a,g10.3,a,g10.3,a,f8.2,a,g10.3,2x,a,a)", " => Rp:", s.Rp, " Rwp:", s.Rwp, " Rexp:", s.Rexp,
               " Chi2:", s.Chi2, std::string(method), " refinement");
    fio::write(o, "(a,i3)", " => Conventional Rietveld R-factors for Pattern:", p);
    fio::write(o, "(a,g10.3,a,g10.3,a,f8.2,a,g10.3)", " => Rp:", s.Rp_B, " Rwp:", s.Rwp_B, " Rexp:", s.Rexp_B,
               " Chi2:", s.Chi2_B);
    fio::write(o, "(a,g10.3,a,g11.4)", " => Deviance: ", s.Deviance, "     Dev*  : ", s.Dev_Star);
    fio::write(o, "(a,f9.4,a,f10.4)", " => DW-Stat.: ", s.DW, "     DW-exp: ", s.Q_D);
  }
  if (runc().Rpa > 0) {
    if (fio::Unit* u = run_unit(Unit_Rfactor)) {
      std::ostream& o = u->out();
      fio::write(o, "(a,4g11.4)", bragg ? "RFBR " : "RFAR ", s.Rp, s.Rwp, s.Rexp, s.Chi2);
      fio::write(o, "(a,4g11.4,i8)", bragg ? "RFBC " : "RFAC ", s.Rp_B, s.Rwp_B, s.Rexp_B, s.Chi2_B, s.Dof);
      fio::write(o, "(a,4g11.4)", bragg ? "DEVB " : "DEVA ", s.Deviance, s.Dev_Star, s.DW, s.Q_D);
    }
  }
  if (sum) {
    const char* fmt = bragg ? "(a,f12.3)" : "(a,f8.3)";
    for (fio::Unit* u : {lst, sum})
      if (u) fio::write(u->out(), fmt, " => N-sigma of the GoF: ", s.N_Sigma);
  }
}

}  // namespace

void Write_Reliability_Factors(int32_t p, bool listing, bool summary, int32_t cycle_no, std::string_view method) {
  Cycle_State& cs = cycle();
  const Pattern_Reliability& rel = cs.Reliability(p);
  write_set(p, rel.All, false, listing, summary, cycle_no, method);
  write_set(p, rel.Bragg, true, listing, summary, cycle_no, method);
  cs.Rexp_B_All(p) = rel.All.Rexp_B;
  cs.Rexp_B_Bragg(p) = rel.Bragg.Rexp_B;
}

}  // namespace kv
