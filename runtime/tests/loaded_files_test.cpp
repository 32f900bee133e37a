// The write gate: every writer of the runtime refuses a file the program has loaded under each
// name that reaches it (a folder reached through a bind mount too), shows the refusal once, and
// leaves the file as it was; a file the run wrote itself is written anew only by a write of its
// own kind and only while it stands there unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/append_file.h"
#include "runtime/files.h"
#include "runtime/loaded_files.h"
#include "runtime/os.h"
#include "runtime/process.h"
#include "runtime/run_outputs.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

std::string refusal(const std::string& output, const std::string& input) {
  return "Cannot open file '" + output + "': it would replace the input file '" + input +
         "' of this run, which is left as it was";
}

// A file of /proc written whole: true when it took the text.
bool put_proc(const char* name, const std::string& text) {
  const int fd = ::open(name, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool put = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return put;
}

// What a check in a mount namespace of its own said: whether it ran (else, why the machine
// gives none), and the faults it found (empty: none).
struct Isolated {
  bool ran = false;
  std::string said;
};

// Runs check in a child process with a mount namespace of its own (as root, or as the root of
// a user namespace of its own where the machine allows only that), in which the folder view
// shows the folder data (a bind mount): the mount ends with the child, and nothing outside the
// test's folder is touched.
Isolated with_bind_mount(const fs::path& data, const fs::path& view, const std::function<std::string()>& check) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {false, "no pipe"};
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    auto end = [&](const std::string& text, int status) {
      const ssize_t ignored = ::write(pipe_fds[1], text.data(), text.size());
      (void)ignored;
      ::_exit(status);
    };
    if (::unshare(CLONE_NEWNS) != 0) {
      const int as_root = errno;
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        end(std::string("no mount namespace: ") + std::strerror(as_root) + ", nor a user namespace: " +
                std::strerror(errno), 77);
      if (!put_proc("/proc/self/setgroups", "deny") ||
          !put_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !put_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        end("the user namespace takes no map of this user", 77);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(data.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0)
      end(std::string("no bind mount: ") + std::strerror(errno), 77);
    end(check(), 0);
  }
  ::close(pipe_fds[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    said.append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return {false, said};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {true, said + " (the check ended abnormally)"};
  return {true, said};
}

// The loaded file in a dotted folder, reached also through a symbolic link and a hard link; the
// refusals the program would show, kept.
class WriteGate : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(top_ / "data.d");
    pattern_ = (top_ / "data.d" / "peaks.xy").string();
    spit(pattern_, "pattern bytes\n");
    spit(top_ / "other.xy", "other bytes\n");
    fio::loaded_files::set_source([this] { return loaded_; });
    fio::loaded_files::set_refusal_shown([this](const fio::Status& st) {
      shown_.push_back(st.message);
      // A write the showing makes over the loaded file (a log there) is refused, not shown again.
      fio::AppendFile nested;
      if (nested_) {
        EXPECT_FALSE(nested.open(pattern_).ok());
      }
    });
  }
  void TearDown() override {
    fio::loaded_files::set_source(nullptr);
    fio::loaded_files::set_refusal_shown(nullptr);
    std::error_code ec;
    fs::remove_all(top_, ec);
  }
  std::string at(const std::string& name) const { return (top_ / name).string(); }
  fs::path top_;
  std::string pattern_;
  std::vector<std::string> loaded_;  // what the program has loaded now, as its store lists it
  std::vector<std::string> shown_;
  bool nested_ = false;
};

struct Writer {
  const char* name;
  bool in_place;  // written into the file that stands: a hard link is the file itself
  std::function<fio::Status(const std::string&, const std::string&)> write;  // (target, other file)
};

const std::vector<Writer>& writers() {
  static const std::vector<Writer> all = {
      {"write_file_atomic", false, [](
          const std::string& t, const std::string&) { return fio::write_file_atomic(t, "new\n"); }},
      {"AtomicFile", false,
       [](const std::string& t, const std::string&) {
         fio::AtomicFile f(t);
         if (!f.status().ok()) return f.status();
         f.stream() << "new\n";
         return f.commit();
       }},
      {"a unit", false,
       [](const std::string& t, const std::string&) {
         fio::UnitTable units;
         fio::Status st = units.open(7, t, fio::OpenMode::Replace);
         if (st.ok()) st = units.close(7);
         return st;
       }},
      {"write_file_in_place", true,
       [](const std::string& t, const std::string&) { return fio::write_file_in_place(t, "new\n"); }},
      {"AppendFile", true,
       [](const std::string& t, const std::string&) {
         fio::AppendFile f;
         return f.open(t);
       }},
      {"os::copy_file", true,
       [](const std::string& t, const std::string& other) {
         return fio::os::copy_file(other, t) ? fio::Status{} : fio::Status::error(1, "not copied");
       }},
      {"a started program's output", true,
       [](const std::string& t, const std::string&) {
         fio::ProcessOptions o;
         o.stdout_path = t;
         return fio::start_process({"true"}, o).status;
       }},
  };
  return all;
}

TEST_F(WriteGate, EveryWriterRefusesTheLoadedFileUnderEachName) {
  fs::create_symlink("data.d/peaks.xy", top_ / "link.xy");
  loaded_ = {pattern_};
  nested_ = true;
  const std::vector<std::string> names = {pattern_, at("./data.d/./peaks.xy"), at("data.d/../data.d/peaks.xy"),
                                          at("link.xy")};
  for (const Writer& w : writers()) {
    for (const std::string& name : names) {
      shown_.clear();
      const fio::Status st = w.write(name, at("other.xy"));
      EXPECT_FALSE(st.ok()) << w.name << " wrote " << name;
      if (std::string(w.name) != "os::copy_file") {
        EXPECT_EQ(st.message, refusal(name, pattern_)) << w.name;
      }
      ASSERT_EQ(shown_.size(), 1u) << w.name << " " << name;
      EXPECT_EQ(shown_[0], refusal(name, pattern_));
      EXPECT_EQ(slurp(pattern_), "pattern bytes\n") << w.name << " " << name;
      EXPECT_TRUE(fs::is_symlink(top_ / "link.xy")) << w.name;
    }
  }
  // Once the program lets the file go, it is written.
  loaded_.clear();
  EXPECT_TRUE(fio::write_file_atomic(pattern_, "next\n").ok());
  EXPECT_EQ(slurp(pattern_), "next\n");
}

// A hard link is another name: a new file renamed onto it leaves the loaded file as it was,
// while a write into the file that stands writes the loaded file itself.
TEST_F(WriteGate, AHardLinkIsRefusedOnlyWhereTheFileItselfIsWritten) {
  loaded_ = {pattern_};
  for (const Writer& w : writers()) {
    std::error_code ec;
    fs::remove(top_ / "hard.xy", ec);
    fs::create_hard_link(pattern_, top_ / "hard.xy");
    const fio::Status st = w.write(at("hard.xy"), at("other.xy"));
    EXPECT_EQ(st.ok(), !w.in_place) << w.name << ": " << st.message;
    EXPECT_EQ(slurp(pattern_), "pattern bytes\n") << w.name;
  }
}

// A folder reached through a bind mount is the folder itself: a name there reaches the loaded
// file's entry and is refused by every writer, two outputs there and in the folder are one,
// and a hard link in it is still a name of its own.
TEST_F(WriteGate, AFolderReachedThroughABindMountIsTheFolderItself) {
  fs::create_directory(top_ / "view.d");
  fs::create_hard_link(pattern_, top_ / "data.d" / "hard.xy");
  loaded_ = {pattern_};
  const std::string seen = at("view.d/peaks.xy");
  const Isolated run = with_bind_mount(top_ / "data.d", top_ / "view.d", [&] {
    std::string faults;
    auto expect = [&](bool held, const std::string& what) {
      if (!held) faults += what + "\n";
    };
    expect(fs::exists(seen), "the bind mount does not show the pattern");
    expect(fio::entry_key(seen) == fio::entry_key(pattern_), "the two spellings have two keys");
    expect(fio::check_renamed_outputs({pattern_}, {seen}).message == refusal(seen, pattern_),
           "check_renamed_outputs let the bound name pass");
    for (const Writer& w : writers()) {
      const fio::Status st = w.write(seen, at("other.xy"));
      expect(!st.ok(), std::string(w.name) + " wrote the pattern through the bind mount");
      expect(slurp(pattern_) == "pattern bytes\n", std::string(w.name) + " changed the pattern");
    }
    const std::string bound_hard = at("view.d/hard.xy");
    expect(fio::check_renamed_outputs({pattern_}, {bound_hard}).ok(), "a hard link was refused as the pattern's name");
    expect(!fio::check_run_files({pattern_}, {bound_hard}).ok(), "a hard link was not the pattern's file");
    const std::string one = at("data.d/run.out"), other = at("view.d/run.out");
    expect(fio::check_run_files({}, {one, other}).message ==
               "Cannot open file '" + other + "': it is also the output file '" + one + "' of this run",
           "two outputs of one name were two");
    fio::UnitTable units;
    expect(units.open(7, one, fio::OpenMode::Replace).ok(), "the first output did not open");
    expect(units.open(8, other, fio::OpenMode::Replace).code == fio::iostat::already_open,
           "one file was opened for writing on two units");
    return faults;
  });
  if (!run.ran) GTEST_SKIP() << "this machine makes no bind mount of the test's own: " << run.said;
  EXPECT_EQ(run.said, "");
  EXPECT_EQ(slurp(pattern_), "pattern bytes\n");
}

TEST_F(WriteGate, TheRunsOwnFileIsWrittenAnewOnlyWhileItStandsUnchanged) {
  const std::string curve = at("curve.xy"), later = at("later.xy"), swapped = at("swapped.xy");
  fio::OwnOutputKind calculated("calculated curve");
  loaded_ = {pattern_};  // the program names its loaded files: its writes are noted
  ASSERT_TRUE(fio::write_file_atomic(curve, "first curve\n").ok());
  ASSERT_TRUE(fio::write_file_atomic(swapped, "run's list\n").ok());
  loaded_.push_back(curve);
  // The run's own curve, loaded since, is calculated and written again.
  EXPECT_TRUE(fio::write_file_atomic(curve, "second curve\n").ok());
  EXPECT_TRUE(fio::write_file_atomic(curve, "third curve\n").ok());
  // Written over by another program: no longer the run's own, so the loaded file is kept.
  std::ofstream(curve, std::ios::app) << "added by hand\n";
  EXPECT_EQ(fio::write_file_atomic(curve, "fourth curve\n").message, refusal(curve, curve));
  EXPECT_EQ(slurp(curve), "third curve\nadded by hand\n");
  // A name that passed the gate with nothing written there, then loaded.
  EXPECT_TRUE(fio::check_write(later).ok());
  spit(later, "a pattern\n");
  loaded_.push_back(later);
  EXPECT_FALSE(fio::write_file_atomic(later, "list\n").ok());
  EXPECT_EQ(slurp(later), "a pattern\n");
  // The run's file replaced by another one, which is loaded.
  spit(at("pattern.tmp"), "another pattern\n");
  fs::rename(at("pattern.tmp"), swapped);
  loaded_.push_back(swapped);
  EXPECT_FALSE(fio::write_file_atomic(swapped, "list\n").ok());
  EXPECT_EQ(slurp(swapped), "another pattern\n");
  // The files an action reads are never its own output.
  EXPECT_EQ(fio::check_write_over(at("out.xy"), {}, {at("out.xy")}, false).ok(), true);
  ASSERT_TRUE(fio::write_file_atomic(at("out.xy"), "run's\n").ok());
  EXPECT_EQ(fio::check_write_over(at("out.xy"), {}, {at("out.xy")}, false).message,
            refusal(at("out.xy"), at("out.xy")));
}

// The program's Save of its document writes the loaded file under another spelling of its name;
// every other loaded file is still refused, and outside the save the document is refused too.
TEST_F(WriteGate, TheSaveOfTheDocumentWritesItAndNothingElseLoaded) {
  const std::string scene = at("scene.kvs");
  spit(scene, "scene\n");
  loaded_ = {scene, pattern_};
  {
    fio::DocumentSave save(at("./scene.kvs"));
    EXPECT_TRUE(fio::write_file_atomic(scene, "saved\n").ok());
    EXPECT_EQ(fio::write_file_atomic(pattern_, "saved\n").message, refusal(pattern_, pattern_));
  }
  EXPECT_EQ(slurp(scene), "saved\n");
  EXPECT_EQ(fio::write_file_atomic(scene, "picture\n").message, refusal(scene, scene));
  EXPECT_EQ(slurp(scene), "saved\n");
  EXPECT_EQ(slurp(pattern_), "pattern bytes\n");
}

// Only the kind of write that made the run's file writes it anew once it is loaded: a page, a
// plot file or a picture (a write of no kind, or of another) never replaces the curve.
TEST_F(WriteGate, TheRunsOwnFileIsWrittenAnewOnlyByItsOwnKindOfWrite) {
  const std::string curve = at("curve.xy"), page = at("page.xy");
  {
    fio::OwnOutputKind fit("fit curve");
    ASSERT_TRUE(fio::write_file_atomic(curve, "fitted\n").ok());
  }
  ASSERT_TRUE(fio::write_file_atomic(page, "saved sum\n").ok());  // a write of no kind
  loaded_ = {curve, page};
  struct Case {
    const char* kind;  // nullptr: no kind
    std::string target;
    bool written;
  };
  for (const Case& c : {Case{nullptr, curve, false}, Case{"resolution curve", curve, false},
                        Case{nullptr, page, false}, Case{"fit curve", page, false}, Case{"fit curve", curve, true}}) {
    std::optional<fio::OwnOutputKind> kind;
    if (c.kind) kind.emplace(c.kind);
    const std::string before = slurp(c.target);
    const fio::Status st = fio::write_file_atomic(c.target, "written\n");
    EXPECT_EQ(st.ok(), c.written) << (c.kind ? c.kind : "no kind") << " over " << c.target << ": " << st.message;
    if (!c.written) {
      EXPECT_EQ(st.message, refusal(c.target, c.target));
      EXPECT_EQ(slurp(c.target), before);
    }
  }
  // The kinds are told by their text, and a kind ends with its scope.
  const std::string same_text = std::string("fit ") + "curve";
  {
    fio::OwnOutputKind again(same_text.c_str());
    EXPECT_TRUE(fio::check_write(curve).ok());
  }
  EXPECT_FALSE(fio::check_write(curve).ok());
}

}  // namespace
