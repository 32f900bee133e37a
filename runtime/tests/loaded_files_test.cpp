// The write gate: every writer of the runtime refuses a file the program has loaded under each
// name that reaches it, shows the refusal once, and leaves the file as it was; a file the run
// wrote itself is written anew only while it stands there unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/append_file.h"
#include "runtime/files.h"
#include "runtime/loaded_files.h"
#include "runtime/os.h"
#include "runtime/process.h"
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
    fio::loaded_files::reset();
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
    fio::loaded_files::reset();
    std::error_code ec;
    fs::remove_all(top_, ec);
  }
  std::string at(const std::string& name) const { return (top_ / name).string(); }
  fs::path top_;
  std::string pattern_;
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
      {"write_file_atomic", false, [](const std::string& t, const std::string&) { return fio::write_file_atomic(t, "new\n"); }},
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
  fio::loaded_files::add(pattern_);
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
  fio::loaded_files::remove(pattern_);
  EXPECT_TRUE(fio::write_file_atomic(pattern_, "next\n").ok());
  EXPECT_EQ(slurp(pattern_), "next\n");
}

// A hard link is another name: a new file renamed onto it leaves the loaded file as it was,
// while a write into the file that stands writes the loaded file itself.
TEST_F(WriteGate, AHardLinkIsRefusedOnlyWhereTheFileItselfIsWritten) {
  fio::loaded_files::set_source([this] { return std::vector<std::string>{pattern_}; });
  for (const Writer& w : writers()) {
    std::error_code ec;
    fs::remove(top_ / "hard.xy", ec);
    fs::create_hard_link(pattern_, top_ / "hard.xy");
    const fio::Status st = w.write(at("hard.xy"), at("other.xy"));
    EXPECT_EQ(st.ok(), !w.in_place) << w.name << ": " << st.message;
    EXPECT_EQ(slurp(pattern_), "pattern bytes\n") << w.name;
  }
}

TEST_F(WriteGate, TheRunsOwnFileIsWrittenAnewOnlyWhileItStandsUnchanged) {
  const std::string curve = at("curve.xy"), later = at("later.xy"), swapped = at("swapped.xy");
  fio::loaded_files::add(pattern_);  // the program names its loaded files: its writes are noted
  ASSERT_TRUE(fio::write_file_atomic(curve, "first curve\n").ok());
  ASSERT_TRUE(fio::write_file_atomic(swapped, "run's list\n").ok());
  fio::loaded_files::add(curve);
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
  fio::loaded_files::add(later);
  EXPECT_FALSE(fio::write_file_atomic(later, "list\n").ok());
  EXPECT_EQ(slurp(later), "a pattern\n");
  // The run's file replaced by another one, which is loaded.
  spit(at("pattern.tmp"), "another pattern\n");
  fs::rename(at("pattern.tmp"), swapped);
  fio::loaded_files::add(swapped);
  EXPECT_FALSE(fio::write_file_atomic(swapped, "list\n").ok());
  EXPECT_EQ(slurp(swapped), "another pattern\n");
  // The files an action reads are never its own output.
  EXPECT_EQ(fio::check_write_over(at("out.xy"), {}, {at("out.xy")}, false).ok(), true);
  ASSERT_TRUE(fio::write_file_atomic(at("out.xy"), "run's\n").ok());
  EXPECT_EQ(fio::check_write_over(at("out.xy"), {}, {at("out.xy")}, false).message, refusal(at("out.xy"), at("out.xy")));
}

}  // namespace
