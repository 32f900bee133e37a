// The detector viewer in its window: opening and the title page, the dispatch of its loop and
// the way back to the main window; the contour images (titles, scales, frame sums, sections,
// the window cut from the image, the custom bands and the labels); the cross section against
// scipy and the omega scan; and the toolbar's states.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_windows.h"
#include "murvlib/tests/scratch_support.h"
#include "pelv_window_test_support.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_detector2d_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_preferences_state.h"

namespace {

using namespace pelv;
namespace res = kit::res;
namespace gfx = kit::gfx;
using kit::MsgKind;

// Every text last drawn on the image pane (or on the cross-section window).
std::vector<std::string> window_texts(int32_t window) {
  const Detector_Viewer_State& v = detector_viewer;
  std::vector<std::string> texts;
  for (const gfx::Command& c : (window == v.section_window ? v.section_drawing : v.image_drawing).commands)
    if (c.kind == gfx::CmdKind::Text) texts.push_back(c.text);
  return texts;
}
std::vector<std::string> bitmap_texts() { return window_texts(detector_viewer.image_pane); }

bool has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void message(MsgKind kind, int32_t win, int32_t value1 = 0) {
  kit::Message m;
  m.kind = kind, m.win = win, m.value1 = value1;
  main_loop.msg_record = m;
  main_loop.msg_type = kind;
  main_loop.msg_window = win;
}

// A numor of nx x ny pixels and `frames` frames: pixel p of frame f counts 100 f + p; row 3
// of the frame values holds the frame totals given.
void load_numor(int32_t nx, int32_t ny, int32_t frames, const std::vector<float>& totals = {}) {
  Detector_Viewer_State& v = detector_viewer;
  v.det_nx = nx, v.det_ny = ny, v.det_npix = nx * ny;
  v.image.allocate({fio::Bounds{1, nx}, fio::Bounds{1, ny}});
  v.pix_x.resize(std::size_t(nx));
  v.pix_y.resize(std::size_t(ny));
  for (int32_t i = 1; i <= nx; ++i) v.pix_x[std::size_t(i - 1)] = float(i);
  for (int32_t j = 1; j <= ny; ++j) v.pix_y[std::size_t(j - 1)] = float(j);
  v.view_x1 = 1, v.view_x2 = float(nx), v.view_y1 = 1, v.view_y2 = float(ny);
  v.sxtal_numors.resize(1);
  murv::SXTAL_Numor& n = v.sxtal_numors[0];
  murv::Init_SXTAL_Numor(n, 4, nx * ny, frames);
  n.numor = 123456;
  for (int32_t f = 1; f <= frames; ++f) {
    for (int32_t p = 1; p <= nx * ny; ++p) n.counts(p, f) = float(100 * f + p);
    if (std::size_t(f) <= totals.size()) n.frame_values(3, f) = totals[std::size_t(f - 1)];
  }
  v.current_numor = 1, v.display_numor = n.numor;
  v.current_frame = 1, v.frame_count = frames;
}

class Viewer_Test : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    startup.Program_Name = "Tavimore-2006";
    startup.Program_Version = "Version 5.00";
    startup.Program_Date = "December 2026";
    Detector2D_Open();
  }
};

TEST_F(Viewer_Test, OpensWithTheTitlePageAndTheControlsDisabled) {
  const Detector_Viewer_State& v = detector_viewer;
  ASSERT_GT(v.viewer_window, 0);
  EXPECT_EQ(res::window_title(v.viewer_window), "Graphics in 2D");
  const std::vector<std::string> page = window_texts(v.image_pane);
  EXPECT_EQ(page, (std::vector<std::string>{"Tavimore-2006", "2D/3D Image Visualisation of 2D-detectors",
                                            "Version 5.00  December 2026"}));
  res::select_dialog(Numor_Panel);
  std::vector<int32_t> disabled = {1620, 1626};
  disabled.insert(disabled.end(), Panel_Search_Controls.begin(), Panel_Search_Controls.end());
  disabled.insert(disabled.end(), Numor_Info_Controls.begin(), Numor_Info_Controls.end());
  for (const int32_t c : disabled) EXPECT_EQ(res::get_state(c), kit::FieldState::Disabled) << c;
  for (const int32_t c : {1577, 1656, 1597}) EXPECT_EQ(res::get_state(c), kit::FieldState::Enabled) << c;
  EXPECT_EQ(res::get_option(1626), 1);
  EXPECT_EQ(Get_Graph_Frame(1).units, (std::array<float, 4>{0, 1200, 0, 800}));
  EXPECT_EQ(Get_Graph_Frame(1).pg_area, (std::array<float, 4>{0, 1, 0, 1}));
  EXPECT_EQ(Get_Graph_Frame(2), Graph_Frame{});  // never set: zeros
}

TEST_F(Viewer_Test, YearListRunsFrom1973AndHoldsAtMostHundredEntries) {
  const std::vector<std::string> now = Detector_Year_List(2026);
  EXPECT_EQ(now.size(), 55u);
  EXPECT_EQ(now[0], "----");
  EXPECT_EQ(now[1], "1973");
  EXPECT_EQ(now.back(), "2026");
  EXPECT_EQ(Detector_Year_List(2100).back(), "2071");
}

// Expose and resize before anything is read draw the title page again; a key press and a
// message kind outside 2..10 do nothing; menu commands the viewer does not know are dropped.
TEST_F(Viewer_Test, LoopRedrawsTheTitlePageAndIgnoresOtherMessages) {
  const int32_t pane = detector_viewer.image_pane;
  for (const MsgKind kind : {MsgKind::Expose, MsgKind::Resize}) {
    detector_viewer.image_drawing.clear();
    message(kind, pane);
    EXPECT_TRUE(Detector2D_Dispatch());
    EXPECT_TRUE(has(window_texts(pane), "2D/3D Image Visualisation of 2D-detectors"));
  }
  const Detector_Viewer_State before = detector_viewer;
  for (const MsgKind kind : {MsgKind::KeyDown, MsgKind::TabChanged, MsgKind::TimerExpired}) {
    message(kind, pane, 65);
    EXPECT_TRUE(Detector2D_Dispatch());
  }
  message(MsgKind::MenuSelect, 0, 40001);
  EXPECT_TRUE(Detector2D_Dispatch());
  EXPECT_EQ(detector_viewer.display_mode, before.display_mode);
  EXPECT_EQ(detector_viewer.plot_shown, before.plot_shown);
  EXPECT_TRUE(boxes().empty());
}

// Closing the viewer with both child windows open closes them first, says so, and leaves
// the main window in the mode "none".
TEST_F(Viewer_Test, ClosingTheViewerClosesTheChildWindowsAndReturnsToModeNone) {
  Detector_Viewer_State& v = detector_viewer;
  res::ChildWindow spec;
  spec.title = "Cross Section";
  v.section_window = res::open_drawing_window(spec);
  v.gl_window = res::open_gl_window("3D", 220, 280);
  const int32_t section = v.section_window, viewer = v.viewer_window;
  graphics_state.WinUnitsX = 1200;
  Set_Mode_Single();
  play("close " + std::to_string(viewer) + "\nanswer 1\n");
  Detector2D_Loop();
  EXPECT_FALSE(res::drawing_window_open(section));
  EXPECT_FALSE(res::drawing_window_open(viewer));
  EXPECT_EQ(v.section_window, -1);
  EXPECT_EQ(v.gl_window, -1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(" Leaving 2D mode"), std::string::npos);
  EXPECT_EQ(graphics_state.GraphicMode.trimmed(), "none");
}

// A child window's close box closes it and leaves the child plot on.
TEST_F(Viewer_Test, ClosingTheCrossSectionWindowKeepsTheChildPlot) {
  Detector_Viewer_State& v = detector_viewer;
  res::ChildWindow spec;
  v.section_window = res::open_drawing_window(spec);
  v.side_plot = 1;
  const int32_t section = v.section_window;
  message(MsgKind::CloseRequest, section);
  EXPECT_TRUE(Detector2D_Dispatch());
  EXPECT_FALSE(res::drawing_window_open(section));
  EXPECT_EQ(v.section_window, -1);
  EXPECT_EQ(v.side_plot, 1);
}

TEST_F(Viewer_Test, ImageTitlesByView) {
  Detector_Viewer_State& v = detector_viewer;
  v.grid_h = {0.5f, 0.75f}, v.grid_k = {-1.25f, -1.0f, -0.75f}, v.grid_l = {2.0f, 2.125f};
  struct Case {
    bool map, projection, h, k, l;
    int32_t frame;
    const char* title;
  };
  const Case cases[] = {
      {false, false, false, false, true, 7, "2D contour plot, Numor:  123456  Frame:   7"},
      {false, true, false, false, true, 7, "2D contour plot of projection for all frames"},
      {true, false, false, false, true, 2, "Reciprocal Space contour plot cut at qL:   2.125"},
      {true, false, false, true, false, 3, "Reciprocal Space contour plot cut at qK:  -0.750"},
      {true, false, true, false, false, 1, "Reciprocal Space contour plot cut at qH:   0.500"},
      {true, true, false, false, true, 2, "Reciprocal Space contour plot projection along L:"},
      {true, true, false, true, false, 2, "Reciprocal Space contour plot projection along K:"},
      {true, true, true, false, false, 2, "Reciprocal Space contour plot projection along H:"},
  };
  v.display_numor = 123456;
  for (const Case& c : cases) {
    v.map_mode = c.map, v.projection_mode = c.projection, v.h_view = c.h, v.k_view = c.k, v.l_view = c.l;
    v.current_frame = c.frame;
    EXPECT_EQ(Detector_Image_Title(), c.title);
  }
}

TEST_F(Viewer_Test, IntensityScales) {
  std::vector<float> x = {-2.0f, 0.0f, 0.5f, 1.0f, std::exp(2.0f), 16.0f};
  std::vector<float> log = x, root = x, linear = x;
  Apply_Intensity_Scale(log, 1);
  Apply_Intensity_Scale(root, 2);
  Apply_Intensity_Scale(linear, 0);
  EXPECT_EQ(log, (std::vector<float>{0, 0, 0, 0, std::log(std::exp(2.0f)), std::log(16.0f)}));
  EXPECT_EQ(root, (std::vector<float>{0, 0, std::sqrt(0.5f), 1, std::sqrt(std::exp(2.0f)), 4}));
  EXPECT_EQ(linear, x);
}

// Frame sums: pixel (j - 1) nx + i lands at image(i, j); the projection of a one-frame numor
// is that frame; a numor of another pixel count leaves the image at 0 and says so.
TEST_F(Viewer_Test, FrameSumsAndProjections) {
  Detector_Viewer_State& v = detector_viewer;
  load_numor(4, 3, 2);
  v.current_frame = 2;
  Plot_Detector_Contour();
  EXPECT_TRUE(v.plot_shown);
  EXPECT_FLOAT_EQ(v.image(3, 2), 200.0f + 7.0f);
  v.projection_mode = true;
  Plot_Detector_Contour();
  EXPECT_FLOAT_EQ(v.image(3, 2), 107.0f + 207.0f);

  load_numor(4, 3, 1);
  v.current_frame = 1;
  v.projection_mode = false;
  Plot_Detector_Contour();
  const std::vector<float> frame(v.image.flat().begin(), v.image.flat().end());
  v.projection_mode = true;
  Plot_Detector_Contour();
  EXPECT_EQ(std::vector<float>(v.image.flat().begin(), v.image.flat().end()), frame);

  v.sxtal_numors[0].n_pixels = 10;
  Plot_Detector_Contour();
  for (const float x : v.image.flat()) EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(res::window_status_contents(v.viewer_window, 1), "Numor pixels do not match the detector");
}

// Sections of a 2 x 3 x 4 grid holding 100 h + 10 k + l: the cut and the projection of each
// view, their axes and window; a single division along an in-plane axis gives equal limits.
TEST_F(Viewer_Test, ReciprocalSectionsByView) {
  Detector_Viewer_State& v = detector_viewer;
  v.map_mode = true;
  v.grid_divisions = {2, 3, 4};
  v.grid_h = {0.0f, 0.5f}, v.grid_k = {1.0f, 1.25f, 1.5f}, v.grid_l = {-1.0f, -0.5f, 0.0f, 0.5f};
  v.hkl_grid.allocate({fio::Bounds{1, 2}, fio::Bounds{1, 3}, fio::Bounds{1, 4}});
  for (int32_t l = 1; l <= 4; ++l)
    for (int32_t k = 1; k <= 3; ++k)
      for (int32_t h = 1; h <= 2; ++h) v.hkl_grid(h, k, l) = float(100 * h + 10 * k + l);
  v.current_frame = 2;
  struct Case {
    bool h, k, l, projection;
    int32_t ni, nj;
    float at_2_1;  // image(2, 1)
    std::array<float, 4> window;
  };
  const Case cases[] = {
      {false, false, true, false, 2, 3, 212, {0, 0.5f, 1, 1.5f}},
      {false, false, true, true, 2, 3, 4 * 210 + 10, {0, 0.5f, 1, 1.5f}},
      {false, true, false, false, 2, 4, 221, {0, 0.5f, -1, 0.5f}},
      {false, true, false, true, 2, 4, 3 * 201 + 60, {0, 0.5f, -1, 0.5f}},
      {true, false, false, false, 3, 4, 221, {1, 1.5f, -1, 0.5f}},
      {true, false, false, true, 3, 4, 2 * 21 + 300, {1, 1.5f, -1, 0.5f}},
  };
  for (const Case& c : cases) {
    v.h_view = c.h, v.k_view = c.k, v.l_view = c.l, v.projection_mode = c.projection;
    Build_Reciprocal_Section();
    EXPECT_EQ(v.image.extent(1), c.ni);
    EXPECT_EQ(v.image.extent(2), c.nj);
    EXPECT_EQ(v.det_npix, c.ni * c.nj);
    EXPECT_FLOAT_EQ(v.image(2, 1), c.at_2_1) << c.h << c.k << c.l << c.projection;
    EXPECT_EQ((std::array<float, 4>{v.view_x1, v.view_x2, v.view_y1, v.view_y2}), c.window);
  }
  v.grid_divisions = {1, 3, 4};
  v.grid_h = {0.25f};
  v.hkl_grid.allocate({fio::Bounds{1, 1}, fio::Bounds{1, 3}, fio::Bounds{1, 4}});
  v.l_view = true, v.k_view = v.h_view = false, v.projection_mode = false;
  Plot_Detector_Contour();
  EXPECT_EQ(v.view_x1, 0.25f);
  EXPECT_EQ(v.view_x2, 0.25f);
  EXPECT_TRUE(v.plot_shown);
}

// The window cut from the image: limits rounded half away from zero, its z range stored in
// graph frame 1 with the limits and the presentation-graphics area made symmetric.
TEST_F(Viewer_Test, ImageWindowRoundsItsLimits) {
  Detector_Viewer_State& v = detector_viewer;
  load_numor(6, 6, 1);
  for (int32_t j = 1; j <= 6; ++j)
    for (int32_t i = 1; i <= 6; ++i) v.image(i, j) = float(100 * i + j);
  graphics_state.FrameBottom = 0.12f;
  Draw_Detector_Image(1.5f, 3.49f, 2.5f, 4.5f);
  const Graph_Frame f = Get_Graph_Frame(1);
  EXPECT_EQ(f.pg_z, (std::array<float, 2>{203, 305}));
  EXPECT_EQ(f.pg_units, (std::array<float, 4>{1.5f, 3.49f, 2.5f, 4.5f}));
  EXPECT_FLOAT_EQ(f.pg_area[0], 0.12f);
  EXPECT_FLOAT_EQ(f.pg_area[1], 0.88f);
  EXPECT_EQ(graphics_state.LastXmin, 1.5f);
  EXPECT_EQ(graphics_state.LastYmax, 4.5f);
  // Limits past the image are held to it.
  Draw_Detector_Image(-3.0f, 40.0f, 0.0f, 9.0f);
  EXPECT_EQ(Get_Graph_Frame(1).pg_z, (std::array<float, 2>{101, 606}));
}

// The custom bands: granularity 7 gives 4 bands, 23 gives 20, and 0 levels become 3; no
// title at position 1; the axis labels follow the view.
TEST_F(Viewer_Test, CustomBandsTitlesAndLabels) {
  Detector_Viewer_State& v = detector_viewer;
  Plot_Preferences& pr = plot_preferences;
  load_numor(8, 8, 1);
  pr.contour_type = 5;
  pr.title_text.position = 3;
  pr.label_x_text.position = 3;
  pr.label_y_text.position = 5;
  for (const auto& [granularity, last] : {std::pair{7, "4 Max"}, std::pair{23, "20 Max"}}) {
    pr.contour_granularity = granularity;
    pr.contour_levels = 0;
    Plot_Detector_Contour();
    const std::vector<std::string> texts = bitmap_texts();
    EXPECT_TRUE(has(texts, "1 Min"));
    EXPECT_TRUE(has(texts, last)) << granularity;
    EXPECT_EQ(pr.contour_levels, 3);
    EXPECT_TRUE(has(texts, "2D contour plot, Numor:  123456  Frame:   1"));
    EXPECT_TRUE(has(texts, "X-Horizontal PIXEL"));
    EXPECT_TRUE(has(texts, "Y-Vertical PIXEL"));
  }
  pr.title_text.position = 1;
  Plot_Detector_Contour();
  EXPECT_FALSE(has(bitmap_texts(), "2D contour plot, Numor:  123456  Frame:   1"));

  v.map_mode = true;
  v.grid_divisions = {3, 3, 3};
  v.grid_h = v.grid_k = v.grid_l = {0, 1, 2};
  v.hkl_grid.allocate({fio::Bounds{1, 3}, fio::Bounds{1, 3}, fio::Bounds{1, 3}});
  v.hkl_grid.fill(1.0f);
  struct Labels {
    bool h, k, l;
    const char *x, *y;
  };
  for (const Labels& c : {Labels{false, false, true, " H-(r.l.u.)", " K-(r.l.u.)"},
                          Labels{false, true, false, " H-(r.l.u.)", " L-(r.l.u.)"},
                          Labels{true, false, false, " K-(r.l.u.)", " L-(r.l.u.)"}}) {
    v.h_view = c.h, v.k_view = c.k, v.l_view = c.l;
    Plot_Detector_Contour();
    EXPECT_TRUE(has(bitmap_texts(), c.x)) << c.x;
    EXPECT_TRUE(has(bitmap_texts(), c.y)) << c.y;
  }
}

// The cross section at the cut points of the fixture agrees with scipy's linear grid
// interpolation; a point off the image gives 0; the y range of the chart starts at 0.
TEST_F(Viewer_Test, CrossSectionAgreesWithScipy) {
  Detector_Viewer_State& v = detector_viewer;
  std::istringstream in(murv_test::slurp(std::string(KV_TEST_DATA) + "/detector2d/bilinear.txt"));
  std::string key;
  int32_t nx = 0, ny = 0;
  in >> key >> nx >> ny;
  load_numor(nx, ny, 1);
  for (int32_t j = 1; j <= ny; ++j) {
    in >> key;
    for (int32_t i = 1; i <= nx; ++i) in >> v.image(i, j);
  }
  std::vector<float> want;
  for (int32_t k = 1; in >> key; ++k) {
    float x = 0, y = 0, value = 0;
    in >> x >> y >> value;
    v.cut_points(1, k) = x, v.cut_points(2, k) = y;
    want.push_back(value);
  }
  const std::size_t n = want.size();
  for (int32_t k = int32_t(n) + 1; k <= Cut_Points; ++k) v.cut_points(1, k) = 2, v.cut_points(2, k) = 2;
  v.cut_points(1, Cut_Points) = 6.5f;  // past the last column
  v.instrument_name = "D9";
  Calc_Scan_Plot_Values();
  for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(v.cut_values[k], want[k], 1e-5) << "point " << k + 1;
  EXPECT_EQ(v.cut_values[Cut_Points - 1], 0.0f);
  for (int32_t k = Cut_Points + 1; k <= Cut_Values; ++k) EXPECT_EQ(v.cut_values[std::size_t(k - 1)], 0.0f);

  res::select_window(v.image_pane);
  Draw_Scan_Plot();
  EXPECT_EQ(Get_Graph_Frame(3).pg_units[2], 0.0f);
  EXPECT_TRUE(has(window_texts(v.image_pane), "Cross Section"));

  // Another instrument computes nothing: the values stay those computed before.
  const auto before = v.cut_values;
  v.cut_points(1, 1) = 4, v.cut_points(2, 1) = 4;
  v.instrument_name = "D19";
  Calc_Scan_Plot_Values();
  EXPECT_EQ(v.cut_values, before);
}

// The omega scan: frame totals on the three scales (zero and negative totals plot as 0 on
// the logarithmic and square-root ones) and the drawn range of the chart.
TEST_F(Viewer_Test, OmegaScanScales) {
  Detector_Viewer_State& v = detector_viewer;
  load_numor(2, 2, 4, {100.0f, 0.0f, -5.0f, 4.0f});
  v.instrument_name = "D10";
  v.display_mode = 1;
  const std::vector<std::vector<float>> want = {
      {100, 0, -5, 4}, {std::log(100.0f), 0, 0, std::log(4.0f)}, {10, 0, 0, 2}};
  for (int32_t scale = 0; scale <= 2; ++scale) {
    v.intensity_scale = scale;
    Calc_Scan_Plot_Values();
    EXPECT_EQ(v.scan_values, want[std::size_t(scale)]) << scale;
  }
  res::select_window(v.image_pane);
  Draw_Scan_Plot();
  EXPECT_EQ(graphics_state.LastXmin, 1.0f);
  EXPECT_EQ(graphics_state.LastXmax, 4.0f);
  EXPECT_FLOAT_EQ(graphics_state.LastYmax, 1.1f * 10.0f);
  EXPECT_TRUE(has(window_texts(v.image_pane), "Omega Scan"));
}

// The toolbar's states after each command, from the marks as the viewer attaches them.
TEST_F(Viewer_Test, ToolbarStates) {
  Detector_Viewer_State& v = detector_viewer;
  load_numor(4, 4, 3);
  v.sxtal_numors[0].counts(5, 2) = 1e6f;  // the brightest pixel, in frame 2
  v.instrument_name = "D9";
  res::put_toolbar(v.viewer_window, 1, Viewer_Toolbar);
  for (const auto& [c, on] : {std::pair{40189, true}, {40183, true}, {40186, true}})
    res::command_check(v.viewer_window, c, on);
  for (const int32_t c : {40190, 40181, 40182, 40185, 40184, 40187}) res::command_check(v.viewer_window, c, false);
  namespace cmd = detector_cmd;
  struct Step {
    int32_t command;
    int32_t display, side, scale, tool;
    bool redrawn;
    std::vector<int32_t> checked;
  };
  const Step steps[] = {
      {cmd::cross_section, 0, 1, 0, 1, false, {40189, 40181, 40183, 40187}},
      {cmd::plot3d, 0, 2, 0, 0, false, {40189, 40182, 40183, 40186}},
      {cmd::plot3d, 0, 0, 0, 0, false, {40189, 40183, 40186}},
      {cmd::logarithmic, 0, 0, 1, 0, true, {40189, 40185, 40186}},
      {cmd::rectangle, 0, 0, 1, 0, false, {40189, 40185, 40186}},
      {cmd::line, 0, 0, 1, 0, false, {40189, 40185, 40186}},
      {cmd::omega_scan, 1, 0, 1, 0, true, {40190, 40185, 40186}},
      {cmd::cross_section, 1, 0, 1, 0, false, {40190, 40185, 40186}},
      {cmd::plot3d, 1, 0, 1, 0, false, {40190, 40185, 40186}},
      {cmd::square_root, 1, 0, 2, 0, true, {40190, 40184, 40186}},
      {cmd::contour, 0, 0, 2, 0, true, {40189, 40184, 40186}},
      {cmd::cross_section, 0, 1, 2, 1, false, {40189, 40181, 40184, 40187}},
      {cmd::cross_section, 0, 0, 2, 0, false, {40189, 40184, 40186}},
      {cmd::linear, 0, 0, 0, 0, true, {40189, 40183, 40186}},
  };
  const std::vector<int32_t> all = {40189, 40190, 40181, 40182, 40183, 40185, 40184, 40186, 40187};
  for (const Step& s : steps) {
    v.plot_shown = false;
    message(MsgKind::MenuSelect, v.viewer_window, s.command);
    Detector_Menu_Command();
    EXPECT_EQ((std::array<int32_t, 4>{v.display_mode, v.side_plot, v.intensity_scale, v.select_tool}),
              (std::array<int32_t, 4>{s.display, s.side, s.scale, s.tool}))
        << s.command;
    EXPECT_EQ(v.plot_shown, s.redrawn) << s.command;
    std::vector<int32_t> checked;
    for (const int32_t c : all)
      if (res::command_is_checked(v.viewer_window, c)) checked.push_back(c);
    std::sort(checked.begin(), checked.end());
    std::vector<int32_t> want = s.checked;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(checked, want) << s.command;
  }
  // "Omega Scan" put the frame to 1; "Contour Plot" went to the brightest frame.
  EXPECT_EQ(v.current_frame, 2);
}

}  // namespace
