// The resolution files: the choice of a file and of its IRESO kind, the reader and its
// information window, and the numbers of a WAVE line.
#pragma once

#include <string>
#include <string_view>

namespace tvm {

void select_irf_file(const std::string& mode);
void select_ireso_value();
// Reads the file of scroll_name%irf by IRESO; show opens the information window.
void read_irf_file(bool show);
void write_irf_info();
// The numbers of a WAVE line: alpha1, alpha2, ratio_I.
void read_wave(std::string_view text);

}  // namespace tvm
