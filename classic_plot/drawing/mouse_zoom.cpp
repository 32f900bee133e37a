// The plot window's mouse procedure when no other mouse mode is on: a left drag zooms on its
// rectangle, a right click returns to the whole data, and a move shows the cursor's data
// coordinates and reloads a refinement profile that was rewritten on disk.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/drawing/surface.h"
#include "classic_plot/shell/macros.h"
#include "classic_plot/shell/os_services.h"
#include "classic_plot/shell/services.h"
#include "classic_plot/shell/tavimore_params.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace it = kit::items;

namespace {

Tavimore_params& P() { return tavimore_params(); }

namespace event {
inline constexpr int32_t left_click = 512, right_click = 2048, move = 4096, left_drag = 32768;
}

void zoom_on(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  // Portions through the window's client size at the time of the event; the kit gives the
  // rectangle ordered.
  const auto [x1, y1] = it::to_portions(e.window, e.left, e.top);
  const auto [x2, y2] = it::to_portions(e.window, e.right, e.bottom);
  get_position_curseur("X", static_cast<float>(x1), p.zoom_Xmin);
  get_position_curseur("X", static_cast<float>(x2), p.zoom_Xmax);
  get_position_curseur("Y", static_cast<float>(y2), p.zoom_Ymin);
  get_position_curseur("Y", static_cast<float>(y1), p.zoom_Ymax);
  if (p.KV_Xtal && p.F2calc_F2obs_plot) {
    // F2calc against F2obs: a square window.
    p.zoom_Ymin = std::min(p.zoom_Xmin, p.zoom_Ymin);
    p.zoom_Ymax = std::max(p.zoom_Xmax, p.zoom_Ymax);
    p.delta_x = p.delta_y = p.zoom_Ymax - p.zoom_Ymin;
    p.zoom_Xmin = p.zoom_Ymin;
    p.zoom_Xmax = p.zoom_Ymax;
  }
  test_min_max(p.zoom_Xmin, p.zoom_Xmax, p.zoom_Ymin, p.zoom_Ymax);
  p.zoom = true;
  p.grad_auto_X = p.grad_auto_Y = true;
  p.auto_first_grad_X = p.auto_first_grad_Y = p.auto_last_grad_X = p.auto_last_grad_Y = true;
  services().dessin();
}

void whole_data() {
  Tavimore_params& p = P();
  p.click_on_tic = false;
  init_grad();
  services().general_status_bar();
  services().dessin();
}

// A refinement profile rewritten on disk is read again, once for each new write time.
void follow_profile() {
  Tavimore_params& p = P();
  if (!p.prof_fit_type.Korvalin || p.data_file.size() == 0) return;
  it::FileTime created{}, accessed{}, written{};
  if (!it::file_times(std::string(p.data_file(1).name.trimmed()), created, accessed, written)) return;
  if (written == p.write_time) return;
  p.write_time = written;
  p.Npat = 0;
  services().lecture_rietveld_file();
  if (p.Lecture_ok) services().dessin();
}

// The markers of the tics at the positions, in one direct-drawing bracket.
void mark_tics(const std::vector<std::pair<float, float>>& at, int32_t colour) {
  Tavimore_params& p = P();
  const Pattern_features& tic = p.PRF_pattern(4);
  Surface s(it::begin_direct(p.fenetre_principale));
  s.pen(colour, 0, 0, 1);
  for (const auto& [x, y] : at) {
    get_coord_pixel("X", x, p.pixel_X);
    get_coord_pixel("Y", y, p.pixel_Y);
    trace_symbole(s, tic.type, tic.size, colour);
  }
  it::end_direct(s.handle());
}

void moved(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  const auto [x, y] = it::to_portions(e.window, e.x, e.y);
  if (!(p.nb_pattern_to_plot == 1 && p.locked_cursor))
    affichage_coordonnees(static_cast<float>(x), static_cast<float>(y));
  float X = 0;
  get_position_curseur("X", static_cast<float>(x), X);
  if (X < p.first_X || X > p.last_X) return;
  follow_profile();
  if (p.prof_fit_type.Korvalin) affichage_hkl(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

int32_t affichage_hkl(float x, float y) {
  Tavimore_params& p = P();
  if (p.nombre_de_points.size() < 4 || !p.X.allocated() || p.X.extent(2) < 4) return 0;
  const int32_t n = std::min(p.nombre_de_points(4), std::min(p.X.extent(1), p.H_ref.extent(1)));
  const int32_t sel = p.Npat + 1;
  const bool into_selection = p.sup_file && sel <= p.X.extent(2);
  std::vector<std::pair<float, float>> hits;
  int32_t first_phase = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (p.nombre_de_regions_exclues > 0) {
      bool excluded = false;
      test_zone_exclue(i, 4, excluded);
      if (excluded) continue;
    }
    float px = 0, py = 0;
    get_coord_pixel("X", p.X(i, 4), px);
    get_coord_pixel("Y", p.Y(i, 4), py);
    if (std::fabs(x - px) > p.Critere_x || std::fabs(y - py) > p.critere_y) continue;
    hits.emplace_back(p.X(i, 4), p.Y(i, 4));
    if (hits.size() == 1) first_phase = p.H_ref(i).i_phase;
    if (into_selection && static_cast<int32_t>(hits.size()) <= p.X.extent(1)) {
      p.X(static_cast<int32_t>(hits.size()), sel) = p.X(i, 4);
      p.Y(static_cast<int32_t>(hits.size()), sel) = p.Y(i, 4);
    }
  }
  if (hits.empty()) return 0;  // the last highlight stays
  if (it::window_exists(p.fenetre_principale)) {
    auto tic_colour = [&](int32_t phase, int32_t offset) {
      const int32_t k = std::clamp(phase + offset, 1, p.pattern.extent(1));
      return p.colored_tics ? p.pattern(k).color : -1;
    };
    if (!p.tic_highlight.empty()) {
      mark_tics(p.tic_highlight, p.back_plot_color);
      const int32_t c = tic_colour(p.tic_highlight_phase, 0);
      mark_tics(p.tic_highlight, c < 0 ? p.PRF_pattern(4).color : c);
    }
    const int32_t c = tic_colour(first_phase, 1);
    mark_tics(hits, c < 0 ? p.pattern(std::min(sel, p.pattern.extent(1))).color : c);
  }
  p.tic_highlight = hits;
  p.tic_highlight_phase = first_phase;
  return static_cast<int32_t>(hits.size());
}

int32_t mouse_zoom(const it::MouseEvent& e) {
  switch (e.code) {
    case event::left_drag: zoom_on(e); break;
    case event::right_click: whole_data(); break;
    case event::move: moved(e); break;
    case event::left_click: P().click_on_tic = true; break;
    default: break;
  }
  return 0;
}

}  // namespace tvm
