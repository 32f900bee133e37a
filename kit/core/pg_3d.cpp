// 3-D line plots and shaded surfaces by orthographic projection.
#include "kit/core/pg_3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace kit::pg {

namespace {
// Draws data in a box as a flat picture: each coordinate is scaled to -0.5..0.5, the box is turned
// about its vertical axis and tilted, and the depth is kept only for sorting and lighting.
// frame_3d comes first, because it sets the plot's units so that the turned box fits undistorted;
// axes, curves and surfaces then draw in those view units. Hidden parts of a surface disappear by
// painting, the farthest cells first and nearer ones over them.
constexpr double deg = std::numbers::pi / 180;

// 25 in 0..100 gives -0.25. A reversed range works too, an empty one puts everything at the
// centre, and values outside the range land beyond the box without being cut off.
double unit(double v, double lo, double hi) { return hi > lo || hi < lo ? (v - lo) / (hi - lo) - 0.5 : 0; }
}  // namespace

std::optional<SurfaceOption> surface_option(int32_t type) {
  switch (type) {
    case 1: return SurfaceOption::SmoothLattice;
    case 2: return SurfaceOption::UniformLattice;
    case 3: return SurfaceOption::GraduatedLattice;
    case 4: return SurfaceOption::Graduated;
    case 5: return SurfaceOption::Smooth;
    default: return std::nullopt;
  }
}

SurfaceVariant surface_variant(SurfaceOption o) {
  switch (o) {
    case SurfaceOption::SmoothLattice: return {Shading::Smooth, true};
    case SurfaceOption::UniformLattice: return {Shading::Uniform, true};
    case SurfaceOption::GraduatedLattice: return {Shading::Graduated, true};
    case SurfaceOption::Graduated: return {Shading::Graduated, false};
    case SurfaceOption::Smooth: return {Shading::Smooth, false};
  }
  return {};
}

// Negative angles are moved up by a turn, so -30 becomes 330. A full turn or more is not wrapped
// but reset: 400 gives 0.
double normalise_rotation(double d) {
  if (!std::isfinite(d) || d >= 360 || d <= -360) return 0;
  return d < 0 ? d + 360 : d;
}
// An infinite or NaN angle gives 0 and not the nearer limit.
double clamp_elevation(double d) { return std::isfinite(d) ? std::clamp(d, 0.0, 45.0) : 0; }

// Angles are in degrees and used as given; normalise_rotation and clamp_elevation are not applied
// here. The sines and cosines are kept because every projected point needs them.
Projection::Projection(const Range3& r, double rot, double elev)
    : r_(r), cr_(std::cos(rot * deg)), sr_(std::sin(rot * deg)), ce_(std::cos(elev * deg)), se_(std::sin(elev * deg)) {}

Projection::View Projection::view_unit(double u, double v, double w) const {
  // First an anticlockwise turn, seen from above, then the tilt. At elevation 0 the picture's
  // height is w and the depth is v1; raising the elevation brings v1 into the height and makes
  // high points nearer. Larger depths are farther away.
  double u1 = u * cr_ - v * sr_, v1 = u * sr_ + v * cr_;
  return {u1, v1 * se_ + w * ce_, v1 * ce_ - w * se_};
}

Projection::View Projection::view(double x, double y, double z) const {
  return view_unit(unit(x, r_.x1, r_.x2), unit(y, r_.y1, r_.y2), unit(z, r_.z1, r_.z2));
}

namespace {
const double corner[8][3] = {{-.5, -.5, -.5}, {.5, -.5, -.5}, {.5, .5, -.5}, {-.5, .5, -.5},
                             {-.5, -.5, .5},  {.5, -.5, .5},  {.5, .5, .5},  {-.5, .5, .5}};
// Pairs of indices into corner: four edges round the bottom, four round the top, four uprights.
// They depend on the order of the corners, which go round the bottom first and then the top.
const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
}  // namespace

void frame_3d(Plot& plot, const Projection& p, int32_t box_colour) {
  double x1 = 1e300, x2 = -1e300, y1 = 1e300, y2 = -1e300;
  for (const auto& c : corner) {
    auto v = p.view_unit(c[0], c[1], c[2]);
    x1 = std::min(x1, v.x);
    x2 = std::max(x2, v.x);
    y1 = std::min(y1, v.y);
    y2 = std::max(y2, v.y);
  }
  gfx::Graphics& g = plot.graphics();
  const gfx::Box box = plot.plot_box();
  // The width is converted to target heights, so both directions share one measure and a single
  // scale keeps the box's proportions.
  const double w = (box.x2 - box.x1) * g.current().list.aspect, h = box.y2 - box.y1;
  const double ex = std::max(x2 - x1, 1e-9), ey = std::max(y2 - y1, 1e-9);
  // The tighter direction decides. With w = 1.2, h = 0.8 and a view 1.4 by 1.0, the scale is 0.8,
  // and the units span 1.5 by 1.0 with the box in the middle.
  const double scale = std::min(w / ex, h / ey);  // target heights per view unit
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, hw = w / scale / 2, hh = h / scale / 2;
  // This replaces the plot's units. They lie on both sides of zero, so a plot with a logarithmic
  // axis would be refused here.
  plot.units(cx - hw, cy - hh, cx + hw, cy + hh);
  // Needed after units, which only stores the values; select passes them to the graphics state.
  plot.select(false);
  g.colour_rgb(box_colour);
  g.line_type(gfx::LineType::Solid);
  for (const auto& e : edges) {
    auto a = p.view_unit(corner[e[0]][0], corner[e[0]][1], corner[e[0]][2]);
    auto b = p.view_unit(corner[e[1]][0], corner[e[1]][1], corner[e[1]][2]);
    g.line(a.x, a.y, b.x, b.y);
  }
}

void axes_3d(Plot& plot, const Projection& p, const Axes3& a) {
  gfx::Graphics& g = plot.graphics();
  plot.select(false);
  g.colour_rgb(a.colour);
  g.char_size(a.char_width, a.char_height);
  g.rotation(0);
  const Range3& r = p.range();
  // Each axis: the data range, where its edge runs in unit coordinates, and the outward
  // offset of its numbers.
  struct Axis {
    const std::string& options;
    const std::string& title;
    double lo, hi;
    int which;  // 0 x, 1 y, 2 z
    double base[3];
    double out[3];
  };
  // Each axis runs along one edge of the box. The 0 in its base marks the coordinate that varies,
  // and the offset points away from the box.
  const Axis axes[3] = {{a.x_options, a.x_title, r.x1, r.x2, 0, {0, -.5, -.5}, {0, -.08, 0}},
                        {a.y_options, a.y_title, r.y1, r.y2, 1, {.5, 0, -.5}, {.08, 0, 0}},
                        {a.z_options, a.z_title, r.z1, r.z2, 2, {-.5, -.5, 0}, {-.08, 0, 0}}};
  for (const Axis& ax : axes) {
    AxisOptions o = axis_options(ax.options);
    // t is the place along the edge and k a multiple of the outward offset: 0 on the edge, 0.3 the
    // end of a tick, 1 the numbers, 2.2 the title. For the x axis, t = 0.25 and k = 1 give the
    // point (0.25, -0.58, -0.5).
    auto at = [&](double t, double k) {
      double c[3] = {ax.base[0] + k * ax.out[0], ax.base[1] + k * ax.out[1], ax.base[2] + k * ax.out[2]};
      c[ax.which] = t;
      return p.view_unit(c[0], c[1], c[2]);
    };
    g.justify(gfx::Justify::Centre);
    if ((o.ticks || o.numbers) && ax.hi != ax.lo) {
      auto lo = std::min(ax.lo, ax.hi), hi = std::max(ax.lo, ax.hi);
      auto t = ticks(lo, hi);
      // The step serves only to choose the decimals; a lone tick takes the length of the range
      // instead.
      double step = t.size() > 1 ? t[1] - t[0] : hi - lo;
      for (double v : t) {
        // Uses the bounds in their original order, so a reversed axis keeps its direction although
        // its ticks were found on the sorted range.
        double u = unit(v, ax.lo, ax.hi);
        if (o.ticks) {
          auto s = at(u, 0), e = at(u, 0.3);
          g.line(s.x, s.y, e.x, e.y);
        }
        if (o.numbers) {
          auto q = at(u, 1);
          g.text(q.x, q.y, tick_label(v, step));
        }
      }
    }
    if (!ax.title.empty()) {
      auto q = at(0, 2.2);
      g.rotation(ax.which == 2 ? 90 : 0);
      g.text(q.x, q.y, ax.title);
      // Back to level text, so the turned z title does not affect what is written afterwards.
      g.rotation(0);
    }
  }
  g.justify(gfx::Justify::Left);
}

void lines_3d(Plot& plot, const Projection& p, const std::vector<Curve3>& curves, const std::vector<int32_t>& colours) {
  gfx::Graphics& g = plot.graphics();
  plot.select(false);
  std::vector<double> xs, ys;
  for (std::size_t k = 0; k < curves.size(); ++k) {
    const Curve3& c = curves[k];
    // When there are more curves than colours, the last colour serves the rest; with no colours at
    // all, 0 is used.
    g.colour_rgb(colours.empty() ? 0 : colours[std::min(k, colours.size() - 1)]);
    xs.clear();
    ys.clear();
    for (std::size_t i = 0; i < std::min(c.x.size(), c.z.size()); ++i) {
      // The whole curve lies at one y value, s, and only x and z vary along it.
      auto v = p.view(c.x[i], c.s, c.z[i]);
      xs.push_back(v.x);
      ys.push_back(v.y);
    }
    if (xs.size() >= 2) g.polyline(xs, ys);
  }
}

std::vector<std::size_t> surface_order(const Grid& g, const Projection& p) {
  // Comes before the subtractions below, which are unsigned and would wrap round for a count of 0.
  check_grid(g);
  const std::size_t cx = g.nx() - 1, cy = g.ny() - 1;
  std::vector<double> depth(cx * cy);
  for (std::size_t j = 0; j < cy; ++j)
    for (std::size_t i = 0; i < cx; ++i) {
      // A cell is sorted by its middle, with the mean of its four corners as height. Cells with a
      // missing corner are listed too; surface leaves them out.
      double z = (g.at(i, j) + g.at(i + 1, j) + g.at(i + 1, j + 1) + g.at(i, j + 1)) / 4;
      depth[i + j * cx] = p.view((g.x[i] + g.x[i + 1]) / 2, (g.y[j] + g.y[j + 1]) / 2, z).depth;
    }
  std::vector<std::size_t> order(depth.size());
  std::iota(order.begin(), order.end(), 0);
  // Farthest first. The stable sort keeps cells of equal depth in grid order, so the same input
  // gives the same drawing order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth[a] > depth[b]; });
  return order;
}

void surface(Plot& plot, const Projection& p, const Grid& g, const SurfaceStyle& st) {
  check_grid(g);
  gfx::Graphics& gr = plot.graphics();
  plot.select(false);
  const std::size_t cx = g.nx() - 1;
  const Range3& r = p.range();
  // The light comes from the viewer: the unit box's direction towards the eye.
  const Projection::View eye_x = p.view_unit(1, 0, 0), eye_y = p.view_unit(0, 1, 0), eye_z = p.view_unit(0, 0, 1);
  // Depth is linear in the box coordinates, so the depths of the three unit vectors are its
  // gradient, and negating them points towards the eye. The vector has length 1, which keeps lit
  // below within 0..1.
  const double light[3] = {-eye_x.depth, -eye_y.depth, -eye_z.depth};
  std::vector<double> xs(4), ys(4);
  for (std::size_t cell : surface_order(g, p)) {
    // Undoes the numbering i + j * cx of surface_order: with cx = 4, cell 6 is i = 2, j = 1.
    std::size_t i = cell % cx, j = cell / cx;
    // The corners go round the cell, so the polygon's sides do not cross.
    const std::size_t ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
    double u[4][3];
    bool skip = false;
    double zsum = 0;
    for (int k = 0; k < 4; ++k) {
      double z = g.at(ci[k], cj[k]);
      if (g.is_missing(z)) skip = true;
      zsum += z;
      u[k][0] = unit(g.x[ci[k]], r.x1, r.x2);
      u[k][1] = unit(g.y[cj[k]], r.y1, r.y2);
      u[k][2] = unit(z, r.z1, r.z2);
      auto v = p.view_unit(u[k][0], u[k][1], u[k][2]);
      xs[k] = v.x;
      ys[k] = v.y;
    }
    // One missing corner drops the whole cell, leaving a gap through which farther cells show.
    if (skip) continue;
    int32_t colour = st.colour1;
    if (st.variant.shading == Shading::Graduated && !st.bands.empty()) {
      // Equal bands of z from the lowest, each in its colour.
      const double t = r.z2 != r.z1 ? (zsum / 4 - r.z1) / (r.z2 - r.z1) : 0;
      const auto n = static_cast<int64_t>(st.bands.size());
      // The clamp puts the top of the range in the last band and values outside it in the end
      // bands. With four bands, t = 0.6 gives index 2, and t = 1 would give 4 but becomes 3.
      colour = st.bands[std::size_t(std::clamp<int64_t>(int64_t(std::floor(t * double(n))), 0, n - 1))];
    } else if (st.variant.shading == Shading::Graduated) {
      double t = r.z2 != r.z1 ? (zsum / 4 - r.z1) / (r.z2 - r.z1) : 0;
      colour = mix_colour(st.colour1, st.colour2, t);
    } else if (st.variant.shading == Shading::Smooth) {
      // The normal from the two diagonals, in unit-box coordinates.
      double a[3], b[3];
      for (int d = 0; d < 3; ++d) {
        // Diagonals give one normal for the cell even when its four corners do not lie in a plane.
        a[d] = u[2][d] - u[0][d];
        b[d] = u[3][d] - u[1][d];
      }
      double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // The absolute value lights both sides alike, since the normal may point either way. A cell
      // without area has no normal and counts as fully lit.
      double lit = len > 0 ? std::fabs(n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / len : 1;
      // The weight runs from 0.25 for a cell seen edge-on to 1 for one facing the viewer, so steep
      // cells keep some of their colour.
      colour = mix_colour(0, st.colour1, 0.25 + 0.75 * lit);
    }
    gr.colour_rgb(colour);
    gr.fill(gfx::FillKind::Solid);
    gr.polygon(xs, ys);
    // The outline follows its own cell's fill at once, so nearer cells painted later also cover
    // the hidden parts of the lattice.
    if (st.variant.lattice) {
      gr.colour_rgb(st.lattice_colour);
      gr.fill(gfx::FillKind::Outline);
      gr.polygon(xs, ys);
    }
  }
  // The surface leaves outline filling behind, whatever was set before it.
  gr.fill(gfx::FillKind::Outline);
}

}  // namespace kit::pg
