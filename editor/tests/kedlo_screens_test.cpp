// The editor as a person sees it: the program started on the shipped example with every
// dialog bound, each main dialog opened from the main window under a script that takes a
// picture of the screen at each step ("shot"), including one after a click on the main
// window while a dialog is open. Run on a real display with a window manager
// (scripts/with-window-manager under xvfb-run) the pictures show the frames and the stacking;
// KIT_SHOT_DIR says where they go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/kedlo_code_dialogs.h"
#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_imports.h"
#include "editor/kedlo_refine.h"
#include "editor/kedlo_state.h"
#include "kit/front_res/front_res.h"
#include "murvlib/tests/scratch_support.h"
#include "refinement/state/kv_state.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;

TEST(KedloScreens, MainWindowAndEveryMainDialog) {
  res::start(kedlo::kedlo_resources());
  murv_test::ScratchDir scratch("kedlo_screens", true);
  const fs::path home = scratch.dir() / "home";
  fs::create_directories(home);
  const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("KORVALIN");
  for (const char* f : {"pbso4.pcr", "pbso4n.dat"}) fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples/pbso4" / f, f);
  kv::reset_program_state();
  kedlo::editor().reset();
  kedlo::editor_dialogs() = {};
  kedlo::bind_general_dialogs();
  kedlo::bind_code_dialogs();
  kedlo::bind_refinement_dialog();
  kedlo::bind_import_commands();
  kedlo::bind_program_starts();
  // Each main dialog from its button of the main window, a picture, and Cancel; the General
  // dialog again after a click on the main window (it stays in front).
  const std::string script =
      "shot kedlo_main\n"
      "click 1002\nshot kedlo_general\nraise main\nshot kedlo_general_after_main_clicked\nclick 2\n"
      "click 1004\nshot kedlo_patterns\nclick 2\n"
      "click 1005\nshot kedlo_phases\nclick 2\n"
      "click 1030\nshot kedlo_refinement\n"
      "click 1034\nshot kedlo_atoms\nclick 2\n"
      "click 1271\nshot kedlo_profile\nclick 2\nclick 2\n"
      "click 1457\nshot kedlo_constraints\nclick 2\n"
      "click 1006\nshot kedlo_restraints\nclick 2\n"
      "click 1008\nshot kedlo_output\nclick 2\n"
      "menu 40005\n";
  res::play_script(script);
  std::vector<std::string> words{"kedlo", "pbso4.pcr"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  EXPECT_EQ(kedlo::Editor_Main(static_cast<int>(words.size()), argv.data()), 0);
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  EXPECT_TRUE(res::log().of("box").empty()) << testing::PrintToString(res::log().of("box"));
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 11u);
  for (const std::string& s : shots) EXPECT_GT(fs::file_size(s), 1000u) << s;
  res::finish();
  kv::reset_program_state();
  if (old_home.empty()) unsetenv("HOME");
  else setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
