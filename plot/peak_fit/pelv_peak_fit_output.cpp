// The files of a peak fit: the head of the listing (the start values, before the Marquardt
// fit appends its cycles), and the resolution file of a constant-wavelength fit, whose lines
// give each fitted peak's Gaussian and Lorentzian widths in the Thompson-Cox-Hastings
// combination, found by Brent's method.
#include <cmath>

#include "plot/io/pelv_io_files.h"
#include "plot/peak_fit/pelv_peak_fit.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "runtime/format.h"

namespace pelv {

namespace {

const char* const Rule = "            ------------------------------------ ";
const char* const Version = "                 (version 4.0 April - 2009) ";

murv::Lsq_State_Vector& params() { return peak_fit.fit_parameters; }
// Parameter numbers k count from 1, as in the listing's layout, while the vectors count from 0; k
// = 1 reads pv[0]. No range check is made here.
float value(int32_t k) { return params().pv[std::size_t(k - 1)]; }
int32_t refine(int32_t k) { return params().code[std::size_t(k - 1)]; }

// Sets n_par and counts the refined parameters among the first n_par.
void count_free(int32_t n_par) {
  params().np = n_par;
  int32_t n_free = 0;
  for (int32_t k = 1; k <= n_par; ++k)
    if (refine(k) != 0) ++n_free;
  peak_fit.fit_conditions.npvar = n_free;
}

// The argument first is the number of the last parameter before the background block, not of the
// block's own first entry: 9 makes point 1 read parameter 10.
void background_rows(std::ostream& out, int32_t first) {
  fio::write(out, "(/,a)", " => Background parameters");
  fio::write(out, "(a)", "      Scatt. Variable     Background  Flag");
  for (int32_t i = 1; i <= fit_state.n_bck; ++i)
    fio::write(out, "(2f18.4,i4)", fit_state.bck_x[std::size_t(i - 1)], value(first + i), refine(first + i));
}

}  // namespace

std::string Peak_Fit_Base_Name(std::string_view file_name) {
  const std::string name = fio::trim(file_name);
  // The dot of the file's own name, not its first character; a folder's dot is none.
  const std::size_t dot = name_dot(name);
  // A name that begins with its only dot, such as ".dat", is kept whole, since cutting there would
  // leave an empty base. "run.1/scan.dat" gives "run.1/scan".
  if (dot != std::string::npos && dot > name_start(name)) return name.substr(0, dot);
  return name;
}

// Prints the parameters in their order in the vector: 1 to 3 global, 4 to 9 profile, then n_bck
// backgrounds, then four per used peak. With 2 background points and 3 peaks that makes 2 + 9 + 12
// = 23. The copy-back after the fit relies on the same layout, so the two must change together.
void Write_CW_Fit_Head(std::ostream& out, const murv::Diffraction_Pattern& pattern, int32_t n_used) {
  const Fit_State& f = fit_state;
  count_free(f.n_bck + 9 + 4 * n_used);
  fio::write(out, "(a)", " ");
  fio::write(out, "(a)", " ");
  fio::write(out, "(a)", Rule);
  fio::write(out, "(a)", "                  --- PROGRAM: PELVORA ---");
  fio::write(out, "(a)", Version);
  fio::write(out, "(a)", Rule);
  fio::write(out, "(/,a,a)", " => TITLE: ", pattern.title);
  fio::write(out, "(/,a)", " => 2Theta range, peaks and cycles read ");
  // The first two background lines also bound the fitted range, so their x values serve as its
  // start and end.
  fio::write(out, "(a,1x,f12.6)", " => 2Theta(init)    :", f.bck_line(1).x);
  fio::write(out, "(a,1x,f12.6)", " => 2Theta(fin )    :", f.bck_line(2).x);
  fio::write(out, "(a,1x,i5)", " => Number of peaks :", n_used);
  fio::write(out, "(a,1x,i5)", " => Number of background points :", f.n_bck);
  fio::write(out, "(a,1x,i5)", " => Number of cycles:", peak_fit.fit_conditions.icyc);
  fio::write(out, "(a,2f14.6)", " => Wave (A)               :", f.lambda1, f.lambda2);
  fio::write(out, "(/,a)", " => Global parameters                 Flag");
  fio::write(out, "(a,f14.6,i3)", " => Kalph2/Kalph1 ratio    :", value(1), refine(1));
  fio::write(out, "(a,f14.6,i3)", " => Asymmetry parameter S_L:", value(2), refine(2));
  fio::write(out, "(a,f14.6,i3)", " => Asymmetry parameter D_L:", value(3), refine(3));
  fio::write(out, "(/,a)", "      Profile Parameters for Pseudo-Voigt");
  fio::write(out, "(a)", "        pV(x) = ETA* L(x) + (1-ETA)* G(x)");
  fio::write(out, "(a)", "    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT");
  fio::write(out, "(a,/)", "    ETA  = Eta0 + X * 2T ");
  const char* const names[] = {" => Parameter  U           :", " => Parameter  V           :",
                               " => Parameter  W           :", " => Parameter  Z           :",
                               " => Parameter Eta0         :", " => Parameter  X           :"};
  for (int32_t k = 4; k <= 9; ++k) fio::write(out, "(a,f14.6,i3)", names[k - 4], value(k), refine(k));
  background_rows(out, 9);
  fio::write(out, "(/,a,/)", "      Position      Intensity      D-Gamma         D-Eta          Flags");
  for (int32_t j = 0; j < n_used; ++j) {
    // Number of the peak's first parameter, its position: with n_bck = 2, peak j = 0 starts at 12
    // and j = 1 at 16.
    const int32_t h = f.n_bck + 10 + 4 * j;
    fio::write(out, "(f14.6,f14.2,2f14.6,5x,4i3)", value(h), value(h + 1), value(h + 2), value(h + 3), refine(h),
               refine(h + 1), refine(h + 2), refine(h + 3));
  }
  fio::write(out, "(/,a,i4,/)", " => Total number of refined parameters: ", peak_fit.fit_conditions.npvar);
}

// The time-of-flight layout has six global parameters, then the backgrounds, then six per peak: 2
// background points and 3 peaks give 2 + 6 + 18 = 26.
void Write_TOF_Fit_Head(std::ostream& out, const murv::Diffraction_Pattern& pattern, int32_t n_used) {
  const Fit_State& f = fit_state;
  count_free(f.n_bck + 6 + 6 * n_used);
  fio::write(out, "(a)", " ");
  fio::write(out, "(a)", Rule);
  fio::write(out, "(a)", "                  --- PROGRAM: TOF-PELVORA ---");
  fio::write(out, "(a)", Version);
  fio::write(out, "(a)", Rule);
  fio::write(out, "(/,a,a)", " => TITLE: ", pattern.title);
  fio::write(out, "(/,a)", " => TOF range, peaks and cycles read ");
  fio::write(out, "(a,f14.3)", " => TOF(init)       : ", f.bck_line(1).x);
  fio::write(out, "(a,f14.3)", " => TOF(fin )       : ", f.bck_line(2).x);
  fio::write(out, "(a,i5)", " => Number of peaks : ", n_used);
  fio::write(out, "(a,i5)", " => Number of background points : ", f.n_bck);
  fio::write(out, "(a,i5)", " => Number of cycles: ", peak_fit.fit_conditions.icyc);
  fio::write(out, "(/,a)", " => Global parameters          Flag");
  const char* const names[] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                               " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (int32_t k = 1; k <= 6; ++k) fio::write(out, "(a,f14.6,i3)", names[k - 1], value(k), refine(k));
  background_rows(out, 6);
  fio::write(out, "(/,a,/)",
             "    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags");
  for (int32_t j = 0; j < n_used; ++j) {
    // With n_bck = 2 the peaks start at parameters 9, 15, 21 and so on.
    const int32_t h = f.n_bck + 7 + 6 * j;
    fio::write(out, "(f14.6,f14.2,4f14.6,5x,6i2)", value(h), value(h + 1), value(h + 2), value(h + 3), value(h + 4),
               value(h + 5), refine(h), refine(h + 1), refine(h + 2), refine(h + 3), refine(h + 4), refine(h + 5));
  }
  fio::write(out, "(/,a,i4,/)", " => Total number of refined parameters: ", peak_fit.fit_conditions.npvar);
}

void Write_IRF_Head(std::ostream& out, int32_t n) {
  fio::write(out, "(a)", "! Resolution function (IRESO=8) : 2theta(deg.)   HG(deg.)   HL(deg.)   S_L   D_L");
  fio::write(out, "(5x,i3,a)", n, "    <<<< Include nomber of points in the following list");
}

void Write_IRF_Line(std::ostream& out, float pos, float h, float eta, float s_l, float d_l) {
  // Outside these limits the width equations have no usable root between their end points, so
  // stars replace both widths. The line is still written, which keeps one line per peak.
  if (h < 0.000001f || eta > 1.0f || eta < 0.000001f) {
    fio::write(out, "(1x,f12.6,1x,2a,2f12.6)", pos, "    ******", "    ******", s_l, d_l);
    return;
  }
  float hg = 0, hl = 0;
  TCH_Widths(h, eta, hg, hl);
  fio::write(out, "(1x,f12.6,1x,4f12.6)", pos, hg, hl, s_l, d_l);
}

// Zero when q, the ratio HL/H, yields the given eta. The coefficients add up to 1, so q = 0 gives
// eta and q = 1 gives eta - 1: the signs differ for eta between 0 and 1. The cubic rises
// throughout that range, so there is a single root.
float TCH_Eta_Residual(float q, float eta) { return eta - ((0.11116f * q - 0.47719f) * q + 1.36603f) * q; }

// The total width is the fifth root of a fifth-degree sum in both widths. With hl = 0 it reduces
// to h - hg.
float TCH_Fwhm_Residual(float hg, float h, float hl) {
  const float g2 = hg * hg, l2 = hl * hl;
  const float sum = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 + 4.47163f * g2 * l2 * hl +
                    0.07842f * hg * l2 * l2 + l2 * l2 * hl;
  return h - std::pow(sum, 0.2f);
}

// The order matters: eta alone fixes HL/H, and only with HL known can HG be solved from H. For h =
// 0.2 and eta = 0.5776, q is about 0.5, hl 0.1 and hg about 0.14. Since hl lies between 0 and h,
// the second residual is not negative at hg = 0 and not positive at hg = h, so 0..h brackets the
// root.
void TCH_Widths(float h, float eta, float& hg, float& hl) {
  const float q = Brent_Root([eta](float x) { return TCH_Eta_Residual(x, eta); }, 0.0f, 1.0f, 0.000001f);
  hl = q * h;
  const float l = hl;
  hg = Brent_Root([h, l](float x) { return TCH_Fwhm_Residual(x, h, l); }, 0.0f, h, 0.000001f);
}

// The caller must supply a bracket: f(x1) and f(x2) of opposite sign, or one of them zero. This is
// not checked.
float Brent_Root(const std::function<float(float)>& f, float x1, float x2, float tolerance) {
  constexpr float eps = 3.0e-8f;
  constexpr int32_t max_iterations = 100;
  float a = x1, b = x2, c = x2, d = 0.0f, e = 0.0f;
  float fa = f(a), fb = f(b);
  // Starting with c equal to b makes the first pass take a as the other end of the bracket, unless
  // f(b) is already 0, in which case b is returned at once.
  float fc = fb;
  for (int32_t iter = 0; iter < max_iterations; ++iter) {
    // Restores the rule that the root lies between b and c, whose values must differ in sign.
    if ((fb > 0.0f && fc > 0.0f) || (fb < 0.0f && fc < 0.0f)) {
      c = a, fc = fa;
      e = d = b - a;
    }
    // Swaps the ends so that b is the one with the smaller residual, the current best estimate.
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
    }
    const float tol1 = 2.0f * eps * std::fabs(b) + 0.5f * tolerance;
    const float xm = 0.5f * (c - b);
    if (std::fabs(xm) <= tol1 || std::fabs(fb) < eps) return b;
    // Interpolation is tried only if the earlier step was not tiny and the last one reduced the
    // residual; otherwise the interval is halved.
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      // Inverse quadratic interpolation (the secant step when a and c coincide).
      const float s = fb / fa;
      float p = 0, q = 0;
      if (a == c) {
        p = 2.0f * xm * s;
        q = 1.0f - s;
      } else {
        const float qa = fa / fc, r = fb / fc;
        p = s * (2.0f * xm * qa * (qa - r) - (b - a) * (r - 1.0f));
        q = (qa - 1.0f) * (r - 1.0f) * (s - 1.0f);
      }
      // The formulas above give p/q with the sign of the step reversed. Putting the sign into q
      // leaves p non-negative for the test below.
      if (p > 0.0f) q = -q;
      p = std::fabs(p);
      // Accepts a step that goes towards c by less than about three quarters of the interval and
      // is shorter than half the step before last, held in e.
      const float min1 = 3.0f * xm * q - std::fabs(tol1 * q), min2 = std::fabs(e * q);
      if (2.0f * p < std::min(min1, min2)) {
        e = d;
        d = p / q;
      } else {
        d = xm, e = d;
      }
    } else {
      d = xm, e = d;
    }
    a = b, fa = fb;
    // Moves by at least tol1 towards c, so that a minute step cannot stall the search.
    b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
    fb = f(b);
  }
  // Reached after 100 passes without convergence; the latest estimate is returned with no signal
  // to the caller.
  return b;
}

}  // namespace pelv
