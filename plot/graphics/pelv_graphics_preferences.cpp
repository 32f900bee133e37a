// The drawing preferences put back to their defaults (the record's reset(), beside it in
// state/), and the sizes the preferences keep in thousandths.
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_preferences_state.h"

namespace pelv {

void Default_Graph_Preferences() { plot_preferences.reset(); }

float Milli_To_Unit(int32_t size) { return float(size) / 1000.0f; }
float Milli_To_Unit2(int32_t size) { return 2.0f * float(size) / 1000.0f; }

}  // namespace pelv
