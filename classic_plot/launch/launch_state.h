// What the launching routines keep between calls: the file arguments last asked for a
// console program.
#pragma once

#include <array>
#include <string>

namespace tvm {

struct Launch_state {
  std::array<std::string, 3> dos_args;  // bare names, blank when not asked
};

Launch_state& launch_state();

}  // namespace tvm
