// The rows of the root window that start programs, recorded instead of run: the command line
// the log shows, the argument vector started, the choosers before them, the questions after
// a saved peak file, the Help documents and the text-editor window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/tests/scratch_support.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/root_window/pelv_win_root_commands.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/tests/pelv_window_test_support.h"
#include "runtime/process.h"

namespace {

namespace res = kit::res;
using pelv::startup;
using Argv = std::vector<std::string>;

class Launch_Rows : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    scratch_ = std::make_unique<murv_test::ScratchDir>("pelv_launch", true);
    pelv::Startup_Configuration& c = startup;
    c.Suite_Dir = "C:\\suite";
    c.Path_Sep = "\\";
    c.OS_Word = "WIND";  // the settings of a Windows installation
    c.Prog_Refinement = "wkv2k.exe";
    c.Prog_PCR_Editor = "kedlo.exe";
    c.Prog_Studio = "kv_studio.exe";
    c.Prog_Bond_Valence = "tervosin.exe";
    c.Prog_Irreps = "gvandrosk.exe";
    c.Prog_Fourier = "nelvin.exe";
    c.Prog_Dicvol = "wdicvol06.exe";
    c.Prog_Propagation = "hoskarin.exe";
    c.Prog_Treor = "wtreor90.exe";
    c.Prog_Ito = "wito15.exe";
    c.Editor_Prog = "notepad.exe";
    c.Command_Prog = "cmd.exe";
    c.Explorer_Prog = "explorer.exe";
    c.Browser_Prog = "open -a firefox";
    c.PDF_Viewer_Prog = "evince";
    c.Console_Prefix = "cmd /t:0e /c";
    c.Home_Page_Address = "https://home.example/";
    c.Download_Page_Address = "https://home.example/get/";
    pelv::plot_preferences.Internal_Editor = false;
  }
  void TearDown() override {
    scratch_.reset();
    Root_Window_Test::TearDown();
  }
  static void send(int32_t command) {
    pelv::main_loop.msg_record = {};
    pelv::main_loop.msg_record.kind = kit::MsgKind::MenuSelect;
    pelv::main_loop.msg_record.value1 = command;
    pelv::ihand_winroot();
  }
  static std::vector<std::string> commands() { return res::log().of("command"); }
  std::unique_ptr<murv_test::ScratchDir> scratch_;
};

TEST_F(Launch_Rows, CommandLines) {
  struct Case {
    int32_t command;
    const char* last_job;
    const char* script;  // the chooser's answer
    const char* line;    // as logged
    Argv argv;
  };
  // Files beside the jobs; the names hold backslashes, as the jobs of the other system do.
  scratch_->file("C:\\work\\my job.inp", "");
  scratch_->file("C:\\data.cfl", "");
  scratch_->file("C:\\data.set\\job.cfl", "");
  scratch_->file("C:\\data\\x1.kvs", "");
  const std::string long_job(300, 'j');
  const Case cases[] = {
      {40134, "C:\\work\\my job.pcr", "", "C:\\suite\\nelvin.exe \"C:\\work\\my job.inp\"",
       {"C:\\suite\\nelvin.exe", "C:\\work\\my job.inp"}},
      {40129, "", "", "C:\\suite\\tervosin.exe ", {"C:\\suite\\tervosin.exe"}},
      // J(e) takes the extension of the job's own name: a folder's dot is none.
      {40129, "C:\\data.set\\job", "", "C:\\suite\\tervosin.exe ", {"C:\\suite\\tervosin.exe"}},
      {40129, "C:\\data.set\\job.pcr", "", "C:\\suite\\tervosin.exe C:\\data.set\\job.cfl",
       {"C:\\suite\\tervosin.exe", "C:\\data.set\\job.cfl"}},
      {40129, "C:\\work\\my job.pcr", "", "C:\\suite\\tervosin.exe ", {"C:\\suite\\tervosin.exe"}},  // no .cfl
      {40108, "C:\\data\\x.pcr", "", "C:\\suite\\kv_studio.exe C:\\data\\x1.kvs",
       {"C:\\suite\\kv_studio.exe", "C:\\data\\x1.kvs"}},
      {40117, "C:\\work\\my job.pcr", "", "C:\\suite\\kedlo.exe \"C:\\work\\my job.pcr\"",
       {"C:\\suite\\kedlo.exe", "C:\\work\\my job.pcr"}},
      {40142, "", "", "C:\\suite\\gvandrosk.exe", {"C:\\suite\\gvandrosk.exe"}},
      {40128, "", "", "cmd.exe", {"cmd.exe"}},
      {40132, "", "", "explorer.exe", {"explorer.exe"}},
      {40107, "", "", "notepad.exe", {"notepad.exe"}},
      {40104, "C:\\a b\\x.pcr", "", "notepad.exe \"C:\\a b\\x.pcr\"", {"notepad.exe", "C:\\a b\\x.pcr"}},
      // A name that a command interpreter would split stays one argument.
      {40104, "x\"; rm -rf y & $(z).pcr", "", "notepad.exe \"x\"; rm -rf y & $(z).pcr\"",
       {"notepad.exe", "x\"; rm -rf y & $(z).pcr"}},
      {40188, "", "answer 1 \"w/a.dic\"", "C:\\suite\\wdicvol06.exe w/a.dic", {"C:\\suite\\wdicvol06.exe", "w/a.dic"}},
      {40178, "", "answer 1 \"k 1.sat\"", "cmd /t:0e /c C:\\suite\\hoskarin.exe \"k 1.sat\"",
       {"cmd", "/t:0e", "/c", "C:\\suite\\hoskarin.exe", "k 1.sat"}},
      {40193, "", "answer 1 \"t.inp\"", "C:\\suite\\wtreor90.exe t.inp", {"C:\\suite\\wtreor90.exe", "t.inp"}},
      // Help documents, with the viewer's own options kept as words.
      {40082, "", "", "notepad.exe C:\\suite\\docs\\korvalin.ins", {"notepad.exe", "C:\\suite\\docs\\korvalin.ins"}},
      {40085, "", "", "evince C:\\suite\\docs\\Korvalin_Manual.pdf",
       {"evince", "C:\\suite\\docs\\Korvalin_Manual.pdf"}},
      {40084, "", "", "open -a firefox C:\\suite\\docs\\kv_frame.htm",
       {"open", "-a", "firefox", "C:\\suite\\docs\\kv_frame.htm"}},
      {40086, "", "", "evince C:\\suite\\docs\\Manual_Korvalin_Studio.pdf",
       {"evince", "C:\\suite\\docs\\Manual_Korvalin_Studio.pdf"}},
      {40076, "", "", "notepad.exe C:\\suite\\docs\\tavimore-2006_news.txt",
       {"notepad.exe", "C:\\suite\\docs\\tavimore-2006_news.txt"}},
      {40121, "", "", "notepad.exe C:\\suite\\docs\\kv2k.inf", {"notepad.exe", "C:\\suite\\docs\\kv2k.inf"}},
      {40156, "", "", "open -a firefox C:\\suite\\docs\\Korvalin_News.htm",
       {"open", "-a", "firefox", "C:\\suite\\docs\\Korvalin_News.htm"}},
      {40130, "", "", "open -a firefox https://home.example/", {"open", "-a", "firefox", "https://home.example/"}},
      {40080, "", "", "open -a firefox https://home.example/get/",
       {"open", "-a", "firefox", "https://home.example/get/"}},
      {40079, "", "", "open -a firefox https://home.example/get/",
       {"open", "-a", "firefox", "https://home.example/get/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " " + c.last_job);
    startup.Last_Job = c.last_job;
    fio::ProcessRecorder rec;
    play(c.script);
    send(c.command);
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(commands(), std::vector<std::string>{c.line});
    ASSERT_EQ(rec.calls().size(), 1u);
    EXPECT_EQ(rec.calls()[0].argv, c.argv);
  }
  // The cut at 250 characters is the logged text's only: the program gets the whole name.
  startup.Last_Job = long_job;
  fio::ProcessRecorder rec;
  play("");
  send(40117);
  ASSERT_EQ(rec.calls().size(), 1u);
  EXPECT_EQ(rec.calls()[0].argv, (Argv{"C:\\suite\\kedlo.exe", long_job}));
  EXPECT_EQ(commands(), std::vector<std::string>{("C:\\suite\\kedlo.exe " + long_job).substr(0, 250)});
  // With no console prefix the search program is the first word.
  startup.Console_Prefix = "";
  play("answer 1 \"k.sat\"");
  send(40178);
  EXPECT_EQ(rec.calls().back().argv, (Argv{"C:\\suite\\hoskarin.exe", "k.sat"}));
}

TEST_F(Launch_Rows, ChoosersAndTheItoCopy) {
  fio::ProcessRecorder rec;
  // Each chooser names its program; a cancel starts nothing.
  const std::pair<int32_t, const char*> choosers[] = {
      {40188, "file Run DICVOL06 program | Select DICVOL06 file (*.dic)|*.dic;*.dic04;*.dic06| | 4"},
      {40192, "file Run ITO15 program | Select ITO15 file (*.ito)|*.ito| | 4"},
      {40178, "file Run HOSKARIN program | Select hoskarin file (*.sat)|*.sat;*.cfl| | 4"},
      {40193, "file Run TREOR90 program | Select TREOR90 file (*.inp)|*.inp| | 4"},
  };
  for (const auto& [command, dialog] : choosers) {
    play("answer 0");
    send(command);
    EXPECT_EQ(res::log().of("file"), std::vector<std::string>{std::string(dialog).substr(5)});
  }
  EXPECT_TRUE(rec.calls().empty());
  // ITO15 gets the chosen file as ito_inp.dat of the current directory, whatever its name.
  scratch_->file("peaks.ito", "ITO input\n");
  play("answer 1 \"peaks.ito\"");
  send(40192);
  EXPECT_EQ(scratch_->read("ito_inp.dat"), "ITO input\n");
  EXPECT_EQ(commands(), std::vector<std::string>{"C:\\suite\\wito15.exe ito_inp.dat"});
  // A copy that fails is reported and ITO15 is not started on an old ito_inp.dat.
  play("answer 1 \"missing.ito\"\nanswer 1");
  send(40192);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Unable to copy missing.ito to ito_inp.dat"});
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(rec.calls().size(), 1u);
  // The chosen file is ito_inp.dat itself: nothing is copied over it, ITO15 starts on it.
  scratch_->file("ito_inp.dat", "own input\n");
  play("answer 1 \"./ito_inp.dat\"");
  send(40192);
  EXPECT_EQ(scratch_->read("ito_inp.dat"), "own input\n");
  EXPECT_EQ(commands(), std::vector<std::string>{"C:\\suite\\wito15.exe ito_inp.dat"});
  // A loaded pattern named ito_inp.dat is never replaced by the copy, and ITO15 is not started.
  const std::string loaded = std::filesystem::absolute("ito_inp.dat").string();
  pelv::profile_slots.loaded_files = {loaded};
  play("answer 1 \"peaks.ito\"\nanswer 1");
  send(40192);
  pelv::profile_slots.loaded_files.clear();
  EXPECT_EQ(
      boxes(),
      std::vector<std::string>{"Error Message | Cannot open file 'ito_inp.dat': it would replace the input file '" +
                                              loaded + "' of this run, which is left as it was"});
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(scratch_->read("ito_inp.dat"), "own input\n");
}

TEST_F(Launch_Rows, RunQuestionsAfterAPeakFile) {
  struct Case {
    const char* format;
    const char* box;
    const char* line;
  };
  // The programs stand alone here, without the suite directory before them.
  const Case cases[] = {
      {"DicvolFormat", "box Running DICVOL06 | Do you want to run DICVOL06?", "wdicvol06.exe \"my peaks.dic\""},
      {"ItoFormat", "box Running ITO15 | Do you want to run ITO15?", "wito15.exe ito_inp.dat"},
      {"hoskarinFormat", "box Running Hoskarin | Do you want to run hoskarin?",
       "cmd /t:0e /c hoskarin.exe \"my peaks.dic\""},
      {"TreorFormat", "box Running TREOR90 | Do you want to run TREOR90?", "wtreor90.exe \"my peaks.dic\""},
  };
  scratch_->file("my peaks.dic", "peaks\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    fio::ProcessRecorder rec;
    play("answer 2");  // No
    pelv::Run_Question(c.format, "my peaks.dic");
    EXPECT_EQ(boxes(), std::vector<std::string>{std::string(c.box).substr(4)});
    EXPECT_TRUE(rec.calls().empty());
    play("answer 1");  // Yes
    pelv::Run_Question(c.format, "my peaks.dic");
    EXPECT_EQ(commands(), std::vector<std::string>{c.line});
  }
  EXPECT_EQ(scratch_->read("ito_inp.dat"), "peaks\n");
  // Free-format peaks ask nothing.
  play("");
  pelv::Run_Question("FreeFormat", "peak.aps");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Launch_Rows, InternalEditorAndAbout) {
  pelv::plot_preferences.Internal_Editor = true;
  fio::ProcessRecorder rec;
  startup.Last_Job = scratch_->file("job.pcr", "COMM job\n");
  play("");
  send(40104);
  EXPECT_EQ(res::log().of("editor"), std::vector<std::string>{startup.Last_Job.trim()});
  ASSERT_EQ(pelv::root_window.Editor_Windows.size(), 1u);
  const int32_t first = pelv::root_window.Editor_Windows[0];
  EXPECT_GT(first, 0);
  EXPECT_EQ(res::child_contents(first), "COMM job\n");
  // A new empty text opens in a window of its own beside it, which keeps its text.
  play("");
  send(40107);
  EXPECT_EQ(res::log().of("window"), (std::vector<std::string>{"open Tavimore text editor"}));
  ASSERT_EQ(pelv::root_window.Editor_Windows.size(), 2u);
  const int32_t second = pelv::root_window.Editor_Windows[1];
  EXPECT_NE(second, first);
  EXPECT_EQ(res::child_contents(second), "");
  EXPECT_EQ(res::child_contents(first), "COMM job\n");
  // The job's file asked for again: its window comes to the front, no third one.
  play("");
  send(40104);
  EXPECT_EQ(res::log().of("window"), (std::vector<std::string>{"raise Tavimore text editor"}));
  EXPECT_EQ(pelv::root_window.Editor_Windows, (std::vector<int32_t>{first, second}));
  EXPECT_TRUE(rec.calls().empty());
  // About: dialog 103 until OK.
  play("click 1");
  send(40018);
  EXPECT_TRUE(res::script_finished());
  EXPECT_FALSE(res::dialog_loaded(103));
}

}  // namespace
