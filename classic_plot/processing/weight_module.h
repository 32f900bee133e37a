// The element table of the molecular-weight calculator: 201 slots, 1 to 103 the elements by
// atomic number, 104 to 200 empty, 201 deuterium; symbols in upper case once
// definition_data has filled it (tables/element_weights.cpp holds the rows).
#pragma once

#include <array>

#include "runtime/fstr.h"

namespace tvm {

inline constexpr int32_t element_slots = 201;
inline constexpr int32_t deuterium_slot = 201;

struct Weight_module {
  std::array<fio::FStr<2>, element_slots> atomic_symbol;  // element k - 1: slot k
  std::array<float, element_slots> atomic_weight{};       // g/mol
  void reset() { *this = Weight_module{}; }
};
Weight_module& weight_module();

// One row of the transcribed table: slot, symbol as printed, weight.
struct Element_row {
  int32_t slot;
  const char* symbol;
  float weight;
};
extern const Element_row element_rows[104];

}  // namespace tvm
