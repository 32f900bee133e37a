// The starting-parameter box of the constant-wavelength peak fit: the range, wavelengths,
// global and per-peak values with their refinement flags, which peaks to keep, the cycle
// count and the output choice, and the four ways out (fit, leave, pick more peaks, load a
// resolution file). Rebuilt from the fit's vector on every call; accepted values go
// straight back into it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "classic_plot/utilities/dialog_order.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/fitting/cwl_profiles.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/processing/tvm_irf_file.h"
#include "runtime/fstr.h"

namespace tvm {

using namespace dlg;

namespace {

// 1-based views of the fit's vector.
float& pv(int32_t k) { return cw_diffraction_pv().vs.pv[static_cast<std::size_t>(k - 1)]; }
// Values and flags share one numbering: 1 to 9 are the globals, 10 and 11 the two background
// values, and peak k starts at 12 + 4 * (k - 1).
int32_t& code(int32_t k) { return cw_diffraction_pv().vs.code[static_cast<std::size_t>(k - 1)]; }

// The order in which fields and tick boxes are added is a contract with read_box, which finds them
// by their running number. An entry inserted here shifts the numbers of those after it.
void build_box(ParameterBox& b, int32_t npeak) {
  Tavimore_params& p = store();
  const Cw_diffraction_pv& s = cw_diffraction_pv();
  // Each box shows its flag; before any fit of this selection the usual refinable set is
  // ticked as well.
  const bool fresh = !p.pelvora_again;
  // Only the displayed tick is forced on; the flag in the vector stays as it is until the box is
  // accepted.
  auto flag = [&](int32_t k, bool fresh_on) { return fresh && fresh_on ? 1 : code(k); };
  b.add_value("Xmin:", 10, 5, s.ain);
  b.add_value("Xmax:", 145, 5, s.afin);
  b.add_value("lambda1 (\xC5):", 10, 16, p.alpha1);
  b.add_value("lambda2 (\xC5):", 145, 16, p.alpha2);
  b.add_value("I(Ka2)/I(Ka1) ratio:", 280, 16, pv(1), code(1));
  b.add_value("Left background:", 10, 27, pv(10), flag(10, true));
  b.add_value("Right background:", 145, 27, pv(11), flag(11, true));
  b.add_value("Asymmetry (S_L):", 10, 38, pv(2), code(2));
  b.add_value("Asymmetry (D_L):", 145, 38, pv(3), code(3));
  b.add_value("U:", 10, 49, pv(4), code(4));
  b.add_value("V:", 145, 49, pv(5), code(5));
  // With several peaks the common W is proposed for refinement, and only when IRESO is 0; with a
  // single peak its own width shift is proposed instead, so the two are not ticked together at the
  // start.
  b.add_value("W:", 280, 49, pv(6), flag(6, npeak > 1 && p.IRESO == 0));
  b.add_value("Z:", 10, 60, pv(7), code(7));
  b.add_value("Eta0:", 10, 71, pv(8), flag(8, p.IRESO != -1 && p.IRESO != 1));
  b.add_value("X:", 145, 71, pv(9), code(9));
  static constexpr std::array<std::pair<const char*, int32_t>, 5> heads = {
      {{" Peak", 5}, {" Position", 65}, {" Intensity", 140}, {" Shift FWHM", 225}, {" Shift eta", 305}}};
  for (const auto& [text, x] : heads) b.items.push_back(label(text, x, 93));
  for (int32_t k = 1; k <= npeak; ++k) {
    const int32_t y = 93 + 11 * k, first = 12 + 4 * (k - 1);
    b.items.push_back(label(value_text(static_cast<float>(k)), 10, y));
    const std::array<bool, 4> fresh_on = {true, true, npeak == 1, false};
    for (int32_t j = 0; j < 4; ++j) {
      b.add_field(pv(first + j), 50 + 80 * j, y);
      b.add_check(flag(first + j, fresh_on[static_cast<std::size_t>(j)]) != 0, 105 + 80 * j, y);
    }
  }
  // The lower rows move down with the peak list: for 3 peaks the cycle count is at 93 + 33 + 22 =
  // 148 and the buttons are at 170.
  const int32_t y_cycles = 93 + 11 * npeak + 22, y_buttons = y_cycles + 22;
  b.items.push_back(label("Number of cycles:", 10, y_cycles));
  b.add_field(static_cast<float>(s.c.icyc), 70, y_cycles, 20);
  b.items.push_back(button(kind::ok, 50, y_buttons));
  b.items.push_back(button(kind::cancel, 150, y_buttons));
  b.items.push_back(it::item(kind::button, "Add peak(s)", 250, y_buttons));
  b.items.push_back(it::item(kind::close_button, "Load IRF file", 350, y_buttons));
  // Marks the first of npeak adjacent keep boxes. They are added after the refinement ticks, which
  // leaves the numbering of those unchanged.
  b.keep = b.items.size();
  for (int32_t k = 1; k <= npeak; ++k) {
    b.checks.push_back(b.items.size());
    b.items.push_back(check("", true, 25, 93 + 11 * k, 10));
  }
  b.radios = b.items.size();
  // The three conditions exclude one another, so exactly one button starts selected; if both
  // output flags are set, the .IRF choice wins.
  b.items.push_back(radio("no .IRF/.IPC output file", !p.create_IRF_file && !p.create_IPC_file, 150, y_cycles, 90));
  b.items.push_back(radio("Create .IRF file", p.create_IRF_file, 240, y_cycles, 90));
  b.items.push_back(radio("Create .IPC file", !p.create_IRF_file && p.create_IPC_file, 330, y_cycles, 90));
}

// OK: the fields into the fit's vector; false at the first field that does not read.
// Carries peak `from`'s values, flags and picked width to position `to`.
void move_peak(int32_t to, int32_t from) {
  for (int32_t j = 0; j < 4; ++j) {
    pv(12 + 4 * (to - 1) + j) = pv(12 + 4 * (from - 1) + j);
    code(12 + 4 * (to - 1) + j) = code(12 + 4 * (from - 1) + j);
  }
  auto& picked = cw_diffraction_pv().fwhm1;
  // The picked width is stored by peak outside the vector, so it has to move along or it would end
  // up with another peak.
  picked[static_cast<std::size_t>(to - 1)] = picked[static_cast<std::size_t>(from - 1)];
}

// Values are stored as they are read, so when a field is refused those before it have already
// changed.
bool read_box(ParameterBox& b, int32_t npeak) {
  Tavimore_params& p = store();
  Cw_diffraction_pv& s = cw_diffraction_pv();
  for (std::size_t f : b.fields) default_text(b.items[f], "0.0");
  auto f = [&](std::size_t n) -> const DialogItem& { return b.items[b.fields[n - 1]]; };
  if (!read_real(f(1), s.ain) || !read_real(f(2), s.afin)) return false;
  // The two background points always sit at the ends of the accepted range, so they follow when
  // the user changes it.
  s.bac_pos[0] = s.ain, s.bac_pos[1] = s.afin;
  // Both wavelengths are read into a copy first, so neither is changed unless both can be read.
  std::array<float, 2> wl = {p.alpha1, p.alpha2};
  if (!read_real(f(3), wl[0]) || !read_real(f(4), wl[1])) return false;
  p.alpha1 = s.rla1 = wl[0], p.alpha2 = s.rla2 = wl[1];
  if (!read_real(f(5), pv(1))) return false;
  p.ratio_I = pv(1);
  // Parameter numbers in the order of fields 6 to 15, since the box shows the backgrounds before
  // the other globals: field 6 goes to parameter 10, field 8 to parameter 2.
  static constexpr std::array<int32_t, 10> globals = {10, 11, 2, 3, 4, 5, 6, 7, 8, 9};
  for (std::size_t k = 0; k < globals.size(); ++k)
    if (!read_real(f(6 + k), pv(globals[k]))) return false;
  // Fifteen fields precede the peaks: the intensity of peak 2 has k = 5, so field 21 goes to
  // parameter 17.
  for (int32_t k = 0; k < 4 * npeak; ++k)
    if (!read_real(f(16 + static_cast<std::size_t>(k)), pv(12 + k))) return false;
  int32_t cycles = s.c.icyc;
  if (!read_integer(f(16 + 4 * static_cast<std::size_t>(npeak)), cycles)) return false;
  // Counts above 99 are cut to 99, which still fits the two digits plot_fit_cycle gives the cycle
  // number. There is no lower limit here.
  s.c.icyc = cycles > 99 ? 99 : cycles;
  // Every box is read back, U and V only with a resolution file (without one they are
  // cleared at the opening and cannot be refined).
  auto c = [&](std::size_t n) { return ticked(b.items[b.checks[n - 1]]) ? 1 : 0; };
  code(1) = c(1), code(10) = c(2), code(11) = c(3), code(2) = c(4), code(3) = c(5), code(6) = c(8), code(8) = c(10);
  if (p.IRF_known) code(4) = c(6), code(5) = c(7);
  code(7) = c(9), code(9) = c(11);
  // Eleven ticks and eleven parameters come before the peaks, so the same number serves both
  // sides.
  for (int32_t k = 0; k < 4 * npeak; ++k) code(12 + k) = c(12 + static_cast<std::size_t>(k));
  return true;
}

void output_choice(const ParameterBox& b) {
  Tavimore_params& p = store();
  const int32_t choice = radio_code(b.items, b.radios, 3, 0);
  p.create_IRF_file = choice == 1;
  p.create_IPC_file = choice == 2;
  if (choice != 2) return;
  if (!p.IRF_known) {
    p.info_text = "!! I.R.F. missing : intrinsic components can not be calculated !!";
    p.info_box = it::message_box(std::string(p.info_text.trim()), message_title);
    return;
  }
  p.current_file_name = std::string(p.scroll_name.irf.trim());
  if (!p.Lecture_ok) {
    p.info_box = it::message_box("Problem reading the " + std::string(p.current_file_name.trim()) + " IRF file",
                                 message_title);
    p.IRF_known = false, p.create_IPC_file = false;
  } else {
    p.IRF_known = true;
  }
}

}  // namespace

void cwl_dialog_box_pelvora_parameters() {
  Tavimore_params& p = store();
  Cw_diffraction_pv& s = cw_diffraction_pv();
  // Kept before the box opens, because accepting it may change create_IRF_file.
  p.create_IRF_file_previous_run = p.create_IRF_file;
  const int32_t npeak = p.npeak;
  ParameterBox b;
  const std::size_t n = static_cast<std::size_t>(std::max(npeak, 0));
  // The sizes match the contents exactly: each peak brings 10 items, 4 of them fields and 5 tick
  // boxes including the keep box. An entry added to build_box needs these numbers raised too.
  if (!reserve_parameter_box(b, 10 * n + 55, 4 * n + 16, 5 * n + 11)) return;
  // The fixed parameter numbers in this box hold only with two background points, so this comes
  // before anything touches the peaks.
  s.n_ba = 2;
  if (!p.IRF_known) pv(4) = pv(5) = 0, code(4) = code(5) = 0;
  pv(7) = 0, code(7) = 0;
  // X survives the opening only when IRESO is -1, whereas Z above is cleared each time.
  if (p.IRESO != -1) pv(9) = 0;
  code(9) = 0;
  // An Eta0 of practically zero is replaced by a usable start value with its flag off, though a
  // fresh selection may still show it ticked.
  if (pv(8) < 0.0001f) pv(8) = 0.1f, code(8) = 0;
  if (s.c.icyc == 0) s.c.icyc = 30;
  if (pv(1) < p.eps) pv(1) = p.ratio_I;

  build_box(b, npeak);
  p.nb_item = static_cast<int32_t>(b.items.size());
  it::DialogPlacement at;
  at.width = 450;
  const int32_t result = it::dialog_box(b.items, "Starting parameters for CWL data profile fitting procedure", at, false,
                                        p.dialog_box_font);
  auto finish = [&] {
    // The floor of 0.0002 lies above the 0.0001 tested at the opening, so a tiny Eta0 is not
    // replaced by 0.1 the next time the box is shown.
    if (pv(8) < 0.0001f) pv(8) = 0.0002f;
    if (pv(2) > 1.0e-6f || pv(3) > 1.0e-6f) s.asymmetry_on = true;
    if (it::window_exists(p.Tavimore_ins_window)) it::destroy_window(p.Tavimore_ins_window);
  };
  // Only this answer reads the fields; with the other three, whatever was typed in the box is
  // dropped.
  if (result == kind::ok) {
    if (!read_box(b, npeak)) return;
    output_choice(b);
    // Removed peaks (unticked keep boxes, unless none is ticked) and peaks on or beyond the
    // range's ends are dropped.
    keep_box_peaks(
        b.items, b.keep, npeak,
        [&](int32_t k) {
          const float x = pv(12 + 4 * (k - 1));
          return s.ain < x && x < s.afin;
        },
        move_peak, [&] { refuse(" !! No reflexions in the angular range !!", p.log_file, "Tavimore warning:"); });
    // One missing wavelength or a vanishing intensity ratio makes the job a single-wavelength one:
    // with lambda2 = 0, jobtyp becomes 2 and rla 1, which also avoids dividing by a zero lambda1.
    const bool one = s.rla1 < p.eps || s.rla2 < p.eps || pv(1) < p.eps;
    s.jobtyp = one ? 2 : 1;
    s.rla = one ? 1.0f : s.rla2 / s.rla1;
    s.icont = 0;
    p.add_peaks = false, p.load_irf_file = false, p.pelvora_calcul = true;
    if (p.file_type.PELVORA) save_as_pelvora_cwl_file();
  } else if (result == kind::cancel) {
    p.add_peaks = p.load_irf_file = p.pelvora_calcul = false;
  } else if (result == kind::close_button) {
    p.add_peaks = false, p.load_irf_file = true, p.pelvora_calcul = false;
    select_irf_file("fit");
  } else {
    // pelvora_calcul is true here as after OK, so add_peaks is what tells the caller that more
    // peaks are to be picked.
    p.add_peaks = true, p.load_irf_file = false, p.pelvora_calcul = true;
  }
  finish();
}

}  // namespace tvm
