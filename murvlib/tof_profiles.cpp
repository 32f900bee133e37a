// Time-of-flight peak shapes: back-to-back exponentials convoluted with a Gaussian or a
// pseudo-Voigt, the Ikeda-Carpenter pulse, and the fitted erfc and scaled E1 they use.
#include "murvlib/tof_profiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "runtime/numeric.h"
#include "runtime/state_registry.h"

namespace murv {

Tof_Profiles_State tof_profiles_state;
namespace {
const fio::Registered_State registration{"tof_profiles_state", fio::State_Scope::Library, [] { tof_profiles_state.reset(); }};
}  // namespace

namespace {

using cplx = std::complex<double>;

constexpr double kVarianceOfWidth = 0.18033688011112042;   // sigma^2 = k H^2 (1 / (8 ln 2))
constexpr double kTwoVarianceOfWidth = 0.36067376022224085;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kOneOverPi = 0.3183098861837907;
constexpr double kPi = 3.141592653589793;
constexpr double kSqrtPi = 1.7724538509055159;
constexpr double kErfcSlope = -1.128379167096;               // -2 / sqrt(pi)
constexpr double kEulerGamma = 0.5772156649015328;

// Thresholds below which a shape's derivatives are taken as zero.
constexpr double kJorgensenTiny = 1e-30;
constexpr double kIkedaTiny = 1e-35;
// Above this argument erfc(y) times the exponential comes from the asymptotic series.
constexpr double kErfcAsymptotic = 27.0;

// exp(u) split into n equal factors e, so that exp(u) erfc(y) can be built step by step
// where exp(u) alone overflows and erfc(y) alone underflows.
struct SplitExp {
  int32_t n;
  double e;
};
SplitExp split_exp(double u) {
  const int32_t n = std::max(1, fio::nint(0.003 * u));
  return {n, std::exp(u / n)};
}
// start times e, then times e another n - 1 times. Once the product is 0 or infinite it
// stays so, and the loop ends early (the result is the same).
double times_split(double start, SplitExp s) {
  double r = start * s.e;
  for (int32_t i = 1; i < s.n && r != 0.0 && std::isfinite(r); ++i) r *= s.e;
  return r;
}

// The moduli of complex values as square roots of sums of squares.
double modulus(cplx z) { return std::sqrt(z.real() * z.real() + z.imag() * z.imag()); }

// exp(z) E1(z) by four forms, each used where it converges quickly and keeps its digits:
// the power series near the origin, Taylor series about the points of a grid along the
// negative real axis, the continued fraction elsewhere below |z| = 40 and in the right
// half-plane beyond, and the asymptotic series in the left half-plane beyond |z| = 40.
// Complex products are written out so that no step takes the library's checked
// multiplication.

// k / (k + 1)^2, the factor from one series term to the next.
constexpr int32_t kSeriesTerms = 150;
constexpr auto kSeriesFactors = [] {
  std::array<double, kSeriesTerms + 1> f{};
  for (int32_t k = 1; k <= kSeriesTerms; ++k) f[std::size_t(k)] = double(k) / ((k + 1.0) * (k + 1.0));
  return f;
}();

// E1(z) = -gamma - ln z + z sum_k (-z)^k / ((k + 1) (k + 1)!), times exp(z). Used where
// |z| + Re z < 4 (below |z| = 6, and for the grid values), so the largest term exceeds the
// sum by less than about exp(4).
cplx e1_series(cplx z) {
  const double zr = z.real(), zi = z.imag();
  double cr = 1.0, ci = 0.0, sr = 1.0, si = 0.0;
  for (int32_t k = 1; k <= kSeriesTerms; ++k) {
    const double f = -kSeriesFactors[std::size_t(k)];
    const double tr = (cr * zr - ci * zi) * f;
    ci = (cr * zi + ci * zr) * f;
    cr = tr;
    sr += cr;
    si += ci;
    // |c| <= 1e-15 |s|, compared squared.
    if (cr * cr + ci * ci <= 1e-30 * (sr * sr + si * si)) break;
  }
  const cplx lz = std::log(z);
  const double er = -kEulerGamma - lz.real() + (zr * sr - zi * si);
  const double ei = -lz.imag() + (zr * si + zi * sr);
  const cplx x = std::exp(z);
  return {x.real() * er - x.imag() * ei, x.real() * ei + x.imag() * er};
}

// exp(z) E1(z) = 1/(z + 1 - 1/(z + 3 - 4/(z + 5 - ...))), evaluated forward (modified Lentz)
// until a step changes the value by less than 1e-16 (at most 120 steps; where it is used it
// takes about 60 near |z| = 2 and fewer than 15 beyond |z| = 20). Reciprocals by the
// conjugate over the squared modulus (one division each): the moduli here lie far from
// overflow and underflow.
cplx e1_continued_fraction(cplx z) {
  constexpr double tiny = 1e-300;
  const double zi = z.imag();
  double br = z.real() + 1.0;
  double cr = 1.0 / tiny, ci = 0.0;
  double m = 1.0 / (br * br + zi * zi);
  double dr = br * m, di = -zi * m;
  double hr = dr, hi = di;
  for (int32_t i = 1; i <= 120; ++i) {
    const double an = -double(i) * double(i);
    br += 2.0;
    const double wr = an * dr + br, wi = an * di + zi;
    m = 1.0 / (wr * wr + wi * wi);
    dr = wr * m;
    di = -wi * m;
    m = 1.0 / (cr * cr + ci * ci);
    const double rr = cr * m, ri = -ci * m;
    cr = br + an * rr;
    ci = zi + an * ri;
    const double delr = cr * dr - ci * di, deli = cr * di + ci * dr;
    const double nr = hr * delr - hi * deli;
    hi = hr * deli + hi * delr;
    hr = nr;
    if (std::fabs(delr - 1.0) + std::fabs(deli) < 1e-16) break;
  }
  return {hr, hi};
}

// exp(z) E1(z) ~ sum_n (-1)^n n! / z^(n+1) for |z| >= 40 in the left half-plane, summed until
// a term falls below 1e-17 of the sum (about 30 terms at |z| = 40, 10 at |z| = 100). The
// smallest term there is below 1e-16 of the sum, and the exponentially small -i pi exp(z)
// that the series leaves out near the negative axis is below 1e-15 of it.
cplx e1_asymptotic(cplx z) {
  const double m = z.real() * z.real() + z.imag() * z.imag();
  const double wr = z.real() / m, wi = -z.imag() / m;
  double tr = wr, ti = wi, sr = wr, si = wi;
  for (int32_t n = 1; n <= 40; ++n) {
    const double f = -double(n);
    const double nr = (tr * wr - ti * wi) * f;
    ti = (tr * wi + ti * wr) * f;
    tr = nr;
    sr += tr;
    si += ti;
    if (tr * tr + ti * ti <= 1e-34 * (sr * sr + si * si)) break;
  }
  return {sr, si};
}

// Near the negative real axis beyond |z| = 6 the power series needs 40 to 130 terms. There
// exp(z) E1(z) comes instead from its Taylor series about the nearest point z0 = -i + j i of
// a unit grid (i = 2 ... 40, j = 0 ... 18), whose values are computed once by the forms above
// (on the axis, j = 0, the value of the upper side of the cut, so the expansion continues the
// upper half-plane; the lower half-plane follows by conjugation). f = exp(z) E1(z) satisfies
// f' = f - 1/z, so with h = z - z0 the terms P_n = f^(n)(z0) h^n / n! follow from
// P_n = (h / n) (P_(n-1) - Q_(n-1)), Q_n = -(h / z0) Q_(n-1), P_0 = f(z0), Q_0 = 1/z0.
// |h| <= 0.71 and |z0| >= 5.3, so they fall by a factor 0.13 or more per term.
constexpr int32_t kGridFirstRe = 2, kGridLastRe = 40, kGridLastIm = 18;
struct E1Grid {
  cplx f[kGridLastRe + 1][kGridLastIm + 1];
};
const E1Grid& e1_grid() {
  static const E1Grid grid = [] {
    E1Grid g;
    for (int32_t i = kGridFirstRe; i <= kGridLastRe; ++i)
      for (int32_t j = 0; j <= kGridLastIm; ++j) {
        const cplx z0(-double(i), double(j));
        g.f[i][j] = modulus(z0) - double(i) >= 4.0 ? e1_continued_fraction(z0) : e1_series(z0);
      }
    return g;
  }();
  return grid;
}

// For Im z >= 0, -40.5 < Re z < -1.5 and Im z < 18.5.
cplx e1_taylor(cplx z) {
  const int32_t i = int32_t(std::lround(-z.real())), j = int32_t(std::lround(z.imag()));
  const double z0r = -double(i), z0i = double(j);
  const double hr = z.real() - z0r, hi = z.imag() - z0i;
  const double m = z0r * z0r + z0i * z0i;
  const double wr = z0r / m, wi = -z0i / m;      // 1/z0
  const double rr = -(hr * wr - hi * wi), ri = -(hr * wi + hi * wr);  // -h/z0
  const cplx f0 = e1_grid().f[i][j];
  double pr = f0.real(), pi = f0.imag(), qr = wr, qi = wi;
  double sr = pr, si = pi;
  for (int32_t n = 1; n <= 40; ++n) {
    const double dr = pr - qr, di = pi - qi;
    const double inv = 1.0 / double(n);
    pr = (hr * dr - hi * di) * inv;
    pi = (hr * di + hi * dr) * inv;
    const double nq = qr * rr - qi * ri;
    qi = qr * ri + qi * rr;
    qr = nq;
    sr += pr;
    si += pi;
    // this term and the scale of the ones to come below 1e-17 of the sum, compared squared
    if (pr * pr + pi * pi + (qr * qr + qi * qi) * (hr * hr + hi * hi) <= 1e-34 * (sr * sr + si * si)) break;
  }
  return {sr, si};
}

// The common quantities of the back-to-back exponentials: normaliser, the two exp * erfc
// products and their erfc' counterparts.
struct BackToBack {
  double n = 0, s = 0, y = 0, z = 0;
  double e = 0, m = 0, r = 0, sd = 0;  // exp(u) erfc(y), exp(v) erfc(z), and with erfc'
};
BackToBack back_to_back(double alfa, double beta, double u, double v, double ynum, double znum, double sigma2) {
  BackToBack b;
  b.s = std::sqrt(2.0 * sigma2);
  b.n = (alfa * 0.5 * beta) / (alfa + beta);
  b.y = ynum / b.s;
  b.z = znum / b.s;
  const SplitExp su = split_exp(u), sv = split_exp(v);
  b.e = times_split(derfcc(b.y), su);
  b.m = times_split(derfcc(b.z), sv);
  b.r = times_split(derfccp(b.y), su);
  b.sd = times_split(derfccp(b.z), sv);
  return b;
}

// d/d sigma^2 of (E + M) times 2, the bracket shared by the sigma and gamma derivatives.
double variance_bracket(const BackToBack& b, double alfa, double beta, double sigma2, double dt) {
  const double s3 = b.s * b.s * b.s;
  return alfa * alfa * b.e + beta * beta * b.m +
         (2.0 / s3) * ((alfa * sigma2 - dt) * b.r + (dt + beta * sigma2) * b.sd);
}

}  // namespace

// ---- Special functions ------------------------------------------------------------------

double derfcc(double x) {
  const double z = std::fabs(x);
  const double t = 1.0 / (1.0 + 0.5 * z);
  const double p =
      t * (1.00002368 +
           t * (0.37409196 +
                t * (0.09678418 +
                     t * (-0.18628806 +
                          t * (0.27886807 + t * (-1.13520398 + t * (1.48851587 + t * (-0.82215223 + t * 0.17087277))))))));
  const double r = t * std::exp(((-z * z) - 1.26551223) + p);
  return x >= 0.0 ? r : 2.0 - r;
}

float erfcc(float x) {
  const float z = std::fabs(x);
  const float t = 1.0f / (1.0f + 0.5f * z);
  const float p =
      t * (1.00002368f +
           t * (0.37409196f +
                t * (0.09678418f +
                     t * (-0.18628806f +
                          t * (0.27886807f +
                               t * (-1.13520398f + t * (1.48851587f + t * (-0.82215223f + t * 0.17087277f))))))));
  const float r = t * std::exp(((-z * z) - 1.26551223f) + p);
  return x >= 0.0f ? r : 2.0f - r;
}

double derfccp(double x) { return kErfcSlope * std::exp(-x * x); }

float erfccp(float x) { return -1.1283792f * std::exp(-x * x); }

std::complex<double> expi_e1(std::complex<double> z) {
  const double a0 = modulus(z);
  if (a0 == 0.0) return {1e300, 0.0};
  const double x = z.real(), y = z.imag();
  // On the negative real axis (|Im z| <= 1e-9) beyond |z| = 20 the value is that of the
  // upper side of the cut, with Im = -pi exp(z), whatever the sign of Im z.
  const bool axis = x <= 0.0 && std::fabs(y) <= 1e-9 && a0 >= 20.0;
  if (a0 >= 40.0 && x < 0.0) {
    const cplx h = e1_asymptotic(z);
    return axis ? h - cplx(0.0, kPi) * std::exp(z) : h;
  }
  if (a0 + x >= 4.0) return e1_continued_fraction(z);
  if (a0 < 6.0) return e1_series(z);
  if (!std::signbit(y) || axis) return e1_taylor({x, std::fabs(y)});
  return std::conj(e1_taylor({x, -y}));
}

// ---- Back-to-back exponentials convoluted with a Gaussian --------------------------------

void tof_jorgensen(float dt, float alfa, float beta, float sigma2, float& value, Deriv_TOF* deriv) {
  // u, v and the numerators of y and z in single precision, the rest in double.
  const float u = (alfa / 2.0f) * (alfa * sigma2 + 2.0f * dt);
  const float v = (beta / 2.0f) * (beta * sigma2 - 2.0f * dt);
  const float ynum = dt + alfa * sigma2;
  const float znum = beta * sigma2 - dt;
  const double a = alfa, b = beta, s2 = sigma2, d = dt;
  const BackToBack bb = back_to_back(a, b, u, v, ynum, znum, s2);
  const double omega = bb.n * (bb.e + bb.m);
  value = float(omega);
  if (deriv == nullptr) return;
  if (value <= 1e-30f) {
    deriv->alfa = deriv->beta = deriv->dt = deriv->sigma = deriv->gamma = 0.0f;
    return;
  }
  const double val = value;
  deriv->dt = float(bb.n * (a * bb.e - b * bb.m + (bb.r - bb.sd) / bb.s));
  deriv->alfa = float(bb.n * (bb.s * (bb.y * bb.e + bb.r / 2.0) + 2.0 * val / (a * a)));
  deriv->beta = float(bb.n * (bb.s * (bb.z * bb.m + bb.sd / 2.0) + 2.0 * val / (b * b)));
  const double dsigma = (bb.n / 2.0) * variance_bracket(bb, a, b, s2, d);
  deriv->sigma = float(dsigma);
  deriv->gamma = float(2.0 * std::sqrt(kVarianceOfWidth * s2) * dsigma);
}

// ---- Back-to-back exponentials convoluted with a pseudo-Voigt ----------------------------

namespace {

// The Lorentzian half of the Jorgensen-Von Dreele shape: -2/pi times the imaginary and real
// parts of the scaled E1 at the two complex rates.
struct VoigtTails {
  double lp = 0, lq = 0, rp = 0, rq = 0, l = 0;
};
VoigtTails voigt_tails(double a, double b, double d, double h, double n) {
  const cplx p(a * d, a * h / 2.0), q(-b * d, b * h / 2.0);
  const cplx pp = expi_e1(p), qq = expi_e1(q);
  const double c = -kTwoOverPi;
  VoigtTails t;
  t.lp = c * pp.imag();
  t.lq = c * qq.imag();
  t.rp = c * pp.real();
  t.rq = c * qq.real();
  t.l = n * (t.lp + t.lq);
  return t;
}

}  // namespace

void tof_jorgensen_vondreele(float dt, float alfa, float beta, float h, float eta, float& value, Deriv_TOF* deriv) {
  const double a = alfa, b = beta, d = dt, hh = h;
  const double s2 = kVarianceOfWidth * hh * hh;
  const double u = (a / 2.0) * (a * s2 + 2.0 * d);
  const double v = (b / 2.0) * (b * s2 - 2.0 * d);
  const BackToBack bb = back_to_back(a, b, u, v, d + a * s2, b * s2 - d, s2);
  const double omega = bb.n * (bb.e + bb.m);
  const bool lorentz = tof_profiles_state.tof_lorentzian_on;
  const double ge = double(1.0f - eta);  // the Gaussian fraction, formed in single precision
  const double et = eta;
  VoigtTails lt;
  if (lorentz) {
    lt = voigt_tails(a, b, d, hh, bb.n);
    value = float(ge * omega + et * lt.l);
  } else {
    value = float(omega);
  }
  if (deriv == nullptr) return;
  double g_dt = 0, g_alfa = 0, g_beta = 0, g_gamma = 0;
  if (omega > kJorgensenTiny) {
    g_dt = bb.n * (a * bb.e - b * bb.m + (bb.r - bb.sd) / bb.s);
    g_alfa = bb.n * (2.0 * omega / (a * a) + bb.s * (bb.y * bb.e + bb.r / 2.0));
    g_beta = bb.n * (2.0 * omega / (b * b) + bb.s * (bb.z * bb.m + bb.sd / 2.0));
    g_gamma = bb.n * kVarianceOfWidth * hh * variance_bracket(bb, a, b, s2, d);
  }
  double f_gamma = g_gamma;
  if (lorentz) {
    const double l_dt = bb.n * (a * lt.lp - b * lt.lq);
    const double l_alfa = bb.n * (2.0 * lt.l / (a * a) + d * lt.lp + (hh / 2.0) * lt.rp);
    const double l_beta = bb.n * (2.0 * lt.l / (b * b) - d * lt.lq + (hh / 2.0) * lt.rq);
    const double l_gamma = bb.n * (a * lt.rp + b * lt.rq) / 2.0;
    deriv->dt = float(ge * g_dt + et * l_dt);
    deriv->alfa = float(ge * g_alfa + et * l_alfa);
    deriv->beta = float(ge * g_beta + et * l_beta);
    f_gamma = ge * g_gamma + et * l_gamma;
    deriv->eta = float(lt.l - omega);
  } else {
    deriv->dt = float(g_dt);
    deriv->alfa = float(g_alfa);
    deriv->beta = float(g_beta);
    deriv->eta = 0.0f;
  }
  deriv->gamma = float(f_gamma);
  deriv->sigma = float(f_gamma / (kTwoVarianceOfWidth * hh));
}

// ---- Ikeda-Carpenter pulse convoluted with a pseudo-Voigt --------------------------------

namespace {

// The pulse as four decaying exponentials: rates r, coefficients c and the derivatives of
// the coefficients with respect to alpha, beta and the storage weight R.
struct IkedaTerms {
  double rate[4], c[4], dca[4], dcb[4], dcr[4];
  double storage = 0, dstorage_dkappa = 0, norm = 0;
};

IkedaTerms ikeda_terms(double a, double b, float d, float kappa, float f) {
  IkedaTerms t;
  const float lambda = d * f;
  const double lam2 = double(lambda) * double(lambda);
  const double kap = kappa;
  const double rr = std::exp(-81.799 / (lam2 * kap));
  t.storage = rr;
  t.dstorage_dkappa = rr * 81.799 / (kap * kap * lam2);
  const double r1 = 0.95 * a, r2 = 1.05 * a;
  const double d1 = r1 - b, d2 = r2 - b, d0 = a - b;
  const double q = 0.0025000000000000005;  // 0.05^2
  const double pr = d1 * d0 * d2;
  t.rate[0] = r1, t.rate[1] = r2, t.rate[2] = a, t.rate[3] = b;
  t.c[0] = 1.0 - rr * r1 / d1;
  t.c[1] = 1.0 - rr * r2 / d2;
  t.c[2] = -2.0 * (1.0 - rr * a / d0);
  t.c[3] = 2.0 * rr * q * a * a * b / pr;
  t.dca[0] = 0.95 * rr * b / (d1 * d1);
  t.dcb[0] = -rr * r1 / (d1 * d1);
  t.dca[1] = 1.05 * rr * b / (d2 * d2);
  t.dcb[1] = -rr * r2 / (d2 * d2);
  t.dca[2] = -2.0 * rr * b / (d0 * d0);
  t.dcb[2] = 2.0 * rr * a / (d0 * d0);
  t.dca[3] = -2.0 * rr * q * a * b * (a * a * a - 3.0 * a * b * b - q * a * a * a + 2.0 * b * b * b) / (pr * pr);
  t.dcb[3] = -a * t.dca[3] / b;
  t.dcr[0] = -r1 / d1;
  t.dcr[1] = -r2 / d2;
  t.dcr[2] = 2.0 * a / d0;
  t.dcr[3] = 2.0 * q * a * a * b / pr;
  t.norm = a * 0.249375 / 0.05 / 0.05;
  return t;
}

// exp(u) erfc(y) of one term: stepwise product of the fitted erfc, or the asymptotic
// series of erfc joined with the exponential where erfc(y) underflows.
double ikeda_gauss_term(double u, double y, SplitExp se) {
  if (y < kErfcAsymptotic) return times_split(derfcc(y), se);
  const double y2 = y * y;
  const double series = 1.0 - 1.0 / (2.0 * y2) + 3.0 / (4.0 * y2 * y2) - 15.0 / (8.0 * y2 * y2 * y2);
  return std::exp(se.n * (u / se.n) - y2) / (kSqrtPi * y) * series;
}

struct IkedaGauss {
  double t[4], r[4], y[4];
  double omega = 0;
};
IkedaGauss ikeda_gauss(const IkedaTerms& it, double dt, double s2, double s, bool slopes) {
  IkedaGauss g;
  for (int k = 0; k < 4; ++k) {
    const double rk = it.rate[k];
    const double u = (rk / 2.0) * (rk * s2 - 2.0 * dt);
    g.y[k] = (rk * s2 - dt) / s;
    const SplitExp se = split_exp(u);
    g.t[k] = ikeda_gauss_term(u, g.y[k], se);
    g.r[k] = slopes ? times_split(derfccp(g.y[k]), se) : 0.0;
    g.omega += it.c[k] * g.t[k];
  }
  return g;
}

struct IkedaLorentz {
  cplx x[4];
  double l[4];
  double lambda = 0;
};
IkedaLorentz ikeda_lorentz(const IkedaTerms& it, double dt, double h) {
  IkedaLorentz lz;
  const cplx p3(-it.rate[2] * dt, it.rate[2] * (h / 2.0));
  const cplx p[4] = {0.95 * p3, 1.05 * p3, p3, cplx(-it.rate[3] * dt, it.rate[3] * h / 2.0)};
  for (int k = 0; k < 4; ++k) {
    lz.x[k] = expi_e1(p[k]);
    lz.l[k] = -kTwoOverPi * lz.x[k].imag();
    lz.lambda += it.c[k] * lz.l[k];
  }
  return lz;
}

// Derivatives of one part (Gaussian or Lorentzian) before the normalisation.
struct IkedaPartial {
  double dt = 0, alfa = 0, beta = 0, gamma = 0, kappa = 0;
};

IkedaPartial ikeda_gauss_partials(const IkedaTerms& it, const IkedaGauss& g, double dt, double s2, double s,
                                  double h) {
  IkedaPartial p;
  if (!(g.omega > kIkedaTiny)) return p;
  const double s3 = s * s * s;
  const double fa[3] = {0.95, 1.05, 1.0};
  double sum_r2t = 0, sum_rr = 0, sum_cr = 0;
  for (int k = 0; k < 4; ++k) {
    const double rk = it.rate[k];
    p.dt += it.c[k] * (-rk * g.t[k] - g.r[k] / s);
    p.alfa += it.dca[k] * g.t[k];
    p.beta += it.dcb[k] * g.t[k];
    sum_r2t += it.c[k] * rk * rk * g.t[k];
    sum_rr += it.c[k] * (dt + rk * s2) * g.r[k];
    sum_cr += it.dcr[k] * g.t[k];
  }
  double fast = 0;
  for (int k = 0; k < 3; ++k) fast += fa[k] * it.c[k] * (g.y[k] * g.t[k] + g.r[k] / 2.0);
  p.alfa += s * fast;
  p.beta += s * it.c[3] * (g.y[3] * g.t[3] + g.r[3] / 2.0);
  p.gamma = h * (kVarianceOfWidth * sum_r2t + (kTwoVarianceOfWidth / s3) * sum_rr);
  p.kappa = it.dstorage_dkappa * sum_cr;
  return p;
}

IkedaPartial ikeda_lorentz_partials(const IkedaTerms& it, const IkedaLorentz& lz, double dt, double h) {
  IkedaPartial p;
  const cplx inv_w = 1.0 / cplx(-dt, h / 2.0);
  const double csum = it.c[0] + it.c[1] + it.c[2] + it.c[3];
  const double fa[4] = {0.95, 1.05, 1.0, 0.0};
  const double hp = h / kPi;
  double sum_rx = 0, sum_cr = 0;
  for (int k = 0; k < 4; ++k) {
    const double rk = it.rate[k];
    const double own = -dt * lz.l[k] - hp * lz.x[k].real();  // d L_k / d rate times rate
    p.dt -= it.c[k] * rk * lz.l[k];
    p.alfa += it.dca[k] * lz.l[k] + fa[k] * it.c[k] * own;
    p.beta += it.dcb[k] * lz.l[k];
    sum_rx += it.c[k] * rk * lz.x[k].real();
    sum_cr += it.dcr[k] * lz.l[k];
  }
  p.beta += it.c[3] * (-dt * lz.l[3] - hp * lz.x[3].real());
  p.dt -= kTwoOverPi * csum * inv_w.imag();
  p.gamma = kOneOverPi * (csum * inv_w.real() - sum_rx);
  p.kappa = it.dstorage_dkappa * sum_cr;
  return p;
}

}  // namespace

void tof_ikeda_carpenter(float dt, float d, float alfa, float beta, float h, float eta, float kappa, float f,
                         float& value, Deriv_TOF* deriv) {
  const double a = alfa, b = beta, del = dt, hh = h;
  const double s2 = kVarianceOfWidth * hh * hh;
  const double s = std::sqrt(2.0 * s2);
  const IkedaTerms it = ikeda_terms(a, b, d, kappa, f);
  const IkedaGauss g = ikeda_gauss(it, del, s2, s, deriv != nullptr);
  const bool lorentz = tof_profiles_state.tof_lorentzian_on;
  const double ge = double(1.0f - eta);  // the Gaussian fraction, formed in single precision
  const double et = eta;
  IkedaLorentz lz;
  if (lorentz) {
    lz = ikeda_lorentz(it, del, hh);
    value = float(it.norm * (ge * g.omega + et * lz.lambda));
  } else {
    value = float(it.norm * g.omega);
  }
  if (deriv == nullptr) return;
  const IkedaPartial gp = ikeda_gauss_partials(it, g, del, s2, s, hh);
  IkedaPartial tot = gp;
  if (lorentz) {
    const IkedaPartial lp = ikeda_lorentz_partials(it, lz, del, hh);
    tot.dt = ge * gp.dt + et * lp.dt;
    tot.alfa = ge * gp.alfa + et * lp.alfa;
    tot.beta = ge * gp.beta + et * lp.beta;
    tot.gamma = ge * gp.gamma + et * lp.gamma;
    tot.kappa = ge * gp.kappa + et * lp.kappa;
    deriv->eta = float(it.norm * (lz.lambda - g.omega));
  } else {
    deriv->eta = 0.0f;
  }
  const double n = it.norm;
  deriv->dt = float(n * tot.dt);
  deriv->alfa = float(double(value) / a + n * tot.alfa);
  deriv->beta = float(n * tot.beta);
  const double gamma = n * tot.gamma;
  deriv->gamma = float(gamma);
  deriv->kappa = float(n * tot.kappa);
  deriv->sigma = float(gamma / (kTwoVarianceOfWidth * hh));
}

}  // namespace murv
