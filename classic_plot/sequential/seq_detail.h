// The pieces the sequential readers share inside this folder.
#pragma once

#include <cstdint>
#include <string>

#include "classic_plot/sequential/sequential.h"

namespace tvm::seq {

// The start of one data file's reflection list in a joined reflection file.
struct Hkl_block {
  int32_t nref = 0;      // the reflection count the block announces
  float x = 0;           // its X value (the refinement program writes the temperature)
  bool vectors = false;  // the block declares propagation vectors (the wider layout)
};
enum class Block_start { found, bad, end };
// Finds the next "Pattern#" line and reads the block's header lines.
Block_start next_hkl_block(Seq_lines& in, Hkl_block& b);

// sigY, sigma and raw_sigma for MaxPoints x MaxCourbes, unless they exist.
void ensure_sigma_arrays();

// Line 2 of a joined file opened in `in`: the data-file count, at most MaxPoints. False when
// the file cannot be read or the count is missing (no message) or 0 ("Number of data files =
// 0 !").
bool seq_curve_header(Seq_lines& in, const std::string& file, int32_t& n);

}  // namespace tvm::seq
