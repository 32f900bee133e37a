// The viewer's start values: every field of the state record after Set_Viewer_Defaults,
// against a copy of the tables the viewer is specified with.
#include <gtest/gtest.h>

#include "reciprocal_viewer/kiprel_state.h"

namespace {

using namespace kiprel;

// Fills the global viewer record with leftovers that differ from the start values, calls
// Set_Viewer_Defaults once and compares the result field by field. The two shell fields, os_code
// and start_dir, must come through unchanged, while the file, view and window fields go back to
// their start values. Packed colours are split into red, green and blue before they are compared
// with the tables. No kit or window is started, so the call has to work on the record alone.
TEST(Viewer_Defaults, EveryFieldTakesItsStartValueAndTheShellFieldsStay) {
  // A state that a previous file and view left behind.
  viewer.os_code = "UNIX";
  viewer.start_dir = "/start";
  viewer.cfl_file = "old.cfl";
  viewer.read_failed = -1;
  viewer.geometry = 2;
  viewer.wavelength = 1.5f;
  viewer.view_axis = 3;
  viewer.layer = {1, 2, 3, 4};
  viewer.mode_2d = viewer.show_points = viewer.zoom = true;
  // These flags start as true, so the leftover has to be false for the reset to show.
  viewer.move_cell = {false, false, false};
  viewer.circles[0] = {7, 2.0f};
  viewer.circle_count = 1;
  viewer.surface_tilt = 40.0f;
  viewer.child_window = 3;
  viewer.bitmap = 2;
  Set_Viewer_Defaults();

  EXPECT_EQ(viewer.os_code, "UNIX");
  EXPECT_EQ(viewer.start_dir, "/start");
  EXPECT_EQ(viewer.cfl_file, "");
  EXPECT_EQ(viewer.read_failed, 0);
  // The start value is -1 and not 0, unlike most of the numeric fields here.
  EXPECT_EQ(viewer.geometry, -1);
  EXPECT_EQ(viewer.wavelength, 0.0f);
  EXPECT_EQ(viewer.detector_distance, 0.0f);
  EXPECT_EQ(viewer.view_axis, 0);
  // The empty braces give an array of four zeros, so the leftover {1, 2, 3, 4} must be gone
  // entirely.
  EXPECT_EQ(viewer.layer, (std::array<int32_t, 4>{}));
  EXPECT_EQ(viewer.index_min, (std::array<int32_t, 4>{}));
  EXPECT_EQ(viewer.index_max, (std::array<int32_t, 4>{}));
  EXPECT_EQ(viewer.intensity_choice, 0);
  EXPECT_EQ(viewer.d_min, 0.0f);
  EXPECT_EQ(viewer.mark_unit, 0.0f);
  EXPECT_EQ(viewer.cell_count, 0);
  for (bool flag : {viewer.mode_2d, viewer.mode_3d, viewer.show_points, viewer.show_absences, viewer.show_circles,
                    viewer.show_cell_grids, viewer.rotate_xy, viewer.rotate_z, viewer.translate, viewer.zoom,
                    viewer.dragging, viewer.exit_requested})
    EXPECT_FALSE(flag);
  EXPECT_EQ(viewer.cell_grid_flags, (std::array<bool, 3>{false, false, false}));
  // With its flag true, a cell turns along with the points in a plain drag.
  EXPECT_EQ(viewer.move_cell, (std::array<bool, 3>{true, true, true}));
  // Halfway in the 0 to 45 range that dragging in the node window allows.
  EXPECT_EQ(viewer.surface_tilt, 22.5f);
  EXPECT_EQ(viewer.surface_azimuth, 0.0f);
  EXPECT_EQ(viewer.bitmap, 0);
  EXPECT_EQ(viewer.child_window, -1);

  // The colour tables, as (red, green, blue).
  auto rgb_of = [](int32_t c) { return std::array<int32_t, 3>{c & 255, (c >> 8) & 255, (c >> 16) & 255}; };
  using C = std::array<int32_t, 3>;
  EXPECT_EQ(rgb_of(viewer.grid_colour), (C{255, 0, 0}));
  EXPECT_EQ(rgb_of(viewer.node_colour), (C{255, 255, 255}));
  // Red sits in the lowest byte: 255 + 255 * 65536 = 16711935 unpacks to (255, 0, 255).
  EXPECT_EQ(rgb_of(viewer.absence_colour), (C{255, 0, 255}));
  const C circles[] = {{0, 0, 255},   {0, 128, 255}, {0, 255, 255}, {128, 255, 128}, {0, 255, 64},
                       {255, 128, 0}, {255, 0, 0},   {255, 255, 0}, {0, 0, 0},       {255, 255, 255}};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(rgb_of(viewer.circles[i].colour), circles[i]) << "circle " << i + 1;
    // Slot 0 held 2.0 before the call, so a reset that skipped used circles would fail here.
    EXPECT_EQ(viewer.circles[i].d_spacing, -1.0f) << "circle " << i + 1;
  }
  // The ten colours are ready although no circle counts as present yet.
  EXPECT_EQ(viewer.circle_count, 0);
  // Runs from blue for the lowest values to red for the highest. Value_Colour_Index counts from 1,
  // so 95 in 0..200 gives 10 and reads value_palette[9], here (10, 245, 169).
  const C palette[] = {{0, 0, 191},    {0, 0, 251},    {23, 23, 255},  {62, 62, 255},   {31, 131, 184},
                       {78, 176, 214}, {128, 128, 255}, {3, 222, 222},  {103, 254, 213}, {10, 245, 169},
                       {10, 245, 128}, {16, 248, 33},  {135, 222, 18}, {199, 247, 53},  {234, 234, 0},
                       {255, 255, 0},  {255, 62, 62},  {255, 60, 60},  {255, 0, 0},     {223, 0, 0}};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(rgb_of(viewer.value_palette[i]), palette[i]) << "palette " << i + 1;
  // The first index is the cell and the second its axis, so cell 0 draws its first axis blue, its
  // second red and its third green.
  const C axes[3][3] = {{{0, 0, 255}, {255, 0, 0}, {0, 255, 0}},
                        {{255, 255, 0}, {0, 255, 255}, {255, 0, 255}},
                        {{0, 0, 191}, {0, 0, 251}, {3, 222, 222}}};
  for (int k = 0; k < 3; ++k)
    for (int a = 0; a < 3; ++a) EXPECT_EQ(rgb_of(viewer.cell_axis_colours[k][a]), axes[k][a]) << k << a;
}

}  // namespace
