// Steps the generic graphics window, its readers and its charts share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/graphics.h"
#include "plot/state/pelv_generic_graphics_state.h"

namespace pelv::detail {

// The whole target in units 0..1, unclipped: the generic window's drawing units.
inline void whole_target(kit::gfx::Graphics& g) {
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clip_off();
}

// The arrays hold every curve that nplots counts (a pie needs only its first).
inline bool curves_ready() {
  const Generic_Graphics_State& s = generic_graphics;
  if (s.nplots < 1 || s.nplots > Generic_Max_Curves) return false;
  const int32_t needed = s.plot_type.trimmed() == "piech" ? 1 : s.nplots;
  for (const auto* a : {&s.x_values, &s.y_values, &s.e_values})
    if (!a->allocated() || a->extent(2) < needed) return false;
  return true;
}

// A word as the kit reads a real; 0 with ok false when it does not read.
float word_real(std::string_view word, bool& ok);

}  // namespace pelv::detail
