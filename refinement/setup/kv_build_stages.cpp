// The one composition root of the refinement program: every stage table and link table of the
// engine is bound here, by kv2k and wkv2k alike (bind_engine_stages). The group binders below
// bind one path each, for the tests that run a part of the engine; the tables themselves are
// defined (and registered with the state registry, program scope) in their modules.
#include "refinement/setup/kv_build_stages.h"

#include <array>
#include <ostream>
#include <span>
#include <string_view>

#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/exports/kv_anomalous_files.h"
#include "refinement/exports/kv_atom_coordinates.h"
#include "refinement/exports/kv_cif_files.h"
#include "refinement/exports/kv_contribution_files.h"
#include "refinement/exports/kv_micro_files.h"
#include "refinement/exports/kv_plot_exports.h"
#include "refinement/exports/kv_profile_files.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/exports/kv_size_strain_files.h"
#include "refinement/exports/kv_structure_inputs.h"
#include "refinement/integrated/kv_integrated_output.h"
#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/listings/kv_analysis.h"
#include "refinement/listings/kv_end_of_run.h"
#include "refinement/listings/kv_listing_state.h"
#include "refinement/listings/kv_results.h"
#include "refinement/search/kv_searches.h"
#include "refinement/setup/kv_conditions.h"
#include "refinement/setup/kv_final_setup.h"
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"

namespace kv {

// The accessor returns a reference to the slot, so this assignment replaces whatever reader was
// there. It has to happen before the control file is read, because the reading calls through the
// slot.
void bind_resolution_reader() { pattern_irf_reader() = Read_Pattern_Irf; }

// Fills two tables: the run-level stage in stages() and two entries of setup_stages(). The phase,
// profile and final set-up binders write other fields of setup_stages(), so these binders can run
// in any order or alone without undoing each other.
void bind_setup_stage() {
  stages().Conditions_Of_Run = [] { Conditions_Of_Run(); };
  setup_stages().Check_Xray_Coefficients = Check_Xray_Coefficients;  // the kernels module's
  setup_stages().Wavelength_Histogram = Wavelength_Histogram;        // the Laue tables
}

// Only stores the functions; nothing is written until the set-up calls the entries. A test that
// binds this group alone leaves the profile and final entries of the same table as they were.
void bind_phase_setup_stages() {
  SetupStages& s = setup_stages();
  s.Phase_Header = write_phase_header;
  s.Phase_Data = write_phase_data;
  s.Phase_Atoms = write_atom_tables;
  s.Multiple_Cell_Matrix = write_multiple_cell_matrix;
  s.Phase_Composition = write_phase_composition;
}

void bind_profile_setup_stages() {
  SetupStages& s = setup_stages();
  s.Phase_Profile_Block = write_profile_block;
  s.Phase_Constraints = write_phase_constraints;
  s.Phase_Reflections = prepare_phase_pattern;
  // The check is looked up when the stage runs, not when it is bound, so a check_kernel_choice
  // installed or replaced after binding is still the one called. With none installed the stage
  // does nothing.
  s.Kernel_Choice = [] {
    if (const auto& check = profile_setup_services().check_kernel_choice) check();
  };
}

// Besides the set-up table this fills final_setup_services(), a separate table, so putting back
// setup_stages() alone does not undo this binder.
void bind_final_setup_stages() {
  SetupStages& s = setup_stages();
  s.Montecarlo_Parameter_Count = write_montecarlo_count;
  s.Annealing_Parameter_Count = write_annealing_count;
  s.Limits_And_Names = write_limits_and_names;
  s.final_checks = final_checks;
  s.Calculation_Modes = Write_Calc_Mode;
  // Here the caller supplies the 16-element array and receives the ratios in it. The cycle link of
  // the same name, bound in bind_integrated_path, takes only the pattern and stores the ratios in
  // the set-up state instead.
  final_setup_services().Simulate_Flipping_Ratios = [](int32_t p, std::array<float, 16>& ratio) {
    Simulate_Flipping_Ratios(p, ratio);
  };
}

// Also called by bind_cw_profile_path, so it needs a call of its own only where the
// constant-wavelength entries are to stay unbound.
void bind_tof_ed_profile_paths() {
  CycleLinks& l = cycle_links();
  l.Reflection_Params_Tof = Reflection_Params_Tof;
  l.Calc_Profile_Tof = Calc_Profile_Tof;
  l.Reflection_Params_Ed = Reflection_Params_Ed;
  l.Calc_Profile_Ed = Calc_Profile_Ed;
}

// Binds three constant-wavelength pairs (general, Fast and Pv), then the time-of-flight and energy
// pairs through the call at its end. Each pair is a reflection-parameter routine and the profile
// routine that goes with it; replace both together, so that a profile is not computed with the
// parameters of another path.
void bind_cw_profile_path() {
  CycleLinks& l = cycle_links();
  l.Reflection_Params_Cw = Reflection_Params_Cw;
  l.Calc_Profile_Cw = Calc_Profile_Cw;
  l.Reflection_Params_Cw_Fast = Reflection_Params_Cw_Fast;
  l.Calc_Profile_Cw_Fast = Calc_Profile_Cw_Fast;
  l.Reflection_Params_Pv = Reflection_Params_Pv;
  l.Calc_Profile_Pv = Calc_Profile_Pv;
  bind_tof_ed_profile_paths();
}

// The entry point goes into cycle_links(), while the parts of the listing go into listing_links().
// Both are needed: binding only the first would leave the listing's own links as they were.
void bind_results_listing() {
  cycle_links().Write_Refinement_Results = [](int32_t c, int32_t s) { Write_Refinement_Results(c, s); };
  ListingLinks& l = listing_links();
  l.Rfactor_Stats_Pattern = [](int32_t p) { Rfactor_Stats_Pattern(p); };
  l.Write_Reliability_Factors = [](int32_t p, bool o, bool f, int32_t c, std::string_view m) {
    Write_Reliability_Factors(p, o, f, c, m);
  };
  l.Calc_Rfactors_Phase = [](int32_t listing_flag, int32_t c) { Calc_Rfactors_Phase(listing_flag, c); };
  // n and s are references handed straight through, so what the writer changes in them reaches the
  // caller. The magnetic link below passes its n and s the same way; taking either by value would
  // cut that path.
  l.Write_Profile_Params = [](int32_t p, int32_t ph, int32_t& n, bool o, bool f, fio::Array<Logical1, 1>& s) {
    Write_Profile_Params(p, ph, n, o, f, s);
  };
  l.Write_Magnetic_Results = [](int32_t nat, int32_t ph, int32_t off, int32_t& n, bool sp, bool o, bool f,
                                fio::Array<Logical1, 1>& s) { Write_Magnetic_Results(nat, ph, off, n, sp ? 1 : 0, o, f, s); };
}

// The restraints are cycle links, but the background filter is a listing link, so this group also
// touches the table that bind_results_listing fills. The fields differ, and the order of the two
// calls does not matter.
void bind_restraints_and_background_filter() {
  cycle_links().Apply_Soft_Restraints = [](float chi2) { Apply_Soft_Restraints(chi2); };
  cycle_links().Apply_Linear_Restraints = [](float chi2) { Apply_Linear_Restraints(chi2); };
  listing_links().Fourier_Filter_Background = [](int32_t p, int32_t n) { Fourier_Filter_Background(p, n); };
}

void bind_integrated_listing() {
  SxtalListingLinks& l = sxtal_listing_links();
  l.Start_Listing = sxtal_listing_start;
  l.Reflection_Line = sxtal_listing_row;
  l.Finish_Listing = sxtal_listing_finish;
  // The link takes pattern then phase, the writer phase then pattern. Both are int32_t, so the
  // compiler would accept a wrong order without a word; keep the swap when editing.
  l.Calculated_Int_File = [](int32_t ipatt, int32_t iph) { Write_Calculated_Int_File(iph, ipatt); };
  LaueServices& s = laue_services();
  s.Merge_Equivalents = Merge_Equivalents;
  s.Merge_Equivalents_Int = Merge_Equivalents_Int;
}

// Binds the listing and the Laue merge services too, through bind_integrated_listing at its end,
// so a caller of this binder need not call that one.
void bind_integrated_path() {
  CycleLinks& l = cycle_links();
  l.Sxtal_Intensities_Lsq = Sxtal_Intensities_Lsq;
  l.Sxtal_Intensities_Lsq_Dom = Sxtal_Intensities_Lsq_Dom;
  l.Simulate_Flipping_Ratios = [](int32_t p) {
    // Zero-filled, so a phase the simulation does not set gets a ratio of 0 rather than an
    // undefined value.
    std::array<float, 16> ratio{};
    Simulate_Flipping_Ratios(p, ratio);
    // Moves from the 0-based array to the 1-based table: phase 1 takes ratio[0], phase 2 ratio[1].
    // The loop runs to NPHT, not to the number of phases in use, so NPHT must not exceed the 16
    // elements of the array.
    for (int32_t k = 1; k <= NPHT; ++k) setup().Flip_Ratio(k) = ratio[std::size_t(k - 1)];
  };
  l.Simulate_Sxtal_Intensities = Simulate_Sxtal_Intensities;
  l.Sxtal_Statistics = Sxtal_Statistics;
  // The first index is fixed at 1, so the answer depends on the pattern alone and is the same
  // whichever phase is being treated.
  l.Sxtal_Data_Kind = [](int32_t p) { return php(1, p).Itypdata; };
  // Pattern and phase change places here as well. The assignment is unconditional, so it also
  // replaces the fallback that bind_laue_cycle_links may have stored earlier.
  l.Chi2_Integrated = [](int32_t p, int32_t ph) { return Chi2_Intens(ph, p); };
  bind_integrated_listing();
}

void bind_laue_cycle_links() {
  CycleLinks& l = cycle_links();
  l.Laue_Intensities_Lsq = Laue_Intensities_Lsq;
  l.Laue_Intensities_Lsq_Dom = Laue_Intensities_Lsq_Dom;
  l.Laue_Statistics = Laue_Statistics;
  // A fallback that returns the stored CHI2_PHASE value and is set only while the link is empty.
  // With bind_integrated_path in use, Chi2_Intens ends up bound whichever of the two binders runs
  // first; the stored value serves when the Laue group is bound alone.
  if (!l.Chi2_Integrated) l.Chi2_Integrated = [](int32_t p, int32_t ph) { return integrated().CHI2_PHASE(ph, p); };
}

// Most entries are thin wrappers that fit a writer to the link's parameter list. The two
// statistics routines are bound here again although cycle_links() has them, because the end of the
// run calls through its own table; a replacement must be made in both.
void bind_end_of_run_output() {
  EndOfRunLinks& l = end_of_run_links();
  l.Write_New_Pcr = [](int32_t s, int32_t d) { return Write_New_Pcr(s, d); };
  l.Write_Mode_Structures = [](int32_t ph, int32_t nat) { Write_Mode_Structures(ph, nat); };
  l.Write_Magdom_Studio_Files = [](int32_t ph) { Write_Magdom_Studio_Files(ph); };
  // The link has no parameter, so the writer's flag is fixed at true for every call made through
  // it.
  l.write_scene_files = [] { write_scene_files(true); };
  l.close_scene_files = [] { close_scene_files(); };
  l.Write_Cfl_And_Distances = [](int32_t ph) { Write_Cfl_And_Distances(ph); };
  l.Laue_Statistics = [](int32_t p, int32_t ph, int32_t m, int32_t c) { Laue_Statistics(p, ph, m, c); };
  l.Sxtal_Statistics = [](int32_t p, int32_t ph, int32_t m, int32_t c) { Sxtal_Statistics(p, ph, m, c); };
  l.Write_Prf_Header = [](int32_t p, int32_t nvk, int32_t nref, float zero, float ymax) {
    Write_Prf_Header(p, nvk, nref, zero, ymax);
  };
  l.Write_Prf_File = [](int32_t p, int32_t nref, int32_t nvk, float bmin, float ymax) {
    Write_Prf_File(p, nref, nvk, bmin, ymax);
  };
  l.Write_Prf_Columns = [](int32_t p) { Write_Prf_Columns(p); };
  l.Write_Grace_File = [](int32_t p, int32_t nref, float ymax, int32_t n) { Write_Grace_File(p, nref, ymax, n); };
  l.Write_Igor_File = [](int32_t p, int32_t nref, int32_t nph, int32_t n) { Write_Igor_File(p, nref, nph, n); };
  l.Write_Pl1_Pl2_A = [](int32_t p, int32_t nref, float b, float y) { Write_Pl1_Pl2_A(p, nref, b, y); };
  l.Write_Pl1_Pl2_B = [](int32_t p, int32_t nref, float b, float y) { Write_Pl1_Pl2_B(p, nref, b, y); };
  l.Write_Pl1_Pl2_C = [](int32_t p, int32_t nref, float b, float y) { Write_Pl1_Pl2_C(p, nref, b, y); };
  l.Write_Calc_File = [](int32_t p, float ymax) { Write_Calc_File(p, ymax); };
  l.Line_Printer_Plot = [](int32_t p, int32_t& s, int32_t& d) { Line_Printer_Plot(p, s, d); };
  l.Write_Extracted_Intensities = [](int32_t n, int32_t ph, int32_t p) { Write_Extracted_Intensities(n, ph, p); };
  l.Write_Mstf_File = [](int32_t p, int32_t n, int32_t ph) { Write_Mstf_File(p, n, ph); };
  // The target handles one reflection per call, k being its number. The sums and the fs and fe
  // values are references, so they live in the caller and last from one call to the next.
  l.Write_Mic_File = [](int32_t p, int32_t k, float ic, float io, float& sa, float& se, float& sa2, float& se2,
                        int32_t& fs, int32_t& fe) { Write_Mic_Reflection(p, k, ic, io, sa, se, sa2, se2, fs, fe); };
  l.Write_Spr_File = [](int32_t p, int32_t npts) { Write_Spr_File(p, npts); };
  l.Write_Pgf_Sintl = [](int32_t q, int32_t ref, int32_t nq, int32_t nref) { Write_Pgf_Sintl(q, ref, nq, nref); };
  l.Write_Anomalous_Prf = [](int32_t q, int32_t ref, int32_t nq) { Write_Anomalous_Prf(q, ref, nq); };
  l.Write_Size_File = [](int32_t ph, int32_t p) { Write_Size_File(ph, p); };
  l.Write_Strain_File = [](int32_t ph, int32_t p) { Write_Strain_File(ph, p); };
  l.Write_Shelx_Ins = [](int32_t p) { Write_Shelx_Ins(p); };
  l.Write_Fourier_Template = [](int32_t p) { Write_Fourier_Template(p); };
  l.Write_Superflip_Input = [](int32_t p) { Write_Superflip_Input(p); };
  l.Write_Edma_Input = [](int32_t p) { Write_Edma_Input(p); };
  l.Write_Density_Map = [](int32_t ph, int32_t offset, int32_t nat) { Write_Density_Map(ph, offset, nat); };
  l.Write_Atom_Coordinates = [](int32_t ph, int32_t offset) { Write_Atom_Coordinates(ph, offset); };
  l.Write_Phase_Contributions = [](int32_t p, int32_t ph) { Write_Phase_Contributions(p, ph); };
  l.Write_Structure_Cif = [](std::string_view name, int32_t nph, int32_t p) { Write_Structure_Cif(name, nph, p); };
  l.Write_Powder_Cif = [](std::string_view name, int32_t p) { Write_Powder_Cif(name, p); };
  // Adapts 0-based spans to the 1-based vectors that the analysis takes.
  l.Analysis_Of_Refinement = [](int32_t p, int32_t nph, int32_t npar, std::span<const float> chi2,
                                std::span<const float> rb, std::span<const float> rf, std::span<const float> io) {
    Vec<float, NPHT> c, b, f, s;
    // Copies all NPHT entries whatever nph is, and a span's index is not checked, so each of the
    // four spans must hold at least NPHT values. For k = 1, chi2[0] goes to c(1).
    for (int32_t k = 1; k <= NPHT; ++k) {
      c(k) = chi2[std::size_t(k - 1)];
      b(k) = rb[std::size_t(k - 1)];
      f(k) = rf[std::size_t(k - 1)];
      s(k) = io[std::size_t(k - 1)];
    }
    Analysis_Of_Refinement(p, nph, npar, c, b, f, s);
  };
}


// Must run before any stage is called. It only assigns, so calling it again gives the same
// bindings. A new group binder has to be called from here, directly or through another binder, to
// take effect in the programs.
void bind_engine_stages() {
  RunStages& st = stages();
  st.Read_Pcr_File = [](std::optional<int32_t> mode) { Read_Pcr_File(mode); };
  // ierr is passed by reference, so the error state set by the cycles gets back to whoever called
  // the stage.
  st.Refinement_Cycles = [](int32_t& ierr, int32_t npar) { Refinement_Cycles(ierr, npar); };
  st.Simulated_Annealing = [](int32_t pattern, int32_t nre) { Simulated_Annealing(pattern, nre); };
  st.Montecarlo_Search = [](int32_t pattern) { Montecarlo_Search(pattern); };
  st.End_Of_Run_Output = [](int32_t n) { End_Of_Run_Output(n); };
  bind_resolution_reader();    // the control-file reader reads each pattern's resolution file
  bind_setup_stage();          // the set-up of the run after the control file is read
  bind_phase_setup_stages();   // its phase headers, atom tables and compositions
  bind_profile_setup_stages(); // profile blocks, constraints and reflection lists
  bind_final_setup_stages();   // limits and names, final checks, calculation modes
  bind_cw_profile_path();      // the profile paths: constant wavelength, time of flight, energy
  bind_results_listing();      // the per-cycle results listing
  bind_restraints_and_background_filter();  // restraints and the Fourier-filtered background
  bind_end_of_run_output();    // the end-of-run output and the writers it calls
  bind_integrated_path();      // integrated data: intensities, normal equations, statistics
  bind_laue_cycle_links();     // Laue intensities and their statistics
  // The same table the profile, integrated and Laue binders have just filled; the two links added
  // below belong to none of those groups, so a test that uses only group binders does not get
  // them.
  CycleLinks& l = cycle_links();
  l.Background_Profile = [](int32_t i, int32_t k, int32_t p) {
    return extra_background_value(i, k, p);  // the extra background profiles the set-up read
  };
  // The scene files the cycles rewrite when Ls2 is 5.
  l.Write_Studio_File = [](int32_t phase, int32_t offset, std::ostream& out, int32_t mode) {
    // The stream belongs to the caller: this link neither opens nor closes it.
    Write_Studio_File(phase, offset, out, mode);
  };
}

}  // namespace kv
