// The three-dimensional view: the points as discs in painter's order by z, coloured by value
// (reflection-file points) or white (points from angles), every cell's reciprocal axes drawn
// by their tips' z and, when asked, its 7 x 7 x 3 lattice lines; projected onto x-y with the
// view's offset and scale, drawn off-screen and copied onto the main window.
#include <cmath>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "murvlib/murv_math_general.h"  // sort_r
#include "reciprocal_viewer/kiprel.h"

namespace kiprel {

namespace res = kit::res;
namespace gfx = kit::gfx;

namespace {

gfx::Pt screen(float x, float y) {
  return {(viewer.view_offset_x + x) * viewer.view_scale, (viewer.view_offset_y + y) * viewer.view_scale};
}
void line(gfx::Graphics& g, const Vec3f& a, const Vec3f& b) {
  const gfx::Pt p = screen(a[0], a[1]), q = screen(b[0], b[1]);
  g.line(p.x, p.y, q.x, q.y);
}
// 1-based order of n values, ascending.
std::vector<int32_t> ascending(const std::vector<float>& values) {
  std::vector<int32_t> index(values.size());
  if (!values.empty()) murv::sort_r(values, int32_t(values.size()), index);
  return index;
}

void draw_points(gfx::Graphics& g) {
  const int32_t n = std::min<int32_t>(viewer.point_count, int32_t(viewer.points_3d.size()));
  if (n <= 0) return;
  std::vector<float> z(static_cast<std::size_t>(n));
  float vmin = viewer.points_3d[0][3], vmax = vmin;
  for (int32_t i = 0; i < n; ++i) {
    z[std::size_t(i)] = viewer.points_3d[std::size_t(i)][2];
    vmin = std::min(vmin, viewer.points_3d[std::size_t(i)][3]);
    vmax = std::max(vmax, viewer.points_3d[std::size_t(i)][3]);
  }
  g.fill(gfx::FillKind::Solid);
  for (int32_t i : ascending(z)) {
    const auto& p = viewer.points_3d[std::size_t(i - 1)];
    if (viewer.geometry == no_geometry)
      g.colour_rgb(viewer.value_palette[std::size_t(Value_Colour_Index(p[3], vmin, vmax) - 1)]);
    const gfx::Pt s = screen(p[0], p[1]);
    g.circle(s.x, s.y, 0.004 * double(viewer.view_scale));
  }
}

void draw_cell(gfx::Graphics& g, int32_t k) {
  const auto& ax = viewer.cell_axes_3d[std::size_t(k)];
  const auto& colour = viewer.cell_axis_colours[std::size_t(k)];
  for (int32_t i : ascending({ax[1][2], ax[2][2], ax[3][2]})) {
    g.colour_rgb(colour[std::size_t(i - 1)]);
    line(g, ax[0], ax[std::size_t(i)]);
  }
  if (!viewer.show_cell_grids || !viewer.cell_grid_flags[std::size_t(k)]) return;
  // Lines along each axis through the combinations of the other two, -3..3 each.
  for (int32_t d = 0; d < 3; ++d) {
    const Vec3f& along = ax[std::size_t(d + 1)];
    const Vec3f& p = ax[std::size_t((d + 1) % 3 + 1)];
    const Vec3f& q = ax[std::size_t((d + 2) % 3 + 1)];
    g.colour_rgb(colour[std::size_t(d)]);
    for (int32_t i = -3; i <= 3; ++i)
      for (int32_t j = -3; j <= 3; ++j) {
        const Vec3f base = float(j) * p + float(i) * q;
        line(g, base - 3.0f * along, base + 3.0f * along);
      }
  }
}

}  // namespace

int32_t Value_Colour_Index(float value, float vmin, float vmax) {
  const float step = std::abs(vmax - vmin) / 20.0f;
  if (!(step > 0.0f)) return 1;
  const long k = std::lround((value - vmin) / step);
  return int32_t(std::clamp<long>(k, 1, 20));
}

void Draw_Reciprocal_3D_Frame() {
  gfx::Graphics& g = res::graphics();
  g.clear(0);
  g.colour_rgb(rgb(255, 255, 255));
  g.fill(gfx::FillKind::Solid);
  if (viewer.show_points) draw_points(g);
  g.fill(gfx::FillKind::Outline);
  for (int32_t k = 0; k < viewer.cell_count && k < max_cells; ++k) draw_cell(g, k);
}

void Draw_Reciprocal_3D() {
  if (viewer.bitmap == 0 || !res::bitmap_exists(viewer.bitmap)) {
    const auto [w, h] = res::window_drawing_size(0);
    viewer.bitmap = res::create_bitmap(std::max(1, w), std::max(1, h));
  }
  res::select_bitmap(viewer.bitmap);
  Draw_Reciprocal_3D_Frame();
  res::select_window(0);
  res::put_bitmap(viewer.bitmap, 0, 0, 0);
}


void Clear_Drawing_Area() {
  gfx::Graphics& g = res::graphics();
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clear(0);
}

}  // namespace kiprel
