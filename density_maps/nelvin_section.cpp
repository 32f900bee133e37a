// nelvin's section picture: the frame of the view, the section grid (a layer, a sum of
// layers, an oblique layer resampled in Cartesian geometry, or a plane), the level values,
// the contour lines, filled bands or surface drawn by the kit's presentation graphics, the
// frame with its ticks and axis titles, the key of the levels and the status text.
#include <algorithm>
#include <cmath>
#include <new>

#include "density_maps/nelvin_section.h"
#include "kit/core/pg.h"
#include "kit/core/pg_3d.h"
#include "kit/core/pg_contour.h"
#include "runtime/allocation.h"
#include "runtime/edit.h"

namespace nelvin {

namespace pg = kit::pg;

namespace {

// How far apart two coordinates of a projected corner may be for the edge between them still to
// count as level or upright.
constexpr float near = 1e-4f;
// Entries 0 and 120 are the ones the colour commands of the plot window change, so a new number
// here has to be changed there too.
constexpr int32_t background = 0, foreground = 120, z_scale_colour = 60;
constexpr int32_t annotation_font = 103, plain_font = 101;

// Indices 0..2 of the cell axes drawn across (h) and upwards (v), and of the axis the layers are
// stacked along (d).
struct ViewAxes {
  int h, v, d;
};
// The axes rotate with the view: x across and y up over z, then y and z over x, then z and x over
// y. The depth axis has to agree with layer_axis in the plot window, which steps through the same
// layers. An unknown view is treated as view 1.
ViewAxes view_axes(int32_t view) {
  switch (view) {
    case 2: return {1, 2, 0};
    case 3: return {2, 0, 1};
    default: return {0, 1, 2};
  }
}

const char* axis_title(int axis) { return axis == 0 ? "x/a" : axis == 1 ? "y/b" : "z/c"; }
char axis_letter(int axis) { return axis == 0 ? 'X' : axis == 1 ? 'Y' : 'Z'; }

// Zero counts as positive, so each value passes exactly one of the two sign filters.
bool passes(SignFilter f, float value) {
  switch (f) {
    case SignFilter::SumPositive: return value >= 0.0f;
    case SignFilter::SumNegative: return value < 0.0f;
    default: return true;
  }
}

// Plot units of the last picture to fractions of the target, and the other way for offsets
// given in pixels.
struct FracMap {
  std::array<double, 4> area, units;
  int32_t width, height;
  // Linear from units to area. With an area of 0.2..0.8 and units of 0..10, x = 5 gives 0.2 + 0.5
  // * 0.6 = 0.5. The unit limits must differ, which safe_units sees to.
  gfx::Pt to_frac(gfx::Pt p) const {
    const double fx = area[0] + (p.x - units[0]) / (units[2] - units[0]) * (area[2] - area[0]);
    const double fy = area[1] + (p.y - units[1]) / (units[3] - units[1]) * (area[3] - area[1]);
    return {fx, fy};
  }
  // Pixel offsets keep ticks and label gaps the same size on the target whatever the plot units
  // are: 40 pixels on a height of 800 are 0.05.
  double px_x(double n) const { return n / double(width); }
  double px_y(double n) const { return n / double(height); }
};

// Needs the frame's area and units, so it is usable only after place_section has run and
// Draw_Fourier_Section has set the units.
FracMap frac_map(const SectionTarget& t, const Fourier_Plot_State& ps) {
  return {ps.frame.area, ps.frame.units, std::max(t.width, 1), std::max(t.height, 1)};
}

// Draws on the whole target in fractions.
void whole_target(gfx::Graphics& g) {
  g.area(0, 0, 1, 1);
  g.units(0, 0, 1, 1);
  g.clip_off();
}

// Units the kit accepts: equal limits keep 0..1.
std::array<double, 4> safe_units(double x1, double y1, double x2, double y2) {
  // Limits that coincide, say 3 and 3, would make the unit mapping divide by zero. Reversed limits
  // pass unchanged.
  if (x1 == x2) x1 = 0, x2 = 1;
  if (y1 == y2) y1 = 0, y2 = 1;
  return {x1, y1, x2, y2};
}

// A level's line type by its style (0..4; the kit has four).
gfx::LineType line_type_of(int32_t type) {
  switch (type) {
    case 1: return gfx::LineType::Dotted;
    case 2: return gfx::LineType::Dashed;
    case 3:
    case 4: return gfx::LineType::DashDot;
    default: return gfx::LineType::Solid;
  }
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void reset_fourier_plot_settings(Fourier_Plot_State& ps) {
  // The sign filter is the one setting that outlives a reset, so it is copied out before the whole
  // state is replaced by defaults.
  const SignFilter sign = ps.sign;
  ps = Fourier_Plot_State{};
  ps.sign = sign;
}

// The levels split the range into n + 1 equal parts and leave out both ends: 0 to 10 with n = 4
// gives 2, 4, 6 and 8. Because n is raised to at least 1, the result is never empty, which the
// filled drawing needs when it reads the last level.
std::vector<float> fourier_level_values(float m0, float m1, int32_t n) {
  n = std::clamp(n, 1, levels);
  std::vector<float> v;
  for (int32_t k = 1; k <= n; ++k) v.push_back(m0 + float(k) * (m1 - m0) / float(n + 1));
  return v;
}

std::string fourier_key_label(float value) {
  std::string s = fio::edit_f(value, 10, 3);
  s.resize(15, ' ');
  return s;
}

// Rounds a coordinate to the nearest layer, counted from 1. From 0 in steps of 0.05, a bound of
// 0.26 gives round(5.2) + 1 = 6. The upper limit is nd, not nd + 1, so with 20 divisions a bound
// of 1.0 gives layer 20. A zero step gives layer 1 instead of a division by zero.
int32_t summing_layer(float bound, float dmin, float step, int32_t nd) {
  const int32_t top = std::max(nd, 1);
  if (step <= 0.0f) return 1;
  const long l = std::lround((bound - dmin) / step) + 1;
  return int32_t(std::clamp<long>(l, 1, top));
}

// Fills the geometry that the rest of the drawing reads: limits, steps, node counts and corners.
// The frame's area and units are not set here but later in Draw_Fourier_Section.
void fourier_section_frame(const Fourier_Map_Data& map, Fourier_Plot_State& ps) {
  const ViewAxes ax = view_axes(ps.view);
  const auto& lim = map.header.limits;
  const auto& n = map.header.ngrid;
  SectionFrame& f = ps.frame;
  // The limits are stored as pairs, lower and upper, for each axis in turn, hence 2 * axis and 2 *
  // axis + 1.
  f.h0 = lim[std::size_t(2 * ax.h)];
  f.h1 = lim[std::size_t(2 * ax.h + 1)];
  f.v0 = lim[std::size_t(2 * ax.v)];
  f.v1 = lim[std::size_t(2 * ax.v + 1)];
  f.d0 = lim[std::size_t(2 * ax.d)];
  f.d1 = lim[std::size_t(2 * ax.d + 1)];
  // At least one division keeps the steps below from dividing by zero and gives every direction
  // two nodes or more.
  f.nh_div = std::max(n[std::size_t(ax.h)], 1);
  f.nv_div = std::max(n[std::size_t(ax.v)], 1);
  f.nd_div = std::max(n[std::size_t(ax.d)], 1);
  f.dh = std::abs(f.h1 - f.h0) / float(f.nh_div);
  f.dv = std::abs(f.v1 - f.v0) / float(f.nv_div);
  f.dd = std::abs(f.d1 - f.d0) / float(f.nd_div);
  // Nodes include both ends: 40 divisions over 0..1 give a step of 0.025 and 41 nodes.
  f.n_h = f.nh_div + 1;
  f.n_v = f.nv_div + 1;
  // A plane has its own rectangular frame, so it is never treated as oblique, whatever the cell
  // is.
  f.oblique = !ps.plane && map.oblique[std::size_t(std::clamp(ps.view, 1, 3) - 1)];
  if (f.oblique) {
    const int32_t L = ps.layer[std::size_t(ax.d)];
    const float dl = float(L - 1) * f.dd + f.d0;
    // The corners run around the section: c[0] to c[1] is the left edge and c[0] to c[3] the
    // bottom one. The frame, its ticks and labels and the corner mask all depend on this order.
    const std::array<std::array<float, 2>, 4> hv{{{f.h0, f.v0}, {f.h0, f.v1}, {f.h1, f.v1}, {f.h1, f.v0}}};
    for (std::size_t c = 0; c < 4; ++c) {
      Point3 fr{};
      fr[std::size_t(ax.h)] = hv[c][0];
      fr[std::size_t(ax.v)] = hv[c][1];
      fr[std::size_t(ax.d)] = dl;
      const Point3 xyz = Frac_To_Cart(map, fr);
      // Only the two Cartesian components in the picture are kept, so the section is seen along
      // the third one.
      f.corners[c] = {xyz[std::size_t(ax.h)], xyz[std::size_t(ax.v)]};
    }
    // The box around the four corners becomes the resampling rectangle. It starts from the first
    // corner, so negative coordinates need no special care.
    f.x0 = f.x1 = float(f.corners[0].x);
    f.y0 = f.y1 = float(f.corners[0].y);
    for (const gfx::Pt& p : f.corners) {
      f.x0 = std::min(f.x0, float(p.x));
      f.x1 = std::max(f.x1, float(p.x));
      f.y0 = std::min(f.y0, float(p.y));
      f.y1 = std::max(f.y1, float(p.y));
    }
    // The oblique grid is about twice as fine as the map's: n_h = 41 gives 81 nodes and 80 steps.
    // These divisors must match the size allocated in fill_fourier_section.
    f.dx = (f.x1 - f.x0) / float(2 * f.n_h - 2);
    f.dy = (f.y1 - f.y0) / float(2 * f.n_v - 2);
    const auto& c = f.corners;
    // 2 means the bottom edge is level and the left one may slant, 1 that the left edge is upright
    // and the bottom one slants, 0 neither. When both hold, 2 wins.
    f.align = std::abs(c[3].y - c[0].y) <= double(near) ? 2 : std::abs(c[1].x - c[0].x) <= double(near) ? 1 : 0;
  } else if (ps.plane) {
    const Plane_Frame& pf = ps.plane_frame;
    f.corners = {gfx::Pt{pf.p0, pf.q0}, gfx::Pt{pf.p0, pf.q1}, gfx::Pt{pf.p1, pf.q1}, gfx::Pt{pf.p1, pf.q0}};
  } else {
    f.corners = {gfx::Pt{f.h0, f.v0}, gfx::Pt{f.h0, f.v1}, gfx::Pt{f.h1, f.v1}, gfx::Pt{f.h1, f.v0}};
  }
}

// Gives false only when memory runs out. Needs the frame of fourier_section_frame, since the
// grid's size, layers and steps come from it.
bool fill_fourier_section(const Fourier_Map_Data& map, Fourier_Plot_State& ps, Section_Grid& grid) {
  const SectionFrame& f = ps.frame;
  try {
    const fio::RecoverableAllocation recoverable;
    if (ps.plane) {
      // The 50 by 50 nodes of a plane are tied to the 49 steps used for its node coordinates in
      // Draw_Fourier_Section, so both have to change together.
      grid.allocate(50, 50);
      Sample_Plane_Section(map, ps, grid);
      return true;
    }
    if (f.oblique)
      grid.allocate(2 * f.n_h - 1, 2 * f.n_v - 1);
    else
      grid.allocate(f.n_h, f.n_v);
  } catch (const std::bad_alloc&) {
    // The failed grid is replaced by an empty one, so no caller finds a half-built one.
    grid = Section_Grid{};
    return false;
  }
  const ViewAxes ax = view_axes(ps.view);
  const int32_t ranges = ps.summing ? std::clamp(ps.nranges, 1, 2) : 1;
  for (int32_t r = 0; r < ranges; ++r) {
    // Without summing the loop runs once, over the current layer.
    int32_t L1 = ps.layer[std::size_t(ax.d)], L2 = L1;
    if (ps.summing) {
      L1 = summing_layer(ps.ranges[std::size_t(r)][0], f.d0, f.dd, f.nd_div);
      L2 = summing_layer(ps.ranges[std::size_t(r)][1], f.d0, f.dd, f.nd_div);
    }
    // A range whose first layer lies above its last adds nothing, and a layer lying in both ranges
    // is added twice.
    for (int32_t L = L1; L <= L2; ++L) {
      if (f.oblique) {
        Resample_Oblique_Section(map, ps, grid, L);
        continue;
      }
      // Indices count from 1 and are always handed over in x, y, z order. Only the places filled
      // by i, j and L change with the view.
      std::array<int32_t, 3> idx{};
      idx[std::size_t(ax.d)] = L;
      for (int32_t j = 1; j <= f.n_v; ++j)
        for (int32_t i = 1; i <= f.n_h; ++i) {
          idx[std::size_t(ax.h)] = i;
          idx[std::size_t(ax.v)] = j;
          const float value = map.work(idx[0], idx[1], idx[2]);
          // The filter works on each layer's value, not on the total: +2 and -3 under SumPositive
          // give 2, not 0. A value that fails leaves the node as it was. It also applies to a
          // single layer.
          if (passes(ps.sign, value)) grid(i, j) += value;
        }
    }
  }
  return true;
}

namespace {

// The picture area of the section: its true proportions in the usable rectangle of the target.
void place_section(const Fourier_Map_Data& map, Fourier_Plot_State& ps, const SectionTarget& t, const ViewAxes& ax) {
  SectionFrame& f = ps.frame;
  const double W = std::max(t.width, 1), H = std::max(t.height, 1);
  // With the key shown, the picture is narrower and moved left. Its right edge is at most 0.45 +
  // 0.34 = 0.79, clear of the key box that starts at 0.85.
  const double Wu = (ps.legend ? 0.68 : 0.75) * W, Hu = 0.68 * H, centre = ps.legend ? 0.45 : 0.5;
  double Lh = 0, Lv = 0;
  if (ps.plane) {
    Lh = std::abs(ps.plane_frame.p1 - ps.plane_frame.p0);
    Lv = std::abs(ps.plane_frame.q1 - ps.plane_frame.q0);
  } else if (f.oblique) {
    // Oblique and plane extents are already lengths, while the plain section below has fractional
    // limits that must be multiplied by the cell edges to get true proportions.
    Lh = f.x1 - f.x0;
    Lv = f.y1 - f.y0;
  } else {
    const auto& len = map.header.cell.cell_len;
    Lh = len[std::size_t(ax.h)] * std::abs(f.h1 - f.h0);
    Lv = len[std::size_t(ax.v)] * std::abs(f.v1 - f.v0);
  }
  // Half sizes of the full usable rectangle, kept when an extent is zero and no scale can be
  // found.
  double sx = Wu / (2 * W), sy = Hu / (2 * H);
  if (Lh > 0 && Lv > 0) {
    // The smaller scale makes both directions fit. On a 1000 by 1000 target without the key, a 10
    // by 5 section gets min(75, 136) = 75, so it is 750 by 375 pixels and covers 0.125..0.875
    // across.
    const double s = std::min(Wu / Lh, Hu / Lv);
    sx = Lh * s / (2 * W);
    sy = Lv * s / (2 * H);
  }
  f.area = {centre - sx, 0.5 - sy, centre + sx, 0.5 + sy};
}

// Each level's contour lines in its colour and line type.
void draw_contour_lines(gfx::Graphics& g, pg::Plot& plot, const pg::Grid& pgrid, const std::vector<float>& lv,
                        const std::vector<int32_t>& colours, const Fourier_Gui_Settings& st) {
  const int32_t n = int32_t(lv.size());
  plot.select(true);
  std::vector<double> xs, ys;
  for (int32_t k = 0; k < n; ++k) {
    g.colour_rgb(colours[std::size_t(k)]);
    g.line_type(line_type_of(st.styles[std::size_t(k)].type));
    // One level may give several separate lines. Each is drawn on its own so that they are not
    // joined.
    for (const auto& line : pg::contour_lines(pgrid, lv[std::size_t(k)])) {
      xs.clear();
      ys.clear();
      for (const gfx::Pt& p : line) xs.push_back(p.x), ys.push_back(p.y);
      g.polyline(xs, ys);
    }
  }
  // Put back to solid, or the frame and axes drawn later would take the last level's dashes.
  g.line_type(gfx::LineType::Solid);
}

// The section filled in bands of the levels' colours.
void draw_filled_section(gfx::Graphics& g, pg::Plot& plot, const pg::Grid& pgrid, const std::vector<float>& lv,
                         float m1, const std::vector<int32_t>& colours) {
  // Bands from each level up to the next (the last up to the maximum); below the first
  // level the background stays as cleared.
  std::vector<double> thresholds(lv.begin(), lv.end());
  // The extra top threshold closes the last band: levels 2, 4, 6 and 8 with a maximum of 10 give
  // four bands, the last from 8 to 10. Taking the larger value keeps the thresholds from falling
  // when the maximum lies below the last level.
  thresholds.push_back(std::max(double(m1), thresholds.back()));
  // The bands lie inside the grid's rectangle, which is the plot area: no clipping needed.
  pg::BandPolygons bands = pg::band_polygons(pgrid, thresholds);
  plot.select(false);
  g.fill(gfx::FillKind::Solid);
  for (std::size_t b = 0; b < bands.pts.size(); ++b) {
    // The index is held at the last colour in case there are more bands than levels.
    g.colour_rgb(colours[std::min(b, colours.size() - 1)]);
    // The point lists are moved out, so the bands cannot be drawn a second time.
    g.polygons(std::move(bands.pts[b]), std::move(bands.ends[b]));  // one command a band
  }
  g.fill(gfx::FillKind::Outline);
}

// The density as a surface over the section, with its frame and axes.
void draw_density_surface(gfx::Graphics& g, pg::Plot& plot, const pg::Grid& pgrid, const Section_Grid& grid,
                          const Fourier_Plot_State& ps, const ViewAxes& ax, const std::vector<int32_t>& colours,
                          float m0, float m1) {
  // The surface's first axis is the section's vertical one.
  pg::Grid tg;
  // Swapping the axes means transposing the values too: node (i, j) goes to j + n2 * i. In a 3 by
  // 2 grid, node (2, 1) lands at 1 + 2 * 2 = 5.
  tg.x = pgrid.y;
  tg.y = pgrid.x;
  tg.z.resize(pgrid.z.size());
  for (int32_t j = 0; j < grid.n2; ++j)
    for (int32_t i = 0; i < grid.n1; ++i)
      tg.z[std::size_t(j) + std::size_t(grid.n2) * std::size_t(i)] = pgrid.at(std::size_t(i), std::size_t(j));
  // The height runs over the level range, not over the values of this section, so surfaces of
  // different layers keep the same vertical scale unless layers are summed.
  pg::Range3 r{tg.x.front(), tg.x.back(), tg.y.front(), tg.y.back(), m0, m1};
  if (r.x1 > r.x2) std::swap(r.x1, r.x2);
  if (r.y1 > r.y2) std::swap(r.y1, r.y2);
  const pg::Projection proj(r, ps.azimuth, pg::clamp_elevation(ps.elevation));
  pg::frame_3d(plot, proj, g.palette(foreground));
  pg::SurfaceStyle style;
  style.variant = {pg::Shading::Graduated, true};
  style.bands = colours;
  style.lattice_colour = g.palette(foreground);
  pg::surface(plot, proj, tg, style);
  pg::Axes3 axes;
  axes.x_options = axes.y_options = axes.z_options = "TN";
  if (ps.plane) {
    axes.x_title = "x";
    axes.y_title = "y";
  } else {
    // The titles are swapped to match the transposed grid.
    axes.x_title = axis_title(ax.v);
    axes.y_title = axis_title(ax.h);
  }
  axes.z_title = "Density";
  axes.colour = g.palette(foreground);
  axes.char_width = 0.3 * 0.02;
  axes.char_height = 0.3 * 0.04;
  pg::axes_3d(plot, proj, axes);
}

// The frame, axes and axis titles of a flat section (contours or bands).
void annotate_section(SectionTarget& t, Fourier_Plot_State& ps, const ViewAxes& ax) {
  gfx::Graphics& g = t.g;
  const SectionFrame& f = ps.frame;
  // The kit's axes suit only a rectangle in fractional coordinates. Planes and oblique sections
  // get their outline and ticks from the corners instead.
  if (ps.plane || f.oblique) {
    Draw_Oblique_Frame(t, ps, f.corners);
  } else {
    whole_target(g);
    pg::Plot frame(g);
    frame.area(f.area[0], f.area[1], f.area[2], f.area[3]);
    frame.units(f.units[0], f.units[1], f.units[2], f.units[3]);
    frame.char_size(0.65 * 0.02, 0.45 * 0.05);
    frame.border(g.palette(foreground));
    // The x axis sits at the lower vertical limit and the y axis at the left horizontal one, so
    // both meet in the bottom left corner.
    frame.x_axis(f.units[1], "TN", g.palette(foreground));
    frame.y_axis(f.units[0], "TN", g.palette(foreground));
    frame.x_title(axis_title(ax.h), "C", g.palette(foreground));
    frame.y_title(axis_title(ax.v), "9", g.palette(foreground));
  }
  if (f.oblique) {
    // The axis titles under and beside the parallelogram.
    const FracMap fm = frac_map(t, ps);
    whole_target(g);
    g.char_size(0.65 * 0.02, 0.45 * 0.05);
    g.justify(gfx::Justify::Centre);
    g.text((f.area[0] + f.area[2]) / 2, f.area[1] - fm.px_y(40), axis_title(ax.h));
    g.rotation(90);
    g.text(f.area[0] - fm.px_x(45), (f.area[1] + f.area[3]) / 2, axis_title(ax.v));
    // The rotation is put back so that the text drawn next, such as the key, stands upright.
    g.rotation(0);
  }
}

}  // namespace

std::optional<std::string> Draw_Fourier_Section(const Fourier_Map_Data& map, Fourier_Plot_State& ps,
                                                const Fourier_Gui_Settings& st, Section_Grid& grid,
                                                SectionTarget& t) {
  gfx::Graphics& g = t.g;
  whole_target(g);
  g.clear(g.palette(background));
  // The order matters from here on: the frame gives the extents for the placing and the size of
  // the grid, and the grid gives the level range of a sum.
  fourier_section_frame(map, ps);
  SectionFrame& f = ps.frame;
  const ViewAxes ax = view_axes(ps.view);

  place_section(map, ps, t, ax);

  if (!fill_fourier_section(map, ps, grid)) return std::nullopt;

  // The level range and the levels.
  float m0 = map.rho_min, m1 = map.rho_max;
  // Summed values can lie far outside the range of the map, so a sum takes its range from its own
  // grid. In the other cases the range does not depend on the section, which keeps levels and
  // colours comparable from layer to layer.
  if (ps.summing) {
    const auto [lo, hi] = std::minmax_element(grid.v.begin(), grid.v.end());
    if (lo != grid.v.end()) m0 = *lo, m1 = *hi;
  } else if (ps.user_range) {
    // A range given in sigma units is kept multiplied by sigma.
    m0 = ps.sigma ? ps.sig_min : ps.dens_min;
    m1 = ps.sigma ? ps.sig_max : ps.dens_max;
  } else if (map.rho.size() > 0) {
    // The header's range, set above, stands only when the map array is empty. Otherwise the stored
    // densities are scanned for their real extremes on each drawing.
    const auto [lo, hi] = std::minmax_element(map.rho.data(), map.rho.data() + map.rho.size());
    m0 = *lo;
    m1 = *hi;
  }
  const std::vector<float> lv = fourier_level_values(m0, m1, ps.nlevels);
  const int32_t n = int32_t(lv.size());
  // The count and values drawn are kept in the state for the key. Entries past the last level are
  // zeroed so that none remain from a picture with more levels.
  ps.nlevels_drawn = n;
  for (int32_t k = 0; k < levels; ++k) ps.level_values[std::size_t(k)] = k < n ? lv[std::size_t(k)] : 0.0f;
  std::vector<int32_t> colours;
  for (int32_t k = 0; k < n; ++k) colours.push_back(g.palette(st.styles[std::size_t(k)].colour));

  // The grid's node coordinates in plot units.
  pg::Grid pgrid;
  float gx0 = f.h0, gy0 = f.v0, gsx = f.dh, gsy = f.dv;
  if (ps.plane) {
    gx0 = ps.plane_frame.p0;
    gy0 = ps.plane_frame.q0;
    // 50 nodes have 49 steps between them, so the last node falls on the plane's far edge.
    gsx = (ps.plane_frame.p1 - ps.plane_frame.p0) / 49.0f;
    gsy = (ps.plane_frame.q1 - ps.plane_frame.q0) / 49.0f;
  } else if (f.oblique) {
    gx0 = f.x0;
    gy0 = f.y0;
    gsx = f.dx;
    gsy = f.dy;
  }
  for (int32_t i = 0; i < grid.n1; ++i) pgrid.x.push_back(double(gx0 + float(i) * gsx));
  for (int32_t j = 0; j < grid.n2; ++j) pgrid.y.push_back(double(gy0 + float(j) * gsy));
  pgrid.z.assign(grid.v.begin(), grid.v.end());
  // Equal limits or a zero-width level range leave the frame without contours.
  const bool drawable = grid.n1 >= 2 && grid.n2 >= 2 && gsx > 0 && gsy > 0 && m1 > m0;

  // The units are set even when there is nothing to contour, because the frame and its labels are
  // still drawn from them.
  if (ps.plane)
    f.units = safe_units(ps.plane_frame.p0, ps.plane_frame.q0, ps.plane_frame.p1, ps.plane_frame.q1);
  else if (f.oblique)
    f.units = safe_units(f.x0, f.y0, f.x1, f.y1);
  else
    f.units = safe_units(f.h0, f.v0, f.h1, f.v1);

  pg::Plot plot(g);
  plot.area(f.area[0], f.area[1], f.area[2], f.area[3]);
  plot.units(f.units[0], f.units[1], f.units[2], f.units[3]);

  if (ps.mode == draw_mode::contour && drawable) {
    draw_contour_lines(g, plot, pgrid, lv, colours, st);
  } else if (ps.mode == draw_mode::filled && drawable) {
    draw_filled_section(g, plot, pgrid, lv, m1, colours);
  } else if (ps.mode == draw_mode::surface && drawable) {
    draw_density_surface(g, plot, pgrid, grid, ps, ax, colours, m0, m1);
  }
  // Atoms go over the contours but before the corner mask, so the mask also covers atoms outside
  // the parallelogram.
  if (ps.mode != draw_mode::surface && ps.atoms && t.draw_atoms) t.draw_atoms(t);
  // The mask has to come before the annotation, since its background triangles touch the slanted
  // edges and would paint over the outline.
  if (ps.mode != draw_mode::surface && f.oblique) Mask_Oblique_Corners(t, f.corners, f.align);

  // Annotation.
  g.colour_index(foreground);
  g.font(annotation_font);
  if (ps.mode != draw_mode::surface) annotate_section(t, ps, ax);
  g.fill(gfx::FillKind::Outline, 2, 3);

  // Comes after the levels were stored, because the key reads its values and count from the state.
  if (ps.legend) Draw_Fourier_Legend(t, ps, st);
  g.font(plain_font);
  return Show_Fourier_Status(map, ps);
}

void Draw_Oblique_Frame(SectionTarget& t, const Fourier_Plot_State& ps, const std::array<gfx::Pt, 4>& c) {
  gfx::Graphics& g = t.g;
  const FracMap fm = frac_map(t, ps);
  std::array<gfx::Pt, 4> p;
  // The corners are turned into target fractions once, so the outline, ticks and labels share one
  // coordinate system.
  for (std::size_t k = 0; k < 4; ++k) p[k] = fm.to_frac(c[k]);
  whole_target(g);
  g.colour_index(foreground);
  g.fill(gfx::FillKind::Outline);
  // The first corner is repeated at the end to close the outline.
  g.polyline({p[0].x, p[1].x, p[2].x, p[3].x, p[0].x}, {p[0].y, p[1].y, p[2].y, p[3].y, p[0].y});
  // Eleven ticks split the bottom and left edges into tenths. They follow a slanted edge but point
  // straight down or left themselves.
  for (int32_t k = 0; k <= 10; ++k) {
    const double s = double(k) / 10.0;
    const gfx::Pt b{p[0].x + s * (p[3].x - p[0].x), p[0].y + s * (p[3].y - p[0].y)};
    g.line(b.x, b.y, b.x, b.y - fm.px_y(4));
    const gfx::Pt l{p[0].x + s * (p[1].x - p[0].x), p[0].y + s * (p[1].y - p[0].y)};
    g.line(l.x, l.y, l.x - fm.px_x(4), l.y);
  }
  // A plane gets ticks but no numbers.
  if (ps.plane) return;
  const SectionFrame& f = ps.frame;
  g.char_size(0.65 * 0.02, 0.45 * 0.05);
  auto value = [](float v) { return fio::edit_f(v, 4, 1); };
  g.justify(gfx::Justify::Centre);
  // The numbers are the section's fractional limits, although the corners they stand beside are in
  // Cartesian lengths.
  g.text(p[0].x, p[0].y - fm.px_y(15), value(f.h0));
  g.text(p[3].x, p[3].y - fm.px_y(15), value(f.h1));
  g.justify(gfx::Justify::Right);
  g.text(p[0].x - fm.px_x(15), p[0].y, value(f.v0));
  g.text(p[1].x - fm.px_x(15), p[1].y, value(f.v1));
  g.justify(gfx::Justify::Centre);
}

// The oblique grid fills the whole rectangle around the section, so the parts outside the
// parallelogram are painted over with two background triangles, one for each slanted edge.
void Mask_Oblique_Corners(SectionTarget& t, const std::array<gfx::Pt, 4>& c, int32_t align) {
  gfx::Graphics& g = t.g;
  double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const gfx::Pt& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // The slanted edges and, for each, the rectangle's corner on its outer side.
  struct Edge {
    gfx::Pt a, b;
  };
  // With align 1 the left and right edges are upright and the bottom and top ones slant. Otherwise
  // the left and right edges are taken as the slanted ones.
  std::array<Edge, 2> edges = align == 1 ? std::array<Edge, 2>{Edge{c[0], c[3]}, Edge{c[1], c[2]}}
                                         : std::array<Edge, 2>{Edge{c[0], c[1]}, Edge{c[3], c[2]}};
  const gfx::Pt centre{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  g.colour_index(background);
  g.fill(gfx::FillKind::Solid);
  for (const Edge& e : edges) {
    const std::array<gfx::Pt, 2> candidates{gfx::Pt{e.a.x, e.b.y}, gfx::Pt{e.b.x, e.a.y}};
    // A cross product whose sign tells on which side of the edge a point lies. The centre's sign
    // marks the inside.
    auto side = [&](gfx::Pt q) { return (e.b.x - e.a.x) * (q.y - e.a.y) - (e.b.y - e.a.y) * (q.x - e.a.x); };
    const double inner = side(centre);
    for (const gfx::Pt& q : candidates) {
      const double s = side(q);
      // With corners (0,0), (2,4), (12,4), (10,0), the left edge gives -20 for the centre and +8
      // for (0,4), so that corner is outside and its triangle is painted. A value near zero means
      // the edge is level or upright and there is nothing to cover.
      if (std::abs(s) <= 1e-9 || (s > 0) == (inner > 0)) continue;
      if (q.x < x0 - 1e-9 || q.x > x1 + 1e-9 || q.y < y0 - 1e-9 || q.y > y1 + 1e-9) continue;
      g.polygon({e.a.x, e.b.x, q.x}, {e.a.y, e.b.y, q.y});
      break;
    }
  }
  g.fill(gfx::FillKind::Outline);
  g.colour_index(foreground);
}

void Draw_Fourier_Legend(SectionTarget& t, Fourier_Plot_State& ps, const Fourier_Gui_Settings& st) {
  gfx::Graphics& g = t.g;
  // Uses what the last section drawing stored, so the key shows the levels actually drawn and not
  // the number asked for.
  const int32_t n = ps.nlevels_drawn;
  for (int32_t k = 0; k < levels; ++k)
    ps.key_labels[std::size_t(k)] = k < n ? fourier_key_label(ps.level_values[std::size_t(k)]) : std::string();
  whole_target(g);
  g.colour_index(foreground);
  g.char_size(0.012, 0.03);
  g.justify(gfx::Justify::Left);
  g.text(ps.frame.area[0], ps.frame.area[3] + 0.03, trim_right(t.map_title));
  // The key box with one sample and label a level, the first level at the bottom.
  constexpr double bx0 = 0.85, by0 = 0.1, bx1 = 0.98, by1 = 0.9;
  g.fill(gfx::FillKind::Outline);
  g.rectangle(bx0, by0, bx1, by1);
  // With no levels the empty box stays, and the row height below is not divided by zero.
  if (n == 0) return;
  const double row = (by1 - by0) / double(n);
  g.char_size(0.006, 0.022);
  for (int32_t k = 0; k < n; ++k) {
    // The sample is centred in its row: with four levels the rows are 0.2 high and the centres lie
    // at 0.2, 0.4, 0.6 and 0.8. It fills 60 percent of the row, so neighbours never touch.
    const double y = by0 + (double(k) + 0.5) * row;
    g.colour_index(st.styles[std::size_t(k)].colour);
    g.fill(gfx::FillKind::Solid);
    g.rectangle(bx0 + 0.005, y - 0.3 * row, bx0 + 0.025, y + 0.3 * row);
    g.fill(gfx::FillKind::Outline);
    g.colour_index(foreground);
    g.text(bx0 + 0.03, y - 0.01, ps.key_labels[std::size_t(k)]);
  }
}

std::string Show_Fourier_Status(const Fourier_Map_Data& map, const Fourier_Plot_State& ps) {
  const ViewAxes ax = view_axes(ps.view);
  const char letter = axis_letter(ax.d);
  if (ps.plane) {
    if (ps.summing) return "";
    const auto& nv = ps.plane_frame.normal;
    const float len = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
    // The plane is written as an equation equal to zero, so the constant is minus the height times
    // the normal's length. Normal (0, 0, 2) at height 1.5 gives -3, and 2Z - 3 = 0 puts Z at 1.5.
    const float d = -ps.plane_height * len;
    std::string s = "Plane ";
    // Each piece goes after the text so far with its trailing blanks removed.
    auto piece = [&](float v, int w, const char* tail, bool sign) {
      // A plus sign is written only for values from zero up, since a negative number brings its
      // own minus. The first term is called without it.
      s = trim_right(s) + (sign && v >= 0.0f ? "+ " : "") + fio::edit_f(v, w, 3);
      s = trim_right(s) + tail;
    };
    piece(nv[0], 10, "X", false);
    piece(nv[1], 10, "Y", true);
    piece(nv[2], 10, "Z", true);
    piece(d, 12, " = 0", true);
    return s.substr(0, 100);
  }
  if (ps.summing) {
    // Shows the bounds as they were entered, not the layers they were rounded to.
    std::string s = std::string(" Add Layers ") + letter + " " + std::string(10, ' ') + fio::edit_f(ps.sum_from, 7, 4) +
                    " <->" + fio::edit_f(ps.sum_to, 7, 4);
    return s.substr(0, 100);
  }
  const int32_t L = ps.layer[std::size_t(ax.d)];
  const int32_t nd = map.header.ngrid[std::size_t(ax.d)];
  // With 20 divisions over 0..1, layer 6 of 21 lies at 5 * 0.05 = 0.25. Step and start come from
  // the frame, so fourier_section_frame must have run for this view.
  const float coord = float(L - 1) * ps.frame.dd + ps.frame.d0;
  std::string s = std::string(" Layer ") + letter + ": " + fio::edit_i(L, 3) + "/" + fio::edit_i(nd + 1, 3) +
                  std::string(10, ' ') + " " + letter + ": " + fio::edit_f(coord, 7, 4);
  return s.substr(0, 100);
}

}  // namespace nelvin
