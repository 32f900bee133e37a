// kv2k, the console build of the refinement program.
#include <iostream>
#include <string>
#include <vector>

#include "refinement/console/kv2k_state.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/listings/kv_results.h"
#include "refinement/setup/kv_conditions.h"
#include "refinement/setup/kv_final_setup.h"
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/errors.h"
#include "runtime/units.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  kv::reset_program_state();
  // The stages of a run that this build has; a run that reaches one it lacks stops there
  // with a message naming it.
  kv::stages().Read_Pcr_File = [](std::optional<int32_t> mode) { kv::Read_Pcr_File(mode); };
  kv::stages().Refinement_Cycles = [](int32_t& ierr, int32_t npar) { kv::Refinement_Cycles(ierr, npar); };
  kv::console_links().Chi2_Global = [] { return kv::cycle().Chi2_Global; };
  kv::bind_resolution_reader();  // the control-file reader reads each pattern's resolution file
  kv::bind_setup_stage();        // the set-up of the run after the control file is read
  kv::bind_phase_setup_stages(); // its phase headers, atom tables and compositions
  kv::bind_profile_setup_stages(); // profile blocks, constraints and reflection lists
  kv::bind_final_setup_stages();   // limits and names, final checks, calculation modes
  kv::Bind_Cw_Profile_Path();  // the general constant-wavelength profile path
  kv::Bind_Results_Listing();  // the per-cycle results listing
  kv::Bind_Integrated_Path();  // integrated data: intensities, normal equations, statistics
  kv::Bind_Laue_Cycle_Links();  // Laue intensities and their statistics
  kv::cycle_links().Background_Profile = [](int32_t i, int32_t k, int32_t p) {
    return kv::Extra_Background_Value(i, k, p);  // the extra background profiles the set-up read
  };
  // The scene files the cycles rewrite when Ls2 is 5.
  kv::cycle_links().Write_Studio_File = [](int32_t phase, int32_t offset, std::ostream& out, int32_t mode) {
    kv::Write_Studio_File(phase, offset, out, mode);
  };
  return fio::run_main([&] { return kv::Refinement_Console_Main(args, fio::console_in()); }, std::cerr);
}
