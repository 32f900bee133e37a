// The viewer as a person sees it: the program's main routine on fixture files, a picture of
// the screen ("shot") at the start screen, the 2-D section, the About box, the resolution
// circles and zone dialogs, and the 3-D view. Run on Xvfb with a window manager and the xcb
// platform, the pictures go to KIT_SHOT_DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/tests/scratch_support.h"
#include "reciprocal_viewer/kiprel.h"
#include "reciprocal_viewer/tests/kiprel_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace res = kit::res;

TEST(KiprelScreens, Smoke2DAnd3DWithEveryDialog) {
  murv_test::ScratchDir scratch("kiprel_screens", true);
  const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", scratch.dir().c_str(), 1);
  const fs::path data = fs::path(KV_TEST_DATA) / "input";
  for (const char* d : {"hkl_ten_lines", "geometry0_angles"})
    fs::copy(data / d, scratch.dir() / d, fs::copy_options::recursive);
  // Open changes the working directory: the pictures go to one folder whatever it is.
  if (!std::getenv("KIT_SHOT_DIR")) setenv("KIT_SHOT_DIR", scratch.dir().c_str(), 1);
  res::start(kiprel::kiprel_resources());
  kiprel::viewer = kiprel::Viewer_State{};
  // Reference points on a 9 x 9 pattern around the origin's node, a peak at its centre.
  std::string ref;
  for (int i = -4; i <= 4; ++i)
    for (int j = -4; j <= 4; ++j)
      ref += std::to_string(0.1 * i) + " " + std::to_string(0.1 * j) + " 0.0 " +
          std::to_string(100.0 / (1 + i * i + j * j)) + "\n";
  scratch.file("hkl_ten_lines/points.ref", ref);
  scratch.file("hkl_ten_lines/node.cfl", "CELL 5.0 5.0 5.0 90 90 90\nSPGR P 1\nHKLFIL ten.hkl\nREFFIL points.ref\n");
  const std::string two_d = scratch.path("hkl_ten_lines/node.cfl"), three_d = scratch.path("geometry0_angles/job.cfl");
  res::play_script("shot kiprel_start\n"
                   "menu 40007\nanswer 1 \"" + two_d + "\"\nshot kiprel_2d\n"
                   "hover 40113\nshot kiprel_exit_help\nwindows\n"
                   "menu 40005\nshot kiprel_about\nclick 1\n"
                   "menu 40012\nshot kiprel_circles\nclick 2\n"
                   "menu 40103\nshot kiprel_zone\nclick 2\n"
                   "press 3 5,5\nshot kiprel_node_contours\n"
                   "press 1 200,200 window 1\nmove 220,180 window 1 left\nmove 240,160 window 1 left\n"
                   "release 1 240,160 window 1\nshot kiprel_node_surface\nclose 1\n"
                   "menu 40112\nshot kiprel_2d_file_in_3d\n"
                   "menu 40010\n"
                   "menu 40007\nanswer 1 \"" + three_d + "\"\nshot kiprel_3d\n"
                   "menu 40113\n");
  EXPECT_EQ(kiprel::Reciprocal_Viewer_Main({}), 0);
  EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
  EXPECT_TRUE(res::log().of("box").empty()) << testing::PrintToString(res::log().of("box"));
  const std::vector<std::string> shots = res::log().of("shot");
  EXPECT_EQ(shots.size(), 10u);
  // The menu help of Exit, wider than the first part's own width, shown whole beside the cell.
  const std::vector<std::string> status = res::log().of("status");
  EXPECT_NE(std::find(status.begin(), status.end(), "Kiprel Program | 1 | Exit of the Kiprel Program"), status.end())
      << testing::PrintToString(status);
  for (const std::string& cut : res::log().of("cut")) EXPECT_NE(cut.rfind("Kiprel Program |", 0), 0u) << cut;
  for (const std::string& s : shots) EXPECT_GT(fs::file_size(s), 1000u) << s;
  EXPECT_TRUE(scratch.has(".kvh/kipr.set"));
  res::finish();
  if (old_home.empty()) unsetenv("HOME");
  else setenv("HOME", old_home.c_str(), 1);
}

}  // namespace
