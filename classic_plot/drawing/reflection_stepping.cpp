// Stepping the selected reflection to its neighbour in X: the next or previous visible
// reflection (and those at the same position) goes to the information window, and the
// selection pattern Npat + 1 marks it on the plot without a full redraw.
#include <algorithm>
#include <string>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/drawing/list_windows.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

Tavimore_params& P() { return tavimore_params(); }

inline constexpr int32_t red = 255;
inline constexpr std::size_t line_width = 128;

enum class Kind { none, powder, crystal, peaks, microstructure };

std::string I(int32_t v, int w) { return fio::edit_i(v, w); }
std::string F(float v, int w, int d) { return fio::edit_f(v, w, d); }

bool drawn(int32_t k) { return k >= 1 && k <= P().trace_pattern.ubound(1) && bool(P().trace_pattern(k)); }

bool powder_profile() {
  const auto& t = P().prof_fit_type;
  return t.Korvalin || t.Rietan2000 || t.JANA2000_2006 || t.CIF;
}

Kind kind_of_plot(int32_t& ip) {
  const Tavimore_params& p = P();
  if (powder_profile() && drawn(4) && !p.KV_Xtal) return ip = 4, Kind::powder;
  if (p.KV_Xtal && p.prof_fit_type.Korvalin) return ip = 1, Kind::crystal;
  if (p.file_type.PLV && drawn(5)) return ip = 5, Kind::peaks;
  if (p.file_type.MIC) return ip = 1, Kind::microstructure;
  return ip = 0, Kind::none;
}

int32_t count_of(int32_t k) {
  const Tavimore_params& p = P();
  if (k < 1 || k > p.X.extent(2) || k > p.nombre_de_points.ubound(1)) return 0;
  return std::min(p.nombre_de_points(k), p.X.extent(1));
}

std::string kv_text(const Reflection& r) {
  const Tavimore_params& p = P();
  if (r.i_vk == 0 || r.i_phase < 1 || r.i_vk < 1 || r.i_phase > p.vecteur_k.extent(1) || r.i_vk > p.vecteur_k.extent(2))
    return "";
  return std::string(p.vecteur_k(r.i_phase, r.i_vk).trimmed());
}

// The information line of reflection j of pattern ip, to its window.
void show_line(Kind kind, int32_t j, int32_t ip) {
  Tavimore_params& p = P();
  const bool has_ref = j <= p.H_ref.ubound(1);
  const Reflection r = has_ref ? p.H_ref(j) : Reflection{};
  const std::string hkl(r.hkl.trimmed());
  const std::string tail = "   " + hkl + " " + I(r.i_phase, 2) + "    " + kv_text(r);
  auto v = [](float x) { return " " + F(x, 12, 4); };
  std::string line = " " + I(j, 6);
  switch (kind) {
    case Kind::powder:
      line += v(p.X(j, ip)) + tail;
      if (p.prof_fit_type.CIF) line += F(r.F2_obs, 10, 5) + F(r.F2_calc, 10, 5) + F(r.F_phase, 10, 5);
      break;
    case Kind::crystal:
      line += v(p.X(j, ip)) + v(p.Y(j, ip)) + (p.sintheta_plot && ip + 1 <= p.Y.extent(2) ? v(p.Y(j, ip + 1)) : "") + tail;
      break;
    case Kind::peaks: {
      const auto& peaks = cwl_fit_state().Profile_parameter;
      Profile_parameter_record f;
      if (static_cast<std::size_t>(j) <= peaks.size()) f = peaks[static_cast<std::size_t>(j - 1)];
      line += " " + F(p.X(j, 5), 10, 4) + "   " + F(f.intensite, 10, 2) + F(f.fwhm, 8, 4) + F(f.eta, 8, 4);
      return affichage_info_reflexions_plv(fio::trim(line.substr(0, line_width)));
    }
    case Kind::microstructure: line += v(p.X(j, 1)) + v(p.Y(j, 1)) + "     " + hkl; break;
    default: return;
  }
  affichage_info_reflexions(fio::trim(line.substr(0, line_width)));
}

bool counts(int32_t j, int32_t ip) {
  const Tavimore_params& p = P();
  if (p.nombre_de_regions_exclues > 0 && !p.plot_in_excluded_regions) {
    bool excluded = false;
    test_zone_exclue(j, ip, excluded);
    if (excluded) return false;
  }
  return p.X(j, ip) >= p.first_X && p.X(j, ip) <= p.last_X;
}

// The selection marker of reflection j: its style from the reflection pattern's, red unless
// that is red itself.
void select(Kind kind, int32_t j, int32_t ip) {
  Tavimore_params& p = P();
  const int32_t sel = p.Npat + 1;
  p.sup = true;
  p.X(1, sel) = p.X(j, ip);
  p.Y(1, sel) = p.Y(j, ip);
  p.longueur_d_onde(sel) = p.longueur_d_onde(1);
  p.nombre_de_points(sel) = 1;
  p.trace_pattern(sel) = true;
  p.data_file(sel).title = "selected_(hkl) ";
  Pattern_features& mark = p.pattern(sel);
  mark.style = 0;
  const Pattern_features& from = kind == Kind::peaks ? p.PLV_pattern(ip)
                                 : kind == Kind::microstructure ? p.MIC_pattern(ip)
                                                                : p.PRF_pattern(ip);
  if (kind != Kind::crystal || p.sintheta_plot) {
    mark.type = from.type;
    mark.size = from.size;
  } else {
    p.PRF_pattern(sel).type = 5;
    p.PRF_pattern(sel).size = from.size;
  }
  if (from.color != red) mark.color = red;
  if (!it::window_exists(p.fenetre_principale)) return;
  Surface s(it::add_to_picture(p.fenetre_principale));
  trace_des_points(s);
  it::end_picture(s.handle());
}

// One step: direction +1 for the next reflection, -1 for the previous one.
void step(int32_t direction) {
  Tavimore_params& p = P();
  p.click_on_tic = true;
  int32_t ip = 0;
  const Kind kind = kind_of_plot(ip);
  const int32_t n = count_of(ip), sel = p.Npat + 1;
  if (kind == Kind::none || !p.sup_file || n == 0 || sel > p.X.extent(2)) return;
  // Without a selection yet the search takes the first visible reflection from its end.
  const bool reference = p.sup && count_of(sel) >= 1;
  const float xs = reference ? p.X(count_of(sel), sel) : 0.0f;
  // Increasing X is the stepping direction, except in d space.
  const bool forward_x = (direction > 0) != (p.X_space == 3);
  // The distance is taken in double: xs + eps rounded to single precision may land on the
  // next value, which would let a step shorter than eps through.
  auto beyond = [&](float x) {
    if (!reference) return true;
    const double gap = forward_x ? double(x) - double(xs) : double(xs) - double(x);
    return gap >= double(p.eps);
  };
  const int32_t first = direction > 0 ? 1 : n, end = direction > 0 ? n : 1;
  int32_t found = 0;
  for (int32_t j = first; direction > 0 ? j <= n : j >= 1; j += direction)
    if (counts(j, ip) && beyond(p.X(j, ip))) {
      found = j;
      break;
    }
  int32_t j = found != 0 ? found : end;
  if (found != 0) show_line(kind, j, ip);
  if (found != 0 && kind == Kind::powder) {
    auto not_past = [&](float next, float here) { return forward_x ? next <= here : next >= here; };
    while (j != end && not_past(p.X(j + direction, ip), p.X(j, ip))) {
      j += direction;
      show_line(kind, j, ip);
    }
  }
  select(kind, j, ip);
}

}  // namespace

void affichage_reflexion_precedente() { step(-1); }
void affichage_reflexion_suivante() { step(+1); }

}  // namespace tvm
