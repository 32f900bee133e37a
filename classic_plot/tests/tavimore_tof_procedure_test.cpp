// The time-of-flight fit as the user runs it: clicks on the plot window, the command that
// turns picked heights into intensities and loops on its box, the box answered by script,
// and the input-file road that loads the fitted profile through the profile reader.
#include <cmath>
#include <filesystem>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/readout.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/tof_diffraction.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/tests/tavimore_pattern_test_support.h"
#include "kit/front_items/drawing.h"

namespace tvm_test {
namespace {

namespace tof = tvm::tof_diffraction;

class TofProcedure : public PatternLoading {
 protected:
  void SetUp() override {
    PatternLoading::SetUp();
    tof::state().reset();
    tvm::tof_fit_params().reset();
    tvm::Tavimore_params& p = store();
    p.run_Tavimore_by_command_line = true;
    tvm::rw_main();
    p.data_tof = true, p.data_2theta = false;
    tvm::set_redraw_hook([] {});
  }
  void frame(float x0, float x1, float y0, float y1) {
    tvm::Tavimore_params& p = store();
    p.cadre.largeur = 0.7f, p.cadre.gauche = 0.15f, p.cadre.droite = 0.85f;
    p.zoom_Xmin = x0, p.zoom_Xmax = x1, p.zoom_Ymin = y0, p.zoom_Ymax = y1;
    tvm::new_graduations();
  }
  static kit::items::MouseEvent at(int32_t code, float x, float y) {
    tvm::Tavimore_params& p = store();
    float px = 0, py = 0;
    tvm::get_coord_pixel("X", x, px);
    tvm::get_coord_pixel("Y", y, py);
    const auto [u, v] = kit::items::to_portions(p.fenetre_principale, 1000, 1000);
    kit::items::MouseEvent e;
    e.code = code, e.window = p.fenetre_principale;
    e.x = static_cast<int32_t>(std::lround(double(px) * 1000 / u));
    e.y = static_cast<int32_t>(std::lround(double(py) * 1000 / v));
    return e;
  }
  static std::pair<float, float> click(float x, float y) {
    const kit::items::MouseEvent e = at(512, x, y);
    tof::tof_pelvora_proc(e);
    const auto [u, v] = kit::items::to_portions(e.window, e.x, e.y);
    float dx = 0, dy = 0;
    tvm::get_position_curseur("X", static_cast<float>(u), dx);
    tvm::get_position_curseur("Y", static_cast<float>(v), dy);
    return {dx, dy};
  }
  static void start_selection() {
    tvm::Tavimore_params& p = store();
    p.npeak = 0, p.pelvora_selected_point = 0, p.pelvora_calcul = true, p.pelvora_again = false;
  }
  static float& pv(int32_t k) { return tof::state().tof_state.pv[static_cast<std::size_t>(k - 1)]; }
  static int32_t& code(int32_t k) { return tof::state().tof_state.code[static_cast<std::size_t>(k - 1)]; }
};

TEST_F(TofProcedure, ClicksPickTheBackgroundAndOneTopAPeak) {
  frame(10000, 30000, 0, 1000);
  tvm::Tavimore_params& p = store();
  start_selection();
  click(9000, 100);  // outside: still the left background next
  EXPECT_EQ(p.pelvora_selected_point, 0);
  const auto [xa, ya] = click(12000, 100);
  const auto [xb, yb] = click(28000, 60);
  EXPECT_EQ(tof::state().TOF_init, xa);
  EXPECT_EQ(tof::state().tof_bkg_pos[1], xb);
  EXPECT_EQ(it::status_text(1), "Mouse: Left: select intensity and position / Right: cancel");
  auto line = [&](float x) { return ya + (yb - ya) / (xb - xa) * (x - xa); };
  const auto [x1, y1] = click(15000, 600);
  const auto [x2, y2] = click(22000, 20);  // below the background line
  EXPECT_EQ(p.npeak, 2);
  EXPECT_FLOAT_EQ(pv(9), x1);
  EXPECT_NEAR(pv(10), y1 - line(x1), 1e-3);
  EXPECT_FLOAT_EQ(pv(15), x2);
  EXPECT_LT(pv(16), 0.0f);
  // The right click runs the fit, which first asks for a resolution file: cancelled, the
  // selection ends.
  it::play_script("answer 0\n");
  tof::tof_pelvora_proc(at(2048, 0, 0));
  EXPECT_TRUE(it::script_finished());
  const std::string asked = "Select an IRF file (IRESO=5): | IRF files|*.IRF| | 4096";
  EXPECT_EQ(it::log().of("file"), std::vector<std::string>{asked});
  EXPECT_FALSE(p.pelvora_calcul);

  // The sixteenth peak is refused; a right click before any peak abandons.
  p.npeak = 15, p.pelvora_selected_point = 17, p.pelvora_calcul = true;
  it::play_script("answer 1\n");
  click(20000, 500);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(last_box(), "Tavimore message: Profile fitting procedure | !! Maximum peaks number = 15 !! | style 0");
  EXPECT_EQ(p.npeak, 15);
  start_selection();
  click(12000, 100);
  click(28000, 60);
  tof::tof_pelvora_proc(at(2048, 0, 0));
  EXPECT_FALSE(p.pelvora_calcul);
  EXPECT_EQ(it::log().of("file"), std::vector<std::string>{asked}) << "no fit, no second question";
}

TEST_F(TofProcedure, HeightsBecomeIntensitiesWithEachPeaksOwnWidth) {
  tvm::Tavimore_params& p = store();
  p.scroll_name.irf = dir.file("bank.irf", "bank\nD2TOF 10000\nSIGMA 2 300 20\nEND\n");
  tof::state().Nbac = 2;
  p.npeak = 2, p.pelvora_again = false;
  pv(9) = 15000, pv(10) = 100, pv(15) = 25000, pv(16) = -100;
  // The file read, then the box opened with the intensities and cancelled (the box stores
  // nothing on Cancel: what is left is what it showed).
  it::play_script("click 67\n");
  tof::tof_pelvora_procedure();
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(tvm::tof_fit_params().tof_dtt1, 10000.0f);
  auto width = [](float d) { return std::sqrt(8.0f * std::log(2.0f) * (2.0f * d * d * d * d + 300.0f * d * d + 20.0f)); };
  EXPECT_FLOAT_EQ(pv(10), 100.0f * width(1.5f));
  EXPECT_FLOAT_EQ(pv(16), -100.0f * width(2.5f));
  EXPECT_GT(std::fabs(pv(16)), std::fabs(pv(10))) << "the larger width at the larger d";
  EXPECT_FLOAT_EQ(pv(4), 300.0f) << "the file's Sig-1 in the fit's vector";
  EXPECT_EQ(p.npeak, 0) << "cancelled";
  EXPECT_EQ(p.IRESO, 5);
}

// The box's item numbers (1-based) for two peaks.
constexpr int peak_field(int k, int j) { return 39 + 13 * (k - 1) + 2 * j; }
constexpr int cycles = 39 + 26, ok = 40 + 26, cancel = 41 + 26, load_irf = 43 + 26, keep1 = 44 + 26;

class TofBox : public TofProcedure {
 protected:
  void SetUp() override {
    TofProcedure::SetUp();
    tvm::Tavimore_params& p = store();
    tof::Tof_diffraction& s = tof::state();
    p.npeak = 2, p.pelvora_again = false, p.log_file = false;
    s.TOF_init = 12000, s.TOF_fin = 28000;
    tvm::tof_fit_params().tof_dtt1 = 10000;
    p.alfa0 = 0.01f, p.alfa1 = 0.06f, p.beta0 = 0.02f, p.beta1 = 0.016f;
    p.sig2 = 0, p.sig1 = 300, p.sig0 = 20, p.gamma2 = 0, p.gamma1 = 30, p.gamma0 = 0;
    s.resolution_defaults = true;
    pv(9) = 15000, pv(10) = 5000, pv(15) = 22000, pv(16) = 3000;
  }
  void run(const std::string& script) {
    it::play_script(script);
    tof::tof_dialog_box_pelvora_parameters();
    EXPECT_TRUE(it::script_finished());
  }
};

TEST_F(TofBox, DefaultsFromTheResolutionFileOnlyWhenItIsNew) {
  tvm::Tavimore_params& p = store();
  run("type " + std::to_string(peak_field(2, 2)) + " \"\"\ntype " + std::to_string(cycles) + " \"150\"\nclick " +
      std::to_string(ok) + "\n");
  EXPECT_EQ(p.nb_item, 14 * 2 + 43);
  EXPECT_FLOAT_EQ(pv(1), 0.01f + 0.06f / 2.0f);
  EXPECT_FLOAT_EQ(pv(2), 0.02f + 0.016f / 16.0f);
  EXPECT_GT(pv(6), 0.0f);
  EXPECT_EQ(tof::state().tof_conditions.icyc, 99);
  EXPECT_EQ(pv(17), 0.0f) << "a blank field reads 0.0";
  EXPECT_TRUE(p.pelvora_calcul);
  EXPECT_TRUE(p.Lecture_ok);
  EXPECT_EQ(code(7), 1);
  EXPECT_EQ(code(9), 1);
  EXPECT_EQ(code(11), 0);
  // After a fit: the refined values and flags are shown again, not the file's defaults.
  pv(1) = 0.123f, code(1) = 1, code(7) = 0, code(11) = 1;
  p.pelvora_again = true;
  run("click " + std::to_string(cancel) + "\n");
  EXPECT_FLOAT_EQ(pv(1), 0.123f);
  EXPECT_FALSE(p.pelvora_calcul);
  run("click " + std::to_string(ok) + "\n");
  EXPECT_EQ(code(1), 1);
  EXPECT_EQ(code(7), 0);
  EXPECT_EQ(code(11), 1);
  // "Load IRF file": the file chosen, its kind kept (5) and read; its defaults at the next
  // opening.
  const std::string irf = dir.file("new.irf", "new\nD2TOF 10000\nSIGMA 0 300 20\nALFBE 0.5 0.02 0.06 0.016\nEND\n");
  run("click " + std::to_string(load_irf) + "\nanswer 1 \"" + irf + "\"\nclick 8\n");
  EXPECT_EQ(p.IRESO, 5);
  EXPECT_FLOAT_EQ(p.alfa0, 0.5f);
  EXPECT_TRUE(p.load_irf_file);
  tof::state().resolution_defaults = true;  // as the command sets it after the new file
  run("click " + std::to_string(cancel) + "\n");
  EXPECT_FLOAT_EQ(pv(1), 0.5f + 0.03f);
}

TEST_F(TofBox, OkSavesTheStartingValuesAsAnInputFile) {
  murv_test::ScratchDir work("tvm_tof_box", true);
  tvm::Tavimore_params& p = store();
  p.file_type.PELVORA = true;
  p.fichier_reduit = "run.dat";
  tof::state().tof_jobt = 2;
  run("click " + std::to_string(ok) + "\n");
  const std::vector<std::string> l = lines_of(work.read("old_pelvora_TOF.pik"));
  ASSERT_EQ(l.size(), 11u + 4u + 2u + 2u);
  EXPECT_EQ(l[0], "TITLE: run.dat");
  EXPECT_EQ(l[2].substr(30), "     2     2    30     0     2     0     0    50     0     0");
  EXPECT_EQ(l[14], "    28000.0000        0.0000     1");
  EXPECT_EQ(l[17], "    15000.0000     5000.0000        0.0000        0.0000        0.0000        0.0000   1 1 0 0 0 0");
}

TEST_F(TofBox, NoCoefficientNoPeakInsideAndRemovedPeaks) {
  tvm::Tavimore_params& p = store();
  // d to TOF 0: the warning, the box again; the alpha defaults are not recomputed.
  tvm::tof_fit_params().tof_dtt1 = 0;
  pv(1) = 0.7f;
  run("type 6 \"0\"\nclick " + std::to_string(ok) + "\nanswer 1\n");
  EXPECT_FALSE(p.Lecture_ok);
  EXPECT_FALSE(p.pelvora_calcul);
  EXPECT_FLOAT_EQ(pv(1), 0.7f);
  EXPECT_EQ(last_box(), "Tavimore warning! |  d to TOF coefficient must absolutely be entered ! | style 0");
  // A peak at TOF_init is outside; the kept one takes its own flags.
  tvm::tof_fit_params().tof_dtt1 = 10000;
  pv(9) = 12000, code(20) = 1;
  p.pelvora_again = true;
  run("check " + std::to_string(peak_field(2, 5) + 1) + " 1\nclick " + std::to_string(ok) + "\n");
  EXPECT_EQ(p.npeak, 1);
  EXPECT_FLOAT_EQ(pv(9), 22000.0f);
  EXPECT_EQ(code(14), 1) << "the eta flag of the second peak moved with it";
  EXPECT_EQ(p.pelvora_selected_point, 4);
  // Unticking the first keep box of two leaves the second; none in range: the warning.
  p.npeak = 2;
  pv(9) = 15000, pv(15) = 29000;
  run("check " + std::to_string(keep1) + " 0\nclick " + std::to_string(ok) + "\nanswer 1\n");
  EXPECT_EQ(p.npeak, 0);
  EXPECT_EQ(last_box(), "Tavimore warning! |  !! No reflexions in the TOF range !! | style 0");
}

TEST_F(TofProcedure, AnInputFileJobLoadsItsProfileThroughTheProfileReader) {
  murv_test::ScratchDir work("tvm_tof_proc", true);
  tvm::Tavimore_params& p = store();
  const std::string data = dir.path("tof_three_peaks.dat");
  std::filesystem::copy_file(KV_TEST_DATA + "/fitting/tof_three_peaks.dat", data);
  const std::string job =
      "three peaks\n13000 28000 2 3 60 10 2 0 0 50 0 5.0\n10000.0\n0.04 1\n0.025 1\n0 0\n250 1\n20 0\n0 0\n"
      "13000 45 1\n28000 35 1\n15010 180000 0 0 0 0 1 1 0 0 0 0\n20010 140000 0 0 0 0 1 1 0 0 0 0\n"
      "26010 90000 0 0 0 0 1 1 0 0 0 0\n";
  const std::string input = dir.file("tof.pik", job);
  p.fit_from_pik = true, p.run_tavimore_by_command_file = true;
  p.Npat = 0;
  it::play_script("answer 1 \"" + input + "\"\nanswer 1 \"" + data + "\"\n");
  tof::tof_pelvora_procedure();
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(p.current_file_name.trim(), dir.path("tof_three_peaks_TOF.prf"));
  EXPECT_EQ(p.Num_file_format, 101);
  ASSERT_TRUE(p.Lecture_ok) << last_box();
  EXPECT_EQ(p.nombre_de_points(1), 3001);
  EXPECT_FLOAT_EQ(p.X(1, 1), 13000.0f);
  EXPECT_NEAR(p.X(2, 4), pv(15), 1e-3) << "the second peak's position among the reflections";
}

// A work array of the box that cannot be had: named in a message, the box not shown, the
// flags as they were.
TEST_F(TofBox, AWorkArrayThatCannotBeHadIsNamedAndTheBoxIsNotShown) {
  tvm::Tavimore_params& p = store();
  for (const char* array : {"dialog", "edit_box", "check_box"}) {
    SCOPED_TRACE(array);
    p.add_peaks = p.load_irf_file = p.pelvora_calcul = true, p.Lecture_ok = false;
    tof::state().tof_conditions.icyc = 0;
    tvm::fail_allocation_of(array);
    run("answer 1\n");
    EXPECT_EQ(last_box(), std::string("Tavimore message:  |  >> Allocation problem: ") + array + " ! | style 0");
    EXPECT_TRUE(p.add_peaks && p.load_irf_file && p.pelvora_calcul);
    EXPECT_FALSE(p.Lecture_ok);
    EXPECT_EQ(tof::state().tof_conditions.icyc, 0);
    EXPECT_FLOAT_EQ(pv(1), 0.0f) << "no default from the resolution file either";
  }
  tvm::fail_allocation_of("");
}

}  // namespace
}  // namespace tvm_test
