// The detector viewer's mouse: the read-out of the cursor in the status bar (position,
// intensity and, with a UB matrix in force, h, k, l), the band dragged with the left button
// (a rectangle that zooms or chooses the zone of the 3-D surface, or a line that gives the
// cross section), and the right button that resets the zoom or closes a child window.
#include <algorithm>
#include <cmath>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_diffractometer_geometry.h"
#include "murvlib/murv_math_general.h"
#include "murvlib/murv_numor_data.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/state/pelv_detector2d_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/runtime.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace res = kit::res;

constexpr float Click_Width = 0.02f;
constexpr int32_t Child_Width = 220, Child_Height = 280;
constexpr int32_t Yellow = rgb(255, 255, 0);

struct Point {
  float x = 0, y = 0;
};

// A window position (pixels) in the data units of the image pane's chart.
Point to_plot(int32_t px, int32_t py) {
  const Detector_Viewer_State& v = detector_viewer;
  const Graph_Frame f = Get_Graph_Frame(v.display_mode == 1 ? 2 : 1);
  const auto [w, h] = res::window_drawing_size(v.image_pane);
  const float fx = float(px) / float(std::max(w, 1)), fy = 1.0f - float(py) / float(std::max(h, 1));
  const float ax = f.pg_area[1] - f.pg_area[0], ay = f.pg_area[3] - f.pg_area[2];
  Point p;
  p.x = f.pg_units[0] + (ax != 0 ? (fx - f.pg_area[0]) / ax : 0.0f) * (f.pg_units[1] - f.pg_units[0]);
  p.y = f.pg_units[2] + (ay != 0 ? (fy - f.pg_area[2]) / ay : 0.0f) * (f.pg_units[3] - f.pg_units[2]);
  return p;
}

bool inside(Point p) {
  const Graphics_State& s = graphics_state;
  return s.LastXmin <= p.x && p.x <= s.LastXmax && s.LastYmin <= p.y && p.y <= s.LastYmax;
}

void status(int32_t part, const std::string& text) {
  const int32_t w = detector_viewer.viewer_window;
  if (w > 0 && res::drawing_window_open(w)) res::window_status_text(w, part, text);
}

// The band from its start to its end in exclusive-or, drawn once to show it and once more to
// take it away again.
void draw_band() {
  const Detector_Viewer_State& v = detector_viewer;
  const auto [w, h] = res::window_drawing_size(v.image_pane);
  gfx::Graphics& g = res::graphics();
  res::select_window(v.image_pane);
  const gfx::Box area = g.area_box();
  const gfx::Pt lo = g.to_user({area.x1, area.y1}), hi = g.to_user({area.x2, area.y2});
  g.area(0, 0, 1, 1);
  g.units(0, double(h), double(w), 0);
  g.clip_off();
  g.mode(gfx::DrawMode::Xor);
  g.colour_rgb(Yellow);
  g.fill(gfx::FillKind::Outline);
  if (v.select_tool == 0) g.rectangle(v.band_x1, v.band_y1, v.band_x2, v.band_y2);
  else g.line(v.band_x1, v.band_y1, v.band_x2, v.band_y2);
  g.mode(gfx::DrawMode::Normal);
  g.area(area.x1, area.y1, area.x2, area.y2);
  g.units(lo.x, lo.y, hi.x, hi.y);
  res::update_window(v.image_pane);
}

// The image point under (x, y): the cells of the map's axes, or the nearest pixel.
float value_at(Point p) {
  const Detector_Viewer_State& v = detector_viewer;
  if (!v.image.allocated()) return 0.0f;
  const int32_t ni = v.image.extent(1), nj = v.image.extent(2);
  const int32_t i = v.map_mode ? murv::locate_rb(v.pix_x, p.x) : fio::nint(p.x);
  const int32_t j = v.map_mode ? murv::locate_rb(v.pix_y, p.y) : fio::nint(p.y);
  return v.image(std::clamp(i, 1, ni), std::clamp(j, 1, nj));
}

float at_section(const std::vector<float>& axis) {
  const int32_t s = detector_viewer.current_frame;
  return s >= 1 && std::size_t(s) <= axis.size() ? axis[std::size_t(s - 1)] : 0.0f;
}

// h, k, l of the point: the grid coordinate itself in map mode, else UB^-1 times the
// scattering vector of the pixel at the current frame.
bool hkl_at(Point p, std::array<float, 3>& hkl) {
  const Detector_Viewer_State& v = detector_viewer;
  if (v.map_mode) {
    if (v.l_view) hkl = {p.x, p.y, at_section(v.grid_l)};
    else if (v.k_view) hkl = {p.x, at_section(v.grid_k), p.y};
    else hkl = {at_section(v.grid_h), p.x, p.y};
    return true;
  }
  const murv::SXTAL_Numor* n = Current_Detector_Numor();
  if (n == nullptr) return false;
  murv::Vec3f z{};
  if (!murv::Calc_Scan_Hkl(fio::nint(p.y), fio::nint(p.x), v.current_frame, *n, z)) return false;
  for (int i = 1; i <= 3; ++i) {
    float sum = 0;
    for (int j = 1; j <= 3; ++j) sum += murv::Current_UB_Inv(i, j) * z[std::size_t(j - 1)];
    hkl[std::size_t(i - 1)] = sum;
  }
  return true;
}

void read_out(Point p) {
  Detector_Viewer_State& v = detector_viewer;
  if (!inside(p)) {
    for (int32_t part = 1; part <= 4; ++part) status(part, " ");
    return;
  }
  if (v.display_mode == 1) {
    status(1, " Numor= " + fio::line("(i8)", v.display_numor));
    status(2, " Frame= " + fio::line("(i4)", fio::nint(p.x)));
    status(3, " Int= " + fio::line("(f10.2)", p.y));
    return;
  }
  status(3, " X= " + fio::line("(f10.4)", p.x));
  status(4, " Y= " + fio::line("(f10.4)", p.y));
  status(2, " Int= " + fio::line("(f10.2)", value_at(p)));
  if (!v.detector_known) return;
  if (!hkl_at(p, v.last_hkl)) return;
  status(1, " Last (h,k,l)-real :" + fio::line("(3f10.3)", v.last_hkl[0], v.last_hkl[1], v.last_hkl[2]));
}

// The whole extent of what the image pane shows.
void whole_extent(float& x1, float& x2, float& y1, float& y2) {
  const Detector_Viewer_State& v = detector_viewer;
  x1 = 1, x2 = float(v.det_nx), y1 = 1, y2 = float(v.det_ny);
  if (!v.map_mode) return;
  const std::vector<float>& ax = v.l_view || v.k_view ? v.grid_h : v.grid_k;
  const std::vector<float>& ay = v.l_view ? v.grid_k : v.grid_l;
  if (!ax.empty()) x1 = ax.front(), x2 = ax.back();
  if (!ay.empty()) y1 = ay.front(), y2 = ay.back();
}

void right_button(int32_t window) {
  Detector_Viewer_State& v = detector_viewer;
  if (window == v.image_pane) {
    whole_extent(v.zone_x1, v.zone_x2, v.zone_y1, v.zone_y2);
    Draw_Detector_Image(v.zone_x1, v.zone_x2, v.zone_y1, v.zone_y2);
  } else if (window == v.section_window && v.section_window > 0) {
    res::close_drawing_window(v.section_window);
    v.section_window = -1;
  } else if (window == v.gl_window && v.gl_window > 0) {
    res::close_gl_window(v.gl_window);
    v.gl_window = -1;
  }
}

void left_down(const kit::Message& m) {
  Detector_Viewer_State& v = detector_viewer;
  if (!inside(to_plot(m.x, m.y))) return;
  res::enable_messages(kit::MsgKind::MouseButUp, true);
  v.dragging = 1;
  v.band_x1 = v.band_x2 = float(m.x);
  v.band_y1 = v.band_y2 = float(m.y);
  draw_band();
}

// The zone of a rectangle from (x1, y1) to (x2, y2), clipped to the plot's x limits and the
// image's y bounds; a click takes the range drawn last.
void set_zone(Point a, Point b) {
  Detector_Viewer_State& v = detector_viewer;
  const Graphics_State& s = graphics_state;
  if (std::abs(a.x - b.x) <= Click_Width) {
    v.zone_x1 = s.LastXmin, v.zone_x2 = s.LastXmax, v.zone_y1 = s.LastYmin, v.zone_y2 = s.LastYmax;
    return;
  }
  float lower = 1, upper = float(v.det_ny);
  if (v.map_mode) {
    const std::vector<float>& ay = v.l_view ? v.grid_k : v.grid_l;
    if (!ay.empty()) lower = ay.front(), upper = ay.back();
  }
  v.zone_x1 = std::max(s.LastXmin, std::min(a.x, b.x));
  v.zone_x2 = std::min(s.LastXmax, std::max(a.x, b.x));
  v.zone_y1 = std::max(lower, std::min(a.y, b.y));
  v.zone_y2 = std::min(upper, std::max(a.y, b.y));
}

int32_t open_child(const std::string& title, bool gl) {
  if (gl) return res::open_gl_window(title, Child_Width, Child_Height);
  res::ChildWindow spec;
  spec.title = title;
  spec.width = Child_Width, spec.height = Child_Height;
  return res::open_drawing_window(spec);
}

void left_up(const kit::Message& m) {
  Detector_Viewer_State& v = detector_viewer;
  res::enable_messages(kit::MsgKind::MouseButUp, false);
  v.dragging = 0;
  draw_band();
  const Point b = to_plot(m.x, m.y);
  if (!inside(b)) return;
  const Point a = to_plot(int32_t(v.band_x1), int32_t(v.band_y1));
  if (v.display_mode == 1) {
    res::select_window(v.image_pane);
    Calc_Scan_Plot_Values();
    Draw_Scan_Plot();
    return;
  }
  if (v.side_plot == 1) {
    murv::points_in_line2d({a.x, a.y}, {b.x, b.y}, Cut_Points, fio::MatrixView<float>(v.cut_points.data(), 2, Cut_Points));
    if (v.section_window <= 0 || !res::drawing_window_open(v.section_window))
      v.section_window = open_child("Cross Section", false);
    Refresh_Detector_View();
    return;
  }
  set_zone(a, b);
  if (v.side_plot == 0) {
    Draw_Detector_Image(v.zone_x1, v.zone_x2, v.zone_y1, v.zone_y2);
  } else if (v.side_plot == 2) {
    if (v.gl_window <= 0 || !res::gl_window_open(v.gl_window)) v.gl_window = open_child("3D Plot", true);
    Refresh_Detector_View();
  }
}

}  // namespace

void Detector_Mouse_Event() {
  Detector_Viewer_State& v = detector_viewer;
  const kit::Message& m = main_loop.msg_record;
  switch (m.kind) {
    case kit::MsgKind::MouseButDown:
      if (m.value1 == kit::mouse::button_left && m.win == v.image_pane) left_down(m);
      else if (m.value1 == kit::mouse::button_right) right_button(m.win);
      break;
    case kit::MsgKind::MouseMove:
      if (m.win != v.image_pane) break;
      if (v.dragging == 1) {
        draw_band();
        v.band_x2 = float(m.x), v.band_y2 = float(m.y);
        draw_band();
      }
      read_out(to_plot(m.x, m.y));
      break;
    case kit::MsgKind::MouseButUp:
      if (m.value1 == kit::mouse::button_left && v.dragging == 1) left_up(m);
      break;
    default: break;
  }
}

}  // namespace pelv
