// The cell-volume calculator: the cell dialog and the volume of the cell entered.
#pragma once

#include <cstdint>

namespace tvm {

void uc_volume();
void get_unit_cell_parameters(int32_t& ok);
void volume_calculation();

}  // namespace tvm
