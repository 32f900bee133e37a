// The windowed refinement program as a person sees it: the shipped example refined from the
// command line with the engine's own stages, then the main window (messages, live plot) and
// the sequential mode's dialog photographed by the script's "shot" steps. Run on a real
// display with a window manager (scripts/with-window-manager under xvfb-run) the pictures show
// the frames; KIT_SHOT_DIR says where they go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "refinement/gui/tests/wkv2k_test_support.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/setup/kv_build_stages.h"
#include "refinement/run/kv_run.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;
using wkv2k_test::GuiFixture;

TEST_F(GuiFixture, ScreensOfARealRun) {
  for (const char* f : {"pbso4.pcr", "pbso4n.dat"}) fs::copy_file(fs::path(KV_SOURCE_DIR) / "examples/pbso4" / f, f);
  kv::stages() = {};
  kv::bind_engine_stages();
  wkv2k::bind_gui_parts();
  const std::string script =
      "shot wkv2k_main\n"
      "menu 40005\nmenu 40001\nshot wkv2k_sequential\nclick 2\nmenu 40006\n"
      "menu 40004\n";
  EXPECT_EQ(run({"pbso4"}, script), 0);
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
  EXPECT_NE(wkv2k::gui().Text_Area.find(" => END   Date:"), std::string::npos);
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 2u);
  for (const std::string& s : shots) EXPECT_GT(fs::file_size(s), 1000u) << s;
}

}  // namespace
