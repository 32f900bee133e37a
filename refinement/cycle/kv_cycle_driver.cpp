// The cycle driver of a refinement job: per cycle the backgrounds, the profile of every
// powder pattern point by point (which fills the normal equations), the integrated data, the
// global Chi2 and the divergence test, the restraints, the solution, the results of the cycle,
// the live plot, the status file and the scene files, and the convergence test; then the
// final pass or the end.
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
#include "refinement/state/kv_setup.h"
#include "refinement/state/kv_sfac.h"
#include "runtime/format.h"

namespace kv {

namespace {

// Replaces the 0 that r.marker holds during the cycles, so Scor_Factor and
// Write_Refinement_Results can tell the closing pass from an ordinary cycle.
constexpr int32_t Final_Pass = 123;
// Measured against the Chi2 of the first cycle, not the one before: a run that starts at 2.0 is
// given up only above 10000.
constexpr float Divergence_Factor = 5000.0f;
// Near the top of the float range, so the first cycle counts as a large improvement in
// continuation() and a run on the Chi2 test can't converge at cycle 1.
constexpr float Start_Chi2 = 1.0e38f;
constexpr int32_t Scene_Unit_Base = 130;

// A routine of another module; one this build has not bound stops the run with its name.
template <class Fn>
const Fn& need(const Fn& fn, std::string_view name) {
  // Returns the reference it was given, so a call can be written need(l.X, "X")(args). Where the
  // link is passed on or called elsewhere, need() is used for its check alone.
  if (!fn) Stop_Warning_Box(" => This build of the program has no stage " + std::string(name), 1);
  return fn;
}

bool taking_part(int32_t p) { return pat(p).Pattern_Refine_Flag != 0; }
bool holds_integrated(int32_t p) { return pat(p).Integrated_Flag || pat(p).Uni == 10; }
bool profile_pattern(int32_t p) { return taking_part(p) && !holds_integrated(p); }
// Nba is stored apart from its sign; joined, Nba 4 with a negative Bkg_Sign gives -4, the cosine
// series of background_value().
int32_t signed_nba(int32_t p) { return pat(p).Bkg_Sign < 0 ? -pat(p).Nba : pat(p).Nba; }

struct CycleRun {
  int32_t npar = 0;
  // Starts at zero and is handed to damp_shifts() after each solution, so it has to outlive the
  // single cycle.
  std::vector<float> prev;  // the previous shifts
  // chi2_first is fixed by cycle 1 and serves the divergence test; chi2_prev is moved on by
  // continuation() alone.
  float chi2_first = Start_Chi2, chi2_prev = Start_Chi2;
  int32_t marker = 0;
  bool negative_width = false;
  bool dof_warned = false;
  std::vector<std::string> titles;  // 0 the control file, then each taking-part pattern
};

void set_titles(CycleRun& r) {
  r.titles.push_back(" Control file *.pcr: " + std::string(front().Job_Code()) + ".pcr");
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    if (!taking_part(p)) continue;
    std::string ext(front().Data_File_Ext(p).trimmed());
    if (ext.empty()) ext = ".dat";
    r.titles.push_back(" Pattern: " + std::to_string(p) + " " + std::string(front().File_Code(p).trimmed()) + ext);
  }
}

// Set once before the first cycle. A background of two or more points that isn't refined gets
// neither flag: its BK values are left as stored and background_derivatives() adds no model or
// file terms for it.
void set_background_flags() {
  Cycle_State& cs = cycle();
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    if (!taking_part(p)) continue;
    const int32_t nba = signed_nba(p);
    cs.Bkg_Recompute(p) = nba == 0 || nba == -1 || nba == -3 || nba == -4 || nba == -5 || interpolated_refined(p);
    cs.Bkg_From_File(p) = nba == 1;
  }
}

void banner(const CycleRun& r) {
  Write_Message_Line("   ");
  Write_Message_Value(" ===================>>> CYCLE:", cycle().Icyc, 0.0f, 1);
  Write_Message_Line("   ");
  for (const std::string& t : r.titles) Write_Message_Line(t);
}

// The pattern routines add to VX and RJAC over points and patterns, so both have to be zero before
// the first pattern of a cycle. With npar 0 nothing is touched.
void zero_normal_equations(int32_t npar) {
  Refinement_Arrays& a = arrays();
  for (int32_t k = 1; k <= npar; ++k) {
    a.VX(k) = 0.0f;
    for (int32_t j = 1; j <= npar; ++j) a.RJAC(j, k) = 0.0f;
  }
}

// Cleared over all NPHT phases before any pattern is computed, so no phase starts a cycle still
// marked as prepared by the previous one, whose parameters have since been shifted.
void clear_prepared_marks() {
  for (int32_t ph = 1; ph <= NPHT; ++ph) Mag_Setup_Done(ph) = 0, sfac().Mode_Pos_Ready(ph) = 0;
}

// compute_background() overwrites BK, so the extra profiles have to be added after it.
// add_background_profiles() returns silently when its link is unbound; need() turns that case into
// a stop.
void recompute_background(int32_t p) {
  compute_background(p);
  if (pat(p).MORE == 2 || pat(p).MORE == 3) {
    need(cycle_links().Background_Profile, "Background_Profile");
    add_background_profiles(p);
  }
  // For |Job| of 2 or more the values stay as the model gives them, negative ones included.
  if (std::abs(pat(p).Job) >= 2) return;
  Refinement_Arrays& a = arrays();
  const float ymax = data().YMAX(p);
  // A value out of range becomes 0, not the nearer limit: with YMAX 1000, both -3 and 1200 give 0.
  // The loop covers the whole first dimension of BK, beyond the pattern's own points.
  for (int32_t i = 1; i <= a.BK.extent(1); ++i)
    if (a.BK(i, p) < 0.0f || a.BK(i, p) > ymax) a.BK(i, p) = 0.0f;
}

// Chooses the reflection and point routines by the scattering variable Uni. Uni 10 doesn't arrive
// here, as profile_pattern() has left it out; a value other than 0, 1 or 2 computes nothing.
void compute_pattern(int32_t p, bool& neg_g, bool& neg_l) {
  const CycleLinks& l = cycle_links();
  switch (pat(p).Uni) {
    case 0: {
      // Modes 1 and 5 need the fast pair, 10 and above the Pv pair, the rest the general pair.
      // Only the pair of this mode has to be bound, and it is checked before
      // Profile_Path_Dispatch() starts.
      const int32_t mode = setup().Cal_Mode_Patt(p);
      if (mode == 1 || mode == 5) {
        need(l.Reflection_Params_Cw_Fast, "Reflection_Params_Cw_Fast");
        need(l.Calc_Profile_Cw_Fast, "Calc_Profile_Cw_Fast");
      } else if (mode >= 10) {
        need(l.Reflection_Params_Pv, "Reflection_Params_Pv");
        need(l.Calc_Profile_Pv, "Calc_Profile_Pv");
      } else {
        need(l.Reflection_Params_Cw, "Reflection_Params_Cw");
        need(l.Calc_Profile_Cw, "Calc_Profile_Cw");
      }
      Profile_Path_Dispatch(p, neg_g, neg_l);
      break;
    }
    case 1:
      need(l.Reflection_Params_Tof, "Reflection_Params_Tof");
      point_loop(p, l.Reflection_Params_Tof, need(l.Calc_Profile_Tof, "Calc_Profile_Tof"), neg_g, neg_l);
      break;
    case 2:
      need(l.Reflection_Params_Ed, "Reflection_Params_Ed");
      point_loop(p, l.Reflection_Params_Ed, need(l.Calc_Profile_Ed, "Calc_Profile_Ed"), neg_g, neg_l);
      break;
    default: break;
  }
}

// Works in separate sweeps: reflections ordered, then counters and backgrounds prepared, then the
// profiles. Every pattern's background is therefore ready before the first point of any pattern is
// computed.
void powder_patterns(CycleRun& r, int32_t c) {
  Cycle_State& cs = cycle();
  const int32_t npatt = dims().npatt;
  new_intensity_factor_pass();
  // The order made at cycle 1 is kept for the later cycles unless Ias is 1, which asks for it
  // again each time.
  for (int32_t p = 1; p <= npatt; ++p)
    if (profile_pattern(p) && (runc().Ias == 1 || c == 1)) Order_Reflections_Points(p, data().NPTS(p));
  for (int32_t p = 1; p <= npatt; ++p) {
    if (!profile_pattern(p)) continue;
    // Nc has to restart each cycle, since global_chi2() takes the degrees of freedom from it.
    cs.Nin(p) = cs.Nc(p) = 0;
    if (cs.Bkg_Recompute(p)) recompute_background(p);
  }
  Write_Message_Line(" Calculation of Yi for all points + Normal Matrix & Vector...");
  for (int32_t p = 1; p <= npatt; ++p) {
    if (!profile_pattern(p)) continue;
    Write_Message_Value(" Calculation for pattern:", p, 0.0f, 1);
    bool neg_g = false, neg_l = false;
    compute_pattern(p, neg_g, neg_l);
    if (neg_g) {
      Write_Message_Value(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:", p, 0.0f, 1);
      Write_Message_Line(" The program continue ... but check FWHM parameters next run!");
    }
    if (neg_l) {
      Write_Message_Value(" W A R N I N G: negative LORENTZIAN FWHM somewhere in pattern:", p, 0.0f, 1);
      Write_Message_Line(" The program continue ... but check FWHM parameters next run!");
    }
    // Overwritten by each pattern, so after the loop these hold the flags of the last one
    // computed; r.negative_width gathers them over the run.
    cs.Negative_Width(1) = neg_g;
    cs.Negative_Width(2) = neg_l;
    // Any pattern of any cycle with negative widths gets the closing lines.
    r.negative_width = r.negative_width || neg_g || neg_l;
  }
}

void integrated_patterns(const CycleRun& r) {
  const CycleLinks& l = cycle_links();
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    if (!taking_part(p)) continue;
    if (runc().Cry == 4) {
      // An unbound Sxtal_Data_Kind counts as kind 0, so intensities are simulated and not flipping
      // ratios.
      const int32_t kind = l.Sxtal_Data_Kind ? l.Sxtal_Data_Kind(p) : 0;
      if (kind == 2) {
        Write_Message_Line(" Simulation of flipping ratios");
        need(l.Simulate_Flipping_Ratios, "Simulate_Flipping_Ratios")(p);
      } else {
        Write_Message_Line(" Simulation of single crystal intensities");
        need(l.Simulate_Sxtal_Intensities, "Simulate_Sxtal_Intensities")(p);
      }
      continue;
    }
    if (runc().Old_Format_Flag)
      Write_Message_Line(" Calculation of Integrated intensities/Flipping ratios + Normal Matrix & vector...");
    const bool dom = runc().Magnetic_Domains_Present;
    if (pat(p).Uni == 10) {
      if (dom) need(l.Laue_Intensities_Lsq_Dom, "Laue_Intensities_Lsq_Dom")(p, r.npar);
      else need(l.Laue_Intensities_Lsq, "Laue_Intensities_Lsq")(p, r.npar);
    } else {
      if (dom) need(l.Sxtal_Intensities_Lsq_Dom, "Sxtal_Intensities_Lsq_Dom")(p, r.npar);
      else need(l.Sxtal_Intensities_Lsq, "Sxtal_Intensities_Lsq")(p, r.npar);
    }
  }
}

// The Chi2 of a pattern's integrated phases; the statistics are computed first unless the
// final pass reads the stored values.
float integrated_chi2(int32_t p, int32_t c, bool compute) {
  // Statistics are computed for each contributing phase, but only those with Irf of 4 or -4 add to
  // the sum, weighted by the pattern's W_PAT. With compute false, Chi2_Integrated reads what an
  // earlier call left.
  const CycleLinks& l = cycle_links();
  float chi2 = 0.0f;
  for (int32_t ph = 1; ph <= std::min(runc().Nph, NPHT); ++ph) {
    if (php(ph, p).Contrib == 0) continue;
    if (compute) {
      if (pat(p).Uni == 10) need(l.Laue_Statistics, "Laue_Statistics")(p, ph, 2, c);
      else need(l.Sxtal_Statistics, "Sxtal_Statistics")(p, ph, 2, c);
    }
    if (std::abs(php(ph, p).Irf) == 4) chi2 += pat(p).W_PAT * need(l.Chi2_Integrated, "Chi2_Integrated")(p, ph);
  }
  return chi2;
}

// The global Chi2 of the cycle and the weighted residual sum.
float global_chi2(CycleRun& r, int32_t c, bool compute_integrated) {
  // Adds the reduced Chi2 of each pattern. For a powder pattern with W_PAT 0.5, S_Pattern 3000, Nc
  // 1020 and 40 parameters over 2 patterns, per is 20, dof 1000 and the share 1500/1000 = 1.5.
  // S2_Sum collects the 1500; integrated data enter Chi2_Global only.
  Cycle_State& cs = cycle();
  float chi2 = 0.0f, s2 = 0.0f;
  const int32_t per = params_per_pattern();
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    if (!taking_part(p)) continue;
    // In a run with Cry set, a powder pattern adds nothing unless Old_Format_Flag sends it through
    // the integrated sum.
    if (runc().Cry != 0) {
      if (holds_integrated(p) || runc().Old_Format_Flag) chi2 += integrated_chi2(p, c, compute_integrated);
      continue;
    }
    if (holds_integrated(p)) {
      chi2 += integrated_chi2(p, c, compute_integrated);
      continue;
    }
    Scor_Factor(p, c, r.marker);
    const float ws = pat(p).W_PAT * cs.S_Pattern(p);
    s2 += ws;
    int32_t dof = cs.Nc(p) - per;
    if (dof <= 0) {
      // More parameters than observations: counted as one degree of freedom, said once.
      if (!r.dof_warned)
        Write_Message_Value(" => WARNING: no degrees of freedom left (points - parameters) in pattern:", p, 0.0f, 1);
      r.dof_warned = true;
      dof = 1;
    }
    chi2 += ws / float(dof);
  }
  cs.Chi2_Global = chi2;
  cs.S2_Sum = s2;
  return chi2;
}

// The caller passes the Chi2 of cycle 1, so that is the value listed as Chi2_Previous. The caller
// then sets ierr and leaves.
void divergence(int32_t c, float chi2_first, float chi2) {
  listing_line(fio::line("(a,i4)", " ==> Strong DIVERGENCE!!, at cycle no.:", c));
  listing_line("  -> Please, fix some parameters in order to determine the origin of divergence");
  listing_line("  -> Check wrong box constraints, 0-initial values, etc");
  listing_line(fio::line("(a,g14.6)", " => Chi2_Previous: ", chi2_first));
  listing_line(fio::line("(a,g14.6)", " => Chi2__Current: ", chi2));
  Write_Message_Value("==> Strong DIVERGENCE!!, at cycle no.:", c, 0.0f, 1);
  Write_Message_Line("==> Please, fix some parameters in order to determine the origin of divergence");
  Write_Message_Line("==> Check wrong box constraints, 0-initial values, etc");
  Stop_Warning_Box(" Unrecoverable divergence!! ", 0);
  Write_Message_Line(" WARNING: Abnormal end, final calculations and writing...");
}

// A cycle whose Chi2 or shifts are not finite numbers cannot go on: no model would be left to
// write. The listing and the messages say so; the run then ends in error.
void not_finite(int32_t c, std::string_view what) {
  const std::string text = fio::line("(a,i4,a)", " ==> At cycle no.:", c, ": ") + std::string(what) +
                           " is not a finite number (NaN or infinity)";
  listing_line(text);
  Write_Message_Line(text);
  Stop_Warning_Box(" Refinement stopped: values that are not finite numbers ", 0);
}

bool shifts_finite(int32_t npar) {
  const Refinement_Arrays& a = arrays();
  for (int32_t k = 1; k <= npar; ++k)
    if (!std::isfinite(a.VX(k))) return false;
  return true;
}

// "magph" and the phase number, blank-padded to seven characters below phase 10.
std::string magnetic_key(int32_t s) {
  // The padding keeps phase 1 from matching phase 12: the key "magph1 " isn't contained in
  // "magph12".
  std::string k = "magph" + std::to_string(s);
  if (s < 10) k += ' ';
  return k;
}

// Each phase gets its own .kvs file, except a phase with Jbt 1 or 5 whose key stands in the name
// of an earlier phase: it is appended to that host's file. Units therefore stay open until all
// phases are written.
void scene_files() {
  const CycleLinks& l = cycle_links();
  fio::UnitTable& units = front().Units;
  const int32_t nph = std::min(runc().Nph, NPHT);
  int32_t offset = 0;
  for (int32_t s = 1; s <= nph; ++s) {
    const int32_t unit = Scene_Unit_Base + s;
    const int32_t jbt = std::abs(ph(s).Jbt);
    int32_t mark = 0, host = 0;
    if (jbt == 1 || jbt == 5) {
      const std::string key = magnetic_key(s);
      // Only earlier phases are searched, since their units have already been opened, and the
      // first match wins.
      for (int32_t e = 1; e < s && host == 0; ++e)
        if (std::string(ph(e).Phase_Name.view()).find(key) != std::string::npos) host = e;
      mark = -1;
    } else if (jbt == 10) {
      mark = -10;
    }
    if (host != 0) {
      // If the host's unit isn't open, the phase is passed over, but its atoms still count in
      // offset.
      if (fio::Unit* u = units.find(Scene_Unit_Base + host))
        need(l.Write_Studio_File, "Write_Studio_File")(s, offset, u->out(), host);
    } else {
      const std::string name = std::string(front().Job_Code()) + std::to_string(s) + ".kvs";
      if (units.open(unit, name, fio::OpenMode::Replace).ok()) {
        if (fio::Unit* u = units.find(unit)) need(l.Write_Studio_File, "Write_Studio_File")(s, offset, u->out(), mark);
      } else {
        Write_Message_Line(" => Error opening file: " + name);
      }
    }
    // Atoms of the phases before the next one: with Nat 5 and 3, the third phase starts at offset
    // 8.
    offset += ph(s).Nat;
  }
  for (int32_t s = 1; s <= nph; ++s)
    if (units.find(Scene_Unit_Base + s)) units.close(Scene_Unit_Base + s);
}

void live_plot_and_scenes() {
  const int32_t ls2 = pat(1).Ls2;
  if (ls2 == 4 || ls2 == -4) {
    Update_Live_Plot(cycle().Icyc);
    if (ls2 == -4) Check_Stop_Request(cycle().Icyc);
  } else if (ls2 == 5) {
    scene_files();
  }
}

// Solves the cycle's equations; false on a zero diagonal element.
bool solve(CycleRun& r, int32_t c, float chi2) {
  // The order matters: soft restraints enter before the first listing of the matrix, linear
  // restraints between the two listings, and only then is the matrix completed and solved. Damping
  // comes last and works on the new shifts together with those kept in r.prev.
  const CycleLinks& l = cycle_links();
  if (runc().Restraints_Present) need(l.Apply_Soft_Restraints, "Apply_Soft_Restraints")(chi2);
  if (r.npar > 0) list_normal_matrix(c, r.npar, true);
  if (runc().NLI > 0) need(l.Apply_Linear_Restraints, "Apply_Linear_Restraints")(chi2);
  // Without parameters there is nothing to solve, which counts as success so the cycle still
  // writes its results.
  if (r.npar <= 0) return true;
  list_normal_matrix(c, r.npar, false);
  if (!complete_normal_matrix(r.npar)) return false;
  solve_normal_equations(r.npar);
  scale_covariance(r.npar, chi2);
  damp_shifts(r.npar, r.prev);
  return true;
}

void final_pass(CycleRun& r, int32_t c) {
  Cycle_State& cs = cycle();
  r.marker = Final_Pass;
  Refinement_Arrays& a = arrays();
  // The last shifts belong to the cycle already written; zeroed, they leave the closing results
  // with no further change to the parameters.
  for (int32_t k = 1; k <= r.npar; ++k) a.VX(k) = 0.0f;
  cs.Icyc = runc().NCY;
  // Recomputed with the marker already set, so Scor_Factor sees the closing pass; false keeps the
  // integrated statistics of the last cycle.
  if (runc().Cry == 0) global_chi2(r, c, false);
  need(cycle_links().Write_Refinement_Results, "Write_Refinement_Results")(c, Final_Pass);
}

void end_of_cycles(const CycleRun& r) {
  Refinement_Arrays& a = arrays();
  if (std::abs(pat(1).Ls2) == 4 && std::abs(pat(1).Job) > 1 && runc().Cry != 4) {
    // A calculated pattern takes the place of the observed one, background included, so that the
    // plot shows it as the data.
    for (int32_t i = 1; i <= data().NPTS(1); ++i) a.Y(i, 1) = a.YC(i, 1) + a.BK(i, 1);
    Update_Live_Plot(cycle().Icyc);
  }
  if (r.negative_width) {
    Write_Message_Line(" Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...");
    Write_Message_Line(" Check the FWHM in the list of reflections given in the OUT file ...");
    Write_Message_Line(" Restart, eventually, with new values of half-width parameters ...");
  }
  Write_Message_Line(" Normal end, final calculations and writing...");
}

enum class Next { Go_On, Converged, End };

// The continuation test after the results of cycle c.
Next continuation(CycleRun& r, float chi2) {
  // Without the shift test, a Chi2 change of 0.001 or less in either direction ends the run:
  // 2.5000 to 2.4995 converges, 2.50 to 2.60 goes on.
  if (!setup().Shift_Conv_Test) {
    if (std::fabs(r.chi2_prev - chi2) > 0.001f) {
      r.chi2_prev = chi2;
      return Next::Go_On;
    }
    return Next::Converged;
  }
  // With Dum 2 a Chi2 that fails to drop, even one that stays equal, takes the stop branch before
  // the shifts are looked at.
  if (runc().Dum == 2) {
    if (r.chi2_prev - chi2 > 0.0f) {
      r.chi2_prev = chi2;
    } else {
      Write_Message_Value(" STOP at cycle", cycle().Icyc, 0.0f, 1);
      Write_Message_Line(" because of divergence");
      Stop_Warning_Box(" STOP because of divergence", 1);
    }
  }
  const ConvergenceRatio t = shift_convergence_ratio(r.npar, runc().Eps);
  // The ratio is scaled by Eps in shift_convergence_ratio(), so a magnitude of 1 is the limit.
  if (std::fabs(t.ratio) > 1.0f) {
    Write_Message_Line(convergence_message(t));
    return Next::Go_On;
  }
  return Next::Converged;
}

}  // namespace

// ierr is 1 after a value that isn't finite, a divergence or a zero diagonal element, and those
// returns skip end_of_cycles(). A run that uses up its cycles without converging reaches
// end_of_cycles() without final_pass().
void Refinement_Cycles(int32_t& ierr, int32_t npar) {
  ierr = 0;
  Cycle_State& cs = cycle();
  CycleRun r;
  r.npar = std::max(npar, 0);
  r.prev.assign(std::size_t(r.npar), 0.0f);
  set_titles(r);
  set_background_flags();
  // At least one cycle is made, even when NCY is 0 or negative.
  const int32_t ncy = std::max(runc().NCY, 1);
  for (int32_t c = 1; c <= ncy; ++c) {
    clear_prepared_marks();
    cs.Icyc = c;
    banner(r);
    zero_normal_equations(r.npar);
    if (runc().Cry == 0) powder_patterns(r, c);
    if (runc().Integrated_Data_Present) integrated_patterns(r);
    if (std::abs(pat(1).Job) > 1 && pat(1).Job != 4) break;  // a pattern calculation
    if (r.npar > 0) Write_Message_Line(" Solving L.S. equations...");
    const float chi2 = global_chi2(r, c, true);
    // Has to come before the divergence test: a comparison with NaN is false, so NaN would pass
    // there unnoticed.
    if (!std::isfinite(chi2)) {
      not_finite(c, "Chi2");
      ierr = 1;
      return;
    }
    if (c == 1) {
      r.chi2_first = chi2;
      // Filled only while it is practically zero; a value already present is kept.
      if (runc().Current_Global_Chi2 < 1.0e-4f) runc().Current_Global_Chi2 = chi2;
    } else if (chi2 > Divergence_Factor * r.chi2_first) {
      divergence(c, r.chi2_first, chi2);
      ierr = 1;
      return;
    }
    if (!solve(r, c, chi2)) {
      ierr = 1;
      return;
    }
    // Checked before the results are written, so a bad shift never reaches
    // Write_Refinement_Results.
    if (!shifts_finite(r.npar)) {
      not_finite(c, "a shift of the least-squares solution");
      ierr = 1;
      return;
    }
    Write_Message_Value(" Writing results for cycle", c, 0.0f, 1);
    need(cycle_links().Write_Refinement_Results, "Write_Refinement_Results")(c, r.marker);
    live_plot_and_scenes();
    // Icyc was set to c, at most ncy, at the top of the cycle, so a larger value means a stop was
    // requested meanwhile. This exit bypasses the convergence test and final_pass().
    if (cs.Icyc > ncy) {
      Write_Message_Value(" Termination forced by user at cycle", cs.Icyc, 0.0f, 1);
      Write_Message_Line(" The program proceeds with final calculations");
      break;
    }
    if (continuation(r, chi2) == Next::Converged) {
      final_pass(r, c);
      break;
    }
  }
  end_of_cycles(r);
}

}  // namespace kv
