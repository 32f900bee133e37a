// The Points Selection menu's cases (401-417): peak and background searches, the mouse
// modes that pick points, and the saving of the points for the indexing programs.
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/processing/tvm_peak.h"
#include "classic_plot/processing/tvm_fout.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/pattern_io/writers.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/launch/tvm_cell.h"
#include "classic_plot/launch/tvm_mcmy.h"
#include "classic_plot/launch/tvm_ito.h"
#include "classic_plot/launch/tvm_treo.h"
#include "classic_plot/launch/tvm_dv06.h"
#include "classic_plot/utilities/macros.h"
#include "kit/core/os.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace {

namespace it = kit::items;
using namespace cmd;

// Searches for peaks or background points, lets the user pick or edit them with the mouse, and
// passes them on to the indexing programs. Which kind of marks is current is kept in the store()
// flags peak_search and background_search, with npeak, selected_points_number and BG_num as the
// counts. The searches add marks as an extra pattern slot, so Npat must go down again before a new
// search or on cancelling. Saving and indexing cases test the counts first and refuse with a
// message if there is nothing to use.
constexpr int32_t exclamation = it::box_style::exclamation;

void refuse_points(const std::string& text) { refuse(text, message_title, exclamation); }

// The slot of the old marks dropped.
void drop_old_marks() {
  // The search flags tell whether a slot of marks exists, so this must run before a caller lowers
  // them. With one pattern and its marks, Npat goes from 2 to 1; with both flags down nothing is
  // removed.
  Tavimore_params& p = store();
  if ((p.peak_search || p.background_search) && p.Npat > 0) --p.Npat;
}

void mark_items(int32_t state) {
  // These items make sense only while marks are shown: the searches enable them and cancel_marks()
  // greys them.
  for (int32_t c : {113, 415, 416, 417}) set_menu_item_state(c, state);
}

void automatic_peak_search() {
  Tavimore_params& p = store();
  log("> Automatic peak search procedure:");
  // Comes before the two flags are lowered, since drop_old_marks() reads them. Once they are down,
  // a second call cannot remove a real pattern.
  drop_old_marks();
  p.peak_search = false;
  p.background_search = false;
  // The search needs exactly one plotted pattern and sup_file set. On this exit the old marks are
  // already dropped and both search flags are down.
  if (p.nb_pattern_to_plot != 1 || !p.sup_file) return;
  p.peak_search = true;
  p.auto_peak_search = true;
  p.click_on_ok = false;
  dialog_box_peak_thresholds();
  // On cancel the flags raised for the dialog are lowered again, so that no peaks seem to exist.
  if (!p.click_on_ok) {
    p.peak_search = false;
    p.auto_peak_search = false;
    return;
  }
  automatic_search();
  // automatic_search() can lower peak_search; the menu items then stay as they were.
  if (!p.peak_search) return;
  if (p.Npat == 2) redraw();
  mark_items(it::menu_flag::enabled);
  set_menu_item_state(801, it::menu_flag::enabled);
  // The reflections list is offered only when the data are in 2theta and shown in 2theta, which is
  // X_space 1.
  if (p.X_space == 1 && p.data_2theta) set_menu_item_state(802, it::menu_flag::enabled);
}

void save_peaks() {
  if (!store().peak_search) return;
  log("> Save results of automatic peak search :");
  save_peak_search_results();
}

void save_peaks_prn() {
  Tavimore_params& p = store();
  // save_peak_search_results() is shared with the plain save, so this flag selects the .PRN form.
  // It is lowered again at the end even if there was nothing to save.
  p.save_as_PRN = true;
  if (p.peak_search) {
    log("> Save results of automatic peak search in a .PRN file :");
    save_peak_search_results();
  }
  p.save_as_PRN = false;
}

void automatic_background() {
  Tavimore_params& p = store();
  log("> Automatic search for background points: ");
  // Must come before peak_search is lowered, or marks left by a peak search would keep their slot.
  drop_old_marks();
  p.peak_search = false;
  p.click_on_ok = false;
  dialog_box_background_threshold();
  if (!p.click_on_ok) {
    p.background_search = false;
    p.auto_background_search = false;
    return;
  }
  // The same automatic_search() serves both searches; here only background_search is up when it
  // starts.
  p.background_search = true;
  automatic_search();
  if (p.Npat == 2) redraw();
  mark_items(it::menu_flag::enabled);
  p.auto_background_search = true;
}

void select_background_points() {
  Tavimore_params& p = store();
  log("> Select background points");
  // The mouse modes exclude one another, so the others are switched off before create_Background
  // is raised.
  p.select_points = p.pelvora_calcul = p.integration = false;
  // Points picked in the other mode are saved before their count is set to zero below.
  save_selected_points();
  p.selected_points_number = 0;
  p.pelvora_selected_point = 0;
  p.create_Background = true;
  new_status();
  redraw();
  // These four flags change only once redraw() has returned, so the drawing still sees the earlier
  // search state.
  p.peak_search = false;
  p.auto_peak_search = false;
  p.background_search = true;
  p.auto_background_search = false;
}

void save_background() {
  log("> Save background points");
  if (store().BG_num == 0) return refuse_points("!No selected background points !");
  save_background_points();
}

void select_points() {
  Tavimore_params& p = store();
  log("> Select points");
  p.create_Background = p.pelvora_calcul = p.integration = false;
  // The mirror of select_background_points(): background points are saved first, then BG_num is
  // cleared for the new mode.
  save_background_points();
  p.BG_num = 0;
  p.pelvora_selected_point = 0;
  p.select_points = true;
  new_status();
  redraw();
  p.peak_search = true;
  p.auto_peak_search = false;
  p.background_search = false;
  p.auto_background_search = false;
}

void save_points() {
  log("> Save selected points");
  if (store().selected_points_number == 0) return refuse_points("!No selected points !");
  save_selected_points();
}

// Peaks found by the search and points picked by hand both count, so either kind is enough.
bool none_selected() { return store().npeak == 0 && store().selected_points_number == 0; }
// The two counts are not added: 12 peaks with 12 picked points are too few, while 20 of either
// kind will do.
bool fewer_than_20() { return store().npeak < 20 && store().selected_points_number < 20; }

// The background file of the indexing run named after the pattern on screen.
void copy_background_file() {
  Tavimore_params& p = store();
  const int32_t k = p.num_file_on_screen;
  // data_file counts from 1, so 0 or a number past its end has no name to use.
  if (k < 1 || k > static_cast<int32_t>(p.data_file.size())) return;
  const std::string name = p.data_file(k).name.trim();
  const auto dot = name_dot(name);
  if (dot == std::string::npos) return;
  // A pattern named quartz.dat gives quartz_background.xy. A name without a dot has already left
  // above, and no copy is made.
  p.scroll_name.background = name.substr(0, dot) + "_background.xy";
  // The result is only kept in logical_info; the callers open their dialog whether or not the copy
  // succeeded.
  p.logical_info = kit::os::copy_file("background.xy", p.scroll_name.background.trim());
}

void points_for_dicvol() {
  log("> Save selected points for DICVOL06");
  if (none_selected()) return refuse_points("!No selected peaks !");
  copy_background_file();
  dialog_box_dicvol06();
}

void points_for_treor() {
  log("> Save selected points for TREOR");
  if (none_selected()) return refuse_points("!No selected peaks !");
  copy_background_file();
  dialog_box_treor();
}

void points_for_ito() {
  log("> Save selected points for ITO");
  if (none_selected()) return refuse_points("!No selected peaks !");
  // Tested after the empty case, so that a user with no peaks gets the simpler message.
  if (fewer_than_20()) return refuse_points("!20 selected peaks are necessary to run ITO!");
  dialog_box_ito();
}

void points_for_mcmaille() {
  log("> Save selected points for McMaille (black box mode");
  if (none_selected()) return refuse_points("!No selected peaks !");
  // McMaille needs positions in 2theta, so another X space is refused before the number of peaks
  // is looked at.
  if (store().X_space != 1) return refuse_points("! Data have to be displayed in 2theta!");
  if (fewer_than_20()) return refuse_points("!20 selected peaks are necessary to run McMaille!");
  dialog_box_mcmaille();
}

void points_for_lomerine() {
  log("> Save selected points as LOMERINE points");
  if (none_selected()) return refuse_points("!No selected points !");
  save_as_lomerine_file();
}

void mark_mode(bool add) {
  Tavimore_params& p = store();
  log(add ? "> Add reflexions to the automatic peaks list:" : "> Remove reflexions from the automatic peaks list:");
  (add ? p.add_peaks : p.remove_peaks) = true;
  (add ? p.remove_peaks : p.add_peaks) = false;
  new_status();
  if (it::window_exists(p.fenetre_principale))
    it::show_status_text(1, add ? "Mouse: Left: select position & intensity  / Right: Valid & exit"
                                : "Mouse: Left: select peak to remove / Right: Valid & exit");
  p.compteur = 0;
  // The mode flag is up only during this redraw, as the next line lowers it. Code that depends on
  // the mode must therefore run inside redraw().
  redraw();
  (add ? p.add_peaks : p.remove_peaks) = false;
}

void add_peaks() { mark_mode(true); }
void remove_peaks() { mark_mode(false); }

void cancel_marks() {
  Tavimore_params& p = store();
  log("> Cancel display of peak/background points");
  p.compteur = 0;
  p.sup = false;
  p.selected_points_number = 0;
  p.select_points = false;
  p.BG_num = 0;
  p.create_Background = false;
  // With no slot to remove, the counts and mouse modes are cleared but the search flags, menu
  // items and plot are left alone.
  if (p.Npat <= 1) return;
  --p.Npat;
  // When one pattern is left it must be number 1, so the number on screen is reset to it.
  if (p.Npat == 1) p.num_file_on_screen = 1;
  p.peak_search = false;
  p.background_search = false;
  mark_items(it::menu_flag::greyed);
  redraw();
}

const Command_case cases[] = {
    {401, automatic_peak_search}, {402, save_peaks},          {403, save_peaks_prn},
    {404, automatic_background},  {405, select_background_points}, {406, save_background},
    {407, select_points},         {408, save_points},         {410, points_for_dicvol},
    {411, points_for_treor},      {412, points_for_ito},      {413, points_for_mcmaille},
    {414, points_for_lomerine},   {415, add_peaks},           {416, remove_peaks},
    {417, cancel_marks},
};

}  // namespace

std::span<const Command_case> points_commands() { return cases; }

}  // namespace tvm
