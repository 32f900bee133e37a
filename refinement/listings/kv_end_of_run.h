// The end-of-run output of a refinement job: the updated control file, the background,
// difference and simulated-pattern files, the inverse matrix and the correlations, the observed
// intensities, R factors and weight fractions of every phase, the reflection files and the
// reflection table of the listing, the micro-structure header and averages, the TOF look-up
// file, the symbolic names with the sequential-results file, and the array dimensions. The
// writers of other modules are reached through end_of_run_links(), so a build (or a test)
// binds what it has; a link left empty is reported by a message line and skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "refinement/state/kv_limits.h"
#include "runtime/array.h"

namespace kv {

// ---- the writers of other modules -------------------------------------------------------------

struct EndOfRunLinks {
  // The control file with the current values (true when it was written).
  std::function<bool(int32_t Iscale, int32_t Idif)> Write_New_Pcr;
  // Anomalous-difference patterns: (pattern, reference, Npts of both) and (pattern, reference, Npts).
  std::function<void(int32_t q, int32_t ref, int32_t nq, int32_t nref)> Write_Pgf_Sintl;
  std::function<void(int32_t q, int32_t ref, int32_t nq)> Write_Anomalous_Prf;
  std::function<void(int32_t phase, int32_t nat)> Write_Mode_Structures;
  std::function<void(int32_t phase)> Write_Magdom_Studio_Files;
  std::function<void(int32_t pattern, int32_t npts)> Write_Spr_File;
  // The scene files and drawing inputs of every phase (first refined pattern), then the closing
  // of the scene units.
  std::function<void()> write_scene_files, close_scene_files;
  std::function<void(int32_t phase)> Write_Cfl_And_Distances;
  std::function<void(int32_t pattern)> Write_Shelx_Ins, Write_Fourier_Template, Write_Superflip_Input,
      Write_Edma_Input;
  std::function<void(int32_t pattern, int32_t phase, int32_t mode, int32_t aux)> Laue_Statistics, Sxtal_Statistics;
  // The reflection's line of the micro-structure file on unit 29: (pattern, reflection, Icr,
  // Iobs, sum of sizes, of strains, of squared sizes, of squared strains, size flag, strain flag).
  std::function<void(int32_t p, int32_t k, float icr, float iobs, float& size, float& strain, float& size2,
                     float& strain2, int32_t& size_flag, int32_t& strain_flag)>
      Write_Mic_File;
  std::function<void(int32_t phase, int32_t pattern)> Write_Size_File, Write_Strain_File;
  std::function<void(int32_t n, int32_t phase, int32_t pattern)> Write_Extracted_Intensities;
  std::function<void(int32_t phase, int32_t offset, int32_t nat)> Write_Density_Map;
  std::function<void(int32_t phase, int32_t offset)> Write_Atom_Coordinates;
  std::function<void(int32_t pattern, float y_max)> Write_Calc_File;
  std::function<void(int32_t pattern, int32_t nref, float bkg_min, float y_max)> Write_Pl1_Pl2_A, Write_Pl1_Pl2_B,
      Write_Pl1_Pl2_C;
  std::function<void(int32_t pattern, int32_t nref, float y_max, int32_t npts)> Write_Grace_File;
  std::function<void(int32_t pattern, int32_t nvk, int32_t nref, float zero, float y_max)> Write_Prf_Header;
  std::function<void(int32_t pattern, int32_t nref, int32_t nph, int32_t npts)> Write_Igor_File;
  std::function<void(int32_t pattern, int32_t nref, int32_t nvk, float bkg_min, float y_max)> Write_Prf_File;
  std::function<void(int32_t pattern)> Write_Prf_Columns;
  std::function<void(int32_t pattern, int32_t& Iscale, int32_t& Idif)> Line_Printer_Plot;
  std::function<void(int32_t pattern, int32_t nref, int32_t phase)> Write_Mstf_File;
  // (pattern, Nph, Nrefpar, then per phase of the pattern: intensity Chi2, Bragg R, RF, sum of Iobs).
  std::function<void(int32_t p, int32_t nph, int32_t npar, std::span<const float> chi2, std::span<const float> rb,
                     std::span<const float> rf, std::span<const float> sum_iobs)>
      Analysis_Of_Refinement;
  std::function<void(std::string_view name, int32_t nph, int32_t pattern)> Write_Structure_Cif;
  std::function<void(std::string_view name, int32_t pattern)> Write_Powder_Cif;
  std::function<void(int32_t pattern, int32_t phase)> Write_Phase_Contributions;
};
EndOfRunLinks& end_of_run_links();

// ---- the driver's own results ---------------------------------------------------------------

struct EndOfRunState {
  int32_t Iscale = 100, Idif = 100;
  // Per phase and pattern, cleared at entry: Bragg R (%), RF (%), sum of Iobs, intensity Chi2.
  Mat<float, NPHT, NPATT> RBragg_Tab, RF_Tab, Sum_Iobs_Tab, Chi2_Int_Tab;
  Vec<float, NPATT> Max_Intensity, Min_Background;
  // Per pattern: YC holds the background too (final_profile_arrays has added it), so a
  // picture drawn from now on must not add it again.
  Vec<bool, NPATT> Background_In_YC;
  Vec<bool, NPATT> Tof_Irf_Flag;
  // Weight fractions (%) and their deviations for the phases of the last pattern processed.
  Vec<float, NPHT> Weight_Fraction, Weight_Sigma;
  int32_t Reference_Pattern = 0;  // of the anomalous-difference patterns (0 none)
  int32_t Tof_Irf_Unit = 0, Tof_Irf_Rows = 0;
  float Tof_Irf_Last_D = 0;
  EndOfRunState() { Min_Background.fill(1.0e20f); }
  void reset() { reset_record(*this); }
};
EndOfRunState& end_of_run();

// ---- the driver --------------------------------------------------------------------------------

// Every result of the job after the cycles (or the search); nph_dim is the size of the
// per-phase work arrays (16).
void End_Of_Run_Output(int32_t nph_dim);

// ---- steps with their own layouts (the driver calls them; tests call them directly) -----------

// The Ppl files of pattern p on unit 12 (kind -12): 2 background, 3 difference, 4 XYDATA.
void write_ppl_file(int32_t p);
// YC(i) += background (Background_In_YC), Min_Background / Max_Intensity, and Y = YC for
// calculation jobs.
void final_profile_arrays(int32_t p);
// The simulated pattern with Poisson noise (.sim, unit 14).
void write_simulated_pattern(int32_t p);
// Ins -11: YC rescaled by the monitor column of the data file (the raw counts into Y).
void monitor_scaling(int32_t p);
// The inverse of the least-squares matrix (Mat 3) and the correlations above 50 % on unit 7.
void list_correlations(bool with_matrix);
// The rounded correlation of parameters i and j in %, or nothing for a zero diagonal product.
bool correlation_percent(int32_t i, int32_t j, int32_t& percent);
// The control-file update rule; true when the update went to ".new" by the rule (Pcr set to 2).
bool update_control_file();
// The average apparent size and maximum strain of a .mic file.
void write_microstructure_averages(std::ostream& out, int32_t n_size, int32_t n_strain, float size, float size2,
                                   float strain, float strain2);
// The symbolic names block on unit 7 and the sequential-results file.
void write_symbolic_names();
void write_sequential_file();
// The dimension listing on the given unit.
void Write_Array_Dimensions(int32_t unit);
void Write_Array_Dimensions(std::ostream& out);

}  // namespace kv
