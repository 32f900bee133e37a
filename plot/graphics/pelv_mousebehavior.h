// The reflections under the cursor: the search in the reflection list of the .prf profile and
// in the generated reflections, and the box of their labels drawn beside the cursor.
#pragma once

#include <cstdint>

#include "plot/state/pelv_profile_slots_state.h"


namespace pelv {

// At most this many reflections are listed under the cursor.
inline constexpr int32_t Max_Found_Reflections = 28;
using Found_List = One_Based<int32_t, Max_Found_Reflections>;

// The .prf reflections within 2 % of the x window of plot point (x, y), while y is in the band
// of tick rows: count and found (index order, zeros after), whether the box must be drawn anew
// (changed) or erased (cleared). The count is kept for the clipboard. A .prf slot outside
// 1..nperfiles stops the program.
void Search_PRF_Refl(float x, float y, bool& changed, bool& cleared, int32_t& count, Found_List& found);
// The generated marks within 1 % of the x window whose line reaches above y.
void Search_HKLGen_Refl(float x, float y, bool& changed, bool& cleared, int32_t& count, Found_List& found);

// A search into found_count and found_refl and what it asks for on the window: the picture
// put back, or the found marks highlighted with the box of their labels (30 characters for
// the .prf reflections, 12 for the generated ones).
void Show_PRF_Refl(float x, float y);
void Show_HKLGen_Refl(float x, float y);

}  // namespace pelv
