// The pattern curves: lines, bars and areas in each pattern's style, markers, hidden parts,
// error bars, the section lines across a stack of patterns, the excluded regions, and the
// zero and reference lines.
#include <cmath>
#include <vector>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/pattern_io/plot_files.h"

namespace tvm {

namespace {

namespace m = mapping;

// Turns the stored points into lines, bars, polygons, markers and error bars on the surface passed
// in, with trace_des_points running the patterns from first_file to last_file. Curve points are
// mapped to frame coordinates, dropped when they lie outside the frame horizontally and clamped
// vertically. Later steps lean on state left by earlier ones: the style and colour are read after
// get_plot_features, and the line pass records the first and last point index that
// trace_zero_difference needs. Error bars take their position from pixel_X and pixel_Y, which must
// be set before each call.
inline constexpr float no_marker_size = 1.0e-5f;

Tavimore_params& P() { return tavimore_params(); }

bool excluded_point(int32_t i, int32_t k) {
  bool e = false;
  test_zone_exclue(i, k, e);
  return e;
}

// Skipped in a partial repaint: only the clicked tics' pattern, or the picked points' slot.
bool skipped_in_partial_repaint(const Tavimore_params& p, int32_t k) {
  if (p.click_on_tic) {
    const bool profile = m::refinement_profile(p) || p.prof_fit_type.CIF;
    // After a click on tics, a refinement profile or CIF plot lets pattern 4 through besides the
    // selected tics' pattern: with 5 selected, patterns 1 to 3 are skipped.
    if (profile && k != 4 && k != p.selected_tics_file) return true;
    const bool single_crystal_plot = p.F2calc_F2obs_plot || p.sintheta_plot || p.Flipping_ratio_plot;
    if (p.KV_Xtal && single_crystal_plot && k != p.selected_tics_file) return true;
  }
  return (p.click_on_background_point || p.click_on_point) && k != p.Npat;
}

// The colour a line takes inside an excluded region.
int32_t excluded_line_colour(const Tavimore_params& p, int32_t k, bool line_style) {
  // Hidden lines are still drawn, but in the background colour, so the callers need no separate
  // case for them.
  if (!p.plot_in_excluded_regions) return p.back_plot_color;
  // The refinement profiles mark their regions themselves: their lines stay hidden there.
  if (line_style && (m::refinement_profile(p) || (p.prof_fit_type.CIF && k == 3))) return p.back_plot_color;
  return p.excluded_region_color;
}

// Whether this line records the span of the difference curve for its zero line.
bool records_difference_span(const Tavimore_params& p, int32_t k) {
  return p.prof_fit_type.Korvalin || (p.prof_fit_type.JANA2000_2006 && k == 3);
}

// Styles 1-4: the line through the points that pass the clipping rule, or bars down to the
// frame's bottom edge.
void draw_line_style(Surface& s, int32_t k) {
  Tavimore_params& p = P();
  const int32_t style = p.current_style;
  const bool regions = p.nombre_de_regions_exclues != 0;
  const bool bars = style == 4;
  // Regions and bars use pen style 0 whatever the pattern's style; otherwise style 2 gives 1 and
  // style 3 gives 2.
  const int32_t pen_style = regions || bars ? 0 : style == 2 ? 1 : style == 3 ? 2 : 0;
  if (!regions) s.pen(p.current_color, pen_style, 0, p.current_pen_width);
  const bool span = !bars && records_difference_span(p, k);
  const int32_t n = m::points_of(p, k);
  bool have_previous = false, previous_excluded = false;
  float last_x = 0, last_y = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const bool excluded = regions && excluded_point(i, k);
    // The pen is chosen again only after a point outside the regions, so the segment leaving a
    // region keeps the region's colour: with points 5 to 7 excluded, the segments 4-5 to 7-8 take
    // it and 8-9 returns to the curve's.
    if (regions && (i == 1 || !previous_excluded)) {
      if (excluded) s.pen(excluded_line_colour(p, k, !bars), 0, 0, p.current_pen_width);
      else s.pen(p.current_color, 0, 0, p.current_pen_width);
    }
    // Updated before the frame test, so points off the frame still count in the choice of pen.
    previous_excluded = excluded;
    const float x = m::px(p, p.X(i, k));
    // A point off the frame is passed over without breaking the line: the next one inside is
    // joined to the last one drawn.
    if (!m::inside(p, x)) continue;
    const float y = m::clamp_y(p, m::py(p, p.Y(i, k)));
    if (bars) {
      s.line(x, p.cadre.bas, x, y);
      continue;
    }
    if (have_previous) s.line(last_x, last_y, x, y);
    have_previous = true;
    last_x = x;
    last_y = y;
    if (span) {
      // 0 means no span yet: the first point drawn sets premier_point and the last one
      // dernier_point, giving 12 and 480 when points 12 to 480 are in the frame.
      if (p.premier_point == 0) p.premier_point = i;
      p.dernier_point = i;
    }
  }
}

void draw_markers(Surface& s, int32_t k) {
  Tavimore_params& p = P();
  if (std::fabs(p.current_size) <= no_marker_size) return;
  s.pen(p.current_color, 0, 0, p.current_pen_width);
  const bool regions = p.nombre_de_regions_exclues != 0;
  const bool phase_tics = p.colored_tics && k == 4 && (p.prof_fit_type.Korvalin || p.prof_fit_type.JANA2000_2006);
  const int32_t n = m::points_of(p, k);
  for (int32_t i = 1; i <= n; ++i) {
    const float x = m::px(p, p.X(i, k));
    if (!m::inside(p, x)) continue;
    p.pixel_X = x;
    p.pixel_Y = m::clamp_y(p, m::py(p, p.Y(i, k)));
    int32_t colour = p.current_color;
    if (regions) {
      if (excluded_point(i, k)) colour = p.plot_in_excluded_regions ? p.excluded_region_color : p.back_plot_color;
      // Chosen again for each point, as the region's or a phase's colour would otherwise carry
      // over to the next marker.
      s.pen(colour, 0, 0, p.current_pen_width);
    }
    // Point i of pattern 4 takes its phase from H_ref(i), and phase 2 the colour of pattern 2.
    // This comes after the region test, so the phase pen wins over the region's.
    if (phase_tics && p.H_ref.allocated() && i <= p.H_ref.ubound(1)) {
      const int32_t phase = p.H_ref(i).i_phase;
      if (phase >= 1 && phase <= p.pattern.ubound(1)) s.pen(p.pattern(phase).color, 0, 0, 1);
    }
    trace_symbole(s, p.current_type, p.current_size, colour);
  }
}

// Refinement profiles shown as single-crystal data get markers only, unless the user chose.
void single_crystal_defaults(Tavimore_params& p) {
  if (!p.KV_Xtal || p.modif_pattern_style || p.sup || !p.PRF_pattern.allocated()) return;
  for (int32_t k = 1; k <= 3 && k <= p.PRF_pattern.ubound(1); ++k) {
    p.PRF_pattern(k).style = 0;
    if (!p.modif_pattern_marker) {
      p.PRF_pattern(k).type = 4;
      p.PRF_pattern(k).size = 2.5f;
    }
  }
}

void draw_error_bars(Surface& s) {
  Tavimore_params& p = P();
  if (!p.sigY.allocated() || !p.sigma.allocated()) return;
  const bool regions = p.nombre_de_regions_exclues != 0;
  auto visit = [&](int32_t k) {
    if (k < 1 || k > p.sigma.ubound(1) || !p.sigma(k) || !m::shown(p, k)) return;
    // Without separate sigma arrays only column 1 is used, and it belongs to last_file, the one
    // pattern visited below.
    const int32_t column = p.sigma_arrays ? k : 1;
    if (column > p.sigY.ubound(2)) return;
    const Pattern_features& style = p.pattern(k);
    s.pen(style.color, 0, 0, style.pen_width);
    const int32_t n = std::min(m::points_of(p, k), p.sigY.ubound(1));
    bool previous_excluded = false;
    for (int32_t i = 1; i <= n; ++i) {
      const bool excluded = regions && excluded_point(i, k);
      if (regions && (i == 1 || !previous_excluded)) {
        if (excluded) s.pen(p.plot_in_excluded_regions ? p.excluded_region_color : p.back_plot_color);
        else s.pen(style.color, 0, 0, style.pen_width);
      }
      previous_excluded = excluded;
      const float x = m::px(p, p.X(i, k));
      if (!m::inside(p, x)) continue;
      p.pixel_X = x;
      p.pixel_Y = m::clamp_y(p, m::py(p, p.Y(i, k)));
      // The sigma is scaled to frame units as a half length: 5 with a coefficient of 0.002 gives
      // 0.01 each way.
      plot_error_bar(s, p.coef_gr_Y * p.sigY(i, column));
    }
  };
  if (!p.sigma_arrays) {
    visit(p.last_file);
    return;
  }
  for (int32_t k = p.first_file; p.step_file > 0 ? k <= p.last_file : k >= p.last_file; k += p.step_file) visit(k);
}

// The drawable points of pattern k: outside the regions (or drawn there too) and inside the
// frame horizontally.
void drawable_points(int32_t k, std::vector<double>& xs, std::vector<double>& ys) {
  const Tavimore_params& p = P();
  const bool skip_regions = p.nombre_de_regions_exclues != 0 && !p.plot_in_excluded_regions;
  const int32_t n = m::points_of(p, k);
  for (int32_t i = 1; i <= n; ++i) {
    if (skip_regions && excluded_point(i, k)) continue;
    const float x = m::px(p, p.X(i, k));
    if (!m::inside(p, x)) continue;
    xs.push_back(x);
    ys.push_back(m::clamp_y(p, m::py(p, p.Y(i, k))));
  }
}

}  // namespace

void trace_des_points(Surface& s) {
  Tavimore_params& p = P();
  single_crystal_defaults(p);
  // A negative step walks the stack backwards: from 5 to 1 by -2 draws 5, 3 and 1.
  for (int32_t k = p.first_file; p.step_file > 0 ? k <= p.last_file : k >= p.last_file; k += p.step_file) {
    if (!m::shown(p, k) || skipped_in_partial_repaint(p, k)) continue;
    get_plot_features(k);
    // The area under the curve is painted before its line and markers, which it would otherwise
    // cover.
    if (!p.hidden_part) gestion_parties_cachees(s, k);
    if (p.current_style >= 1 && p.current_style <= 4) draw_line_style(s, k);
    else if (p.current_style == 5) gestion_parties_cachees(s, k);
    draw_markers(s, k);
    if (p.file_type.RIETVELD && !p.plot_zero_difference && k == 3) p.premier_point = p.dernier_point = 0;
  }
  if (p.lines_3d) trace_3dlines(s);
  if (p.trace_sigma) draw_error_bars(s);
}

void plot_error_bar(Surface& s, float half) {
  const Tavimore_params& p = tavimore_params();
  const double x = p.pixel_X, y = p.pixel_Y, d = half;
  s.line(x, y - d, x, y + d);
  s.line(x - 0.005, y - d, x + 0.005, y - d);
  s.line(x - 0.005, y + d, x + 0.005, y + d);
}

void gestion_parties_cachees(Surface& s, int32_t k) {
  const Tavimore_params& p = tavimore_params();
  std::vector<double> xs, ys;
  drawable_points(k, xs, ys);
  // Style 5 fills with the pattern's colour and then puts the background brush back; the other
  // styles fill with the brush already selected and only set the edge's pen.
  if (p.current_style == 5) s.brush(p.current_color);
  else s.pen(p.back_plot_color);
  plot_polygone(s, static_cast<int32_t>(xs.size()), k);
  if (p.current_style == 5) s.brush(p.back_plot_color);
}

void plot_polygone(Surface& s, int32_t n, int32_t k) {
  const Tavimore_params& p = tavimore_params();
  std::vector<double> xs, ys;
  drawable_points(k, xs, ys);
  if (xs.empty() || n <= 0) return;
  xs.resize(std::min<std::size_t>(xs.size(), static_cast<std::size_t>(n)));
  ys.resize(xs.size());
  const double first_x = xs.front(), first_y = ys.front(), last_x = xs.back();
  // Closes the outline along the frame's bottom: a curve from (0.1, 0.4) to (0.9, 0.6) with bas =
  // 0.05 gains (0.9, 0.05), (0.1, 0.05) and (0.1, 0.4).
  xs.insert(xs.end(), {last_x, first_x, first_x});
  ys.insert(ys.end(), {p.cadre.bas, p.cadre.bas, first_y});
  s.polygon(xs, ys);
}

void trace_3dlines(Surface& s) {
  const Tavimore_params& p = tavimore_params();
  // A step of 0 or less would keep the loop from advancing, so it becomes 1.
  const int32_t step = std::max(p.lines3D_step, 1);
  const bool skip_regions = p.nombre_de_regions_exclues != 0 && !p.plot_in_excluded_regions;
  s.pen(p.common_color, 0, 0, p.common_pen_width);
  const int32_t n = m::points_of(p, p.last_file);
  for (int32_t i = 1; i <= n; i += step) {
    std::vector<double> xs, ys;
    for (int32_t k = p.first_file; p.step_file > 0 ? k <= p.last_file : k >= p.last_file; k += p.step_file) {
      // A shorter pattern of the stack has no point i: the line passes it by.
      if (i > m::points_of(p, k)) continue;
      if (skip_regions && excluded_point(i, k)) continue;
      const float x = m::px(p, p.X(i, k));
      if (!m::inside(p, x)) continue;
      xs.push_back(x);
      ys.push_back(m::clamp_y(p, m::py(p, p.Y(i, k))));
    }
    if (xs.size() >= 2) s.polyline(xs, ys);
  }
}

void trace_zero_difference(Surface& s) {
  const Tavimore_params& p = tavimore_params();
  const int32_t n = m::points_of(p, 3);
  // Indices of 0 mean no span was recorded, and larger ones than the pattern has would read past
  // its points.
  if (p.premier_point < 1 || p.dernier_point < 1 || p.premier_point > n || p.dernier_point > n) return;
  const float y = m::py(p, p.decalage_difference);
  s.pen(p.PRF_pattern(3).color, 0, 0, 1);
  s.line(m::px(p, p.X(p.premier_point, 3)), y, m::px(p, p.X(p.dernier_point, 3)), y);
}

void trace_ligne_horizontale(Surface& s) {
  const Tavimore_params& p = tavimore_params();
  const float y = m::py(p, p.Y_line_value);
  s.pen(0, 0, 0, 1);
  s.line(p.cadre.gauche, y, m::px(p, p.last_X), y);
}

void trace_ligne_verticale(Surface& s) {
  const Tavimore_params& p = tavimore_params();
  const float x = m::px(p, p.X_line_value);
  s.pen(0, 0, 0, 1);
  s.line(x, p.cadre.bas, x, m::py(p, p.last_y));
}

}  // namespace tvm
