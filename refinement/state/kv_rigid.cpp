// The rigid-body state of a run and its reset.
#include "refinement/state/kv_rigid.h"

#include "runtime/registered_record.h"

namespace kv {

const fio::Registered_Record<Rigid_State> rigid_record{"kv::rigid", fio::State_Scope::Run};

Rigid_State& rigid() { return rigid_record(); }

}  // namespace kv
