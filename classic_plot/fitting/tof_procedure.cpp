// The time-of-flight peak fit as the user runs it: the mouse selection of the two
// background points and of each peak's top, the fitting command that reads the resolution
// file, turns the picked heights into intensities, loops on the parameter box and refines,
// the input-file and peak-search roads that load the fitted profile, and the box itself.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "classic_plot/records/menu_module.h"
#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/utilities/surface.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/fitting/selection_marks.h"
#include "classic_plot/fitting/tof_diffraction.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/processing/tvm_irf_file.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"

namespace tvm::tof_diffraction {

namespace {

namespace it = kit::items;
using namespace tvm::dlg;

// Menu item set to state 0 whenever the selection procedure ends, whether after a fit, a cancel or
// a missing resolution file.
inline constexpr int32_t reload_item = 613;
inline constexpr int32_t red = 255;

Tavimore_params& P() { return tavimore_params(); }
// Returns a reference, so callers both read and store through it. Numbers start at one: six
// globals, two background heights, then the peaks.
float& pv(int32_t k) { return state().tof_state.pv[static_cast<std::size_t>(k - 1)]; }
int32_t& code(int32_t k) { return state().tof_state.code[static_cast<std::size_t>(k - 1)]; }
// Fixed for two background points, giving 9 for the first peak and 15 for the second. It matches
// the general layout only while Nbac is 2, which is why the mouse handler and the box both set it.
constexpr int32_t peak_first(int32_t k) { return 9 + 6 * (k - 1); }  // two background points

void draw_click(int32_t k, int32_t n, float x, float y) {
  Tavimore_params& p = P();
  Tof_diffraction& s = state();
  if (!it::window_exists(p.fenetre_principale)) return;
  Surface sf(it::add_to_picture(p.fenetre_principale));
  // n is the number of peaks before this click. Clicks 1 and 2 are the background points, so the
  // top of a new peak is click n + 3.
  const Selection_Click kind = k == 1       ? Selection_Click::First_Background
                               : k == 2     ? Selection_Click::Second_Background
                               : k == n + 3 ? Selection_Click::Peak_Top
                                            : Selection_Click::Other;
  draw_selection_click(sf, kind, x, y, s.bkg_slope, s.bkg_intercept, s.first_pixel_x, s.first_pixel_y);
  it::end_picture(sf.handle());
}

void left_click(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  Tof_diffraction& s = state();
  float x = 0, y = 0;
  int32_t k = 0;
  if (!take_selection_click(e, "Tavimore message: Profile fitting procedure", x, y, k)) return;
  const int32_t n = p.npeak;
  // The two background clicks go both into the range and into the parameter vector, as the heights
  // 7 and 8, and their abscissas become the background positions.
  if (k == 1) {
    s.TOF_init = x, pv(7) = y, s.tof_bkg_pos[0] = x;
    selection_prompt("Mouse: Left : select right background / Right: cancel");
  } else if (k == 2) {
    s.TOF_fin = x, pv(8) = y, s.tof_bkg_pos[1] = x;
    selection_prompt("Mouse: Left: select intensity and position / Right: cancel");
    // Two clicks at one time of flight give the flat line of the first.
    s.bkg_slope = s.TOF_fin != s.TOF_init ? (pv(8) - pv(7)) / (s.TOF_fin - s.TOF_init) : 0.0f;
    // Points (1000, 50) and (3000, 90) give a slope of 0.02 and an intercept of 30. Both are
    // needed before the first peak is clicked.
    s.bkg_intercept = pv(7) - s.TOF_init * s.bkg_slope;
  } else if (k == n + 3) {
    // The new peak goes into the place after the last counted one; it belongs to the fit only once
    // npeak is raised below.
    pv(peak_first(n + 1)) = x;
    // Height above the background line: a click at 570 where the line stands at 70 stores 500. It
    // stays a height until heights_to_intensities converts it.
    pv(peak_first(n + 1) + 1) = y - (s.bkg_slope * x + s.bkg_intercept);
  }
  // Drawn before the count goes up, because draw_click recognises a peak top by comparing the
  // click number with the old count.
  draw_click(k, n, x, y);
  if (k == n + 3) ++p.npeak;
}

void right_click() {
  Tavimore_params& p = P();
  selection_prompt("");
  // A selection that ends without a peak has nothing to fit and gets a message instead of the
  // parameter box.
  if (p.npeak < 1) return no_peak_selected();
  if (p.pelvora_calcul) tof_pelvora_procedure();
}

// The Gaussian variance terms the resolution-file reader left go into the fit's vector.
void take_resolution_file() {
  const Tof_fit_params& r = tof_fit_params();
  pv(3) = r.tof_param[2], pv(4) = r.tof_param[3], pv(5) = r.tof_param[4];
  // Asks the next parameter box to work out alpha, beta and eta from the same file; the box clears
  // the request once done, so that later edits are not overwritten.
  state().resolution_defaults = true;
}

// The picked heights become integrated intensities: each times its own Gaussian FWHM at its
// d-spacing.
void heights_to_intensities() {
  Tavimore_params& p = P();
  const float dtt1 = tof_fit_params().tof_dtt1;
  // A zero coefficient gives a d-spacing of 0, which leaves only the constant term in the
  // variance.
  const float inverse = dtt1 != 0 ? 1.0f / dtt1 : 0.0f;
  const float ln2 = std::log(2.0f);
  for (int32_t k = 1; k <= p.npeak; ++k) {
    const int32_t f = state().Nbac + 7 + 6 * (k - 1);
    const float d = pv(f) * inverse, d2 = d * d;
    const float variance = pv(3) * d2 * d2 + pv(4) * d2 + pv(5);
    // Height times width approximates the area: a height of 500 with a variance of 4, hence a
    // width of 4.71, becomes about 2355. The result replaces the height, so a second call would
    // multiply it again.
    pv(f + 1) *= std::sqrt(8.0f * ln2 * variance);
  }
}

void give_up() {
  Tavimore_params& p = P();
  // All three request flags are cleared together, so that nothing chosen earlier starts a fit or a
  // file load in the next selection.
  p.add_peaks = p.load_irf_file = p.pelvora_calcul = false;
  set_menu_item_state(reload_item, 0);
  init_grad();
  redraw_plot();
}

void direct_branch() {
  Fit_profile_road road;
  // Peaks from the peak search already have their parameters in the state and can go straight to
  // the fit, while an input file must first be read by the start function.
  road.fit_found_peaks = [] { return P().peak_search; };
  road.fit = tof_profile_fitting;
  road.start = tof_profile_fitting_start;
  // The profile the output stage wrote, under its own name.
  road.load = [] { load_fit_profile(tof_profile_file_name(P().fit_file_name.trim()), 101, true); };
  run_fit_profile_road(road);
}

void show_box_until_read() {
  Tavimore_params& p = P();
  // Accepting, cancelling or asking for a resolution file all set Lecture_ok and end the loop. A
  // missing d to TOF coefficient clears it, so the box comes back.
  do {
    tof_dialog_box_pelvora_parameters();
  } while (!p.Lecture_ok);
}

}  // namespace

int32_t tof_pelvora_proc(const it::MouseEvent& e) {
  // Set at each mouse event, before the click is handled, since the numbering of the peaks here
  // holds for two background points only.
  state().Nbac = 2;
  return selection_mouse_proc(e, left_click, right_click);
}

void tof_pelvora_procedure() {
  Tavimore_params& p = P();
  // Both roads bring their own starting parameters, so the resolution file and the parameter box
  // are passed over.
  if (p.peak_search || p.fit_from_pik) {
    direct_branch();
    return;
  }
  p.nb_item = 14 * p.npeak + 43;
  // Done on the first pass only. On a repeated fit the vector already holds intensities and
  // refined widths, which must not be converted or replaced.
  if (!p.pelvora_again) {
    // The user is asked for a file only when none is known yet; closing the chooser without a
    // choice leaves the name empty and ends the procedure.
    if (fio::trim(p.scroll_name.irf.trim()).empty()) {
      std::string path;
      if (it::get_open_file_name(path, "Select an IRF file (IRESO=5):", p.data_directory.trim(),
                                 {{"IRF files", "*.IRF"}}, it::file_must_exist))
        p.scroll_name.irf = path;
    }
    if (fio::trim(p.scroll_name.irf.trim()).empty()) return give_up();
    p.IRESO = 5;
    read_irf_file(true);
    if (!p.Lecture_ok) {
      // The failed read left the flag false; it is set back because other steps, the box loop
      // among them, use the same flag.
      p.Lecture_ok = true;
      return give_up();
    }
    // The variance terms must be in the vector before the heights are converted, because the
    // conversion takes each peak's width from them.
    take_resolution_file();
    heights_to_intensities();
  }
  // The box answers through three flags. A fit or a cancel leaves the loop; loading a resolution
  // file takes its terms and shows the box again.
  for (;;) {
    show_box_until_read();
    if (p.add_peaks) {
      p.info_box = it::message_box("! This option is not currenly available !", "Tavimore message:");
      p.add_peaks = false;
    }
    if (p.npeak > 0 && p.pelvora_calcul) {
      int32_t fit_error = 0;
      tof_profile_fitting(fit_error);
      after_selection_fit();
      break;
    }
    if (!p.add_peaks && !p.load_irf_file && !p.pelvora_calcul) {
      end_selection();
      break;
    }
    // The new terms are taken only if the file was read and recognised. The peak intensities are
    // left alone, since they are no longer heights.
    if (p.load_irf_file && p.Lecture_ok && p.IRF_known) take_resolution_file();
  }
  set_menu_item_state(reload_item, 0);
  init_grad();
  if (!p.add_peaks) redraw_plot();
}

// --- the starting-parameter box ----------------------------------------------------------

namespace {

// Alpha, beta and eta at the centre of the range from the resolution file's terms.
void resolution_defaults() {
  const Tavimore_params& p = P();
  const Tof_diffraction& s = state();
  const float dtt1 = tof_fit_params().tof_dtt1;
  // The d-spacing at the middle of the range: 5000 to 15000 with a coefficient of 5000 gives 2.
  // The caller has checked that the coefficient is above 1e-6, so the division is sound.
  const float dc = (s.TOF_init + s.TOF_fin) / (2.0f * dtt1), dc2 = dc * dc;
  // Alpha varies with 1 / d and beta with 1 / d to the fourth power; one value of each, at the
  // centre, serves as the start for the whole range.
  pv(1) = p.alfa0 + p.alfa1 / dc;
  pv(2) = p.beta0 + p.beta1 / (dc2 * dc2);
  const float variance = p.sig2 * dc2 * dc2 + p.sig1 * dc2 + p.sig0;
  const float hg = std::sqrt(8.0f * std::log(2.0f) * variance);
  const float hl = p.gamma2 * dc2 + p.gamma1 * dc + p.gamma0;
  // Total width from the Gaussian and Lorentzian widths by the Thompson-Cox-Hastings formula, the
  // fifth root of a fifth-degree sum. With no Lorentzian part it reduces to the Gaussian width.
  const float h = std::pow(hg * hg * hg * hg * hg + 2.69269f * hg * hg * hg * hg * hl + 2.42843f * hg * hg * hg * hl * hl +
                               4.47163f * hg * hg * hl * hl * hl + 0.07842f * hg * hl * hl * hl * hl + hl * hl * hl * hl * hl,
                           0.2f);
  const float q = h != 0 ? hl / h : 0.0f;
  // Mixing parameter from the Lorentzian share of the width. The coefficients add up to 1, so a
  // purely Lorentzian peak gets eta 1 and a purely Gaussian one gets 0.
  pv(6) = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
}

void build_box(ParameterBox& b, int32_t npeak) {
  Tavimore_params& p = P();
  Tof_diffraction& s = state();
  const bool fresh = !p.pelvora_again;
  // The box is read back by position, so the order here is binding. Fields 1 to 3 are the range
  // and the coefficient, 4 and 5 the background, 6 to 11 the globals, then six a peak, and the
  // cycles last.
  b.add_value("Xmin:", 10, 5, s.TOF_init);
  b.add_value("Xmax:", 145, 5, s.TOF_fin);
  b.add_value("d to TOF coeff.:", 10, 16, tof_fit_params().tof_dtt1);
  // On a first fit the background heights are ticked for refinement, as are each peak's position
  // and intensity below. On a repeated fit the ticks show the flags last used.
  b.add_value("Left background:", 10, 27, pv(7), fresh ? 1 : code(7));
  b.add_value("Right background:", 145, 27, pv(8), fresh ? 1 : code(8));
  b.add_value("Global-Alpha:", 10, 38, pv(1), code(1));
  b.add_value("Global-Beta:", 145, 38, pv(2), code(2));
  b.add_value("Sig_2:", 10, 49, pv(3), code(3));
  b.add_value("Sig_1:", 145, 49, pv(4), code(4));
  b.add_value("Sig_0:", 280, 49, pv(5), code(5));
  b.add_value("Global_eta:", 10, 60, pv(6), code(6));
  static constexpr std::array<std::pair<const char*, int32_t>, 7> heads = {
      {{" Peak", 5}, {" TOF-bragg", 65}, {" Intensity", 140}, {" Shift_sigma", 225}, {" Shift_alpha", 305},
       {" Shift_beta", 385}, {" Shift_Eta", 465}}};
  for (const auto& [text, x] : heads) b.items.push_back(label(text, x, 82));
  for (int32_t k = 1; k <= npeak; ++k) {
    const int32_t y = 82 + 11 * k, f = peak_first(k);
    b.items.push_back(label(value_text(static_cast<float>(k)), 10, y));
    for (int32_t j = 0; j < 6; ++j) {
      b.add_field(pv(f + j), 50 + 80 * j, y);
      b.add_check(fresh && j < 2 ? true : code(f + j) != 0, 105 + 80 * j, y);
    }
  }
  const int32_t y_cycles = 82 + 11 * npeak + 22, y_buttons = y_cycles + 22;
  b.items.push_back(label("Number of cycles:", 10, y_cycles));
  b.add_field(static_cast<float>(s.tof_conditions.icyc), 70, y_cycles, 20);
  b.items.push_back(button(kind::ok, 50, y_buttons));
  b.items.push_back(button(kind::cancel, 150, y_buttons));
  b.items.push_back(it::item(kind::button, "Add peak(s)", 250, y_buttons));
  b.items.push_back(it::item(kind::close_button, "Load IRF file", 350, y_buttons));
  // Marks where the one-per-peak keep boxes begin. They are added last and outside the numbered
  // checks, so they do not shift the numbering of the refinement flags.
  b.keep = b.items.size();
  for (int32_t k = 1; k <= npeak; ++k) b.items.push_back(check("", true, 25, 82 + 11 * k, 10));
}

// Carries peak `from`'s values and flags to position `to`.
void move_peak(int32_t to, int32_t from) {
  // Values and flags move together, so that a peak closing the gap left by a removed one keeps its
  // own refinement choices.
  for (int32_t j = 0; j < 6; ++j) {
    pv(peak_first(to) + j) = pv(peak_first(from) + j);
    code(peak_first(to) + j) = code(peak_first(from) + j);
  }
}

void set_flags(bool add, bool load, bool calcul) {
  Tavimore_params& p = P();
  p.add_peaks = add, p.load_irf_file = load, p.pelvora_calcul = calcul;
  // Set for every answer that goes through here. A caller that wants the box shown again must
  // therefore clear it afterwards, as the check of the coefficient does.
  p.Lecture_ok = true;
}

}  // namespace

void tof_dialog_box_pelvora_parameters() {
  Tavimore_params& p = P();
  Tof_diffraction& s = state();
  // A copy of the count the box is built with; the fields and ticks must still be read by that
  // number.
  const int32_t npeak = p.npeak;
  ParameterBox b;
  const std::size_t n = static_cast<std::size_t>(std::max(npeak, 0));
  if (!reserve_parameter_box(b, 14 * n + 43, 6 * n + 12, 7 * n + 8)) return;
  s.Nbac = 2;
  // A cycle count of 0 is taken as not yet chosen and becomes 30.
  if (s.tof_conditions.icyc == 0) s.tof_conditions.icyc = 30;
  // Done once per resolution file and only with a usable coefficient, because the centre d-spacing
  // is a division by it.
  if (s.resolution_defaults && tof_fit_params().tof_dtt1 > 1.0e-6f) {
    resolution_defaults();
    s.resolution_defaults = false;
  }
  build_box(b, npeak);
  p.nb_item = static_cast<int32_t>(b.items.size());
  it::DialogPlacement at;
  at.width = 550;
  const int32_t result = it::dialog_box(b.items, "Starting parameters for TOF data profile fitting procedure", at, false,
                                        p.dialog_box_font);
  if (it::window_exists(p.Tavimore_ins_window)) it::destroy_window(p.Tavimore_ins_window);
  if (result == kind::cancel) return set_flags(false, false, false);
  // This kind of button carries the Load IRF file label. The fields are not read on this answer,
  // so edits made in the box are dropped.
  if (result == kind::close_button) {
    set_flags(false, true, false);
    select_irf_file("fit");
    return;
  }
  if (result != kind::ok) return set_flags(true, false, true);

  // An emptied field counts as zero instead of failing to read as a number.
  for (std::size_t f : b.fields) default_text(b.items[f], "0.0");
  auto f = [&](std::size_t n) -> const DialogItem& { return b.items[b.fields[n - 1]]; };
  if (!read_real(f(1), s.TOF_init) || !read_real(f(2), s.TOF_fin)) return;
  s.tof_bkg_pos[0] = s.TOF_init, s.tof_bkg_pos[1] = s.TOF_fin;
  float dtt1 = tof_fit_params().tof_dtt1;
  if (!read_real(f(3), dtt1)) return;
  tof_fit_params().tof_dtt1 = dtt1;
  const int32_t screen = p.num_file_on_screen;
  if (p.p1.allocated() && screen >= 1 && screen <= static_cast<int32_t>(p.p1.size())) p.p1(screen) = dtt1;
  // The model and the report need this coefficient to turn times of flight into d-spacings, so a
  // value that is practically zero is refused. Lecture_ok is cleared after set_flags, which has
  // just set it.
  if (dtt1 < 1.0e-6f) {
    p.info_box = it::message_box(" d to TOF coefficient must absolutely be entered !", "Tavimore warning!");
    set_flags(false, false, false);
    p.Lecture_ok = false;
    return;
  }
  // Parameter numbers in the order of the box, where the background comes before the globals:
  // field 4 goes to parameter 7, field 5 to 8 and field 6 to 1.
  static constexpr std::array<int32_t, 8> globals = {7, 8, 1, 2, 3, 4, 5, 6};
  for (std::size_t k = 0; k < globals.size(); ++k)
    if (!read_real(f(4 + k), pv(globals[k]))) return;
  // Peak fields start at 12 and peak parameters at 9, in the same order: field 18 is the second
  // peak's position and goes to parameter 15.
  for (int32_t k = 0; k < 6 * npeak; ++k)
    if (!read_real(f(12 + static_cast<std::size_t>(k)), pv(9 + k))) return;
  int32_t cycles = s.tof_conditions.icyc;
  // The cycle field follows the last peak field: number 30 when the box was built for three peaks.
  if (!read_integer(f(12 + 6 * static_cast<std::size_t>(npeak)), cycles)) return;
  s.tof_conditions.icyc = cycles > 99 ? 99 : cycles;
  auto c = [&](std::size_t n) { return ticked(b.items[b.checks[n - 1]]) ? 1 : 0; };
  // The ticks follow the order of the box as well: 1 and 2 are the background, 3 to 8 the globals,
  // and from 9 on tick and parameter numbers coincide.
  code(7) = c(1), code(8) = c(2);
  for (int32_t k = 1; k <= 6; ++k) code(k) = c(2 + static_cast<std::size_t>(k));
  for (int32_t k = 0; k < 6 * npeak; ++k) code(9 + k) = c(9 + static_cast<std::size_t>(k));

  // Removed peaks (unless none is kept) and peaks on or beyond the range's ends go, each
  // with its own flags.
  keep_box_peaks(
      b.items, b.keep, npeak,
      [&](int32_t k) {
        // The comparison is strict, so a peak lying exactly on a background point is dropped. The
        // range tested is the one just read from the box.
        const float x = pv(peak_first(k));
        return s.TOF_init < x && x < s.TOF_fin;
      },
      move_peak,
      [&] {
        p.info_box = it::message_box(" !! No reflexions in the TOF range !!", "Tavimore warning!");
        dlg::log(" => !! No reflexions in the TOF range !!");
        dlg::log(" ");
      });
  s.Cont = 0;
  set_flags(false, false, true);
  // Saved after the removals, so the file holds the peaks that will be fitted, with the values and
  // flags from the box.
  if (p.file_type.PELVORA) save_as_pelvora_tof_file();
}

}  // namespace tvm::tof_diffraction
