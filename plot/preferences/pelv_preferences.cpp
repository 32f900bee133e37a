// The preferences dialog and its pages. The colour and style controls edit the working copy
// only; Apply moves it, with the values of the other controls, into plot_preferences and
// redraws. The environment page's two boxes and the paths chosen with its choosers change the
// live values at once; typed paths are read on Apply.
#include "plot/preferences/pelv_preferences.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kit/core/pg_contour.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/io/pelv_io_files.h"
#include "plot/quick_view/pelv_win_qvprf.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "runtime/errors.h"

namespace pelv {
namespace {

namespace res = kit::res;
namespace box = kit::qt::box;
using kit::FieldState;

// Painted on the swatches of contour colours beyond the number in use. It is display only, and
// contour_colours keeps its values.
constexpr int32_t Grey = rgb(192, 192, 192);

// The controls of one style row of page 116.
struct Style_Row {
  // The two swatches only show a colour; the buttons beside them open the chooser. match is the
  // tick box that makes the marker colour follow the line colour.
  int32_t line_swatch, line_button, style, pitch, marker_swatch, marker_button, type, size, match;
};
// Row k - 1 belongs to profile style k. The control numbers follow no fixed step (the marker
// swatch is 1137 in row 7 and 1182 in row 8), so code must look them up here. The order inside the
// braces is that of Style_Row.
constexpr std::array<Style_Row, N_Profile_Styles> Rows = {{
    {1107, 1187, 1108, 1109, 1110, 1199, 1213, 1082, 1114}, {1115, 1191, 1205, 1209, 1116, 1200, 1214, 1089, 1117},
    {1118, 1195, 1206, 1210, 1119, 1201, 1215, 1094, 1120}, {1121, 1196, 1122, 1123, 1124, 1202, 1216, 1097, 1125},
    {1126, 1197, 1207, 1211, 1127, 1203, 1217, 1106, 1128}, {1129, 1198, 1208, 1212, 1130, 1204, 1131, 1132, 1133},
    {1134, 1139, 1135, 1136, 1137, 1140, 1218, 1138, 1141}, {1142, 1143, 1144, 1145, 1182, 1147, 1148, 1149, 1150},
    {1151, 1152, 1153, 1154, 1146, 1156, 1157, 1158, 1159}, {1160, 1161, 1162, 1163, 1155, 1165, 1166, 1167, 1168},
    {1169, 1170, 1171, 1172, 1164, 1174, 1175, 1176, 1177}, {1178, 1179, 1180, 1181, 1173, 1183, 1184, 1185, 1186},
}};
// Controls that act on all the style rows together. In the three lists entry 1 changes nothing, so
// real choices begin at entry 2.
constexpr int32_t All_Line_Colour = 1188, All_Style = 1189, All_Pitch = 1190, All_Marker_Colour = 1192,
                  All_Marker = 1193;

// The entry number is line_style + 2, because style -1 means no line: -1 is entry 1, 0 (Solid) is
// entry 2 and 4 (DotDotDash) is entry 6. Reordering the names would change what stored styles
// mean.
const std::vector<std::string> Line_Styles = {"-None-", "Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
// Same styles without "-None-", so here the entry number is the style + 1.
const std::vector<std::string> Prf_Styles = {"Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
const std::vector<std::string> Pitches = {"1", "2", "3", "4", "5"};
// The entry number is the marker type itself, with 1 for no marker.
const std::vector<std::string> Markers = {"-none-",  "circle",  "custom1", "custom2",
                                          "custom3", "custom4", "custom5", "custom6"};

// A text style row of page 111: swatch (0 none), position, font, style, size.
struct Text_Row {
  // The position is only used for rows whose caller asks for it, and the colour is handled apart
  // from these rows, through the working copy.
  int32_t swatch, button, position, font, style, size;
};
// The legend has no colour controls, hence its zeros. The two scale rows name a position control,
// but it is neither filled nor read.
constexpr Text_Row Title_Row{1077, 1078, 1080, 1079, 1081, 1088}, Label_X_Row{1083, 1084, 1085, 1086, 1087, 1296},
    Label_Y_Row{1292, 1090, 1091, 1092, 1093, 1298}, Legend_Row{0, 0, 1302, 1303, 1295, 1297},
    Scale_X_Row{1095, 1096, 1098, 1294, 1099, 1100}, Scale_Y_Row{1101, 1102, 1103, 1104, 1105, 1304};

// Custom colour i has swatch 1443 + i and button 1463 + i. The code counts on both runs of numbers
// being unbroken.
constexpr int32_t First_Custom_Swatch = 1444, First_Custom_Button = 1464, Palette_A = 1506;
// The list sets contour_granularity, the number of custom colours, in steps of four; the spin
// control sets contour_levels.
constexpr int32_t Contour_Levels_List = 1442, Contour_Granularity_Spin = 1484, Contour_Type_List = 1281;

// The environment page: the text field, its chooser button and the start-up field it edits.
struct Path_Field {
  // When folder is true the directory chooser is used and filter is ignored.
  int32_t field, button;
  bool folder;
  const char* title;
  const char* filter;
};
// A field added here also needs a case in store_path and in path_of. Without them a chosen path is
// dropped silently and the field shows empty.
constexpr std::array<Path_Field, 8> Path_Fields = {{
    {1232, 1237, true, "Select Korvalin Directory", ""},
    {1563, 1564, false, "Select Korvalin Executable file", "Input executable Korvalin File |*.exe|"},
    {1233, 1238, false, "Select text editor program", "Programs files|*.exe;*|"},
    {1234, 1239, false, "Select web navigator program", "Programs files|*.exe;*|"},
    {1387, 1388, false, "Select web navigator program", "Programs files|*.exe;*|"},
    {1389, 1390, false, "Select web navigator program", "Programs files|*.exe;*|"},
    {1391, 1392, false, "Select web navigator program", "Programs files|*.exe;*|"},
    {1645, 1646, false, "Select Compression program", "Programs files|*.exe;*|"},
}};
// The console prefix is typed only. It has no chooser, so it stays out of Path_Fields and is
// filled and applied on its own.
constexpr int32_t Console_Prefix_Field = 1576, Save_Context_Box = 1235, Internal_Editor_Box = 1236;
// The same two controls as the text editor entry of Path_Fields, named here so that editor_states
// can switch them on and off.
constexpr int32_t Editor_Field = 1233, Editor_Button = 1238;

// The start-up field a path control edits, cut to its width when stored.
void store_path(int32_t field, const std::string& value) {
  // Writes to the live start-up settings, not to the working copy, so there is nothing to undo it
  // when the dialog is left. An unknown field number is ignored.
  Startup_Configuration& c = startup;
  switch (field) {
    case 1232: c.Suite_Dir = value; break;
    case 1563: c.Prog_Refinement = value; break;
    case 1233: c.Editor_Prog = value; break;
    case 1234: c.Browser_Prog = value; break;
    case 1387: c.PDF_Viewer_Prog = value; break;
    case 1389: c.CIF_Viewer_Prog = value; break;
    case 1391: c.PS_Viewer_Prog = value; break;
    case 1645: c.Compress_Prog = value; break;
    case Console_Prefix_Field: c.Console_Prefix = value; break;
    default: break;
  }
}
// The reading side of store_path, with the same field numbers. It returns the text trimmed, or
// empty for a number it does not know.
std::string path_of(int32_t field) {
  const Startup_Configuration& c = startup;
  switch (field) {
    case 1232: return c.Suite_Dir.trim();
    case 1563: return c.Prog_Refinement.trim();
    case 1233: return c.Editor_Prog.trim();
    case 1234: return c.Browser_Prog.trim();
    case 1387: return c.PDF_Viewer_Prog.trim();
    case 1389: return c.CIF_Viewer_Prog.trim();
    case 1391: return c.PS_Viewer_Prog.trim();
    case 1645: return c.Compress_Prog.trim();
    case Console_Prefix_Field: return c.Console_Prefix.trim();
    default: return "";
  }
}

// Gives a reference to the one shared copy, so edits through it are seen at once by the other
// functions here. Fill_Preferences_Pages overwrites it whole.
Preferences_Working_Copy& wc() { return preferences_state.work; }

// Takes only a control number, so callers select the page that holds the control first.
void on(int32_t field, bool enabled) { res::put_state(field, enabled ? FieldState::Enabled : FieldState::Disabled); }
// Text and background get the same colour, which makes the control a plain block.
void swatch(int32_t field, int32_t colour) { res::put_colours(field, colour, colour); }
// A list entry from 1 within n entries.
int32_t entry(int32_t value, int32_t n) { return std::clamp(value, 1, n); }
std::vector<std::string> first(const std::vector<std::string>& all, std::size_t n) {
  return {all.begin(), all.begin() + std::ptrdiff_t(std::min(n, all.size()))};
}

// Must stay in step with apply_copy: a setting added to only one of the two is either never shown
// from the live value or lost on Apply. Titles, fonts and sizes are left out because apply() reads
// them from their controls.
Preferences_Working_Copy copy_of(const Plot_Preferences& p) {
  Preferences_Working_Copy w;
  // This copies whole styles, marker type and size included, but those two are not kept up to date
  // here and apply_copy does not write them back.
  w.profile_styles = p.profile_styles;
  w.frame_background = p.frame_background, w.frame_foreground = p.frame_foreground;
  w.title_colour = p.title_text.colour, w.label_x_colour = p.label_x_text.colour;
  w.label_y_colour = p.label_y_text.colour, w.scale_x_colour = p.scale_x_text.colour;
  w.scale_y_colour = p.scale_y_text.colour;
  w.ycalc_colour = p.ycalc_colour, w.ycalc_line_style = p.ycalc_line_style, w.ycalc_pitch = p.ycalc_pitch;
  w.ydif_colour = p.ydif_colour, w.ydif_line_style = p.ydif_line_style, w.ydif_pitch = p.ydif_pitch;
  w.reflection_colour = p.reflection_colour, w.reflection_pitch = p.reflection_pitch;
  w.live_reflections = p.live_reflections;
  w.excluded_colour = p.excluded_colour;
  w.contour_background = p.contour_background, w.contour_foreground = p.contour_foreground;
  w.contour_min_z = p.contour_min_z, w.contour_max_z = p.contour_max_z;
  w.contour_type = p.contour_type, w.contour_granularity = p.contour_granularity;
  w.contour_colours = p.contour_colours;
  w.graph3d_background = p.graph3d_background;
  w.surface_type = p.surface_type, w.surface_background = p.surface_background;
  w.surface_lattice = p.surface_lattice, w.surface_min_z = p.surface_min_z, w.surface_max_z = p.surface_max_z;
  w.quickview_background = p.quickview_background, w.quickview_foreground = p.quickview_foreground;
  return w;
}

// The reverse of copy_of. It changes only the preferences passed in and draws nothing.
void apply_copy(const Preferences_Working_Copy& w, Plot_Preferences& p) {
  // Copied field by field on purpose: apply() has just read marker_type and marker_size from the
  // controls into p, and assigning whole styles would put the old values back.
  for (int32_t k = 1; k <= N_Profile_Styles; ++k) {
    Profile_Style& s = p.profile_styles(k);
    const Profile_Style& from = w.profile_styles(k);
    s.line_colour = from.line_colour, s.line_style = from.line_style, s.line_pitch = from.line_pitch;
    s.marker_colour = from.marker_colour, s.match_colour = from.match_colour;
  }
  p.frame_background = w.frame_background, p.frame_foreground = w.frame_foreground;
  p.title_text.colour = w.title_colour, p.label_x_text.colour = w.label_x_colour;
  p.label_y_text.colour = w.label_y_colour, p.scale_x_text.colour = w.scale_x_colour;
  p.scale_y_text.colour = w.scale_y_colour;
  p.ycalc_colour = w.ycalc_colour, p.ycalc_line_style = w.ycalc_line_style, p.ycalc_pitch = w.ycalc_pitch;
  p.ydif_colour = w.ydif_colour, p.ydif_line_style = w.ydif_line_style, p.ydif_pitch = w.ydif_pitch;
  p.reflection_colour = w.reflection_colour, p.reflection_pitch = w.reflection_pitch;
  p.live_reflections = w.live_reflections;
  p.excluded_colour = w.excluded_colour;
  p.contour_background = w.contour_background, p.contour_foreground = w.contour_foreground;
  p.contour_min_z = w.contour_min_z, p.contour_max_z = w.contour_max_z;
  p.contour_type = w.contour_type, p.contour_granularity = w.contour_granularity;
  p.contour_colours = w.contour_colours;
  p.graph3d_background = w.graph3d_background;
  p.surface_type = w.surface_type, p.surface_background = w.surface_background;
  p.surface_lattice = w.surface_lattice, p.surface_min_z = w.surface_min_z, p.surface_max_z = w.surface_max_z;
  p.quickview_background = w.quickview_background, p.quickview_foreground = w.quickview_foreground;
}

// ---- Page 116 -------------------------------------------------------------------------------

void put_row_style(int32_t k, bool all_entries) {
  const Profile_Style& s = wc().profile_styles(k);
  const Style_Row& r = Rows[std::size_t(k - 1)];
  // DotDotDash, the sixth entry, is offered only when the row already has style 4 (4 + 2 = 6) or
  // the caller asks for the full list. With five entries style 4 would be clamped to 5 and shown
  // as DotDash.
  const bool six = all_entries || s.line_style >= 4;
  res::put_options(r.style, first(Line_Styles, six ? 6 : 5), entry(s.line_style + 2, six ? 6 : 5));
  res::put_options(r.pitch, Pitches, entry(s.line_pitch, 5));
  // A pitch means nothing without a line, so the list is off for style -1.
  on(r.pitch, s.line_style != -1);
}

// The type is passed in because the choice lives in the list control until apply() reads it; the
// working copy does not follow it.
void put_row_marker(int32_t k, int32_t type, bool all_entries) {
  const Style_Row& r = Rows[std::size_t(k - 1)];
  // Types 7 and 8 need the full list to be selectable, so it is given when the row already uses
  // one of them. Row 7 has it regardless.
  const bool eight = all_entries || k == 7 || type > 6;
  res::put_options(r.type, first(Markers, eight ? 8 : 6), entry(type, eight ? 8 : 6));
}

// Changes the working copy as well as the controls, and does not repaint. Callers run
// Colour_Preference_Swatches afterwards to show the new marker colour.
void put_row_match(int32_t k) {
  Profile_Style& s = wc().profile_styles(k);
  const Style_Row& r = Rows[std::size_t(k - 1)];
  res::put_check(r.match, s.match_colour);
  // The marker's former colour is overwritten, so clearing the box later leaves the marker in the
  // line colour until another is chosen.
  if (s.match_colour) s.marker_colour = s.line_colour;
  on(r.marker_button, !s.match_colour);
}

void fill_profiles_page() {
  res::select_dialog(Page_Profiles);
  for (int32_t k = 1; k <= N_Profile_Styles; ++k) {
    // Marker type and size come from the live preferences and the rest of the row from the working
    // copy, matching the way apply() splits them.
    const Profile_Style& live = plot_preferences.profile_styles(k);
    put_row_style(k, false);
    put_row_marker(k, live.marker_type, false);
    res::put_integer(Rows[std::size_t(k - 1)].size, live.marker_size);
    put_row_match(k);
  }
  // Entry 1 is the neutral one that Preferences_Field_Changed ignores.
  res::put_option(All_Style, 1);
  res::put_option(All_Pitch, 1);
  res::put_option(All_Marker, 1);
}

// ---- Page 111 -------------------------------------------------------------------------------

void put_text_row(const Text_Row& r, const Text_Style& t, int32_t positions) {
  // Zero positions means the row has no position to show. The test also keeps entry() from being
  // called with an upper limit of 0.
  if (positions > 0) res::put_option(r.position, entry(t.position, positions));
  res::put_option(r.font, entry(t.font, 4));
  res::put_option(r.style, entry(t.style, 9));
  res::put_integer(r.size, t.size);
}
// Stores the entry numbers as they are, so an out-of-range value that put_text_row clamped for
// display is replaced by the clamped one on Apply. The colour is left to apply_copy.
void read_text_row(const Text_Row& r, Text_Style& t, bool position) {
  if (position) t.position = res::get_option(r.position);
  t.font = res::get_option(r.font);
  t.style = res::get_option(r.style);
  t.size = res::get_integer(r.size);
}

void fill_graph2d_page() {
  const Plot_Preferences& p = plot_preferences;
  res::select_dialog(Page_Graph2D);
  res::put_text(1301, p.single_title.trim());
  res::put_text(1283, p.multi_title.trim());
  put_text_row(Title_Row, p.title_text, 4);
  put_text_row(Label_X_Row, p.label_x_text, 4);
  // This label has ten positions to choose from, where the title, the other label and the legend
  // have four.
  put_text_row(Label_Y_Row, p.label_y_text, 10);
  put_text_row(Legend_Row, p.legend_text, 4);
  put_text_row(Scale_X_Row, p.scale_x_text, 0);
  put_text_row(Scale_Y_Row, p.scale_y_text, 0);
}

// ---- Page 125 -------------------------------------------------------------------------------

// The "C" buttons of the custom colours in use, and grey swatches for the others.
void contour_custom_states() {
  // Selects its own page, so a caller that was working on another page has to select that one
  // again.
  res::select_dialog(Page_Contour);
  const int32_t used = wc().contour_granularity;
  for (int32_t i = 1; i <= N_Contour_Colours; ++i) {
    // Buttons are switched in groups of four by the first colour of the group. With 8 colours in
    // use, button 8 tests 8 >= 5 and is on, while button 9 tests 8 >= 9 and is off. The first
    // group is always on.
    on(First_Custom_Button + i - 1, i <= 4 || used >= 4 * ((i - 1) / 4) + 1);
    // An unused colour is only painted over in grey. Raising the number of colours again brings
    // back the stored one.
    swatch(First_Custom_Swatch + i - 1, i <= used ? wc().contour_colours(i) : Grey);
  }
}

void fill_contour_page() {
  Preferences_Working_Copy& w = wc();
  res::select_dialog(Page_Contour);
  res::put_text(1286, plot_preferences.contour_title.trim());
  res::put_option(Contour_Type_List, entry(w.contour_type, 5));
  // The corrected value goes back into the working copy because the list entry and the button
  // states are both worked out from it.
  w.contour_granularity = kit::pg::clamp_granularity(w.contour_granularity);
  // Entry 1 stands for 4 colours, so 12 colours select entry 3. Preferences_Field_Changed
  // multiplies by 4 to come back.
  res::put_option(Contour_Levels_List, w.contour_granularity / 4);
  // Taken from the live value, since apply() reads this control directly. The limits 3 and 50 hold
  // for what is shown here.
  res::put_integer(Contour_Granularity_Spin, std::clamp(plot_preferences.contour_levels, 3, 50));
  contour_custom_states();
}

// Colour sets of "Palette A" by the number of custom colours used.
std::vector<int32_t> palette_a(int32_t used) {
  // Returns exactly as many colours as are in use for 4, 8, 12, 16 and 20, and an empty list for
  // other counts, which makes the caller change nothing.
  const std::vector<int32_t> twelve = {rgb(255, 255, 255), rgb(255, 255, 162), rgb(255, 255, 0), rgb(212, 255, 0),
                                       rgb(150, 255, 0),   rgb(0, 255, 0),     rgb(0, 192, 64),  rgb(0, 128, 128),
                                       rgb(0, 0, 255),     rgb(64, 0, 192),    rgb(128, 0, 128), rgb(255, 0, 0)};
  // The first eight colours are shared with the set of twelve, and eight more complete the
  // sixteen.
  std::vector<int32_t> sixteen(twelve.begin(), twelve.begin() + 8);
  for (int32_t c : {rgb(200, 193, 255), rgb(0, 169, 255), rgb(0, 0, 255), rgb(100, 0, 115), rgb(170, 0, 153),
                    rgb(255, 0, 137), rgb(100, 0, 115), rgb(255, 0, 0)})
    sixteen.push_back(c);
  switch (used) {
    case 4: return {rgb(255, 255, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 0, 0)};
    case 8:
      return {rgb(255, 255, 192), rgb(255, 255, 0), rgb(192, 255, 0), rgb(0, 255, 0),
              rgb(0, 128, 128),   rgb(0, 0, 255),   rgb(128, 0, 128), rgb(255, 0, 0)};
    case 12: return twelve;
    case 16: return sixteen;
    case 20: {
      // Drops the closing red of the sixteen and adds five colours, 15 + 5 = 20, so that red still
      // ends the set.
      std::vector<int32_t> twenty(sixteen.begin(), sixteen.begin() + 15);
      for (int32_t c : {rgb(255, 0, 0), rgb(170, 0, 153), rgb(255, 0, 137), rgb(100, 0, 115), rgb(255, 0, 0)})
        twenty.push_back(c);
      return twenty;
    }
    default: return {};
  }
}

// ---- Page 118 -------------------------------------------------------------------------------

void editor_states() {
  // Works from the live Internal_Editor value, so the handler must store the box before calling
  // this.
  res::select_dialog(Page_Environment);
  // The path of an outside editor can be edited only while the internal editor is off.
  on(Editor_Field, !plot_preferences.Internal_Editor);
  on(Editor_Button, !plot_preferences.Internal_Editor);
}

void fill_environment_page() {
  res::select_dialog(Page_Environment);
  for (const Path_Field& f : Path_Fields) res::put_text(f.field, path_of(f.field));
  res::put_text(Console_Prefix_Field, path_of(Console_Prefix_Field));
  res::put_check(Save_Context_Box, plot_preferences.Save_Context);
  res::put_check(Internal_Editor_Box, plot_preferences.Internal_Editor);
  editor_states();
}

void choose_path(const Path_Field& f) {
  // Serves both ways: the choosers get the current path in it and leave the chosen one there.
  std::string start = path_of(f.field);
  if (f.folder) {
    // Leaving the chooser without a choice keeps the stored path and the field as they were.
    if (!res::select_directory(f.title, start, false)) return;
  } else {
    res::select_file(kit::qt::file_flags::must_exist, f.filter, f.title, start);
    if (res::exit_button() != 1) return;
  }
  store_path(f.field, start);
  res::select_dialog(Page_Environment);
  // The text is read back from the setting instead of using the chosen path, so the field shows
  // what was really kept after cutting to width.
  res::put_text(f.field, path_of(f.field));
}

// ---- Colour buttons ------------------------------------------------------------------------

bool choose(int32_t& colour) { return res::choose_colour(colour); }

// The working-copy colour a colour button of pages 111, 117, 125, 112, 114 and 113 chooses.
int32_t* colour_of_button(int32_t button) {
  // The pointer leads into the shared working copy, so choosing through it edits the colour in
  // place. A button that is not a colour button gives nullptr.
  Preferences_Working_Copy& w = wc();
  switch (button) {
    case 1059: return &w.frame_background;
    case 1060: return &w.frame_foreground;
    case 1078: return &w.title_colour;
    case 1084: return &w.label_x_colour;
    case 1090: return &w.label_y_colour;
    case 1096: return &w.scale_x_colour;
    case 1102: return &w.scale_y_colour;
    case 1255: return &w.ycalc_colour;
    case 1254: return &w.ydif_colour;
    case 1256: return &w.reflection_colour;
    case 1398: return &w.excluded_colour;
    case 1277: return &w.contour_background;
    case 1278: return &w.contour_foreground;
    case 1279: return &w.contour_min_z;
    case 1280: return &w.contour_max_z;
    case 1074: return &w.graph3d_background;
    case 1065: return &w.surface_background;
    case 1066: return &w.surface_lattice;
    case 1067: return &w.surface_min_z;
    case 1068: return &w.surface_max_z;
    case 1071: return &w.quickview_background;
    case 1072: return &w.quickview_foreground;
    default: break;
  }
  // The custom colours are numbered from 1, so button 1464 gives colour 1.
  if (button >= First_Custom_Button && button < First_Custom_Button + N_Contour_Colours)
    return &w.contour_colours(button - First_Custom_Button + 1);
  return nullptr;
}

// Returns true when the button belongs to the style page, even if the chooser was cancelled, so
// that the caller stops looking for another meaning. Repainting is left to the caller.
bool style_row_button(int32_t button) {
  Preferences_Working_Copy& w = wc();
  for (int32_t k = 1; k <= N_Profile_Styles; ++k) {
    const Style_Row& r = Rows[std::size_t(k - 1)];
    Profile_Style& s = w.profile_styles(k);
    if (button == r.line_button) {
      // A row whose marker follows its line must have both changed together, or the tick box would
      // no longer be true.
      if (choose(s.line_colour) && s.match_colour) s.marker_colour = s.line_colour;
      return true;
    }
    if (button == r.marker_button) {
      choose(s.marker_colour);
      return true;
    }
  }
  if (button == All_Line_Colour) {
    // The chooser starts from row 1's colour and works on a local value, so cancelling leaves all
    // the rows untouched.
    int32_t c = w.profile_styles(1).line_colour;
    if (choose(c))
      for (int32_t k = 1; k <= N_Profile_Styles; ++k) {
        Profile_Style& s = w.profile_styles(k);
        s.line_colour = c;
        if (s.match_colour) s.marker_colour = c;
      }
    return true;
  }
  if (button == All_Marker_Colour) {
    int32_t c = w.profile_styles(1).marker_colour;
    if (choose(c)) {
      w.profile_styles(1).marker_colour = c;
      for (int32_t k = 2; k <= N_Profile_Styles; ++k)
        if (!w.profile_styles(k).match_colour) w.profile_styles(k).marker_colour = c;
    }
    return true;
  }
  return false;
}

// ---- Apply, save and load --------------------------------------------------------------------

void apply() {
  // Gathers the values that exist only in controls, page by page, then adds the working copy and
  // redraws. It changes the settings in memory and writes no file. The page must be selected
  // before its controls are read.
  Plot_Preferences& p = plot_preferences;
  res::select_dialog(Page_Profiles);
  for (int32_t k = 1; k <= N_Profile_Styles; ++k) {
    const Style_Row& r = Rows[std::size_t(k - 1)];
    p.profile_styles(k).marker_type = res::get_option(r.type);
    p.profile_styles(k).marker_size = res::get_integer(r.size);
  }
  res::select_dialog(Page_Graph2D);
  p.single_title = res::get_text(1301);
  p.multi_title = res::get_text(1283);
  read_text_row(Title_Row, p.title_text, true);
  read_text_row(Label_X_Row, p.label_x_text, true);
  read_text_row(Label_Y_Row, p.label_y_text, true);
  read_text_row(Legend_Row, p.legend_text, true);
  read_text_row(Scale_X_Row, p.scale_x_text, false);
  read_text_row(Scale_Y_Row, p.scale_y_text, false);
  res::select_dialog(Page_Prf);
  p.ycalc_marker_type = res::get_option(1244);
  p.ycalc_marker_size = res::get_integer(1194);
  p.ydif_marker_type = res::get_option(1247);
  p.ydif_marker_size = res::get_integer(1245);
  p.show_excluded = res::get_check(1394);
  p.excluded_match_foreground = res::get_check(1396);
  p.ignore_excluded_at_sides = res::get_check(1395);
  p.hide_negative_y = res::get_check(1397);
  res::select_dialog(Page_Contour);
  p.contour_title = res::get_text(1286);
  p.contour_levels = res::get_integer(Contour_Granularity_Spin);
  res::select_dialog(Page_Graph3D);
  p.graph3d_title = res::get_text(1284);
  res::select_dialog(Page_Surface);
  p.surface_title = res::get_text(1287);
  // Brings in the colours, line styles and contour choices edited so far. The working copy stays
  // as it is, so editing can go on after Apply.
  apply_copy(wc(), p);
  res::select_dialog(Page_Environment);
  // Picks up typed paths. Paths chosen with a button are already stored and are also shown in
  // their fields, so reading them again does no harm.
  for (const Path_Field& f : Path_Fields) store_path(f.field, res::get_text(f.field));
  store_path(Console_Prefix_Field, res::get_text(Console_Prefix_Field));

  const QuickView_State& q = quickview;
  // The quick view is redrawn with the same four values as its last drawing, or empty when it
  // holds nothing.
  if (q.QuickViewShown) {
    if (q.QV_Count > 0) Draw_QuickView(q.QV_Drawn[0], q.QV_Drawn[1], q.QV_Drawn[2], q.QV_Drawn[3]);
    else Draw_QuickView_Empty();
  }
  // Comes before the redraw because the contour settings may just have changed.
  Calc_Contour_Limits();
  Refresh_Graph();
}

// Does not call apply() first, so edits still waiting in the working copy are not moved into
// plot_preferences by saving.
void save(std::string_view scope) {
  // Starts as true, so the save counts as failed unless the writer clears it.
  bool error = true;
  std::string message;
  Write_Preferences_File(error, message, scope);
  if (error) murv::Show_Error_Box("Trouble saving preferences! Check file! (" + message + ")");
}

void load_local() {
  // Falls back to "/" when the start-up settings hold no separator.
  const std::string sep = startup.Path_Sep.blank() ? "/" : startup.Path_Sep.str();
  const std::string path = kit::os::current_directory() + sep + startup.Pref_File_Name.trim();
  const std::string title = "Loading preferences file";
  // A missing file ends the load here, with the preferences and unapplied edits untouched.
  if (!kit::os::file_exists(path)) {
    res::message_box(box::ok_only, box::icon_exclamation, 1, "ERROR: Local preferences file not found", title);
    return;
  }
  bool error = true;
  std::string message;
  Read_Preferences_File(path, error, message);
  if (error) {
    res::message_box(box::ok_only, box::icon_exclamation, 1,
                     "ERROR: Reading local preferences file.\r" + message + "The preferences default will be restore",
                     title);
    // After a failed read the defaults take over, not the values held before the load.
    Default_Graph_Preferences();
  }
  // Makes the working copy anew, so edits not yet applied are dropped. The loaded values count at
  // once, without Apply.
  Fill_Preferences_Pages();
  Refresh_Graph();
}

}  // namespace

// Paints from the working copy, so colours show before they are applied. It walks through the
// pages and leaves the quick view page selected; a caller that goes on using controls must select
// its page again.
void Colour_Preference_Swatches() {
  const Preferences_Working_Copy& w = wc();
  res::select_dialog(Page_Profiles);
  for (int32_t k = 1; k <= N_Profile_Styles; ++k) {
    swatch(Rows[std::size_t(k - 1)].line_swatch, w.profile_styles(k).line_colour);
    swatch(Rows[std::size_t(k - 1)].marker_swatch, w.profile_styles(k).marker_colour);
  }
  res::select_dialog(Page_Graph2D);
  swatch(1057, w.frame_background);
  swatch(1058, w.frame_foreground);
  swatch(Title_Row.swatch, w.title_colour);
  swatch(Label_X_Row.swatch, w.label_x_colour);
  swatch(Label_Y_Row.swatch, w.label_y_colour);
  swatch(Scale_X_Row.swatch, w.scale_x_colour);
  swatch(Scale_Y_Row.swatch, w.scale_y_colour);
  res::select_dialog(Page_Prf);
  swatch(1251, w.ycalc_colour);
  swatch(1250, w.ydif_colour);
  swatch(1252, w.reflection_colour);
  swatch(1399, w.excluded_colour);
  res::select_dialog(Page_Contour);
  swatch(1273, w.contour_background);
  swatch(1274, w.contour_foreground);
  swatch(1275, w.contour_min_z);
  swatch(1276, w.contour_max_z);
  contour_custom_states();
  res::select_dialog(Page_Graph3D);
  swatch(1073, w.graph3d_background);
  res::select_dialog(Page_Surface);
  swatch(1061, w.surface_background);
  swatch(1062, w.surface_lattice);
  swatch(1063, w.surface_min_z);
  swatch(1064, w.surface_max_z);
  res::select_dialog(Page_QuickView);
  swatch(1069, w.quickview_background);
  swatch(1070, w.quickview_foreground);
}

void PutFieldSubD_Pref_PRF() {
  const Profile_Slots& s = profile_slots;
  const Preferences_Working_Copy& w = wc();
  const Plot_Preferences& p = plot_preferences;
  res::select_dialog(Page_Prf);
  bool mono = false;
  if (s.ProfilePRFloaded) {
    const int32_t k = s.ProfilePRFactive;
    // Both checks stop the program before Profiles_Info is indexed outside 1 to nperfiles.
    if (k <= 0) throw fio::ProgramStop("Fault: /pelv_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive=0");
    if (k > s.nperfiles)
      throw fio::ProgramStop("Fault: /pelv_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive>nperfiles");
    // The styles are reused in turn when there are more profiles than styles: with twelve styles,
    // profile 13 shows 1.
    res::put_text(1240, std::to_string((k - 1) % N_Profile_Styles + 1));
    res::put_text(1241, s.Profiles_Info(k).file_name.trim());
    mono = s.Profiles_Info(k).kind == "MONO";
  } else {
    res::put_text(1240, "---");
    res::put_text(1241, "--- No file PRF loaded --");
  }
  // The style and pitch lists of both curves are off for a profile of kind MONO.
  for (int32_t field : {1243, 1242, 1249, 1248}) on(field, !mono);
  // The fifth style is listed only when it is the current one: style 4 gives five names and entry
  // 5, and a lower style gives four names. Having no "-None-", the list is offset by 1 and not by
  // 2.
  const auto styles = [](int32_t style) {
    const std::size_t n = style >= 4 ? 5 : 4;
    return std::pair{first(Prf_Styles, n), entry(style + 1, int32_t(n))};
  };
  const auto [ycalc_list, ycalc_at] = styles(w.ycalc_line_style);
  res::put_options(1243, ycalc_list, ycalc_at);
  const auto [ydif_list, ydif_at] = styles(w.ydif_line_style);
  res::put_options(1249, ydif_list, ydif_at);
  res::put_options(1242, Pitches, entry(w.ycalc_pitch, 5));
  res::put_options(1248, Pitches, entry(w.ydif_pitch, 5));
  // Marker types and sizes come from the live preferences, because apply() takes them straight
  // from these controls.
  res::put_options(1244, Markers, entry(p.ycalc_marker_type, 8));
  res::put_options(1247, Markers, entry(p.ydif_marker_type, 8));
  res::put_integer(1194, p.ycalc_marker_size);
  res::put_integer(1245, p.ydif_marker_size);
  res::put_options(1253, Pitches, entry(w.reflection_pitch, 5));
  res::put_check(1260, w.live_reflections);
  res::put_check(1394, p.show_excluded);
  res::put_check(1396, p.excluded_match_foreground);
  // The excluded colour cannot be chosen by hand while the box ties it to the frame foreground.
  on(1398, !p.excluded_match_foreground);
  res::put_check(1395, p.ignore_excluded_at_sides);
  res::put_check(1397, p.hide_negative_y);
}

// Refills the whole dialog from the live preferences and throws away pending edits. The dialog
// must be loaded.
void Fill_Preferences_Pages() {
  // Has to come first, since the page functions below read the working copy.
  wc() = copy_of(plot_preferences);
  fill_profiles_page();
  fill_graph2d_page();
  PutFieldSubD_Pref_PRF();
  fill_contour_page();
  res::select_dialog(Page_Graph3D);
  res::put_text(1284, plot_preferences.graph3d_title.trim());
  res::put_state(1223, FieldState::Disabled);
  res::select_dialog(Page_Surface);
  res::put_text(1287, plot_preferences.surface_title.trim());
  res::put_option(1222, entry(wc().surface_type, 4));
  fill_environment_page();
  // Runs after the pages are filled, because put_row_match may have changed marker colours in the
  // working copy.
  Colour_Preference_Swatches();
  res::select_dialog(Preferences_Dialog_Id);
}

void Preferences_Field_Changed(const kit::Message& m) {
  if (m.value1 != m.value2) return;  // the focus moved on: nothing changed
  const int32_t f = m.value1;
  Preferences_Working_Copy& w = wc();
  // These two boxes bypass the working copy: they count without Apply and stay changed after Exit.
  if (m.win == Page_Environment) {
    res::select_dialog(Page_Environment);
    if (f == Save_Context_Box) plot_preferences.Save_Context = res::get_check(f);
    if (f == Internal_Editor_Box) {
      plot_preferences.Internal_Editor = res::get_check(f);
      editor_states();
    }
    return;
  }
  if (m.win == Page_Profiles) {
    res::select_dialog(Page_Profiles);
    for (int32_t k = 1; k <= N_Profile_Styles; ++k) {
      const Style_Row& r = Rows[std::size_t(k - 1)];
      Profile_Style& s = w.profile_styles(k);
      if (f == r.style) {
        // Undoes the offset of put_row_style: entry 1 gives -1 (no line) and entry 2 gives 0
        // (Solid).
        s.line_style = res::get_option(f) - 2;
        on(r.pitch, s.line_style != -1);
      } else if (f == r.pitch) {
        s.line_pitch = res::get_option(f);
      } else if (f == r.match) {
        s.match_colour = res::get_check(f);
        put_row_match(k);
        // Leaves another page selected. That does no harm here, as the rest of the loop and the
        // tests after it only compare f with other control numbers.
        Colour_Preference_Swatches();
      }
    }
    // Entry 1 is skipped as neutral, which moves the list one further than a row's own: entry 2
    // gives -1 (no line), entry 3 gives 0 (Solid).
    if (f == All_Style && res::get_option(f) >= 2) {
      const int32_t style = res::get_option(f) - 3;
      for (int32_t k = 1; k <= N_Profile_Styles; ++k) {
        w.profile_styles(k).line_style = style;
        // Asks for the full six entries, so that any style chosen for all can be shown in the row.
        put_row_style(k, true);
      }
      on(All_Pitch, style != -1);
      // Back to the neutral entry, so the list never claims that the rows still share one style.
      res::put_option(All_Style, 1);
    } else if (f == All_Pitch && res::get_option(f) >= 2) {
      // One less for the neutral entry: entry 2 is pitch 1.
      const int32_t pitch = res::get_option(f) - 1;
      for (int32_t k = 1; k <= N_Profile_Styles; ++k) {
        w.profile_styles(k).line_pitch = pitch;
        res::put_option(Rows[std::size_t(k - 1)].pitch, pitch);
      }
      res::put_option(All_Pitch, 1);
    } else if (f == All_Marker && res::get_option(f) >= 2) {
      const int32_t type = res::get_option(f) - 1;
      // Sets only the row lists. Nothing reaches the working copy, and apply() reads the types
      // from the lists.
      for (int32_t k = 1; k <= N_Profile_Styles; ++k) put_row_marker(k, type, true);
      res::put_option(All_Marker, 1);
    }
    return;
  }
  if (m.win == Page_Prf) {
    res::select_dialog(Page_Prf);
    // Entry 1 is Solid, style 0. Controls of this page not named here, such as the marker lists,
    // wait for apply() to read them.
    if (f == 1243) w.ycalc_line_style = res::get_option(f) - 1;
    if (f == 1249) w.ydif_line_style = res::get_option(f) - 1;
    if (f == 1242) w.ycalc_pitch = res::get_option(f);
    if (f == 1248) w.ydif_pitch = res::get_option(f);
    if (f == 1253) w.reflection_pitch = res::get_option(f);
    if (f == 1260) w.live_reflections = res::get_check(f);
    if (f == 1396) {
      const bool match = res::get_check(f);
      on(1398, !match);
      if (match) {
        // The former excluded colour is overwritten, so clearing the box frees the button but does
        // not bring the colour back.
        w.excluded_colour = w.frame_foreground;
        Colour_Preference_Swatches();
      }
    }
    return;
  }
  if (m.win == Page_Contour) {
    res::select_dialog(Page_Contour);
    if (f == Contour_Levels_List) {
      // The inverse of the division in fill_contour_page: entry 3 gives 12 colours. The buttons
      // and swatches are then set for the new number.
      w.contour_granularity = 4 * res::get_option(f);
      contour_custom_states();
    }
    if (f == Contour_Type_List) w.contour_type = res::get_option(f);
    return;
  }
  if (m.win == Page_Surface && f == 1222) {
    res::select_dialog(Page_Surface);
    w.surface_type = res::get_option(f);
    Colour_Preference_Swatches();
  }
}

// Tries the meanings of a button in turn: the four commands, the path choosers, the style rows,
// the palette, and last the single colours. Exit is not handled here but in the loop of
// Preferences_Dialog.
void Preferences_Pages(const kit::Message& m) {
  const int32_t b = m.value1;
  switch (b) {
    case Pref_Apply: apply(); return;
    case Pref_Save_Global: save("global"); return;
    case Pref_Save_Local: save("local"); return;
    case Pref_Load_Local: load_local(); return;
    default: break;
  }
  for (const Path_Field& f : Path_Fields) {
    if (b == f.button) {
      choose_path(f);
      return;
    }
  }
  Preferences_Working_Copy& w = wc();
  // chosen means that the button was recognised, not that a colour was confirmed, so a cancelled
  // chooser also ends in a harmless repaint.
  bool chosen = style_row_button(b);
  if (!chosen && b == Palette_A) {
    const std::vector<int32_t> colours = palette_a(w.contour_granularity);
    // Replaces only as many colours as are in use. The ones above that number keep their values.
    for (std::size_t i = 0; i < colours.size(); ++i) w.contour_colours(int32_t(i) + 1) = colours[i];
    chosen = true;
  }
  if (!chosen) {
    if (int32_t* colour = colour_of_button(b)) {
      const bool confirmed = choose(*colour);
      // The excluded regions follow the frame foreground while their box asks for it.
      if (confirmed && b == 1060) {
        res::select_dialog(Page_Prf);
        // The box is read from its control because the working copy does not hold it, which is why
        // its page is selected first.
        if (res::get_check(1396)) w.excluded_colour = w.frame_foreground;
      }
      chosen = true;
    }
  }
  if (chosen) Colour_Preference_Swatches();
}

void Preferences_First_Page() {
  res::select_dialog(Preferences_Dialog_Id);
  // Turns a page number into its place on the tab, counted from 1. A page that is not in the table
  // gives the first place.
  const auto position = [](int32_t page) {
    for (int32_t i = 0; i < 8; ++i)
      if (Preference_Pages[i] == page) return i + 1;
    return 1;
  };
  const std::string mode = Graphic_Mode();
  // Opens the page that fits what is being drawn. With no graph that is the environment page; for
  // profiles it depends on whether a PRF file is loaded.
  if (mode == "none") res::select_tab(Preferences_Tab, position(Page_Environment));
  else if (mode == "single" || mode == "multi")
    res::select_tab(Preferences_Tab, position(profile_slots.ProfilePRFloaded ? Page_Prf : Page_Graph2D));
  else if (mode == "graph2dcontour" || mode == "graph3d" || mode == "graph3dsurf") {
    res::select_tab(Preferences_Tab, position(mode == "graph2dcontour" ? Page_Contour
                                              : mode == "graph3d"      ? Page_Graph3D
                                                                       : Page_Surface));
    // The two profile pages are switched off for contour and 3D graphs, after another page has
    // been brought to the front.
    res::put_tab_page_state(Preferences_Tab, position(Page_Profiles), false);
    res::put_tab_page_state(Preferences_Tab, position(Page_Prf), false);
  }
  // Comes last so that a quick view on screen wins over the page chosen above.
  if (quickview.QuickViewShown) res::select_tab(Preferences_Tab, position(Page_QuickView));
}

void Preferences_Dialog(int32_t) {
  // The controls must exist before they are filled, so loading comes before
  // Fill_Preferences_Pages.
  res::load_dialog(Preferences_Dialog_Id);
  preferences_state.open = true;
  Fill_Preferences_Pages();
  res::select_dialog(Preferences_Dialog_Id);
  res::show_dialog(res::Show::SemiModeless);
  Preferences_First_Page();
  // Switched on only once the pages are filled and the first one is chosen, and off again after
  // the loop.
  res::enable_messages(kit::MsgKind::FieldChanged, true);
  // Each page is a dialog with its own number, so a message may name a page instead of the main
  // dialog. Buttons and field changes from other windows are ignored by the loop.
  const auto ours = [](int32_t win) {
    return win == Preferences_Dialog_Id || std::find(std::begin(Preference_Pages), std::end(Preference_Pages), win) !=
                                               std::end(Preference_Pages);
  };
  while (true) {
    const kit::Message m = res::wait_message();
    if (m.kind == kit::MsgKind::PushButton && ours(m.win)) {
      // Leaves without applying. Edits in the working copy are lost, as the next opening makes a
      // new copy, while paths chosen with a button and the two environment boxes stay changed.
      if (m.value1 == Pref_Exit) break;
      Preferences_Pages(m);
    } else if (m.kind == kit::MsgKind::FieldChanged && ours(m.win)) {
      Preferences_Field_Changed(m);
    } else if (m.kind == kit::MsgKind::Expose) {
      // The swatch colours are put back from the working copy, and the graph window is repainted
      // as well.
      Colour_Preference_Swatches();
      Repaint_Window();
    } else if (m.kind == kit::MsgKind::CloseRequest) {
      break;
    }
    // The handlers leave various pages selected, so the main dialog is made current again before
    // the next message, provided it is still loaded.
    if (res::dialog_loaded(Preferences_Dialog_Id)) res::select_dialog(Preferences_Dialog_Id);
  }
  res::enable_messages(kit::MsgKind::FieldChanged, false);
  // unload_dialog names no dialog, so the right one has to be selected just before.
  res::select_dialog(Preferences_Dialog_Id);
  res::unload_dialog();
  preferences_state.open = false;
}

}  // namespace pelv
