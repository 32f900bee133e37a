// Where a program of the suite finds the others and a terminal for console programs, without
// any environment variable to set: beside the running program (the install puts every program
// in one folder), then on PATH. The suite's folder (its settings, help and documents) is the
// one KORVALIN names: no program takes its own folder for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fio {

// The folder of the running executable, with its final '/'; empty when unknown.
std::string running_program_folder();
// Where start_process finds the program: a name with a '/' as it stands, a bare name beside the
// running program, else on PATH; empty when it is not there as an executable file.
std::string find_program(const std::string& name);
// What find_program finds, else the name as given (for the start to report as missing).
std::string program_path(const std::string& name);

}  // namespace fio

namespace fio::os {

// The terminal a console program is started in, by one rule for every program: the words of the
// user's configured prefix, else (a blank setting configures none) "xterm -e", its program looked
// for as find_program does; a configured prefix is never traded for xterm. When its program is
// not there the prefix is empty and looked_for is the terminal program looked for. A program
// that keeps no prefix setting asks without one: its terminal is always xterm.
struct Terminal {
  std::vector<std::string> prefix;
  std::string looked_for;
  bool from_setting = false;  // the program has a prefix setting, blank or not
  bool found() const { return !prefix.empty(); }
};
Terminal find_terminal();
Terminal find_terminal(const std::string& configured);
// The words that start argv in the terminal: its prefix, then the program as find_program finds
// it (beside the running program, then on PATH; the name as given when neither has it, so that
// the terminal says what is missing), then the arguments. The terminal looks up no name itself:
// a console program is found as every other start finds its program.
std::vector<std::string> terminal_command(const Terminal& terminal, std::vector<std::string> argv);
// An xterm's -geometry value ("80x24+553+427" on a 1600 x 1200 screen) that puts its window,
// frame and title bar included, in the middle of a screen of this size and wholly on it: 80
// columns and 24 rows of its default font, fewer on a screen too small for them.
std::string terminal_geometry(int32_t screen_width, int32_t screen_height);
// The text of the box a program shows when no terminal is there to start `program` in: the
// terminal program looked for and what helps, installing xterm only when xterm was looked for
// (a configured prefix is never traded for it: its own program is to be installed, or the
// prefix changed), and setting the prefix only in a program that has that setting.
std::string terminal_missing_message(const Terminal& terminal, const std::string& program);
// What run_command returns for a start in a terminal (in_terminal) when find_terminal finds
// none: nothing was started.
inline constexpr int32_t command_no_terminal = 14;

}  // namespace fio::os
