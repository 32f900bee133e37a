// The plot program's preferences (colours, styles, fonts and titles of the drawings) and the
// working copy the preferences dialog (preferences/pelv_preferences.h) edits.
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <cstdint>

#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/fstr.h"
#include "runtime/state_registry.h"

namespace pelv {

inline constexpr int32_t N_Profile_Styles = 12;
inline constexpr int32_t N_Contour_Colours = 20;

// The look of the profile drawn with this style row.
struct Profile_Style {
  int32_t line_colour = 0;
  int32_t line_style = 0;     // 0 "Solid" .. 4 "DotDotDash"; negative: no line
  int32_t line_pitch = 1;     // line width 1..5
  int32_t marker_colour = 0;
  int32_t marker_type = 2;    // 1 none, 2..8 the kit's marker symbols
  int32_t marker_size = 5;    // thousandths
  bool match_colour = true;   // the marker colour follows the line colour
  friend bool operator==(const Profile_Style&, const Profile_Style&) = default;
};

// A title, label, legend or scale text: colour, position (the format value for the scales),
// font 1..4, style 1..9 and size in thousandths.
struct Text_Style {
  int32_t colour = 0;
  int32_t position = 0;
  int32_t font = 1;
  int32_t style = 1;
  int32_t size = 0;
  friend bool operator==(const Text_Style&, const Text_Style&) = default;
};

// The plot program's one set of preferences: the environment switches and every colour,
// style, font and title of the drawings. The program paths the preferences dialog edits are
// the start-up configuration's (Suite_Dir, Prog_Refinement, Editor_Prog, Browser_Prog,
// PDF_Viewer_Prog, CIF_Viewer_Prog, PS_Viewer_Prog, Compress_Prog, Console_Prefix).
struct Plot_Preferences {
  bool Save_Context = false;     // "Always save context": stored, nothing else depends on it
  bool Internal_Editor = true;   // "Use internal text editor"

  // Profile k is drawn with row ((k - 1) mod 12) + 1.
  One_Based<Profile_Style, N_Profile_Styles> profile_styles;

  // 2-D graph.
  int32_t frame_background = 0;  // clears the picture; also the "Hide negative values" patch
  int32_t frame_foreground = 0;  // fill of the plot frame
  fio::FStr<50> single_title;    // used when one profile is drawn and it has 5 characters or more
  fio::FStr<50> multi_title;
  Text_Style title_text;
  Text_Style label_x_text;
  Text_Style label_y_text;       // position 1..10: none, then "TV" .. "B9"
  Text_Style legend_text;        // no colour: position, font, style, size
  Text_Style scale_x_text;
  Text_Style scale_y_text;

  // The .prf profile.
  int32_t ycalc_colour = 0, ycalc_line_style = 0, ycalc_pitch = 1, ycalc_marker_type = 2, ycalc_marker_size = 5;
  int32_t ydif_colour = 0, ydif_line_style = 0, ydif_pitch = 1, ydif_marker_type = 2, ydif_marker_size = 5;
  int32_t reflection_colour = 0;
  int32_t reflection_pitch = 1;
  bool live_reflections = false;
  bool show_excluded = true;
  int32_t excluded_colour = 0;
  bool excluded_match_foreground = true;
  bool ignore_excluded_at_sides = false;
  bool hide_negative_y = true;

  // 2-D contour.
  fio::FStr<120> contour_title;
  int32_t contour_background = 0, contour_foreground = 0, contour_min_z = 0, contour_max_z = 0;
  int32_t contour_type = 1;
  int32_t contour_granularity = 20;  // 4 to 20 in steps of 4
  int32_t contour_levels = 30;       // number of levels, 3 to 50
  One_Based<int32_t, N_Contour_Colours> contour_colours;

  // 3-D and 3-D surface.
  fio::FStr<50> graph3d_title;
  int32_t graph3d_background = 0;
  fio::FStr<50> surface_title;
  int32_t surface_background = 0, surface_lattice = 0, surface_min_z = 0, surface_max_z = 0;
  int32_t surface_type = 1;

  // Quick view.
  int32_t quickview_background = 0;
  int32_t quickview_foreground = 0;
  bool quickview_show_excluded = true;
  int32_t quickview_excluded_colour = 0;  // replaced by the foreground whenever the regions are drawn

  friend bool operator==(const Plot_Preferences&, const Plot_Preferences&) = default;
  void reset();  // the defaults (Default_Graph_Preferences)
};
inline Plot_Preferences plot_preferences;
inline const fio::Registered_State plot_preferences_registration{"pelv_plot_preferences", fio::State_Scope::Program,
                                                                 [] { plot_preferences.reset(); }};

// The colours and styles the preferences dialog edits before Apply moves them into
// plot_preferences. Each row's marker type and size, the titles, positions, fonts, sizes and
// the boxes other than live mode are read from their controls instead.
struct Preferences_Working_Copy {
  One_Based<Profile_Style, N_Profile_Styles> profile_styles;  // colours, line style, pitch, Match
  int32_t frame_background = 0, frame_foreground = 0;
  int32_t title_colour = 0, label_x_colour = 0, label_y_colour = 0, scale_x_colour = 0, scale_y_colour = 0;
  int32_t ycalc_colour = 0, ycalc_line_style = 0, ycalc_pitch = 1;
  int32_t ydif_colour = 0, ydif_line_style = 0, ydif_pitch = 1;
  int32_t reflection_colour = 0, reflection_pitch = 1;
  bool live_reflections = false;
  int32_t excluded_colour = 0;
  int32_t contour_background = 0, contour_foreground = 0, contour_min_z = 0, contour_max_z = 0;
  int32_t contour_type = 1;
  int32_t contour_granularity = 20;  // the "# Levels" list: custom colours used, 4 to 20
  One_Based<int32_t, N_Contour_Colours> contour_colours;
  int32_t graph3d_background = 0;
  int32_t surface_type = 1;
  int32_t surface_background = 0, surface_lattice = 0, surface_min_z = 0, surface_max_z = 0;
  int32_t quickview_background = 0, quickview_foreground = 0;
  friend bool operator==(const Preferences_Working_Copy&, const Preferences_Working_Copy&) = default;
};

struct Preferences_State {
  bool open = false;  // the dialog is loaded
  Preferences_Working_Copy work;
  void reset() { *this = Preferences_State{}; }
};
inline Preferences_State preferences_state;
inline const fio::Registered_State preferences_state_registration{"pelv_preferences", fio::State_Scope::Program,
                                                                  [] { preferences_state.reset(); }};

}  // namespace pelv
