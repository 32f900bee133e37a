// Tests on vectors and matrices within the module tolerance, common prime factors, the
// overflow-safe Euclidean norm, extreme positions, ordered searches, reduction into the
// unit cell and norms and scalar products through a metric matrix.
#include <array>
#include <cmath>
#include <algorithm>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_math_general_cells.h"

namespace murv {

namespace {

// The first 1000 primes, 2 to 7919, fixed at compile time.
constexpr std::array<int32_t, 1000> make_primes() {
  std::array<int32_t, 1000> p{};
  int32_t count = 0;
  for (int32_t c = 2; count < 1000; ++c) {
    bool prime = true;
    // Trial division by the primes found so far suffices, up to the square root of c. The test k <
    // count comes first, because entries not yet filled are 0 and would be divisors.
    for (int32_t k = 0; k < count && p[std::size_t(k)] * p[std::size_t(k)] <= c; ++k)
      if (c % p[std::size_t(k)] == 0) {
        prime = false;
        break;
      }
    if (prime) p[std::size_t(count++)] = c;
  }
  return p;
}
constexpr std::array<int32_t, 1000> primes = make_primes();
// primes_to_try relies on the table length and on its last prime as literal numbers, so a changed
// table has to stop the build here.
static_assert(primes[0] == 2 && primes[999] == 7919);

// Number of table primes to try for a bound b: all when b exceeds the table, otherwise up to
// and including the first prime >= b.
int32_t primes_to_try(int64_t b) {
  // A bound of 10 gives 5 primes, 2 to 11. A bound of 2 or less, negative ones included, still
  // tries the prime 2.
  if (b > 7919) return 1000;
  for (int32_t i = 0; i < 1000; ++i)
    if (primes[std::size_t(i)] >= b) return i + 1;
  return 1000;
}

double modulus(std::complex<float> z) {
  // Squares of float values fit easily into double, so neither part can overflow.
  const double re = z.real(), im = z.imag();
  return std::sqrt(re * re + im * im);
}

// The widening comes before the sign change, since the magnitude of -2^31 does not fit into 32
// bits.
int64_t mag(int32_t x) { return x < 0 ? -int64_t(x) : int64_t(x); }

// Callers return for n <= 0 beforehand; a negative n would be cast to a huge number.
bool fits(std::size_t size, int32_t n) { return std::size_t(n) <= size; }

// 1-based position of the first of the first n elements of v that is_nonzero accepts; 0 when
// none is.
template <class T, class NonZero>
std::size_t first_nonzero(std::span<const T> v, int32_t n, NonZero is_nonzero) {
  for (std::size_t i = 0; i < std::size_t(n); ++i)
    if (is_nonzero(v[i])) return i + 1;
  return 0;
}

// The view refers to the matrix's own storage without a copy, so it must not outlive m.
fio::MatrixView<const float> view(const fio::Mat3f& m) { return {m.a.data(), 3, 3}; }
fio::MatrixView<const int32_t> view(const fio::Mat3i& m) { return {m.a.data(), 3, 3}; }

constexpr float tiny_result = 1.1754944e-38f;

}  // namespace

// ---- proportionality -----------------------------------------------------------------------

bool co_linear_c(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b, int32_t n) {
  if (n <= 0) return true;
  if (!fits(a.size(), n) || !fits(b.size(), n)) return false;
  const double eps = epsg;
  const auto nonzero = [eps](std::complex<float> z) { return modulus(z) > eps; };
  std::size_t ia = first_nonzero(a, n, nonzero), ib = first_nonzero(b, n, nonzero);
  // Proportional vectors have their first significant element at the same position. Two null
  // vectors count as proportional, a null vector and another one do not.
  if (ia != ib) return false;
  if (ia == 0) return true;
  // The element of b at this position exceeds the tolerance, so the division is sound. It is
  // carried out in double and then rounded to single precision for the comparison.
  const std::complex<float> r(std::complex<double>(a[ia - 1]) / std::complex<double>(b[ia - 1]));
  for (std::size_t i = 0; i < std::size_t(n); ++i)
    if (modulus(a[i] - r * b[i]) > eps) return false;
  return true;
}

bool co_linear_i(std::span<const int32_t> a, std::span<const int32_t> b, int32_t n) {
  if (n <= 0) return true;
  if (!fits(a.size(), n) || !fits(b.size(), n)) return false;
  const auto nonzero = [](int32_t x) { return x != 0; };
  std::size_t ia = first_nonzero(a, n, nonzero), ib = first_nonzero(b, n, nonzero);
  if (ia != ib) return false;
  if (ia == 0) return true;
  // For a = (0, 2, 4) and b = (0, 1, 2) both first positions are 2, so r = 2 and every difference
  // is 0. The later test uses an absolute tolerance, not one scaled with the elements.
  const float r = float(a[ia - 1]) / float(b[ia - 1]);
  for (std::size_t i = 0; i < std::size_t(n); ++i)
    if (std::fabs(float(a[i]) - r * float(b[i])) > epsg) return false;
  return true;
}

bool co_linear_r(std::span<const float> a, std::span<const float> b, int32_t n) {
  if (n <= 0) return true;
  if (!fits(a.size(), n) || !fits(b.size(), n)) return false;
  const auto nonzero = [](float x) { return std::fabs(x) > epsg; };
  std::size_t ia = first_nonzero(a, n, nonzero), ib = first_nonzero(b, n, nonzero);
  if (ia != ib) return false;
  if (ia == 0) return true;
  const float r = a[ia - 1] / b[ia - 1];
  for (std::size_t i = 0; i < std::size_t(n); ++i)
    if (std::fabs(a[i] - r * b[i]) > epsg) return false;
  return true;
}

// ---- common prime factors ------------------------------------------------------------------

namespace {

bool co_prime_bounded(std::span<const int32_t> v, const int64_t* bound) {
  if (v.empty()) return false;
  int64_t m = 0;
  // A common prime factor of the non-zero elements cannot exceed the largest magnitude, so that
  // serves as the bound when the caller gives none.
  for (int32_t x : v) m = std::max(m, mag(x));
  // With a largest magnitude of 1 no prime divides every element. A vector of zeros, like an empty
  // one, is not counted as coprime.
  if (m == 1) return true;
  if (m == 0) return false;
  const int32_t np = primes_to_try(bound ? *bound : m);
  for (int32_t k = 0; k < np; ++k) {
    const int32_t p = primes[std::size_t(k)];
    bool all = true;
    for (int32_t x : v)
      if (x % p != 0) {
        all = false;
        break;
      }
    if (all) return false;
  }
  return true;
}

}  // namespace

bool co_prime(std::span<const int32_t> v) { return co_prime_bounded(v, nullptr); }
bool co_prime(std::span<const int32_t> v, int32_t bound) {
  const int64_t b = bound;
  return co_prime_bounded(v, &b);
}

void co_prime_vector(std::span<const int32_t> v, std::span<int32_t> cop, int32_t* f) {
  // The shorter span sets the length; further elements of cop are left alone.
  const std::size_t n = std::min(v.size(), cop.size());
  for (std::size_t i = 0; i < n; ++i) cop[i] = v[i];
  if (f) *f = 1;
  int64_t big = 0, small = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int64_t a = mag(v[i]);
    if (a == 0) continue;
    big = std::max(big, a);
    // The smallest non-zero magnitude limits the search, because a common factor must divide it as
    // well.
    small = small == 0 ? a : std::min(small, a);
  }
  // This return is needed for the loop below to end: a vector of zeros would be divisible by 2 for
  // ever. With a non-zero element each division makes its magnitude smaller.
  if (big <= 1) return;
  const int32_t np = primes_to_try(small);
  // The product of the primes removed divides every component; only -2^31 alone makes it
  // 2^31, which wraps to -2^31 as 32-bit arithmetic does.
  uint32_t factor = 1;
  for (int32_t k = 0; k < np; ++k) {
    const int32_t p = primes[std::size_t(k)];
    // The same prime is tried again until one element resists, which removes powers too. (12, -18,
    // 0) becomes (6, -9, 0) with 2 and (2, -3, 0) with 3, so the factor is 6.
    for (;;) {
      bool all = true;
      for (std::size_t i = 0; i < n; ++i)
        if (cop[i] % p != 0) {
          all = false;
          break;
        }
      if (!all) break;
      for (std::size_t i = 0; i < n; ++i) cop[i] /= p;
      factor *= uint32_t(p);
    }
  }
  if (f) *f = int32_t(factor);
}

// ---- equality ------------------------------------------------------------------------------

bool equal_matrix_i(fio::MatrixView<const int32_t> a, fio::MatrixView<const int32_t> b, int32_t n) {
  if (n <= 0) return true;
  // A comparison that reaches beyond either matrix answers false instead of reading outside; n may
  // be smaller than the matrices, in which case the leading n by n part is compared.
  if (n > a.rows() || n > a.cols() || n > b.rows() || n > b.cols()) return false;
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= n; ++i)
      if (a(i, j) != b(i, j)) return false;
  return true;
}
bool equal_matrix_i(const fio::Mat3i& a, const fio::Mat3i& b, int32_t n) { return equal_matrix_i(view(a), view(b), n); }

bool equal_matrix_r(fio::MatrixView<const float> a, fio::MatrixView<const float> b, int32_t n) {
  if (n <= 0) return true;
  if (n > a.rows() || n > a.cols() || n > b.rows() || n > b.cols()) return false;
  // The negated form makes a NaN difference count as unequal, which a plain test for greater than
  // the tolerance would let through.
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= n; ++i)
      if (!(std::fabs(a(i, j) - b(i, j)) <= epsg)) return false;
  return true;
}
bool equal_matrix_r(const fio::Mat3f& a, const fio::Mat3f& b, int32_t n) { return equal_matrix_r(view(a), view(b), n); }

bool equal_vector_i(std::span<const int32_t> a, std::span<const int32_t> b, int32_t n) {
  if (n <= 0) return true;
  if (!fits(a.size(), n) || !fits(b.size(), n)) return false;
  for (std::size_t i = 0; i < std::size_t(n); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool equal_vector_r(std::span<const float> a, std::span<const float> b, int32_t n) {
  if (n <= 0) return true;
  if (!fits(a.size(), n) || !fits(b.size(), n)) return false;
  for (std::size_t i = 0; i < std::size_t(n); ++i)
    if (!(std::fabs(a[i] - b[i]) <= epsg)) return false;
  return true;
}

// ---- Euclidean norm --------------------------------------------------------------------------

float euclidean_norm(int32_t n, std::span<const float> x) {
  if (n <= 0) return 0.0f;
  const std::size_t m = std::min(std::size_t(n), x.size());
  constexpr float dwarf = 3.834e-20f;
  constexpr float giant = 1.304e19f;
  // Dividing the limit by n keeps the sum of up to n squares in the middle range from overflowing.
  const float agiant = giant / float(n);
  float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;  // large, middle and small sums
  float x1max = 0.0f, x3max = 0.0f;
  for (std::size_t i = 0; i < m; ++i) {
    const float a = std::fabs(x[i]);
    if (a > dwarf && a < agiant) {
      s2 += a * a;
    } else if (a > dwarf) {
      // s1 is a sum of squares relative to the largest value so far and is rescaled when a larger
      // one arrives. For 3e19 and 4e19, s1 goes from 1 to 1 + 0.5625 and the norm is 4e19 * 1.25 =
      // 5e19, although the squares themselves would overflow.
      if (a > x1max) {
        const float q = x1max / a;
        s1 = 1.0f + s1 * (q * q);
        x1max = a;
      } else {
        const float q = a / x1max;
        s1 += q * q;
      }
    } else if (a > x3max) {
      const float q = x3max / a;
      s3 = 1.0f + s3 * (q * q);
      // Small values use the same scheme with their own maximum, so their squares do not underflow
      // to zero.
      x3max = a;
    } else if (a != 0.0f) {
      const float q = a / x3max;
      s3 += q * q;
    }
  }
  // When large values exist the small sum is left out, being too small to change the result. The
  // middle sum is divided by x1max twice, as the square of x1max could overflow.
  if (s1 != 0.0f) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0.0f) {
    // Both forms give the root of s2 + x3max^2 * s3; the larger of s2 and x3max is taken out as a
    // factor so that the quotient stays at or below 1.
    if (s2 >= x3max) return std::sqrt(s2 * (1.0f + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * (s2 / x3max + x3max * s3));
  }
  return x3max * std::sqrt(s3);
}

// ---- extreme positions -----------------------------------------------------------------------

int32_t imaxloc_i(std::span<const int32_t> a) {
  // The strict comparison keeps the first of several equal extremes. An empty span also returns 1,
  // so callers must check for that before indexing.
  std::size_t best = 0;
  for (std::size_t i = 1; i < a.size(); ++i)
    if (a[i] > a[best]) best = i;
  return int32_t(best + 1);
}
int32_t iminloc_i(std::span<const int32_t> a) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < a.size(); ++i)
    if (a[i] < a[best]) best = i;
  return int32_t(best + 1);
}
int32_t imaxloc_r(std::span<const float> a) {
  // The size serves as the mark for no candidate, so a NaN at the front cannot become the value
  // that others are compared with. If no element is a number the result is 1.
  std::size_t best = a.size();  // none yet
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i])) continue;
    if (best == a.size() || a[i] > a[best]) best = i;
  }
  return best == a.size() ? 1 : int32_t(best + 1);
}
int32_t iminloc_r(std::span<const float> a) {
  std::size_t best = a.size();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::isnan(a[i])) continue;
    if (best == a.size() || a[i] < a[best]) best = i;
  }
  return best == a.size() ? 1 : int32_t(best + 1);
}

// ---- ordered searches ------------------------------------------------------------------------

namespace {

template <class T>
int32_t locate_t(std::span<const T> xx, int32_t n, T x) {
  // n is cut to the length of the span before anything is read; an empty range gives 0, the one
  // result that is not a position.
  if (n > int32_t(xx.size())) n = int32_t(xx.size());
  if (n < 1) return 0;
  // xx(k) as 1-based
  auto at = [&](int32_t k) { return xx[std::size_t(k - 1)]; };
  if (x <= at(1)) return 1;
  if (x >= at(n)) return n;
  const bool ascending = at(1) < at(n);
  // The bounds start one place outside the table, and those places are not read, since middle lies
  // strictly between them. In the ascending table 1, 3, 5, 7, x = 4 moves lower to 2, then upper
  // to 3, and gives 2. An x equal to the inner entry 5 gives 2 as well.
  int32_t lower = 0, upper = n + 1;
  while (upper - lower > 1) {
    const int32_t middle = lower + (upper - lower) / 2;
    if (ascending == (at(middle) < x))
      lower = middle;
    else
      upper = middle;
  }
  // Only an x that compares with nothing (a NaN) leaves lower at 0; callers index xx(j) with
  // the result, so it stays within 1..n.
  return lower < 1 ? 1 : lower;
}

}  // namespace

int32_t locate_i(std::span<const int32_t> xx, int32_t n, int32_t x) { return locate_t(xx, n, x); }
int32_t locate_r(std::span<const float> xx, int32_t n, float x) { return locate_t(xx, n, x); }
int32_t locate_ib(std::span<const int32_t> xx, int32_t x) { return locate_t(xx, int32_t(xx.size()), x); }
int32_t locate_rb(std::span<const float> xx, float x) { return locate_t(xx, int32_t(xx.size()), x); }

// ---- reduction into the cell -----------------------------------------------------------------

void modulo_lat(std::span<const float> u, std::span<float> out) {
  const std::size_t n = std::min(u.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Adding 10 makes values from -10 up non-negative before the whole part is cut off: -0.25
    // becomes 9.75 and then 0.75.
    const float t = u[i] + 10.0f;
    out[i] = t - std::trunc(t);
  }
}
std::array<float, 3> modulo_lat(const std::array<float, 3>& u) {
  std::array<float, 3> r{};
  modulo_lat(u, r);
  return r;
}

float whole_steps_into_cell(float& v, float top) {
  // Infinite and NaN values have no whole part to remove; v is left as it is and no steps are
  // counted.
  if (!std::isfinite(v)) return 0.0f;
  float steps = 0.0f;
  if (v < 0.0f) {
    // Each step up to the last is exact, and the last rounds the exact v - floor(v) once:
    // so does this single subtraction.
    const float n = std::floor(v);
    v -= n;
    steps = -n;
  }
  // This test follows the first one because a tiny negative v can round up to 1: -1e-9 becomes 1
  // with one step, and is then brought to 0 with the step taken back. The result is the signed
  // number of whole steps added to v, so 2.25 with top = 1 gives 0.25 and -2.
  if (v >= top) {
    // From v >= 0 on, taking a whole number of at most v away is exact.
    const float n = std::floor(v);
    v -= n;
    steps -= n;
    // With top below 1 the fraction itself can still reach it. For top = 0.999, v = 0.9995 loses
    // one more step and ends slightly below zero.
    if (v >= top) {
      v -= 1.0f;
      steps -= 1.0f;
    }
  }
  return steps;
}

// ---- metric norms and scalar products --------------------------------------------------------

namespace {

// x' G y with G * y accumulated column by column in single precision; each component of the
// product gathers its terms in the order of the columns, so no work vector is needed.
template <class X, class Y>
float metric_product(std::span<const X> x, std::span<const Y> y, fio::MatrixView<const float> g) {
  // The length comes from x alone; the callers check beforehand that g is n by n and, for two
  // vectors, that y has the same length.
  const int32_t n = int32_t(x.size());
  float s = 0.0f;
  for (int32_t k = 1; k <= n; ++k) {
    float p = 0.0f;
    for (int32_t j = 1; j <= n; ++j) p += g(k, j) * float(y[std::size_t(j - 1)]);
    s += float(x[std::size_t(k - 1)]) * p;
  }
  return s;
}

bool square_of(fio::MatrixView<const float> g, std::size_t n) {
  // Exact agreement is required, so a larger matrix is refused as well and not used in part.
  return g.rows() == int(n) && g.cols() == int(n);
}

}  // namespace

float norm_i(std::span<const int32_t> x, fio::MatrixView<const float> g) {
  // A mismatch is answered with the smallest normal float instead of an error, so the result
  // differs from the exact 0 of a null vector.
  if (!square_of(g, x.size())) return tiny_result;
  // With a diagonal metric of 4, 9, 16 and x = (1, 1, 0) this is the root of 13. The metric should
  // be positive definite, as a negative product has no real root.
  return std::sqrt(metric_product(x, x, g));
}
float norm_i(std::span<const int32_t> x, const fio::Mat3f& g) { return norm_i(x, view(g)); }
float norm_r(std::span<const float> x, fio::MatrixView<const float> g) {
  if (!square_of(g, x.size())) return tiny_result;
  return std::sqrt(metric_product(x, x, g));
}
float norm_r(std::span<const float> x, const fio::Mat3f& g) { return norm_r(x, view(g)); }
float scalar_i(std::span<const int32_t> x, std::span<const int32_t> y, fio::MatrixView<const float> g) {
  if (!square_of(g, x.size()) || y.size() != x.size()) return tiny_result;
  return metric_product(x, y, g);
}
float scalar_i(std::span<const int32_t> x, std::span<const int32_t> y, const fio::Mat3f& g) {
  return scalar_i(x, y, view(g));
}
float scalar_r(std::span<const float> x, std::span<const float> y, fio::MatrixView<const float> g) {
  if (!square_of(g, x.size()) || y.size() != x.size()) return tiny_result;
  return metric_product(x, y, g);
}
float scalar_r(std::span<const float> x, std::span<const float> y, const fio::Mat3f& g) {
  return scalar_r(x, y, view(g));
}

// ---- integer tests ---------------------------------------------------------------------------

bool zbelongn(float x) { return std::fabs(float(fio::nint(x)) - x) <= epsg; }

bool zbelongv(std::span<const float> v) {
  for (float x : v)
    if (!zbelongn(x)) return false;
  return true;
}

bool zbelongm(fio::MatrixView<const float> m) {
  for (int32_t j = 1; j <= m.cols(); ++j)
    for (int32_t i = 1; i <= m.rows(); ++i)
      if (!zbelongn(m(i, j))) return false;
  return true;
}
bool zbelongm(const fio::Mat3f& m) { return zbelongm(view(m)); }

}  // namespace murv
