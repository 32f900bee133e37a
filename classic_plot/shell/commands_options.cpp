// The Options menu's cases (302-316): Y scale, graduations, grid, pattern styles, colours.
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/drawing/drawing.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace {

namespace it = kit::items;
using namespace cmd;

// Runs the numbered commands that change how the patterns are drawn, all working on the shared
// store(). A case logs its name, calls a dialog or a scale function, and redraws if something
// changed. Dialogs answer through flags in the store, so a case lowers the flag it needs, runs the
// dialog and then tests the flag. Cases that get a colour from choose_color() write it to the
// store before redrawing, and redraw only if Npat is above zero.
void linear_scale() {
  // Choosing the scale already in force does nothing and logs nothing; the other three scale cases
  // open with the same test on their own flag.
  if (store().scale_Y.linear) return;
  log("> Change Y scale to linear Y");
  linear_y_scale();
}

void log_scale() {
  if (store().scale_Y.LOG) return;
  log("> Change Y scale to log(Y)");
  log_y_scale();
}

void sqrt_scale() {
  if (store().scale_Y.SQRT) return;
  log("> Change Y scale to SQRT(Y)");
  sqrt_y_scale();
}

void q2_scale() {
  if (store().scale_Y.Y_Q2) return;
  log("> Change Y scale to Y(Q).Q2");
  // The scale changes only while X_space is 2; with X_space 1, for example, the current Y scale
  // stays.
  if (store().X_space == 2) y_q2_scale();
}

void graduations() {
  log("> Select number of X and Y graduations");
  dialog_box_graduations();
}

void grid() {
  // p refers to the store itself and is not a copy, so the lines logged after the dialog show the
  // values it left there.
  const Tavimore_params& p = store();
  dialog_box_grille();
  log("> Grid: ");
  log(p.grille_X ? "        grid on X axis" : "        no grid on X axis");
  log(p.grille_Y ? "        grid on Y axis" : "        no grid on Y axis");
}

void pattern_colours() {
  Tavimore_params& p = store();
  log("> Change patterns colors");
  if (!same_for_all_question("color")) return;
  // Lowered before the dialog, or a true left by an earlier run would cause a needless redraw.
  p.modif_pattern_color = false;
  change_pattern_color();
  if (p.modif_pattern_color) redraw();
}

// The marker, style and pen-width cases: one dialog for all, or one per pattern on screen.
void pattern_styles(const char* text, const char* what, void (*dialog)(int32_t), bool& changed) {
  // changed refers to a flag in the store. It must be the very flag the given dialog raises, since
  // it is lowered and tested here under this name only.
  log(text);
  if (!same_for_all_question(what)) return;
  const std::vector<int32_t> shown = patterns_on_screen();
  changed = false;
  // With patterns 2, 3 and 5 on screen, one answer for all opens the dialog once, for 2; otherwise
  // it opens for 2, 3 and 5 in turn. front() needs the test for an empty list, the loop does not.
  if (store().same_for_all) {
    if (!shown.empty()) dialog(shown.front());
  } else {
    for (int32_t k : shown) dialog(k);
  }
  if (changed) redraw();
}

void pattern_markers() {
  pattern_styles("> Change patterns markers", "marker", dialog_box_select_marker, store().modif_pattern_marker);
}
void pattern_line_styles() {
  pattern_styles("> Change patterns styles:", "style", [](int32_t k) { dialog_box_select_style(k); }, store().modif_pattern_style);
}
void pattern_pen_widths() {
  pattern_styles("> Change pen width:", "pen width", [](int32_t k) { dialog_box_select_pen_width(k); },
                 store().modif_pattern_pen_width);
}

void screen_colour() {
  Tavimore_params& p = store();
  log("> Change background color:");
  const int32_t colour = it::choose_color("Select color for background:");
  // A negative result means no choice and leaves the old colour; 0 is a valid colour and is
  // stored.
  if (colour < 0) return;
  p.back_screen_color = colour;
  // The window is repainted even with no pattern loaded, when the redraw below is skipped.
  window_repaint();
  if (p.Npat > 0) redraw();
}

void background_text_colour() {
  Tavimore_params& p = store();
  log("> Change color of the background text:");
  const int32_t colour = it::choose_color("Select color for background text:");
  if (colour < 0) return;
  p.back_text_color = colour;
  if (it::window_exists(p.fenetre_principale)) {
    it::change_main_window(p.fenetre_principale, 0, p.introduction_brush);
    it::repaint_window(p.fenetre_principale);
  }
  if (p.Npat > 0) redraw();
}

// field is a reference into the store, so the new colour is in place before redraw() runs.
void area_colour(const char* text, const char* title, int32_t& field) {
  log(text);
  const int32_t colour = it::choose_color(title);
  if (colour < 0) return;
  field = colour;
  if (store().Npat > 0) redraw();
}

void plot_area_colour() {
  area_colour("> Change color of the background plot area:", "Select color for plot area:", store().back_plot_color);
}
void frame_colour() {
  area_colour("> Change color of plot frame:", "Select color for the plot frame:", store().frame_color);
}

void frame_features() {
  Tavimore_params& p = store();
  p.click_on_ok = false;
  dialog_box_frame_features();
  if (p.click_on_ok) redraw();
}

const Command_case cases[] = {
    {302, linear_scale},     {303, log_scale},          {304, sqrt_scale},          {305, q2_scale},
    {306, graduations},      {307, grid},               {308, pattern_colours},     {309, pattern_markers},
    {310, pattern_line_styles}, {311, pattern_pen_widths}, {312, screen_colour},    {313, background_text_colour},
    {314, plot_area_colour}, {315, frame_colour},       {316, frame_features},
};

}  // namespace

// The span only points at cases, which has static storage, so it stays valid for the whole run.
std::span<const Command_case> options_commands() { return cases; }

}  // namespace tvm
