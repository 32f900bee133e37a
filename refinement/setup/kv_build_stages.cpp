// The engine's stages bound for a front end.
#include "refinement/setup/kv_build_stages.h"

#include <ostream>

#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/data/kv_resolution.h"
#include "refinement/exports/kv_scene_files.h"
#include "refinement/integrated/kv_laue.h"
#include "refinement/integrated/kv_sxtal.h"
#include "refinement/listings/kv_end_of_run.h"
#include "refinement/listings/kv_results.h"
#include "refinement/setup/kv_conditions.h"
#include "refinement/setup/kv_final_setup.h"
#include "refinement/setup/kv_phase_setup.h"
#include "refinement/setup/kv_profile_setup.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_run.h"

namespace kv {

void Bind_Engine_Stages() {
  stages().Read_Pcr_File = [](std::optional<int32_t> mode) { Read_Pcr_File(mode); };
  stages().Refinement_Cycles = [](int32_t& ierr, int32_t npar) { Refinement_Cycles(ierr, npar); };
  bind_resolution_reader();    // the control-file reader reads each pattern's resolution file
  bind_setup_stage();          // the set-up of the run after the control file is read
  bind_phase_setup_stages();   // its phase headers, atom tables and compositions
  bind_profile_setup_stages(); // profile blocks, constraints and reflection lists
  bind_final_setup_stages();   // limits and names, final checks, calculation modes
  Bind_Cw_Profile_Path();      // the general constant-wavelength profile path
  Bind_Results_Listing();      // the per-cycle results listing
  Bind_Restraints_And_Background_Filter();  // restraints and the Fourier-filtered background
  Bind_End_Of_Run_Output();    // the end-of-run output and the writers it calls
  Bind_Integrated_Path();      // integrated data: intensities, normal equations, statistics
  Bind_Laue_Cycle_Links();     // Laue intensities and their statistics
  cycle_links().Background_Profile = [](int32_t i, int32_t k, int32_t p) {
    return Extra_Background_Value(i, k, p);  // the extra background profiles the set-up read
  };
  // The scene files the cycles rewrite when Ls2 is 5.
  cycle_links().Write_Studio_File = [](int32_t phase, int32_t offset, std::ostream& out, int32_t mode) {
    Write_Studio_File(phase, offset, out, mode);
  };
}

}  // namespace kv
