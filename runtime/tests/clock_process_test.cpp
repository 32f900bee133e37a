// The fixable clock and program start by argument vector.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "runtime/clock.h"
#include "runtime/process.h"

using namespace fio;

namespace {
DateTime instant(int y, int mo, int d, int h, int mi, int s, int ms, int zone = 0) {
  DateTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s, t.millisecond = ms;
  t.zone_minutes = zone;
  return t;
}
std::string stamp(const DateTime& t) { return date_ccyymmdd(t) + " " + time_hhmmss_sss(t) + " " + zone_hhmm(t); }
}  // namespace

TEST(Clock, FixedInstantAndAdvanceCarriesThroughTheCalendar) {
  FixedClock fixed(instant(2024, 2, 28, 23, 59, 59, 999, -330), 1.25);
  EXPECT_EQ(stamp(local_date_time()), "20240228 235959.999 -0530");
  EXPECT_EQ(processor_seconds(), 1.25);
  const int64_t start = monotonic_nanoseconds();
  fixed.advance(0.002);  // into the leap day
  EXPECT_EQ(stamp(local_date_time()), "20240229 000000.001 -0530");
  fixed.advance(86400.0);
  EXPECT_EQ(date_ccyymmdd(local_date_time()), "20240301");
  fixed.set(instant(1999, 12, 31, 23, 0, 0, 0, 60));
  fixed.advance(3600.5);
  EXPECT_EQ(stamp(local_date_time()), "20000101 000000.500 +0100");
  EXPECT_DOUBLE_EQ(elapsed_seconds(start), 0.002 + 86400.0 + 3600.5);
  EXPECT_DOUBLE_EQ(processor_seconds(), 1.25 + 0.002 + 86400.0 + 3600.5);
  fixed.add_processor_seconds(1.0);
  EXPECT_DOUBLE_EQ(elapsed_seconds(start), 0.002 + 86400.0 + 3600.5);
}

TEST(Clock, NestedFixedClockTakesOverAndTheSystemClockReturns) {
  {
    FixedClock outer(instant(2001, 1, 1, 0, 0, 0, 0));
    {
      FixedClock inner(instant(2002, 6, 15, 12, 30, 0, 0));
      EXPECT_EQ(date_ccyymmdd(local_date_time()), "20020615");
    }
    EXPECT_EQ(date_ccyymmdd(local_date_time()), "20010101");
  }
  const DateTime now = local_date_time();
  EXPECT_GE(now.year, 2020);
  const int64_t a = monotonic_nanoseconds();
  EXPECT_GE(monotonic_nanoseconds(), a);
  EXPECT_GE(processor_seconds(), 0.0);
}

namespace {
std::string temp_file(const char* name) {
  return (std::string(testing::TempDir()) + name);
}
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST(Process, RunsArgumentVectorAndReportsExitStatus) {
  // The arguments reach the program as they are: no shell splits or expands them.
  const std::string out = temp_file("kv_process_out.txt");
  ProcessOptions o;
  o.stdout_path = out;
  ProcessResult r = start_process({"printf", "%s|", "a b", "$HOME;", "*"}, o);
  ASSERT_TRUE(r.ok()) << r.status.message;
  EXPECT_EQ(slurp(out), "a b|$HOME;|*|");

  r = start_process({"sh", "-c", "exit 7"});
  EXPECT_TRUE(r.status.ok());
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_FALSE(r.ok());

  r = start_process({"sh", "-c", "kill -TERM $$"});
  EXPECT_EQ(r.signal, 15);

  o.stderr_to_stdout = true;
  r = start_process({"sh", "-c", "echo err >&2; echo out"}, o);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(slurp(out), "err\nout\n");
  std::remove(out.c_str());
}

TEST(Process, WithoutWaitingThenWaitAndPump) {
  ProcessOptions o;
  o.wait = false;
  ProcessResult r = start_process({"sh", "-c", "sleep 0.05; exit 3"}, o);
  ASSERT_TRUE(r.status.ok());
  EXPECT_GT(r.pid, 0);
  EXPECT_FALSE(r.finished);
  int pumped = 0;
  const ProcessResult done = wait_process(r.pid, [&] { ++pumped; }, 1);
  EXPECT_TRUE(done.finished);
  EXPECT_EQ(done.exit_code, 3);
  EXPECT_TRUE(poll_process(done.pid).status.code != 0);  // already reaped
}

namespace {
// The processes /proc shows as zombie children of this one (state Z, parent this process).
std::vector<pid_t> zombie_children() {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream in(e.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    // "pid (command) state ppid ...": the command may hold blanks and parentheses.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent && state == 'Z' && parent == ::getpid()) out.push_back(std::stoi(line));
  }
  return out;
}
}  // namespace

TEST(Process, AProgramNotWaitedForLeavesNoZombie) {
  // Started without waiting and never waited for: once it has ended, no zombie of it (or of any
  // other start) stays behind while this program goes on.
  ProcessOptions o;
  o.wait = false;
  const ProcessResult r = start_process({"true"}, o);
  ASSERT_TRUE(r.status.ok()) << r.status.message;
  const std::filesystem::path entry = "/proc/" + std::to_string(r.pid);
  // Its entry goes once it is reaped; a zombie keeps it. A guard of a minute, not a timing.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::filesystem::exists(entry) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_FALSE(std::filesystem::exists(entry)) << "the program " << r.pid << " was not reaped";
  EXPECT_EQ(zombie_children(), std::vector<pid_t>{});
}

TEST(Process, StartFailuresNameTheProgram) {
  ProcessResult r = start_process({"kv-no-such-program-here", "x"});
  EXPECT_FALSE(r.status.ok());
  EXPECT_NE(r.status.message.find("kv-no-such-program-here"), std::string::npos);
  EXPECT_FALSE(r.finished);
  EXPECT_FALSE(start_process({}).status.ok());
  ProcessOptions o;
  o.stdout_path = "/nonexistent-dir/out.txt";
  EXPECT_FALSE(start_process({"true"}, o).status.ok());
}

TEST(Process, RecorderRecordsInsteadOfRunning) {
  const std::string marker = temp_file("kv_recorder_marker");
  std::remove(marker.c_str());
  ProcessRecorder rec;
  rec.set_exit_code(2);
  ProcessOptions o;
  o.wait = false;
  o.stdout_path = "job.log";
  ProcessResult r = start_process({"touch", marker}, o);
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(wait_process(r.pid).finished);
  rec.set_start_failure(true);
  EXPECT_FALSE(start_process({"kedlo", "job.pcr"}).status.ok());
  ASSERT_EQ(rec.calls().size(), 2u);
  EXPECT_EQ(rec.calls()[0].line(), "touch " + marker);
  EXPECT_FALSE(rec.calls()[0].options.wait);
  EXPECT_EQ(rec.calls()[0].options.stdout_path, "job.log");
  EXPECT_EQ(rec.calls()[1].argv, (std::vector<std::string>{"kedlo", "job.pcr"}));
  EXPECT_FALSE(std::ifstream(marker).good());
}

TEST(Process, WorkingDirectoryAndEmptyStandardInput) {
  // The program runs in the directory given (the caller's stays), reads an empty standard
  // input at once, and the recorder notes where each start would run.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "kv_process_wd";
  fs::create_directories(dir);
  const std::string out = temp_file("kv_process_wd.txt");
  const fs::path before = fs::current_path();
  ProcessOptions o;
  o.stdout_path = out;
  o.working_directory = dir.string();
  o.empty_stdin = true;
  ProcessResult r = start_process({"sh", "-c", "pwd; cat; echo end"}, o);
  ASSERT_TRUE(r.ok()) << r.status.message;
  EXPECT_EQ(slurp(out), fs::canonical(dir).string() + "\nend\n");
  EXPECT_EQ(fs::current_path(), before);

  o.working_directory = (dir / "missing").string();
  r = start_process({"true"}, o);
  EXPECT_FALSE(r.status.ok());
  EXPECT_NE(r.status.message.find("missing"), std::string::npos);

  ProcessRecorder rec;
  o.working_directory = dir.string();
  start_process({"quendale", "nacl"}, o);
  start_process({"quendale", "nacl"}, ProcessOptions{});
  ASSERT_EQ(rec.calls().size(), 2u);
  EXPECT_EQ(rec.calls()[0].directory, dir.string());
  EXPECT_TRUE(rec.calls()[0].options.empty_stdin);
  EXPECT_EQ(rec.calls()[1].directory, before.string());
  EXPECT_FALSE(rec.calls()[1].options.empty_stdin);
  std::remove(out.c_str());
  fs::remove_all(dir);
}

TEST(Process, StandardInputFromAFile) {
  // The answers a program asks for, typed in advance: it reads the file as its standard input.
  const std::string in = temp_file("kv_process_in.txt");
  const std::string out = temp_file("kv_process_in_out.txt");
  std::ofstream(in) << "first answer\nsecond\n";
  ProcessOptions o;
  o.stdout_path = out;
  o.stdin_path = in;
  const ProcessResult r = start_process({"sh", "-c", "read a; read b; echo \"$b|$a\""}, o);
  ASSERT_TRUE(r.ok()) << r.status.message;
  EXPECT_EQ(slurp(out), "second|first answer\n");
  o.stdin_path = in + ".missing";
  EXPECT_FALSE(start_process({"true"}, o).ok());
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST(Process, TheProgramHoldsOnlyTheStandardDescriptors) {
  // The caller holds files open (one by the system's open, one by a stream, neither
  // close-on-exec): the program sees its descriptors 0, 1 and 2 and no other, with its input
  // from a file or not, waited for or not.
  const std::string held = temp_file("kv_process_held.txt");
  const std::string out = temp_file("kv_process_fds.txt");
  const int fd = ::open(held.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::ofstream stream(held + ".stream");
  ASSERT_TRUE(stream.good());
  // The shell's own descriptors, read after the list was made: the folder it read is closed.
  const std::vector<std::string> probe = {"sh", "-c",
                                          "for f in /proc/$$/fd/*; do [ -e \"$f\" ] && printf '%s ' \"${f##*/}\"; done; true"};
  ProcessOptions o;
  o.stdout_path = out;
  ASSERT_TRUE(start_process(probe, o).ok());
  EXPECT_EQ(slurp(out), "0 1 2 ");
  o.stdin_path = held;
  o.stderr_to_stdout = true;
  o.wait = false;
  const ProcessResult started = start_process(probe, o);
  ASSERT_TRUE(started.status.ok()) << started.status.message;
  EXPECT_TRUE(wait_process(started.pid).ok());
  EXPECT_EQ(slurp(out), "0 1 2 ");
  EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "the caller's file was closed";
  ::close(fd);
  stream.close();
  for (const std::string& f : {held, held + ".stream", out}) std::remove(f.c_str());
}

TEST(Process, TheProgramMeetsTheFileSizeLimitAsFromAShell) {
  // The suite's programs ignore SIGXFSZ; a program they start has the signal's default back,
  // so past the limit it ends by the signal, as it would when started from a shell.
  struct sigaction ignored{}, before{};
  ignored.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignored, &before), 0);
  const std::string out = temp_file("kv_process_big.bin");
  const ProcessResult r =
      start_process({"sh", "-c", "ulimit -f 1 && exec head -c 65536 /dev/zero > \"$1\"", "sh", out});
  ::sigaction(SIGXFSZ, &before, nullptr);
  std::remove(out.c_str());
  EXPECT_EQ(r.signal, SIGXFSZ) << "exit " << r.exit_code;
}
