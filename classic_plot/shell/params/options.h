// Options of the settings file that the shell itself reads.
#pragma once

namespace tvm {

struct Options_params {
  bool log_file = false;           // the log window and file are on
  bool skip_exit_message = false;  // quit without asking
  bool sigma_arrays = false;       // one sigma array per pattern slot
};

}  // namespace tvm
