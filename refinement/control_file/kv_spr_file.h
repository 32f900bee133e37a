// The profile-intensity file (.spr) of a pattern read back: for every point its observed and
// calculated intensity, background, variance and the contribution of each reflection. The
// control-file reader reads it for a simulated-annealing run; the search uses the points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "refinement/state/kv_limits.h"

namespace kv {

struct Spr_Point {
  float yobs = 0, ycal = 0, backg = 0, sigma2 = 0;
  float x = 0;             // the scattering variable of the point
  int32_t n = 0;           // contributions: NRef2 - NRef1 + 1, 0 when not positive
  // The reflections counted from the end of the reflection arrays: MaxREFLX - NRef2 + 1 and
  // MaxREFLX - NRef1 + 1, each at least 1.
  int32_t ref_first = 0, ref_last = 0;
  std::vector<float> contrib;  // 1..n at contrib[0..n-1]
};

struct SprState {
  int32_t Spr_Npoi = 0;  // points kept
  int32_t Spr_Neff = 0;  // reflections the file gives
  std::vector<Spr_Point> Spr_Points;
  float Spr_Sum_Yobs = 0;     // over the points kept
  float Spr_Mean_Sigma2 = 0;  // over the points kept, 0 for none

  void reset() { reset_record(*this); }
};
SprState& spr();

// The name opened for a .spr file name: ".spr" added when the part after the last "/" has no
// dot.
std::string spr_file_path(std::string_view name);
// Reads Spr_File_Name of pattern n (Num_Ref takes the file's reflection count when it is 0).
// A file that cannot be opened, a count beyond the dimensions or a file that ends early:
// findfmt_error_code 100 with lines naming the file.
void Read_Spr_File(int32_t n);

}  // namespace kv
