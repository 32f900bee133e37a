// The detector viewer's numor panel over a temporary data tree: the instrument choice, the
// directory scan and its proposal, reading a range with its failures, the typed UB matrix,
// browsing numors, frames and views, the numor's information and geometry; the cursor
// read-out against numpy, the selection band and the cross-section line; and the 3-D surface.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_windows.h"
#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_numor_data.h"
#include "murvlib/tests/scratch_support.h"
#include "pelv_window_test_support.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_detector2d_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_main_state.h"

namespace {

using namespace pelv;
namespace res = kit::res;
namespace fs = std::filesystem;
using kit::MsgKind;

void message(MsgKind kind, int32_t win, int32_t value1 = 0, int32_t value2 = 0, int32_t x = 0, int32_t y = 0) {
  kit::Message m;
  m.kind = kind, m.win = win, m.value1 = value1, m.value2 = value2, m.x = x, m.y = y;
  main_loop.msg_record = m;
  main_loop.msg_type = kind;
  main_loop.msg_window = win;
}
// A change in place of a field of the panel, after its value was put.
void changed(int32_t field) {
  message(MsgKind::FieldChanged, Numor_Panel, field, field);
  Detector_Field_Changed();
}
void button(int32_t id) {
  message(MsgKind::PushButton, Numor_Panel, id);
  Load_Detector_Numors();
}
bool enabled(int32_t control) {
  res::select_dialog(Numor_Panel);
  return res::get_state(control) == kit::FieldState::Enabled;
}

class Panel_Test : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    root_ = fs::temp_directory_path() / ("pelv_detector_" + std::to_string(::getpid()));
    fs::create_directories(root_);
    murv::numor_data_state.Data_Dir = root_.string() + "/";
    Detector2D_Open();
  }
  void TearDown() override {
    Root_Window_Test::TearDown();
    fs::remove_all(root_);
  }
  // The instrument's directory of the data tree with these files (copies of a fixture numor,
  // or empty files).
  fs::path tree(const std::string& instrument, const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path d = root_ / "data" / instrument;
    fs::create_directories(d);
    for (const auto& [name, fixture] : files) {
      if (fixture.empty()) std::ofstream(d / name) << "notes\n";
      else fs::copy_file(std::string(KV_SOURCE_DIR) + "/murvlib/tests/data/numor_data/" + fixture, d / name,
                         fs::copy_options::overwrite_existing);
    }
    return d;
  }
  static void choose(int32_t item) {
    res::select_dialog(Numor_Panel);
    res::put_option(1577, item);
    changed(1577);
  }
  static int32_t field(int32_t id) {
    res::select_dialog(Numor_Panel);
    return res::get_integer(id);
  }
  fs::path root_;
};

TEST_F(Panel_Test, InstrumentChoiceSetsTheDetector) {
  const Detector_Viewer_State& v = detector_viewer;
  choose(7);  // VIVALDI: no detector, nothing enabled
  EXPECT_EQ(v.det_npix, 0);
  EXPECT_FALSE(v.image.allocated());
  EXPECT_FALSE(enabled(1628));
  tree("D9", {});
  choose(4);  // D9new
  EXPECT_EQ(v.instrument_name.trimmed(), "D9");
  EXPECT_EQ(v.det_nx, 128);
  EXPECT_EQ(v.det_ny, 128);
  EXPECT_EQ(v.image.extent(1), 128);
  EXPECT_TRUE(enabled(1628));
  EXPECT_EQ(fs::path(std::string(murv::numor_data_state.Instrm_Dir.trimmed())), root_ / "data" / "D9" / "");
  EXPECT_TRUE(boxes().empty());

  // With the instrument settings, the instrument file's name and pixels win.
  murv::Current_Instrument.Name = "D19";
  murv::Current_Instrument.Horiz_Pixels = 40, murv::Current_Instrument.Vert_Pixels = 20;
  tree("D19", {});
  res::put_check(1656, true);
  changed(1656);
  EXPECT_TRUE(enabled(1657));
  choose(3);
  EXPECT_EQ(v.instrument_name.trimmed(), "D19");
  EXPECT_EQ(v.det_nx, 40);
  EXPECT_EQ(v.det_ny, 20);
}

TEST_F(Panel_Test, DirectoryScanProposesARange) {
  tree("D10", {{"1000", ""}, {"1001", ""}, {"notes.txt", ""}, {"1002", ""}});
  play("answer 1\n");  // the box of a missing instrument directory, should there be one
  choose(5);
  EXPECT_EQ(field(1580), 1000);
  EXPECT_EQ(field(1581), 1002);
  EXPECT_EQ(field(1582), 1000);
  EXPECT_EQ(field(1583), 1001);
  EXPECT_TRUE(enabled(1584));
  // A spin changed: the information fields go off, "Read" on, the range stays.
  Enable_Numor_Fields(true);
  res::put_integer(1583, 1002);
  changed(1583);
  for (const int32_t c : Numor_Info_Controls) EXPECT_FALSE(enabled(c)) << c;
  EXPECT_TRUE(enabled(1584));
  EXPECT_EQ(field(1583), 1002);
  // One file: its own number is proposed.
  fs::remove_all(root_ / "data" / "D10");
  tree("D10", {{"2000", ""}});
  Scan_Data_Directory(false);
  EXPECT_EQ(field(1582), 2000);
  EXPECT_EQ(field(1583), 2000);
}

// Reading a range only partly present (300001 to 300003 of 300002 and 300004), with a file that
// is not a numor among them; a second "Read" lists the directory again.
TEST_F(Panel_Test, ReadsTheNumorsPresent) {
  const Detector_Viewer_State& v = detector_viewer;
  tree("D10", {{"300002", "300002"}, {"300004", "300002"}, {"notes", ""}});
  choose(5);
  res::put_integer(1582, 300001);
  res::put_integer(1583, 300003);
  for (int pass = 0; pass < 2; ++pass) {
    play("answer 1\nanswer 1\n");
    button(1584);
    EXPECT_TRUE(boxes().empty()) << testing::PrintToString(boxes());
    EXPECT_TRUE(v.numors_read);
    EXPECT_EQ(v.numor_count, 1);
    EXPECT_EQ(v.display_numor, 300002);
    EXPECT_EQ(v.current_numor, 1);
    EXPECT_EQ(res::toolbar_at(v.viewer_window, 1), Viewer_Toolbar);
    EXPECT_TRUE(res::command_is_checked(v.viewer_window, detector_cmd::contour));
    EXPECT_TRUE(enabled(1585));
    EXPECT_FALSE(enabled(2023));
  }
  res::select_dialog(Numor_Panel);
  EXPECT_EQ(res::get_text(1588), "Q-scan of D10");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Panel_Test, ReadingFailuresSayWhy) {
  const Detector_Viewer_State& v = detector_viewer;
  tree("D10", {{"300002", "300002"}, {"300004", "300005"}});
  choose(5);
  res::put_integer(1582, 300003);
  res::put_integer(1583, 300002);
  play("answer 1\n");
  button(1584);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message | No Numors for allocating are present!!!"});
  // A numor the reader refuses: its message, and the reading stops with what was read.
  res::put_integer(1582, 300002);
  res::put_integer(1583, 300004);
  play("answer 1\n");
  button(1584);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].rfind("Information Message | ", 0), 0u);
  EXPECT_FALSE(v.numors_read);
  EXPECT_EQ(v.numor_count, 2);
  EXPECT_FALSE(enabled(1585));

  detector_viewer.det_npix = 0;
  play("answer 1\n");
  button(1584);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message | Pixels by Frame is zero!!!"});

  // The search: a year without a cycle, then a numor that is nowhere.
  res::select_dialog(Numor_Panel);
  res::put_option(1626, 1);
  res::put_option(1627, 2);
  play("answer 1\n");
  button(1628);
  EXPECT_EQ(boxes(),
            std::vector<std::string>{"Information Message | Please, Select a Year and the Reactor cycle on the "
                                     "respective list!!"});
  res::select_dialog(Numor_Panel);
  res::put_option(1627, 8);
  res::put_integer(1620, 999999);
  play("answer 1\n");
  button(1628);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | Given Numor not found! Please check it!"});
  EXPECT_EQ(field(1620), 1);
}

TEST_F(Panel_Test, TypedUBMatrix) {
  Detector_Viewer_State& v = detector_viewer;
  v.user_ub = fio::Mat3f::identity();
  const std::string three = "0.1 0.2 0.3\r0.4 0.5 0.6\r0.7,0.8,0.9";
  play("type 1655 \"" + three + "\"\nclick 1\n");
  button(1654);
  EXPECT_TRUE(v.user_ub_given);
  EXPECT_FLOAT_EQ(v.user_ub(2, 3), 0.6f);
  EXPECT_FLOAT_EQ(v.user_ub(3, 1), 0.7f);
  // Two lines: the middle one is empty and fails; the flag keeps its value.
  v.user_ub_given = false;
  play("type 1655 \"1 2 3\r4 5 6\"\nclick 1\nanswer 1\n");
  button(1654);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message |  Error reading the UB-Matrix"});
  EXPECT_FALSE(v.user_ub_given);
  EXPECT_FLOAT_EQ(v.user_ub(1, 1), 1.0f);
  // Cancel keeps the matrix; the dialog shows it as three rows of 3F10.6.
  const fio::Mat3f before = v.user_ub;
  v.user_ub_given = true;
  play("type 1655 \"9 9 9\r9 9 9\r9 9 9\"\nclick 2\n");
  button(1654);
  EXPECT_EQ(v.user_ub, before);
  EXPECT_FALSE(res::dialog_loaded(181));
}

// A list of numors in memory: numbers, frames, scan type, reflections.
void load_list(const std::vector<int32_t>& numbers, int32_t frames, const char* scan = "omega") {
  Detector_Viewer_State& v = detector_viewer;
  v.sxtal_numors.assign(numbers.size(), {});
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    murv::SXTAL_Numor& n = v.sxtal_numors[k];
    murv::Init_SXTAL_Numor(n, 7, 4, frames);
    n.numor = numbers[k];
    n.scan_type = scan;
    n.hkl_min = {1.04f, -2.25f, 3.5f}, n.hkl_max = {1.5f, -2.0f, 4.0f};
    n.angles = {10, 20, 30, 40, 0};
    for (int32_t f = 1; f <= frames; ++f)
      for (int32_t r = 4; r <= 7; ++r) n.frame_values(r, f) = float(100 * r + f);
  }
  v.numor_count = int32_t(numbers.size());
  v.det_nx = v.det_ny = 2, v.det_npix = 4;
  v.instrument_name = "D9";
}

TEST_F(Panel_Test, NextAndPreviousSkipMissingNumorsAndFallBack) {
  Detector_Viewer_State& v = detector_viewer;
  load_list({100, 101, 105}, 2);
  v.read_first = 100, v.read_last = 110;
  v.display_numor = 101, v.current_numor = 2;
  button(2019);
  EXPECT_EQ(v.display_numor, 105);
  EXPECT_EQ(v.current_numor, 3);
  play("answer 1\n");
  button(2019);
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         "Error Message | Searched Numor is not loaded in the list, change the range and re-start "
                         "reading!"});
  EXPECT_EQ(v.display_numor, 100);
  EXPECT_EQ(v.current_numor, 1);
  EXPECT_EQ(field(1585), 100);
  // Previous from 105 finds 101; the last-numor button with 110 missing takes the list's last.
  v.display_numor = 105;
  button(2017);
  EXPECT_EQ(v.display_numor, 101);
  button(2021);
  EXPECT_EQ(v.display_numor, 105);
  EXPECT_EQ(v.current_numor, 3);
}

TEST_F(Panel_Test, FramesProjectionAndInformation) {
  Detector_Viewer_State& v = detector_viewer;
  load_list({7}, 1);
  v.read_first = v.read_last = 7;
  v.display_numor = 7;
  Find_Numor_In_List(7, v.current_numor);
  button(2018);
  EXPECT_EQ(v.current_frame, 1);
  EXPECT_TRUE(enabled(2018));
  EXPECT_TRUE(enabled(2020));

  load_list({7}, 3, "q-scan");
  Find_Numor_In_List(7, v.current_numor);
  button(2020);
  EXPECT_EQ(v.current_frame, 3);
  res::select_dialog(Numor_Panel);
  // Angles gamma, omega, chi, phi of frame 3 of a q-scan: rows 4 to 7.
  EXPECT_EQ(res::get_text(1589), "    403.0000    503.0000    603.0000    703.0000");
  button(1653);
  EXPECT_TRUE(v.projection_mode);
  EXPECT_EQ(v.frame_count, 1);
  button(1653);
  EXPECT_FALSE(v.projection_mode);
  EXPECT_EQ(v.current_frame, 1);
  EXPECT_EQ(v.frame_count, 3);

  Show_Numor_Info();
  res::select_dialog(Numor_Panel);
  EXPECT_EQ(res::get_text(1641), " => Q-scan: (  1.0 -2.2  3.5) --> (  1.5 -2.0  4.0)");
  v.sxtal_numors[0].scan_type = "omega";
  Show_Numor_Info();
  res::select_dialog(Numor_Panel);
  EXPECT_EQ(res::get_text(1641), " ===> hkl: (   1  -2   4)");
}

// The geometry handed over by instrument name: the spellings of the table, and any other
// (a d9new with only its N in capitals) the default.
TEST_F(Panel_Test, GeometryByInstrumentName) {
  Detector_Viewer_State& v = detector_viewer;
  load_list({7}, 1);
  v.current_numor = 1;
  v.detector_known = true;
  v.sxtal_numors[0].wavelength = 0.84f;
  v.sxtal_numors[0].ub = fio::Mat3f::identity();
  struct Case {
    const char* name;
    int32_t nx, kind;
    float dist;
  };
  for (const Case& c : {Case{"D9new", 128, 2, 488}, Case{"d9New", 32, 2, 488}, Case{"D19", 640, 3, 760},
                        Case{"d10", 32, 2, 488}}) {
    v.instrument_name = c.name;
    Show_Numor_Info();
    EXPECT_EQ(murv::Detector_Frame.nx, c.nx) << c.name;
    EXPECT_EQ(murv::Detector_Frame.kind, c.kind) << c.name;
    EXPECT_EQ(murv::Detector_Frame.dist, c.dist) << c.name;
  }
  EXPECT_FLOAT_EQ(murv::Current_Orient.wave, 0.84f);
}

// A numor with equal counts everywhere shows frame 1; the brightest otherwise.
TEST_F(Panel_Test, BrightestPixelTakesTheFirstStrictlyGreater) {
  Detector_Viewer_State& v = detector_viewer;
  load_list({7}, 3);
  v.current_numor = 1;
  v.sxtal_numors[0].counts.fill(5.0f);
  ASSERT_TRUE(Find_Brightest_Pixel());
  EXPECT_EQ(v.max_frame, 1);
  EXPECT_EQ(v.max_pixel, 1);
  v.sxtal_numors[0].counts(3, 2) = 6.0f;
  v.sxtal_numors[0].counts(2, 3) = 6.0f;
  ASSERT_TRUE(Find_Brightest_Pixel());
  EXPECT_EQ(v.max_frame, 2);
  EXPECT_EQ(v.max_pixel, 3);
}

// ---- Mouse -----------------------------------------------------------------------------

// The window pixel of a point in the units of the image drawn last.
std::pair<int32_t, int32_t> pixel(float x, float y) {
  const Graph_Frame f = Get_Graph_Frame(1);
  const auto [w, h] = res::window_drawing_size(detector_viewer.image_pane);
  const float fx = f.pg_area[0] + (x - f.pg_units[0]) / (f.pg_units[1] - f.pg_units[0]) * (f.pg_area[1] - f.pg_area[0]);
  const float fy = f.pg_area[2] + (y - f.pg_units[2]) / (f.pg_units[3] - f.pg_units[2]) * (f.pg_area[3] - f.pg_area[2]);
  return {int32_t(std::lround(fx * float(w))), int32_t(std::lround((1 - fy) * float(h)))};
}
void mouse(MsgKind kind, int32_t button, float x, float y) {
  const auto [px, py] = pixel(x, y);
  message(kind, detector_viewer.image_pane, button, 0, px, py);
  Detector_Mouse_Event();
}
std::string bar(int32_t part) { return res::window_status_contents(detector_viewer.viewer_window, part); }

class Mouse_Test : public Panel_Test {
 protected:
  // The synthetic numor of the grid fixture, its frame 3 drawn as a 32 x 32 image.
  void SetUp() override {
    Panel_Test::SetUp();
    std::istringstream in(murv_test::slurp(std::string(KV_TEST_DATA) + "/detector2d/grid_geometry.txt"));
    std::map<std::string, std::vector<std::vector<double>>> f;
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      std::string key;
      l >> key;
      std::vector<double> v;
      for (double x; l >> x;) v.push_back(x);
      f[key].push_back(v);
    }
    fio::Mat3f ub{};
    for (int i = 1; i <= 3; ++i) {
      const std::vector<double>& r = f["ub"][std::size_t(i - 1)];
      ub.set_row(i, {float(r[0]), float(r[1]), float(r[2])});
    }
    readout_ = f["readout"][0];
    Detector_Viewer_State& v = detector_viewer;
    load_list({7}, 5);
    murv::SXTAL_Numor& n = v.sxtal_numors[0];
    murv::Init_SXTAL_Numor(n, 4, 32 * 32, 5);
    n.numor = 7;
    n.scan_type = "omega";
    n.angles = {float(f["angles"][0][0]), float(f["angles"][0][1]), 0, float(f["angles"][0][2]), 0};
    for (int32_t k = 1; k <= 5; ++k) n.frame_values(4, k) = float(f["omegas"][0][std::size_t(k - 1)]);
    for (int32_t p = 1; p <= 32 * 32; ++p) n.counts(p, 3) = float(p);
    n.wavelength = float(f["wave"][0][0]);
    n.ub = ub;
    v.current_numor = 1, v.display_numor = 7, v.current_frame = 3, v.frame_count = 5;
    v.det_nx = v.det_ny = 32;
    v.instrument_name = "D9";
    v.detector_known = true;
    Setup_Detector_Image();
    Show_Numor_Info();
    Plot_Detector_Contour();
  }
  std::vector<double> readout_;
};

TEST_F(Mouse_Test, ReadOutAgreesWithNumpy) {
  const Detector_Viewer_State& v = detector_viewer;
  const float row = float(readout_[0]), column = float(readout_[1]);
  mouse(MsgKind::MouseMove, 0, column, row);
  EXPECT_EQ(bar(3).substr(0, 6), " X=   ");
  EXPECT_EQ(bar(3).size(), 14u);
  EXPECT_EQ(bar(2), " Int= " + fio::line("(f10.2)", v.image(10, 20)));
  EXPECT_FLOAT_EQ(v.image(10, 20), float((20 - 1) * 32 + 10));
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(v.last_hkl[c], readout_[3 + c], 2e-4) << c;
  EXPECT_EQ(bar(1), " Last (h,k,l)-real :" + fio::line("(3f10.3)", v.last_hkl[0], v.last_hkl[1], v.last_hkl[2]));
  // Outside the plot every field is blank; without a known detector field 1 stays.
  mouse(MsgKind::MouseMove, 0, 40, 40);
  EXPECT_EQ(bar(1), " ");
  detector_viewer.detector_known = false;
  mouse(MsgKind::MouseMove, 0, 5, 5);
  EXPECT_EQ(bar(1), " ");
  EXPECT_EQ(bar(4).substr(0, 8), " Y=     ");
  EXPECT_EQ(bar(4).size(), 14u);
}

TEST_F(Mouse_Test, ReadOutInMapModeAndOnTheOmegaScan) {
  Detector_Viewer_State& v = detector_viewer;
  v.map_mode = true;
  v.l_view = true;
  v.grid_divisions = {4, 4, 2};
  v.grid_h = {0, 0.5f, 1, 1.5f}, v.grid_k = {2, 2.5f, 3, 3.5f}, v.grid_l = {-1, -0.25f};
  v.hkl_grid.allocate({fio::Bounds{1, 4}, fio::Bounds{1, 4}, fio::Bounds{1, 2}});
  v.current_frame = 2;
  Plot_Detector_Contour();
  mouse(MsgKind::MouseMove, 0, 0.7f, 3.2f);
  EXPECT_NEAR(v.last_hkl[0], 0.7f, 0.01);
  EXPECT_NEAR(v.last_hkl[1], 3.2f, 0.01);
  EXPECT_EQ(v.last_hkl[2], -0.25f);

  v.map_mode = false;
  v.display_mode = 1;
  res::select_window(v.image_pane);
  v.sxtal_numors[0].frame_values(3, 2) = 50;
  Calc_Scan_Plot_Values();
  Draw_Scan_Plot();
  const Graph_Frame f = Get_Graph_Frame(2);
  const auto [w, h] = res::window_drawing_size(v.image_pane);
  const float fx = f.pg_area[0] +
      (2.0f - f.pg_units[0]) / (f.pg_units[1] - f.pg_units[0]) * (f.pg_area[1] - f.pg_area[0]);
  message(MsgKind::MouseMove, v.image_pane, 0, 0, int32_t(std::lround(fx * float(w))), h / 2);
  Detector_Mouse_Event();
  EXPECT_EQ(bar(1), " Numor=        7");
  EXPECT_EQ(bar(2), " Frame=    2");
  EXPECT_EQ(bar(3).substr(0, 6), " Int= ");
}

TEST_F(Mouse_Test, SelectionZonesAndTheCutLine) {
  Detector_Viewer_State& v = detector_viewer;
  // A click takes the range drawn last.
  mouse(MsgKind::MouseButDown, kit::mouse::button_left, 10, 10);
  EXPECT_EQ(v.dragging, 1);
  mouse(MsgKind::MouseButUp, kit::mouse::button_left, 10, 10);
  EXPECT_EQ(v.dragging, 0);
  EXPECT_EQ((std::array<float, 4>{v.zone_x1, v.zone_x2, v.zone_y1, v.zone_y2}), (std::array<float, 4>{1, 32, 1, 32}));
  // A rectangle from inside to the plot's right edge zooms to it.
  mouse(MsgKind::MouseButDown, kit::mouse::button_left, 20, 5);
  mouse(MsgKind::MouseMove, 0, 28, 12);
  mouse(MsgKind::MouseButUp, kit::mouse::button_left, 32, 12);
  EXPECT_NEAR(v.zone_x1, 20, 0.1);
  EXPECT_NEAR(v.zone_x2, 32, 0.1);
  EXPECT_NEAR(v.zone_y1, 5, 0.1);
  EXPECT_NEAR(v.zone_y2, 12, 0.1);
  EXPECT_NEAR(graphics_state.LastXmin, 20, 0.1);
  // A release outside the plot discards the selection.
  const std::array<float, 4> zone{v.zone_x1, v.zone_x2, v.zone_y1, v.zone_y2};
  mouse(MsgKind::MouseButDown, kit::mouse::button_left, 25, 8);
  mouse(MsgKind::MouseButUp, kit::mouse::button_left, 60, 8);
  EXPECT_EQ((std::array<float, 4>{v.zone_x1, v.zone_x2, v.zone_y1, v.zone_y2}), zone);
  // The right button shows the whole detector again.
  mouse(MsgKind::MouseButDown, kit::mouse::button_right, 25, 8);
  EXPECT_EQ(graphics_state.LastXmax, 32);
  // The line tool: 50 points from start to end, and the cross-section window.
  v.side_plot = 1, v.select_tool = 1;
  mouse(MsgKind::MouseButDown, kit::mouse::button_left, 4, 4);
  mouse(MsgKind::MouseButUp, kit::mouse::button_left, 24, 14);
  EXPECT_GT(v.section_window, 0);
  EXPECT_NEAR(v.cut_points(1, 1), 4, 0.1);
  EXPECT_NEAR(v.cut_points(2, 50), 14, 0.1);
  EXPECT_NEAR(v.cut_points(1, 26) - v.cut_points(1, 25), 20.0 / 49, 0.01);
  EXPECT_GT(v.cut_values[10], 0.0f);
  EXPECT_EQ(res::window_drawing_size(v.section_window).first > 0, true);
}

// ---- 3-D surface ----------------------------------------------------------------------

TEST_F(Mouse_Test, SurfaceOfAZone) {
  Detector_Viewer_State& v = detector_viewer;
  v.gl_window = res::open_gl_window("3D Plot", 220, 280);
  v.zone_x1 = 3, v.zone_x2 = 5, v.zone_y1 = 1, v.zone_y2 = 10;
  play("answer 1\n");
  Plot_Detector_Surface3D();
  EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message | You need to increase the zone to PLOT"});
  EXPECT_GT(v.gl_window, 0);

  // A zone past the edge is clipped to the detector: columns 29..32, rows 29..32. The observer
  // starts at three times the brightest point, 300, and the wheel brings it to 10, not nearer.
  v.image.fill(1.0f);
  v.image(30, 30) = 100.0f;
  v.zone_x1 = 28.6f, v.zone_x2 = 40, v.zone_y1 = 28.5f, v.zone_y2 = 33;
  const std::string w = " window " + std::to_string(v.gl_window);
  std::string script;
  for (int i = 0; i < 120; ++i) script += "wheel up 110,140" + w + "\n";
  script += "close " + std::to_string(v.gl_window) + "\n";
  play(script);
  Plot_Detector_Surface3D();
  EXPECT_EQ(v.gl_window, -1);
  const kit::m3d::Model& m = res::model3d();
  EXPECT_EQ(m.vertices_in_use(), 4 * 4);
  EXPECT_EQ(m.facets_in_use(), 3 * 3);
  EXPECT_EQ(m.vertex(1).x, 29);
  EXPECT_EQ(m.vertex(1).y, 29);
  EXPECT_EQ(m.vertex(1).z, v.image(29, 29));
  const std::vector<int32_t> first(m.facet_vertices(m.facets()[0]).begin(), m.facet_vertices(m.facets()[0]).end());
  EXPECT_EQ(first, (std::vector<int32_t>{1, 2, 6, 5}));
  EXPECT_EQ(m.material(1).colour, 16711680);
  const double d = std::sqrt(dot(m.view.observer, m.view.observer));
  EXPECT_NEAR(d, 10, 1e-6);
}

// Another window's close (the text editor's) leaves the surface turning: only the close of
// its own window ends it.
TEST_F(Mouse_Test, SurfaceEndsAtTheCloseOfItsOwnWindow) {
  Detector_Viewer_State& v = detector_viewer;
  v.image.fill(0.0f);  // the observer starts at the nearest distance, 10
  const int32_t editor = res::open_child_window("Tavimore text editor", 400, false);
  v.gl_window = res::open_gl_window("3D Plot", 220, 280);
  const int32_t gl = v.gl_window;
  v.zone_x1 = 1, v.zone_x2 = 8, v.zone_y1 = 1, v.zone_y2 = 8;
  play("close " + std::to_string(editor) + "\nwheel down 110,140 window " + std::to_string(gl) + "\nclose " +
       std::to_string(gl) + "\n");
  Plot_Detector_Surface3D();
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(v.gl_window, -1);
  EXPECT_FALSE(res::gl_window_open(gl));
  const kit::m3d::Model& m = res::model3d();
  EXPECT_GT(std::sqrt(dot(m.view.observer, m.view.observer)), 10 + 1e-6);  // the wheel turned after
  res::close_child_window(editor);
}

TEST_F(Mouse_Test, SurfaceObserverStopsAtFiveHundred) {
  Detector_Viewer_State& v = detector_viewer;
  v.image.fill(0.0f);  // an empty image starts at the nearest distance
  v.gl_window = res::open_gl_window("3D Plot", 220, 280);
  v.zone_x1 = 1, v.zone_x2 = 8, v.zone_y1 = 1, v.zone_y2 = 8;
  const std::string w = " window " + std::to_string(v.gl_window);
  std::string script;
  for (int i = 0; i < 120; ++i) script += "wheel down 110,140" + w + "\n";
  script += "close " + std::to_string(v.gl_window) + "\n";
  play(script);
  Plot_Detector_Surface3D();
  const kit::m3d::Model& m = res::model3d();
  EXPECT_NEAR(std::sqrt(dot(m.view.observer, m.view.observer)), 500, 1e-6);
}

}  // namespace
