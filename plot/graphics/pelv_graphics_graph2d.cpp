// The 2-D plot of the main window: every shown profile with its style slot, the excluded
// regions drawn again, the title and axes, the calculated and difference curves and the
// reflection ticks of the .prf profile, the centre target, the frame and the legend. Also
// the rebuild after a change of the profiles and the redraw in the present graphic mode.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/core/pg.h"
#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/graphics/pelv_graphics_detail.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_prf_reader_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "runtime/errors.h"

namespace pelv {
namespace {

namespace gfx = kit::gfx;
namespace pg = kit::pg;
namespace res = kit::res;
using detail::font_family;
using detail::style_texts_since;
using detail::text_style_bits;
using detail::use_text;
using detail::whole_window;

constexpr int32_t Black = 0;
constexpr int32_t Max_Legend_Profiles = 32;

// Line style 0..4 of the preferences; the kit draws dash-dot for dash-dot-dot.
gfx::LineType line_type_of(int32_t style) {
  switch (style) {
    case 1: return gfx::LineType::Dotted;
    case 2: return gfx::LineType::Dashed;
    case 3:
    case 4: return gfx::LineType::DashDot;
    default: return gfx::LineType::Solid;
  }
}

// A range of zero width cannot be scaled: 1 % of the value on each side, or 1 at zero.
void widen(float& lo, float& hi) {
  if (lo != hi) return;
  const float d = lo == 0 ? 1.0f : 0.01f * std::abs(lo);
  lo -= d;
  hi += d;
}

// Marker type 1 of the preferences draws nothing; 2..8 are the kit's symbols 221..227.
bool has_marker(int32_t type) { return type >= 2 && type <= 8; }
gfx::Marker marker_of_type(int32_t type) { return pg::marker_of_code(219 + type); }

struct Points {
  std::vector<double> x, y;
};

Points points_of(const murv::Diffraction_Pattern& p, int32_t i1, int32_t i2, const fio::Array<float, 1>& ys) {
  Points out;
  const std::size_t n = std::size_t(std::max(0, i2 - i1 + 1));
  out.x.resize(n);
  out.y.resize(n);
  for (int32_t i = i1; i <= i2; ++i) {
    out.x[std::size_t(i - i1)] = p.x(i);
    out.y[std::size_t(i - i1)] = ys(i);
  }
  return out;
}

// The points an array of the pattern holds: npts, or fewer when it is shorter.
int32_t points_held(const murv::Diffraction_Pattern& p, const fio::Array<float, 1>& a) {
  if (!a.allocated() || !p.x.allocated()) return 0;
  return std::clamp(p.npts, 0, std::min(a.extent(1), p.x.extent(1)));
}

void draw_markers(pg::Plot& plot, const Points& pts, int32_t type, int32_t size, int32_t colour) {
  if (has_marker(type)) plot.markers(pts.x, pts.y, colour, marker_of_type(type), Milli_To_Unit2(size));
}

// The pixel columns of the frame on the selected target; 0 during a hard copy, whose files
// keep every point.
int32_t frame_columns(gfx::Graphics& g) {
  if (graphics_state.HardCopyActive) return 0;
  const gfx::Target& t = g.current();
  return int32_t(double(t.width) * double(graphics_state.FrameRight - graphics_state.FrameLeft)) + 1;
}

// A line through many points per pixel column draws the same pixels as one through each
// run's first, lowest, highest and last point (in their order): a dense profile is drawn
// through at most four points a column of the frame.
Points thinned(const Points& pts, double xmin, double xmax, int32_t columns) {
  const std::size_t n = pts.x.size();
  if (columns < 1 || n < 8 * std::size_t(columns) || !(xmax > xmin)) return pts;
  const double scale = double(columns) / (xmax - xmin);
  auto column = [&](std::size_t i) { return std::floor((pts.x[i] - xmin) * scale); };
  Points out;
  out.x.reserve(4 * std::size_t(columns) + 8);
  out.y.reserve(out.x.capacity());
  auto keep = [&](std::size_t i) {
    if (!out.x.empty() && out.x.back() == pts.x[i] && out.y.back() == pts.y[i]) return;
    out.x.push_back(pts.x[i]);
    out.y.push_back(pts.y[i]);
  };
  for (std::size_t i = 0; i < n;) {
    const double c = column(i);
    std::size_t j = i, lo = i, hi = i;
    while (j + 1 < n && column(j + 1) == c) {
      ++j;
      if (pts.y[j] < pts.y[lo]) lo = j;
      if (pts.y[j] > pts.y[hi]) hi = j;
    }
    keep(i);
    keep(std::min(lo, hi));
    keep(std::max(lo, hi));
    keep(j);
    i = j + 1;
  }
  return out;
}

void draw_line(gfx::Graphics& g, pg::Plot& plot, const Points& pts, int32_t style, int32_t pitch, int32_t colour) {
  if (style < 0) return;
  g.line_width(std::max(1, pitch));
  const Points few = thinned(pts, graphics_state.LastXmin, graphics_state.LastXmax, frame_columns(g));
  plot.lines(few.x, few.y, colour, line_type_of(style));
  g.line_width(1);
}

// The style row of slot k's profile.
const Profile_Style& style_of_slot(int32_t k) { return plot_preferences.profile_styles((k - 1) % N_Profile_Styles + 1); }

// The points of a profile inside its excluded regions, drawn again in the region colour.
void draw_excluded(gfx::Graphics& g, pg::Plot& plot, const murv::Diffraction_Pattern& p, const Profile_Info& info,
                   const Profile_Style& st, float xmin, float xmax) {
  const int32_t n = points_held(p, p.y);
  if (n < 2) return;
  const bool mono = info.kind == "MONO";
  for (int32_t r = 1; r <= std::min(info.nexcl, Max_Excluded_Regions); ++r) {
    const float lo = info.excl_min(r), hi = info.excl_max(r);
    if (lo > hi || lo >= xmax || hi <= xmin || lo > p.x(n) || hi < p.x(1)) continue;
    int32_t i1 = 1, i2 = n;
    while (i1 <= n && !(p.x(i1) >= lo && p.x(i1) <= hi)) ++i1;
    while (i2 >= 1 && !(p.x(i2) >= lo && p.x(i2) <= hi)) --i2;
    if (i2 - i1 + 1 < 2) continue;
    const Points pts = points_of(p, i1, i2, p.y);
    draw_markers(plot, pts, st.marker_type, st.marker_size, plot_preferences.excluded_colour);
    if (!mono) draw_line(g, plot, pts, st.line_style, st.line_pitch, plot_preferences.excluded_colour);
  }
}

// A profile's points, with its error bars for "MONO", in its style.
void draw_profile(gfx::Graphics& g, pg::Plot& plot, const murv::Diffraction_Pattern& p, const Profile_Info& info,
                  const Profile_Style& st, float xmin, float xmax) {
  const bool mono = info.kind == "MONO";
  const Points pts = points_of(p, 1, points_held(p, p.y), p.y);
  g.font(101);
  draw_markers(plot, pts, st.marker_type, st.marker_size, st.marker_colour);
  if (mono && points_held(p, p.sigma) >= int32_t(pts.x.size())) {
    const Points sig = points_of(p, 1, int32_t(pts.x.size()), p.sigma);
    plot.error_bars(pts.x, pts.y, sig.y, st.line_colour);
  }
  if (!mono) draw_line(g, plot, pts, st.line_style, st.line_pitch, st.line_colour);
  if (plot_preferences.show_excluded) draw_excluded(g, plot, p, info, st, xmin, xmax);
}

// The title over the frame: several profiles the multi-profile title; one profile the
// single-profile title when it has 5 characters or more, else the profile's own title
// without what follows "CELL:".
std::string plot_title(int32_t n) {
  if (n >= 2) return std::string(plot_preferences.multi_title.trimmed());
  if (plot_preferences.single_title.trimmed().size() >= 5) return std::string(plot_preferences.single_title.trimmed());
  if (n < 1) return "";
  return detail::title_without_cell(profile_slots.Profiles(n).title.trimmed());
}

// A title or axis label placed by position 2 "L", 3 "C", 4 "R" between the frame's sides,
// with its baseline at y (window units).
void placed_text(gfx::Graphics& g, int32_t position, float y, const std::string& text) {
  const Graphics_State& s = graphics_state;
  double x = 0.5 * double(s.FrameLeft + s.FrameRight) * double(s.WinUnitsX);
  gfx::Justify j = gfx::Justify::Centre;
  if (position == 2) x = s.FrameLeft * s.WinUnitsX, j = gfx::Justify::Left;
  if (position == 4) x = s.FrameRight * s.WinUnitsX, j = gfx::Justify::Right;
  g.justify(j);
  g.text(x, y, text);
  g.justify(gfx::Justify::Left);
}

// A title longer than the room beside its place is written smaller, so that both its ends
// stay on the window.
double title_scale(const std::string& title, const Text_Style& t) {
  return detail::fitting_scale(title.size(), double(t.size) / 1000.0, detail::title_room(t.position));
}

void draw_title(gfx::Graphics& g, pg::Plot& plot, int32_t n) {
  const Text_Style& t = plot_preferences.title_text;
  if (t.position == 1) return;
  whole_window(g);
  if (const double scale = title_scale(plot_title(n), t); scale < 1.0) detail::use_text_scaled(g, plot, t, scale);
  else use_text(g, plot, t);
  const std::size_t from = g.current().list.commands.size();
  placed_text(g, t.position, graphics_state.FrameTop * graphics_state.WinUnitsY + 0.5f * Milli_To_Unit2(t.size) *
                                                                                    graphics_state.WinUnitsY,
              plot_title(n));
  style_texts_since(g, from, t.style);
}

// The horizontal axis title under the numbers of the axis.
void draw_x_title(gfx::Graphics& g, pg::Plot& plot) {
  const Text_Style& t = plot_preferences.label_x_text;
  if (t.position == 1) return;
  const Graphics_State& s = graphics_state;
  const float numbers = Milli_To_Unit2(plot_preferences.scale_x_text.size);
  const float below = s.FrameBottom - 0.012f - 0.008f - numbers;
  const float baseline = std::max(below - 0.008f - 0.76f * Milli_To_Unit2(t.size), 0.004f);
  whole_window(g);
  use_text(g, plot, t);
  const std::size_t from = g.current().list.commands.size();
  placed_text(g, t.position, baseline * s.WinUnitsY, fio::trim(xspace.XAxisTitle));
  style_texts_since(g, from, t.style);
}

void draw_y_title(gfx::Graphics& g, pg::Plot& plot) {
  static const char* const codes[] = {"TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR", "B9"};
  const Text_Style& t = plot_preferences.label_y_text;
  if (t.position < 2 || t.position > 10) return;
  use_text(g, plot, t);
  const std::size_t from = g.current().list.commands.size();
  plot.y_title_coded(fio::trim(xspace.YAxisTitle), codes[t.position - 2], t.colour);
  style_texts_since(g, from, t.style);
}

void draw_axis(gfx::Graphics& g, pg::Plot& plot, bool vertical, float at) {
  const Text_Style& t = vertical ? plot_preferences.scale_y_text : plot_preferences.scale_x_text;
  use_text(g, plot, t);
  const std::size_t from = g.current().list.commands.size();
  if (vertical) plot.y_axis(at, "TN", t.colour);
  else plot.x_axis(at, "TN", t.colour);
  style_texts_since(g, from, t.style);
}

// With a .prf profile the numbers of the vertical axis below zero are covered by a patch of
// the background colour: the difference curve and the ticks lie there.
void hide_negative_numbers(gfx::Graphics& g, float ymin, float ymax) {
  const Graphics_State& s = graphics_state;
  if (!profile_slots.ProfilePRFloaded || !plot_preferences.hide_negative_y) return;
  const float bottom = s.FrameBottom * s.WinUnitsY, top = s.FrameTop * s.WinUnitsY;
  const float y0 = bottom + (0 - ymin) / (ymax - ymin) * (top - bottom);
  if (!(bottom < y0)) return;
  whole_window(g);
  g.colour_rgb(plot_preferences.frame_background);
  g.fill(gfx::FillKind::Solid);
  g.rectangle(0, 0.9 * double(bottom), s.FrameLeft * s.WinUnitsX, 0.9 * double(y0));
  g.fill(gfx::FillKind::Outline);
}

// A curve of the .prf profile: a line, or for "MONO" markers.
void draw_prf_curve(gfx::Graphics& g, pg::Plot& plot, const Points& pts, bool mono, int32_t colour, int32_t style,
                    int32_t pitch, int32_t marker, int32_t size) {
  if (mono) draw_markers(plot, pts, marker, size, colour);
  else draw_line(g, plot, pts, style, pitch, colour);
}

// The calculated and difference curves and the reflection ticks of the .prf profile.
void draw_prf_parts(gfx::Graphics& g, pg::Plot& plot, const murv::Diffraction_Pattern& p, const Profile_Info& info,
                    float xmin, float xmax) {
  const Graphics_State& gs = graphics_state;
  const Plot_Preferences& pr = plot_preferences;
  const bool mono = info.kind == "MONO";
  const int32_t m = std::min(points_held(p, p.y), points_held(p, p.ycalc));
  if (gs.ShowYcalc && m > 0) {
    const Points calc = points_of(p, 1, m, p.ycalc);
    draw_prf_curve(g, plot, calc, mono, pr.ycalc_colour, pr.ycalc_line_style, pr.ycalc_pitch, pr.ycalc_marker_type,
                   pr.ycalc_marker_size);
  }
  if (gs.ShowYdif && m > 0) {
    Points dif = points_of(p, 1, m, p.y);
    for (int32_t i = 1; i <= m; ++i)
      dif.y[std::size_t(i - 1)] = double(gs.DiffOffset - p.ycalc(i) + p.y(i));
    draw_prf_curve(g, plot, dif, mono, pr.ydif_colour, pr.ydif_line_style, pr.ydif_pitch, pr.ydif_marker_type,
                   pr.ydif_marker_size);
  }
  plot.select(true);
  g.colour_rgb(pr.reflection_colour);
  g.line_width(std::max(1, pr.reflection_pitch));
  const int32_t phases = std::min(gs.PRFPhases, Max_Prf_Phases);
  if (gs.ShowRefl && phases >= 1 && info.ref_pos.allocated() && info.ref_phase.allocated()) {
    const int32_t nrefl = std::min({info.nrefl, info.ref_pos.extent(1), info.ref_phase.extent(1)});
    const float lo = std::min(xmin, xmax), hi = std::max(xmin, xmax);
    for (int32_t r = 1; r <= nrefl; ++r) {
      const int32_t ph = info.ref_phase(r);
      const float x = info.ref_pos(r);
      if (ph < 1 || ph > phases || x < lo || x > hi) continue;  // outside the frame: clipped anyway
      g.line(x, gs.DiffOffset + gs.ReflTickTop(ph), x, gs.DiffOffset + gs.ReflTickBottom(ph));
    }
  }
  g.line_width(1);
}

void draw_target(gfx::Graphics& g) {
  const Graphics_State& s = graphics_state;
  g.line_width(1);
  g.fill(gfx::FillKind::Outline);
  g.colour_rgb(Black);
  g.line(0.5f * s.WinUnitsX, s.FrameBottom * s.WinUnitsY, 0.5f * s.WinUnitsX, s.FrameTop * s.WinUnitsY);
  g.line(s.FrameLeft * s.WinUnitsX, 0.5f * s.WinUnitsY, s.FrameRight * s.WinUnitsX, 0.5f * s.WinUnitsY);
  g.rectangle(500, 320, 700, 480);
  g.rectangle(400, 240, 800, 560);
}

// One entry a shown profile, one below the other: a line sample with a marker in the slot's
// colours and the file name in the line colour. A hidden profile has no entry (its curve is
// not drawn either). The entries stay inside the frame ("In left", "In right") or the window
// ("Out right"): a block whose longest name would run past that side moves left, no further
// than the frame's left side, and what then still does not fit is written smaller.
void draw_legend(gfx::Graphics& g, int32_t n) {
  const Text_Style& t = plot_preferences.legend_text;
  if (t.position < 2 || t.position > 4 || profile_slots.nperfiles > Max_Legend_Profiles) return;
  const Graphics_State& s = graphics_state;
  static constexpr float column[3] = {0.18f, 0.7f, 0.87f};
  constexpr double sample = 0.03, margin = 0.01;
  std::vector<int32_t> shown;
  std::size_t longest = 0;
  for (int32_t k = 1; k <= n; ++k) {
    if (k <= profile_slots.nperfiles && !profile_slots.Profile_Shown(k)) continue;
    shown.push_back(k);
    longest = std::max(longest, profile_slots.Profiles_Info(k).file_name.trimmed().size());
  }
  const double char_width = double(Milli_To_Unit(t.size)), wide = double(longest) * char_width / 0.9;
  const double edge = (t.position == 4 ? 1.0 : double(s.FrameRight)) - margin;
  double left = column[t.position - 2];
  if (t.position != 4) left = std::max(std::min(left, edge - 1.2 * sample - wide), double(s.FrameLeft) + margin);
  const double scale = detail::fitting_scale(longest, char_width, edge - left - 1.2 * sample);
  const double x = left * double(s.WinUnitsX), dx = sample * double(s.WinUnitsX);
  g.font(font_family(t.font));
  g.char_size(scale * char_width, scale * double(Milli_To_Unit2(t.size)));
  const std::size_t from = g.current().list.commands.size();
  int32_t row = 0;
  for (const int32_t k : shown) {
    const Profile_Style& st = style_of_slot(k);
    const double y = (0.8 - 0.02 * row++) * double(s.WinUnitsY);
    g.colour_rgb(st.line_colour);
    g.line(x, y, x + dx, y);
    if (has_marker(st.marker_type)) {
      g.colour_rgb(st.marker_colour);
      g.marker(x + 0.5 * dx, y, marker_of_type(st.marker_type), Milli_To_Unit2(st.marker_size));
    }
    g.colour_rgb(st.line_colour);
    g.text(x + 1.2 * dx, y - 0.35 * scale * double(Milli_To_Unit2(t.size) * s.WinUnitsY),
           std::string(profile_slots.Profiles_Info(k).file_name.trimmed()));
  }
  style_texts_since(g, from, t.style);
}

}  // namespace

void Draw_Graph2D_Picture(int32_t n, float xmin, float xmax, float ymin, float ymax) {
  Graphics_State& s = graphics_state;
  widen(xmin, xmax);
  widen(ymin, ymax);
  s.LastXmin = xmin, s.LastXmax = xmax, s.LastYmin = ymin, s.LastYmax = ymax;
  gfx::Graphics& g = res::graphics();
  whole_window(g);
  g.line_width(1);
  g.line_type(gfx::LineType::Solid);
  g.rotation(0);
  detail::paint_window_and_frame(g, plot_preferences.frame_background, plot_preferences.frame_foreground);

  pg::Plot plot(g);
  plot.area(s.FrameLeft, s.FrameBottom, s.FrameRight, s.FrameTop);
  plot.units(xmin, ymin, xmax, ymax);
  plot.clip(true);
  const Profile_Slots& slots = profile_slots;
  for (int32_t k = 1; k <= std::min(n, slots.nperfiles); ++k)
    if (slots.Profile_Shown(k))
      draw_profile(g, plot, slots.Profiles(k), slots.Profiles_Info(k), style_of_slot(k), xmin, xmax);

  draw_title(g, plot, n);
  draw_axis(g, plot, false, ymin);
  // The patch goes over the numbers, so the vertical axis is drawn first.
  draw_axis(g, plot, true, xmin);
  hide_negative_numbers(g, ymin, ymax);
  draw_y_title(g, plot);
  draw_x_title(g, plot);
  if (slots.ProfilePRFloaded) {
    const int32_t k = slots.ProfilePRFactive;
    if (k < 1) throw fio::ProgramStop("Fault /pelv_graphics/plot_graph2d/034");
    if (n < k) throw fio::ProgramStop("Fault /pelv_graphics/plot_graph2d/035");
    draw_prf_parts(g, plot, slots.Profiles(k), slots.Profiles_Info(k), xmin, xmax);
  }

  whole_window(g);
  if (root_window.ViewTarget) draw_target(g);
  g.line_width(2);
  plot.border(Black);
  g.line_width(1);
  whole_window(g);
  draw_legend(g, n);
}

void plot_graph2d(int32_t n, float xmin, float xmax, float ymin, float ymax) {
  New_Window_Bitmap();
  Draw_Graph2D_Picture(n, xmin, xmax, ymin, ymax);
  Put_Window_Bitmap();
}

void Plot_ReMake() {
  if (!Plot_ReMake_State()) {
    Draw_Empty_Screen();
    return;
  }
  const Graphics_State& s = graphics_state;
  plot_graph2d(profile_slots.nperfiles, s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax);
}

void Refresh_Graph() {
  const Graphics_State& s = graphics_state;
  const int32_t n = profile_slots.nperfiles;
  const std::string mode = Graphic_Mode();
  if (mode == "none") {
    Draw_Empty_Screen();
  } else if (mode == "single" || mode == "multi" || mode == "calculation") {
    plot_graph2d(n, s.PlotXmin, s.PlotXmax, s.PlotYmin, s.PlotYmax);
    if (mode != "calculation") return;
    // The overlay goes on the window, never into the bitmap; into a hard copy it is drawn too.
    if (s.HardCopyActive) {
      Draw_Calculation_Overlay();
    } else {
      res::select_window(0);
      Draw_Calculation_Overlay();
      res::update_window(0);
    }
  } else if (mode == "graph2dcontour") {
    Plot_Graph2DContour(n, s.PlotXmin, s.PlotXmax, s.ContourYmin, s.ContourYmax);
  } else if (mode == "graph3d") {
    Plot_Graph3D(n, s.FullXmin, s.FullXmax, s.FullYmin, s.FullYmax, s.View3DRotation, s.View3DElevation);
  } else if (mode == "graph3dsurf") {
    Plot_Graph3DSurf(s.View3DRotation, s.View3DElevation);
  }
}

}  // namespace pelv
