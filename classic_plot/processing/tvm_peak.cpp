// The automatic peak and background search: the points of the plotted range put on a spline
// grid at half the mean step, the slopes and curvatures of that grid smoothed, background
// points where the slope is flat within a threshold relative to the largest slope change,
// peaks where the slope crosses zero downwards strongly enough, and shoulders where a still
// falling (rising) slope has a local maximum (minimum). The results go to background.xy,
// peak.aps, a new curve, the result windows and the profile-fitting state.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/processing/tvm_peak.h"
#include "classic_plot/processing/tvm_fout.h"
#include "classic_plot/utilities/math.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace tvm {

namespace {

namespace it = kit::items;

constexpr int32_t green = 128 * 256;  // red 0, green 128, blue 0
constexpr int32_t max_fitted_peaks = 100;
constexpr const char* search_title = "Tavimore message: Automatic peaks search procedure:";
constexpr const char* results_title = "Tavimore message: Automatic peaks search results:";

std::span<float> one_based(Vec1& v) { return std::span<float>(v).subspan(1); }

Vec1 list_values(const Vec<float>& list, int32_t n) {
  Vec1 v(static_cast<std::size_t>(n) + 1, 0.0f);
  for (int32_t i = 1; i <= n && list.allocated() && i <= list.ubound(1); ++i) v[static_cast<std::size_t>(i)] = list(i);
  return v;
}

void release_lists() {
  Tavimore_params& p = tavimore_params();
  for (Vec<float>* l : {&p.position_pic, &p.intensite_pic, &p.background_pic, &p.background_X, &p.background_Y})
    l->deallocate();
}

void clear_flags() {
  Tavimore_params& p = tavimore_params();
  p.peak_search = p.background_search = false;
}

// The largest minus the smallest of the values.
float spread(std::initializer_list<float> v) { return std::max(v) - std::min(v); }

// The grid of the search: the points of the drawn range (sorted in d space), the spline
// values at half the mean step, the smoothed slopes Y1 (nd = 2N - 2 values) and the
// curvatures Y2 of the grid.
struct Search_grid {
  int32_t n = 0;
  Vec1 x_dom, y_dom, x_inter, y_inter, y1, y2;
};

Search_grid points_of_the_range() {
  Tavimore_params& p = tavimore_params();
  Search_grid g;
  const int32_t c = p.num_file_on_screen;
  g.x_dom.push_back(0), g.y_dom.push_back(0);
  // No pattern on screen (nothing loaded): no points, never slot 0.
  const int32_t points = c >= 1 && c <= p.nombre_de_points.ubound(1) ? p.nombre_de_points(c) : 0;
  for (int32_t i = 1; i <= points; ++i)
    if (p.X(i, c) >= p.borne_inf_x && p.X(i, c) <= p.borne_sup_x) {
      g.x_dom.push_back(p.X(i, c));
      g.y_dom.push_back(p.Y(i, c));
    }
  g.n = static_cast<int32_t>(g.x_dom.size()) - 1;
  if (p.X_space == 3) {
    // A pattern converted to d runs strictly downwards: reversed, it is what the exchange
    // sort gives (no equal values to keep in place), without its n^2 exchanges.
    const bool downwards = std::adjacent_find(g.x_dom.begin() + 1, g.x_dom.end(), std::less_equal<>()) == g.x_dom.end();
    if (downwards) {
      std::reverse(g.x_dom.begin() + 1, g.x_dom.end());
      std::reverse(g.y_dom.begin() + 1, g.y_dom.end());
    } else {
      classement_par_ordre_croissant(one_based(g.x_dom), one_based(g.y_dom), g.n);
    }
  }
  return g;
}

void interpolate_grid(Search_grid& g) {
  const int32_t n = g.n, G = 2 * n - 1, nd = G - 1;
  Vec1 y2(static_cast<std::size_t>(n) + 1, 0.0f);
  derivee_seconde(one_based(g.x_dom), one_based(g.y_dom), n, one_based(y2));
  const float h = 0.5f * (g.x_dom[static_cast<std::size_t>(n)] - g.x_dom[1]) / static_cast<float>(n - 1);
  g.x_inter.assign(static_cast<std::size_t>(G) + 1, 0.0f);
  g.y_inter.assign(static_cast<std::size_t>(G) + 1, 0.0f);
  for (int32_t k = 0; k <= G - 2; ++k) {
    const float x = g.x_dom[1] + static_cast<float>(k) * h;
    g.x_inter[static_cast<std::size_t>(k) + 1] = x;
    math_splint(one_based(g.x_dom), one_based(g.y_dom), n, one_based(y2), x, g.y_inter[static_cast<std::size_t>(k) + 1]);
  }
  g.x_inter[static_cast<std::size_t>(G)] = g.x_dom[static_cast<std::size_t>(n)];
  g.y_inter[static_cast<std::size_t>(G)] = g.y_dom[static_cast<std::size_t>(n)];
  g.y2.assign(static_cast<std::size_t>(G) + 1, 0.0f);
  derivee_seconde(one_based(g.x_inter), one_based(g.y_inter), G, one_based(g.y2));
  g.y1.assign(static_cast<std::size_t>(nd) + 1, 0.0f);
  derivee_premiere(one_based(g.x_inter), one_based(g.y_inter), nd, one_based(g.y1), one_based(g.y2));
  smoothing_proc(one_based(g.y1), nd, tavimore_params().nb_iter);
}

// One of the search's files written whole over the older one, or its box: the message of a
// file that could not be opened or of one that could not be written, then the file and the
// system's reason. The older file stays as it was.
bool write_search_file(const std::string& name, const std::string& text, const char* not_opened,
                       const char* not_opened_title, const char* not_written) {
  if (output_refused(name)) return false;
  fio::AtomicFile file;
  fio::Status st = file.open(name);
  const bool opened = st.ok();
  if (opened) {
    file.stream() << text;
    st = file.commit();
  }
  if (st.ok()) return true;
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(name, ec);
  tavimore_params().info_box = it::message_box(
      std::string(opened ? not_written : not_opened) + "\r" + save_failure(ec ? name : full.string(), st),
      opened ? search_title : not_opened_title);
  return false;
}

bool write_background_file(int32_t nbg) {
  Tavimore_params& p = tavimore_params();
  const int32_t c = p.num_file_on_screen;
  std::string text = "! Data file: " + p.data_file(c).name.trim() + "\n";
  text += fio::line("(a,i4)", "! Format:    ", p.data_file(c).format) + "\n";
  text += "! position      background_value\n";
  for (int32_t i = 1; i <= nbg; ++i) text += fio::line("(2f15.5)", p.background_X(i), p.background_Y(i)) + "\n";
  return write_search_file("background.xy", text, " Problem opening the 'background.xy' file: please check file properties.",
                           search_title, " Problem writing in the 'background.xy' file: please check file properties !");
}

bool write_peak_file(int32_t npeak) {
  Tavimore_params& p = tavimore_params();
  std::string text = "! " + p.data_file(p.num_file_on_screen).title.trim() + "\n";
  text += "! peak_position   peak_intensity   background\n";
  for (int32_t i = 1; i <= npeak; ++i)
    text += fio::line("(3f15.5)", p.position_pic(i), p.intensite_pic(i), p.background_pic(i)) + "\n";
  return write_search_file("peak.aps", text, " Problem opening the 'peak.aps' file: please check the file properties.",
                           "Tavimore messga: Automatic peaks search procedure:",
                           " Problem writing in the 'peak.xy' file. Please check the file properties !");
}

// The result as the new last curve Npat.
void add_result_curve(const Vec<float>& x, const Vec<float>& y, int32_t n, const char* title, Pattern_features look) {
  Tavimore_params& p = tavimore_params();
  p.sup = false;
  const int32_t k = ++p.Npat;
  const int32_t count = std::min(n, static_cast<int32_t>(p.X.ubound(1)));
  for (int32_t i = 1; i <= count; ++i) p.X(i, k) = x(i), p.Y(i, k) = y(i);
  p.nombre_de_points(k) = count;
  p.data_file(k).format = 1;
  p.data_file(k).title = title;
  p.trace_pattern(k) = true;
  look.pen_width = p.set_pattern(k).pen_width;
  p.set_pattern(k) = look;
}

void no_fit_allowed() {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box("! Number of peaks is greater than 100: automatic fit will not be allowed !",
                               "Tavimore Warning !");
  it::update_menu_item(menu_item(612), it::menu_flag::greyed);
  for (it::ToolButton& b : menu_module().powder_toolbar)
    if (b.command == 612) it::change_tool_button(b, it::tool_state::hidden);
}

void no_peak() {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box(" ! No peak detected !", results_title);
  p.sup = false;
  p.peak_search = false;
  if (it::window_exists(p.peaks_window)) it::destroy_window(p.peaks_window);
}

// Peak mode after the background points: peaks, their checks, file, curve and windows.
void search_peaks(Search_grid& g, int32_t nbg) {
  Tavimore_params& p = tavimore_params();
  const int32_t nd = 2 * g.n - 2;
  smoothing_proc(one_based(g.y2), nd, p.nb_iter);
  int32_t npeak = 0;
  new_recherche_de_pics(g.x_inter, g.y_inter, g.y1, g.y2, nd, npeak, nbg);
  if (npeak > 0) {
    p.background_pic.allocate_extents({npeak});
    bruit_de_fond_pic(npeak, nbg);
    verif_intensite(g.x_inter, g.y_inter, nd, npeak);
    if (p.peak_search_jobtyp != 1) search_doublets(npeak);
  }
  if (npeak > 0) {
    // The positions already come in increasing order, also in d space.
    if (!write_peak_file(npeak)) {
      p.background_X.deallocate();
      p.background_Y.deallocate();
      return clear_flags();
    }
    add_result_curve(p.position_pic, p.intensite_pic, npeak, "peaks.aps", {green, 1, 0.0f, 4, 0});
    p.data_file(p.Npat).name = p.data_directory.trim() + "peak.aps";
    write_peaks_window(npeak);
    p.info_box = it::message_box(fio::edit_i(npeak, 3) + " peaks have been found", results_title);
    if (npeak > max_fitted_peaks) return no_fit_allowed();
    fill_fitting_state(g.x_dom[1], g.x_dom[static_cast<std::size_t>(g.n)], npeak, nbg);
  } else {
    no_peak();
  }
  p.background_X.deallocate();
  p.background_Y.deallocate();
  p.selected_points_number = npeak;
}

}  // namespace

void automatic_search() {
  Tavimore_params& p = tavimore_params();
  release_lists();
  // The results become a new curve: refused when the store has no slot left for it.
  if (p.Npat + 1 > p.MaxCourbes) {
    p.info_box = it::message_box("! No free pattern slot for the search results !", search_title);
    return clear_flags();
  }
  Search_grid g = points_of_the_range();
  const int32_t n = g.n;
  int32_t nbg = static_cast<int32_t>(std::sqrt(static_cast<float>(n)));
  p.position_pic.allocate_extents({std::max(n, 1)});
  p.intensite_pic.allocate_extents({std::max(n, 1)});
  p.background_X.allocate_extents({std::max(nbg, 1)});
  p.background_Y.allocate_extents({std::max(nbg, 1)});
  // Fewer than four points cannot give two background points (nor six grid points).
  if (nbg >= 2) {
    interpolate_grid(g);
    recherche_du_bruit_de_fond(g.x_dom, g.y_dom, n, g.y1, 2 * n - 2, nbg);
  } else {
    nbg = 0;
    recherche_du_bruit_de_fond(g.x_dom, g.y_dom, n, g.y1, 0, nbg);
  }
  if (nbg < 2) {
    release_lists();
    return clear_flags();
  }
  if (!write_background_file(nbg)) {
    release_lists();
    return clear_flags();
  }
  write_background_window(nbg);
  if (p.background_search)
    return add_result_curve(p.background_X, p.background_Y, nbg, "background", {green, 5, 3.0f, 1, 0});
  search_peaks(g, nbg);
}

void recherche_du_bruit_de_fond(const Vec1& x, const Vec1& y, int32_t n, const Vec1& d1, int32_t nd, int32_t& nbg) {
  Tavimore_params& p = tavimore_params();
  auto X = [&](int32_t i) { return x[static_cast<std::size_t>(i)]; };
  auto Y = [&](int32_t i) { return y[static_cast<std::size_t>(i)]; };
  auto D = [&](int32_t i) { return d1[static_cast<std::size_t>(i)]; };
  int32_t count = 0;
  if (nbg >= 1 && nd >= 3) {
    float db = -1.0e30f;
    for (int32_t i = 2; i <= nd - 1; ++i) db = std::max(db, std::abs(D(i - 1) - D(i + 1)));
    const float threshold = db * p.background_critere;
    const float inverse = 1.0f / static_cast<float>(nbg);
    int32_t s = 2, m = 2;  // both carry over from one interval to the next
    for (int32_t j = 1; j <= nbg; ++j) {
      const float xj = X(1) + (X(n) - X(1)) * static_cast<float>(j) * inverse;
      float ymin = 1.0e30f;
      for (int32_t i = s; i <= n - 1; ++i) {
        if (X(i) >= xj) {
          s = i;
          break;
        }
        if (Y(i) < ymin) ymin = Y(i), m = i;
      }
      if (spread({D(2 * m - 2), D(2 * m - 1), D(2 * m)}) < threshold) {
        ++count;
        p.background_X(count) = X(m);
        p.background_Y(count) = (Y(m - 1) + Y(m) + Y(m + 1)) / 3.0f;
      }
    }
  }
  nbg = count;
  if (count < 2)
    p.info_box = it::message_box(
        "! Not enough data points to determine correctly background points !\n   ==> Increase number of data points or "
        "change the background threshold",
        std::string("Tavimore message: ") +
            (p.peak_search ? "Peak search procedure:" : "Background points search procedure"));
}

namespace {

// The left and right slope extremes around a downward zero crossing between i and i + 1.
float crossing_height(const Vec1& d1, int32_t i, int32_t n) {
  auto D = [&](int32_t k) { return d1[static_cast<std::size_t>(k)]; };
  float left = D(i), right = D(i + 1);
  for (int32_t j = i - 1; j > 1 && D(j) > left; --j) left = D(j);
  for (int32_t k = i + 2; k < n && D(k) < right; ++k) right = D(k);
  return left - right;
}

bool crosses_down(const Vec1& d1, int32_t i) {
  return d1[static_cast<std::size_t>(i)] > 0.0f && d1[static_cast<std::size_t>(i) + 1] < 0.0f;
}

// The main peaks: strong downward zero crossings of the slope, at the slope's linear zero.
void main_peaks(const Vec1& x, const Vec1& y, const Vec1& d1, int32_t n, Vec1& pos, Vec1& inten) {
  const float peak_critere = tavimore_params().peak_critere;
  float da = -1.0e30f;
  for (int32_t i = 2; i <= n - 2; ++i)
    if (crosses_down(d1, i)) da = std::max(da, crossing_height(d1, i, n));
  for (int32_t i = 2; i <= n - 2; ++i) {
    if (!crosses_down(d1, i) || !(crossing_height(d1, i, n) > da * peak_critere)) continue;
    const auto u = static_cast<std::size_t>(i);
    const float xp = x[u] - d1[u] * (x[u + 1] - x[u]) / (d1[u + 1] - d1[u]);
    pos.push_back(xp);
    inten.push_back(y[u] + (y[u + 1] - y[u]) * (xp - x[u]) / (x[u + 1] - x[u]));
  }
}

// The noise of the slope where the pattern is flat: the largest spread of seven slopes
// around each background point.
float shoulder_scale(const Vec1& x, const Vec1& d1, int32_t n, int32_t nbg) {
  const Tavimore_params& p = tavimore_params();
  float ds = -1.0e30f;
  for (int32_t j = 1; j <= nbg; ++j) {
    int32_t k = n - 3;
    for (int32_t i = 4; i <= n - 3; ++i)
      if (x[static_cast<std::size_t>(i)] > p.background_X(j)) {
        k = i;
        break;
      }
    float lo = 1.0e30f, hi = -1.0e30f;
    for (int32_t i = k - 3; i <= k + 3; ++i) lo = std::min(lo, d1[static_cast<std::size_t>(i)]), hi = std::max(hi, d1[static_cast<std::size_t>(i)]);
    ds = std::max(ds, hi - lo);
  }
  return ds;
}

// Seven slopes rising to i and falling after it (falling side: a maximum of a negative
// slope), or the mirror image (rising side).
bool shoulder_shape(const Vec1& d1, int32_t i, bool falling) {
  auto D = [&](int32_t k) { return d1[static_cast<std::size_t>(k)]; };
  if (falling)
    return D(i) < 0 && D(i - 3) < D(i - 2) && D(i - 2) < D(i - 1) && D(i - 1) < D(i) && D(i) > D(i + 1) &&
           D(i + 1) > D(i + 2) && D(i + 2) > D(i + 3);
  return D(i) > 0 && D(i - 3) > D(i - 2) && D(i - 2) > D(i - 1) && D(i - 1) > D(i) && D(i) < D(i + 1) &&
         D(i + 1) < D(i + 2) && D(i + 2) < D(i + 3);
}

// The first index from i upwards (falling side, to n - 3, else n - 2) or downwards (rising
// side, to 4, else 3) where the values v turn: v(k + 1) > v(k), or v(k - 1) < v(k) for the
// slope and v(k - 1) > v(k) for the curvature.
int32_t first_turn(const Vec1& v, int32_t i, int32_t n, bool upwards, bool curvature) {
  auto V = [&](int32_t k) { return v[static_cast<std::size_t>(k)]; };
  if (upwards) {
    for (int32_t k = i; k <= n - 3; ++k)
      if (V(k + 1) > V(k)) return k;
    return n - 2;
  }
  for (int32_t k = i; k >= 4; --k)
    if (curvature ? V(k - 1) > V(k) : V(k - 1) < V(k)) return k;
  return 3;
}

void sort_peaks(Vec1& pos, Vec1& inten, int32_t& npeak) {
  Tavimore_params& p = tavimore_params();
  npeak = static_cast<int32_t>(pos.size()) - 1;
  classement_par_ordre_croissant(one_based(pos), one_based(inten), npeak);
  const int32_t capacity = std::max(npeak, p.position_pic.allocated() ? p.position_pic.ubound(1) : 0);
  if (!p.position_pic.allocated() || p.position_pic.ubound(1) < capacity) {
    p.position_pic.allocate_extents({capacity});
    p.intensite_pic.allocate_extents({capacity});
  }
  for (int32_t i = 1; i <= npeak; ++i) p.position_pic(i) = pos[static_cast<std::size_t>(i)], p.intensite_pic(i) = inten[static_cast<std::size_t>(i)];
}

}  // namespace

void new_recherche_de_pics(const Vec1& x, const Vec1& y, const Vec1& d1, const Vec1& d2, int32_t n, int32_t& npeak,
                           int32_t nbg) {
  const float shoulder_critere = tavimore_params().shoulder_critere;
  Vec1 pos{0.0f}, inten{0.0f};
  main_peaks(x, y, d1, n, pos, inten);
  const float ds = shoulder_scale(x, d1, n, nbg);
  for (const bool falling : {true, false})
    for (int32_t i = 4; i <= n - 3; ++i) {
      if (!shoulder_shape(d1, i, falling)) continue;
      const int32_t j = first_turn(d1, i, n, falling, false);
      if (!(std::abs(d1[static_cast<std::size_t>(j)] - d1[static_cast<std::size_t>(i)]) > ds * shoulder_critere)) continue;
      const auto k = static_cast<std::size_t>(first_turn(d2, i, n, falling, true));
      pos.push_back(x[k]);
      inten.push_back(y[k]);
    }
  sort_peaks(pos, inten, npeak);
}

void recherche_de_pics(const Vec1& x, const Vec1& y, const Vec1& d1, int32_t n, int32_t& npeak, int32_t nbg) {
  const float shoulder_critere = tavimore_params().shoulder_critere;
  Vec1 pos{0.0f}, inten{0.0f};
  main_peaks(x, y, d1, n, pos, inten);
  const float ds = shoulder_scale(x, d1, n, nbg);
  auto D = [&](int32_t k) { return d1[static_cast<std::size_t>(k)]; };
  for (const bool falling : {true, false})
    for (int32_t i = 4; i <= n - 3; ++i) {
      if (!shoulder_shape(d1, i, falling)) continue;
      if (!(std::max(std::abs(D(i - 3) - D(i)), std::abs(D(i) - D(i + 3))) > ds * shoulder_critere)) continue;
      pos.push_back(x[static_cast<std::size_t>(i)]);
      inten.push_back(y[static_cast<std::size_t>(i)]);
    }
  sort_peaks(pos, inten, npeak);
}

void bruit_de_fond_pic(int32_t npeak, int32_t nbg) {
  Tavimore_params& p = tavimore_params();
  Vec1 bx = list_values(p.background_X, nbg), by = list_values(p.background_Y, nbg);
  Vec1 y2(static_cast<std::size_t>(nbg) + 1, 0.0f);
  derivee_seconde(one_based(bx), one_based(by), nbg, one_based(y2));
  for (int32_t i = 1; i <= npeak; ++i) {
    const float pos = p.position_pic(i);
    if (pos <= bx[1]) {
      p.background_pic(i) = -1.0f;  // no background before the first point
      continue;
    }
    float value = 0;
    math_splint(one_based(bx), one_based(by), nbg, one_based(y2), pos, value);
    p.background_pic(i) = value;
  }
}

void bruit_de_fond(const Vec1& x, const Vec1& y, int32_t n, float xp, float& yp) {
  for (int32_t i = 1; i <= n; ++i)
    if (x[static_cast<std::size_t>(i)] < xp) {
      yp = y[static_cast<std::size_t>(i)];
      return;
    }
}

void fill_fitting_state(float x_first, float x_last, int32_t npeak, int32_t nbg) {
  Tavimore_params& p = tavimore_params();
  Cw_diffraction_pv& f = cw_diffraction_pv();
  auto& pv = f.vs.pv;
  auto& code = f.vs.code;
  f.ain = x_first, f.afin = x_last;
  f.n_ba = 0;
  if (nbg > 10) {
    // The lowest point of each group of five; the points after the last full group are
    // not used, and at most 100 points are taken.
    for (int32_t g = 1; g <= nbg / 5 && f.n_ba < max_cwl_background; ++g) {
      int32_t best = 5 * g - 4;
      for (int32_t i = 5 * g - 3; i <= 5 * g; ++i)
        if (p.background_Y(i) < p.background_Y(best)) best = i;
      const int32_t k = ++f.n_ba;
      f.bac_pos[static_cast<std::size_t>(k - 1)] = p.background_X(best);
      pv[static_cast<std::size_t>(9 + k - 1)] = p.background_Y(best);
      code[static_cast<std::size_t>(9 + k - 1)] = 0;
    }
  } else {
    f.n_ba = 2;
    f.bac_pos[0] = p.background_X(1), pv[9] = p.background_Y(1);
    f.bac_pos[1] = p.background_X(nbg), pv[10] = p.background_Y(nbg);
    code[9] = code[10] = 0;
  }
  const float globals[9] = {0, 0, 0, 0.2f, -0.1f, 0.2f, 0, 0.1f, 0};
  for (int32_t k = 0; k < 9; ++k) pv[static_cast<std::size_t>(k)] = globals[k], code[static_cast<std::size_t>(k)] = 0;
  for (int32_t i = 1; i <= npeak; ++i) {
    const auto b = static_cast<std::size_t>(f.n_ba + 10 + 4 * (i - 1) - 1);  // element of pv(b)
    pv[b] = p.position_pic(i), code[b] = 0;
    pv[b + 1] = p.intensite_pic(i) - p.background_pic(i), code[b + 1] = 1;
    pv[b + 2] = 0, code[b + 2] = 0;
    pv[b + 3] = 0, code[b + 3] = 0;
  }
  p.npeak = npeak;
  if (p.peak_search_jobtyp <= 1) {
    f.jobtyp = 2;
    f.rla = 1.0f;
  } else {
    const Anode_lines anodes[4] = {p.wave_cu_Ka, p.wave_mo_Ka, p.wave_co_Ka, p.wave_fe_Ka};
    const Anode_lines& a = anodes[std::clamp(p.peak_search_jobtyp, 2, 5) - 2];
    pv[0] = 0.5f;
    f.jobtyp = 1;
    f.rla1 = a.Ka1, f.rla2 = a.Ka2;
    f.rla = f.rla2 / f.rla1;
  }
  f.icont = 0, f.inter = 0;
}

}  // namespace tvm
