// The routines of other modules that the searches call, bound to this build's own: the
// magnetic kernels without derivatives, the rigid-body kernel of job 4, the flipping ratio
// and the extinction correction of integrated data.
#include "refinement/integrated/kv_sxtal.h"  // Extinction_Correction
#include "refinement/kernels/kv_aspherical.h"
#include "refinement/kernels/kv_kernels.h"
#include "refinement/kernels/kv_rigid_bodies.h"
#include "refinement/state/kv_search.h"
#include "runtime/state_registry.h"

namespace kv {

namespace {

// The kernels this build has for the searches (the magnetic ones without derivatives
// included, and the flipping ratio), and the extinction correction of integrated data.
SearchServices built_in_services() {
  SearchServices s;
  s.Sfac_Rigid_Body_SA = Sfac_Rigid_Body_SA;
  s.Extinction_Correction = Extinction_Correction;
  s.Sfac_Magnetic_Opt = Sfac_Magnetic_Opt;
  s.Sfac_Magnetic_Basis_Opt = Sfac_Magnetic_Basis_Opt;
  s.Aspherical_Sfac = Aspherical_Sfac;
  return s;
}
SearchServices& the_search_services() {
  static SearchServices s = built_in_services();
  return s;
}
const fio::Registered_State search_services_registration{"kv::search_services", fio::State_Scope::Program,
                                                         [] { the_search_services() = built_in_services(); }};

}  // namespace

SearchServices& search_services() { return the_search_services(); }

}  // namespace kv
