// The plot window's mouse procedure when no other mouse mode is on: a left drag zooms on its
// rectangle, a right click returns to the whole data, and a move shows the cursor's data
// coordinates and reloads a refinement profile that was rewritten on disk.
#include <string>

#include "classic_plot/drawing/drawing.h"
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

void moved(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  const auto [x, y] = it::to_portions(e.window, e.x, e.y);
  if (!(p.nb_pattern_to_plot == 1 && p.locked_cursor))
    affichage_coordonnees(static_cast<float>(x), static_cast<float>(y));
  float X = 0;
  get_position_curseur("X", static_cast<float>(x), X);
  if (X < p.first_X || X > p.last_X) return;
  follow_profile();
}

}  // namespace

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
