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
// Multiplies the X values, the excluded regions and the drawn range by f.
void multiplication_x(float f);
void change_x_space_from_x1_to_x2();
void change_wave_length();

// Elementary steps (no command calls the last one).
void passage_2theta_q();
void passage_q_2theta();
void passage_2theta_d();
void passage_d_2theta();
void passage_d_q_q_d();
void passage_q_stl();
void passage_stl_q();
void passage_stl_d_d_stl();
void passage_q_energy();
void passage_energy_q();
void passage_energy_d_d_energy();
void passage_d_tof();
void passage_tof_d();
void passage_q_tof_tof_q();

}  // namespace tvm
