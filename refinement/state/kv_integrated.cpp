// The integrated-data state of a run.
#include "refinement/state/kv_integrated.h"

#include "refinement/state/kv_model.h"
#include "runtime/state_registry.h"

namespace kv {

Integrated_State& integrated() {
  static Integrated_State s;
  return s;
}

namespace {
const fio::Registered_State integrated_registration{"kv::integrated", fio::State_Scope::Run,
                                                    [] { integrated().reset(); }};
}  // namespace

float Bank_Angle_To_Write(int32_t p) {
  const Integrated_State& s = integrated();
  return s.TwoTheta_Bank_Held(p) != 0 ? s.TwoTheta_Bank_Saved(p) : pat(p).Two_Theta_Bank;
}

}  // namespace kv
