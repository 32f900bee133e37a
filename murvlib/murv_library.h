// The whole library's start-up state: murv::reset_all() puts every module's state struct back
// as a program finds it when it starts. Program drivers call it before a run and test fixtures
// that span modules before each test. A new module registers its state where it defines it and
// adds its header here.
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
#include "murvlib/murv_structure_files.h"
#include "murvlib/murv_symmetry_tables.h"
#include "murvlib/prof_finger.h"
#include "murvlib/tof_profiles.h"
#include "runtime/state_registry.h"

namespace murv {

// Every module state registers its reset where it is defined (runtime/state_registry.h): the
// states of the headers below with them, the others with the source file that defines them, which
// any program that can have touched such a state links.
inline void reset_all() { fio::reset_states(fio::State_Scope::Library); }

}  // namespace murv
