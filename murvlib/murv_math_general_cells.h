// Reduction of a fractional coordinate into the cell by whole steps.
#pragma once

namespace murv {

// Brings v into [0, top) (0 < top <= 1) by whole steps, with the same result as adding 1
// while v < 0 and then taking 1 away while v >= top, one step at a time, gives for any value
// that loop can finish; returns the steps added (negative when taken away). A value that is
// not finite stays as it is and gives 0.
float whole_steps_into_cell(float& v, float top = 1.0f);

}  // namespace murv
