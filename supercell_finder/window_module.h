// The finder's main window: one scrolling text window in a fixed-pitch font, which shows
// every line of the run and takes the lines the user types when asked.
#pragma once

#include <string>

#include "supercell_finder/lomerine_var.h"

namespace lomerine {

struct Window_Module {
  int32_t main_window = 0;  // the kit's handle, set once
  void reset() { main_window = 0; }
};
Window_Module& window_module();

// Opens the window "Lomerine" in the font "courier".
void open_finder_window();
// The Finder_Io of the window, writing the listing to `listing`.
Finder_Io window_io(std::ostream* listing);

// The whole run: the job named by the first word of the arguments (or chosen in the file
// dialog), the search, the CPU-time report and the final wait. Returns the exit status.
int lomerine_main(const std::string& arguments);

}  // namespace lomerine
