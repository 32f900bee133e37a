// The log window and file, and the start-up screen of the main window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvm {

// One line to the log file (opened and closed for it) and to the "Log file:" window,
// which is created when it does not exist; a line beginning with ">" is set off by an
// empty one.
void write_log_file(std::string_view text);
// The main window's picture while nothing is plotted: the three centred start-up lines.
int32_t introduction_proc(int32_t window);
// " Date: dd/mm/yyyy     Time: hh:mm:ss" from the run time's clock.
std::string log_date_line();
// The log header of a start: frame, program lines, date and time.
void write_log_header();

}  // namespace tvm
