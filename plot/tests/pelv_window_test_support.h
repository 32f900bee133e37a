// The set-up of the plot program's windowed tests: the program's resources started, the root
// window open with its menu, an empty script (a box or dialog nobody expected fails the test
// at once), and every module's state back to the start before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/state/pelv_win_root_state.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace pelv_test {

class Root_Window_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fio::reset_states(fio::State_Scope::Program);
    kit::res::start(pelv::tavimore_resources());
    kit::res::bind_window_messages();
    kit::res::play_script("");
    kit::res::open_main_window("Tavimore-2006", 30001);
    kit::res::status_bar_parts({2500, 1500, 2000, 2000, 2000});  // the program's five parts
    pelv::root_window.window_open = true;
  }
  void TearDown() override {
    kit::res::finish();
    fio::reset_states(fio::State_Scope::Program);
  }
  // A new script, with the log emptied so that it shows only what the script meets.
  static void play(const std::string& script) {
    kit::res::play_script(script);
    kit::qt::Backend::instance().log().clear();
  }
  static std::vector<std::string> boxes() { return kit::res::log().of("box"); }
};

}  // namespace pelv_test
