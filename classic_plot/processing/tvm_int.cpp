// The integration of the pattern on screen between two clicked limits: trapezoids above
// the straight background through the two clicked levels, the centroid, the largest
// intensity and the integral breadth, shown in a window, logged and appended to the
// results file of the integration mode. Single precision throughout.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "classic_plot/processing/tvm_int.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/utilities/output_files.h"
#include "classic_plot/utilities/surface.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/os_services.h"
#include "kit/front_items/front_items.h"
#include "runtime/append_file.h"
#include "runtime/format.h"

namespace tvm {

namespace {

namespace it = kit::items;
namespace m = mapping;

inline constexpr int32_t integration_grey = 12632256;  // RGB 192, 192, 192

fio::AppendFile& results_file() {
  static fio::AppendFile file;
  return file;
}

struct Integration {
  float T = 0, P = 0, Q = 0, E = 0, C = 0, ymax = 0;
};

// The sums over the trapezoids i1+1..i2 and the centroid over i1..i2; false (nothing
// summed is meaningful) when the limits coincide or the net sum or the maximum is zero.
bool integrate(int32_t p_, int32_t i1, int32_t i2, float b1, float b2, bool raw, Integration& r) {
  const Tavimore_params& p = tavimore_params();
  auto X = [&](int32_t i) { return p.X(i, p_); };
  auto Y = [&](int32_t i) { return p.Y(i, p_); };
  const float width = X(i2) - X(i1);
  if (width == 0.0f) return false;
  const float s = (b2 - b1) / width;
  auto B = [&](float x) { return b1 + s * (x - X(i1)); };
  const bool sig = raw && p.sigY.allocated() && p_ <= static_cast<int32_t>(p.sigY.ubound(2));
  auto sigma = [&](int32_t i) { return sig ? p.sigY(i, p_) : 0.0f; };
  auto v = [&](float x) {
    const float s1 = sigma(i1) * sigma(i1), s2 = sigma(i2) * sigma(i2);
    return s1 + (s2 - s1) * (x - X(i1)) / width;
  };
  for (int32_t k = i1 + 1; k <= i2; ++k) {
    const float dx = X(k) - X(k - 1);
    const float a = dx * ((Y(k) + Y(k - 1)) / 2.0f - (B(X(k)) + B(X(k - 1))) / 2.0f);
    r.T += a;
    (a >= 0.0f ? r.P : r.Q) += a;
    if (raw) {
      // The deviations of the intervals add up linearly.
      const float sk = sigma(k), sk1 = sigma(k - 1);
      r.E += (dx / 2.0f) * std::sqrt(sk1 * sk1 + sk * sk + v(X(k - 1)) + v(X(k)));
    }
  }
  float moment = 0, net = 0;
  r.ymax = -std::numeric_limits<float>::max();
  for (int32_t k = i1; k <= i2; ++k) {
    const float n = Y(k) - B(X(k));
    moment += n * X(k);
    net += n;
    r.ymax = std::max(r.ymax, Y(k));
  }
  if (net == 0.0f || r.ymax == 0.0f) return false;
  r.C = moment / net;
  return true;
}

void show(int32_t window, const std::string& line) {
  it::append_line(window, line);
  if (tavimore_params().log_file) write_log_file(line);
}

void report(int32_t p_, int32_t i1, int32_t i2, bool raw, const Integration& r) {
  Tavimore_params& p = tavimore_params();
  if (it::window_exists(p.integration_window)) it::destroy_window(p.integration_window);
  p.integration_window = it::open_text_window(p.data_file(p_).name.trim(), 0.6, 0.05, 0.35, 0.3, it::text_window_style,
                                              it::select_font("courier new", 8), it::load_icon("tavimore_icon"));
  const int32_t w = p.integration_window;
  register_drag_proc(w);
  show(w, "");
  show(w, " INTEGRATION:");
  show(w, " ");
  show(w, fio::line("(a,f12.4)", "   . low limit            = ", p.X(i1, p_)));
  show(w, fio::line("(a,f12.4)", "   . up limit             = ", p.X(i2, p_)));
  show(w, fio::line("(a,f12.4)", "   . left background      = ", p.Y(i1, p_)));
  show(w, fio::line("(a,f12.4)", "   . right background     = ", p.Y(i2, p_)));
  show(w, fio::line("(a,f12.2)", "   . integrated intensity = ", r.T));
  if (raw) show(w, fio::line("(a,f12.2)", "                        +/-", r.E));
  show(w, fio::line("(a,f12.2)", "   . positive part        = ", r.P));
  show(w, fio::line("(a,f12.2)", "   . negative part        = ", r.Q));
  show(w, "");
  show(w, fio::line("(a,f12.2)", "   . Centroid position    = ", r.C));
  show(w, "");
  show(w, fio::line("(a,f12.2)", "   . Max. of intensity    = ", r.ymax));
  show(w, "");
  show(w, fio::line("(a,f8.4)", "   . Estimated integral breath = ", r.T / r.ymax));
}

}  // namespace

void filled_polygone(int32_t k, int32_t n, int32_t i1, int32_t i2) {
  const Tavimore_params& p = tavimore_params();
  const int32_t b = p.Npat + 1;  // the slot holding the two clicked limits
  if (n <= 0 || !p.X.allocated() || b > p.X.ubound(2) || p.X.ubound(1) < 2 || m::points_of(p, k) < 1) return;
  if (p.fenetre_principale == 0 || !it::window_exists(p.fenetre_principale)) return;
  std::vector<double> xs, ys;
  for (int32_t i = std::max(i1, 1); i <= std::min(i2, m::points_of(p, k)); ++i) {
    const float x = m::px(p, p.X(i, k));
    if (!m::inside(p, x)) continue;
    xs.push_back(x);
    ys.push_back(m::clamp_y(p, m::py(p, p.Y(i, k))));
  }
  if (xs.empty()) return;
  // The straight background between the two clicked limits, from the second to the first.
  for (int32_t i : {2, 1}) {
    xs.push_back(m::px(p, p.X(i, b)));
    ys.push_back(m::py(p, p.Y(i, b)));
  }
  xs.push_back(xs.front());
  ys.push_back(ys.front());
  Surface s(it::add_to_picture(p.fenetre_principale));
  s.brush(integration_grey);
  s.polygon(xs, ys);
  s.brush(p.back_plot_color);
  it::end_picture(s.handle());
}

bool open_integration_results(const std::string& name) {
  // The results are added at the end of the file: never to a loaded pattern's.
  if (output_refused(name, {}, true)) return false;
  fio::AppendFile& f = results_file();
  if (!f.open(name).ok()) return false;
  f.stream() << integration_header << '\n';
  f.stream().flush();
  return static_cast<bool>(f.stream());
}

void close_integration_results() {
  results_file().close();
}

bool integration_results_open() { return results_file().is_open(); }

void calcul_integration(int32_t& i1, int32_t& i2) {
  Tavimore_params& p = tavimore_params();
  const int32_t p_ = p.num_file_on_screen, limits = p.Npat + 1;
  float b1 = p.Y(1, limits), b2 = p.Y(2, limits);
  if (i2 < i1) {
    std::swap(i1, i2);
    std::swap(b1, b2);
  }
  const int32_t nb = p.nombre_de_points(p_);
  if (i1 < 1 || i2 > nb) return;
  const bool raw = p.file_type.PELVORA;
  Integration r;
  if (!integrate(p_, i1, i2, b1, b2, raw, r)) {
    p.info_box = it::message_box("! No integration between these limits: equal X, or zero net or maximum intensity !",
                                 "Tavimore message: Integration");
    return;
  }
  filled_polygone(p_, i2 - i1 + 1, i1, i2);
  report(p_, i1, i2, raw, r);
  if (fio::AppendFile& f = results_file(); f.is_open()) {
    f.stream() << fio::line("(5f10.2,3f15.2)", p.X(i1, p_), p.X(i2, p_), r.C, p.Y(i1, p_), p.Y(i2, p_), r.T, r.P, r.Q) << '\n';
    f.stream().flush();
  }
}

}  // namespace tvm
