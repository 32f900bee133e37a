// The start of every program: the standard descriptors, a file-size limit that fails a write
// instead of ending the program, and a lack of memory that no handler of the run can catch (a
// static object made before main, a worker thread).
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string_view>

#include "runtime/allocation.h"
#include "runtime/program_main.h"

namespace fio {

// A windowed program's, unless the program's main file defines its own (a weak definition, which
// that one replaces when the program is linked).
[[gnu::weak]] constinit MessagePlace program_message_place = MessagePlace::window;

namespace {

// Appends text to a fixed buffer, cut where it is full.
struct FixedLine {
  char text[768];
  std::size_t used = 0;
  void add(std::string_view s) {
    const std::size_t n = std::min(s.size(), sizeof text - used);
    std::memcpy(text + used, s.data(), n);
    used += n;
  }
};

void write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t got = ::write(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    p += got;
    n -= std::size_t(got);
  }
}

// "<program>: <reason>" on standard error, the program's name cut so that the line fits
// whatever the program was called, and the reason so that the line keeps its end.
void write_reason_line(std::string_view reason) noexcept {
  std::string_view name = program_invocation_short_name;
  if (name.size() > 120) name = name.substr(0, 120);
  if (reason.size() > 500) reason = reason.substr(0, 500);
  FixedLine line;
  line.add(name);
  line.add(": ");
  line.add(reason);
  line.add("\n");
  write_all(STDERR_FILENO, line.text, line.used);
}

// The line of a lack of memory where the program's messages go.
void write_out_of_memory_line() noexcept {
  if (program_message_place != MessagePlace::console) {
    write_reason_line("not enough memory");
    return;
  }
  FixedLine line;
  line.add(out_of_memory_message);
  line.add("\n");
  write_all(STDOUT_FILENO, line.text, line.used);
}

// Memory set aside at the start and given back at the first allocation that fails, which then
// throws std::bad_alloc as it would have: the exception object and the handlers find room
// even in an address space so small that the standard library could not make its own
// emergency pool for exceptions (it then ends the program without one).
// The windowed programs' handler of later failures gives it back first too (allocation.cpp).
constexpr std::size_t reserve_bytes = 256 * 1024;
constinit std::atomic<void*> reserve{nullptr};  // a failure may come on any thread
bool reserve_refused = false;  // not even the reserve could be had: no memory from the start

std::terminate_handler previous_terminate = nullptr;

// The end of a program that memory failed where no handler could take it: the temporary files
// of its unfinished writes removed (and the older outputs a run guard keeps put back), what
// stdio holds written, its line and status 1.
[[noreturn]] void end_by_lack_of_memory() {
  remove_unfinished_files();
  std::fflush(nullptr);
  write_out_of_memory_line();
  ::_exit(1);
}

// A std::bad_alloc (or a size no container can hold) that reached no handler ends the program
// like any lack of memory: its line and status 1, what stdio holds written first. The run's
// own handlers catch what the run throws; this is for what escapes them, from a static object
// made before main or from a thread. Any other exception goes on to the usual handler.
[[noreturn]] void terminate_on_lack_of_memory() {
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      end_by_lack_of_memory();
    } catch (const std::length_error&) {
      end_by_lack_of_memory();
    } catch (...) {
    }
  } else if (reserve_refused) {
    // No exception: the standard library could not even make the exception object of a
    // failed allocation, the memory being gone from the start.
    end_by_lack_of_memory();
  }
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

void give_back_the_reserve() {
  give_back_the_memory_reserve();
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

void prepare_program_start() {
  open_closed_standard_descriptors();
  // A write past the file-size limit (ulimit -f) fails with "File too large", as one on a full
  // disk fails, and the program says so and goes on: the signal's default would end it in the
  // middle of the write, its work lost and nothing said.
  ::signal(SIGXFSZ, SIG_IGN);
  previous_terminate = std::set_terminate(terminate_on_lack_of_memory);
  void* const taken = std::malloc(reserve_bytes);
  reserve_refused = taken == nullptr;
  if (taken != nullptr) {
    std::memset(taken, 0, reserve_bytes);  // touched, so that it is really there
    reserve.store(taken);
    std::set_new_handler(give_back_the_reserve);
  }
}

// Called before any static object is made, those of the shared libraries included (Qt
// registers its resources, allocating, before the program's own constructors run): the
// program's pre-initialisation array runs first of all. The suite links this file into
// executables only.
[[gnu::used, gnu::section(".preinit_array")]] void (*const prepare_program_start_first)() = prepare_program_start;

}  // namespace

void open_closed_standard_descriptors() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is fd itself, the ones below it being open.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

bool give_back_the_memory_reserve() noexcept {
  void* const held = reserve.exchange(nullptr);
  std::free(held);
  return held != nullptr;
}

bool memory_reserve_held() noexcept { return reserve.load() != nullptr; }

int end_out_of_memory() noexcept {
  std::fflush(nullptr);
  write_out_of_memory_line();
  return 1;
}

int end_at_a_stop(const ProgramStop& stop) {
  if (*stop.what()) std::cerr << stop.what() << '\n';
  std::cerr.flush();
  return stop.status();
}

int end_with_reason(std::string_view reason) noexcept {
  std::fflush(nullptr);
  write_reason_line(reason);
  return 1;
}

}  // namespace fio
