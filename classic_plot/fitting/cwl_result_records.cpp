// Layouts of the records of the constant-wavelength result lists.
#include "classic_plot/fitting/cwl_result_records.h"

#include <cmath>

#include "runtime/format.h"
#include "runtime/fstr.h"

namespace tvm {

namespace {
// Stands in for Gaussian and Lorentzian quantities when a peak's voigt flag is false. It is ten
// characters wide, against twelve for the f12.6 numbers it replaces.
const char* const stars = "    ******";
constexpr float pi = 3.14159265f;
// IPC lines go without their trailing blanks.
void add_trimmed(Fit_output_file& f, const std::string& line) { f.add(fio::trim(line)); }
}  // namespace

// Appends one self-contained block: a blank line, the title, the column heads and one record per
// peak. An empty peak list still leaves the title and heads.
void add_ref_block(Fit_output_file& ref, const std::string& fit_file_name, const std::vector<Cwl_peak_result>& peaks) {
  ref.add("");
  ref.add(" => TITLE: " + fio::trim(fit_file_name));
  ref.add(std::string("!   Position      Sigma     Intensity       Sigma       FWHM        Sigma       Eta         Sigma") +
          "       HG**2          HG        HL       Beta_G       Beta_L       Beta        Imax");
  for (const Cwl_peak_result& p : peaks) {
    // The Gaussian and Lorentzian parts are printed as numbers only for a peak flagged voigt; the
    // total beta and Imax are printed in both cases.
    if (p.voigt) {
      ref.add(fio::line("(2f12.6,1x,2f12.2,1x,10f12.6,f12.2)", p.position, p.sig_position, p.intensity,
                        p.sig_intensity, p.fwhm, p.sig_fwhm, p.eta, p.sig_eta, p.hg2, p.hg, p.hl, p.beta_g, p.beta_l,
                        p.beta, p.imax));
    } else {
      ref.add(fio::line("(2f12.6,1x,2f12.2,1x,4f12.6,4a,f12.6,1x,f12.1)", p.position, p.sig_position, p.intensity,
                        p.sig_intensity, p.fwhm, p.sig_fwhm, p.eta, p.sig_eta, stars, stars, stars, stars, p.beta,
                        p.imax));
    }
  }
}

void add_irf_records(Fit_output_file& irf, const std::vector<Cwl_peak_result>& peaks, float s_l, float d_l) {
  for (const Cwl_peak_result& p : peaks) {
    // Both layouts give five blank-separated fields: position, two widths or two star groups, then
    // s_l and d_l, which are the same on every line.
    if (p.voigt) irf.add(fio::line("(1x,f12.6,1x,4f12.6)", p.position, p.hg, p.hl, s_l, d_l));
    else irf.add(fio::line("(1x,f12.6,1x,2a,2f12.6)", p.position, stars, stars, s_l, d_l));
  }
}

void add_rst_records(Fit_output_file& rst, const std::vector<Cwl_peak_result>& peaks, float alpha1, float eps) {
  for (const Cwl_peak_result& p : peaks) {
    // Without a usable wavelength the d column is left out altogether, so records have five fields
    // in one case and four in the other.
    if (alpha1 > eps) {
      // The position is 2theta in degrees, so pi * position / 360 is theta in radians, and d
      // follows from Bragg's law. With alpha1 = 1.54 and position = 60, sin(30°) = 0.5 and d =
      // 1.54. The position must not be 0, as the sine is the divisor.
      const float d = alpha1 / (2.0f * std::sin(pi * p.position / 360.0f));
      rst.add(fio::line("(2f12.6,f12.5,2f12.2)", p.position, p.sig_position, d, p.intensity, p.sig_intensity));
    } else {
      rst.add(fio::line("(2f12.6,2f12.2)", p.position, p.sig_position, p.intensity, p.sig_intensity));
    }
  }
}

// Each line starts with "!" and goes through add_trimmed. The file name, the formulas and the
// wavelength appear only when the header has them to give, so the number of header lines varies.
void add_ipc_header(Fit_output_file& ipc, const Cwl_ipc_header& h) {
  auto add = [&ipc](const std::string& l) { add_trimmed(ipc, l); };
  add("!");
  add("! => Data file name: " + h.pattern_file);
  add("!");
  add("!" + std::string(94, '-'));
  add("!  Instrumental resolution function is defined :");
  add("!  intrinsic profile components can be determined.");
  if (!fio::trim(h.irf_file).empty()) add("!  IRF file: " + h.irf_file);
  add("!");
  // The formulas and their six coefficients are printed for ireso 1 alone; other values go
  // straight on to the list of items.
  if (h.ireso == 1) {
    add("!  IRF: HGi**2 = U.tan**2(theta) + V.tan(theta) + W");
    add("!       HLi    = X.tan(theta) + Y/cos(theta) + Z");
    add(fio::line("(3(a,f7.4))", "!  with: U = ", h.u, ";  V = ", h.v, ";  W = ", h.w));
    add(fio::line("(3(a,f7.4))", "!        X = ", h.x, ";  Y = ", h.y, ";  Z = ", h.z));
  }
  for (const char* l :
       {"!", "! The following items are output:",
        "!  d* : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM",
        "!                              HLo, HLi: observed and instrumental Lorentzian FWHM",
        "!                    betaG*, betaL*, beta*: Gaussian, Lorentzian and total Sample Integral Breadth",
        "!  \"beta*\" is calculated using the De Keijser formula (J. Appl. Cryst. (1982) 15, 308-314)",
        "!  Integral breadths (Beta*) are given in reciprocal lattice units (1/angstroms) x 1000",
        "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
        "!  Apparent size     = 1/beta*", "!  Max_strain (%%)   = 1/2 beta*_strain * d(hkl)", "!"})
    add(l);
  if (h.alpha1 > h.eps) {
    // The escape is the single byte for the angstrom sign in Latin-1, not a UTF-8 sequence, so the
    // output is not plain ASCII here.
    add(fio::line("(a,f15.5)", "! WAVE (\xC5) = ", h.alpha1));
    add("!");
  }
  // These 19 titles follow the field order of the ok record in add_ipc_records; a column changed
  // in one place must be changed in the other.
  add(std::string("! Position        d*      HGo     HGi      HG     HLo     HLi      HL   BetaGo* BetaGi*  BetaG* "
                  "BetaLo* BetaLi*  BetaL*") +
      "    Beta*  beta*/(d*)**2  (beta*/d*)**2     app_size   max_strain");
  add("!");
}

// Prints values as received, without scaling or averaging: the caller supplies breadths already in
// the units the header announces, and the means and deviations ready computed.
void add_ipc_records(Fit_output_file& ipc, const std::vector<Cwl_ipc_result>& peaks, bool with_wavelength,
                     float mean_size, float sd_size, float mean_strain, float sd_strain) {
  for (const Cwl_ipc_result& p : peaks) {
    switch (p.kind) {
      case Cwl_ipc_result::ok:
        add_trimmed(ipc, fio::line("(2(1x,f9.4),1x,6(1x,f7.4),4x,6(1x,f7.4),2x,f7.4,8x,f7.4,8x,f7.2,4x,f9.2,4x,f9.4)",
                                   p.position, p.d_star, p.hgo, p.hgi, p.hg, p.hlo, p.hli, p.hl, p.beta_go, p.beta_gi,
                                   p.beta_g, p.beta_lo, p.beta_li, p.beta_l, p.beta, p.beta_over_d2,
                                   p.beta_over_d_squared, p.app_size, p.max_strain));
        break;
      case Cwl_ipc_result::non_voigt:
        if (with_wavelength)
          add_trimmed(ipc, fio::line("(2(1x,f9.4),a)", p.position, p.d_star, "   <<< problem: non Voigtian profile !"));
        else
          add_trimmed(ipc, fio::line("(1x,f9.4,a)", p.position, "   <<< problem: non Voigtian profile !"));
        break;
      // This record leaves out d* whether or not there is a wavelength; with_wavelength matters
      // only for the non-Voigtian message.
      case Cwl_ipc_result::hg_sample_negative:
        add_trimmed(ipc, fio::line("(1x,f9.4,a)", p.position, "   <<< problem: HG_sample negative !!"));
        break;
    }
  }
  // The test counts every record, including those that carry a problem message: one ok peak and
  // one flagged peak make two, and the averages are written. A single peak has no spread to
  // report.
  if (peaks.size() <= 1) return;
  ipc.add("");
  add_trimmed(ipc, fio::line("(2(a,f9.2),a)", "   >> Average apparent size and standard deviation (anisotropy): ",
                             mean_size, " (", sd_size, ")"));
  add_trimmed(ipc, fio::line("(2(a,f9.4),a)", "   >> Average max strain and standard deviation (anisotropy)   : ",
                             mean_strain, " (", sd_strain, ")"));
  ipc.add("");
}

}  // namespace tvm
