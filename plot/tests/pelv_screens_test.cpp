// The plot program's windows as a person sees them: the root window with its menu behind each
// dialog built so far, the dialog opened by the routine that uses it under a script that takes
// a picture of the screen ("shot"). Run on a real display with a window manager (the test
// tavimore_screens_xcb) the pictures go to KIT_SHOT_DIR.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "plot/pelv_initialize.h"
#include "plot/pelv_io_files.h"
#include "plot/pelv_graphics.h"
#include "plot/pelv_state.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace res = kit::res;

TEST(TavimoreScreens, RootWindowAndFormatDialog) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::play_script("shot tavimore_format_dialog\nclick 2\n");
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  pelv::root_window.window_open = true;
  pelv::startup.Path_Sep = "/";
  // A name without ".xy": the format is asked in dialog 104, which is cancelled.
  pelv::Open_Pattern_Files("/nowhere/pattern.dat");
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  EXPECT_EQ(pelv::profile_slots.nperfiles, 0);
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 1u);
  for (const std::string& s : shots) EXPECT_GT(std::filesystem::file_size(s), 1000u) << s;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

// The main window in each 2-D mode with its toolbars and greyed items, for people to look at.
TEST(TavimoreScreens, MainWindowModes) {
  fio::reset_states(fio::State_Scope::Program);
  res::start(pelv::tavimore_resources());
  res::bind_window_messages();
  res::open_main_window("Tavimore-2006", 30001, 900, 600);
  res::status_bar_parts({2500, 1500, 2000, 2000, 2000});
  pelv::root_window.window_open = true;
  for (const char* mode : {"none", "single", "multi"}) {
    if (std::string(mode) == "none") pelv::Set_Mode_None();
    if (std::string(mode) == "single") pelv::Set_Mode_Single();
    if (std::string(mode) == "multi") pelv::Set_Mode_Multi();
    res::play_script(std::string("shot tavimore_mode_") + mode + "\n");
    kit::Message m;
    for (int i = 0; i < 100 && !res::script_finished(); ++i) res::wait_message_for(50, m);
  }
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 3u);
  for (const std::string& s : shots) EXPECT_GT(std::filesystem::file_size(s), 1000u) << s;
  res::finish();
  fio::reset_states(fio::State_Scope::Program);
}

}  // namespace
