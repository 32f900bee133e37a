// Associated Legendre functions and real spherical harmonics in single precision (the
// normalisation in double), cubic harmonics as fixed combinations of them, the Slater radial
// integral in closed form, and spherical Bessel functions by backward recurrence in double.
#include "murvlib/murv_spherical_functions.h"

#include <cmath>
#include <ostream>

#include "runtime/format.h"
#include "runtime/state_registry.h"

namespace murv {

// Evaluates the angular and radial parts of multipole expansions. Angles or a direction vector are
// first reduced to cos(theta) and phi in radians, then harmonic multiplies a norm, a Legendre
// value and a cosine or sine; the cubic harmonics add up such products with coefficients from a
// table. The radial functions stand apart: the Slater integrals climb a recurrence in n from two
// closed forms, while the Bessel list runs down from an estimated start order and is scaled at the
// end. The one mutable state is the error below, which the numerical routines leave alone: they
// answer arguments out of range with 0 or a lowered order.
Spherical_Functions_State spherical_functions_state;
namespace {
// Defined after the state because objects of one source file are initialised in order, so the
// state exists before its reset is registered.
const fio::Registered_State registration{"spherical_functions_state", fio::State_Scope::Library, [] { spherical_functions_state.reset(); }};
}  // namespace

void init_err_spher() { spherical_functions_state.error.clear(); }

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = 0.017453292519943295;

// sqrt((2l+1)/(2 pi) (l-m)!/(l+m)!) for m >= 1, sqrt((2l+1)/(4 pi)) for m = 0; the ratio of
// factorials as (2l+1) divided successively by l-m+1 .. l+m.
double norm_lm(int32_t l, int32_t m) {
  // For l = 2, m = 1 the loop divides 5 by 2 and 3, and the result is sqrt(5/(12 pi)), about
  // 0.364.
  double f = double(2 * l + 1);
  if (m == 0) return std::sqrt(f / (4.0 * kPi));
  for (int32_t i = l - m + 1; i <= l + m; ++i) f /= double(i);
  return std::sqrt(f / (2.0 * kPi));
}

// y(l, m, p) from cos(theta) and phi in radians.
float harmonic(int32_t l, int32_t m, int32_t p, float x, float phi) {
  // This test must precede norm_lm: with m > l its divisors l-m+1 .. l+m would include 0. For m =
  // 0 the sine type is 0, since the sine is taken of 0.
  if (m < 0 || m > l) return 0.0f;
  const float mphi = float(m) * phi;
  const float trig = p >= 1 ? std::cos(mphi) : std::sin(mphi);
  const float plm = assoc_legendre(l, m, x);
  return float(norm_lm(l, m) * double(plm) * double(trig));
}

// Direction of v: cos(theta) and phi; false for a null vector.
bool direction(const std::array<float, 3>& v, float& ct, float& phi) {
  float x = v[0], y = v[1], z = v[2];
  const float q = x * x + y * y + z * z;
  // A vector whose squared length is within 2e-5 of 1 is used as it stands. A squared length up to
  // 1e-5 counts as null, and ct and phi are then left unset, so callers must test the result
  // first.
  if (std::abs(q - 1.0f) > 2e-5f) {
    if (q <= 1e-5f) return false;
    const float r = std::sqrt(q);
    x /= r;
    y /= r;
    z /= r;
  }
  // Near a pole x and y are little more than rounding noise and atan2 would give an arbitrary
  // azimuth, so phi is fixed at 0. The clamp of z below matters because assoc_legendre returns 0
  // for an argument beyond 1 in size.
  phi = (std::abs(1.0f - z) < 1e-5f || std::abs(z + 1.0f) < 1e-5f) ? 0.0f : std::atan2(y, x);
  // A unit vector near a pole may carry |z| just above 1 from rounding (or from being used
  // unnormalised): it is the pole itself.
  ct = std::min(1.0f, std::max(-1.0f, z));
  return true;
}

struct CubicTerm {
  int32_t m;
  float coef;
};
// One cubic harmonic as a sum over m; the first nterms entries of t are used, and six is the most
// a row needs (l = 20, first kind).
struct CubicRow {
  int32_t l;
  int32_t kind;  // 1 first kind, 2 second kind, 0 the only one
  int32_t nterms;
  CubicTerm t[6];
};

// The squares of the coefficients in each row add up to 1 (for l = 4, 0.5833 + 0.4167), which
// keeps the normalisation of the single harmonics. A changed coefficient must preserve this.
constexpr CubicRow kCubic[] = {
    {0, 0, 1, {{0, 1.0f}}},
    {3, 0, 1, {{2, 1.0f}}},
    {4, 0, 2, {{0, 0.7637626f}, {4, 0.6454972f}}},
    {6, 1, 2, {{0, 0.35355338f}, {4, -0.9354144f}}},
    {6, 2, 2, {{2, 0.8291562f}, {6, -0.559017f}}},
    {7, 0, 2, {{2, 0.7359801f}, {6, 0.6770032f}}},
    {8, 0, 3, {{0, 0.7180703f}, {4, 0.3818813f}, {8, 0.5818433f}}},
    {9, 1, 2, {{2, 0.4330127f}, {6, -0.9013878f}}},
    {9, 2, 2, {{4, 0.8416254f}, {8, -0.5400617f}}},
    {10, 1, 3, {{0, 0.41142535f}, {4, -0.586302f}, {8, -0.6978389f}}},
    {10, 2, 3, {{2, 0.8020157f}, {6, 0.15728822f}, {10, -0.5762215f}}},
    {12, 1, 4, {{0, 0.69550264f}, {4, 0.31412554f}, {8, 0.34844953f}, {12, 0.54422796f}}},
    {12, 2, 3, {{4, 0.5589794f}, {8, -0.8062675f}, {12, 0.193584f}}},
    {14, 0, 4, {{0, 0.44009644f}, {4, -0.45768183f}, {8, -0.4911323f}, {12, -0.59634846f}}},
    {16, 1, 5, {{0, 0.6813617f}, {4, 0.275868f}, {8, 0.29048988f}, {12, 0.32756975f}, {16, 0.5176454f}}},
    {16, 2, 4, {{4, 0.6370482f}, {8, -0.32999033f}, {12, -0.64798075f}, {16, 0.25572816f}}},
    {18, 1, 5, {{0, 0.45791513f}, {4, -0.38645598f}, {8, -0.40209463f}, {12, -0.43746594f}, {16, -0.5365715f}}},
    {18, 2, 4, {{4, 0.1487275f}, {8, -0.63774604f}, {12, 0.72334164f}, {16, -0.21894515f}}},
    {20, 1, 6,
     {{0, 0.671415f}, {4, 0.2498262f}, {8, 0.25782847f}, {12, 0.27469334f}, {16, 0.31248918f}, {20, 0.49719957f}}},
    {20, 2, 5, {{4, 0.6629954f}, {8, -0.11295259f}, {12, -0.4273844f}, {16, -0.5281043f}, {20, 0.29347435f}}},
};

const CubicRow* cubic_row(int32_t l, int32_t kind) {
  for (const CubicRow& r : kCubic) {
    if (r.l != l) continue;
    // An order with a single row accepts any kind. Where there are two, kind 1 selects the first
    // and every other value the second, so (6, 5) finds the row (6, 2).
    if (r.kind == 0 || (r.kind == 1) == (kind == 1)) return &r;
  }
  return nullptr;
}

float cubic_sum(const CubicRow& r, float ct, float phi) {
  // The odd orders of the table are built from sine terms and the even ones from cosine terms; a
  // new odd order has to be added to this test.
  const int32_t p = (r.l == 3 || r.l == 7 || r.l == 9) ? -1 : 1;
  float s = 0.0f;
  for (int32_t i = 0; i < r.nterms; ++i) s += r.t[i].coef * harmonic(r.l, r.t[i].m, p, ct, phi);
  return s;
}

}  // namespace

float assoc_legendre(int32_t l, int32_t m, float x) {
  if (m < 0 || m > l || std::abs(x) > 1.0f) return 0.0f;
  float pmm = 1.0f;
  if (m > 0) {
    // The product form keeps precision near |x| = 1, where 1 - x*x would cancel, and the range
    // check above keeps it from going negative.
    const float somx2 = std::sqrt((1.0f - x) * (1.0f + x));
    float fact = 1.0f;
    for (int32_t i = 1; i <= m; ++i) {
      // Builds P(m, m) from the odd factors 1, 3, 5 and so on; the sign flips at each step, which
      // gives the factor (-1)^m.
      pmm = -pmm * fact * somx2;
      fact += 2.0f;
    }
  }
  if (l == m) return pmm;
  float pmmp1 = x * float(2 * m + 1) * pmm;
  if (l == m + 1) return pmmp1;
  float pll = 0.0f;
  // Raises l at fixed m from the two preceding orders. For l = 3, m = 1, x = 0.5: pmm = -0.866 and
  // pmmp1 = -1.299, so pll = (2.5 * -1.299 + 3 * 0.866) / 2 = -0.325.
  for (int32_t ll = m + 2; ll <= l; ++ll) {
    pll = (x * float(2 * ll - 1) * pmmp1 - float(ll + m - 1) * pmm) / float(ll - m);
    pmm = pmmp1;
    pmmp1 = pll;
  }
  return pll;
}

float real_sph_harmonic_of_angles(int32_t l, int32_t m, int32_t p, float theta, float phi) {
  const float ct = std::cos(float(double(theta) * kDegToRad));
  return harmonic(l, m, p, ct, float(double(phi) * kDegToRad));
}

float real_sph_harmonic_of_vector(int32_t l, int32_t m, int32_t p, const std::array<float, 3>& v) {
  float ct, phi;
  if (!direction(v, ct, phi)) return 0.0f;
  return harmonic(l, m, p, ct, phi);
}

float cubic_harmonic_of_angles(int32_t l, int32_t kind, float theta, float phi) {
  // The table itself goes on to order 20; this check alone sets the limit for angles.
  if (l > 10) return 0.0f;
  const CubicRow* r = cubic_row(l, kind);
  if (!r) return 0.0f;
  return cubic_sum(*r, std::cos(float(double(theta) * kDegToRad)), float(double(phi) * kDegToRad));
}

float cubic_harmonic_of_vector(int32_t l, int32_t kind, const std::array<float, 3>& v) {
  const CubicRow* r = cubic_row(l, kind);
  if (!r) return 0.0f;
  float ct, phi;
  if (!direction(v, ct, phi)) return 0.0f;
  return cubic_sum(*r, ct, phi);
}

float density_harmonic_of_vector(int32_t l, int32_t m, int32_t p, const std::array<float, 3>& v) {
  // Keeps the indices inside the 11 by 11 table, so it must come before the lookup.
  if (l < 0 || m < 0 || l > 10 || m > 10 || m > l) return 0.0f;
  const double d = density_normalisation[p >= 1 ? 0 : 1][l][m];
  return float(d * double(real_sph_harmonic_of_vector(l, m, p, v)));
}

float slater_bessel_integral(int32_t n, int32_t l, float z, float k) {
  // The lowest case, n = -1 with l = 0, is the closed form 1/g. As g is a divisor, z and k must
  // not both be 0.
  if (n < -1 || l < 0 || l > n + 1) return 0.0f;
  const float g = z * z + k * k;
  // l! exactly as an integer product up to 12!, beyond that in single precision (an
  // integer product would overflow).
  float fact = 1.0f;
  if (l <= 12) {
    int32_t f = 1;
    for (int32_t i = 2; i <= l; ++i) f *= i;
    fact = float(f);
  } else {
    for (int32_t i = 2; i <= l; ++i) fact *= float(i);
  }
  float q = 1.0f, base = 2.0f * k / g;
  for (int32_t i = 0; i < l; ++i) q *= base;
  const float i_lm1 = fact * q / g;                                      // I(l - 1, l)
  if (n == l - 1) return i_lm1;
  const float i_l = float(2 * l + 2) * fact * q * z / (g * g);          // I(l, l)
  if (n == l) return i_l;
  float im2 = i_lm1, im1 = i_l, in = 0.0f;
  // Each step needs the two integrals before it, hence the two closed forms above. With l = 0, z =
  // 1, k = 0 they are 1 and 2, and N = 1 gives (2*2*2 - 2*1*1)/1 = 6, the integral of r^3 exp(-r).
  for (int32_t N = l + 1; N <= n; ++N) {
    in = (2.0f * z * float(N + 1) * im1 - float((N + l + 1) * (N - l)) * im2) / g;
    im2 = im1;
    im1 = in;
  }
  return in;
}

double slater_bessel_integral_dp(int32_t n, int32_t l, double z, double k) {
  if (n < -1 || l < 0 || l > n + 1) return 0.0;
  const double g = z * z + k * k;
  double fact = 1.0;
  for (int32_t i = 2; i <= l; ++i) fact *= double(i);
  // For k = 0 and l = 0 the power is 1, so the integral stays finite and correct at the origin.
  const double q = std::pow(2.0 * k / g, l);
  double im2 = fact * q / g;  // I(l - 1, l)
  if (n == l - 1) return im2;
  double im1 = double(2 * l + 2) * fact * q * z / (g * g);  // I(l, l)
  for (int32_t N = l + 1; N <= n; ++N) {
    const double in = (2.0 * z * double(N + 1) * im1 - double(N + l + 1) * double(N - l) * im2) / g;
    im2 = im1;
    im1 = in;
  }
  // When n equals l the loop has not run and im1 still holds I(l, l), so that case needs no return
  // of its own.
  return im1;
}

// Estimates how many powers of ten the Bessel function of order n has fallen below 1 once n
// exceeds x: about 4.4 for n = 20, x = 10. It needs n of at least 1 and x above 0 to be finite.
double bessel_envelope(int32_t n, double x) {
  const double dn = double(n);
  return 0.5 * std::log10(6.28 * dn) - dn * std::log10(1.36 * x / dn);
}

namespace {

// An order from a real value: truncated, kept within 0 .. 2^30 (0 for a value that is not a
// number).
int32_t order_of(double v) {
  if (!(v > 0.0)) return 0;
  // The cap comes before the conversion because converting a double outside the integer range is
  // undefined.
  if (v >= 1073741824.0) return 1073741824;
  return int32_t(v);
}

// Secant iteration on envelope(N, a) - target from N0, N0 + 5; at most 20 steps. A step that
// leaves the integers (a zero argument, a flat envelope) ends the search at the last order.
int32_t secant_order(double a, int32_t n0, double target) {
  int32_t N0 = n0, N1 = n0 + 5;
  double f0 = bessel_envelope(N0, a) - target, f1 = bessel_envelope(N1, a) - target;
  int32_t nn = N1;
  for (int it = 0; it < 20; ++it) {
    const double step = double(N1) - double(N1 - N0) / (1.0 - f0 / f1);
    // Written as a negated comparison so that a step that is not a number is caught along with an
    // infinite one.
    if (!(std::abs(step) < 1e9)) return N1;
    nn = order_of(step);
    // The truncated order has settled. Going on would make both points equal and the next step
    // 0/0.
    if (nn == N1) break;
    N0 = N1;
    f0 = f1;
    N1 = nn;
    f1 = bessel_envelope(nn, a) - target;
  }
  return nn;
}

}  // namespace

int32_t bessel_start_order_magnitude(double x, int32_t mp) {
  const double a = std::abs(x);
  // The search starts just above the argument, where the envelope begins to rise: for x = 10 at
  // orders 12 and 17. The added 1 keeps the first order at 1 or more.
  return secant_order(a, order_of(1.1 * a) + 1, double(mp));
}

int32_t bessel_start_order_digits(double x, int32_t n, int32_t mp) {
  const double a = std::abs(x);
  const double h = 0.5 * double(mp);
  const double e = bessel_envelope(n, a);
  // If order n has fallen by no more than half the wanted digits, the target is mp itself;
  // otherwise it lies h beyond the fall already reached at n. With mp = 15 and e = 20 the target
  // is 27.5. The 10 extra orders are a margin.
  if (e <= h) return secant_order(a, order_of(1.1 * a) + 1, double(mp)) + 10;
  return secant_order(a, n, h + e) + 10;
}

void spherical_bessel_list(int32_t n, double x, int32_t& nm, std::vector<double>& sj, std::vector<double>& dj) {
  const int32_t top = n < 0 ? 0 : n;
  sj.assign(std::size_t(top) + 1, 0.0);
  dj.assign(std::size_t(top) + 1, 0.0);
  nm = n;
  // The limits at 0 are set directly because the formulas below divide by x. Higher orders stay 0,
  // which is their limit, so nm remains n.
  if (std::abs(x) <= 1e-30) {
    sj[0] = 1.0;
    if (n >= 1) dj[1] = 1.0 / 3.0;
    return;
  }
  const double sa = std::sin(x) / x;
  const double sj1 = (sa - std::cos(x)) / x;
  sj[0] = sa;
  if (n >= 1) sj[1] = sj1;
  // The backward recurrence starts above |x|: for arguments beyond 1e7 (or not a number)
  // only the closed forms of orders 0 and 1 are given.
  if (n >= 2 && !(std::abs(x) < 1e7)) nm = 1;
  if (n >= 2 && nm >= 2) {
    int32_t m = bessel_start_order_magnitude(x, 200);
    // Orders beyond m would be smaller than about 1e-200, so nm is lowered to m instead of
    // computing them.
    if (m < n) {
      nm = m;
    } else {
      m = bessel_start_order_digits(x, n, 15);
    }
    // The recurrence is linear, so it can start from an arbitrary tiny value with 0 above it;
    // downwards the wanted solution outgrows the error. Orders above nm serve as run-in and are
    // not stored.
    double f = 0.0, f0 = 0.0, f1 = 1e-100;
    for (int32_t k = m; k >= 0; --k) {
      f = (2.0 * k + 3.0) * f1 / x - f0;
      if (k <= nm) sj[std::size_t(k)] = f;
      f0 = f1;
      f1 = f;
    }
    // f is now f(0) and f0 is f(1).
    const double cs = std::abs(sa) > std::abs(sj1) ? sa / f : sj1 / f0;
    for (int32_t k = 0; k <= nm; ++k) sj[std::size_t(k)] *= cs;
  }
  // A negative n arrives here with sj holding j0 alone and dj still 0.
  if (nm < 0) return;
  dj[0] = (std::cos(x) - sj[0]) / x;
  for (int32_t k = 1; k <= nm; ++k) dj[std::size_t(k)] = sj[std::size_t(k - 1)] - (k + 1.0) * sj[std::size_t(k)] / x;
}

void pikout_lj_cubic(std::string_view group, CubicHarmonicList& lj, int32_t& nlj, std::ostream* out) {
  struct Entry {
    const char* group;
    const char* heading;
    const char* count;
    int32_t n;
    int32_t pairs[11][2];
  };
  static const Entry kGroups[] = {
      {"23", " => Allowed cubic harmonics for point group < T, 23 >", " => Eleven coefficients", 11,
       {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {6, 2}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {10, 1}, {10, 2}}},
      {"m3", " => Allowed cubic harmonics for point group < Th, m3 >", " => Seven coefficients", 7,
       {{0, 1}, {4, 1}, {6, 1}, {6, 2}, {8, 1}, {10, 1}, {10, 2}}},
      {"432", " => Allowed cubic harmonics for point group < O, 432 >", " => Six coefficients", 6,
       {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {9, 2}, {10, 1}}},
      {"-43m", " => Allowed cubic harmonics for point group < Td, -43m >", " => Eight coefficients", 8,
       {{0, 1}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
      {"m3m", " => Allowed cubic harmonics for point group < Oh, m3m >", " => Five coefficients", 5,
       {{0, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}}},
  };
  // Clearing first means the error afterwards describes this call. For an unknown group lj and nlj
  // keep what the caller had in them.
  spherical_functions_state.error.clear();
  for (const Entry& e : kGroups) {
    if (!fio::feq(group, e.group)) continue;
    nlj = e.n;
    // Entries of lj from nlj onwards are not touched. Orders with a single harmonic are listed as
    // kind 1, which cubic_row accepts, so each pair can be passed straight to the cubic harmonic
    // functions.
    for (int32_t i = 0; i < e.n; ++i) lj[std::size_t(i)] = {e.pairs[i][0], e.pairs[i][1]};
    if (out) {
      fio::write(*out, "(a)", e.heading);
      fio::write(*out, "(a)", e.count);
      fio::OutItems items;
      // Four items per harmonic match one (a,2i3,a) group, and the repeat count 11 covers the
      // longest list, that of group 23.
      for (int32_t i = 0; i < e.n; ++i) {
        fio::add_item(items, "  (");
        fio::add_item(items, e.pairs[i][0]);
        fio::add_item(items, e.pairs[i][1]);
        fio::add_item(items, ")");
      }
      fio::write_items(*out, fio::format("(11(a,2i3,a))"), items);
    }
    return;
  }
  spherical_functions_state.error.set(" Wrong cubic point group passed to subroutine: pikout_lj_cubic ");
}

}  // namespace murv
