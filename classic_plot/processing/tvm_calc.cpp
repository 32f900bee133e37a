// Moves of curves on the plot: the cascade shift, the offset of one curve and the layout
// of a refinement profile (difference line and tic rows). They change the stored values;
// the caller redraws.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "classic_plot/dialogs/dialog_order.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/processing/x_space.h"
#include "classic_plot/shell/log_window.h"
#include "classic_plot/shell/math.h"
#include "classic_plot/shell/services.h"
#include "classic_plot/shell/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"

namespace tvm {

namespace {

void move(int32_t n, bool along_x, float by) {
  Tavimore_params& p = tavimore_params();
  for (int32_t i = 1; i <= p.nombre_de_points(n); ++i) (along_x ? p.X(i, n) : p.Y(i, n)) += by;
}

}  // namespace

void shift_calc(const std::string& axis, float shift) {
  Tavimore_params& p = tavimore_params();
  if (axis != "X" && axis != "Y") return;
  const int32_t last = p.Npat + (p.sup ? 1 : 0);
  // The multiplier grows for every curve, plotted or not; curve 1 stays.
  for (int32_t n = 2; n <= last; ++n)
    if (p.trace_pattern(n)) move(n, axis == "X", static_cast<float>(n - 1) * shift);
}

void offset_calc(const std::string& axis, float offset, int32_t n) {
  Tavimore_params& p = tavimore_params();
  if (axis != "X" && axis != "Y") return;
  const int32_t last = p.Npat + (p.sup ? 1 : 0);
  if (n == 0) {
    // Callers that name no curve (command files, a reopened plot) move every plotted curve.
    for (int32_t k = 1; k <= last; ++k)
      if (p.trace_pattern(k)) move(k, axis == "X", offset);
    return;
  }
  if (n >= 1 && n <= static_cast<int32_t>(p.nombre_de_points.ubound(1))) move(n, axis == "X", offset);
}

void position_y3y4() {
  Tavimore_params& p = tavimore_params();
  if (p.Npat < 3) return;
  float ymin = 1.0e9f, ymax = -1.0e9f;
  for (int32_t n = 1; n <= 2; ++n)
    for (int32_t i = 1; i <= std::min(p.nombre_de_points(1), p.nombre_de_points(n)); ++i) {
      if (p.nombre_de_regions_exclues != 0) {
        bool excluded = false;
        test_zone_exclue(i, n, excluded);
        if (excluded) continue;
      }
      const float x = p.X(i, n);
      if (!(x > p.zoom_Xmin && x < p.zoom_Xmax)) continue;
      ymin = std::min(ymin, p.Y(i, n));
      ymax = std::max(ymax, p.Y(i, n));
    }
  // No point in the drawn range: the extrema of the whole observed and calculated curves.
  if (ymin > ymax)
    for (int32_t n = 1; n <= 2; ++n)
      for (int32_t i = 1; i <= std::min(p.nombre_de_points(1), p.nombre_de_points(n)); ++i) {
        ymin = std::min(ymin, p.Y(i, n));
        ymax = std::max(ymax, p.Y(i, n));
      }
  if (ymin > ymax) return;
  const float range = ymax - ymin;
  p.decalage_difference = ymin - (p.prf_diff_shift * static_cast<float>(p.NPHASE) + 1.0f) * range * 0.2f;
  const int32_t common = std::min({p.nombre_de_points(1), p.nombre_de_points(2), p.nombre_de_points(3)});
  for (int32_t i = 1; i <= common; ++i) {
    p.Y(i, 3) = p.Y(i, 1) - p.Y(i, 2) + p.decalage_difference;
  }
  const bool tics = (p.prof_fit_type.XND && p.XND_hkl_exist) || (!p.KV_Xtal && !p.prof_fit_type.Zadero);
  if (!tics || p.Npat < 4 || p.nombre_de_points(4) <= 0 || p.tics_space.shift == 0) return;
  for (int32_t k = 1; k <= p.nombre_de_points(4); ++k) {
    const int32_t phase = p.H_ref.allocated() && k <= static_cast<int32_t>(p.H_ref.ubound(1)) ? p.H_ref(k).i_phase : 1;
    p.Y(k, 4) = phase <= 1 ? ymin - range / p.tics_space.shift
                           : ymin - p.tics_space.interval * static_cast<float>(phase) * range / p.tics_space.shift;
  }
}

// --- Fourier filtering ---------------------------------------------------------------
// d holds nn complex numbers (1-based, real and imaginary alternating); in-place radix-2
// transform with bit reversal, trigonometric recurrence in double precision.
void fourier(float* d1, int32_t nn, int32_t isign) {
  float* d = d1 - 1;  // d(1) is d1[0]
  const int32_t n = 2 * nn;
  int32_t j = 1;
  for (int32_t i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d[j], d[i]);
      std::swap(d[j + 1], d[i + 1]);
    }
    int32_t m = nn;
    while (m >= 2 && j > m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  int32_t mmax = 2;
  while (n > mmax) {
    const int32_t istep = 2 * mmax;
    const double theta = 6.28318530717959 / (isign * mmax);
    const double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int32_t m = 1; m < mmax; m += 2) {
      const float fr = static_cast<float>(wr), fi = static_cast<float>(wi);
      for (int32_t i = m; i <= n; i += istep) {
        const int32_t k = i + mmax;
        const float tr = fr * d[k] - fi * d[k + 1];
        const float ti = fr * d[k + 1] + fi * d[k];
        d[k] = d[i] - tr;
        d[k + 1] = d[i + 1] - ti;
        d[i] += tr;
        d[i + 1] += ti;
      }
      const double w = wr;
      wr = w * wpr - wi * wpi + wr;
      wi = wi * wpr + w * wpi + wi;
    }
    mmax = istep;
  }
}

// The packed transform of n real values (n a power of two): d(1) the mean term, d(2) the
// term of frequency n/2, d(2j+1), d(2j+2) frequency j. isign -1 inverts, times n/2.
void realft(float* d1, int32_t n, int32_t isign) {
  float* d = d1 - 1;
  double theta = 3.141592653589793 / static_cast<double>(n / 2);
  const float c1 = 0.5f;
  float c2;
  if (isign == 1) {
    c2 = -0.5f;
    fourier(d1, n / 2, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  const double wtemp = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  for (int32_t i = 2; i <= n / 4; ++i) {
    const int32_t i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
    const float fr = static_cast<float>(wr), fi = static_cast<float>(wi);
    const float h1r = c1 * (d[i1] + d[i3]), h1i = c1 * (d[i2] - d[i4]);
    const float h2r = -c2 * (d[i2] + d[i4]), h2i = c2 * (d[i1] - d[i3]);
    d[i1] = h1r + fr * h2r - fi * h2i;
    d[i2] = h1i + fr * h2i + fi * h2r;
    d[i3] = h1r - fr * h2r + fi * h2i;
    d[i4] = -h1i + fr * h2i + fi * h2r;
    const double w = wr;
    wr = w * wpr - wi * wpi + wr;
    wi = wi * wpr + w * wpi + wi;
  }
  const float h = d[1];
  if (isign == 1) {
    d[1] = h + d[2];
    d[2] = h - d[2];
  } else {
    d[1] = c1 * (h + d[2]);
    d[2] = c1 * (h - d[2]);
    fourier(d1, n / 2, -1);
  }
}

bool smooft(std::vector<float>& y, int32_t n, float pts, int32_t nmax) {
  const auto nmin = static_cast<int32_t>(static_cast<float>(n) + 2.0f * pts);
  int32_t m = 2;
  while (m < nmin) m *= 2;
  if (m > nmax || static_cast<int32_t>(y.size()) < m) {
    tavimore_params().info_box = kit::items::message_box(
        fio::FStr<80>(" M is too big! ....m = " + fio::edit_i(m, 6) + "  Maximun: " + fio::edit_i(nmax, 6)).trim(),
        "Tavimore message: ");
    return false;
  }
  const float cnst = (pts / static_cast<float>(m)) * (pts / static_cast<float>(m));
  for (int32_t j = n; j < m; ++j) y[static_cast<std::size_t>(j)] = 0;
  const int32_t l = m / 2;
  const float fl = static_cast<float>(l);
  float* d = y.data() - 1;
  realft(y.data(), l, 1);
  d[1] /= fl;
  float fac = 1.0f;
  for (int32_t j = 1; j <= l - 1; ++j) {
    const int32_t k = 2 * j + 1;
    if (std::abs(fac) > 1.0e-8f) {
      fac = std::max(0.0f, (1.0f - cnst * static_cast<float>(j) * static_cast<float>(j)) / fl);
      d[k] *= fac;
      d[k + 1] *= fac;
    } else {
      d[k] = d[k + 1] = 0;
    }
  }
  d[2] *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / fl);
  realft(y.data(), l, -1);
  return true;
}

namespace {
int32_t fourier_window = 0;  // kept from one use to the next
}

void calcul_fourier_filtering() {
  Tavimore_params& p = tavimore_params();
  const int32_t src = p.num_file_on_screen, nb = p.nombre_de_points(src), m = p.Npat + 1;
  p.click_on_ok = false;
  services().dialog_box_enter_integer("points in window", fourier_window);
  fourier_window = std::min(fourier_window, 1000);
  if (!p.click_on_ok || fourier_window <= 0) {
    p.click_on_ok = false;
    return;
  }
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
  static kit::items::DialogItems items;
  dlg::Dialog d{items,
                [&](kit::items::DialogItems& its) {
                  its = {dlg::label("Enter normalization rate: [100]:", 5, 10), dlg::field(dlg::value_text(rate), 25, 21, 50),
                         dlg::button(dlg::kind::ok, 25, 43), dlg::button(dlg::kind::cancel, 75, 43)};
                },
                "", 150, {{2, "1."}}};
  p.click_on_ok = false;
  if (dlg::open_dialog(d) == dlg::kind::ok) {
    if (!dlg::read_real(d.items[1], rate)) return;
    if (rate < p.eps) rate = 100.0f;
    std::string skipped;
    for (int32_t n = 1; n <= p.Npat + (p.sup ? 1 : 0); ++n) {
      if (!p.trace_pattern(n) || p.nombre_de_points(n) < 1) continue;
      float ymax = -std::numeric_limits<float>::max();
      for (int32_t i = 1; i <= p.nombre_de_points(n); ++i) ymax = std::max(ymax, p.Y(i, n));
      if (!(ymax > 0)) {
        skipped += " " + std::to_string(n);
        continue;
      }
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
  services().calcul_extrema();
  p.user_zoom_ymin = p.zoom_Ymin;
  p.user_zoom_ymax = p.zoom_Ymax;
}

// --- derivative and smoothing of the pattern on screen -----------------------------------
// The first derivative from the spline through the points: N - 1 points.
void calcul_derivative() {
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
  derivee_seconde(x, y, nb, d2);
  derivee_premiere(x, y, nb - 1, d1, d2);
  for (int32_t i = 1; i <= nb - 1; ++i) {
    p.X(i, m) = p.X(i, src);
    p.Y(i, m) = d1[static_cast<std::size_t>(i - 1)];
  }
  p.nombre_de_points(m) = nb - 1;
  p.data_file(m).title = "derivative_curve";
  p.sup_comment = "! " + p.data_file(src).title.trim() + " derivative_curve";
  p.sup = true;
}

void calcul_smoothing() {
  Tavimore_params& p = tavimore_params();
  const int32_t src = p.num_file_on_screen, nb = p.nombre_de_points(src), m = p.Npat + 1;
  p.click_on_ok = false;
  services().dialog_box_enter_integer("iterations", p.nb_iter);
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

void bind_x_space_services() {
  Services& s = services();
  s.transf_x_space.bind(transf_x_space);
  s.bragg_get_2theta.bind(bragg_get_2theta);
  s.calcul_tof.bind(calcul_tof);
  s.decalage_angulaire.bind(decalage_angulaire);
  s.change_x_space_from_x1_to_x2.bind(change_x_space_from_x1_to_x2);
  s.change_wave_length.bind(change_wave_length);
  s.shift_calc.bind(shift_calc);
  s.offset_calc.bind(offset_calc);
  s.position_y3y4.bind(position_y3y4);
  s.calcul_fourier_filtering.bind(calcul_fourier_filtering);
  s.data_normalization.bind(data_normalization);
  s.calcul_derivative.bind(calcul_derivative);
  s.calcul_smoothing.bind(calcul_smoothing);
}

}  // namespace tvm
