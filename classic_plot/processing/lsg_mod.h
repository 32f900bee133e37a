// The old-notation symbols of the 230 space groups into the group list's table.
#pragma once

#include <cstdint>

namespace tvm {

void definition_space_groups();

}  // namespace tvm
