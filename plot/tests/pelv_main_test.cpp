// The plot program started as a user starts it: the file and size on the command line, the
// preferences search with its two boxes, the root window it opens, and the message loop's
// dispatch by window.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/io/pelv_io_files.h"
#include "plot/root_window/pelv_main.h"
#include "plot/root_window/pelv_win_root.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/tests/pelv_program_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using pelv::main_loop;
using pelv::profile_slots;
using pelv_test::Exit_Yes;
using pelv_test::fixture;

class Tavimore_Main : public pelv_test::Program_Test {};

// A three-point XYSIGMA file.
const std::string Xy_Text = "Title xy\n10.0 100.0 2.0\n10.5 150.0 2.0\n11.0 120.0 2.0\n";

TEST(Tavimore_Command_Line, QuoteExtensionAndSizeRules) {
  struct Case {
    const char* arg;
    const char* file;
    const char* kind;
  };
  const Case cases[] = {
      {"\"C:\\data\\my file.dat\"", "C:\\data\\my file.dat", "dat"},
      {"C:\\data\\my file.dat", "C:\\data\\my file.dat", "dat"},
      {"\"a b.prf\"   ", "a b.prf", "prf"},  // the last non-blank character
      {" \"a.prf\"", "\"a.prf", "prf"},       // only the first character counts
      {"\"only.xy", "only.xy", "xy"},
      {"PATTERN.DAT", "PATTERN.DAT", "dat"},
      {"run.prf2", "run.prf2", "prf"},
      {"scan.XYS", "scan.XYS", "xys"},
      {"archive.xye", "archive.xye", ""},
      {"x.y", "x.y", ""},
      {"sample", "sample", "none"},
      // The file's own name tells, whatever the dots of its folders.
      {"/data/run.prf/sample", "/data/run.prf/sample", "none"},
      {"C:\\set.dat\\scan.XY", "C:\\set.dat\\scan.XY", "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const std::string file = pelv::Command_Line_File(c.arg);
    EXPECT_EQ(file, c.file);
    EXPECT_EQ(pelv::Command_Line_Kind(file), c.kind);
  }
  EXPECT_EQ(pelv::Command_Line_File(std::string(300, 'a')).size(), 300u) << "a long argument is kept whole";
  EXPECT_EQ(pelv::Command_Line_Size("1024", 800), 1024);
  EXPECT_EQ(pelv::Command_Line_Size(" 768 ", 500), 768);
  EXPECT_EQ(pelv::Command_Line_Size("abc", 800), 800);
  EXPECT_EQ(pelv::Command_Line_Size("", 500), 500);
}

// Each command line through the program: what it loads and what it says.
TEST_F(Tavimore_Main, CommandLineFileIsLoadedByItsExtension) {
  struct Case {
    std::vector<std::string> args;
    const char* fixture_file;  // copied into the start-up folder under the file name
    const char* file;
    std::string script;        // the dialogs the load meets
    int32_t profiles;
    std::vector<std::string> boxes;
  };
  const std::string xysigma = "click 1010\nclick 1\n";  // dialog 104: XYSIGMA, OK
  const Case cases[] = {
      {{"\"C:\\data\\my file.dat\""}, nullptr, "C:\\data\\my file.dat", xysigma, 1, {}},
      {{"C:\\data\\my file.dat"}, nullptr, "C:\\data\\my file.dat", xysigma, 1, {}},
      {{"PATTERN.DAT"}, nullptr, "PATTERN.DAT", "click 2\n", 0, {}},  // dialog 104 asked, then cancelled
      {{"run.prf2"}, "prf/cw2_c.prf", "run.prf2", "", 1, {}},
      {{"sample"}, nullptr, "sample", "answer 1\n", 0, {"Tavimore-2006 | ERROR: Unkown Data File format"}},
      {{"archive.xye"}, nullptr, "archive.xye", "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TearDown();
    SetUp();
    write_preferences();
    if (c.fixture_file) fs::copy_file(fixture(c.fixture_file), start_ / c.file);
    else write(start_ / c.file, Xy_Text);
    int32_t profiles = -1;
    std::string kind;
    watch = [&] {
      profiles = profile_slots.nperfiles;
      if (profiles > 0) kind = profile_slots.Profiles_Info(1).kind.trim();
    };
    EXPECT_EQ(run(c.args, c.script + Exit_Yes), 0) << stop_text_;
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(profiles, c.profiles);
    if (c.fixture_file && profiles == 1) {
      EXPECT_EQ(kind, "PRF");
    }
    std::vector<std::string> expected = c.boxes;
    expected.push_back("Exit | Are you sure?");
    EXPECT_EQ(boxes(), expected);
  }
}

TEST_F(Tavimore_Main, RelativeNameIsTakenFromTheStartupFolder) {
  write_preferences();
  const fs::path elsewhere = scratch_->dir() / "last";
  fs::create_directories(elsewhere);
  write(home_ / ".kvh" / "tavimore.dir", elsewhere.string() + "\n");
  fs::copy_file(fixture("prf/cw2_c.prf"), start_ / "cw2_c.prf");
  std::string dir_at_first_message;
  int32_t profiles = 0;
  watch = [&] {
    profiles = profile_slots.nperfiles;
    dir_at_first_message = pelv::startup.Last_Dir.trim();
  };
  EXPECT_EQ(run({"cw2_c.prf"}, Exit_Yes), 0) << stop_text_;
  EXPECT_EQ(dir_at_first_message, elsewhere.string());  // the settings did move the program
  EXPECT_EQ(profiles, 1);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Exit | Are you sure?"});
}

TEST_F(Tavimore_Main, WindowSizeFromTheCommandLineOnlyWithoutPreferences) {
  struct Case {
    bool prefs;
    std::vector<std::string> args;
    int32_t width, height;
  };
  const Case cases[] = {
      {false, {"file.xye", "1024", "768"}, 1024, 768},
      {true, {"file.xye", "1024", "768"}, 900, 600},
      {false, {"file.xye", "abc", "768"}, 800, 768},
      {false, {"file.xye", "1024"}, 0, 0},  // two arguments: the second is ignored
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.args.size() * 10 + c.prefs);
    TearDown();
    SetUp();
    if (c.prefs) write_preferences(900, 600);
    const std::string box = c.prefs ? "" : "answer 1\n";
    EXPECT_EQ(run(c.args, box + Exit_Yes), 0) << stop_text_;
    if (c.width == 0) {  // no size given: 80 % of the screen
      const auto [sw, sh] = res::screen_size();
      c.width = int32_t(std::lround(0.8 * sw)), c.height = int32_t(std::lround(0.8 * sh));
    }
    EXPECT_EQ(main_loop.open_width, c.width);
    EXPECT_EQ(main_loop.open_height, c.height);
  }
}

TEST_F(Tavimore_Main, PreferencesBoxesWindowAndRecentItems) {
  // No preferences file: the four-line box.
  write(start_ / "tavimore.mlf", "/data/a.prf\n-\n-\n-\n-\n");
  std::string title, item1, part5;
  watch = [&] {
    title = res::main_window_title();
    item1 = kit::qt::Backend::instance().menu_text(pelv::Recent_File_Items[0]);
    part5 = res::status_bar_contents(5);
    EXPECT_ANY_THROW(res::status_bar_text(6, " "));  // five parts, no more
  };
  EXPECT_EQ(run({}, "answer 1\n" + Exit_Yes), 0);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Loading preferences file | WARNING: No preferences file.\rDefault "
                                               "preferences will be used\rGo to <Options> menu, click on "
                                               "<Preferences>\rand then on <Save global preferences>",
                                               "Exit | Are you sure?"}));
  EXPECT_EQ(title, "Tavimore-2006 Version: 0.50-2012");
  EXPECT_EQ(item1, "1. /data/a.prf");
  EXPECT_EQ(fio::trim(part5), "none");
  // A preferences file that does not read: the reader's own text in the box.
  TearDown();
  SetUp();
  write(home_ / ".kvh" / "tvplot050.set", "<<<<< Preferences setting file (do not edit and modify) >>>>>\nbroken\n");
  bool error = false;
  std::string reason;
  pelv::Read_Preferences_File((home_ / ".kvh" / "tvplot050.set").string(), error, reason);
  ASSERT_TRUE(error);
  fio::reset_states(fio::State_Scope::Program);
  int32_t toolbar = 0;
  watch = [&] { toolbar = res::toolbar_at(0, 1); };
  EXPECT_EQ(run({}, "answer 1\n" + Exit_Yes), 0);
  EXPECT_EQ(boxes().at(0), "Loading preferences file | ERROR: loading preferences file.\r" + fio::trim(reason) +
                               "\rDefault preferences will be used");
  EXPECT_EQ(toolbar, pelv::Toolbar_None);
}

// The loop by itself: each message goes to the handler of its window, in the table's order,
// with the window read again after each handler.
TEST(Tavimore_Loop, DispatchByWindow) {
  fio::reset_states(fio::State_Scope::Program);
  std::vector<std::string> calls;
  pelv::Loop_Handlers& h = pelv::loop_handlers();
  h.root = [&] { calls.push_back("root"); };
  h.quick_view = [&] { calls.push_back("quick view"); };
  h.editor = [&] { calls.push_back("editor"); };
  h.clipboard = [&] { calls.push_back("clipboard"); };
  h.hkl_gen = [&] { calls.push_back("hkl gen"); };
  pelv::quickview.QV_Window = 1;
  pelv::root_window.Editor_Windows = {2, 4};  // each open editor's messages reach the editor's handler
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, "root"},      {1, "quick view"}, {2, "editor"}, {4, "editor"}, {128, "clipboard"},
      {156, "hkl gen"}, {3, ""},           {104, ""}};
  for (const auto& [window, handler] : cases) {
    calls.clear();
    main_loop.msg_window = window;
    pelv::Dispatch_Message();
    EXPECT_EQ(calls, handler.empty() ? std::vector<std::string>{} : std::vector<std::string>{handler}) << window;
  }
  // A handler that changes the window number sends the message on to the later tests.
  h.root = [&] {
    calls.push_back("root");
    main_loop.msg_window = 128;
  };
  calls.clear();
  main_loop.msg_window = 0;
  pelv::Dispatch_Message();
  EXPECT_EQ(calls, (std::vector<std::string>{"root", "clipboard"}));
  // The reset puts the program's own handlers back: none of the test's is left behind.
  fio::reset_states(fio::State_Scope::Program);
  using Handler = void (*)();
  ASSERT_NE(h.root.target<Handler>(), nullptr);
  EXPECT_EQ(*h.root.target<Handler>(), &pelv::ihand_winroot);
  ASSERT_NE(h.hkl_gen.target<Handler>(), nullptr);
  // Closed windows name none: a root message never reaches them.
  EXPECT_NE(pelv::quickview.QV_Window, 0);
  EXPECT_FALSE(pelv::root_window.is_editor(0));
}

}  // namespace
