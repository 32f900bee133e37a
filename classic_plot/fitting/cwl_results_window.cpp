// The report of a finished constant-wavelength fit: per peak the standard deviations of its
// width and mixing, its Thompson-Cox-Hastings split and integral breadths, written to the
// window "Constant wavelength data profile refinement:" and to the REF, IRF and RST lists;
// the agreement factors; and, with a resolution function, the intrinsic (sample) widths,
// sizes and strains of the IPC list.
#include <cmath>
#include <string>
#include <vector>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/fitting/cwl_result_records.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/processing/tch_solver.h"
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/tvm_irf.h"
#include "classic_plot/utilities/math.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"
#include "runtime/fstr.h"

namespace tvm {

namespace {

// The lines of a text, without their line ends.
std::vector<std::string> lines_of_text(const std::string& text) {
  // Empty lines inside the text are kept, but a final line end adds no extra line: "a\n\nb\n"
  // gives "a", "" and "b", and an empty text gives no lines.
  std::vector<std::string> out;
  std::size_t b = 0;
  while (b < text.size()) {
    const auto e = text.find('\n', b);
    out.push_back(text.substr(b, e == std::string::npos ? std::string::npos : e - b));
    if (e == std::string::npos) break;
    b = e + 1;
  }
  return out;
}

namespace it = kit::items;
constexpr float pi = 3.14159265f;
constexpr float ln2 = 0.69314718f;
constexpr float smallest_voigt_fwhm = 1.0e-6f;

void show(const std::string& line) { it::append_line(tavimore_params().pelvora_text_window, fio::trim(line)); }

// The TCH split of a pseudo-Voigt of FWHM h and mixing eta; false when a root search fails.
bool split(float h, float eta, float& hg, float& hl) {
  // The root functions are handed over by name alone, so the width and mixing go into the shared
  // record before the searches. The first search finds the ratio q = HL/H between 0 and 1, and
  // s.hl must hold q * h before the second looks for HG between 0 and h. With h = 0.1 and q = 0.5,
  // HL is 0.05.
  Cw_diffraction_pv& s = cw_diffraction_pv();
  s.h = h, s.eta = eta;
  const float q = zbrent(feta, 0.0f, 1.0f, 1.0e-6f);
  // Success is reported through the shared Lecture_ok flag, so it is tested before q is used as a
  // ratio.
  if (!tavimore_params().Lecture_ok) return false;
  s.ratio = q;
  hl = q * h;
  s.hl = hl;
  hg = zbrent(fgau, 0.0f, h, 1.0e-6f);
  s.hg = hg;
  return tavimore_params().Lecture_ok;
}

// Both ends of the eta range count as Voigt. A NaN width or mixing fails the comparisons and is
// treated as non-Voigt, which keeps it out of the root searches.
bool is_voigt(float h, float e) { return h >= smallest_voigt_fwhm && e >= 0.0f && e <= 1.0f; }

// The derived quantities of peak k (1-based); false when the split fails.
bool peak_result(int32_t k, Cwl_peak_result& r) {
  Cw_diffraction_pv& s = cw_diffraction_pv();
  const auto& pv = s.vs.pv;
  const auto& spv = s.vs.spv;
  // f is the 0-based index of the peak's position; intensity, width shift and eta shift follow it.
  // Nine global parameters and n_ba backgrounds come first: with n_ba = 2, the backgrounds are at
  // 9 and 10, and peak 1 starts at 2 + 10 + 0 - 1 = 11.
  const int32_t f = s.n_ba + 10 + 4 * (k - 1) - 1;
  const float h = s.fwhm1[k - 1], e = s.eta1[k - 1];
  const Cwl_width_factors& d = s.dfwhm1[k - 1];
  r.position = pv[f], r.sig_position = spv[f], r.intensity = pv[f + 1], r.sig_intensity = spv[f + 1];
  r.fwhm = h, r.eta = e;
  // The variances of the peak's own width shift and of U, V, W and Z are added, each global one
  // scaled by its derivative from dfwhm1. Correlations between the parameters do not enter.
  r.sig_fwhm = std::sqrt(spv[f + 2] * spv[f + 2] + (spv[3] * d.u) * (spv[3] * d.u) + (spv[4] * d.v) * (spv[4] * d.v) +
                         (spv[5] * d.w) * (spv[5] * d.w) + (spv[6] * d.z) * (spv[6] * d.z));
  const float dx = pv[f];  // d eta / d X is the component's 2theta
  r.sig_eta = std::sqrt(spv[f + 3] * spv[f + 3] + spv[7] * spv[7] + (spv[8] * dx) * (spv[8] * dx));
  // The profile at the peak with the widths and intensities of the fit's last pass.
  std::vector<float> a;
  // The vector handed to sum_pv_peaks holds just the parameters with a nonzero code, packed in the
  // order of pv.
  for (int32_t l = 0; l < s.vs.np; ++l)
    if (s.vs.code[l] != 0) a.push_back(pv[l]);
  sum_pv_peaks(2, pv[f], r.imax, a, std::nullopt);
  r.voigt = is_voigt(h, e);
  if (!r.voigt) {
    // Without a split the breadth is area over height: an intensity of 50 and a maximum of 200
    // give 0.25. The return is still true, so the peak is reported, with its component widths left
    // at 0.
    r.beta = r.imax != 0 ? pv[f + 1] / r.imax : 0.0f;
    return true;
  }
  // r.position is already set here, and the caller relies on it to name the peak whose split
  // failed.
  if (!split(h, e, r.hg, r.hl)) return false;
  r.beta_l = 0.5f * pi * r.hl;
  r.beta_g = 0.5f * r.hg * std::sqrt(pi / ln2);
  // The closed form agrees with the two component formulas at its ends: eta = 1 gives pi * h / 2,
  // and eta = 0 gives h / 2 * sqrt(pi / ln2), so h = 0.1 yields about 0.157 and 0.106.
  r.beta = (pi * h / 2.0f) / (e + (1.0f - e) * std::sqrt(pi * ln2));
  r.hg2 = r.hg * r.hg;
  return true;
}

void window_peak_line(const Cw_diffraction_pv& s, int32_t k, const Cwl_peak_result& r) {
  const auto& pv = s.vs.pv;
  const auto& spv = s.vs.spv;
  const int32_t f = s.n_ba + 10 + 4 * (k - 1) - 1;
  if (r.voigt) {
    show(fio::line("(2f12.6,1x,2f12.2,1x,14f12.6,f12.2)", r.position, r.sig_position, r.intensity, r.sig_intensity,
                   pv[f + 2], spv[f + 2], pv[f + 3], spv[f + 3], r.fwhm, r.sig_fwhm, r.eta, r.sig_eta, r.hg2, r.hg,
                   r.hl, r.beta_g, r.beta_l, r.beta, r.imax));
  } else {
    const char* st = "    ******";
    show(fio::line("(2f12.6,1x,2f12.2,1x,8f12.6,4a,f12.6,1x,f12.2)", r.position, r.sig_position, r.intensity,
                   r.sig_intensity, pv[f + 2], spv[f + 2], pv[f + 3], spv[f + 3], r.fwhm, r.sig_fwhm, r.eta, r.sig_eta,
                   st, st, st, st, r.beta, r.imax));
  }
}

void open_report_window() {
  Tavimore_params& p = tavimore_params();
  // A window still on screen is reused, so the report of a repeated fit is added below the earlier
  // one. The handle has to be stored before the first call of show, which writes to it.
  if (it::window_exists(p.pelvora_text_window)) return;
  p.pelvora_text_window = it::open_text_window("Constant wavelength data profile refinement:", 0.5, 0.05, 0.45, 0.35,
                                               it::text_window_style, 0, it::load_icon("tavimore_icon"));
}

void report_head(const Cw_diffraction_pv& s) {
  Tavimore_params& p = tavimore_params();
  const std::string fit = p.fit_file_name.trim();
  if (p.pelvora_again) {
    show("");
    show(std::string(120, '-'));
    show("");
  }
  show("");
  show(" Data file            : " + fit);
  if (p.fit_from_pik) {
    show(" Input parameters file: " + p.file_name.PIK.trim());
    show(" ");
    show(" => TITLE: " + p.fichier_reduit.trim());
  } else {
    show(" => TITLE: " + fit);
  }
  show("! 2Theta(in)    2Theta(fin)    No. of Peaks");
  show(fio::line("(2f12.4,i9)", s.ain, s.afin, s.npeakx));
  show(fio::line("(a,2f14.6)", " => Wave (A)                :", p.alpha1, p.alpha2));
  static const char* const labels[9] = {" => Kalph2/Kalph1 ratio     :", " => Asymmetry parameter(S_L):",
                                        " => Asymmetry parameter(D_L):", " => Parameter  U            :",
                                        " => Parameter  V            :", " => Parameter  W            :",
                                        " => Parameter  Z            :", " => Parameter Eta0          :",
                                        " => Parameter  X            :"};
  // The labels follow the order of pv[0] to pv[8]; a change in the parameter layout must be made
  // in both places. The background values start right after them, at pv[9].
  for (int32_t k = 0; k < 9; ++k) show(fio::line("(a,2f14.6)", labels[k], s.vs.pv[k], s.vs.spv[k]));
  show("   Scatt. Variable       Background           Sigma");
  for (int32_t j = 1; j <= s.n_ba; ++j) show(fio::line("(3f18.4)", s.bac_pos[j - 1], s.vs.pv[8 + j], s.vs.spv[8 + j]));
  show("");
  show(std::string("!   Position      Sigma     Intensity       Sigma     Shf_FWHM       Sigma     Shf_Eta       Sigma") +
       "        FWHM       Sigma         eta       Sigma       HG**2          HG          HL      Beta_G" +
       "      Beta_L        Beta        Imax");
}

void agreement_factors(float chi2, int32_t n, int32_t npvar) {
  const Cwl_fit_state& st = cwl_fit_state();
  // The sums run in double precision so that small differences are not lost over many points.
  // Observed 100 and 200 against calculated 90 and 210 give so = 300 and sa = 20, hence Rp = 6.67
  // %.
  double so = 0, sa = 0, sw = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double yo = st.fobs[i], yc = st.fcalc[i];
    so += yo;
    sa += std::fabs(yo - yc);
    sw += static_cast<double>(st.wf[i]) * (yo - yc) * (yo - yc);
  }
  const float rp = so != 0 ? static_cast<float>(100.0 * sa / so) : 0.0f;
  // The weighted sum is divided by the plain sum of the observed values, which equals the sum of w
  // * yo * yo when the weights are 1 / yo. A zero sum gives 0 for the three factors instead of a
  // division by zero.
  const float rwp = so != 0 ? static_cast<float>(100.0 * std::sqrt(sw / so)) : 0.0f;
  const float rexp = so != 0 ? static_cast<float>(100.0 * std::sqrt(std::fabs(static_cast<double>(n - npvar)) / so)) : 0.0f;
  const it::Window w = tavimore_params().pelvora_text_window;
  it::append_line(w, fio::FStr<256>("!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 ").str());
  it::append_line(w, fio::FStr<256>(fio::line("(2f10.1,2x,f10.4,2x,g14.6)", rp, rwp, rexp, chi2)).str());
}

// The instrumental widths at 2theta; other resolution types give zero widths with a note.
void instrumental_widths(float two_theta, float& hgi, float& hli, bool& noted) {
  Tavimore_params& p = tavimore_params();
  // Zeroed first, so that a resolution type without a branch below leaves the observed widths
  // uncorrected.
  hgi = hli = 0;
  if (p.IRESO == -2 || p.IRESO == -1 || p.IRESO == 1) {
    calcul_hg_hl(two_theta, hgi, hli);
  } else if (p.IRESO == 4 || p.IRESO == 8) {
    const int32_t n = p.npts_IRF;
    // The tables are 1-based, hence the spans that start at element 1. HG and HL share the same
    // 2theta abscissae and are interpolated separately.
    std::span<const float> x(&p.X_IRESO_4(1), static_cast<std::size_t>(n));
    interpolation_cubic_spline(x, std::span<const float>(&p.HG_IRESO_4(1), static_cast<std::size_t>(n)), n,
                               two_theta, hgi);
    interpolation_cubic_spline(x, std::span<const float>(&p.HL_IRESO_4(1), static_cast<std::size_t>(n)), n,
                               two_theta, hli);
  } else if (!noted) {
    show(fio::line("(a,i3,a)", "!  IRESO = ", p.IRESO, ": no instrumental widths, taken as 0"));
    // The caller keeps this flag across its loop over the peaks, so the note appears once in a
    // report.
    noted = true;
  }
}

// The intrinsic-profile section; false when a root search failed.
bool intrinsic_components(Fit_output_file& ipc) {
  Cw_diffraction_pv& s = cw_diffraction_pv();
  Tavimore_params& p = tavimore_params();
  const bool wave = p.alpha1 > p.eps;
  Cwl_ipc_header h{p.scroll_name.pattern.trim(), p.scroll_name.irf.trim(), p.IRESO, p.my_U, p.my_V,
                   p.my_W, p.my_X, p.my_Y, p.my_Z, p.alpha1, p.eps};
  // The header is built apart from the list because the window shows it on each run, while the IPC
  // text receives it just when the list is new. The IRESO line is added in the window alone.
  Fit_output_file head;
  add_ipc_header(head, h);
  for (const std::string& l : lines_of_text(head.text)) {
    show(l);
    if (l.rfind("!  IRF file: ", 0) == 0) show(fio::line("(a,i1)", "!  IRESO = ", p.IRESO));
  }
  if (!p.IPC_file_exist) ipc.text += head.text;
  std::vector<Cwl_ipc_result> rows;
  double sum_size = 0, sum_size2 = 0, sum_strain = 0, sum_strain2 = 0;
  bool noted = false;
  const float g_factor = 0.5f * std::sqrt(pi / ln2);
  for (int32_t k = 1; k <= s.npeakx; ++k) {
    const int32_t f = s.n_ba + 10 + 4 * (k - 1) - 1;
    const float pos = s.vs.pv[f], hh = s.fwhm1[k - 1], e = s.eta1[k - 1];
    // Half of 2theta, in radians: a position of 60 degrees gives theta = 0.5236. With a wavelength
    // of 1.5406, d* is then 2 * 0.5 / 1.5406 = 0.649.
    const float theta = pi * pos / 360.0f;
    Cwl_ipc_result r;
    r.position = pos;
    r.d_star = wave ? 2.0f * std::sin(theta) / p.alpha1 : 0.0f;
    if (!is_voigt(hh, e)) {
      r.kind = Cwl_ipc_result::non_voigt;
      rows.push_back(r);
      continue;
    }
    float hgo = 0, hlo = 0;
    if (!split(hh, e, hgo, hlo)) {
      // The rows gathered so far are dropped here, since records are written after the loop; the
      // list keeps its header and this line.
      ipc.add(fio::line("(1x,f9.4,a)", pos, "   <<< problem: T.C.H. equations not solved !"));
      return false;
    }
    const float blo = 0.5f * pi * hlo, bgo = hgo * g_factor;
    float hgi = 0, hli = 0;
    instrumental_widths(pos, hgi, hli, noted);
    const float bli = 0.5f * pi * hli, bgi = hgi * g_factor;
    // Gaussian parts subtract as squares, so an instrument broader than the observed peak has no
    // real root. The breadths are tested as well because rounding can make their difference
    // negative when the widths pass. Observed 0.10 and instrumental 0.06 leave 0.08, while
    // Lorentzian parts subtract directly.
    if (hgo * hgo < hgi * hgi || bgo * bgo - bgi * bgi < 0) {
      r.kind = Cwl_ipc_result::hg_sample_negative;
      rows.push_back(r);
      continue;
    }
    r.hgo = hgo, r.hgi = hgi, r.hg = std::sqrt(hgo * hgo - hgi * hgi);
    r.hlo = hlo, r.hli = hli, r.hl = hlo - hli;
    float bg = std::sqrt(bgo * bgo - bgi * bgi), bl = blo - bli, beta = 0;
    calcul_beta(bg, bl, beta);
    if (wave) {
      // Turns a breadth in degrees 2theta into one in d*, times 1000. At theta = 30 degrees and a
      // wavelength of 1.5406 the factor is about 9.81, so 0.1 degrees becomes 0.981.
      const float star = 1000.0f * (pi / 180.0f) * std::cos(theta) / p.alpha1;
      r.beta_go = bgo * star, r.beta_gi = bgi * star, r.beta_g = bg * star;
      r.beta_lo = blo * star, r.beta_li = bli * star, r.beta_l = bl * star, r.beta = beta * star;
      r.beta_over_d2 = r.beta / (r.d_star * r.d_star);
      r.beta_over_d_squared = (r.beta / r.d_star) * (r.beta / r.d_star);
      // The 1000 cancels the scale of the breadth, so the size comes out in angstroms: 1000 /
      // 0.981 is about 1019. The strain is half of breadth over d*, in units of 1e-4: 5 * 0.981 /
      // 0.649 is about 7.56.
      r.app_size = 1000.0f / r.beta;
      r.max_strain = 5.0f * r.beta / r.d_star;
      const double size = r.app_size, strain = r.max_strain;
      sum_size += size, sum_size2 += size * size;
      sum_strain += strain, sum_strain2 += strain * strain;
    }
    rows.push_back(r);
  }
  const double n = s.npeakx > 0 ? s.npeakx : 1;
  const float mean_size = static_cast<float>(sum_size / n), mean_strain = static_cast<float>(sum_strain / n);
  // The absolute value keeps the root real when rounding makes the variance slightly negative, as
  // it can when the sizes are all equal.
  const float sd_size = static_cast<float>(std::sqrt(std::fabs(sum_size2 / n - sum_size / n * (sum_size / n))));
  const float sd_strain = static_cast<float>(std::sqrt(std::fabs(sum_strain2 / n - sum_strain / n * (sum_strain / n))));
  Fit_output_file records;
  add_ipc_records(records, rows, wave, mean_size, sd_size, mean_strain, sd_strain);
  if (!wave) {
    // Without a wavelength the starred breadths, sizes and strains are not calculated.
    records.text.clear();
    for (const Cwl_ipc_result& r : rows) records.add(fio::line("(1x,f9.4,a)", r.position, "   not calculated"));
  }
  for (const std::string& l : lines_of_text(records.text)) show(l);
  ipc.text += records.text;
  return true;
}

}  // namespace

void cwl_plv_output_window(float fit_result_chi2, int32_t n_fit_points) {
  Cw_diffraction_pv& s = cw_diffraction_pv();
  Cwl_fit_state& st = cwl_fit_state();
  Tavimore_params& p = tavimore_params();
  const std::string fit = p.fit_file_name.trim();
  // The stem is empty when the name has no dot, as name_before_dot does not fall back to the whole
  // name.
  s.filecode = name_before_dot(fit);
  open_report_window();
  std::vector<Cwl_peak_result> peaks;
  report_head(s);
  for (int32_t k = 1; k <= s.npeakx; ++k) {
    Cwl_peak_result r;
    if (!peak_result(k, r)) {
      if (st.ipc.open) st.ipc.add(fio::line("(1x,f9.4,a)", r.position, "   <<< problem: T.C.H. equations not solved !"));
      // The peaks finished before the failed one still reach the REF list. The IRF and RST records
      // and the agreement factors are skipped, and the IPC list is closed before leaving.
      add_ref_block(st.ref, fit, peaks);
      close_result_file(st.ipc);
      return;
    }
    peaks.push_back(r);
    window_peak_line(s, k, r);
  }
  // A repeated fit appends a whole new block to each list.
  add_ref_block(st.ref, fit, peaks);
  if (p.create_IRF_file && st.irf.open) add_irf_records(st.irf, peaks, s.vs.pv[1], s.vs.pv[2]);
  if (p.X_space == 1 && st.rst.open) add_rst_records(st.rst, peaks, p.alpha1, p.eps);
  agreement_factors(fit_result_chi2, n_fit_points, s.c.npvar);
  if (p.IRF_known && p.create_IPC_file) {
    if (p.X_space == 1 && st.ipc.open) {
      const bool ok = intrinsic_components(st.ipc);
      // Closed before the result is tested, so a list that ends with a failed split is closed too;
      // the message box is kept for a complete one.
      close_result_file(st.ipc);
      if (!ok) return;
      p.info_box = it::message_box(name_before_dot(fit) + "_PF.IPC FILE has been created", "Tavimore message:");
    } else if (p.X_space != 1) {
      p.info_box = it::message_box("!! Data are not angular dispersive: IRF corrections can not be performed !!",
                                   "Tavimore message:");
    }
  }
  const std::string stem = name_before_dot(p.fichier_reduit.trim());
  show(" ");
  show(" Output files:");
  for (const char* t : {"_PF.new:  input file with refined parameters", "_PF.out:  summary of the fitting procedure",
                        "_PF.ref:  refined profile parameters (positions, intensities, H ... and sigmas)",
                        "_PF.plv:  calculated and observed profiles"})
    show("    . " + stem + t);
  // One of the two lines at most is shown: with both flags set, the IRF file is the one named.
  if (p.create_IRF_file) show("    . " + stem + "_PF.IRF:  instrumental resolution file");
  else if (p.create_IPC_file) show("    . " + stem + "_PF.IPC:  intrinsic profile components");
  show(std::string(80, '*'));
}

}  // namespace tvm
