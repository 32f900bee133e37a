// The plot window's plane through three points: dialog 101 takes three points in fractions
// of the cell and a radius in angstrom; a good plane becomes the plane frame (its normal, the
// two angles that turn the normal onto the third axis, a square around the points and the
// height of the third point) and the window switches to plane mode.
#include <algorithm>
#include <cmath>
#include <string>

#include "density_maps/nelvin_text.h"
#include "density_maps/nelvin_plot.h"
#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "murvlib/murv_messages.h"
#include "runtime/edit.h"

namespace nelvin {

namespace res = kit::res;

namespace {

constexpr int32_t dialog = 101, radius_field = 1059;
constexpr std::array<int32_t, 3> point_fields{1095, 1096, 1097};
constexpr float tolerance = 1e-4f;
constexpr double degrees = 57.29577951308232;

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
  return s;
}

// A point's text: exactly three numbers, else the origin.
Point3 point_of(const std::string& text) {
  const text::Numbers n(text);
  if (n.n != 3) return {0, 0, 0};
  return {n.v[0], n.v[1], n.v[2]};
}

}  // namespace

int32_t define_fourier_plane(const Fourier_Map_Data& map, Fourier_Plot_State& ps, const std::array<Point3, 3>& points,
                             float radius) {
  std::array<Point3, 3> c{};
  for (std::size_t k = 0; k < 3; ++k) c[k] = Frac_To_Cart(map, points[k]);
  const Point3 d2{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
  const Point3 d3{c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
  const Point3 n{d2[1] * d3[2] - d2[2] * d3[1], d2[2] * d3[0] - d3[2] * d2[0], d3[1] * d2[0] - d2[1] * d3[0]};
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len <= tolerance) return 1;
  if (std::abs(n[0]) <= tolerance && std::abs(n[1]) <= tolerance) return 2;
  // A new plane: its angles, then the points in its frame.
  Plane_Frame& pf = ps.plane_frame;
  pf.normal = n;
  pf.v = float(std::fmod(std::atan2(double(n[1]), double(n[0])) * degrees + 360.0, 360.0));
  pf.u = float(std::fmod(std::acos(std::clamp(double(n[2]) / double(len), -1.0, 1.0)) * degrees + 360.0, 360.0));
  std::array<Point3, 3> w{};
  for (std::size_t k = 0; k < 3; ++k) w[k] = Rotate_Into_Plane(ps, c[k]);
  const auto [u0, u1] = std::minmax({w[0][0], w[1][0], w[2][0]});
  const auto [v0, v1] = std::minmax({w[0][1], w[1][1], w[2][1]});
  const float cu = (u0 + u1) / 2.0f, cv = (v0 + v1) / 2.0f;
  pf.p0 = cu - radius;
  pf.p1 = cu + radius;
  pf.q0 = cv - radius;
  pf.q1 = cv + radius;
  ps.plane_height = w[2][2];
  ps.plane = true;
  for (std::size_t k = 0; k < 3; ++k) {
    std::string t;
    for (std::size_t i = 0; i < 3; ++i) t += (i ? "   " : "") + trimmed(fio::edit_f(points[k][i], 12, 4));
    ps.plane_points[k] = t.substr(0, 40);
  }
  return 0;
}

void Fourier_Plane_Dialog() {
  NelvinProgram& p = program();
  Fourier_Plot_State& ps = p.plot;
  res::load_dialog(dialog);
  for (std::size_t k = 0; k < 3; ++k) {
    std::string t = ps.plane_points[k];
    t.erase(t.find_last_not_of(' ') + 1);
    res::put_text(point_fields[k], t);
  }
  res::show_dialog(res::Show::Modal);
  std::array<Point3, 3> points{};
  float radius = 0;
  bool ok = false;
  for (;;) {
    const kit::Message m = res::wait_message();
    const bool mine = m.win == dialog;
    if (m.kind == kit::MsgKind::CloseRequest && mine) break;
    if (m.kind != kit::MsgKind::PushButton) continue;
    if (m.value1 != kit::id_ok) break;
    res::select_dialog(dialog);
    for (std::size_t k = 0; k < 3; ++k) points[k] = point_of(res::get_text(point_fields[k]).substr(0, 80));
    radius = float(res::get_real(radius_field));
    // A radius that does not read keeps the dialog up with the user's entries.
    if (res::last_error() != res::no_error) continue;
    ok = true;
    break;
  }
  res::select_dialog(dialog);
  res::unload_dialog();
  // Cancelled: the plane, its angles and plane mode stay as they were.
  if (!ok) return;
  switch (define_fourier_plane(p.map, ps, points, radius)) {
    case 1: murv::Show_Info_Box("The points aren't defining a plane"); return;
    case 2: murv::Show_Info_Box("For these points you don't need define a plane"); return;
    default: break;
  }
  redraw_fourier_plot();
}

}  // namespace nelvin
