// The options every program of the suite answers before it does anything else: --help (the
// usage on standard output, status 0), --version (status 0) and, for any other option, one
// line of usage on standard error with status 2. A word beginning with "-" and a letter or a
// second "-" is an option and never reaches the program as a file or job name; "-" alone and
// negative numbers ("-1", "-.5") are ordinary arguments.
#pragma once

#include <optional>
#include <ostream>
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

// The status the program ends with, passed through. After a failure (any status but 0) one line
// on standard error says so, also where the program's own messages went to its console or its
// listing, so that a run whose errors alone are kept is seen to have failed.
int finish_program(const ProgramUsage& usage, int status, std::ostream& err);
int finish_program(const ProgramUsage& usage, int status);

}  // namespace fio
