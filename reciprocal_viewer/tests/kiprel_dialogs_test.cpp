// The resolution-circles and zone-axis dialogs driven by scripts: the circles renumbered in
// grid order with the colours of their grid positions, Cancel keeping everything, d_min to
// the two decimals shown; the zone's basis against cctbx (tools/gen_kiprel_frame_reference.py)
// and the texts that give no zone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "murvlib/murv_math_general.h"
#include "reciprocal_viewer/kiprel.h"
#include "reciprocal_viewer/tests/kiprel_test_support.h"

namespace {

namespace res = kit::res;
using namespace kiprel;

class Viewer_Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    res::start(kiprel_resources());
    res::open_main_window("Kiprel Program", 0, 800, 600);
    Set_Viewer_Defaults();
    viewer.d_min = 1.0f;
    murv::set_crystal_cell({5, 5, 5}, {90, 90, 90}, viewer.cells[0]);
    viewer.cell_count = 1;
  }
  void TearDown() override {
    dialog_probe() = nullptr;
    res::finish();
  }

  void circles(const std::string& script) {
    res::play_script(script);
    Resolution_Circles_Dialog();
    EXPECT_TRUE(res::script_finished());
  }
  int32_t zone(const std::string& script) {
    res::play_script(script);
    const int32_t r = Zone_Axis_Dialog();
    EXPECT_TRUE(res::script_finished());
    return r;
  }
  static void in_use(std::initializer_list<float> d) {
    int32_t i = 0;
    for (float x : d) viewer.circles[std::size_t(i++)].d_spacing = x;
    viewer.circle_count = i;
  }
};

std::vector<std::pair<float, int32_t>> circle_list() {
  std::vector<std::pair<float, int32_t>> out;
  for (int32_t i = 0; i < viewer.circle_count; ++i) out.push_back(
      {viewer.circles[std::size_t(i)].d_spacing, viewer.circles[std::size_t(i)].colour});
  return out;
}

TEST_F(Viewer_Dialogs, CirclesAreRenumberedInGridOrderWithTheColourOfTheirPosition) {
  using L = std::vector<std::pair<float, int32_t>>;
  const auto& c = start_circle_colours;
  // OK without changes keeps the circles.
  in_use({1.0f, 1.5f, 2.0f});
  circles("click 1\n");
  EXPECT_EQ(circle_list(), (L{{1.0f, c[0]}, {1.5f, c[1]}, {2.0f, c[2]}}));
  // Unchecking row 2: the third circle moves to slot 2 with the colour of position 3.
  circles("click 1009 2,2\nclick 1\n");
  EXPECT_EQ(circle_list(), (L{{1.0f, c[0]}, {2.0f, c[2]}}));
  // Slot 6 alone, slots 1 to 5 unchecked: one circle in slot 1 with the colour of position 6.
  circles("click 1009 2,1\nclick 1009 2,2\nclick 1009 7,1\ncell 1009 8,1 \"2.0\"\nclick 1\n");
  EXPECT_EQ(circle_list(), (L{{2.0f, c[5]}}));
  // A checked row whose d-spacing does not read is left out.
  circles("click 1009 2,3\nclick 1\n");
  EXPECT_EQ(circle_list(), (L{{2.0f, c[5]}}));
}

TEST_F(Viewer_Dialogs, ChosenColoursAreKeptOnlyByOk) {
  in_use({1.0f});
  circles("click 1009 5,1\nanswer 1 255\nclick 2\n");
  EXPECT_EQ(viewer.circles[0].colour, start_circle_colours[0]);
  EXPECT_EQ(viewer.circle_count, 1);
  EXPECT_EQ(res::log().of("colour").size(), 1u);
  // A colour picked for a slot not in use is its colour when the slot is used later.
  circles("click 1009 5,1\nanswer 1 255\nclick 1009 10,2\nanswer 1 65280\nclick 1009 7,2\ncell 1009 8,2 \"3\"\nclick "
          "1\n");
  EXPECT_EQ(circle_list(), (std::vector<std::pair<float, int32_t>>{{1.0f, 255}, {3.0f, 65280}}));
  EXPECT_EQ(viewer.circles[6].colour, start_circle_colours[6]);  // slots beyond the count keep theirs
  // A cancelled chooser keeps the colour.
  circles("click 1009 5,1\nanswer 0\nclick 1\n");
  EXPECT_EQ(viewer.circles[0].colour, 255);
}

TEST_F(Viewer_Dialogs, ColourCellsFollowTheUseAndColourBoxes) {
  in_use({1.0f});
  // After each grid click: the colour cells of rows 1 and 4 and the colour box of row 1.
  std::vector<std::array<int32_t, 3>> seen;
  dialog_probe() = [&](const kit::Message& m) {
    if (m.kind != kit::MsgKind::FieldChanged || m.value1 != m.value2) return;  // clicks in the grid
    seen.push_back({res::get_cell_background(ctl::circles_grid, 4, 1),
                    res::get_cell_background(ctl::circles_grid, 4, 4),
                    res::get_cell_check(ctl::circles_grid, 5, 1)});
  };
  circles("click 1009 2,4\nclick 1009 2,4\nclick 1009 5,1\nanswer 1 255\nclick 2\n");
  const int32_t none = kit::no_colour;
  EXPECT_EQ(seen, (std::vector<std::array<int32_t, 3>>{{start_circle_colours[0], start_circle_colours[3], 0},
                                                        {start_circle_colours[0], none, 0},
                                                        {255, none, 0}}));
}

TEST_F(Viewer_Dialogs, ResolutionLimitReadsToTheTwoDecimalsShown) {
  struct Case {
    float before;
    std::string script;
    float after;
  };
  const Case cases[] = {
      {1.0f, "click 1\n", 1.0f},
      {1.2345f, "click 1\n", 1.23f},
      {1.0f, "type 1005 \"0.50\"\nclick 1\n", 0.5f},
      {1.0f, "type 1005 \"1.005\"\nclick 1\n", 1.005f},  // a change below 0.01: no new estimation
      {1.0f, "type 1005 \"0.50\"\nclick 2\n", 1.0f},
      {1.0f, "type 1005 \"abc\"\nclick 1\n", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    viewer.d_min = c.before;
    circles(c.script);
    EXPECT_FLOAT_EQ(viewer.d_min, c.after);
  }
}

TEST_F(Viewer_Dialogs, ZoneBasisIsTheTwoShortestVectorsOfTheZone) {
  const auto rows = kiprel_test::reference_rows("zone");
  ASSERT_EQ(rows.size(), 20u);
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r));
    murv::set_crystal_cell({std::stof(r[1]), std::stof(r[2]), std::stof(r[3])},
                           {std::stof(r[4]), std::stof(r[5]), std::stof(r[6])}, viewer.cells[0]);
    viewer.d_min = std::stof(r[10]);
    viewer.view_axis = view_c;
    const Vec3i uvw{std::stoi(r[7]), std::stoi(r[8]), std::stoi(r[9])};
    const float rx = std::stof(r[11]), ry = std::stof(r[12]);
    const int32_t result = zone("type 1034 \"" + r[7] + " " + r[8] + " " + r[9] + "\"\nclick 1\n");
    if (rx == 0.0f) {
      EXPECT_EQ(result, 1);  // no pair within the limit
      EXPECT_EQ(viewer.view_axis, view_c);
      continue;
    }
    ASSERT_EQ(result, 0);
    EXPECT_EQ(viewer.view_axis, view_zone);
    EXPECT_EQ(viewer.zone.axis, uvw);
    const fio::Mat3f& gr = viewer.cells[0].GR;
    for (const auto& [v, len] : {std::pair{viewer.zone.basis_1, rx}, std::pair{viewer.zone.basis_2, ry}}) {
      EXPECT_EQ(v[0] * uvw[0] + v[1] * uvw[1] + v[2] * uvw[2], 0);
      EXPECT_NEAR(murv::norm_i(v, gr), len, 1e-5f * len);
    }
  }
}

TEST_F(Viewer_Dialogs, TextsThatGiveNoZone) {
  viewer.view_axis = view_c;
  viewer.zone.axis = {9, 9, 9};
  for (const char* script : {"type 1034 \"1 1\"\nclick 1\n", "click 1\n", "type 1034 \"   \"\nclick 1\n",
                             "type 1034 \"0 0 1\"\nclick 2\n", "type 1034 \"x 0 1\"\nclick 1\n"}) {
    SCOPED_TRACE(script);
    EXPECT_EQ(zone(script), -1);
    EXPECT_EQ(viewer.zone.axis, (Vec3i{9, 9, 9}));
    EXPECT_EQ(viewer.view_axis, view_c);
  }
  // Integral parts of the first three numbers.
  EXPECT_EQ(zone("type 1034 \"1.7 0 2.2\"\nclick 1\n"), 0);
  EXPECT_EQ(viewer.zone.axis, (Vec3i{1, 0, 2}));
}

}  // namespace
