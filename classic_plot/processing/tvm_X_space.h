// X-space conversion of the plotted curves: the router over the elementary steps, the
// wavelength and X-space commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvm {

// Converts the plotted curves, excluded regions and drawn range from one space code
// ("2theta", "tof", "energy", "q", "d", "stl", "1sd") to another and sets the X title.
// Every wavelength and coefficient the chain needs is asked before any value changes; a
// chain that cannot be done leaves everything as it was.
void transf_x_space(const std::string& from, const std::string& to);
// True when the last transf_x_space call refused its chain.
bool x_space_refused();
void change_x_space_from_x1_to_x2();
void change_wave_length();
// The plotted curves' times of flight, excluded regions and drawn range to Q by the
// quadratic relation (2 pi / d, d from the time-of-flight roots), p1 asked as for d to time
// of flight. No command calls it. A point without a root refuses it in a box, and then
// nothing changes.
void passage_q_tof_tof_q();

}  // namespace tvm
