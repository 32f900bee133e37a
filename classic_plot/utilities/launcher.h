// The one road by which the classic plot program starts other programs: an argument
// vector (never a shell line), a working directory, waiting or not, and for programs of
// the console kind ("D") the console arguments asked first and the kit's terminal prefix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvm {

struct Launch {
  std::vector<std::string> argv;  // argv[0] is the program
  std::string directory;          // where it runs; empty: the current directory
  bool wait = false;              // return only when it has ended
  bool empty_input = false;       // its standard input is at its end at once
  bool in_terminal = false;       // behind the terminal prefix
};

// Starts the program (a path stored between quotes loses them); a start failure shows
// "! Unable to start <program> !". True when it started.
bool launch(const Launch& l);

// The kind letter of program slot k of the run-programs list ('W', 'D', or ' ' outside it).
char program_kind(int32_t k);

// Program slot k started with argv: a console program ("D") first gets its file arguments
// asked (get_dos_arguments), each one appended as one bare argument, and runs behind the
// terminal prefix with data_directory as its working directory; any other kind runs in
// `directory` (data_directory when empty). False when cancelled or not started.
bool launch_program(int32_t k, std::vector<std::string> argv, bool wait, const std::string& label = "",
                    const std::string& directory = "");

// Asks the nb_dos_arg file arguments (three at most) of program slot k, each appended to
// command as one quoted bare name; click_on_ok cleared when a choice was cancelled.
void get_dos_arguments(int32_t k, std::string& command, const std::string& label);

// A name without a folder (no leading separator, no drive) as a file of data_directory,
// where the programs run and their files are.
std::string in_data_directory(const std::string& name);

}  // namespace tvm
