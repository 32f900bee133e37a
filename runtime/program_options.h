// The options every program of the suite answers before it does anything else: --help (the
// usage on standard output, status 0), --version (status 0) and, for any other option, one
// line of usage on standard error with status 2. A word beginning with "-" and a letter or a
// second "-" is an option and never reaches the program as a file or job name; "-" alone and
// negative numbers ("-1", "-.5") are ordinary arguments.
#pragma once

#include <optional>
#include <ostream>
#include <streambuf>
#include <string_view>

namespace fio {

struct ProgramUsage {
  std::string_view name;       // the executable's name, as the user types it
  std::string_view arguments;  // what follows the name; one form a line when there are several
  std::string_view about;      // what the program does, a few lines for --help
};

// The suite's version, as --version prints it.
std::string_view suite_version();

bool is_option(std::string_view word);

// The status to end with when an option was answered; nothing when the program should run.
std::optional<int> answer_program_options(int argc, const char* const* argv, const ProgramUsage& usage,
                                          std::ostream& out, std::ostream& err);
// The same on the standard streams.
std::optional<int> answer_program_options(int argc, const char* const* argv, const ProgramUsage& usage);

// The last error message of the process, which finish_program repeats after a failed run: the
// error routes note the messages they give (the library's error boxes and lines, the refinement
// engine's error boxes, a console program's stop and its own fault lines). Each line loses the
// " => " marker of the suite's message lines and its blanks at either end, and the lines are
// joined by blanks; a message with nothing left leaves the last one.
void note_error_message(std::string_view message);
std::string_view last_error_message();

// While it lives, the last line written to the standard output that is not blank is kept: the
// closing line of finish_program repeats it when no error message was noted, as for the console
// programs that write their faults as lines of their own. run_program holds one around a run.
class ConsoleLineRecord {
 public:
  ConsoleLineRecord();
  ~ConsoleLineRecord();
  ConsoleLineRecord(const ConsoleLineRecord&) = delete;
  ConsoleLineRecord& operator=(const ConsoleLineRecord&) = delete;

 private:
  std::streambuf* old_;
};

// The status the program ends with, passed through. After a failure (any status but 0) one line
// on standard error says so and repeats the last error message, also where the program's own
// messages went to its console or its listing, so that a user who keeps only the errors of a run
// sees that it failed and why.
int finish_program(const ProgramUsage& usage, int status, std::ostream& err);
int finish_program(const ProgramUsage& usage, int status);

}  // namespace fio
