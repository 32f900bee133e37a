// The point list windows beside the plot: the background points and the peaks of the
// automatic search, and the points picked with the mouse. Each window is made with the icon
// "tavimore_icon" and hands its mark drags to drag_proc.
#include <string>
#include <vector>

#include "classic_plot/processing/tvm_peak.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

Tavimore_params& P() { return tavimore_params(); }

inline constexpr std::size_t point_line_width = 128;

std::string I(int32_t v, int w) { return fio::edit_i(v, w); }
std::string F(float v, int w, int d) { return fio::edit_f(v, w, d); }

int32_t new_window(const std::string& title, double x, double y, double width, double height) {
  const int32_t w =
      it::open_text_window(title, x, y, width, height, it::text_window_style, 0, it::load_icon("tavimore_icon"));
  register_drag_proc(w);
  return w;
}

// A line as the window receives it: cut to its width, without trailing blanks; a blank line
// keeps one blank.
void put(int32_t w, const std::string& line) {
  const std::string l = fio::trim(line.substr(0, point_line_width));
  it::append_line(w, l.empty() && !line.empty() ? " " : l);
}

// A point list window: the open one receives the lines, or a new one titled `title`.
void point_list(int32_t& window, bool fresh, const std::string& title, const std::string& header,
                const std::vector<std::string>& lines) {
  if (fresh) close_window(window);
  if (!it::window_exists(window)) window = new_window(title, 0.6, 0.05, 0.4, 0.3);
  put(window, " ");
  put(window, header);
  for (const std::string& l : lines) put(window, l);
}

float at(const Vec<float>& v, int32_t i) { return v.allocated() && i >= 1 && i <= v.ubound(1) ? v(i) : 0.0f; }
}  // namespace

void write_background_window(int32_t n) {
  Tavimore_params& p = P();
  if (p.peak_search) return;
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= n; ++i)
    lines.push_back("  " + I(i, 3) + "  " + F(at(p.background_X, i), 12, 5) + "  " + F(at(p.background_Y, i), 12, 5));
  point_list(p.background_window, true, "Background points:", "!         background_position   background_value", lines);
  p.BG_num = n;
}

void write_peaks_window(int32_t n) {
  Tavimore_params& p = P();
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= n; ++i)
    lines.push_back("  " + I(i, 3) + "  " + F(at(p.position_pic, i), 12, 5) + "  " + F(at(p.intensite_pic, i), 12, 5) +
                    "  " + F(at(p.background_pic, i), 12, 5));
  point_list(p.peaks_window, false, "Automatic peaks search results:",
             "! peak    peak_position   peak_intensity   background", lines);
}

void write_selected_points_window(int32_t n) {
  Tavimore_params& p = P();
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= n; ++i)
    lines.push_back("  " + I(i, 3) + "  " + F(at(p.select_point_X, i), 12, 5) + "  " + F(at(p.select_point_Y, i), 12, 5));
  point_list(p.peaks_window, false, "Points selection:", "! peak    peak_position   peak_intensity", lines);
}

}  // namespace tvm
