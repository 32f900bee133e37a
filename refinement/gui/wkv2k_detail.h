// Pieces the main window and the file choice of Load share: the job's data file found by
// name, and the data-file dialog.
#pragma once

#include <string>

namespace wkv2k::detail {

// The first of code.dat, .uxd, .int, 1.int, .udf, .csv, .xrdml that exists becomes pattern 1's
// data file (code and extension); false when none does.
bool find_job_data_file(const std::string& code);
// The data-file dialog: with a choice, its directory becomes the working directory (the
// current directory stays) and the name, cut at its last dot, pattern 1's data file; a
// cancel leaves both blank. True for a choice.
bool ask_data_file();
// The working directory as a prefix of names: blank, or a directory ending with its separator.
std::string working_prefix();

}  // namespace wkv2k::detail
