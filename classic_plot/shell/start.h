// The program's start sequence and its main window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvm {

// The main routine after the kit has started: store, settings, command line, window and
// loop. Returns the program's exit status (that of the exit that ended it).
int32_t tavimore_main(const std::vector<std::string>& arguments);
// Builds the menus, status bar and toolbars, opens the main window, writes the log header
// and, unless the command line runs the loop itself, runs the loop.
void rw_main();
// The main window's title.
extern const char* const main_window_title;

}  // namespace tvm
