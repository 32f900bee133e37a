// X-space conversion. Every step rewrites the X values of the plotted curves in place,
// then the excluded regions and the drawn range (copied into Xmini, Xmaxi). The router
// first asks for everything its chain needs (wavelengths, p1): a chain that cannot be done
// as a whole changes nothing, so the data never end up in a space the program does not know.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "classic_plot/records/dialog_state.h"
#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/processing/tvm_X_space.h"
#include "classic_plot/utilities/output_files.h"
#include "classic_plot/utilities/pattern_formulas.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "classic_plot/records/redraw_hook.h"
#include "runtime/edit.h"
#include "runtime/files.h"

namespace tvm {

using namespace dlg;

namespace {

// The constants as the formulas give them, rounded to single precision where used.
constexpr float four_pi = static_cast<float>(12.5663706143592);
constexpr float two_pi = static_cast<float>(6.28318530717959);
constexpr float one_over_four_pi = static_cast<float>(0.0795774715459477);
constexpr float pi_over_360 = static_cast<float>(0.00872664625997165);
constexpr float singular = 99.0f;  // X given to points at the singular end

Tavimore_params& P() { return tavimore_params(); }
int32_t last_curve() { return P().Npat + (P().sup ? 1 : 0); }
bool plotted(int32_t n) { return P().trace_pattern.allocated() && P().trace_pattern(n); }
float eps() { return P().eps > 0 ? P().eps : 1.0e-6f; }

// Every point of every plotted curve (a template, so the point formula is inlined).
template <class F>
void for_points(const F& f) {
  Tavimore_params& p = P();
  for (int32_t n = 1; n <= last_curve(); ++n) {
    if (!plotted(n)) continue;
    const int32_t count = std::min(p.nombre_de_points(n), static_cast<int32_t>(p.X.ubound(1)));
    if (count <= 0) continue;
    float* x = &p.X(1, n);  // a curve's points are contiguous
    for (int32_t i = 0; i < count; ++i) x[i] = f(x[i], n);
  }
}
int32_t region_count() {
  const Tavimore_params& p = P();
  const int32_t held = p.ALOW.allocated() ? static_cast<int32_t>(p.ALOW.ubound(1)) : 0;
  return std::clamp(p.nombre_de_regions_exclues, 0, held);
}
// The regions through f; swap when f reverses the order of X.
void for_regions(const std::function<float(float)>& f, bool swap) {
  Tavimore_params& p = P();
  for (int32_t k = 1; k <= region_count(); ++k) {
    const float lo = f(p.ALOW(k)), hi = f(p.AHIGH(k));
    p.ALOW(k) = swap ? hi : lo;
    p.AHIGH(k) = swap ? lo : hi;
  }
}
// The drawn range through f, put in order, and copied into the data extremes.
void for_range(const std::function<float(float)>& f, bool order) {
  Tavimore_params& p = P();
  p.zoom_Xmin = f(p.zoom_Xmin);
  p.zoom_Xmax = f(p.zoom_Xmax);
  if (order && p.zoom_Xmin > p.zoom_Xmax) std::swap(p.zoom_Xmin, p.zoom_Xmax);
  p.Xmini = p.zoom_Xmin;
  p.Xmaxi = p.zoom_Xmax;
}
float first_plotted_lambda() {
  for (int32_t n = 1; n <= last_curve(); ++n)
    if (plotted(n)) return P().longueur_d_onde(n);
  return P().longueur_d_onde(1);
}
float first_plotted_p1() {
  for (int32_t n = 1; n <= last_curve(); ++n)
    if (plotted(n)) return P().p1(n);
  return P().p1(1);
}
// p1(1) for the regions and the range; the first plotted curve's when curve 1 has none.
float region_p1() { return P().p1(1) > 0 ? P().p1(1) : first_plotted_p1(); }
float lambda_min() {
  const Tavimore_params& p = P();
  if (p.Npat <= 1) return p.longueur_d_onde(1);
  float m = p.longueur_d_onde(1);
  for (int32_t n = 2; n <= last_curve(); ++n) m = std::min(m, p.longueur_d_onde(n));
  return m;
}
float to_2theta(float s) {
  float t = 0;
  bragg_get_2theta(s, t);
  return t;
}
float d_from_2theta(float x, float lambda) {
  return std::abs(x) <= 0.1f ? singular : lambda / (2.0f * std::sin(x * pi_over_360));
}
float two_theta_from_d(float d, float lambda) { return std::abs(d) <= eps() ? 180.0f : to_2theta(lambda / (2.0f * d)); }
float reciprocal(float x, float c) { return std::abs(x) <= eps() ? singular : c / x; }
float at_least(float x, float low, float set) { return x < low ? set : x; }

// --- what the steps need ----------------------------------------------------------------
std::string& refusal() { return tavimore_params().x_space_refusal; }

bool fail(const std::string& text) {
  if (refusal().empty()) refusal() = text;
  return false;
}
const char* const no_wavelength = "Wavelength unknown: the X values are not converted";
const char* const no_p1 = "p1 coefficient unknown or not positive: the X values are not converted";

// Wavelengths of the plotted curves 1 .. k.
bool need_lambda(int32_t k) {
  Tavimore_params& p = P();
  for (int32_t n = 1; n <= k; ++n) {
    if (!plotted(n)) continue;
    if (p.longueur_d_onde(n) >= eps()) {
      p.wl = true;
      continue;
    }
    select_longueurdonde(n);
    if (!p.wl || p.longueur_d_onde(n) < eps()) return fail(no_wavelength);
  }
  return true;
}
int32_t crystal_count() { return P().KV_Xtal ? 1 + (P().sup ? 1 : 0) : last_curve(); }
bool need_lambda_all() { return need_lambda(last_curve()); }
bool need_lambda_q() { return need_lambda(crystal_count()); }
// Energy: p1 asked once until the shell is reinitialised; every plotted curve then needs a
// positive one, since the steps divide by it.
bool need_energy_p1() {
  Tavimore_params& p = P();
  for (int32_t n = 1; n <= crystal_count() && !p.coef_p1; ++n) {
    if (!plotted(n)) continue;
    coefficient_passage(n);
    p.GLB8 = p.p1(n);
    if (!p.coef_p1) return fail(no_p1);
  }
  if (!p.coef_p1) return fail(no_p1);
  for (int32_t n = 1; n <= last_curve(); ++n)
    if (plotted(n) && !(p.p1(n) > 0)) return fail(no_p1);
  return region_p1() > 0 || fail(no_p1);
}
// Time of flight: each plotted curve without p1 is asked for it.
bool need_tof_p1() {
  Tavimore_params& p = P();
  for (int32_t n = 1; n <= last_curve(); ++n) {
    if (!plotted(n)) continue;
    if (std::abs(p.p1(n)) < eps()) coefficient_passage(n);
    if (!p.coef_p1 || std::abs(p.p1(n)) < eps()) return fail(no_p1);
  }
  return std::abs(region_p1()) >= eps() || fail(no_p1);
}
bool need_nothing() { return true; }
// Time of flight to Q by the quadratic relation: p1 as for d to time of flight, and a d for
// every plotted point before any value changes.
bool need_tof_roots() {
  if (!need_tof_p1()) return false;
  Tavimore_params& p = P();
  float t = 0, d = 0;
  for (int32_t n = 1; n <= last_curve(); ++n) {
    if (!plotted(n)) continue;
    for (int32_t i = 1; i <= p.nombre_de_points(n); ++i)
      if (!solve_tof(p.X(i, n), t, d)) return fail("No d value for a time of flight: the X values are not converted");
  }
  return true;
}

// --- the conversions ------------------------------------------------------------------
void do_2theta_q() {
  for_points([](float x, int32_t n) {
    return x <= eps() ? 0.0f : four_pi * std::sin(x * pi_over_360) / P().longueur_d_onde(n);
  });
  const float lr = first_plotted_lambda();
  auto f = [lr](float x) { return std::max(0.0f, four_pi * std::sin(x * pi_over_360) / lr); };
  for_regions(f, false);
  for_range([lr](float x) { return four_pi * std::sin(x * pi_over_360) / lr; }, false);
}
void do_q_2theta() {
  for_points([](float x, int32_t n) { return to_2theta(P().longueur_d_onde(n) * x * one_over_four_pi); });
  const float l1 = P().longueur_d_onde(1), lm = lambda_min();
  for_regions([l1](float x) { return to_2theta(l1 * x * one_over_four_pi); }, false);
  for_range([lm](float x) { return to_2theta(lm * x * one_over_four_pi); }, false);
}
void do_2theta_d() {
  for_points([](float x, int32_t n) { return d_from_2theta(x, P().longueur_d_onde(n)); });
  const float l1 = P().longueur_d_onde(1), lr = first_plotted_lambda();
  for_regions([l1](float x) { return d_from_2theta(at_least(x, 0.1f, 0.1f), l1); }, true);
  for_range([lr](float x) { return d_from_2theta(at_least(x, 0.1f, 0.1f), lr); }, true);
}
void do_d_2theta() {
  for_points([](float x, int32_t n) { return two_theta_from_d(x, P().longueur_d_onde(n)); });
  const float l1 = P().longueur_d_onde(1), lm = lambda_min();
  for_regions([l1](float x) { return two_theta_from_d(x, l1); }, true);
  // The new minimum comes from the old maximum and the reverse.
  for_range([lm](float x) { return two_theta_from_d(at_least(x, eps(), 0.0f), lm); }, true);
}
void do_d_q_q_d() {
  for_points([](float x, int32_t) { return reciprocal(x, two_pi); });
  for_regions([](float x) { return reciprocal(x, two_pi); }, true);
  for_range([](float x) { return reciprocal(at_least(x, eps(), 0.0f), two_pi); }, true);
}
void do_q_stl() {
  auto f = [](float x) { return x * one_over_four_pi; };
  for_points([f](float x, int32_t) { return f(x); });
  for_regions(f, false);
  for_range(f, false);
}
void do_stl_q() {
  auto f = [](float x) { return four_pi * x; };
  for_points([f](float x, int32_t) { return f(x); });
  for_regions(f, false);
  for_range(f, false);
}
// sin(theta)/lambda = 1/(2d) both ways; 0 at either end gives 99.
float half_reciprocal(float x) { return std::abs(x) <= eps() ? singular : 1.0f / (2.0f * x); }
void do_stl_d_d_stl() {
  for_points([](float x, int32_t) { return half_reciprocal(x); });
  for_regions(half_reciprocal, true);
  for_range(half_reciprocal, true);
}
void do_q_energy() {
  for_points([](float x, int32_t n) { return P().p1(n) * x / two_pi; });
  const float c = region_p1();
  auto f = [c](float x) { return c * x / two_pi; };
  for_regions(f, false);
  for_range(f, false);
}
void do_energy_q() {
  for_points([](float x, int32_t n) { return two_pi * x / P().p1(n); });
  const float c = region_p1();
  auto f = [c](float x) { return two_pi * x / c; };
  for_regions(f, false);
  for_range(f, false);
}
void do_energy_d_d_energy() {
  for_points([](float x, int32_t n) { return x > 0 ? P().p1(n) / x : x; });
  const float c = region_p1();
  for_regions([c](float x) { return reciprocal(x, c); }, true);
  for_range([c](float x) { return reciprocal(at_least(x, eps(), 0.0f), c); }, true);
}
void do_d_tof() {
  for_points([](float x, int32_t n) { return P().p1(n) * x; });
  const float c1 = region_p1(), cr = first_plotted_p1();
  for_regions([c1](float x) { return c1 * x; }, false);
  for_range([cr](float x) { return cr * x; }, false);
}
void do_tof_d() {
  for_points([](float x, int32_t n) { return x / P().p1(n); });
  const float c1 = region_p1(), cr = first_plotted_p1();
  for_regions([c1](float x) { return x / c1; }, false);
  for_range([cr](float x) { return x / cr; }, false);
}
void do_q_tof_tof_q() {
  for_points([](float x, int32_t) {
    float t = 0, d = 0;
    solve_tof(x, t, d);
    return reciprocal(d, two_pi);
  });
  const float c = region_p1();
  for_regions([c](float x) { return reciprocal(x / c, two_pi); }, true);
  for_range([c](float x) { return reciprocal(x / c, two_pi); }, true);
}
// X times f (the steps between sin(theta)/lambda and s = 1/d).
void multiplication_x(float f) {
  auto g = [f](float x) { return f * x; };
  for_points([g](float x, int32_t) { return g(x); });
  for_regions(g, false);
  for_range(g, false);
}

struct Step {
  bool (*need)();
  std::function<void()> run;
};
// The elementary steps that the router chains (Q to d and d to Q are one step, so are
// sin(theta)/lambda and d, and energy and d). Time of flight to Q by the quadratic relation
// is no step of theirs: it runs on its own (passage_q_tof_tof_q).
const Step passage_2theta_q{need_lambda_all, do_2theta_q}, passage_q_2theta{need_lambda_q, do_q_2theta},
    passage_2theta_d{need_lambda_all, do_2theta_d}, passage_d_2theta{need_lambda_all, do_d_2theta},
    passage_d_q_q_d{need_nothing, do_d_q_q_d}, passage_q_stl{need_nothing, do_q_stl},
    passage_stl_q{need_nothing, do_stl_q}, passage_stl_d_d_stl{need_nothing, do_stl_d_d_stl},
    passage_q_energy{need_energy_p1, do_q_energy}, passage_energy_q{need_energy_p1, do_energy_q},
    passage_energy_d_d_energy{need_energy_p1, do_energy_d_d_energy}, passage_d_tof{need_tof_p1, do_d_tof},
    passage_tof_d{need_tof_p1, do_tof_d};
// A powder CIF profile holds the file's d-spacings beside its times of flight: between the
// two, its points swap them, with no coefficient asked. The drawn range follows the points:
// each end goes to the new X of the point that stood nearest to it.
void swap_cif_columns(void (*swap)()) {
  Tavimore_params& p = P();
  const int32_t n = std::min(p.nombre_de_points(1), p.X.allocated() ? p.X.ubound(1) : 0);
  std::vector<float> before(static_cast<std::size_t>(std::max(n, 0)));
  for (int32_t i = 1; i <= n; ++i) before[static_cast<std::size_t>(i - 1)] = p.X(i, 1);
  swap();
  if (n < 1) return;
  for_range(
      [&](float x) {
        std::size_t at = 0;
        for (std::size_t i = 1; i < before.size(); ++i)
          if (std::abs(before[i] - x) < std::abs(before[at] - x)) at = i;
        return p.X(static_cast<int32_t>(at) + 1, 1);
      },
      true);
}
const Step s_tof_d_cif{need_nothing, [] { swap_cif_columns(passage_tof_d_cif); }},
    s_d_tof_cif{need_nothing, [] { swap_cif_columns(passage_d_tof_cif); }};
const Step& tof_to_d() { return P().prof_fit_type.CIF ? s_tof_d_cif : passage_tof_d; }
const Step& d_to_tof() { return P().prof_fit_type.CIF ? s_d_tof_cif : passage_d_tof; }
Step times(float f) {
  return {need_nothing, [f] { multiplication_x(f); }};
}

enum class Kind { none, two_theta, tof, energy };
Kind data_kind() {
  const Tavimore_params& p = P();
  if (p.data_2theta) return Kind::two_theta;
  if (p.data_tof) return Kind::tof;
  if (p.data_energy) return Kind::energy;
  return Kind::none;
}
int32_t space_of(const std::string& code) {
  const std::string c = fio::FStr<16>(code).trim();
  if (c == "2theta" || c == "tof" || c == "energy") return 1;
  if (c == "q") return 2;
  if (c == "d") return 3;
  if (c == "stl") return 4;
  if (c == "1sd") return 5;
  return 0;
}
using Chain = std::vector<Step>;
Chain natural_to_q() {
  switch (data_kind()) {
    case Kind::two_theta: return {passage_2theta_q};
    case Kind::tof: return {tof_to_d(), passage_d_q_q_d};
    case Kind::energy: return {passage_energy_q};
    default: return {};
  }
}
Chain q_to_natural() {
  switch (data_kind()) {
    case Kind::two_theta: return {passage_q_2theta};
    case Kind::tof: return {passage_d_q_q_d, d_to_tof()};
    case Kind::energy: return {passage_q_energy};
    default: return {};
  }
}
Chain append(Chain a, const Chain& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The chain between two spaces (1 natural .. 5), without the 1/d halving.
Chain chain(int32_t from, int32_t to) {
  switch (from) {
    case 1:
      if (to == 3) {
        switch (data_kind()) {
          case Kind::two_theta: return {passage_2theta_d};
          case Kind::tof: return {tof_to_d()};
          case Kind::energy: return {passage_energy_d_d_energy};
          default: return {};
        }
      }
      if (to == 2) return natural_to_q();
      if (to == 4) return append(natural_to_q(), {passage_q_stl});
      return append(natural_to_q(), {passage_q_stl, times(2.0f)});
    case 2:
      if (to == 1) return q_to_natural();
      if (to == 3) return {passage_d_q_q_d};
      if (to == 4) return {passage_q_stl};
      return {passage_q_stl, times(2.0f)};
    case 3:
      if (to == 1) {
        switch (data_kind()) {
          case Kind::two_theta: return {passage_d_2theta};
          case Kind::tof: return {d_to_tof()};
          case Kind::energy: return {passage_energy_d_d_energy};
          default: return {};
        }
      }
      if (to == 2) return {passage_d_q_q_d};
      if (to == 4) return {passage_stl_d_d_stl};
      return {passage_stl_d_d_stl, times(2.0f)};
    default:  // 4
      if (to == 1) return append({passage_stl_q}, q_to_natural());
      if (to == 2) return {passage_stl_q};
      if (to == 3) return {passage_stl_d_d_stl};
      return {times(2.0f)};
  }
}
const Text* title_of(int32_t space) {
  const Tavimore_params& p = P();
  switch (space) {
    case 1:
      switch (data_kind()) {
        case Kind::two_theta: return &p.legend_2theta;
        case Kind::tof: return &p.legend_tof;
        case Kind::energy: return &p.legend_energy;
        default: return nullptr;  // no kind: nothing to convert, no title
      }
    case 2: return &p.legend_q;
    case 3: return &p.legend_d;
    case 4: return &p.legend_stl;
    default: return &p.legend_s;
  }
}

}  // namespace

bool x_space_refused() { return tavimore_params().x_space_refused_last; }

void transf_x_space(const std::string& from, const std::string& to) {
  Tavimore_params& p = P();
  tavimore_params().x_space_refused_last = false;
  const int32_t a = space_of(from), b = space_of(to);
  if (a == 0 || b == 0 || a == b) return;
  Chain steps;
  if (a == 5) steps = append({times(0.5f)}, b == 4 ? Chain{} : chain(4, b));
  else steps = chain(a, b);
  // A single-crystal refinement profile shares the first curve's wavelength.
  if (a == 4 && b == 1 && data_kind() == Kind::two_theta && p.prof_fit_type.Korvalin && p.KV_Xtal) {
    if (p.longueur_d_onde(1) < 0.1f) {
      select_longueurdonde(1);
      if (!p.wl) steps.clear(), refusal() = no_wavelength;
      else
        for (int32_t n = 2; n <= std::min<int32_t>(3, static_cast<int32_t>(p.longueur_d_onde.ubound(1))); ++n)
          p.longueur_d_onde(n) = p.longueur_d_onde(1);
    }
  }
  refusal().clear();
  bool ok = true;
  for (const Step& s : steps) ok = ok && s.need();
  if (!ok || (a == 4 && b == 1 && data_kind() == Kind::two_theta && p.KV_Xtal && p.prof_fit_type.Korvalin && !p.wl)) {
    tavimore_params().x_space_refused_last = true;
    if (refusal().empty()) refusal() = no_wavelength;
    it::message_box(refusal(), message_title);
    return;
  }
  for (const Step& s : steps) s.run();
  if (const Text* t = title_of(b)) p.legend_X.text = *t;
}

void passage_q_tof_tof_q() {
  refusal().clear();
  if (need_tof_roots()) do_q_tof_tof_q();
  else it::message_box(refusal(), message_title);
}

// --- command 507 ----------------------------------------------------------------------
void change_x_space_from_x1_to_x2() {
  Tavimore_params& p = P();
  DialogItems& items = dialog_state().x_space_change;
  const char* names[] = {"2theta/tof/Energy", "Q (\xC5-1)", "d (\xC5)", "SinTheta/l (\xC5-1)", "s=1/d (\xC5-1)"};
  const int32_t initial = std::clamp(p.X_space, 1, 5);
  const int32_t final_space = p.X_space + 2 > 5 ? 1 : p.X_space + 1;
  Dialog d{items,
           [&](DialogItems& its) {
             its.clear();
             its.push_back(group("Initial space:", 10, 10, 150, 140));
             for (int32_t k = 1; k <= 5; ++k) its.push_back(radio(names[k - 1], k == initial, 20, 10 + 24 * k, 130));
             its.push_back(group("Final space:", 170, 10, 150, 140));
             for (int32_t k = 1; k <= 5; ++k)
               its.push_back(radio(names[k - 1], k == final_space, 180, 10 + 24 * k, 130));
             its.push_back(button(kind::ok, 60, 160, 80));
             its.push_back(button(kind::cancel, 190, 160, 80));
           },
           "X space transformation", 340};
  p.click_on_ok = false;
  if (open_dialog(d) != kind::ok) return;
  const int32_t from = radio_code(items, 1, 5) + 1, to = radio_code(items, 7, 5) + 1;
  if (from < 1 || to < 1 || from == to) return;
  const char* codes[] = {"2theta", "q", "d", "stl", "1sd"};
  p.click_on_ok = true;
  transf_x_space(codes[from - 1], codes[to - 1]);
  redraw_plot();
}

// --- command 512 ----------------------------------------------------------------------
void change_wave_length() {
  Tavimore_params& p = P();
  const int32_t c = p.num_file_on_screen;
  p.click_on_ok = false;
  if (c < 1 || c > p.Npat) return;
  if (p.Npat + 1 > p.MaxCourbes) {
    it::message_box("No free pattern slot for the new wavelength", message_title);
    return;
  }
  if (p.longueur_d_onde(c) < 0.1f) {
    select_longueurdonde(c);
    if (!p.click_on_ok) return;
  }
  const int32_t m = p.Npat + 1;
  p.click_on_ok = false;
  select_longueurdonde(m);
  if (!p.click_on_ok) return;
  const float old_l = p.longueur_d_onde(c), new_l = p.longueur_d_onde(m);
  const std::string full = p.data_file(c).name.trim();
  // The extension is cut from the file's own name only: a folder's dot stays, and a name
  // without one keeps it whole.
  const std::size_t dot = full.rfind('.'), name_start = full.find_last_of("\\/") + 1;
  const std::string out_name = (dot == std::string::npos || dot < name_start ? full : full.substr(0, dot)) + ".NWL";
  std::string text = "! Powder Diffraction Pattern calculated from : " + full + "\n";
  text += "! Old wavelength: " + fio::edit_f(old_l, 10, 5) + " \xC5\n";
  text += "! New wavelength: " + fio::edit_f(new_l, 10, 5) + " \xC5\n";
  std::vector<std::pair<float, float>> kept;
  for (int32_t i = 1; i <= p.nombre_de_points(c); ++i) {
    const float s = std::sin(p.X(i, c) * pi_over_360) * new_l / old_l;
    if (!(s * s < 1.0f)) continue;  // no 2theta at the new wavelength
    const float tth = 2.0f * std::atan(s / std::sqrt(1.0f - s * s)) * static_cast<float>(180.0 / 3.14159265358979323846);
    kept.emplace_back(tth, p.Y(i, c));
    text += fio::edit_f(tth, 15, 5) + fio::edit_f(p.Y(i, c), 15, 5) + "\n";
  }
  // A new file renamed into place: over a hard link of a loaded pattern it leaves the pattern.
  if (output_refused(out_name)) return;
  if (const fio::Status st = fio::write_file_atomic(out_name, text, true); !st.ok()) {
    p.click_on_ok = false;
    it::message_box("Error writing " + out_name + ": " + fio::failure_reason(st), message_title);
    return;
  }
  p.Npat = m;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    p.X(static_cast<int32_t>(k) + 1, m) = kept[k].first;
    p.Y(static_cast<int32_t>(k) + 1, m) = kept[k].second;
  }
  p.nombre_de_points(m) = static_cast<int32_t>(kept.size());
  p.data_file(m).title = "new_wave_length";
  p.data_file(m).format = 1;
  p.trace_pattern(m) = true;
  p.nb_pattern_to_plot = p.Npat;
  p.info_box = it::message_box(out_name + " has been created ", message_title);
}

}  // namespace tvm
