// The main window's closing procedure: the quit question, the picked points, the directory
// file, the log's last lines and the last plot saved before the program ends.
#pragma once

#include <cstdint>

namespace tvm {

// Asks (main window only, unless skip_exit_message or a command file runs), saves the
// picked background and selected points, then, outside command files, the directory file
// and the last plot, and ends the program. 0 keeps the window open; 1 closes the plot
// window of a command file.
int32_t shutdown_check(int32_t window);

}  // namespace tvm
