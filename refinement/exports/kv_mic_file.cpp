// The microstructure file: breadths of each reflection split into instrumental and sample
// parts, the sample's Gaussian and Lorentzian size and strain parts from the refined
// parameters, integral breadths by the pseudo-Voigt (TCH) relation and by De Keijser's
// formula, Scherrer sizes and maximum strains.
#include <cmath>
#include <string>
#include <string_view>

#include "refinement/cycle/kv_microstructure.h"
#include "refinement/cycle/kv_profiles.h"
#include "refinement/exports/kv_micro_files.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_param_values.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"

namespace kv {

namespace {

constexpr float Pi = 3.14159265f;
constexpr float Sqrt_Pi_Ln2 = 2.1289341f;  // sqrt(pi / ln 2)
// FWHM of a Gaussian divided by its standard deviation, 2 sqrt(2 ln 2); it turns the sigmas of the
// TOF branch into widths.
constexpr float Fwhm_Sigma = 2.35482f;
// Degrees per radian; angles are divided by it before a cosine or tangent is taken.
constexpr float Deg = 57.29578f;

// Phase rows read here.
constexpr int32_t R_U = 3, R_Sig1 = 4, R_X = 15, R_Y = 16, R_Z = 33, R_IG = 34, R_Gam2 = 46, R_Gam1 = 47,
                  R_LStr = 49;

// Integral breadth of the pseudo-Voigt of FWHM H and mixing eta.
float pv_breadth(float H, float eta) { return 0.5f * H / (eta / Pi + (1.0f - eta) / Sqrt_Pi_Ln2); }

// Combines a Gaussian and a Lorentzian FWHM into the total width and mixing of a pseudo-Voigt.
// When both are practically zero the mixing is undefined, so both results are set to 0, for which
// pv_breadth also gives 0.
void tch(float hg, float hl, float& h, float& eta) {
  if (std::fabs(hg) + std::fabs(hl) < 1.0e-6f) {
    h = eta = 0.0f;
    return;
  }
  Pv_Fwhm_Eta(hg, hl, h, eta);
}

}  // namespace

// Writes the explanatory head of the table for Uni 0. For Uni 1 a single notice is written, and
// for other values nothing.
void Write_Microstructure_Header(std::ostream& out, int32_t phase, int32_t pattern) {
  const int32_t uni = pat(pattern).Uni;
  if (uni == 1) {
    fio::write(out, "(a)", "!   Microstructural analysis not available at present for T.O.F.");
    return;
  }
  if (uni != 0) return;
  // The text is passed as data to a plain (a) format, so parentheses, quotes and commas in it are
  // not read as format codes.
  auto line = [&](std::string_view t) { fio::write(out, "(a)", t); };
  line("!  MICRO-STRUCTURAL ANALYSIS FROM KORVALIN (still under development!)");
  line("!  ==================================================================");
  fio::write(out, "(2(a,i3),1x,a30)", "!  Pattern No:", pattern, " Phase No: ", phase,
             std::string(ph(phase).Phase_Name.view().substr(0, 30)));
  fio::write(out, "(a,a)", "!  Code of PCR-file: ", std::string(front().File_Code(0).view()));
  fio::write(out, "(a,a)", "!  Date and Time   : ", std::string(run().Date_Line.view()));
  line("!  Micro-structural analysis based in the parameters used in the input control file PCR");
  fio::write(out, "(a,a)", "!  The values are given for each individual reflection in order to take into account",
             " eventual anisotropic broadening");
  fio::write(out, "(a,a)", "!  In some cases the comment \"<- Resolution limited\" appears, this means that the ",
             "reflection is not broadened");
  // The item list in the first of these lines describes the short row that Write_Mic_Reflection
  // writes for resolution-limited reflections; the two must be changed together.
  for (std::string_view t : {
           "!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",
           "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong",
           "!   ",
           "!  A summary of Micro-structural model is given at the end of the file.",
           "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
           "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
           "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
           "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",
           "!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",
           "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
           "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ",
           "!",
           "!  An apparent size equal to 99999 means no size broadening",
           "!  The following items are output:",
           "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
           "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
           "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ",
           "!      ",
           "!     beta is calculated from betaG and betaL with the De Keijser formula (J. Appl. Cryst. 15 (1982) 308)",
           "!     For internal calculations we use beta_TCH  (see below)  ",
           "!      "})
    line(t);
  fio::write(out, "(a,a)", "!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed",
             " pseudo-Voigt profile ");
  for (std::string_view t : {
           "!      ",
           "!     The apparent sizes/strains are calculated for each reflection using the formula:  ",
           "!      ",
           "!      App-size (Angstroms) =  1/(Beta-size)",
           "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)",
           "!      ",
           "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",
           "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",
           "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",
           "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
           "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",
           "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ",
           "!      ",
           "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
           "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))",
           "!      ",
           "!      The standard deviations appearing in the global average apparent size and strain is",
           "!      calculated using the different reciprocal lattice directions. ",
           "!      It is a measure of the degree of anisotropy, not of the estimated error!",
           "!      "})
    line(t);
  // Column titles in the order in which Write_Mic_Reflection adds its 20 items. A column added,
  // removed or moved there must be changed here too.
  fio::write(out, "(a,a)",
             "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo",
             "  App-size Max-strain    h     k     l     twtet    HpVo     eta     Icalc     Iobs   Beta_TCH");
}

void Write_Microstructure_Header(int32_t phase, int32_t pattern) {
  if (fio::Unit* u = run_unit(Mic_Unit)) Write_Microstructure_Header(u->out(), phase, pattern);
}

// Computes everything the table shows for reflection r of pattern p, without writing. It works in
// two passes: the sample widths left after removing the instrument from the observed profile, then
// the size and strain widths predicted by the refined parameters. Resolution-limited reflections
// and values of Uni other than 0 and 1 return early, before the later fields are set.
MicLine mic_reflection_values(int32_t p, int32_t r) {
  const Refinement_Arrays& a = arrays();
  const Pattern_Controls& pc = pat(p);
  const Data_State& in = data();
  MicLine m;
  const int32_t code = a.IREFS(r, p);
  const int32_t ph = irefs_phase(code);
  const std::array<int32_t, 3> hkl = irefs_hkl(code);
  m.h = hkl[0];
  m.k = hkl[1];
  m.l = hkl[2];
  m.ivk = a.IHKL(r, p);
  m.hv = float(m.h);
  m.kv = float(m.k);
  m.lv = float(m.l);
  // A satellite is indexed by its parent hkl plus the propagation vector, so h = 1 with a
  // component of 0.5 gives hv = 1.5. The range test keeps ivk inside the second dimension of
  // Kvec_Values. The integers in m.h, m.k and m.l stay those of the parent.
  if (kv::ph(ph).Nvk != 0 && m.ivk > 0 && m.ivk <= params().Kvec_Values.ubound(2)) {
    m.satellite = true;
    m.hv += params().Kvec_Values(ph, m.ivk, 1);
    m.kv += params().Kvec_Values(ph, m.ivk, 2);
    m.lv += params().Kvec_Values(ph, m.ivk, 3);
  }
  const float d = a.REFS(r, 4, p);
  // The reciprocal spacing needs a non-zero d; it is also the divisor in the strain at the end.
  m.s = 1.0f / d;
  m.H = a.REFS(r, 1, p);
  m.eta = a.GAM(r, p);
  m.x = a.REFS(r, 2, p);
  const float bvo = pv_breadth(m.H, m.eta);
  m.HLo = a.HALFL(r, p);
  // The stored widths differ by Uni. For 0, HALFG is already a FWHM while GGI is squared; for 1,
  // HALFG is a variance and needs the root and the sigma factor.
  if (pc.Uni == 0) {
    m.HGo = a.HALFG(r, p);
    m.HGi = std::sqrt(a.GGI(r, p));
    m.HLi = a.CCI(r, p);
  } else if (pc.Uni == 1) {
    m.HGo = Fwhm_Sigma * std::sqrt(a.HALFG(r, p));
    // Instrumental variance as a polynomial in d squared. With d = 2 and Sig2, Sig1, Sig0 of 1, 3
    // and 8 it is (4 + 3) * 4 + 8 = 36, so sigma is 6 and the FWHM about 14.13.
    m.HGi = Fwhm_Sigma * std::sqrt((in.Sig2_i(p) * d * d + in.Sig1_i(p)) * d * d + in.Sig0_i(p));
    m.HLi = in.Gamma2_i(p) * d * d + in.Gamma1_i(p) * d + in.Gamma0_i(p);
  } else {
    m.HGo = a.HALFG(r, p);
  }
  // Gaussian widths subtract as squares and Lorentzian widths linearly: HGo = 0.5 and HGi = 0.3
  // leave HG2 = 0.16, a sample width of 0.4. HG2 therefore stays a squared width.
  m.HG2 = m.HGo * m.HGo - m.HGi * m.HGi;
  m.HL = m.HLo - m.HLi;
  float htch = 0, etch = 0;
  // The absolute value keeps the root real when HG2 is negative, since the sign is tested only
  // afterwards; in that case the breadth computed here is dropped.
  tch(std::sqrt(std::fabs(m.HG2)), m.HL, htch, etch);
  const float btch = pv_breadth(htch, etch);
  // A negative remainder means that the observed profile is narrower than the instrumental one, so
  // no sample breadth can be derived. HG2 and HL keep their signs for the short output row.
  if (m.HG2 < 0.0f || m.HL < 0.0f) {
    m.resolution_limited = true;
    return m;
  }
  const float s2 = m.s * m.s;
  const fio::Mat3f Q = phase_metric(ph, p);
  float dst2 = 0, F = 0;
  // These two calls fill dst2, the squared anisotropic strain width, and F, the Lorentzian size
  // term. They take the real-valued indices, so satellites are treated at their actual position.
  STRAIN(p, r, m.hv, m.kv, m.lv, ph, dst2, s2, Q);
  Aniso_Size_Broadening(p, r, 1, m.hv, m.kv, m.lv, ph, F, s2, Q);
  // z shares the anisotropic strain between the two shapes: the Lorentzian part takes z times its
  // width, the Gaussian part (1 - z) times. With z = 0.25 and dst2 = 0.04 that is a Lorentzian
  // width of 0.05 and a Gaussian square of 0.0225.
  const float z = pv(ph, R_Z, p);
  float Hgz = 0, Hlz = 0, Hls = 0, Hgs = 0;
  if (pc.Uni == 0) {
    // m.x is 2-theta in degrees, so half of it is theta. Size broadening grows as 1/cos(theta) and
    // strain broadening as tan(theta), which is what separates the two.
    const float th = 0.5f * m.x / Deg, c = std::cos(th), t = std::tan(th);
    Hgz = std::sqrt(std::fabs(pv(ph, R_IG, p))) / c;
    Hlz = (F + pv(ph, R_Y, p)) / c;
    Hls = (z * std::sqrt(std::fabs(dst2)) + pv(ph, R_X, p)) * t;
    Hgs = t * std::sqrt(std::fabs(dst2 * (1.0f - z) * (1.0f - z) + pv(ph, R_U, p)));
  } else if (pc.Uni == 1) {
    // In time of flight the separation comes from d instead: strain widths scale with d and size
    // widths with d squared.
    Hgs = Fwhm_Sigma * std::sqrt(std::fabs((dst2 * (1.0f - z) * (1.0f - z) + pv(ph, R_Sig1, p)) * d * d));
    Hls = d * (pv(ph, R_Gam1, p) + pv(ph, R_LStr, p) + Fwhm_Sigma * std::sqrt(std::fabs(dst2)) * z);
    Hlz = (F + pv(ph, R_Gam2, p)) * d * d;
    Hgz = Fwhm_Sigma * d * d * std::sqrt(std::fabs(pv(ph, 34, p)));
  }
  float Hs = 0, es = 0, Hz = 0, ez = 0;
  tch(Hgs, Hls, Hs, es);
  tch(Hgz, Hlz, Hz, ez);
  // For other kinds of scattering variable no conversion to reciprocal units is applied; the two
  // breadths are returned in the units of the pattern.
  if (pc.Uni != 0 && pc.Uni != 1) {
    m.betaVo = bvo;
    m.beta_tch = btch;
    return m;
  }
  // q and f convert a breadth from pattern units to 1/angstrom: f turns degrees into radians and q
  // is cos(theta)/lambda, or 1/Dtt1 for TOF. A breadth of 0.1 degrees at 2-theta = 60 with lambda
  // = 1.5 becomes about 0.00101.
  float q, f;
  if (pc.Uni == 0) {
    q = std::cos(0.5f * m.x / Deg) / pc.Lambda_Pair(1);
    f = Pi / 180.0f;
  } else {
    q = 1.0f / pc.Dtt1_Total;
    f = 1.0f;
  }
  // pi/2 is the ratio of integral breadth to FWHM for a Lorentzian; 1.0644671 below is the same
  // ratio for a Gaussian, 0.5 sqrt(pi / ln 2).
  m.betaL = m.HL * (Pi / 2.0f) * f * q;
  const float g = 1.0644671f * f;
  m.betaG = std::sqrt(std::fabs((g * m.HGo) * (g * m.HGo) - (g * m.HGi) * (g * m.HGi))) * q;
  m.betaVo = bvo * f * q;
  m.beta_tch = btch * f * q;
  // Size and strain breadths come from the model widths Hz and Hs, whereas betaG, betaL and
  // beta_tch come from the observed minus instrumental widths. A zero width gives a zero breadth.
  m.beta_size = (Hz > 0.0f ? pv_breadth(Hz, ez) : 0.0f) * f * q;
  m.beta_strain = (Hs > 0.0f ? pv_breadth(Hs, es) : 0.0f) * f * q;
  // The formula divides by betaG, so a vanishing Gaussian part is handled apart and the total is
  // then the Lorentzian breadth. At the other end, betaL = 0 gives kk = 0, the divisor becomes 1
  // and the total equals betaG.
  if (m.betaG > 1.0e-8f) {
    const float sp = std::sqrt(Pi);
    const float kk = std::fabs(m.betaL / (sp * m.betaG));
    m.beta = m.betaG / (0.5f * std::sqrt(Pi * kk * kk + 4.0f) - 0.5f * sp * kk - 0.234f * kk * std::exp(-2.176f * kk));
  } else {
    m.beta = m.betaL;
  }
  // Breadths under 1.0e-5 count as no broadening, with size 99999 and strain 0, which also avoids
  // dividing by almost zero. A size breadth of 0.001 gives 1000 angstroms; a strain breadth of
  // 0.002 at s = 0.5 gives 20.
  m.size = m.beta_size >= 1.0e-5f ? 1.0f / m.beta_size : 99999.0f;
  m.strain = m.beta_strain >= 1.0e-5f ? 0.5f * m.beta_strain / m.s * 1.0e4f : 0.0f;
  return m;
}

// Writes the row of one reflection and adds its size and strain to the caller's running sums and
// sums of squares. The sums are not reset here, so the caller must zero them before the first
// reflection. For Uni 0 or 1, a flag of 1 tells the caller that the reflection added nothing to
// that sum.
void Write_Mic_Reflection(std::ostream& out, int32_t p, int32_t r, float icalc, float iobs, float& sa, float& se,
                          float& sa2, float& se2, int32_t& size_flag, int32_t& strain_flag) {
  size_flag = strain_flag = 0;
  const MicLine m = mic_reflection_values(p, r);
  if (m.resolution_limited) {
    fio::write(out, "(7f8.4,3i6,i6,a)", m.s, m.HGo, m.HGi, m.HLo, m.HLi, m.HG2, m.HL, m.h, m.k, m.l, m.ivk,
               " <- Resolution limited");
    // With both flags set and the sums untouched, resolution-limited reflections stay out of the
    // averages.
    size_flag = strain_flag = 1;
    return;
  }
  const int32_t uni = pat(p).Uni;
  if (uni == 0 || uni == 1) {
    // Same threshold as in mic_reflection_values, so the placeholder 99999 does not enter the
    // average; change both together. Size and strain are tested separately, since a reflection may
    // show one and not the other.
    if (m.beta_size >= 1.0e-5f) {
      sa += m.size;
      sa2 += m.size * m.size;
    } else {
      size_flag = 1;
    }
    if (m.beta_strain >= 1.0e-5f) {
      se += m.strain;
      se2 += m.strain * m.strain;
    } else {
      strain_flag = 1;
    }
  }
  fio::OutItems items;
  // The breadths are scaled by 1000 to stay readable with four decimals, as the header announces.
  for (float v : {m.s, m.HGo, m.HGi, m.HLo, m.HLi, 1000.0f * m.betaG, 1000.0f * m.betaL, 1000.0f * m.beta,
                  1000.0f * m.betaVo, m.size, m.strain})
    fio::add_item(items, v);
  // Satellites have fractional indices and are printed as f6.2; main reflections use i6. Both are
  // six characters wide, which keeps the columns aligned. The item types must match the format
  // chosen below.
  if (m.satellite) {
    for (float v : {m.hv, m.kv, m.lv}) fio::add_item(items, v);
  } else {
    for (int32_t v : {m.h, m.k, m.l}) fio::add_item(items, v);
  }
  for (float v : {m.x, m.H, m.eta, icalc, iobs, 1000.0f * m.beta_tch}) fio::add_item(items, v);
  fio::write_items(out,
                   fio::format(m.satellite ? "(9f10.4,f10.2,f10.4,3f6.2,2x,3f8.4,2f10.2,f10.4)"
                                           : "(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)"),
                   items);
}

void Write_Mic_Reflection(int32_t p, int32_t r, float icalc, float iobs, float& sa, float& se, float& sa2,
                          float& se2, int32_t& size_flag, int32_t& strain_flag) {
  fio::Unit* u = run_unit(Mic_Unit);
  // Without an open unit the sums are left alone and both flags are set, so a caller counting by
  // flags does not count this reflection.
  if (u == nullptr) {
    size_flag = strain_flag = 1;
    return;
  }
  Write_Mic_Reflection(u->out(), p, r, icalc, iobs, sa, se, sa2, se2, size_flag, strain_flag);
}

// Keeps the counts in step with the sums: a flag left at 0 adds one to the matching count, which
// write_mic_summary later uses as its divisor.
void Write_Mic_Reflection(std::ostream& out, int32_t p, int32_t r, float icalc, float iobs, MicSums& s) {
  int32_t fs = 0, fe = 0;
  Write_Mic_Reflection(out, p, r, icalc, iobs, s.sa, s.se, s.sa2, s.se2, fs, fe);
  s.n_size += fs == 0;
  s.n_strain += fe == 0;
}

// Prints the mean and spread of size and strain once the reflections have been summed. A count of
// zero gives a list of possible reasons instead of a division by zero.
void write_mic_summary(std::ostream& out, const MicSums& s) {
  if (s.n_size > 0) {
    // The spread is the root of the mean square minus the squared mean. Sizes 100 and 300 give sa
    // = 400 and sa2 = 100000, so the mean is 200 and the deviation 100. With equal sizes rounding
    // can make the difference slightly negative, and fabs keeps the root real.
    const float m = s.sa / float(s.n_size);
    fio::write(out, "(/,2(a,f9.2),a)", "  Average apparent size   and standard deviation (anisotropy): ", m, " (",
               std::sqrt(std::fabs(s.sa2 / float(s.n_size) - m * m)), ")");
  } else {
    fio::write(out, "(/,a)", "  Average apparent size cannot be calculated (no size broadening)! ");
    fio::write(out, "(a)", "  Possible reasons: (1) The broadening of reflections is resolution limited");
    fio::write(out, "(a)", "                    (2) No size parameter has been refined");
    fio::write(out, "(a)", "                    (3) The resolution function is not properly given");
  }
  // Strain has its own count, so its average can be printed even when no size could be computed,
  // and the reverse.
  if (s.n_strain > 0) {
    const float m = s.se / float(s.n_strain);
    fio::write(out, "(2(a,f9.4),a)", "  Average maximum strain and standard deviation (anisotropy): ", m, " (",
               std::sqrt(std::fabs(s.se2 / float(s.n_strain) - m * m)), ")");
  } else {
    fio::write(out, "(/,a)", "  Average apparent strain cannot be calculated! ");
    fio::write(out, "(a)", "  Possible reasons: (1) The broadening of reflections is resolution limited");
    fio::write(out, "(a)", "                    (2) No strain parameter has been refined");
    fio::write(out, "(a)", "                    (3) The resolution function is not properly given");
  }
}

}  // namespace kv
