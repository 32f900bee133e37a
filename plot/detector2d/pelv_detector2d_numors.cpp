// The numor panel's buttons: the instrument definition file, the search of one numor, the
// data directory, reading a range of numors, a typed UB matrix and the preferences; and the
// browsing of the numors read, their frames and the map's views, with the numor's
// information and the geometry its pixels are turned into hkl with.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_numor_data.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/preferences/pelv_preferences.h"
#include "plot/state/pelv_detector2d_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "runtime/runtime.h"

namespace pelv {
namespace {

namespace res = kit::res;
namespace cmd = detector_cmd;

constexpr int32_t Progress_Dialog = 166, Progress_Bar = 1595, UB_Dialog = 181, UB_Text = 1655;
// No_Cycle is the item of combo 1627 that stands for no reactor cycle. search_numor turns it into
// -1, while a lower item is passed on unchanged as the cycle number, so the constant must follow
// the item order of that combo.
constexpr int32_t Read_Green = 65280, No_Cycle = 8;

void enable(std::initializer_list<int32_t> controls, bool on) {
  for (const int32_t c : controls) res::put_state(c, on ? kit::FieldState::Enabled : kit::FieldState::Disabled);
}

// Touches the cursor only while the viewer window exists and is open, so it can be called before
// the viewer is up. Each path that turns it on has to turn it off again before leaving, early
// returns included, or the busy shape stays.
void busy(bool on) {
  const int32_t w = detector_viewer.viewer_window;
  if (w > 0 && res::drawing_window_open(w)) res::set_cursor(w, on ? res::CursorShape::Busy : res::CursorShape::Arrow);
}

// Clears the shared error once it is shown, so that a later check of numor_error reports its own
// call and not this one.
void show_module_error_box() {
  murv::Show_Error_Box(murv::numor_error.text());
  murv::numor_error.clear();
}

// Cancelling the file dialog leaves the state as it was. Otherwise the name goes into the state
// and the file is read at once, but field 1657 shows the name only when the read reports no error.
// The definition read here takes effect where use_instrument_file is tested: in
// Setup_Detector_Image and set_geometry.
void choose_instrument_file() {
  Detector_Viewer_State& v = detector_viewer;
  std::string name(v.instrument_file.trimmed());
  res::select_file(kit::qt::file_flags::must_exist, "all files|*.*|", "Open instrument file", name);
  if (res::exit_button() == 0) return;
  v.instrument_file = name;
  murv::Read_Current_Instrm(fio::trim(name));
  res::select_dialog(Numor_Panel);
  if (murv::numor_error.failed) show_module_error_box();
  else res::put_text(1657, fio::trim(name));
}

// Looks for the file of one numor, either with a year and cycle or with neither. When it is found,
// its directory becomes the data directory and the read range shrinks to that single numor, so the
// read button then loads just this file.
void search_numor() {
  Detector_Viewer_State& v = detector_viewer;
  const int32_t numor = res::get_integer(1620);
  const int32_t year_item = res::get_option(1626), cycle_item = res::get_option(1627);
  int32_t year = -1;
  if (year_item > 1) {
    // The option is the position in the year list, counted from 1, and item 1 means no year. The
    // year is cut to its last two digits, so the text 2015 gives 15. An item beyond the list
    // leaves -1, the same as no year.
    const std::vector<std::string> years = Detector_Year_List(9999);
    if (std::size_t(year_item) <= years.size()) year = std::stoi(years[std::size_t(year_item - 1)]) % 100;
  }
  const int32_t cycle = cycle_item == No_Cycle ? -1 : cycle_item;
  // Year and cycle must be given together or not at all. Year 15 with cycle 2 passes, and so does
  // -1 with -1; year -1 with cycle 2, or year 15 with item 8 chosen as cycle, brings up the
  // message.
  if ((year == -1 && cycle != -1) || year == 0 || (year != -1 && cycle < 1)) {
    murv::Show_Info_Box("Please, Select a Year and the Reactor cycle on the respective list!!");
    return;
  }
  murv::Init_Data_Directories();
  busy(true);
  std::string file;
  if (year != -1) murv::Get_Numor_Filename(numor, v.instrument_name.trimmed(), file, year, cycle);
  else murv::Get_Numor_Filename(numor, v.instrument_name.trimmed(), file);
  busy(false);
  res::select_dialog(Numor_Panel);
  // An empty name is the sign that nothing was found. The fields go back to numor 1, no year and
  // no cycle, and the data directory and the listing stay as they were.
  if (fio::trim(file).empty()) {
    murv::Show_Error_Box("Given Numor not found! Please check it!");
    res::select_dialog(Numor_Panel);
    res::put_integer(1620, 1);
    res::put_option(1626, 1);
    res::put_option(1627, No_Cycle);
    return;
  }
  const std::size_t sep = file.find_last_of("/\\");
  // The cut keeps the separator: /data/run/012345 gives /data/run/. read_numors joins directory
  // and file name without adding one. A name with no separator gives an empty directory argument.
  murv::Set_Instrm_Directory(file.substr(0, sep == std::string::npos ? 0 : sep + 1));
  if (murv::numor_error.failed) show_module_error_box();
  res::select_dialog(Numor_Panel);
  res::put_text(1579, std::string(murv::numor_data_state.Instrm_Dir.trimmed()));
  busy(true);
  // Scanned with keep set, as the two range fields are filled with the numor found straight after,
  // in place of a proposed range.
  Scan_Data_Directory(true);
  busy(false);
  res::put_integer(1582, numor);
  res::put_integer(1583, numor);
}

// Field 1579 is filled from Instrm_Dir and not from the name picked, so it shows the directory the
// module really holds, also after an error. The scan then proposes a new read range, unlike the
// one after a numor search.
void choose_data_directory() {
  std::string dir = fio::trim(res::get_text(1579));
  if (!res::select_directory("Select Data Directory", dir, false)) return;
  murv::Set_Instrm_Directory(fio::trim(dir));
  if (murv::numor_error.failed) show_module_error_box();
  res::select_dialog(Numor_Panel);
  res::put_text(1579, std::string(murv::numor_data_state.Instrm_Dir.trimmed()));
  Scan_Data_Directory(false);
}

// Puts the menu marks in their starting state, one choice marked in each group: contour among the
// kinds of plot, linear among the intensity scales, rectangle against line. The marks have to be
// set one by one, since checking one here does not rely on the others being cleared.
void set_read_marks() {
  const int32_t w = detector_viewer.viewer_window;
  for (const auto& [c, on] : {std::pair{cmd::contour, true}, {cmd::omega_scan, false}, {cmd::cross_section, false},
                              {cmd::plot3d, false}, {cmd::linear, true}, {cmd::logarithmic, false},
                              {cmd::square_root, false}, {cmd::rectangle, true}, {cmd::line, false}})
    res::command_check(w, c, on);
}

// Reads every file of the listing whose numor lies in the range, in listing order; false
// when nothing is to be shown.
bool read_numors() {
  Detector_Viewer_State& v = detector_viewer;
  // Cleared first and set again only after a reading without error, so every early exit leaves the
  // viewer without loaded data.
  v.data_loaded = false;
  busy(true);
  v.read_first = res::get_integer(1582);
  v.read_last = res::get_integer(1583);
  // Here numor_count is the width of the range, both ends included: 100 to 104 gives 5. It sizes
  // the list and the progress bar, and after the loop it is replaced by the number of files really
  // met, which may be smaller because of gaps.
  v.numor_count = v.read_last - v.read_first + 1;
  if (v.numor_count <= 0 || v.det_npix < 1) {
    murv::Show_Info_Box(v.numor_count <= 0 ? "No Numors for allocating are present!!!" : "Pixels by Frame is zero!!!");
    busy(false);
    return false;
  }
  // The listing of an earlier reading was released: list the directory again.
  Scan_Data_Directory(true);
  res::select_dialog(Numor_Panel);
  murv::Allocate_SXTAL_Numors(v.numor_count, std::nullopt, std::nullopt, std::nullopt, v.sxtal_numors);
  v.numors_read = false;
  res::load_dialog(Progress_Dialog);
  res::put_range(Progress_Bar, 1, v.numor_count);
  res::show_dialog(res::Show::Modeless);
  int32_t k = 0;
  bool error = false;
  const std::string dir(murv::numor_data_state.Instrm_Dir.trimmed());
  // dir_numors and dir_files run in parallel, so one index gives the numor and its file. The
  // second condition stops at the allocated size; without it, names such as 100 and 0100, which
  // both read as numor 100, could push k past the end of sxtal_numors.
  for (std::size_t e = 0; e < v.dir_numors.size() && k < v.numor_count; ++e) {
    const int32_t n = v.dir_numors[e];
    // Names that are not numors carry -1 in the listing and are passed over here along with those
    // outside the range.
    if (n < 1 || n < v.read_first || n > v.read_last) continue;
    ++k;
    murv::Read_SXTAL_Numor(dir + std::string(v.dir_files[e].trimmed()), v.instrument_name.trimmed(),
                           v.sxtal_numors[std::size_t(k - 1)]);
    res::select_dialog(Progress_Dialog);
    res::put_value(Progress_Bar, k);
    // The first file that fails ends the whole reading. numors_read and data_loaded then stay
    // false, but the progress dialog is still unloaded and the cursor restored below before false
    // is returned.
    if (murv::numor_error.failed) {
      murv::Show_Info_Box(murv::numor_error.text());
      error = true;
      break;
    }
  }
  if (!error) v.numors_read = true;
  res::select_dialog(Progress_Dialog);
  res::unload_dialog();
  res::select_dialog(Numor_Panel);
  // The first numor read need not be read_first: with 100 missing from a range of 100 to 104, the
  // display starts at 101.
  v.display_numor = v.sxtal_numors.empty() ? 0 : v.sxtal_numors[0].numor;
  v.numor_count = k;
  res::put_range(1585, v.read_first, v.read_last);
  if (!error) v.data_loaded = true;
  // The listing is dropped after each reading, and this is why both read_numors and range_changed
  // scan the directory anew before relying on it.
  v.dir_files.clear();
  v.dir_numors.clear();
  busy(false);
  if (error) return false;
  res::put_colours(1592, 0, Read_Green);
  Enable_Numor_Fields(true);
  // Must come before the search for the brightest pixel, because the lookup makes the numor
  // current and sets the frame to 1. The brightest frame then replaces that 1; in the other order
  // it would be lost.
  Find_Numor_In_List(v.display_numor, v.current_numor);
  if (v.current_numor == 0) return false;
  res::put_toolbar(v.viewer_window, 1, Viewer_Toolbar);
  if (Find_Brightest_Pixel()) v.current_frame = v.max_frame;
  res::select_dialog(Numor_Panel);
  res::put_integer(1585, v.display_numor);
  enable({2023, 2017, 2022, 2016}, false);
  res::put_integer(1586, v.current_frame);
  enable({1648, 1653, 1654}, true);
  set_read_marks();
  Show_Numor_Info();
  return true;
}

// Each row is three fields of ten characters with six decimals, so the text is at most 94
// characters with two-character line breaks, well within the 256 that read_ub_matrix takes back.
std::string ub_rows(const fio::Mat3f& ub, const std::string& line_break) {
  std::string text;
  for (int32_t i = 1; i <= 3; ++i)
    text += (i > 1 ? line_break : "") + fio::line("(3f10.6)", ub(i, 1), ub(i, 2), ub(i, 3));
  return text;
}

// The dialog's own events until OK (true) or Cancel and the close box (false).
bool ub_dialog_accepted() {
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.win != UB_Dialog) continue;
    if (m.kind == kit::MsgKind::PushButton && (m.value1 == 1 || m.value1 == 2)) return m.value1 == 1;
    if (m.kind == kit::MsgKind::CloseRequest) return false;
  }
}

void read_ub_matrix() {
  Detector_Viewer_State& v = detector_viewer;
  const std::string line_break = startup.OS_Word == "WIND" ? "\r\n" : "\n";
  res::load_dialog(UB_Dialog);
  res::show_dialog(res::Show::Modeless);
  res::select_dialog(UB_Dialog);
  // The box opens with the matrix typed earlier, if there is one, then with that of the current
  // numor, and is otherwise left as loaded. This is the same precedence as in Show_Numor_Info, so
  // the user edits the matrix in use.
  if (v.user_ub_given) res::put_text(UB_Text, ub_rows(v.user_ub, line_break));
  else if (v.numors_read && Current_Detector_Numor() != nullptr)
    res::put_text(UB_Text, ub_rows(Current_Detector_Numor()->ub, line_break));
  const bool accepted = ub_dialog_accepted();
  res::select_dialog(UB_Dialog);
  if (accepted) {
    // Line breaks of any system: CR LF, LF or CR alone.
    std::string text = res::get_text(UB_Text).substr(0, 256);
    // Erasing one character at the match removes the CR and keeps the LF. This has to come before
    // lone CRs become LFs, or each CR LF would turn into two line breaks and leave an empty row
    // between.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    std::replace(text.begin(), text.end(), '\r', '\n');
    const std::size_t first = text.find('\n'), last = text.rfind('\n');
    auto strip = [](std::string s) {
      s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
      return s;
    };
    // Row 1 is the text before the first line break, row 3 the text after the last one, and row 2
    // what lies between. With one break or none, first equals last and row 2 is empty, which also
    // avoids adding 1 to npos in the middle cut.
    const std::string lines[3] = {
        strip(text.substr(0, first)), strip(first == last ? "" : text.substr(first + 1, last - first - 1)),
        strip(last == std::string::npos ? text : text.substr(last + 1))};
    int32_t read = 0;
    for (int32_t i = 1; i <= 3; ++i) {
      float a = 0, b = 0, c = 0;
      if (!fio::read_list(lines[i - 1], a, b, c).ok()) continue;
      v.user_ub.set_row(i, {a, b, c});
      ++read;
    }
    // The typed matrix comes into use only when all three rows gave three numbers each; otherwise
    // the message is shown and the flag is not touched.
    if (read == 3) v.user_ub_given = true;
    else murv::Show_Info_Box(" Error reading the UB-Matrix");
  }
  res::select_dialog(UB_Dialog);
  res::unload_dialog();
  res::select_dialog(Numor_Panel);
}

void preferences() {
  graphics_state.GraphicMode = "graph_2dcontour";
  Preferences_Dialog();
  if (detector_viewer.plot_shown) Refresh_Detector_View();
}

// Both handles end at -1, whether or not a window was open, so a second call closes nothing and
// Draw_Scan_Plot no longer takes a window for the section window.
void close_children() {
  Detector_Viewer_State& v = detector_viewer;
  if (v.section_window > 0) res::close_drawing_window(v.section_window);
  if (v.gl_window > 0) res::close_gl_window(v.gl_window);
  v.section_window = v.gl_window = -1;
}

// The numor at the first or last position of the list, when the end of the range is missing.
void look_up_or_end(bool first) {
  Detector_Viewer_State& v = detector_viewer;
  Find_Numor_In_List(v.display_numor, v.current_numor);
  if (v.current_numor != 0 || v.numor_count < 1) return;
  v.display_numor = v.sxtal_numors[std::size_t(first ? 0 : v.numor_count - 1)].numor;
  Find_Numor_In_List(v.display_numor, v.current_numor);
}

// Also the way back for step_numor when its lookups run out, so the buttons are set here and not
// by the caller.
void first_numor() {
  Detector_Viewer_State& v = detector_viewer;
  v.display_numor = v.read_first;
  enable({2023, 2017}, false);
  enable({2019, 2021}, true);
  look_up_or_end(true);
}

void last_numor() {
  Detector_Viewer_State& v = detector_viewer;
  v.display_numor = v.read_last;
  enable({2023, 2017}, true);
  enable({2019, 2021}, false);
  look_up_or_end(false);
}

// Previous (step -1) or next (+1): at most eleven lookups, then the first numor.
void step_numor(int32_t step) {
  Detector_Viewer_State& v = detector_viewer;
  // The candidate never leaves the range read. If the end of the range itself is missing, the
  // candidate stays on that end, and it is the limit on tries that ends the loop.
  const auto clamp = [&](int32_t c) { return step < 0 ? std::max(c, v.read_first) : std::min(c, v.read_last); };
  int32_t candidate = clamp(v.display_numor + step), position = 0;
  for (int32_t tries = 1;; ++tries) {
    Find_Numor_In_List(candidate, position);
    if (position != 0) break;
    if (tries == 11) {
      murv::Show_Error_Box("Searched Numor is not loaded in the list, change the range and re-start reading!");
      res::select_dialog(Numor_Panel);
      first_numor();
      return;
    }
    candidate = clamp(candidate + step);
  }
  v.display_numor = candidate;
  v.current_numor = position;
  // At an end of the range the two buttons leading further that way are disabled; one step inside
  // the end that was left, all four come back.
  if (step < 0) {
    if (candidate == v.read_first) enable({2023, 2017}, false), enable({2019, 2021}, true);
    if (candidate == v.read_last - 1) enable({2023, 2017, 2019, 2021}, true);
  } else {
    if (candidate == v.read_last) enable({2019, 2021}, false), enable({2017, 2023}, true);
    if (candidate == v.read_first + 1) enable({2023, 2017, 2019, 2021}, true);
  }
}

// Finding the numor resets the frame to 1, so the brightest frame is looked for afterwards, and
// the angles and information are written last from the frame settled on. The section and 3D
// windows are closed because the numor they were opened on is no longer shown.
void numor_button(int32_t id) {
  Detector_Viewer_State& v = detector_viewer;
  if (id == 2023) first_numor();
  else if (id == 2021) last_numor();
  else step_numor(id == 2017 ? -1 : 1);
  res::select_dialog(Numor_Panel);
  res::put_integer(1585, v.display_numor);
  if (Find_Brightest_Pixel()) v.current_frame = v.max_frame;
  Show_Frame_Angles();
  Show_Numor_Info();
  close_children();
}

// The flags are tested in the order L, K, H, and H is also the answer when none is set.
// accept_view and toggle_projection use the result as the number of frames in map mode.
int32_t view_divisions() {
  const Detector_Viewer_State& v = detector_viewer;
  return v.l_view ? v.grid_divisions[2] : v.k_view ? v.grid_divisions[1] : v.grid_divisions[0];
}

void grid_maximum() {
  Detector_Viewer_State& v = detector_viewer;
  if (!v.hkl_grid.allocated()) return;
  // Starting from minus infinity lets a grid with only negative values have a maximum. The strict
  // comparison keeps the first cell met among equals, with h running fastest, then k, then l.
  float best = -std::numeric_limits<float>::infinity();
  for (int32_t l = 1; l <= v.grid_divisions[2]; ++l)
    for (int32_t k = 1; k <= v.grid_divisions[1]; ++k)
      for (int32_t h = 1; h <= v.grid_divisions[0]; ++h)
        if (v.hkl_grid(h, k, l) > best) best = v.hkl_grid(h, k, l), v.max_cell = {h, k, l};
  // The section to show is the index of the maximum along the axis of the view. A maximum at cell
  // (12, 7, 30) gives frame 30 in the L view, 7 in the K view and 12 in the H view.
  v.current_frame = v.l_view ? v.max_cell[2] : v.k_view ? v.max_cell[1] : v.max_cell[0];
}

// Previous and next are held within 1 and frame_count. In map mode a frame is a section of the
// grid, so the button for the maximum searches the grid; otherwise it searches for the brightest
// pixel and keeps the present frame if none is found.
void frame_button(int32_t id) {
  Detector_Viewer_State& v = detector_viewer;
  if (id == 2022) v.current_frame = 1;
  else if (id == 2016) v.current_frame = std::max(v.current_frame - 1, 1);
  else if (id == 2018) v.current_frame = std::min(v.current_frame + 1, v.frame_count);
  else if (id == 2020) v.current_frame = v.frame_count;
  else if (v.map_mode) grid_maximum();
  else if (Find_Brightest_Pixel()) v.current_frame = v.max_frame;
  Show_Frame_Angles();
  close_children();
}

// The three radio buttons form a group asked for by its first member, 1649, and the answer is
// compared with their identifiers. An answer of 0 keeps the view as it was, so one axis stays
// chosen.
void view_from_radios() {
  Detector_Viewer_State& v = detector_viewer;
  const int32_t r = res::get_radio(1649);
  if (r == 0) return;
  v.h_view = r == 1649, v.k_view = r == 1650, v.l_view = r == 1651;
}

void put_frames() {
  const Detector_Viewer_State& v = detector_viewer;
  res::put_integer(1586, v.current_frame);
  res::put_integer(1596, v.frame_count);
}

// Makes the sections along the newly chosen axis the frames and starts at the first one, which is
// why the previous button, 2016, is disabled while the others are enabled. In projection mode
// there is nothing to step through and all five are off.
void accept_view() {
  Detector_Viewer_State& v = detector_viewer;
  view_from_radios();
  v.frame_count = view_divisions();
  v.current_frame = 1;
  put_frames();
  if (v.projection_mode) {
    enable({2022, 2016, 2018, 2020, 2024}, false);
  } else {
    enable({2022, 2018, 2020, 2024}, true);
    enable({2016}, false);
  }
}

// A projection counts as a single frame. On the way back the true count has to be found again:
// grid divisions along the view in map mode, else the frames of the current numor, or 0 with no
// numor.
void toggle_projection() {
  Detector_Viewer_State& v = detector_viewer;
  v.projection_mode = !v.projection_mode;
  if (v.map_mode) view_from_radios();
  v.current_frame = 1;
  if (v.projection_mode) {
    v.frame_count = 1;
    put_frames();
    enable({2022, 2016, 2018, 2020}, false);
    return;
  }
  const murv::SXTAL_Numor* n = Current_Detector_Numor();
  v.frame_count = v.map_mode ? view_divisions() : n != nullptr ? n->n_frames : 0;
  put_frames();
  enable({2022, 2018, 2020, 2024}, true);
  enable({2016}, false);
}

// phi, chi, omega, gamma of the current frame, with the scanned ones from the frame's values.
std::array<float, 4> frame_angles(const murv::SXTAL_Numor& n, int32_t frame) {
  std::array<float, 4> a = {n.angles[0], n.angles[1], n.angles[2], n.angles[3]};
  const auto& fv = n.frame_values;
  // A row or frame beyond the stored values reads as 0, so a scanned angle shows 0 there and not
  // the fixed angle of the numor.
  const auto row = [&](int32_t r) {
    return fv.allocated() && r <= fv.ubound(1) && frame >= fv.lbound(2) && frame <= fv.ubound(2) ? fv(r, frame)
                                                                                                 : 0.0f;
  };
  const std::string_view scan = n.scan_type.trimmed();
  if (scan == "omega") a[2] = row(4);
  else if (scan == "phi") a[0] = row(4);
  else if (scan == "q-scan") a[3] = row(4), a[2] = row(5), a[1] = row(6), a[0] = row(7);
  return a;
}

void put_angles() {
  const Detector_Viewer_State& v = detector_viewer;
  const murv::SXTAL_Numor* n = Current_Detector_Numor();
  if (n == nullptr) return;
  const std::array<float, 4> a = frame_angles(*n, v.current_frame);
  // Written in the order gamma, omega, chi, phi, the reverse of the array.
  res::put_text(1589, fio::line("(4f12.4)", a[3], a[2], a[1], a[0]));
}

struct Geometry_Row {
  std::vector<const char*> names;
  float dist, pix_x, pix_z;
  int32_t nx, nz, kind;
};

// With an instrument file in use the codes are set without arguments. Otherwise the name is
// compared letter by letter, case included, with the spellings of each row, and the return leaves
// both loops at the first match.
void set_geometry() {
  const Detector_Viewer_State& v = detector_viewer;
  if (v.use_instrument_file) {
    murv::Set_Frame_Codes();
    return;
  }
  static const Geometry_Row rows[] = {{{"d9", "D9", "d10", "D10"}, 488.0f, 2.0f, 2.0f, 32, 32, 2},
                                      {{"d9new", "D9NEW", "D9new"}, 488.0f, 1.0f, 1.0f, 128, 128, 2},
                                      {{"d19", "D19"}, 760.0f, 2.5f, 1.56f, 640, 256, 3}};
  const std::string_view name = v.instrument_name.trimmed();
  for (const Geometry_Row& r : rows)
    for (const char* n : r.names)
      if (name == n) return murv::Set_Frame_Codes(r.dist, r.pix_x, r.pix_z, r.nx, r.nz, r.kind);
  murv::Set_Frame_Codes(488.0f, 2.0f, 2.0f, 32, 32, 2);
}

}  // namespace

void Enable_Numor_Fields(bool on) {
  for (const int32_t c : Numor_Info_Controls) res::put_state(c, on ? kit::FieldState::Enabled : kit::FieldState::Disabled);
}

// More than a lookup: on success it also selects the panel, sets the range of the frame field,
// returns to frame 1 and takes over the numor's frame count. A caller that wants another frame
// must set it afterwards. When nothing matches, position is 0 and the frame state is untouched;
// with duplicates the first one wins.
void Find_Numor_In_List(int32_t numor, int32_t& position) {
  Detector_Viewer_State& v = detector_viewer;
  position = 0;
  // numor_count can be larger than the list, as it holds the width of the range while a reading is
  // under way, so the smaller of the two limits the search.
  const int32_t count = std::min(v.numor_count, int32_t(v.sxtal_numors.size()));
  for (int32_t i = 1; i <= count; ++i) {
    const murv::SXTAL_Numor& n = v.sxtal_numors[std::size_t(i - 1)];
    if (n.numor != numor) continue;
    position = i;
    res::select_dialog(Numor_Panel);
    // A numor without frames still gets the range 1 to 1, so that the upper limit is not below the
    // lower.
    res::put_range(1586, 1, std::max(n.n_frames, 1));
    v.current_frame = 1;
    v.frame_count = n.n_frames;
    return;
  }
}

// Does nothing for the omega scan or a projection, where no single frame is shown. Otherwise the
// frame buttons follow the position, with those leading past the first or last frame disabled. In
// map mode the frame is a grid section, which has no angles, so only its number is written.
void Show_Frame_Angles() {
  Detector_Viewer_State& v = detector_viewer;
  if (v.display_mode == 1 || v.projection_mode) return;
  res::select_dialog(Numor_Panel);
  if (v.current_frame <= 1) enable({2022, 2016}, false), enable({2018, 2020}, true);
  else if (v.current_frame >= v.frame_count) enable({2022, 2016}, true), enable({2018, 2020}, false);
  else enable({2022, 2016, 2018, 2020}, true);
  res::put_integer(1586, v.current_frame);
  if (!v.map_mode) put_angles();
}

// Beyond filling the fields, this hands the current numor's wavelength, orientation matrix and
// detector geometry to the library. It therefore has to run after each change of numor, or pixels
// would be turned into hkl with the values of the previous one.
void Show_Numor_Info() {
  const Detector_Viewer_State& v = detector_viewer;
  const murv::SXTAL_Numor* n = Current_Detector_Numor();
  if (n == nullptr) return;
  res::select_dialog(Numor_Panel);
  res::put_text(1587, std::string(n->header.trimmed()));
  res::put_text(1588, std::string(n->title.trimmed()));
  if (n->scan_type.trimmed() == "q-scan") {
    res::put_text(1641, " => Q-scan: (" + fio::line("(3f5.1)", n->hkl_min[0], n->hkl_min[1], n->hkl_min[2]) +
                            ") --> (" + fio::line("(3f5.1)", n->hkl_max[0], n->hkl_max[1], n->hkl_max[2]) + ")");
  } else {
    // Other scans stay on one reflection, so hkl_min alone is shown, rounded to whole indices:
    // 1.98 is written as 2. A q-scan shows both ends with one decimal.
    res::put_text(1641, " ===> hkl: (" +
                            fio::line("(3i4)", fio::nint(n->hkl_min[0]), fio::nint(n->hkl_min[1]),
                                      fio::nint(n->hkl_min[2])) +
                            ")");
  }
  if (v.map_mode) {
    res::put_integer(1596, v.frame_count);
  } else {
    put_angles();
    res::put_integer(1596, n->n_frames);
    res::put_real(1591, n->wavelength);
    res::put_text(1590, std::string(n->scan_type.trimmed()));
  }
  if (!v.detector_known) return;
  // A typed matrix takes precedence over that of the numor and stays in force as other numors are
  // chosen; the wavelength always comes from the numor.
  murv::Set_UB_Matrix(n->wavelength, v.user_ub_given ? v.user_ub : n->ub);
  set_geometry();
}

// The identifier of the pushed button is in value1. Cases that break end in a redraw; those that
// return either need none or, like the preferences and the reading, ask for it themselves when
// there is something to show.
void Load_Detector_Numors() {
  const int32_t id = main_loop.msg_record.value1;
  res::select_dialog(Numor_Panel);
  switch (id) {
    case 1658: choose_instrument_file(); return;
    case 1628: search_numor(); return;
    case 1578: choose_data_directory(); return;
    case 1654: read_ub_matrix(); return;
    case 1597: preferences(); return;
    case 1584:
      if (read_numors()) Refresh_Detector_View();
      return;
    case 2023:
    case 2017:
    case 2019:
    case 2021: numor_button(id); break;
    case 2022:
    case 2016:
    case 2018:
    case 2020:
    case 2024: frame_button(id); break;
    case 1652: accept_view(); break;
    case 1653: toggle_projection(); break;
    default: return;
  }
  Refresh_Detector_View();
}

}  // namespace pelv
