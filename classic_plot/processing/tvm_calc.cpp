// Moves of curves on the plot: the cascade shift and the offset of one curve. They change
// the stored values; the caller redraws.
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "classic_plot/records/dialog_state.h"
#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/utilities/surface.h"
#include "classic_plot/processing/tvm_int.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "classic_plot/processing/tvm_X_space.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/math.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/os_services.h"
#include "kit/front_items/front_items.h"
#include "murvlib/fourier_fft.h"
#include "runtime/edit.h"
#include "runtime/format.h"

namespace tvm {

namespace {

// Both arms of the conditional are references into the store, so the += changes the stored X or Y
// itself. Points are numbered from 1, and a curve without points is left alone. The standard
// deviations do not follow, since a constant shift does not change them.
void move(int32_t n, bool along_x, float by) {
  Tavimore_params& p = tavimore_params();
  for (int32_t i = 1; i <= p.nombre_de_points(n); ++i) (along_x ? p.X(i, n) : p.Y(i, n)) += by;
}

}  // namespace

// Any other axis name returns with nothing moved. With shift 10 and curves 1, 2 and 4 plotted out
// of four, curve 2 moves by 10 and curve 4 by 30: the hidden curve 3 still uses up its step.
void shift_calc(const std::string& axis, float shift) {
  Tavimore_params& p = tavimore_params();
  if (axis != "X" && axis != "Y") return;
  // The calculated curve lives in slot Npat + 1 and takes part only while sup is set.
  const int32_t last = p.Npat + (p.sup ? 1 : 0);
  // The multiplier grows for every curve, plotted or not; curve 1 stays.
  for (int32_t n = 2; n <= last; ++n)
    if (p.trace_pattern(n)) move(n, axis == "X", static_cast<float>(n - 1) * shift);
}

void offset_calc(const std::string& axis, float offset, int32_t n) {
  Tavimore_params& p = tavimore_params();
  if (axis != "X" && axis != "Y") return;
  const int32_t last = p.Npat + (p.sup ? 1 : 0);
  // Zero is free to mean "every plotted curve" because curves are numbered from 1.
  if (n == 0) {
    // Callers that name no curve (command files, a reopened plot) move every plotted curve.
    for (int32_t k = 1; k <= last; ++k)
      if (p.trace_pattern(k)) move(k, axis == "X", offset);
    return;
  }
  // A curve named by its number moves even when it is not plotted. The limit here is the size of
  // the store, not Npat, and a negative or too large n is ignored.
  if (n >= 1 && n <= static_cast<int32_t>(p.nombre_de_points.ubound(1))) move(n, axis == "X", offset);
}

// --- Fourier filtering ---------------------------------------------------------------
// The transforms are Murvlib's packed real transform: d(1) the mean term, d(2) the term of
// frequency L/2, d(2j+1), d(2j+2) frequency j; the inverse gives the values times L/2.
bool smooft(std::vector<float>& y, int32_t n, float pts, int32_t nmax) {
  // The n given is twice the number of data points, so half of M covers the points plus at least
  // pts zeros. These zeros keep the two ends of the curve from mixing, because the transform
  // treats its input as periodic.
  const auto nmin = static_cast<int32_t>(static_cast<float>(n) + 2.0f * pts);
  int32_t m = 2;
  while (m < nmin) m *= 2;
  // For 100 points the command passes n = 200 and nmax = 400. A window of 28 needs 256, so M = 256
  // passes; a window of 29 needs 258, so M becomes 512 and is refused. The vector itself must hold
  // M values because the filter loop below reaches d(M), although only the first L are
  // transformed. Nothing in y has changed at this point.
  if (m > nmax || static_cast<int32_t>(y.size()) < m) {
    tavimore_params().info_box = kit::items::message_box(
        fio::FStr<80>(" M is too big! ....m = " + fio::edit_i(m, 6) + "  Maximun: " + fio::edit_i(nmax, 6)).trim(),
        "Tavimore message: ");
    return false;
  }
  // The factor 1 - cnst * j * j falls to zero at j = M / pts. With pts = 10 and M = 256 that is
  // 25.6: frequency 25 keeps about 0.046 of its amplitude and frequency 26 is removed. A wider
  // window therefore cuts at a lower frequency.
  const float cnst = (pts / static_cast<float>(m)) * (pts / static_cast<float>(m));
  for (int32_t j = n; j < m; ++j) y[static_cast<std::size_t>(j)] = 0;
  const int32_t l = m / 2;
  const float fl = static_cast<float>(l);
  const std::span<float> values(y.data(), static_cast<std::size_t>(l));
  auto d = [&y](int32_t i) -> float& { return y[static_cast<std::size_t>(i - 1)]; };  // d(1) is y[0]
  fourier::Real_Fft(values, 1);
  // The mean term is only divided by L, so the average level passes unfiltered. The inverse
  // multiplies by L/2, which leaves the result at half scale; the caller has to double it.
  d(1) /= fl;
  float fac = 1.0f;
  for (int32_t j = 1; j <= l - 1; ++j) {
    const int32_t k = 2 * j + 1;
    // The parabola only falls as j grows, so once the factor has reached zero the remaining terms
    // can be cleared without computing it again. Starting fac at 1 lets the first frequency
    // through this test.
    if (std::abs(fac) > 1.0e-8f) {
      fac = std::max(0.0f, (1.0f - cnst * static_cast<float>(j) * static_cast<float>(j)) / fl);
      d(k) *= fac;
      d(k + 1) *= fac;
    } else {
      d(k) = d(k + 1) = 0;
    }
  }
  d(2) *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / fl);
  fourier::Real_Fft(values, -1);
  return true;
}

// Filters the pattern on screen into slot Npat + 1 and leaves the source values alone. click_on_ok
// stays true only when a curve was made, since the cancelled and refused paths clear it.
void calcul_fourier_filtering() {
  Tavimore_params& p = tavimore_params();
  int32_t& fourier_window = dialog_state().fourier_window;  // kept from one use to the next
  const int32_t src = p.num_file_on_screen, nb = p.nombre_de_points(src), m = p.Npat + 1;
  p.click_on_ok = false;
  dialog_box_enter_integer("points in window", fourier_window);
  // The cap is applied to the remembered value itself, so the next use of the dialog starts from
  // the capped number.
  fourier_window = std::min(fourier_window, 1000);
  if (!p.click_on_ok || fourier_window <= 0) {
    p.click_on_ok = false;
    return;
  }
  // Four times the number of points is the room smooft may use for its power of two, and the same
  // 4 * nb is passed as its limit. An empty pattern gives a limit of 0, which smooft refuses.
  std::vector<float> w(static_cast<std::size_t>(4 * nb), 0.0f);
  for (int32_t i = 1; i <= nb; ++i) w[static_cast<std::size_t>(i - 1)] = p.Y(i, src);
  // A refused window makes no curve: the filtered values do not exist.
  if (!smooft(w, 2 * nb, static_cast<float>(fourier_window), 4 * nb)) {
    p.click_on_ok = false;
    return;
  }
  p.sup = true;
  for (int32_t i = 1; i <= nb; ++i) {
    p.X(i, m) = p.X(i, src);
    // The factor 2 undoes the half scale that smooft leaves.
    p.Y(i, m) = 2.0f * w[static_cast<std::size_t>(i - 1)];
  }
  p.nombre_de_points(m) = nb;
  p.data_file(m).title = "Fourier_smoothed_curve";
  p.sup_comment = "! " + p.data_file(src).title.trim() + " smoothed_curve with a window of " +
                  fio::edit_i(fourier_window, 2) + " points";
  if (p.log_file) write_log_file("          " + p.sup_comment.trim());
}

// --- normalization ---------------------------------------------------------------------
// Scales each plotted curve so that its highest point becomes the rate; a curve whose
// highest point is zero or negative cannot be scaled and is left as it was.
void data_normalization() {
  Tavimore_params& p = tavimore_params();
  float rate = 100.0f;
  kit::items::DialogItems& items = dialog_state().normalization;
  dlg::Dialog d{items,
                [&](kit::items::DialogItems& its) {
                  its = {dlg::label("Enter normalization rate: [100]:", 5, 10), dlg::field(dlg::value_text(rate), 25, 21, 50),
                         dlg::button(dlg::kind::ok, 25, 43), dlg::button(dlg::kind::cancel, 75, 43)};
                },
                "", 150, {{2, "1."}}};
  p.click_on_ok = false;
  if (dlg::open_dialog(d) == dlg::kind::ok) {
    // An entry that cannot be read ends the command before any curve is scaled, with click_on_ok
    // still false.
    if (!dlg::read_real(d.items[1], rate)) return;
    // A rate below eps would flatten or invert the curves, so the default of 100 takes its place.
    if (rate < p.eps) rate = 100.0f;
    std::string skipped;
    for (int32_t n = 1; n <= p.Npat + (p.sup ? 1 : 0); ++n) {
      if (!p.trace_pattern(n) || p.nombre_de_points(n) < 1) continue;
      // Starting from the lowest float rather than zero gives an all-negative curve its true
      // maximum, which the test after the loop then rejects.
      float ymax = -std::numeric_limits<float>::max();
      for (int32_t i = 1; i <= p.nombre_de_points(n); ++i) ymax = std::max(ymax, p.Y(i, n));
      if (!(ymax > 0)) {
        skipped += " " + std::to_string(n);
        continue;
      }
      // With a highest point of 250 and a rate of 100, f is 0.4: a Y of 50 becomes 20 and its
      // deviation of 5 becomes 2. Scaling both by the same factor keeps the relative error of each
      // point.
      const float f = rate / ymax;
      const bool sig = p.sigma_arrays && p.sigma.allocated() && p.sigma(n) && p.sigY.allocated();
      for (int32_t i = 1; i <= p.nombre_de_points(n); ++i) {
        p.Y(i, n) *= f;
        if (sig) p.sigY(i, n) *= f;
      }
    }
    if (!skipped.empty())
      p.info_box = kit::items::message_box("Highest intensity zero or negative: pattern(s)" + skipped + " not normalized",
                                           dlg::message_title);
    if (p.log_file) write_log_file("           ===> normalization_rate: " + fio::edit_f(rate, 10, 4));
    p.click_on_ok = true;
  }
  // This also runs after Cancel. The user's Y zoom is copied from the zoom limits after the
  // extrema have been recomputed, so the order of these lines matters.
  calcul_extrema();
  p.user_zoom_ymin = p.zoom_Ymin;
  p.user_zoom_ymax = p.zoom_Ymax;
}

// --- derivative and smoothing of the pattern on screen -----------------------------------
// The first derivative from the spline through the points: N - 1 points.
void calcul_derivative() {
  // Works on copies of the pattern on screen and writes the result to slot Npat + 1. Clearing sup
  // on refusal means that no calculated curve is shown as the result, not even an earlier one.
  Tavimore_params& p = tavimore_params();
  const int32_t src = p.num_file_on_screen, nb = p.nombre_de_points(src), m = p.Npat + 1;
  if (nb < 3) {
    p.sup = false;
    p.info_box = kit::items::message_box("Not enough points for a derivative", dlg::message_title);
    return;
  }
  const auto size = static_cast<std::size_t>(nb);
  std::vector<float> x(size), y(size), d1(size), d2(size);
  for (int32_t i = 1; i <= nb; ++i) x[static_cast<std::size_t>(i - 1)] = p.X(i, src), y[static_cast<std::size_t>(i - 1)] = p.Y(i, src);
  // The second derivatives come first because the first derivative is computed from them.
  derivee_seconde(x, y, nb, d2);
  derivee_premiere(x, y, nb - 1, d1, d2);
  // The last point has no derivative here, so a pattern of 500 points gives a curve of 499, each
  // at the X of its source point.
  for (int32_t i = 1; i <= nb - 1; ++i) {
    p.X(i, m) = p.X(i, src);
    p.Y(i, m) = d1[static_cast<std::size_t>(i - 1)];
  }
  p.nombre_de_points(m) = nb - 1;
  p.data_file(m).title = "derivative_curve";
  p.sup_comment = "! " + p.data_file(src).title.trim() + " derivative_curve";
  p.sup = true;
}

// Smooths the pattern on screen into slot Npat + 1. As with the Fourier filter, click_on_ok is
// still true at the end only when a curve was made: Cancel, a count of zero or less and too short
// a pattern clear it.
void calcul_smoothing() {
  Tavimore_params& p = tavimore_params();
  const int32_t src = p.num_file_on_screen, nb = p.nombre_de_points(src), m = p.Npat + 1;
  p.click_on_ok = false;
  dialog_box_enter_integer("iterations", p.nb_iter);
  // The cap of 100 is written back to the parameters, so it also holds for the next use.
  p.nb_iter = std::min(p.nb_iter, 100);
  if (!p.click_on_ok || p.nb_iter <= 0) {
    p.click_on_ok = false;
    return;
  }
  if (nb < 6) {
    p.click_on_ok = false;
    p.info_box = kit::items::message_box("Not enough points for a smoothing", dlg::message_title);
    return;
  }
  std::vector<float> w(static_cast<std::size_t>(nb));
  // The smoothing works in place on this copy, so the measured Y values are kept.
  for (int32_t i = 1; i <= nb; ++i) w[static_cast<std::size_t>(i - 1)] = p.Y(i, src);
  smoothing_proc(w, nb, p.nb_iter);
  p.sup = true;
  for (int32_t i = 1; i <= nb; ++i) {
    p.X(i, m) = p.X(i, src);
    p.Y(i, m) = w[static_cast<std::size_t>(i - 1)];
  }
  p.nombre_de_points(m) = nb;
  p.data_file(m).title = "smoothed_curve";
  p.sup_comment = "! " + p.data_file(src).title.trim() + " smoothed_curve with " + fio::edit_i(p.nb_iter, 2) +
                  " iterations:";
  if (p.log_file) write_log_file("          " + p.sup_comment.trim());
}

// --- sum, difference, average and multiplication ----------------------------------------
namespace {

// The first and second plotted patterns of 1..Npat (0 when there is none).
std::pair<int32_t, int32_t> first_plotted() {
  // The search stops at Npat, so the calculated curve is never taken as an operand. With patterns
  // 2, 5 and 6 plotted the result is {2, 5}. A nonzero second value implies a nonzero first one.
  const Tavimore_params& p = tavimore_params();
  int32_t a = 0, b = 0;
  for (int32_t n = 1; n <= p.Npat; ++n) {
    if (!p.trace_pattern(n)) continue;
    if (a == 0) a = n;
    else if (b == 0) b = n;
  }
  return {a, b};
}

bool has_sigmas(int32_t n) {
  const Tavimore_params& p = tavimore_params();
  // The order of the tests matters: sigma(n) is read only once the array is known to exist and to
  // reach n.
  return p.sigma_arrays && p.sigma.allocated() && n <= static_cast<int32_t>(p.sigma.ubound(1)) && p.sigma(n) &&
         p.sigY.allocated();
}

// The grids of the patterns do not match: message, log warning, no calculated curve.
void grids_differ(const std::string& operation) {
  Tavimore_params& p = tavimore_params();
  p.info_box = kit::items::message_box("! X values are not identical !", "Tavimore message: " + operation);
  if (p.log_file) {
    write_log_file(" => WARNING: X values are not identical !");
    write_log_file(" ");
  }
  // Without sup, whatever the slot still holds no longer counts as a calculated curve.
  p.sup = false;
}

// Too few plotted patterns for the operation: there is no reference grid.
bool enough_patterns(int32_t needed, const std::string& operation) {
  // For one pattern the first value decides, for two the second. Callers may use first_plotted
  // without testing for zero once this has returned true.
  const auto [a, b] = first_plotted();
  if ((needed == 1 && a != 0) || (needed == 2 && b != 0)) return true;
  Tavimore_params& p = tavimore_params();
  p.info_box = kit::items::message_box(needed == 1 ? "! No pattern is plotted !" : "! Two patterns must be plotted !",
                                       "Tavimore message: " + operation);
  p.sup = false;
  return false;
}

// Adds into slot Npat + 1 the Y of every plotted pattern with as many points as r, at the
// points whose X lies within 0.005 of r's; the number of patterns taken. titles (when
// given) collects their titles whole, each followed by " \ ".
int32_t sum_on_grid(int32_t r, std::string* titles) {
  Tavimore_params& p = tavimore_params();
  const int32_t m = p.Npat + 1, nb = p.nombre_de_points(r);
  // The slot may hold an earlier calculated curve, and the loops below add to it, so it has to
  // start from zero.
  for (int32_t i = 1; i <= nb; ++i) p.Y(i, m) = 0.0f;
  int32_t count = 0;
  std::string list;
  for (int32_t n = 1; n <= p.Npat; ++n) {
    // A pattern with another number of points is left out whole. The reference r always passes
    // this test, so the count is at least 1 when r is plotted.
    if (!p.trace_pattern(n) || p.nombre_de_points(n) != nb) continue;
    list += p.data_file(n).title.trim() + " \\ ";
    for (int32_t i = 1; i <= nb; ++i)
      if (std::abs(p.X(i, r) - p.X(i, n)) < 0.005f) p.Y(i, m) += p.Y(i, n);
    ++count;
  }
  if (titles) *titles = list;
  return count;
}

// Fills only X and the number of points. The Y values that sum_on_grid has already put in the slot
// stay, so the two can follow each other.
void copy_grid(int32_t r) {
  Tavimore_params& p = tavimore_params();
  const int32_t m = p.Npat + 1;
  p.nombre_de_points(m) = p.nombre_de_points(r);
  for (int32_t i = 1; i <= p.nombre_de_points(r); ++i) p.X(i, m) = p.X(i, r);
}

// "a - b" within 64 characters, as much of each piece as still fits.
fio::FStr<64> difference_label(int32_t a, int32_t b) {
  const Tavimore_params& p = tavimore_params();
  return fio::FStr<64>(p.data_file(a).title.trim() + " - " + p.data_file(b).title.trim());
}

}  // namespace

void addition() {
  Tavimore_params& p = tavimore_params();
  if (!enough_patterns(1, "Summed curve")) return;
  const int32_t r = first_plotted().first;
  // A count of 1 means that only the reference itself was taken: it is the only plotted pattern,
  // or no other has as many points. Its copy would not be a sum, so it is refused.
  if (sum_on_grid(r, nullptr) == 1) return grids_differ("Summed curve");
  p.sup = true;
  copy_grid(r);
  p.data_file(p.Npat + 1).title = "summed_curve";
}

void moyenne() {
  Tavimore_params& p = tavimore_params();
  if (!enough_patterns(1, "Averaged curve")) return;
  const int32_t r = first_plotted().first, m = p.Npat + 1;
  std::string titles;
  const int32_t count = sum_on_grid(r, &titles);
  if (count == 1) return grids_differ("Averaged curve");
  p.sup = true;
  // The comment keeps its 128 characters: as many of the titles as fit.
  p.sup_comment = "! Average curve: " + titles.substr(0, 111);
  copy_grid(r);
  // The sum in the slot is turned into a mean in place: three patterns with 30, 33 and 36 at one X
  // give 99, then 33. The count cannot be zero here, because the reference was taken.
  const float inverse = 1.0f / static_cast<float>(count);
  for (int32_t i = 1; i <= p.nombre_de_points(m); ++i) p.Y(i, m) *= inverse;
  p.data_file(m).title = "averaged_curve";
  if (p.log_file) write_log_file("          " + p.sup_comment.trim());
}

void soustraction() {
  Tavimore_params& p = tavimore_params();
  if (!enough_patterns(2, "Difference curve")) return;
  auto [a, b] = first_plotted();
  // Both labels are built before a and b may be swapped, so the index of the chosen radio button
  // still finds the right text afterwards.
  const fio::FStr<64> labels[2] = {difference_label(a, b), difference_label(b, a)};
  kit::items::DialogItems items;
  dlg::Dialog d{items,
                [&](kit::items::DialogItems& its) {
                  its = {dlg::radio(labels[0].trim(), true, 5, 10, 100), dlg::radio(labels[1].trim(), false, 5, 25, 100),
                         dlg::button(dlg::kind::ok, 10, 45), dlg::button(dlg::kind::cancel, 60, 45)};
                },
                "- Difference curve -", 160};
  // sup is cleared before the dialog opens, so Cancel leaves no calculated curve on the plot.
  p.sup = false;
  if (dlg::open_dialog(d) != dlg::kind::ok) return;
  const bool second = dlg::radio_code(d.items, 0, 2, 0) == 1;
  // After the swap the rest of the routine always computes a - b, with a setting the step and the
  // tolerance.
  if (second) std::swap(a, b);
  p.sup_comment = "! " + labels[second ? 1 : 0].str();
  const int32_t m = p.Npat + 1, nmin = std::min(p.nombre_de_points(a), p.nombre_de_points(b));
  int32_t k = 0;
  for (int32_t i = 1; i <= nmin; ++i) {
    // The local step is taken backwards, except at the first point, which has no predecessor and
    // looks forward. A quarter of it is the tolerance, for example 0.005 for a step of 0.02; the
    // absolute value serves X scales that run downwards.
    p.step = i == 1 ? p.X(2, a) - p.X(1, a) : p.X(i, a) - p.X(i - 1, a);
    const float tolerance = std::abs(0.25f * p.step);
    // Equal indices are tried first, which settles patterns on the same grid without a search.
    // With X of 10.00, 10.02, 10.04 in a and 10.02, 10.04, 10.06 in b, the first point finds no
    // partner, the second matches b's first and the third b's second, so k ends at 2. Writing at k
    // packs the matches without gaps.
    if (std::abs(p.X(i, a) - p.X(i, b)) < tolerance) {
      ++k;
      p.X(k, m) = p.X(i, a);
      p.Y(k, m) = p.Y(i, a) - p.Y(i, b);
      continue;
    }
    // The search in b starts after the points already matched.
    for (int32_t j = k + 1; j <= p.nombre_de_points(b); ++j)
      if (std::abs(p.X(i, a) - p.X(j, b)) < tolerance) {
        ++k;
        p.X(k, m) = p.X(j, b);
        p.Y(k, m) = p.Y(i, a) - p.Y(j, b);
        break;
      }
  }
  if (k == 0) {
    grids_differ("Difference curve");
  } else {
    p.sup = true;
    p.nombre_de_points(m) = k;
    p.data_file(m).title = "difference_curve";
  }
  if (p.log_file) write_log_file("          " + p.sup_comment.trim());
}

// Multiplies X and Y of curve n by the coefficients asked; a coefficient below eps is 1.
void enter_coef(int32_t n) {
  Tavimore_params& p = tavimore_params();
  float cx = 1.0f, cy = 1.0f;
  kit::items::DialogItems items;
  dlg::Dialog d{items,
                [&](kit::items::DialogItems& its) {
                  its = {dlg::label("X multiplying coefficient:", 5, 10), dlg::field(dlg::value_text(cx), 25, 21, 50),
                         dlg::label("Y multiplying coefficient:", 5, 43), dlg::field(dlg::value_text(cy), 25, 54, 50),
                         dlg::button(dlg::kind::ok, 25, 76), dlg::button(dlg::kind::cancel, 75, 76)};
                },
                fio::edit_i(n, 3) + "- " + p.data_file(n).title.trim(), 150, {{2, "1."}, {4, "1."}}};
  p.click_on_ok = false;
  if (dlg::open_dialog(d) != dlg::kind::ok) return;
  p.click_on_ok = true;
  // Both fields are read before anything is multiplied, so one unreadable entry leaves the whole
  // curve as it was.
  if (!dlg::read_real(d.items[1], cx) || !dlg::read_real(d.items[3], cy)) return;
  if (cx < p.eps) cx = 1.0f;
  if (cy < p.eps) cy = 1.0f;
  // The deviations belong to Y, so they take the Y coefficient and not the X one.
  const bool sig = has_sigmas(n);
  for (int32_t i = 1; i <= p.nombre_de_points(n); ++i) {
    p.X(i, n) *= cx;
    p.Y(i, n) *= cy;
    if (sig) p.sigY(i, n) *= cy;
  }
  if (p.log_file) write_log_file(fio::line("(10x,i3,2f8.4)", n, cx, cy));
}

// --- centroid of the drawn range ---------------------------------------------------------
namespace {

// Turns a data X into a plot coordinate, with first_X falling on the left edge of the frame. The
// centroid markers go through this function and portion_y, so they follow the drawn range.
double portion_x(float x) {
  const Tavimore_params& p = tavimore_params();
  return (x - p.first_X) * p.coef_gr_X + p.cadre.gauche;
}
double portion_y(float y) {
  const Tavimore_params& p = tavimore_params();
  // The subtraction makes a larger y a smaller coordinate, because surface coordinates grow
  // downwards.
  return p.cadre.bas - (y - p.first_y) * p.coef_gr_Y;
}

void centroid_line(int32_t window, const std::string& line) {
  kit::items::append_line(window, line);
  if (tavimore_params().log_file) write_log_file(line);
}

}  // namespace

void calcul_centroide(Surface& paint) {
  Tavimore_params& p = tavimore_params();
  Centroid_memory& mem = p.centroid;
  const int32_t k_ = p.num_file_on_screen;
  auto X = [&](int32_t i) { return p.X(i, k_); };
  auto Y = [&](int32_t i) { return p.Y(i, k_); };
  // First and last point inside the drawn range, with 0 for none. The sums below run over all
  // indices between them.
  int32_t ia = 0, ib = 0;
  for (int32_t i = 1; i <= p.nombre_de_points(k_); ++i)
    if (p.first_X <= X(i) && X(i) <= p.last_X) {
      if (ia == 0) ia = i;
      ib = i;
    }
  // The background means take three points at each end: fewer than three points in the
  // range, a range of one X or a zero net sum give no centroid.
  auto refuse = [&] {
    p.info_box = kit::items::message_box("! Not enough points in the displayed range for a centroid !",
                                         "Tavimore message: Centroid");
  };
  // The test for zero comes first because X(0) is not a point. The equal X test protects the
  // division in the slope.
  if (ia == 0 || ib - ia + 1 < 3 || X(ia) == X(ib)) return refuse();
  float ymax = 1.0e-9f;
  for (int32_t i = ia; i <= ib; ++i)
    if (Y(i) > ymax) ymax = Y(i), mem.x_max = X(i);
  const float third = 1.0f / 3.0f;
  // The background is a straight line between the means of three points at each end. If the means
  // are 12 at X = 30 and 20 at X = 34, the slope is 2 and the background at X = 32 is 16.
  const float bl = (Y(ia) + Y(ia + 1) + Y(ia + 2)) * third, br = (Y(ib - 2) + Y(ib - 1) + Y(ib)) * third;
  const float slope = (br - bl) / (X(ib) - X(ia));
  auto B = [&](float x) { return bl + slope * (x - X(ia)); };
  auto net = [&](int32_t i) { return Y(i) - B(X(i)); };
  float s0 = 0, s1 = 0;
  // The net values keep their sign, so points under the background count against the sum. Net
  // values of 2, 6 and 2 at 31, 32 and 33 give s0 = 10 and s1 = 320, hence a centroid of 32.
  for (int32_t i = ia; i <= ib; ++i) s0 += net(i), s1 += net(i) * X(i);
  if (s0 == 0.0f) return refuse();
  const float bmax = B(mem.x_max), c = s1 / s0;
  paint.pen(65280);
  paint.line(portion_x(mem.x_max), portion_y(bmax), portion_x(mem.x_max), portion_y(ymax));
  paint.pen(255);
  paint.line(portion_x(X(ia)), portion_y(bl), portion_x(X(ib)), portion_y(br));
  // The first point at or past the centroid (d spacings run downwards); at the first point
  // of the range there is nothing before it to interpolate from.
  const bool d_scale = p.X_space == 3;
  for (int32_t k = ia; k <= ib; ++k) {
    if (!(d_scale ? X(k) <= c : X(k) >= c)) continue;
    // The height at the centroid is interpolated between the two points around it: net values of 4
    // at 32.0 and 8 at 32.1 give 5 at 32.025.
    mem.intensity = k == ia ? net(k) : net(k - 1) + (net(k) - net(k - 1)) * (c - X(k - 1)) / (X(k) - X(k - 1));
    break;
  }
  const float ic = mem.intensity;
  paint.line(portion_x(c), portion_y(br), portion_x(c), portion_y(br + ic));
  float integrated = 0, moment2 = 0;
  for (int32_t i = ia; i <= ib; ++i) {
    if (Y(i) > B(X(i))) integrated += Y(i);
    moment2 += net(i) * (X(i) - c) * (X(i) - c);
  }
  // For a Gaussian peak the full width at half maximum is about 2.355 standard deviations, so a
  // variance of 0.04 gives about 0.471. The absolute value is needed because signed net values can
  // make the variance negative.
  const float fwhm = 2.0f * std::sqrt(2.0f * std::log(2.0f)) * std::sqrt(std::abs(moment2 / s0));
  paint.line(portion_x(c - fwhm / 2.0f), portion_y(br + ic / 2.0f), portion_x(c + fwhm / 2.0f), portion_y(br + ic / 2.0f));

  // The window of an earlier centroid is replaced, so it shows the results of one calculation
  // only.
  if (kit::items::window_exists(p.centroide_window)) kit::items::destroy_window(p.centroide_window);
  p.centroide_window = kit::items::open_text_window(p.data_file(k_).name.trim(), 0.5, 0.0, 0.5, 0.3,
                                                    kit::items::text_window_style,
                                                    kit::items::select_font("courier new", 8),
                                                    kit::items::load_icon("tavimore_icon"));
  const int32_t w = p.centroide_window;
  register_drag_proc(w);
  centroid_line(w, "");
  centroid_line(w, "=> CENTROID:");
  centroid_line(w, fio::line("(a,f10.4)", "   . position             = ", c));
  centroid_line(w, fio::line("(a,f10.0)", "   . intensity            = ", ic));
  centroid_line(w, fio::line("(a,f10.0)", "   . integrated intensity = ", integrated));
  centroid_line(w, fio::line("(a,f10.4)", "   . estimated FWHM       = ", fwhm));
  centroid_line(w, "");
  centroid_line(w, "=> MAX. INTENSITY:");
  centroid_line(w, fio::line("(a,f10.4)", "   . position   = ", mem.x_max));
  centroid_line(w, fio::line("(a,f10.0)", "   . intensity  = ", ymax));
  centroid_line(w, fio::line("(a,f10.0)", "   . background = ", bmax));
  centroid_line(w, fio::line("(a,f10.0)", "   . Int. - BG  = ", ymax - bmax));
}

}  // namespace tvm
