// The direct-methods editor driven headless by scripts: the two states of the controls at
// start-up, the page selector, the view window and the close requests, the menu commands
// with their files, the start of the direct-methods program, and the five pages' fill, read
// and change handlers against the job record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "direct_methods_editor/sabrot_gui.h"
#include "kit/qt/windows.h"  // what the tool bar and the menu bar show
#include "kit/core/selvora_os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/front_res/window_messages.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/murv_library.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"
#include "runtime/clock.h"
#include "runtime/process.h"
#include "runtime/state_registry.h"
#include "kit/tests/stand_in_spooler.h"

// The platform's font and display libraries keep what they allocate until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer calls this hook by its fixed C name and reads one "leak:" pattern a line. Leaks
  // whose stack passes through a matching library are then not reported.
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
namespace ctl = sabrot::ctl;
using kit::FieldState;
using sabrot::dm_job;

// Binary mode keeps line ends as they are, so files can be compared byte for byte. A file that
// cannot be opened gives an empty string, which then shows up as a failed comparison.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the window shows, read with dialog 108 current.
struct Shown {
  std::vector<bool> commands;  // 40007 40008 40009 40010 40002, then 40005 40006
  // Controls 1046 to 1051 of the main dialog: the five page radios, then the Save button.
  std::vector<FieldState> selector;
  // Title, cell, group symbol and contents of the crystal page, in that order.
  std::vector<FieldState> page_fields;
  // Both count from 1. The radio is its place in the group and not its control number, so it can
  // differ from the tab of the same page.
  int32_t tab = 0, radio = 0;
  std::vector<std::string> status;
  std::string title, cell, contents, symbol;
};

// Takes one snapshot of the window. The main dialog must be current on entry, because the field
// readers work on the current dialog. It switches to the crystal page for the last fields and
// switches back, so the event loop finds the dialog it left.
Shown shown() {
  Shown s;
  for (int32_t c : {40007, 40008, 40009, 40010, 40002, 40005, 40006}) s.commands.push_back(
      res::command_is_enabled(0, c));
  for (int32_t f : {1046, 1047, 1048, 1049, 1050, 1051}) s.selector.push_back(res::get_state(f));
  s.tab = res::current_tab(ctl::tabs);
  s.radio = res::get_radio(ctl::radio_crystal) - ctl::radio_crystal + 1;
  // Part p lands at index p - 1, so status[1] is the working directory and status[3] the job code.
  for (int32_t p = 1; p <= 6; ++p) s.status.push_back(res::status_bar_contents(p));
  res::select_dialog(ctl::crystal_page);
  for (int32_t f : {1044, 1002, 1006, 1008}) s.page_fields.push_back(res::get_state(f));
  s.title = res::get_text(ctl::title);
  s.cell = res::get_text(ctl::cell);
  s.contents = res::get_text(ctl::contents);
  s.symbol = res::get_text(ctl::group_symbol);
  res::select_dialog(ctl::main_dialog);
  return s;
}

class Sabrot_Window : public ::testing::Test {
 protected:
  // Puts the process-wide state back to a known start, since the job, the window state and the
  // environment outlive a single test. HOME is pointed at the scratch folder so that the settings
  // file written on exit lands there and not in the home folder of whoever runs the tests.
  void SetUp() override {
    unsetenv("KORVALIN");
    murv::reset_all();
    fio::reset_states(fio::State_Scope::Program);
    scratch_ = std::make_unique<murv_test::ScratchDir>("sabrot_window", true);
    // Read after the scratch folder is set up, and kept because some tests move the current
    // directory later.
    home_ = fs::current_path().string();
    setenv("HOME", home_.c_str(), 1);
    // Forced after the states are reset and before the detection in the main routine, so that
    // paths and commands take their Linux form on whatever system runs the tests.
    selvora::os_detection_state().forced_kind = kit::os::SystemKind::Linux;
    res::start(sabrot::sabrot_resources());
  }
  // Undoes what would leak into the next test. The probe is a static function object that may hold
  // references to locals of the finished test, so it has to be emptied.
  void TearDown() override {
    if (restore_path_) setenv("PATH", old_path_.c_str(), 1);
    sabrot::loop_probe() = nullptr;
    res::finish();
    unsetenv("KORVALIN");
    scratch_.reset();
  }

  // The program under the script; `look` sees every message handled with dialog 108 current.
  int run(const std::vector<std::string>& args, const std::string& script,
          const std::function<void(const kit::Message&)>& look = {}) {
    // Both the probe and the script must be in place before the main routine starts, because that
    // call returns only when the event loop has ended.
    sabrot::loop_probe() = look;
    res::play_script(script);
    const int status = sabrot::Direct_Methods_Gui_Main(args);
    // Steps left unplayed mean that the program ended early or took another path. The kit's log is
    // printed then to show how far it came.
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
    return status;
  }
  // What the window shows after each message of the given kind.
  std::vector<Shown> after_each(kit::MsgKind kind, const std::vector<std::string>& args, const std::string& script) {
    // The loop calls the probe after a message is handled, but returns before that call when the
    // message ends the program. The closing Exit or close request therefore adds no snapshot, and
    // the expected counts below leave it out.
    std::vector<Shown> out;
    EXPECT_EQ(run(args, script, [&](const kit::Message& m) {
                if (m.kind == kind) out.push_back(shown());
              }),
              0);
    return out;
  }
  // A job file of the fixtures copied into the working folder as name.
  std::string copy(const std::string& fixture, const std::string& name) {
    // Tests change and save these files, so they work on a copy and the fixture stays as it is.
    fs::copy_file(fs::path(KV_TEST_DATA) / ".." / ".." / "data" / fixture, fs::current_path() / name,
                  fs::copy_options::overwrite_existing);
    return (fs::current_path() / name).string();
  }
  static std::vector<std::string> boxes() { return res::log().of("box"); }
  // A stand-in bramo on PATH for the rest of the test (the starts themselves are recorded).
  void install_bramo() {
    const fs::path bin = fs::current_path() / "bin";
    fs::create_directories(bin);
    { std::ofstream(bin / "bramo") << "#!/bin/sh\n"; }
    fs::permissions(bin / "bramo", fs::perms::owner_all);
    // A missing PATH is kept as an empty string, as building a string from a null pointer is
    // undefined.
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + old_path_).c_str(), 1);
    // Tells TearDown to put the old PATH back; tests that never call this leave PATH alone.
    restore_path_ = true;
  }

  std::unique_ptr<murv_test::ScratchDir> scratch_;
  std::string old_path_;
  bool restore_path_ = false;
  std::string home_;
  // Holds the time still, so that the date in the status bar can be compared: day 5, month 3 and
  // year 2026 give "05/03/2026".
  fio::FixedClock clock_{fio::DateTime{2026, 3, 5, 10, 20, 30}};
};

// ---- start-up, states and the page selector -------------------------------------------------

TEST_F(Sabrot_Window, StartWithoutJobIsTheNoJobState) {
  // The click supplies the one field change to look at, and menu 40011 is Exit.
  const std::vector<Shown> s = after_each(kit::MsgKind::FieldChanged, {}, "click 1081\nmenu 40011\n");
  ASSERT_EQ(s.size(), 1u);
  // The first five are the commands that need a job. New and Open, the last two, stay usable so
  // that the user can get one.
  EXPECT_EQ(s[0].commands, (std::vector<bool>{false, false, false, false, false, true, true}));
  EXPECT_EQ(s[0].selector, std::vector<FieldState>(6, FieldState::Disabled));
  EXPECT_EQ(s[0].page_fields, std::vector<FieldState>(4, FieldState::Disabled));
  EXPECT_EQ(s[0].tab, 1);
  EXPECT_EQ(s[0].status, (std::vector<std::string>{"WorkDir:", home_ + "/", "CDR:", "", "Date:", "05/03/2026"}));
  // The settings file is written at exit, its folder made first.
  EXPECT_EQ(slurp(fs::path(home_) / ".kvh" / "sabrot.set"),
            "! Last Directory Worked\n  LastDirectory = " + home_ + "\n");
}

TEST_F(Sabrot_Window, ToolbarButtonsFollowTheirCommands) {
  std::string bar;
  // The probe overwrites the text at each message, so the checks see the last state before Exit.
  run({}, "click 1081\nmenu 40011\n", [&](const kit::Message&) { bar = res::toolbar_contents(0, 1); });
  EXPECT_NE(bar.find("#40007 Close the CDR File greyed"), std::string::npos) << bar;
  EXPECT_NE(bar.find("#40002 Run Bramo Program greyed"), std::string::npos) << bar;
  // The line break right after the name matters: a greyed button would have " greyed" between
  // them.
  EXPECT_NE(bar.find("#40005 New CDR File\n"), std::string::npos) << bar;
}

// Every button of the tool bar is a picture; View and Run, entries of the menu bar itself,
// keep their words there.
TEST_F(Sabrot_Window, ToolbarShowsPicturesAndTheMenuBarWords) {
  std::vector<int32_t> colours;
  bool menu_pictures = true;
  // The entries are gathered anew at each message, so the vector holds one set of eight. The flag
  // starts as true and would fail the test if the probe were never called.
  run({}, "click 1081\nmenu 40011\n", [&](const kit::Message&) {
    colours.clear();
    for (int32_t cmd : {40005, 40006, 40007, 40008, 40010, 40003, 40002, 40012})
      colours.push_back(kit::qt::win::toolbar_picture_colour(0, 1, cmd));
    menu_pictures = kit::qt::win::menu_entry_shows_picture(0, 40003) ||
        kit::qt::win::menu_entry_shows_picture(0, 40002);
  });
  // Checked before the loop, which would pass without looking at anything if the vector were
  // empty.
  ASSERT_EQ(colours.size(), 8u);
  for (std::size_t i = 0; i < colours.size(); ++i) EXPECT_NE(colours[i], -1) << "button " << i + 1 << " has no picture";
  EXPECT_FALSE(menu_pictures);
}

// The job is named without ".cdr", which the reader adds. The pages are filled before the loop
// starts, so the first snapshot already shows the values of the file.
TEST_F(Sabrot_Window, StartWithReadableJobFillsThePages) {
  copy("group_p21c.cdr", "quartz.cdr");
  const std::vector<Shown> s = after_each(
      kit::MsgKind::FieldChanged, {"quartz"}, "click 1081\nclick 1080\nclick 1048\nclick 1052\n");
  // Three clicks on fields give three snapshots; the click on 1052 is the Exit button and gives
  // none.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].radio, 1);
  EXPECT_EQ(s[0].tab, 1);
  EXPECT_EQ(s[0].commands, std::vector<bool>(7, true));
  EXPECT_EQ(s[1].page_fields, std::vector<FieldState>(4, FieldState::Enabled));
  EXPECT_EQ(s[0].status[3], "quartz");
  EXPECT_EQ(s[0].title, "Group P 1 21/c 1");
  EXPECT_EQ(s[0].cell, "         7.0000         8.0000         9.0000       90.000    90.000    90.000");
  EXPECT_EQ(s[0].contents, " C24");
  // Radio 1048 is the third from 1046: 1048 - 1046 + 1 = 3.
  EXPECT_EQ(s[2].radio, 3);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Sabrot_Window, JobOnTheCommandLineThatDoesNotReadIsReportedAndTheLoopStarts) {
  // The first answer is for the error box, which comes up before the loop waits for its first
  // message. A failed read at this point must not end the program, so the loop clears the failure
  // flag before it starts.
  const std::vector<Shown> s = after_each(kit::MsgKind::FieldChanged, {"missing"}, "answer 1\nclick 1081\nclose 0\n");
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("missing.cdr"), std::string::npos) << boxes()[0];
  EXPECT_EQ(s[0].status[3], "missing");  // the code stays; neither state was entered
}

// The radios and the tabs list the same pages in different orders, and the program maps one to the
// other through a table. The third radio, 1048, must bring up tab 2, and the second, 1047, tab 3.
TEST_F(Sabrot_Window, RadiosShowThePagesInTheirOwnOrder) {
  copy("group_p21c.cdr", "quartz.cdr");
  // The first click is on a radio other than the one set at start, and each later click moves to
  // another one, so each step has to change the tab.
  const std::vector<Shown> s =
      after_each(kit::MsgKind::FieldChanged, {"quartz"},
                 "click 1048\nclick 1047\nclick 1049\nclick 1050\nclick 1046\nclose 0\n");
  std::vector<int32_t> tabs;
  for (const Shown& x : s) tabs.push_back(x.tab);
  // Tab order 102 109 103 105 104: "S-FFT" is the second tab, "Intensity Data" the third.
  EXPECT_EQ(tabs, (std::vector<int32_t>{2, 3, 4, 5, 1}));
}

// A page chosen by its tab marks its radio in "Pages".
TEST_F(Sabrot_Window, TabsMoveThePagesRadio) {
  // The same table is searched the other way round here: tab 2 is found at its third place, so the
  // third radio is marked. Tabs 3, 5 and 1 give radios 2, 5 and 1.
  copy("group_p21c.cdr", "quartz.cdr");
  const std::vector<Shown> s =
      after_each(kit::MsgKind::TabChanged, {"quartz"}, "tab 1045 2\ntab 1045 3\ntab 1045 5\ntab 1045 1\nclose 0\n");
  std::vector<int32_t> radios;
  for (const Shown& x : s) radios.push_back(x.radio);
  EXPECT_EQ(radios, (std::vector<int32_t>{3, 2, 5, 1}));
}

// The editor allows one view window at a time and keeps its handle in the window state. A close
// request for that handle closes the view alone, while one for the main window ends the program.
TEST_F(Sabrot_Window, ViewWindowOpensOnceAndClosesAlone) {
  scratch_->file("out.lpt", "listing one\n");
  scratch_->file("two.lpt", "listing two\n");
  std::vector<int32_t> handles;
  // No filter on the message kind: the three View commands and the close of the view each add a
  // handle. The last close leaves the loop before the probe is called.
  run({},
      "menu 40003\nanswer 1 \"out.lpt\"\nmenu 40003\nanswer 1 \"two.lpt\"\nclose 1\n"
      "menu 40003\nanswer 1 \"two.lpt\"\nclose 0\n",
      [&](const kit::Message&) { handles.push_back(sabrot::gui_state().editor_window); });
  // Open, a second View that does nothing, closed (-1), open again; the main window's close
  // request then ends the program with the view open.
  EXPECT_EQ(handles, (std::vector<int32_t>{1, 1, -1, 2}));
  // Two entries for three View commands: the second one still asked for a file, but no window was
  // opened for it.
  EXPECT_EQ(res::log().of("editor"), (std::vector<std::string>{"out.lpt", "two.lpt"}));
  // The entry starts with the selector's title and filter, which shows that View offers listings
  // and not job files.
  EXPECT_EQ(res::log().of("file")[0], "Select Bramo Files | Output Bramo File (*.lpt)|*.lpt| | 4");
  EXPECT_TRUE(boxes().empty());
}

// ---- commands --------------------------------------------------------------------------------

TEST_F(Sabrot_Window, NewSaveAsNameThenPrintCloseAndOpen) {
  // Takes the print jobs in place of a real spooler and must live until the run is over and its
  // jobs have been read.
  kit_test::StandInSpooler spooler;
  // The ending slash makes this a folder, into which the job is saved.
  scratch_->file("sub/", "");
  const std::string sub = (fs::path(home_) / "sub").string();
  // After New the job has no code, so the Save button asks for a name as Save As would. Typing and
  // the button are not menu messages and leave no snapshot.
  std::vector<Shown> s = after_each(
      kit::MsgKind::MenuSelect, {},
      "menu 40005\ntype 1044 \"Silica\"\ntype 1002 \"5 5 5 90 90 90\"\ntype 1008 \"Si4 O8\"\ntype 1006 \"P 1\"\n"
      "click 1051\nanswer 1 \"" + sub + "/new.b.cdr\"\nmenu 40010\nmenu 40007\n"
      "menu 40006\nanswer 1 \"" + sub + "/new.b.cdr\"\nmenu 40011\n");
  ASSERT_EQ(s.size(), 4u);  // New, Print, Close, Open
  EXPECT_EQ(s[0].commands, std::vector<bool>(7, true));
  // Save As by the button: the code is cut at the last dot, the directory follows the file.
  const std::string written = slurp(fs::path(sub) / "new.b.cdr");
  EXPECT_EQ(written.substr(0, 12), "Silica\nCELL\n");
  // Each content line holds an atomic number and a count: Si4 becomes 14 and 4, O8 becomes 8 and
  // 8.
  EXPECT_NE(written.find("CONTENT\n 14      4\n  8      8\n"), std::string::npos) << written;
  EXPECT_EQ(s[1].status[1], sub + "/");
  EXPECT_EQ(s[1].status[3], "new.b");
  // The print command passes a bare file name. It is found because the save selector has moved the
  // current directory to the folder of the job.
  EXPECT_EQ(res::log().of("print"), std::vector<std::string>{"new.b.cdr"});
  ASSERT_EQ(spooler.jobs().size(), 1u);
  // What was printed is the saved file, byte for byte.
  EXPECT_EQ(slurp(spooler.jobs()[0]), written);
  // Close shows the empty job, then the no-job state.
  EXPECT_EQ(s[2].title, "");
  EXPECT_EQ(s[2].commands[0], false);
  EXPECT_EQ(s[2].status[3], "");
  // Open takes the code up to the last dot, as Save As wrote it: the job saved as new.b.cdr
  // is read again, and no box is shown.
  EXPECT_EQ(boxes().size(), 0u);
  EXPECT_EQ(s[3].status[3], "new.b");
  EXPECT_EQ(s[3].title, "Silica");
  EXPECT_EQ(s[3].commands, std::vector<bool>(7, true));
  // Open also makes the job's folder the current one, as later commands name their files without a
  // folder.
  EXPECT_EQ(fs::current_path(), fs::path(sub));
}

TEST_F(Sabrot_Window, OpenReadsTheChosenJobAndDamagedFilesLeaveNoJob) {
  copy("group_c2c.cdr", "good.cdr");
  // The cell line has two numbers where six are needed, so the read fails.
  scratch_->file("bad.cdr", "Bad\nCELL\n 1 2\nLATTICE\n x\n");
  // The lone "answer 1" closes the error box of the damaged file. "answer 0" leaves the selector
  // without a choice.
  std::vector<Shown> s = after_each(kit::MsgKind::MenuSelect, {},
                                    "menu 40006\nanswer 1 \"good.cdr\"\nmenu 40006\nanswer 1 \"bad.cdr\"\nanswer 1\n"
                                    "menu 40006\nanswer 0\nmenu 40011\n");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].status[3], "good");
  EXPECT_EQ(s[0].status[1], home_ + "/");  // a bare name lies in the current directory
  EXPECT_EQ(s[0].commands, std::vector<bool>(7, true));
  EXPECT_EQ(s[1].status[3], "");
  EXPECT_EQ(s[1].commands[0], false);
  EXPECT_EQ(s[1].title, "");  // the empty job, not what the failed read left
  ASSERT_EQ(boxes().size(), 1u);
  // A search from the end that may start only at position 0 tests for a prefix; the message after
  // it is left open.
  EXPECT_EQ(boxes()[0].rfind("Error Message | ", 0), 0u);
  EXPECT_EQ(s[2].status[3], "");  // a cancelled Open changes nothing
}

TEST_F(Sabrot_Window, SaveAsTakesTheCodeFromTheChosenName) {
  copy("group_c2c.cdr", "good.cdr");
  scratch_->file("d/", "");
  const std::string d = home_ + "/d";
  // The first Save As is cancelled in the selector and the second names a file in the other
  // folder. The name "other.x.cdr" loses its last part only, which leaves the code "other.x".
  const std::vector<Shown> s = after_each(kit::MsgKind::MenuSelect, {"good"},
                                          "menu 40009\nanswer 0\nmenu 40009\nanswer 1 \"" + d +
                                          "/other.x.cdr\"\nmenu 40011\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].status[3], "good");  // cancelled: nothing written, the code kept
  EXPECT_EQ(s[1].status[3], "other.x");
  EXPECT_EQ(s[1].status[1], d + "/");
  // Only the first five characters are compared, which is enough to show that the new file begins
  // with the title of the job that was open.
  EXPECT_EQ(slurp(fs::path(d) / "other.x.cdr").substr(0, 5), slurp(fs::path(home_) / "good.cdr").substr(0, 5));
  // Index 1 is the second selector, as the cancelled one is logged too.
  EXPECT_EQ(res::log().of("file")[1], "Select Bramo Files | Bramo Input File (*.cdr)|*.cdr| | 11");
}

TEST_F(Sabrot_Window, SaveWritesTheJobFileAndBadPagesWriteNothing) {
  copy("group_p21c.cdr", "quartz.cdr");
  const std::string before = slurp("quartz.cdr");
  // The cell gets five numbers instead of six and the model row four instead of five. The crystal
  // page's failure is set aside while the other pages are read, so one Save reports both mistakes.
  // Save then clears the flag, because the loop takes a set flag as the wish to leave, and the
  // user can correct the fields and save again.
  run({"quartz"},
      "type 1002 \"1 2 3 4 5\"\nclick 1050\ncheck 1012\nspin 1015 1\ncell 1030 1,1 \"1 2 3 4\"\nclick 1051\nanswer "
      "1\nanswer 1\n"
      "type 1002 \"7 8 9 90 90 90\"\ncell 1030 1,1 \"6 0.1 0.2 0.3 1.0\"\nmenu 40008\nmenu 40011\n");
  // Both readers report, in page order; nothing was written then. The second Save writes the
  // model atom.
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | Wrong number of Cell parameters",
                                               "Error Message | Problems reading information of MODEL"}));
  const std::string after = slurp("quartz.cdr");
  EXPECT_NE(after, before);
  // The row typed as "6 0.1 0.2 0.3 1.0" comes back in the file's fixed columns, below its count
  // of 1.
  EXPECT_NE(after.find("KARLE=1/\nMODEL\n   1\n    6         0.1000         0.2000         0.3000         1.0000\n"),
            std::string::npos)
      << after;
  EXPECT_EQ(dm_job().read_failed, 1);  // set by Exit only
}

TEST_F(Sabrot_Window, ManualAndAbout) {
  scratch_->file("suite/", "");
  scratch_->file("suite/bramo.chm", "help");
  // Set before the run, which reads it at start. It has no ending separator; the settings code
  // adds one, so that "bramo.chm" can simply be appended.
  setenv("KORVALIN", (home_ + "/suite").c_str(), 1);
  // The About box waits for messages in a loop of its own, and "click 1" is the OK that ends it.
  // Without that step the Exit command would not reach the main loop.
  run({}, "menu 40012\nmenu 40013\nclick 1\nmenu 40011\n");
  EXPECT_EQ(res::log().of("help"), std::vector<std::string>{home_ + "/suite/bramo.chm"});
  // A fresh window, so that the dialog can be loaded and read without entering the loop that waits
  // for OK.
  res::finish();
  res::start(sabrot::sabrot_resources());
  sabrot::Open_Direct_Methods_Window();
  sabrot::Load_About_Dialog();
  EXPECT_EQ(res::get_text(ctl::about_program), "Sabrot Program (version 1.00)");
  EXPECT_EQ(res::get_text(ctl::about_date), "Jan-2008");
  // Keeps the notice short: the present text has 33 characters.
  EXPECT_LE(res::get_text(ctl::about_notice).size(), 40u);
}

// ---- running the direct-methods program ------------------------------------------------------

TEST_F(Sabrot_Window, RunStartsBramoByArgumentVectorWithoutSaving) {
  copy("group_p21c.cdr", "quartz.cdr");
  const std::string before = slurp("quartz.cdr");
  // Must come before the run, because the command is built from the path at which the program is
  // found.
  install_bramo();
  // The terminal gets the program by the path at which it was found (here on PATH).
  const std::string bramo = (fs::current_path() / "bin" / "bramo").string();
  // Records the starts while it is in scope, so no terminal is opened.
  fio::ProcessRecorder recorder;
  std::vector<std::string> status2;
  // The running notice stands in status part 2 only during the start. By the time the probe looks,
  // the working directory must be back.
  run({"quartz"}, "type 1044 \"edited\"\nmenu 40002\nmenu 40011\n", [&](const kit::Message& m) {
    if (m.kind == kit::MsgKind::MenuSelect) status2.push_back(res::status_bar_contents(2));
  });
  ASSERT_EQ(recorder.calls().size(), 1u);
  // The terminal's own words come first, then the program and the job code as separate arguments,
  // so no shell has to split them.
  std::vector<std::string> want = kit::os::terminal_prefix();
  want.insert(want.end(), {bramo, "quartz"});
  EXPECT_EQ(recorder.calls()[0].argv, want);
  // The editor goes on at once and does not wait for the program to end.
  EXPECT_FALSE(recorder.calls()[0].options.wait);
  // The title was edited before Run, and the file on disk still has to be the old one.
  EXPECT_EQ(slurp("quartz.cdr"), before);  // Run does not save the pages
  EXPECT_EQ(status2, std::vector<std::string>{home_ + "/"});
  // The busy cursor is set before the start and the arrow after it, both for window 0.
  EXPECT_EQ(res::log().of("cursor"), (std::vector<std::string>{"0 3", "0 0"}));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Sabrot_Window, RunFailuresAndBlankCodes) {
  copy("group_p21c.cdr", "quartz.cdr");
  {  // No bramo anywhere, a terminal there: the terminal is started with it, and no box is
     // shown (Bramo's own failure is not watched).
    const fs::path terminals = fs::current_path() / "terminals";
    fs::create_directories(terminals);
    { std::ofstream(terminals / "xterm") << "#!/bin/sh\n"; }
    fs::permissions(terminals / "xterm", fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // PATH is replaced and not extended, so that a bramo installed on the machine cannot be found,
    // while the terminal can.
    setenv("PATH", terminals.c_str(), 1);
    fio::ProcessRecorder recorder;
    run({"quartz"}, "menu 40002\nmenu 40011\n");
    // Put back before the checks, because a failed ASSERT leaves the test at once and would skip
    // it.
    setenv("PATH", old_path.c_str(), 1);
    ASSERT_EQ(recorder.calls().size(), 1u);
    EXPECT_EQ(recorder.calls()[0].argv.back(), "quartz");
    EXPECT_TRUE(boxes().empty());
  }
  // The second half starts with a new window and a new recorder; the first recorder has ended with
  // its block.
  res::finish();
  res::start(sabrot::sabrot_resources());
  install_bramo();
  fio::ProcessRecorder recorder;
  recorder.set_start_failure(true);
  // The answer closes the box of the failed start. Then come New, Run, Print and Exit, and the
  // count of one call shows that the second Run started nothing.
  run({"quartz"}, "menu 40002\nanswer 1\nmenu 40005\nmenu 40002\nmenu 40010\nmenu 40011\n");
  // The failed start is reported; after New the code is blank: Run and Print do nothing.
  EXPECT_EQ(recorder.calls().size(), 1u);
  EXPECT_TRUE(res::log().of("print").empty());
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Error executing Bramo Program"});
  // Reading the error also clears it. The Run command has already taken it, so none is left here.
  EXPECT_EQ(sabrot::Take_Command_Error(), 0);
}

// Needs no window, as building the command only looks at the detected system.
TEST(Sabrot_Command, ArgumentVectorOnEachSystem) {
  fio::reset_states(fio::State_Scope::Program);
  // The old detection is cleared before Windows is forced, and the detection is then run to set
  // the system word that the command builder tests.
  selvora::os_detection_state().reset();
  selvora::os_detection_state().forced_kind = kit::os::SystemKind::Windows;
  selvora::Detect_Operating_System();
  // The code stays one word whatever it holds.
  EXPECT_EQ(sabrot::Direct_Methods_Command("bramo", "a b&c", true),
            (std::vector<std::string>{"cmd", "/t:0e", "/c", "bramo", "a b&c"}));
  // Without a console there is no prefix, and missing arguments add no empty word.
  EXPECT_EQ(sabrot::Direct_Methods_Command("bramo", std::nullopt, false), std::vector<std::string>{"bramo"});
  // A blank program gives an empty vector, not a console prefix with nothing to run. The caller
  // takes an empty vector as nothing to start.
  EXPECT_TRUE(sabrot::Direct_Methods_Command("  ", "x", true).empty());
  // The state is shared by the whole process, so the forced Windows must not reach the next test.
  selvora::os_detection_state().reset();
}

// ---- the pages, driven directly ------------------------------------------------------------

class Sabrot_Pages : public Sabrot_Window {
 protected:
  // Repeats the start of the main routine up to the open window but leaves out the settings, the
  // command line and the loop, so a test can call the page functions directly.
  void SetUp() override {
    Sabrot_Window::SetUp();
    res::bind_window_messages();
    selvora::Detect_Operating_System();
    sabrot::Open_Direct_Methods_Window();
    sabrot::Reset_Direct_Methods_Job();
    res::play_script("");  // a box that no step answers fails at once
  }
  // The answer to the boxes the next step is to show.
  static void answer_boxes(int32_t n) {
    std::string script;
    for (int32_t i = 0; i < n; ++i) script += "answer 1\n";
    res::play_script(script);
  }
  // A field-change message on a page, as the loop hands it to the page's handler.
  static void change(int32_t page, int32_t left, int32_t entered) {
    sabrot::gui_state().last = kit::Message{kit::MsgKind::FieldChanged, page, left, entered};
    sabrot::Cdr_Field_Changed();
  }
};

// Every control parameter shown and read back: a job in which all are off their defaults
// and every optional control is in use.
TEST_F(Sabrot_Pages, EveryParameterRoundTripsThroughItsPage) {
  using namespace sabrot;
  Direct_Methods_Job& job = dm_job();
  // Integers and reals share this table as floats. The kind in control_rows decides below which of
  // the two stores takes the value.
  const std::pair<Control, float> values[] = {
      {IPOW, 1},      {IHKL, 1},      {FACDF, 2.5f},   {ISK, 0},       {IBO, 0},        {BO, 4.125f},
      {IFFORM, 2},    {NSHELL, 7},    {ELIM, 1.125f},  {DSDM, 0.75f},  {ERATIO, 1.25f}, {CCTLV, 0.5f},
      {NSET, 321},    {BINIT, 4567},  {DSFOU, 1.125f}, {ETRUNC, 0.5f}, {GRID, 0.25f},   {NITER, 17},
      {NMAP, 3},      {RVMIN, 27.5f}, {IRVOUT, 1},     {NEGPKS, 1},    {ROTLV, 3.25f},  {IRODM, 1},
      {ROCUTL, 0.75f}, {ROCUTH, 12.5f}, {EXFAC, 1.5f},  {PEQ, 0.5f},    {IPICUP, 4},     {IDIST, 1},
      {IANG, 1},      {ICONN, 1},     {IFIRST, 2},     {ILAST, 0},     {SEPMIN, 1.25f}, {SEPMAX, 2.5f},
      {KARLE, 1},     {DSMSK, 0.5f},
  };
  for (const auto& [c, v] : values) {
    if (control_rows[c].kind == Param_Kind::Integer) job.ival(c) = static_cast<int32_t>(v);
    else job.rval(c) = v;
  }
  job.scale_factor = 2.5f;
  job.non_hydrogen_atoms = 10;
  job.cell = {5, 6, 7, 90, 100, 90};
  job.content[0] = {"C", 6, 10};
  job.content_count = 1;
  job.space_group_symbol = "P 21/c";
  murv::Set_SpaceGroup("P 21/c", job.space_group);
  job.fixed_count = 2;
  job.fixed_phases[0] = {1, 0, 0, 125.3f, 180.0f};
  job.fixed_phases[1] = {0, 2, -1, 33.0f, 90.0f};
  Fill_Cdr_Pages();
  // Kept because the job itself is reset next and then filled again from the pages.
  const Direct_Methods_Job shown_job = job;
  // Wipes the job while the pages keep their texts, so values found afterwards must have come from
  // the pages.
  Reset_Direct_Methods_Job();
  job.fixed_count = 0;
  job.non_hydrogen_atoms = 0;
  Read_Cdr_Pages();
  ASSERT_EQ(job.read_failed, 0) << testing::PrintToString(res::log().lines());
  for (const auto& [c, v] : values) {
    SCOPED_TRACE(std::string(control_rows[c].key));
    if (c == NSHELL) continue;  // not read while BO is
    if (c == ILAST) {
      EXPECT_EQ(job.ival(c), 15);  // the page shows 10 x 1.5, never ILAST
    } else if (control_rows[c].kind == Param_Kind::Integer) {
      EXPECT_EQ(job.ival(c), static_cast<int32_t>(v));
    } else {
      EXPECT_FLOAT_EQ(job.rval(c), v);
    }
  }
  EXPECT_FLOAT_EQ(job.scale_factor, 2.5f);
  EXPECT_EQ(job.fixed_count, 2);
  EXPECT_EQ(job.fixed_phases[1].k, 2);
  EXPECT_FLOAT_EQ(job.fixed_phases[1].f_value, 33.0f);
  // The sign stands for a centre of symmetry and the size for the lattice, so the centric
  // primitive P 21/c gives -1.
  EXPECT_EQ(job.lattice_number, -1);
  EXPECT_EQ(job.content[0].atom_count, 10);
  EXPECT_EQ(job.non_hydrogen_atoms, 10);
  for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(
      job.cell[static_cast<std::size_t>(i)], shown_job.cell[static_cast<std::size_t>(i)]);
  // With the Wilson box set, NSHELL is read and BO is not.
  job.ival(IBO) = 1;
  job.ival(NSHELL) = 9;
  job.rval(BO) = 6.0f;
  // The page is filled with NSHELL 9 and BO 6. Then the B field is changed to 8 and the job's
  // NSHELL is zeroed. Reading must bring back the 9 and leave BO at 6, which shows that the 8 was
  // passed over.
  Fill_Intensity_Page();
  res::put_real(ctl::b_value, 8.0);
  job.ival(NSHELL) = 0;
  Read_Intensity_Page();
  EXPECT_EQ(job.ival(NSHELL), 9);
  EXPECT_FLOAT_EQ(job.rval(BO), 6.0f);
}

// Choosing the kind of data loads a set of presets into the S-FFT and Fourier pages. The test goes
// to powder and back, and checks the values and which fields can be seen.
TEST_F(Sabrot_Pages, DataKindPresetsRefillTheTwoPagesAndHideDirectSpaceControls) {
  using namespace sabrot;
  Fill_Cdr_Pages();
  res::select_dialog(ctl::sfft_page);
  for (int32_t f : ctl::powder_only) EXPECT_FALSE(res::get_visible(f)) << f;
  // The presets overwrite it: after the click below the field reads "1.150".
  res::put_real(ctl::e_limit, 2.0);  // an unsaved edit
  res::select_dialog(ctl::intensity_page);
  res::put_radio(ctl::powder);
  change(ctl::intensity_page, ctl::powder, ctl::powder);
  res::select_dialog(ctl::sfft_page);
  EXPECT_EQ(res::get_text(ctl::e_limit), "1.150");
  EXPECT_EQ(res::get_text(ctl::e_ratio), "1.05");
  EXPECT_EQ(res::get_integer(ctl::sfft_sets), 50);
  for (int32_t f : ctl::powder_only) {
    EXPECT_TRUE(res::get_visible(f)) << f;
    EXPECT_EQ(res::get_state(f), FieldState::Enabled) << f;
  }
  res::select_dialog(ctl::fourier_page);
  EXPECT_EQ(res::get_integer(ctl::iterations), 1);
  EXPECT_EQ(res::get_text(ctl::atoms_factor), "1.00");
  // The presets are the job's at once; IPOW waits for a save.
  EXPECT_FLOAT_EQ(dm_job().rval(ELIM), 1.15f);
  // The radio is already on powder here, but the job takes the kind only when the page is read.
  EXPECT_EQ(dm_job().ival(IPOW), 0);
  res::select_dialog(ctl::intensity_page);
  res::put_radio(ctl::single_crystal);
  change(ctl::intensity_page, ctl::single_crystal, ctl::single_crystal);
  res::select_dialog(ctl::sfft_page);
  EXPECT_EQ(res::get_text(ctl::e_limit), "1.350");
  EXPECT_EQ(res::get_text(ctl::e_ratio), "-1.00");
  EXPECT_EQ(res::get_integer(ctl::sfft_sets), 25);
  for (int32_t f : ctl::powder_only) {
    EXPECT_FALSE(res::get_visible(f)) << f;
    EXPECT_EQ(res::get_state(f), FieldState::Enabled) << f;  // hidden, not disabled
  }
  // Their keys are not read for single-crystal data.
  res::put_integer(ctl::peak_search, 9);
  Read_SFFT_Page();
  EXPECT_EQ(dm_job().ival(IPICUP), 2);
}

TEST_F(Sabrot_Pages, FourierPageHandlers) {
  using namespace sabrot;
  // Set before the pages are filled, because the last peak is worked out from this count and the
  // factor on the page.
  dm_job().non_hydrogen_atoms = 10;
  Fill_Cdr_Pages();
  res::select_dialog(ctl::fourier_page);
  EXPECT_EQ(res::get_integer(ctl::last_peak), 12);  // 10 x 1.2
  // The last peak is a derived value, and with distances off it cannot be typed over.
  EXPECT_EQ(res::get_state(ctl::last_peak), FieldState::Disabled);
  res::put_real(ctl::atoms_factor, 1.25);
  // The factor takes effect when the field is left, so the two numbers differ here, unlike in a
  // click.
  change(ctl::fourier_page, ctl::atoms_factor, ctl::equivalent);  // leaving the factor
  res::select_dialog(ctl::fourier_page);
  EXPECT_EQ(res::get_integer(ctl::last_peak), 13);  // 12.5 rounds away from zero
  // Angles need distances: ticking angles also ticks distances and opens the peak fields.
  res::put_check(ctl::angles, true);
  change(ctl::fourier_page, ctl::angles, ctl::angles);
  res::select_dialog(ctl::fourier_page);
  EXPECT_TRUE(res::get_check(ctl::distances));
  EXPECT_EQ(res::get_state(ctl::first_peak), FieldState::Enabled);
  // The same tie in reverse: without distances the angles go off too, and the peak fields are
  // closed again.
  res::put_check(ctl::distances, false);
  change(ctl::fourier_page, ctl::distances, ctl::distances);
  res::select_dialog(ctl::fourier_page);
  EXPECT_FALSE(res::get_check(ctl::angles));
  EXPECT_EQ(res::get_state(ctl::last_peak), FieldState::Disabled);
  // A field change that is not a click on a box does nothing.
  res::put_check(ctl::clusters, true);
  // Two different fields mean that the focus moved, so the box already ticked above opens nothing
  // until the click that follows.
  change(ctl::fourier_page, ctl::clusters, ctl::min_separation);
  res::select_dialog(ctl::fourier_page);
  EXPECT_EQ(res::get_state(ctl::min_separation), FieldState::Disabled);
  change(ctl::fourier_page, ctl::clusters, ctl::clusters);
  res::select_dialog(ctl::fourier_page);
  EXPECT_EQ(res::get_state(ctl::min_separation), FieldState::Enabled);
}

// Reads contents and cells from typed text. A count is required after each element, a fraction is
// cut off, so that "C12.7" counts 12, and a list of eight elements is refused.
TEST_F(Sabrot_Pages, CrystalDataContentsAndCells) {
  using namespace sabrot;
  struct Case {
    std::string cell, contents;
    std::string box;                                   // "" when the page reads
    std::vector<std::pair<int32_t, int32_t>> entries;  // atomic number, count
    // Hydrogen is left out: "C12 H10" gives 12, while "Si4 O8" gives 4 + 8 = 12.
    int32_t non_hydrogen = 0;
  };
  const Case cases[] = {
      {"5 5 5 90 90 90", "Si4 O8", "", {{14, 4}, {8, 8}}, 12},
      {"5 5 5 90 90 90", "C12 H10", "", {{6, 12}, {1, 10}}, 12},
      {"5 5 5 90 90 90", "C12.7", "", {{6, 12}}, 12},
      {"5 5 5 90 90", "C12", "Wrong number of Cell parameters", {}, 0},
      {"5 5 5 90 90 90", "", "Problems reading the Contents", {}, 0},
      {"5 5 5 90 90 90", "Si", "Problems reading the Contents", {}, 0},
      {"5 5 5 90 90 90", "C1 H2 O3 N4 S5 P6 K7 B8", "Problems reading the Contents", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contents);
    // Each case gets a new window, so that the boxes compared below are those of this case.
    res::finish();
    res::start(sabrot::sabrot_resources());
    Open_Direct_Methods_Window();
    Reset_Direct_Methods_Job();
    // The readers set this flag on failure and leave it set, so a refused case would spoil the
    // next one.
    dm_job().read_failed = 0;
    res::select_dialog(ctl::crystal_page);
    res::put_text(ctl::cell, c.cell);
    res::put_text(ctl::contents, c.contents);
    res::put_text(ctl::group_symbol, "P 1");
    answer_boxes(c.box.empty() ? 0 : 1);
    Read_Crystal_Data_Page();
    if (!c.box.empty()) {
      EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | " + c.box});
      EXPECT_EQ(dm_job().read_failed, 1);
      // A refused page is not looked at further, as the remaining checks compare stored contents.
      continue;
    }
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(dm_job().content_count, static_cast<int32_t>(c.entries.size()));
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(dm_job().content[i].atomic_number, c.entries[i].first);
      EXPECT_EQ(dm_job().content[i].atom_count, c.entries[i].second);
    }
    EXPECT_EQ(dm_job().non_hydrogen_atoms, c.non_hydrogen);
    Fill_Crystal_Data_Page();
    if (c.contents == "C12 H10") {
      // The text is rebuilt from the stored entries with a blank before each one, hence the blank
      // in front.
      EXPECT_EQ(res::get_text(ctl::contents), " C12 H10");
    }
  }
}

// Takes the symmetry first from a group symbol and then from operators typed by the user. In both
// cases the lattice number is negative for a centric group.
TEST_F(Sabrot_Pages, CrystalDataSymmetry) {
  using namespace sabrot;
  struct Case {
    std::string symbol;
    int32_t lattice;
    std::string operators;  // the rebuilt text's first line
  };
  const Case cases[] = {{"P 21/c", -1, "X,Y,Z"}, {"P 21", 1, "X,Y,Z"}, {"C 2/c", -4, "X,Y,Z"}, {"I 41/a", -6, "X,Y,Z"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    dm_job().read_failed = 0;
    res::select_dialog(ctl::crystal_page);
    res::put_text(ctl::cell, "5 5 5 90 90 90");
    res::put_text(ctl::contents, "C1");
    res::put_text(ctl::group_symbol, c.symbol);
    Read_Crystal_Data_Page();
    EXPECT_EQ(dm_job().lattice_number, c.lattice);
    // Reading by symbol leaves the operator text blank, and filling the page rebuilds it from the
    // group.
    EXPECT_TRUE(dm_job().symmetry_text.blank());
    Fill_Crystal_Data_Page();
    const std::string text = dm_job().symmetry_text.trim();
    // The two characters added take in the line end. Should there be none, npos + 2 wraps round to
    // 1 and the single character left fails the comparison.
    EXPECT_EQ(text.substr(0, text.find("\r\n") + 2), c.operators + "\r\n");
    EXPECT_EQ(text.size() >= 2 ? text.substr(text.size() - 2) : "", "\r\n");
    EXPECT_EQ(res::get_check(ctl::centric), c.lattice < 0);
  }
  // A symbol the library refuses shows its message.
  res::put_text(ctl::group_symbol, "Q 7");
  answer_boxes(1);
  Read_Crystal_Data_Page();
  EXPECT_EQ(dm_job().read_failed, 1);
  EXPECT_EQ(boxes().size(), 1u);
  // User-defined symmetry: the list, the box and the typed operators.
  dm_job().read_failed = 0;
  res::select_dialog(ctl::crystal_page);
  res::put_radio(ctl::by_user);
  // Passes control from the symbol to the lattice list, the centric box and the operators. The
  // symbol is greyed but not emptied, so the choice can be taken back.
  change(ctl::crystal_page, ctl::by_user, ctl::by_user);
  res::select_dialog(ctl::crystal_page);
  EXPECT_EQ(res::get_state(ctl::group_symbol), FieldState::Disabled);
  for (int32_t f : {ctl::lattice, ctl::operators, ctl::centric}) EXPECT_EQ(res::get_state(f), FieldState::Enabled);
  EXPECT_EQ(res::get_text(ctl::group_symbol), "Q 7");  // values stay
  // Option 4 together with the centric box must give -4, the same number as C 2/c above.
  res::put_option(ctl::lattice, 4);
  res::put_check(ctl::centric, true);
  res::put_text(ctl::operators, "x,y,z\n-x,y,-z");
  Read_Crystal_Data_Page();
  EXPECT_EQ(dm_job().read_failed, 0);
  EXPECT_EQ(dm_job().lattice_number, -4);
  // The operators are stored with carriage return and line feed, although they were put in with a
  // line feed alone.
  EXPECT_EQ(dm_job().symmetry_text.trim(), "x,y,z\r\n-x,y,-z");
  res::put_radio(ctl::by_group);
  change(ctl::crystal_page, ctl::by_group, ctl::by_group);
  res::select_dialog(ctl::crystal_page);
  EXPECT_EQ(res::get_state(ctl::group_symbol), FieldState::Enabled);
  EXPECT_EQ(res::get_state(ctl::operators), FieldState::Disabled);
}

TEST_F(Sabrot_Pages, SaveOfAnUnwritableJobFileNamesIt) {
  // A folder in the place of the job file: the write fails.
  fs::create_directory("locked.cdr");
  // With a code set, Save writes straight to that name and opens no selector.
  dm_job().job_code = "locked";
  sabrot::Fill_Cdr_Pages();
  res::select_dialog(ctl::crystal_page);
  res::put_text(ctl::cell, "5 5 5 90 90 90");
  res::put_text(ctl::contents, "C1");
  res::put_text(ctl::group_symbol, "P 1");
  sabrot::gui_state().last = kit::Message{kit::MsgKind::PushButton, ctl::main_dialog, ctl::save_button};
  answer_boxes(1);
  sabrot::Cdr_Push_Button();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("locked.cdr"), std::string::npos) << boxes()[0];
  EXPECT_TRUE(fs::is_directory("locked.cdr"));
  // A failed write must leave this flag at 0, since the event loop would take a 1 after a button
  // as the wish to leave.
  EXPECT_EQ(dm_job().read_failed, 0);
}

// The page texts against gfortran's, each written with the page's edit format.
TEST_F(Sabrot_Pages, RowAndCellTextsMatchGfortran) {
  using namespace sabrot;
  // Each row holds the kind of text, the input numbers and the expected text.
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("page_texts.tsv"));
  // Makes sure the file was read in full, as the loop would pass over missing rows without a word.
  ASSERT_EQ(rows.size(), 8u);
  for (const auto& r : rows) {
    SCOPED_TRACE(r[1]);
    std::istringstream in(r[1]);
    if (r[0] == "atom") {
      Model_Atom a;
      in >> a.atom_type >> a.x >> a.y >> a.z >> a.multiplicity;
      EXPECT_EQ(Model_Row_Text(a), r[2]);
    } else if (r[0] == "phase") {
      Fixed_Phase f;
      in >> f.h >> f.k >> f.l >> f.f_value >> f.phase;
      EXPECT_EQ(Phase_Row_Text(f), r[2]);
    } else {
      // The six cell values are read straight into the job, because the cell text is made by
      // filling the page.
      for (float& v : dm_job().cell) in >> v;
      Fill_Crystal_Data_Page();
      EXPECT_EQ(res::get_text(ctl::cell), r[2]);
    }
  }
}

// Covers one grid that serves two kinds of rows, atoms and fixed phases, first as filled from the
// job and then as read from typed rows.
TEST_F(Sabrot_Pages, KnownInformationGrid) {
  using namespace sabrot;
  Direct_Methods_Job& job = dm_job();
  Fill_Known_Information_Page();
  EXPECT_FALSE(res::get_check(ctl::known));
  EXPECT_EQ(res::get_state(ctl::rows), FieldState::Disabled);
  EXPECT_FALSE(res::get_visible(ctl::d_min));
  // Three atoms beside fixed phases: the atoms are shown.
  job.model_count = 3;
  for (int32_t i = 0; i < 3; ++i) job.model_atoms[static_cast<std::size_t>(i)] = {6 + i, 0.1f, 0.2f, 0.3f, 1.0f};
  job.fixed_count = 1;
  Fill_Known_Information_Page();
  EXPECT_TRUE(res::get_check(ctl::known));
  EXPECT_EQ(res::get_radio(ctl::atoms_radio), ctl::atoms_radio);
  EXPECT_EQ(res::get_text(ctl::header), std::string(atoms_header));
  EXPECT_EQ(res::get_text(ctl::count_label), "Number of Atoms:");
  // The grid has ten rows even for three atoms. The spare ones have no label and cannot be edited.
  EXPECT_EQ(res::grid_row_count(ctl::rows), 10);
  for (int32_t r = 1; r <= 10; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(res::get_grid_row_label(ctl::rows, r), r <= 3 ? "  " + std::to_string(r) : "");
    EXPECT_EQ(res::get_cell_state(ctl::rows, 1, r), r <= 3 ? FieldState::Enabled : FieldState::ReadOnly);
  }
  // Grid rows count from 1 and the stored atoms from 0, so row 2 shows the atom at index 1.
  EXPECT_EQ(res::get_cell_text(ctl::rows, 1, 2), Model_Row_Text(job.model_atoms[1]));
  // Rows as the user types them.
  struct Case {
    int32_t radio, count;
    std::vector<std::string> rows;
    std::string box;
  };
  // The refused cases have one number too few in a row, or 101 rows where 100 is the most. A count
  // of 0 is accepted and reads nothing.
  const Case cases[] = {
      {ctl::atoms_radio, 1, {"6 0.1 0.2 0.3 1.0"}, ""},
      {ctl::phases_radio, 1, {"1 0 0 125.3 180.0"}, ""},
      {ctl::atoms_radio, 2, {"6 0.1 0.2 0.3 1.0", "6 0.1 0.2 0.3"}, "Problems reading information of MODEL"},
      {ctl::phases_radio, 1, {"1 0 0 125.3"}, "Problems reading information of MASK"},
      {ctl::phases_radio, 101, {}, "Problems reading information of MASK"},
      {ctl::atoms_radio, 0, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box + std::to_string(c.count));
    res::finish();
    res::start(sabrot::sabrot_resources());
    Open_Direct_Methods_Window();
    // The job does not belong to the window and outlives the restart above, so the fields checked
    // below are set back by hand.
    job.model_count = 0;
    job.fixed_count = 0;
    job.read_failed = 0;
    job.ival(KARLE) = 0;
    // A value different from the 0.75 typed below, so that it can be told whether the limit was
    // stored.
    job.rval(DSMSK) = 0.25f;
    res::select_dialog(ctl::known_page);
    res::put_check(ctl::known, true);
    res::put_radio(c.radio);
    res::put_integer(ctl::count, c.count);
    for (std::size_t r = 0; r < c.rows.size(); ++r)
      res::put_cell_text(ctl::rows, 1, static_cast<int32_t>(r) + 1, c.rows[r]);
    res::put_real(ctl::d_min, 0.75);
    answer_boxes(c.box.empty() ? 0 : 1);
    Read_Known_Information_Page();
    EXPECT_EQ(job.read_failed, c.box.empty() ? 0 : 1);
    EXPECT_EQ(boxes(), c.box.empty() ? std::vector<std::string>{}
              : std::vector<std::string>{"Error Message | " + c.box});
    if (c.count > 100) {  // refused before anything is stored
      EXPECT_EQ(job.ival(KARLE), 0);
      EXPECT_EQ(job.fixed_count, 0);
      continue;
    }
    // Set before the rows are read, so it is 1 even when one of them is then refused.
    EXPECT_EQ(job.ival(KARLE), 1);
    if (!c.box.empty()) {
      // The limit is stored only after the rows have been read, so a bad row leaves the old 0.25.
      EXPECT_FLOAT_EQ(job.rval(DSMSK), 0.25f);
      continue;
    }
    if (c.count == 0) {
      EXPECT_EQ(job.model_count, 0);
    } else if (c.radio == ctl::atoms_radio) {
      ASSERT_EQ(job.model_count, 1);
      EXPECT_EQ(job.model_atoms[0].atom_type, 6);
      EXPECT_FLOAT_EQ(job.model_atoms[0].y, 0.2f);
      EXPECT_FLOAT_EQ(job.model_atoms[0].multiplicity, 1.0f);
    } else {
      ASSERT_EQ(job.fixed_count, 1);
      EXPECT_EQ(job.fixed_phases[0].h, 1);
      EXPECT_FLOAT_EQ(job.fixed_phases[0].f_value, 125.3f);
      EXPECT_FLOAT_EQ(job.fixed_phases[0].phase, 180.0f);
      EXPECT_FLOAT_EQ(job.rval(DSMSK), 0.75f);
    }
  }
}

// Follows the page through its handlers: ticking the box opens the count, the count opens the
// grid, and a count of 0 closes it again.
TEST_F(Sabrot_Pages, KnownInformationHandlers) {
  using namespace sabrot;
  Fill_Known_Information_Page();
  res::select_dialog(ctl::known_page);
  res::put_check(ctl::known, true);
  change(ctl::known_page, ctl::known, ctl::known);
  res::select_dialog(ctl::known_page);
  EXPECT_EQ(res::get_state(ctl::count), FieldState::Enabled);
  EXPECT_EQ(res::get_state(ctl::rows), FieldState::Disabled);  // no rows yet
  // Twelve is more than the ten rows the grid shows at least, so the grid has to grow.
  res::put_integer(ctl::count, 12);
  change(ctl::known_page, ctl::count, ctl::count);
  res::select_dialog(ctl::known_page);
  EXPECT_EQ(res::get_state(ctl::rows), FieldState::Enabled);
  EXPECT_EQ(res::grid_row_count(ctl::rows), 12);
  EXPECT_EQ(res::get_grid_row_label(ctl::rows, 12), " 12");
  // A marker that is neither an atom nor a phase: changing the kind swaps the headings but must
  // not touch typed cells.
  res::put_cell_text(ctl::rows, 1, 1, "kept");
  res::put_radio(ctl::phases_radio);
  change(ctl::known_page, ctl::phases_radio, ctl::phases_radio);
  res::select_dialog(ctl::known_page);
  EXPECT_EQ(res::get_text(ctl::count_label), "Number of Phases:");
  EXPECT_EQ(res::get_text(ctl::header), std::string(phases_header));
  EXPECT_TRUE(res::get_visible(ctl::d_min));
  EXPECT_EQ(res::get_cell_text(ctl::rows, 1, 1), "kept");
  res::put_integer(ctl::count, 0);
  change(ctl::known_page, ctl::count, ctl::count);
  res::select_dialog(ctl::known_page);
  EXPECT_EQ(res::get_state(ctl::rows), FieldState::Disabled);
  // With no rows in use the labels go too, so the first one is blank again.
  EXPECT_EQ(res::get_grid_row_label(ctl::rows, 1), "");
}

// One start as a user starts it: run under xvfb-run with the xcb platform by the build.
TEST_F(Sabrot_Window, SmokeStartAndExit) {
  copy("group_p21c.cdr", "quartz.cdr");
  // Visits the four other pages and leaves by the Exit button, with no probe, so the run itself is
  // the test.
  EXPECT_EQ(run({"quartz"}, "click 1047\nclick 1048\nclick 1049\nclick 1050\nclick 1052\n"), 0);
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
