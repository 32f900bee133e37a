// The mouse: in the 2-D section the node under the pointer in the status bar, and the node
// window's drag that turns its surface plot; in the 3-D view a drag turns, moves or scales
// the points and the axes of the cells chosen for movement.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/core/pg.h"
#include "kit/core/pg_3d.h"
#include "kit/core/pg_contour.h"
#include "murvlib/murv_math_3d.h"  // rotate_ox, rotate_oy, rotate_oz
#include "reciprocal_viewer/kiprel.h"

namespace kiprel {

namespace res = kit::res;
namespace gfx = kit::gfx;

namespace {

// The message's buttons and keys as the viewer tests them: 1 Ctrl, 2 Shift, 4 left,
// 8 middle, 16 right.
int32_t mouse_state(const kit::Message& m) {
  // The bits add up to one number that drag_3d compares whole: left alone is 4, Ctrl with left is
  // 5, and Shift with left is 6, which matches neither test.
  int32_t s = 0;
  if (m.buttons & kit::mouse::control) s |= 1;
  if (m.buttons & kit::mouse::shift) s |= 2;
  if (m.buttons & kit::mouse::left) s |= 4;
  if (m.buttons & kit::mouse::middle) s |= 8;
  if (m.buttons & kit::mouse::right) s |= 16;
  return s;
}

// Overwrites the stored coordinates, so successive turns accumulate there. The fourth value of a
// point is no coordinate and is carried over unchanged.
template <class Turn>
void turn_points(Turn turn) {
  for (auto& p : viewer.points_3d) {
    const Vec3f v = turn(Vec3f{p[0], p[1], p[2]});
    p = {v[0], v[1], v[2], p[3]};
  }
}
// Turns the axes only of cells flagged in move_cell; the second bound keeps the index inside the
// arrays whatever cell_count holds.
template <class Turn>
void turn_moving_cells(Turn turn) {
  for (int32_t k = 0; k < viewer.cell_count && k < max_cells; ++k)
    if (viewer.move_cell[std::size_t(k)])
      for (Vec3f& v : viewer.cell_axes_3d[std::size_t(k)]) v = turn(v);
}

// Applies one step of a drag: the movement since drag_pixel and drag_point, which must hold the
// position of the previous event.
void drag_3d(const kit::Message& m) {
  const gfx::Pt at = res::window_to_units(m.win, m.x, m.y);
  const int32_t dx = m.x - viewer.drag_pixel[0], dy = m.y - viewer.drag_pixel[1];
  const auto [w, h] = res::window_drawing_size(0);
  // A drag across the whole main window gives 180, so 40 pixels in a window 800 wide give 9. The
  // max avoids a division by zero.
  const float ax = float(dx) * 180.0f / float(std::max(1, w)), ay = float(dy) * 180.0f / float(std::max(1, h));
  const int32_t state = mouse_state(m);
  // Left alone turns points and chosen cells together, which keeps their relative orientation;
  // with Ctrl the cells turn against the points. The turn from dx precedes the one from dy for
  // both, since rotations in another order would end differently.
  if (viewer.rotate_xy && viewer.show_points) {
    if (dx != 0) {
      const auto turn = [&](const Vec3f& v) { return murv::rotate_oy(v, ax); };
      if (state == 4) turn_points(turn);
      if (state == 4 || state == 5) turn_moving_cells(turn);
    }
    if (dy != 0) {
      const auto turn = [&](const Vec3f& v) { return murv::rotate_ox(v, ay); };
      if (state == 4) turn_points(turn);
      if (state == 4 || state == 5) turn_moving_cells(turn);
    }
  }
  if (viewer.rotate_z && dx != 0) {
    const auto turn = [&](const Vec3f& v) { return murv::rotate_oz(v, ax); };
    if (viewer.show_points) {
      if (state == 4) turn_points(turn);
      turn_moving_cells(turn);
    } else if (state == 5) {
      turn_moving_cells(turn);
    }
  }
  // The offset is kept in unscaled coordinates: at a scale of 50, a move of 100 units adds 2.
  if (viewer.translate && viewer.view_scale != 0.0f) {
    viewer.view_offset_x += (float(at.x) - viewer.drag_point[0]) / viewer.view_scale;
    viewer.view_offset_y += (float(at.y) - viewer.drag_point[1]) / viewer.view_scale;
  }
  // Only the sign of dy counts, so the zoom grows with the number of move events, not the
  // distance. Every cell is scaled, chosen for movement or not, to stay in proportion with the
  // points.
  if (viewer.zoom && viewer.show_points) {
    const float f = dy > 0 ? 0.9f : dy == 0 ? 1.0f : 1.1f;
    for (auto& p : viewer.points_3d) p = {p[0] * f, p[1] * f, p[2] * f, p[3]};
    for (int32_t k = 0; k < viewer.cell_count && k < max_cells; ++k)
      for (Vec3f& v : viewer.cell_axes_3d[std::size_t(k)]) v = f * v;
  }
  Draw_Reciprocal_3D();
  // Without this the next event would apply the whole drag again to coordinates already turned.
  viewer.drag_pixel = {m.x, m.y};
  viewer.drag_point = {float(at.x), float(at.y)};
}

}  // namespace

// Takes the first node in list order within 5 units in both x and y, not the nearest.
// Scale_Section_To_Window makes one unit about one pixel of the main window.
std::optional<Vec3i> Node_Near(float x, float y) {
  const int32_t n = std::min<int32_t>(viewer.estimated_list.nref, int32_t(viewer.estimated_coords.size()));
  for (int32_t i = 0; i < n; ++i) {
    const Vec3f& c = viewer.estimated_coords[std::size_t(i)];
    if (std::abs(c[0] * viewer.view_scale - x) > 5.0f || std::abs(c[1] * viewer.view_scale - y) > 5.0f) continue;
    Vec3i hkl = viewer.estimated_list.ref(i + 1).h;
    // The index along the view axis comes from the layer shown: with the view along c and layer 3,
    // a node listed as 1 2 0 is returned as 1 2 3.
    if (viewer.view_axis >= view_a && viewer.view_axis <= view_c)
      hkl[std::size_t(viewer.view_axis - 1)] = viewer.layer[std::size_t(viewer.view_axis - 1)];
    return hkl;
  }
  return std::nullopt;
}

void Reciprocal_Mouse_Move(const kit::Message& m) {
  if (viewer.mode_3d) {
    if (viewer.dragging) drag_3d(m);
    return;
  }
  if (!viewer.mode_2d) return;
  const gfx::Pt at = res::window_to_units(m.win, m.x, m.y);
  if (m.win == 0) {
    if (const auto hkl = Node_Near(float(at.x), float(at.y))) {
      // Stays set when the pointer leaves the node, so a later drag in the node window still plots
      // it.
      viewer.hover_hkl = *hkl;
      Show_Hkl_Status((*hkl)[0], (*hkl)[1], (*hkl)[2]);
    }
  }
  if (viewer.dragging) {
    // Each event turns by a fixed 2 degrees, by direction and not distance. The azimuth wraps at a
    // full turn, while the tilt stops at its limits: 44 plus 2 is held at 45.
    viewer.surface_azimuth += float(at.x) > viewer.drag_point[0] ? 2.0f : -2.0f;
    viewer.surface_azimuth = std::fmod(viewer.surface_azimuth, 360.0f);
    viewer.surface_tilt += float(at.y) > viewer.drag_point[1] ? 2.0f : -2.0f;
    viewer.surface_tilt = std::clamp(viewer.surface_tilt, 0.0f, 45.0f);
    viewer.drag_point = {float(at.x), float(at.y)};
    Plot_Node_Profile(viewer.hover_hkl, 1);
  }
}

// Collects up to 1000 reference points around a node, in file order, as the two in-plane indices
// and the intensity. Gives nothing on a zone section, which has no single index as its view axis.
std::vector<std::array<float, 3>> Node_Profile_Points(const Vec3i& hkl) {
  std::vector<std::array<float, 3>> out;
  if (viewer.view_axis < view_a || viewer.view_axis > view_c) return out;
  const std::size_t axis = std::size_t(viewer.view_axis - 1);
  const std::size_t u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;
  const int32_t n = std::min<int32_t>(viewer.reference_count, int32_t(viewer.reference_points.size()));
  for (int32_t i = 0; i < n && out.size() < 1000; ++i) {
    const Vec3f& p = viewer.reference_points[std::size_t(i)].hkl;
    // Wide in the plane, narrow across it: for node 1 2 0 viewed along c, the point 1.3 1.8 0.02
    // is taken and 1.3 1.8 0.1 is not.
    if (std::abs(p[u] - float(hkl[u])) > 0.5f || std::abs(p[v] - float(hkl[v])) > 0.5f ||
        std::abs(p[axis] - float(hkl[axis])) > 0.05f)
      continue;
    out.push_back({p[u], p[v], viewer.reference_points[std::size_t(i)].intensity});
  }
  return out;
}

void Plot_Node_Profile(const Vec3i& hkl, int32_t kind) {
  const std::string title = "HKL " + Hkl_Status_Text(hkl[0], hkl[1], hkl[2]);
  if (viewer.child_window == -1) {
    kit::res::ChildWindow spec;
    spec.title = title;
    spec.width = spec.height = 400;
    viewer.child_window = res::open_drawing_window(spec);
    // Back to -1, the mark for no window, so that the next call tries to open one again.
    if (viewer.child_window <= 0) {
      viewer.child_window = -1;
      return;
    }
  }
  res::put_window_title(viewer.child_window, title);
  res::select_window(viewer.child_window);
  gfx::Graphics& g = res::graphics();
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clear(0);
  g.colour_rgb(rgb(255, 255, 255));
  g.justify(gfx::Justify::Centre);
  g.char_size(0.02, 0.03);
  g.text(0.5, 0.96, title);
  g.justify(gfx::Justify::Left);

  const auto pts = Node_Profile_Points(hkl);
  std::vector<double> xs, ys, zs;
  for (const auto& p : pts) xs.push_back(p[0]), ys.push_back(p[1]), zs.push_back(p[2]);
  // The extremes are dereferenced below, which needs at least one point.
  if (!pts.empty()) {
    const auto [x1, x2] = std::minmax_element(xs.begin(), xs.end());
    const auto [y1, y2] = std::minmax_element(ys.begin(), ys.end());
    const auto [z1, z2] = std::minmax_element(zs.begin(), zs.end());
    const double xr = *x2 - *x1, yr = *y2 - *y1;
    // Points on one line give no area to grid: the window stays empty.
    if (xr > 0 && yr > 0) {
      // The points lie within 0.5 of the node each way, so a range is at most 1 and its twentieth
      // at most 0.05: the 0.2 decides here.
      const kit::pg::Grid grid = kit::pg::grid_scattered(xs, ys, zs, *x1, *x2, 50, *y1, *y2, 50, std::max(0.2, xr / 20),
                                                         std::max(0.2, yr / 20), -100000);
      kit::pg::Plot plot(g);
      plot.area(0.05, 0.05, 0.95, 0.95);
      plot.units(*x1, *y1, *x2, *y2);
      if (kind == 0) {
        std::vector<int32_t> colours(10, rgb(255, 255, 255));
        colours[0] = rgb(0, 0, 255);
        colours[1] = rgb(0, 255, 0);
        kit::pg::draw_contour_lines(plot, grid, kit::pg::equal_levels(*z1, *z2, 10), colours, 1);
      } else {
        // The angles live in viewer, so the orientation reached by dragging carries over to the
        // next node plotted.
        const kit::pg::Projection view({*x1, *x2, *y1, *y2, *z1, *z2}, viewer.surface_azimuth, viewer.surface_tilt);
        kit::pg::frame_3d(plot, view, rgb(255, 255, 255));
        kit::pg::SurfaceStyle style;
        style.variant = {kit::pg::Shading::Graduated, false};
        style.bands = {rgb(255, 0, 0),   rgb(255, 255, 0), rgb(0, 255, 0),    rgb(0, 0, 255),
                       rgb(0, 255, 255), rgb(255, 0, 255), rgb(255, 255, 255)};
        kit::pg::surface(plot, view, grid, style);
      }
    }
  }
  res::update_window(viewer.child_window);
  // Later drawing goes to the selected window, so the main window must be current again.
  res::select_window(0);
}

}  // namespace kiprel
