// The defaults of the drawing preferences, which reset() restores.
#include <array>

#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"  // rgb

namespace pelv {

namespace {

// Six fully saturated colours (red, blue, yellow, green, magenta, cyan) that reset() hands out in
// this order to the profile styles, starting again at red when they run out.
constexpr std::array<int32_t, 6> Style_Colours = {rgb(255, 0, 0),   rgb(0, 0, 255),   rgb(255, 255, 0),
                                                  rgb(0, 255, 0),   rgb(255, 0, 255), rgb(0, 255, 255)};

// The contour graph's custom fill colours, from blue to red.
constexpr std::array<int32_t, N_Contour_Colours> Contour_Colours = {
    rgb(0, 0, 191),    rgb(0, 0, 251),    rgb(23, 23, 255),   rgb(62, 62, 255),  rgb(31, 131, 184),
    rgb(78, 176, 214), rgb(128, 128, 255), rgb(3, 222, 222),   rgb(103, 254, 213), rgb(10, 245, 169),
    rgb(10, 245, 128), rgb(16, 248, 33),   rgb(135, 222, 18),  rgb(199, 247, 53), rgb(234, 234, 0),
    rgb(255, 255, 0),  rgb(255, 62, 62),   rgb(255, 60, 60),   rgb(255, 0, 0),    rgb(223, 0, 0)};

}  // namespace

// Assigns the members one by one instead of copying a fresh object, so a preference without a line
// here keeps its current value through a reset.
void Plot_Preferences::reset() {
  Plot_Preferences& p = *this;
  p.Save_Context = false;
  p.Internal_Editor = true;
  // Styles count from 1 and the palette from 0: style 1 gets element 0 (red), style 6 element 5
  // (cyan), style 7 red again. The 6 must stay equal to the palette's length.
  for (int k = 1; k <= N_Profile_Styles; ++k) {
    const int32_t colour = Style_Colours[std::size_t((k - 1) % 6)];
    p.profile_styles(k) = Profile_Style{colour, 0, 1, colour, 2, 5, true};
  }
  p.frame_background = rgb(150, 200, 150);
  p.frame_foreground = rgb(235, 235, 235);
  p.single_title = "";
  p.multi_title = "Plot multi file";
  // The braces fill each text record by position, colour first, so the values depend on the order
  // of the record's members.
  p.title_text = {rgb(128, 0, 64), 3, 1, 1, 20};
  p.label_x_text = {rgb(0, 64, 128), 3, 1, 1, 15};
  p.label_y_text = {rgb(0, 64, 128), 7, 1, 1, 15};
  p.legend_text = {0, 3, 1, 1, 10};
  p.scale_x_text = {rgb(0, 0, 0), 0, 1, 1, 12};
  p.scale_y_text = {rgb(0, 0, 0), 0, 1, 1, 12};

  p.ycalc_colour = rgb(0, 0, 0);
  // The same 0, 1, 2, 5 as in the profile styles above, but written separately: changing one place
  // leaves the others as they are.
  p.ycalc_line_style = 0, p.ycalc_pitch = 1, p.ycalc_marker_type = 2, p.ycalc_marker_size = 5;
  p.ydif_colour = rgb(0, 0, 255);
  p.ydif_line_style = 0, p.ydif_pitch = 1, p.ydif_marker_type = 2, p.ydif_marker_size = 5;
  p.reflection_colour = rgb(0, 128, 0);
  p.reflection_pitch = 1;
  p.live_reflections = false;
  p.show_excluded = true;
  p.excluded_colour = rgb(192, 192, 192);
  p.excluded_match_foreground = true;
  p.ignore_excluded_at_sides = false;
  p.hide_negative_y = true;

  p.contour_title = "Plot 2D contour multi file";
  p.contour_background = rgb(214, 214, 214);
  p.contour_foreground = rgb(255, 255, 202);
  p.contour_min_z = rgb(50, 50, 235);
  p.contour_max_z = rgb(235, 50, 50);
  p.contour_type = 1;
  p.contour_granularity = 20;
  p.contour_levels = 30;
  // Shifts from the 1-based preference to the 0-based table: colour 1 is the dark blue rgb(0, 0,
  // 191), colour 20 the dark red rgb(223, 0, 0).
  for (int i = 1; i <= N_Contour_Colours; ++i) p.contour_colours(i) = Contour_Colours[std::size_t(i - 1)];

  p.graph3d_title = "Plot 3D multi file";
  p.graph3d_background = rgb(220, 200, 253);
  p.surface_title = "Plot 3D surface multi file";
  p.surface_background = rgb(193, 193, 132);
  p.surface_lattice = rgb(198, 255, 198);
  p.surface_min_z = rgb(128, 0, 0);
  p.surface_max_z = rgb(255, 255, 0);
  p.surface_type = 1;

  p.quickview_background = rgb(164, 202, 246);
  p.quickview_foreground = rgb(255, 255, 255);
  // Starts as the same grey as excluded_colour, yet is held separately.
  p.quickview_excluded_colour = rgb(192, 192, 192);
  p.quickview_show_excluded = true;
}

}  // namespace pelv
