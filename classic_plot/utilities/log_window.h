// The log window and file, the start-up screen and the closing of the main window.
#pragma once

#include <cstdint>
#include <string_view>

namespace tvm {

// One line to the log file (opened and closed for it) and to the "Log file:" window,
// which is created when it does not exist; a line beginning with ">" is set off by an
// empty one.
void write_log_file(std::string_view text);
// The main window's picture while nothing is plotted: the three centred start-up lines.
int32_t introduction_proc(int32_t window);
// The main window's closing procedure: asks, saves the picked points, the directory file
// and the last plot, then ends the program. 0 keeps the window open.
int32_t shutdown_check(int32_t window);
// The log header of a start: frame, program lines, date and time.
void write_log_header();

}  // namespace tvm
