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
    // z = -25 + 2e-9 i lies above the cut, where the principal value has Im = -pi exp(z);
    // the continued fraction leaves that term out for |Im z| > 1e-9.
    const double extra = (z.real() <= 0 && std::fabs(z.imag()) > 1e-9 && std::abs(z) >= 20)
                             ? M_PI * std::exp(z.real())
                             : 0.0;
    // the series loses about eight digits to cancellation at |z| = 10
    const double tol = 2e-8 * std::abs(ref);
    EXPECT_NEAR(got.real(), ref.real(), tol);
    EXPECT_NEAR(got.imag(), ref.imag(), tol + 1.01 * extra);
  }
  EXPECT_GE(n, 15);
}

TEST(TofSpecialFunctions, ScaledExponentialIntegralBranches) {
  EXPECT_EQ(expi_e1({0.0, 0.0}), std::complex<double>(1e300, 0.0));
  // On the negative real axis beyond |z| = 20 the continued fraction subtracts i pi exp(z);
  // 2e-9 above the axis it does not.
  const auto on_axis = expi_e1({-25.0, 0.0});
  const auto above = expi_e1({-25.0, 2e-9});
  EXPECT_NEAR(on_axis.imag(), -M_PI * std::exp(-25.0), 1e-14);
  // (the shift of 2e-9 itself moves Im by about -3.5e-12)
  EXPECT_NEAR(above.imag() - on_axis.imag(), M_PI * std::exp(-25.0), 5e-12);
  // |z| = 10 (series) and just above (continued fraction) join within the series' accuracy
  const auto a = expi_e1({10.0, 0.0}), b = expi_e1({10.0 + 1e-9, 0.0});
  EXPECT_NEAR(a.real(), b.real(), 2e-9);
  EXPECT_NE(a.real(), b.real());
}

}  // namespace
