// The structure-factor state of a run and its reset.
#include "refinement/state/kv_sfac.h"

#include "runtime/state_registry.h"

namespace kv {

SfacState::SfacState() { Atom_Species.allocate_extents({NATS, 2, NPATT}); }
void SfacState::reset() { reset_record(*this); }
SfacState& sfac() {
  static SfacState s;
  return s;
}

namespace {
const fio::Registered_State registration{"kv::sfac", fio::State_Scope::Run, [] { sfac().reset(); }};
}  // namespace

}  // namespace kv
