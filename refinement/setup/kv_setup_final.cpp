// The final checks of the run set-up and the calculation modes: the parameters counted per
// phase, every refined parameter found among the codes (a hole in the normal matrix stops the
// run), points without counts repaired, the point budget of each pattern, the pre-scaling of a
// single flipping-ratio pattern whose ratios are far from 1, and the mode the profile and
// structure-factor code use for each phase and pattern.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "refinement/control_file/kv_pcr_lines.h"  // pcr_place
#include "refinement/integrated/kv_sxtal.h"  // Simulate_Flipping_Ratios
#include "refinement/setup/kv_final_setup.h"
#include "refinement/setup/kv_phase_setup.h"  // atoms_before
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "runtime/registered_record.h"

namespace kv {

using namespace setup_detail;

namespace {

// Selector values this file compares with: Irf 4 marks a flipping-ratio phase, Cry 4 excludes the
// pre-scaling, and Uni 10 marks integrated-intensity patterns.
constexpr int32_t Irf_Flipping = 4, Cry_Single_Crystal = 4, Uni_Integrated = 10;
// Variances at or below this limit, negative ones included, count as zero in repair_zero_counts().
constexpr float Zero_Variance = 1.0e-6f;
// Must match the length of Mode_Names, since calc_mode_name() uses it as the bound: the valid
// modes are 0 to 18.
constexpr int32_t Mode_Count = 19;

int32_t npatt() { return dims().npatt; }
// Clamped to the size of the per-phase arrays, so loops up to nph() stay inside them even with a
// phase count out of range.
int32_t nph() { return std::clamp(runc().Nph, 0, NPHT); }

// The domain set of a phase, or null when it has none.
const Magnetic_Domain_Set* domain_set(int32_t k) {
  // Set numbers start at 1. A phase with 0, or with a number above N_DOMAIN_SETS, gets null, and
  // callers must test for that.
  const int32_t s = ph(k).Mag_Dom_Set;
  return s >= 1 && s <= N_DOMAIN_SETS ? &model().Domain_Sets(s) : nullptr;
}
int32_t domain_count(const Magnetic_Domain_Set& d) { return std::clamp(d.Num_Dom, 0, N_DOMAINS); }
int32_t vector_count(int32_t k) { return std::clamp(ph(k).Nvk, 0, N_EQ); }

// Calls f(number) for every atom code of phase k, atom by atom.
template <class F>
void atom_codes(int32_t k, F&& f) {
  const Param_State& ps = params();
  // The atoms of all phases share one list. With 3 atoms before phase k and Nat = 2, the loop
  // visits atoms 4 and 5. Codes of 0 (slots not refined) are passed on too, so f has to filter
  // them.
  const int32_t first = atoms_before(k);
  for (int32_t a = first + 1; a <= first + ph(k).Nat; ++a)
    for (int32_t s = 1; s <= NAT_P; ++s) f(ps.Atom_Numbers(a, s));
}

// Calls f(number) for the codes of phase k's propagation vectors, then of its domains.
template <class F>
void vector_and_domain_codes(int32_t k, F&& f) {
  const Param_State& ps = params();
  for (int32_t v = 1; v <= vector_count(k); ++v)
    for (int32_t c = 1; c <= 3; ++c) f(ps.Kvec_Numbers(k, v, c));
  // Phases that name the same domain set each visit its codes, so f can meet one number under
  // several phases.
  if (const Magnetic_Domain_Set* d = domain_set(k))
    for (int32_t j = 1; j <= domain_count(*d); ++j)
      for (int32_t i = 1; i <= 2; ++i) f(d->Dom_Par(i, j));
}

// Multiplies the value of a refined atom or phase slot.
void scale_if_refined(float& value, int32_t number, float factor) {
  if (number != 0) value *= factor;
}

// The flipping-ratio pre-scaling of pattern p: a phase whose ratio is outside 0.5 .. 1.5 has
// its refined scale-like slots (or, without a refined scale, its moments) multiplied so that
// the first cycle starts near the data. A ratio that is not positive scales nothing.
void scale_flipping_phases(int32_t p) {
  // The zero fill matters: without an installed simulation service every ratio stays 0, and each
  // flipping-ratio phase ends in the "not usable" message instead of being scaled. The array has
  // 16 entries, which have to cover NPHT.
  std::array<float, 16> ratio{};
  if (final_setup_services().Simulate_Flipping_Ratios) final_setup_services().Simulate_Flipping_Ratios(p, ratio);
  Setup_State& st = setup();
  for (int32_t h = 1; h <= NPHT; ++h) st.Flip_Ratio(h) = ratio[std::size_t(h - 1)];
  Param_State& ps = params();
  for (int32_t h = 1; h <= nph(); ++h) {
    if (php(h, p).Irf != Irf_Flipping) continue;
    const float o = st.Flip_Ratio(h);
    // Written as a negated comparison so that a NaN ratio is refused together with zero and
    // negative ones.
    if (!(o > 0.0f)) {
      out7("(a,i3,a)", " => Flipping ratios of phase", h, " not usable: no scaling");
      continue;
    }
    // The bounds themselves are not scaled: 1.5 gives 50, which is not above 50, while 1.6 gives
    // 60 and is scaled.
    if (!(std::fabs(o - 1.0f) * 100.0f > 50.0f)) continue;
    const int32_t jbt = ph(h).Jbt;
    // A refined scale takes up the ratio through the phase slots, so the moments are left alone. A
    // run without refined parameters also takes this branch and never reaches the moments.
    if (ps.Phase_Numbers(h, PS_Scale, p) != 0 || codes().Refined_Count == 0) {
      if (std::abs(jbt) == 1) continue;
      // Each slot is tested by its own code, so a fixed value in the ranges below keeps the number
      // the user gave.
      auto slot = [&](int32_t s) { scale_if_refined(ps.Phase_Values(h, s, p), ps.Phase_Numbers(h, s, p), o); };
      for (int32_t s = 1; s <= 5; ++s) slot(s);
      slot(12);
      for (int32_t s = 20; s <= 34; ++s) slot(s);
      for (int32_t s = 36; s <= 38; ++s) slot(s);
      continue;
    }
    // Jbt 1 or 10 scales atom slots 6 to 11, Jbt -1 or -10 only slots 6 and 9. Phases of other
    // types have no moments to scale here.
    const bool all = jbt == 1 || jbt == 10, two = jbt == -1 || jbt == -10;
    if (!all && !two) continue;
    // A quantity quadratic in the moments changes by the full ratio when each moment takes its
    // square root: a ratio of 4 doubles the moments.
    const float root = std::sqrt(o);
    const int32_t first = atoms_before(h);
    for (int32_t a = first + 1; a <= first + ph(h).Nat; ++a) {
      const int32_t icod = atom(a).N_t;
      if (icod != 1 && icod != 3) continue;
      for (int32_t s = 6; s <= 11; ++s)
        if (all || s == 6 || s == 9) scale_if_refined(ps.Atom_Values(a, s), ps.Atom_Numbers(a, s), root);
    }
  }
}

// Indexed by mode number. Entries 0 to 8 are the phase modes returned by phase_mode(), and a
// pattern mode adds 10 when its contributing phases all have Npr 7: 1 is CM_NEUTRONS_N, 11 is
// PV_NEUTRONS_N. The order is therefore part of the meaning.
const char* const Mode_Names[Mode_Count] = {
    "CM_GENERAL",       "CM_NEUTRONS_N",  "CM_NEUTRONS_NM", "CM_NEUTRONS_MIC", "CM_NEUTRONS_RB",
    "CM_XRAYS",         "CM_XRAYS_MIC",   "CM_XRAYS_RB",    "CM_PROFILEMATCH", "CM_GENERAL",
    "CM_PSEUDO_VOIGT",  "PV_NEUTRONS_N",  "PV_NEUTRONS_NM", "PV_NEUTRONS_MIC", "PV_NEUTRONS_RB",
    "PV_XRAYS",         "PV_XRAYS_MIC",   "PV_XRAYS_RB",    "PV_PROFILEMATCH"};

// The structure-factor mode of phase j in pattern i.
int32_t phase_mode(int32_t j, int32_t i) {
  const Phase_Controls& f = ph(j);
  const Phase_Pattern_Controls& c = php(j, i);
  // True when no strain, size or Str model is active and the profile is one of three accepted
  // kinds; Npr 7 qualifies only with Uni 0. It selects modes 1 and 5 over 3 and 6.
  const bool plain = f.Str == 0 && f.Strain_Model == 0 && f.Size_Model == 0 &&
                     (c.Npr == 5 || (c.Npr == 7 && pat(i).Uni == 0) || c.Npr == 12);
  const int32_t jbt = f.Jbt, jtyp = c.Jtyp;
  // Jbt 4 ignores the plain test: Jtyp 0 or 2 gives mode 7, and 1 or 3 of either sign gives mode
  // 4. Other values fall back to the general mode 0.
  if (jbt == 4) {
    if (jtyp == 0 || jtyp == 2) return 7;
    if (std::abs(jtyp) == 1 || std::abs(jtyp) == 3) return 4;
    return 0;
  }
  // Jtyp must be positive here: -1 or -3 gives mode 0, unlike in the Jbt 4 branch.
  if (jbt == 0 || std::abs(jbt) == 2 || std::abs(jbt) == 3) {
    if (jtyp == 0 || jtyp == 2) return plain ? 5 : 6;
    if (jtyp == 1 || jtyp == 3) return plain ? 1 : 3;
    return 0;
  }
  if (std::abs(jbt) == 1) return 2;
  return 0;
}

}  // namespace

const fio::Registered_Record<FinalSetupServices> final_setup_services_record{"kv::final_setup_services",
                                                                               fio::State_Scope::Program};

// Hands out a mutable reference, so a simulation callback stored through it is the one
// scale_flipping_phases() tests and calls.
FinalSetupServices& final_setup_services() { return final_setup_services_record(); }

// Counts the distinct refined numbers in each phase. A number used twice in phase 1 and once in
// phase 2 adds one to each of the two counts, so the sum over phases can exceed Refined_Count.
void count_phase_parameters() {
  const int32_t n = codes().Refined_Count;
  // One extra entry lets parameter numbers from 1 index directly. Each entry holds the last phase
  // that counted the number, so the table needs no clearing between phases; 0 can never equal a
  // phase number.
  std::vector<int32_t> seen(std::size_t(std::max(n, 0)) + 1, 0);
  Setup_State& st = setup();
  for (int32_t k = 1; k <= NPHT; ++k) st.NPAR_PHASE(k) = 0;
  const Param_State& ps = params();
  for (int32_t k = 1; k <= nph(); ++k) {
    int32_t count = 0;
    auto take = [&](int32_t e) {
      // Code 0 means not refined, and numbers above n would run past the table.
      if (e < 1 || e > n || seen[std::size_t(e)] == k) return;
      seen[std::size_t(e)] = k;
      ++count;
    };
    atom_codes(k, take);
    vector_and_domain_codes(k, take);
    for (int32_t p = 1; p <= npatt(); ++p)
      for (int32_t s = 1; s <= MPAR; ++s) take(ps.Phase_Numbers(k, s, p));
    st.NPAR_PHASE(k) = count;
  }
}

// Marks each number from 1 to Refined_Count that some code uses and returns how many are left
// unmarked. Along the way it refills Refined_Atom_Count.
int32_t find_normal_matrix_holes() {
  const int32_t n = codes().Refined_Count;
  std::vector<uint8_t> found(std::size_t(std::max(n, 0)) + 1, 0);
  // Returns true only at the first sight of a valid number, which is what lets the atom pass count
  // new numbers.
  auto first = [&](int32_t e) {
    if (e < 1 || e > n || found[std::size_t(e)]) return false;
    found[std::size_t(e)] = 1;
    return true;
  };
  Setup_State& st = setup();
  for (int32_t k = 1; k <= NPHT; ++k) st.Refined_Atom_Count(k) = 0;
  const Param_State& ps = params();
  // Global and phase codes go before the atoms on purpose: a number already taken here is not
  // counted again as an atom parameter.
  for (int32_t p = 1; p <= npatt(); ++p) {
    for (int32_t s = 1; s <= NGL; ++s) first(ps.Global_Numbers(s, p));
    for (int32_t k = 1; k <= nph(); ++k)
      for (int32_t s = 1; s <= MPAR; ++s) first(ps.Phase_Numbers(k, s, p));
  }
  for (int32_t k = 1; k <= nph(); ++k)
    atom_codes(k, [&](int32_t e) {
      // Counts numbers first met in the atoms of phase k. A number shared with an earlier phase is
      // credited to that earlier phase only.
      if (first(e)) ++st.Refined_Atom_Count(k);
    });
  for (int32_t k = 1; k <= nph(); ++k) vector_and_domain_codes(k, first);
  int32_t holes = 0;
  // With Refined_Count = 5 and codes 1, 2, 4 and 5 in use, element 3 is reported and the function
  // returns 1.
  for (int32_t e = 1; e <= n; ++e) {
    if (found[std::size_t(e)]) continue;
    ++holes;
    Write_Message_Value(" => Hole in the matrix!, missing element:", e, 0.0f, 1);
    out7("(a,i3,a)", " => Hole in the matrix!, element ", e, "in the Normal matrix is missing");
  }
  // What the user changes: the codewords of the control file, or the count of its line.
  if (holes > 0) {
    Write_Message_Line(" => No codeword of the control file " + std::string(front().Job_Code()) +
                       ".pcr refines these numbers: the codes must number the " + std::to_string(n) +
                       " refined parameters from 1 without a gap");
    if (codes().Refined_Count_Line > 0)
      Write_Message_Line(" => The number of refined parameters is given on " + pcr_place(codes().Refined_Count_Line));
  }
  return holes;
}

void repair_zero_counts() {
  Refinement_Arrays& a = arrays();
  for (int32_t p = 1; p <= npatt(); ++p) {
    if (pat(p).Integrated_Flag) continue;
    // Without an allocated variance array the bound is 0 and the pattern is left untouched.
    const int32_t points = std::min(data().NPTS(p), a.VAR.allocated() ? a.VAR.ubound(1) : 0);
    for (int32_t i = 1; i <= points; ++i) {
      if (!(a.VAR(i, p) <= Zero_Variance)) continue;
      out7("(a,i7,a,f14.4,a)", " => Zero counts at step no.", i, " at 2theta/TOF/E(KeV): ", a.TXV(i, p),
           "  Intensity fixed to 1.0 and variance to 1E6");
      a.Y(i, p) = 1.0f;
      // The point stays in the pattern, but under weights of 1/variance it counts for only 1e-6,
      // where a variance of zero would have no finite weight.
      a.VAR(i, p) = 1.0e6f;
    }
  }
}

void check_patterns_and_flipping_ratios() {
  bool flipping = false;
  const int32_t cry = runc().Cry;
  for (int32_t p = 1; p <= npatt(); ++p) {
    int32_t r1 = 0, r2 = 0;
    for (int32_t k = 1; k <= nph(); ++k) {
      r1 += NREF(k, p);
      r2 += integrated().NREF_PHASE(k, p);
      // Jbt 2 or -2 forces Irf to 2, so such a phase can never ask for the flipping-ratio scaling.
      if (std::abs(ph(k).Jbt) == 2) php(k, p).Irf = 2;
      else if (php(k, p).Irf == Irf_Flipping && cry != Cry_Single_Crystal) flipping = true;
    }
    // Points and both reflection counts share one budget. With MaxPOINT 1000 and 300 reflections,
    // 699 points pass and 700 stop the run. The 64-bit arithmetic keeps the subtraction from
    // overflowing.
    if (int64_t(data().NPTS(p)) >= int64_t(dims().MaxPOINT) - r1 - r2)
      stop(" Too many reflections or too many points! ");
    // The scaling is limited to a run with a single pattern that is not of integrated intensities
    // and has no magnetic domains.
    if (flipping && !runc().Magnetic_Domains_Present && npatt() == 1 && pat(p).Uni != Uni_Integrated)
      scale_flipping_phases(p);
  }
}

// The order matters: holes stop the run before any intensity is repaired or any parameter value is
// scaled. The hole check covers Cry -1, 0 and 1, the repair of zero counts Cry 0 alone.
void final_checks() {
  count_phase_parameters();
  if (std::abs(runc().Cry) < 2 && find_normal_matrix_holes() > 0) stop(" Hole(s) in the Normal Matrix ");
  if (runc().Cry == 0) repair_zero_counts();
  check_patterns_and_flipping_ratios();
}

std::string calc_mode_name(int32_t m) {
  // A number outside the table gives a blank field of the same width, so the listing keeps its
  // columns.
  return padded(m >= 0 && m < Mode_Count ? Mode_Names[m] : "", 15);
}

void Write_Calc_Mode() {
  Setup_State& st = setup();
  out7("(a)", " ");
  // Cleared before the Opt test, so that a run without optimization leaves the general mode 0
  // everywhere.
  for (int32_t k = 1; k <= NPHT; ++k) st.Cal_Mode_Phase(k) = 0;
  for (int32_t p = 1; p <= NPATT; ++p) st.Cal_Mode_Patt(p) = 0;
  if (!runc().Opt) {
    out7("(a)", " => No optimization for routine tasks");
    return;
  }
  const int32_t n = std::min(npatt(), NPATT);
  for (int32_t i = 1; i <= n; ++i) {
    // Phases with Contrib 0 have no say in this test.
    bool all_seven = true;
    for (int32_t j = 1; j <= nph(); ++j)
      if (php(j, i).Contrib != 0 && php(j, i).Npr != 7) all_seven = false;
    // The mode is stored per phase only, so a later pattern to which the phase contributes
    // replaces the value set by an earlier one.
    for (int32_t j = 1; j <= nph(); ++j)
      if (php(j, i).Contrib != 0) st.Cal_Mode_Phase(j) = phase_mode(j, i);
    bool ones = true, fives = true;
    for (int32_t j = 1; j <= NPHT; ++j) {
      ones = ones && st.Cal_Mode_Phase(j) == 1;
      fives = fives && st.Cal_Mode_Phase(j) == 5;
    }
    // The tens digit comes from the profile, the units from the phase modes: 10 + 5 = 15 is listed
    // as PV_XRAYS, 10 alone as CM_PSEUDO_VOIGT.
    st.Cal_Mode_Patt(i) = (all_seven ? 10 : 0) + (ones ? 1 : fives ? 5 : 0);
  }
  out7("(a)", " => Optimizations for routine tasks applied:");
  for (int32_t i = 1; i <= n; ++i)
    out7("(a,i3,2x,a)", " => Calculation mode for patter#: ", i, calc_mode_name(st.Cal_Mode_Patt(i)));
  out7("(a)", " ");
}

}  // namespace kv
