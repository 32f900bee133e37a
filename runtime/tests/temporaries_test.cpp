// What a program leaves when it ends: the files and folders it made for its own use
// (TemporaryPath) go at their end and when a terminating signal ends the program, and a
// signal taken by another thread than the one writing leaves no temporary of an atomic write
// and no copy of a write in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/files.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void spit(const fs::path& p, std::string_view s) { std::ofstream(p, std::ios::binary) << s; }

// A folder of the test's own in the fresh folder the test main runs in.
fs::path scratch_folder(const std::string& name) {
  const fs::path d = fs::current_path() / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The ending signals at their default where the tests were started with them ignored (as a
// command started in the background is), so that the children they fork take them: done before
// any test, as the runtime installs its handler only for the signals at their default.
const bool ending_signals_taken = [] {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN)
      std::signal(sig, SIG_DFL);
  }
  return true;
}();

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A folder of the program's own with all it holds (a file, a folder in it, a link to a file
// outside, which stays), a file made new and a file entered before a program made it: gone
// at remove(), at the objects' end, and when SIGTERM, SIGINT or SIGHUP ends the program.
TEST(TemporaryPath, GoesAtItsEndAndWhenASignalEndsTheProgram) {
  const std::vector<std::pair<const char*, int>> endings = {
      {"remove()", 0}, {"the object's end", 1}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  ASSERT_TRUE(ending_signals_taken);
  for (const auto& [what, how] : endings) {
    SCOPED_TRACE(what);
    const fs::path d = scratch_folder("ending_" + std::to_string(how));
    spit(d / "outside.txt", "the user's\n");
    // The child ends by remove() (0), at the objects' end (1), or by the signal.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      {
        fio::TemporaryPath view, capture, listing;
        if (!view.make_folder((d / "view.d/").string()).ok() || !capture.make_file((d / "capture").string()).ok())
          ::_exit(2);
        spit(d / "view.d" / "Unsaved.pcr", "job\n");
        fs::create_directories(d / "view.d" / "inner" / "deeper");
        spit(d / "view.d" / "inner" / "deeper" / "backup~", "x\n");
        fs::create_symlink(d / "outside.txt", d / "view.d" / "link");
        listing.enter_file((d / "listing.txt").string());
        spit(d / "listing.txt", "moments\n");
        if (how >= SIGHUP) ::raise(how);
        if (how == 0) {
          view.remove();
          capture.remove();
          listing.remove();
          if (!view.path().empty() || fs::exists(d / "view.d")) ::_exit(3);
        }
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (how >= SIGHUP) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == how) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(names_in(d), std::vector<std::string>{"outside.txt"});
    EXPECT_EQ(slurp(d / "outside.txt"), "the user's\n");
  }
}

// A name that stands and is no folder of this user's is refused and left as it is; a file
// is made only new.
TEST(TemporaryPath, NeverTakesAFileThatStands) {
  const fs::path d = scratch_folder("stand");
  spit(d / "file", "kept\n");
  fs::create_directories(d / "elsewhere");
  spit(d / "elsewhere" / "theirs", "kept\n");
  fs::create_directory_symlink(d / "elsewhere", d / "link");
  for (const char* name : {"file", "link"}) {
    fio::TemporaryPath t;
    const fio::Status st = t.make_folder((d / name).string());
    EXPECT_EQ(st.code, EEXIST) << name;
    EXPECT_NE(st.message.find((d / name).string()), std::string::npos) << st.message;
    EXPECT_TRUE(t.path().empty());
  }
  {
    fio::TemporaryPath t;
    const fio::Status st = t.make_file((d / "file").string());
    EXPECT_EQ(st.code, EEXIST);
    EXPECT_NE(st.message.find("Cannot make the file '" + (d / "file").string() + "'"), std::string::npos) << st.message;
  }
  {
    fio::TemporaryPath t;
    EXPECT_EQ(t.make_folder((d / "no_such" / "view").string()).code, ENOENT);
  }
  EXPECT_EQ(slurp(d / "file"), "kept\n");
  EXPECT_EQ(slurp(d / "elsewhere" / "theirs"), "kept\n");
  EXPECT_TRUE(fs::is_symlink(d / "link"));
}

// A program whose writer thread blocks the terminating signals while it makes or renames a
// temporary, beside a thread that does not: the kernel hands the signal to that other thread,
// whose handler once cleaned up while the writer went on and left its temporary behind. Each
// try writes the file again and again (an atomic write, or a write in place into a file of
// two names) and is ended at a random moment: no hidden file stays, and the file is whole.
TEST(TerminatingSignal, TakenByAnotherThreadLeavesNoTemporary) {
  const fs::path top = scratch_folder("threads");
  const std::string older(3000, 'o'), newer(5000, 'n');
  std::mt19937 random(12345);
  ASSERT_TRUE(ending_signals_taken);
  int tries = 0;
  for (const bool in_place : {false, true}) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
      for (int attempt = 0; attempt < 25; ++attempt, ++tries) {
        const fs::path d = top / ("try" + std::to_string(tries));
        fs::create_directories(d);
        const std::string file = (d / "out.txt").string();
        spit(file, older);
        if (in_place) fs::create_hard_link(file, d / "second_name.txt");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          std::thread([] {
            for (;;) ::pause();
          }).detach();
          for (;;) {
            const fio::Status st = in_place
                ? fio::write_file_in_place(file, newer) : fio::write_file_atomic(file, newer);
            if (!st.ok()) ::_exit(2);
            spit(d / "written", "1");
          }
        }
        // The child writes before it is ended: wait (bounded) for its first write.
        for (int i = 0; i < 20000 && !fs::exists(d / "written"); ++i)
          std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string where = std::string(in_place ? "in place" : "atomic") + ", signal " + std::to_string(sig) +
                                  ", try " + std::to_string(attempt);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << where << ": " << status;
        std::vector<std::string> expected = {"out.txt", "written"};
        if (in_place) expected.insert(expected.begin() + 1, "second_name.txt");
        EXPECT_EQ(names_in(d), expected) << where;
        const std::string now = slurp(file);
        EXPECT_TRUE(now == newer || now == older) << where << ": a file of " << now.size() << " bytes";
      }
    }
  }
}

// A signal taken by a thread that notes a failed write with a long message and takes the
// failures back, again and again, while another thread commits one atomic write after another
// under the run guard: the handler once waited for that commit, which waited for the lock the
// handler's own thread held, until its bound of 30 s ran out, and then cleaned up under the
// half-made change (the run's file stood instead of the older one). Each try sends the signal
// at a random moment of the noting: the program ends long before that bound, with no hidden
// file left and the older file put back whole.
TEST(TerminatingSignal, NeverWaitsForAChangeThatWaitsForItsThread) {
  ASSERT_TRUE(ending_signals_taken);
  const std::string older(3000, 'o'), newer(5000, 'n');
  std::mt19937 random(2024);
  for (int t = 0; t < 5; ++t) {
    SCOPED_TRACE("try " + std::to_string(t));
    const fs::path d = scratch_folder("held_" + std::to_string(t));
    const std::string file = (d / "out.txt").string();
    spit(file, older);
    const auto delay = std::chrono::microseconds(random() % 20000);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      fio::run_guard::begin();
      std::atomic<pid_t> taker{0};
      std::atomic<int> notes{0}, commits{0};
      const std::string message = "Cannot open file 'gone': " + std::string(std::size_t(16) << 20, 'm');
      std::thread([&message, &taker, &notes] {
        taker.store(::gettid());
        for (;;) {
          fio::note_write_failure(message, "gone");
          (void)fio::take_write_failures();
          notes.fetch_add(1);
        }
      }).detach();
      std::thread([&file, &newer, &commits] {
        for (;;) {
          if (!fio::write_file_atomic(file, newer).ok()) ::_exit(2);
          commits.fetch_add(1);
        }
      }).detach();
      // Both under way; then, at a moment of the noting thread's round, the signal to it alone.
      while (notes.load() < 3 || commits.load() < 3) std::this_thread::yield();
      std::this_thread::sleep_for(delay);
      ::tgkill(::getpid(), taker.load(), SIGTERM);
      for (;;) ::pause();
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    // Far below the bound the handler gives a disk that no longer answers, however busy the
    // machine is.
    EXPECT_LT(seconds, 20.0);
    EXPECT_EQ(names_in(d), std::vector<std::string>{"out.txt"});
    const std::string now = slurp(file);
    EXPECT_TRUE(now == older) << (now == newer ? "the run's file stands"
                                               : "a file of " + std::to_string(now.size()) + " bytes");
  }
}

}  // namespace

// In a folder deeper than a thousand characters (a job below a long one) a signal still finds
// what the program was writing and its own files: the temporary of an atomic write over an
// older file (which stays whole) and a folder of its own.
TEST(TerminatingSignal, LeavesNoTemporaryInAFolderOfAnyDepth) {
  ASSERT_TRUE(ending_signals_taken);
  fs::path d = scratch_folder("deep");
  while (d.string().size() < 1500) d /= std::string(100, 'd');
  fs::create_directories(d);
  spit(d / "job.out", "the older listing\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    fio::TemporaryPath own;
    if (!own.make_folder((d / "view.d").string()).ok()) ::_exit(2);
    spit(d / "view.d" / "Unsaved.pcr", "job\n");
    fio::AtomicFile out((d / "job.out").string());
    if (!out.is_open()) ::_exit(3);
    out.stream() << "half a listing";
    out.stream().flush();
    ::raise(SIGTERM);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(names_in(d), std::vector<std::string>{"job.out"});
  EXPECT_EQ(slurp(d / "job.out"), "the older listing\n");
}
