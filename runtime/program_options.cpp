#include "runtime/program_options.h"

#include <iostream>

#ifndef KV_SUITE_VERSION
#define KV_SUITE_VERSION "0.0"
#endif

namespace fio {

std::string_view suite_version() { return KV_SUITE_VERSION; }

bool is_option(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  const char c = word[1];
  return !(c >= '0' && c <= '9') && c != '.';
}

namespace {

// The usage's forms one a line, each after the program's name: "Usage: " before the first,
// blanks of the same width before the others.
void write_forms(std::ostream& os, const ProgramUsage& u) {
  std::string_view rest = u.arguments;
  bool first = true;
  do {
    const std::size_t nl = rest.find('\n');
    const std::string_view form = rest.substr(0, nl);
    os << (first ? "Usage: " : "       ") << u.name << (form.empty() ? "" : " ") << form << '\n';
    first = false;
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  } while (!rest.empty());
}

}  // namespace

std::optional<int> answer_program_options(int argc, const char* const* argv, const ProgramUsage& usage,
                                          std::ostream& out, std::ostream& err) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (!is_option(word)) continue;
    if (word == "--help" || word == "-h") {
      write_forms(out, usage);
      out << "       " << usage.name << " --help | --version\n\n" << usage.about;
      if (!usage.about.empty() && usage.about.back() != '\n') out << '\n';
      out.flush();
      return 0;
    }
    if (word == "--version") {
      out << usage.name << " (Korvalin Suite) " << suite_version() << '\n';
      out.flush();
      return 0;
    }
    const std::string_view first = usage.arguments.substr(0, usage.arguments.find('\n'));
    err << usage.name << ": unknown option " << word << "; usage: " << usage.name << (first.empty() ? "" : " ")
        << first << " (" << usage.name << " --help tells more)\n";
    err.flush();
    return 2;
  }
  return std::nullopt;
}

std::optional<int> answer_program_options(int argc, const char* const* argv, const ProgramUsage& usage) {
  return answer_program_options(argc, argv, usage, std::cout, std::cerr);
}

int finish_program(const ProgramUsage& usage, int status, std::ostream& err) {
  if (status != 0) {
    err << usage.name << ": the run failed (exit status " << status << "); the messages before this line say why\n";
    err.flush();
  }
  return status;
}

int finish_program(const ProgramUsage& usage, int status) { return finish_program(usage, status, std::cerr); }

}  // namespace fio
