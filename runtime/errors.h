// Error states kept by the library modules, and the exceptions of the runtime: the
// program-stop request (caught by each program's main) and faults in format texts that
// are part of the code.
#pragma once

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/fstr.h"

namespace fio {

// A flag and a fixed-width message, blank when clear.
template <std::size_t N>
struct ErrorState {
  bool failed = false;
  FStr<N> message;
  void clear() {
    failed = false;
    std::fill_n(message.data(), N, ' ');  // in place: clearing is frequent, the general copy slow
  }
  void set(std::string_view m) {
    failed = true;
    message = m;
  }
  std::string_view text() const { return message.trimmed(); }
};

using ModuleError = ErrorState<150>;  // every library module

// The refinement run's state: a flag and a message that holds the whole text, however long
// the names of the files it gives are (the run's messages name its files).
struct RunError {
  bool failed = false;
  std::string message;
  void clear() {
    failed = false;
    message.clear();
  }
  void set(std::string_view m) {
    failed = true;
    message.assign(m);
  }
  std::string_view text() const {
    const std::size_t end = message.find_last_not_of(' ');
    return end == std::string::npos ? std::string_view() : std::string_view(message).substr(0, end + 1);
  }
};

// "Stop the program": thrown by the engine, caught by main, which closes its files and
// exits with the status.
class ProgramStop : public std::runtime_error {
 public:
  explicit ProgramStop(std::string message, int status = 1)
      : std::runtime_error(std::move(message)), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// A malformed format text or a wrong item type in a write the code itself issues:
// a program fault, never caused by a user's file.
class FormatError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A statement whose format would do more work than one statement may (see
// kMaxStatementWork in runtime/format.h); the checked writers turn it into status 5006.
class FormatWorkError : public FormatError {
 public:
  using FormatError::FormatError;
};

// The body of a program's main: returns its exit status (0 when it returns normally, or
// what it returns). A ProgramStop ends it with its status and its message on err; a
// FormatError (a fault in the program's own layouts) with status 2 and its message.
// Objects of the body (unit tables, atomic files) are destroyed before this returns, so
// files are closed as the stop unwinds.
template <class Fn>
int run_main(Fn&& body, std::ostream& err) {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Fn&>>) {
      body();
      return 0;
    } else {
      return static_cast<int>(body());
    }
  } catch (const ProgramStop& s) {
    if (*s.what()) err << s.what() << '\n';
    err.flush();
    return s.status();
  } catch (const FormatError& e) {
    err << "Format fault: " << e.what() << '\n';
    err.flush();
    return 2;
  }
}

}  // namespace fio
