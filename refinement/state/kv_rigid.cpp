// The rigid-body state of a run and its reset.
#include "refinement/state/kv_rigid.h"

#include "runtime/registered_record.h"

namespace kv {

const fio::Registered_Record<RigidState> rigid_record{"kv::rigid", fio::State_Scope::Run};

RigidState& rigid() { return rigid_record(); }

}  // namespace kv
