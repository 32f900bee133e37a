// The crystallographic tools' dialogs and windows opened once; on a real display
// (KIT_SHOT_DIR set) the screen is pictured while each dialog is open, with the result
// windows of the commands before it still on screen, for a person to look at.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "classic_plot/processing/hkl_gen_module.h"
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/tvm_vol.h"
#include "classic_plot/processing/w8_mol.h"
#include "classic_plot/processing/tvm_irf_file.h"
#include "classic_plot/processing/tvm_sg.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "classic_plot/drawing/drawing.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::Tavimore;
namespace it = kit::items;

TEST_F(Tavimore, ProcessingDialogsAndWindowsOpen) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  tvm::hkl_gen_module().reset();
  p.MaxCourbes = 8, p.MaxPoints = 2000, p.MaxRefl = 30;
  tvm::allocate_arrays();
  tvm::allocate_tmp_arrays();
  tvm::init_param();
  tvm::set_redraw_hook(tvm::dessin);
  murv_test::ScratchDir dir{"tvm_processing_screens"};
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path(""));
  const bool shots = std::getenv("KIT_SHOT_DIR") != nullptr;
  auto shot = [&](const char* name) { return shots ? std::string("shot tavimore_processing_") + name + "\n" : ""; };

  // The parameters dialog, then a list of F m -3 m whose window stays open.
  it::play_script(shot("hkl_dialog") + "click 24\n");
  tvm::hkl_generation();
  it::play_script("type 4 \"4\"\nselect 22 225\nclick 23\nanswer 1\n");
  tvm::hkl_generation();
  EXPECT_TRUE(it::window_exists(tvm::hkl_gen_module().hkl_window));
  // The space-group window of that group, the resolution-file window, the calculator.
  tvm::get_spg_info("PCR");
  std::ofstream("cw.irf") << "title\nJOBT Xrays\nWAVE 1.5406 1.5444\n0.02 -0.03 0.015 0.01 0.02 0.005\n";
  p.scroll_name.irf = "cw.irf";
  p.IRESO = 1, p.data_2theta = true;
  tvm::read_irf_file(true);
  it::play_script("answer \"2\"\nanswer \"Si\"\nanswer \"1\"\nanswer \"O\"\nanswer \"2\"\n");
  EXPECT_ANY_THROW(tvm::molecular_weight());  // left waiting for the last line
  EXPECT_TRUE(it::window_exists(p.mw_window));
  it::play_script(shot("ireso_dialog") + "click 9\n");
  tvm::select_ireso_value();
  it::play_script(shot("cell_dialog") + "click 14\n");
  tvm::uc_volume();
  EXPECT_TRUE(it::script_finished());
  std::filesystem::current_path(before);
}

}  // namespace
