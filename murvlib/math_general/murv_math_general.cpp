// Scalar half of the general mathematics module: the module tolerance and error state,
// trigonometry in degrees, Bessel functions J0, J1 and Jn, factorial, gcd and lcm, the
// quadrant-correct arc tangent and the negligibility tests.
#include "murvlib/murv_math_general.h"

#include <cmath>
#include <cstdlib>

namespace murv {

namespace {

constexpr double to_rad = 0.017453292519943295;
constexpr double to_deg = 57.29577951308232;
constexpr double half_pi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;

// c0 + c1 y + ... in double, highest power innermost.
template <std::size_t N>
double poly(const double (&c)[N], double y) {
  double r = c[N - 1];
  for (std::size_t i = N - 1; i-- > 0;) r = c[i] + y * r;
  return r;
}

// Rational fits for |x| < 8 and the asymptotic factors for |x| >= 8.
constexpr double R0[] = {57568490574.0, -13362590354.0, 651619640.7, -11214424.18, 77392.33017, -184.9052456};
constexpr double S0[] = {57568490411.0, 1029532985.0, 9494680.718, 59272.64853, 267.8532712, 1.0};
constexpr double R1[] = {72362614232.0, -7895059235.0, 242396853.1, -2972611.439, 15704.4826, -30.16036606};
constexpr double S1[] = {144725228442.0, 2300535178.0, 18583304.74, 99447.43394, 376.9991397, 1.0};
constexpr double P0[] = {1.0, -0.001098628627, 2.734510407e-5, -2.073370639e-6, 2.093887211e-7};
constexpr double Q0[] = {-0.01562499995, 0.0001430488765, -6.911147651e-6, 7.621095161e-7, -9.34945152e-8};
constexpr double P1[] = {1.0, 0.00183105, -3.516396496e-5, 2.457520174e-6, -2.40337019e-7};
constexpr double Q1[] = {0.04687499995, -0.0002002690873, 8.449199096e-6, -8.8228987e-7, 1.05787412e-7};

// The asymptotic form of J0 and J1 for |x| >= 8: sqrt(2/(pi |x|)) (cos(xx) P(w) - z sin(xx) Q(w))
// with z = 8/|x|, w = z² and xx = |x| - phase, the argument steps taken in single precision.
double bessel_asymptotic(float ax, float phase, const double (&p)[5], const double (&q)[5]) {
  const float z = 8.0f / ax;
  const double w = double(z * z);
  const float xx = ax - phase;
  const double s = double(std::sin(xx));
  const double c = double(std::cos(xx));
  const double f = double(std::sqrt(0.63661975f / ax));
  return f * (c * poly(p, w) - double(z) * s * poly(q, w));
}

// Jn(a) for n >= 2 from its power series sum_k (-1)^k (a/2)^(n+2k) / (k! (n+k)!), in double.
// Used only where the downward recurrence overflows (arguments below about 4e-7), where the
// first terms already give single precision; a leading term below the double range is 0.
float bessj_series(int32_t n, float a) {
  const double h = 0.5 * double(a);
  double t = 1.0;
  for (int32_t k = 1; k <= n && t != 0.0; ++k) t *= h / double(k);
  double s = t;
  for (int32_t k = 1; k <= 20 && std::fabs(t) > 1e-17 * std::fabs(s); ++k) {
    t *= -(h * h) / (double(k) * (double(n) + double(k)));
    s += t;
  }
  return float(s);
}

}  // namespace

// ---- module state ------------------------------------------------------------------------

void set_epsg(float eps) { epsg = eps; }
void set_epsg_default() { epsg = epsg_default; }
void init_err_mathgen() { err_mathgen.clear(); }

// ---- degree trigonometry -----------------------------------------------------------------

double acosd_dp(double x) {
  if (x > 1.0) return 0.0;
  if (x < -1.0) return 180.0;
  return std::acos(x) * to_deg;
}
float acosd_sp(float x) {
  if (x > 1.0f) return 0.0f;
  if (x < -1.0f) return 180.0f;
  return float(double(std::acos(x)) * to_deg);
}
double asind_dp(double x) {
  if (x > 1.0) return 90.0;
  if (x < -1.0) return -90.0;
  return std::asin(x) * to_deg;
}
float asind_sp(float x) {
  if (x > 1.0f) return 90.0f;
  if (x < -1.0f) return -90.0f;
  return float(double(std::asin(x)) * to_deg);
}
double atand_dp(double x) { return std::atan(x) * to_deg; }
float atand_sp(float x) { return float(double(std::atan(x)) * to_deg); }
double atan2d_dp(double y, double x) { return std::atan2(y, x) * to_deg; }
float atan2d_sp(float y, float x) { return float(double(std::atan2(y, x)) * to_deg); }

double cosd_dp(double x) { return std::cos(x * to_rad); }
float cosd_sp(float x) { return float(std::cos(double(x) * to_rad)); }
double sind_dp(double x) { return std::sin(x * to_rad); }
float sind_sp(float x) { return float(std::sin(double(x) * to_rad)); }
double tand_dp(double x) { return std::tan(x * to_rad); }
float tand_sp(float x) { return float(std::tan(double(x) * to_rad)); }

// ---- Bessel functions --------------------------------------------------------------------

float bessj0(float x) {
  const float ax = std::fabs(x);
  if (ax < 1.0e-5f) return 1.0f;
  if (ax < 8.0f) {
    const double y = double(x * x);
    return float(poly(R0, y) / poly(S0, y));
  }
  return float(bessel_asymptotic(ax, 0.7853982f, P0, Q0));
}

float bessj1(float x) {
  const float ax = std::fabs(x);
  if (ax < 1.0e-5f) return 0.0f;
  if (ax < 8.0f) {
    const double y = double(x * x);
    return float(double(x) * poly(R1, y) / poly(S1, y));
  }
  const double r = bessel_asymptotic(ax, 2.3561945f, P1, Q1);
  return float(x < 0.0f ? -r : r);
}

float bessj(int32_t n, float x) {
  if (n < 0) {
    // J(-n) = (-1)^n J(n)
    const int64_t m = -int64_t(n);
    const float r = m > INT32_MAX ? 0.0f : bessj(int32_t(m), x);
    return (m % 2 == 1) ? -r : r;
  }
  if (n == 0) return bessj0(x);
  if (n == 1) return bessj1(x);
  const float ax = std::fabs(x);
  if (ax == 0.0f) return 0.0f;
  const float tox = 2.0f / ax;
  float ans;
  if (ax > float(n)) {
    // Upward recurrence from J0 and J1, stable above the order.
    float bjm = bessj0(ax);
    float bj = bessj1(ax);
    for (int32_t j = 1; j < n; ++j) {
      const float bjp = (tox * bj) * float(j) - bjm;
      bjm = bj;
      bj = bjp;
    }
    ans = bj;
  } else {
    // Downward recurrence from an even start above n, normalised by the sum
    // J0 + 2 (J2 + J4 + ...) = 1.
    constexpr float bigno = 1.0e10f;
    constexpr float bigni = 1.0e-10f;
    const int64_t root = int64_t(std::sqrt(float(40 * int64_t(n))));
    const int64_t m = 2 * ((int64_t(n) + root) / 2);
    bool jsum = false;
    float bjp = 0.0f, bj = 1.0f, sum = 0.0f;
    ans = 0.0f;
    for (int64_t j = m; j >= 1; --j) {
      const float bjm = (tox * bj) * float(j) - bjp;
      bjp = bj;
      bj = bjm;
      if (std::fabs(bj) > bigno) {
        bj *= bigni;
        bjp *= bigni;
        ans *= bigni;
        sum *= bigni;
      }
      if (jsum) sum += bj;
      jsum = !jsum;
      if (j == n) ans = bjp;
    }
    sum = 2.0f * sum - bj;
    ans = ans / sum;
    // For very small arguments the recurrence overflows single precision (inf - inf gives a
    // NaN); the power series gives the value there.
    if (!std::isfinite(ans)) ans = bessj_series(n, ax);
  }
  return (x < 0.0f && (n & 1) == 1) ? -ans : ans;
}

// ---- integer functions -------------------------------------------------------------------

void legendre_root(int32_t n, int32_t k, double& x, double& w) {
  x = std::cos(M_PI * (k - 0.25) / (n + 0.5));
  double dp = 0;
  for (int it = 0; it < 100; ++it) {
    double p0 = 1.0, p1 = x;
    for (int32_t j = 2; j <= n; ++j) {
      const double p2 = ((2.0 * j - 1.0) * x * p1 - (j - 1.0) * p0) / j;
      p0 = p1;
      p1 = p2;
    }
    dp = n * (x * p1 - p0) / (x * x - 1.0);
    const double dx = p1 / dp;
    x -= dx;
    if (std::fabs(dx) < 1e-16) break;
  }
  w = 2.0 / ((1.0 - x * x) * dp * dp);
}

int32_t factorial(int32_t n) {
  const int64_t m = std::llabs(int64_t(n));
  // Beyond 33! the product holds 32 factors of two and wraps to 0.
  if (m >= 34) return 0;
  uint32_t r = 1;
  for (uint32_t i = 2; i <= uint32_t(m); ++i) r *= i;
  return int32_t(r);
}

int32_t pgcd(int32_t a, int32_t b) {
  int64_t u = std::llabs(int64_t(a)), v = std::llabs(int64_t(b));
  if (u < v) std::swap(u, v);
  if (v == 0) return int32_t(u);
  for (;;) {
    const int64_t r = u % v;
    u = v;
    v = r;
    if (r == 0) break;
  }
  return int32_t(u);
}

int32_t ppcm(int32_t a, int32_t b) {
  int64_t u = a > b ? a : b;
  int64_t v = a > b ? b : a;
  if (v <= 1) return int32_t(u);
  int64_t r = 1;
  const int64_t bound = int64_t(std::sqrt(float(u))) + 1;
  for (int64_t i = 2; i <= bound; ++i) {
    while (u % i == 0 || v % i == 0) {
      r *= i;
      if (u % i == 0) u /= i;
      if (v % i == 0) v /= i;
    }
  }
  // What is left of u and v is 1 or a prime above the bound.
  if (u > 1) r *= u;
  if (v > 1 && v != u) r *= v;
  return int32_t(uint32_t(uint64_t(r)));
}

// ---- tests -------------------------------------------------------------------------------

bool negligibler(float x) { return std::fabs(x) <= epsg; }

bool negligiblec(std::complex<float> z) {
  const double re = z.real(), im = z.imag();
  return float(std::sqrt(re * re + im * im)) <= epsg;
}

// ---- quadrant-correct arc tangent ----------------------------------------------------------

namespace {

double rtan_d(double y, double x, bool deg) {
  double a;
  if (std::fabs(x) < 1.0e-5) {
    if (std::fabs(y) < 1.0e-5) return 0.0;
    a = half_pi;
  } else {
    const double f = std::fabs(x) > std::fabs(y) ? std::atan(std::fabs(y) / std::fabs(x))
                                                 : half_pi - std::atan(std::fabs(x) / std::fabs(y));
    a = x < 0.0 ? pi - f : f;
  }
  if (y < 0.0) a = -a;
  return deg ? a * to_deg : a;
}

float rtan_s(float ys, float xs, bool deg) {
  const double y = ys, x = xs;
  float a;
  if (std::fabs(x) < 1.0e-5) {
    if (std::fabs(y) < 1.0e-5) return 0.0f;
    a = float(half_pi);
  } else {
    // Each step is rounded to single precision: the arc tangent, pi/2 minus it, pi minus that.
    float f;
    if (std::fabs(x) > std::fabs(y)) {
      f = float(std::atan(std::fabs(y) / std::fabs(x)));
    } else {
      f = float(std::atan(std::fabs(x) / std::fabs(y)));
      f = float(half_pi - double(f));
    }
    a = x < 0.0 ? float(pi - double(f)) : f;
  }
  if (y < 0.0) a = -a;
  return deg ? float(double(a) * to_deg) : a;
}

}  // namespace

void rtan_dp(double y, double x, double& angle) { angle = rtan_d(y, x, false); }
void rtan_dp(double y, double x, double& angle, std::string_view) { angle = rtan_d(y, x, true); }
void rtan_sp(float y, float x, float& angle) { angle = rtan_s(y, x, false); }
void rtan_sp(float y, float x, float& angle, std::string_view) { angle = rtan_s(y, x, true); }

}  // namespace murv
