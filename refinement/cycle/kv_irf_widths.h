// The instrumental widths that a pattern's resolution file gives each reflection: the
// analytical forms of 2theta and energy patterns and the lookup lists of time of flight.
#pragma once

#include <cstdint>

namespace kv {

// Instrumental widths of reflection r of 2theta or energy pattern p for wavelength k, by Res:
// GGI (HG^2), CCI (HL), and SL_I, DL_I where the file gives the asymmetry. x is 2theta in
// degrees (energy), t2 = tan^2 theta (x^2), t1 = tan theta (x), c = cos theta (1).
void Irf_Reflection_Widths(int32_t p, int32_t k, int32_t r, float x, float t2, float t1, float c);
// Time-of-flight reflection r of pattern p at d-spacing d (angstrom): the lists in force
// interpolated into GGI (sigma^2), CCI (gamma), ALFI, BETI and SL_I (shift).
void Irf_Lookup_Reflection(int32_t p, int32_t r, float d);

}  // namespace kv
