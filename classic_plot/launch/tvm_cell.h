// The supercell finder's input from the plot: the dialog of the lines every job has, the
// dialog of a commensurate or of an incommensurate search, and the .SAT file.
#pragma once

#include <cstdint>
#include <string>

namespace tvm {

// The command: both dialogs, then the file when both ended with OK.
void save_as_lomerine_file();
void dialog_box_lomerine();
void dialog_box_kvt_0();
void dialog_box_kvt_1();
// error 1 when the text is blank, does not read as a real, or reads below 0.0001; else 0.
void verif_edit_box(const std::string& text, int32_t& error);
// Asks the file's name, writes the job of lomerine_module and reports it.
void create_sat_file();

}  // namespace tvm
