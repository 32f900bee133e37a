/*
 * Turns mouse events on the plot into the clicks of a peak selection, draws their marks and sets
 * the shared parameters when the selection ends. The dispatcher passes left and right clicks to
 * the callbacks it is given and handles moves itself. Accepted clicks are numbered by a counter in
 * those parameters. The ending functions differ mainly in pelvora_again, which of them only
 * after_selection_fit turns on.
 */
#include "classic_plot/fitting/selection_marks.h"

#include "classic_plot/utilities/mapping.h"
#include "classic_plot/utilities/readout.h"
#include "classic_plot/utilities/surface.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/front_items.h"

namespace tvm {

float draw_selection_click(Surface& sf, Selection_Click kind, float x, float y, float slope, float intercept,
                           float& first_px, float& first_py) {
  constexpr int32_t red = 255;
  Tavimore_params& p = tavimore_params();
  sf.pen(red);
  get_coord_pixel("X", x, p.pixel_X);
  get_coord_pixel("Y", y, p.pixel_Y);
  // trace_symbole is passed no position, so pixel_X and pixel_Y must be set first.
  trace_symbole(sf, 5, 2.5f, red);
  const float px = p.pixel_X, py = p.pixel_Y;
  const float bottom = p.cadre.bas;
  switch (kind) {
    case Selection_Click::First_Background:
      sf.line(px, py, px, py);
      // The second click's line starts here, so the caller must pass the same two variables both
      // times.
      first_px = px, first_py = py;
      break;
    case Selection_Click::Second_Background: sf.line(first_px, first_py, px, py); break;
    case Selection_Click::Peak_Top: {
      // Pixels grow downwards, so the height above the lower limit is subtracted. With bottom 900,
      // limit 100 and scale 2, a background of 150 gives 800; one of 50 would give 1000 and is
      // held at 900.
      float base = bottom - (slope * x + intercept - p.borne_inf_y) * p.coef_gr_Y;
      if (base > bottom) base = bottom;
      sf.line(px, base, px, py);
      return base;
    }
    case Selection_Click::Other: break;
  }
  return bottom;
}

int32_t selection_mouse_proc(const kit::items::MouseEvent& e, void (*left)(const kit::items::MouseEvent&),
                             void (*right)()) {
  constexpr int32_t left_click = 512, right_click = 2048, move = 4096;
  switch (e.code) {
    case left_click: left(e); break;
    case right_click: right(); break;
    case move: {
      const auto [x, y] = kit::items::to_portions(e.window, e.x, e.y);
      affichage_coordonnees(static_cast<float>(x), static_cast<float>(y));
      break;
    }
    default: break;
  }
  return 0;
}

bool selection_click_point(const kit::items::MouseEvent& e, float& x, float& y) {
  const Tavimore_params& p = tavimore_params();
  const auto [u, v] = kit::items::to_portions(e.window, e.x, e.y);
  get_position_curseur("X", static_cast<float>(u), x);
  get_position_curseur("Y", static_cast<float>(v), y);
  // A click exactly on a limit is inside; x and y are filled in either case.
  return !(x < p.first_X || x > p.last_X || y < p.first_y || y > p.last_y);
}

bool take_selection_click(const kit::items::MouseEvent& e, const std::string& box_title, float& x, float& y,
                          int32_t& click) {
  Tavimore_params& p = tavimore_params();
  if (p.npeak >= max_selected_peaks) {
    p.info_box = kit::items::message_box("!! Maximum peaks number = 15 !!", box_title);
    return false;
  }
  if (!selection_click_point(e, x, y)) return false;
  // Advanced last, so a refused click uses up no number.
  click = ++p.pelvora_selected_point;
  return true;
}

void selection_prompt(const std::string& text) {
  if (kit::items::window_exists(tavimore_params().fenetre_principale)) kit::items::show_status_text(1, text);
}

void close_fit_window(int32_t& w) {
  if (kit::items::window_exists(w)) kit::items::destroy_window(w);
  // Zeroed even when the window was already gone, so no stale number is kept.
  w = 0;
}

void end_selection() {
  Tavimore_params& p = tavimore_params();
  p.pelvora_again = false;
  new_status();
  p.npeak = 0;
  selection_prompt("");
  close_fit_window(p.IRF_IRESO_window);
}

void no_peak_selected() {
  constexpr int32_t profile_fitting_item = 612;
  Tavimore_params& p = tavimore_params();
  p.pelvora_calcul = false, p.pelvora_again = false;
  set_menu_item_state(profile_fitting_item, 0);
  general_status_bar();
  redraw_plot();
}

void after_selection_fit() {
  Tavimore_params& p = tavimore_params();
  calcul_extrema();
  p.pelvora_calcul = false, p.pelvora_again = true;
  general_status_bar();
}

}  // namespace tvm
