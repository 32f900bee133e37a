// The run set-up: Conditions_Of_Run prepares every pattern and phase of a run after the control
// file is read, in one fixed order of steps, and lists the conditions of the run in the main
// listing (unit 7), the summary (unit 8) and, when asked, the symmetry (unit 3) and parameter
// (unit 2) files. The steps that other modules own (the phase loop, the wavelength histogram,
// the limits, final checks and calculation modes, the built-in X-ray coefficients) are reached
// through one table of stages; a stage that is not bound is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace kv {

// The whole set-up; a fatal input error stops the program (fio::ProgramStop) after its box.
void Conditions_Of_Run();

// The steps of the set-up that other modules build, in the order Conditions_Of_Run calls them.
struct SetupStages {
  // The Monte Carlo (Cry 2) and simulated-annealing (Cry 3) parameter counts.
  std::function<void()> Montecarlo_Parameter_Count;
  std::function<void()> Annealing_Parameter_Count;
  // The built-in X-ray coefficients of user species k of pattern p (kind 2).
  std::function<void(int32_t k, int32_t p)> Check_Xray_Coefficients;
  // The phase loop: the phase header and its lines in each pattern; the phase data
  // heading, counts, operators and space group; the atom tables (called with the library
  // tolerance at 0.001, only for phases with atoms to list); the multiple-cell matrix
  // (|Jdi| 2); the composition (Jbt 0, |Jbt| 4, 6, 10); the profile block of the phase in each
  // pattern it contributes to; its propagation vectors and constraints; its reflection list,
  // scattering tables and magnetic form factors in each pattern.
  std::function<void(int32_t ph)> Phase_Header;
  std::function<void(int32_t ph)> Phase_Data;
  std::function<void(int32_t ph)> Phase_Atoms;
  std::function<void(int32_t ph)> Multiple_Cell_Matrix;
  std::function<void(int32_t ph)> Phase_Composition;
  std::function<void(int32_t ph, int32_t p)> Phase_Profile_Block;
  std::function<void(int32_t ph)> Phase_Constraints;
  std::function<void(int32_t ph, int32_t p)> Phase_Reflections;
  // After the phase loop: the structure-factor kernels the phases need are checked.
  std::function<void()> Kernel_Choice;
  // The wavelength histogram of the Laue data (some Uni is 10).
  std::function<void()> Wavelength_Histogram;
  // Limits, global-search settings and names, ending with
  // " => End of preliminary calculations !".
  std::function<void()> Limits_And_Names;
  // The final checks, then the calculation modes.
  std::function<void()> final_checks;
  std::function<void()> Calculation_Modes;
};
SetupStages& setup_stages();

// ---- the pieces of the set-up, in the order Conditions_Of_Run calls them (the tests call them too)

// The main listing and the summary; a stream that drops what it is given when not open.
std::ostream& listing_out();
std::ostream& summary_out();
// The title as every title line of the set-up writes it: from the fifth character when it
// begins with "COMM", trailing blanks cut.
std::string listed_title();

// The data-file line and contribution of pattern p to both files.
void write_data_file_line(int32_t p);
// The run conditions of pattern p (job, geometry, refinement and profile lines), with the numerical profile and the
// intensity-correction file read first.
void write_pattern_conditions(int32_t p);
// The output options, data formats and instrument lines.
void write_output_options();
// NCY forced for calculations and searches, then the cycle lines.
void write_cycle_conditions();
// The excluded regions of pattern p.
void write_excluded_regions(int32_t p);
// The number of refined parameters.
void write_refined_count();

// The weighting scheme of pattern p (part of its run conditions) and the global linear
// restraints.
void write_weighting_scheme(int32_t p);
void write_linear_restraints();
// The title of the symmetry file and the header records of the parameter file.
void write_sym_title();
void write_rpa_header();
// The low-angle scale note of pattern p; its supplied scattering data (nothing when it supplies
// none): lower-case names of kind 0 on a pattern that is not neutron, the X-ray coefficients of
// kind 2 looked up, the data listed.
void write_low_angle_note(int32_t p);
void write_supplied_scattering(int32_t p);

// The pattern data: the numerical profile and the correction file are read with the run
// conditions, the points in the second pass.
void read_numerical_profile();
void read_correction_file(int32_t p);
// Points, corrections, weights, range listing and point limit of pattern p.
void read_pattern_points(int32_t p);
// Iwg 3: the variance-correction file of pattern p with n points.
void Read_Variance_Correction(int32_t p, int32_t n);

// The global instrument parameters of pattern p (banner to the displacement lines).
void write_instrument_parameters(int32_t p);
// Integrated-intensity (Uni 10) patterns: files, range, spectrum, absorption, efficiency.
void write_integrated_setup(int32_t p);

// The background: the model line (with the run conditions), the points and the codes fixed in
// excluded regions (first pass), the parameter listing (inside the instrument block), the
// Fourier-filtering limit, the additional profiles and the set-up values of BK (once every
// pattern is read).
void write_background_kind(int32_t p);
void write_background_points(int32_t p);
void write_background_parameters(int32_t p);
void check_fourier_limit(int32_t p);
void read_extra_background_files(int32_t p);
void set_background_values(int32_t p);
// The radiation index (anomalous-dispersion column) of pattern p.
int32_t radiation_index(int32_t p);
// The value at point i of extra background profile k of pattern p as read (0 outside what was
// read), for the cycles.
float extra_background_value(int32_t i, int32_t k, int32_t p);

}  // namespace kv
