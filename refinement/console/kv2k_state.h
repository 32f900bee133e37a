// The console build kv2k: its own state (the rebuilt command line, the log, the answers and
// waits), the keyboard it reads, what it reads of modules that bind themselves, and its two
// routines, the main routine and the sequential mode. The run-wide values it sets (job and
// data-file codes, message unit, sequential flag and count, CALC switch, the series and the
// files kept) are the run driver's, in Front_State.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/line_reader.h"
#include "runtime/text.h"

namespace kv {

// The unit of a log opened by the console build: every message line goes there once it is open.
inline constexpr int32_t Console_Log_Unit = 34;
// The longest argument or answer taken: the width of the job and data-file codes.
inline constexpr std::size_t Console_Max_Text = 512;

struct Kv2kConsoleState {
  std::string Command_Text;    // the arguments rebuilt as one line (cmd_line)
  std::string Log_Name;        // the log file named by a third argument, ".log" included
  char Answer = 's';           // s/S run again, a/A another problem, anything else ends
  bool Wait_At_End = false;    // "lprompt": ask for <Enter> before the end
  bool From_Command_Line = false;  // the job came from the arguments: it runs once
  bool Seq_Wait_At_End = true;     // the sequential mode asks for <Enter> at its end
  int32_t Seq_Files = 0;           // numbers in the sequential series
  int32_t Seq_Processed = 0;       // runs done in this series (seq_count may start higher)
  std::string Seq_Ext;             // extension of the series' data files, with its dot
  // Where answers are read: null is the standard input.
  fio::LineReader* Keyboard = nullptr;

  void reset();
};
Kv2kConsoleState& console_state();

// The console build's entry: the arguments as the process received them (without the program
// name), answers read from the keyboard. Returns the exit status: 0 after the normal end,
// non-zero when the job or the series failed. A stop of the engine passes through as
// fio::ProgramStop; the log is closed, keeping what it holds, either way.
int32_t Refinement_Console_Main(std::span<const std::string> args, fio::LineReader& keyboard);

// The sequential mode over the options that follow "seq" or "cyc" (blank: all asked for).
// Returns 0 when at least one file was processed, non-zero otherwise; a command-line error
// stops the program (fio::ProgramStop).
int32_t Sequential_Mode_Console(std::string_view command);

// ---- pieces shared by the two routines ---------------------------------------------------------

// The arguments joined by one blank, each one holding a blank wrapped in double quotes.
// An argument longer than Console_Max_Text (trailing blanks aside) is refused: the message
// is written to standard output and the result is false.
bool rebuild_command_text(std::span<const std::string> args, std::string& text);
// Sets OS_Code, OS_Short and Path_Sep from the running system.
void set_system_codes();
// Writes the text to standard output without ending the line and reads one line of the
// keyboard; false at the end of the input (answer empty then).
bool ask(std::string_view prompt, std::string& answer);
// One line of standard output.
void console_line(std::string_view text);
// The console banner through the message lines (to the message unit).
void write_console_banner();

// The 1-based position of the dot that starts an extension (the first or the last dot of
// the file name, directories aside), 0 when the name has none.
std::size_t extension_dot(std::string_view name, bool first);

}  // namespace kv
