// A step run short of memory: the tests that show a reader or a store refusing an allocation
// it cannot have run the step in a child process (EXPECT_EXIT) with the address space limited
// to what the process already holds plus a little room. Header only: the tests that use it
// link the runtime, whose kept blocks are given back first so that none stands in for the
// allocation under test.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#include "runtime/mapped_blocks.h"

namespace murv_test {

// Runs step with the address space limited to what the process holds plus room bytes, then
// takes the limit back. False (step not run) when the limit could not be set.
template <class Step>
bool run_with_address_space_room(std::size_t room, Step&& step) {
  fio::detail::release_kept_blocks();
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlimit old{};
  ::getrlimit(RLIMIT_AS, &old);
  rlimit low = old;
  low.rlim_cur = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(room);
  if (pages <= 0 || ::setrlimit(RLIMIT_AS, &low) != 0) return false;
  step();
  ::setrlimit(RLIMIT_AS, &old);
  return true;
}

}  // namespace murv_test
