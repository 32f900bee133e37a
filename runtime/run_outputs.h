// An action's outputs set against the files it reads, for the outputs written as a new file
// that is then renamed onto the output's name (an atomic file): the refusal of check_run_files,
// but for a hard link of an input under a name of its own, which such a write replaces with a
// file of its own and so leaves the input as it was.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/files.h"

namespace fio {

inline Status check_renamed_outputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
  for (const std::string& out : outputs) {
    for (const std::string& in : inputs) {
      if (in.empty() || out.empty()) continue;
      // Two names that stand and lead (through every symbolic link) to two entries are never
      // one spelling of a name: a rename onto one of them leaves the other's file untouched.
      std::error_code eo, ei;
      const std::filesystem::path o = std::filesystem::canonical(out, eo), i = std::filesystem::canonical(in, ei);
      if (!eo && !ei && o != i) continue;
      if (Status st = check_run_files({in}, {out}); !st.ok()) return st;
    }
  }
  return {};
}

}  // namespace fio
