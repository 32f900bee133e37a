// The Rietveld plot options menu's cases (701-709).
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/pattern_io/profiles.h"
#include "classic_plot/pattern_io/plot_files.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/drawing/list_windows.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace {

namespace it = kit::items;
using namespace cmd;

// Runs the numbered commands for Rietveld plots: reflection list, difference line, excluded
// regions, tics, and reading or saving profile files. Toggles flip a flag in the store() and
// redraw straight away. The two cases that read a file lower Lecture_ok first and redraw only if
// the reader raised it, so a failed read is not followed by a redraw.
void hkl_list() {
  Tavimore_params& p = store();
  log("> Display the Bragg reflexions");
  // An open list is closed first, so liste_hkl() builds a fresh one and a second window does not
  // pile up.
  if (it::window_exists(p.liste_hkl_window)) it::destroy_window(p.liste_hkl_window);
  liste_hkl();
}

void zero_difference() {
  Tavimore_params& p = store();
  log("> Plot an horizontal line as Yobs-Ycalc = 0");
  p.plot_zero_difference = !p.plot_zero_difference;
  redraw();
}

void reload_profile() {
  Tavimore_params& p = store();
  log("> Reload PRF file");
  effacer_ecran();
  // The pattern count restarts from zero before reading, so the reloaded file does not come after
  // the old patterns.
  p.Npat = 0;
  p.reload_PRF = true;
  // These two profile types set their format number, 101 or 102; another type keeps the number
  // already in the store.
  if (p.prof_fit_type.Korvalin) p.Num_file_format = 101;
  else if (p.prof_fit_type.JANA2000_2006) p.Num_file_format = 102;
  // The name comes from the first pattern. With no pattern loaded, current_file_name stays as it
  // was and is what gets read.
  if (p.data_file.size() > 0) p.current_file_name = p.data_file(1).name;
  log("format   : " + number(p.Num_file_format));
  log("file name: " + p.current_file_name.trim());
  // Cleared just before the read, or a true from an earlier file would pass for success.
  p.Lecture_ok = false;
  lecture_rietveld_file();
  if (p.Lecture_ok) redraw();
}

void excluded_regions() {
  Tavimore_params& p = store();
  p.plot_in_excluded_regions = !p.plot_in_excluded_regions;
  log(p.plot_in_excluded_regions ? "> Plot in excluded regions" : "> Don't plot in excluded regions");
  redraw();
}

void tics_positions() { dialog_box_tics_positions(); }

void colored_tics() {
  Tavimore_params& p = store();
  p.colored_tics = !p.colored_tics;
  redraw();
}

void equi_f2_line() {
  Tavimore_params& p = store();
  p.plot_equiF2_line = !p.plot_equiF2_line;
  log(p.plot_equiF2_line ? "> Plot the y = x line" : "> Don't plot the y = x line");
  redraw();
}

void save_template() {
  log("> Save as PRF template");
  save_as_pgf("PRF_template");
}

void open_template() {
  Tavimore_params& p = store();
  log("> Open PRF template");
  // Leaving the file dialog without a choice ends the case before Lecture_ok or the plot is
  // touched.
  if (!open_file_dialog("Select a PRF template file (.TPL)", "PRF template", "*.TPL", p.scroll_name.TPL)) return;
  log("");
  log(" PRF template file: " + p.scroll_name.TPL.trim());
  p.Lecture_ok = false;
  lecture_fichier_pgf("TPL");
  // The outcome is copied here so that the redraw depends on the reading alone, whatever the scale
  // functions below do to the flag.
  const bool read = p.Lecture_ok;
  // The square root or log scale in force is applied again to the data just read; with neither
  // flag up the data stay as read.
  if (p.scale_Y.SQRT) sqrt_y_scale();
  else if (p.scale_Y.LOG) log_y_scale();
  if (read) redraw();
}

const Command_case cases[] = {
    {701, hkl_list},       {702, zero_difference}, {703, reload_profile}, {704, excluded_regions}, {705, tics_positions},
    {706, colored_tics},   {707, equi_f2_line},    {708, save_template},  {709, open_template},
};

}  // namespace

std::span<const Command_case> profile_plot_commands() { return cases; }

}  // namespace tvm
