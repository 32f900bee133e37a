// The per-cycle results listing: the order of its blocks, the cycle and phase headers, the
// reflection counts, the phase records of the refined-parameters file and the global Chi2
// lines, and the binding of the listing into the cycle driver.
#include "refinement/listings/kv_results.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/listings/kv_listing_detail.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_reflections.h"

namespace kv {

using namespace listing_detail;

namespace {

// A routine of another module; one this build has not bound stops the run with its name.
template <class Fn>
const Fn& need(const Fn& fn, std::string_view name) {
  if (!fn) Stop_Warning_Box(" => This build of the program has no stage " + std::string(name), 1);
  return fn;
}

// A non-zero flag counts as refined, whatever its sign. Every pattern loop below uses this test to
// pass over patterns that take no part.
bool refined_pattern(int32_t p) { return pat(p).Pattern_Refine_Flag != 0; }

// Resets the state that the blocks of one call share through listing(). It must run before any of
// them, because they read Out, Final, Limit_Count and Par_Stored from there.
void start_call(int32_t cycle, int32_t status) {
  ListingState& ls = listing();
  ls.size_for_run();
  const Run_Controls& rc = runc();
  const int32_t np = codes().Refined_Count;
  // All NPATT labels are reset, not just those of the patterns in use, so no "M.L." survives from
  // an earlier call.
  for (int32_t p = 1; p <= NPATT; ++p) ls.Method_Label(p) = "L.S.";
  for (int32_t p = 1; p <= dims().npatt; ++p)
    if (refined_pattern(p) && pat(p).Iwg == 1) ls.Method_Label(p) = "M.L.";
  ls.Par_Stored.fill(0);
  // The IANA marks are cleared only when Nre is non-zero, the condition that also guards
  // Check_Param_Limits at the end of the listing.
  if (rc.Nre != 0 && np > 0) {
    Refinement_Arrays& a = arrays();
    for (int32_t k = 1; k <= np; ++k) a.IANA(k) = 0;
  }
  ls.Limit_Count = 0;
  // The final pass is the last allowed cycle or the converged one, and it is always printed. With
  // NCY = 10 and Sho = 1, cycles 1 to 9 leave Out false; cycle 10, or cycle 6 arriving with status
  // 123, sets both flags.
  ls.Final = cycle == rc.NCY || status == Converged_Status;
  ls.Out = ls.Final || rc.Sho == 0;
}

// The reflections of a phase in a pattern, with "/2" when the pattern has two wavelengths.
void reflection_counts(int32_t phase) {
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    if (!refined_pattern(p) || php(phase, p).Contrib == 0) continue;
    // Phases with Irf of 4 or -4 keep their count in NREF_Int rather than NREF.
    const int32_t n = std::abs(php(phase, p).Irf) == 4 ? NREF_Int(phase, p) : NREF(phase, p);
    const Pattern_Controls& c = pat(p);
    // Wavelengths closer than 1.0e-6 count as one. The mark is only text after the number: n
    // itself is not halved, and the two blanks keep the line the same width.
    const char* mark = std::fabs(c.Lambda_Pair(1) - c.Lambda_Pair(2)) > 1.0e-6f ? "/2" : "  ";
    sum("(a,i3,a,i6,a,/)", " =>  No. of reflections for pattern#: ", p, ":", n, mark);
  }
}

// The name is cut to 30 characters to match the a30 field. The phase pass calls this only when
// final with Rpa above 0, ahead of the ATOM records, so the phase header precedes its atoms.
void phase_records(int32_t phase) {
  const Phase_Controls& c = ph(phase);
  const std::string name(c.Phase_Name.view().substr(0, 30));
  rpa("(a,i1,1x,a30)", "PHAS", phase, name);
  rpa("(a,a20)", "SPGR ", c.Spg_Symbol);
  rpa("(a,i4)", "NATM ", c.Nat);
  rpa("(a,4i4)", "COND ", c.Jbt, codes().Aniso_Class(phase), c.Str, c.Furth);
}

// One phase of the listing; returns whether it is a structure phase.
bool phase_pass(int32_t phase, int32_t offset, bool any_refined) {
  ListingState& ls = listing();
  const Phase_Controls& c = ph(phase);
  const int32_t rpa_flag = runc().Rpa;
  ls.Current_Phase = phase;
  // The multipliers go back to 1 for each phase, so a layer axis of the previous phase has no
  // effect here. Only the layer axis gets its cell length: with axis 3 and a length of 12.5, z =
  // 0.25 is listed as 3.125. The stored coordinate stays as it was.
  ls.Layer_Mult = decltype(ls.Layer_Mult){};
  for (int32_t k = 1; k <= 3; ++k) ls.Layer_Mult(k) = 1.0f;
  if (c.Layer_Axis >= 1 && c.Layer_Axis <= 3)
    ls.Layer_Mult(c.Layer_Axis) = c.Phase_Cell.cell_len[std::size_t(c.Layer_Axis - 1)];

  // The kind of phase depends on the size of Jbt alone, so 1 and -1 are both magnetic. The sign
  // matters again only in the call to the magnetic writer.
  const int32_t aj = std::abs(c.Jbt);
  PhasePass pp;
  pp.ph = phase;
  pp.offset = offset;
  // Kinds 10 and 15 are magnetic only with a non-zero MagMat, while 1 and 5 always are.
  pp.magnetic = aj == 1 || aj == 5 || ((aj == 10 || aj == 15) && c.MagMat != 0);
  pp.structure = aj != 2 && aj != 3;
  pp.any_refined_pattern = any_refined;
  pp.out = ls.Out;
  pp.final = ls.Final;
  pp.rpa = rpa_flag;
  const bool waves = aj == 15 && c.DepMat != 0;

  if (pp.out) {
    const std::string name(c.Phase_Name.view().substr(0, 70));
    out("(' ',87('-'),/,a,i2,a,a70,/,' ',87('-'))", " => Phase ", phase, " Name: ", name);
    if (pp.structure) write_atom_headers(pp, true);
  }
  // In a magnetic phase a single atom with N_t = 3 is enough to bring in the anisotropic block,
  // even when the phase's class is neither 1 nor 4.
  bool nt3 = false;
  if (pp.magnetic)
    for (int32_t i = offset + 1; i <= offset + c.Nat; ++i) nt3 = nt3 || atom(i).N_t == 3;
  if (pp.final) {
    // The format needs 78 characters for each rule, so the dashes are added one by one; the copy
    // in all then takes the heading and the same 78 dashes again.
    fio::Items it;
    static const char dash = '-';
    for (int32_t k = 0; k < 78; ++k) it << dash;
    fio::Items all = it;
    const std::string name(c.Phase_Name.view().substr(0, 40));
    all << " => Phase No. " << phase << name << c.Spg_Symbol << it;
    sum("(/,78a1,/,a,i2,1x,a40,a20,/,78a1,/)", all);
    reflection_counts(phase);
    if (rpa_flag > 0) phase_records(phase);
    if (pp.structure) write_atom_headers(pp, false);
  }
  // The blocks apply the shifts as well as print, so they are called even when neither out nor
  // final is set. Putting these calls behind the print flags would stop the atoms from being
  // updated on quiet cycles.
  list_atom_block(pp);
  if (pp.structure && waves) write_wave_block(pp);
  if (pp.structure) {
    // Class 1 gives the anisotropic block, class 3 the form-factor block and class 4 both, in that
    // order.
    const int32_t level = codes().Aniso_Class(phase);
    if (level == 1 || level == 4 || nt3) write_aniso_block(pp);
    if (level == 3 || level == 4) write_form_factor_block(pp);
  }
  if (c.Dis != 0 || c.Ang != 0) write_restraint_summaries(phase, pp.out, pp.final);
  if (pp.magnetic)
    need(listing_links().Write_Magnetic_Results, "Write_Magnetic_Results")(
        c.Nat, phase, offset, ls.Limit_Count, pp.magnetic && c.Jbt < 0, pp.out, pp.final, ls.Par_Stored);
  for (int32_t p = 1; p <= dims().npatt; ++p)
    if (refined_pattern(p) && php(phase, p).Contrib != 0)
      need(listing_links().Write_Profile_Params, "Write_Profile_Params")(p, phase, ls.Limit_Count, pp.out, pp.final,
                                                                         ls.Par_Stored);
  return pp.structure;
}

}  // namespace

// Works in a fixed order: reset, pattern statistics, phases, global blocks, linear restraints,
// Chi2, phase R factors and background filtering. Clamped shifts gather in Limit_Count on the way,
// so the limits warning has to come after the phases and global blocks.
void Write_Refinement_Results(int32_t cycle_no, int32_t status) {
  start_call(cycle_no, status);
  ListingState& ls = listing();
  const Run_Controls& rc = runc();
  const ListingLinks& l = listing_links();
  const int32_t np = codes().Refined_Count, npatt = dims().npatt;

  if (ls.Out) out("(' ',120('+'),/,/,a,i4)", " => CYCLE No.: ", cycle_no);
  if (status == Converged_Status) {
    Write_Message_Line(" ");
    Write_Message_Value(" Convergence reached at this CYCLE !!!!: CYCLE No.", cycle_no, 0.0f, 1);
    out("(a,/,a)", " =>  Convergence reached at this CYCLE !!!!", " =>  Parameter shifts set to zero");
  }
  if (ls.Final) {
    sum("(/,a,/)", " ==> RESULTS OF REFINEMENT:");
    sum("(/,a,i4,/)", " => No. of fitted parameters: ", np);
  }
  if (rc.Cry == 0)
    for (int32_t p = 1; p <= npatt; ++p)
      if (refined_pattern(p) && !pat(p).Integrated_Flag) need(l.Rfactor_Stats_Pattern, "Rfactor_Stats_Pattern")(p);

  bool any_refined = false;
  for (int32_t p = 1; p <= npatt; ++p) any_refined = any_refined || refined_pattern(p);
  bool last_structure = false;
  int32_t offset = 0;
  // The offset is the number of atoms before the phase and must grow for fixed phases too, or
  // later phases would reach the wrong atoms. With 4, 3 and 5 atoms the offsets are 0, 4 and 7, so
  // phase 3 owns atoms 8 to 12. last_structure keeps the answer of the last phase that was not
  // fixed.
  for (int32_t phase = 1; phase <= std::min(rc.Nph, NPHT); ++phase) {
    const int32_t nat = ph(phase).Nat;
    if (!codes().Phase_Fixed(phase)) last_structure = phase_pass(phase, offset, any_refined);
    offset += nat;
  }

  for (int32_t p = 1; p <= npatt; ++p) {
    const Pattern_Controls& c = pat(p);
    // Integrated patterns are left out unless Uni is 10. Such a pattern gets its global block, but
    // no pattern with Uni = 10 gets reliability factors.
    if (!refined_pattern(p) || (c.Integrated_Flag && c.Uni != 10)) continue;
    write_global_block(p, ls.Out, ls.Final, rc.Rpa);
    if (c.Uni != 10)
      need(l.Write_Reliability_Factors, "Write_Reliability_Factors")(p, ls.Out, ls.Final, cycle_no,
                                                                       ls.Method_Label(p).view());
  }
  if (rc.NLI >= 1) write_linear_restraints(ls.Out, ls.Final);

  const char* chi2_text = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  const float chi2 = cycle().Chi2_Global;
  if (ls.Out) {
    if (rc.Nre != 0 && ls.Limit_Count > 0) Check_Param_Limits(ls.Final, ls.Limit_Count, np);
    out("(/,a,g10.3)", chi2_text, chi2);
  }
  if (ls.Final) sum("(/,a,g10.3)", chi2_text, chi2);
  Write_Message_Value(chi2_text, 0, chi2, 2);
  // The call is dropped only when Opt is set and the last listed phase was a structure phase. The
  // first argument tells it whether this cycle is printed.
  if (!(rc.Opt && last_structure)) need(l.Calc_Rfactors_Phase, "Calc_Rfactors_Phase")(ls.Out ? 1 : 0, cycle_no);
  for (int32_t p = 1; p <= npatt; ++p) {
    const Pattern_Controls& c = pat(p);
    // The length passed on is four times the rounded window plus the number of points: a window of
    // 50.4 and 3000 points give 4 * (50 + 3000) = 12200.
    if (refined_pattern(p) && !c.Integrated_Flag && c.Nba == 2 && c.Bkg_Sign == -1 && rc.Cry == 0)
      need(l.Fourier_Filter_Background, "Fourier_Filter_Background")(
          p, 4 * (int32_t(std::lround(c.Fourier_Window)) + data().NPTS(p)));
  }
}

}  // namespace kv
