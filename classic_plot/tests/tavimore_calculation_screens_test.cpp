// The calculations' dialogs and result windows opened once; on a real display (KIT_SHOT_DIR
// set) the screen is pictured while each dialog is open, with the integration, centroid and
// linear-fit windows of the steps before it still on screen, for a person to look at.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/surface.h"
#include "classic_plot/processing/tvm_subg.h"
#include "classic_plot/processing/tvm_int.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/processing/tvm_fit2.h"
#include "classic_plot/processing/tvm_X_space.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::Tavimore;
namespace it = kit::items;

TEST_F(Tavimore, CalculationDialogsAndWindowsOpen) {
  tvm::Tavimore_params& p = tvm::tavimore_params();
  p.MaxCourbes = 8, p.MaxPoints = 200, p.MaxRefl = 30;
  tvm::allocate_arrays();
  tvm::allocate_tmp_arrays();
  tvm::init_param();
  tvm::set_redraw_hook(tvm::dessin);
  tvm::menu_definition();
  tvm_test::record_redraws();
  murv_test::ScratchDir dir{"tvm_calculation_screens"};
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path(""));
  const bool shots = std::getenv("KIT_SHOT_DIR") != nullptr;
  auto shot = [&](const char* name) { return shots ? std::string("shot tavimore_calculations_") + name + "\n" : ""; };

  p.H_ref.allocate_extents({p.MaxPoints});
  // Two patterns: a Gaussian on a flat background and a copy of it.
  p.Npat = 2, p.num_file_on_screen = 1, p.nb_pattern_to_plot = 2, p.sup_file = true;
  for (int32_t n = 1; n <= 2; ++n) {
    p.nombre_de_points(n) = 101;
    for (int32_t i = 1; i <= 101; ++i) {
      const float x = 20.0f + 0.02f * static_cast<float>(i - 1);
      p.X(i, n) = x;
      p.Y(i, n) = 50.0f + 1000.0f * std::exp(-0.5f * ((x - 21.0f) / 0.08f) * ((x - 21.0f) / 0.08f));
      p.H_ref(i).hkl = "(  1  1  " + std::to_string(i % 10) + ")";
    }
    p.trace_pattern(n) = true;
    p.data_file(n).title = n == 1 ? "sample.dat" : "copy.dat";
    p.data_file(n).name = "/data/" + p.data_file(n).title.trim();
  }
  // The integration and centroid windows, then the linear-fit window (all points).
  p.Y(1, 3) = p.Y(2, 3) = 50.0f;
  int32_t i1 = 11, i2 = 91;
  tvm::calcul_integration(i1, i2);
  p.first_X = 20.2f, p.last_X = 21.8f;
  tvm::Surface s;
  tvm::calcul_centroide(s);
  p.nombre_de_points(1) = 8;
  p.current_file_name = "sample.WHP";
  it::play_script(shot("fit_all_dialog") + "click 1\n");
  tvm::linear_fit(tvm::trace_des_points);
  p.nombre_de_points(1) = 101;
  p.sup = false;
  EXPECT_TRUE(it::window_exists(p.integration_window));
  EXPECT_TRUE(it::window_exists(p.centroide_window));
  EXPECT_TRUE(it::window_exists(p.linear_fit_window));

  it::play_script(shot("difference_dialog") + "click 4\n");
  tvm::soustraction();
  it::play_script(shot("multiply_dialog") + "click 6\n");
  tvm::enter_coef(1);
  it::play_script(shot("background_dialog") + "click 4\n");
  tvm::background_points_selection();
  p.nombre_de_points(1) = 25;
  it::play_script(shot("fit_points_dialog") + "click 27\n");
  tvm::fit_points_dialog_box();
  p.BG_num = 2, p.auto_background_search = true;
  p.background_X.allocate_extents({2});
  p.background_Y.allocate_extents({2});
  p.background_X(1) = 20.0f, p.background_Y(1) = 50.0f, p.background_X(2) = 22.0f, p.background_Y(2) = 50.0f;
  it::play_script(shot("interpolation_dialog") + "click 4\n");
  tvm::remove_background_contribution();
  EXPECT_TRUE(it::script_finished());
  tvm::close_integration_results();
  std::filesystem::current_path(before);
}

}  // namespace
