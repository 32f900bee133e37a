// The 3-D surface of the zone chosen on the detector image: one vertex a pixel at the height
// of its intensity, one four-sided facet a cell, shown in the 3-D child window, which keeps
// its own loop: the left button turns the scene, the wheel moves the observer between 10
// and 500, and the close box ends it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/core/model3d.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_messages.h"
#include "plot/detector2d/pelv_detector2d.h"
#include "plot/state/pelv_detector2d_state.h"
#include "runtime/runtime.h"

namespace pelv {
namespace {

namespace m3d = kit::m3d;
namespace res = kit::res;

constexpr double Nearest = 10, Farthest = 500, Distance_Step = 5;
constexpr int32_t Surface_Colour = 16711680;

m3d::Mat4 rotation_matrix() {
  m3d::Mat4 r;
  for (std::size_t i = 0; i < 16; ++i) r.m[i] = detector_viewer.gl_rotation[i];
  return r;
}

void keep_rotation(const m3d::Mat4& r) {
  for (std::size_t i = 0; i < 16; ++i) detector_viewer.gl_rotation[i] = float(r.m[i]);
}

// Observer at d times the third column of the rotation, looking at the zone's centre.
void show(double d) {
  const Detector_Viewer_State& v = detector_viewer;
  m3d::Model& model = res::model3d();
  const m3d::Vec3 axis = rotation_matrix().column(2);
  const m3d::Vec3 target{0.5 * double(v.zone_x1 + v.zone_x2), 0.5 * double(v.zone_y1 + v.zone_y2), 0};
  model.view.target = target;
  model.view.observer = d * axis;
  res::select_gl_window(v.gl_window);
  res::draw_model();
  res::swap_gl_buffers();
}

// The surface's own loop, until a close request.
void turn_and_zoom(double d) {
  Detector_Viewer_State& v = detector_viewer;
  const int32_t width = std::max(res::gl_window_size(v.gl_window).first, 1);
  const double rate = 180.0 / double(width);
  bool turning = false;
  int32_t last_x = 0, last_y = 0;
  for (;;) {
    const kit::Message m = res::wait_message();
    switch (m.kind) {
      case kit::MsgKind::MouseButDown:
        if (m.value1 == kit::mouse::button_left) {
          res::enable_messages(kit::MsgKind::MouseButUp, true);
          last_x = m.x, last_y = m.y;
          turning = true;
        } else if (m.value1 == kit::mouse::wheel_up || m.value1 == kit::mouse::wheel_down) {
          d = m.value1 == kit::mouse::wheel_up ? std::max(d - Distance_Step, Nearest)
                                                 : std::min(d + Distance_Step, Farthest);
          show(d);
        }
        break;
      case kit::MsgKind::MouseButUp:
        if (m.value1 == kit::mouse::button_left) {
          res::enable_messages(kit::MsgKind::MouseButUp, false);
          turning = false;
        }
        break;
      case kit::MsgKind::MouseMove:
        if (turning) {
          m3d::Mat4 r = rotation_matrix();
          r.rotate(2, double(last_x - m.x) * rate);
          r.rotate(1, double(m.y - last_y) * rate);
          keep_rotation(r);
          last_x = m.x, last_y = m.y;
          show(d);
        }
        break;
      case kit::MsgKind::Expose:
      case kit::MsgKind::Resize: show(d); break;
      case kit::MsgKind::CloseRequest:
        // Its own window's close ends the surface; another window's (the text editor's) is
        // no close of this one.
        if (m.win == v.gl_window) return;
        break;
      default: break;
    }
  }
}

}  // namespace

void Plot_Detector_Surface3D() {
  Detector_Viewer_State& v = detector_viewer;
  if (v.gl_window <= 0 || !v.image.allocated()) return;
  res::select_gl_window(v.gl_window);
  const int32_t nx = std::min(v.det_nx, v.image.extent(1)), ny = std::min(v.det_ny, v.image.extent(2));
  const int32_t c1 = std::max(fio::nint(v.zone_x1), 1), c2 = std::min(fio::nint(v.zone_x2), nx);
  const int32_t r1 = std::max(fio::nint(v.zone_y1), 1), r2 = std::min(fio::nint(v.zone_y2), ny);
  const int32_t columns = std::max(c2 - c1 + 1, 0), rows = std::max(r2 - r1 + 1, 0);
  std::vector<float> xs, ys, zs;
  for (int32_t r = r1; r <= r2; ++r)
    for (int32_t c = c1; c <= c2; ++c) xs.push_back(float(c)), ys.push_back(float(r)), zs.push_back(v.image(c, r));
  m3d::Model& model = res::model3d();
  model.start(columns * rows, std::max(columns - 1, 0) * std::max(rows - 1, 0));
  model.set_vertices(xs, ys, zs);
  if (c2 - c1 <= 2 || r2 - r1 <= 2) {
    murv::Show_Info_Box("You need to increase the zone to PLOT");
    res::select_window(v.image_pane);
    return;
  }
  model.set_material(1, Surface_Colour);
  for (int32_t r = 0; r < rows - 1; ++r)
    for (int32_t c = 0; c < columns - 1; ++c) {
      const int32_t vtx = r * columns + c + 1, w = vtx + columns;
      const int32_t facet[4] = {vtx, vtx + 1, w + 1, w};
      model.add_facet(facet, 1);
    }
  // Three times the brightest point; an empty or dark image keeps the observer at the nearest.
  float top = 0;
  for (const float z : v.image.flat()) top = std::max(top, z);
  const double d = std::max(3.0 * double(top), Nearest);
  show(d);
  turn_and_zoom(d);
  res::close_gl_window(v.gl_window);
  v.gl_window = -1;
  res::select_gl_window(0);
  res::select_window(v.image_pane);
}

}  // namespace pelv
