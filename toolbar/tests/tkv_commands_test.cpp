// The toolbar's starts through the process recorder: each command's argument vector and
// directory with the job's files present or absent, the refinement program's rules, the
// editor, browser and script starts, the documents and the remaining commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "runtime/process.h"
#include "toolbar/tkv.h"

namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

namespace {

// Runs toolbar commands by number with a process recorder in place, and compares the argument
// vectors, start directories, message boxes and menu refreshes with literal expectations. SetUp
// moves the process into a fresh scratch directory and fills the global tkv state, whose ui()
// hooks append to the fixture's vectors. Most tests then create job files with touch(), call run()
// and compare what it returns. The tkv state and the current directory belong to the whole
// process, so SetUp must reset the one and TearDown must restore the other. The vectors grow
// during a test, so a test clears them where it needs one run's entries alone.
class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept before the directory changes, because TearDown has to leave dir_ before deleting it.
    start_ = fs::current_path();
    // Process id and test name together keep test processes running side by side out of each
    // other's directories.
    dir_ = fs::temp_directory_path() / ("tkv_cmd_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an earlier process with the same id would bring job files that a test
    // expects to be absent.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    ::setenv("HOME", dir_.c_str(), 1);
    // The empty value drops what the previous test left; the fields set after it are those the
    // expected paths and arguments are built on.
    tkv::environment() = {};
    tkv::environment().os_code = "LINU";
    tkv::environment().help_dir = "/suite/Html/";
    tkv::environment().docs_dir = "/suite/Docs/";
    tkv::settings() = tkv::default_settings("LINU");
    tkv::current_file() = {};
    // The job's directory ends in a slash, while the recorded start directory is compared without
    // one.
    tkv::current_file().working_dir = dir_.string() + "/";
    tkv::current_file().code = "nacl";
    tkv::editor_window() = -1;
    tkv::quit_requested() = false;
    // Clearing all hooks first matters because old ones may hold the this pointer of a fixture
    // that is already destroyed.
    tkv::ui() = {};
    tkv::ui().info_box = [this](const std::string& t) { infos_.push_back(t); };
    tkv::ui().error_box = [this](const std::string&, const std::string& t) { errors_.push_back(t); };
    // Counts calls and ignores which entry changed. One command may set many entries, so the tests
    // compare with zero and not with an exact number.
    tkv::ui().menu_state = [this](int32_t, bool) { ++refreshes_; };
    tkv::ui().show_document = [this](const std::string& p) { documents_.push_back(p); };
  }
  void TearDown() override {
    fs::current_path(start_);
    fs::remove_all(dir_);
  }
  // The stream is a temporary, so it is closed and its text written out before the next statement
  // runs a command.
  void touch(const std::string& name, const std::string& text = "x\n") { std::ofstream(dir_ / name) << text; }
  // The argument vectors started by the command.
  std::vector<Argv> run(int32_t command) {
    // The recorder lives for this call only, so the calls read below belong to this command alone.
    // A test that needs a failing start sets up its own recorder.
    fio::ProcessRecorder rec;
    tkv::Toolbar_Command(command);
    std::vector<Argv> out;
    for (const auto& c : rec.calls()) {
      out.push_back(c.argv);
      // Unlike the returned vectors, the directories pile up over several runs; callers that index
      // or compare them clear the vector first.
      directories_.push_back(c.directory);
      // Holds for every start in this suite: the program gets an empty standard input and the
      // toolbar does not wait for it to end.
      EXPECT_TRUE(c.options.empty_stdin);
      EXPECT_FALSE(c.options.wait);
    }
    return out;
  }

  fs::path start_, dir_;
  std::vector<std::string> infos_, errors_, documents_, directories_;
  int32_t refreshes_ = 0;
};

TEST_F(Commands, ProgramTableWithFilesPresentOrAbsent) {
  const Argv xterm = {"xterm", "-e"};
  // Takes the vector by value and puts the terminal words in front, so {"dicvol06", "nacl.dic"}
  // becomes xterm -e dicvol06 nacl.dic.
  auto console = [&](Argv v) {
    v.insert(v.begin(), xterm.begin(), xterm.end());
    return v;
  };
  // Where a program accepts several files the rows fix the preference: for 40111 nacl.prf wins
  // over nacl_1.prf, which wins over nacl.dat; for 40107 nacl1.kvs wins over nacl.cfl. Command
  // 40106 passes the bare code without extension, and only if nacl.cdr is there: with nacl.pcr
  // alone it starts without an argument.
  struct Case {
    int32_t command;
    std::vector<std::string> files;  // present in the working directory
    Argv argv;
    bool refresh;
  } cases[] = {
      {40006, {"nacl.red"}, {"gpilvore", "nacl.red"}, true},
      {40006, {}, {"gpilvore"}, true},
      {40007, {"nacl.pcr"}, {"zentova"}, false},
      {40102, {"nacl.dic"}, console({"dicvol06", "nacl.dic"}), true},
      {40109, {"nacl.inp"}, console({"treor90", "nacl.inp"}), true},
      {40118, {"nacl.sat"}, console({"hoskarin", "nacl.sat"}), true},
      {40103, {"nacl.pcr"}, {"kedlo", "nacl.pcr"}, false},
      {40111, {"nacl.prf", "nacl_1.prf"}, {"tavimore-2006", "nacl.prf"}, false},
      {40111, {"nacl_1.prf", "nacl.dat"}, {"tavimore-2006", "nacl_1.prf"}, false},
      {40111, {"nacl.xy"}, {"tavimore-2006", "nacl.xy"}, false},
      {40107, {"nacl1.kvs", "nacl.cfl"}, {"kv_studio", "nacl1.kvs"}, false},
      {40107, {"nacl.cfl"}, {"kv_studio", "nacl.cfl"}, false},
      {40105, {"nacl.bin"}, {"nelvin", "nacl.bin"}, false},
      {40101, {"nacl.cfl"}, {"tervosin", "nacl.cfl"}, true},
      {40110, {"nacl.smb"}, {"gvandrosk", "nacl.smb"}, true},
      {40113, {"nacl.smb"}, {"ulvetra"}, false},
      {40106, {"nacl.cdr"}, console({"bramo", "nacl"}), true},
      {40106, {"nacl.pcr"}, console({"bramo"}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " " + c.argv[c.argv.size() - 1]);
    // A file left from the row before could be picked in place of this row's own, so each row
    // begins with an empty directory.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    for (const auto& f : c.files) touch(f);
    refreshes_ = 0;
    directories_.clear();
    const auto started = run(c.command);
    // Stops the test here if there is not exactly one start, since both vectors are indexed at 0
    // below.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], c.argv);
    EXPECT_EQ(directories_[0], dir_.string());
    EXPECT_EQ(refreshes_ > 0, c.refresh);
  }
  // Without a code every program starts bare; the plot program's box needs a code.
  tkv::current_file().code = "";
  // The file exists, yet with an empty code it must not turn up among the arguments.
  touch("nacl.red");
  EXPECT_EQ(run(40006), (std::vector<Argv>{{"gpilvore"}}));
  EXPECT_EQ(run(40111), (std::vector<Argv>{{"tavimore-2006"}}));
  EXPECT_TRUE(errors_.empty());
  tkv::current_file().code = "nacl";
  for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
  EXPECT_EQ(run(40111), (std::vector<Argv>{{"tavimore-2006"}}));
  // With a code but no matching file the program still starts, and the box comes as well. One
  // entry in all shows that the start without a code added none.
  EXPECT_EQ(errors_, (std::vector<std::string>{"Sorry, good file for Tavimore-2006 not found!"}));
}

// A console program goes to the terminal by the path at which a start finds it (here on PATH),
// so that the terminal never has to look it up; a program found nowhere keeps its name.
TEST_F(Commands, ConsoleProgramsGoToTheTerminalByTheirPath) {
  // Copied into a string because the pointer from getenv may no longer be valid once setenv has
  // changed the variable. An unset PATH becomes an empty string.
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "hoskarin") << "#!/bin/sh\n";
  // A file written through ofstream has no execute permission, so it is granted here to make the
  // script a program that can be found and run.
  fs::permissions(bin / "hoskarin", fs::perms::owner_all);
  ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  touch("nacl.sat");
  touch("nacl.inp");
  // Both commands must run while bin heads the PATH. Only hoskarin lies there, so it is expected
  // with its full path and treor90 by name.
  const std::vector<Argv> hoskarin = run(40118), treor = run(40109);
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(hoskarin, (std::vector<Argv>{{"xterm", "-e", (bin / "hoskarin").string(), "nacl.sat"}}));
  EXPECT_EQ(treor, (std::vector<Argv>{{"xterm", "-e", "treor90", "nacl.inp"}}));
}

TEST_F(Commands, WindowsBuildsAndTheClassicPlotProgram) {
  tkv::environment().os_code = "WIND";
  // The system code and the settings are separate globals, so both have to be switched to get the
  // Windows behaviour.
  tkv::settings() = tkv::default_settings("WIND");
  touch("nacl.dic");
  // Under Windows the console program gets a leading w and no terminal in front: dicvol06 becomes
  // wdicvol06.
  EXPECT_EQ(run(40102), (std::vector<Argv>{{"wdicvol06", "nacl.dic"}}));
  EXPECT_EQ(run(40108), (std::vector<Argv>{{"tavimore"}}));
  EXPECT_EQ(errors_, (std::vector<std::string>{"Sorry, good file for Tavimore not found!"}));
  // Only the system code goes back while the settings stay those of Windows, so it is the code
  // that makes the next start a refusal with an info box.
  tkv::environment().os_code = "LINU";
  EXPECT_TRUE(run(40108).empty());
  EXPECT_EQ(infos_, (std::vector<std::string>{"Sorry, this version of Tavimore is not running under Linux/MacOS!"}));
}

TEST_F(Commands, RefinementProgramRules) {
  struct Case {
    const char* program;
    std::vector<std::pair<std::string, std::string>> files;
    Argv argv;  // empty: the data question comes (and is cancelled)
  } cases[] = {
      {"wkv2k", {{"nacl.pcr", "x\n"}, {"nacl.dat", "x\n"}}, {"wkv2k", "nacl"}},
      {"kv2k", {{"nacl.pcr", "x\n"}, {"nacl.dat", "x\n"}}, {"xterm", "-e", "kv2k", "nacl", "nacl", "lprompt"}},
      {"Wkv2k", {{"nacl.pcr", "x\n"}, {"nacl.xrdml", "x\n"}}, {"Wkv2k", "nacl"}},
      {"kv2k", {{"nacl.dat", "x\n"}}, {"kv2k"}},  // no control file: windowed, bare
      {"wkv2k", {{"nacl.pcr", "COMM x\n! NPATT 2\n"}}, {"wkv2k", "nacl"}},
      // A job that names its data files, of one pattern or several: the code twice and
      // lprompt, whose second word the control file's data-file lines replace.
      {"kv2k", {{"nacl.pcr", "COMM x\nNPATT      1       1\n"}}, {"xterm", "-e", "kv2k", "nacl", "nacl", "lprompt"}},
      {"kv2k", {{"nacl.pcr", "COMM x\n! NPATT 2\n"}}, {"xterm", "-e", "kv2k", "nacl", "nacl", "lprompt"}},
      {"kv2k", {{"nacl.pcr", "a\nb\n!Job Npr\n-2 0 1\n"}}, {"xterm", "-e", "kv2k", "nacl", "nacl", "lprompt"}},
      {"wkv2k", {{"nacl.pcr", "a\nb\n!Job Npr\n-2 0 1\n"}}, {"wkv2k", "nacl"}},
      {"wkv2k", {{"nacl.pcr", "a\nb\n!Job Npr\n1 0 1\n"}}, {}},
      {"wkv2k", {{"nacl.pcr", "a\nb\n!Job Npr\nbad\n"}}, {}},
      {"wkv2k", {{"nacl.pcr", "1\n2\n3\n4\n5\n NPATT\n"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.files[0].second);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    for (const auto& [name, text] : c.files) touch(name, text);
    // The program name decides the form: wkv2k and Wkv2k run without a terminal and take the code
    // once, while kv2k with a control file runs in xterm with the code twice and lprompt.
    tkv::settings().korvalin_program = c.program;
    int32_t asked = 0;
    // The hook refers to this turn's counter, so it must be replaced before any run after the
    // loop; the data-folder part below does that.
    tkv::ui().select_file = [&](const std::string& filter, const std::string& title) -> std::optional<std::string> {
      ++asked;
      EXPECT_EQ(title, "Select data file");
      EXPECT_NE(filter.find("*.acq"), std::string::npos);
      return std::nullopt;
    };
    refreshes_ = 0;
    const auto started = run(40104);
    // An empty vector in the row means one question, and the cancel must leave no start and no
    // menu refresh behind.
    if (c.argv.empty()) {
      EXPECT_EQ(asked, 1);
      EXPECT_TRUE(started.empty());
      EXPECT_EQ(refreshes_, 0);
    } else {
      EXPECT_EQ(asked, 0);
      EXPECT_EQ(started, (std::vector<Argv>{c.argv}));
      EXPECT_GT(refreshes_, 0);
    }
  }
  // The data file chosen in another folder: its name only, started there.
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  // This text has neither NPATT nor a job line, so the command has to ask for the data file.
  touch("nacl.pcr", "one pattern\n");
  // The start moves to the data folder, and the copy puts the control file there too.
  fs::copy_file(dir_ / "nacl.pcr", data / "nacl.pcr");
  // Stands in for a file dialog that leaves the process in the folder it was used in.
  tkv::ui().select_file = [&](const std::string&, const std::string&) {
    fs::current_path(data);
    return std::optional<std::string>(data.string() + "/run7.xy");
  };
  for (const auto& [program, argv] : {std::pair<std::string, Argv>{"kv2k", {"xterm", "-e", "kv2k", "nacl", "run7.xy", "lprompt"}},
                                      std::pair<std::string, Argv>{"wkv2k", {"wkv2k", "nacl", "run7.xy"}}}) {
    // The hook left the process in the data folder, so each turn has to begin in the job's folder
    // again.
    fs::current_path(dir_);
    tkv::settings().korvalin_program = program;
    directories_.clear();
    EXPECT_EQ(run(40104), (std::vector<Argv>{argv}));
    EXPECT_EQ(directories_, (std::vector<std::string>{data.string()}));
  }
  // No code: a w-build windowed, another behind the prefix; an empty program starts nothing.
  tkv::current_file().code = "";
  // The program is still wkv2k from the last turn of the loop.
  EXPECT_EQ(run(40104), (std::vector<Argv>{{"wkv2k"}}));
  tkv::settings().korvalin_program = "kv2k";
  EXPECT_EQ(run(40104), (std::vector<Argv>{{"xterm", "-e", "kv2k"}}));
  tkv::settings().korvalin_program = "";
  EXPECT_TRUE(run(40104).empty());
}

TEST_F(Commands, UserProgramsAndLaunchWords) {
  // The position reaches the first tool as two words, "40" and "135"; the second is 125 more than
  // the 10 given here.
  tkv::ui().window_position = [] { return std::pair<int32_t, int32_t>{40, 10}; };
  tkv::settings().tool_count = 2;
  tkv::settings().tools[0] = {"One", "/opt/my tools/one"};
  // The quotes mark where the path ends, so -v becomes an argument of its own. The unquoted path
  // of the first tool is kept whole in spite of its blank.
  tkv::settings().tools[1] = {"Two", "\"/opt/my tools/two\" -v"};
  EXPECT_EQ(run(40117), (std::vector<Argv>{{"/opt/my tools/one", "40", "135"}}));
  touch("nacl.pcr");
  EXPECT_EQ(run(40117), (std::vector<Argv>{{"/opt/my tools/one", "40", "135", "nacl.pcr"}}));
  // The second tool gets just its own word: no window position and no job file, though nacl.pcr is
  // there by now.
  EXPECT_EQ(run(40112), (std::vector<Argv>{{"/opt/my tools/two", "-v"}}));
  EXPECT_TRUE(run(40114).empty());  // empty slot
  // A job code with a blank and a semicolon stays one argument.
  tkv::current_file().code = "my job;rm";
  touch("my job;rm.pcr");
  EXPECT_EQ(run(40103), (std::vector<Argv>{{"kedlo", "my job;rm.pcr"}}));
  // A start that fails names the program.
  fio::ProcessRecorder rec;
  // The command is called directly because run() would install a recorder of its own, without the
  // failure setting.
  rec.set_start_failure(true);
  tkv::Toolbar_Command(40007);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("zentova"), std::string::npos);
}

TEST_F(Commands, EditorBrowserAndScript) {
  // No such file is created in this test; the command passes the name on as it stands.
  tkv::current_file().file_name = "nacl.pcr";
  tkv::settings().editor = "/usr/bin/my editor";
  EXPECT_EQ(run(40003), (std::vector<Argv>{{"/usr/bin/my editor", "nacl.pcr"}}));
  // No editor: the kit's editor window, one at a time.
  tkv::settings().editor = "";
  std::vector<std::string> opened;
  tkv::ui().open_editor_window = [&](const std::string& f) {
    opened.push_back(f);
    return 7;
  };
  EXPECT_TRUE(run(40003).empty());
  // The window opened before still counts as open, so other.txt must not appear in the list.
  tkv::Edit_Text_File("other.txt");
  EXPECT_EQ(opened, (std::vector<std::string>{"nacl.pcr"}));
  // Reporting the window closed is what lets the next command open one again.
  tkv::Editor_Window_Closed();
  tkv::Toolbar_Command(40061);
  EXPECT_EQ(opened, (std::vector<std::string>{"nacl.pcr", "/suite/Docs/kv2k.inf"}));

  tkv::settings().browser = "C:\\Program Files\\Mozilla Firefox\\firefox.exe";
  EXPECT_EQ(run(40013), (std::vector<Argv>{{"C:\\Program Files\\Mozilla Firefox\\firefox.exe",
                                            std::string(tkv::web_server) + "/sites/korvalin/php/downloads.html"}}));
  tkv::settings().browser = "";
  // Without a browser the command starts nothing.
  EXPECT_TRUE(run(40016).empty());

  // The dialog hook refers to this variable, so resetting it later turns the same dialog into a
  // cancelled one.
  std::optional<std::string> script = "/home/u/my script.sh";
  tkv::ui().script_dialog = [&] { return script; };
  EXPECT_EQ(run(40070), (std::vector<Argv>{{"xterm", "-e", "/home/u/my script.sh"}}));
  script.reset();
  EXPECT_TRUE(run(40070).empty());
}

TEST_F(Commands, DocumentsAndOtherCommands) {
  // These commands start no process: their documents go through the show_document hook, with the
  // folders taken from the environment set in SetUp.
  for (int32_t c : {40074, 40098, 40060, 40050}) EXPECT_TRUE(run(c).empty());
  EXPECT_EQ(documents_, (std::vector<std::string>{"/suite/Html/vandrosk.html", "/suite/Docs/Korvalin_Manual.pdf",
                                                  "/suite/Docs/Korvalin_News.htm", "/suite/kedlo_htman/index.htm"}));
  tkv::environment().os_code = "WIND";
  documents_.clear();
  tkv::Toolbar_Command(40048);
  EXPECT_EQ(documents_, (std::vector<std::string>{"/suite/Html/bramo.chm"}));

  tkv::Toolbar_Command(40011);
  EXPECT_EQ(infos_, (std::vector<std::string>{"Sorry, It is under construction!"}));
  // Includes a number that stands for no command; it must pass without a start and without a quit.
  for (int32_t c : {40008, 40004, 40044, 12345}) EXPECT_TRUE(run(c).empty());
  EXPECT_FALSE(tkv::quit_requested());
  // Exit quits unless the editor's unsaved text calls the end off (Cancel at its question).
  bool may_end = false;
  int asked = 0;
  // The comma counts the question and then returns the current may_end, so changing that variable
  // changes the answer of the next exit.
  tkv::ui().may_end = [&] { return ++asked, may_end; };
  tkv::Toolbar_Command(40009);
  EXPECT_FALSE(tkv::quit_requested());
  may_end = true;
  tkv::Toolbar_Command(40009);
  EXPECT_TRUE(tkv::quit_requested());
  // One question for each of the two exits, the refused one and the granted one.
  EXPECT_EQ(asked, 2);

  // Remove the file: code and type go, the menu is greyed again.
  tkv::current_file().file_type = "PCR";
  refreshes_ = 0;
  tkv::Toolbar_Command(40055);
  EXPECT_EQ(tkv::current_file().code, "");
  EXPECT_GT(refreshes_, 0);
  // A file-type entry opens the chooser with its filter.
  std::string filter;
  // Keeps the filter and answers with a cancel, so only the chooser's opening is tested.
  tkv::ui().select_file = [&](const std::string& f, const std::string&) {
    filter = f;
    return std::optional<std::string>();
  };
  tkv::Toolbar_Command(40053);
  EXPECT_EQ(filter, "Bramo Input File|*.cdr|");
}

}  // namespace
