// The straight line through the points of a microstructural plot (Williamson-Hall or
// average size-strain), drawn as the calculated curve and listed with, for the
// size-strain plot, the apparent size and strain.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/utilities/surface.h"
#include "classic_plot/processing/tvm_fit2.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/os_services.h"
#include "kit/front_items/front_items.h"
#include "murvlib/murv_math_general.h"
#include "runtime/edit.h"
#include "runtime/format.h"

namespace tvm {

namespace {

namespace it = kit::items;

constexpr int32_t red = 255;

// The flags of the current curve's points, one a point.
void size_fit_points(int32_t n, bool value) {
  // The array grows but never shrinks, and keeps at least one element. Every flag is set, also
  // those past n, so nothing is left over from a longer curve.
  Tavimore_params& p = tavimore_params();
  if (!p.fit_point.allocated() || p.fit_point.ubound(1) < n) p.fit_point.allocate_extents({std::max(n, 1)});
  for (int32_t i = 1; i <= p.fit_point.ubound(1); ++i) p.fit_point(i) = value;
}

// Counts the points chosen among the first n. The flags must have been sized by size_fit_points
// before this is called.
int32_t flagged(int32_t n) {
  const Tavimore_params& p = tavimore_params();
  int32_t m = 0;
  for (int32_t i = 1; i <= n; ++i) m += p.fit_point(i) ? 1 : 0;
  return m;
}

void window_line(int32_t w, const std::string& line) { it::append_line(w, line); }

// The fitted line as curve Npat + 1 at every X of the current curve and at X = 0, in
// increasing X, drawn over the plot by draw_curves.
void store_line(int32_t current, float a, float b, Curves_painter draw_curves) {
  Tavimore_params& p = tavimore_params();
  const int32_t n = p.nombre_de_points(current), k = p.Npat + 1;
  // The extra element is X = 0, where the line shows its intercept even when the data start
  // further out.
  std::vector<float> xs(static_cast<std::size_t>(n) + 1);
  for (int32_t i = 1; i <= n; ++i) xs[static_cast<std::size_t>(i - 1)] = p.X(i, current);
  xs[static_cast<std::size_t>(n)] = 0.0f;
  std::vector<int32_t> order(xs.size());
  murv::sort_r(xs, n + 1, order);
  p.sup = true;
  for (int32_t i = 1; i <= n + 1; ++i) {
    // The sort leaves xs as it is and returns positions counted from 1, hence the two
    // subtractions. For X of 2.0, 1.5, 3.1 and the added 0 the order is 4, 2, 1, 3.
    const float x = xs[static_cast<std::size_t>(order[static_cast<std::size_t>(i - 1)] - 1)];
    p.X(i, k) = x;
    p.Y(i, k) = a + b * x;
  }
  p.nombre_de_points(k) = n + 1;
  Pattern_features& f = p.pattern(k);
  f.color = red;
  f.type = p.set_pattern(4).type;
  f.size = 0.0f;
  f.style = 1;
  // The pen width is read before the features of the current curve may be replaced from
  // MIC_pattern further down.
  f.pen_width = p.pattern(current).pen_width;
  p.trace_pattern(k) = true;
  p.data_file(k).title = "linear fit";
  p.plot_linear_fit = true;
  if (p.MIC_pattern.allocated() && current <= p.MIC_pattern.ubound(1)) p.pattern(current) = p.MIC_pattern(current);
  // The range of curves is widened to include the new slot before draw_curves is called.
  p.first_file = 1;
  p.last_file = p.Npat + 1;
  if (p.fenetre_principale != 0 && it::window_exists(p.fenetre_principale)) {
    // The picture opened here has to be closed by end_picture once the curves are drawn; without a
    // main window the line is stored but not drawn.
    Surface s(it::add_to_picture(p.fenetre_principale));
    draw_curves(s);
    it::end_picture(s.handle());
  }
}

}  // namespace

void fit_all_points_dialog_box(int32_t& all) {
  it::DialogItems items;
  dlg::Dialog d{items,
                [](it::DialogItems& its) {
                  its = {dlg::button(dlg::kind::yes, 10, 10, 50), dlg::button(dlg::kind::no, 70, 10, 50)};
                },
                "Fit all points ?", 150};
  // Any way of leaving the dialog other than Yes counts as No.
  all = dlg::open_dialog(d) == dlg::kind::yes ? 1 : 0;
}

void fit_points_dialog_box() {
  Tavimore_params& p = tavimore_params();
  const int32_t n = p.nombre_de_points(p.num_file_on_screen);
  // The flags are all set before the dialog opens, so Cancel leaves every point selected and the
  // fit goes on with all of them.
  size_fit_points(n, true);
  it::DialogItems items;
  // The boxes stand in columns of 20. Point 47 falls in column 2, row 6, at x = 210 and y = 70; if
  // it is the last one, the buttons sit below it at y = 85.
  const int32_t last_column = std::max(n - 1, 0) / 20, last_row = std::max(n - 1, 0) % 20;
  dlg::Dialog d{items,
                [&](it::DialogItems& its) {
                  its.clear();
                  for (int32_t i = 1; i <= n; ++i) {
                    const int32_t c = (i - 1) / 20, r = (i - 1) % 20;
                    const std::string label =
                        p.H_ref.allocated() && i <= p.H_ref.ubound(1) ? p.H_ref(i).hkl.trim() : std::string();
                    its.push_back(dlg::check(fio::edit_i(i, 3) + ": " + label, true, 10 + 100 * c, 10 * (r + 1), 100));
                  }
                  const int32_t x = 10 + 100 * last_column, y = 10 * (last_row + 1) + 15;
                  its.push_back(dlg::button(dlg::kind::ok, x, y));
                  its.push_back(dlg::button(dlg::kind::cancel, x + 50, y));
                },
                "Select points for the linear fit", 150 * (last_column + 1)};
  if (dlg::open_dialog(d) != dlg::kind::ok) return;
  // The check boxes were added before the buttons, so item i - 1 belongs to point i. Only cleared
  // boxes need work, since the flags already start as true.
  for (int32_t i = 1; i <= n; ++i)
    if (!dlg::ticked(d.items[static_cast<std::size_t>(i - 1)])) p.fit_point(i) = false;
}

// Least squares line y = a + b x over the flagged points, so a is the intercept and b the slope.
// It needs at least two flagged points with different x, and sig is read only when mwt is not
// zero, in which case the values used must not be zero.
void line_fit(std::span<const float> x, std::span<const float> y, std::span<const float> sig, int32_t n, int32_t mwt,
              float& a, float& b, float& siga, float& sigb, float& chi2) {
  const Tavimore_params& p = tavimore_params();
  // The data are indexed from 0 and the flags from 1.
  auto used = [&](int32_t i) { return p.fit_point(i + 1) != 0; };
  auto X = [&](int32_t i) { return static_cast<long double>(x[static_cast<std::size_t>(i)]); };
  auto Y = [&](int32_t i) { return static_cast<long double>(y[static_cast<std::size_t>(i)]); };
  auto S = [&](int32_t i) { return static_cast<long double>(sig[static_cast<std::size_t>(i)]); };
  long double sx = 0, sy = 0, ss = 0, st2 = 0, bb = 0;
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!used(i)) continue;
    const long double w = mwt != 0 ? 1.0L / (S(i) * S(i)) : 1.0L;
    sx += w * X(i), sy += w * Y(i), ss += w;
    ++m;
  }
  // Measuring x from its weighted mean separates the slope from the intercept. For the points
  // (0,1), (1,3) and (2,5) the mean is 1, st2 is 2 and bb is 4 / 2 = 2, and the intercept is (9 -
  // 3 * 2) / 3 = 1.
  const long double sxoss = sx / ss;
  for (int32_t i = 0; i < n; ++i) {
    if (!used(i)) continue;
    const long double t = mwt != 0 ? (X(i) - sxoss) / S(i) : X(i) - sxoss;
    st2 += t * t;
    bb += mwt != 0 ? t * Y(i) / S(i) : t * Y(i);
  }
  bb /= st2;
  const long double aa = (sy - sx * bb) / ss;
  long double sa = std::sqrt((1.0L + sx * sx / (ss * st2)) / ss), sb = std::sqrt(1.0L / st2), c2 = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!used(i)) continue;
    const long double r = Y(i) - aa - bb * X(i);
    // Without weights chi2 is the plain sum of the squared residuals, in the units of y squared.
    c2 += mwt != 0 ? (r / S(i)) * (r / S(i)) : r * r;
  }
  if (mwt == 0) {
    // The scatter of the points stands for their deviations; it needs three points.
    const long double sigdat = m > 2 ? std::sqrt(c2 / (m - 2)) : 0.0L;
    // Until here the unweighted deviations assume an error of 1 a point. With two points the line
    // passes through both and tells nothing of the scatter, so both deviations become 0.
    sa *= sigdat, sb *= sigdat;
  }
  a = static_cast<float>(aa), b = static_cast<float>(bb);
  siga = static_cast<float>(sa), sigb = static_cast<float>(sb), chi2 = static_cast<float>(c2);
}

void affichage_info_linear_fit(float intercept, float slope, float chi2, bool deviations) {
  Tavimore_params& p = tavimore_params();
  // An open window is kept and the new fit is added below the earlier ones.
  if (!it::window_exists(p.linear_fit_window)) {
    p.linear_fit_window = it::open_text_window(" ", 0.2, 0.0, 0.6, 0.3, it::text_window_style,
                                               it::select_font("courier", 8), it::load_icon("tavimore_icon"));
    register_drag_proc(p.linear_fit_window);
  }
  const int32_t w = p.linear_fit_window;
  for (const std::string& l : {std::string(" "), std::string(" Microstructural data: linear fit"),
                               " " + std::string(32, '-'), std::string(" "),
                               "    Data file: " + p.current_file_name.trim(), std::string(" "),
                               std::string("      y = a.x + b"), std::string(" ")})
    window_line(w, l);
  // The letters change places here: the window writes y = a.x + b, so its a is the slope, while in
  // line_fit a is the intercept.
  window_line(w, fio::line("(a,f10.5)", "      a = ", slope));
  window_line(w, fio::line("(a,f10.5)", "      b = ", intercept));
  window_line(w, " ");
  window_line(w, fio::line("(a,f10.6)", "   Chi2 = ", chi2));
  window_line(w, " ");
  if (!deviations) window_line(w, "    (fewer than three points: no standard deviations)");
  if (p.ASS_plot) {
    window_line(w, "    Apparent size and apparent strains are calculated from the Halder-Wagner approximation:");
    window_line(w, "    beta_f_star**2 = beta_f_star/app_size + 0.25*(app_strain*d_star)**2");
    window_line(w, " ");
    // A slope below eps would give an infinite or negative size, so a text replaces it; a slope of
    // 5 gives 200. The same test on the intercept keeps the square root from a negative value: an
    // intercept of 4 gives a strain of 4.
    if (slope < p.eps) window_line(w, " ===> Apparent size is not calculated: no size broadening");
    else window_line(w, fio::line("(a,f8.2)", " ===> Apparent size (A) = 1000./a   : ", 1000.0f / slope));
    if (intercept < p.eps) window_line(w, " ===> Apparent strain   = 2.sqrt(b) : not calculated !");
    else window_line(w, fio::line("(a,f8.2,a)", " ===> Apparent strain   = 2.sqrt(b) : ", 2.0f * std::sqrt(intercept), " E-04"));
    window_line(w, " ");
  }
  it::bring_to_front(w);
}

void linear_fit(Curves_painter draw_curves) {
  Tavimore_params& p = tavimore_params();
  if (p.Npat == 0) return;
  const int32_t current = p.num_file_on_screen, n = p.nombre_de_points(current);
  // The line is a new curve: refused when the store has no slot left for it.
  if (p.Npat + 1 > p.MaxCourbes) {
    p.info_box = it::message_box("! No free pattern slot for the fitted line !", "Tavimore message: Linear fit");
    return;
  }
  int32_t all = 0;
  fit_all_points_dialog_box(all);
  // Either branch sizes the flags for the current curve, which flagged and line_fit rely on.
  if (all == 1) size_fit_points(n, true);
  else fit_points_dialog_box();
  const int32_t m = flagged(n);
  if (m < 2) {
    p.info_box = it::message_box("! At least two points are needed for a linear fit !", "Tavimore message: Linear fit");
    return;
  }
  // The zeros in s only fill the argument: the fit is called with mwt = 0 and does not read them.
  std::vector<float> x(static_cast<std::size_t>(n)), y(x.size()), s(x.size(), 0.0f);
  for (int32_t i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = p.X(i, current), y[static_cast<std::size_t>(i - 1)] = p.Y(i, current);
  float a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0;
  line_fit(x, y, s, n, 0, a, b, siga, sigb, chi2);
  // The deviations exist only from three points on, and the last argument tells the window so.
  affichage_info_linear_fit(a, b, chi2, m > 2);
  store_line(current, a, b, draw_curves);
}

}  // namespace tvm
