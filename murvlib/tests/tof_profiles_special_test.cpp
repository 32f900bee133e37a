// The fitted erfc and its derivative, and exp(z) E1(z), against mpmath
// (tests/data/peak_special_functions.tsv, written by tools/gen_peak_shape_fixtures.py).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <string>

#include "murvlib/tests/test_support.h"
#include "murvlib/tof_profiles.h"

namespace {

using murv::derfcc;
using murv::derfccp;
using murv::erfcc;
using murv::erfccp;
using murv::expi_e1;

// strtod keeps subnormal values, which std::stod rejects as out of range.
double num(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

TEST(TofSpecialFunctions, ErfcFitAgreesWithMpmathInBothPrecisions) {
  int n = 0;
  for (const auto& r : murv_test::read_tsv_file(murv_test::data_path("peak_special_functions.tsv"))) {
    if (r[0] != "erfc") continue;
    const double x = num(r[1]), ref = num(r[2]);
    ++n;
    SCOPED_TRACE("x = " + r[1]);
    if (ref < 1e-300) {
      // subnormal range: fewer significant bits are left, but the value is kept, not flushed
      EXPECT_GT(derfcc(x), 0.0);
      EXPECT_NEAR(derfcc(x), ref, 1e-4 * ref);
    } else {
      EXPECT_NEAR(derfcc(x), ref, 1.3e-7 * ref);
    }
    if (ref > 1e-37) {
      // the single-precision exponential of an argument near -x^2 carries its rounding
      EXPECT_NEAR(double(erfcc(float(x))), ref, (1e-6 + 2e-7 * x * x) * ref);
    }
  }
  EXPECT_GE(n, 20);
}

TEST(TofSpecialFunctions, ErfcFitValuesAndLimits) {
  EXPECT_NEAR(derfcc(0.0), 1.00000003, 1e-9);  // the fit, not exactly 1
  EXPECT_NEAR(derfcc(0.5), 0.479500092, 2e-9);
  EXPECT_DOUBLE_EQ(derfcc(-1.0), 2.0 - derfcc(1.0));
  EXPECT_NEAR(derfcc(-1.0), 1.842700788, 2e-9);
  EXPECT_EQ(derfcc(-27.0), 2.0);
  EXPECT_LT(derfcc(27.0), std::numeric_limits<double>::min());  // subnormal, about 5.2e-319
  EXPECT_NEAR(derfcc(27.0) / 5.2e-319, 1.0, 0.01);
  // single precision reaches 0 a little above |x| = 10
  EXPECT_GT(erfcc(9.0f), 0.0f);
  EXPECT_EQ(erfcc(11.0f), 0.0f);
  EXPECT_EQ(erfcc(-11.0f), 2.0f);
}

TEST(TofSpecialFunctions, ErfcDerivative) {
  EXPECT_EQ(derfccp(0.0), -1.128379167096);
  EXPECT_EQ(erfccp(0.0f), -1.1283792f);
  for (double x : {-2.0, -0.7, 0.3, 1.1, 2.5}) {
    const double h = 1e-5;
    const double fd = (std::erfc(x + h) - std::erfc(x - h)) / (2 * h);
    EXPECT_NEAR(derfccp(x), fd, 1e-9) << x;
    EXPECT_NEAR(double(erfccp(float(x))), fd, 3e-7) << x;
  }
}

TEST(TofSpecialFunctions, ScaledExponentialIntegralAgreesWithMpmath) {
  int n = 0;
  for (const auto& r : murv_test::read_tsv_file(murv_test::data_path("peak_special_functions.tsv"))) {
    if (r[0] != "e1") continue;
    const std::complex<double> z(num(r[1]), num(r[2]));
    const std::complex<double> ref(num(r[3]), num(r[4]));
    const std::complex<double> got = expi_e1(z);
    ++n;
    SCOPED_TRACE("z = (" + r[1] + ", " + r[2] + ")");
    const double tol = 1e-13 * std::abs(ref);
    EXPECT_NEAR(got.real(), ref.real(), tol);
    EXPECT_NEAR(got.imag(), ref.imag(), tol);
  }
  EXPECT_GE(n, 15);
}

// Over the range the Lorentzian parts use (the power series, the Taylor series, the continued
// fraction and the asymptotic series all take part), against scipy.special.exp1 of complex
// arguments, which itself lies within 5.1e-13 of mpmath there, and against mpmath (the
// largest relative difference is 9.2e-15, in the power series near |z| = 2).
TEST(TofSpecialFunctions, ScaledExponentialIntegralAgreesWithScipyOverTheProfileRange) {
  double worst[2] = {0.0, 0.0};
  std::string where[2];
  int n = 0;
  for (const auto& r : murv_test::read_tsv_file(murv_test::data_path("tof_scaled_e1_scipy.tsv"))) {
    const std::complex<double> z(num(r[0]), num(r[1]));
    const std::complex<double> got = expi_e1(z);
    ++n;
    for (int k = 0; k < 2; ++k) {
      const std::complex<double> ref(num(r[2 + 2 * k]), num(r[3 + 2 * k]));
      const double e = std::abs(got - ref) / std::abs(ref);
      if (e > worst[k]) {
        worst[k] = e;
        where[k] = r[0] + ", " + r[1];
      }
    }
  }
  EXPECT_GE(n, 2000);
  EXPECT_LE(worst[0], 1e-12) << "scipy, at z = (" << where[0] << ")";
  EXPECT_LE(worst[1], 2e-14) << "mpmath, at z = (" << where[1] << ")";
}

TEST(TofSpecialFunctions, ScaledExponentialIntegralBranches) {
  EXPECT_EQ(expi_e1({0.0, 0.0}), std::complex<double>(1e300, 0.0));
  // On the negative real axis beyond |z| = 20 the value is that of the upper side of the cut,
  // Im = -pi exp(z), for either sign of a zero or tiny Im z; 2e-9 above the axis it is the
  // principal value, continuous with the axis (the shift itself moves Im by about -3.5e-12).
  for (double x : {-25.0, -60.0}) {
    SCOPED_TRACE(x);
    const auto on_axis = expi_e1({x, 0.0});
    EXPECT_NEAR(on_axis.imag(), -M_PI * std::exp(x), 1e-14 * M_PI * std::exp(x) + 1e-300);
    EXPECT_EQ(expi_e1({x, -0.0}), on_axis);
    EXPECT_NEAR(expi_e1({x, -5e-10}).imag(), on_axis.imag(), 1e-11);
    EXPECT_NEAR(expi_e1({x, 2e-9}).imag(), on_axis.imag(), 5e-12);
  }
  // the forms join within their accuracy: the series and the continued fraction at
  // |z| + Re z = 4, the series and the Taylor series at |z| = 6, two cells of the Taylor
  // grid, the Taylor series and the continued fraction, and the continued fraction and the
  // asymptotic series at |z| = 40
  const double e = 1e-12;
  const std::complex<double> joins[][2] = {{{-2.0, std::sqrt(32.0) - e}, {-2.0, std::sqrt(32.0) + e}},
                                           {{-5.9, std::sqrt(1.19) - e}, {-5.9, std::sqrt(1.19) + e}},
                                           {{-10.5 - e, 0.7}, {-10.5 + e, 0.7}},
                                           {{-20.0, 12.5 - e}, {-20.0, 12.5 + e}},
                                           {{-10.0, std::sqrt(96.0) - e}, {-10.0, std::sqrt(96.0) + e}},
                                           {{-1e-12, 40.0}, {1e-12, 40.0}},
                                           {{-30.0, std::sqrt(700.0) - e}, {-30.0, std::sqrt(700.0) + e}},
                                           {{-39.0, std::sqrt(79.0) - e}, {-39.0, std::sqrt(79.0) + e}}};
  for (const auto& j : joins) {
    const auto a = expi_e1(j[0]), b = expi_e1(j[1]);
    EXPECT_LE(std::abs(a - b), 1e-12 * std::abs(a)) << j[0];
  }
}

}  // namespace
