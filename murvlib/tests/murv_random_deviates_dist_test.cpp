// Random deviates: reproducibility from a seed, a Kolmogorov-Smirnov check and moment bounds
// per distribution against its exact distribution function, the parameter checks and their
// messages, ln Gamma against SciPy and the seeding dialogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_random_deviates.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

// Each generator is sampled through draw or draw_int and the sample is compared with a reference
// law computed here from lgamma, series, continued fractions or Simpson integration, often with a
// check of mean and variance as well. The random stream, the saved constants and the error record
// live in the global random_deviates_state, so the fixture resets and reseeds it before each test.
// Sampling lambdas for generators with a first flag usually pass true on the opening draw and
// false afterwards, which sets the constants up once per parameter set. The later tests cover
// rejected parameters, permutations, ln Gamma and the seeding prompt.
constexpr double kPi = 3.141592653589793;
// kKs is tied to this size: the usual bound 2 exp(-2 n d^2) gives 2 exp(-16), about 2e-7, for n =
// 20000 and d = 0.02. A smaller sample needs a larger limit.
constexpr int kN = 20000;
// Critical KS distance for 20000 draws at a significance far below any flake (about 1e-7);
// a wrong formula misses by far more.
constexpr double kKs = 0.02;

void seed(int32_t a, int32_t b) {
  const int32_t s[2] = {a, b};
  random_seed_put(s);
}

class Deviates : public ::testing::Test {
 protected:
  // The order matters: reset() goes back to the default seed, so seeding first would lose these
  // values.
  void SetUp() override {
    random_deviates_state.reset();
    seed(12345, 678);
  }
};

// The sample is taken by value because it is sorted here; the caller keeps its draws in their
// original order.
double ks_continuous(std::vector<double> x, const std::function<double(double)>& cdf) {
  std::sort(x.begin(), x.end());
  const double n = double(x.size());
  double d = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double f = cdf(x[i]);
    // The empirical function jumps from i/n to (i+1)/n at the sorted point i, so the gap is
    // measured on both sides of the jump. A single draw with cdf 0.9 gives max(0.9, 0.1) = 0.9.
    d = std::max({d, std::abs(f - double(i) / n), std::abs(f - double(i + 1) / n)});
  }
  return d;
}

// Largest distance between the empirical and exact distribution functions over the integers.
double ks_discrete(const std::vector<int32_t>& k, const std::function<double(int32_t)>& pmf) {
  // The sample must not be empty, since both iterators are dereferenced.
  int32_t lo = *std::min_element(k.begin(), k.end()), hi = *std::max_element(k.begin(), k.end());
  std::vector<int> count(std::size_t(hi - lo + 1), 0);
  for (int32_t v : k) ++count[std::size_t(v - lo)];
  double cdf = 0.0, ecdf = 0.0, d = 0.0;
  // The laws tested start at 0, so the mass below the smallest draw goes into cdf first. With lo =
  // 3 the loop adds pmf(0), pmf(1) and pmf(2).
  for (int32_t j = 0; j < lo; ++j) cdf += pmf(j);
  for (int32_t v = lo; v <= hi; ++v) {
    cdf += pmf(v);
    ecdf += double(count[std::size_t(v - lo)]) / double(k.size());
    // Both functions step at the same integers, so one comparison after both have been updated is
    // enough, unlike the two-sided one in ks_continuous.
    d = std::max(d, std::abs(cdf - ecdf));
  }
  return d;
}

// Distribution function of a density on [lo, hi] by Simpson's rule on a fine grid.
std::function<double(double)> numeric_cdf(std::function<double(double)> pdf, double lo, double hi, int cells = 20000) {
  // The table is shared because the returned function outlives this call and may be copied. Entry
  // i holds the integral from lo to lo + i h.
  auto grid = std::make_shared<std::vector<double>>(std::size_t(cells) + 1, 0.0);
  const double h = (hi - lo) / cells;
  for (int i = 0; i < cells; ++i) {
    const double a = lo + i * h;
    (*grid)[std::size_t(i) + 1] = (*grid)[std::size_t(i)] + h / 6.0 * (pdf(a) + 4.0 * pdf(a + h / 2) + pdf(a + h));
  }
  // Dividing by the whole integral normalises the result, so callers can pass a density without
  // its constant, such as exp(k cos x).
  const double total = grid->back();
  return [grid, lo, h, cells, total](double x) {
    if (x <= lo) return 0.0;
    // Interpolates linearly between grid points. With lo = 0 and h = 0.001, x = 2.5005 gives i =
    // 2500 and f = 0.5, halfway between entries 2500 and 2501.
    double u = (x - lo) / h;
    int i = int(u);
    // Keeps the index i + 1 below inside the table when x is at or beyond hi.
    if (i >= cells) return 1.0;
    double f = u - i;
    return ((*grid)[std::size_t(i)] * (1 - f) + (*grid)[std::size_t(i) + 1] * f) / total;
  };
}

// Regularised lower incomplete gamma P(s, x): series or continued fraction.
double gammp(double s, double x) {
  if (x <= 0) return 0.0;
  const double gln = std::lgamma(s);
  // The series converges quickly below s + 1 and the continued fraction above it. For s = 1 and x
  // = 1 the series sums to e - 1, and the factor exp(-1) turns that into 0.632 = 1 - 1/e.
  if (x < s + 1) {
    double ap = s, sum = 1.0 / s, del = sum;
    for (int n = 0; n < 1000; ++n) {
      ap += 1;
      del *= x / ap;
      sum += del;
      if (std::abs(del) < std::abs(sum) * 1e-15) break;
    }
    return sum * std::exp(-x + s * std::log(x) - gln);
  }
  // Lentz's method: c starts at a huge value in place of infinity, and h collects the product of
  // the successive ratios d c.
  double b = x + 1 - s, c = 1e300, d = 1 / b, h = d;
  for (int i = 1; i < 1000; ++i) {
    double an = -i * (i - s);
    b += 2;
    d = an * d + b;
    // A denominator of zero would make the next division blow up, so it is replaced by a tiny
    // number.
    if (std::abs(d) < 1e-300) d = 1e-300;
    c = b + an / c;
    if (std::abs(c) < 1e-300) c = 1e-300;
    d = 1 / d;
    double del = d * c;
    h *= del;
    if (std::abs(del - 1) < 1e-15) break;
  }
  // The fraction gives the upper tail, hence the complement.
  return 1.0 - std::exp(-x + s * std::log(x) - gln) * h;
}

// Regularised incomplete beta I_x(a, b) by its continued fraction.
double betai(double a, double b, double x) {
  // The end points are answered directly because the logarithms of x and 1 - x below would be
  // infinite there.
  if (x <= 0) return 0.0;
  if (x >= 1) return 1.0;
  auto cf = [](double a, double b, double x) {
    double qab = a + b, qap = a + 1, qam = a - 1, c = 1, d = 1 - qab * x / qap;
    if (std::abs(d) < 1e-300) d = 1e-300;
    d = 1 / d;
    double h = d;
    for (int m = 1; m < 3000; ++m) {
      int m2 = 2 * m;
      // Each pass takes two steps of the fraction, first the even coefficient and then the odd
      // one; convergence is judged after the odd step only.
      double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
      d = 1 + aa * d;
      if (std::abs(d) < 1e-300) d = 1e-300;
      c = 1 + aa / c;
      if (std::abs(c) < 1e-300) c = 1e-300;
      d = 1 / d;
      h *= d * c;
      aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
      d = 1 + aa * d;
      if (std::abs(d) < 1e-300) d = 1e-300;
      c = 1 + aa / c;
      if (std::abs(c) < 1e-300) c = 1e-300;
      d = 1 / d;
      double del = d * c;
      h *= del;
      if (std::abs(del - 1) < 1e-15) break;
    }
    return h;
  };
  // The factor x^a (1-x)^b / B(a, b) is formed from logarithms so that large gamma functions do
  // not overflow.
  const double bt = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) +
                             b * std::log(1 - x));
  // The fraction converges fast only below this point; beyond it the symmetry I_x(a, b) = 1 -
  // I_(1-x)(b, a) is used. For a = 2 and b = 5 the switch is at 3/9, so x = 0.5 takes the second
  // form.
  if (x < (a + 1) / (a + b + 2)) return bt * cf(a, b, x) / a;
  return 1.0 - bt * cf(b, a, 1 - x) / b;
}

// Calls f once per element and in order, which the lambdas that clear their first flag after the
// opening draw rely on.
std::vector<double> draw(const std::function<float()>& f, int n = kN) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (auto& x : v) x = double(f());
  return v;
}
std::vector<int32_t> draw_int(const std::function<int32_t()>& f, int n = kN) {
  std::vector<int32_t> v(static_cast<std::size_t>(n));
  for (auto& x : v) x = f();
  return v;
}

template <class T>
void expect_moments(const std::vector<T>& v, double mean, double var, const char* what) {
  double m = 0, s = 0;
  for (T x : v) m += double(x);
  m /= double(v.size());
  for (T x : v) s += (double(x) - m) * (double(x) - m);
  s /= double(v.size() - 1);
  // Six standard errors of the mean: 0.042 for unit variance and 20000 draws.
  EXPECT_NEAR(m, mean, 6.0 * std::sqrt(var / double(v.size()))) << what;
  // The variance bound is relative so that it scales with the law. For exponential draws the
  // sample variance has a relative spread of about sqrt(8/20000) = 0.02, a quarter of the bound.
  EXPECT_NEAR(s, var, 0.08 * var) << what;
}

}  // namespace

TEST_F(Deviates, SeededGeneratorIsReproducible) {
  EXPECT_EQ(random_seed_size(), 2);
  seed(7, 11);
  std::vector<float> a(50), b(50);
  for (float& x : a) x = random_number();
  seed(7, 11);
  for (float& x : b) x = random_number();
  EXPECT_EQ(a, b);
  EXPECT_EQ(random_seed_get(), (std::vector<int32_t>{7, 11}));
  // Changing only the second seed word must already change the first draw.
  seed(7, 12);
  EXPECT_NE(random_number(), a[0]);
  // reset() returns to the default seed.
  random_deviates_state.reset();
  const float d0 = random_number();
  random_number();
  random_deviates_state.reset();
  // Two numbers were drawn before the reset, so equality shows that the position in the stream is
  // restored too.
  EXPECT_EQ(random_number(), d0);
  // Uniforms lie strictly inside (0, 1).
  auto u = draw([] { return random_number(); });
  for (double x : u) ASSERT_TRUE(x > 0.0 && x < 1.0);
  EXPECT_LT(ks_continuous(u, [](double x) { return x; }), kKs);
}

TEST_F(Deviates, NormalExponentialWeibullCauchy) {
  // erfc keeps its precision in the lower tail, where 1 + erf would cancel.
  auto phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  auto n1 = draw([] { return random_normal(); });
  EXPECT_LT(ks_continuous(n1, phi), kKs);
  expect_moments(n1, 0.0, 1.0, "normal");
  for (int method : {2, 3}) {
    auto v = draw([method] {
      float x = 0;
      random_normal_by_method(method, x);
      return x;
    });
    EXPECT_LT(ks_continuous(v, phi), kKs) << method;
    expect_moments(v, 0.0, 1.0, "normal by method");
  }
  // Method 1 must leave the output argument untouched, so a value set beforehand has to survive
  // the call.
  float keep = 42.0f;
  random_normal_by_method(1, keep);
  EXPECT_EQ(keep, 42.0f);

  auto e = draw([] { return random_exponential(); });
  EXPECT_LT(ks_continuous(e, [](double x) { return 1 - std::exp(-x); }), kKs);
  expect_moments(e, 1.0, 1.0, "exponential");

  auto w = draw([] { return random_Weibull(2.5f); });
  EXPECT_LT(ks_continuous(w, [](double x) { return x <= 0 ? 0 : 1 - std::exp(-std::pow(x, 2.5)); }), kKs);

  // The Cauchy law has no mean or variance, so only the distribution function is compared.
  auto c = draw([] { return random_Cauchy(); });
  EXPECT_LT(ks_continuous(c, [](double x) { return 0.5 + std::atan(x) / kPi; }), kKs);
}

TEST_F(Deviates, GammaChiSquareBeta) {
  // The shapes lie below, at and above 1; the separate small and large routines both refuse a
  // shape of exactly 1.
  for (float s : {0.3f, 1.0f, 2.5f, 9.0f}) {
    bool first = true;
    auto v = draw([&] {
      float x = random_gamma(s, first);
      first = false;
      return x;
    });
    EXPECT_FALSE(random_deviates_state.error.failed);
    EXPECT_LT(ks_continuous(v, [s](double x) { return gammp(double(s), x); }), kKs) << s;
    expect_moments(v, double(s), double(s), "gamma");
  }
  // A chi-square deviate is twice a gamma deviate of shape ndf/2, hence the halved arguments to
  // gammp. ndf = 1, 2 and 5 give the shapes 0.5, 1 and 2.5.
  for (int32_t ndf : {1, 2, 5}) {
    bool first = true;
    auto v = draw([&] {
      float x = random_chisq(ndf, first);
      first = false;
      return x;
    });
    EXPECT_LT(ks_continuous(v, [ndf](double x) { return gammp(0.5 * ndf, 0.5 * x); }), kKs) << ndf;
  }
  struct Ab {
    float a, b;
  };
  // The pairs have both parameters below 1, both above 1, and one on each side.
  for (Ab p : {Ab{0.5f, 0.5f}, Ab{2.0f, 5.0f}, Ab{4.0f, 1.5f}, Ab{0.7f, 3.0f}}) {
    bool first = true;
    auto v = draw([&] {
      float x = random_beta(p.a, p.b, first);
      first = false;
      return x;
    });
    EXPECT_LT(ks_continuous(v, [p](double x) { return betai(double(p.a), double(p.b), x); }), kKs) << p.a << " " << p.b;
    // The variance is m(1-m)/(a+b+1): for a = 2 and b = 5, m = 0.286 and the variance is 0.204/8 =
    // 0.0255.
    const double m = double(p.a) / double(p.a + p.b);
    expect_moments(v, m, m * (1 - m) / double(p.a + p.b + 1.0f), "beta");
  }
}

// A call with first = false draws with the constants of the last call with first = true, its
// own parameters ignored; before any such call it makes them from its own parameters instead
// of rejecting for ever with zero constants.
TEST_F(Deviates, SavedConstantsOfEarlierCalls) {
  random_gamma(9.0f, true);
  // Had the shape 2 been used, the mean would be near 2, far outside the tolerance of 0.13 around
  // 9.
  auto v = draw([] { return random_gamma(2.0f, false); }, 20000);
  expect_moments(v, 9.0, 9.0, "gamma with the constants of shape 9");

  random_deviates_state.reset();
  // There is no reset between the two shapes, so the call with 0.4 follows one for a shape above 1
  // and must still give a finite value.
  for (float s : {2.5f, 0.4f}) {
    const float x = random_gamma(s, false);
    EXPECT_TRUE(x >= 0.0f && std::isfinite(x)) << s;
  }
  random_deviates_state.reset();
  EXPECT_GE(random_chisq(1, false), 0.0f);
  EXPECT_GE(random_chisq(6, false), 0.0f);
  random_deviates_state.reset();
  EXPECT_GT(random_inv_gauss(2.0f, 3.0f, false), 0.0f);
  EXPECT_FALSE(random_deviates_state.error.failed);
  random_deviates_state.reset();
  const float b = random_beta(2.0f, 5.0f, false);
  EXPECT_TRUE(b > 0.0f && b < 1.0f);
  random_deviates_state.reset();
  for (int32_t n : {20, 400}) {  // inversion and BTPE branches
    const int32_t k = random_binomial_btpe(n, 0.3f, false);
    EXPECT_TRUE(k >= 0 && k <= n) << n;
  }
  random_deviates_state.reset();
  const int32_t k = random_binomial_inversion(20, 0.3f, false);
  EXPECT_TRUE(k >= 0 && k <= 20);
}

TEST_F(Deviates, StudentTRecomputesForNewDegreesOfFreedom) {
  // Half of I_x(m/2, 1/2) at x = m/(m + t^2) is the area of one tail. At t = 0, x is 1 and the
  // result is 0.5.
  auto tcdf = [](int32_t m) {
    return [m](double t) {
      const double ib = 0.5 * betai(0.5 * m, 0.5, m / (m + t * t));
      return t > 0 ? 1 - ib : ib;
    };
  };
  // The degrees of freedom go up, down and up again, and no first flag is passed: random_t has to
  // notice the change itself, with t_m recording the value in use.
  for (int32_t m : {1, 2, 5, 3, 30}) {
    auto v = draw([m] { return random_t(m); });
    EXPECT_EQ(random_deviates_state.t_m, m);
    EXPECT_LT(ks_continuous(v, tcdf(m)), kKs) << m;
    // The heavy tails, where a bad rejection bound shows first.
    if (m <= 3) {
      // For m = 3 the two tails beyond 4 hold about 0.028, or 560 of the 20000 draws; the 20
      // percent margin is then nearly five standard deviations.
      const double tail = 2.0 * (1.0 - tcdf(m)(4.0));
      const double seen = double(std::count_if(v.begin(), v.end(), [](double x) { return std::abs(x) > 4.0; })) / kN;
      EXPECT_NEAR(seen, tail, 0.2 * tail) << m;
    }
  }
}

TEST_F(Deviates, InverseGaussianAndVonMises) {
  struct Hb {
    float h, b;
  };
  // Negative zero compares equal to zero, so h = -0.0 has to be accepted although -1 is refused.
  for (Hb p : {Hb{2.0f, 3.0f}, Hb{0.5f, 1.0f}, Hb{-0.0f, 4.0f}}) {
    bool first = true;
    auto v = draw([&] {
      float x = random_inv_gauss(p.h, p.b, first);
      first = false;
      return x;
    });
    ASSERT_FALSE(random_deviates_state.error.failed) << random_deviates_state.error.text();
    // The guard returns 0 at the lower limit, where 1 / x would divide by zero; numeric_cdf
    // evaluates the density there.
    auto pdf = [p](double x) {
      return x <= 0 ? 0.0 : std::pow(x, double(p.h) - 1) * std::exp(-0.5 * double(p.b) * (x + 1 / x));
    };
    EXPECT_LT(ks_continuous(v, numeric_cdf(pdf, 0.0, 80.0, 80000)), kKs) << p.h << " " << p.b;
  }
  for (float k : {0.3f, 1.0f, 4.0f, 9.5f}) {
    bool first = true;
    auto v = draw([&] {
      float x = random_von_Mises(k, first);
      first = false;
      return x;
    });
    ASSERT_FALSE(random_deviates_state.error.failed) << k;
    // The slack is needed because pi rounded to float is about 9e-8 larger than kPi.
    for (double x : v) ASSERT_LE(std::abs(x), kPi + 1e-6);
    auto pdf = [k](double x) { return std::exp(double(k) * std::cos(x)); };
    EXPECT_LT(ks_continuous(v, numeric_cdf(pdf, -kPi, kPi)), kKs) << k;
  }
  random_von_Mises(0.3f, true);
  EXPECT_EQ(random_deviates_state.vm_nk, 1);
  // 9.5 lies just under the refused value 10, so the longest setup tried here must finish without
  // an error.
  random_von_Mises(9.5f, true);
  EXPECT_EQ(random_deviates_state.vm_nk, 20);
  EXPECT_FALSE(random_deviates_state.error.failed);
  random_von_Mises(10.0f, true);
  EXPECT_EQ(random_deviates_state.error.text(), "Error in argument k for random_von_Mises");
  // Integral of exp(k cos) over [0, pi] is pi I0(k).
  EXPECT_NEAR(von_Mises_integral(0.0, kPi, 2.0), float(kPi * std::cyl_bessel_i(0.0, 2.0)), 2e-3f);
}

TEST_F(Deviates, MultivariateNormal) {
  // A 1x1 covariance 4 with mean 1 gives 1 + 2 z for the normal deviate z of the same draws.
  seed(99, 1);
  const float z = random_normal();
  seed(99, 1);
  float h[1] = {1.0f}, d[1] = {4.0f}, f[1] = {0.0f}, x[1] = {0.0f};
  int32_t ier = -1;
  random_mvnorm(1, h, d, f, true, x, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_FLOAT_EQ(x[0], 1.0f + 2.0f * z);

  // Three dimensions: the sample covariance matches (upper triangle packed by columns).
  const float cov[3][3] = {{2.0f, 0.6f, -0.4f}, {0.6f, 1.0f, 0.3f}, {-0.4f, 0.3f, 1.5f}};
  // Element (i, j) with i <= j sits at j(j+1)/2 + i; (1, 2) lands at 3 + 1 = 4.
  float dp[6] = {cov[0][0], cov[0][1], cov[1][1], cov[0][2], cov[1][2], cov[2][2]};
  float hm[3] = {1.0f, -2.0f, 0.5f}, fp[6], xs[3];
  double sum[3] = {}, sxy[3][3] = {};
  for (int n = 0; n < kN; ++n) {
    // Only the first call has first = true and fills fp, which starts uninitialised; the later
    // calls reuse it, so it must stay in place for the whole loop.
    random_mvnorm(3, hm, dp, fp, n == 0, xs, ier);
    ASSERT_EQ(ier, 0);
    for (int i = 0; i < 3; ++i) {
      sum[i] += double(xs[i]);
      // Deviations are taken from the true mean, so dividing by kN rather than kN - 1 gives an
      // unbiased covariance.
      for (int j = 0; j < 3; ++j) sxy[i][j] += double(xs[i] - hm[i]) * double(xs[j] - hm[j]);
    }
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(sum[i] / kN, double(hm[i]), 0.05);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(sxy[i][j] / kN, double(cov[i][j]), 0.06) << i << j;
  }
  // Not positive definite, and a singular (semi-definite) covariance.
  float bad[3] = {1.0f, 2.0f, 1.0f};
  float h2[2] = {0, 0}, f2[3], x2[2] = {7, 7};
  random_mvnorm(2, h2, bad, f2, true, x2, ier);
  EXPECT_EQ(ier, 1);
  EXPECT_EQ(x2[0], 7.0f);
  // All entries are 1, so the determinant is 0 and the two variables are perfectly correlated:
  // with zero means both components must come out equal, and not NaN from a zero pivot.
  float semi[3] = {1.0f, 1.0f, 1.0f};
  random_mvnorm(2, h2, semi, f2, true, x2, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_FALSE(std::isnan(x2[1]));
  EXPECT_FLOAT_EQ(x2[0], x2[1]);
  random_mvnorm(0, h2, semi, f2, true, x2, ier);
  EXPECT_EQ(random_deviates_state.error.text(), "Size Of Vector Is Non Positive");
  random_mvnorm(3, h2, semi, f2, true, x2, ier);  // arrays too short for n = 3
  EXPECT_TRUE(random_deviates_state.error.failed);
}

TEST_F(Deviates, PoissonFamily) {
  EXPECT_EQ(random_Poisson(0.0f), 0);
  // The fraction is cut towards zero, so -2.7 gives -2 and not -3.
  EXPECT_EQ(random_Poisson(-2.7f), -2);
  auto pois = [](double mu) {
    // Working with logarithms keeps mu^k and k! from overflowing at means such as 800.
    return [mu](int32_t k) { return k < 0 ? 0.0 : std::exp(-mu + k * std::log(mu) - std::lgamma(k + 1.0)); };
  };
  // Below 30 the product of uniforms is exact; the normal approximations above are checked
  // against the Poisson law within their accuracy.
  for (float mu : {0.5f, 4.0f, 29.9f, 30.0f, 120.0f, 800.0f}) {
    auto v = draw_int([mu] { return random_Poisson(mu); });
    for (int32_t k : v) ASSERT_GE(k, 0);
    EXPECT_LT(ks_discrete(v, pois(double(mu))), mu < 30.0f ? kKs : 0.03) << mu;
    expect_moments(v, double(mu), double(mu), "Poisson");
  }
  auto v = draw_int([] { return random_Poisson_by_product(6.5f); });
  EXPECT_LT(ks_discrete(v, pois(6.5)), kKs);
  for (int32_t method : {2, 3})
    for (int32_t approx : {0, 1}) {
      auto a = draw_int([=] { return random_Poisson_normal_approx(200.0f, method, approx); });
      EXPECT_LT(ks_discrete(a, pois(200.0)), 0.03) << method << approx;
    }
  EXPECT_EQ(random_Poisson_normal_approx(200.0f, 2, 2), 0);
  EXPECT_EQ(random_Poisson_normal_approx(200.0f, 7, 0), 200);  // no normal deviate: z = 0
  // A mean whose exp(-mean) underflows ends (the product alone never would).
  EXPECT_GT(random_Poisson_by_product(1000.0f), 800);
}

TEST_F(Deviates, BinomialAndNegativeBinomial) {
  auto binom = [](int32_t n, double p) {
    return [n, p](int32_t k) {
      if (k < 0 || k > n) return 0.0;
      return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * std::log(p) +
                      (n - k) * std::log(1 - p));
    };
  };
  struct Np {
    int32_t n;
    float p;
  };
  // The cases mix small and large n p, from 6 up to 750, with p below, at and above one half.
  for (Np c : {Np{20, 0.3f}, Np{10, 0.9f}, Np{200, 0.4f}, Np{1000, 0.75f}, Np{50, 0.5f}}) {
    bool first = true;
    auto a = draw_int([&] {
      int32_t k = random_binomial_btpe(c.n, c.p, first);
      first = false;
      return k;
    });
    for (int32_t k : a) ASSERT_TRUE(k >= 0 && k <= c.n);
    EXPECT_LT(ks_discrete(a, binom(c.n, double(c.p))), kKs) << "btpe " << c.n << " " << c.p;
    first = true;
    auto b = draw_int([&] {
      int32_t k = random_binomial_inversion(c.n, c.p, first);
      first = false;
      return k;
    });
    EXPECT_LT(ks_discrete(b, binom(c.n, double(c.p))), kKs) << "inversion " << c.n << " " << c.p;
    expect_moments(b, c.n * double(c.p), c.n * double(c.p) * (1 - double(c.p)), "binomial");
  }
  // A probability that is not a number, or zero trials, must return 0 instead of looping.
  EXPECT_EQ(random_binomial_btpe(100, std::nanf(""), true), 0);
  EXPECT_EQ(random_binomial_btpe(0, 0.5f, true), 0);
  double total = 0;
  for (int32_t r = 0; r <= 12; ++r) total += double(binomial_probability(12, 0.35f, r));
  EXPECT_NEAR(total, 1.0, 1e-6);
  EXPECT_NEAR(binomial_probability(5, 0.5f, 2), 10.0f / 32.0f, 1e-6f);

  auto negbin = [](double sk, double p) {
    return [sk, p](int32_t k) {
      // Here p is the factor gained with each further count and 1 - p is raised to sk, so the mean
      // is sk p/(1-p): 2 for sk = 3 and p = 0.4. lgamma allows a fractional sk.
      return std::exp(std::lgamma(sk + k) - std::lgamma(sk) - std::lgamma(k + 1.0) + sk * std::log(1 - p) +
                      k * std::log(p));
    };
  };
  struct Sp {
    float sk, p;
  };
  for (Sp c : {Sp{3.0f, 0.4f}, Sp{2.5f, 0.7f}, Sp{4.3f, 0.85f}, Sp{0.6f, 0.2f}}) {
    auto v = draw_int([c] { return random_neg_binomial(c.sk, c.p); });
    ASSERT_FALSE(random_deviates_state.error.failed);
    EXPECT_LT(ks_discrete(v, negbin(double(c.sk), double(c.p))), kKs) << c.sk << " " << c.p;
  }
}

TEST_F(Deviates, ParameterChecksAndMessages) {
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  float f1[1], x1[1], h1[1] = {0}, d1[1] = {1};
  int32_t ier;
  const Case cases[] = {
      {[] { random_beta(0.0f, 1.0f, true); }, "Impermissible Shape Parameter Value(s)"},
      {[] { random_beta(1.0f, -2.0f, true); }, "Impermissible Shape Parameter Value(s)"},
      {[] { random_gamma(0.0f, true); }, "Shape Parameter Value Must Be Positive"},
      {[] { random_chisq(0, true); }, "Shape Parameter Value Must Be Positive"},
      {[] { random_gamma(1e-39f, true); }, "Shape Parameter Value Too Small"},
      {[] { random_gamma_small(1e-39f, true); }, "Shape Parameter Value Too Small"},
      {[] { random_gamma_large(1.0f, true); }, "Impermissible Shape Parameter Value"},
      {[] { random_gamma_small(1.0f, true); }, "Shape Parameter Value Outside Permitted Range"},
      {[] { random_gamma_small(0.0f, true); }, "Shape Parameter Value Outside Permitted Range"},
      {[] { random_inv_gauss(-1.0f, 1.0f, true); }, "Impermissible Distribution Parameter Values"},
      {[] { random_inv_gauss(1.0f, 0.0f, true); }, "Impermissible Distribution Parameter Values"},
      {[] { random_inv_gauss(std::nanf(""), 1.0f, true); }, "Impermissible Distribution Parameter Values"},
      {[] { random_inv_gauss(1e20f, 1.0f, true); }, "The Ratio H:B Is Too Small"},
      {[] { random_inv_gauss(0.5f, 1e-10f, true); }, "The Value Of B Is Too Small"},
      {[&] { random_mvnorm(0, h1, d1, f1, true, x1, ier); }, "Size Of Vector Is Non Positive"},
      {[] { random_neg_binomial(0.0f, 0.5f); }, "impermissible distribution parameter values"},
      {[] { random_neg_binomial(1.0f, 1.0f); }, "impermissible distribution parameter values"},
      {[] { random_neg_binomial(200.0f, 0.5f); }, " P Is Too Large For This Value Of Sk"},
      {[] { random_t(0); }, "Impermissible Degrees Of Freedom"},
      {[] { random_von_Mises(-1.0f, true); }, "Error in argument k for random_von_Mises"},
      {[] { random_von_Mises(10.0f, true); }, "Error in argument k for random_von_Mises"},
  };
  for (const Case& c : cases) {
    // Clearing the record before each case keeps the failure of the previous one from satisfying
    // the checks.
    init_err_random();
    c.call();
    EXPECT_TRUE(random_deviates_state.error.failed) << c.message;
    EXPECT_EQ(random_deviates_state.error.text(), c.message);
  }
  // A good call clears an earlier failure.
  random_t(0);
  random_t(4);
  EXPECT_FALSE(random_deviates_state.error.failed);
  // The stored message has a fixed length of 150 characters, while text() compared equal to the
  // short messages above, so it returns them without padding.
  EXPECT_EQ(random_deviates_state.error.message.size(), 150u);
}

TEST_F(Deviates, PermutationsAndLogGamma) {
  EXPECT_EQ(random_order(1), (std::vector<int32_t>{1}));
  EXPECT_TRUE(random_order(0).empty());
  std::vector<int32_t> p = random_order(50);
  std::vector<int32_t> s = p;
  std::sort(s.begin(), s.end());
  std::vector<int32_t> id(50);
  std::iota(id.begin(), id.end(), 1);
  EXPECT_EQ(s, id);
  // Every position is equally likely to hold 1.
  std::vector<int> where(5, 0);
  // Each position expects 2000 hits with a standard deviation of 40, so the margin of 200 is five
  // deviations.
  for (int n = 0; n < 10000; ++n) {
    auto o = random_order(5);
    ++where[std::size_t(std::find(o.begin(), o.end(), 1) - o.begin())];
  }
  for (int c : where) EXPECT_NEAR(c, 2000, 200);

  std::ifstream in(murv_test::data_path("geom_log_gamma.txt"));
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  // Drops the heading line, which would otherwise stop the numeric reads at once.
  std::getline(in, line);
  double x, ref;
  int count = 0;
  while (in >> x >> ref) {
    // The tolerance is absolute for references below 1 and relative above, because ln Gamma passes
    // through zero at 1 and 2.
    EXPECT_NEAR(log_gamma(x), ref, 1e-9 * std::max(1.0, std::abs(ref))) << x;
    ++count;
  }
  // A malformed line ends the loop early without an error; the count reveals it.
  EXPECT_EQ(count, 22);
  EXPECT_NEAR(log_gamma(1.0), 0.0, 1e-12);
  EXPECT_NEAR(log_gamma(2.0), 0.0, 1e-12);
  EXPECT_EQ(log_gamma(-3.0), 0.0);
  EXPECT_EQ(log_gamma(0.0), 0.0);
}

TEST_F(Deviates, SeedingDialogue) {
  // The two seeds are spread over two lines, so reading must carry on to the next line, and the
  // surplus 789 must be ignored.
  fio::LineReader in = fio::LineReader::from_text("123\n  456 789\n");
  std::ostringstream out, prompt;
  std::streambuf* old = std::cout.rdbuf(prompt.rdbuf());
  seed_random_number(&in, &out);
  // The old buffer has to be put back before prompt is destroyed, or std::cout would keep a
  // dangling pointer.
  std::cout.rdbuf(old);
  EXPECT_EQ(prompt.str(), " Enter  2 integers for random no. seeds: \n");
  EXPECT_EQ(out.str(), " Random no. seeds:        123       456\n");
  EXPECT_EQ(random_seed_get(), (std::vector<int32_t>{123, 456}));
  // Equal first numbers show that the dialogue seeds the generator and does not merely echo the
  // values.
  const float a = random_number();
  seed(123, 456);
  EXPECT_EQ(random_number(), a);
}
