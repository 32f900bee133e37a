// The calculated-profile file (.prf) that the plot programs read: observed and calculated
// profile, background, difference, reflection positions and indices, propagation vectors
// and excluded regions, in the block layout (Prf 1) or one of the two column layouts
// (Prf 3: reflections after the points; Prf -3: reflections beside the points).
//
// The end-of-run output opens the file (unit 17) and closes it; the writers only write to
// it. They do not look at Ins: the caller decides which patterns get a file.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

namespace kv {

inline constexpr int32_t Prf_Unit = 17;

// The column layouts for Prf 3 and -3. nrefl_total: reflection records to write; nkvec_total:
// the sum of Nvk over the phases; bkg_min: the smallest background of the pattern's points;
// y_max: the largest Y or YC (background included) of its points. When Prf is -3 and the
// pattern holds more reflections than points, Prf becomes 3 for the rest of the run.
void Write_Prf_File(int32_t pattern, int32_t nrefl_total, int32_t nkvec_total, float bkg_min, float y_max);
void Write_Prf_File(std::ostream& out, int32_t pattern, int32_t nrefl_total, int32_t nkvec_total, float bkg_min,
                    float y_max);

// The block layout for Prf 1: "3111" marker line, whole arrays eight values a line,
// intensities unscaled.
void Write_Prf_Blocks(int32_t pattern, int32_t nkvec_total, int32_t nrefl_total, float zero, float y_max);
void Write_Prf_Blocks(std::ostream& out, int32_t pattern, int32_t nkvec_total, int32_t nrefl_total, float zero,
                      float y_max);
// The block layout from given parts: the title line, the two profile arrays (points 1..NPTS)
// with their format, line 4's shifts (cw_shifts: Zero, SyCos and SySin whatever Uni), the
// reflections and whether the vector lines and the IHKL block follow. Write_Prf_Blocks and the
// anomalous-difference profile file are written by it.
struct PrfBlockParts {
  std::string title;
  std::span<const float> first, second;
  std::string array_format;
  float zero = 0;
  bool cw_shifts = false;
  int32_t nrefl_total = 0;
  bool vectors = false;
};
void Write_Prf_Blocks(std::ostream& out, int32_t pattern, const PrfBlockParts& parts);
// The name the end-of-run driver knows the block writer by.
inline void Write_Prf_Header(int32_t pattern, int32_t nkvec_total, int32_t nrefl_total, float zero, float y_max) {
  Write_Prf_Blocks(pattern, nkvec_total, nrefl_total, zero, y_max);
}

// Line 1 of every layout: the job title (without a leading "COMM"), two blanks and the cell
// and space group of phase 1, trailing blanks removed.
std::string prf_title_line(int32_t pattern);
// The position of reflection j of the pattern as the file gives it: the stored position
// with the zero and systematic shifts of the pattern and of the reflection's phase.
float prf_reflection_position(int32_t pattern, int32_t j);

}  // namespace kv

namespace kv {

// The profile blocks of the main listing (unit 7). The table of X, Yobs, Ycalc and the
// variance, 240 points a page read column by column; and the character plot of observed,
// calculated and difference curves on 120-column lines, scale_y and scale_d counts a column
// (0 becomes 50, written back).
void Write_Prf_Columns(int32_t pattern);
void Write_Prf_Columns(std::ostream& out, int32_t pattern);
void Line_Printer_Plot(int32_t pattern, int32_t& scale_y, int32_t& scale_d);
void Line_Printer_Plot(std::ostream& out, int32_t pattern, int32_t& scale_y, int32_t& scale_d);

}  // namespace kv
