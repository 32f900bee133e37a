// A program run to its end in a scratch folder with its console kept: what the start-up tests
// under a memory limit read of each run.
#pragma once

#include <string>
#include <vector>

#include "murvlib/tests/scratch_support.h"
#include "runtime/process.h"

namespace limited_run {

struct Ended {
  int status = -1;  // the exit status; -1 when a signal ended the run
  int signal = 0;
  std::string log;  // standard output and standard error, as the run wrote them
};

// argv started in dir with an empty standard input, its output in dir's console.log.
inline Ended run_in(const murv_test::ScratchDir& dir, const std::vector<std::string>& argv) {
  fio::ProcessOptions o;
  o.working_directory = dir.dir().string();
  o.stdout_path = dir.path("console.log");
  o.stderr_to_stdout = true;
  o.empty_stdin = true;
  const fio::ProcessResult r = fio::start_process(argv, o);
  return {r.finished && r.signal == 0 ? r.exit_code : -1, r.signal, dir.read("console.log")};
}

}  // namespace limited_run
