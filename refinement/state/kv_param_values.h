// The values of the two parameter tables that the profile, listing and export routines read.
#pragma once

#include <cstdint>

#include "refinement/state/kv_params.h"

namespace kv {

// The value of slot `slot` of phase ph in pattern p.
inline float& pv(int32_t ph, int32_t slot, int32_t p) { return params().Phase_Values(ph, slot, p); }
// The value of global slot `slot` of pattern p.
inline float& gv(int32_t slot, int32_t p) { return params().Global_Values(slot, p); }

}  // namespace kv
