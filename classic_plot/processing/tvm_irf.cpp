// Resolution-function curves: the modified Caglioti FWHM (caglioti.xy) and the Gaussian,
// Lorentzian and total pseudo-Voigt widths of the instrumental resolution (IRF_HG.xy,
// IRF_HL.xy, IRF_Hpv.xy) at every integer 2theta of a range, loaded back as curves; and the
// widths at one angle for the peak-fitting windows.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/processing/tch_solver.h"
#include "classic_plot/processing/irf_state.h"
#include "classic_plot/processing/tvm_gen_hkl.h"
#include "classic_plot/processing/tvm_irf.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "classic_plot/utilities/math.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/loaded_files.h"

namespace tvm {

namespace it = kit::items;

// Computes peak widths against angle, writes them to text files at each integer 2theta and reads
// those files back as curves. Both commands follow one path: take_range settles the range, a
// formula or the resolution table gives the widths, write_file stores the lines, and load_curves
// runs only after the writing succeeded. Parameters come from the shared Tavimore_params, while
// the Resolution_state returned here keeps the ranges and the last widths between calls. A formula
// that fails hands back a negative width, which the loops test before using the result.
Resolution_state& resolution_state() {
  static Resolution_state s;
  return s;
}

namespace {

constexpr const char* title = "Tavimore message:";
// A real width is a square root, so zero or more; a negative value can therefore stand for
// failure. The loops test for width < 0, not for this exact number.
constexpr float failed_width = -0.1f;

// theta (radians) from 2theta (degrees): 0.5 in single precision, pi and 1/180 in double.
float theta_of(float two_theta) {
  // For example, 2theta = 90 gives 45 degrees, about 0.7854 rad.
  return static_cast<float>(static_cast<double>(0.5f * two_theta) * std::numbers::pi * (1.0 / 180.0));
}

void show(const std::string& text) { tavimore_params().info_box = it::message_box(text, title); }

// The fields hold angles up to 999.99 and widths up to 999.9999; a larger value would not fit its
// field.
std::string data_line(float two_theta, float width) { return fio::line("(1x,f6.2,1x,f8.4)", two_theta, width); }
std::string stop_line(float two_theta) { return fio::line("(1x,f6.2,1x,a)", two_theta, "problem"); }
std::string range_line(const Curve_range& r) { return fio::line("(a,3f6.1)", "! ", r.x1, 1.0f, r.x2); }

// The command's range: with no diffractometer for pattern 1, or none kept yet, 10 to 150
// offered in the dialog, which decides; otherwise the kept range without a dialog.
template <class Ask>
bool take_range(Curve_range& r, Ask&& ask) {
  Tavimore_params& p = tavimore_params();
  // The order of the tests matters: element 1 is looked at only once the array is known to be
  // allocated and not empty.
  const bool diffractometer = p.my_diffracto.allocated() && p.my_diffracto.size() > 0 && p.my_diffracto(1) != 0;
  if (diffractometer && r.kept) return true;
  r.x1 = 10.0f, r.x2 = 150.0f;
  // Cleared before the dialog opens, so that an OK left over from an earlier dialog cannot be
  // taken for this one.
  p.click_on_ok = false;
  ask(r.x1, r.x2);
  if (!p.click_on_ok) return false;
  r.kept = true;
  return true;
}

bool write_file(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + '\n';
  const fio::OwnOutputKind resolution(resolution_curve_kind);  // the curve loaded last time is calculated anew
  // A refusal returns false without a message from this function; both commands then stop before
  // setting their flags or loading curves.
  if (output_refused(name)) return false;
  const fio::Status st = fio::write_file_atomic(name, text);
  if (st.ok()) return true;
  show("! The file " + name + " cannot be written ! (" + fio::failure_reason(st) + ")");
  return false;
}

// Loads the written files in turn as format 1 curves; a redraw when the last one read.
void load_curves(std::initializer_list<const char*> names) {
  Tavimore_params& p = tavimore_params();
  p.Num_file_format = 1;
  for (const char* name : names) {
    // lecture_fichier takes no argument, so the name has to be in the shared parameters before
    // each call.
    p.current_file_name = name;
    lecture_fichier();
  }
  if (!p.Lecture_ok) return;
  redraw_plot();
  modification_menus();
}

// The header lines of the three IRF files after line 3, by IRESO.
void irf_headers(std::vector<std::string>& hg, std::vector<std::string>& hl, std::vector<std::string>& hpv) {
  const Tavimore_params& p = tavimore_params();
  const std::string dashes = "!  " + std::string(65, '-');
  hg = {"!  GAUSSIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.", dashes,
        "!  Instrumental resolution fonction:"};
  hl = {"!  LORENTZIAN PART OF THE VOIGT PROFILE FONCTION USED FOR THE I.R.F.", dashes,
        "!  Instrumental resolution fonction:"};
  hpv = {"!  VOIGT PROFILE FONCTION USED FOR THE I.R.F.", dashes, "!  Instrumental resolution fonction:"};
  const std::string uvw =
      fio::line("(a,f7.4,a,f7.4,a,f7.4)", "!      U = ", p.my_U, ";  V = ", p.my_V, ";  W = ", p.my_W);
  // IRESO 4 and 8 match neither branch: their widths come from a table, so no formula for HG or HL
  // is printed.
  if (p.IRESO == 1) {
    hg.insert(hg.end(), {"!   HG**2 = U.tan**2(theta) + V.tan(theta) + W", "!   (HL    = X.tan(theta) + Y/cos(theta) + Z)", uvw});
    hl.insert(hl.end(), {"!   (HG**2 = U.tan**2(theta) + V.tan(theta) + W)", "!   HL    = X.tan(theta) + Y/cos(theta) + Z"});
    hpv.insert(hpv.end(), {"!   HG**2 = U.tan**2(theta) + V.tan(theta) + W", "!   HL    = X.tan(theta) + Y/cos(theta) + Z"});
  } else if (p.IRESO == -1) {
    hg.insert(hg.end(),
              {"!   FWHM**2 = U.tan**2(theta) + V.tan(theta) + W", "!   (ETA     = Eta_0 + X.2theta  + Y.2theta**2)", uvw});
    hl.insert(hl.end(),
              {"!   (FWHM**2 = U.tan**2(theta) + V.tan(theta) + W)", "!   ETA     = Eta_0 + X.2theta  + Y.2theta**2"});
    hpv.insert(hpv.end(),
               {"!   FWHM**2 = U.tan**2(theta) + V.tan(theta) + W", "!   ETA     = Eta_0 + X.2theta  + Y.2theta**2"});
  }
  hl.push_back(fio::line("(a,f7.4,a,f7.4,a,f7.4)", "!      X = ", p.my_X, ";  Y = ", p.my_Y, ";  Z = ", p.my_Z));
  hpv.push_back("!   T.C.H.: H = f(HG; HL)");
}

}  // namespace

float tch_fwhm(float hg, float hl) {
  // Fifth-degree Thompson-Cox-Hastings polynomial, whose fifth root is the total width. With hl =
  // 0 it gives hg back, and with hg = 0 it gives hl; for hg = hl = 0.1 the coefficients add up to
  // 11.67117 and the result is about 0.1635, less than the plain sum 0.2.
  const float sum = hg * hg * hg * hg * hg + 2.69269f * hg * hg * hg * hg * hl + 2.42843f * hg * hg * hg * hl * hl +
                    4.47163f * hg * hg * hl * hl * hl + 0.07842f * hg * hl * hl * hl * hl + hl * hl * hl * hl * hl;
  return std::pow(sum, 0.2f);
}

void caglioti_formula(float two_theta, float& fwhm) {
  // The terms are taken from the peak-fit vector, not from my_U to my_Z; take_parameter_line
  // copies U, V and W of a resolution file into entries 3 to 5.
  const auto& pv = tavimore_params().vs.pv;
  const float theta = theta_of(two_theta);
  const float t = std::tan(theta), c = std::cos(theta);
  // At 2theta = 90 the tangent is 1, so U = 0.1, V = -0.05, W = 0.03 and a zero last term give s =
  // 0.08 and a width of about 0.283. A sum of exactly zero is accepted and gives width 0.
  const float s = pv[3] * t * t + pv[4] * t + pv[5] + pv[6] / c;
  if (s < 0) {
    show("! Square of HG negative: check U,V,W parameters !");
    fwhm = failed_width;
    return;
  }
  fwhm = std::sqrt(s);
}

void fwhm_calculation() {
  Tavimore_params& p = tavimore_params();
  Curve_range& r = resolution_state().fwhm_range;
  if (!take_range(r, [](float& x1, float& x2) { dialog_box_caglioti_params(x1, x2); })) return;
  std::vector<std::string> lines = {
      fio::line("(a,f7.4,a,f7.4,a,f7.4,a,f7.4)", "! Instrumental resolution fonction: U = ", p.my_U, " V = ", p.my_V,
                " W = ", p.my_W, " Z = ", p.my_Z),
      "! Modified Caglioti formula: (FWHM)2 = U*TAN2(theta) + V.TAN(theta) + W +Z/cos(theta)", range_line(r)};
  // The limits are cut to whole degrees: 10.7 to 20.9 runs from 10 to 20, both included. If the
  // first limit is above the second, the loop adds no points.
  const int32_t i1 = static_cast<int32_t>(r.x1), i2 = static_cast<int32_t>(r.x2);
  for (int32_t i = i1; i <= i2; ++i) {
    const float tt = static_cast<float>(i);
    float fwhm = 0;
    caglioti_formula(tt, fwhm);
    // The first failing angle ends the curve with a "problem" line; the points before it are still
    // written.
    if (fwhm < 0) {
      lines.push_back(stop_line(tt));
      break;
    }
    lines.push_back(data_line(tt, fwhm));
  }
  if (!write_file("caglioti.xy", lines)) return;
  show("Resolution fonction FWHM = f(theta) is stored in the \"caglioti.xy\" file");
  p.caglioti_IRF = true;
  load_curves({"caglioti.xy"});
}

void irf_calculation() {
  Tavimore_params& p = tavimore_params();
  Resolution_state& st = resolution_state();
  const int32_t ireso = p.IRESO;
  const bool formula = ireso == 1 || ireso == -1, table = ireso == 4 || ireso == 8;
  // Other IRESO values have no curve to calculate here, and the command ends without a message.
  if (!formula && !table) return;
  if (table && p.npts_IRF < 2) {
    show("! No resolution table of two points or more: read an IRF file first !");
    return;
  }
  auto ask = [ireso, formula](float& x1, float& x2) {
    if (formula) dialog_box_irf_hg_hl(x1, x2, ireso);
    else dialog_box_irf_ireso_4(x1, x2);
  };
  if (!take_range(st.irf_range, ask)) return;
  std::vector<std::string> hg_lines, hl_lines, h_lines;
  irf_headers(hg_lines, hl_lines, h_lines);
  for (auto* l : {&hg_lines, &hl_lines, &h_lines}) l->push_back(range_line(st.irf_range));
  std::vector<float> x, g, l;
  if (table) {
    // The count is limited by the real array size, and is 0 when the arrays were never allocated,
    // so the copy below cannot run past them.
    const int32_t n =
        std::min<int32_t>(p.npts_IRF, p.X_IRESO_4.allocated() ? static_cast<int32_t>(p.X_IRESO_4.size()) : 0);
    for (int32_t i = 1; i <= n; ++i)
      x.push_back(p.X_IRESO_4(i)), g.push_back(p.HG_IRESO_4(i)), l.push_back(p.HL_IRESO_4(i));
    // Needed besides the test on npts_IRF above, because the limited count can be smaller than
    // npts_IRF; the spline is called with two points or more.
    if (x.size() < 2) {
      show("! No resolution table of two points or more: read an IRF file first !");
      return;
    }
  }
  const int32_t i1 = static_cast<int32_t>(st.irf_range.x1), i2 = static_cast<int32_t>(st.irf_range.x2);
  for (int32_t i = i1; i <= i2; ++i) {
    const float tt = static_cast<float>(i);
    float hg = st.last_hg, hl = st.last_hl;
    if (formula) {
      calcul_hg_hl(tt, hg, hl);
      // hg is the failure mark, so it is tested before anything is stored. The HL and total curves
      // then simply end at the previous angle, and the last widths kept in the state stay those of
      // the last good point.
      if (hg < 0) {
        hg_lines.push_back(stop_line(tt));
        break;
      }
    } else {
      interpolation_cubic_spline(x, g, static_cast<int32_t>(x.size()), tt, hg);
      interpolation_cubic_spline(x, l, static_cast<int32_t>(x.size()), tt, hl);
    }
    // The total width is built from the two parts just found, so both must be final here.
    st.last_hg = hg, st.last_hl = hl, st.last_h = tch_fwhm(hg, hl);
    hg_lines.push_back(data_line(tt, hg));
    hl_lines.push_back(data_line(tt, hl));
    h_lines.push_back(data_line(tt, st.last_h));
  }
  // The files are written in order and the first failure stops the rest: files already written
  // stay on disk, but no flag is set and no curve is loaded.
  if (!write_file("IRF_HG.xy", hg_lines) || !write_file("IRF_HL.xy", hl_lines) || !write_file("IRF_Hpv.xy", h_lines))
    return;
  show("\"IRF_HG.xy\" (Gaussian part) and \"IRF_HL.xy\" (lorentzian part) files have been created");
  p.NPROF7_IRF = p.IRF_known = true;
  load_curves({"IRF_HG.xy", "IRF_HL.xy", "IRF_Hpv.xy"});
}

void calcul_hg_hl(float two_theta, float& hg, float& hl) {
  Tavimore_params& p = tavimore_params();
  const float theta = theta_of(two_theta);
  const float t = std::tan(theta), c = std::cos(theta);
  float s = 0;
  // Here U, V, W give the total width H and X, Y, Z the mixing parameter eta, so HG and HL have to
  // be found by solving the Thompson-Cox-Hastings relations backwards.
  if (p.IRESO == -1) {
    const float h2 = p.my_U * t * t + p.my_V * t + p.my_W;
    if (h2 < 0) {
      show("! Square of H negative: check your U,V,W parameters !");
      hg = failed_width;
      return;
    }
    Cw_diffraction_pv& w = cw_diffraction_pv();
    const float h = std::sqrt(h2);
    // h and eta go into the shared state before the solver runs, since zbrent receives only a
    // function and its bracket. With X = 0.3, Y = 0.002 and Z = 0, eta is 0.4 at 2theta = 50.
    w.h = h;
    w.eta = p.my_X + p.my_Y * two_theta + p.my_Z * two_theta * two_theta;
    // The unknown is the ratio HL/H, which lies between 0 and 1; the next steps multiply it by H
    // to get HL.
    w.ratio = zbrent(feta, 0.0f, 1.0f, 1.0e-6f);
    // Lecture_ok is the sign of a failed solution here; hl is left as the caller passed it.
    if (!p.Lecture_ok) {
      show("! Problem to solve the TCH equations !");
      hg = failed_width;
      return;
    }
    hl = w.ratio * h;
    w.hl = hl;
    // Without a Lorentzian part the Gaussian width is H itself; solving for it would put the
    // root on the bracket's end, where rounding can make both ends look the same sign.
    hg = hl == 0.0f ? h : zbrent(fgau, 0.0f, h, 1.0e-6f);
    return;
  }
  // The modified Caglioti form with its 1/cos(theta) term, and no Lorentzian part.
  if (p.IRESO == -2) {
    s = p.my_U * t * t + p.my_V * t + p.my_W + p.my_Z / c;
    hl = 0.0f;
  } else if (p.IRESO == 1) {
    s = p.my_U * t * t + p.my_V * t + p.my_W;
    hl = p.my_X * t + p.my_Y / c + p.my_Z;
  } else {
    // For any other IRESO both widths keep the values the caller passed in, with no failure mark.
    return;
  }
  // hl has already been assigned at this point, so a caller must look at hg before trusting hl.
  if (s < 0) {
    show("! Square of HG negative: check U,V,W parameters !");
    hg = failed_width;
    return;
  }
  hg = std::sqrt(s);
}

void calcul_beta(float beta_g, float beta_l, float& beta) {
  const float root_pi = std::sqrt(std::numbers::pi_v<float>);
  // beta_g must not be zero, since it divides here; a purely Lorentzian profile cannot go through
  // this formula.
  const float k = beta_l / (root_pi * beta_g);
  // With beta_l = 0, k is 0 and d is 1, so the result is beta_g. With both breadths 0.1, k is
  // about 0.564, d about 0.579 and the result about 0.173.
  const float d = 0.5f * std::sqrt(std::numbers::pi_v<float> * k * k + 4.0f) - 0.5f * root_pi * k -
                  0.234f * k * std::exp(-2.176f * k);
  beta = beta_g / d;
}

}  // namespace tvm
