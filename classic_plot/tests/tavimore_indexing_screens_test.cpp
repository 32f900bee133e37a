// The input builders' dialogs opened once; on a real display (KIT_SHOT_DIR set) the screen is
// pictured while each is open, for a person to look at.
#include <cstdlib>

#include "classic_plot/launch/indexing_inputs.h"
#include "classic_plot/records/launch_state.h"
#include "classic_plot/launch/lomerine_module.h"
#include "classic_plot/launch/tvm_cell.h"
#include "classic_plot/launch/tvm_dv06.h"
#include "classic_plot/launch/tvm_ito.h"
#include "classic_plot/launch/tvm_mcmy.h"
#include "classic_plot/launch/tvm_treo.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "classic_plot/drawing/drawing.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::Tavimore;
namespace it = kit::items;

// Sets up one small pattern with three selected points, then runs each builder's dialog in turn. A
// dialog takes its clicks from the script queued just before its call, so each play_script must
// come first. Every run ends in Cancel, so no input file is asked for.
TEST_F(Tavimore, IndexingDialogsOpen) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.MaxCourbes = 5, p.MaxPoints = 100, p.MaxRefl = 10;
  tvm::allocate_arrays();
  tvm::allocate_tmp_arrays();
  tvm::init_param();
  tvm::set_redraw_hook(tvm::dessin);
  tvm::launch_state().reset();
  tvm::lomerine_module().reset();
  murv_test::ScratchDir dir{"tvm_indexing_screens", true};
  const bool shots = std::getenv("KIT_SHOT_DIR") != nullptr;
  // Gives an empty string when KIT_SHOT_DIR is unset, so the same scripts then hold only the
  // clicks.
  auto shot = [&](const char* name) { return shots ? std::string("shot tavimore_indexing_") + name + "\n" : ""; };
  p.num_file_on_screen = 1, p.nb_pattern_to_plot = 1, p.Npat = 1, p.sup = true;
  p.data_file(1).title = "quartz.xy";
  p.legend_main.text = "quartz";
  p.longueur_d_onde(1) = 1.540598f;
  p.X_space = 1, p.data_2theta = true;
  p.selected_points_number = 3;
  p.nombre_de_points(2) = 3;
  // Slot 2 gets 10, 20 and 30, matching the two counts of 3 set above.
  for (int32_t i = 1; i <= 3; ++i) p.X(i, 2) = 10.0f * static_cast<float>(i);

  it::play_script(shot("dicvol") + "click 52\n");
  tvm::dialog_box_dicvol06();
  it::play_script(shot("treor") + "click 23\n");
  tvm::dialog_box_treor();
  it::play_script(shot("ito") + "click 9\n");
  tvm::dialog_box_ito();
  it::play_script(shot("mcmaille") + "click 9\n");
  tvm::dialog_box_mcmaille();
  // Item 35 is the first dialog's OK, which leads to the second one; item 34 cancels that.
  it::play_script(shot("lomerine") + "click 35\n" + shot("kvt_0") + "click 34\n");
  tvm::save_as_lomerine_file();
  // Checking item 19 selects the incommensurate search, so OK leads to the other second dialog,
  // whose Cancel is item 47.
  it::play_script("check 19 1\nclick 35\n" + shot("kvt_1") + "click 47\n");
  tvm::save_as_lomerine_file();
  EXPECT_TRUE(it::script_finished());
}

}  // namespace
