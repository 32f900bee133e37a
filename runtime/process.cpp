// Program start with posix_spawn and waitpid, and the recorder tests put in its place.
#include "runtime/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "runtime/loaded_files.h"
#include "runtime/suite_paths.h"

extern char** environ;

namespace fio {
namespace {

std::atomic<ProcessRecorder*> recorder{nullptr};

// The variables this program set for itself (set_own_environment), each as "NAME=".
std::mutex own_lock;
std::vector<std::string> own_variables;

// The environment a started program gets: this program's, without the variables it set for
// itself. The entries are environ's own, read as posix_spawn would read them.
std::vector<char*> child_environment() {
  std::vector<char*> out;
  const std::lock_guard<std::mutex> hold(own_lock);
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    bool own = false;
    for (const std::string& prefix : own_variables) own = own || entry.starts_with(prefix);
    if (!own) out.push_back(*e);
  }
  out.push_back(nullptr);
  return out;
}

Status start_error(const std::string& program, int err) {
  return Status::error(err, "Cannot start program " + program + ": " + std::strerror(err));
}

bool executable_file(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string running_program_folder() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, std::size_t(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string find_program(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return executable_file(name) ? name : std::string();
  const std::string folder = running_program_folder();
  if (!folder.empty() && executable_file(folder + name)) return folder + name;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty()) dir = ".";
    if (executable_file(dir + "/" + name)) return dir + "/" + name;
  }
  return {};
}

std::string program_path(const std::string& name) {
  std::string found = find_program(name);
  return found.empty() ? name : found;
}

namespace {

// The programs started without waiting. Each gets a thread of its own that waits for its end,
// so that a program the starter never waits for is reaped as it ends instead of staying a
// zombie until the starter ends; wait_process and poll_process take such a program's status
// from here. Never destroyed: a thread may record an end while the program itself ends.
struct Reaper {
  struct Child {
    bool ended = false;
    int wstatus = 0;
    int error = 0;  // waitpid's errno when it could not wait
    uint64_t start = 0;  // which start of this process number the reaper waits for
  };
  std::mutex lock;
  std::condition_variable ended;
  std::map<pid_t, Child> children;
  uint64_t starts = 0;
};
Reaper& reaper() {
  static Reaper* const r = new Reaper;
  return *r;
}

void reap(pid_t pid, uint64_t start) {
  int wstatus = 0;
  pid_t got;
  do {
    got = waitpid(pid, &wstatus, 0);
  } while (got < 0 && errno == EINTR);
  const int error = got < 0 ? errno : 0;
  Reaper& rp = reaper();
  {
    const std::lock_guard<std::mutex> hold(rp.lock);
    // Once reaped, the number may go to a program started since: its entry is not this one's.
    const auto it = rp.children.find(pid);
    if (it == rp.children.end() || it->second.start != start) return;
    it->second.ended = true;
    it->second.wstatus = wstatus;
    it->second.error = error;
  }
  rp.ended.notify_all();
}

// Starts the thread that reaps the program. It takes no signal: those go to the program's
// other threads, as before it was started. When no thread can be made the program is left to
// a later wait, as a start without this would.
void watch(pid_t pid) {
  Reaper& rp = reaper();
  uint64_t start = 0;
  {
    const std::lock_guard<std::mutex> hold(rp.lock);
    start = ++rp.starts;
    rp.children[pid] = Reaper::Child{false, 0, 0, start};  // over an end of an earlier program of this number
  }
  sigset_t all, kept;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &kept);
  bool started = true;
  try {
    std::thread(reap, pid, start).detach();
  } catch (const std::exception&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  if (!started) {
    const std::lock_guard<std::mutex> hold(rp.lock);
    rp.children.erase(pid);
  }
}

// A start that is waited for at once is waited for here: no end of an earlier program of the
// same number stands for it.
void forget(pid_t pid) {
  Reaper& rp = reaper();
  const std::lock_guard<std::mutex> hold(rp.lock);
  rp.children.erase(pid);
}

// A bare name found beside the running program, else the name itself (then PATH decides).
std::string resolve_program(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const std::string beside = running_program_folder() + name;
  if (beside != name && executable_file(beside)) return beside;
  return name;
}

// Redirections of the child's standard output (and error) to the file.
int add_redirections(posix_spawn_file_actions_t& actions, const ProcessOptions& o) {
  if (o.stdout_path.empty()) {
    return o.stderr_to_stdout ? posix_spawn_file_actions_adddup2(&actions, 1, 2) : 0;
  }
  int err = posix_spawn_file_actions_addopen(&actions, 1, o.stdout_path.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (err == 0 && o.stderr_to_stdout) err = posix_spawn_file_actions_adddup2(&actions, 1, 2);
  return err;
}

// The directory a start runs in: the given one made absolute, or the current one.
std::string run_directory(const ProcessOptions& o) {
  if (!o.working_directory.empty() && o.working_directory[0] == '/') return o.working_directory;
  char buf[4096];
  std::string here = getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
  return o.working_directory.empty() ? here : here + "/" + o.working_directory;
}

ProcessResult spawn(const std::vector<std::string>& argv, const ProcessOptions& o) {
  ProcessResult r;
  if (argv.empty() || argv[0].empty()) {
    r.status = Status::error(EINVAL, "Cannot start a program without a name");
    return r;
  }
  // The output file is written into as it stands: the write gate is asked first.
  if (!o.stdout_path.empty()) {
    if (Status refused = pass_write_gate(o.stdout_path, {}, true); !refused.ok()) {
      r.status = refused;
      return r;
    }
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::string program = resolve_program(argv[0]);
  // A relative path would be looked up after the change of directory: fix it first.
  if (!o.working_directory.empty() && program.find('/') != std::string::npos && program[0] != '/')
    program = run_directory({}) + "/" + program;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int err = add_redirections(actions, o);
  if (err == 0 && o.empty_stdin) err = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (err == 0 && !o.stdin_path.empty())
    err = posix_spawn_file_actions_addopen(&actions, 0, o.stdin_path.c_str(), O_RDONLY, 0);
  // The child gets the three standard descriptors and nothing else: no file of the starting
  // program (its outputs, its locks, the files of Qt and of the libraries it loaded) stays open
  // in it, so a limit of open files counts the child's own and no parent's file outlives the
  // parent in a program it started. Done in the child, after the redirections above.
  if (err == 0) err = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  if (err == 0 && !o.working_directory.empty()) {
    // A directory that cannot be entered fails the start, as a missing program does.
    struct stat st{};
    if (stat(o.working_directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      posix_spawn_file_actions_destroy(&actions);
      r.status = Status::error(ENOENT, "Cannot start program " + argv[0] + " in the directory " +
                                           o.working_directory + ": no such directory");
      return r;
    }
    err = posix_spawn_file_actions_addchdir_np(&actions, o.working_directory.c_str());
  }
  // The suite's programs ignore SIGXFSZ so that a write past the file-size limit fails with
  // its reason; an ignored signal passes through exec, so the child gets the default back and
  // a program of another kind meets the limit as it would when started from a shell.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  if (err == 0) err = posix_spawnattr_setsigdefault(&attr, &defaults);
  if (err == 0) err = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  if (err == 0) {
    std::vector<char*> env = child_environment();
    err = program.find('/') != std::string::npos
              ? posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), env.data())
              : posix_spawnp(&pid, program.c_str(), &actions, &attr, args.data(), env.data());
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    r.status = start_error(argv[0], err);
    return r;
  }
  r.pid = pid;
  if (!o.wait) {
    watch(pid);
    return r;
  }
  forget(pid);
  return wait_process(pid);
}

void decode(int wstatus, ProcessResult& r) {
  r.finished = true;
  if (WIFEXITED(wstatus)) r.exit_code = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) r.signal = WTERMSIG(wstatus);
}

// The end of a program a reaper watches, waited for (block) or looked at: false when none
// watches it, else r holds its end once it has ended (which is then taken from the reaper).
bool watched_end(pid_t pid, bool block, ProcessResult& r) {
  Reaper& rp = reaper();
  std::unique_lock<std::mutex> hold(rp.lock);
  auto it = rp.children.find(pid);
  if (it == rp.children.end()) return false;
  if (block) {
    rp.ended.wait(hold, [&] {
      it = rp.children.find(pid);
      return it == rp.children.end() || it->second.ended;
    });
    if (it == rp.children.end()) return false;  // another wait took it
  }
  if (!it->second.ended) return true;
  if (const int error = it->second.error; error != 0)
    r.status = Status::error(error, std::string("Cannot wait for program: ") + std::strerror(error));
  else
    decode(it->second.wstatus, r);
  r.finished = true;
  rp.children.erase(it);
  return true;
}

// One waitpid (blocking or not); true when the program has ended or cannot be waited for.
bool wait_once(pid_t pid, bool block, ProcessResult& r) {
  if (watched_end(pid, block, r)) return r.finished;
  int wstatus = 0;
  pid_t got;
  do {
    got = waitpid(pid, &wstatus, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    r.status = Status::error(errno, std::string("Cannot wait for program: ") + std::strerror(errno));
    r.finished = true;
    return true;
  }
  if (got == 0) return false;
  decode(wstatus, r);
  return true;
}

}  // namespace

void set_own_environment(const std::string& name, const std::string& value) {
  if (std::getenv(name.c_str()) != nullptr) return;  // the user's own
  const std::lock_guard<std::mutex> hold(own_lock);
  if (::setenv(name.c_str(), value.c_str(), 1) != 0) return;
  own_variables.push_back(name + "=");
}

ProcessResult start_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (ProcessRecorder* rec = recorder.load()) return rec->record(argv, options);
  return spawn(argv, options);
}

ProcessResult wait_process(pid_t pid, const std::function<void()>& pump, int32_t poll_ms) {
  ProcessResult r;
  r.pid = pid;
  if (pid <= 0) {  // a recorded start has no process behind it
    r.finished = true;
    return r;
  }
  if (!pump) {
    wait_once(pid, true, r);
    return r;
  }
  while (!wait_once(pid, false, r)) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  }
  return r;
}

ProcessResult poll_process(pid_t pid) {
  ProcessResult r;
  r.pid = pid;
  if (pid <= 0) {
    r.finished = true;
    return r;
  }
  wait_once(pid, false, r);
  return r;
}

std::string command_line(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& a : argv) {
    if (!line.empty()) line += ' ';
    line += a;
  }
  return line;
}

ProcessRecorder::ProcessRecorder() : previous_(recorder.exchange(this)) {}
ProcessRecorder::~ProcessRecorder() { recorder.store(previous_); }

ProcessResult ProcessRecorder::record(const std::vector<std::string>& argv, const ProcessOptions& options) {
  calls_.push_back(Call{argv, options, run_directory(options)});
  ProcessResult r;
  if (fail_) {
    r.status = start_error(argv.empty() ? std::string() : argv[0], ENOENT);
    return r;
  }
  r.pid = 0;
  r.finished = true;
  r.exit_code = exit_code_;
  return r;
}

}  // namespace fio
