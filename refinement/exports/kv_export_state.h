// State of the export writers that lives for the whole run: the direction grids of the
// apparent-size and strain files (read by their diagrams) and the standard deviations paired
// with the broadening routines' derivative arrays.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "refinement/state/kv_limits.h"  // reset_record

namespace kv {

// The direction grid: theta 0..90 and phi 0..360 degrees, element theta + 91 phi.
inline constexpr int32_t Grid_Theta = 91, Grid_Phi = 361, Grid_Size = Grid_Theta * Grid_Phi;

struct ExportState {
  std::vector<float> Size_Grid, Strain_Grid;  // Grid_Size each once a file was written
  // Entries 1..9 (size) and 1..15 (strain) at [0..]; the others stay 0 for the whole run.
  std::array<float, 21> Size_Sigma{}, Strain_Sigma{};
  void reset() { reset_record(*this); }
};
ExportState& export_state();

}  // namespace kv
