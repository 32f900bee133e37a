// The detector viewer's two charts: the cross section, the image interpolated at the 50
// points of the line drawn with the mouse, and the omega scan, the total counts of every
// frame of the current numor on the intensity scale chosen.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/core/pg.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_density_maps.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/state/pelv_detector2d_state.h"
#include "plot/state/pelv_graphics_state.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace pg = kit::pg;
namespace res = kit::res;

// Guards the calculation only: for any other name Calc_Scan_Plot_Values leaves the values of both
// charts as they were.
bool scans_known(const Detector_Viewer_State& v) {
  const std::string_view name = v.instrument_name.trimmed();
  return name == "D9" || name == "D10" || name == "D9new";
}

// The first cell j of 1..n-1 with axis(j) <= x <= axis(j + 1); 0 when x lies outside.
int32_t cell_holding(const std::vector<float>& axis, int32_t n, float x) {
  for (int32_t j = 1; j <= n - 1 && std::size_t(j) < axis.size(); ++j)
    if (axis[std::size_t(j - 1)] <= x && x <= axis[std::size_t(j)]) return j;
  return 0;
}

// Points of the line outside the image count as 0 and keep their place, so the values stay matched
// to cut_points.
void cross_section(Detector_Viewer_State& v) {
  if (!v.image.allocated()) return;
  const int32_t nx = v.image.extent(1), ny = v.image.extent(2);
  for (int32_t i = 1; i <= Cut_Points; ++i) {
    const float x = v.cut_points(1, i), y = v.cut_points(2, i);
    const int32_t j = cell_holding(v.pix_x, nx, x), k = cell_holding(v.pix_y, ny, y);
    float value = 0.0f;
    if (j > 0 && k > 0) {
      // The fraction of the way across the cell: x - floor(x) on the unit pixel axes, and the
      // far edge of the cell at a point on it, where the search takes the lower cell.
      const float t = (x - v.pix_x[std::size_t(j - 1)]) / (v.pix_x[std::size_t(j)] - v.pix_x[std::size_t(j - 1)]);
      const float u = (y - v.pix_y[std::size_t(k - 1)]) / (v.pix_y[std::size_t(k)] - v.pix_y[std::size_t(k - 1)]);
      value = murv::Bilinear_Interp(t, u, v.image(j, k), v.image(j, k + 1), v.image(j + 1, k), v.image(j + 1, k + 1));
    }
    v.cut_values[std::size_t(i - 1)] = value;
  }
}

void omega_scan(Detector_Viewer_State& v) {
  // One value for each frame, set to 0 first, so the chart has its full length even without a
  // current numor or where a frame has no stored values.
  v.scan_values.assign(std::size_t(std::max(v.frame_count, 0)), 0.0f);
  const murv::SXTAL_Numor* n = Current_Detector_Numor();
  if (n == nullptr) return;
  const auto& fv = n->frame_values;
  for (int32_t f = 1; f <= v.frame_count; ++f) {
    float value = 0.0f;
    // The total counts are in row 3 of the frame values; both bounds are checked because
    // frame_count and the stored frames may differ.
    if (fv.allocated() && fv.lbound(1) <= 3 && fv.ubound(1) >= 3 && f >= fv.lbound(2) && f <= fv.ubound(2)) {
      const float total = fv(3, f);
      // Scale 0 keeps the total, 1 takes the natural logarithm and any other the square root: 100
      // counts give 100, 4.605 or 10. Totals of 0 or less stay 0 on the last two, where a
      // logarithm would be undefined.
      if (v.intensity_scale == 0) value = total;
      else if (total > 0.0f) value = v.intensity_scale == 1 ? std::log(total) : std::sqrt(total);
    }
    v.scan_values[std::size_t(f - 1)] = value;
  }
}

// Keeps an axis from having no width, which would leave nothing to scale by: 5 to 5 becomes 5 to
// 6.
std::pair<double, double> padded(double lo, double hi) { return hi > lo ? std::pair{lo, hi} : std::pair{lo, lo + 1}; }

}  // namespace

// Fills the values that Draw_Scan_Plot reads, so it has to run first whenever the line, the numor
// or the intensity scale has changed.
void Calc_Scan_Plot_Values() {
  Detector_Viewer_State& v = detector_viewer;
  if (!scans_known(v)) return;
  if (v.display_mode == 0) cross_section(v);
  else omega_scan(v);
}

void Draw_Scan_Plot() {
  Detector_Viewer_State& v = detector_viewer;
  Graphics_State& s = graphics_state;
  const bool scan = v.display_mode == 1;
  std::vector<double> xs, ys;
  if (scan) {
    for (std::size_t f = 0; f < v.scan_values.size(); ++f) xs.push_back(double(f + 1)), ys.push_back(v.scan_values[f]);
  } else {
    for (int32_t i = 1; i <= Cut_Points; ++i)
      xs.push_back(v.cut_points(1, i)), ys.push_back(v.cut_values[std::size_t(i - 1)]);
  }
  double x1 = 1, x2 = double(std::max(v.frame_count, 1)), y1 = 0, y2 = 0;
  if (!scan && !xs.empty()) {
    // The line may be drawn in either direction, so the limits come from the smallest and largest
    // x and not from its end points.
    const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
    x1 = *lo, x2 = *hi;
  }
  const std::vector<float> range_of = scan ? v.scan_values : std::vector<float>(v.cut_values.begin(), v.cut_values.end());
  if (!range_of.empty()) {
    const auto [lo, hi] = std::minmax_element(range_of.begin(), range_of.end());
    // Leaves room below and above the curve: values from 100 to 200 give an axis from 90 to 220.
    y1 = 0.9 * double(*lo), y2 = 1.1 * double(*hi);
  }
  std::tie(x1, x2) = padded(x1, x2);
  // Negative values, possible on the logarithmic scale, can come out of the scaling in reverse:
  // -10 and -10 give -9 and -11, which are put in order here.
  std::tie(y1, y2) = padded(std::min(y1, y2), std::max(y1, y2));

  gfx::Graphics& g = res::graphics();
  const int32_t window = g.current().kind == gfx::TargetKind::Window ? g.current().id : -1;
  // The viewer's own panes are drawn between Begin_Window_Bitmap and End_Window_Bitmap, which must
  // stay paired; another window is only updated at the end, and a target that is no window needs
  // neither.
  const bool own_bitmap = window > 0 && (window == v.image_pane || window == v.section_window);
  if (own_bitmap) Begin_Window_Bitmap(window);
  g.area(0, 0, 1, 1);
  g.units(0, 0, s.WinUnitsX, s.WinUnitsY);
  g.clip_off();
  g.clear(0xFFFFFF);
  const int32_t frame = scan ? 2 : 3;
  Clear_Graph_Frame(frame);
  Graph_Frame_Fields chart;
  chart.area = std::array<float, 4>{0, 1, 0, 1};
  chart.units = std::array<float, 4>{0, s.WinUnitsX, 0, s.WinUnitsY};
  // The frame fields list both x limits and then both y limits, while plot.area and plot.units
  // below take the lower corner and then the upper one. The two describe the same rectangle and
  // must be changed together.
  chart.pg_area = std::array<float, 4>{0.15f, 0.9f, 0.15f, 0.9f};
  chart.pg_units = std::array<float, 4>{float(x1), float(x2), float(y1), float(y2)};
  Set_Graph_Frame(frame, chart);
  pg::Plot plot(g);
  plot.area(0.15, 0.15, 0.9, 0.9);
  plot.units(x1, y1, x2, y2);
  plot.clip(true);
  g.font(101);
  g.char_size(0.0133, 0.04);
  plot.char_size(0.0133, 0.04);
  if (!xs.empty()) plot.lines(xs, ys, 0);
  plot.border(0);
  plot.x_axis(y1, "NT", 0);
  plot.y_axis(x1, "NT", 0);
  plot.x_title(scan ? "Frames" : "Pixels", "C", 0);
  plot.y_title_coded("Intensity", "CV", 0);
  // Back to the whole window and its units, since the heading lies outside the plot area: 0.525 is
  // the middle between 0.15 and 0.9, and 0.93 is just above the top edge at 0.9.
  g.area(0, 0, 1, 1);
  g.units(0, 0, s.WinUnitsX, s.WinUnitsY);
  g.clip_off();
  g.justify(gfx::Justify::Centre);
  g.colour_rgb(0);
  g.text(0.525 * double(s.WinUnitsX), 0.93 * double(s.WinUnitsY), scan ? "Omega Scan" : "Cross Section");
  g.justify(gfx::Justify::Left);
  // Only the omega scan records its limits; a cross section leaves the last ones in place.
  if (scan) s.LastXmin = float(x1), s.LastXmax = float(x2), s.LastYmin = float(y1), s.LastYmax = float(y2);
  if (own_bitmap) End_Window_Bitmap(window);
  else if (window >= 0) res::update_window(window);
}

}  // namespace pelv
