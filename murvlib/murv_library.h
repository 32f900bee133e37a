// The whole library's start-up state: murv::reset_all() puts every module's state struct back
// as a program finds it when it starts. Program drivers call it before a run and test fixtures
// that span modules before each test; a new module adds its reset here.
#pragma once

#include "murvlib/murv_atoms.h"
#include "murvlib/murv_bond_valence.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_density_maps.h"
#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_geometry.h"
#include "murvlib/murv_math_3d.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_molecules.h"
#include "murvlib/murv_numor_data.h"
#include "murvlib/murv_optimization_lsq.h"
#include "murvlib/murv_pattern_files.h"
#include "murvlib/murv_random_deviates.h"
#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_scattering_tables.h"
#include "murvlib/murv_spherical_functions.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/prof_finger.h"
#include "murvlib/tof_profiles.h"

namespace murv {

inline void reset_all() {
  math_general_state.reset();
  math_3d_state.reset();
  string_utilities_state.reset();
  random_deviates_state.reset();
  spherical_functions_state.reset();
  crystal_metrics_state.reset();
  symmetry_tables_state.reset();
  crystallographic_symmetry_state.reset();
  atoms_state.reset();
  geometry_state.reset();
  messages_state.reset();
  tof_profiles_state.reset();
  prof_finger_state.reset();
  reflections_utilities_state.reset();
  scattering_tables_state.reset();
  pattern_files_state.reset();
  density_maps_state.reset();
  optimization_lsq_state.reset();
  molecules_state.reset();
  numor_data_state.reset();
  bond_valence_state.reset();
  diffractometer_geometry_state.reset();
}

}  // namespace murv
