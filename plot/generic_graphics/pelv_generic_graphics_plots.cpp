// The four charts of the generic graphics mode, drawn from Generic_Graphics_State into the
// selected target with the 2-D graph preferences: curve c takes profile style slot
// ((c - 1) mod 12) + 1. The data range runs over the whole arrays, so rows beyond a curve's own
// point count (zeros) take part in it.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "kit/core/pg.h"
#include "kit/core/pg_charts.h"
#include "kit/front_res/front_res.h"
#include "plot/generic_graphics/pelv_generic_graphics.h"
#include "plot/generic_graphics/pelv_generic_graphics_detail.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/graphics/pelv_graphics_detail.h"
#include "plot/state/pelv_generic_graphics_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace pg = kit::pg;
namespace res = kit::res;
using detail::style_texts_since;
using detail::use_text;

constexpr int32_t Black = 0, White = rgb(255, 255, 255);

Generic_Graphics_State& gg() { return generic_graphics; }

// Slots count from 1, so the shift by one comes before and after the modulo: curve 12 gives slot
// 12 and curve 13 starts again at slot 1. The curve number must be at least 1, as 0 would give
// slot 0.
const Profile_Style& style_of(int32_t curve) {
  return plot_preferences.profile_styles((curve - 1) % N_Profile_Styles + 1);
}

// The largest point count over all curve slots, not just the plotted ones, cut to the rows
// allocated. The histogram uses it to give its data sets one common length.
int32_t rows() {
  int32_t n = 0;
  for (int32_t k = 1; k <= Generic_Max_Curves; ++k) n = std::max(n, gg().npoints(k));
  return std::min(n, gg().x_values.extent(1));
}

// Flags are tested against 0, not 1, because the sequential reader sets them to -1.
bool any(const One_Based<int32_t, Generic_Max_Curves>& flags) {
  for (int32_t k = 1; k <= Generic_Max_Curves; ++k)
    if (flags(k) != 0) return true;
  return false;
}

// Column `curve` of an array, rows 1..n.
std::vector<double> column(const fio::Array<float, 2>& a, int32_t curve, int32_t n) {
  // A negative count gives an empty column; converted to an unsigned size as it stands, it would
  // ask for a huge vector. The caller must keep n within the array's rows.
  std::vector<double> v(std::size_t(std::max(n, 0)));
  for (int32_t i = 1; i <= n; ++i) v[std::size_t(i - 1)] = a(i, curve);
  return v;
}

// The zeros are what range_of returns when there are no curves or no rows.
struct Range {
  float lo = 0, hi = 0;
};

// The first value read seeds both ends, so the initial zeros do not leak in: values 5 and 8 give
// 5..8, not 0..8. The curve count is cut to the array's columns.
Range range_of(const fio::Array<float, 2>& a, int32_t curves) {
  Range r;
  bool first = true;
  for (int32_t c = 1; c <= std::min(curves, a.extent(2)); ++c)
    for (int32_t i = 1; i <= a.extent(1); ++i) {
      const float v = a(i, c);
      r.lo = first ? v : std::min(r.lo, v);
      r.hi = first ? v : std::max(r.hi, v);
      first = false;
    }
  return r;
}

// A range of no width cannot be scaled: 1 % of the value on each side, or 1 at zero.
void widen(float& lo, float& hi) {
  // For example 50..50 becomes 49.5..50.5, -20..-20 becomes -20.2..-19.8 and 0..0 becomes -1..1.
  // The absolute value keeps lo below hi for negative data.
  if (lo != hi) return;
  const float d = lo == 0 ? 1.0f : 0.01f * std::abs(lo);
  lo -= d;
  hi += d;
}

// Styles 3 and 4 share one pattern; 0 and anything above 4 are solid. The polyline leaves out the
// line of a negative style before calling this.
gfx::LineType line_type_of(int32_t style) {
  switch (style) {
    case 1: return gfx::LineType::Dotted;
    case 2: return gfx::LineType::Dashed;
    case 3:
    case 4: return gfx::LineType::DashDot;
    default: return gfx::LineType::Solid;
  }
}

// Marker types 2..8 of the preferences are the kit's symbols 221..227; type 1 (none) is a dot.
gfx::Marker marker_of_type(int32_t type) { return pg::marker_of_code(219 + type); }

// A text at `along` (a fraction of the plot box across) justified by position 2 "L", 3 "C"
// or 4 "R" of a text preference; position 1 hides it.
void justified_text(gfx::Graphics& g, pg::Plot& plot, const Text_Style& t, double along, double y,
                    const std::string& text) {
  // The return comes before any change of font or justification, so a hidden or empty text leaves
  // the graphics state alone.
  if (t.position == 1 || text.empty()) return;
  const gfx::Box box = plot.plot_box();
  use_text(g, plot, t);
  detail::whole_target(g);
  g.justify(t.position == 2 ? gfx::Justify::Left : t.position == 4 ? gfx::Justify::Right : gfx::Justify::Centre);
  // The length of the command list just before the text marks where it begins, so the style
  // reaches only commands added from here on. The same pairing surrounds the axis and scale texts
  // below.
  const std::size_t from = g.current().list.commands.size();
  g.text(box.x1 + along * (box.x2 - box.x1), y, text);
  style_texts_since(g, from, t.style);
  g.justify(gfx::Justify::Left);
}

// The title above the plot area, `gap` above it (the polar scale's angle numbers need room).
void draw_title(gfx::Graphics& g, pg::Plot& plot, double gap = 0) {
  // The height is half a character above the box plus the gap: a size of 20 is 0.04 high, which
  // puts y 0.02 above the top.
  const Text_Style& t = plot_preferences.title_text;
  justified_text(g, plot, t, 0.5, plot.plot_box().y2 + gap + 0.5 * double(Milli_To_Unit2(t.size)),
                 std::string(gg().title.trimmed()));
}

// Titles, frame and axes of the polyline and the histogram.
void draw_frame(gfx::Graphics& g, pg::Plot& plot, const Range& x, const Range& y) {
  const Plot_Preferences& p = plot_preferences;
  draw_title(g, plot);
  const double below = plot.plot_box().y1 - 0.02 - double(Milli_To_Unit2(p.scale_x_text.size)) -
                       double(Milli_To_Unit2(p.label_x_text.size));
  // With the box bottom at 0.15 and both text sizes 20, below is 0.15 - 0.02 - 0.04 - 0.04 = 0.05.
  // The floor of 0.005 keeps the legend on the target when the frame sits low or the texts are
  // large.
  justified_text(g, plot, p.label_x_text, 0.7, std::max(below, 0.005), std::string(gg().legend_x.trimmed()));
  static const char* const codes[] = {"TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR", "B9"};
  const Text_Style& ty = p.label_y_text;
  // Positions 2 to 10 select the nine codes, 2 being "TV" and 10 "B9". Position 1 hides the title,
  // and the test also keeps the index inside the table.
  if (ty.position >= 2 && ty.position <= 10) {
    use_text(g, plot, ty);
    const std::size_t from = g.current().list.commands.size();
    plot.y_title_coded(std::string(gg().legend_y.trimmed()), codes[ty.position - 2], ty.colour);
    style_texts_since(g, from, ty.style);
  }
  g.line_width(2);
  plot.border(Black);
  g.line_width(1);
  for (const bool vertical : {false, true}) {
    const Text_Style& t = vertical ? p.scale_y_text : p.scale_x_text;
    use_text(g, plot, t);
    const std::size_t from = g.current().list.commands.size();
    // Each axis is placed at the lower end of the other range, so both lie on the frame's edges.
    // The ranges passed in must therefore be the widened ones given to plot.units.
    if (vertical) plot.y_axis(x.lo, "NT", t.colour);
    else plot.x_axis(y.lo, "NT", t.colour);
    style_texts_since(g, from, t.style);
  }
}

// The key in the box x 0.85 to 0.95, y 0.5 to 0.85 of the window, one entry a curve.
void draw_legend(gfx::Graphics& g, pg::Plot& plot, bool lines) {
  const Generic_Graphics_State& s = gg();
  // One set flag is enough to show the key, which then lists every plotted curve.
  if (!any(s.show_legend)) return;
  std::vector<pg::LegendEntry> entries;
  for (int32_t c = 1; c <= s.nplots; ++c) {
    const Profile_Style& st = style_of(c);
    entries.push_back({std::string(s.curve_legend(c).trimmed()), lines ? st.line_colour : st.marker_colour, lines,
                       marker_of_type(st.marker_type)});
  }
  const Text_Style& t = plot_preferences.legend_text;
  g.font(detail::font_family(t.font));
  plot.char_size(Milli_To_Unit(t.size), Milli_To_Unit2(t.size));
  plot.legend(entries, 0.85, 0.85);
}

// A new chart: the target cleared, the plot area set.
pg::Plot begin_chart(gfx::Graphics& g, double x1, double y1, double x2, double y2) {
  // The graphics object is shared by the charts, so line, rotation and fill settings are put back
  // here rather than inherited from the last drawing.
  detail::whole_target(g);
  g.clear(White);
  g.line_width(1);
  g.line_type(gfx::LineType::Solid);
  g.rotation(0);
  g.fill(gfx::FillKind::Outline);
  pg::Plot plot(g);
  plot.area(x1, y1, x2, y2);
  return plot;
}

pg::Plot begin_frame_chart(gfx::Graphics& g) {
  const Graphics_State& f = graphics_state;
  return begin_chart(g, f.FrameLeft, f.FrameBottom, f.FrameRight, f.FrameTop);
}

}  // namespace

// The result is ordered x low, x high, y low, y high, whereas plot.units takes both low ends
// first. An unrecognised type gets the plain data range.
std::array<float, 4> Generic_Data_Range(std::string_view plot_type) {
  const Generic_Graphics_State& s = gg();
  Range x = range_of(s.x_values, s.nplots), y = range_of(s.y_values, s.nplots);
  if (plot_type == "polyl" && any(s.show_errbar)) {
    const Range e = range_of(s.e_values, s.nplots);
    // The largest absolute error of the plotted curves extends both ends. With y 10..20 and an
    // error of 2 the range is 8..22, while the bars, drawn half the error each way, reach at most
    // 9..21.
    const float m = std::max(std::abs(e.lo), std::abs(e.hi));
    y.lo -= m;
    y.hi += m;
  } else if (plot_type == "histo") {
    // Bars need the zero line in view: 5..20 becomes 0..20, and a negative low end stays.
    y.lo = std::min(0.0f, y.lo);
  } else if (plot_type == "polar") {
    // In the polar chart x is the radius, which starts at the centre.
    x.lo = 0;
  } else if (plot_type == "piech") {
    const Range v = range_of(s.y_values, 1);
    return {0, 0, v.lo, v.hi};
  }
  return {x.lo, x.hi, y.lo, y.hi};
}

void Plot_Generic_Polyline() {
  const Generic_Graphics_State& s = gg();
  gfx::Graphics& g = res::graphics();
  pg::Plot plot = begin_frame_chart(g);
  auto [x1, x2, y1, y2] = Generic_Data_Range("polyl");
  // Widening must come before plot.units, since a single point or constant data would give a range
  // that cannot be scaled.
  widen(x1, x2);
  widen(y1, y2);
  plot.units(x1, y1, x2, y2);
  draw_frame(g, plot, {x1, x2}, {y1, y2});
  for (int32_t c = 1; c <= s.nplots; ++c) {
    const Profile_Style& st = style_of(c);
    const int32_t n = std::min(s.npoints(c), s.x_values.extent(1));
    const std::vector<double> xs = column(s.x_values, c, n), ys = column(s.y_values, c, n);
    // A pitch of 0 or less still draws a line of width 1. The width goes back to 1 afterwards so
    // that markers and error bars do not take on the curve's thickness.
    g.line_width(std::max(1, st.line_pitch));
    if (st.line_style >= 0) plot.lines(xs, ys, st.line_colour, line_type_of(st.line_style));
    g.line_width(1);
    if (s.show_marker(c) != 0)
      plot.markers(xs, ys, st.marker_colour, marker_of_type(st.marker_type), Milli_To_Unit2(st.marker_size));
    if (s.show_errbar(c) != 0) {
      std::vector<double> half = column(s.e_values, c, n);
      for (double& e : half) e *= 0.5;  // the bar's full length is the error
      plot.error_bars(xs, ys, half, st.line_colour);
    }
  }
  draw_legend(g, plot, true);
}

void Plot_Generic_Histogram() {
  const Generic_Graphics_State& s = gg();
  gfx::Graphics& g = res::graphics();
  pg::Plot plot = begin_frame_chart(g);
  auto [x1, x2, y1, y2] = Generic_Data_Range("histo");
  widen(x1, x2);
  widen(y1, y2);
  plot.units(x1, y1, x2, y2);
  std::vector<std::vector<double>> sets;
  std::vector<int32_t> colours;
  for (int32_t c = 1; c <= s.nplots; ++c) {
    // Every set is read to the common length, so a curve with fewer points adds the values stored
    // in its remaining rows.
    sets.push_back(column(s.y_values, c, rows()));
    colours.push_back(style_of(c).line_colour);
  }
  pg::histogram(plot, sets, colours);
  // Unlike in the polyline, the frame comes after the data, so the bars do not cover the border
  // and axes.
  draw_frame(g, plot, {x1, x2}, {y1, y2});
  draw_legend(g, plot, true);
}

void Plot_Generic_Polar() {
  const Generic_Graphics_State& s = gg();
  const Plot_Preferences& p = plot_preferences;
  gfx::Graphics& g = res::graphics();
  pg::Plot plot = begin_chart(g, 0.1, 0.1, 0.8, 0.8);
  draw_title(g, plot, 0.08);
  // Element 1 is the high end of x, the outer radius of the scale.
  const float rmax = Generic_Data_Range("polar")[1];
  use_text(g, plot, p.scale_x_text);
  const std::size_t from = g.current().list.commands.size();
  pg::polar_scale(plot, rmax, p.label_x_text.colour, "NT");
  style_texts_since(g, from, p.scale_x_text.style);
  for (int32_t c = 1; c <= s.nplots; ++c) {
    const Profile_Style& st = style_of(c);
    const int32_t n = std::min(s.npoints(c), s.x_values.extent(1));
    pg::polar_markers(plot, column(s.x_values, c, n), column(s.y_values, c, n), st.marker_colour,
                      marker_of_type(st.marker_type), Milli_To_Unit2(st.marker_size));
  }
  // Only markers are drawn here, so the key shows marker colours instead of line colours.
  draw_legend(g, plot, false);
}

void Plot_Generic_Pie() {
  const Generic_Graphics_State& s = gg();
  gfx::Graphics& g = res::graphics();
  pg::Plot plot = begin_chart(g, 0.2, 0.2, 0.8, 0.8);
  draw_title(g, plot);
  const int32_t n = std::min(s.npoints(1), s.y_values.extent(1));
  const std::vector<int32_t> colours{style_of(1).line_colour};
  pg::pie(plot, column(s.y_values, 1, n), colours, {});
  if (!any(s.show_legend)) return;
  std::vector<std::string> texts;
  // Here a legend text names a point of curve 1, that is a slice, not a curve. The count is capped
  // because there are only Generic_Max_Curves legend texts, though the pie itself takes all n
  // points.
  for (int32_t i = 1; i <= std::min(n, Generic_Max_Curves); ++i) texts.push_back(std::string(s.curve_legend(i).trimmed()));
  const Text_Style& t = plot_preferences.legend_text;
  g.font(detail::font_family(t.font));
  plot.char_size(Milli_To_Unit(t.size), Milli_To_Unit2(t.size));
  pg::pie_key(plot, texts, colours, 0.85, 0.85);
}

}  // namespace pelv
