// The flags through which the readers, dialogs and load guards report to their callers.
#pragma once

#include <cstdint>

#include "classic_plot/shell/tvm_records.h"

namespace tvm {

// The kind of the file being read.
struct File_type_flags {
  bool UXD = false;
};
struct PAN_file_flags {
  bool XRDML = false;
};

struct Reading_state_params {
  bool Lecture_ok = false;    // the last line or file read is usable
  int32_t ier = 0;            // status of the last read: 0 success, < 0 end of file, > 0 error
  File_type_flags file_type;
  PAN_file_flags PAN_file;
  bool click_on_ok = false;   // the last dialog or question was confirmed
  bool format_correct = false;
  bool sup = false;           // a calculated curve occupies slot Npat + 1
  bool sup_file = false;      // a spare slot is free
  int32_t info_box = 0;       // answer of the last message box
  Text info_text;
  int32_t Num_file_format = 0;  // format number of the last file chosen
};

}  // namespace tvm
