// The integrated-data state of a run.
#include "refinement/state/kv_integrated.h"

#include "refinement/state/kv_model.h"
#include "runtime/registered_record.h"

namespace kv {

const fio::Registered_Record<Integrated_State> integrated_record{"kv::integrated", fio::State_Scope::Run};

// The header's accessors, such as SumF2, return references into this one record, so assigning
// through them changes it for every caller.
Integrated_State& integrated() { return integrated_record(); }

// With the held flag zero, as after a reset, the model's value is already in degrees. A 90 degree
// bank held as 2 sin 45 = 1.414 would otherwise be written as 1.414 degrees.
float bank_angle_to_write(int32_t p) {
  const Integrated_State& s = integrated();
  return s.TwoTheta_Bank_Held(p) != 0 ? s.TwoTheta_Bank_Saved(p) : pat(p).Two_Theta_Bank;
}

}  // namespace kv
