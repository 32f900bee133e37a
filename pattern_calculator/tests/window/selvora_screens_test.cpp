// The calculator as a person sees it: the main window before any job, after New, with the
// template job shown in the dialog, and the results viewer after a calculation, each
// photographed by a "shot" step (the kit's message boxes, answered by the script between
// them, are not shown on the screen). Run on a real
// display with a window manager (scripts/with-window-manager under xvfb-run) the pictures
// show the frames and the stacking; KIT_SHOT_DIR says where they go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/tests/scratch_support.h"
#include "pattern_calculator/selvora_window.h"
#include "runtime/process.h"
#include "runtime/state_registry.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;

TEST(SelvoraScreens, MainWindowBoxesAndResultsViewer) {
  fio::reset_states(fio::State_Scope::Library);
  res::start(selvora::selvora_resources());
  murv_test::ScratchDir scratch("selvora_screens", true);
  const std::string templ = (fs::current_path() / "SrTiO3_Template.cfl").string();
  const std::string script =
      "shot selvora_start\nmenu 40004\nshot selvora_new\n"
      "menu 40014\nanswer 1 \"" + templ + "\"\nshot selvora_template\n"
      "menu 40013\nanswer 1\n"
      "cell 1019 2,1 \"0\"\nmenu 40009\nanswer 1\n"
      "cell 1019 2,1 \"0.05\"\nmenu 40009\nmenu 40013\nshot selvora_results\nclose 1\n"
      "menu 40008\n";
  res::play_script(script);
  fio::ProcessRecorder processes;  // the plot program is recorded, not started
  selvora::Selvora_State state;
  EXPECT_EQ(selvora::Selvora_Main(state), 0);
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  EXPECT_EQ(res::log().of("box"),
            (std::vector<std::string>{"Information Message | The file SrTiO3_Template.powder does not exist!",
                                      "Error Message | Problem reading Thmin, Step, Thmax parameters!"}));
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 4u);
  for (const std::string& s : shots) EXPECT_GT(fs::file_size(s), 1000u) << s;
  res::finish();
}

}  // namespace
