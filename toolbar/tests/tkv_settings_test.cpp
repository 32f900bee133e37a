// tkv.set: the writer's layout per system, the reader's key rules, and the round trip
// through the process's directory and HOME/.kvh.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "kit/core/os.h"
#include "murvlib/tests/scratch_support.h"
#include "toolbar/tkv.h"

namespace fs = std::filesystem;

namespace {

// Checks the text of tkv.set in both directions: settings_lines() as the pure writer,
// Read_Toolbar_Settings() as the reader, and Write_Toolbar_Settings() for the round trip through
// the disk. The fixture points HOME at a scratch directory and fixes the system to Linux, so
// defaults and paths do not depend on the machine. Reading also fills environment() and
// current_file() and may change the current directory, which is why TearDown returns to start_
// first. The helper joined() ends each line with a newline, so a list of lines can be compared
// with a whole file.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// A HOME of its own, KORVALIN unset, the process back in its directory afterwards.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    home_ = fs::temp_directory_path() / ("tkv_set_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
    ::setenv("HOME", home_.c_str(), 1);
    ::unsetenv("KORVALIN");
    // Fixes the system whose defaults the reader uses; TearDown clears it again because it is
    // global.
    tkv::os_override() = "LINU";
    tkv::ui() = {};
    // Messages are collected, so a test can show both that a box came and that none did.
    tkv::ui().error_box = [this](const std::string&, const std::string& t) { errors_.push_back(t); };
    tkv::ui().info_box = [this](const std::string& t) { infos_.push_back(t); };
    tkv::current_file() = {};
  }
  void TearDown() override {
    fs::current_path(start_);
    // Gives the owner full rights back, so the removal works even if a test has taken them away.
    fs::permissions(home_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(home_);
    tkv::os_override().clear();
  }
  // Replaces the whole file and makes its folder first, since a fresh HOME has no .kvh.
  void write_settings(const std::string& text) {
    fs::create_directories(home_ / ".kvh");
    std::ofstream(home_ / ".kvh" / "tkv.set") << text;
  }
  fs::path start_, home_;
  std::vector<std::string> errors_, infos_;
};

TEST_F(Settings, WriterLayoutPerSystemWithAndWithoutTools) {
  // The whole file for Linux defaults without tools, from a fixture written by hand.
  tkv::Toolbar_Settings s = tkv::default_settings("LINU");
  // Set by hand to the directory that the fixture names.
  s.last_directory = "/jobs";
  EXPECT_EQ(joined(tkv::settings_lines(s)), murv_test::slurp(fs::path(KV_TEST_DATA) / "tkv_linu_default.set"));

  // The other systems differ only in these value lines.
  struct Case {
    const char* os;
    const char* editor;
    const char* browser;
    const char* prefix;
  } cases[] = {{"WIND", "  Editor = ", "  Browser = C:\\Program Files\\Mozilla Firefox\\firefox.exe", "  Prefix = cmd /t:0e /c"},
               {"MACO", "  Editor = open", "  Browser = open", "  Prefix = xterm -e"}};
  for (const Case& c : cases) {
    const auto lines = tkv::settings_lines(tkv::default_settings(c.os));
    // Guards the fixed indexes below: another line count would compare the wrong lines or read
    // past the end.
    ASSERT_EQ(lines.size(), 27u) << c.os;
    EXPECT_EQ(lines[1], c.editor) << c.os;
    EXPECT_EQ(lines[10], c.browser) << c.os;
    EXPECT_EQ(lines[22], c.prefix) << c.os;
    EXPECT_EQ(lines[4], "  Korvalin = wkv2k");
    EXPECT_EQ(lines[19], "  Behaviour = Expose");
  }

  // Two tools: their block between the prefix and the last directory.
  s.tool_count = 2;
  s.tools[0] = {"Notes", "/usr/bin/gedit"};
  s.tools[1] = {"Calc", "/opt/my calc/run"};
  const auto lines = tkv::settings_lines(s);
  // The block adds four lines to the 27: its heading, one line for each of the two tools, and a
  // blank one.
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 24, lines.begin() + 28),
            (std::vector<std::string>{"! External Programs", "  Tools Defined = /usr/bin/gedit Text= Notes",
                                      "  Tools Defined = /opt/my calc/run Text= Calc", " "}));
  EXPECT_EQ(lines[28], "! Last Working Directory");
}

TEST_F(Settings, ReaderKeyRules) {
  const fs::path jobs = home_ / "jobs";
  // The directory has to exist, because reading the settings enters it.
  fs::create_directories(jobs);
  // 321 characters with the slash, to show that a path is not cut as a label is.
  const std::string long_path = "/" + std::string(320, 'p');
  // Keys are matched by their case, so the later "editor" line does not replace the value from
  // "Editorial". The tool line without "=" takes no slot.
  write_settings("! comment\n"
                 "   Editorial = ed\n"
                 "  editor = wrong\n"
                 "  Prefix =\n"
                 "  Browser =   \n"
                 "  Korvalin = kv2k\n"
                 "  PSViewer =\n"
                 "  Behaviour = onTop\n"
                 "  Tools Defined = /bin/one Text= First tool label that is long\n"
                 "  Tools Defined = /usr/local/bin/no_text_program\n"
                 "  Tools Defined = " + long_path + " Text= Third\n"
                 "  Tools Defined without an equals sign\n"
                 "  Tools Defined = /bin/four Text= Four\n"
                 "  Tools Defined = /bin/five Text= Five\n"
                 "  LastDirectory = " + jobs.string() + "\n");
  tkv::Read_Toolbar_Settings();
  const tkv::Toolbar_Settings& s = tkv::settings();
  EXPECT_EQ(s.editor, "ed");                 // Editorial: five characters decide
  EXPECT_EQ(s.prefix, "xterm -e");           // a blank prefix keeps the default
  EXPECT_EQ(s.browser, "firefox");           // so does a blank browser
  EXPECT_EQ(s.korvalin_program, "kv2k");
  // Blank is a value here, unlike for the prefix and the browser.
  EXPECT_EQ(s.ps_viewer, "");
  EXPECT_EQ(s.behaviour, "onTop");
  ASSERT_EQ(s.tool_count, 4);                // the fifth is ignored
  // Labels are cut to 20 characters: "First tool label that is long" ends after "tha".
  EXPECT_EQ(s.tools[0].label, "First tool label tha");
  EXPECT_EQ(s.tools[0].path, "/bin/one");
  // Without "Text=" the label is made from the path, and the same limit of 20 applies.
  EXPECT_EQ(s.tools[1].label, "/usr/local/bin/no_te");
  EXPECT_EQ(s.tools[1].path, "/usr/local/bin/no_text_program");
  EXPECT_EQ(s.tools[2].path, long_path);  // a program path is kept whole
  // Slot 3 holds the fourth complete line, which shows that the one without "=" was passed over.
  EXPECT_EQ(s.tools[3].path, "/bin/four");
  EXPECT_EQ(s.last_directory, jobs.string() + "/");
  EXPECT_EQ(tkv::current_file().working_dir, jobs.string() + "/");
  EXPECT_EQ(fs::current_path(), jobs);
  // With KORVALIN unset the suite's paths are relative, without a leading folder.
  EXPECT_EQ(tkv::environment().help_dir, "Html/");
  EXPECT_EQ(tkv::environment().dim_file, "korvalin.dim");

  // An unreachable directory is kept in the record while the process stays where it is.
  write_settings("  Editor =\n  LastDirectory = /no/such/dir\n");
  // The first read left the process in jobs. Going back makes the last check show that the failed
  // change of directory had no effect.
  fs::current_path(start_);
  tkv::Read_Toolbar_Settings();
  EXPECT_EQ(tkv::settings().editor, "");
  EXPECT_EQ(tkv::current_file().working_dir, "/no/such/dir/");
  EXPECT_EQ(fs::current_path(), start_);
}

TEST_F(Settings, KorvalinSetsTheSuitePaths) {
  // A folder longer than any field of the settings file is kept whole.
  const std::string suite = "/opt/" + std::string(600, 'k');
  ::setenv("KORVALIN", suite.c_str(), 1);
  tkv::Read_Toolbar_Settings();
  // The variable is given without a slash at the end, and the paths are built on the folder with
  // one added.
  EXPECT_EQ(tkv::environment().suite_dir, suite + "/");
  EXPECT_EQ(tkv::environment().dim_file, suite + "/korvalin.dim");
  EXPECT_EQ(tkv::environment().docs_dir, suite + "/Docs/");
  // The settings file stays under HOME even when the suite folder is set.
  EXPECT_EQ(tkv::environment().settings_file, (home_ / ".kvh" / "tkv.set").string());
  ::unsetenv("KORVALIN");
}

TEST_F(Settings, WriteCreatesKvhStoresCurrentDirectoryAndReadsBack) {
  tkv::Read_Toolbar_Settings();  // no file: defaults
  tkv::Toolbar_Settings& s = tkv::settings();
  s.tool_count = 1;
  s.tools[0] = {"Label", "/bin/x"};
  const fs::path other = home_ / "other dir";
  fs::create_directories(other);
  // Moved after the read, so the directory stored by the write must be the current one and not the
  // one known when the settings were read.
  fs::current_path(other);
  // This argument asks for the box that confirms the write; the single blank further down writes
  // without it.
  ASSERT_TRUE(tkv::Write_Toolbar_Settings("dialog_box"));
  const fs::path file = home_ / ".kvh" / "tkv.set";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_NE(murv_test::slurp(file).find("  LastDirectory = " + other.string() + "\n"), std::string::npos);
  ASSERT_EQ(infos_.size(), 1u);
  EXPECT_EQ(infos_[0], " Preferences have been saved in " + file.string() + " setting file");

  // Leaves the stored directory, so that being there after the read proves the reader entered it.
  fs::current_path(start_);
  tkv::Read_Toolbar_Settings();
  EXPECT_EQ(tkv::settings().tool_count, 1);
  EXPECT_EQ(tkv::settings().tools[0].label, "Label");
  EXPECT_EQ(fs::current_path(), other);

  // A silent write says nothing.
  infos_.clear();
  ASSERT_TRUE(tkv::Write_Toolbar_Settings(" "));
  EXPECT_TRUE(infos_.empty());
}

TEST_F(Settings, UnwritableFileGivesAnErrorAndCarriesOn) {
  // HOME/.kvh is a plain file, so neither the folder nor the file in it can be made.
  std::ofstream(home_ / ".kvh") << "not a folder\n";
  tkv::Read_Toolbar_Settings();
  EXPECT_FALSE(tkv::Write_Toolbar_Settings("dialog_box"));
  // One error after both calls: the write reports its failure, and the read has passed over the
  // unusable path without a box.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "The settings file " + (home_ / ".kvh" / "tkv.set").string() +
                            " could not be written: Not a directory");
  EXPECT_TRUE(infos_.empty());
  // The plain file that is in the way must not be removed or overwritten to make room for the
  // folder.
  EXPECT_EQ(murv_test::slurp(home_ / ".kvh"), "not a folder\n");
}

TEST_F(Settings, ToolsMenuFollowsTheSlots) {
  std::map<int32_t, bool> state;
  std::map<int32_t, std::string> text;
  // The maps keep the last state and text for each command, so the second refresh overwrites the
  // first.
  tkv::ui().menu_state = [&](int32_t c, bool e) { state[c] = e; };
  tkv::ui().menu_text = [&](int32_t c, const std::string& t) { text[c] = t; };
  tkv::settings() = tkv::default_settings("LINU");
  tkv::Refresh_Tools_Menu();
  // Without tools 40044 is greyed; the first defined slot enables it.
  EXPECT_FALSE(state[40044]);
  EXPECT_EQ(text[40117], "---- Not Defined ----");
  tkv::settings().tool_count = 2;
  // Only labels are set: the count and the label are enough for the menu, and the empty paths do
  // not matter.
  tkv::settings().tools[0].label = "A";
  tkv::settings().tools[1].label = "B";
  tkv::Refresh_Tools_Menu();
  EXPECT_TRUE(state[40044]);
  EXPECT_TRUE(state[40117]);
  EXPECT_TRUE(state[40112]);
  // With a count of 2 the slots behind 40117 and 40112 are enabled, while 40114 and 40115 stay
  // grey and keep the placeholder text.
  EXPECT_FALSE(state[40114]);
  EXPECT_FALSE(state[40115]);
  EXPECT_EQ(text[40112], "B");
  EXPECT_EQ(text[40115], "---- Not Defined ----");
}

}  // namespace
