// Background subtraction, from background points found by the automatic search or drawn
// with the mouse.
#pragma once

#include <cstdint>

namespace tvm {

// Command 621: the automatic search or the mouse drawing of background points.
void background_points_selection();
// choice 1 automatic, 2 by mouse; click_on_ok.
void background_type_box(int32_t& choice);
// Command 622: the background curve through the points and the data minus it.
void remove_background_contribution();
// choice 1 linear, 2 spline; click_on_ok.
void interpolation_type_box(int32_t& choice);
// The background at every X of the pattern on screen into slot Npat (choice 1 linear,
// 2 spline); the points are consumed (BG_num 0).
void interpolate_background_points(int32_t choice);
// The pattern on screen minus the background curve Npat, as the calculated curve.
void data_moins_background();

}  // namespace tvm
