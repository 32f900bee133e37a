// The body of a console program's main: what run_main does (a program stop ends the run with
// its message and status), and a failed allocation anywhere in the run (std::bad_alloc, or
// std::length_error for a size no container can hold) becomes the same error stop with
// out_of_memory_message and status 1, never an abort. Files being written are atomic files,
// removed as the stack unwinds, so older files of the same names stay as they were.
#pragma once

#include <new>
#include <ostream>
#include <stdexcept>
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

}  // namespace fio
