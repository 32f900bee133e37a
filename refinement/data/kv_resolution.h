// The instrument resolution of a pattern: the reader of its resolution file (.irf), the
// block of the main listing that shows what the file gave, and the instrumental widths that
// the file gives each reflection.
#pragma once

#include <cstdint>

namespace kv {

// Reads pattern p's block of its resolution file (opened, or continued where the previous
// pattern's block ended) into Data_State and the pattern's record. Failure through Run_Error;
// only a damaged LOOKUP table of a time-of-flight block stops the program.
void Read_Pattern_Irf(int32_t p);

// The resolution block of the main listing for pattern p (Res not 0).
void Write_Irf_Listing(int32_t p);
// Res 5 time-of-flight patterns: the analytical coefficients that a lookup list in force
// replaces are set to 0, so that only the lists act. The listing calls it before it lists them.
void zero_irf_replaced_coefficients(int32_t p);

// Instrumental widths of reflection r of 2theta or energy pattern p for wavelength k, by Res:
// GGI (HG^2), CCI (HL), and SL_I, DL_I where the file gives the asymmetry. x is 2theta in
// degrees (energy), t2 = tan^2 theta (x^2), t1 = tan theta (x), c = cos theta (1).
void Irf_Reflection_Widths(int32_t p, int32_t k, int32_t r, float x, float t2, float t1, float c);
// Time-of-flight reflection r of pattern p at d-spacing d (angstrom): the lists in force
// interpolated into GGI (sigma^2), CCI (gamma), ALFI, BETI and SL_I (shift).
void Irf_Lookup_Reflection(int32_t p, int32_t r, float d);

}  // namespace kv
