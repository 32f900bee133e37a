// The start of every program (program_entry) and the body of a console program's run
// (run_program).
//
// run_program: what run_main does (a program stop ends the run with its message and status),
// and a failed allocation anywhere in the run (std::bad_alloc, or std::length_error for a size
// no container can hold) becomes an error stop with out_of_memory_message, written where the
// program's messages go, and status 1, never an abort. Files being written are atomic files,
// removed as the stack unwinds, so older files of the same names stay as they were.
#pragma once

#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runtime/errors.h"
#include "runtime/line_reader.h"

namespace fio {

inline constexpr const char* out_of_memory_message =
    " => Not enough memory for this job: the run stops here (files being written are left as they were)";

// `messages`: where the program's messages go (a console program's console), which takes the
// line of a lack of memory; `err`: where the text of a stop goes, as for run_main.
template <class Fn>
int run_program(Fn&& body, std::ostream& messages, std::ostream& err) {
  return run_main(
      [&]() -> int {
        try {
          if constexpr (std::is_void_v<std::invoke_result_t<Fn&>>) {
            body();
            return 0;
          } else {
            return static_cast<int>(body());
          }
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
        messages << out_of_memory_message << '\n';
        messages.flush();
        return 1;
      },
      err);
}

// Where a program's messages go, and so the line of a lack of memory that ends it outside its
// run: a console program's on its console (the standard output), as out_of_memory_message; a
// windowed program's, which can show no box once the memory is gone or before its window
// system stands, on standard error as "<program>: not enough memory".
enum class MessagePlace { console, window };

// This program's place: window, unless the program's main file defines it, as a console
// program's does:
//   constinit fio::MessagePlace fio::program_message_place = fio::MessagePlace::console;
// A definition, not a call, so that it holds from the program's first allocation on, that of a
// static object made before main included.
extern MessagePlace program_message_place;

// Each of the standard descriptors 0, 1 and 2 that is closed is opened on /dev/null (input for
// 0, output for 1 and 2), so that the first file the program opens cannot take one of their
// numbers and receive its console text. Done before any static object of the program is made,
// and again by program_entry.
void open_closed_standard_descriptors() noexcept;

// The end of a program that ran out of memory outside the run's own handler: its line where
// program_message_place says (for a windowed program "<program>: not enough memory" on
// standard error), what stdio holds written first, nothing allocated. Returns the status, 1.
int end_out_of_memory() noexcept;

// The end of a windowed program whose window cannot be started, so that no box can say why:
// "<program>: <reason>" on standard error, what stdio holds written first, nothing allocated.
// Returns 1.
int end_with_reason(std::string_view reason) noexcept;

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
// unreadable KIT_SCRIPT with status 3, comes before run_main): what run_main does with a stop
// inside the run, its message (when it has one) on standard error. Returns the stop's status.
int end_at_a_stop(const ProgramStop& stop);

// The whole of a program's main: the standard descriptors made sure of, then start(), which
// makes the program's start-up records, runs it and returns its status. A failed allocation
// anywhere in it, start-up included, ends the program with status 1 and end_out_of_memory's
// line, after the objects of start() are destroyed (files being written are removed, the
// older ones stay); a window that cannot be started (WindowStartRefused) ends it with
// end_with_reason, and a stop that start() lets out (one of the start-up before its run) with
// end_at_a_stop. A windowed program reads regular files only from then on, a FIFO refused as
// a device is.
template <class Fn>
int program_entry(Fn&& start) {
  open_closed_standard_descriptors();
  // A windowed program's reads run on its window's thread: a FIFO that no program writes
  // would hold the window in the open, so it reads regular files only (line_reader.h).
  read_regular_files_only(program_message_place == MessagePlace::window);
  try {
    return static_cast<int>(start());
  } catch (const WindowStartRefused& refused) {
    return end_with_reason(refused.reason());
  } catch (const ProgramStop& stop) {
    return end_at_a_stop(stop);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return end_out_of_memory();
}

}  // namespace fio
