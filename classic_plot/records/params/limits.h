// The store's size limits and the count of loaded patterns.
#pragma once

#include <cstdint>

namespace tvm {

struct Limits_params {
  int32_t MaxCourbes = 0;  // pattern slots ("Max_Patterns")
  int32_t MaxPoints = 0;   // points per slot ("Max_Points")
  int32_t MaxRefl = 0;     // reflection slots ("Max_Refl")
  int32_t Npat = 0;        // patterns loaded, in slots 1..Npat
};

}  // namespace tvm
