// The coordinate conversions every mouse procedure uses (data value to portion of the plot
// window and back) and the cursor read-out in the status bar, in the Y scale in force.
#include <cmath>
#include <string>

#include "classic_plot/utilities/readout.h"
#include "classic_plot/utilities/surface.h"
#include "classic_plot/records/menu_module.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

Tavimore_params& P() { return tavimore_params(); }

// The Y text the I.Q**2 scale keeps from the previous read-out.
std::string& last_y_text() { return P().readout_y_text; }

// A number in its edit, or joined without its blanks.
std::string number(const std::string& edited, bool joined) { return joined ? fio::trim(fio::adjustl(edited)) : edited; }

// The X and Y texts of a position in portions.
std::pair<std::string, std::string> readout(float x, float y, bool joined) {
  const Tavimore_params& p = P();
  float X = 0, Y = 0;
  get_position_curseur("X", x, X);
  get_position_curseur("Y", y, Y);
  if (X <= p.first_X || X >= p.last_X || Y <= p.first_y || Y >= p.last_y) return {"X = ", "Y = "};
  const std::string xt = "X = " + number(fio::edit_f(X, 12, 5), joined);
  std::string& yt = last_y_text();
  const std::string yv = number(fio::edit_g(Y, 12, 5), joined);
  if (p.scale_Y.LOG) yt = "Y = " + yv + " / I = " + number(fio::edit_g(std::exp(Y), 12, 5), joined);
  else if (p.scale_Y.SQRT) yt = "Y = " + yv + " / I = " + number(fio::edit_g(Y * Y, 12, 5), joined);
  else if (!p.scale_Y.Y_Q2) yt = "Y = " + yv;
  return {xt, yt};
}

void to_status(const std::string& xt, const std::string& yt) {
  const Tavimore_params& p = P();
  it::StatusBar& bar = menu_module().status_bar;
  const std::size_t first = p.nb_status_in_status_bar == 3 ? 1 : 4;
  if (bar.size() >= first + 2) {
    bar[first].text = xt.substr(0, 48);
    bar[first + 1].text = yt.substr(0, 48);
  }
  // Shown when the window is up (the records serve a redraw made before it opens).
  if (it::window_exists(p.fenetre_principale)) it::show_status_bar(bar);
}

}  // namespace

void get_coord_pixel(const std::string& axis, float value, float& portion) {
  const Tavimore_params& p = P();
  if (axis == "X") {
    portion = (value - p.first_X) * p.coef_gr_X + p.cadre.gauche;
  } else if (axis == "Y") {
    portion = p.cadre.bas - (value - p.first_y) * p.coef_gr_Y;
    portion = std::min(std::max(portion, p.cadre.haut), p.cadre.bas);
  }
}

void get_position_curseur(const std::string& axis, float portion, float& value) {
  const Tavimore_params& p = P();
  const char a = axis.empty() ? ' ' : axis[0];
  if (a == 'X' && p.coef_gr_X != 0.0f) value = (portion - p.cadre.gauche) / p.coef_gr_X + p.first_X;
  else if (a == 'Y' && p.coef_gr_Y != 0.0f) value = (p.cadre.bas - portion) / p.coef_gr_Y + p.first_y;
}

void affichage_coordonnees(float x, float y) {
  const auto [xt, yt] = readout(x, y, false);
  to_status(xt, yt);
}

void affichage_coordonnees_point(Surface& surface, float x, float y) {
  const Tavimore_params& p = P();
  const auto [xt, yt] = readout(x, y, true);
  to_status(xt, yt);
  const bool linear = !p.scale_Y.LOG && !p.scale_Y.SQRT;
  std::string y_shown = yt;
  if (linear) y_shown.resize(48, ' ');
  const double left = p.cadre.gauche, top = p.cadre.haut;
  surface.text(xt, left + 0.025, top + 0.025, p.legend_X.color, p.back_plot_color);
  surface.text(y_shown, left + 0.025, top + 0.045, p.legend_X.color, p.back_plot_color);
}

}  // namespace tvm
