// The two-dimensional reciprocal section: its scale for the window, and the picture of the
// grid, the nodes, the intensity discs, the absences, the resolution circles, the axes
// legend and the caption, drawn in that order into the current drawing target.
#include <algorithm>
#include <cmath>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"  // window_drawing_size of a window
#include "murvlib/murv_math_general.h"  // norm_r, scalar_r, norm_i, scalar_i
#include "reciprocal_viewer/kiprel.h"
#include "runtime/numeric.h"

namespace kiprel {
namespace {

namespace gfx = kit::gfx;

constexpr int32_t blue = rgb(0, 0, 255), yellow = rgb(255, 255, 0), white = rgb(255, 255, 255);
constexpr int32_t intensity_levels = 18;
// Grid lines each way beyond which the grid is not drawn (a resolution limit near 0).
constexpr float max_grid_lines = 10000.0f;

// The graphics units in force (the area is the whole target), to put back after drawing
// in the unit square.
struct Saved_Units {
  gfx::Pt lo, hi;
};
Saved_Units unit_square(gfx::Graphics& g) {
  const Saved_Units s{g.to_user({0, 0}), g.to_user({1, 1})};
  g.units(0, 0, 1, 1);
  return s;
}
void restore(gfx::Graphics& g, const Saved_Units& s) {
  g.char_size(0.013333, 0.033333);
  g.font(101);
  g.units(s.lo.x, s.lo.y, s.hi.x, s.hi.y);
}

// A node's indices with the index along the view axis replaced by the current layer.
Vec3i layer_indices(const Vec3i& h) {
  Vec3i k = h;
  if (viewer.view_axis >= view_a && viewer.view_axis <= view_c)
    k[std::size_t(viewer.view_axis - 1)] = viewer.layer[std::size_t(viewer.view_axis - 1)];
  return k;
}

gfx::Pt screen(int32_t node) {
  const Vec3f& c = viewer.estimated_coords[std::size_t(node - 1)];
  return {c[0] * viewer.view_scale, c[1] * viewer.view_scale};
}

// The reciprocal grid of the section: lines along A = (L1, 0) and B (the second vector in
// the plane), blue for the two that leave the origin.
void draw_grid(gfx::Graphics& g) {
  const fio::Mat3f& gr = viewer.cells[0].GR;
  const float l1 = murv::norm_r(viewer.section_u1, gr), l2 = murv::norm_r(viewer.section_u2, gr);
  // Lines to the edge of the resolution limit; a limit of 0 (or a cell without metric)
  // would make them endless, and then no grid is drawn.
  const float ni = 1.0f / (viewer.d_min * l1), nj = 1.0f / (viewer.d_min * l2);
  if (!(std::abs(ni) <= max_grid_lines && std::abs(nj) <= max_grid_lines)) return;
  const int32_t imax = fio::nint(ni) + 1, jmax = fio::nint(nj) + 1;
  const float cos_phi = murv::scalar_r(viewer.section_u1, viewer.section_u2, gr) / (l1 * l2);
  const double ax = l1, bx = l2 * cos_phi, by = l2 * std::sqrt(1.0f - std::min(1.0f, cos_phi * cos_phi));
  const double s = viewer.view_scale;
  g.line_type(gfx::LineType::Solid);
  for (int32_t i = -imax; i <= imax; ++i)
    for (int32_t j = -jmax; j <= jmax; ++j) {
      g.colour_rgb(i == 0 && j == 0 ? blue : viewer.grid_colour);
      const double px = i * ax + j * bx, py = j * by;
      if (i < imax) g.line(px * s, py * s, (px + ax) * s, py * s);
      if (j < jmax) g.line(px * s, py * s, (px + bx) * s, (py + by) * s);
    }
}

void draw_nodes(gfx::Graphics& g) {
  g.colour_rgb(viewer.node_colour);
  g.fill(gfx::FillKind::Solid);
  for (int32_t n = 1; n <= viewer.estimated_list.nref; ++n) {
    if (murv::hkl_absenti(layer_indices(viewer.estimated_list.ref(n).h), viewer.space_group)) continue;
    const gfx::Pt p = screen(n);
    g.circle(p.x, p.y, 0.1);
  }
  g.fill(gfx::FillKind::Outline);
}

float reflection_value(murv::Hkl_Reflection& r) {
  switch (viewer.intensity_choice) {
    case 0: return r.fobs;
    case 1: return r.fcalc;
    default: return r.aux2;
  }
}

// The level of a value on the 18-step scale; a step of 0 (all values equal) gives level 1.
int32_t intensity_level(float value, float vmin, float step) {
  if (step == 0.0f) return 1;
  return std::clamp(fio::nint((value - vmin) / step), 1, intensity_levels);
}

// A reflection and a node match when the reflection lies on the current layer and the
// node's other two indices are the reflection's (all three on a zone section).
bool matches(const Vec3i& refl, const Vec3i& node) {
  if (viewer.view_axis == view_zone) return refl == node;
  if (viewer.view_axis < view_a || viewer.view_axis > view_c) return false;
  const std::size_t axis = std::size_t(viewer.view_axis - 1);
  if (refl[axis] != viewer.layer[axis]) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (i != axis && refl[i] != node[i]) return false;
  return true;
}

void draw_intensities(gfx::Graphics& g) {
  murv::Hkl_Reflection_List& refl = viewer.hkl_list;
  if (viewer.intensity_choice == 2)
    for (int32_t r = 1; r <= refl.nref; ++r) refl.ref(r).aux2 = refl.ref(r).fobs - refl.ref(r).fcalc;
  float vmin = 0.0f, vmax = 0.0f;
  if (viewer.intensity_choice >= 0 && viewer.intensity_choice <= 2) {
    vmin = vmax = reflection_value(refl.ref(1));
    for (int32_t r = 2; r <= refl.nref; ++r) {
      vmin = std::min(vmin, reflection_value(refl.ref(r)));
      vmax = std::max(vmax, reflection_value(refl.ref(r)));
    }
  }
  const float step = std::abs(vmax - vmin) / intensity_levels;
  g.fill(gfx::FillKind::Solid);
  for (int32_t r = 1; r <= refl.nref; ++r)
    for (int32_t n = 1; n <= viewer.estimated_list.nref; ++n) {
      if (!matches(refl.ref(r).h, viewer.estimated_list.ref(n).h)) continue;
      const int32_t level = intensity_level(reflection_value(refl.ref(r)), vmin, step);
      g.colour_rgb(viewer.value_palette[std::size_t(level - 1)]);
      const gfx::Pt p = screen(n);
      g.circle(p.x, p.y, level * viewer.mark_unit / 36.0f * viewer.view_scale);
    }
  g.fill(gfx::FillKind::Outline);
}

void draw_absences(gfx::Graphics& g) {
  g.colour_rgb(viewer.absence_colour);
  g.fill(gfx::FillKind::Outline);
  for (int32_t n = 1; n <= viewer.estimated_list.nref; ++n) {
    const murv::Hkl_Reflection& node = viewer.estimated_list.ref(n);
    if (!(node.s >= viewer.d_min) || !murv::hkl_absenti(layer_indices(node.h), viewer.space_group)) continue;
    const gfx::Pt p = screen(n);
    g.circle(p.x, p.y, 0.15 * double(viewer.mark_unit) * double(viewer.view_scale));
  }
}

// The node whose d-spacing is nearest to d: the first within 0.001, else the first of the
// smallest difference. 0 when there is no node.
int32_t node_nearest_in_d(float d) {
  int32_t best = 0;
  float diff = 10000.0f;
  for (int32_t n = 1; n <= viewer.estimated_list.nref; ++n) {
    const float e = std::abs(viewer.estimated_list.ref(n).s - d);
    if (e <= 0.001f) return n;
    if (e < diff) diff = e, best = n;
  }
  return best;
}

void draw_circles(gfx::Graphics& g) {
  g.fill(gfx::FillKind::Outline);
  for (int32_t i = 0; i < std::min(viewer.circle_count, max_circles); ++i) {
    const Resolution_Circle& c = viewer.circles[std::size_t(i)];
    if (c.d_spacing < 0.0f) continue;
    const int32_t n = node_nearest_in_d(c.d_spacing);
    if (n == 0) continue;  // no node to take the radius from
    const Vec3f& x = viewer.estimated_coords[std::size_t(n - 1)];
    g.colour_rgb(c.colour);
    g.circle(0, 0, std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) * viewer.view_scale);
  }
}

// An arrow from (x, y) to (x + dx, y + dy) in the unit square, its head `head` long.
void arrow(gfx::Graphics& g, double x, double y, double dx, double dy, double head) {
  g.line(x, y, x + dx, y + dy);
  const double len = std::hypot(dx, dy), ux = dx / len, uy = dy / len;
  const double tx = x + dx, ty = y + dy, bx = tx - head * ux, by = ty - head * uy, w = head / 3;
  g.fill(gfx::FillKind::Solid);
  g.polygon({tx, bx - w * uy, bx + w * uy}, {ty, by + w * ux, by - w * ux});
  g.fill(gfx::FillKind::Outline);
}

std::string i4(int32_t v) { return fio::line("(i4)", v); }

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string vector_label(const Vec3i& v) {
  std::string s = i4(v[0]) + i4(v[1]) + i4(v[2]);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

void draw_caption(gfx::Graphics& g) {
  const Saved_Units saved = unit_square(g);
  g.justify(gfx::Justify::Right);
  g.font(101);
  g.char_size(0.01, 0.03);
  g.colour_rgb(yellow);
  std::string caption;
  if (viewer.view_axis >= view_a && viewer.view_axis <= view_c) {
    static const char* const names[] = {"H= ", "K= ", "L= "};
    caption = names[viewer.view_axis - 1] + trimmed(i4(viewer.layer[std::size_t(viewer.view_axis - 1)]));
  } else if (viewer.view_axis == view_zone) {
    const Vec3i& u = viewer.zone.axis;
    caption = "View [uvw]= " + trimmed(i4(u[0]) + i4(u[1]) + i4(u[2]));
  }
  if (!caption.empty()) g.text(0.95, 0.95, caption);
  g.justify(gfx::Justify::Left);
  restore(g, saved);
}

}  // namespace

void Scale_Section_To_Window() {
  viewer.view_scale = 1.0f;
  const auto [w, h] = kit::res::window_drawing_size(0);
  std::array<float, 4>& e = viewer.view_extent;  // xmin, xmax, ymin, ymax
  auto extent_of = [&](int32_t n, auto&& at) {
    if (n <= 0) return;
    e = {at(0)[0], at(0)[0], at(0)[1], at(0)[1]};
    for (int32_t i = 1; i < n; ++i) {
      const auto& p = at(i);
      e = {std::min(e[0], p[0]), std::max(e[1], p[0]), std::min(e[2], p[1]), std::max(e[3], p[1])};
    }
  };
  if (viewer.mode_2d)
    extent_of(viewer.estimated_list.nref, [](int32_t i) -> const Vec3f& { return viewer.estimated_coords[std::size_t(i)]; });
  else if (viewer.mode_3d)
    extent_of(std::min<int32_t>(viewer.point_count, int32_t(viewer.points_3d.size())),
              [](int32_t i) -> const std::array<float, 4>& { return viewer.points_3d[std::size_t(i)]; });
  // Symmetric about the origin: -m..m with m the larger magnitude (a single point or points
  // of one positive coordinate would otherwise give an inverted extent).
  for (std::size_t lo : {std::size_t(0), std::size_t(2)}) {
    const float m = std::max(std::abs(e[lo]), std::abs(e[lo + 1]));
    e[lo] = -m;
    e[lo + 1] = m;
  }
  const float width = e[1] - e[0], height = e[3] - e[2];
  const float scale = std::min(0.9f * float(w) / width, 0.9f * float(h) / height);
  if (std::isfinite(scale) && scale > 0.0f) viewer.view_scale = scale;
  const double s = viewer.view_scale;
  const double mx = (w - double(width) * s) / 2, my = (h - double(height) * s) / 2;
  gfx::Graphics& g = kit::res::graphics();
  g.area(0, 0, 1, 1);
  const double x1 = double(e[0]) * s - mx, x2 = double(e[1]) * s + mx, y1 = double(e[2]) * s - my,
               y2 = double(e[3]) * s + my;
  if (x1 < x2 && y1 < y2) g.units(x1, y1, x2, y2);
}

void Draw_Reciprocal_Section() {
  gfx::Graphics& g = kit::res::graphics();
  g.clear(0);
  if (viewer.show_cell_grids) draw_grid(g);
  draw_nodes(g);
  g.colour_rgb(blue);
  g.marker(0, 0, gfx::Marker::Plus, 0.01);
  if (viewer.show_points && viewer.hkl_list.nref > 0) draw_intensities(g);
  if (viewer.show_absences) draw_absences(g);
  if (viewer.show_circles && viewer.circle_count > 0) draw_circles(g);
  Draw_Axes_Legend();
  draw_caption(g);
}

void Draw_Axes_Legend() {
  gfx::Graphics& g = kit::res::graphics();
  const Saved_Units saved = unit_square(g);
  g.colour_rgb(white);
  g.justify(gfx::Justify::Left);
  g.font(101);
  g.char_size(0.008, 0.02);

  static const char* const axis_names[] = {"a*", "b*", "c*"};
  const fio::Mat3f& gr = viewer.cells[0].GR;
  std::string first, second;
  float cos_phi = 0.0f;
  if (viewer.view_axis == view_zone) {
    const Vec3i& x = viewer.zone.basis_1;
    const Vec3i& y = viewer.zone.basis_2;
    cos_phi = murv::scalar_i(x, y, gr) / (murv::norm_i(x, gr) * murv::norm_i(y, gr));
    first = vector_label(x);
    second = vector_label(y);
  } else if (viewer.view_axis >= view_a && viewer.view_axis <= view_c) {
    // The two axes other than the view axis, in order.
    int32_t axes[2], n = 0;
    for (int32_t a = 1; a <= 3; ++a)
      if (a != viewer.view_axis) axes[n++] = a;
    Vec3f x{0, 0, 0}, y{0, 0, 0};
    x[std::size_t(axes[0] - 1)] = 1;
    y[std::size_t(axes[1] - 1)] = 1;
    cos_phi = murv::scalar_r(x, y, gr) / (murv::norm_r(x, gr) * murv::norm_r(y, gr));
    first = axis_names[axes[0] - 1];
    second = axis_names[axes[1] - 1];
  }
  if (!std::isfinite(cos_phi)) cos_phi = 0.0f;  // a cell without metric: the axes at right angles
  if (!first.empty()) {
    const double sin_phi = std::sqrt(std::max(0.0, 1.0 - double(cos_phi) * double(cos_phi)));
    arrow(g, 0.02, 0.02, 0.06, 0, 0.015);
    g.text(0.02 + 0.06 + 0.01, 0.02, first);
    arrow(g, 0.02, 0.02, 0.08 * double(cos_phi), 0.08 * sin_phi, 0.015);
    g.text(0.02 + 0.08 * double(cos_phi) + 0.01, 0.02 + 0.08 * sin_phi, second);
  }
  restore(g, saved);
}

}  // namespace kiprel
