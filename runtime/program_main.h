// The start of every program (program_entry) and the body of a console program's run
// (run_program).
//
// run_program: what run_main does (a program stop ends the run with
// its message and status), and a failed allocation anywhere in the run (std::bad_alloc, or
// std::length_error for a size no container can hold) becomes the same error stop with
// out_of_memory_message and status 1, never an abort. Files being written are atomic files,
// removed as the stack unwinds, so older files of the same names stay as they were.
#pragma once

#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <type_traits>

#include "runtime/errors.h"
#include "runtime/program_options.h"

namespace fio {

inline constexpr const char* out_of_memory_message =
    " => Not enough memory for this job: the run stops here (files being written are left as they were)";

template <class Fn>
int run_program(Fn&& body, std::ostream& err) {
  const ConsoleLineRecord console_lines;
  return run_main(
      [&]() -> int {
        try {
          if constexpr (std::is_void_v<std::invoke_result_t<Fn&>>) {
            body();
            return 0;
          } else {
            return static_cast<int>(body());
          }
        } catch (const ProgramStop& stop) {
          note_error_message(stop.what());  // for the closing line of finish_program
          throw;
        } catch (const std::bad_alloc&) {
          err << out_of_memory_message << '\n';
        } catch (const std::length_error&) {
          err << out_of_memory_message << '\n';
        }
        note_error_message(out_of_memory_message);
        err.flush();
        return 1;
      },
      err);
}

// Each of the standard descriptors 0, 1 and 2 that is closed is opened on /dev/null (input for
// 0, output for 1 and 2), so that the first file the program opens cannot take one of their
// numbers and receive its console text. Done before any static object of the program is made,
// and again by program_entry.
void open_closed_standard_descriptors() noexcept;

// The end of a program that ran out of memory outside the run's own handler: "<name>: not enough
// memory" and the closing line of finish_program with that reason, on standard error, written
// without allocating anything. Returns the status, 1.
int end_out_of_memory(std::string_view name) noexcept;

// The same end for another reason: "<name>: <reason>" and "<name>: the run failed (exit status
// 1): <reason>", what stdio holds written first, nothing allocated. Returns 1.
int end_with_reason(std::string_view name, std::string_view reason) noexcept;

// Thrown by a windowed program's start-up when its window cannot be started at all (an address
// space too small for the window system, found before the window system is started): the
// reason, such as "not enough memory: ...". It is no std::exception, so that no handler of a run
// takes it for an error of the job; program_entry ends the program with end_with_reason.
class WindowStartRefused {
 public:
  explicit WindowStartRefused(std::string reason) : reason_(std::move(reason)) {}
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string reason_;
};

// The end of a program by a stop that came outside its run (the kit's start, which refuses an
// unreadable KIT_SCRIPT with status 3, comes before run_main): what run_main and
// finish_program do with a stop inside the run, its message (when it has one) and the closing
// line on standard error. Returns the stop's status.
int end_at_a_stop(const ProgramUsage& usage, const ProgramStop& stop);

// The whole of a program's main: the standard descriptors made sure of, the options answered,
// then start(), which makes the program's start-up records, runs it and returns its status
// through finish_program. A failed allocation anywhere in it, start-up included, ends the
// program with status 1 and end_out_of_memory's lines, after the objects of start() are
// destroyed (files being written are removed, the older ones stay); a window that cannot be
// started (WindowStartRefused) ends it the same way with its reason, and a stop that start()
// lets out (one of the start-up before its run) with end_at_a_stop.
template <class Fn>
int program_entry(const ProgramUsage& usage, int argc, char** argv, Fn&& start) {
  open_closed_standard_descriptors();
  try {
    if (const std::optional<int> answered = answer_program_options(argc, argv, usage)) return *answered;
    return static_cast<int>(start());
  } catch (const WindowStartRefused& refused) {
    return end_with_reason(usage.name, refused.reason());
  } catch (const ProgramStop& stop) {
    return end_at_a_stop(usage, stop);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return end_out_of_memory(usage.name);
}

}  // namespace fio
