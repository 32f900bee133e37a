// The views of all loaded profiles at once: the check that builds their common grid, the
// contour map of intensity over x and pattern, the 3-D view with one line a profile, and the
// shaded surface of the grid. Each draws into a new window bitmap and puts it on the window.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/core/pg.h"
#include "kit/core/pg_3d.h"
#include "kit/core/pg_contour.h"
#include "kit/front_res/front_res.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/graphics/pelv_graphics_detail.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_xspace_state.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace pg = kit::pg;
namespace res = kit::res;
using detail::font_family;
using detail::style_texts_since;
using detail::text_style_bits;
using detail::use_text_scaled;
using detail::whole_window;

constexpr int32_t Black = 0, Blue = rgb(0, 0, 255);

// A size in thousandths as character width and height, fractions of the drawing area.
double mu(int32_t size) { return double(size) / 1000.0; }
// Height is twice the width: size 20 gives a character 0.02 wide by mu and 0.04 high by mu2.
double mu2(int32_t size) { return 2.0 * double(size) / 1000.0; }


// The grid as the kit contours it: both axes ascending (a falling temperature axis is turned
// round with its columns).
pg::Grid kit_grid() {
  // Reads the grid that Check_Contour_Data left in contour_view and copies it, so turning the axis
  // round never changes the stored one.
  const Contour_View_State& c = contour_view;
  pg::Grid grid;
  const std::size_t nx = c.GridX.size(), ny = c.GridY.size();
  // Fewer than two columns or rows, or a GridZ of another size, gives an empty grid, which
  // drawable() answers with false. It also keeps front() and back() below off an empty axis.
  if (nx < 2 || ny < 2 || c.GridZ.size() != nx * ny) return grid;
  const bool falling = c.GridY.front() > c.GridY.back();
  grid.x.assign(c.GridX.begin(), c.GridX.end());
  grid.y.resize(ny);
  grid.z.resize(nx * ny);
  for (std::size_t j = 0; j < ny; ++j) {
    // Row and axis value move together. With GridY 300, 200, 100 and nx = 2, j = 0 takes from = 2,
    // so y[0] = 100 and z[0..1] come from GridZ[4..5].
    const std::size_t from = falling ? ny - 1 - j : j;
    grid.y[j] = c.GridY[from];
    for (std::size_t i = 0; i < nx; ++i) grid.z[i + j * nx] = c.GridZ[i + from * nx];
  }
  return grid;
}

// Turns the exception of check_grid into a plain answer, so a view can still draw its window and
// title when the grid is unusable. Ask this before handing a grid to the drawing calls.
bool drawable(const pg::Grid& grid) {
  if (grid.x.empty()) return false;
  try {
    pg::check_grid(grid);
    return true;
  } catch (const std::invalid_argument&) {
    return false;  // repeated x or pattern values: nothing the kit can contour
  }
}

// Filled levels: L + 1 thresholds equally spaced over the z range; the L bands grouped in
// order into g colour sets, coloured with custom colours 1..g, and their key above the frame.
void filled_custom(pg::Plot& plot, const pg::Grid& grid, int32_t levels, int32_t sets) {
  // Expects levels and sets of at least 1, since levels is a divisor below; Plot_Graph2DContour
  // clamps both preferences before the call.
  const Plot_Preferences& pr = plot_preferences;
  const auto [zmin, zmax] = pg::z_range(grid);
  std::vector<double> t;
  std::vector<int32_t> colours;
  if (zmax > zmin) {
    // For z from 0 to 100 and 4 levels the thresholds are 0, 25, 50, 75, 100. Multiplying by k
    // before dividing keeps the fraction from being cut to an integer.
    for (int32_t k = 0; k <= levels; ++k) t.push_back(zmin + (zmax - zmin) * k / levels);
    // Integer division forms the groups: 8 levels in 3 sets give colours 1, 1, 1, 2, 2, 2, 3, 3.
    // As k stays below levels, the index never passes sets.
    for (int32_t k = 0; k < levels; ++k) colours.push_back(pr.contour_colours(k * sets / levels + 1));
  } else {
    // A flat grid has no range to divide, so a single band in the first colour stands for it.
    t = {zmin, zmax};
    colours = {pr.contour_colours(1)};
  }
  pg::draw_bands(plot, grid, t, colours);
  std::vector<pg::KeyEntry> key;
  // The key has one entry for each colour set, not for each level, so several neighbouring bands
  // can share an entry.
  const std::vector<std::string> labels = pg::band_key_labels(sets);
  for (int32_t k = 1; k <= sets; ++k) key.push_back({labels[std::size_t(k - 1)], pr.contour_colours(k)});
  const Text_Style& num = pr.scale_x_text;
  gfx::Graphics& g = plot.graphics();
  g.font(font_family(num.font));
  // The count is taken before the key is drawn, so that style_texts_since changes the key's texts
  // alone and not those already in the list.
  const std::size_t from = g.current().list.commands.size();
  pg::colour_key(plot, key, "U", num.colour, 0.8 * mu(num.size), 0.8 * mu2(num.size));
  style_texts_since(g, from, num.style);
}

}  // namespace

// Every refusal returns before contour_view is touched, so a failed check leaves the earlier grid
// and axis title in place. The error flag starts true and is cleared only at the very end,
// together with the message.
void Check_Contour_Data(float xlow, float xhigh, int32_t first, int32_t last, bool& error, std::string& message) {
  const Profile_Slots& s = profile_slots;
  error = true;
  const std::string space(xspace.PresentXspace.trimmed());
  if (space != "2theta" && space != "TOF" && space != "mono") {
    message = "Graphic type not permitted in present xspace";
    return;
  }
  const int32_t n = s.nperfiles;
  // Comparing neighbours is enough to prove all counts equal. It covers all loaded profiles, so
  // one outside first..last can also refuse the view. It must come before the x comparison, which
  // indexes each profile up to the common npts.
  for (int32_t k = 1; k < n; ++k) {
    if (s.Profiles(k).npts != s.Profiles(k + 1).npts) {
      message = "X Size mismatch data";
      return;
    }
  }
  const int32_t npts = n >= 1 ? s.Profiles(1).npts : 0;
  for (int32_t k = 1; k < n; ++k) {
    const murv::Diffraction_Pattern &a = s.Profiles(k), &b = s.Profiles(k + 1);
    for (int32_t i = 1; i <= npts; ++i) {
      // The comparison is exact, with no tolerance: one x differing in its last bit refuses the
      // grid. Later steps rely on this and take x from profile 1 for all.
      if (a.x(i) != b.x(i)) {
        message = "X-values of different patterns are not equal ";
        return;
      }
    }
  }
  // These starting values make an empty selection: if no point lies above xlow, or none below
  // xhigh, i2 - i1 + 1 is at most 1 and the size test below refuses it.
  int32_t i1 = npts, i2 = 1;
  for (int32_t i = 1; i <= npts; ++i) {
    // Both limits are exclusive. With points at 10, 11, 12 and so on, xlow = 10 and xhigh = 30
    // keep 11 to 29, which is 19 points.
    if (s.Profiles(1).x(i) > xlow) {
      i1 = i;
      break;
    }
  }
  for (int32_t i = npts; i >= 1; --i) {
    if (s.Profiles(1).x(i) < xhigh) {
      i2 = i;
      break;
    }
  }
  // A range reaching past the loaded slots counts only the slots there are.
  first = std::max(first, 1);
  // With 6 profiles loaded, a request for 0..9 becomes 1..6.
  last = std::min(last, n);
  // This also refuses a reversed range and fewer than four loaded profiles, so the counts turned
  // into std::size_t further down are positive.
  if (last - first + 1 < 4) {
    message = "Data points along Y < 4";
    return;
  }
  if (i2 - i1 + 1 < 10) {
    message = "Data points along X < 10";
    return;
  }
  Contour_View_State& c = contour_view;
  const std::size_t nx = std::size_t(i2 - i1 + 1), ny = std::size_t(last - first + 1);
  c.GridX.assign(nx, 0);
  c.GridY.assign(ny, 0);
  // x runs fastest: the value of column i and row j is at i + j * nx, the layout kit_grid reads
  // back. Row j belongs to profile first + j.
  c.GridZ.assign(nx * ny, 0);
  for (std::size_t i = 0; i < nx; ++i) c.GridX[i] = s.Profiles(1).x(i1 + int32_t(i));
  for (std::size_t j = 0; j < ny; ++j) {
    const murv::Diffraction_Pattern& p = s.Profiles(first + int32_t(j));
    for (std::size_t i = 0; i < nx; ++i) c.GridZ[i + j * nx] = p.y(i1 + int32_t(i));
  }
  // Temperatures serve as the axis only if they strictly rise or strictly fall over all loaded
  // profiles, not just the chosen ones. 300, 310, 310, 320 has a repeat, so the axis falls back to
  // pattern numbers. A falling axis is stored as it is and turned round in kit_grid.
  bool rising = true, falling = true;
  for (int32_t k = 1; k < n; ++k) {
    const float t0 = s.Profiles(k).tsample, t1 = s.Profiles(k + 1).tsample;
    rising = rising && t1 > t0;
    falling = falling && t1 < t0;
  }
  const bool temperatures = rising || falling;
  for (std::size_t j = 0; j < ny; ++j)
    c.GridY[j] = temperatures ? s.Profiles(first + int32_t(j)).tsample : float(first + int32_t(j));
  c.ContourYTitle = temperatures ? "Temperature" : "Pattern";
  message.clear();
  error = false;
}

// Draws whatever grid contour_view holds, so Check_Contour_Data has to succeed first for new data
// to appear. The ranges passed in are remembered for later redraws, and they scale the axes only
// when the grid cannot be drawn.
void Plot_Graph2DContour(int32_t, float xmin, float xmax, int32_t first, int32_t last) {
  Graphics_State& s = graphics_state;
  Contour_View_State& c = contour_view;
  Plot_Preferences& pr = plot_preferences;
  s.LastXmin = xmin, s.LastXmax = xmax;
  s.ContourYmin = first, s.ContourYmax = last;
  // A draw caused by a mouse zoom leaves the full pattern range alone, so the range from before
  // the zoom is still known.
  if (!c.MouseZoomDraw) c.ContourFirstFull = first, c.ContourLastFull = last;

  New_Window_Bitmap();
  gfx::Graphics& g = res::graphics();
  whole_window(g);
  g.line_width(1);
  g.line_type(gfx::LineType::Solid);
  g.rotation(0);
  detail::paint_window_and_frame(g, pr.contour_background, pr.contour_foreground);

  const pg::Grid grid = kit_grid();
  pg::Plot plot(g);
  plot.area(s.FrameLeft, s.FrameBottom, s.FrameRight, s.FrameTop);
  const bool ok = drawable(grid);
  if (ok) {
    // The scale follows the outermost grid points, which may lie inside the requested limits, so
    // the map fills the frame exactly.
    c.DrawnX1 = float(grid.x.front()), c.DrawnX2 = float(grid.x.back());
    c.DrawnY1 = float(grid.y.front()), c.DrawnY2 = float(grid.y.back());
  } else {
    // Without a grid the axes still need a range of nonzero width: xmin = xmax = 20 gives 20 to
    // 21.
    c.DrawnX1 = xmin, c.DrawnX2 = xmax > xmin ? xmax : xmin + 1;
    c.DrawnY1 = float(first), c.DrawnY2 = last > first ? float(last) : float(first + 1);
  }
  plot.units(c.DrawnX1, c.DrawnY1, c.DrawnX2, c.DrawnY2);
  plot.clip(true);
  if (ok) {
    if (pr.contour_type == 5) {
      // The clamped values are written back to the preferences, so these then hold what was really
      // drawn.
      pr.contour_levels = pg::clamp_contour_levels(pr.contour_levels);
      pr.contour_granularity = pg::clamp_granularity(pr.contour_granularity);
      filled_custom(plot, grid, pr.contour_levels, pr.contour_granularity);
    } else {
      pg::ContourMap map;
      map.graph_type = pr.contour_type;
      map.min_colour = pr.contour_min_z;
      map.max_colour = pr.contour_max_z;
      pg::draw_contour_map(plot, grid, map);
    }
  }

  // The label is picked by the title that Check_Contour_Data stored; any title without "Patt" is
  // labelled as temperature.
  const bool patterns = c.ContourYTitle.trimmed().find("Patt") != std::string_view::npos;
  detail::draw_map_texts_and_axes(g, plot, fio::trim(xspace.XAxisTitle), patterns ? "Pattern" : "Temperature",
                                  c.DrawnX1, c.DrawnY1, "TN");
  whole_window(g);
  // The border comes after the map and axes so that nothing covers it, and the width goes back to
  // 1 for later drawing.
  g.line_width(2);
  plot.border(Black);
  g.line_width(1);
  Put_Window_Bitmap();
}

// Works from the loaded profiles directly and not from the common grid, so it needs neither equal
// x values nor a minimum number of patterns.
void Plot_Graph3D(int32_t n, float xmin, float xmax, float zmin, float zmax, float rotation, float elevation) {
  const Profile_Slots& s = profile_slots;
  const Graphics_State& gs = graphics_state;
  const Plot_Preferences& pr = plot_preferences;
  New_Window_Bitmap();
  gfx::Graphics& g = res::graphics();
  whole_window(g);
  g.line_width(1);
  g.rotation(0);
  g.clear(pr.graph3d_background);
  n = std::min(n, s.nperfiles);
  int32_t m = n >= 1 ? s.Profiles(1).npts : 0;
  // The shortest profile sets the number of points read from each: with 120, 100 and 110 points, m
  // is 100 and no index runs past a profile's npts.
  for (int32_t k = 2; k <= n; ++k) m = std::min(m, s.Profiles(k).npts);

  pg::Plot plot(g);
  plot.area(0.1, 0.12, 0.9, 0.86);
  // The pattern axis runs from 0 to n - 1, matching curve.s = k - 1 below. Swapped x limits are
  // put in order, which the box test in the loop needs.
  const pg::Range3 range{std::min(xmin, xmax), std::max(xmin, xmax), 0, double(std::max(n - 1, 0)), zmin, zmax};
  const pg::Projection proj(range, pg::normalise_rotation(rotation), pg::clamp_elevation(elevation));
  pg::frame_3d(plot, proj, Black);
  std::vector<pg::Curve3> curves;
  std::vector<int32_t> colours;
  for (int32_t k = 1; k <= n; ++k) {
    const murv::Diffraction_Pattern& p = s.Profiles(k);
    pg::Curve3 curve;
    curve.s = k - 1;
    for (int32_t i = 1; i <= m; ++i) {
      if (double(p.x(i)) < range.x1 || double(p.x(i)) > range.x2) continue;  // outside the box
      curve.x.push_back(p.x(i));
      curve.z.push_back(p.y(i));
    }
    curves.push_back(std::move(curve));
    // Style rows repeat: the profile after number N_Profile_Styles takes row 1 again.
    colours.push_back(pr.profile_styles((k - 1) % N_Profile_Styles + 1).line_colour);
  }
  if (!curves.empty()) pg::lines_3d(plot, proj, curves, colours);
  pg::Axes3 axes;
  axes.x_options = "";
  axes.y_options = axes.z_options = "NT";
  axes.x_title = fio::trim(xspace.XAxisTitle);
  axes.y_title = "Patterns";
  axes.z_title = "Intensity (arb. units)";
  axes.colour = g.palette(1);
  axes.char_width = 0.6 * 0.013333;
  axes.char_height = 0.6 * 0.04;
  pg::axes_3d(plot, proj, axes);

  // The title position below is in window units, so the plot's own area and scale must be replaced
  // first.
  whole_window(g);
  g.colour_rgb(g.palette(1));
  g.font(101);
  g.char_size(0.013333, 0.04);
  g.justify(gfx::Justify::Centre);
  g.text(0.5 * double(gs.WinUnitsX), 0.93 * double(gs.WinUnitsY), std::string(pr.graph3d_title.trimmed()));
  g.justify(gfx::Justify::Left);
  Put_Window_Bitmap();
}

// Uses the same stored grid as the contour map. If it is not drawable, the cleared window with its
// title is still shown.
void Plot_Graph3DSurf(float rotation, float elevation) {
  const Graphics_State& gs = graphics_state;
  const Plot_Preferences& pr = plot_preferences;
  New_Window_Bitmap();
  gfx::Graphics& g = res::graphics();
  whole_window(g);
  g.line_width(1);
  g.rotation(0);
  g.clear(pr.surface_background);
  g.colour_rgb(Black);

  const pg::Grid grid = kit_grid();
  if (drawable(grid)) {
    pg::Plot plot(g);
    plot.area(0.1, 0.12, 0.9, 0.86);
    const auto [zmin, zmax] = pg::z_range(grid);
    const pg::Range3 range{grid.x.front(), grid.x.back(), grid.y.front(), grid.y.back(), zmin, zmax};
    const pg::Projection proj(range, pg::normalise_rotation(rotation), pg::clamp_elevation(elevation));
    pg::frame_3d(plot, proj, Black);
    pg::SurfaceStyle style;
    const auto option = pg::surface_option(pr.surface_type);
    // A surface_type the kit does not recognise falls back to the smooth surface with lattice.
    style.variant = pg::surface_variant(option ? *option : pg::SurfaceOption::SmoothLattice);
    style.colour1 = pr.surface_min_z;
    style.colour2 = pr.surface_max_z;
    style.lattice_colour = pr.surface_lattice;
    pg::surface(plot, proj, grid, style);
    pg::Axes3 axes;
    axes.x_options = axes.y_options = axes.z_options = "TN";
    axes.x_title = fio::trim(xspace.XAxisTitle);
    axes.y_title = std::string(contour_view.ContourYTitle.trimmed());
    axes.z_title = "Intensity (arb. units)";
    axes.colour = Black;
    axes.char_width = 0.015;
    axes.char_height = 0.03;
    pg::axes_3d(plot, proj, axes);
  }
  whole_window(g);
  g.colour_rgb(Blue);
  g.font(103);
  g.char_size(0.02, 0.04);
  g.justify(gfx::Justify::Centre);
  g.text(0.5 * double(gs.WinUnitsX), 0.93 * double(gs.WinUnitsY), std::string(pr.surface_title.trimmed()));
  g.justify(gfx::Justify::Left);
  Put_Window_Bitmap();
}

}  // namespace pelv

namespace pelv::detail {

// Each block sets its text preference, notes the command count, draws, then styles only the texts
// added since. That order matters, as a count taken after drawing would leave them unstyled.
void draw_map_texts_and_axes(gfx::Graphics& g, pg::Plot& plot, const std::string& xlabel, const std::string& ylabel,
                             double x1, double y1, std::string_view axis_options) {
  const Plot_Preferences& pr = plot_preferences;
  const Graphics_State& s = graphics_state;
  const Text_Style& t = pr.title_text;
  // Position 1 means that the text is not drawn; the x label follows the same rule.
  if (t.position != 1) {
    whole_window(g);
    use_text_scaled(g, plot, t);
    const std::size_t from = g.current().list.commands.size();
    // Above the key of the filled levels.
    const double over = pr.contour_type == 5 ? 0.06 : 0.0;
    // The baseline is half a character height over the frame. With FrameTop 0.9 and size 20 that
    // is 0.9 + 0.02 = 0.92 of the window height, or 0.98 with the key.
    placed_text(g, t.position, (double(s.FrameTop) + over + 0.5 * mu2(t.size)) * double(s.WinUnitsY),
                std::string(pr.contour_title.trimmed()));
    style_texts_since(g, from, t.style);
  }
  const Text_Style& lx = pr.label_x_text;
  if (lx.position != 1) {
    const double numbers = mu2(pr.scale_x_text.size);
    // Leaves room for the axis numbers. FrameBottom 0.15, number size 15 and label size 20 give
    // 0.15 - 0.028 - 0.03 - 0.0304 = 0.0616. The floor of 0.004 keeps the baseline on the window
    // when the frame sits low.
    const double baseline = std::max(double(s.FrameBottom) - 0.028 - numbers - 0.76 * mu2(lx.size), 0.004);
    whole_window(g);
    use_text_scaled(g, plot, lx);
    const std::size_t from = g.current().list.commands.size();
    placed_text(g, lx.position, baseline * double(s.WinUnitsY), xlabel);
    style_texts_since(g, from, lx.style);
  }
  static const char* const codes[] = {"TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR", "B9"};
  const Text_Style& ly = pr.label_y_text;
  // The test also guards the table index: position 2 picks "TV" and position 10 picks "B9"; other
  // positions draw no label.
  if (ly.position >= 2 && ly.position <= 10) {
    use_text_scaled(g, plot, ly);
    const std::size_t from = g.current().list.commands.size();
    plot.y_title_coded(ylabel, codes[ly.position - 2], ly.colour);
    style_texts_since(g, from, ly.style);
  }
  for (const bool vertical : {true, false}) {
    const Text_Style& n = vertical ? pr.scale_y_text : pr.scale_x_text;
    use_text_scaled(g, plot, n);
    const std::size_t from = g.current().list.commands.size();
    if (vertical) plot.y_axis(x1, axis_options, n.colour);
    else plot.x_axis(y1, axis_options, n.colour);
    style_texts_since(g, from, n.style);
  }
}

}  // namespace pelv::detail
