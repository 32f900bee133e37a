// The outside-program runner: the file arguments of console programs, the user programs of
// the settings, a program or command file chosen on the spot, the indexing programs, and the
// commands that open a file in the editor.
#pragma once

#include <cstdint>
#include <string>

namespace tvm {

// User program j (1-12) of the settings, with the input and result handling of the
// programs known by name.
void run_progr(int32_t j);
// "exe", "bat" or "cmd": a program, a script or a command file chosen and started.
void select_exe_file_to_run(const std::string& kind);
void calcul_dicvol();
void calcul_treor();
void calcul_ito();
void calcul_lomerine();
// Lecture_ok set when the seven reflection files of McMaille are in data_directory.
void test_mcmaille_files();

// Commands 903-909: a file of the kind chosen and opened in the editor; its extension says
// which file_name field takes it, and a control file gives the reflection generation its
// cell, wavelength and group.
void edit_file(const std::string& kind);
// Commands 910-913: a file of the user's kind j (1-4) in the editor; nothing for a kind the
// settings leave blank.
void edit_user_file(int32_t j);
// Command 914: the settings file in the editor, then the quit question.
void edit_tavimore_set();

}  // namespace tvm

namespace tvm {
// The log line of user program j: its ordinal and its 16-character name, untrimmed.
std::string user_program_log_line(int32_t j);
}  // namespace tvm
