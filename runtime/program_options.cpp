#include "runtime/program_options.h"

#include <iostream>
#include <streambuf>
#include <string>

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

namespace {

std::string& error_message_record() {
  static std::string last;
  return last;
}

std::string& console_line_record() {
  static std::string last;
  return last;
}

// The message's lines, each without the " => " marker of the suite's message lines and its
// blanks at either end, joined by blanks; empty when nothing is left.
std::string one_line(std::string_view message) {
  std::string text;
  while (!message.empty()) {
    const std::size_t end = message.find('\n');
    std::string_view line = message.substr(0, end);
    message = end == std::string_view::npos ? std::string_view() : message.substr(end + 1);
    const std::size_t first = line.find_first_not_of(" \t\r=>");
    if (first == std::string_view::npos) continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    text += (text.empty() ? "" : " ") + std::string(line);
  }
  return text;
}

}  // namespace

void note_error_message(std::string_view message) {
  std::string text = one_line(message);
  if (!text.empty()) error_message_record() = std::move(text);
}

std::string_view last_error_message() { return error_message_record(); }

// Passes everything on to the standard output's own buffer and keeps the last line that is
// not blank.
class LastLineBuf : public std::streambuf {
 public:
  void pass_to(std::streambuf* target) { target_ = target; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    keep(&ch, 1);
    return target_->sputc(ch);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    keep(s, std::size_t(n));
    return target_->sputn(s, n);
  }
  int sync() override { return target_->pubsync(); }

 private:
  static constexpr std::size_t kept_width = 512;
  std::streambuf* target_ = nullptr;
  std::string line_;

  void keep(const char* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (s[i] != '\n') {
        if (line_.size() < kept_width) line_ += s[i];
        continue;
      }
      std::string text = one_line(line_);
      if (!text.empty()) console_line_record() = std::move(text);
      line_.clear();
    }
  }
};

namespace {

// Never destroyed: a stream that took the standard output's buffer during a record (the
// console of runtime/units.h, made on first use) keeps writing through it afterwards.
LastLineBuf& last_line_buf() {
  static LastLineBuf* buf = new LastLineBuf;
  return *buf;
}

}  // namespace

ConsoleLineRecord::ConsoleLineRecord() : old_(std::cout.rdbuf()) {
  if (old_ == &last_line_buf()) return;  // a record around a record
  last_line_buf().pass_to(old_);
  std::cout.rdbuf(&last_line_buf());
}

ConsoleLineRecord::~ConsoleLineRecord() {
  std::cout.flush();
  std::cout.rdbuf(old_);
}

int finish_program(const ProgramUsage& usage, int status, std::ostream& err) {
  if (status != 0) {
    err << usage.name << ": the run failed (exit status " << status << ")";
    std::string_view reason = last_error_message();
    if (reason.empty()) reason = console_line_record();
    if (reason.empty()) err << "; the messages before this line say why\n";
    else err << ": " << reason << "\n";
    err.flush();
  }
  return status;
}

int finish_program(const ProgramUsage& usage, int status) { return finish_program(usage, status, std::cerr); }

}  // namespace fio
