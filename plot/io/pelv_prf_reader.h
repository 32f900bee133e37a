// The calculated-profile file reader of the plot program: a .prf file of the refinement
// program, in its fixed-column layout (line 2 "3111"), its tabbed layout in the two forms
// with reflections after the points or beside them, or its integrated-intensity layout (line
// 2 " Sin"), returned as a profile of its own: the points and ranges in its pattern record,
// the phases, reflections, propagation vectors and excluded regions in its profile record.
// The caller stores it into a slot. The working state, with the phase carried from one file
// to the next, is in state/pelv_prf_reader_state.h (Prf_Reader_State).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plot/state/pelv_profile_slots_state.h"


namespace pelv {

// What Read_PRF_File read: the profile, and whether the whole file was read. error is false
// only then; otherwise message holds the reason and the profile what was stored up to the
// failure.
struct PrfRead {
  LoadedProfile profile;
  bool error = true;
  std::string message;
};

// Reads the file into a profile of its own. The file is closed on every path; the slots are
// left to the caller (store_profile, profile_slots/pelv_profile_slots.h).
PrfRead Read_PRF_File(std::string_view file_name);

// The abscissa shift D(x) = zero + cos_term cos(x/2) + sin_term sin(x) (degrees), the shift
// the refinement program applies to its 2theta positions, or the zero alone for time-of-flight
// and energy data (the marker given); a corrected abscissa is x - D(x).
float Peak_Shift_Correction(float x, float zero, float cos_term, float sin_term,
                            std::optional<bool> tof = std::nullopt);

// Blank-separated columns of a text: every non-blank character after a blank, or first,
// starts one.
int32_t Number_Of_Columns(std::string_view text);

// The packed reflection code (l+128) + 256 (k+128) + 65536 (h+128) + 2^24 wave + 2^27 p (wave
// the reflection's wavelength, 1 or 2), and the 60-character label " (h k l) ph:p" with
// ", nvk[kx ky kz]" when a vector is given.
int32_t Prf_Reflection_Code(int32_t h, int32_t k, int32_t l, int32_t p, int32_t wave = 1);
std::string Prf_Reflection_Label(int32_t h, int32_t k, int32_t l, int32_t p, const float* vector = nullptr);

}  // namespace pelv
