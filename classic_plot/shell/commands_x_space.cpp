// The X space menu's cases (501-512): wavelength, conversions and microstructure plots.
#include "classic_plot/records/menu_module.h"
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/processing/tvm_X_space.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "classic_plot/pattern_io/microstructure_files.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/drawing/list_windows.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace {

namespace it = kit::items;
using namespace cmd;

void refresh_file_infos() {
  if (it::window_exists(store().file_infos_window)) display_file_infos();
}

void wavelength() {
  Tavimore_params& p = store();
  log("> Enter wavelength (A)");
  p.click_on_ok = true;
  if (!same_for_all_question("wavelength")) return;
  const std::vector<int32_t> shown = patterns_on_screen();
  if (shown.empty()) return;
  if (p.same_for_all) {
    const int32_t first = shown.front();
    p.click_on_ok = false;
    select_longueurdonde(first);
    // A cancelled answer leaves every pattern's wavelength as it was.
    if (p.click_on_ok)
      for (int32_t k : shown) p.longueur_d_onde(k) = p.longueur_d_onde(first);
  } else {
    for (int32_t k : shown) select_longueurdonde(k);
  }
}

void to_2theta() {
  Tavimore_params& p = store();
  log("> Plot in 2Theta/tof/energy space");
  if (p.X_space == 1 && !p.data_2theta && !p.data_tof && !p.data_energy) dialog_box_x_space();
  if (p.X_space >= 2 && p.X_space <= 5) {
    transf_x_space(x_space_name(p.X_space), "2theta");
    // A refused chain left the curves in their space: the recorded space stays with them.
    if (x_space_refused()) return;
  }
  p.X_space = 1;
  redraw();
  const bool reflections = (p.file_type.RIETVELD || p.file_type.PLV || p.peak_search) && p.data_2theta;
  set_menu_item_state(802, reflections ? it::menu_flag::enabled : it::menu_flag::greyed);
  refresh_file_infos();
}

// 503-506: the conversion is done only when a wavelength, a time-of-flight coefficient,
// single-crystal data or a CIF profile gives it a meaning, and from a space it knows;
// otherwise the data and the X space stay as they are.
void to_space(const char* text, int32_t space) {
  Tavimore_params& p = store();
  log(text);
  if (!p.data_2theta && !p.data_tof && !p.data_energy) p.data_2theta = true;
  const bool meaningful = p.wl || p.coef_p1 || p.KV_Xtal || p.prof_fit_type.CIF;
  if (!meaningful || p.X_space < 1 || p.X_space > 5) return;
  if (p.X_space != space) transf_x_space(x_space_name(p.X_space), x_space_name(space));
  // A chain refused for want of a wavelength or coefficient left the curves where they were.
  if (x_space_refused()) return;
  p.X_space = space;
  redraw();
  set_menu_item_state(802, it::menu_flag::greyed);
  refresh_file_infos();
}

void to_q() { to_space("> Plot in Q space", 2); }
void to_d() { to_space("> Plot in d space", 3); }
void to_stl() { to_space("> Plot in sin(Theta)/l space", 4); }
void to_one_over_d() { to_space("> Plot in 1/d space", 5); }

void x1_to_x2() { change_x_space_from_x1_to_x2(); }

void mic_plot(bool whp) {
  Tavimore_params& p = store();
  if (whp) change_from_ass_to_whp();
  else change_from_whp_to_ass();
  p.file_type.MIC = true;
  p.WHP_plot = whp;
  p.ASS_plot = !whp;
  p.sup = false;
  redraw();
  menu_refresh();
  log(whp ? " > Change from a ASS to a WHP plot" : " > Change from a WHP to a ASS plot");
}

void to_whp() { mic_plot(true); }
void to_ass() { mic_plot(false); }

void save_whp() {
  save_as_mic_file();
  log(" > Save data as a WHP file");
}

void save_ass() {
  save_as_mic_file();
  log(" > Save data as a ASS file");
}

void change_wavelength() {
  Tavimore_params& p = store();
  p.change_wl = true;
  p.click_on_ok = false;
  change_wave_length();
  p.change_wl = false;
  if (p.click_on_ok) redraw();
}

const Command_case cases[] = {
    {501, wavelength}, {502, to_2theta}, {503, to_q},   {504, to_d},     {505, to_stl},   {506, to_one_over_d},
    {507, x1_to_x2},   {508, to_whp},    {509, save_whp}, {510, to_ass}, {511, save_ass}, {512, change_wavelength},
};

}  // namespace

std::span<const Command_case> x_space_commands() { return cases; }

}  // namespace tvm
