// The single instance of the cycle state and its reset, registered for every run.
#include "refinement/state/kv_cycle.h"

#include "runtime/state_registry.h"

namespace kv {

Cycle_State& cycle() {
  static Cycle_State s;
  return s;
}

namespace {
const fio::Registered_State cycle_registration{"kv::cycle", fio::State_Scope::Run, [] { cycle().reset(); }};
}  // namespace

}  // namespace kv
