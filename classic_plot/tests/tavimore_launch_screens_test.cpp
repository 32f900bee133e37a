// The launching boxes and the help windows opened once; on a real display (KIT_SHOT_DIR set)
// the screen is pictured while each is open, for a person to look at.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "classic_plot/records/launch_state.h"
#include "classic_plot/launch/tvm_appl.h"
#include "classic_plot/utilities/export_viewers.h"
#include "classic_plot/utilities/guide_window.h"
#include "classic_plot/launch/tvm_box5.h"
#include "classic_plot/launch/tvm_text.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "classic_plot/drawing/drawing.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::Tavimore;
namespace it = kit::items;

TEST_F(Tavimore, LaunchBoxesAndHelpWindowsOpen) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.MaxCourbes = 15, p.MaxPoints = 20000, p.MaxRefl = 5000;
  tvm::allocate_arrays();
  tvm::allocate_tmp_arrays();
  tvm::init_param();
  tvm::set_redraw_hook(tvm::dessin);
  tvm::launch_state() = {};
  tvm::launch_state().poll_ms = 20;
  murv_test::ScratchDir dir{"tvm_launch_screens"};
  const bool shots = std::getenv("KIT_SHOT_DIR") != nullptr;
  auto shot = [&](const char* name) { return shots ? std::string("shot tavimore_launch_") + name + "\n" : ""; };
  // The steps played while only modeless windows are open.
  auto pump = [] {
    for (int32_t i = 0; i < 40 && !it::script_finished(); ++i) it::process_messages(50);
  };
  p.korvalin_getenv = true;
  p.korvalin_path_name = dir.path("kv");
  std::filesystem::create_directories(dir.path("kv/docs"));
  std::filesystem::create_directories(dir.path("tav/docs"));
  ::setenv("KORVALIN", dir.path("kv").c_str(), 1);
  p.tavimore_path_name = dir.path("tav");

  // The stop box beside a run, the wait box and the stop question, each ended by its limit.
  tvm::stop_dialog_box();
  it::play_script(shot("stop_box") + "wait 50\n");
  pump();
  tvm::launch_state().wait_limit_seconds = 0.3;
  it::play_script(shot("wait_box") + "wait 400\n");
  tvm::waiting_box();
  it::play_script(shot("stop_question") + "wait 400\n");
  tvm::stop_refinement_dialog_box();
  EXPECT_FALSE(it::window_exists(tvm::launch_state().stop_question_box));

  // The applications dialog and the question after an export.
  p.my_editor = "/usr/bin/editor";
  p.system_browser = "\"/usr/bin/browser\"";
  it::play_script(shot("applications") + "click 23\n");
  tvm::define_system_applications();
  it::play_script(shot("export_question") + "click 4\n");
  tvm::launch_appli("PS");

  // A guide section, the refinement program's guide at its line and the default settings.
  {
    std::ofstream guide(dir.path("tav/docs/tavimore.ins"));
    guide << "4.1 Automatic peak search\n  Thresholds of the peak search.\n  Background points.\n"
             "4.4 Select background\n";
    std::ofstream kv(dir.path("kv/docs/korvalin.ins"));
    for (int32_t i = 1; i <= 600; ++i) kv << " Korvalin guide line " << i << "\n";
  }
  tvm::tavimore_ins_text("4.1 Automatic peak search", "4.4 Select background");
  tvm::korvalin_ins_affichage();
  p.tavimore_file_setup = dir.path("none.set");
  it::play_script("answer 1\n");
  tvm::tavimore_set();
  it::play_script(shot("help_windows") + "wait 50\n");
  pump();
  it::play_script("answer 1\n");
  tvm::text_about_tavimore();
  EXPECT_TRUE(it::script_finished());
}

}  // namespace
