// The Calculations menu's cases (601-627): calculated curves in the spare slot, profile
// fitting, the reload of the data file and the resolution and microstructure calculations.
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "classic_plot/records/menu_module.h"
#include "classic_plot/processing/tvm_int.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/processing/tvm_calc2.h"
#include "classic_plot/processing/tvm_fit2.h"
#include "classic_plot/processing/tvm_irf.h"
#include "classic_plot/processing/tvm_irf_file.h"
#include "classic_plot/fitting/tof_diffraction.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/processing/tvm_subg.h"
#include "classic_plot/drawing/drawing.h"
#include "classic_plot/shell/command_steps.h"
#include "classic_plot/shell/commands.h"
#include "classic_plot/utilities/guide_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/utilities/start_values.h"
#include "kit/front_items/front_items.h"
#include "runtime/input_file.h"
#include "runtime/list.h"

namespace tvm {

namespace {

namespace it = kit::items;
using namespace cmd;

// After a calculation that made a curve in the spare slot.
void calculated_curve_tail(bool draw_it) {
  // The calculations report success through sup; while it is off there is no curve and nothing is
  // touched. The flags at the end are set after the redraw, which therefore still sees their
  // earlier values.
  Tavimore_params& p = store();
  if (!p.sup) return;
  const int32_t slot = p.Npat + 1;
  // The curve sits just after the loaded patterns, in slot Npat + 1. It is switched on only when
  // asked for and only if trace_pattern reaches that far.
  if (draw_it && slot <= static_cast<int32_t>(p.trace_pattern.size())) p.trace_pattern(slot) = true;
  redraw();
  set_menu_item_state(113, it::menu_flag::enabled);
  set_menu_item_state(117, it::menu_flag::enabled);
  p.peak_search = false;
  p.background_search = true;
}

void summation() {
  log("> Add Y data");
  // sup_file says that a slot is free for a calculated curve; without it the command ends after
  // its log line.
  if (!store().sup_file) return;
  addition();
  calculated_curve_tail(false);
}

void difference() {
  log("> Plot difference curve");
  // A difference needs exactly two drawn patterns; with any other number nothing is calculated.
  if (!store().sup_file || store().nb_pattern_to_plot != 2) return;
  soustraction();
  calculated_curve_tail(false);
}

void average() {
  log("> Plot averaged curve");
  if (!store().sup_file) return;
  moyenne();
  calculated_curve_tail(false);
}

void multiply() {
  Tavimore_params& p = store();
  log("> Multiply X and Y data by a given coefficient");
  for (int32_t k : patterns_on_screen()) {
    // Cleared for each pattern, so that a dialog left without OK counts as cancelled and ends the
    // loop instead of passing on the OK given for the pattern before.
    p.click_on_ok = false;
    enter_coef(k);
    if (!p.click_on_ok) break;
  }
  if (p.click_on_ok) redraw();
}

// The condition shared by the derivative, the smoothing and the Fourier filter: each works on one
// curve, so exactly one may be drawn, and the result needs the spare slot.
bool one_drawn_with_spare_slot() { return store().nb_pattern_to_plot == 1 && store().sup_file; }

void derivative() {
  log("> Plot derivatived curve");
  if (!one_drawn_with_spare_slot()) return;
  calcul_derivative();
  calculated_curve_tail(true);
}

// The calculation asks for its own settings and reports through click_on_ok. It is cleared first,
// so a cancelled dialog adds no curve and causes no redraw.
void smoothed(const char* text, void (*calculation)()) {
  Tavimore_params& p = store();
  log(text);
  if (!one_drawn_with_spare_slot()) return;
  p.click_on_ok = false;
  calculation();
  if (p.click_on_ok) calculated_curve_tail(true);
}

void smoothing() { smoothed("> Plot smoothed curve", calcul_smoothing); }
void fourier_filtering() { smoothed("> Plot Fourier filtered curve", calcul_fourier_filtering); }

void normalization() {
  Tavimore_params& p = store();
  log("> Normalization of data");
  p.click_on_ok = false;
  data_normalization();
  if (p.click_on_ok) redraw();
}

void constant_time() {
  log("> Constant time normalization of data");
  constant_time_normalization("");
}

// The flag is up only for the length of one redraw, and it is the redraw that acts on it. Left
// set, it would affect every later redraw.
void centroid() {
  Tavimore_params& p = store();
  log("> Centroid calculation");
  p.centroide = true;
  redraw();
  p.centroide = false;
}

// The results file of the integration, named after the pattern on screen: the title up to
// and including its first "." and "_INT" (sample.dat gives sample._INT).
std::string integration_file_name() {
  const Tavimore_params& p = store();
  const int32_t k = p.num_file_on_screen;
  // With no valid pattern on screen the tests are skipped and the fixed name at the end is used.
  if (k >= 1 && k <= static_cast<int32_t>(p.data_file.size())) {
    const std::string title = p.data_file(k).title.trim();
    if (const auto dot = title.find('.'); dot != std::string::npos) return title.substr(0, dot + 1) + "_INT";
    const std::string comment = p.data_file(k).comment.trim();
    // Reached only for a title without a dot. For this file type the name comes from the comment,
    // after its last backslash: a comment ending in "\run7" gives run7_INT.
    if (p.file_type.D6t2)
      if (const auto slash = comment.rfind('\\'); slash != std::string::npos)
        return fio::trim(comment.substr(slash + 1)) + "_INT";
  }
  return "tvm_integration.int";
}

// Switches the plot to integration: the other selection modes and their point counts are cleared
// first, so that only one mode is active. Unlike the centroid flag, integration stays set after
// the redraw.
void integration() {
  Tavimore_params& p = store();
  log("> Integration calculation");
  p.create_Background = p.pelvora_calcul = p.select_points = false;
  p.selected_points_number = p.pelvora_selected_point = p.BG_num = 0;
  new_status();
  p.integration = true;
  // Opened for appending: each mode adds its header and its lines after the earlier ones.
  if (open_integration_results(integration_file_name())) log(integration_header);
  redraw();
}

// Works in two stages through the same command. The first call enters the selection mode, in which
// the background points are picked on the plot. A later call, with pelvora_again or peak_search
// set, goes straight to the fitting procedure. The name kept in fit_file_name is what the reload
// command opens afterwards.
void profile_fitting() {
  Tavimore_params& p = store();
  if (p.help_files) {
    tavimore_ins_text("6.9 Profile fitting", "6.10 Reload");
    if (it::window_exists(p.fenetre_principale)) it::bring_to_front(p.fenetre_principale);
  }
  log("> Fit calculation");
  p.trace_sigma = false;
  const int32_t k = p.num_file_on_screen;
  // num_file_on_screen may name no pattern; itype is then 0 and KV_format is not indexed.
  const bool slot_ok = k >= 1 && k <= static_cast<int32_t>(p.KV_format.size());
  p.itype = slot_ok ? p.KV_format(k) : 0;
  // Format 100 skips the selection stage, and with pelvora_again set the remembered data file name
  // is left as it is.
  if (p.Num_file_format == 100) p.pelvora_again = true;
  if (!p.pelvora_again) {
    // This file type takes the name from entry 1 whatever pattern is on screen; the others use the
    // entry of the pattern shown.
    const int32_t j = p.file_type.D6t2 ? 1 : k;
    if (j >= 1 && j <= static_cast<int32_t>(p.data_file.size())) p.fit_file_name = p.data_file(j).name;
  }
  if (p.X_space == 1 || p.X_space == 6 || p.X_space == 7) {
    if (p.pelvora_again || p.peak_search) {
      // The kind of data picks the fitting routine: constant wavelength or single crystal data
      // here, everything else as time of flight.
      if (p.data_2theta || p.data_single_crystal) cwl_pelvora_procedure("");
      else tof_diffraction::tof_pelvora_procedure();
      return;
    }
    // The other mouse modes and the old selections go first, so that the coming clicks are taken
    // for the fit alone; pelvora_calcul is raised only after that.
    p.create_Background = p.integration = p.select_points = false;
    p.selected_points_number = p.BG_num = p.npeak = 0;
    p.pelvora_calcul = true;
    new_status();
    if (it::window_exists(p.fenetre_principale))
      it::show_status_text(1, "Mouse: Left: select left background / Right: Valid & exit");
    menu_refresh();
    p.pelvora_selected_point = 0;
    redraw();
    // Done after the menu refresh and the redraw, so that item 125, saving the plot as a .tvm
    // file, ends up greyed.
    set_menu_item_state(125, it::menu_flag::greyed);
    return;
  }
  // Reached in every X space other than 1, 6 and 7. The box and the log carry different words,
  // hence the separate log text.
  refuse("=> Plot in 2Theta space !", "Tavimore message: Pelvora not available", 0,
         "Pelvora not available: Plot in 2Theta space !");
}

// The data file and format that a peak-fitting profile names in its second and third lines
// ("... : name", "... : format"); nothing when the header cannot be read.
struct Profile_header {
  std::string name;
  int32_t format = 0;
};

// Reads three lines and gives nothing when one is missing, a colon is absent, the name is blank or
// the format is not a number. The caller can thus give up before it has cleared anything.
std::optional<Profile_header> read_profile_header(const std::string& path) {
  fio::InputFile in(path, std::ios::binary);
  std::string lines[3];
  for (std::string& l : lines)
    if (!std::getline(in, l)) return std::nullopt;
  // The first colon ends the label, so a colon inside the path survives: "file : C:\a.dat" gives
  // C:\a.dat.
  const auto c2 = lines[1].find(':'), c3 = lines[2].find(':');
  if (c2 == std::string::npos || c3 == std::string::npos) return std::nullopt;
  Profile_header h;
  std::string name = lines[1].substr(c2 + 1);
  // The file is opened in binary mode, so a line ending in CR LF still carries its CR, which would
  // become part of the name.
  if (!name.empty() && name.back() == '\r') name.pop_back();
  const auto first = name.find_first_not_of(" \t");
  h.name = first == std::string::npos ? "" : fio::trim(name.substr(first));  // left-adjusted
  if (h.name.empty() || !fio::read_list(lines[2].substr(c3 + 1), h.format).ok()) return std::nullopt;
  return h;
}

// Reads the data file again from a clean start while keeping the user's settings. The order
// matters: find the name and format, copy what must survive into locals, reset, put the copies
// back, then read. A profile header that cannot be read ends the command before the reset, so the
// plot stays as it was.
void reload_data_file() {
  Tavimore_params& p = store();
  log("> Reload data file");
  std::string name;
  int32_t n = 0;
  // When a peak-fitting profile is shown, the current file is the profile and the data file is the
  // one named in its header. Otherwise it is the file remembered for the fit.
  if (p.file_type.PLV) {
    const std::string profile = p.current_file_name.trim();
    const std::optional<Profile_header> h = read_profile_header(profile);
    if (!h) {
      refuse("! The header of " + profile + " cannot be read: nothing reloaded !", "Tavimore message: ERROR in file " + profile);
      return;
    }
    name = h->name;
    n = h->format;
  } else {
    name = p.fit_file_name.trim();
    n = p.fit_file_format;
  }
  // From here down to the reset every value is copied by value, because reinitialisation works on
  // the same store.
  const float alpha1 = p.alpha1, alpha2 = p.alpha2, ratio = p.ratio_I;
  const int32_t ireso = p.IRESO;
  // Limited to the size of ALOW, so the loops that save and restore the ranges cannot leave the
  // table, even with a negative or too large count.
  int32_t count = std::clamp(p.nb_angular_ranges, 0, static_cast<int32_t>(p.ALOW.size()));
  std::vector<float> low, high;
  for (int32_t i = 1; i <= count; ++i) low.push_back(p.ALOW(i)), high.push_back(p.AHIGH(i));
  const bool in_excluded = p.plot_in_excluded_regions;
  const fio::PathText irf = p.scroll_name.irf;
  const bool instrm14 = p.file_type.INSTRM14, d6t2 = p.file_type.D6t2;
  const int32_t on_screen = p.num_file_on_screen;
  // These two file types bring their own name from scroll_name, which replaces the one found
  // above, and they drop the excluded ranges by setting the count to 0.
  if (instrm14) name = p.scroll_name.INSTRM14.trim(), count = 0;
  if (d6t2) name = p.scroll_name.raw.trim(), count = 0;
  fio::PathText reduced, directory;
  get_name_directory(name, reduced, directory);

  // Everything needed later is in locals by now. Any new setting that must survive a reload has to
  // be copied above this call and put back below it.
  reinitialisation();

  p.Num_file_format = n;
  p.current_file_name = name;
  p.scroll_name.irf = irf;
  p.scroll_name.pattern = name;
  p.fichier_reduit = reduced;
  p.fit_file_name = name;
  p.fit_file_format = n;
  p.alpha1 = alpha1, p.alpha2 = alpha2, p.ratio_I = ratio, p.IRESO = ireso;
  // Only the name of the IRF file was kept, so its contents are read again when there is one.
  if (!p.scroll_name.irf.blank()) read_irf_file(false);
  p.nombre_de_regions_exclues = p.nb_angular_ranges = count;
  p.plot_in_excluded_regions = in_excluded;
  // low and high count from 0, ALOW and AHIGH from 1, hence the shift by one.
  for (int32_t i = 1; i <= count && i <= static_cast<int32_t>(p.ALOW.size()); ++i)
    p.ALOW(i) = low[i - 1], p.AHIGH(i) = high[i - 1];
  log("format   : " + number(n));
  log("file name: " + name);
  // Put back before the reading starts, and d6t2 also decides below which reader is called.
  p.file_type.INSTRM14 = instrm14;
  p.file_type.D6t2 = d6t2;
  if (instrm14) p.scroll_name.INSTRM14 = name;
  if (d6t2) p.scroll_name.raw = name, p.num_file_on_screen = on_screen;
  if (instrm14 || d6t2) p.plot_in_excluded_regions = false, p.nb_angular_ranges = 0;
  // Cleared so that a reader which gives up without a word counts as failed; the redraw and the
  // menus are then skipped.
  p.Lecture_ok = false;
  if (d6t2) lecture_fichier();
  else get_data_file_features();
  if (!p.Lecture_ok) return;
  // A calculated curve needs one more slot than the loaded patterns, and here that slot must lie
  // below the last one: with MaxCourbes = 10, 8 patterns give true and 9 give false.
  p.sup_file = p.Npat + 1 < p.MaxCourbes;
  redraw();
  menu_refresh();
}

// Starts from an empty plot. The flags go up after the reset and come down once the procedure
// returns, so that a later fit is not taken for one from a PIK file.
void fit_from_pik(bool tof) {
  Tavimore_params& p = store();
  log("> Profile fitting from a PIK file:");
  reinitialisation();
  p.fit_from_pik = true;
  p.fit_from_CWL_PIK = !tof;
  p.fit_from_TOF_PIK = tof;
  if (tof) tof_diffraction::tof_pelvora_procedure();
  else if (p.data_2theta) cwl_pelvora_procedure("");
  p.fit_from_pik = p.fit_from_CWL_PIK = p.fit_from_TOF_PIK = false;
  // Without a loaded pattern, as after a cancelled choice, the menus stay as the reset left them.
  if (p.Npat > 0) menu_refresh();
}

void fit_cwl_pik() { fit_from_pik(false); }
void fit_tof_pik() { fit_from_pik(true); }

// A Command_case holds a function without arguments, so the command number is a template parameter
// and each number gets its own function. N - 616 picks the row: 618 gives row 2 and "MO". N must
// lie in 616 to 620, the five rows of the table.
template <int32_t N>
void single_peak() {
  static const char* const texts[][2] = {
      {"> Automatic fit of a single peak:", ""},
      {"> Automatic fit of a cupper Kalpha doublet:", "CU"},
      {"> Automatic fit of a molybenum Kalpha doublet:", "MO"},
      {"> Automatic fit of a cobalt Kalpha doublet:", "CO"},
      {"> Automatic fit of a iron Kalpha doublet:", "FE"},
  };
  log(texts[N - 616][0]);
  // The second column is the doublet's element; the empty text of row 0 asks for a plain single
  // peak.
  fit_single_peak_procedure(texts[N - 616][1]);
}

void background_points() {
  log("> Background points selection:");
  background_points_selection();
}

void remove_background() {
  log("> Remove background contribution:");
  remove_background_contribution();
}

void fwhm() {
  log("> FWHM calculation (Caglioti formula)");
  fwhm_calculation();
}

void irf() {
  log("> IRF calculation");
  // Set before the calculation starts, and kept afterwards: reload_data_file carries IRESO over
  // its reset.
  store().IRESO = 1;
  irf_calculation();
}

void read_irf() {
  log("> Select and read IRF file");
  select_irf_file("calc");
}

void microstructure_linear_fit() {
  log("> Linear fit of microstructural data");
  linear_fit(trace_des_points);
}

void crystallinity() {
  log("> Determination of the crystallinity rate of a polymer");
  crystallinity_procedure();
}

// The numbers must be unique over the tables of all menus, but their order here is free because
// the dispatcher sorts them.
const Command_case cases[] = {
    {601, summation},       {602, difference},       {603, average},          {604, multiply},
    {605, derivative},      {606, smoothing},        {607, fourier_filtering}, {608, normalization},
    {609, constant_time},   {610, centroid},         {611, integration},      {612, profile_fitting},
    {613, reload_data_file}, {614, fit_cwl_pik},     {615, fit_tof_pik},      {616, single_peak<616>},
    {617, single_peak<617>}, {618, single_peak<618>}, {619, single_peak<619>}, {620, single_peak<620>},
    {621, background_points}, {622, remove_background}, {623, fwhm},          {624, irf},
    {625, read_irf},        {626, microstructure_linear_fit}, {627, crystallinity},
};

}  // namespace

// The span only points at the table, which lives as long as the program, so it can be returned
// without a copy.
std::span<const Command_case> calculations_commands() { return cases; }

}  // namespace tvm
