// The order of the run set-up: library tables, codes decoded and encoded, the two passes over
// the patterns (run conditions, then instrument, background and data), the background values
// once every pattern is read, the phase loop, the second decoding and its early return, the
// limits and names, the final checks and the calculation modes.
#include <cmath>
#include <cstdlib>

#include "murvlib/murv_math_general.h"       // set_epsg
#include "murvlib/murv_scattering_tables.h"  // Fill_*, Free_*
#include "murvlib/murv_string_utilities.h"   // findfmt_error_code
#include "refinement/codes/kv_codewords.h"
#include "refinement/control_file/kv_pcr_lines.h"  // pcr_find_read_number
#include "refinement/data/kv_resolution.h"   // Write_Irf_Listing
#include "refinement/integrated/kv_laue.h"   // Wavelength_Histogram
#include "refinement/kernels/kv_kernels.h"   // Check_Xray_Coefficients
#include "refinement/setup/kv_setup_detail.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_setup.h"
#include "runtime/registered_record.h"

namespace kv {

using namespace setup_detail;

namespace {

constexpr int32_t Kind_Sym_File = 3, Kind_Rpa_File = 4;
constexpr int32_t Cry_Montecarlo = 2, Cry_Annealing = 3;
constexpr int32_t Uni_Integrated = 10;
constexpr float Phase_Epsg = 0.001f;

template <class Fn, class... A>
void call(const Fn& fn, A... a) {
  if (fn) fn(a...);
}

int32_t npatt() { return dims().npatt; }

// The element, anomalous-dispersion, X-ray and magnetic form-factor tables the set-up reads.
void fill_library_tables() {
  murv::Fill_Element_Table();
  murv::Fill_Anomalous_Table();
  murv::Fill_Xray_Form_Table();
  murv::Fill_Magnetic_Form_Tables();
}

// Released at the end of the set-up, in this order.
void free_library_tables() {
  murv::Free_Element_Table();
  murv::Free_Anomalous_Table();
  murv::Free_Magnetic_Form_Tables();
  murv::Free_Xray_Form_Table();
}

// The Monte Carlo parameter count, the global linear restraints and the annealing parameter
// count, each when the run asks for it.
void search_counts_and_restraints() {
  const Run_Controls& r = runc();
  if (r.Cry == Cry_Montecarlo) call(setup_stages().Montecarlo_Parameter_Count);
  if (r.NLI >= 1) write_linear_restraints();
  if (r.Cry == Cry_Annealing) call(setup_stages().Annealing_Parameter_Count);
}

// The symmetry and parameter files when asked, the input/output heading, then the symmetry
// file's title and the parameter file's header.
void open_output_files() {
  const Run_Controls& r = runc();
  if (r.Sym >= 1) {
    Open_Run_File(Kind_Sym_File, 1, 0);
    if (Run_Failed()) stop(Run_Message());
  }
  if (r.Rpa >= 1) {
    Open_Run_File(Kind_Rpa_File, 1, 0);
    if (Run_Failed()) stop(Run_Message());
  }
  out7("(/a/)", " ==> INPUT/OUTPUT OPTIONS:");
  if (r.Sym == 1) write_sym_title();
  if (r.Rpa >= 1) write_rpa_header();
}

// The first pass over the patterns: data-file lines, title, run conditions, search counts and
// restraints, output files and options, cycles, low-angle notes, background points and excluded
// regions, supplied scattering data, resolution listings and the refined-parameter count.
void first_pass() {
  const int32_t n = npatt();
  for (int32_t p = 1; p <= n; ++p) write_data_file_line(p);
  out8("(a)", " => Title:" + listed_title());
  for (int32_t p = 1; p <= n; ++p) write_pattern_conditions(p);
  search_counts_and_restraints();
  open_output_files();
  write_output_options();
  write_cycle_conditions();
  for (int32_t p = 1; p <= n; ++p)
    if (!pat(p).Integrated_Flag) write_low_angle_note(p);
  for (int32_t p = 1; p <= n; ++p) {
    if (pat(p).Integrated_Flag) continue;
    write_background_points(p);
    write_excluded_regions(p);
  }
  for (int32_t p = 1; p <= n; ++p) write_supplied_scattering(p);
  for (int32_t p = 1; p <= n; ++p)
    if (pat(p).Res != 0) Write_Irf_Listing(p);
  write_refined_count();
}

// The second pass: instrument parameters and data of every profile pattern, the integrated set-up
// of every Laue pattern.
void second_pass() {
  for (int32_t p = 1; p <= npatt(); ++p) {
    const Pattern_Controls& c = pat(p);
    if (c.Integrated_Flag && c.Uni != Uni_Integrated) continue;
    write_instrument_parameters(p);
    if (c.Uni == Uni_Integrated) {
      write_integrated_setup(p);
      continue;
    }
    read_pattern_points(p);
    if (c.Nba == 2 && c.Bkg_Sign == -1) check_fourier_limit(p);
  }
}

// Once every pattern is read: the extra background profiles and the background values, then the
// radiation index of every pattern.
void backgrounds_and_radiation() {
  for (int32_t p = 1; p <= npatt(); ++p) {
    if (pat(p).Integrated_Flag) continue;
    read_extra_background_files(p);
    set_background_values(p);
  }
  for (int32_t p = 1; p <= npatt(); ++p) setup().Anom_Col(p) = radiation_index(p);
}

// The phase loop's work for one phase: header and data, the atom tables with the phase tolerance,
// the profile block in each pattern it contributes to, constraints and reflections.
void phase_steps(int32_t ph) {
  SetupStages& s = setup_stages();
  const Phase_Controls& c = kv::ph(ph);
  const int32_t jbt = std::abs(c.Jbt);
  call(s.Phase_Header, ph);
  call(s.Phase_Data, ph);
  if (!(jbt == 3 || (jbt == 2 && c.Nat == 0))) {
    murv::set_epsg(Phase_Epsg);
    call(s.Phase_Atoms, ph);
    if (std::abs(c.Jdi) == 2) call(s.Multiple_Cell_Matrix, ph);
    if (c.Jbt == 0 || jbt == 4 || jbt == 6 || jbt == 10) call(s.Phase_Composition, ph);
    murv::set_epsg_default();
  }
  for (int32_t p = 1; p <= npatt(); ++p)
    if (php(ph, p).Contrib != 0) call(s.Phase_Profile_Block, ph, p);
  call(s.Phase_Constraints, ph);
  for (int32_t p = 1; p <= npatt(); ++p) call(s.Phase_Reflections, ph, p);
}

bool any_laue_pattern() {
  for (int32_t p = 1; p <= NPATT; ++p)
    if (pat(p).Uni == Uni_Integrated) return true;
  return false;
}

bool any_calculation_job() {
  for (int32_t p = 1; p <= npatt(); ++p)
    if (std::abs(pat(p).Job) >= 2) return true;
  return false;
}

}  // namespace

const fio::Registered_Record<SetupStages> setup_stages_record{"kv::setup_stages", fio::State_Scope::Program};

SetupStages& setup_stages() { return setup_stages_record(); }

std::ostream& listing_out() { return unit_stream(Unit_Listing); }
std::ostream& summary_out() { return unit_stream(Unit_Summary); }

std::string listed_title() {
  const std::string_view t = runc().Pcr_Title.view();
  const std::string_view shown = t.substr(0, 4) == "COMM" ? t.substr(4) : t;
  return std::string(fio::trim_view(shown));
}

namespace setup_detail {

std::ostream& unit_stream(int32_t unit) {
  static std::ostream discard(nullptr);
  fio::Unit* u = run_unit(unit);
  return u && u->writable() ? u->out() : discard;
}

void stop(std::string_view message) {
  Stop_Warning_Box(message, 1);
  throw fio::ProgramStop(std::string(message), 1);  // not reached: the box stops
}

}  // namespace setup_detail

namespace {

// The line of the control file that gave the refused code, when the reader noted it.
void name_line_of_refused_code() {
  if (const PcrReadNumber* n = pcr_find_read_number(codes().Refused_Code)) pcr_name_line(n->line);
}

}  // namespace

void Conditions_Of_Run() {
  fill_library_tables();
  Set_Codewords();
  // A code beyond the parameter limit ends the set-up here, while the finder's message lines
  // still name it: the data readers clear them, and encoding would turn the undecoded codes
  // into fixed parameters that the second decoding then accepts.
  if (murv::findfmt_error_code > 0) {
    name_line_of_refused_code();
    return;
  }
  Encode_Codewords();
  first_pass();
  second_pass();
  backgrounds_and_radiation();
  for (int32_t k = 1; k <= runc().Nph; ++k) phase_steps(k);
  call(setup_stages().Kernel_Choice);
  if (any_laue_pattern()) call(setup_stages().Wavelength_Histogram);
  Set_Codewords();
  // Only a positive code is an error: the data readers leave the finder's end-of-file code
  // (-1) behind them.
  if (murv::findfmt_error_code > 0) {
    Write_Message_Line(" => W A R N I N G : error after modifying codes! ");
    return;
  }
  call(setup_stages().Limits_And_Names);
  if (any_calculation_job()) return;
  call(setup_stages().final_checks);
  if (runc().Sym == 1) front().Units.close(Unit_Sym);
  free_library_tables();
  call(setup_stages().Calculation_Modes);
}

}  // namespace kv
