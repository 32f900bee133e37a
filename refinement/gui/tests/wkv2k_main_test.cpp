// The windowed refinement program driven headless: the command lines it starts with, the
// directory file and the window's size, the event loop's commands, the zoom of the plot, and
// the run's messages in the text area. The engine's stages are stand-ins that record what the
// run was given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/tests/scratch_support.h"
#include "refinement/gui/tests/wkv2k_test_support.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/errors.h"
#include "runtime/process.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using wkv2k::gui;
using wkv2k_test::GuiFixture;

const std::string Job_File = "title of the job\n!Job Npr Nba Nex\n   0   5   0   0\n";

// ---- command lines ------------------------------------------------------------------------

struct CommandCase {
  const char* name;
  std::vector<std::string> files;  // created in the working directory ("name=content" or name)
  std::vector<std::string> args;
  std::string answers;             // script steps before the closing Exit
  bool runs;
  const char* job, *data, *ext;    // as the run received them
  std::vector<std::string> boxes;
  std::vector<std::string> dialogs;  // file dialogs shown
};

const std::string Data_Dialog =
    "Select data file | Data files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml| | 4";

TEST_F(GuiFixture, CommandLines) {
  const std::string npatt = "title\nNPATT 2 1 1\n!Job Npr\n   0   5\n";
  const std::string job_m3 = "title\n! comment\n!Job Npr Nba\n  -3   5   0\n";
  const CommandCase cases[] = {
      {"none", {}, {}, "", false, "", "", "", {}, {}},
      {"PCR", {"test.pcr", "test.dat"}, {"test.PCR"}, "", true, "test", "test", ".dat", {}, {}},
      {"Pcr", {"test.pcr", "test.dat"}, {"test.Pcr"}, "", true, "test", "test", ".dat", {}, {}},
      {"pCr kept", {"test.pCr.pcr", "test.pCr.dat"}, {"test.pCr"}, "", true, "test.pCr", "test.pCr", ".dat", {}, {}},
      {"quotes", {"job.pcr", "job.dat"}, {"\"job.pcr\""}, "", true, "job", "job", ".dat", {}, {}},
      {"NPATT", {"multi.pcr=" + npatt}, {"multi"}, "", true, "multi", "", "", {}, {}},
      {"Job -3", {"calc.pcr=" + job_m3}, {"calc"}, "", true, "calc", "calc", "", {}, {}},
      {"second with dot", {"job.pcr", "d.xy"}, {"job", "d.xy"}, "", true, "job", "d", ".xy", {}, {}},
      {"second without dot", {"job.pcr", "d.dat"}, {"job", "d"}, "", true, "job", "d", ".dat", {}, {}},
      {"second as .int", {"job.pcr", "d.int"}, {"job", "d"}, "", true, "job", "d", ".dat", {}, {}},
      {"second with a long extension", {"job.pcr", "d.xrdml2"}, {"job", "d.xrdml2"}, "", true, "job", "d", ".xrdml2",
       {}, {}},
      {"second with a dated name", {"job.pcr", "scan.2023.xrdml"}, {"job", "scan.2023.xrdml"}, "", true, "job",
       "scan.2023",
       ".xrdml", {}, {}},
      {"second in a dotted folder", {"my.dir/", "job.pcr", "my.dir/d.dat"}, {"job", "my.dir/d"}, "", true, "job",
       "my.dir/d",
       ".dat", {}, {}},
      {"second absent", {"job.pcr", "job.uxd"}, {"job", "x.xy"}, "", true, "job", "job", ".uxd", {}, {}},
      {"only code1.int", {"job.pcr", "job1.int"}, {"job"}, "", true, "job", "job", ".int", {}, {}},
      {"csv before xrdml", {"job.pcr", "job.csv", "job.xrdml"}, {"job"}, "", true, "job", "job", ".csv", {}, {}},
      {"dialog cancelled", {"job.pcr"}, {"job"}, "answer 0\n", true, "job", "", "", {}, {Data_Dialog}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_directory();
    for (const std::string& f : c.files) {
      if (f.back() == '/') {
        fs::create_directory(f);
        continue;
      }
      const auto eq = f.find('=');
      write(f.substr(0, eq), eq == std::string::npos ? Job_File : f.substr(eq + 1));
    }
    EXPECT_EQ(run(c.args, c.answers + "menu 40004\n"), 0);
    ASSERT_EQ(runs().size(), c.runs ? 1u : 0u);
    EXPECT_EQ(gui().Job_Loaded, c.runs);
    if (c.runs) {
      EXPECT_EQ(runs()[0].job, c.job);
      EXPECT_EQ(runs()[0].data, c.data);
      EXPECT_EQ(runs()[0].ext, c.ext);
      EXPECT_EQ(runs()[0].directory, work_.string());
      EXPECT_EQ(kv::front().Working_Dir.trim(), work_.string() + "/");
    } else {
      EXPECT_TRUE(kv::front().Working_Dir.blank());
    }
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(res::log().of("file"), c.dialogs);
  }
}

TEST_F(GuiFixture, DataFileChosenElsewhereMovesTheWorkingDirectoryOnly) {
  write("job.pcr", Job_File);
  const fs::path other = scratch_->dir() / "other";
  fs::create_directories(other);
  EXPECT_EQ(run({"job"}, "answer 1 \"" + (other / "scan.xye").string() + "\"\nmenu 40004\n"), 0);
  ASSERT_EQ(runs().size(), 1u);
  EXPECT_EQ(runs()[0].data, "scan");
  EXPECT_EQ(runs()[0].ext, ".xye");
  EXPECT_EQ(runs()[0].directory, work_.string());  // the current directory stays
  EXPECT_EQ(kv::front().Working_Dir.trim(), other.string() + "/");
  // Exit remembers the data file's folder.
  EXPECT_EQ(murv_test::slurp(home_ / ".korvalin_dir"), other.string() + "/\njob\n");
}

// A control file that is not there: its box, then start-up goes on as for a control file
// without NPATT or a job line (the data file is sought, here through the dialog), and the run
// reports the missing file and stops.
TEST_F(GuiFixture, MissingControlFileShowsItsBoxThenSeeksTheDataAndTheRunStops) {
  EXPECT_THROW(run({"nope"}, "answer 1\nanswer 0\nanswer 1\n"), fio::ProgramStop);
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 2u) << testing::PrintToString(b);
  EXPECT_EQ(b[0], "Error Message | ! Error opening the nope.pcr file !");
  EXPECT_EQ(b[1].rfind("Stop/Warning Box |  => Error opening file: nope.pcr", 0), 0u) << b[1];
  EXPECT_EQ(res::log().of("file"), (std::vector<std::string>{Data_Dialog}));
  EXPECT_TRUE(res::script_finished());
}

// A control file that stands but cannot be opened (a loop of links): the run's box gives the
// reason of its failed open, not that the file is missing.
TEST_F(GuiFixture, ControlFileLoopOfLinksStopsWithTheReasonOfItsOpen) {
  fs::create_symlink("loop.pcr", work_ / "loop.pcr");
  EXPECT_THROW(run({"loop"}, "answer 1\nanswer 0\nanswer 1\n"), fio::ProgramStop);
  const std::vector<std::string> b = boxes();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back(), "Stop/Warning Box |  => Error opening file: loop.pcr Unit: 1 (loop.pcr cannot be opened: Too "
                      "many levels of symbolic links)");
}

// A run stopped by the engine's bare "Program interrupted" box: the box also holds the lines
// that said why, since the window closes with the program.
TEST_F(GuiFixture, InterruptedRunSaysWhyInItsBox) {
  write("job.pcr", Job_File);
  write("job.dat", "x\n");
  wkv2k_test::stand_ins().on_read = [] {
    kv::Write_Message_Line(" => Control file: job.pcr");
    kv::Write_Message_Line(" => Error reading the cell of phase 1");
    kv::Stop_Warning_Box(" Program interrupted", 1);
  };
  EXPECT_THROW(run({"job"}, "answer 1\n"), fio::ProgramStop);
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 1u) << testing::PrintToString(b);
  EXPECT_EQ(b[0].rfind("Stop/Warning Box | ", 0), 0u) << b[0];
  EXPECT_NE(b[0].find("=> Control file: job.pcr\n=> Error reading the cell of phase 1\nProgram interrupted"),
            std::string::npos)
      << b[0];
}

TEST_F(GuiFixture, SequentialStartTakesTheRestOfTheLine) {
  for (const char* first : {"SEQ", "Cycle"}) {
    SCOPED_TRACE(first);
    fresh_directory();
    std::string line;
    int32_t flag = -1;
    bool seq_checked = false, normal_checked = true;
    wkv2k::gui_links().Sequential_Mode_Gui = [&] {
      line = gui().Seq_Command_Line.trim();
      flag = kv::front().Sequential_Flag;
      seq_checked = res::menu_is_checked(wkv2k::Cmd_Sequential);
      normal_checked = res::menu_is_checked(wkv2k::Cmd_Normal);
    };
    EXPECT_EQ(run({first, "job", "data.dat", "1", "3"}, "menu 40004\n"), 0);
    EXPECT_EQ(line, "job data.dat 1 3");
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(seq_checked);
    EXPECT_FALSE(normal_checked);
    EXPECT_TRUE(gui().Job_Loaded);
    EXPECT_TRUE(runs().empty());
  }
}

// ---- directory file and window size -------------------------------------------------------------

TEST_F(GuiFixture, DirectoryFileIsRewrittenInPlaceOnRunAndExit) {
  write("job.pcr", Job_File);
  write("job.dat", "x\n");
  const fs::path dir_file = home_ / ".korvalin_dir";
  write(dir_file, std::string(700, 'x') + "\nold job of a much longer name\n");
  std::string after_start, after_run;
  wkv2k_test::stand_ins().on_read = [&] {
    if (runs().size() == 1) after_start = murv_test::slurp(dir_file);
    else after_run = murv_test::slurp(dir_file);
  };
  EXPECT_EQ(run({"job"}, "menu 40003\nmenu 40004\n"), 0);
  EXPECT_EQ(after_start, "");  // emptied at start-up when a job is given
  const std::string expected = work_.string() + "/\njob\n";
  EXPECT_EQ(after_run, expected);
  EXPECT_EQ(murv_test::slurp(dir_file), expected);
  EXPECT_FALSE(gui().Dir_File_Open);
}

TEST_F(GuiFixture, DirectoryFileWithoutArguments) {
  // Absent: made, the working directory stays blank and current, and the exit writes its two
  // lines.
  EXPECT_EQ(run({}, "menu 40004\n"), 0);
  EXPECT_EQ(fs::current_path(), work_);
  EXPECT_EQ(murv_test::slurp(home_ / ".korvalin_dir"), "\n\n");
  // A directory without its separator: the separator added, the directory made current, the
  // file rewritten at the close of the window.
  const fs::path other = scratch_->dir() / "other";
  fs::create_directories(other);
  write(home_ / ".korvalin_dir", "   " + other.string() + "\njob\n");
  fs::current_path(work_);
  kv::reset_program_state();
  EXPECT_EQ(run({}, "close\n"), 0);
  EXPECT_EQ(kv::front().Working_Dir.trim(), other.string() + "/");
  EXPECT_EQ(fs::current_path(), other);
  EXPECT_EQ(murv_test::slurp(home_ / ".korvalin_dir"), other.string() + "/\n\n");
}

TEST_F(GuiFixture, ShortenLine) {
  struct Case {
    const char* text;  // nullptr: no dimension file
    float shorten;
  };
  const Case cases[] = {
      {"MaxPOINT 70000\n  shorten = 0.85\n", 0.85f},
      {"shorten = 1.0\n", 1.0f},
      {"shorten 0.5\nshorten = 0.9\n", 0.7f},  // the first line with the word decides
      {"shorten = abc\n", 0.7f},
      {"shorten = 1.5\n", 0.7f},
      {"shorten = 0.1\n", 0.7f},
      {"MaxREFLX 20000\n", 0.7f},
      {nullptr, 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "no file");
    const fs::path dim = home_ / "korvalin.dim";
    fs::remove(dim);
    if (c.text) write(dim, c.text);
    EXPECT_FLOAT_EQ(wkv2k::read_shorten(dim.string()), c.shorten);
  }
  // The window takes that share of the screen, as the kit reports it.
  write(home_ / "korvalin.dim", "shorten = 0.85\n");
  res::fix_screen_size(1001, 700);
  EXPECT_EQ(run({}, "menu 40004\n"), 0);
  EXPECT_FLOAT_EQ(gui().Shorten, 0.85f);
  EXPECT_EQ(gui().Window_Width, 851);
  EXPECT_EQ(gui().Window_Height, 595);
}

TEST_F(GuiFixture, SplitPathNameWorksOnACopyAndKeepsALongFolderWhole) {
  std::string path("/a/b/job.pcr"), dir;
  wkv2k::Split_Path_Name(path, path, dir);
  EXPECT_EQ(path, "job.pcr");
  EXPECT_EQ(dir, "/a/b/");
  std::string name;
  wkv2k::Split_Path_Name("job", name, dir);
  EXPECT_EQ(name, "job");
  EXPECT_TRUE(dir.empty());
  const std::string deep = "/" + std::string(600, 'd') + "/";
  wkv2k::Split_Path_Name(deep + "job.pcr", name, dir);
  EXPECT_EQ(name, "job.pcr");
  EXPECT_EQ(dir, deep);
}

// ---- the event loop -----------------------------------------------------------------------------

TEST_F(GuiFixture, ModeMarksLoadAndRunInBothModes) {
  write("job.pcr", Job_File);
  write("job.dat", "x\n");
  std::vector<std::string> seen;
  auto marks = [] {
    return std::string(res::menu_is_checked(wkv2k::Cmd_Sequential) ? "S" : "-") +
           (res::menu_is_checked(wkv2k::Cmd_Normal) ? "N" : "-");
  };
  wkv2k::gui_links().Select_Pcr_And_Data_Files = [&] {
    seen.push_back("load " + marks());
    kv::front().File_Code(0) = "job";
    return false;
  };
  int32_t sequential = 0;
  kv::stages().Sequential_Mode = [&] { seen.push_back("run seq " + marks()); };
  wkv2k::gui_links().Sequential_Mode_Gui = [&] {
    ++sequential;
    seen.push_back("load seq [" + gui().Seq_Command_Line.trim() + "] " + marks());
  };
  EXPECT_EQ(run({}, "menu 40001\nmenu 40005\nmenu 40001\nmenu 40003\nmenu 40006\nmenu 40003\nmenu 40004\n"), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"load -N", "load seq [] S-", "run seq S-"}));
  EXPECT_EQ(sequential, 1);
  EXPECT_EQ(runs().size(), 2u);  // Load, then Run in normal mode
  EXPECT_EQ(kv::front().Sequential_Flag, 0);
}

TEST_F(GuiFixture, RunBeforeAnyJobShowsABoxAndGoesOn) {
  EXPECT_EQ(run({}, "menu 40003\nanswer 1\nmenu 40004\n"), 0);
  EXPECT_TRUE(runs().empty());
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | ! No PCR file has been loaded !"}));
}

TEST_F(GuiFixture, EditPcrStartsTheEditorOnceAJobHasRun) {
  write("job.pcr", Job_File);
  write("job.dat", "x\n");
  wkv2k::gui_links().Select_Pcr_And_Data_Files = [] {
    kv::front().File_Code(0) = "my job";
    return false;
  };
  write("my job.pcr", Job_File);
  fio::ProcessRecorder recorder;
  EXPECT_EQ(run({}, "menu 40007\nmenu 40001\nmenu 40007\nmenu 40004\n"), 0);
  ASSERT_EQ(recorder.calls().size(), 1u);  // nothing before the first run, not even a box
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_EQ(recorder.calls()[0].argv, (std::vector<std::string>{"kedlo", "my job.pcr"}));
  EXPECT_FALSE(recorder.calls()[0].options.wait);
  // A start that fails names the program.
  recorder.set_start_failure(true);
  kv::reset_program_state();
  wkv2k_test::bind_stand_in_stages();  // as the program binds its stages after the reset
  EXPECT_EQ(run({"job"}, "menu 40007\nanswer 1\nmenu 40004\n"), 0);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | ! Error starting the program kedlo job.pcr !"}));
}

// The message pane follows the run's last line through a resize of the window, stops
// following while the user has scrolled up and follows again from the end; the title bar
// names the job.
TEST_F(GuiFixture, MessagePaneFollowsTheRunAndTheTitleNamesTheJob) {
  write("job.pcr", Job_File);
  write("job.dat", "x\n");
  auto& be = kit::qt::Backend::instance();
  std::vector<bool> follows;
  std::string title;
  wkv2k_test::stand_ins().on_cycles = [&] {
    title = res::main_window_title();
    // Long lines, as the listings' tables write them: a narrower window wraps them anew.
    auto lines = [](int32_t n) {
      for (int32_t i = 0; i < n; ++i)
        kv::Write_Message_Line(" => cycle line " + std::to_string(i) + std::string(120, '-') + " end");
    };
    lines(60);
    be.resize_main_window(260, 300);
    lines(60);
    follows.push_back(be.pane_follows(1));
    be.scroll_pane(1, -5);
    lines(10);
    follows.push_back(be.pane_follows(1));
    be.scroll_pane(1, 100000);
    lines(10);
    follows.push_back(be.pane_follows(1));
  };
  EXPECT_EQ(run({"job"}, "menu 40004\n"), 0);
  EXPECT_EQ(follows, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(title, "Korvalin Program - job");
}

// Exit and the window's close during a run wait in the queue as every message does: the run
// goes on to its end without a question, then the event loop takes the first of them and the
// program ends (the window closed, the directory file written).
TEST_F(GuiFixture, ExitDuringARunTakesEffectWhenTheRunHasEnded) {
  write("job.pcr", Job_File);
  write("job.dat", "x\n");
  auto& be = kit::qt::Backend::instance();
  wkv2k_test::stand_ins().on_cycles = [&] {
    for (int32_t c = 1; c <= 3; ++c) {
      kv::Write_Message_Value(" ===================>>> CYCLE:", c, 0.0f, 1);
      kit::Message m;  // the user's click on Exit, then on the window's close, as the cycle runs
      if (c == 1) {
        m.kind = kit::MsgKind::MenuSelect;
        m.value1 = wkv2k::Cmd_Exit;
      } else {
        m.kind = kit::MsgKind::CloseRequest;
      }
      be.queue().post(m);
      kv::Write_Message_Line(" cycle " + std::to_string(c) + " done");
    }
  };
  gui().Repaint_Interval_Ms = 0;  // the windows take the user's input at every line
  EXPECT_EQ(run({"job"}, ""), 0);
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_NE(gui().Text_Area.find("cycle 3 done"), std::string::npos);
  EXPECT_EQ(runs().size(), 1u);
  EXPECT_FALSE(be.main_window_open());
  EXPECT_EQ(murv_test::slurp(home_ / ".korvalin_dir"), work_.string() + "/\njob\n");
}

TEST_F(GuiFixture, RunMessagesReachTheTextArea) {
  write("job.pcr", Job_File);
  write("job.dat", "x\n");
  std::string shown;
  wkv2k_test::stand_ins().on_cycles = [&] { shown = res::pane_contents(1); };
  EXPECT_EQ(run({"job"}, "menu 40004\n"), 0);
  const std::string& area = gui().Text_Area;
  // The banner, the start line and the reading message, each line ended by CR LF; every
  // line without a marker of its own gets " =>", blank lines stay empty.
  EXPECT_EQ(area.rfind("\r\n =>  **********************************************************\r\n", 0), 0u);
  EXPECT_NE(area.find("\r\n =>              (Multi_Pattern:  Linux-version)\r\n\r\n\r\n => START Date:"),
            std::string::npos);
  EXPECT_NE(area.find("\r\n => Reading control file *.PCR ...\r\n"), std::string::npos);
  EXPECT_NE(area.find("\r\n => END   Date:"), std::string::npos);
  // The pane shows the same lines as they come (here as the cycles begin); its first empty
  // line is the empty document's own.
  std::string expected = area;
  for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.replace(at, 2, "\n");
  EXPECT_EQ(expected.rfind("\n" + shown + "\n", 0), 0u);
}

}  // namespace
