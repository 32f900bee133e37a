// Profile exports for outside plotting programs, written at the end of a run for one powder
// pattern: the Grace project (.agr, Prf 7), the IGOR text that takes the place of the .prf
// (Prf 2), the column files .pl1/.pl2 (Prf 4, 5, 6) and, in sequential mode, the calculated
// pattern of each data file (.calc).
//
// Each writer has a stream form that writes the text (the tests call it) and a run form that
// opens the file, writes it and closes it; only the IGOR text goes to the .prf unit that the
// end-of-run output opened. Files are replaced as a whole when they are closed, so a run that
// stops early leaves the old file as it was.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace kv {

// ---- Grace project ------------------------------------------------------------------------

// The project file of pattern n: observed points, calculated line, difference line shifted
// below the pattern and one row of tick marks per phase, outside the excluded regions.
// max_intensity: the largest Y or YC of the pattern; date_text: the run's date line, shown as
// the project's time stamp.
void Write_Grace_File(std::ostream& out, int32_t pattern, int32_t reflection_count, float max_intensity,
                      int32_t point_count, std::string_view date_text);
// Job code (+ "_n" with several patterns) + ".agr"; refreshes the run's date line first.
void Write_Grace_File(int32_t pattern, int32_t reflection_count, float max_intensity, int32_t point_count);

// The tick position of reflection r: its stored position with the pattern's own zero and
// sample shifts (no phase shifts), dtt2 d^2 (time of flight) or dtt2 / d^2 (energy).
float grace_reflection_position(int32_t pattern, int32_t r);

// ---- calculated pattern ------------------------------------------------------------------

// Pattern n's YC between 2Th1/TOF1 and 2Th2/TOF2: start, step and end then eight values a line
// (constant step, decimals chosen by y_max), or an XYDATA list. Points outside 1..N are left out.
void Write_Calc_File(std::ostream& out, int32_t pattern, float y_max);
// The pattern's data-file code + ".calc" on a free unit.
void Write_Calc_File(int32_t pattern, float y_max);

// ---- IGOR text ------------------------------------------------------------------------------

// The IGOR text of pattern n: data waves, one tick wave per phase, the excluded regions and the
// commands that draw the plot. date (dd/mm/yyyy) and time (hh:mm:ss.s) go into the text box.
void Write_Igor_File(std::ostream& out, int32_t pattern, int32_t reflection_count, int32_t phase_count,
                     int32_t point_count, std::string_view date, std::string_view time);
// To the .prf unit (17) the end-of-run output opened, which it closes afterwards.
void Write_Igor_File(int32_t pattern, int32_t reflection_count, int32_t phase_count, int32_t point_count);

// ---- .pl1 and .pl2 --------------------------------------------------------------------------

// The three variants; each writes the point file and the reflection file of pattern n.
//   A (Prf 4): free format; points of excluded regions with zero intensities (the pattern's
//     arrays are not changed), zero records at the region edges, reflections inside a region
//     left out; nothing at all unless y_max - bkg_min > 0 (the stream form then returns false).
//   B (Prf 5): integer columns, difference shifted by y_max / 4, background by bkg_min / 4.
//   C (Prf 6): as B in reals.
bool Write_Pl1_Pl2_A(std::ostream& pl1, std::ostream& pl2, int32_t pattern, int32_t reflection_count,
                     float bkg_min, float y_max);
void Write_Pl1_Pl2_B(std::ostream& pl1, std::ostream& pl2, int32_t pattern, int32_t reflection_count,
                     float bkg_min, float y_max);
void Write_Pl1_Pl2_C(std::ostream& pl1, std::ostream& pl2, int32_t pattern, int32_t reflection_count,
                     float bkg_min, float y_max);
// Job code (+ "_n" with several patterns) + ".pl1" and ".pl2".
void Write_Pl1_Pl2_A(int32_t pattern, int32_t reflection_count, float bkg_min, float y_max);
void Write_Pl1_Pl2_B(int32_t pattern, int32_t reflection_count, float bkg_min, float y_max);
void Write_Pl1_Pl2_C(int32_t pattern, int32_t reflection_count, float bkg_min, float y_max);

// The position the plot files give reflection r: the stored 2theta with the pattern's zero and
// sample shifts (no phase shifts).
float plot_reflection_position(int32_t pattern, int32_t r);

// Job code, "_" + pattern number when the run has several patterns, and the extension.
std::string pattern_export_name(int32_t pattern, std::string_view extension);

}  // namespace kv
