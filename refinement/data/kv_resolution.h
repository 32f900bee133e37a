// The instrument resolution of a pattern: the reader of its resolution file (.irf) and the
// block of the main listing that shows what the file gave. The instrumental widths that the
// file gives each reflection are in cycle/kv_irf_widths.h.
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

}  // namespace kv
