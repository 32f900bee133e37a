// The viewer's shell: the settings file read and written under HOME/.kvh, the command line's
// directory, the status-bar texts, the start screen and the About box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/tests/long_job_folder.h"
#include "murvlib/tests/scratch_support.h"
#include "reciprocal_viewer/kiprel.h"
#include "reciprocal_viewer/tests/kiprel_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using namespace kiprel;

// Drives the shell functions against a scratch home and judges them by what they leave behind: the
// process's working directory, the global viewer record, the settings file and the kit's status
// bar and drawing list. The base fixture points HOME and the working directory at the scratch
// folder and resets the record, so settings() writes the file that Read_Viewer_Settings picks up.
// That fixture ends the kit but does not start it, so a test that needs a window calls res::start
// and Open_Viewer_Window itself.
class Viewer_Shell : public kiprel_test::Viewer_Home {
 protected:
  void settings(const std::string& text) const {
    fs::create_directories(scratch.path(".kvh"));
    scratch.file(".kvh/kipr.set", text);
  }
  // Both sides of a comparison are made canonical, so a scratch folder reached through a symbolic
  // link still compares equal.
  std::string here() const { return fs::canonical(fs::current_path()).string(); }
  std::string canon(const std::string& p) const { return fs::canonical(p).string(); }
};

// Letter case does not matter in the key: "LASTDIR", "lastd" and "LastDirectory" all set the
// directory, while a line that starts with "!" is passed over.
TEST_F(Viewer_Shell, SettingsLinesPickTheLastDirectoryByTheirFirstFiveLetters) {
  const std::string a = scratch.file("a/", ""), b = scratch.file("b/", "");
  struct Case {
    std::string text;
    std::string expect;  // the working directory after reading ("" the start)
  } cases[] = {
      {"! Last Working Directory \n  LastDirectory = " + a + "\n   \n", a},
      {"LASTDIR=" + b + "\n", b},
      {"! only a comment\n\n!  LastDirectory = " + a + "\n", ""},
      {"lastd = " + a + "\nLastDirectory = " + b + "\n", b},  // the last one wins
      {"LastDirectory = " + scratch.path("missing") + "\n", ""},
      {"LastDirectory\n", ""},                              // no "=": a name no directory has
      {std::string("\x01\xff garbage\n", 11) + "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The previous case may have moved the process to a or b; without this step a case that
    // expects no change would start in the wrong place.
    fs::current_path(scratch.dir());
    settings(c.text);
    Read_Viewer_Settings();
    EXPECT_EQ(here(), canon(c.expect.empty() ? scratch.dir().string() : c.expect));
    // start_dir holds the directory in force before the settings were applied, even when the file
    // then moves the process to a or b.
    EXPECT_EQ(viewer.start_dir, canon(scratch.dir().string()));
    EXPECT_EQ(viewer.os_code.trim(), "UNIX");
  }
}

TEST_F(Viewer_Shell, TheArgumentsDirectoryWinsAndExitWritesThreeLinesThenReturns) {
  // The arguments' folder is a job folder of more than 300 characters: it is kept whole.
  const std::string a = scratch.file("a/", ""), b = murv_test::make_long_job_folder(scratch.path("b")).string();
  fs::remove_all(scratch.path(".kvh"));
  settings("  LastDirectory = " + a + "\n");
  Read_Viewer_Settings();
  EXPECT_EQ(here(), canon(a));
  // The path is split at its last separator: the part before it becomes the working directory,
  // replacing a from the settings, and "job.cfl" goes to file_code.
  Read_Viewer_Command_Line({b + "/job.cfl"});
  EXPECT_EQ(here(), canon(b));
  EXPECT_EQ(viewer.file_code.trim(), "job.cfl");
  Read_Viewer_Command_Line({"other.cfl"});  // no separator: no change of directory
  EXPECT_EQ(here(), canon(b));
  EXPECT_EQ(viewer.file_code.trim(), "other.cfl");

  // Writing creates HOME/.kvh, stores the working directory and goes back to the start.
  fs::remove_all(scratch.path(".kvh"));
  Write_Viewer_Settings();
  EXPECT_EQ(scratch.read(".kvh/kipr.set"), "! Last Working Directory \n  LastDirectory = " + canon(b) + "\n   \n");
  EXPECT_EQ(here(), canon(scratch.dir().string()));
}

TEST_F(Viewer_Shell, StatusTextsKeepTheirFixedColumns) {
  murv::Crystal_Cell cell;
  murv::set_crystal_cell({5.4309f, 5.4309f, 5.4309f}, {90, 90, 90}, cell);
  // Lengths take 12 columns with four decimals and angles 8 columns with two, 60 characters in
  // all.
  EXPECT_EQ(Cell_Status_Text(cell), "      5.4309      5.4309      5.4309   90.00   90.00   90.00");
  // Indices are joined by two blanks and not padded, so the text grows with the numbers.
  EXPECT_EQ(Hkl_Status_Text(1, 2, 3), "1  2  3");
  EXPECT_EQ(Hkl_Status_Text(-10, 0, 123), "-10  0  123");

  res::start(kiprel_resources());
  Open_Viewer_Window();
  EXPECT_EQ(res::status_bar_contents(1), "Cell Parameters:");
  EXPECT_EQ(res::status_bar_contents(3), "Space group:");
  EXPECT_EQ(res::status_bar_contents(5), "HKL:");
  EXPECT_EQ(viewer.child_window, -1);
  murv::Space_Group g;
  murv::Set_SpaceGroup("P m -3 m", g);
  Show_Space_Group_Status(g);
  // The text falls back in order: hm_symbol, then hall_symbol once that is empty, then "Unknown"
  // when both are.
  EXPECT_EQ(res::status_bar_contents(4), g.hm_symbol.trim());
  g.hm_symbol = "";
  g.hall_symbol = "-P 4 2 3";
  Show_Space_Group_Status(g);
  EXPECT_EQ(res::status_bar_contents(4), "-P 4 2 3");
  g.hall_symbol = "";
  Show_Space_Group_Status(g);
  EXPECT_EQ(res::status_bar_contents(4), "Unknown");
}

TEST_F(Viewer_Shell, TitleScreenAndAboutBox) {
  res::start(kiprel_resources());
  Open_Viewer_Window();
  res::select_window(0);
  Clear_Drawing_Area();
  Draw_Title_Screen();
  std::vector<std::string> texts;
  // Only text commands are collected, so lines or fills on the start screen cannot upset the exact
  // comparison.
  for (const auto& c : res::graphics().current().list.commands)
    if (c.kind == kit::gfx::CmdKind::Text) texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Kiprel", "01.00  April - 2009"}));

  // The click is queued before the box opens, since the call returns only once the box is
  // answered.
  res::play_script("click 1\n");
  Show_About_Box();
  EXPECT_TRUE(res::script_finished());
  EXPECT_FALSE(res::dialog_loaded(ctl::about_dialog));
}

}  // namespace
