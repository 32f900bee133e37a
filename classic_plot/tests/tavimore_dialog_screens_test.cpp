// Every plot dialog opened once and closed without OK; on a real display (KIT_SHOT_DIR set)
// each is pictured while open, for a person to look at.
#include <cstdlib>
#include <functional>

#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/drawing/hard_copies.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/fitting/tof_diffraction.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/tests/tavimore_test_support.h"

namespace {

using tvm_test::Tavimore;
namespace it = kit::items;

// A table drives the test: each row names a dialog, the script line that closes it and the call
// that opens it, and one loop runs all rows the same way. The checks are that the script was used
// up and that the dialog did not report OK. What a dialog shows is judged only from the pictures.
TEST_F(Tavimore, EachPlotDialogOpensAndCloses) {
  tvm::dialog_state().reset();
  tvm::Tavimore_params& p = tvm::tavimore_params();
  // The limits come before allocate_arrays, and the indexed members below are filled only after
  // it. The values leave room for what follows: 2 patterns against 4 curves, 1024 points against
  // 1100.
  p.MaxCourbes = 4, p.MaxPoints = 1100, p.MaxRefl = 10;
  tvm::allocate_arrays();
  p.bold_font = it::make_font("Arial", 9, it::font_style::bold);
  p.Npat = 2, p.nb_pattern_to_plot = 2;
  // Patterns count from 1. Only the descriptions are filled in, that is the flag, point count,
  // name and style; the loop writes no X or Y values.
  for (int32_t k = 1; k <= 2; ++k) {
    p.trace_pattern(k) = true;
    p.nombre_de_points(k) = 1024;
    p.data_file(k).name = k == 1 ? "quartz.dat" : "corundum.dat";
    p.pattern(k) = {255, 4, 1.5f, 1, 1};
  }
  // The zoom of 20 to 60 lies inside the full X range of 10 to 90.5, so the two ranges stay
  // distinguishable in the boxes.
  p.Xmini = 10, p.Xmaxi = 90.5f, p.Ymini = 0, p.Ymaxi = 12500;
  p.zoom_Xmin = 20, p.zoom_Xmax = 60, p.user_zoom_xmin = 20, p.user_zoom_xmax = 60, p.user_zoom_ymax = 12500;
  p.first_y = 0, p.last_y = 12500, p.first_X = 10, p.last_X = 90.5f;
  p.cadre.largeur = 0.7f, p.frame_line_thickness = 2, p.major_X_tics = {2, 6}, p.minor_X_tics = {1, 3};
  p.grad_X.nb = 8, p.X_tics_number = 2, p.Y_tics_number = 2, p.tics_space = {20, 1}, p.prf_diff_shift = 0.5f;
  p.legend_X.text = "2theta (deg.)", p.legend_Y.text = "Intensity", p.legend_main.text = "Quartz";
  p.legend_X.position_X = 0.6f, p.legend_main.position_X = -1, p.legend_Y.rotation = 90;
  p.NPHASE = 3, p.nb_item = 15;
  p.write_indices_reflexion(1) = true;

  // Only the presence of the variable counts here; its value is not looked at.
  const bool shots = std::getenv("KIT_SHOT_DIR") != nullptr;
  // The name serves both as the failure trace and as the end of the picture's name, so it should
  // stay unique. Some of the open functions capture p by reference, so the table must not outlive
  // it.
  struct Dialog {
    const char* name;
    const char* close;
    std::function<void()> open;
  };
  // Order matters, because the rows share p and what one sets stays for the next: excluded_regions
  // leaves nb_item at 10, and p1 leaves data_tof true. Item numbers in the close lines may depend
  // on that state as well. The constant-wavelength box has its Cancel at 50 + 9 * npeak, so 3
  // peaks give 77 while 2 would give 68; change npeak and the click must change with it.
  const Dialog dialogs[] = {
      {"same_for_all", "click 4", [] { tvm::dialog_box_same_for_all("marker"); }},
      {"style", "click 9", [] { tvm::dialog_box_select_style(1); }},
      {"pen_width", "click 4", [] { tvm::dialog_box_select_pen_width(1); }},
      {"marker", "click 13", [] { tvm::dialog_box_select_marker(1); }},
      {"write_grad", "click 4", [] { tvm::dialog_box_write_grad(); }},
      {"orientation", "close", [] { tvm::orientation_box(); }},
      {"bitmap_sizes", "click 6", [] {
         // The call takes named variables, so the sizes need locals; they are dropped when the box
         // closes.
         int32_t w = 800, h = 600;
         tvm::bitmap_sizes_dialog_box(w, h);
       }},
      {"lines3d", "click 3", [] { tvm::dialog_box_3dlines_step(); }},
      {"xy_line", "click 5", [] { tvm::select_xy_line_value("Y"); }},
      {"focus", "click 6", [] { tvm::dialog_box_focus(); }},
      {"zoom", "click 10", [] { tvm::dialog_box_zoom(); }},
      {"extrema", "click 37", [] { tvm::new_dialog_box_zoom(); }},
      {"frame_width", "click 4", [] { tvm::dialog_box_frame_width(); }},
      {"frame_features", "click 33", [] { tvm::dialog_box_frame_features(); }},
      {"graduations", "click 14", [] { tvm::dialog_box_graduations(); }},
      {"grille", "click 4", [] { tvm::dialog_box_grille(); }},
      {"legende", "click 8", [] { tvm::dialog_box_legende(); }},
      {"tics_positions", "click 8", [] { tvm::dialog_box_tics_positions(); }},
      {"legend_positions", "click 21", [] { tvm::select_legends_positions(); }},
      {"reflexion1", "click 3", [] { tvm::reflexion_text_dialog_box1(); }},
      {"reflexion_2t_d", "click 4", [] { tvm::reflexion_text_dialog_box_2t_d(); }},
      {"reflexion2", "click 4", [] { tvm::reflexion_text_dialog_box2(); }},
      {"reflexion3", "click 15", [] { tvm::reflexion_text_dialog_box3(); }},
      {"enter_integer", "click 4", [] { int32_t n = 3; tvm::dialog_box_enter_integer("iterations", n); }},
      {"excluded_regions", "click 10", [&p] { p.nb_item = 10; tvm::dialog_box_excluded_regions(); }},
      {"background_threshold", "click 6", [] { tvm::dialog_box_background_threshold(); }},
      {"peak_thresholds", "click 16", [] { tvm::dialog_box_peak_thresholds(); }},
      {"format", "click 20", [] { std::string f; tvm::dialog_box_format(f); }},
      {"format_raw", "click 11", [] { std::string f; tvm::dialog_box_format_raw_data(f); }},
      {"format_rietveld", "click 11", [] { std::string f; tvm::select_rietveld_format(f); }},
      {"gsas_kind", "close", [] { tvm::dialog_box_2theta_tof(); }},
      {"instrm11", "click 4", [] { int32_t n = 1; tvm::instrm11_data_type(n); }},
      {"zero_shifts", "click 8", [] { tvm::dialog_box_zero_shifts(); }},
      {"shifts", "click 6", [] { tvm::dialog_box_shifts(); }},
      {"offsets", "click 6", [] { tvm::dialog_box_offsets(1); }},
      {"select_files", "click 6", [] { tvm::dialog_box_select_files(); }},
      {"new_select_files", "click 4", [] { tvm::new_dialog_box_select_files(); }},
      {"sections", "click 9", [] { tvm::dialog_box_select_sections(); }},
      {"detectors", "click 12", [&p] { p.num_section_to_plot = 1; tvm::dialog_box_select_detecteurs(); }},
      {"columns_xyn", "click 9", [] { std::vector<int32_t> x, y; tvm::save_colonnes_dialog_box(x, y); }},
      {"columns_xyy", "click 7", [] { std::vector<int32_t> y; tvm::save_colonnes_yy_dialog_box(y); }},
      {"extension", "click 4", [] { std::string e = "dat"; tvm::get_extension_box(e); }},
      {"x_space", "click 6", [] { tvm::dialog_box_x_space(); }},
      {"wavelength", "click 4", [] { tvm::select_longueurdonde(1); }},
      {"p1", "click 4", [&p] { p.data_tof = true; tvm::coefficient_passage(1); }},
      {"limits_instrm0", "click 10", [&p] { p.num_file_on_screen = 1; int32_t f = 0; tvm::dialog_box_2theta_limits(f); }},
      {"limits_xy", "click 7", [] { int32_t h = 0; tvm::dialog_box_2theta_limits_xy(h); }},
      {"cps", "click 4", [] { bool c = false; tvm::dialog_box_cps(c); }},
      {"kvmic", "click 4", [] { tvm::kvmic_dialog_box(); }},
      {"plot_type", "click 6", [] { tvm::select_plot_type(); }},
      {"caglioti", "click 16", [] { float a = 10, b = 150; tvm::dialog_box_caglioti_params(a, b); }},
      {"irf_hg_hl", "click 21", [] { float a = 10, b = 150; tvm::dialog_box_irf_hg_hl(a, b, 1); }},
      {"cwl_parameters", "click 77", [&p] { p.npeak = 3; tvm::cwl_dialog_box_pelvora_parameters(); }},
      {"tof_parameters", "click 80", [&p] { p.npeak = 3; tvm::tof_diffraction::tof_dialog_box_pelvora_parameters(); }},
      {"diffractometer", "click 12", [] { tvm::dialog_box_diffractometer(); }},
      {"u_v_w", "click 12", [] { tvm::dialog_box_u_v_w(); }},
      {"irf_range", "click 7", [] { float a = 10, b = 150; tvm::dialog_box_irf_ireso_4(a, b); }},
  };
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name);
    // Cleared for every row, so that a true value left by an earlier dialog cannot fail this one.
    p.click_on_ok = false;
    // The script is queued before the box opens, so its answers are already waiting. The picture
    // line precedes the closing one, since the box must still be up: style gives "shot
    // tavimore_dialog_style" then "click 9", or just "click 9" without pictures.
    it::play_script((shots ? std::string("shot tavimore_dialog_") + d.name + "\n" : std::string()) + d.close + "\n");
    d.open();
    // Script lines left over mean that the box did not open or did not take its closing line.
    EXPECT_TRUE(it::script_finished());
    EXPECT_FALSE(p.click_on_ok);
  }
  // The modeless reading box, pictured while it is up.
  p.current_file_name = "/data/quartz.dat";
  tvm::create_reading_data_box("read");
  EXPECT_TRUE(it::window_exists(p.reading_data_box));
  it::play_script(shots ? "shot tavimore_dialog_reading_box\n" : "");
  // This box returns control while it is still up, so the test handles the messages itself. The 40
  // rounds bound the wait: a stuck script fails the next check instead of hanging the test.
  for (int i = 0; i < 40 && !it::script_finished(); ++i) it::process_messages(50);
  EXPECT_TRUE(it::script_finished());
  // No script line closes this box, so it is destroyed by hand.
  it::destroy_window(p.reading_data_box);
  // Nothing redrawn: the older zoom only refreshed the data extremes.
  EXPECT_TRUE(tvm_test::recorded_calls().empty());
  // Resets the shared dialog state again for whatever test runs next. The checks above are all
  // EXPECTs, which do not leave the test, so a failed one still lets this line run.
  tvm::dialog_state().reset();
}

}  // namespace
