// The single instance of the export writers' run state and its reset.
#include "refinement/exports/kv_export_state.h"

#include "runtime/state_registry.h"

namespace kv {

Export_State& export_state() {
  static Export_State s;
  return s;
}

namespace {
const fio::Registered_State export_registration{"kv::exports", fio::State_Scope::Run, [] { export_state().reset(); }};
}  // namespace

}  // namespace kv
