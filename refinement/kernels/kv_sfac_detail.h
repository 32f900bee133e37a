// What the kernels share inside the module: the nuclear kernel's summation with the atom
// positions and coordinate derivatives of a job +-6 phase.
#pragma once

#include <cstdint>

#include "refinement/state/kv_sfac.h"

namespace kv::detail {

// The displaced positions of a job +-6 phase and where its coordinate derivatives go.
struct ModeView {
  int32_t Iph = 0;
  // Columns x, y, z of the phase's first atom in sfac().Mode_Positions.
  const float* x = nullptr;
  const float* y = nullptr;
  const float* z = nullptr;
};

// Sfac_Nuclear; with modes, the positions come from the mode cache, and the derivative of a
// coordinate without a parameter number of its own goes to the refined amplitudes that move it.
void nuclear_structure_sum(const KernelCall& call, float& F2, const ModeView* modes);

}  // namespace kv::detail
