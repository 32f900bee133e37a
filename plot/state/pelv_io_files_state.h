// The state of opening profile files and of the raw multi-detector files (io/).
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <cstdint>

#include "runtime/state_registry.h"

namespace pelv {

struct Open_Files_State {
  // Row of the format table of dialog 104 last chosen, 0 before the first choice.
  int32_t FormatChoice = 0;
  // The last completed load began with no profile and left at least two.
  bool UniformProfiles = false;
  void reset() { *this = Open_Files_State{}; }
};
inline Open_Files_State open_files;
inline const fio::Registered_State open_files_registration{"pelv_open_files", fio::State_Scope::Program,
                                                           [] { open_files.reset(); }};

// Raw multi-detector files.
struct Raw_File_State {
  bool Efficiency_Correction = false;  // the counts are divided by the detector efficiencies
  void reset() { *this = Raw_File_State{}; }
};
inline Raw_File_State raw_file;
inline const fio::Registered_State raw_file_registration{"pelv_raw_file", fio::State_Scope::Program,
                                                         [] { raw_file.reset(); }};

}  // namespace pelv
