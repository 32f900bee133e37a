// The simulated-annealing search of a starting configuration: for each phase with integrated
// intensities, a Metropolis search over the parameters of the limits block at a temperature
// that falls by the cooling factor, with per-parameter steps adapted to an acceptance between
// 40 and 60 percent, the best configurations kept in the solution table and the best one left
// in the model for the end-of-run output.
//
// The model always equals the current configuration between moves: an accepted move stays,
// a rejected one is taken back at once from the saved values of the places it moved.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "murvlib/murv_random_deviates.h"
#include "refinement/search/kv_searches.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "runtime/edit.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

AnnealOutputs& the_outputs() {
  static AnnealOutputs o = built_in_anneal_outputs();
  return o;
}
const fio::Registered_State outputs_registration{"kv::anneal_outputs", fio::State_Scope::Program,
                                                 [] { the_outputs() = built_in_anneal_outputs(); }};

template <class F, class... A>
void call(F f, A&&... a) {
  if (f != nullptr) f(std::forward<A>(a)...);
}

// The cost label padded to 15 characters (a longer one stays whole).
void set_label(std::string_view text) {
  search().cost_label = text;
}

// The reflections of phase ph in the integrated block: S = the counts of phases 1..ph.
std::pair<int32_t, int32_t> reflection_block(int32_t Ipat, int32_t Iph) {
  int32_t s = 0;
  for (int32_t k = 1; k <= Iph; ++k) s += NREF_Int(k, Ipat);
  const int32_t first = dims().MaxREFLX - s + 1;
  return {first, first + NREF_Int(Iph, Ipat) - 1};
}

bool has_domains(int32_t Iph) {
  const int32_t k = ph(Iph).Mag_Dom_Set;
  return k >= 1 && k <= N_DOMAIN_SETS && model().Domain_Sets(k).Num_Dom >= 1;
}

// The random start: domain populations of the marked entries as fractions (with the dependent
// one), the other entries uniform within their limits; then every entry set into the model.
void random_start(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nre, std::vector<float>& x) {
  const Refinement_Arrays& ra = arrays();
  const std::vector<float> now = Current_Parameter_Values(Ipat, Iph, Iat0, ph(Iph).Nat);
  auto limit_draw = [&](int32_t n) { return ra.VLIM1(n) + murv::random_number() * (ra.VLIM2(n) - ra.VLIM1(n)); };
  std::vector<int32_t> marked;
  for (int32_t j = 1; j <= Nre; ++j)
    if (ra.VX(j) > 0.5f) marked.push_back(j);
  // A marked entry keeps its current value unless it is drawn as a population below.
  for (int32_t j : marked) {
    const int32_t n = ra.ILI(j);
    x[std::size_t(j - 1)] = n >= 1 && n < int32_t(now.size()) ? now[std::size_t(n)] : 0.0f;
  }
  if (has_domains(Iph) && !marked.empty()) {
    Magnetic_Domain_Set& s = model().Domain_Sets(ph(Iph).Mag_Dom_Set);
    const std::size_t m = marked.size();
    std::vector<float> v(m + 1);
    for (std::size_t i = 0; i < m; ++i) v[i] = limit_draw(ra.ILI(marked[i]));
    v[m] = limit_draw(ra.ILI(marked[m - 1]));
    float sum = 0;
    for (float f : v) sum += f;
    if (sum > 0.0f)
      for (float& f : v) f = f / sum;
    const int32_t d = std::min(s.Num_Dom, N_DOMAINS);
    for (std::size_t i = 0; i < m; ++i) {
      const int32_t n = ra.ILI(marked[i]);
      bool drives = false;
      for (int32_t k = 1; k <= d; ++k)
        for (int32_t member = 1; member <= 2; ++member)
          if (s.Dom_Par(member, k) == n) s.Dom_Pop(member, k) = v[i], drives = true;
      if (drives) x[std::size_t(marked[i] - 1)] = v[i];
    }
    s.Dom_Pop(s.Chiral_Dom ? 2 : 1, d) = v[m];
  }
  for (int32_t j = 1; j <= Nre; ++j)
    if (ra.VX(j) <= 0.5f) x[std::size_t(j - 1)] = limit_draw(ra.ILI(j));
  for (int32_t j = 1; j <= Nre; ++j) Set_Parameter_Value(Ipat, Iph, Iat0, ph(Iph).Nat, ra.ILI(j), x[std::size_t(j - 1)]);
}

// Both members of every domain's pair divided by their sum.
void normalise_domains(int32_t Iph) {
  if (!has_domains(Iph)) return;
  Magnetic_Domain_Set& s = model().Domain_Sets(ph(Iph).Mag_Dom_Set);
  const int32_t d = std::min(s.Num_Dom, N_DOMAINS);
  float sum = 0;
  for (int32_t k = 1; k <= d; ++k) sum += s.Dom_Pop(1, k) + s.Dom_Pop(2, k);
  if (!(sum > 0.0f)) return;
  for (int32_t k = 1; k <= d; ++k) s.Dom_Pop(1, k) = s.Dom_Pop(1, k) / sum, s.Dom_Pop(2, k) = s.Dom_Pop(2, k) / sum;
}

struct PhaseSearch {
  int32_t Ipat, Iph, Iat0, Nre;
  int32_t first, last, high, low;
  float observed;
  AnnealProgress pr;
  std::vector<float> c;
  std::vector<int32_t> accepted;
  std::vector<double> sum, sumsq;
  // Per temperature, after thermalisation.
  int32_t nacc = 0, nacc_switch = 0;
  float s_abs = 0, s_delta = 0, s_delta2 = 0, s_cost = 0;
  float last_delta = 0;

  float evaluate(std::optional<std::string_view> plot = std::nullopt) {
    ++cycle().Icyc;
    ++pr.trials;
    float v = 0;
    Anneal_Cost(Ipat, Iph, Iat0, high, low, observed, v, plot);
    return v;
  }
  // The Metropolis rule for a trial cost.
  bool accept(float trial) {
    const float delta = trial - pr.cost;
    last_delta = delta;
    if (delta <= 0.0f) return true;
    const float p = delta / pr.T > 88.7228f ? 0.0f : std::exp(-delta / pr.T);
    return !(murv::random_number() >= p);
  }
  void accepted_move(float trial, int32_t counted_cycle) {
    pr.cost = trial;
    if (pr.cost < pr.best) {
      pr.best = pr.cost;
      Write_Config_Params(Ipat, 1, Iph, Iat0, ph(Iph).Nat, pr.best);
    }
    if (counted_cycle) {
      ++nacc;
      s_abs += std::abs(last_delta);
      s_delta += last_delta;
      s_delta2 += last_delta * last_delta;
      s_cost += trial;
    }
  }
};

// The search of one phase (its headers are written); false when it was not searched.
// The starting steps and configuration of the parameters searched.
void start_configuration(PhaseSearch& ps, std::size_t m) {
  const Run_Controls& run = runc();
  Refinement_Arrays& ra = arrays();
  const int32_t Nre = ps.Nre;
  ps.pr.step.assign(m, 0.0f), ps.pr.x.assign(m, 0.0f), ps.pr.average.assign(m, 0.0f), ps.pr.sigma.assign(m, 0.0f);
  ps.c.assign(m, 2.0f), ps.accepted.assign(m, 0), ps.sum.assign(m, 0.0), ps.sumsq.assign(m, 0.0);
  for (int32_t j = 1; j <= Nre; ++j) {
    const int32_t p = ra.ILI(j);
    float& s = ps.pr.step[std::size_t(j - 1)];
    s = run.NAlgor != 0 || ra.VX(j) > 0.5f ? ra.DVX(j) : ra.VLIM2(p) - ra.VLIM1(p);
  }
  if (run.InitConf == 1) {
    const std::vector<float> now = Current_Parameter_Values(ps.Ipat, ps.Iph, ps.Iat0, ph(ps.Iph).Nat);
    for (int32_t j = 1; j <= Nre; ++j) {
      const int32_t p = ra.ILI(j);
      ps.pr.x[std::size_t(j - 1)] = p >= 1 && p < int32_t(now.size()) ? now[std::size_t(p)] : 0.0f;
    }
  } else {
    random_start(ps.Ipat, ps.Iph, ps.Iat0, Nre, ps.pr.x);
  }
}

// One move of each parameter in turn, kept when the rule accepts its cost.
void parameter_moves(PhaseSearch& ps, bool counts) {
  Refinement_Arrays& ra = arrays();
  SearchState& st = search();
  const int32_t Nre = ps.Nre;
  int32_t cursor = Nre;
  for (int32_t j = 1; j <= Nre; ++j) {
    const std::size_t e = std::size_t(j - 1);
    const int32_t p = ra.ILI(j);
    const float lo = ra.VLIM1(p), hi = ra.VLIM2(p);
    float xt = ps.pr.x[e] + (2.0f * murv::random_number() - 1.0f) * ps.pr.step[e];
    if (ra.JPOUT(j) != 0) {
      if (xt < lo) xt = xt + (hi - lo);
      if (xt > hi) xt = xt - (hi - lo);
    } else {
      xt = std::max(lo, std::min(hi, xt));
    }
    float delta = xt - ps.pr.x[e];
    bool reduced = false;
    Shift_Anneal_Parameter(ps.Ipat, ps.Iph, j, cursor, st.Place_Count[e], delta, reduced);
    if (reduced) xt = ps.pr.x[e] + delta;
    const float cost = ps.evaluate();
    if (!ps.accept(cost)) {
      restore_anneal_move();
      continue;
    }
    ps.pr.x[e] = xt;
    ps.accepted_move(cost, counts);
    if (counts) ++ps.accepted[e];
  }
}

// The real-or-imaginary choice of the listed basis-function coefficients.
void switch_moves(PhaseSearch& ps, bool counts) {
  const Run_Controls& run = runc();
  Phase_Controls& f = ph(ps.Iph);
  for (int32_t i = 1; i <= std::min(run.Var_Real_Imag, 12); ++i) {
    const int32_t k = run.Real_Imag_Switch(i);
    if (k < 1 || k > NBASIS) continue;
    const int32_t old = f.Ci_Indicator(k);
    f.Ci_Indicator(k) = int32_t(std::nearbyint(murv::random_number()));
    const float cost = ps.evaluate();
    if (!ps.accept(cost)) {
      f.Ci_Indicator(k) = old;
      continue;
    }
    ps.accepted_move(cost, counts);
    if (counts) ++ps.nacc_switch;
  }
}

// The temperature's statistics over the counted cycles: acceptance, mean cost and change,
// specific heat, and the parameters' averages and spreads (which become their values).
void temperature_statistics(PhaseSearch& ps, int32_t counted, std::size_t m, bool& switches_off) {
  Refinement_Arrays& ra = arrays();
  const int32_t Nre = ps.Nre;
  const float nc = float(counted);
  ps.pr.accepted_percent = 100.0f * float(ps.nacc) / (nc * float(Nre));
  if (100.0f * float(ps.nacc_switch) / (nc * float(Nre)) < 5.0f) switches_off = true;
  float na = float(ps.nacc);
  if (ps.nacc == 0) {
    na = 1.0f;
    ps.s_cost = ps.pr.cost;
    ps.s_abs = std::abs(ps.last_delta);
    ps.s_delta2 = ps.last_delta * ps.last_delta;
    ps.s_delta = ps.last_delta;
  }
  ps.pr.mean_cost = ps.s_cost / na;
  ps.pr.mean_abs_delta = ps.s_abs / na;
  const float md = ps.s_delta / na;
  ps.pr.cp = (ps.s_delta2 / na - md * md) / (ps.pr.T * ps.pr.T);
  float step_sum = 0;
  for (std::size_t e = 0; e < m; ++e) {
    const double avg = ps.sum[e] / double(nc);
    ps.pr.average[e] = float(avg);
    ps.pr.sigma[e] = float(std::sqrt(std::abs(ps.sumsq[e] / double(nc) - avg * avg)));
    const int32_t p = ra.ILI(int32_t(e + 1));
    ra.VALX(p) = ps.pr.average[e];
    ra.SVALX(p) = ps.pr.sigma[e];
    step_sum += ps.pr.step[e];
  }
  ps.pr.mean_step = m > 0 ? step_sum / float(m) : 0.0f;
}

// Whether the search stops after this temperature; else the steps follow the acceptance of
// their parameters (algorithms 0 and 1).
bool stop_or_adapt_steps(PhaseSearch& ps, int32_t counted, std::size_t m) {
  const Run_Controls& run = runc();
  const Refinement_Arrays& ra = arrays();
  const float nc = float(counted);
  bool stop = ps.pr.accepted_percent - run.Accept <= 0.0f;
  if (stop || (run.NAlgor != 0 && run.NAlgor != 1)) return stop;
  stop = ps.pr.mean_step < run.Accept;
  if (stop) return true;
  for (std::size_t e = 0; e < m; ++e) {
    const float ratio = float(ps.accepted[e]) / nc;
    float& s = ps.pr.step[e];
    if (ratio > 0.6f) {
      s = s * (1.0f + ps.c[e] * (ratio - 0.6f) / 0.4f);
    } else if (ratio < 0.4f) {
      s = s / (1.0f + ps.c[e] * (0.4f - ratio) / 0.4f);
    }
    const int32_t p = ra.ILI(int32_t(e + 1));
    s = std::min(s, ra.VLIM2(p) - ra.VLIM1(p));
  }
  return false;
}

// The temperatures of the search: at each, Nconfg cycles of moves, then the statistics.
void anneal_temperatures(PhaseSearch& ps, std::size_t m, bool& switches_off) {
  const Run_Controls& run = runc();
  const AnnealOutputs& out = anneal_outputs();
  const int32_t counted = run.Nconfg - run.NumThCyc;
  ps.pr.T = run.T_ini / run.Anneal;
  ps.pr.NT = 1;
  ps.pr.trials = 0;
  for (; ps.pr.NT <= run.NumTemps; ++ps.pr.NT) {
    ps.pr.T = ps.pr.T * run.Anneal;
    std::fill(ps.sum.begin(), ps.sum.end(), 0.0);
    std::fill(ps.sumsq.begin(), ps.sumsq.end(), 0.0);
    std::fill(ps.accepted.begin(), ps.accepted.end(), 0);
    ps.nacc = ps.nacc_switch = 0;
    ps.s_abs = ps.s_delta = ps.s_delta2 = ps.s_cost = 0;
    for (int32_t cyc = 1; cyc <= run.Nconfg; ++cyc) {
      ps.pr.cycle = cyc;
      const bool counts = cyc > run.NumThCyc;
      parameter_moves(ps, counts);
      call(out.Cycle_Output, ps.pr);
      if (counts)
        for (std::size_t e = 0; e < m; ++e) {
          ps.sum[e] += double(ps.pr.x[e]);
          ps.sumsq[e] += double(ps.pr.x[e]) * double(ps.pr.x[e]);
        }
      if (run.Var_Real_Imag != 0 && !switches_off) switch_moves(ps, counts);
    }
    temperature_statistics(ps, counted, m, switches_off);
    call(out.Temperature_End, ps.pr);
    if (pat(ps.Ipat).Ls2 == 4) {
      ps.evaluate("plot");
      Update_Live_Plot(ps.pr.NT);
    }
    if (stop_or_adapt_steps(ps, counted, m)) break;
    normalise_domains(ps.Iph);
  }
}

bool search_phase(int32_t Ipat, int32_t Iph, int32_t Iat0, int32_t Nre, bool& switches_off) {
  Run_Controls& run = runc();
  Refinement_Arrays& ra = arrays();
  const AnnealOutputs& out = anneal_outputs();
  const Phase_Controls& phase = ph(Iph);
  PhaseSearch ps{Ipat, Iph, Iat0, Nre, 0, 0, 0, 0, 0.0f, {}, {}, {}, {}, {}};
  std::tie(ps.first, ps.last) = reflection_block(Ipat, Iph);
  const int32_t n = ps.last - ps.first + 1;
  ps.pr.Ipat = Ipat, ps.pr.Iph = Iph, ps.pr.Iat0 = Iat0;
  call(out.Phase_Headers, ps.pr);
  Check_Natm_Nref(Ipat, Iph, Iat0, ps.last, ps.first, phase.Phase_Cell.GR);
  if (run.Num_Ref == 0 || run.Num_Ref > n) run.Num_Ref = n;
  ps.high = ps.last;
  ps.low = ps.last - run.Num_Ref + 1;
  ps.pr.refl_high = ps.high, ps.pr.refl_low = ps.low;
  const float rmub = php(Iph, Ipat).Rmub;
  for (int32_t o = ps.high; o >= ps.low; --o) {
    const float f = ra.FOBS(o, Ipat);
    if (f > 0.0f && f >= rmub * ra.SIGM(o, Ipat)) ps.observed += f;
  }
  // A phase that cannot be rated is not searched.
  if (!(ps.observed > 0.0f)) {
    Write_Message_Line(" No positive observed intensity among the reflections searched: phase " +
                       fio::edit_i(Iph, 0) + " is not annealed");
    return false;
  }
  cycle().Icyc = 0;
  SearchState& st = search();
  for (int32_t k = 1; k <= NSOL; ++k) st.Filled(k) = 0;
  for (int32_t k = 1; k <= std::min(run.Nsolu, NSOL); ++k) st.SOLRF(k) = 9.9999e34f;

  const std::size_t m = std::size_t(std::max(Nre, 0));
  start_configuration(ps, m);
  Build_Parameter_Places(Ipat, Iph, Iat0, phase.Nat, Nre);
  ps.pr.cost = ps.evaluate();
  ps.pr.best = ps.pr.cost;
  Write_Config_Params(Ipat, 1, Iph, Iat0, phase.Nat, ps.pr.best);
  call(out.Search_Header, ps.pr);
  anneal_temperatures(ps, m, switches_off);

  // The best configuration, rated once over the whole block with the phase's observed total.
  Install_Best_Configuration(Ipat, Iph, Iat0, phase.Nat);
  ++cycle().Icyc;
  float final_cost = 0;
  Anneal_Cost(Ipat, Iph, Iat0, ps.last, ps.first, SumF2(Iph, Ipat), final_cost);
  php(Iph, Ipat).R_BRAGG_PHASE = final_cost;
  ps.pr.cost = final_cost;
  ps.pr.refl_high = ps.last, ps.pr.refl_low = ps.first;
  call(out.Best_Configuration, ps.pr);
  if (phase.Jbt < 0) call(out.Write_Moment_Fourier_Coeffs, Ipat, Iph, Iat0);
  // The steps of the last searched phase become the new steps.
  for (int32_t j = 1; j <= Nre; ++j) ra.DVX(j) = ps.pr.step[std::size_t(j - 1)];
  return true;
}

}  // namespace

AnnealOutputs& anneal_outputs() { return the_outputs(); }

void Simulated_Annealing(int32_t Ipat, int32_t Nre) {
  Run_Controls& run = runc();
  std::array<int32_t, 8> seed{};
  for (int32_t i = 1; i <= 8; ++i) seed[std::size_t(i - 1)] = run.Seed_Random(i);
  Set_Random_Seed(seed);
  const int32_t ipr = pat(Ipat).Ipr;
  set_label(ipr == -1 || ipr == -2 ? "<Rp-Factor(y)>" : "<R-factor(F2)>");
  // The statistics divide by the counted cycles of each temperature.
  if (run.Nconfg - run.NumThCyc < 1) {
    Write_Message_Line(" The annealing needs more cycles per temperature (NCyclM = " + fio::edit_i(run.Nconfg, 0) +
                       ") than thermalisation cycles (NumThCyc = " + fio::edit_i(run.NumThCyc, 0) +
                       "): no search is made");
    return;
  }
  if (run.Nsolu > NSOL) {
    Write_Message_Line(" Nsolu = " + fio::edit_i(run.Nsolu, 0) + " is above " + fio::edit_i(NSOL, 0) +
                       ": the best " + fio::edit_i(NSOL, 0) + " configurations are kept");
    run.Nsolu = NSOL;
  }
  const AnnealOutputs& out = anneal_outputs();
  call(out.Open_Run_Files, Ipat);
  bool switches_off = false;
  int32_t iat0 = 0;
  for (int32_t k = 1; k <= run.Nph; ++k) {
    if (php(k, Ipat).Itypdata == 2) set_label("<R-factor(Flip)>");
    if (run.use_chi2) set_label("<Chi-squared>");
    const int32_t irf = php(k, Ipat).Irf;
    if (irf == 4 || irf == -4) {
      if (run.use_chi2 && Nobserv(k, Ipat) - setup().NPAR_PHASE(k) <= 0) {
        Write_Message_Line(" No degrees of freedom for the chi-square of phase " + fio::edit_i(k, 0) +
                           ": the phase is not annealed");
      } else {
        search_phase(Ipat, k, iat0, Nre, switches_off);
      }
    }
    iat0 += ph(k).Nat;
  }
  call(out.Close_Run_Files, Ipat);
  call(out.Write_Current_Phase, Ipat);
  if (ipr == -1 || ipr == -2) call(out.Profile_Listing, Ipat);
}

}  // namespace kv
