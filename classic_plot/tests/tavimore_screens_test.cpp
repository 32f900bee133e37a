// The classic plot program's main window as a person meets it: started through its own
// start sequence, with the menu bar, the powder toolbar and the status bar; commands chosen
// from the menu and the toolbar reach the command routine; single-crystal data bring their
// toolbar and the reset gives the powder toolbar back. Run on a real display with
// KIT_SHOT_DIR set, it saves pictures of the window for people to look at.
#include <algorithm>
#include <cstdlib>

#include "classic_plot/shell/menus.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/shell/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::lines_of;
using tvm_test::Tavimore;
namespace it = kit::items;

int32_t count_with(const std::vector<std::string>& lines, const std::string& part) {
  return static_cast<int32_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST_F(Tavimore, MainWindowMenusToolbarsAndStatusBar) {
  // The program's folder without a settings file: the settings' defaults.
  murv_test::ScratchDir dir("tvm_screens", true);
  ::setenv("TAVIMORE", dir.dir().c_str(), 1);
  tvm::bind_program_services();
  tvm::Services& s = tvm::services();
  tvm::Tavimore_params& p = tvm::tavimore_params();
  std::vector<int32_t> commands;
  std::vector<std::string> toolbars, menus, status;
  s.rw_control.bind([&](int32_t command, int32_t, int32_t, int32_t) {
    commands.push_back(command);
    if (command == 101) {  // as if single-crystal data had been loaded and drawn
      p.data_single_crystal = true;
      tvm::set_single_crystal_toolbar();
    }
    if (command == 127) tvm::reinitialisation();
    toolbars.push_back(it::shown_toolbar());
    status.push_back(it::status_text(1) + " | " + it::status_text(2));
    menus.push_back(it::shown_menu_bar());
    return 1;
  });
  const bool shots = std::getenv("KIT_SHOT_DIR") != nullptr;
  auto shot = [&](const char* name) { return shots ? std::string("shot ") + name + "\n" : std::string(); };
  const std::string script = std::string(shots ? "raise\n" : "") + shot("tavimore_classic_main") + "toolbar 202\nhover 101\n" +
                             shot("tavimore_classic_file_menu") + "hover 1124\n" + shot("tavimore_classic_help_menu") +
                             "menu 101\ntoolbar 2013\n" + shot("tavimore_classic_single_crystal") +
                             "menu 127\n" + shot("tavimore_classic_after_reset") + "close\nanswer 6\n";
  it::play_script(script);
  EXPECT_EQ(tvm::tavimore_main({}), 0);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(commands, (std::vector<int32_t>{202, 101, 2013, 127}));
  ASSERT_EQ(toolbars.size(), 4u);

  // At start: the 55 positions of the powder toolbar, 19 buttons hidden.
  const std::vector<std::string> start = lines_of(toolbars[0]);
  EXPECT_EQ(start.size(), 55u);
  EXPECT_EQ(std::count(start.begin(), start.end(), "-"), 9);
  EXPECT_EQ(count_with(start, " hidden"), 19);
  EXPECT_EQ(start[54], "#16385 Exit the Tavimore program");
  // The single-crystal toolbar, with its reflection buttons shown.
  const std::vector<std::string> single = lines_of(toolbars[1]);
  EXPECT_EQ(single.size(), 19u);
  EXPECT_EQ(count_with(single, " hidden"), 0);
  EXPECT_EQ(count_with(single, "#2013 Display previous (hkl) reflexion"), 1);
  // The reset: the powder toolbar again, every file-dependent group hidden.
  const std::vector<std::string> reset = lines_of(toolbars[3]);
  EXPECT_EQ(reset.size(), 55u);
  EXPECT_EQ(count_with(reset, " hidden"), 20);  // the 19, and the separator after the navigation buttons
  EXPECT_EQ(reset[21], "- hidden");

  // The menu bar as shown: 301 positions, 11 on the bar; the kit's Exit in the File menu.
  const std::vector<std::string> bar = lines_of(menus[0]);
  EXPECT_EQ(bar.size(), 301u);
  EXPECT_EQ(std::count_if(bar.begin(), bar.end(), [](const std::string& l) { return l[0] != ' '; }), 11);
  EXPECT_EQ(count_with(bar, "E&xit #16385 key X"), 1);
  EXPECT_EQ(count_with(bar, "Help Files (ON/OFF) #1124"), 1);
  EXPECT_EQ(count_with(bar, "&Select files #113 greyed"), 1);
  EXPECT_EQ(it::log().of("window").front(), std::string("open ") + tvm::main_window_title);
  // The status bar: the date and the time of the fixed clock in its first fields.
  EXPECT_EQ(status[0], "03/05/2026 | 09:04");
}

}  // namespace
