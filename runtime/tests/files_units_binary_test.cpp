// Atomic file replacement, the unit table, the hold-back record writer, the console, and the
// binary record files and images (golden byte dumps).
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/binary.h"
#include "runtime/files.h"
#include "runtime/list.h"
#include "runtime/os.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using namespace fio;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void spit(const fs::path& p, std::string_view s) { std::ofstream(p, std::ios::binary) << s; }

std::string hex(std::span<const std::uint8_t> b) {
  static const char* d = "0123456789abcdef";
  std::string r;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i) r.push_back(' ');
    r.push_back(d[b[i] >> 4]);
    r.push_back(d[b[i] & 15]);
  }
  return r;
}
std::string hex(std::string_view s) {
  return hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

class Dir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kv_files_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Files in the directory other than the given ones (left-over temporaries).
  std::size_t entries() const { return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
  fs::path dir_;
};

// ---- atomic files ---------------------------------------------------------------------------

TEST_F(Dir, AtomicFileCommitReplacesAndAbandonLeavesTheOldFile) {
  const std::string p = path("control.pcr");
  spit(p, "old content\n");
  {
    AtomicFile f(p);
    ASSERT_TRUE(f.status().ok()) << f.status().message;
    f.stream() << "half written";
    EXPECT_EQ(slurp(p), "old content\n");  // nothing visible before the commit
    EXPECT_EQ(entries(), 2u);
  }  // abandoned
  EXPECT_EQ(slurp(p), "old content\n");
  EXPECT_EQ(entries(), 1u);

  AtomicFile f(p);
  f.stream() << "new content\n";
  Status s = f.commit();
  EXPECT_TRUE(s.ok()) << s.message;
  EXPECT_EQ(slurp(p), "new content\n");
  EXPECT_EQ(entries(), 1u);
  EXPECT_FALSE(f.commit().ok());  // nothing left to commit
}

// A write killed before its rename leaves its temporary file; the next write of the same file
// removes it when the process that made it is gone, and leaves live processes' files and
// names of any other form alone.
TEST_F(Dir, AtomicFileRemovesTheLeftoversOfDeadWriters) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);  // reaped: its number is free
  const std::string dead = path(".job.pcr." + std::to_string(child) + "-1a2b-0.tmp");
  const std::string live = path(".job.pcr." + std::to_string(::getppid()) + "-1a2b-0.tmp");
  const std::string other = path(".job.pcr.old-style.tmp"),
  other_file = path(".other.pcr." + std::to_string(child) + "-0-0.tmp");
  for (const std::string& t : {dead, live, other, other_file}) spit(t, "partial");
  ASSERT_TRUE(write_file_atomic(path("job.pcr"), "new\n").ok());
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(other_file));
  EXPECT_EQ(slurp(path("job.pcr")), "new\n");
}

TEST_F(Dir, AtomicFileKeepsPermissions) {
  const std::string p = path("data.txt");
  spit(p, "1\n");
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  ASSERT_TRUE(write_file_atomic(p, "2\n").ok());
  EXPECT_EQ(slurp(p), "2\n");
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// Only a regular file is replaced: a link to a file is refused naming it (the file it points
// to, in another folder, keeps its content and its inode), a FIFO is written into as it
// stands and refused when no program reads it. Each refusal is noted with whether a file of
// that name stands.
TEST_F(Dir, AtomicFileReplacesOnlyRegularFiles) {
  (void)take_write_failures();
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directory(elsewhere);
  spit(elsewhere / "target.txt", "theirs\n");
  struct stat before {};
  ASSERT_EQ(::stat((elsewhere / "target.txt").c_str(), &before), 0);
  const std::string link = path("out.txt");
  fs::create_symlink(elsewhere / "target.txt", link);
  Status s = write_file_atomic(link, "mine\n");
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message.find("Cannot open file '" + link + "': it is a symbolic link to"), std::string::npos) <<
      s.message;
  EXPECT_TRUE(fs::is_symlink(link));
  struct stat after {};
  ASSERT_EQ(::stat((elsewhere / "target.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(slurp(elsewhere / "target.txt"), "theirs\n");

  const std::string fifo = path("pipe.out");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  s = write_file_atomic(fifo, "nobody reads\n");
  EXPECT_NE(s.message.find("it is a FIFO that no program reads"), std::string::npos) << s.message;
  const std::vector<WriteFailure> failures = take_write_failures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_TRUE(failures[0].older_file_kept && failures[1].older_file_kept);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    AtomicFile f(fifo);
    ASSERT_TRUE(f.status().ok()) << f.status().message;
    EXPECT_TRUE(f.in_place());
    f.stream() << "through the FIFO\n";
    EXPECT_TRUE(f.commit().ok());
  }
  char buf[64] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf - 1), 17);
  EXPECT_STREQ(buf, "through the FIFO\n");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(entries(), 3u);  // elsewhere, the link, the FIFO: no temporary left
}

// A name of up to the system's limit is written (its hidden temporary name is shortened to
// fit), and the hidden names of two long names that share their start differ.
TEST_F(Dir, AtomicFileWritesNamesUpToTheLimit) {
  const std::string name(251, 'j');
  for (const char* ext : {".out", ".sum"}) {
    AtomicFile f(path(name + ext));
    ASSERT_TRUE(f.status().ok()) << f.status().message;
    EXPECT_LE(fs::path(f.temp_path()).filename().string().size(), 255u);
    f.stream() << ext;
    ASSERT_TRUE(f.commit().ok());
  }
  EXPECT_EQ(slurp(path(name + ".sum")), ".sum");
  EXPECT_EQ(entries(), 2u);
  EXPECT_NE(hidden_name(dir_.string(), name + ".out", "lock"), hidden_name(dir_.string(), name + ".sum", "lock"));
  EXPECT_EQ(fs::path(hidden_name(dir_.string(), "job", "lock")).filename(), ".job.lock");
}

// One holder at a time; the one refused learns the holder's process number; a released lock
// leaves no file, and a lock file that no live process holds is taken over.
TEST_F(Dir, NameLockHasOneHolder) {
  const std::string file = path(".job.lock");
  spit(file, "999999999\n");  // left by a process that is gone
  NameLock first, second;
  ASSERT_TRUE(first.acquire(file).ok());
  EXPECT_EQ(slurp(file), std::to_string(::getpid()) + "\n");
  const Status s = second.acquire(file);
  EXPECT_EQ(s.code, EWOULDBLOCK) << s.message;
  EXPECT_EQ(second.holder(), static_cast<long>(::getpid()));
  first.release();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(second.acquire(file).ok());
  second.release();
  EXPECT_EQ(entries(), 0u);
}

// A file of the lock's name that is not a lock left by a run is never written nor removed:
// the lock is refused (EEXIST) naming it, and the file keeps its bytes, its identity and its
// kind. A lock whose file another put under the name since is not removed by its release.
TEST_F(Dir, NameLockLeavesEveryOtherFileOfItsName) {
  const std::string file = path(".job.lock");
  const struct Case {
    const char* what;
    const char* text;  // the bytes of the regular file written under the name first, if any
    void (*make)(const fs::path& lock, const fs::path& dir);
  } cases[] = {
      {"a user's notes", "my notes\n", nullptr},
      {"a process number without a line end", "12345", nullptr},
      {"an empty file", "", nullptr},
      {"a lock's text in a file of two names", "999999999\n",
       [](const fs::path& lock, const fs::path& dir) { fs::create_hard_link(lock, dir / "notes.txt"); }},
      {"a symbolic link to a lock's text", nullptr,
       [](const fs::path& lock, const fs::path& dir) {
         spit(dir / "target.txt", "999999999\n");
         fs::create_symlink("target.txt", lock);
       }},
      {"a folder", nullptr, [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.text != nullptr) spit(file, c.text);
    if (c.make != nullptr) c.make(file, dir_);
    struct stat before {};
    ASSERT_EQ(::lstat(file.c_str(), &before), 0);
    NameLock lock;
    const Status s = lock.acquire(file);
    EXPECT_EQ(s.code, EEXIST) << s.message;
    EXPECT_NE(s.message.find(file), std::string::npos) << s.message;
    lock.release();
    struct stat after {};
    ASSERT_EQ(::lstat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (c.text != nullptr) {
      EXPECT_EQ(slurp(file), c.text);
    }
    fs::remove_all(file);
    fs::remove(path("notes.txt"));
    fs::remove(path("target.txt"));
  }
  // The lock's own file replaced by another's under its name: the release leaves that one.
  NameLock lock;
  ASSERT_TRUE(lock.acquire(file).ok());
  spit(path("other"), "another's\n");
  fs::rename(path("other"), file);
  lock.release();
  EXPECT_EQ(slurp(file), "another's\n");
  fs::remove(file);
  EXPECT_EQ(entries(), 0u);
}

// A failed run puts back the older versions of the files it replaced, each only while it is
// still the file this run wrote (one that another program replaced since stays theirs); a
// file written outside the guard stays and is named, and no kept copy is left.
TEST_F(Dir, RunGuardPutsBackOnlyWhatItReplaced) {
  spit(path("job.out"), "older out\n");
  spit(path("job.sum"), "older sum\n");
  spit(path("job.pcr"), "older model\n");
  run_guard::begin();
  ASSERT_TRUE(write_file_atomic(path("job.out"), "partial out\n").ok());
  ASSERT_TRUE(write_file_atomic(path("job.sum"), "partial sum\n").ok());
  ASSERT_TRUE(write_file_atomic(path("job.new"), "new\n").ok());
  AtomicFile model(path("job.pcr"));
  model.outside_run_guard();
  model.stream() << "new model\n";
  ASSERT_TRUE(model.commit().ok());
  spit(path("other.part"), "another run's sum\n");
  fs::rename(path("other.part"), path("job.sum"));
  // Each named as the run named it.
  EXPECT_EQ(run_guard::written_outside(), std::vector<std::string>{path("job.pcr")});
  EXPECT_EQ(run_guard::finish(false), std::vector<std::string>{path("job.out")});
  EXPECT_EQ(slurp(path("job.out")), "older out\n");
  EXPECT_EQ(slurp(path("job.sum")), "another run's sum\n");
  EXPECT_EQ(slurp(path("job.new")), "new\n");
  EXPECT_EQ(slurp(path("job.pcr")), "new model\n");
  EXPECT_EQ(entries(), 4u);
}

// SIGTERM in the middle of a guarded run: the temporary file goes, the older output comes
// back where the run's own file still stands, and standard error names the file that already
// holds the run's results; the program ends by the signal.
TEST_F(Dir, TerminatingSignalCleansUpAndNamesWhatIsSaved) {
  spit(path("job.out"), "older out\n");
  spit(path("job.sum"), "older sum\n");
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(err[1], 2);
    run_guard::begin();
    (void)write_file_atomic(path("job.out"), "partial\n");
    (void)write_file_atomic(path("job.sum"), "partial\n");
    AtomicFile model(path("job.pcr"));
    model.outside_run_guard();
    model.stream() << "model\n";
    (void)model.commit();
    spit(path("other.part"), "theirs\n");
    ::rename(path("other.part").c_str(), path("job.sum").c_str());
    AtomicFile open_one(path("job.prf"));
    open_one.stream() << "half written";
    ::raise(SIGTERM);
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  ::close(err[1]);
  std::string said;
  char buf[256];
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) said.append(buf, std::size_t(n));
  ::close(err[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(slurp(path("job.out")), "older out\n");
  EXPECT_EQ(slurp(path("job.sum")), "theirs\n");
  EXPECT_EQ(slurp(path("job.pcr")), "model\n");
  EXPECT_NE(said.find("job.pcr already holds the results of this run"), std::string::npos) << said;
  EXPECT_EQ(entries(), 3u);
}

TEST_F(Dir, AtomicFileErrorsNameTheFile) {
  const std::string missing = path("no_such_dir/out.txt");
  Status s = write_file_atomic(missing, "x");
  EXPECT_EQ(s.code, ENOENT);
  EXPECT_NE(s.message.find(missing), std::string::npos) << s.message;
  fs::create_directory(path("sub"));
  s = write_file_atomic(path("sub"), "x");  // a directory is not replaced
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message.find("sub"), std::string::npos) << s.message;
  EXPECT_TRUE(fs::is_directory(path("sub")));
}

// A write into a file itself: each of its names shows the new content, the file keeps its
// inode and mode, and no copy stays beside it. A write the system cuts short (here the file
// size limit) puts the old content back and says why; a folder is refused.
TEST_F(Dir, WriteInPlaceReachesEveryNameOrPutsTheFileBack) {
  const std::string a = path("a.txt"), b = path("b.txt");
  spit(a, "old\n");
  fs::permissions(a, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, fs::perm_options::replace);
  fs::create_hard_link(a, b);
  ASSERT_TRUE(write_file_in_place(a, "the new content\n").ok());
  EXPECT_EQ(slurp(b), "the new content\n");
  EXPECT_TRUE(fs::equivalent(a, b));
  EXPECT_EQ(fs::status(a).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(write_file_in_place(b, "short\n").ok());
  EXPECT_EQ(slurp(a), "short\n");
  EXPECT_EQ(entries(), 2u);

  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  small.rlim_cur = 16;
  const auto older_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status cut = write_file_in_place(a, std::string(100, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, older_handler);
  EXPECT_EQ(cut.code, EFBIG);
  EXPECT_EQ(cut.message, "Cannot write file '" + a + "': File too large");
  EXPECT_EQ(slurp(b), "short\n");
  EXPECT_EQ(entries(), 2u);

  fs::create_directory(path("sub"));
  EXPECT_EQ(write_file_in_place(path("sub"), "x").code, EISDIR);
}

// ---- the hold-back writer and the console ---------------------------------------------------------

// The regular files of a folder whose names match, sorted: a link to a file counts, a folder
// or a dangling link does not; a folder that cannot be read gives none.
TEST_F(Dir, ListFilesGivesTheMatchingRegularFilesSorted) {
  for (const char* name : {"b.prf", "a.prf", "c.dat"}) std::ofstream(path(name)) << "x\n";
  fs::create_directory(path("d.prf"));
  fs::create_symlink(path("a.prf"), path("e.prf"));
  fs::create_symlink(path("nowhere"), path("f.prf"));
  EXPECT_EQ(fio::os::list_files(dir_.string(), "*.prf"), (std::vector<std::string>{"a.prf", "b.prf", "e.prf"}));
  EXPECT_EQ(fio::os::list_files(dir_.string(), "?.dat"), std::vector<std::string>{"c.dat"});
  EXPECT_TRUE(fio::os::list_files(path("nosuch"), "*").empty());
}

TEST(RecordWriter, BackspaceDropsTheLastRecord) {
  std::ostringstream sink;
  {
    RecordWriter w(&sink);
    w << "one\ntwo\n";
    EXPECT_EQ(sink.str(), "one\n");  // "two" is held back
    EXPECT_TRUE(w.backspace());
    EXPECT_FALSE(w.backspace());  // one level only
    w << "three\n";
    w << "partial";  // a record without its line end is ended and dropped by a backspace
    EXPECT_TRUE(w.backspace());
    write_list(w, int32_t(4));
    w << "prompt";
    w.flush();
    EXPECT_EQ(sink.str(), "one\nthree\n");
  }  // the end passes on the held record and ends the open one
  EXPECT_EQ(sink.str(), "one\nthree\n           4\nprompt\n");
}

TEST(Console, CanBeRedirected) {
  std::ostringstream area;
  set_console(area.rdbuf());
  write_list(console(), "to the text area");
  set_console(nullptr);
  EXPECT_EQ(area.str(), " to the text area\n");
  EXPECT_EQ(console().rdbuf(), std::cout.rdbuf());
}

// ---- units ----------------------------------------------------------------------------------

TEST_F(Dir, UnitsPreconnectedAndLowestFreeNumber) {
  UnitTable t;
  ASSERT_NE(t.find(0), nullptr);
  ASSERT_NE(t.find(5), nullptr);
  ASSERT_NE(t.find(6), nullptr);
  EXPECT_EQ(&t.find(6)->out(), &console());
  EXPECT_EQ(t.find(7), nullptr);
  EXPECT_EQ(t.free_unit(), 1);
  const std::string p = path("in.dat");
  spit(p, "1 2\n");
  for (int n = 1; n <= 4; ++n) ASSERT_TRUE(t.open(n, p, OpenMode::Old).ok());
  EXPECT_EQ(t.free_unit(), 7);  // 5 and 6 are connected
  for (int n = 7; n <= 499; ++n) ASSERT_TRUE(t.open(n, p, OpenMode::Old).ok());
  EXPECT_EQ(t.free_unit(), -1);
  EXPECT_TRUE(t.close(300).ok());
  EXPECT_EQ(t.free_unit(), 300);
  EXPECT_TRUE(t.close(300).ok());  // closing an unconnected unit does nothing
  t.reset();
  EXPECT_EQ(t.free_unit(), 1);
  EXPECT_NE(t.find(6), nullptr);
  EXPECT_EQ(t.open(-1, p, OpenMode::Old).code, iostat::bad_unit);
}

TEST_F(Dir, UnitsOpenCloseFindAndErrors) {
  UnitTable t;
  const std::string a = path("a.out"), b = path("b.out");
  ASSERT_TRUE(t.open(7, a, OpenMode::Replace).ok());
  t.find(7)->out() << "listing line\n";
  EXPECT_FALSE(fs::exists(a));  // written whole when the unit is closed
  // Opening a unit that is connected closes its file first.
  ASSERT_TRUE(t.open(7, b, OpenMode::Replace).ok());
  EXPECT_EQ(slurp(a), "listing line\n");
  EXPECT_EQ(t.find(7)->name(), b);

  // Lookup by name, whatever the spelling of the path.
  Unit* u = t.find_by_name((dir_ / "." / "sub" / ".." / "b.out").string());
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->number(), 7);
  EXPECT_EQ(t.find_by_name(a), nullptr);

  // A file being written is on one unit only; two units may read one file.
  Status s = t.open(8, b, OpenMode::Old);
  EXPECT_EQ(s.code, iostat::already_open);
  EXPECT_NE(s.message.find("unit 7"), std::string::npos) << s.message;
  ASSERT_TRUE(t.open(9, a, OpenMode::Old).ok());
  ASSERT_TRUE(t.open(10, a, OpenMode::Old).ok());

  s = t.open(11, path("missing.dat"), OpenMode::Old);
  EXPECT_EQ(s.code, 2);
  EXPECT_EQ(s.message, "Cannot open file '" + path("missing.dat") + "': No such file or directory");
  EXPECT_EQ(t.find(11), nullptr);
  // A name that cannot be looked up (a loop of links) is not said to be missing: each read
  // gives the reason of its failed open, and none creates a file there.
  fs::create_symlink("loop.dat", dir_ / "loop.dat");
  for (const OpenMode mode : {OpenMode::Old, OpenMode::ReadWrite, OpenMode::Unknown}) {
    s = t.open(11, path("loop.dat"), mode);
    EXPECT_EQ(s.code, ELOOP) << s.message;
    EXPECT_EQ(fio::failure_reason(s), "Too many levels of symbolic links") << s.message;
    EXPECT_EQ(t.find(11), nullptr);
  }
  fs::remove(dir_ / "loop.dat");

  // Writing on a unit opened for reading is refused and reported when it is closed.
  t.find(9)->out() << "x\n";
  EXPECT_EQ(t.close(9).code, iostat::bad_action);
  EXPECT_EQ(slurp(a), "listing line\n");

  // Close with delete removes the file and what was written.
  t.find(7)->out() << "scratch\n";
  EXPECT_TRUE(t.close(7, true).ok());
  EXPECT_FALSE(fs::exists(b));
  EXPECT_EQ(entries(), 1u);  // no temporary left behind
}

// An output is one of a run's inputs by the file's identity, whatever the spelling of its name.
TEST_F(Dir, RunFilesAreComparedAsFiles) {
  spit(path("job.cfl"), "job\n");
  spit(path("other.cfl"), "other\n");
  fs::create_directory(path("sub"));
  fs::create_hard_link(path("job.cfl"), path("hard.kv"));
  fs::create_symlink("job.cfl", path("soft.kv"));
  const std::string job = path("job.cfl");
  const struct Case {
    std::string output, input;
    bool same;
  } cases[] = {
      {job, job, true},
      {(dir_ / "." / "job.cfl").string(), job, true},
      {(dir_ / "sub" / ".." / "job.cfl").string(), job, true},
      {path("hard.kv"), job, true},
      {path("soft.kv"), job, true},
      {path("other.cfl"), job, false},
      {path("new.kv"), job, false},           // an output not yet made is no input
      {"/dev/null", "/dev/null", false},      // a device replaces nothing
      {path("sub"), path("sub"), false},      // nor does a folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(same_file(c.output, c.input), c.same);
    const Status st = check_run_files({path("missing.dat"), c.input}, {path("fine.out"), c.output});
    EXPECT_EQ(st.ok(), !c.same);
    if (c.same) {
      EXPECT_EQ(st.message, "Cannot open file '" + c.output + "': it would replace the input file '" + c.input +
                                "' of this run, which is left as it was");
    }
  }
  // Two outputs under one name, spelled two ways before either is made.
  const Status twice = check_run_files({job}, {path("run.bin"), (dir_ / "sub" / ".." / "run.bin").string()});
  EXPECT_EQ(twice.message, "Cannot open file '" + (dir_ / "sub" / ".." / "run.bin").string() +
                               "': it is also the output file '" + path("run.bin") + "' of this run");
  // An input named but not standing (a name tried and not found) is passed over.
  EXPECT_TRUE(check_run_files({path("gone.dat")}, {path("gone.dat")}).ok());
  EXPECT_EQ(slurp(job), "job\n");
}

// A table that keeps a run's files refuses to write a file the run read and to read a file the
// run wrote; a file read and rewritten on its unit, a name that did not open, and every file
// before keep_run_files() stay free.
TEST_F(Dir, UnitsKeepingRunFilesNeverReplaceAnInput) {
  const std::string data = path("job.prf"), pcr = path("job.pcr"), out = path("job.out");
  spit(data, "data\n");
  spit(pcr, "control\n");
  UnitTable t;
  (void)take_write_failures();
  ASSERT_TRUE(t.open(4, data, OpenMode::Old).ok());
  ASSERT_TRUE(t.close(4).ok());
  ASSERT_TRUE(t.open(17, data, OpenMode::Replace).ok());  // no run kept yet
  t.close(17, true);
  spit(data, "data\n");

  t.keep_run_files();
  ASSERT_TRUE(t.open(1, pcr, OpenMode::ReadWrite).ok());
  ASSERT_TRUE(t.open(4, (dir_ / "." / "job.prf").string(), OpenMode::Old).ok());
  ASSERT_TRUE(t.close(4).ok());
  EXPECT_FALSE(t.open(5, path("tried.dat"), OpenMode::Old).ok());
  const Status st = t.open(17, data, OpenMode::Replace);
  EXPECT_EQ(st.code, EEXIST);
  EXPECT_EQ(st.message, "Cannot open file '" + data + "': it would replace the input file '" +
                            (dir_ / "." / "job.prf").string() + "' of this run, which is left as it was");
  EXPECT_EQ(t.find(17), nullptr);
  EXPECT_FALSE(t.open(9, data, OpenMode::Append).ok());
  EXPECT_EQ(slurp(data), "data\n");
  // Both refusals are failed writes of the run, the input standing as it was.
  const std::vector<WriteFailure> refused = take_write_failures();
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].message, st.message);
  EXPECT_TRUE(refused[0].older_file_kept && refused[1].older_file_kept);
  ASSERT_TRUE(t.open(16, path("tried.dat"), OpenMode::Replace).ok());
  ASSERT_TRUE(t.close(16).ok());
  ASSERT_TRUE(t.close(1).ok());
  ASSERT_TRUE(t.open(3, pcr, OpenMode::Replace).ok());  // the control file's own rewrite
  ASSERT_TRUE(t.close(3).ok());

  // A file the run wrote is not read back as one of its inputs; the refusal does not say that
  // the file stands as it was before the run (it holds what the run wrote, under any spelling).
  ASSERT_TRUE(t.open(6, out, OpenMode::Replace).ok());
  t.find(6)->out() << "listing\n";
  ASSERT_TRUE(t.close(6).ok());
  const std::string again = (dir_ / "." / "job.out").string();
  const Status read_back = t.open(4, again, OpenMode::Old);
  EXPECT_EQ(read_back.code, EEXIST);
  EXPECT_EQ(read_back.message,
            "Cannot open file '" + again + "': it is the output file '" + out +
            "' that this run wrote, not one of its inputs");
  EXPECT_EQ(t.find(4), nullptr);
  EXPECT_EQ(slurp(out), "listing\n");
  // The next run starts afresh.
  t.keep_run_files();
  EXPECT_TRUE(t.open(4, out, OpenMode::Old).ok());
}

// The end of a run closes every unit the run opened, whatever its number, so that each file
// is settled, in the folder where the run worked, before the program moves to another one: a
// unit opened before the run (a front end's log) or after its end stays connected.
TEST_F(Dir, UnitsOfARunAreClosedAtItsEnd) {
  fs::create_directories(dir_ / "job");
  const fs::path start = fs::current_path();
  fs::current_path(dir_ / "job");
  UnitTable t;
  ASSERT_TRUE(t.open(34, "series.log", OpenMode::Replace).ok());
  t.keep_run_files();
  for (int n : {7, 61, 131}) {
    ASSERT_TRUE(t.open(n, "out" + std::to_string(n) + ".txt", OpenMode::Replace).ok());
    t.find(n)->out() << "unit " << n << "\n";
  }
  ASSERT_TRUE(t.close_run_units().ok());
  ASSERT_TRUE(t.open(35, "after.log", OpenMode::Replace).ok());
  fs::current_path(dir_);
  for (int n : {7, 61, 131}) {
    EXPECT_EQ(t.find(n), nullptr) << n;
    EXPECT_EQ(slurp(dir_ / "job" / ("out" + std::to_string(n) + ".txt")), "unit " + std::to_string(n) + "\n");
  }
  EXPECT_NE(t.find(34), nullptr);
  EXPECT_NE(t.find(35), nullptr);
  ASSERT_TRUE(t.close(34).ok());
  ASSERT_TRUE(t.close(35).ok());
  fs::current_path(start);
  EXPECT_FALSE(fs::exists(dir_ / "out61.txt"));
}

TEST_F(Dir, UnitsAppendRewriteAndReadBack) {
  const std::string sum = path("run.sum"), pcr = path("run.pcr"), unk = path("new.dat");
  spit(sum, "first run");  // no final line end
  spit(pcr, "title\n 3 4\nold tail\n");
  {
    UnitTable t;
    ASSERT_TRUE(t.open(8, sum, OpenMode::Append).ok());
    write_list(t.find(8)->out(), "second run");
    ASSERT_TRUE(t.close(8).ok());
    EXPECT_EQ(slurp(sum), "first run\n second run\n");

    // Read two records, then rewrite from there on: the records read are kept.
    ASSERT_TRUE(t.open(1, pcr, OpenMode::ReadWrite).ok());
    Unit& c = *t.find(1);
    std::string title;
    ASSERT_TRUE(c.in().next(title));
    int32_t i = 0, j = 0;
    ASSERT_TRUE(read_list(c.in(), i, j).ok());
    EXPECT_EQ(i + j, 7);
    c.out() << "new tail\n";
    EXPECT_EQ(slurp(pcr), "title\n 3 4\nold tail\n");  // unchanged until committed
    // Rewind: what was written is committed and read back; writes now replace everything.
    ASSERT_TRUE(c.rewind().ok());
    EXPECT_EQ(slurp(pcr), "title\n 3 4\nnew tail\n");
    std::string r;
    ASSERT_TRUE(c.in().next(r));
    EXPECT_EQ(r, "title");
    ASSERT_TRUE(c.rewind().ok());
    c.out() << "rewritten\n";
    EXPECT_TRUE(c.backspace());  // the debug-listing give-back
    c.out() << "rewritten once\n";

    // Unknown on a missing file creates it, empty when nothing is written.
    ASSERT_TRUE(t.open(3, unk, OpenMode::Unknown).ok());
  }  // the end of the program closes and keeps everything
  EXPECT_EQ(slurp(pcr), "rewritten once\n");
  EXPECT_TRUE(fs::exists(unk));
  EXPECT_EQ(slurp(unk), "");
  EXPECT_EQ(entries(), 3u);
}

TEST_F(Dir, UnitInputGivesBackARecord) {
  const std::string p = path("lines.txt");
  spit(p, "a\r\nb\n");
  UnitTable t;
  ASSERT_TRUE(t.open(1, p, OpenMode::Old).ok());
  Unit& u = *t.find(1);
  EXPECT_EQ(u.in().unit_number(), 1);
  std::string r;
  ASSERT_TRUE(u.in().next(r));
  ASSERT_TRUE(u.in().next(r));
  EXPECT_TRUE(u.backspace());
  ASSERT_TRUE(u.in().next(r));
  EXPECT_EQ(r, "b");
}

// ---- binary records and images ---------------------------------------------------------------

TEST_F(Dir, SequentialRecordFileGoldenBytesAndRoundTrip) {
  const std::string p = path("map.bin");
  {
    UnitTable t;
    ASSERT_TRUE(t.open(30, p, OpenMode::Replace, Form::Unformatted).ok());
    SeqRecordWriter& w = t.find(30)->records();
    w.begin();
    w.i32(7).f32(1.5f).logical(true).logical(false).chars("ab");
    ASSERT_TRUE(w.end().ok());
    w.begin();
    ASSERT_TRUE(w.end().ok());  // an empty record
    w.begin();
    w.f64(-2.0).chars("xyz", 5).i32(-2);
    ASSERT_TRUE(w.end().ok());
  }
  EXPECT_EQ(hex(slurp(p)),
            "12 00 00 00 07 00 00 00 00 00 c0 3f ff ff ff ff 00 00 00 00 61 62 12 00 00 00 "
            "00 00 00 00 00 00 00 00 "
            "11 00 00 00 00 00 00 00 00 00 00 c0 78 79 7a 20 20 fe ff ff ff 11 00 00 00");

  SeqRecordReader r;
  ASSERT_TRUE(r.open(p).ok());
  ByteImage rec;
  ASSERT_TRUE(r.next(rec).ok());
  EXPECT_EQ(rec.size(), 18u);
  EXPECT_EQ(rec.read_i32(0), 7);
  EXPECT_EQ(rec.read_f32(4), 1.5f);
  EXPECT_TRUE(rec.read_logical32(8));
  EXPECT_FALSE(rec.read_logical32(12));
  EXPECT_EQ(rec.read_chars(16, 2), "ab");
  ASSERT_TRUE(r.next(rec).ok());
  EXPECT_EQ(rec.size(), 0u);
  ASSERT_TRUE(r.next(rec).ok());
  EXPECT_EQ(rec.read_f64(0), -2.0);
  EXPECT_EQ(rec.read_chars(8, 5), "xyz  ");
  EXPECT_EQ(rec.read_i32(13), -2);
  EXPECT_FALSE(rec.overrun());
  EXPECT_EQ(rec.read_i32(16), 0);  // past the record's end
  EXPECT_TRUE(rec.overrun());
  EXPECT_EQ(r.next(rec).code, iostat::end_of_file);
  EXPECT_EQ(r.records_read(), 3u);

  // The same file through a unit: read the first record, then write; the record read is kept.
  const std::string before = slurp(p);
  UnitTable t;
  ASSERT_TRUE(t.open(31, p, OpenMode::Unknown, Form::Unformatted).ok());
  Bytes b;
  ASSERT_TRUE(t.find(31)->record_reader().next(b).ok());
  EXPECT_EQ(b.size(), 18u);
  EXPECT_FALSE(t.find(31)->out());  // no formatted output on an unformatted unit
  EXPECT_EQ(t.close(31).code, iostat::format);
  EXPECT_EQ(slurp(p), before);  // only read: untouched
  ASSERT_TRUE(t.open(31, p, OpenMode::Unknown, Form::Unformatted).ok());
  ASSERT_TRUE(t.find(31)->record_reader().next(b).ok());
  SeqRecordWriter& w = t.find(31)->records();
  w.begin();
  w.i32(1);
  ASSERT_TRUE(w.end().ok());
  ASSERT_TRUE(t.close(31).ok());
  EXPECT_EQ(slurp(p), before.substr(0, 26) + std::string("\x04\0\0\0\x01\0\0\0\x04\0\0\0", 12));
}

TEST(SeqRecordReader, BrokenFilesAreReported) {
  auto bytes = [](std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
    return b;
  };
  struct Case {
    const char* what;
    Bytes data;
    const char* message_part;
  };
  const Case cases[] = {
      {"ends inside the record", bytes({8, 0, 0, 0, 1, 2, 3}), "the file ends inside the record"},
      {"trailing length missing", bytes({4, 0, 0, 0, 1, 2, 3, 4}), "the file ends inside the record"},
      {"lengths differ", bytes({4, 0, 0, 0, 1, 2, 3, 4, 3, 0, 0, 0}), "different lengths"},
      {"cut length word", bytes({0, 0, 0, 0, 0, 0, 0, 0, 4, 0}), "length word"},
      {"negative length", bytes({0xfc, 0xff, 0xff, 0xff}), "negative length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeqRecordReader r(c.data, "grid.bin");
    Bytes rec;
    Status s;
    while ((s = r.next(rec)).ok()) {
    }
    EXPECT_EQ(s.code, iostat::corrupt_file);
    EXPECT_NE(s.message.find("grid.bin"), std::string::npos) << s.message;
    EXPECT_NE(s.message.find(c.message_part), std::string::npos) << s.message;
    EXPECT_EQ(r.next(rec).code, iostat::end_of_file);  // nothing is read after a broken record
  }
  SeqRecordReader none;
  EXPECT_EQ(none.open("/nonexistent/dir/file.bin").code, 2);
  // A directory gives a status naming it, not an exception from the stream library.
  Status dir;
  EXPECT_NO_THROW(dir = none.open(testing::TempDir()));
  EXPECT_EQ(dir.code, EISDIR);
  EXPECT_NE(dir.message.find("Cannot read file"), std::string::npos) << dir.message;
}

TEST(ByteImage, GoldenImageWithPaddingAndColumnOrder) {
  ByteImage img(60);
  img.i32(0, -2).f32(4, 0.5f).chars(8, 5, "abc").logical32(16, true);
  img.mat3_colmajor(20, Mat3<float>::from_rows({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}));
  EXPECT_EQ(hex(img.bytes()),
            "fe ff ff ff 00 00 00 3f 61 62 63 20 20 00 00 00 ff ff ff ff "
            "00 00 80 3f 00 00 80 40 00 00 e0 40 00 00 00 40 00 00 a0 40 00 00 00 41 "
            "00 00 40 40 00 00 c0 40 00 00 10 41 00 00 00 00");
  Mat3<float> m = img.read_mat3_f32(20);
  EXPECT_EQ(m(1, 2), 2.0f);
  EXPECT_EQ(m(3, 1), 7.0f);
  EXPECT_EQ(img.read_chars(8, 5), "abc  ");
  // Logicals read by their lowest bit: -1 and 1 are true, 2 and 0 are false.
  for (auto [v, want] : {std::pair{-1, true}, std::pair{1, true}, std::pair{2, false}, std::pair{0, false}}) {
    img.i32(16, v);
    EXPECT_EQ(img.read_logical32(16), want) << v;
  }
  Mat3<double> d = Mat3<double>::identity();
  ByteImage img8(72);
  img8.mat3_colmajor(0, d);
  EXPECT_EQ(img8.read_mat3_f64(0), d);
  EXPECT_THROW(img.i32(57, 1), std::out_of_range);
  EXPECT_THROW(img.chars(58, 5, "x"), std::out_of_range);
  EXPECT_EQ(img.read_i32(100), 0);
  EXPECT_TRUE(img.overrun());
}

}  // namespace
