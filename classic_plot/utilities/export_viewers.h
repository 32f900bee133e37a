// The viewers of the hard copies: after an export the question whether to open it, and the
// PostScript, bitmap and HP-GL viewers the settings name, each handed the file as one
// argument and never waited for; the program-path helpers the other viewers share.
#pragma once

#include <string>

#include "classic_plot/records/tvm_records.h"

namespace tvm {

// After an export ("BMP", "PS", "EPS" or "HGL"): asks whether to start its viewer.
void launch_appli(const std::string& kind);
// The viewers of the file just exported (scroll_name's ps, bmp, hgl), or of one chosen.
void run_ps_viewer();
void run_bmp_viewer();
void run_hgl_viewer();

// A stored program path without the quotes that enclose it (double or single, any mix).
std::string unquoted_path(const std::string& path);
// The existence test of a program path; a failure is shown as "<path> doesn't exist !".
bool viewer_program_exists(const fio::PathText& path);
// The program started on `argument` in data_directory, not waited for.
void start_viewer(const fio::PathText& program, const std::string& argument);
// A file of the kind chosen in data_directory; false when cancelled.
bool choose_data_file(const std::string& caption, const std::string& description, const std::string& pattern,
                      std::string& path);

}  // namespace tvm
