// An action's outputs set against the files it reads, for the outputs written as a new file
// that is then renamed onto the output's name (an atomic file): the refusal of check_run_files,
// but only where the output's name reaches the input's entry (same_entry: the same name in one
// folder, however the folder is reached), and the file there is the input (same_file). A hard
// link of an input under a name of its own is an entry of its own, which such a write replaces
// with a file of its own, and so leaves the input as it was.
#pragma once

#include <string>
#include <vector>

#include "runtime/files.h"

namespace fio {

inline Status check_renamed_outputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
  for (const std::string& out : outputs) {
    for (const std::string& in : inputs) {
      if (in.empty() || out.empty() || !same_entry(out, in)) continue;
      if (Status st = check_run_files({in}, {out}); !st.ok()) return st;
    }
  }
  return {};
}

}  // namespace fio
