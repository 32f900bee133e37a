// The rigid-body state of a run and its reset.
#include "refinement/state/kv_rigid.h"

#include "runtime/state_registry.h"

namespace kv {

Rigid_State& rigid() {
  static Rigid_State s;
  return s;
}

namespace {
const fio::Registered_State rigid_registration{"kv::rigid", fio::State_Scope::Run, [] { rigid().reset(); }};
}  // namespace

}  // namespace kv
