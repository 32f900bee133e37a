// The analysis of a refinement: effective numbers of resolved reflections, parameter
// classes, expected R factors from simulated counting noise, SCOR factors and the verdict.
//
// Every quotient that can meet an empty sum (no counted reflection, no point, a zero
// Chi2, E(p) equal to the intensity count, a phase without reflections) gives 0, so the
// summary never prints NaN or a field of asterisks for want of data.
#include "refinement/listings/kv_analysis.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <sstream>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_random_deviates.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_step_point.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Any other unit value takes the last branch of the unit tests below, which reads positions as
// degrees 2theta and uses the wavelength.
constexpr int32_t Uni_Tof = 1, Uni_Energy = 2;
constexpr int32_t Unit_Rpa = 2;
// A phase with this Irf is left out of the intensity total, the weighted R averages and the
// per-phase tables; its fraction X is not set here.
constexpr int32_t Irf_Integrated = 4;
constexpr float Pi = 3.14159265f;
// The multiples p of the FWHM at which overlap is judged. E, Scott and Scor_Expected use the same
// index 0..2, while Enref, Dof, Chi2_Int and Scor_Modified use it plus one, so the order here must
// match the printed labels p=1, 1/2, 1/4.
constexpr std::array<float, 3> Levels{1.0f, 0.5f, 0.25f};

// Only a divisor of exactly zero is caught; a tiny one still gives a very large quotient.
float quotient(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// Point index of x: from the step with a constant step, else by search in TXV.
int32_t point_of(int32_t p, float x, int32_t npts) {
  const Pattern_Controls& c = pat(p);
  // A step of zero cannot turn a position into an index, so such a pattern falls through to the
  // search even when it is flagged as constant-step.
  if (data().CONST_STEP(p) == 1 && c.Step != 0.0f) return step_point(x, c.Thmin, c.Step, npts);
  return murv::locate_r(std::span<const float>(arrays().TXV.column(p)), npts, x);
}

// Points inside an excluded region: the regions' first and last point indices.
bool point_excluded(int32_t p, int32_t i, int32_t npts) {
  const Pattern_Controls& c = pat(p);
  // Nex is capped at IEXCL so that the loop stays inside the region table. Both limits are turned
  // into indices by the same point_of as reflections use, and the end points count as excluded.
  for (int32_t e = 1; e <= std::min(c.Nex, IEXCL); ++e) {
    const int32_t first = point_of(p, c.Excl_Low(e), npts), last = point_of(p, c.Excl_High(e), npts);
    if (first <= i && i <= last) return true;
  }
  return false;
}

// A reflection position inside an excluded region widened by w on both sides.
bool position_excluded(int32_t p, float x, float w) {
  // With a region from 20 to 22 and w = 0.5, positions from 19.5 to 22.5 are excluded, both ends
  // included.
  const Pattern_Controls& c = pat(p);
  for (int32_t e = 1; e <= std::min(c.Nex, IEXCL); ++e)
    if (c.Excl_Low(e) - w <= x && x <= c.Excl_High(e) + w) return true;
  return false;
}

// The clamp keeps the result usable as an index into the per-phase vectors whatever the packed
// code holds.
int32_t phase_of(int32_t r, int32_t p) { return std::clamp(irefs_phase(arrays().IREFS(r, p)), 1, NPHT); }
int32_t kind_of(int32_t r, int32_t p) { return irefs_wave(arrays().IREFS(r, p)); }

// The calculation and the printed tables share this filter, so a phase gets a row only if its
// indicators were worked out.
bool indicator_phase(int32_t k, int32_t p) { return php(k, p).Contrib != 0 && php(k, p).Irf != Irf_Integrated; }

// The parameter classes: the first slot (in the search order) holding a parameter gives its
// class; then every slot holding it counts an appearance, and one of another kind than its
// class a different-kind appearance.
void classify_parameters(AnalysisFigures& f, int32_t p, int32_t nph, int32_t np) {
  const Param_State& ps = params();
  // Entry 0 is a spare, so a parameter number indexes these vectors directly; write_correlations
  // recovers np as the size less one.
  f.Class.assign(std::size_t(np + 1), Class_None);
  f.Appearances.assign(std::size_t(np + 1), 0);
  f.Other_Kind.assign(std::size_t(np + 1), 0);
  const int32_t nph_used = std::clamp(nph, 0, NPHT);
  // Visits every slot in the search order with its kind and its phase (0 for global slots).
  auto visit = [&](auto&& slot) {
    // Global slots come first, so a parameter shared between a global slot and an atom slot is
    // classed as global. Changing the visiting order would change the classes and all the counts
    // built on them.
    for (int32_t j = 1; j <= NGL; ++j) slot(ps.Global_Numbers(j, p), Class_Global, 0);
    int32_t atom0 = 0;
    for (int32_t k = 1; k <= nph_used; ++k) {
      // Slots 12 and 13 are the phase slots that count as intensity-affecting, and only this call
      // passes j on, which lets the first pass recognise them as preferred orientation.
      for (int32_t j = 1; j <= MPAR; ++j)
        slot(ps.Phase_Numbers(k, j, p), (j == 12 || j == 13) ? Class_Intensity : Class_Profile, k, j);
      for (int32_t v = 1; v <= std::min(ph(k).Nvk, N_EQ); ++v)
        for (int32_t c = 1; c <= 3; ++c) slot(ps.Kvec_Numbers(k, v, c), Class_Vector, k);
      // The atoms of all phases lie one after another in the pool, so atom0 is the sum of the
      // earlier phases' counts. The clamp stops a phase's range at the end of the pool.
      const int32_t nat = std::clamp(ph(k).Nat, 0, NATS - atom0);
      for (int32_t a = atom0 + 1; a <= atom0 + nat; ++a)
        for (int32_t s = 1; s <= NAT_P; ++s) slot(ps.Atom_Numbers(a, s), Class_Intensity, k);
      atom0 += nat;
    }
  };
  // First pass: only the first slot holding a number sets its class and raises a count, so a
  // parameter used in several slots is counted once, for the phase of that first slot.
  visit([&](int32_t n, int32_t kind, int32_t k, int32_t j = 0) {
    if (n < 1 || n > np || f.Class[std::size_t(n)] != Class_None) return;
    f.Class[std::size_t(n)] = kind;
    switch (kind) {
      case Class_Global: ++f.N_Global; break;
      case Class_Profile:
      // Vector parameters are counted with the profile ones but keep their own class, so a number
      // shared by a profile slot and a vector slot is still reported as a correlation of distinct
      // kind.
      case Class_Vector: ++f.N_Profile, ++f.Nprofp(k); break;
      default:
        ++f.N_Intensity, ++f.Nintdp(k);
        if (j == 12 || j == 13) f.Preferred_Orientation = true;
    }
  });
  // Second pass, against the classes settled above. A number held by one global and two atom slots
  // ends with class global, 3 appearances and 2 of another kind.
  visit([&](int32_t n, int32_t kind, int32_t, int32_t = 0) {
    if (n < 1 || n > np) return;
    ++f.Appearances[std::size_t(n)];
    if (f.Class[std::size_t(n)] != kind) ++f.Other_Kind[std::size_t(n)];
  });
}

// The simulated counting noise of the kept points and the four region sums.
void simulate_noise(AnalysisFigures& f, int32_t p, bool all_points) {
  const Refinement_Arrays& a = arrays();
  const int32_t npts = data().NPTS(p), R = dims().MaxREFLX, q = npts / 4;
  const std::array<int32_t, 8> zero_seed{};
  Set_Random_Seed(zero_seed);
  float e = 0.0f;
  for (int32_t i = 1; i <= npts; ++i) {
    const int32_t k = a.KR(i, p);
    // A point whose KR equals R is dropped in every case; one whose KR is 0 is kept only when
    // all_points is set.
    if (!((all_points || k != 0) && k != R)) continue;
    if (point_excluded(p, i, npts)) continue;
    const float y = a.Y(i, p), var = a.VAR(i, p);
    // A zero or negative variance would give an infinite mean; such a point counts as r = 1.
    float r = var > 0.0f ? y / var : 1.0f;
    // Ratios below 1.0e-4, zero included, are replaced by 1, since the simulated count is divided
    // by r in the next step.
    if (r < 1.0e-4f) r = 1.0f;
    const int32_t n = murv::random_Poisson(y * r);
    e += std::fabs(y - float(n) / r);
    // The integer quarter leaves its remainder to the last region: 10 points give q = 2 and
    // regions of 2, 2, 2 and 4 points.
    const int32_t region = i <= q ? 0 : i <= 2 * q ? 1 : i <= 3 * q ? 2 : 3;
    // The differences are signed, so a region sum near zero can also come from misfits that
    // cancel. Skipped points add nothing here.
    f.Region_Sums[std::size_t(region)] += y - a.YC(i, p);
  }
  // Both factors divide the same simulated residual, once by the observed sum and once by the net
  // sum, which must already stand in the cycle's reliability figures.
  const ReliabilitySet& all = cycle().Reliability(p).All;
  f.Simulated_Residual = e;
  f.Expected_Rp = 100.0f * quotient(e, all.Sum_Yobs);
  f.Expected_cRp = 100.0f * quotient(e, all.Sum_Ynet);
}

// The effective numbers of reflections: each counted reflection adds its phase's fraction
// divided by the fractions of the reflections within p FWHM of it.
void count_reflections(AnalysisFigures& f, int32_t p, int32_t nph) {
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& c = pat(p);
  const int32_t npts = data().NPTS(p), R = dims().MaxREFLX;
  int32_t nrefl = 0;
  for (int32_t k = 1; k <= std::clamp(nph, 0, NPHT); ++k)
    if (!codes().Phase_Fixed(k)) nrefl += NREF(k, p);
  // The cap holds the loop to the size of the reflection arrays. It also leaves nrefl at 0 when R
  // is 0, so the divisions by R inside the loop are not reached.
  nrefl = std::min(nrefl, R);
  const float range_factor = 1.0f;
  float fwhm_sum = 0.0f;
  int32_t first_counted = 0, last_counted = 0;
  for (int32_t r = 1; r <= nrefl; ++r) {
    if (kind_of(r, p) != 1) continue;
    const float P = prf_reflection_position(p, r), H = a.REFS(r, 1, p);
    // The region is widened by Wdt widths of this very reflection, so a peak centred outside a
    // region is still left out when that range reaches into it.
    if (position_excluded(p, P, c.Wdt * range_factor * H)) continue;
    const int32_t k = phase_of(r, p);
    fwhm_sum += H;
    // First and last follow the order of the reflection list, not a comparison of positions.
    if (first_counted == 0) first_counted = r;
    last_counted = r;
    // The index is held to at least 1 even for an empty pattern, where the next line then takes 0
    // instead of reading KR.
    const int32_t i = std::clamp(point_of(p, P, npts), 1, std::max(npts, 1));
    const int32_t kr = npts > 0 ? a.KR(i, p) : 0;
    // KR packs the first and last reflection reaching a point as first + R * last. With R = 1000,
    // a value of 12007 gives s1 = 7 and s2 = 12. A value of 0 gives s1 = 1 and s2 = 0, so the
    // neighbour loop does not run.
    const int32_t s1 = std::max(kr % R, 1), s2 = std::min((kr / R) % R, nrefl);
    // Relies on the large starting width set by the caller. The test is strict, so among equal
    // widths the first reflection in the list stays the sharpest.
    if (k <= nph && H < f.Min_Fwhm(k)) {
      f.Min_Fwhm(k) = H;
      f.Sharp_Position(k) = a.REFS(r, 2, p);
    }
    // T gathers the fractions of neighbours from every phase for the pattern-wide number E; U
    // gathers only those of the same phase for Enref.
    std::array<float, 3> T{}, U{};
    for (int32_t s = s1; s <= s2; ++s) {
      if (kind_of(s, p) != 1) continue;
      const int32_t ks = phase_of(s, p);
      const float Ps = prf_reflection_position(p, s);
      for (std::size_t l = 0; l < 3; ++l) {
        const float w = H * Levels[l];
        // The window is as wide as the current reflection's own FWHM, so of two neighbours with
        // different widths one may count the other without being counted in return.
        if (!In_Closed_Range(Ps, P - w, P + w)) continue;
        T[l] += f.X(ks);
        if (ks == k) U[l] += f.X(k);
      }
    }
    for (std::size_t l = 0; l < 3; ++l) {
      // In a single-phase pattern X is 1, so an isolated reflection adds 1 and two that overlap
      // add 1/2 each. The floor of 1 limits a reflection's share to its phase fraction, even when
      // its neighbours' fractions sum to less than 1.
      f.E[l] += f.X(k) / std::max(T[l], 1.0f);
      f.Enref(k, int32_t(l) + 1) += f.X(k) / std::max(U[l], 1.0f);
    }
    ++f.Nref(k);
    ++f.N_Counted;
  }
  f.Mean_Fwhm = f.N_Counted > 0 ? fwhm_sum / float(f.N_Counted) : 0.0f;
  // Without a constant step the mean spacing comes from the first and last points; with fewer than
  // two points Mean_Step keeps its initial value.
  if (data().CONST_STEP(p) == 1) f.Mean_Step = c.Step;
  else if (npts > 1) f.Mean_Step = (a.TXV(npts, p) - a.TXV(1, p)) / float(npts - 1);
  f.Fwhm_Step = quotient(f.Mean_Fwhm, f.Mean_Step);
  if (first_counted > 0) {
    f.First_Position = a.REFS(first_counted, 2, p);
    f.Last_Position = a.REFS(last_counted, 2, p);
  }
}

// s (1/angstrom) of a printed position.
float s_of(int32_t p, float x) {
  const Pattern_Controls& c = pat(p);
  // Time of flight is proportional to d, so s falls as x grows; energy is proportional to s. In
  // the angular case s = 2 sin(theta) / lambda, so 60 degrees at 1.54 angstroms gives about 0.649.
  if (c.Uni == Uni_Tof) return quotient(c.Dtt1_Total, x);
  if (c.Uni == Uni_Energy) return quotient(x, c.Dtt1_Total);
  return quotient(2.0f * murv::sind_sp(x / 2.0f), c.Lambda_Pair(1));
}

// Works from the sharpest reflection that count_reflections found for the phase, so it must run
// after it. It turns that position and width into Q, the width in Q and a percentage resolution,
// then estimates the spacing of reflections there.
void phase_indicators(AnalysisFigures& f, int32_t p, int32_t k) {
  const Pattern_Controls& c = pat(p);
  const float X = f.Sharp_Position(k), H = f.Min_Fwhm(k);
  if (X == 0.0f) return;  // no counted reflection of the phase
  if (c.Uni == Uni_Tof || c.Uni == Uni_Energy) {
    f.Q(k) = c.Uni == Uni_Tof ? 4.0f * Pi * c.Dtt1_Total / X : 4.0f * Pi * X / c.Dtt1_Total;
    // Position and Q are proportional or inversely proportional here, so the relative width H / X
    // carries over to Q unchanged.
    f.DQ(k) = H * f.Q(k) / X;
    f.Dd_d(k) = 100.0f * H / X;
  } else {
    const float theta = X / 2.0f, lambda = c.Lambda_Pair(1);
    f.Q(k) = quotient(4.0f * Pi * murv::sind_sp(theta), lambda);
    // The factor is 4 pi times pi / 360: it differentiates Q = 4 pi sin(theta) / lambda for a
    // width given in degrees of 2theta, half of which is the width in theta.
    f.DQ(k) = quotient(H * 0.1096622f * murv::cosd_sp(theta), lambda);
    f.Dd_d(k) = 100.0f * quotient(f.DQ(k), f.Q(k));
  }
  // A zero Dtt1_Total in the energy case makes Q infinite. Clearing Q also makes the quotient for
  // Delta give 0.
  if (!std::isfinite(f.Q(k))) f.Q(k) = f.DQ(k) = 0.0f;
  // A shell of thickness dQ holds V * Q^2 * dQ / (2 pi^2) reciprocal lattice points; dividing by
  // Nsym equivalents and solving for one reflection gives this spacing.
  f.Delta(k) = quotient(2.0f * Pi * Pi * float(ph(k).Nsym), php(k, p).Cell_Volume(1) * f.Q(k) * f.Q(k));
}

// Degrees of freedom, the integrated Chi2, Scott's and the modified Scott's SCOR.
void scor_factors(AnalysisFigures& f, int32_t p, int32_t nph, const Vec<float, NPHT>& chi2_int) {
  const Cycle_State& cs = cycle();
  const PatternReliability& rel = cs.Reliability(p);
  const float chi2 = rel.Bragg.Chi2;
  // Uses the class counts, so classify_parameters must have run. The sum is cut to a whole number
  // when stored, and the cut value is what enters Scott's formula.
  const float k = float(f.N_Global - cs.Nc(p) + f.N_Profile) + rel.Bragg.Residual;
  f.Scott_K = int32_t(k);
  for (std::size_t l = 0; l < 3; ++l) {
    // For K = 50, E = 30 and 10 intensity parameters the result is |50 / 20 + 1| = 3.5. The
    // absolute value keeps the square root below real when E is smaller than the parameter count.
    const float den = f.E[l] - float(f.N_Intensity);
    f.Scott[l] = den != 0.0f ? std::fabs(float(f.Scott_K) / den + 1.0f) : 0.0f;
    f.Scor_Expected[l] = std::sqrt(quotient(f.Scott[l], chi2));
  }
  f.Scor_Berar = rel.Scor;
  f.Scor_Pawley = std::sqrt(f.Fwhm_Step);
  for (int32_t ph_k = 1; ph_k <= nph; ++ph_k) {
    if (!indicator_phase(ph_k, p)) continue;
    // A phase without intensity parameters is divided by 1 instead of 0, which leaves its
    // effective number unchanged as its degrees of freedom.
    const float m = float(std::max(f.Nintdp(ph_k), 1));
    for (int32_t l = 1; l <= 3; ++l) {
      const float ratio = f.Enref(ph_k, l) / m;
      // With 12.5 effective reflections and 5 parameters this gives 7.5; with 3 and 5 it would be
      // -2 and is raised to 1, so the division that follows needs no zero test.
      f.Dof(ph_k, l) = std::max(ratio * m - float(f.Nintdp(ph_k)), 1.0f);
      f.Chi2_Int(ph_k, l) = chi2_int(ph_k) / f.Dof(ph_k, l);
      f.Scor_Modified(ph_k, l) = std::sqrt(quotient(f.Chi2_Int(ph_k, l), chi2));
    }
  }
}

// The global indicators: the range, the average FWHM, the expected and observed factors, the
// effective numbers of reflections and parameters; gives the three ratios of the two.
std::array<float, 3> write_global_indicators(std::ostream& out, std::ostream* rpa, const AnalysisFigures& f, int32_t p) {
  const Cycle_State& cs = cycle();
  const PatternReliability& rel = cs.Reliability(p);
  const float chi2 = rel.Bragg.Chi2;
  const char* dashes = "       ----------------------------------------------------";
  fio::write(out, "(/,/,a)", dashes);
  fio::write(out, "(a,i2,a)", "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", p, "   -");
  fio::write(out, "(a,/,/)", dashes);
  fio::write(out, "(a,/)", " => GLOBAL INDICATORS:");
  fio::write(out, "(a)", "    The first and last reflections appears at:");
  fio::write(out, "(a,2f14.3)", "    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", f.First_Position,
             f.Last_Position);
  const float s1 = s_of(p, f.First_Position), s2 = s_of(p, f.Last_Position);
  // The listing goes from position to s and then to d; with no counted reflection the zeros pass
  // through quotient and are printed as 0.
  const float d1 = quotient(1.0f, s1), d2 = quotient(1.0f, s2);
  fio::write(out, "(a,2f10.4)", "    s (angstroms-1) => ", s1, s2);
  fio::write(out, "(a,2f10.4)", "    D (angstroms  ) => ", d1, d2);
  fio::write(out, "(a,2f10.4)", "    sin(theta/lamb) => ", quotient(0.5f, d1), quotient(0.5f, d2));
  fio::write(out, "(a,2f10.4,/)", "    Q (angstroms-1) => ", quotient(2.0f * Pi, d1), quotient(2.0f * Pi, d2));
  fio::write(out, "(2(a,f8.4))", "    The average FWHM is: ", f.Mean_Fwhm, "  Fwhm(av)/step = ", f.Fwhm_Step);
  const auto& rs = f.Region_Sums;
  fio::write(out, "(/,a,4f11.2,a,/,a,f11.2,/)", " => Sum(Yiobs-Yical): ", rs[0], rs[1], rs[2], rs[3], " <- Four regions",
             "            Total ->  ", rs[0] + rs[1] + rs[2] + rs[3]);
  fio::write(out, "(a,f8.2,a,f8.2)", "  Expected Rp (background uncorrected): ", f.Expected_Rp, " Observed-> ",
             rel.All.Rp);
  fio::write(out, "(a,f8.2,a,f8.2)", "  Expected cRp(background   corrected): ", f.Expected_cRp, " Observed-> ",
             rel.All.Rp_B);
  const float rp_ratio = quotient(rel.All.Rp, f.Expected_Rp);
  fio::write(out, "(a,f8.2)", "  -> Ratio Rp/Exp=cRp/cExp: ", rp_ratio);
  fio::write(out, "(a,f8.2)", "  Weighted Average Bragg R-factor: ", f.Average_Bragg_R);
  fio::write(out, "(a,f8.2)", "  Weighted Average      RF-factor: ", f.Average_RF);
  fio::write(out, "(a,f8.2,/)", "  Reduced Chi-square : ", chi2);
  fio::write(out, "(a,i6)", " => Total number of \"independent\" reflections: ", f.N_Counted);
  fio::write(out, "(a,/,3(a,f6.1,/))", "    Effective number (account for resolution) of reflections: ",
             "                      at level p=1.00  :", f.E[0], "                      at level p=0.50  :", f.E[1],
             "                      at level p=0.25  :", f.E[2]);
  fio::write(out, "(a,/,a,/,a,/,/,a,/,/,a,/)", "    A reflection contributes as x/(x+nearest), where \"x\"  ",
             "    is the fraction of the total area of the current phase and ",
             "   \"nearest\" is the number of adjacent reflections verifying the formula:",
             "    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ",
             "   \"nearest\" is weighted by the corresponding \"x(s)\" ");
  fio::write(out, "(3(a,i6,/),a)", " =>             Number of global  refined parameters: ", f.N_Global,
             "                Number of profile refined parameters: ", f.N_Profile,
             "    Number of intensity-affecting refined parameters: ", f.N_Intensity,
             "      (Preferred orientation belongs to this class)   ");
  // With no refined intensity parameter the ratios equal the effective numbers themselves.
  const float nint = float(std::max(f.N_Intensity, 1));
  // The order follows Levels, p = 1, 1/2, 1/4, although the listing prints p = 0.25 first.
  // write_verdict reads element 1 as the eclectic view.
  const std::array<float, 3> ratio{f.E[0] / nint, f.E[1] / nint, f.E[2] / nint};
  fio::write(out, "(/,a,3(/,a,f6.1))", " => (Effective Number of reflections)/(Number of intensity parameters)= refni",
             "      Ratio ( Optimistic view,p=0.25): ", ratio[2], "      Ratio (Pessimistic view,p=1.00): ", ratio[0],
             "      Ratio (   Eclectic view,p=0.50): ", ratio[1]);
  if (rpa) {
    fio::write(*rpa, "(a,2f8.3)", "EXRP ", f.Expected_Rp, rp_ratio);
    fio::write(*rpa, "(a,i5,3f8.2)", "REFL ", f.N_Counted, f.E[0], f.E[1], f.E[2]);
    fio::write(*rpa, "(a,3i5)", "REFP ", f.N_Global, f.N_Profile, f.N_Intensity);
    fio::write(*rpa, "(a,3f8.2)", "SOLV ", ratio[0], ratio[1], ratio[2]);
  }

  return ratio;
}

void write_phase_indicators(std::ostream& out, const AnalysisFigures& f, int32_t p, int32_t nph) {
  fio::write(out, "(/,a,/)", " => PHASE DEPENDENT INDICATORS:");
  fio::write(out, "(a)", " => Positions and FWHM of the sharpest reflection");
  fio::write(out, "(/,a,/)", "     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
  for (int32_t k = 1; k <= nph; ++k)
    if (indicator_phase(k, p))
      fio::write(out, "(i8,2x,f9.2,f9.4,f9.4,2f9.5,f7.3)", k, f.Sharp_Position(k), f.Min_Fwhm(k), f.Q(k), f.DQ(k),
                 f.Delta(k), f.Dd_d(k));
  fio::write(out, "(/,a,/,a,/)", "   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms",
             " Delta is the expected step between consecutive reflections at Q");
  fio::write(out, "(a)", " Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  fio::write(out, "(a)", "                                         R:p=1  R:p=1/2  R:p=1/4");
  for (int32_t k = 1; k <= nph; ++k) {
    if (!indicator_phase(k, p)) continue;
    // Same divisor as in scor_factors; the ratios go on a second line beneath the effective
    // numbers they come from.
    const float m = float(std::max(f.Nintdp(k), 1));
    fio::write(out, "(1x,i5,f8.2,3i8,3f8.2)", k, 100.0f * f.X(k), f.Nintdp(k), f.Nprofp(k), f.Nref(k), f.Enref(k, 1),
               f.Enref(k, 2), f.Enref(k, 3));
    fio::write(out, "(38x,3f8.2)", f.Enref(k, 1) / m, f.Enref(k, 2) / m, f.Enref(k, 3) / m);
  }
  fio::write(out, "(7(a,/))", "  Where:", "  %Cont: percentage of the total integrated intensity (100x)",
             " Nintdp: Number of intensity-affecting refined parameters", " Nprofp: Number of profile refined parameters",
             "   Nref: Number \"independent\" contributing reflections",
             "  Enref: Effective Number of reflections for each p-value", "R:p=1/n: Ratio Enref(Effective)/Nintdp");

}

void write_standard_deviations(std::ostream& out, std::ostream* rpa, const AnalysisFigures& f, int32_t p,
                               int32_t nph) {
  fio::write(out, "(/,a,/)", " => ANALYSIS OF STANDARD DEVIATIONS");
  for (int32_t k = 1; k <= nph; ++k) {
    if (!indicator_phase(k, p)) continue;
    fio::write(out, "(a,i2,a,3f8.2)", "    Phase: ", k, " Degrees of freedom for p=1, 1/2, 1/4: ", f.Dof(k, 1),
               f.Dof(k, 2), f.Dof(k, 3));
    fio::write(out, "(a,a,3f8.2)", "             ", " Chi2 based on integrated intensities: ", f.Chi2_Int(k, 1),
               f.Chi2_Int(k, 2), f.Chi2_Int(k, 3));
    // Scott's values belong to the whole pattern, so the same three numbers are repeated under
    // each phase.
    fio::write(out, "(a,a,3f8.2)", "             ", " Calculated with Scott'S FORMULA     : ", f.Scott[0], f.Scott[1],
               f.Scott[2]);
  }
  fio::write(out, "(/,a,/,a,/,a,/,a)", " => Standard deviations concern the PRECISION of parameters and",
             "    represent ACCURACY only if there is no systematic errors",
             "    A better estimate of the accuracy of structural parameters",
             "    is obtained multiplying sigmas by the parameter SCOR");
  fio::write(out, "(a,f8.4,a)", " -> SCOR = ", f.Scor_Berar, " { Berar'S FORMULA}");
  fio::write(out, "(a,f8.4,a)", " -> SCOR = ", f.Scor_Pawley, " {Pawley'S FORMULA}");
  if (rpa) fio::write(*rpa, "(a,f10.4)", "SCOR ", f.Scor_Berar);
  fio::write(out, "(a)", " -> Application of modified Scott'S FORMULA");
  for (int32_t k = 1; k <= nph; ++k) {
    if (!indicator_phase(k, p)) continue;
    fio::write(out, "(a,3f8.4)", "    SCOR(p=1,1/2,1/4) = ", f.Scor_Modified(k, 1), f.Scor_Modified(k, 2),
               f.Scor_Modified(k, 3));
    if (rpa)
      fio::write(*rpa, "(a,i1,2x,3f8.2)", "SCOR", k, f.Scor_Modified(k, 1), f.Scor_Modified(k, 2),
                 f.Scor_Modified(k, 3));
  }
  fio::write(out, "(a,3f8.4)", "    SCOR(expected Si) = ", f.Scor_Expected[0], f.Scor_Expected[1],
             f.Scor_Expected[2]);
  fio::write(out, "(a,/,a)", "   Warning! Do not take into account Scott'S SCOR",
             "            These indicators are under test....");

}

// The parameters that appear in more than one correlation; gives the warnings' weight.
int32_t write_correlations(std::ostream& out, const AnalysisFigures& f) {
  fio::write(out, "(/,a,/)", " => ANALYSIS OF CORRELATED PARAMETERS ");
  const int32_t np = int32_t(f.Class.size()) - 1;
  int32_t correlated = 0;
  for (int32_t k = 1; k <= np; ++k) {
    const int32_t n = f.Appearances[std::size_t(k)];
    if (n <= 1) continue;
    fio::write(out, "(a,i4,a,i4,a)", "  -> The parameter: ", k, " appears", n, " times");
    ++correlated;
  }
  fio::write(out, "(a,i4,/)", "  -> The number of correlated parameters is :", correlated);
  int32_t w = 0;
  for (int32_t k = 1; k <= np; ++k) {
    if (f.Other_Kind[std::size_t(k)] == 0) continue;
    fio::write(out, "(a,i4,a)", " => WARNING!!!  Parameter: ", k, " -> correlation of distinct kind");
    // One parameter of mixed kind is enough to reach the limit of 4 in write_verdict, which then
    // prints its caution and withholds the favourable closing lines.
    w += 4;
  }

  return w;
}

// The verdict on chi2, the average R-Bragg and the eclectic ratio, with the warnings so far.
void write_verdict(std::ostream& out, AnalysisFigures& f, int32_t p, const std::array<float, 3>& ratio, int32_t w) {
  const Pattern_Controls& c = pat(p);
  const float chi2 = cycle().Reliability(p).Bragg.Chi2;
  if (chi2 < 0.9f) {
    fio::write(out, "(a,/,a,/,a,/,a)", " => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
               "  of the data are not correct and/or you are using an excessive", "  number of parameters");
    ++w;
  }
  if (f.Preferred_Orientation && std::abs(c.Job) == 1) {
    fio::write(out, "(a,/,a)", " => WARNING!:", "  Are you really dealing with a preferred orientation problem?");
    ++w;
  }
  const float rb = f.Average_Bragg_R;
  // At most one of the two codes is set, and both stay 0 when Chi2 is above 10. va grades
  // refinements with an average R-Bragg below 8, vb those at 8 or more.
  int32_t va = 0, vb = 0;
  if (chi2 > 10.0f && rb >= 8.0f) {
    fio::write(out, "(a,/,a,/,a)", " => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH",
               "  the model should be improved  ");
    ++w;
  } else if (chi2 > 10.0f) {
    // This case prints a warning but does not raise w, unlike the one above where the average
    // R-Bragg is high as well.
    fio::write(out, "(a,/,a,/,a)", " => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
               "  the residuals are dominated by systematic errors in profile.");
    if (rb > 5.0f) fio::write(out, "(a)", "  Try to improve the peak shape model!");
  } else if (rb < 5.0f) {
    // Chi2 is at most 10 here: below 3 gives 10, above 3 gives 5, and exactly 3 falls to 1.
    va = chi2 < 3.0f ? 10 : chi2 > 3.0f ? 5 : 1;
  } else if (rb < 8.0f) {
    va = 1;
  } else if (rb < 15.0f) {
    vb = chi2 < 3.0f ? 5 : 1;
  } else {
    vb = 1;
  }
  if (ratio[1] < 4.0f) {
    fio::write(out, "(a,/,a,/,a)", " => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
               "  your intensity-affecting parameters could be rather inaccurate !");
    ++w;
  }
  // A weight of 2 or 3 prints neither the caution nor a closing judgement, and the best judgement
  // needs a weight of exactly 0.
  if (w >= 4) {
    fio::write(out, "(a)", " => Please, check carefully what are you doing!");
  } else if (w < 2) {
    if (va == 1) fio::write(out, "(a)", " => Your refinement could still be improved!");
    if (va == 5) fio::write(out, "(a)", " => Your refinement seems to be rather good!");
    if (w == 0 && va == 10) fio::write(out, "(a)", " => Your refinement seems to be very good!");
    if (vb == 1)
      fio::write(out, "(a,/,a)", " => Your Chi-square is NOT HIGH but the model could be improved",
                 "    if the statistic is good enough!");
    if (vb == 5)
      fio::write(out, "(a,/,a)", " => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
                 "    a bad structural model and/or a rather poor statistic");
  }
  // Kept in the figures so that the caller can read the outcome without parsing the listing.
  f.Warnings = w;
  f.Verdict_A = va;
  f.Verdict_B = vb;
}

// The ratios from the global part and the weight from the correlations feed the verdict, so it has
// to be written last; it also stores its result in f.
void write_listing(std::ostream& out, std::ostream* rpa, AnalysisFigures& f, int32_t p, int32_t nph) {
  const std::array<float, 3> ratio = write_global_indicators(out, rpa, f, p);
  write_phase_indicators(out, f, p, nph);
  write_standard_deviations(out, rpa, f, p, nph);
  const int32_t w = write_correlations(out, f);
  write_verdict(out, f, p, ratio, w);
}

}  // namespace

// Computes all figures for pattern p, writes the listing and returns the figures. The caller's
// sum_iobs is changed: entries of phases 1..nph that are not of the integrated kind are replaced
// by their fractions of the total, so intensities of 300 and 100 come back as 0.75 and 0.25. rpa
// may be null, which drops only the short records.
AnalysisFigures Analysis_Of_Refinement(std::ostream& sum, std::ostream* rpa, int32_t p, int32_t nph, int32_t np,
                                        const Vec<float, NPHT>& chi2_int, const Vec<float, NPHT>& bragg_r,
                                        const Vec<float, NPHT>& rf, Vec<float, NPHT>& sum_iobs) {
  AnalysisFigures f;
  nph = std::clamp(nph, 0, NPHT);
  np = std::max(np, 0);
  float total = 0.0f;
  for (int32_t k = 1; k <= nph; ++k)
    if (php(k, p).Irf != Irf_Integrated) total += sum_iobs(k);
  for (int32_t k = 1; k <= nph; ++k) {
    // Set before the skip below, so that every phase in range has a starting width for the search
    // for its sharpest reflection.
    f.Min_Fwhm(k) = 1000.0f;
    if (php(k, p).Irf == Irf_Integrated) continue;
    f.X(k) = quotient(sum_iobs(k), total);
    sum_iobs(k) = f.X(k);
    f.Average_Bragg_R += f.X(k) * bragg_r(k);
    f.Average_RF += f.X(k) * rf(k);
  }
  simulate_noise(f, p, cycle().Bkg_Recompute(p));
  // The order of the next steps matters: counting needs the fractions X and the starting widths,
  // the phase indicators need the sharpest reflections, and the SCOR factors need the class
  // counts, the effective numbers and Fwhm_Step.
  classify_parameters(f, p, nph, np);
  count_reflections(f, p, nph);
  for (int32_t k = 1; k <= nph; ++k)
    if (indicator_phase(k, p)) phase_indicators(f, p, k);
  scor_factors(f, p, nph, chi2_int);
  write_listing(sum, rpa, f, p, nph);
  return f;
}

// Runs the analysis on the run's own output units. Without a summary unit the listing goes to a
// throwaway stream, so sum_iobs is still turned into fractions; the returned figures are dropped.
void Analysis_Of_Refinement(int32_t p, int32_t nph, int32_t np, const Vec<float, NPHT>& chi2_int,
                            const Vec<float, NPHT>& bragg_r, const Vec<float, NPHT>& rf, Vec<float, NPHT>& sum_iobs) {
  fio::Unit* sum = run_unit(Unit_Summary);
  fio::Unit* rpa = runc().Rpa > 0 ? run_unit(Unit_Rpa) : nullptr;
  std::ostringstream discard;
  Analysis_Of_Refinement(sum ? sum->out() : discard, rpa ? &rpa->out() : nullptr, p, nph, np, chi2_int, bragg_r, rf,
                         sum_iobs);
}

}  // namespace kv
