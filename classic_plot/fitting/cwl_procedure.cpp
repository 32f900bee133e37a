// The constant-wavelength peak fit as the user runs it: the mouse selection of the two
// background points and of each peak's top and half width, the fitting command that turns
// the picks into starting values, asks for a resolution file, loops on the parameter box
// and refines, the input-file and peak-search roads that load the fitted profile, and the
// automatic fit of the one peak or doublet on display.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "classic_plot/records/menu_module.h"
#include "classic_plot/utilities/mapping.h"
#include "classic_plot/utilities/readout.h"
#include "classic_plot/utilities/surface.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/fitting/selection_marks.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/processing/tvm_irf_file.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/records/redraw_hook.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "murvlib/prof_finger.h"
#include "runtime/fstr.h"

namespace tvm {

namespace it = kit::items;

namespace {

inline constexpr int32_t reload_item = 613;
inline constexpr int32_t red = 255;

Tavimore_params& P() { return tavimore_params(); }
float& pv(int32_t k) { return cw_diffraction_pv().vs.pv[static_cast<std::size_t>(k - 1)]; }
int32_t& code(int32_t k) { return cw_diffraction_pv().vs.code[static_cast<std::size_t>(k - 1)]; }

// The background line through the two background clicks; two clicks at one abscissa give
// the flat line of the first.
void background_line(Cwl_selection_state& st) {
  const Cw_diffraction_pv& s = cw_diffraction_pv();
  st.slope = s.afin != s.ain ? (pv(11) - pv(10)) / (s.afin - s.ain) : 0.0f;
  st.intercept = pv(10) - st.slope * s.ain;
}

// The marks of an accepted click, drawn over the plot (gone at the next redraw).
void draw_click(int32_t k, int32_t n, float x, float y) {
  Tavimore_params& p = P();
  Cwl_selection_state& st = cwl_selection_state();
  if (!it::window_exists(p.fenetre_principale)) return;
  Surface sf(it::add_to_picture(p.fenetre_principale));
  const Selection_Click kind = k == 1           ? Selection_Click::First_Background
                               : k == 2         ? Selection_Click::Second_Background
                               : k == 2 * n + 3 ? Selection_Click::Peak_Top
                                                : Selection_Click::Other;
  const float base = draw_selection_click(sf, kind, x, y, st.slope, st.intercept, st.first_pixel_x, st.first_pixel_y);
  const float px = p.pixel_X, py = p.pixel_Y;
  if (k == 2 * n + 3) {
    st.bar_base = base;
  } else if (k == 2 * n + 4) {
    // The mirror of the half-width click on the other side of the peak.
    const float position = pv(12 + 4 * n), fwhm = pv(14 + 4 * n);
    const float mirror = x < position ? x + fwhm : x - fwhm;
    st.half_pixel_x = px, st.half_pixel_y = py;
    get_coord_pixel("X", mirror, p.pixel_X);
    get_coord_pixel("Y", y, p.pixel_Y);
    st.mirror_pixel_x = p.pixel_X;
    trace_symbole(sf, 5, 2.5f, red);
    sf.line(p.pixel_X, p.pixel_Y, px, py);
  }
  it::end_picture(sf.handle());
}

void left_click(const it::MouseEvent& e) {
  Tavimore_params& p = P();
  Cw_diffraction_pv& s = cw_diffraction_pv();
  Cwl_selection_state& st = cwl_selection_state();
  float x = 0, y = 0;
  int32_t k = 0;
  if (!take_selection_click(e, "tavimore message: Profile fitting procedure", x, y, k)) return;
  const int32_t n = p.npeak;
  if (k == 1) {
    s.ain = x, pv(10) = y, s.bac_pos[0] = x;
    st.converted = 0;  // a new selection: none of its peaks has been converted yet
    selection_prompt("Mouse: Left : select right background / Right: cancel");
  } else if (k == 2) {
    s.afin = x, pv(11) = y, s.bac_pos[1] = x;
    selection_prompt("Mouse: Left : select intensity / Right: cancel");
    background_line(st);
  } else if (k == 2 * n + 3) {
    if (!p.peak_search) selection_prompt("Mouse: Left : select Fwhm / Right: cancel");
    pv(12 + 4 * n) = x;
    pv(13 + 4 * n) = y - (st.slope * x + st.intercept);
  } else if (k == 2 * n + 4) {
    const float fwhm = 2.0f * std::fabs(x - pv(12 + 4 * n));
    pv(14 + 4 * n) = fwhm;
    s.fwhm1[static_cast<std::size_t>(n)] = fwhm;
    selection_prompt("Mouse: Left : select intensity / Right: cancel");
  }
  draw_click(k, n, x, y);
  if (k == 2 * n + 4) ++p.npeak;
}

// The picks of this pass become starting values: intensity = FWHM x height. A first pass
// sets W from the widths (one peak keeps W = 0 and its own width as shift); peaks kept from
// an earlier pass or fit keep their values and W its value.
void convert_picks() {
  Tavimore_params& p = P();
  Cw_diffraction_pv& s = cw_diffraction_pv();
  Cwl_selection_state& st = cwl_selection_state();
  const int32_t first = std::clamp(st.converted, 0, p.npeak) + 1;
  if (first > p.npeak) return;
  if (first == 1) {
    pv(6) = 0;
    if (p.npeak > 1) {
      float sum = 0;
      for (int32_t k = 1; k <= p.npeak; ++k) sum += s.fwhm1[static_cast<std::size_t>(k - 1)];
      const float mean = sum / static_cast<float>(p.npeak);
      pv(6) = mean * mean;
    }
  }
  for (int32_t k = first; k <= p.npeak; ++k) {
    const float fwhm = s.fwhm1[static_cast<std::size_t>(k - 1)];
    pv(13 + 4 * (k - 1)) *= fwhm;
    pv(14 + 4 * (k - 1)) = 0;
  }
  if (p.npeak == 1) pv(14) = s.fwhm1[0];
  st.converted = p.npeak;
}

void right_click() {
  Tavimore_params& p = P();
  selection_prompt("");
  if (p.npeak < 1) return no_peak_selected();
  convert_picks();
  p.add_peaks = false;
  if (p.pelvora_calcul) cwl_pelvora_procedure("");
}

// What the resolution-file reader left in the program's vector goes into the fit's: the
// Caglioti terms of an analytical file (with Eta0 and X of the FWHM/eta form, the asymmetry
// when the file gives it) and the cleared flags of the global parameters.
void take_resolution_file() {
  Tavimore_params& p = P();
  if (!p.Lecture_ok || !p.IRF_known || p.IRESO == 0 || p.IRESO == 4 || p.IRESO == 8) return;
  const auto& from = p.vs.pv;
  for (int32_t k = 4; k <= 6; ++k) pv(k) = from[static_cast<std::size_t>(k - 1)];
  if (p.ASYM_logical) pv(2) = from[1], pv(3) = from[2];
  if (p.IRESO == -1) pv(8) = from[7], pv(9) = from[8];
  for (int32_t k = 1; k <= 9; ++k) code(k) = p.vs.code[static_cast<std::size_t>(k - 1)];
}

void ask_resolution_file() {
  Tavimore_params& p = P();
  select_irf_file("fit");
  if (!p.click_on_ok) return;
  take_resolution_file();
  if (p.IRESO == 4 || p.IRESO == 8) return;
  // The widths now come from the resolution function.
  for (int32_t k = 1; k <= p.npeak; ++k) pv(14 + 4 * (k - 1)) = 0;
}

// The automatic single-peak fit's settings in place of the parameter box.
void automatic_settings() {
  Tavimore_params& p = P();
  Cw_diffraction_pv& s = cw_diffraction_pv();
  p.pelvora_calcul = true;
  p.npeak = 1;
  s.c.icyc = 99;
  pv(8) = 1.0e-5f;
  p.create_IPC_file = p.create_IRF_file = false;
  p.load_irf_file = false;
  const int32_t first = s.n_ba + 10;
  for (int32_t k : {10, 11, 8, first, first + 1, first + 2}) code(k) = 1;
}

// The fitted profile of a file or peak-search job, loaded as the plot.
void load_fitted_profile() {
  load_fit_profile(cwl_profile_file_name(P().fit_file_name.trim()), 100, false);
}

// The fit of the peaks a search found, or of an input file's jobs, and its profile loaded.
void file_branch() {
  Fit_profile_road road;
  road.fit_found_peaks = [] { return P().peak_search && P().npeak > 2; };
  road.before_fit = [] {
    Cw_diffraction_pv& s = cw_diffraction_pv();
    if (s.c.icyc == 0) s.c.icyc = 20;
  };
  road.fit = cwl_profile_fitting;
  road.start = cwl_profile_fitting_start;
  road.load = load_fitted_profile;
  run_fit_profile_road(road);
}

}  // namespace

std::string cwl_profile_file_name(const std::string& fit_file_name) {
  const std::string name = fio::trim(fit_file_name);
  return name.rfind('.') == std::string::npos ? "tvm_PF.PLV" : cwl_file_stem(name) + "_PF.PLV";
}

int32_t cwl_pelvora_proc(const it::MouseEvent& e) {
  cw_diffraction_pv().n_ba = 2;
  return selection_mouse_proc(e, left_click, right_click);
}

void cwl_pelvora_procedure(const std::string& argument) {
  Tavimore_params& p = P();
  if (!murv::prof_finger_state.gl_tables_ready) murv::init_prof_val();
  if (p.fit_from_pik || p.peak_search) {
    file_branch();
    return;
  }
  const bool automatic = argument.substr(0, 20) == "fit_auto_single_peak";
  p.nb_item = 10 * p.npeak + 55;
  if (!automatic && fio::trim(argument).empty() && fio::trim(p.scroll_name.irf.trim()).empty() && !p.pelvora_again)
    ask_resolution_file();
  for (;;) {
    if (automatic) automatic_settings();
    else cwl_dialog_box_pelvora_parameters();
    // Every peak left in the list has its starting values now.
    cwl_selection_state().converted = p.npeak;
    if (p.add_peaks) {
      new_status();
      selection_prompt("Mouse: Left: select intensity / Right: Valid & cancel");
      break;
    }
    if (p.npeak > 0 && p.pelvora_calcul) {
      int32_t failure = 0;
      cwl_profile_fitting(failure);
      if (p.run_tavimore_by_command_file) return;
      after_selection_fit();
      break;
    }
    if (p.load_irf_file || p.pelvora_calcul) {
      if (p.load_irf_file) take_resolution_file();
      continue;
    }
    end_selection();
    break;
  }
  set_menu_item_state(reload_item, 0);
  init_grad();
  if (!(p.add_peaks && !p.pelvora_again)) redraw_plot();
}

namespace {

// The points of a pattern, or of the saved copy of the last data file, with their sigmas.
struct Pattern_copy {
  std::vector<float> x, y, sig;
  bool has_sig = false;
  int32_t count = 0;

  static int32_t saved_room() {
    const Tavimore_params& p = P();
    return static_cast<int32_t>(std::min({p.tmp_X.size(), p.tmp_Y.size(), p.tmp_sigY.size()}));
  }
  static bool sigma_column(int32_t f) {
    const Tavimore_params& p = P();
    return p.sigY.allocated() && f >= 1 && f <= p.sigY.extent(2);
  }
  static Pattern_copy of_pattern(int32_t f, int32_t n) {
    const Tavimore_params& p = P();
    Pattern_copy c;
    c.count = n;
    c.has_sig = sigma_column(f);
    for (int32_t i = 1; i <= n; ++i) {
      c.x.push_back(p.X(i, f)), c.y.push_back(p.Y(i, f));
      c.sig.push_back(c.has_sig && i <= p.sigY.extent(1) ? p.sigY(i, f) : 0.0f);
    }
    return c;
  }
  static Pattern_copy of_saved() {
    const Tavimore_params& p = P();
    Pattern_copy c;
    if (!p.tmp_X.allocated() || !p.tmp_Y.allocated() || !p.tmp_sigY.allocated()) return c;
    c.count = std::clamp(p.tmp_npts, 0, saved_room());
    c.has_sig = true;
    for (int32_t i = 1; i <= c.count; ++i)
      c.x.push_back(p.tmp_X(i)), c.y.push_back(p.tmp_Y(i)), c.sig.push_back(p.tmp_sigY(i));
    return c;
  }
  void cut_into_pattern(int32_t f, int32_t i1, int32_t i2) const {
    Tavimore_params& p = P();
    for (int32_t i = i1; i <= i2; ++i) {
      const int32_t to = i - i1 + 1;
      p.X(to, f) = x[i - 1], p.Y(to, f) = y[i - 1];
      if (has_sig && to <= p.sigY.extent(1)) p.sigY(to, f) = sig[i - 1];
    }
    p.nombre_de_points(f) = i2 - i1 + 1;
  }
  // The saved copy becomes the cut pattern (only when there is a copy to restore after).
  void cut_into_saved(const Pattern_copy& from, int32_t i1, int32_t i2) const {
    Tavimore_params& p = P();
    if (!has_sig) return;
    const int32_t m = std::min(i2 - i1 + 1, saved_room());
    for (int32_t to = 1; to <= m; ++to) {
      const std::size_t i = static_cast<std::size_t>(i1 + to - 2);
      p.tmp_X(to) = from.x[i], p.tmp_Y(to) = from.y[i], p.tmp_sigY(to) = from.sig[i];
    }
    p.tmp_npts = m;
  }
  void restore_pattern(int32_t f) const {
    Tavimore_params& p = P();
    for (int32_t i = 1; i <= count; ++i) {
      p.X(i, f) = x[i - 1], p.Y(i, f) = y[i - 1];
      if (has_sig && i <= p.sigY.extent(1)) p.sigY(i, f) = sig[i - 1];
    }
    p.nombre_de_points(f) = count;
  }
  void restore_saved() const {
    Tavimore_params& p = P();
    if (!has_sig) return;
    for (int32_t i = 1; i <= count; ++i) p.tmp_X(i) = x[i - 1], p.tmp_Y(i) = y[i - 1], p.tmp_sigY(i) = sig[i - 1];
    p.tmp_npts = count;
  }
};

void no_single_peak_fit(const std::string& why) {
  P().info_box = it::message_box(why, "Tavimore message: Profile fitting procedure");
}

}  // namespace

void fit_single_peak_procedure(const std::string& text) {
  Tavimore_params& p = P();
  Cw_diffraction_pv& s = cw_diffraction_pv();
  const std::string job = fio::trim(text);
  const bool single = job.empty() || job == "CMD";
  const Anode_lines* anode = nullptr;
  if (!single) {
    const std::string a = job.size() >= 2 ? job.substr(job.size() - 2) : job;
    anode = a == "CU" ? &p.wave_cu_Ka : a == "MO" ? &p.wave_mo_Ka : a == "CO" ? &p.wave_co_Ka : a == "FE" ? &p.wave_fe_Ka
                                                                                                : nullptr;
    if (!anode) return no_single_peak_fit(" ! Unknown anode: " + job + " !");
  }
  const int32_t f = p.num_file_on_screen;
  if (f < 1 || f > p.X.extent(2)) return no_single_peak_fit(" ! No pattern on screen !");
  const int32_t N = std::min(p.nombre_de_points(f), p.X.extent(1));
  // The displayed range: from the first point beyond its left limit to the last one not
  // beyond its right limit.
  int32_t i1 = 1;
  while (i1 <= N && !(p.X(i1, f) > p.zoom_Xmin)) ++i1;
  int32_t i2 = i1 + 1;
  while (i2 <= N && !(p.X(i2, f) > p.zoom_Xmax)) ++i2;
  --i2;
  if (i1 > N || i2 <= i1) return no_single_peak_fit(" ! Not enough data points in the displayed range !");
  const float x1 = p.X(i1, f), y1 = p.Y(i1, f), x2 = p.X(i2, f), y2 = p.Y(i2, f);
  const float slope = x2 != x1 ? (y2 - y1) / (x2 - x1) : 0.0f;
  auto background = [&](float x) { return y1 - slope * x1 + slope * x; };
  float top = 1.0e-9f;
  int32_t imax = 0;
  for (int32_t i = i1; i <= i2; ++i)
    if (p.Y(i, f) > top) top = p.Y(i, f), imax = i;
  if (imax == 0) return no_single_peak_fit(" ! No intensity above zero in the displayed range !");
  const float x0 = p.X(imax, f), h = p.Y(imax, f) - background(x0);
  float moment = 0, weight = 0;
  for (int32_t i = i1; i <= i2; ++i) {
    const float w = p.Y(i, f) - background(p.X(i, f)), d = p.X(i, f) - x0;
    moment += d * d * w;
    weight += w;
  }
  const float fwhm0 = std::sqrt(2.0f * std::log(2.0f)) * std::sqrt(weight != 0 ? std::fabs(moment / weight) : 0.0f);

  p.fit_file_name = p.data_file(f).name;
  s.n_ba = 2;
  s.ain = x1, s.afin = x2;
  s.bac_pos[0] = x1, s.bac_pos[1] = x2;
  pv(10) = y1, pv(11) = y2;
  pv(12) = x0, pv(13) = h * fwhm0, pv(14) = fwhm0;
  s.fwhm1[0] = fwhm0;
  pv(6) = 0;
  p.npeak = 1;
  p.add_peaks = false;
  if (single) {
    s.rla = 1.0f, s.jobtyp = 2;
  } else {
    s.rla1 = anode->Ka1, s.rla2 = anode->Ka2;
    pv(1) = 0.5f, code(1) = 1;
    s.rla = s.rla2 / s.rla1, s.jobtyp = 1;
    p.alpha1 = s.rla1, p.alpha2 = s.rla2, p.ratio_I = 0.5f;
  }
  s.icont = 0;

  // The fit sees the range alone, in the pattern and in the program's saved copy of the
  // data file that the fit reloads; the whole pattern and copy come back afterwards. The
  // sigmas are cut with the points, so that each point keeps its own weight.
  Pattern_copy pattern = Pattern_copy::of_pattern(f, N), saved = Pattern_copy::of_saved();
  pattern.cut_into_pattern(f, i1, i2);
  saved.cut_into_saved(pattern, i1, i2);
  const int32_t screen = p.num_file_on_screen;
  cwl_pelvora_procedure("fit_auto_single_peak");
  p.num_file_on_screen = screen;
  pattern.restore_pattern(f);
  saved.restore_saved();
}

}  // namespace tvm
