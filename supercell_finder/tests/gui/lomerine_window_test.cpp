// The finder as a user runs it: the job from the command line or the file dialog, the
// window's banner, messages and CPU report, the .sup listing, the directory file of the
// plotting programs, and the final wait, through the kit's item facade under a script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "kit/front_items/front_items.h"
#include "murvlib/murv_library.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/clock.h"
#include "supercell_finder/window_module.h"

// Qt's font and display libraries keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace it = kit::items;
using murv_test::ScratchDir;

const char* const cubic_job =
    "Cubic 4 A, one line\n    1   0.001  10       2                      3                     0\n"
    "   4.00000    4.00000    4.00000   90.00000   90.00000   90.00000   1.54060\n  0.12520\n"
    "       2       2       2\n";

class LomerineWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    murv::reset_all();
    it::start();
    saved = std::getenv("Tavimore") ? std::optional<std::string>(std::getenv("Tavimore")) : std::nullopt;
    ::unsetenv("Tavimore");
    ::unsetenv("TAVIMORE");
  }
  void TearDown() override {
    it::finish();
    if (saved) ::setenv("Tavimore", saved->c_str(), 1);
  }
  // The run with the script's answers; the window's text.
  std::string run(const std::string& arguments, const std::string& script) {
    it::play_script(script);
    status = lomerine::lomerine_main(arguments);
    EXPECT_TRUE(it::script_finished());
    return it::text_window_contents(lomerine::window_module().main_window);
  }
  fio::FixedClock clock{fio::DateTime{2026, 12, 28, 10, 0, 0}, 1.0};
  std::optional<std::string> saved;
  int status = -1;
};

TEST_F(LomerineWindow, JobFromTheCommandLine) {
  ScratchDir dir("lomerine_run", true);
  dir.file("cubic.sat", cubic_job);
  const std::string shown = run("cubic extra words", "answer \"\"\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown.substr(0, 3 * 47), "   " + std::string(43, '*') + "\n   *            PROGRAM LOMERINE             *\n   " +
                                         std::string(43, '*') + "\n");
  EXPECT_NE(shown.find(" => SOLUTION No:    1 (  1  1  2 )  R_factor:      0.0016\n"), std::string::npos);
  // The CPU report once, from the fixed clock, then the result line and the wait.
  EXPECT_NE(shown.find("                  Total CPU-Time\n             CPU-seconds:           0.00\n"
                       "             CPU-minutes:           0.00\n             CPU-hours  :           0.00\n"
                       " ==> Results stored in the cubic.sup file\n"),
            std::string::npos);
  EXPECT_EQ(shown.find("Total CPU-Time"), shown.rfind("Total CPU-Time"));
  ASSERT_TRUE(dir.has("cubic.sup"));
  EXPECT_NE(dir.read("cubic.sup").find(" => ORDERING by F.O.M."), std::string::npos);
  EXPECT_EQ(it::log().of("window"), (std::vector<std::string>{"open Lomerine"}));
}

TEST_F(LomerineWindow, NamesMissingFilesAndInvalidKvt) {
  ScratchDir dir("lomerine_names", true);
  dir.file("cubic.sat", cubic_job);
  // A job name gets ".sat"; the job file is the run's one input, which the message need not name.
  EXPECT_NE(run("nosuch", "answer \"\"\n").find(" => Warning! ... File not found! (No such file or directory)\n"), std::string::npos);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(dir.has("nosuch.sup"));
  it::finish();
  it::start();
  // KVT 2: the header only, the message, and a normal end.
  std::string kv2 = cubic_job;
  kv2.replace(kv2.find("3                     0"), 23, "3                     2");
  dir.file("kv2.sat", kv2);
  EXPECT_NE(run("kv2", "answer \"\"\n").find(" => Invalid KV parameter!\n"), std::string::npos);
  EXPECT_EQ(status, 0);
  EXPECT_NE(dir.read("kv2.sup").find(" => Writing partial results ..."), std::string::npos);
  EXPECT_EQ(dir.read("kv2.sup").find("SOLUTION"), std::string::npos);
  it::finish();
  it::start();
  // A job the reader refuses keeps an older listing.
  dir.file("bad.sat", "T\n 41 0.1 5 2 3 0\n");
  dir.file("bad.sup", "older\n");
  EXPECT_NE(run("bad", "answer \"\"\n").find(" => Too many lines!, the maximum is: 40"), std::string::npos);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(dir.read("bad.sup"), "older\n");
}

TEST_F(LomerineWindow, FileDialogAndTheDirectoryFile) {
  ScratchDir home("lomerine_home");
  ScratchDir data("lomerine_data");
  ScratchDir start("lomerine_start", true);
  data.file("ab.cd.sat", cubic_job);
  data.file("plain", cubic_job);
  ::setenv("Tavimore", home.dir().c_str(), 1);  // no separator at its end
  home.file("tavimore.dir", "  " + start.dir().string() + "\nsecond line\n");
  const std::string chosen = data.path("ab.cd.sat");
  run("", "answer 1 \"" + chosen + "\"\nanswer \"\"\n");
  EXPECT_EQ(status, 0);
  // The dialog started in the directory file's folder, with its separator added.
  const auto files = it::log().of("file");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("Select input Supercell file: | Input Supercell files|*.sat; *.pic| | 4096"), std::string::npos)
      << files[0];
  EXPECT_NE(files[0].find("dir " + start.dir().string() + "/"), std::string::npos) << files[0];
  // The listing beside the chosen file, named by the file without its extension (the last
  // full stop's); the directory file holds that folder alone afterwards.
  EXPECT_TRUE(data.has("ab.cd.sup"));
  EXPECT_FALSE(data.has("ab.sup"));
  EXPECT_EQ(home.read("tavimore.dir"), data.dir().string() + "/\n");

  // A chosen name without a full stop writes its name and ".sup" (not a hidden ".sup"); a
  // cancelled dialog finds no file and leaves the directory file as it was.
  it::finish();
  it::start();
  run("", "answer 1 \"" + data.path("plain") + "\"\nanswer \"\"\n");
  EXPECT_TRUE(data.has("plain.sup"));
  EXPECT_FALSE(data.has(".sup"));
  it::finish();
  it::start();
  home.file("tavimore.dir", "/kept\n");
  EXPECT_NE(run("", "answer 0\nanswer \"\"\n").find(" => Warning! ... File not found!"), std::string::npos);
  EXPECT_EQ(home.read("tavimore.dir"), "/kept\n");
}

TEST_F(LomerineWindow, ToleranceQuestionIsTypedIntoTheWindow) {
  ScratchDir dir("lomerine_k", true);
  dir.file("k.sat", "Cubic k\n 1 0.002 5 2 1 1\n 4 4 4 90 90 90 1.5406\n 0.125\n 1 0\n 0 0 0 0 1 0 1 0\n 5.0\n");
  const std::string shown = run("k", "answer \"y\"\nanswer \"0.004\"\nanswer \"n\"\nanswer \"\"\n");
  EXPECT_EQ(status, 0);
  EXPECT_NE(shown.find(" => Do you want to chage the tolerance? (y/n):\ny\n => New tolerance in (1/Angstroms):\n0.004\n"),
            std::string::npos);
  EXPECT_NE(dir.read("k.sup").find(" => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:"), std::string::npos);
}

}  // namespace
