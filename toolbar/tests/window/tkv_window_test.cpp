// The launcher run whole under scripts: the window's status bar and menus at the start, the
// commands through the menu, the dimension and script dialogs, Exit and the close question.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kit/front_res/front_res.h"
#include "murvlib/tests/scratch_support.h"
#include "runtime/clock.h"
#include "runtime/process.h"
#include "toolbar/tkv.h"
#include "toolbar/tkv_window.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("tkv_win_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "jobs");
    ::setenv("HOME", dir_.c_str(), 1);
    ::setenv("KORVALIN", (dir_ / "suite").c_str(), 1);
    fs::create_directories(dir_ / "suite");
    std::ofstream(dir_ / "jobs" / "nacl.pcr") << "x\n";
    std::ofstream(dir_ / "jobs" / "nacl.dat") << "x\n";
    tkv::os_override() = "LINU";
    res::start(tkv::tkv_resources());
  }
  void TearDown() override {
    res::finish();
    fs::current_path(start_);
    fs::remove_all(dir_);
    tkv::os_override().clear();
    ::unsetenv("KORVALIN");
  }
  void run(const std::vector<std::string>& args, const std::string& script) {
    res::play_script(script);
    EXPECT_EQ(tkv::Toolbar_Main(args), 0);
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  }
  fs::path start_, dir_;
};

TEST_F(Window, StartsOnTheJobAndRunsCommandsUntilExit) {
  fio::FixedClock clock(fio::DateTime{2026, 3, 7, 9, 30, 0, 0, 0});
  fio::ProcessRecorder rec;
  const std::string job = (dir_ / "jobs" / "nacl.pcr").string();
  std::vector<std::string> status;
  run({job}, "shot tkv_main\nmenu 40104\nmenu 40103\nmenu 40007\nmenu 40009\n");
  ASSERT_EQ(rec.calls().size(), 3u);
  EXPECT_EQ(rec.calls()[0].argv, (std::vector<std::string>{"wkv2k", "nacl"}));
  EXPECT_EQ(rec.calls()[1].argv, (std::vector<std::string>{"kedlo", "nacl.pcr"}));
  EXPECT_EQ(rec.calls()[2].argv, (std::vector<std::string>{"zentova"}));
  EXPECT_EQ(rec.calls()[0].directory, (dir_ / "jobs").string());
  // The settings were written at the end with the job's folder.
  const std::string text = murv_test::slurp(dir_ / ".kvh" / "tkv.set");
  EXPECT_NE(text.find("  LastDirectory = " + (dir_ / "jobs").string() + "\n"), std::string::npos);
}

TEST_F(Window, StatusBarAndMenusAtTheStart) {
  fio::FixedClock clock(fio::DateTime{2026, 3, 7, 9, 30, 0, 0, 0});
  std::vector<std::string> parts;
  bool pcr = false, cif = true, xy = false, tool1 = true, tools = true;
  std::string tool_text;
  tkv::ui() = {};
  // Looked at from inside the loop: the About box is a modal dialog that the script closes.
  // A menu help wider than the first part's own width takes the room the other parts leave.
  res::play_script("hover 40010\nshot tkv_settings_help\nwindows\nmenu 40014\nshot tkv_about\nclick 1\nmenu 40009\n");
  tkv::bind_toolbar_ui();
  tkv::Read_Toolbar_Settings();
  tkv::Set_Start_Directory({(dir_ / "jobs" / "nacl.pcr").string()});
  tkv::Open_Toolbar_Window();
  for (int32_t i = 1; i <= 8; ++i) parts.push_back(res::status_bar_contents(i));
  tkv::Update_File_Type_Menu();
  tkv::Refresh_Tools_Menu();
  pcr = res::menu_is_enabled(40018);
  cif = res::menu_is_enabled(40034);
  xy = res::menu_is_enabled(40059);
  tool1 = res::menu_is_enabled(40117);
  tools = res::menu_is_enabled(40044);  // the "External Programs" popup, greyed without tools
  tkv::Toolbar_Event_Loop();
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  EXPECT_EQ(parts, (std::vector<std::string>{"Working Directory:", (dir_ / "jobs").string() + "/", "Code File:", "nacl",
                                             "Type:", "pcr", "Date:", "07/03/2026"}));
  const std::vector<std::string> shown = res::log().of("status");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Korvalin Suite ToolBar | 1 | Settings of Toolbar Program"), shown.end())
      << testing::PrintToString(shown);
  EXPECT_TRUE(res::log().of("cut").empty()) << testing::PrintToString(res::log().of("cut"));
  EXPECT_TRUE(pcr);
  EXPECT_FALSE(cif);
  EXPECT_TRUE(xy);
  EXPECT_FALSE(tool1);
  EXPECT_FALSE(tools);
}

TEST_F(Window, CloseAsksAndDialogsReturn) {
  fio::ProcessRecorder rec;
  std::ofstream(dir_ / "suite" / "korvalin.dim") << "A =  1      ! a\nB =  2      ! b\nC =  3      ! c\nD =  4      ! d\n";
  // No on the question keeps it running; the dimension dialog's OK writes the file; the
  // script dialog starts the prefix and the script; Yes ends.
  run({(dir_ / "jobs" / "nacl.pcr").string()},
      "close 0\nanswer 2\nmenu 40071\nshot tkv_dimensions\nclick 1\nmenu 40070\ntype 1046 \"/bin/my script\"\n"
      "shot tkv_script\nclick 1\nclose 0\nanswer 1\n");
  const std::string text = murv_test::slurp(dir_ / "suite" / "korvalin.dim");
  EXPECT_EQ(text, "A =      1  ! a\nB =      2  ! b\nC =      3  ! c\nD =      4  ! d\n");
  ASSERT_EQ(rec.calls().size(), 1u);
  EXPECT_EQ(rec.calls()[0].argv, (std::vector<std::string>{"xterm", "-e", "/bin/my script"}));
}

TEST_F(Window, SettingsDialog) {
  // Browse stores the refinement program without its folder and the editor with it; "Save
  // settings" writes what is in memory (the typed prefix not yet); OK takes the fields, the
  // tools without gaps.
  std::vector<std::string> shown;
  run({(dir_ / "jobs" / "nacl.pcr").string()},
      "menu 40010\nshot tkv_settings\n"
      "click 1038\nanswer 1 \"/opt/kv/bin/kv2k\"\nclick 1040\nanswer 1 \"/usr/bin/my-ed\"\n"
      "type 1045 \"konsole -e\"\nclick 1033\nanswer 1\n"
      "type 1024 \"/bin/third\"\ntype 1027 \"Third\"\ncheck 1032\nclick 1\nmenu 40009\n");
  const tkv::Toolbar_Settings& s = tkv::settings();
  EXPECT_EQ(s.korvalin_program, "kv2k");
  EXPECT_EQ(s.editor, "/usr/bin/my-ed");
  EXPECT_EQ(s.prefix, "konsole -e");
  EXPECT_EQ(s.behaviour, "onTop");
  ASSERT_EQ(s.tool_count, 1);
  EXPECT_EQ(s.tools[0].path, "/bin/third");
  EXPECT_EQ(s.tools[0].label, "Third");
  ASSERT_EQ(res::log().of("box").size(), 1u);  // the saved settings; Exit asks nothing
  EXPECT_NE(res::log().of("box")[0].find(" Preferences have been saved in "), std::string::npos);
  const auto files = res::log().of("file");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[0].find("Select Korvalin program"), std::string::npos) << files[0];
  EXPECT_NE(files[0].find("*.exe;*"), std::string::npos) << files[0];
  EXPECT_NE(files[1].find("Select editor program"), std::string::npos) << files[1];
  // The file written at the end holds the values of OK; the one of "Save settings" had the
  // old prefix, replaced since.
  const std::string text = murv_test::slurp(dir_ / ".kvh" / "tkv.set");
  EXPECT_NE(text.find("  Prefix = konsole -e\n"), std::string::npos);
  EXPECT_NE(text.find("  Tools Defined = /bin/third Text= Third\n"), std::string::npos);
}

TEST_F(Window, SaveSettingsWritesTheValuesInMemory) {
  run({(dir_ / "jobs" / "nacl.pcr").string()},
      "menu 40010\ntype 1045 \"konsole -e\"\nclick 1033\nanswer 1\nclick 2\nmenu 40009\n");
  EXPECT_EQ(tkv::settings().prefix, "xterm -e");  // Cancel keeps the old value
}

TEST_F(Window, EditorWindowOneAtATimeAndItsCloseAsksNothing) {
  // No outside editor: the file opens in the kit's editor window; a second request while it
  // is open does nothing; closing it asks nothing; after that a new one opens.
  run({(dir_ / "jobs" / "nacl.pcr").string()},
      "menu 40003\nshot tkv_editor\nmenu 40003\nclose 1\nmenu 40003\nmenu 40009\n");
  int32_t opened = 0;
  for (const std::string& l : res::log().lines()) opened += l == "window open Korvalin Suite Editor";
  EXPECT_EQ(opened, 2) << testing::PrintToString(res::log().lines());
  // Nor does Exit.
  EXPECT_TRUE(res::log().of("box").empty()) << testing::PrintToString(res::log().of("box"));
}

TEST_F(Window, UserProgramGetsTheWindowPlace) {
  fs::create_directories(dir_ / ".kvh");
  std::ofstream(dir_ / ".kvh" / "tkv.set") << "  Behaviour = onTop\n  Tools Defined = /opt/tool Text= Tool\n";
  fio::ProcessRecorder rec;
  run({(dir_ / "jobs" / "nacl.pcr").string()}, "menu 40117\nmenu 40009\n");  // 40112 is greyed: a script cannot pick it
  ASSERT_EQ(rec.calls().size(), 1u);
  const auto& argv = rec.calls()[0].argv;
  ASSERT_EQ(argv.size(), 4u);
  EXPECT_EQ(argv[0], "/opt/tool");
  EXPECT_EQ(argv[3], "nacl.pcr");
  // Placed at (10, 10); under a window manager the frame lands where the manager puts it.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && std::string(platform) == "offscreen") {
    EXPECT_EQ(argv[1], "10");
    EXPECT_EQ(argv[2], "135");
  }
}

}  // namespace
