// The plain formulas on the store's curves and constants that the readers, the X-space
// conversions, the drawing and the dialogs share: the Bragg angle, the time of flight
// freed of its zero and quadratic terms, the constant-wavelength zero shift and the layout
// of a refinement profile (difference line and tic rows).
#pragma once

namespace tvm {

// tth (degrees) from s = sin(theta); 180 when s*s >= 1.
void bragg_get_2theta(float s, float& tth);
// Solves t.o.f. = GLB1 + GLB8*d + GLB9*d*d for d; false (t = d = 0) when it has no root.
bool solve_tof(float tof, float& t, float& d);
void calcul_tof(float tof, float& t, float& d);
// Constant-wavelength peak shift at tth (degrees).
void decalage_angulaire(float tth, float& shift);
// The difference line and the tic rows of a refinement profile plot.
void position_y3y4();

}  // namespace tvm
