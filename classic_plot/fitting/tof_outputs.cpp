// What a time-of-flight fit leaves: the refined input file stem_PF.new (read again by the
// input-file road), the profile file stem_TOF.prf (loaded as a refinement profile), the
// report window with the derived widths and agreement factors (also appended to the result
// table), and the curves of the fit in the plot slots, finished or in progress.
#include <algorithm>
#include <cmath>
#include <string>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/processing/tch_solver.h"
#include "classic_plot/fitting/tof_diffraction.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace tvm::tof_diffraction {

namespace it = kit::items;

namespace {

const char tab = '\t';
constexpr float pi = 3.14159265f;

Tavimore_params& P() { return tavimore_params(); }
// Counts from one, unlike the vector it reads: 1 to 6 are the globals, 7 onward the background
// heights, and first_of gives the start of a peak.
float pv(int32_t k) { return state().tof_state.pv[static_cast<std::size_t>(k - 1)]; }
int32_t code(int32_t k) { return state().tof_state.code[static_cast<std::size_t>(k - 1)]; }
// One-based number of peak k's position. With two background points, peak 1 starts at 9 and peak 2
// at 15; the intensity is next, then the four shifts.
int32_t first_of(int32_t k) { return state().Nbac + 7 + 6 * (k - 1); }

// The parameter block shared by the refined input file and the report: the d-to-TOF line,
// the global parameters, the background and the reflections.
std::vector<std::string> parameter_block() {
  // Values are written with four decimals, the coefficient with six, so a fit restarted from the
  // refined file begins from rounded parameters.
  const Tof_diffraction& s = state();
  std::vector<std::string> l;
  l.push_back(fio::line("(f14.6,a)", tof_fit_params().tof_dtt1, "  <=  d to T.O.F. coefficient"));
  l.push_back("!  Global Profile Parameters:");
  static const char* const names[6] = {" <= Global-Alpha &  Flag  ", " <= Global-Beta  &   ''   ",
                                       " <= Sig-2        &   ''   ", " <= Sig-1        &   ''   ",
                                       " <= Sig-0        &   ''   ", " <= Global-Eta   &   ''   "};
  for (int32_t k = 1; k <= 6; ++k) l.push_back(fio::line("(f14.4,4x,i2,5x,a)", pv(k), code(k), names[k - 1]));
  l.push_back("!  Background Parameters:");
  l.push_back("!       TOF        Background   Flag ");
  for (int32_t j = 1; j <= s.Nbac; ++j)
    l.push_back(fio::line("(2f14.4,i6)", s.tof_bkg_pos[static_cast<std::size_t>(j - 1)], pv(6 + j), code(6 + j)));
  l.push_back("!  Reflection Parameters:");
  l.push_back("!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta     Shift-Eta   Flags");
  for (int32_t k = 1; k <= s.Npeak; ++k) {
    const int32_t f = first_of(k);
    l.push_back(fio::line("(6f14.4,2x,6i2)", pv(f), pv(f + 1), pv(f + 2), pv(f + 3), pv(f + 4), pv(f + 5), code(f),
                          code(f + 1), code(f + 2), code(f + 3), code(f + 4), code(f + 5)));
  }
  return l;
}

// A time-of-flight fitting input file of the current values, as the input-file road reads
// it. Its Inst is the refinement program's code of the pattern's format, so that reading it
// back selects that format again.
std::string input_file_text(int32_t jobt, int32_t cont) {
  Tavimore_params& p = P();
  const Tof_diffraction& s = state();
  const int32_t slot = p.Npat;
  // The format table is indexed by the current pattern's number; when that number lies outside the
  // table, 0 is written.
  const int32_t inst = slot >= 1 && slot <= static_cast<int32_t>(p.KV_format.size()) ? p.KV_format(slot) : 0;
  std::string t = "TITLE: " + p.fichier_reduit.trim() + "\n";
  t += "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent \n";
  const murv::Lsq_Conditions& c = s.tof_conditions;
  // The values follow the order in which read_job takes them. The constraint flag is written as 0
  // whatever the fit used, and the percentage is rounded to a whole number, 12.5 becoming 13.
  t += fio::line("(2f15.4,11i6)", s.TOF_init, s.TOF_fin, s.Nbac, s.Npeak, c.icyc, inst, jobt, cont, c.iw, c.corrmax, 0,
                 static_cast<int32_t>(std::lround(c.percent))) +
       "\n";
  for (const std::string& l : parameter_block()) t += l + "\n";
  return t;
}

}  // namespace

void save_as_pelvora_tof_file() {
  Tof_diffraction& s = state();
  // The parameter block loops on the state's peak count, which the selection and the box do not
  // keep up to date, so it is copied first. Cont is written as 0, so reading the file back ends
  // after this one job.
  s.Npeak = P().npeak;
  write_fit_file("old_pelvora_TOF.pik", input_file_text(s.tof_jobt, 0));
}

// Keeps the numbers within the eight-character fields of the profile file with room for a sign: a
// maximum of 2500 gets two decimals and prints as 2500.00, while one of 100000 or more gets none.
int32_t profile_decimals(float ymax) {
  return ymax < 100.0f ? 4 : ymax < 1000.0f ? 3 : ymax < 10000.0f ? 2 : ymax < 100000.0f ? 1 : 0;
}

// The writer below and the loader of the fitted profile both build the name here, so they cannot
// drift apart.
std::string tof_profile_file_name(const std::string& fit_file_name) { return name_before_dot(fio::trim(fit_file_name)) + "_TOF.prf"; }

void tof_output_files(int32_t n, std::span<const float> xx, std::span<const float> fobs, std::span<const float> fcalc) {
  Tavimore_params& p = P();
  Tof_diffraction& s = state();
  // The shortest of the three curves sets the number of rows, so that no span is read past its
  // end.
  n = std::min({n, static_cast<int32_t>(xx.size()), static_cast<int32_t>(fobs.size()), static_cast<int32_t>(fcalc.size())});
  // tof_profile_fitting must have set this stem already; it is not worked out again here.
  const std::string code_stem = s.tof_file_code.trim();
  const std::string reduced = p.fichier_reduit.trim();

  // The refined input file: a job line with the job type 1 (it asks for the data file).
  write_fit_file(code_stem + "_PF.new", input_file_text(1, s.Cont));

  // The profile file, tab-separated.
  float ymin = 1.0e9f, ymax = -1.0e9f;
  // The extremes are those of the observed curve only; they set the number of decimals and the
  // places of the difference curve and the reflection ticks.
  for (int32_t i = 0; i < n; ++i) ymin = std::min(ymin, fobs[i]), ymax = std::max(ymax, fobs[i]);
  const std::string d = std::to_string(profile_decimals(ymax));
  // Used for rows that also carry a reflection: its position, the tick height, three indices and a
  // last number follow the five profile columns.
  const std::string long_form = "(f12.4,4(a,f8." + d + "),a,f12.4,a,i8,a,3i3,a,i3)";
  const std::string short_form = "(f12.4,4(a,f8." + d + "))";
  // Puts the difference curve under the data. For counts between 100 and 1100 its zero line lies
  // at -100, and the ticks lie halfway between that and the minimum, at 0.
  const float offset = ymin - 0.2f * (ymax - ymin);
  const int32_t tick = static_cast<int32_t>(ymin - 0.1f * (ymax - ymin));
  const std::string T(1, tab);
  std::string prf = "TITLE: " + reduced + "\n";
  prf += fio::line("(i3,i7,5f12.5,i5)", 1, n, 1.0f, 1.0f, 0.0f, tof_fit_params().tof_dtt1, 0.0f, 1) + "\n";
  prf += fio::line("(3i5)", s.Npeak, 0, 0) + "\n";
  prf += " T.O.F." + T + "Yobs" + T + "Ycal" + T + "Yobs-Ycal" + T + "Backg" + T + "Bragg" + T + "Posr" + T + "(hkl)" + T +
         "K\n";
  // The reflections are listed beside the first rows of the profile, one a row, with no relation
  // to the time of flight of that row. If there are more peaks than points, the extra ones are not
  // listed.
  const int32_t rows = std::min(n, s.Npeak);
  for (int32_t i = 0; i < n; ++i) {
    // The offset is part of the stored value, so the difference column is not the plain observed
    // minus calculated.
    const float diff = fobs[i] - fcalc[i] + offset;
    if (i < rows)
      prf += fio::line(long_form, xx[i], T, fobs[i], T, fcalc[i], T, diff, T, backa_tof(xx[i]), T, pv(first_of(i + 1)),
                       T, tick, T + "(", 0, 0, 0, ")" + T, 0) +
             "\n";
    else
      prf += fio::line(short_form, xx[i], T, fobs[i], T, fcalc[i], T, diff, T, backa_tof(xx[i])) + "\n";
  }
  write_fit_file(tof_profile_file_name(p.fit_file_name.trim()), prf);
}

void tof_plv_output_window(float chi2, int32_t n, std::span<const float> fobs, std::span<const float> fcalc,
                           std::span<const float> wf) {
  Tavimore_params& p = P();
  Tof_diffraction& s = state();
  Cw_diffraction_pv& scratch = cw_diffraction_pv();
  n = std::min({n, static_cast<int32_t>(fobs.size()), static_cast<int32_t>(fcalc.size()), static_cast<int32_t>(wf.size())});
  // Follows the data file's present name, which get_data may have changed since the job began.
  s.tof_file_code = name_before_dot(p.fit_file_name.trim());
  if (!it::window_exists(p.pelvora_text_window))
    p.pelvora_text_window = it::open_text_window("Time of flight data profile refinement:", 0.5, 0.05, 0.45, 0.35,
                                                 it::text_window_style, 0, it::load_icon("tavimore_icon"));
  const int32_t w = p.pelvora_text_window;
  auto show = [w](const std::string& l) { it::append_line(w, l); };
  const int32_t screen = p.num_file_on_screen;
  // With no valid file on screen, a blank title takes its place instead of an index out of range.
  const std::string screen_title = screen >= 1 && screen <= static_cast<int32_t>(p.data_file.size())
                                       ? std::string(p.data_file(screen).title.view())
                                       : std::string(256, ' ');
  const std::string title = p.fit_from_pik ? std::string(p.fichier_reduit.trim()) : screen_title;
  Fit_output_file& ref = s.ref;
  ref.add("");
  ref.add(" => TITLE: " + title);
  // A repeated fit writes into the same window, so a ruled line separates it from the previous
  // report.
  if (p.pelvora_again) {
    show("");
    show(std::string(120, '-'));
    show("");
  }
  show(" Data file            : " + p.fit_file_name.trim());
  if (p.fit_from_pik) {
    show(" Input parameters file: " + p.file_name.PIK.trim());
    show(" ");
    show(" => TITLE: " + p.fichier_reduit.trim());
  } else {
    show(" ");
    show(" => TITLE: " + fio::trim(screen_title));
  }
  show("! TOF(init)    TOF(fin)    No. of Peaks ");
  show(fio::line("(2f12.4,i9)", s.TOF_init, s.TOF_fin, s.Npeak));
  for (const std::string& l : parameter_block()) show(l);

  show("");
  const std::string head = std::string("!    TOF-Bragg          d(A)     Intensity      Variance          FWHM") +
                           "         Alpha          Beta           Eta         HG**2            HG            HL" +
                           "        beta*G        beta*L         beta*";
  ref.add(head);
  show(head);
  const float dtt1 = tof_fit_params().tof_dtt1;
  const float ln2 = std::log(2.0f);
  for (int32_t k = 1; k <= s.Npeak; ++k) {
    const int32_t f = first_of(k);
    // The d-spacing is the time of flight over the coefficient: 10000 over 5000 gives 2, and d2 is
    // then 4. A zero coefficient gives 0 instead of a division by zero.
    const float d = dtt1 != 0 ? pv(f) / dtt1 : 0.0f, d2 = d * d;
    // Gaussian variance of the peak: Sig-2 times the fourth power of d, Sig-1 times its square,
    // Sig-0, and the peak's own shift.
    const float variance = pv(3) * d2 * d2 + pv(4) * d2 + pv(5) + pv(f + 2);
    // Full width at half maximum of a Gaussian with this variance; a variance of 4 gives about
    // 4.71.
    const float H = std::sqrt(8.0f * ln2 * variance);
    const float alpha = pv(1) + pv(f + 3), beta = pv(2) + pv(f + 4), eta = pv(6) + pv(f + 5);
    // The functions given to zbrent take one argument and find the rest in this shared scratch
    // record, so it must be filled before each root search.
    scratch.h = H, scratch.eta = eta;
    const float q = zbrent(feta, 0.0f, 1.0f, 1.0e-6f);
    // A root search that leaves Lecture_ok false ends the report here: this peak, those after it
    // and the agreement factors are not written.
    if (!p.Lecture_ok) return;
    scratch.ratio = q;
    // The first root is the Lorentzian share of the total width. The Lorentzian width has to be
    // stored before the next search, which looks for the Gaussian width between 0 and H that goes
    // with it.
    scratch.hl = H * q;
    scratch.hg = zbrent(fgau, 0.0f, H, 1.0e-6f);
    const float HG = scratch.hg, HL = scratch.hl;
    // Integral breadths of the two components: a Lorentzian of width 1 has 1.5708, a Gaussian of
    // width 1 has 1.0645.
    const float bl = HL * pi / 2.0f, bg = HG * 0.5f * std::sqrt(pi / ln2);
    // Integral breadth of the pseudo-Voigt from its width and mixing. It joins the two formulas
    // above at the ends: eta 1 gives 1.5708 H, and eta 0 gives 1.0645 H.
    const float bstar = (pi / 2.0f) * H / (eta + (1.0f - eta) * std::sqrt(pi * ln2));
    const std::string l1 = fio::line("(14f14.4)", pv(f), d, pv(f + 1), variance, H, alpha, beta, eta, HG * HG, HG, HL,
                                     bg, bl, bstar);
    // The second line puts the spv values of the position and the intensity under their own
    // columns; the gap of 14 characters skips the d column.
    const std::string l2 = fio::line("(f14.4,14x,f14.4)", s.tof_state.spv[static_cast<std::size_t>(f - 1)],
                                     s.tof_state.spv[static_cast<std::size_t>(f)]);
    for (const std::string& l : {l1, l2}) ref.add(l), show(l);
  }
  // Summed in double precision, because thousands of float counts added in float would lose their
  // low digits.
  double sum_obs = 0, sum_abs = 0, sum_w = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double r = double(fobs[i]) - double(fcalc[i]);
    sum_obs += double(fobs[i]), sum_abs += std::fabs(r), sum_w += double(wf[i]) * r * r;
  }
  // Absolute differences adding up to 50 against 1000 observed counts give 5 percent. With no
  // observed intensity all three factors are reported as 0.
  const double rp = sum_obs != 0 ? 100.0 * sum_abs / sum_obs : 0.0;
  // The weighted sum is divided by the plain sum of the observations; for weights of 1 / y this is
  // the same as the usual sum of w times y squared.
  const double rwp = sum_obs != 0 ? 100.0 * std::sqrt(sum_w / sum_obs) : 0.0;
  // Points less refined parameters. With 500 points, 20 parameters and 48000 counts in all, the
  // expected factor is 10 percent; when no degree of freedom is left, it is given as 0.
  const double free_points = double(n - s.tof_conditions.npvar);
  const double rexp = sum_obs != 0 && free_points > 0 ? 100.0 * std::sqrt(free_points / sum_obs) : 0.0;
  show("!");
  show("!     Rp(%)    Rwp(%)     Rexp(%)       Chi2 ");
  show(fio::line("(2f10.1,2x,f10.4,2x,g14.6)", rp, rwp, rexp, chi2));
  const std::string stem = name_before_dot(p.fichier_reduit.trim());
  show(" ");
  show(" Output files:");
  show("    . " + stem + "_PF.new:  input file with refined parameters");
  show("    . " + stem + "_PF.out:  summary of the fitting procedure");
  show("    . " + stem + "_PF.ref:  refined profile parameters (positions, intensities, H ... )");
  show("    . " + stem + "_TOF.prf:  calculated and observed profiles");
}

void tof_fit_final_plot(std::span<const float> xx, std::span<const float> fobs, std::span<const float> fcalc, int32_t n,
                        int32_t failure) {
  Tavimore_params& p = P();
  Tof_diffraction& s = state();
  // The number of points is also held to the first extent of the X array, besides the lengths of
  // the three curves.
  n = std::min({n, static_cast<int32_t>(xx.size()), static_cast<int32_t>(fobs.size()), static_cast<int32_t>(fcalc.size()),
                p.X.extent(1)});
  s.tof_first_peak_par = s.Nbac + 7;
  // The plotting code knows nothing of the parameter layout; it gets the peak count, a function
  // returning the position of peak k, counted from one, and the range.
  fit_final_plot_curves(n, xx, fobs, fcalc, failure, {s.Npeak, [](int32_t k) { return pv(first_of(k)); }, s.TOF_init, s.TOF_fin},
                        false);
}

void tof_plot_fit(int32_t cycle, int32_t n, std::span<const float> x, std::span<const float> yobs,
                  std::span<const float> ycalc) {
  // Shows a fit in progress: the peak positions are read from the current parameter vector when
  // the plotter asks for them, so the marks follow the refinement.
  const Tof_diffraction& s = state();
  plot_fit_cycle(cycle, n, x, yobs, ycalc, {s.Npeak, [](int32_t k) { return pv(first_of(k)); }, s.TOF_init, s.TOF_fin});
}

}  // namespace tvm::tof_diffraction
