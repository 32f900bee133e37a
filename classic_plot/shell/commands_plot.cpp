// The Plot menu's cases (201-220) with the two frame-width buttons.
#include <algorithm>

#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "classic_plot/drawing/list_windows.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace {

namespace it = kit::items;
using namespace cmd;

// Runs the numbered plot commands: zoom, shifts, 3D view, frame, error bars, excluded regions and
// added lines. The functions share the store(): toggles flip a flag there and redraw at once,
// while several dialog cases lower click_on_ok first and redraw only if the dialog raised it.
// Without that reset, an OK left from an earlier dialog would count as a new one. The table at the
// end links numbers to functions, and plot_commands() hands it out.
void focus() {
  log("> Focus on plot:");
  if (store().Npat > 0) dialog_box_focus();
  else no_file_warning();
}

void zoom() {
  log("> Zoom on plot:");
  if (store().Npat > 0) new_dialog_box_zoom();
  else no_file_warning();
}

void zero_shift() {
  log("> Zero shift on 2theta: constant, COS, SIN");
  dialog_box_zero_shifts();
}

void shifts() {
  log("> Shifts X and Y values with respect to the first pattern");
  dialog_box_shifts();
}

void offsets() {
  Tavimore_params& p = store();
  log("> Shifts X and Y values for all the patterns");
  p.click_on_ok = false;
  // The question of one value for all makes sense only with several patterns. The dialog then gets
  // -1 to mean all of them, or is opened once for each pattern number.
  if (p.nb_pattern_to_plot > 1) {
    if (!same_for_all_question("offset value")) return;
    if (p.same_for_all) {
      dialog_box_offsets(-1);
    } else {
      for (int32_t k : patterns_on_screen()) dialog_box_offsets(k);
    }
  } else {
    // A single pattern never gets the question, so an answer kept from an earlier command is
    // cleared before its own number is passed.
    p.same_for_all = false;
    dialog_box_offsets(p.num_file_on_screen);
  }
  // One redraw serves the whole series of dialogs, after the last has closed.
  if (p.click_on_ok) redraw();
}

void plot_3d_minus() {
  plot_3d_options("-");
  redraw();
}

void plot_3d_plus() {
  plot_3d_options("+");
  redraw();
}

void hidden_part() {
  Tavimore_params& p = store();
  p.hidden_part = !p.hidden_part;
  log(p.hidden_part ? "> Plot hidden parts" : "> Don't plot hidden parts");
  redraw();
}

void lines_3d() {
  Tavimore_params& p = store();
  p.click_on_ok = false;
  dialog_box_3dlines_step();
  // A cancelled dialog leaves without a log line or a redraw.
  if (!p.click_on_ok) return;
  log(p.lines_3d ? "> Plot 3d lines: step = " + number(p.lines3D_step) : std::string("> Don't plot 3d lines"));
  redraw();
}

void reverse_order() {
  Tavimore_params& p = store();
  p.plot_in_positive_order = !p.plot_in_positive_order;
  log(p.plot_in_positive_order ? "> Change plot order: => positive order "
                               : "> Change plot order: => negative order ");
  redraw();
}

void frame_width() {
  Tavimore_params& p = store();
  p.click_on_ok = false;
  dialog_box_frame_width();
  log("> Enter frame width:" + number(p.cadre.largeur));
  if (p.click_on_ok) redraw();
}

void error_bars() {
  Tavimore_params& p = store();
  p.trace_sigma = !p.trace_sigma;
  // The tick in the menu is set from the flag just flipped, so the two stay in step.
  set_menu_item_state(213, p.trace_sigma ? it::menu_flag::checked : it::menu_flag::enabled);
  log(p.trace_sigma ? "> Plot error barrs" : "> Don't plot error barrs");
  redraw();
}

void frame_width_step(float step) {
  Tavimore_params& p = store();
  // The width moves by 0.01 per click and is held between 0.2 and 0.8: from 0.795 a wider step
  // gives 0.8, not 0.805, and from 0.2 a narrower one stays at 0.2.
  p.cadre.largeur_tmp = std::clamp(p.cadre.largeur_tmp + step, 0.2f, 0.8f);
  if (p.nb_pattern_to_plot > 0) redraw();
  else no_file_warning();
}

void wider_frame() { frame_width_step(0.01f); }
void narrower_frame() { frame_width_step(-0.01f); }

void excluded_regions() {
  Tavimore_params& p = store();
  // The dialog works on this local number, so the count in the store changes only after OK.
  int32_t count = p.nombre_de_regions_exclues;
  p.plot_in_excluded_regions = true;
  p.click_on_ok = false;
  dialog_box_enter_integer("excluded regions", count);
  if (!p.click_on_ok) return;
  // The count is limited to the size of ALOW, because the loop at the end reads ALOW(i) and
  // AHIGH(i) up to it. A negative entry becomes 0.
  const int32_t regions = std::clamp(count, 0, static_cast<int32_t>(p.ALOW.size()));
  p.nombre_de_regions_exclues = regions;
  p.plot_in_excluded_regions = false;
  // Three items per region plus four fixed ones: 2 regions give 10. It has to be set before the
  // regions dialog opens.
  p.nb_item = 3 * regions + 4;
  if (regions > 0) {
    // The first dialog left the flag up, so it is lowered again to let the second one answer for
    // itself. With 0 regions there are no bounds to ask for and the plot is redrawn directly.
    p.click_on_ok = false;
    dialog_box_excluded_regions();
    if (p.click_on_ok) redraw();
  } else {
    redraw();
  }
  log("> Excluded regions:" + number(regions));
  // These arrays count from 1, so the loop runs from 1 to regions inclusive and logs nothing for
  // 0.
  for (int32_t i = 1; i <= regions; ++i) log(number(p.ALOW(i)) + "  " + number(p.AHIGH(i)));
}

void excluded_region_colour() {
  Tavimore_params& p = store();
  log("> Select color for the excluded regions:");
  const int32_t colour = it::choose_color("Select color for excluded regions:");
  if (colour < 0) return;
  p.excluded_region_color = colour;
  // The main window is updated only if it exists; the colour is already stored by then.
  if (it::window_exists(p.fenetre_principale)) {
    it::change_main_window(p.fenetre_principale, 0, p.introduction_brush);
    it::repaint_window(p.fenetre_principale);
  }
  if (p.Npat > 0) redraw();
}

// Common body of the two line commands. axis names the value that is held constant: "Y" for a
// horizontal line, "X" for a vertical one.
void line_value(const char* text, const char* axis) {
  Tavimore_params& p = store();
  log(text);
  p.click_on_ok = false;
  select_xy_line_value(axis);
  if (p.click_on_ok) redraw();
}

void horizontal_line() { line_value("> Draw an horizontal line (Y constant):", "Y"); }
void vertical_line() { line_value("> Draw a vertical line (X constant):", "X"); }

void hkl_reflexion() {
  log("> Select (hkl) reflexion:");
  select_hkl_reflexion();
}

const Command_case cases[] = {
    {201, focus},          {202, zoom},           {203, zero_shift},      {204, shifts},
    {205, offsets},        {207, plot_3d_minus},  {208, plot_3d_plus},    {209, hidden_part},
    {210, lines_3d},       {211, reverse_order},  {212, frame_width},     {213, error_bars},
    {214, wider_frame},    {215, narrower_frame}, {216, excluded_regions}, {217, excluded_region_colour},
    {218, horizontal_line}, {219, vertical_line}, {220, hkl_reflexion},
};

}  // namespace

std::span<const Command_case> plot_commands() { return cases; }

}  // namespace tvm
