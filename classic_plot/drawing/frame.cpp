// The graduations of both axes, the data-to-window mapping they give, and the frame with
// its tics, grid and graduation labels. The graduation search scales the range by powers of
// ten in single precision, as the labels it leads to depend on that rounding.
#include <algorithm>
#include <cmath>
#include <string>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/os_services.h"
#include "runtime/format.h"

namespace tvm {

namespace {

inline constexpr int32_t max_scalings = 45;      // beyond any finite single-precision range
// Bounds the count in steps_to, which would not end where adding a step no longer moves the
// single-precision sum towards hi.
inline constexpr int32_t max_graduations = 100000;

// A power of zero gives 1, so callers can divide by ten_to(m) even when nothing was scaled.
float ten_to(int32_t n) {
  float r = 1.0f;
  for (int32_t i = 0; i < n; ++i) r *= 10.0f;
  return r;
}

// The start both searches share: the range scaled until a tenth of it is at least 10 (m times)
// and the step rounded up to a multiple of the power of ten u just below it.
bool scaled_step(float& lo, float& hi, float& step, float& u, int32_t& m) {
  // For 0..73 the step 7.3 is too small, so one scaling (m = 1) gives 0..730 and a step of 73.
  // Then u = 10, the ratio 7.3 rounds up to 8, and the step is 80, which means 8 once the caller
  // divides by 10. The caller must undo the scaling of lo and hi as well.
  m = 0;
  // Written as a negation so that a NaN bound is refused too. The bounds are still unscaled here
  // and m is 0.
  if (!(hi > lo) || !std::isfinite(hi - lo)) return false;
  step = 0.1f * (hi - lo);
  // The cast truncates towards zero, so any step below 10 gives p < 1 and is scaled. A step of 10
  // or more is used as it stands, with m = 0.
  int32_t p = static_cast<int32_t>(std::log10(step));
  while (p < 1) {
    if (++m > max_scalings) return false;
    lo = 10.0f * lo;
    hi = 10.0f * hi;
    step = 0.1f * (hi - lo);
    p = static_cast<int32_t>(std::log10(step));
  }
  u = ten_to(p);
  const float ratio = step / u;
  int32_t q = static_cast<int32_t>(ratio);
  // A ratio within eps of the whole number below it counts as whole. Without the tolerance,
  // rounding noise just above 7 would turn the step into 8 u.
  if (std::fabs(static_cast<float>(q) - ratio) > tavimore_params().eps) ++q;
  step = u * static_cast<float>(q);
  return true;
}

// The smallest n >= 0 with first + n step >= hi.
int32_t steps_to(float first, float step, float hi) {
  // Each value is computed afresh from n instead of being summed, so rounding errors do not pile
  // up. When first is already at or beyond hi the result is 0.
  int32_t n = 0;
  while (first + static_cast<float>(n) * step < hi && n < max_graduations) ++n;
  return n;
}

// One axis as graduate sees it. The plain members are copies of the settings, while the references
// bind to the plot parameters, so graduate's results land there directly. new_graduations fills it
// by position, so the member order must match its two braced lists.
struct Axis {
  bool grad_auto, auto_first, auto_last;
  float first_grad;
  float& last_grad;
  Graduation_item& grad;
  float zmin, zmax;
  float& div;
  float& lower;  // borne_inf
  float& upper;  // borne_sup
  float& first;  // first_X, first_y
  float& last;   // last_X, last_y
  bool& shown;
};

// Chooses the graduations of one axis, then the window limits first and last that the mapping
// uses. An empty or non-finite range goes straight to the fallback at the end.
void graduate(Axis a) {
  a.shown = a.zmax > a.zmin && std::isfinite(a.zmax - a.zmin);
  if (a.shown && !a.grad_auto) {
    // With fixed graduations the count is an input and the step follows from it: 10 to 60 with nb
    // = 5 gives a step of 10.
    const float lo = a.auto_first ? a.zmin : a.first_grad;
    const float hi = a.auto_last ? a.zmax : a.last_grad;
    a.shown = a.grad.nb >= 1;
    a.div = a.shown ? (hi - lo) / static_cast<float>(a.grad.nb) : 0.0f;
    a.lower = lo;
    a.upper = hi;
  } else if (a.shown) {
    // The searches scale their bounds and divide them back, which may change the last digits, so
    // they work on copies and zmin and zmax stay exact.
    float lo = a.zmin, hi = a.zmax, step = 0, last = 0, first = 0;
    int32_t count = 0;
    if (a.auto_first && a.auto_last) {
      graduations_automatiques(lo, hi, step, count, first, last);
    } else if (!a.auto_first) {
      first = a.first_grad;
      new_graduations_automatiques(lo, hi, step, count, first, last);
    } else {
      // An automatic first and a fixed last graduation: the automatic step from the
      // automatic first graduation, up to the last graduation given.
      graduations_automatiques(lo, hi, step, count, first, last);
      // Rounds down so that no graduation passes the given last one: from 0 in steps of 8 with 50
      // given, the count is 6 and the last is 48. A given last below the first makes the count
      // negative, which hides the graduations.
      count = step > 0 ? static_cast<int32_t>(std::floor((a.last_grad - first) / step)) : -1;
      last = first + static_cast<float>(count) * step;
    }
    // The count found overwrites grad.nb, the same field the fixed branch reads as its input.
    a.div = step;
    a.grad.nb = count;
    a.lower = first;
    a.upper = last;
    a.shown = count >= 0 && step > 0;
  }
  if (!a.shown) {
    a.div = 0;
    a.lower = a.zmin;
    a.upper = a.zmax;
  }
  // An automatic end moves the window out to the graduation: data over 0..73 with steps of 8 is
  // shown over 0..80. A fixed end, or an axis without graduations, keeps the limit of the zoom
  // window.
  a.first = a.auto_first && a.shown ? a.lower : a.zmin;
  a.last = a.auto_last && a.shown ? a.upper : a.zmax;
  // An empty window still needs a finite mapping.
  if (!(a.last > a.first) || !std::isfinite(a.last - a.first)) a.last = a.first + 1.0f;
}

// The label of a graduation value with d decimals, without blanks.
std::string graduation_label(float v, int32_t d) {
  // The format's second character tells whether it is an integer format. Such a format gets the
  // value cast to an integer, any other the float itself.
  fio::FStr<16> fmt;
  format_ecriture(v, d, fmt);
  const std::string f(fmt.trimmed());
  const std::string s = f.size() > 1 && f[1] == 'I' ? fio::line(f, static_cast<int32_t>(v)) : fio::line(f, v);
  return std::string(fio::trim(s));
}

// The most decimals any graduation of an axis needs, at most 4.
int32_t label_decimals(int32_t nb, float div, float lower) {
  // One number of decimals serves the whole axis, so its labels look alike. A negative nb skips
  // the loop and gives 0.
  int32_t d = 0;
  for (int32_t j = 0; j <= nb; ++j) {
    int32_t dj = 0;
    determ_format(static_cast<float>(j) * div + lower, dj, 4);
    d = std::max(d, dj);
  }
  return std::min(d, 4);
}

// The frame's edges in double precision, as the surface takes positions.
struct Edges {
  explicit Edges(const Frame& f)
      : gauche(f.gauche), droite(f.droite), haut(f.haut), bas(f.bas), largeur(f.largeur), hauteur(f.hauteur) {}
  double gauche, droite, haut, bas, largeur, hauteur;
};

void draw_frame_lines(Surface& s, const Tavimore_params& p) {
  // Thicknesses are in thousandths of the window. A thickness of 0 leaves out the frame's lines
  // only, as the tics test their own thicknesses.
  s.pen(p.frame_color, 0, 0.001 * p.frame_line_thickness);
  if (p.frame_line_thickness == 0) return;
  const Frame& c = p.cadre;
  if (p.X_line_up) s.line(c.gauche, c.haut, c.droite, c.haut);
  if (p.Y_line_right) s.line(c.droite, c.haut, c.droite, c.bas);
  if (p.X_line_down) s.line(c.droite, c.bas, c.gauche, c.bas);
  if (p.Y_line_left) s.line(c.gauche, c.bas, c.gauche, c.haut);
}

void draw_x_graduations(Surface& s, Tavimore_params& p) {
  const Edges c(p.cadre);
  const int32_t nb = p.grad_X.nb;
  const int32_t d = label_decimals(nb, p.div_x, p.borne_inf_x);
  use_font(s, p.grad_X.font);
  // The distance of graduation j from the left edge, in portions of the window. It is not 0 for j
  // = 0 when the first graduation differs from first_X.
  auto at = [&](int32_t j) { return static_cast<double>((static_cast<float>(j) * p.div_x + p.borne_inf_x - p.first_X) * p.coef_gr_X); };
  const double spacing = at(1) - at(0);
  for (int32_t j = 0; j <= nb; ++j) {
    const float v = static_cast<float>(j) * p.div_x + p.borne_inf_x;
    const double x = c.gauche + at(j);
    if (p.major_X_tics.thickness != 0) {
      s.pen(p.frame_color, 0, 0.001 * p.major_X_tics.thickness);
      const double len = 0.0025 * p.major_X_tics.length;
      // The grid line spans the frame and takes the place of the major tics on both edges.
      if (p.grille_X) {
        s.line(x, c.bas, x, c.bas - c.hauteur);
      } else {
        if (p.X_line_down) s.line(x, c.bas, x, c.bas - len);
        if (p.X_line_up) s.line(x, c.haut, x, c.haut + len);
      }
    }
    // Minor tics are drawn in the interval before graduation j, so j = 0 has none. X_tics_number
    // counts the subdivisions: 4 gives three tics, at 1/4, 2/4 and 3/4 of the spacing back from x.
    if (j >= 1 && p.X_tics_number != 1 && p.minor_X_tics.thickness != 0) {
      const double len = 0.0025 * p.minor_X_tics.length;
      for (int32_t t = 1; t <= p.X_tics_number - 1; ++t) {
        s.pen(p.frame_color, 0, 0.001 * p.minor_X_tics.thickness);
        const double xm = x - (static_cast<double>(t) / p.X_tics_number) * spacing;
        if (p.X_line_down) s.line(xm, c.bas, xm, c.bas - len);
        if (p.X_line_up) s.line(xm, c.haut, xm, c.haut + len);
      }
    }
    if (p.grad_X.write) {
      const std::string label = graduation_label(v, d);
      // Centres the label on an assumed width of 0.01 per character: four characters start 0.02
      // left of the graduation.
      s.text(label, x - 0.01 * static_cast<double>(label.size()) * 0.5, c.bas + 0.02, p.grad_X.color, -1);
    }
  }
}

void draw_y_graduations(Surface& s, Tavimore_params& p) {
  const Edges c(p.cadre);
  const int32_t nb = p.grad_Y.nb;
  const int32_t d = label_decimals(nb, p.div_y, p.borne_inf_y);
  use_font(s, p.grad_Y.font);
  auto at = [&](int32_t j) { return static_cast<double>((static_cast<float>(j) * p.div_y + p.borne_inf_y - p.first_y) * p.coef_gr_Y); };
  const double spacing = at(1) - at(0);
  for (int32_t j = 0; j <= nb; ++j) {
    const float v = static_cast<float>(j) * p.div_y + p.borne_inf_y;
    // Window positions grow downwards while values grow upwards, hence the subtraction from the
    // bottom edge.
    const double y = c.bas - at(j);
    // Without write_neg_grad a negative graduation loses its label but keeps its tics.
    if (p.grad_Y.write && (v >= 0 || p.write_neg_grad)) {
      const std::string label = graduation_label(v, d);
      // Labels end at the left of the frame. With impression set the measured text width places
      // them 0.01 away; otherwise 0.01 per character is assumed and the gap is 0.02.
      const double x = p.impression ? c.gauche - 0.01 - s.text_extent(label).first
                                    : c.gauche - 0.02 - 0.01 * static_cast<double>(label.size());
      s.text(label, x, y - 0.015, p.grad_Y.color, -1);
    }
    if (p.major_Y_tics.thickness != 0) {
      s.pen(p.frame_color, 0, 0.001 * p.major_Y_tics.thickness);
      const double len = 0.0025 * p.major_Y_tics.length;
      if (p.grille_Y) {
        s.line(c.gauche, y, c.gauche + c.largeur, y);
      } else {
        if (p.Y_line_left) s.line(c.gauche, y, c.gauche + len, y);
        if (p.Y_line_right) s.line(c.droite, y, c.droite - len, y);
      }
    }
    if (j >= 1 && p.Y_tics_number != 1 && p.minor_Y_tics.thickness != 0) {
      const double len = 0.0025 * p.minor_Y_tics.length;
      s.pen(p.frame_color, 0, 0.001 * p.minor_Y_tics.thickness);
      for (int32_t t = 1; t <= p.Y_tics_number - 1; ++t) {
        const double ym = c.bas - (at(j) - (static_cast<double>(t) / p.Y_tics_number) * spacing);
        if (p.Y_line_left) s.line(c.gauche, ym, c.gauche + len, ym);
        if (p.Y_line_right) s.line(c.droite, ym, c.droite - len, ym);
      }
    }
  }
}

}  // namespace

void graduations_automatiques(float& lo, float& hi, float& step, int32_t& count, float& first, float& last) {
  float u = 1.0f;
  int32_t m = 0;
  if (!scaled_step(lo, hi, step, u, m)) {
    lo /= ten_to(m);
    hi /= ten_to(m);
    // A zero step and a count of -1 are how graduate learns that the axis has no graduations.
    step = 0;
    count = -1;
    first = lo;
    last = hi;
    return;
  }
  const float ratio = lo / u;
  int32_t r = static_cast<int32_t>(ratio);
  // The cast truncates towards zero, so a negative fraction needs one more step down to stay at or
  // below lo: -2.5 becomes -2, then -3, while an exact -2 stays.
  if (ratio < 0 && static_cast<float>(r) != ratio) --r;
  // The first graduation is a multiple of u, not of the step: 35..108 gives a step of 8 and
  // graduations 35, 43, 51 up to 115.
  first = u * static_cast<float>(r);
  count = steps_to(first, step, hi);
  last = first + static_cast<float>(count) * step;
  if (m > 0) {
    const float scale = ten_to(m);
    lo /= scale;
    hi /= scale;
    step /= scale;
    first /= scale;
    last /= scale;
  }
}

void new_graduations_automatiques(float& lo, float& hi, float& step, int32_t& count, float first, float& last) {
  float u = 1.0f;
  int32_t m = 0;
  if (!scaled_step(lo, hi, step, u, m)) {
    lo /= ten_to(m);
    hi /= ten_to(m);
    step = 0;
    count = -1;
    last = hi;
    return;
  }
  const float scale = ten_to(m);
  // The given first graduation must carry the same power of ten as lo, hi and step before the
  // steps are counted.
  const float scaled_first = first * scale;
  // With first 0, hi 73 and step 8, ten steps reach hi, so the count is 8 and last is 64. When
  // fewer than two steps are needed the count is negative and graduate shows none.
  count = steps_to(scaled_first, step, hi) - 2;
  last = scaled_first + static_cast<float>(count) * step;
  if (m > 0) {
    lo /= scale;
    hi /= scale;
    step /= scale;
    last /= scale;
  }
}

void new_graduations() {
  Tavimore_params& p = tavimore_params();
  graduate({p.grad_auto_X, p.auto_first_grad_X, p.auto_last_grad_X, p.first_grad_X, p.last_grad_X, p.grad_X, p.zoom_Xmin,
            p.zoom_Xmax, p.div_x, p.borne_inf_x, p.borne_sup_x, p.first_X, p.last_X, p.grad_X_shown});
  graduate({p.grad_auto_Y, p.auto_first_grad_Y, p.auto_last_grad_Y, p.first_grad_Y, p.last_grad_Y, p.grad_Y, p.zoom_Ymin,
            p.zoom_Ymax, p.div_y, p.borne_inf_y, p.borne_sup_y, p.first_y, p.last_y, p.grad_Y_shown});
  // Both coefficients need the limits graduate has just set. An empty window at 5 has become 5..6
  // by then, so the divisor is 1 and not 0.
  p.coef_gr_X = p.cadre.largeur / (p.last_X - p.first_X);
  p.coef_gr_Y = p.cadre.hauteur / (p.last_y - p.first_y);
}

void new_trace_cadre(Surface& s) {
  // Reads the steps, bounds and coefficients that new_graduations stored, so that must have run
  // first. An axis not shown has no usable step or count, hence the two tests; the frame's lines
  // are drawn either way.
  Tavimore_params& p = tavimore_params();
  draw_frame_lines(s, p);
  if (p.grad_X_shown) draw_x_graduations(s, p);
  if (p.grad_Y_shown) draw_y_graduations(s, p);
}


}  // namespace tvm
