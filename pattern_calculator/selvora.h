// The powder pattern calculator's job state: the job record with its defaults, the structure
// it scatters from, the supercell and output choices, the file names, and the working
// objects of a calculation run; and the profile accumulation of a calculated pattern
// (selvora_profile.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_pattern_files.h"
#include "murvlib/murv_reflections_utilities.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"

namespace selvora {

// Radiation of a job.
namespace jobtype {
inline constexpr int32_t xrays = 0, neutrons = 1;
}  // namespace jobtype

// The job as the dialog and the job files hold it. Widths in degrees 2theta, sizes and the
// wavelength in angstrom.
struct Powder_Job {
  fio::FStr<140> Title{"Default Powder Pattern (neutrons)"};
  int32_t Jobtype = jobtype::neutrons;
  float Lambda = 1.56f;
  float U = 0.02f, V = -0.02f, W = 0.12f;  // Caglioti terms of the Gaussian width, deg^2
  float X = 0.0015f;                       // Lorentzian tan(theta) term, deg
  float Ls = 4900.0f;                      // Lorentzian crystallite size
  float Gs = 4900.0f;                      // Gaussian crystallite size
  float Thmin = 1.0f, Thmax = 140.0f, Step = 0.05f;
  float Rec_Volume = 0.0f;                 // reciprocal cell volume, the intensity scale (set by a run)
};

// The largest sin(theta)/lambda of the reflections of a job: sind(min((Thmax + 10) / 2, 90)) / Lambda.
float smax_of(const Powder_Job& job);

// Command_State values.
namespace command_state {
inline constexpr int32_t ok = 0, failed = 1, quit = -1;
}  // namespace command_state

// Everything of one calculator session: made by the main routine, handed by reference.
struct Selvora_State {
  Powder_Job job;
  float Backgd = 20.0f;  // constant background added to every point, counts
  float Smax = smax_of(Powder_Job{});
  murv::Vec3f Cell_Lengths{};  // as typed
  murv::Vec3f Cell_Angles{};
  fio::FStr<40> Spg_Symbol;
  murv::Crystal_Cell Job_Cell;
  murv::Space_Group Job_Group;
  murv::Atom_Site_List Job_Atoms;
  bool Supercell_On = false;
  float RandomB = 0.0f;  // side of the box of random displacements, angstrom
  std::array<int32_t, 3> Supercell_N{1, 1, 1};
  bool List_Atoms = false;        // stored with the job only
  bool List_Reflections = false;  // adds the structure-factor list to the listing
  int32_t Command_State = command_state::ok;
  fio::PathText Job_File_Name;
  fio::PathText Job_Code;
  fio::PathText Output_Data_File;
  fio::PathText Work_Directory;
  // The job file last read, made absolute (the work directory may change before a run): the
  // run's pattern and listing never replace it.
  std::string Loaded_Job_Path;
  // The working objects of the last calculation run.
  murv::Atom_Site_List Calc_Atoms;
  murv::Crystal_Cell Super_Cell;
  murv::Space_Group P1_Group;
  murv::Hkl_Reflection_List Calc_Reflections;
  murv::Diffraction_Pattern Calc_Pattern;
  // The seed of the supercell's random displacements; unset, each run takes one from the clock.
  std::optional<std::vector<int32_t>> Random_Seed;
};

// Job_File_Name, Job_Code, Output_Data_File, Work_Directory and Loaded_Job_Path blank, the job record, Backgd
// and Smax at their defaults; the structure, supercell and list choices are kept.
void Set_Default_Job_Values(Selvora_State& st);

// The number of points of the job's 2theta grid: the integer part of (Thmax - Thmin) / Step
// + 1.02 (0 for a step that is not positive or a range that is not).
int32_t pattern_points(const Powder_Job& job);

// The window of a peak of width H and Lorentzian fraction eta: [2theta - f H, 2theta + f H],
// f = 25, 45, 60 or 90 by n = nint(10 eta) (n <= 2, 3 to 5, 6 or 7, 8 and more).
float window_factor(float eta);

// The calculated profile of the reflections (their multiplicity, sin(theta)/lambda and |F|)
// on the job's 2theta grid: one Thompson-Cox-Hastings pseudo-Voigt per reflection, of the
// widths of the job's resolution terms and sizes, scaled by m Rec_Volume |F|^2 / (2 cos(theta)
// sin^2(theta)). The pattern record is reset and filled (title, grid, ycalc); the background
// is not added. A reflection with sin(theta) or cos(theta) 0 adds nothing.
void Accumulate_Pattern(const Powder_Job& job, const murv::Hkl_Reflection_List& reflections,
                        murv::Diffraction_Pattern& pattern);

// ---- The calculation run (selvora_run.cpp) ---------------------------------------------------

// The pattern of the job: the scattering atoms (the job's, or with Supercell_On the N1 x N2 x N3
// supercell in P 1), the unique reflections up to Smax, their structure factors, the profile,
// then the pattern file Output_Data_File and the listing Job_Code + ".powder", both written
// whole. A failure shows its error box, sets Command_State to 1 and writes nothing.
void Calc_Powder_Pattern(Selvora_State& st);
// The supercell atoms from the orbit positions of the job atoms (with their Biso and
// symbols): for the cells i1, i2, i3 (i1 slowest) and each position m, the position displaced
// by (2 r - 1) box along each axis (three uniform numbers r), over N; label symbol_i1i2i3
// (two digits each), occupancy 1. The generator is seeded with seed, or from the clock.
void Generate_Supercell_Atoms(std::span<const murv::Vec3f> positions, std::span<const float> biso,
                              std::span<const fio::FStr<4>> symbols, const std::array<int32_t, 3>& n,
                              const murv::Vec3f& box, murv::Atom_Site_List& atoms,
                              const std::optional<std::vector<int32_t>>& seed);
// The ".powder" listing of the last run.
void Write_Powder_Listing(const Selvora_State& st, std::ostream& os);

// ---- Job files (selvora_files.cpp) --------------------------------------------------------

// The file selectors of the job files, which the window opens before calling the writers.
inline constexpr std::string_view job_file_filter = "Powder Pattern Calculation File|*.cfl;*.cif|";
inline constexpr std::string_view job_file_title = "Powder Pattern Calculation";
inline constexpr std::string_view template_filter = "CFL file|*.cfl;*.cif|";
inline constexpr std::string_view template_start_name = "SrTiO3_Template.cfl";
inline constexpr std::string_view template_title = "Saving Template for Powder Pattern Calculation";

// Reads Job_File_Name (a CFL or CIF file; without an extension the .cif, else the .cfl file
// that exists) into the structure and, from a CFL file, the job keywords before its first
// atom line. A failure shows its error box and sets Command_State to 1; the job stays as it was.
void Read_Job_File(Selvora_State& st);
// The job as a CFL file with the job keywords.
void write_job_lines(const Selvora_State& st, std::ostream& os);
// Writes the job to Job_Code + ".cfl", or, with a blank Job_Code, to the path chosen in the
// save selector (nullopt when it was cancelled: nothing is written), which then names the job.
void Write_Job_CFL(Selvora_State& st, std::optional<std::string> chosen = std::nullopt);
// Writes the strontium titanate template with the current instrument values to the chosen
// path (nullopt: cancelled, nothing changes) and names the job after it.
void Write_Template_CFL(Selvora_State& st, std::optional<std::string> chosen);

}  // namespace selvora
