// The constant-wavelength fit as the user runs it: clicks on the plot window go through
// the mouse procedure into starting values, the fitting command loops on its box and the
// resolution file, the automatic single-peak fit cuts and restores the pattern, and a whole
// mouse-selected doublet fit is checked against scipy.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/readout.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/fitting/tof_diffraction.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/shell/start.h"
#include "classic_plot/tests/tavimore_pattern_test_support.h"
#include "classic_plot/records/menu_state.h"
#include "kit/front_items/drawing.h"

namespace tvm_test {
namespace {

class CwlProcedure : public PatternLoading {
 protected:
  void SetUp() override {
    PatternLoading::SetUp();
    tvm::cw_diffraction_pv().reset();
    tvm::cwl_fit_state().reset();
    tvm::cwl_selection_state().reset();
    tvm::Tavimore_params& p = store();
    p.run_Tavimore_by_command_line = true;
    tvm::rw_main();
    p.data_2theta = true;
    p.eps = 1.0e-6f;
  }
  // The plot's frame and mapping over x0..x1, y0..y1.
  void frame(float x0, float x1, float y0, float y1) {
    tvm::Tavimore_params& p = store();
    p.cadre.largeur = 0.7f, p.cadre.gauche = 0.15f, p.cadre.droite = 0.85f;
    p.zoom_Xmin = x0, p.zoom_Xmax = x1, p.zoom_Ymin = y0, p.zoom_Ymax = y1;
    tvm::new_graduations();
  }
  // The event of a mouse button or move at the data point (x, y), through the window's pixels.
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
  // A left click at (x, y); the data point the procedure sees there.
  static std::pair<float, float> click(float x, float y) {
    const kit::items::MouseEvent e = at(512, x, y);
    tvm::cwl_pelvora_proc(e);
    const auto [u, v] = kit::items::to_portions(e.window, e.x, e.y);
    float dx = 0, dy = 0;
    tvm::get_position_curseur("X", static_cast<float>(u), dx);
    tvm::get_position_curseur("Y", static_cast<float>(v), dy);
    return {dx, dy};
  }
  static void right_click() { tvm::cwl_pelvora_proc(at(2048, 0, 0)); }
  // The selection as the "&Profile fitting" command starts it.
  static void start_selection() {
    tvm::Tavimore_params& p = store();
    p.npeak = 0, p.pelvora_selected_point = 0, p.pelvora_calcul = true, p.pelvora_again = false;
  }
  static float& pv(int32_t k) { return tvm::cw_diffraction_pv().vs.pv[static_cast<std::size_t>(k - 1)]; }
  static int32_t& code(int32_t k) { return tvm::cw_diffraction_pv().vs.code[static_cast<std::size_t>(k - 1)]; }
  // The right click runs the fitting command: no resolution file, then its box answered
  // with "Add peak(s)" (item 51 + 9 npeak), so that the selection goes on.
  static void right_click_and_add(int32_t npeak) {
    it::play_script("answer 0\nclick " + std::to_string(51 + 9 * npeak) + "\n");
    right_click();
    EXPECT_TRUE(it::script_finished());
  }
  static int32_t opened_boxes() {
    int32_t n = 0;
    for (const std::string& d : it::log().of("dialog"))
      n += d == "open Starting parameters for CWL data profile fitting procedure";
    return n;
  }
};

// --- the mouse selection ---------------------------------------------------------------

TEST_F(CwlProcedure, ClicksBecomeBackgroundPeaksAndStartingValues) {
  frame(20, 40, 0, 1000);
  start_selection();
  tvm::Tavimore_params& p = store();
  tvm::Cw_diffraction_pv& s = tvm::cw_diffraction_pv();
  // Outside the range: nothing counts, the next click is still the left background.
  click(19.5f, 300);
  click(30, 1200);
  EXPECT_EQ(p.pelvora_selected_point, 0);
  const auto [xa, ya] = click(22, 100);
  const auto [xb, yb] = click(38, 140);
  EXPECT_EQ(p.pelvora_selected_point, 2);
  EXPECT_EQ(s.ain, xa);
  EXPECT_EQ(s.bac_pos[1], xb);
  EXPECT_EQ(pv(10), ya);
  EXPECT_EQ(it::status_text(1), "Mouse: Left : select intensity / Right: cancel");
  auto line = [&](float x) { return ya + (yb - ya) / (xb - xa) * (x - xa); };
  // Peak 1: top, then its half width on the left; the mirror mark lies on the right.
  const auto [x1, y1] = click(30, 600);
  EXPECT_EQ(it::status_text(1), "Mouse: Left : select Fwhm / Right: cancel");
  const auto [h1, hy1] = click(29.6f, 350);
  const float w1 = 2 * std::fabs(h1 - x1);
  EXPECT_EQ(p.npeak, 1);
  EXPECT_FLOAT_EQ(pv(12), x1);
  EXPECT_NEAR(pv(13), y1 - line(x1), 1e-3);
  EXPECT_FLOAT_EQ(pv(14), w1);
  float mirror = 0;
  tvm::get_coord_pixel("X", h1 + w1, mirror);
  EXPECT_FLOAT_EQ(tvm::cwl_selection_state().mirror_pixel_x, mirror);
  // Peak 2 below the background line, its half width on the right.
  const auto [x2, y2] = click(34, 50);
  const auto [h2, hy2] = click(34.3f, 40);
  const float w2 = 2 * std::fabs(h2 - x2);
  EXPECT_LT(pv(17), 0.0f);
  tvm::get_coord_pixel("X", h2 - w2, mirror);
  EXPECT_FLOAT_EQ(tvm::cwl_selection_state().mirror_pixel_x, mirror);
  (void)hy1, (void)hy2;

  // The right click: intensity = FWHM x height, shifts cleared, W the square mean width;
  // the fitting command asks for a resolution file and opens its box.
  const float height1 = pv(13), height2 = pv(17);
  right_click_and_add(2);
  EXPECT_EQ(it::log().of("file"), std::vector<std::string>{"Select an IRF file: | IRF files|*.IRF| | 4096"});
  EXPECT_EQ(opened_boxes(), 1);
  EXPECT_FLOAT_EQ(pv(13), w1 * height1);
  EXPECT_FLOAT_EQ(pv(17), w2 * height2);
  EXPECT_LT(pv(17), 0.0f);
  EXPECT_EQ(pv(14), 0.0f);
  EXPECT_EQ(pv(18), 0.0f);
  EXPECT_FLOAT_EQ(pv(6), (0.5f * (w1 + w2)) * (0.5f * (w1 + w2)));

  // "Add peak(s)": the selection goes on at the next peak; only the new peak is converted
  // and W keeps its value.
  EXPECT_TRUE(p.add_peaks);
  EXPECT_EQ(it::status_text(1), "Mouse: Left: select intensity / Right: Valid & cancel");
  const float w_before = pv(6), i1 = pv(13), i2 = pv(17);
  p.pelvora_selected_point = 2 * p.npeak + 2;
  const auto [x3, y3] = click(25, 500);
  const auto [h3, hy3] = click(25.2f, 300);
  const float height3 = pv(21);
  right_click_and_add(3);
  EXPECT_EQ(opened_boxes(), 2);
  EXPECT_EQ(p.npeak, 3);
  EXPECT_FLOAT_EQ(pv(13), i1);
  EXPECT_FLOAT_EQ(pv(17), i2);
  EXPECT_FLOAT_EQ(pv(21), 2 * std::fabs(h3 - x3) * height3);
  EXPECT_FLOAT_EQ(pv(6), w_before);
  (void)y3, (void)hy3;
}

TEST_F(CwlProcedure, OnePeakKeepsWAtZeroAndItsWidthAsShift) {
  frame(20, 40, 0, 1000);
  start_selection();
  pv(6) = 0.3f;
  // Two background clicks at one abscissa: a flat background, no division by zero.
  click(25, 100);
  click(25, 100);
  EXPECT_EQ(tvm::cwl_selection_state().slope, 0.0f);
  const auto [x, y] = click(30, 700);
  const auto [h, hy] = click(30.25f, 400);
  right_click_and_add(1);
  EXPECT_EQ(pv(6), 0.0f);
  EXPECT_FLOAT_EQ(pv(14), 2 * std::fabs(h - x));
  EXPECT_TRUE(std::isfinite(pv(13)));
  (void)y, (void)hy;
}

TEST_F(CwlProcedure, RightClickBeforeAnyPeakAbandonsAndTheSixteenthIsRefused) {
  frame(20, 40, 0, 1000);
  tvm::Tavimore_params& p = store();
  int32_t redraws = 0;
  tvm::set_redraw_hook([&] { ++redraws; });
  start_selection();
  click(22, 100);
  click(38, 100);
  tvm::new_status();
  right_click();
  EXPECT_FALSE(p.pelvora_calcul);
  EXPECT_FALSE(p.pelvora_again);
  EXPECT_EQ(p.nb_status_in_status_bar, 6) << "the default status bar";
  EXPECT_EQ(redraws, 1);
  EXPECT_TRUE(it::log().of("file").empty()) << "no fit";
  EXPECT_EQ(opened_boxes(), 0);

  p.npeak = 15, p.pelvora_selected_point = 32;
  it::play_script("answer 1\n");
  click(30, 500);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(last_box(), "tavimore message: Profile fitting procedure | !! Maximum peaks number = 15 !! | style 0");
  EXPECT_EQ(p.pelvora_selected_point, 32);
  EXPECT_EQ(p.npeak, 15);
}

// --- the fitting command ---------------------------------------------------------------

class CwlCommand : public CwlProcedure {
 protected:
  void SetUp() override {
    CwlProcedure::SetUp();
    tvm::Tavimore_params& p = store();
    p.npeak = 2;
    for (int32_t k = 1; k <= 2; ++k) pv(14 + 4 * (k - 1)) = 0.2f * static_cast<float>(k);
    tvm::set_redraw_hook([] {});
  }
  // The answers to the resolution-file chooser and its kind dialog: the file, the kind's
  // button ticked in place of IRESO 4's (item 5) and OK.
  static std::string resolution_file(const std::string& path, int32_t ireso) {
    const int32_t item = ireso == -1 ? 1 : ireso == 8 ? 7 : ireso + 1;
    return "answer 1 \"" + path + "\"\n" + (item == 5 ? "" : "check 5 0\ncheck " + std::to_string(item) + " 1\n") +
           "click 8\n";
  }
  static int32_t opened_boxes() {
    int32_t n = 0;
    for (const std::string& d : it::log().of("dialog"))
      n += d == "open Starting parameters for CWL data profile fitting procedure";
    return n;
  }
  // The box's buttons for two peaks (1-based, as the script counts them).
  static constexpr int cancel = 68, add = 69, load_irf = 70;
};

TEST_F(CwlCommand, AResolutionFileOfATableKindKeepsThePickedWidths) {
  tvm::Tavimore_params& p = store();
  const std::string table =
      dir.file("table.irf", "table\n! table\nWAVE 1.5406\n3\n10 0.1 0.01\n80 0.2 0.02\n150 0.3 0.03\n");
  const std::string formula = dir.file("formula.irf", "formula\n0.011 -0.02 0.03 0 0.05 0\n");
  struct Case {
    int32_t ireso;
    bool kept;
  } cases[] = {{4, true}, {8, true}, {1, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ireso);
    pv(14) = 0.2f, pv(18) = 0.4f;
    p.pelvora_again = false, p.scroll_name.irf = "";
    p.vs.code[0] = 0;
    code(1) = 1;
    // The file and its kind, then the box cancelled: it stores nothing, so the fit's vector
    // holds what it opened with.
    it::play_script(resolution_file(c.kept ? table : formula, c.ireso) + "click " + std::to_string(cancel) + "\n");
    tvm::cwl_pelvora_procedure("");
    EXPECT_TRUE(it::script_finished());
    EXPECT_EQ(p.IRESO, c.ireso);
    EXPECT_FLOAT_EQ(pv(14), c.kept ? 0.2f : 0.0f);
    EXPECT_FLOAT_EQ(pv(18), c.kept ? 0.4f : 0.0f);
    // An analytical file's U, V, W and cleared flags reach the fit's vector.
    EXPECT_FLOAT_EQ(pv(4), c.kept ? 0.0f : 0.011f);
    EXPECT_EQ(code(1), c.kept ? 1 : 0);
    // Cancel: no peaks left, no fit.
    EXPECT_EQ(p.npeak, 0);
    EXPECT_FALSE(p.pelvora_again);
    p.npeak = 2;
    pv(4) = 0;
  }
}

TEST_F(CwlCommand, TheBoxComesBackAfterLoadingAResolutionFileAndAddPeaksResumesTheSelection) {
  tvm::Tavimore_params& p = store();
  p.pelvora_again = true;  // a fit was run: no resolution file is asked for first
  p.Lecture_ok = p.IRF_known = true, p.IRESO = 1;
  const std::string irf = dir.file("u.irf", "u\n0.02 -0.02 0.03 0 0.05 0\n");
  // The box, its "Load IRF file" with the file and kind, the box again and "Add peak(s)".
  it::play_script("click " + std::to_string(load_irf) + "\n" + resolution_file(irf, 1) + "click " +
                  std::to_string(add) + "\n");
  tvm::cwl_pelvora_procedure("");
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(opened_boxes(), 2);
  EXPECT_EQ(it::log().of("file").size(), 1u);
  EXPECT_FLOAT_EQ(pv(4), 0.02f) << "the loaded file's U in the fit's vector";
  EXPECT_TRUE(p.add_peaks);
  EXPECT_EQ(it::status_text(1), "Mouse: Left: select intensity / Right: Valid & cancel");
}

TEST(CwlProfileName, TheLoaderTakesTheNameTheWriterUses) {
  const std::pair<const char*, const char*> cases[] = {{"/d/sample.dat", "/d/sample_PF.PLV"},
                                                       {"sample_PF.dat", "sample_PF_PF.PLV"},
                                                       {"a.b.xy", "a.b_PF.PLV"},
                                                       {"noname", "tvm_PF.PLV"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(tvm::cwl_profile_file_name(in), out) << in;
}

// The fits name their outputs after the data file up to the last "." of the file's own name:
// a folder's dot is none, so a name without one takes the fixed stem, never a cut folder.
TEST(FitOutputNames, TheDotOfTheFilesOwnNameCounts) {
  struct Case {
    const char *data, *stem, *plv, *code, *tof;
  };
  const Case cases[] = {
      {"/d/sample.dat", "/d/sample", "/d/sample_PF.PLV", "/d/sample", "/d/sample_TOF.prf"},
      {"/d/run.v2/s.1.dat", "/d/run.v2/s.1", "/d/run.v2/s.1_PF.PLV", "/d/run.v2/s.1", "/d/run.v2/s.1_TOF.prf"},
      {"/d/run.v2/sample", "tvm", "tvm_PF.PLV", "", "_TOF.prf"},
      {"C:\\d.1\\x", "tvm", "tvm_PF.PLV", "", "_TOF.prf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(tvm::cwl_file_stem(c.data), c.stem);
    EXPECT_EQ(tvm::cwl_profile_file_name(c.data), c.plv);
    EXPECT_EQ(tvm::name_before_dot(c.data), c.code);
    EXPECT_EQ(tvm::tof_diffraction::tof_profile_file_name(c.data), c.tof);
  }
}

// --- the automatic single-peak fit -------------------------------------------------------

// The fit writes its files beside the data file, in the scratch folder.
class SinglePeak : public CwlProcedure {
 protected:
  void SetUp() override {
    CwlProcedure::SetUp();
    tvm::Tavimore_params& p = store();
    // Pattern 1 and the saved copy: a peak at 30 with an equal maximum at 30.2.
    const std::vector<float> y = {10, 12, 20, 60, 100, 60, 100, 30, 14, 12, 11};
    for (int32_t i = 1; i <= 11; ++i) {
      const float x = 29.0f + 0.2f * static_cast<float>(i - 1);
      p.X(i, 1) = p.tmp_X(i) = x;
      p.Y(i, 1) = p.tmp_Y(i) = y[static_cast<std::size_t>(i - 1)];
      p.sigY(i, 1) = p.tmp_sigY(i) = 0.1f * static_cast<float>(i);
    }
    p.nombre_de_points(1) = p.tmp_npts = 11;
    p.Npat = 1, p.num_file_on_screen = 1;
    p.data_file(1).name = dir.path("peak.dat");
    p.zoom_Xmin = 29.1f, p.zoom_Xmax = 30.9f;  // points 2 (29.2) to 10 (30.8)
  }
};

TEST_F(SinglePeak, StartingValuesFromTheDisplayedRangeAndThePatternRestored) {
  tvm::Tavimore_params& p = store();
  code(1) = 0, pv(1) = 0.7f, pv(6) = 0.4f, pv(4) = 0.01f;
  it::play_script("answer 7\n");  // the fit run once: no to "Continue ?"
  tvm::fit_single_peak_procedure("");
  EXPECT_TRUE(it::script_finished());
  const tvm::Cw_diffraction_pv& s = tvm::cw_diffraction_pv();
  EXPECT_FLOAT_EQ(s.ain, 29.2f);
  EXPECT_FLOAT_EQ(s.afin, 30.8f);
  EXPECT_EQ(s.jobtyp, 2);
  EXPECT_EQ(s.rla, 1.0f);
  EXPECT_EQ(p.fit_file_name.trim(), dir.path("peak.dat"));
  // The fit's listing: the points of the range, the starting values and their flags.
  const std::vector<std::string> out = lines_of(dir.read("peak_PF.OUT"));
  auto has = [&](const std::string& l) { return std::find(out.begin(), out.end(), l) != out.end(); };
  EXPECT_TRUE(has(" => Number of observations   :      9"));
  EXPECT_TRUE(has(" => Kalph2/Kalph1 ratio    :      0.000000  0")) << "one line, no ratio";
  EXPECT_TRUE(has(" => Parameter  U           :      0.010000  0"));
  EXPECT_TRUE(has(" => Parameter  W           :      0.000000  0"));
  EXPECT_TRUE(has("           29.2000           12.0000   1"));
  EXPECT_TRUE(has("           30.8000           12.0000   1"));
  const auto head =
      std::find(out.begin(), out.end(), "      Position      Intensity      D-Gamma         D-Eta          Flags");
  ASSERT_LT(std::distance(head, out.end()), std::distance(out.begin(), out.end()));
  ASSERT_GT(std::distance(head, out.end()), 2);
  std::istringstream peak(*(head + 2));
  double position = 0, intensity = 0, gamma = 0, eta = 0;
  int f[4] = {};
  peak >> position >> intensity >> gamma >> eta >> f[0] >> f[1] >> f[2] >> f[3];
  EXPECT_NEAR(position, 29.8, 1e-5) << "the first of two equal maxima";
  // FWHM0 = sqrt(2 ln 2) times the root second moment about the top, over the background.
  double m = 0, w = 0;
  const float ys[9] = {12, 20, 60, 100, 60, 100, 30, 14, 12};
  for (int i = 0; i < 9; ++i) {
    const double d = 29.2 + 0.2 * i - 29.8, h = double(ys[i]) - 12.0;
    m += d * d * h, w += h;
  }
  const double fwhm0 = std::sqrt(2 * std::log(2.0)) * std::sqrt(m / w);
  EXPECT_NEAR(gamma, fwhm0, 1e-5);
  EXPECT_NEAR(intensity, 88.0 * fwhm0, 0.01);
  EXPECT_EQ((std::vector<int>{f[0], f[1], f[2], f[3]}), (std::vector<int>{1, 1, 1, 0}));
  // Restored: the whole pattern, its saved copy and the pattern on screen.
  EXPECT_EQ(p.nombre_de_points(1), 11);
  EXPECT_EQ(p.tmp_npts, 11);
  EXPECT_EQ(p.Y(1, 1), 10.0f);
  EXPECT_EQ(p.X(11, 1), p.tmp_X(11));
  EXPECT_FLOAT_EQ(p.sigY(2, 1), 0.2f);
  EXPECT_EQ(p.num_file_on_screen, 1);
}

TEST_F(SinglePeak, ADoubletRefinesItsRatioAndEmptyRangesGiveAMessage) {
  tvm::Tavimore_params& p = store();
  const std::pair<const char*, float> anodes[] = {{"CU", 1.540598f}, {"CMD_MO", 0.709260f}, {"CO", 1.788920f},
                                                  {"CMD_FE", 1.936080f}};
  auto fits = [] {
    int32_t n = 0;
    for (const std::string& b : it::log().of("box")) n += b == "Profile fitting | Continue ? | style 36";
    return n;
  };
  for (const auto& [job, ka1] : anodes) {
    SCOPED_TRACE(job);
    pv(1) = 0.9f, code(1) = 0;
    it::play_script("answer 7\n");
    tvm::fit_single_peak_procedure(job);
    EXPECT_TRUE(it::script_finished());
    const tvm::Cw_diffraction_pv& s = tvm::cw_diffraction_pv();
    EXPECT_EQ(code(1), 1);
    EXPECT_EQ(s.jobtyp, 1);
    EXPECT_FLOAT_EQ(s.rla1, ka1);
    EXPECT_FLOAT_EQ(s.rla, s.rla2 / s.rla1);
    EXPECT_FLOAT_EQ(p.alpha1, ka1);
    EXPECT_FLOAT_EQ(p.ratio_I, 0.5f);
    // The fit starts from a ratio of 0.5, refined.
    const std::vector<std::string> out = lines_of(dir.read("peak_PF.OUT"));
    EXPECT_NE(std::find(out.begin(), out.end(), " => Kalph2/Kalph1 ratio    :      0.500000  1"), out.end());
  }
  EXPECT_EQ(fits(), 4);
  // No point beyond the left limit, one point only, nothing above zero: a message, no fit.
  for (int32_t k = 0; k < 3; ++k) {
    if (k == 0) p.zoom_Xmin = 40, p.zoom_Xmax = 50;
    if (k == 1) p.zoom_Xmin = 29.1f, p.zoom_Xmax = 29.3f;
    if (k == 2) {
      p.zoom_Xmin = 29.1f, p.zoom_Xmax = 30.9f;
      for (int32_t i = 1; i <= 11; ++i) p.Y(i, 1) = 0;
    }
    it::play_script("answer 1\n");
    tvm::fit_single_peak_procedure("CMD");
    EXPECT_TRUE(it::script_finished()) << k;
  }
  EXPECT_EQ(fits(), 4);
}

// --- a whole fit -----------------------------------------------------------------------

TEST_F(CwlProcedure, ASelectedCuDoubletPatternRefinesToTheAnswerOfScipy) {
  murv_test::ScratchDir work("tvm_cwl_procedure", true);
  tvm::Tavimore_params& p = store();
  const std::string data = dir.path("cu_doublets.dat");
  std::filesystem::copy_file(KV_TEST_DATA + "/fitting/cu_doublets.dat", data);
  ASSERT_TRUE(load(data, 1));
  p.num_file_on_screen = 1, p.X_space = 1;
  p.alpha1 = 1.540598f, p.alpha2 = 1.544390f, p.ratio_I = 0.5f;
  p.fit_file_name = p.data_file(1).name;
  frame(37.5f, 45.5f, 0, 900);
  start_selection();
  // The background clicks lie beyond the data, so that the fit takes every point.
  click(37.7f, 80);
  click(45.3f, 60);
  click(40.0f, 520);
  click(40.07f, 300);
  click(43.0f, 330);
  click(43.07f, 200);
  // No resolution file; the box with 99 cycles and OK (item 67 for two peaks); the
  // convergence message.
  it::play_script("answer 0\ntype 66 \"99\"\nclick 67\nanswer 1\n");
  right_click();
  EXPECT_TRUE(it::script_finished());
  EXPECT_TRUE(p.pelvora_again);
  EXPECT_FALSE(p.pelvora_calcul);

  std::map<std::string, double> ref;
  std::ifstream in(KV_TEST_DATA + "/fitting/cu_doublets_reference.txt");
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream f(l);
    std::string name;
    double v = 0;
    f >> name >> v;
    ref[name] = v;
  }
  const struct {
    const char* name;
    float value;
    double tolerance;
  } checks[] = {{"background_38", pv(10), 0.05}, {"background_45", pv(11), 0.05}, {"W", pv(6), 2e-6},
                {"eta0", pv(8), 5e-4},           {"position_1", pv(12), 2e-5},    {"intensity_1", pv(13), 0.05},
                {"position_2", pv(16), 2e-5},    {"intensity_2", pv(17), 0.05}};
  for (const auto& c : checks) EXPECT_NEAR(c.value, ref.at(c.name), c.tolerance) << c.name;
  EXPECT_NEAR(tvm::cwl_fit_state().fit_result_chi2, ref.at("reduced_chi2"), 1e-3);
  EXPECT_EQ(tvm::cwl_fit_state().n_fit_points, 701);
  // Plotted: observed, the two peaks, calculated, difference and the marks.
  EXPECT_EQ(p.Npat, 6);
  EXPECT_EQ(p.data_file(6).title.trim(), "peaks positions");
  EXPECT_TRUE(dir.has("cu_doublets_PF.PLV"));
  EXPECT_TRUE(work.has("tvm_fit.dom"));
}

}  // namespace
}  // namespace tvm_test
