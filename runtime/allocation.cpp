// The allocation failures that may be thrown, and the end of a program at the others.
#include "runtime/allocation.h"

#include <unistd.h>

#include <new>

#include "runtime/program_main.h"

namespace fio {

namespace {

thread_local int recoverable_depth = 0;

// The new handler of a windowed program once its window system runs, in place of the start's
// handler: the memory set aside at the start is given back first, as that handler does, then
// a failure inside a RecoverableAllocation is thrown (the exception object comes from the
// runtime's emergency pool or that memory, so it can be made with no memory left); any other
// ends the program here, on whichever thread it failed, since the window system cannot pass
// an exception through its own code.
void end_or_throw() {
  give_back_the_memory_reserve();
  if (recoverable_depth > 0) throw std::bad_alloc();
  remove_unfinished_files();
  end_out_of_memory();
  ::_exit(1);
}

}  // namespace

RecoverableAllocation::RecoverableAllocation() noexcept { ++recoverable_depth; }
RecoverableAllocation::~RecoverableAllocation() { --recoverable_depth; }

void end_at_a_lack_of_memory_outside_recoveries() noexcept { std::set_new_handler(end_or_throw); }

}  // namespace fio
