// The end-of-run output: the order of the steps after the cycles and the condition of each.
#include "refinement/listings/kv_end_of_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>

#include "refinement/cycle/kv_cycles.h"
#include "refinement/listings/kv_end_of_run_detail.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/list.h"
#include "runtime/registered_record.h"

namespace kv {

const fio::Registered_Record<EndOfRunLinks> end_of_run_links_record{"kv::end_of_run_links",
                                                                       fio::State_Scope::Program};

EndOfRunLinks& end_of_run_links() { return end_of_run_links_record(); }

const fio::Registered_Record<EndOfRunState> eor_record{"kv::end_of_run", fio::State_Scope::Run};

EndOfRunState& end_of_run() { return eor_record(); }

namespace eor {

namespace {
std::ostringstream& null_stream() {
  static std::ostringstream s;
  s.str("");
  return s;
}
}  // namespace

std::ostream& open_kind(int32_t nopf, int32_t pattern, int32_t phase, int32_t unit) {
  run().Run_Error.clear();
  Open_Run_File(nopf, pattern, phase);
  if (Run_Failed()) Stop_Warning_Box(Run_Message(), 1);
  fio::Unit* u = run_unit(unit);
  if (u == nullptr) Stop_Warning_Box(" => Error opening file: unit " + std::to_string(unit) + " is not open", 1);
  return u->out();
}

std::ostream& unit_out(int32_t unit) {
  if (fio::Unit* u = run_unit(unit)) return u->out();
  return null_stream();
}

void close_unit(int32_t unit) { front().Units.close(unit); }

void missing_writer(std::string_view name) {
  Write_Message_Line(" => This build of the program has no writer " + std::string(name));
}

std::string title_text() {
  const std::string_view t = runc().Pcr_Title.view();
  if (t.substr(0, 4) == "COMM") return std::string(fio::trim_view(t.substr(4, 146)));
  return std::string(fio::trim_view(t));
}

bool refined(int32_t p) { return pat(p).Pattern_Refine_Flag != 0; }
int32_t nph() { return std::min(runc().Nph, NPHT); }

}  // namespace eor

namespace {

using namespace eor;

constexpr int32_t Unit_Rpa = 2, Unit_Fou = 9, Unit_Hkl = 10, Unit_Sav = 11, Unit_Mic = 29;

// Iscale and Idif from the first line after the control file's comment lines that follow
// what the reader took; the defaults stay at end of file or when the line does not hold them.
void read_plot_scales() {
  fio::Unit* u = run_unit(Unit_Control);
  if (u == nullptr) return;
  std::string line;
  while (u->in().next(line)) {
    if (!line.empty() && line[0] == '!') continue;
    int32_t a = 0, b = 0;
    if (fio::read_list(line, a, b).ok()) {
      end_of_run().Iscale = a;
      end_of_run().Idif = b;
    }
    return;
  }
}

void anomalous_patterns() {
  const int32_t ref = end_of_run().Reference_Pattern;
  if (ref == 0) return;
  const EndOfRunLinks& l = end_of_run_links();
  for (int32_t q = 1; q <= dims().npatt; ++q) {
    if (pat(q).Anm == 1) {
      call(l.Write_Pgf_Sintl, "Write_Pgf_Sintl", q, ref, data().NPTS(q), data().NPTS(ref));
      Write_Message_Line(" Calculating Anomalous_Difference_Patterns ");
    } else if (pat(q).Anm == 2) {
      call(l.Write_Anomalous_Prf, "Write_Anomalous_Prf", q, ref, data().NPTS(q));
      Write_Message_Line(" Calculating Anomalous_Simulated_Difference_Patterns ");
    }
  }
}

int32_t atoms_before(int32_t phase) {
  int32_t n = 0;
  for (int32_t k = 1; k < phase; ++k) n += ph(k).Nat;
  return n;
}

int32_t total_nvk() {
  int32_t n = 0;
  for (int32_t k = 1; k <= nph(); ++k) n += std::abs(ph(k).Nvk);
  return n;
}

// The per-phase exports, written while the first refined pattern is handled: scene files,
// CFL and distance files, atom coordinates.
void phase_exports() {
  const EndOfRunLinks& l = end_of_run_links();
  call(l.write_scene_files, "write_scene_files");
  for (int32_t k = 1; k <= nph(); ++k) {
    listing().Current_Phase = k;
    if (ph(k).Jdi == 3 || ph(k).Jdi == 4) call(l.Write_Cfl_And_Distances, "Write_Cfl_And_Distances", k);
  }
  call(l.close_scene_files, "close_scene_files");
}

void fourier_inputs(int32_t p) {
  const EndOfRunLinks& l = end_of_run_links();
  const int32_t fou = std::abs(pat(p).Fou);
  if (fou == 2) {
    call(l.Write_Shelx_Ins, "Write_Shelx_Ins", p);
  } else if (fou > 2) {
    if (pat(p).Fou == 7) {
      call(l.Write_Superflip_Input, "Write_Superflip_Input", p);
      call(l.Write_Edma_Input, "Write_Edma_Input", p);
    } else {
      call(l.Write_Fourier_Template, "Write_Fourier_Template", p);
      if (std::abs(pat(p).Fou) == 7) {
        call(l.Write_Superflip_Input, "Write_Superflip_Input", p);
        call(l.Write_Edma_Input, "Write_Edma_Input", p);
      }
    }
  }
}

void profile_files(int32_t p, int32_t nref) {
  const EndOfRunLinks& l = end_of_run_links();
  EndOfRunState& e = end_of_run();
  const Pattern_Controls& pc = pat(p);
  if (pc.Ins == -11) monitor_scaling(p);
  const float bmin = e.Min_Background(p), ymax = e.Max_Intensity(p);
  switch (pc.Prf) {
    case 4: call(l.Write_Pl1_Pl2_A, "Write_Pl1_Pl2_A", p, nref, bmin, ymax); return;
    case 5: call(l.Write_Pl1_Pl2_B, "Write_Pl1_Pl2_B", p, nref, bmin, ymax); return;
    case 6: call(l.Write_Pl1_Pl2_C, "Write_Pl1_Pl2_C", p, nref, bmin, ymax); return;
    case 7: call(l.Write_Grace_File, "Write_Grace_File", p, nref, ymax, data().NPTS(p)); return;
    default: break;
  }
  open_kind(11, p, 1, 17);
  if (pc.Prf == 1) call(l.Write_Prf_Header, "Write_Prf_Header", p, total_nvk(), nref, params().Global_Values(GS_Zero, p), ymax);
  else if (pc.Prf == 2) call(l.Write_Igor_File, "Write_Igor_File", p, nref, runc().Nph, data().NPTS(p));
  else if (pc.Prf == 3 || pc.Prf == -3) call(l.Write_Prf_File, "Write_Prf_File", p, nref, total_nvk(), bmin, ymax);
  close_unit(17);
}

// Per refined pattern: weight fractions, reflection files, the per-phase reflection lists
// or the single-crystal statistics, the R-factor block and the profile files.
void pattern_loop() {
  const EndOfRunLinks& l = end_of_run_links();
  EndOfRunState& e = end_of_run();
  const Run_Controls& r = runc();
  bool first = true;
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    if (!refined(p)) continue;
    const Pattern_Controls& pc = pat(p);
    weight_fractions(p);
    int32_t nref = 0;
    for (int32_t k = 1; k <= nph(); ++k)
      if (!codes().Phase_Fixed(k)) nref += NREF(k, p);
    if (e.Tof_Irf_Flag(p)) write_tof_irf_bank(p);
    if (first) phase_exports();
    first = false;
    if (pc.Fou != 0) open_kind(7, p, 1, Unit_Fou);
    if (pc.Hkl != 0 && pc.Hkl != 10) open_kind(8, p, 1, Unit_Hkl);
    if (r.Rpa == 2) open_kind(9, p, 1, Unit_Sav);
    fourier_inputs(p);
    if (r.Rpa == 2) write_sav_header(p);
    for (int32_t k = 1; k <= nph(); ++k) {
      if (codes().Phase_Fixed(k) || php(k, p).Contrib == 0) continue;
      listing().Current_Phase = k;
      phase_powder_path(p, k, e.Tof_Irf_Unit);
    }
    if (r.Cry == 0 && !pc.Integrated_Flag) write_rfactor_block(p);
    if (r.Rpa == 2) {
      fio::write(unit_out(Unit_Sav), "(i4)", -100);
      close_unit(Unit_Sav);
    }
    if (std::abs(pc.Job) > 1 && r.Dum != 0) write_simulated_pattern(p);
    for (int32_t k = 1; k <= nph(); ++k) {
      listing().Current_Phase = k;
      const int32_t offset = atoms_before(k);
      if (php(k, p).Itypdata == 2 && p == 1 && pat(1).Fou == 4) {
        Write_Message_Line(" => Generating binary file with calculated spin density ...");
        call(l.Write_Density_Map, "Write_Density_Map", k, offset, ph(k).Nat);
      }
      if (ph(k).Jdi != 0 && p == 1) call(l.Write_Atom_Coordinates, "Write_Atom_Coordinates", k, offset);
    }
    if (r.Cry != 0) {
      // The TOF block of this pattern still gets its end, so that it reads as a resolution file.
      if (e.Tof_Irf_Flag(p)) end_tof_irf_bank();
      break;
    }
    if (front().Calc_File_Switch && front().Sequential_Flag > 0)
      call(l.Write_Calc_File, "Write_Calc_File", p, e.Max_Intensity(p));
    if (pc.Prf != 0 && !pc.Integrated_Flag) profile_files(p, nref);
    if (pc.Ipr == 1) call(l.Write_Prf_Columns, "Write_Prf_Columns", p);
    if (pc.Ppl == 1) call(l.Line_Printer_Plot, "Line_Printer_Plot", p, e.Iscale, e.Idif);
    if (e.Tof_Irf_Flag(p)) end_tof_irf_bank();
    for (int32_t k = 1; k <= nph(); ++k) {
      if (ph(k).Isy == 0 || php(k, p).Irf >= 1 || php(k, p).Irf == -4) continue;
      listing().Current_Phase = k;
      call(l.Write_Mstf_File, "Write_Mstf_File", p, nref, k);
    }
  }
}

void close_pattern_files() {
  EndOfRunState& e = end_of_run();
  bool any_irf = false, any_fou = false, any_hkl = false;
  for (int32_t p = 1; p <= NPATT; ++p) any_irf = any_irf || e.Tof_Irf_Flag(p);
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    any_fou = any_fou || pat(p).Fou != 0;
    any_hkl = any_hkl || pat(p).Hkl != 0;
  }
  if (any_irf && e.Tof_Irf_Unit != 0) {
    close_unit(e.Tof_Irf_Unit);
    e.Tof_Irf_Unit = 0;
  }
  if (any_fou) close_unit(Unit_Fou);
  if (any_hkl) close_unit(Unit_Hkl);
}

void analysis() {
  if (runc().Cry != 0) return;
  EndOfRunState& e = end_of_run();
  const int32_t npar = codes().Refined_Count;
  for (int32_t p = 1; p <= dims().npatt; ++p) {
    const Pattern_Controls& pc = pat(p);
    if (pc.Integrated_Flag || std::abs(pc.Job) >= 2 || npar == 0 || pc.Ana == 0) continue;
    std::array<float, NPHT> chi2{}, rb{}, rf{}, io{};
    for (int32_t k = 1; k <= NPHT; ++k) {
      chi2[k - 1] = e.Chi2_Int_Tab(k, p);
      rb[k - 1] = e.RBragg_Tab(k, p);
      rf[k - 1] = e.RF_Tab(k, p);
      io[k - 1] = e.Sum_Iobs_Tab(k, p);
    }
    call(end_of_run_links().Analysis_Of_Refinement, "Analysis_Of_Refinement", p, runc().Nph, npar,
         std::span<const float>(chi2), std::span<const float>(rb), std::span<const float>(rf),
         std::span<const float>(io));
  }
}

// The structure and powder-profile CIF files, by the list the check before the set-up reads too.
void cif_files() {
  const EndOfRunLinks& l = end_of_run_links();
  for (const Cif_Output& c : cif_outputs()) {
    if (c.powder) call(l.Write_Powder_Cif, "Write_Powder_Cif", c.name, c.pattern);
    else call(l.Write_Structure_Cif, "Write_Structure_Cif", c.name, runc().Nph, c.pattern);
  }
}

}  // namespace

void End_Of_Run_Output(int32_t nph_dim) {
  (void)nph_dim;  // the work arrays are the fixed tables of EndOfRunState
  EndOfRunState& e = end_of_run();
  const EndOfRunLinks& l = end_of_run_links();
  Run_Controls& r = runc();
  const int32_t npatt = dims().npatt;
  // The per-phase result tables that the reflection listings fill.
  e.RBragg_Tab = {};
  e.RF_Tab = {};
  e.Sum_Iobs_Tab = {};
  e.Chi2_Int_Tab = {};
  e.Iscale = e.Idif = 100;
  e.Reference_Pattern = 0;
  e.Tof_Irf_Flag = {};
  for (int32_t p = 1; p <= NPATT; ++p) {
    e.Min_Background(p) = 1.0e20f;
    e.Max_Intensity(p) = 0.0f;
  }
  // The plot files asked by Ppl, and the reference pattern of the anomalous differences.
  for (int32_t p = 1; p <= npatt; ++p) {
    if (!refined(p)) continue;
    const int32_t ppl = pat(p).Ppl;
    if (ppl == 1) {
      read_plot_scales();
    } else if (ppl >= 2 && ppl <= 4) {
      write_ppl_file(p);
    }
    if (pat(p).Anm == -1) e.Reference_Pattern = p;
  }
  // The anomalous-difference patterns, while YC still holds no background.
  anomalous_patterns();
  // The updated control file (or .new), then the control file's unit closed.
  if (r.Pcr != 0) update_control_file();
  close_unit(Unit_Control);
  // Mode structures first: the positions they leave are the ones every later writer sees.
  for (int32_t k = 1; k <= nph(); ++k) {
    listing().Current_Phase = k;
    if (std::abs(ph(k).Jbt) == 6) call(l.Write_Mode_Structures, "Write_Mode_Structures", k, ph(k).Nat);
  }
  for (int32_t k = 1; k <= nph(); ++k) {
    listing().Current_Phase = k;
    if (ph(k).Mag_Dom_Set != 0) call(l.Write_Magdom_Studio_Files, "Write_Magdom_Studio_Files", k);
  }
  // Inverse matrix and correlations.
  if (codes().Refined_Count >= 2 && r.Mat != 0) list_correlations(r.Mat == 3);
  // The point-contribution file (YC without background), then the final profile arrays.
  for (int32_t p = 1; p <= npatt; ++p) {
    if (!refined(p)) continue;
    if (pat(p).Ipr == -1 && r.Cry == 0) call(l.Write_Spr_File, "Write_Spr_File", p, data().NPTS(p));
    final_profile_arrays(p);
  }
  // The TOF resolution look-up file, for the time-of-flight patterns whose Res is 0.
  bool any_irf = false;
  for (int32_t p = 1; p <= npatt; ++p) {
    e.Tof_Irf_Flag(p) = writes_tof_irf_bank(p);
    any_irf = any_irf || e.Tof_Irf_Flag(p);
  }
  if (any_irf) open_tof_irf_file();
  // The patterns, then the files the pattern loop left open.
  pattern_loop();
  close_pattern_files();
  // The analysis of the refinement.
  analysis();
  // The symbolic names of the refined parameters.
  write_symbolic_names();
  // BK holds the background of every point for the writers that follow.
  for (int32_t p = 1; p <= npatt; ++p)
    for (int32_t i = 1; i <= data().NPTS(p); ++i) arrays().BK(i, p) = Background_At_Point(i, p);
  // CIF files, the sequential-results file or the closing line of the .rpa file.
  if (r.Rpa == -1) cif_files();
  else if (r.Rpa == -2 || r.Rpa == -3) write_sequential_file();
  else if (r.Rpa > 0) fio::write(unit_out(Unit_Rpa), "(a)", std::string(80, '-'));
  close_unit(Unit_Rpa);
  close_unit(Unit_Mic);
  // Phase-contribution files.
  for (int32_t p = 1; p <= npatt; ++p)
    for (int32_t k = 1; k <= nph(); ++k)
      if (writes_phase_contributions(p, k)) call(l.Write_Phase_Contributions, "Write_Phase_Contributions", p, k);
  // The array dimensions used by the run.
  Write_Array_Dimensions(Unit_Listing);
}

}  // namespace kv
