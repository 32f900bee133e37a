// What the launching routines keep between calls: the file arguments last asked for a
// console program, the boxes that watch a refinement through its status file, the guide
// windows and the last file of the user's kinds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tvm {

struct Launch_state {
  std::array<std::string, 3> dos_args;  // bare names, blank when not asked
  // The status-file boxes: the windows of the two stop boxes and of the wait box.
  int32_t stop_box = 0, stop_question_box = 0, wait_box = 0;
  int32_t poll_ms = 100;         // the pause between two reads of the status file
  double wait_limit_seconds = 0;  // a wait given up after this long; 0: no limit
  // The guide windows of the indexing programs and of the supercell finder, and the
  // settings window (0: none open).
  int32_t windic_ins_window = 0, treor_ins_window = 0, lomerine_ins_window = 0, settings_window = 0;
  std::string user_file;  // the file of the user's kinds chosen last, proposed next time
};

Launch_state& launch_state();

}  // namespace tvm
