// Single-crystal scans of the 6T2 diffractometer shown one reflection at a time: stepping
// through the scans of one file or through the numbered files name.001, name.002, ..., the
// choice from a list, the animation with its stop button; and the pseudo-3-D stagger of
// every loaded pattern.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "classic_plot/records/dialog_state.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/drawing/list_windows.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/pattern_io/readers.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

Tavimore_params& P() { return tavimore_params(); }

inline constexpr int32_t red = 255, six_t2_format = 57;

// The scan number of a numbered file: the digits after the last "." of the file's own name
// (a folder with a dot in its name does not count); false when there is none.
bool scan_number(const std::string& path, std::size_t& dot, int32_t& n) {
  const std::size_t slash = path.find_last_of("/\\");
  dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string ext = path.substr(dot + 1);
  if (ext.empty() || ext.size() > 9 || !std::all_of(ext.begin(), ext.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  n = std::stoi(ext);
  return true;
}

std::string three_digits(int32_t m) {
  const std::string d = std::to_string(m);
  return m < 10 ? "00" + d : m < 100 ? "0" + d : d;
}

void close_stop_box() {
  Tavimore_params& p = P();
  close_window(p.stop_box);
  close_window(p.tmp_window_2);
}

// The stop button's items live as long as its modeless box.
it::DialogItems& stop_items() { return dialog_state().hkl_stop; }

// The box stands alone at the top of the screen: a zero-width parent window would show as an
// empty text window here.
void open_stop_box() {
  Tavimore_params& p = P();
  close_stop_box();
  it::DialogItems& items = stop_items();
  items.assign(1, it::item(it::item_kind::button, "Stop HKLrama", 0, 0, 130));
  items[0].callback = [](it::DialogItem&) { return proc_stop_hklrama(); };
  it::DialogPlacement at;
  at.x = 0.4, at.y = 0.0;
  p.stop_box = it::dialog_box(items, "", at, true);
}

}  // namespace

void plot_another_hkl(int32_t step, bool& end) {
  Tavimore_params& p = P();
  if (p.file_type.multi_scans) {
    p.num_file_on_screen = std::clamp(p.num_file_on_screen + step, 1, std::max(1, p.Npat));
    get_num_file_on_screen_features();
    redraw_plot();
    return;
  }
  const std::string name = p.current_file_name.trim();
  std::size_t dot = 0;
  int32_t n = 0;
  if (!scan_number(name, dot, n)) return;  // not a numbered file: the scan shown stays
  const int32_t m = n + step;
  const std::string next = name.substr(0, dot + 1) + three_digits(m);
  std::error_code ec;
  if (m < 1 || !std::filesystem::is_regular_file(next, ec)) {
    end = true;
    return;
  }
  end = false;
  p.Npat = 0;
  p.Num_file_format = six_t2_format;
  p.current_file_name = next;
  lecture_fichier();
  if (!p.Lecture_ok) return;
  redraw_plot();
  if (it::window_exists(p.file_infos_window)) display_file_infos();
  p.sup = p.peak_search = p.background_search = false;
}

void select_hkl_dialog_box(int32_t& n) {
  Tavimore_params& p = P();
  p.click_on_ok = false;
  it::DialogItems items;
  items.push_back(it::item(it::item_kind::list, ""));
  for (int32_t k = 1; k <= p.Npat; ++k) items[0].list.push_back(p.data_file(k).title.trim());
  items[0].number = 1;
  items.push_back(it::item(it::item_kind::ok, "OK"));
  items.push_back(it::item(it::item_kind::cancel, "Cancel"));
  if (it::dialog_box(items, "Select reflexion to plot:") != 1) return;
  const int32_t chosen = items[0].number;
  if (chosen < 1 || chosen > static_cast<int32_t>(items[0].list.size())) return;
  // The entry's first word, "#7": the scan number after its first character.
  const std::string entry = fio::adjustl(items[0].list[static_cast<std::size_t>(chosen - 1)]);
  const std::string word = entry.substr(0, entry.find(' '));
  if (word.size() < 2) return;
  const std::string digits = word.substr(1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || digits.size() > 9)
    return;
  n = std::stoi(digits);
  p.click_on_ok = true;
}

void select_hkl_reflexion() {
  Tavimore_params& p = P();
  int32_t n = 0;
  select_hkl_dialog_box(n);
  if (!p.click_on_ok) return;
  bool end = false;
  plot_another_hkl(n - p.num_file_on_screen, end);
}

void hklrama(const std::string& mode) {
  Tavimore_params& p = P();
  p.stop_HKLrama = false;
  int32_t direction = 0;
  if (mode.compare(0, 6, "rewind") == 0) direction = -1;
  else if (mode.compare(0, 7, "forward") == 0) direction = 1;
  if (direction == 0) return;  // "stop", or nothing to run
  bool end = false;
  for (bool first = true;; first = false) {
    plot_another_hkl(direction, end);
    if (first) open_stop_box();
    if (p.stop_HKLrama || end) break;
    // The pause answers the windows, so that the stop button is honoured.
    wait(1.0f);
    if (p.stop_HKLrama) break;
  }
  close_stop_box();
}

int32_t proc_stop_hklrama() {
  close_stop_box();
  P().stop_HKLrama = true;
  return 0;
}

void plot_3d_options(const std::string& sign) {
  Tavimore_params& p = P();
  const float s = sign == "-" ? -1.0f : 1.0f;
  if (!p.shift_X_input) p.shift_x = s * 0.01f * p.X_range;
  if (!p.shift_Y_input) p.shift_y = s * 0.02f * p.Y_range;
  p.total_shift_x += p.shift_x;
  p.total_shift_y += p.shift_y;
  for (int32_t k = 1; k <= p.Npat && k <= p.pattern.ubound(1); ++k) {
    Pattern_features& f = p.pattern(k);
    f.color = red, f.type = 1, f.size = 0.0f, f.pen_width = 2;
  }
  if (std::fabs(p.shift_x) >= 1e-5f) shift_calc("X", p.shift_x);
  if (std::fabs(p.shift_y) >= 1e-5f) shift_calc("Y", p.shift_y);
  p.common_color = red;
  p.modif_pattern_color = p.modif_pattern_marker = p.modif_pattern_pen_width = true;
  p.hidden_part = sign == "+";
  p.lines_3d = false;
  p.legend_filename.write = false;
}

}  // namespace tvm
