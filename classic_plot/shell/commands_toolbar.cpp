// The toolbar-only buttons that move, widen or narrow the displayed range and step through
// reflections, interatomic distances and the reflection animation.
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/sequential/sequential.h"
#include "classic_plot/drawing/list_windows.h"
#include "classic_plot/drawing/drawing.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace {

namespace it = kit::items;
using namespace cmd;

// The end the range buttons share: the graduations recomputed, the status of a mark mode
// cleared, any mouse mode ended, the plot redrawn.
void range_end(bool x_axis, bool clear = true) {
  // Only the axis that moved gets its first and last graduation worked out again; the other keeps
  // its own. The callers must set the zoom limits before coming here, because the redraw at the
  // end uses them.
  Tavimore_params& p = store();
  if (x_axis) p.auto_first_grad_X = p.auto_last_grad_X = true;
  else p.auto_first_grad_Y = p.auto_last_grad_Y = true;
  // The status text is cleared only if a mark mode is on, so other messages are left in place.
  if (clear && (p.add_peaks || p.remove_peaks)) clear_status();
  // The mouse can be released only from an existing main window.
  if (it::window_exists(p.fenetre_principale)) it::release_mouse(p.fenetre_principale);
  redraw();
}

// A button moves the range by a tenth of delta_x: with delta_x 50 the step is 5.
float x_step() { return 0.1f * store().delta_x; }
float y_step() { return 0.1f * store().delta_y; }

void to_start() {
  Tavimore_params& p = store();
  p.zoom_Xmin = p.Xmini;
  // The view keeps a width of delta_x and starts at the lowest X of the data.
  p.zoom_Xmax = p.Xmini + p.delta_x;
  range_end(true);
}

void left() {
  Tavimore_params& p = store();
  // Read once, so both limits move by the same amount and the width is kept: 20 to 70 with a step
  // of 5 becomes 15 to 65.
  const float s = x_step();
  p.zoom_Xmin -= s;
  p.zoom_Xmax -= s;
  range_end(true);
}

void right() {
  Tavimore_params& p = store();
  const float s = x_step();
  p.zoom_Xmin += s;
  p.zoom_Xmax += s;
  range_end(true);
}

void to_end() {
  Tavimore_params& p = store();
  // The counterpart of to_start(): the width is again delta_x, now ending at the highest X.
  p.zoom_Xmin = p.Xmaxi - p.delta_x;
  p.zoom_Xmax = p.Xmaxi;
  range_end(true);
}

void shrink_x() {
  Tavimore_params& p = store();
  const float s = x_step();
  // The old limits are kept in case the step is too large for the range.
  const float low = p.zoom_Xmin, high = p.zoom_Xmax;
  p.zoom_Xmin += s;
  p.zoom_Xmax -= s;
  // Both ends move inwards, so a narrow range could turn over: 10 to 14 with a step of 5 would
  // give 15 to 9, and the old limits are put back.
  if (p.zoom_Xmin > p.zoom_Xmax) p.zoom_Xmin = low, p.zoom_Xmax = high;
  range_end(true);
}

void expand_x() {
  Tavimore_params& p = store();
  const float s = x_step();
  // Both ends move outwards by one step, so the range grows by two; it is not held to the limits
  // of the data.
  p.zoom_Xmin -= s;
  p.zoom_Xmax += s;
  range_end(true);
}

void all_x() {
  Tavimore_params& p = store();
  // Xmini and Xmaxi are the limits of the data, so earlier zooming and moving are undone.
  p.zoom_Xmin = p.Xmini;
  p.zoom_Xmax = p.Xmaxi;
  range_end(true);
}

void shrink_y() {
  Tavimore_params& p = store();
  const float s = y_step();
  p.zoom_Ymax -= s;
  if (p.zoom_Ymin > p.zoom_Ymax) {
    p.zoom_Ymin -= s;
    p.zoom_Ymax += s;
  }
  range_end(false);
}

void expand_y() {
  // Only the upper limit moves, so the base of the plot stays where it is.
  store().zoom_Ymax += y_step();
  range_end(false);
}

void all_y() {
  // The Y limits are not set here but worked out by this call, which must come before the redraw
  // in range_end().
  calcul_yextrema_range();
  range_end(false);
}

void up() {
  Tavimore_params& p = store();
  const float s = y_step();
  p.zoom_Ymin += s;
  p.zoom_Ymax += s;
  range_end(false, false);
}

void down() {
  Tavimore_params& p = store();
  const float s = y_step();
  p.zoom_Ymin -= s;
  p.zoom_Ymax -= s;
  range_end(false);
}

// Picks the stepping function from the kind of file loaded. The sign of step gives the direction:
// -1 for the previous reflection, 1 for the next.
void step_reflexion(int32_t step) {
  Tavimore_params& p = store();
  if (p.file_type.D6t2) {
    bool end = false;  // the stepping reports the end of the numbered files itself
    plot_another_hkl(step, end);
  }
  else if (p.file_type.KVSEQ_mic) plot_following_hkl(step);
  else if (step < 0) affichage_reflexion_precedente();
  else affichage_reflexion_suivante();
}

void previous_reflexion() { step_reflexion(-1); }
void next_reflexion() { step_reflexion(1); }

void previous_distance() {
  log("> Display evolution of previous interatomic distance coming    from sequential Korvalin refinements");
  // The distances are stepped only for a KVSEQ_dist file; with another type the button just writes
  // its log line.
  if (store().file_type.KVSEQ_dist) plot_next_dist(-1);
}

void next_distance() {
  log("> Display evolution of next interatomic distance coming     from sequential Korvalin refinements");
  if (store().file_type.KVSEQ_dist) plot_next_dist(1);
}

// The three animation buttons share hklrama() and differ only in the word they pass.
void rewind() { hklrama("rewind"); }
void stop() { hklrama("stop"); }
void forward() { hklrama("forward"); }

const Command_case cases[] = {
    {2001, to_start}, {2002, left},    {2003, right},    {2004, to_end},
    {2005, shrink_x}, {2006, expand_x}, {2007, all_x},   {2008, shrink_y},
    {2009, expand_y}, {2010, all_y},   {2011, up},       {2012, down},
    {2013, previous_reflexion}, {2014, next_reflexion}, {2018, previous_distance}, {2019, next_distance},
    {2031, rewind},   {2032, stop},    {2033, forward},
};

}  // namespace

// The table has static storage, so the span may be kept after the call.
std::span<const Command_case> toolbar_commands() { return cases; }

}  // namespace tvm
