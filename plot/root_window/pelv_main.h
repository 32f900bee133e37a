// The main routine of the plot program tavimore-2006: the command line, the start-up (the
// configuration, the preferences file, the root window with its menu, toolbar and status bar,
// the file named on the command line) and the one message loop, which hands every message to
// the handler of its window. Its state is Main_Loop_State in state/pelv_main_state.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pelv {

inline constexpr int32_t Root_Menu = 30001;
// Status-bar parts of the root window, 1/10000 of its width: the last takes the rest.
inline constexpr int32_t Root_Status_Parts[5] = {4500, 1500, 1500, 1500, 1000};

// The first argument as the program takes it: a leading double quote becomes a blank, and so
// does the last non-blank character when it is a double quote (found before the first
// change); the text is then left-adjusted and kept to 256 characters.
std::string Command_Line_File(std::string_view argument);
// A width or height argument: the integer it reads as in free format, else the default.
int32_t Command_Line_Size(std::string_view argument, int32_t default_value);
// The loader of a command-line name by the (at most) three characters after the last "." of
// the file's own name, lower-cased: "prf", "dat", "xys" or "xy" (then a blank); "" for any
// other; "none" when that name has no "." (a folder's dot is none).
std::string Command_Line_Kind(std::string_view name);

// The program: start-up, then the message loop until the root window's handler ends it
// (fio::ProgramStop with status 0). argv[1] is the file to load, argv[2] and argv[3] the width
// and height of the root window.
[[noreturn]] void Tavimore2006_Main(int argc, char** argv);

// One turn of the loop for the message in main_loop: the handler of each target the window
// matches, tested in the order root window, quick view, text editor, clipboard dialog 128,
// HKL Gen dialog 156, with msg_window read again after each handler.
void Dispatch_Message();

// The handlers the loop calls; tests replace them to watch the dispatch, and
// fio::reset_states(fio::State_Scope::Program) puts the program's own back.
struct Loop_Handlers {
  std::function<void()> root, quick_view, editor, clipboard, hkl_gen;
};
Loop_Handlers& loop_handlers();

}  // namespace pelv
