// A program run under a limit on open files, from a shell line the tests put before it: the
// limit is counted from the descriptors the shell holds as it starts, so that it leaves the
// program the same room wherever the test runs (ctest hands a test its log on a descriptor of
// its own, and a program started otherwise than through fio::start_process inherits it).
#pragma once

#include <string>

namespace murv_test {

// A line for sh or bash (before the program's exec) that sets the lowest limit on open files
// leaving `more` descriptors free beside those the shell holds.
inline std::string open_files_beyond_held(int more) {
  return "free=0 limit=0; while [ \"$free\" -lt " + std::to_string(more) +
         " ]; do [ -L \"/proc/$$/fd/$limit\" ] || free=$((free + 1)); limit=$((limit + 1)); done; "
         "ulimit -n \"$limit\"";
}

}  // namespace murv_test
