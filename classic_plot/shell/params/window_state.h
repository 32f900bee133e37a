// The main window and the log window: handles, placement and the log buffers.
#pragma once

#include <cstdint>

#include "classic_plot/shell/tvm_records.h"

namespace tvm {

// Position and size of the main window, as fractions of the screen.
struct Window_place {
  float x = 0, y = 0, width = 0, height = 0;
};

struct Window_state_params {
  int32_t fenetre_principale = 0;   // the main window
  int32_t introduction_brush = 0;   // its background brush
  int32_t curseur = 0;              // its cursor
  Window_place tvm_window;
  bool run_Tavimore_by_command_line = false;  // the command line loaded a file and runs the loop
  Text log_file_name;               // full name of the log file
  int32_t log_file_window = 0;      // the log window (0 before the first line)
  Text log_texte;                   // line buffer of the callers
};

}  // namespace tvm
