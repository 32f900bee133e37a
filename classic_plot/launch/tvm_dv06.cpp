// The DICVOL06 input builder. The parameter set lives in the launch state and is offered
// again at the next use; the title comes afresh from the main legend each time.
#include "classic_plot/launch/tvm_dv06.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/launch/indexing_inputs.h"
#include "classic_plot/records/launch_state.h"
#include "classic_plot/launch/tvm_text.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/tavimore_params.h"
#include "runtime/clock.h"
#include "runtime/format.h"

namespace tvm {

namespace it = kit::items;
namespace kind = it::item_kind;

namespace {

// Positions (0-based) of the items read back.
enum : std::size_t {
  // These numbers follow the order in which build pushes its items, labels included: the five cell
  // limits take a label and a field each from 17 on, so their fields are 18, 20, 22, 24 and 26. An
  // item added in build shifts every later number here.
  title_field = 1, lines_field = 3, first_spacing = 5, first_symmetry = 10, amax = 18, bmax = 20, cmax = 22,
  bemin = 24, bemax = 26, volmin = 28, volmax = 30, wave = 33, poimol = 35, dens = 37, delden = 39, eps = 42,
  fom = 44, n_imp = 46, zero_search = 47, zero_refinement = 48, dv06_option = 49
};

// Runs once for the stored set, because it clears the flag that dialog_box_dicvol06 tests; later
// openings find what the last reading left. ITYPE 0 stands for no spacing type chosen yet, and EPS
// starts at 0.03 only for 2theta data.
void first_use(Dicvol_set& d) {
  const Tavimore_params& p = tavimore_params();
  d.first_use = false;
  d.N = 0, d.ITYPE = 0;
  d.JC = d.JT = d.JH = d.JO = d.JM = d.JTR = 0;
  d.AMAX = d.BMAX = d.CMAX = 25.0f;
  d.VOLMIN = 0.0f, d.VOLMAX = 2500.0f;
  d.BEMIN = 90.0f, d.BEMAX = 125.0f;
  d.WAVE = p.wave_cu_Ka.Ka1;
  d.POIMOL = d.DENS = d.DELDEN = 0.0f;
  d.EPS = p.data_2theta ? 0.03f : 0.0f;
  d.FOM = 10.0f;
  d.N_IMP = 0, d.ZERO_search = 0, d.ZERO_refinement = 0, d.DV06_option = 0;
}

it::DialogItems build(const Dicvol_set& d, const std::string& title, int32_t shown_lines, float wavelength) {
  const Tavimore_params& p = tavimore_params();
  // X_space 1 suggests type 2 and X_space 3 type 3; other plots suggest 0, with the stored ITYPE
  // given as the second choice. A result of 0 leaves all four buttons off.
  const int32_t spacing = shown_choice(p.X_space == 1 ? 2 : p.X_space == 3 ? 3 : 0, d.ITYPE);
  it::DialogItems items{
      static_text("* TITLE:", 10, 10, 0, true), text_edit(title, 50, 10, 200),
      static_text("* NUMBER OF LINES USED:", 10, 25, 100, true), number_field(float(shown_lines), 120, 25, 25),
      static_text("* SPACING DATA TYPE:", 10, 35, 0, true)};
  const char* spacings[] = {"1:  Theta bragg in degrees", "2:  2-theta angle in degrees",
                            "3:  d-spacing in angstroms", "4:  Q specified in Q-units as E+04/d**2"};
  for (int32_t k = 0; k < 4; ++k) items.push_back(dlg::radio(spacings[k], spacing == k + 1, 20, 45 + 10 * k, 200));
  items.push_back(static_text("* TESTED CRYSTAL SYMMETRY:", 10, 90, 200, true));
  const char* systems[] = {"cubic", "tetragonal", "hexagonal", "orthorhombic", "monoclinic", "triclinic"};
  // The ticks do not come from the stored set: each opening shows the six symmetries off and,
  // further down, the zero shift refinement on. read_back then overwrites the stored flags with
  // what the boxes show.
  for (int32_t k = 0; k < 6; ++k) items.push_back(dlg::check(systems[k], false, 20 + 60 * k, 100, 55));
  items.push_back(static_text("* UNIT CELL LIMITS:", 10, 115, 100, true));
  const char* limits[] = {"Amax (\xC5):", "Bmax (\xC5):", "Cmax (\xC5):", "BEmin (\xB0):", "BEmax (\xB0):"};
  const float limit_values[] = {d.AMAX, d.BMAX, d.CMAX, d.BEMIN, d.BEMAX};
  const int32_t limit_fields[] = {55, 135, 215, 295, 380};
  for (int32_t k = 0; k < 5; ++k) {
    items.push_back(static_text(limits[k], 20 + 80 * k, 125, 35));
    items.push_back(number_field(limit_values[k], limit_fields[k], 125));
  }
  // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
  // follows: written in one piece, the 3 would become part of the character code.
  items.push_back(static_text("VOLmin (\xC5" "3):", 20, 140, 45));
  items.push_back(number_field(d.VOLMIN, 65, 140));
  items.push_back(static_text("VOLmax (\xC5" "3):", 120, 140, 50));
  items.push_back(number_field(d.VOLMAX, 170, 140));
  items.push_back(static_text("* EXPERIMENTAL PARAMETERS:", 10, 155, 200, true));
  const char* experiment[] = {"Wavelength (\xC5):", "Mol. weight (g):", "Density (g/cm3):", "Density error:"};
  const float experiment_values[] = {wavelength, d.POIMOL, d.DENS, d.DELDEN};
  const int32_t experiment_fields[] = {75, 175, 275, 370};
  for (int32_t k = 0; k < 4; ++k) {
    items.push_back(static_text(experiment[k], 20 + 100 * k, 165, 55));
    items.push_back(number_field(experiment_values[k], experiment_fields[k], 165));
  }
  items.push_back(static_text("* DICVOL PARAMETERS:", 10, 180, 200, true));
  items.push_back(static_text("Data absolute error (EPS):", 20, 190, 150));
  items.push_back(number_field(d.EPS, 125, 190));
  items.push_back(static_text("Lower figure of merit (FOM):", 220, 190, 150));
  items.push_back(number_field(d.FOM, 315, 190));
  items.push_back(static_text("Max. number of impurity lines (eg 3 or -3):", 20, 205, 150));
  items.push_back(number_field(float(d.N_IMP), 160, 205));
  items.push_back(dlg::check("A priori search of zero_shift", false, 20, 220, 100));
  items.push_back(dlg::check("Zero shift refinement", true, 20, 230, 100));
  items.push_back(dlg::check("DICVOL06 option", false, 20, 240, 100));
  items.push_back(dlg::button(kind::ok, 150, 265));
  items.push_back(dlg::button(kind::cancel, 250, 265));
  return items;
}

// The fields back into the set in the dialog's order; false at the first that does not read
// (what was read before stays stored) or when the impurity count is refused.
bool read_back(const it::DialogItems& items, Dicvol_set& d, std::string& title, int32_t shown_points) {
  title = title_from_field(items[title_field].text);
  if (!field_integer(items[lines_field], d.N)) return false;
  // The dialog offers at most 20 lines, but more may be typed, up to the number of selected
  // points: with 35 points, 20 is offered, 30 is kept and 50 becomes 35.
  if (d.N > shown_points) d.N = shown_points;
  const int32_t spacing = dlg::radio_code(items, first_spacing, 4);
  // With no button on, ITYPE keeps its former value.
  if (spacing >= 0) d.ITYPE = spacing + 1;
  int32_t* flags[] = {&d.JC, &d.JT, &d.JH, &d.JO, &d.JM, &d.JTR};
  bool any = false;
  for (std::size_t k = 0; k < 6; ++k) {
    *flags[k] = dlg::ticked(items[first_symmetry + k]) ? 1 : 0;
    any = any || *flags[k] != 0;
  }
  // A set with no symmetry ticked is not refused; it becomes a search of the cubic system alone.
  if (!any) d.JC = 1;
  const std::pair<std::size_t, float*> reals[] = {{amax, &d.AMAX},    {bmax, &d.BMAX},     {cmax, &d.CMAX},
                                                  {volmin, &d.VOLMIN}, {volmax, &d.VOLMAX}, {bemin, &d.BEMIN},
                                                  {bemax, &d.BEMAX},   {wave, &d.WAVE},     {poimol, &d.POIMOL},
                                                  {dens, &d.DENS},     {delden, &d.DELDEN}};
  for (const auto& [item, value] : reals)
    if (!field_real(items[item], *value)) return false;
  // The wavelength is handed on as soon as the reals have been read, so it stays changed even if
  // EPS, FOM or the impurity count is refused next.
  screen_wavelength() = d.WAVE;
  if (!field_real(items[eps], d.EPS) || !field_real(items[fom], d.FOM) || !field_integer(items[n_imp], d.N_IMP))
    return false;
  // The count may be negative, so its size is compared: with 20 lines -3 passes, with 3 lines it
  // is refused. As 0 is not below 0, a job without lines is refused here too, even with no
  // impurities.
  if (std::abs(d.N_IMP) >= d.N) {
    tavimore_params().info_box = it::message_box("! Number of impurity lines = Number of peaks !",
                                                 "Tavimore message: DICVOL input file");
    return false;
  }
  d.ZERO_search = dlg::ticked(items[zero_search]) ? 1 : 0;
  d.ZERO_refinement = dlg::ticked(items[zero_refinement]) ? 1 : 0;
  d.DV06_option = dlg::ticked(items[dv06_option]) ? 1 : 0;
  return true;
}

std::vector<std::string> dicvol_lines(const Dicvol_set& d, const std::string& title) {
  const fio::DateTime t = fio::local_date_time();
  const Index_points points = index_points();
  std::vector<std::string> out{"# Input file for WDICVOL06 (created by Tavimore)",
                               fio::line("(a,i2.2,a,i2.2,a,i4.4,a,i2.2,a,i2.2,a,i2.2)", "# created by Tavimore: ", t.day,
                                         "-", t.month, "-", t.year, "  at ", t.hour, ":", t.minute, ":", t.second),
                               "! DATA FILE: " + screen_title(), fio::line("(a,i3)", "! INSTRM:", screen_format())};
  const std::string wave = wave_comment(d.WAVE);
  if (!wave.empty()) out.push_back(wave);
  out.push_back(" " + fio::trim(title.empty() ? std::string(" DICVOL input parameters: ") : title));
  out.push_back(fio::line("(8(1x,i3),22x,a)", d.N, d.ITYPE, d.JC, d.JT, d.JH, d.JO, d.JM, d.JTR,
                          "! N,ITYPE,JC,JT,JH,JO,JM,JTR "));
  out.push_back(fio::line("(3(1x,f5.1),2(1x,f8.1),2(1x,f5.1),6x,a)", d.AMAX, d.BMAX, d.CMAX, d.VOLMIN, d.VOLMAX,
                          d.BEMIN, d.BEMAX, "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX"));
  out.push_back(fio::line("(1x,f8.5,3(1x,f8.3),18x,a)", d.WAVE, d.POIMOL, d.DENS, d.DELDEN,
                          "! WAVE,POIMOL,DENS,DELDEN"));
  out.push_back(fio::line("(2(1x,f8.3),5(1x,i3),16x,a)", d.EPS, d.FOM, d.N_IMP, d.ZERO_search, d.ZERO_refinement,
                          d.DV06_option, points.source,
                          "! EPS, FOM, N_IMP, ZERO_search, ZERO_refinement, DV06_option, ISUP"));
  for (const std::string& row : peak_rows(points)) out.push_back(row);
  return out;
}

}  // namespace

void dialog_box_dicvol06() {
  Tavimore_params& p = tavimore_params();
  Launch_state& s = launch_state();
  Dicvol_set& d = s.dicvol;
  if (d.first_use) first_use(d);
  if (p.help_files) windic_ins_affichage();
  std::string title = legend_title();
  // A wavelength below 0.01 counts as not set. The default is written to the screen's own value,
  // not just to the field, so it remains after Cancel.
  if (screen_wavelength() < 0.01f) screen_wavelength() = p.wave_cu_Ka.Ka1;
  const int32_t shown_points = p.selected_points_number;
  it::DialogItems& items = index_box_items(Index_box::dicvol);
  // The line count and the wavelength come from the present plot, not from the stored set, whose N
  // and WAVE are replaced when the fields are read.
  items = build(d, title, std::min(shown_points, 20), screen_wavelength());
  it::DialogPlacement at;
  at.width = 450, at.height = 285;
  const int32_t answer = it::dialog_box(items, "Input parameters for DICVOL", at, false, p.dialog_box_font);
  // Becomes true only after the file has been written, so the two questions at the end are asked
  // only about a file that this call has created. After Cancel the code still goes on far enough
  // to close the help window.
  p.click_on_ok = false;
  if (answer == kind::ok) {
    if (!read_back(items, d, title, shown_points)) return;
    p.file_name.DIC = index_file_name(".dic");
    if (!write_index_file(p.file_name.DIC.trim(), dicvol_lines(d, title))) return;
    p.info_box = it::message_box(p.file_name.DIC.trim() + " file has been created", "Tavimore message:");
    p.click_on_ok = true;
  }
  if (s.windic_ins_window != 0 && it::window_exists(s.windic_ins_window)) it::destroy_window(s.windic_ins_window);
  if (!p.click_on_ok) return;
  if (index_question("Edit DICVOL06 input file ?")) edition_fichier(p.file_name.DIC.trim());
  if (index_question("Run DICVOL06 ?")) execute(p.num_dicvol, p.dicvol.trim(), p.dicvol.trim(), p.file_name.DIC.trim());
}

}  // namespace tvm
