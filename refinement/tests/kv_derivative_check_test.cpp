// The engine tests' numerical derivatives: every stencil's known error on polynomials (which
// pins its coefficients), vector values element by element, and the whole-vector comparison
// failing on a wrong analytic derivative.
#include "refinement/tests/kv_derivative_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// On x^3 a central difference is off by d^2; on x^5 the Richardson form by -d^4/4 and the
// five-point one by -4 d^4 (-64 d^4 with the step 2d, hence an error estimate of 60 d^4).
TEST(Derivative_Check, StencilsHaveTheirKnownErrorsOnPolynomials) {
  const double x0 = 0.7, d = 0.1;
  double x = x0;
  auto move = [&](double m) { x += m; };
  auto cube = [&] { return x * x * x; };
  auto fifth = [&] { return std::pow(x, 5); };
  auto cube_at = [&](double o) { return std::pow(x0 + o, 3); };
  auto fifth_at = [&](double o) { return std::pow(x0 + o, 5); };
  const double d3 = 3 * x0 * x0, d5 = 5 * std::pow(x0, 4);
  const kv_test::FivePoint<double> five = kv_test::five_point_difference_at<double, double>(fifth_at, d);
  struct Case {
    const char* form;
    double got, want;
  };
  for (const Case& c : {
           Case{"central, moved", kv_test::central_difference<double, double>(move, cube, d), d3 + d * d},
           Case{"central, at an offset", kv_test::central_difference_at<double, double>(cube_at, d), d3 + d * d},
           Case{"Richardson, moved", kv_test::richardson_difference<double>(move, fifth, d), d5 - std::pow(d, 4) / 4},
           Case{"Richardson, at an offset", kv_test::richardson_difference_at<double>(fifth_at, d),
                d5 - std::pow(d, 4) / 4},
           Case{"five-point", five.value, d5 - 4 * std::pow(d, 4)},
           Case{"five-point error", five.error, 60 * std::pow(d, 4)},
       })
    EXPECT_NEAR(c.got, c.want, 1e-12) << c.form;
  EXPECT_NEAR(x, x0, 1e-15) << "the moves put the parameter back";
}

// A vector value gives the vector of the scalar differences; values of different lengths are
// an error, not a shorter result.
TEST(Derivative_Check, VectorValuesElementByElement) {
  float x = 0.4f;
  // The moved forms from x = 0.4 each time (a float move need not come back exactly).
  auto moved = [&](auto value) {
    x = 0.4f;
    return kv_test::central_difference<float>([&](float m) { x += m; }, value, 1e-2f);
  };
  const std::vector<float> v = moved([&] { return std::vector<float>{x * x, std::sin(x)}; });
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], moved([&] { return x * x; }));
  EXPECT_EQ(v[1], moved([&] { return std::sin(x); }));
  int calls = 0;
  auto shrinking = [&](float) { return std::vector<double>(std::size_t(3 - calls++), 1.0); };
  EXPECT_THROW(kv_test::central_difference_at(shrinking, 1e-2f), std::length_error);
  EXPECT_THROW(kv_test::compare_derivatives(std::vector<double>(2), std::vector<double>(3), {}), std::length_error);
}

// sin(k x) at several k, its five-point differences in float as the profile tests form them:
// the right derivative passes to 1e-3 of the largest plus the error estimate; a slip in one
// element, a sine for the cosine and a NaN are each caught, and only where compared.
TEST(Derivative_Check, ComparisonCatchesAWrongDerivative) {
  const std::vector<float> k{0.5f, 1.0f, 2.0f, 3.0f, 5.0f, 8.0f};
  const float x0 = 0.3f;
  auto at = [&](float o) {
    std::vector<float> y;
    for (float kk : k) y.push_back(std::sin(kk * (x0 + o)));
    return y;
  };
  const auto fd = kv_test::five_point_difference_at(at, 1e-2f);
  std::vector<double> right;
  for (float kk : k) right.push_back(double(kk) * std::cos(double(kk) * double(x0)));
  const kv_test::Allowance allow{.rel = 1e-3, .error = &fd.error};
  const kv_test::VectorCheck ok = kv_test::compare_derivatives(right, fd.value, allow);
  EXPECT_TRUE(ok.bad.empty()) << ok.bad.size() << " elements off";
  EXPECT_NEAR(ok.largest, 8.0 * std::fabs(std::cos(2.4)), 1e-3);

  struct Case {
    const char* fault;
    std::size_t at;
    double analytic;
  };
  for (const Case& c : {Case{"one per cent off", 2, right[2] * 1.01},
                        Case{"sine for cosine", 4, 5.0 * std::sin(5.0 * double(x0))},
                        Case{"not a number", 0, std::numeric_limits<double>::quiet_NaN()}}) {
    std::vector<double> wrong = right;
    wrong[c.at] = c.analytic;
    const kv_test::VectorCheck r = kv_test::compare_derivatives(wrong, fd.value, allow);
    EXPECT_EQ(r.bad, std::vector<std::size_t>{c.at}) << c.fault;
    std::vector<bool> use(k.size(), true);
    use[c.at] = false;
    EXPECT_TRUE(kv_test::compare_derivatives(
        wrong, fd.value, {.rel = 1e-3, .error = &fd.error, .use = &use}).bad.empty())
        << c.fault << " where not compared";
  }
}

}  // namespace
