// Where a failed allocation may be thrown, and where it ends the program at once. A windowed
// program's window system allocates inside code that cannot pass an exception through
// (painting, its threads): once that system has started, a failed allocation outside the
// places that catch it ends the program with its memory line (and the files of writes under
// way removed), instead of a std::bad_alloc that would unwind through the window system.
#pragma once

namespace fio {

// While one stands on a thread, an allocation there that fails throws std::bad_alloc, for the
// code around it to catch and say which array did not fit.
class RecoverableAllocation {
 public:
  RecoverableAllocation() noexcept;
  ~RecoverableAllocation();
  RecoverableAllocation(const RecoverableAllocation&) = delete;
  RecoverableAllocation& operator=(const RecoverableAllocation&) = delete;
};

// From now on a failed allocation outside a RecoverableAllocation ends the program: the files
// of writes under way are removed, "<program>: not enough memory" is written on standard
// error (no box can be shown without memory), and the exit status is 1. Inside one it throws
// std::bad_alloc as before. Either way the memory set aside at the start is given back first,
// as the start's handler, which this one replaces, would have done.
void end_at_a_lack_of_memory_outside_recoveries() noexcept;

// Every program sets memory aside at its start (runtime/program_entry.cpp) and gives it back at
// its first failed allocation, so that the exception object and the handlers of that failure
// find room. Gives it back now if it is still held: true when it was.
bool give_back_the_memory_reserve() noexcept;
// Whether the memory set aside at the start is still held.
bool memory_reserve_held() noexcept;

// Removes the temporary files of the writes under way and puts back the older outputs a run
// guard keeps, as a signal does before it ends the program; allocates nothing (runtime/files.cpp).
void remove_unfinished_files() noexcept;

}  // namespace fio
