// The files a constant-wavelength fit leaves with its result: the refined input file
// (filecode_PF.new, which reads back as a fitting input file) and the profile file
// (stem_PF.PLV: observed, calculated, difference and background at each point, and one
// peak a record).
#include <algorithm>
#include <string>

#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/fitting/cwl_fit.h"
#include "classic_plot/records/fit_state.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/numeric.h"

namespace tvm {

namespace {

// The labels behind the nine global parameters of a refined input file (37 characters).
std::string global_label(int32_t k) {
  // Entry 0 belongs to parameter 2, as parameter 1 has a label of its own; k must therefore lie
  // between 1 and 9.
  static const char* const names[8] = {"Asymmetry parameter(S_L)", "Asymmetry parameter(D_L)", "Parameter  U",
                                       "Parameter  V",             "Parameter  W",             "Parameter  Z",
                                       "Parameter Eta0",           "Parameter  X"};
  if (k == 1) return " <= Kalph2/Kalph1 ratio      &  Flag ";
  std::string name = names[k - 2];
  // Padding to 25 characters lines up the "&" column: 4 + 25 + 8 gives the 37 characters.
  name.resize(25, ' ');
  return " <= " + name + "&    \"  ";
}

}  // namespace

// The order of the records is the one in which read_job asks for them, so a field added or moved
// here needs the same change there. Title, data code and peak count come from the caller;
// everything else is taken from the current state of the fit.
std::string cwl_fitting_input(const std::string& title, int32_t inst, int32_t npeak) {
  const Cw_diffraction_pv& s = cw_diffraction_pv();
  const auto& pv = s.vs.pv;
  const auto& code = s.vs.code;
  std::string t;
  auto add = [&t](const std::string& l) { t += l + "\n"; };
  add(title);
  // The job line below holds fourteen values in the order of this heading. The percentage is
  // rounded to a whole number, so a fraction does not survive writing and reading back.
  add("! Ang_init   Ang_fin  Nbac Npeak  Ncyc  Inte  Inst  Jobt  Cont Weight Corr Constr  Percent   IRF");
  // The file holds this one job: it announces no other.
  add(fio::line("(2f10.4,9i6,1x,i6,3x,2i6)", s.ain, s.afin, s.n_ba, npeak, s.c.icyc, s.inter, inst, s.jobtyp, 0,
                s.c.iw, s.c.corrmax, s.c.constr ? 1 : 0, fio::nint(s.c.percent), tavimore_params().create_IRF_file ? 1 : 0));
  add(fio::line("(2f12.6,a)", s.rla1, s.rla2, "  <=  Lambda1 & Lambda2"));
  add("!  Global Profile Parameters:");
  // Value and flag come first and the label last, because the reader takes just two values from
  // each of these records.
  for (int32_t k = 1; k <= 9; ++k) add(fio::line("(f16.6,4x,i2,5x,a)", pv[k - 1], code[k - 1], global_label(k)));
  add("!  Background Parameters:");
  add("!    2Theta/TOF/Energy   Background    Flag");
  // Background values follow the nine globals, so point 1 is element 9 of the vector; its abscissa
  // is kept apart in bac_pos.
  for (int32_t j = 1; j <= s.n_ba; ++j) add(fio::line("(2f14.4,i6)", s.bac_pos[j - 1], pv[8 + j], code[8 + j]));
  add("!  Reflection Parameters:");
  add("!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ");
  for (int32_t k = 1; k <= npeak; ++k) {
    // Index of the peak's position; intensity, width shift and eta shift follow it. With two
    // background points, peak 3 starts at element 19.
    const int32_t f = s.n_ba + 10 + 4 * (k - 1) - 1;
    add(fio::line("(f14.6,f14.2,2f14.6,4i3)", pv[f], pv[f + 1], pv[f + 2], pv[f + 3], code[f], code[f + 1],
                  code[f + 2], code[f + 3]));
  }
  return t;
}

namespace {

std::string refined_input_file(const Cw_diffraction_pv& s, float chi2) {
  // The chi-square is appended after the last peak, behind the records that read_job asks for.
  return cwl_fitting_input(" => TITLE: " + tavimore_params().fichier_reduit.trim(), s.itype, s.npeakx) +
         fio::line("(a,g14.6)", "!  Chi2 = ", chi2) + "\n";
}

// A job from an input file keeps its own title, with the "=> TITLE:" marker added only where it is
// absent; a mouse-selected fit takes the main legend of the plot.
std::string plv_title(const Cw_diffraction_pv& s) {
  Tavimore_params& p = tavimore_params();
  const std::string title = s.title.trim();
  if (p.fit_from_pik && title.find("=> TITLE:") != std::string::npos) return title;
  if (p.fit_from_pik) return " => TITLE: " + title;
  return " => TITLE: " + p.legend_main.text.trim();
}

std::string profile_file(const Cw_diffraction_pv& s, int32_t n, const std::vector<float>& xx,
                         const std::vector<float>& fobs, const std::vector<float>& fcalc) {
  Tavimore_params& p = tavimore_params();
  float ymin = 1.0e9f, ymax = -1.0e9f;
  for (int32_t i = 0; i < n; ++i) ymin = std::min(ymin, fobs[i]), ymax = std::max(ymax, fobs[i]);
  const float d = ymax - ymin;
  // These are the offsets used for the plotted curves, worked out again from fobs: values from 100
  // to 600 put a zero difference at 0 and the peak marks at 50.
  const float offset = ymin - 0.2f * d;
  const float posr = ymin - 0.1f * d;
  std::string t;
  auto add = [&t](const std::string& l) { t += l + "\n"; };
  add(plv_title(s));
  add(" => Data file name: " + p.data_directory.trim() + p.fichier_reduit.trim());
  add(fio::line("(a,i4)", " => Instrm        : ", p.Num_file_format));
  add(fio::line("(a,2f9.5)", " => Lambda(1&2)   : ", s.rla1, s.rla2));
  add(fio::line("(a,i9)", " => Numb.of.points: ", n));
  add(fio::line("(a,i9)", " => Numb.of.peaks : ", s.npeakx));
  add("    2Theta     Yobs     Ycalc  Yobs-Ycal    Backg    Bragg     Posr  Intensity   FWHM    Eta");
  // Peak i shares the line of point i merely to save space, not because they coincide. With 300
  // points and 4 peaks, the first 4 lines have ten columns and the other 296 have five; peaks
  // beyond the number of points are not written.
  const int32_t long_records = std::min(s.npeakx, n);
  for (int32_t i = 1; i <= n; ++i) {
    const float x = xx[i - 1], yo = fobs[i - 1], yc = fcalc[i - 1];
    const float diff = yo - yc + offset;
    const float bg = backa_cwl(x);
    if (i <= long_records) {
      const int32_t f = s.n_ba + 10 + 4 * (i - 1) - 1;
      add(fio::line("(f10.4,4f10.2,f10.4,f10.2,1x,f10.2,2f8.4)", x, yo, yc, diff, bg, s.vs.pv[f], posr,
                    s.vs.pv[f + 1], s.fwhm1[i - 1], s.eta1[i - 1]));
    } else {
      add(fio::line("(f10.4,4f10.2)", x, yo, yc, diff, bg));
    }
  }
  return t;
}

}  // namespace

void cwl_output_files(int32_t n_fit_points, const std::vector<float>& xx, const std::vector<float>& fobs,
                      const std::vector<float>& fcalc, int32_t data_format, float fit_result_chi2) {
  Cw_diffraction_pv& s = cw_diffraction_pv();
  const int32_t itype = s.itype;
  // The refined input file prints s.itype as its data code, so the caller's code is put there for
  // the writing and the fit's own value is restored afterwards.
  s.itype = data_format;
  write_fit_file(s.filecode.trim() + "_PF.new", refined_input_file(s, fit_result_chi2));
  s.itype = itype;
  write_fit_file(cwl_profile_file_name(tavimore_params().fit_file_name.trim()), profile_file(s, n_fit_points, xx, fobs, fcalc));
}

}  // namespace tvm
