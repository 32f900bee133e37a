// The data section of the PostScript page: each plotted pattern's hiding outline, markers
// and line, bars or filled curve, then the error bars, and the zero line of the difference
// curve. Points are drawn only inside the frame horizontally, clamped into it vertically.
#include <algorithm>
#include <cmath>
#include <string>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/drawing/hard_copies.h"
#include "classic_plot/drawing/hard_copy_support.h"
#include "runtime/edit.h"

namespace tvm {

namespace {

namespace hc = hard_copy;

Tavimore_params& P() { return tavimore_params(); }

// A slot outside the arrays counts as empty, and the count is held within the rows of X, so loops
// from 1 to the result stay inside that array.
int32_t points_of(const Tavimore_params& p, int32_t k) {
  if (k < 1 || k > p.nombre_de_points.ubound(1) || k > p.X.ubound(2)) return 0;
  return std::clamp(p.nombre_de_points(k), 0, p.X.ubound(1));
}

float page_x(const Tavimore_params& p, float x) { return p.X1PS + (x - p.first_X) * p.coef_gr_X_PS; }
float page_y(const Tavimore_params& p, float y) { return p.Y1PS + (y - p.first_y) * p.coef_gr_Y_PS; }
// Both edges count as inside; an undefined x fails the comparisons and is left out.
bool in_frame(const Tavimore_params& p, float x) { return x >= p.X1PS && x <= p.X2PS; }
float clamped(const Tavimore_params& p, float y) { return std::clamp(y, p.Y1PS, p.Y2PS); }

// The bounds are tested first, so the array is never read outside its range.
bool shown(const Tavimore_params& p, int32_t k) {
  return k >= 1 && k <= p.trace_pattern.ubound(1) && bool(p.trace_pattern(k));
}

void colour_line(int32_t colour) { write_hard_copy_line(conversion_tvmcouleur_pscouleur(colour) + " setrgbcolor"); }
// Half a point per pen unit: a pen width of 3 is written as 1.5.
void width_line(int32_t pen_width) {
  write_hard_copy_line(hc::fitted_f(0.5f * static_cast<float>(pen_width), 4, 1) + " setlinewidth");
}
std::string coordinate(float v) { return " " + hc::fitted_f(v, 8, 2); }

// Calls f(x, y) for each point of pattern k that is drawn: not excluded, inside the frame.
template <class F>
void for_each_drawn(int32_t k, F f) {
  const Tavimore_params& p = P();
  const int32_t n = points_of(p, k);
  for (int32_t i = 1; i <= n; ++i) {
    if (hc::excluded_point(i, k)) continue;
    const float x = page_x(p, p.X(i, k)), y = page_y(p, p.Y(i, k));
    // The finite test has to precede the clamping, which would turn an infinite y into a point on
    // the frame's edge.
    if (!in_frame(p, x) || !std::isfinite(y)) continue;  // an undefined value is not drawn
    f(i, x, clamped(p, y));
  }
}

void error_bars() {
  Tavimore_params& p = P();
  if (!p.sigY.allocated() || !p.sigma.allocated()) return;
  // With sigma_arrays the loop visits the patterns in drawing order, each with its own column of
  // sigY. Without it, only the last pattern is visited, with column 1.
  const int32_t from = p.sigma_arrays ? p.first_file : p.last_file;
  // A step of 0 would never end the loop, so it becomes 1. The sign of the step then decides which
  // end test applies.
  const int32_t step = p.step_file == 0 ? 1 : p.step_file;
  for (int32_t k = from; step > 0 ? k <= p.last_file : k >= p.last_file; k += step) {
    if (k < 1 || k > p.sigma.ubound(1) || !p.sigma(k) || !shown(p, k)) continue;
    const int32_t column = p.sigma_arrays ? k : 1;
    if (column > p.sigY.ubound(2)) continue;
    width_line(p.current_pen_width);
    for_each_drawn(k, [&](int32_t i, float x, float y) {
      if (i > p.sigY.ubound(1)) return;
      // The half-length on the page's own vertical scale.
      const float e = p.coef_gr_Y_PS * p.sigY(i, column);
      // Three segments per point: the bar, then a cap 4 points wide at each end. They only extend
      // the path; the single stroke after the loops paints the bars of all patterns.
      positionnement_ps(x, y - e);
      ligne_ps(x, y + e);
      positionnement_ps(x - 2, y + e);
      ligne_ps(x + 2, y + e);
      positionnement_ps(x - 2, y - e);
      ligne_ps(x + 2, y - e);
    });
  }
  write_hard_copy_line("stroke");
}

}  // namespace

// Patterns are painted one over the other in the order of for_each_pattern, and the error bars
// come last, on top of them.
void plot_ps() {
  Tavimore_params& p = P();
  hc::for_each_pattern(p, [&](int32_t k) {
    if (!shown(p, k)) return;
    hc::select_style(k);
    // Filling the area under the curve with the background colour hides what earlier patterns drew
    // there. The width and colour are set after it, since the fill leaves its own colour current.
    if (!p.hidden_part) gestion_parties_cachees_ps(k);
    width_line(p.current_pen_width);
    colour_line(p.current_color);
    if (p.current_size > p.eps) {
      write_hard_copy_line("newpath");
      for_each_drawn(k, [&](int32_t, float x, float y) {
        // trace_symbole_ps takes its centre from pixel_X and pixel_Y, not from arguments, so both
        // must be set before each call.
        p.pixel_X = x;
        p.pixel_Y = y;
        trace_symbole_ps(p.current_type, p.current_size, p.current_style);
      });
      write_hard_copy_line("stroke");
    }
    switch (p.current_style) {
      case 1: {
        // The first drawn point needs a moveto, since lineto without a current point is an error.
        // Points left out are bridged by a straight line.
        bool first = true;
        for_each_drawn(k, [&](int32_t, float x, float y) {
          if (first) positionnement_ps(x, y);
          else ligne_ps(x, y);
          first = false;
        });
        write_hard_copy_line("stroke");
        break;
      }
      case 4:
        for_each_drawn(k, [&](int32_t, float x, float y) {
          positionnement_ps(x, y);
          ligne_ps(x, p.Y1PS);
        });
        write_hard_copy_line("stroke");
        break;
      case 5: gestion_parties_cachees_ps(k); break;
      default: break;
    }
  });
  if (p.trace_sigma) error_bars();
}

// s is half the size of a symbol: squares have sides of 2 * s and the arcs radius s, while the bar
// of kind 8 reaches 2 * s each way. Kind 3 draws the upright cross and falls through to the
// diagonal one.
void trace_symbole_ps(int32_t kind, float s, int32_t style) {
  const Tavimore_params& p = P();
  const float x = p.pixel_X, y = p.pixel_Y;
  auto stroke = [](float x1, float y1, float x2, float y2) {
    positionnement_ps(x1, y1);
    ligne_ps(x2, y2);
    write_hard_copy_line("stroke");
  };
  auto square = [&](const char* last) {
    positionnement_ps(x - s, y - s);
    write_hard_copy_line(coordinate(0) + coordinate(2 * s) + " rlineto");
    write_hard_copy_line(coordinate(2 * s) + coordinate(0) + " rlineto");
    write_hard_copy_line(coordinate(0) + coordinate(-2 * s) + " rlineto");
    write_hard_copy_line(coordinate(-2 * s) + coordinate(0) + last);
  };
  switch (kind) {
    case 1:
    case 3:
      stroke(x - s, y, x + s, y);
      stroke(x, y - s, x, y + s);
      if (kind == 1) break;
      [[fallthrough]];
    case 2:
      stroke(x - s, y - s, x + s, y + s);
      stroke(x - s, y + s, x + s, y - s);
      break;
    // arc would add a line from an existing current point. The newpath in plot_ps and the stroke
    // or fill that ends each symbol leave none.
    case 4: write_hard_copy_line(coordinate(x) + coordinate(y) + coordinate(s) + " 0.00 360.00  arc stroke"); return;
    case 5: write_hard_copy_line(coordinate(x) + coordinate(y) + coordinate(s) + " 0.00 360.00  arc fill"); return;
    case 6:
      square(" rlineto");
      write_hard_copy_line("stroke");
      break;
    case 7: square(" rlineto fill"); break;
    case 8: stroke(x, y - 2 * s, x, y + 2 * s); break;
    default: return;
  }
  if (style == 1) {
    positionnement_ps(x, y);
    write_hard_copy_line("stroke");
  }
}

// Builds a polygon from the curve, the two lower corners of the frame and the first point again,
// then fills it. Style 5 fills with the pattern's colour as a visible area; other styles use the
// plot background to hide what lies beneath.
void gestion_parties_cachees_ps(int32_t k) {
  Tavimore_params& p = P();
  const bool regions = p.nombre_de_regions_exclues != 0 && !p.plot_in_excluded_regions;
  const bool jana = p.prof_fit_type.JANA2000_2006;
  const int32_t n = points_of(p, k);
  bool any = false;
  float x0 = 0, y0 = 0;
  for (int32_t i = 1; i <= n; ++i) {
    bool excluded = false;
    if (regions) test_zone_exclue(i, k, excluded);
    else excluded = jana && p.Y(i, 1) < p.eps && p.Y(i, 2) < p.eps;
    if (excluded) continue;
    const float x = page_x(p, p.X(i, k));
    if (!in_frame(p, x) || !std::isfinite(p.Y(i, k))) continue;
    const float y = clamped(p, page_y(p, p.Y(i, k)));
    if (!any) {
      colour_line(p.current_style == 5 ? p.current_color : p.back_plot_color);
      x0 = x;
      y0 = y;
      positionnement_ps(x, y);
      any = true;
    } else {
      ligne_ps(x, y);
    }
  }
  // With no point kept there is no moveto, so a lineto here would fail.
  if (!any) return;
  ligne_ps(p.X2PS, p.Y1PS);
  ligne_ps(p.X1PS, p.Y1PS);
  write_hard_copy_line(coordinate(x0) + coordinate(y0) + " lineto fill");
  write_hard_copy_line("stroke");
}

void trace_zero_difference_ps() {
  const Tavimore_params& p = P();
  const int32_t n = points_of(p, 3);
  // Both indices must name points of pattern 3. plot_patterns resets them to 0, and while either
  // stays 0 no line is written.
  if (p.premier_point < 1 || p.dernier_point < 1 || p.premier_point > n || p.dernier_point > n) return;
  colour_line(p.PRF_pattern(3).color);
  write_hard_copy_line("1 setlinewidth");
  // The zero level is decalage_difference, the offset of the difference curve, put on the page
  // like any other y.
  const float y = p.Y1PS + (p.decalage_difference - p.first_y) * p.coef_gr_Y_PS;
  positionnement_ps(page_x(p, p.X(p.premier_point, 3)), y);
  ligne_ps(page_x(p, p.X(p.dernier_point, 3)), y);
  write_hard_copy_line("stroke");
}

}  // namespace tvm
