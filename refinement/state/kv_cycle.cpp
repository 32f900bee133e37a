// The single instance of the cycle state and its reset, registered for every run.
#include "refinement/state/kv_cycle.h"

#include "runtime/registered_record.h"

namespace kv {

const fio::Registered_Record<Cycle_State> cycle_record{"kv::cycle", fio::State_Scope::Run};

Cycle_State& cycle() { return cycle_record(); }

}  // namespace kv
