// Microstructure of a reflection: the strain contribution to the squared Gaussian breadth
// (classic models, quartic forms in the indices per Laue class, spherical harmonics, the
// spread of correlated cell parameters), the size contribution to the Lorentzian breadth
// (quadratic form, platelet or needle axis, selection rules, spherical harmonics) and the
// hkl-dependent shift of the peak position (axis, structure-factor phase, quadratic and
// quartic forms per Laue class, selection rules), each with its derivatives with respect to
// the phase's parameters of the model.
//
// Every routine takes the pattern, the reflection's number in the phase's list, its indices
// as reals (satellites carry the propagation vector), the phase, M = 1/d^2 and the quadratic
// form Q of 1/d^2 (upper triangle: Q(i,i) the coefficient of h_i^2, Q(i,j) of h_i h_j), the
// same M and Q that the caller used for the position. deriv, when given, points to 21 reals:
// position i (deriv[i - 1]) is the derivative by parameter i of the model, the rest 0.
#pragma once

#include <cstdint>

#include "runtime/array.h"  // fio::Mat3f

namespace kv {

// Number of derivative positions of the three routines.
inline constexpr int32_t Micro_Deriv_Count = 21;

// The strain term S (added, scaled by the path, to the squared Gaussian breadth); position i
// of deriv belongs to strain parameter i (phase rows 17 + i). A reflection number above
// MaxREFLX stops the run.
void STRAIN(int32_t pattern, int32_t reflection, float h, float k, float l, int32_t phase, float& value, float M,
            const fio::Mat3f& Q, float* deriv = nullptr);

// The size term (added to the Lorentzian breadth); wavelength 1 or 2 chooses lambda of a
// constant-wavelength pattern. Position i of deriv belongs to size parameter i (rows 50 + i).
void Aniso_Size_Broadening(int32_t pattern, int32_t reflection, int32_t wavelength, float h, float k, float l,
                           int32_t phase, float& value, float M, const fio::Mat3f& Q, float* deriv = nullptr);

// The hkl-dependent shift of the peak in the pattern's x units; X is tan theta (constant
// wavelength), d (time of flight) or 1/d (energy dispersive). Position i of deriv belongs to
// the phase row hkl_shift_row(ModS, i).
void Hkl_Peak_Shift(int32_t pattern, int32_t reflection, int32_t wavelength, float h, float k, float l,
                    int32_t phase, float X, float& value, float M, const fio::Mat3f& Q, float* deriv = nullptr);

// The phase row of derivative position i (1-21) of the shift model mods: Shift1 (38) for the
// axis and phase models, 63 + the coefficient slot for the Laue-class forms (the terms use
// fixed slots of the coefficient block), 63 + i for the selection rows; 0 when the position
// is not used.
int32_t hkl_shift_row(int32_t mods, int32_t i);

// The spherical-harmonic functions of Laue class laue (1-14, -2 for 2/m with c unique) at the
// unit vector (x, y, z), without the constant first one: Y[0] is the second function of the
// class, and so on. Returns their number (0 for a class outside the table).
int32_t harmonic_functions(int32_t laue, float x, float y, float z, float* Y);

}  // namespace kv
