// Starting other programs: always from an argument vector, never through a shell string,
// so a file name or job code taken from input cannot change what runs. Waits or not,
// reports the exit status, and can send standard output to a file. A test puts a
// ProcessRecorder in place to record each command instead of running it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/status.h"

namespace fio {

struct ProcessOptions {
  bool wait = true;             // return only when the program has ended
  std::string stdout_path;      // empty: the caller's standard output; else this file (replaced)
  bool stderr_to_stdout = false;  // standard error follows standard output
  std::string working_directory;  // empty: the caller's current directory; else it runs there
  bool empty_stdin = false;       // standard input is empty (at its end at once), so a program
                                  // started without a console can never wait on it
  std::string stdin_path;         // not empty: standard input reads this file (the answers a
                                  // program asks for, typed in advance)
};

struct ProcessResult {
  Status status;          // not ok when the program could not be started (message names it)
  pid_t pid = -1;         // the started program (when not waited for)
  bool finished = false;  // it ended and exit_code/signal are known
  int32_t exit_code = 0;  // its exit status when it exited normally
  int32_t signal = 0;     // the signal that ended it, 0 when it exited
  bool ok() const { return status.ok() && finished && signal == 0 && exit_code == 0; }
};

// Runs argv[0] with the arguments argv[1..]. A bare name (no '/') is looked up first in
// the folder of the running program, then on PATH. The program holds the standard
// descriptors 0, 1 and 2 only: no other open file of the caller reaches it.
// Started without waiting, it is reaped as it ends by a thread of its own (no zombie stays
// while the caller runs); wait_process and poll_process still give its end.
ProcessResult start_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Sets the environment variable for this program's own use, unless its environment holds it
// already (the user's setting then stays, and reaches the programs it starts as it stands). A
// variable set here is left out of the environment of every program start_process starts,
// which sees the environment the user gave. Called before other threads start programs.
void set_own_environment(const std::string& name, const std::string& value);

// Waits for a program started without waiting. pump, when given, is called about every
// poll_ms milliseconds until it ends (a window keeps repainting meanwhile).
ProcessResult wait_process(pid_t pid, const std::function<void()>& pump = {}, int32_t poll_ms = 20);
// Without blocking: finished is false while it still runs.
ProcessResult poll_process(pid_t pid);

// The command as one line: the arguments joined by single blanks (what a log shows).
std::string command_line(const std::vector<std::string>& argv);

// While one lives, start_process() runs nothing: it records the argument vector and the
// options and reports the exit code set here (finished at once, even without waiting).
class ProcessRecorder {
 public:
  struct Call {
    std::vector<std::string> argv;
    ProcessOptions options;
    std::string directory;  // where it would run: the working directory, absolute
    std::string line() const { return command_line(argv); }
  };
  ProcessRecorder();
  ~ProcessRecorder();
  ProcessRecorder(const ProcessRecorder&) = delete;
  ProcessRecorder& operator=(const ProcessRecorder&) = delete;

  const std::vector<Call>& calls() const { return calls_; }
  void set_exit_code(int32_t code) { exit_code_ = code; }
  // Makes the next starts fail as a missing program would.
  void set_start_failure(bool fail) { fail_ = fail; }

  ProcessResult record(const std::vector<std::string>& argv, const ProcessOptions& options);

 private:
  std::vector<Call> calls_;
  int32_t exit_code_ = 0;
  bool fail_ = false;
  ProcessRecorder* previous_ = nullptr;
};

}  // namespace fio
