// Time-of-flight shapes: every derivative against central finite differences, the values
// against a numerical convolution of the pulse with the Gaussian and Lorentzian kernels, and
// the numerical guards (zero thresholds, the Lorentzian switch, fields left untouched).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "murvlib/tof_profiles.h"

namespace {

using murv::Deriv_TOF;
using murv::tof_profiles_state;

constexpr double kVar = 0.18033688011112042;  // sigma^2 per H^2

// ---- finite differences -------------------------------------------------------------------

// A shape as a function of its parameter vector, returning the value and the derivative
// record.
template <std::size_t N>
using Shape = std::function<float(const std::array<float, N>&, Deriv_TOF*)>;

// Which parameter a field of the record differentiates by.
struct FieldCheck {
  const char* name;
  float Deriv_TOF::*field;
  std::size_t param;
};

// Central difference of the shape in parameter i, with the step as actually represented.
template <std::size_t N>
double central_difference(const Shape<N>& f, std::array<float, N> p, std::size_t i, double rel) {
  const float x = p[i];
  const float h = float(rel * std::max(std::fabs(double(x)), 1.0));
  p[i] = x + h;
  const double up = f(p, nullptr);
  const float xu = p[i];
  p[i] = x - h;
  const double down = f(p, nullptr);
  return (up - down) / (double(xu) - double(p[i]));
}

// Over a scan of the time offset (parameter 0), each field agrees with the difference
// quotient to tol times the largest magnitude of that derivative over the scan.
template <std::size_t N>
void expect_derivatives(const Shape<N>& f, std::array<float, N> p, const std::vector<float>& offsets,
                        const std::vector<FieldCheck>& checks, double tol, double rel = 2e-3) {
  for (const FieldCheck& c : checks) {
    std::vector<double> got, fd;
    for (float t : offsets) {
      p[0] = t;
      Deriv_TOF d;
      f(p, &d);
      got.push_back(d.*c.field);
      fd.push_back(central_difference(f, p, c.param, rel));
    }
    double scale = 0;
    for (double g : got) scale = std::max(scale, std::fabs(g));
    ASSERT_GT(scale, 0.0) << c.name;
    for (std::size_t k = 0; k < got.size(); ++k)
      EXPECT_NEAR(got[k], fd[k], tol * scale) << c.name << " at offset " << offsets[k];
  }
}

std::vector<float> scan(float lo, float hi, int n) {
  std::vector<float> v;
  for (int i = 0; i <= n; ++i) v.push_back(lo + (hi - lo) * float(i) / float(n));
  return v;
}

// ---- numerical convolution ------------------------------------------------------------------

// Integral of pulse(t) kernel(offset - t) over [lo, hi] by composite Simpson in steps.
double simpson(const std::function<double(double)>& g, double lo, double hi, int steps) {
  const double h = (hi - lo) / steps;
  double s = g(lo) + g(hi);
  for (int i = 1; i < steps; ++i) s += g(lo + i * h) * (i % 2 ? 4.0 : 2.0);
  return s * h / 3.0;
}
// The pulse is split at t = 0, where it has a kink (or starts).
double convolve(const std::function<double(double)>& pulse, const std::function<double(double)>& kernel,
                double offset, double lo, double hi, int steps) {
  auto g = [&](double t) { return pulse(t) * kernel(offset - t); };
  return (lo < 0 ? simpson(g, lo, 0.0, steps) : 0.0) + simpson(g, 0.0, hi, steps);
}
double gauss_kernel(double x, double h) {
  const double s2 = kVar * h * h;
  return std::exp(-x * x / (2 * s2)) / std::sqrt(2 * M_PI * s2);
}
double lorentz_kernel(double x, double h) { return (h / (2 * M_PI)) / (x * x + h * h / 4); }

class TofShapes : public ::testing::Test {
 protected:
  void SetUp() override { tof_profiles_state.reset(); }
  void TearDown() override { tof_profiles_state.reset(); }
};

// ---- back-to-back exponentials ----------------------------------------------------------------

const Shape<4> jorgensen = [](const std::array<float, 4>& p, Deriv_TOF* d) {
  float v = 0;
  murv::tof_jorgensen(p[0], p[1], p[2], p[3], v, d);
  return v;
};
// The same with the full width H in place of sigma^2, to check the gamma field.
const Shape<4> jorgensen_by_width = [](const std::array<float, 4>& p, Deriv_TOF* d) {
  float v = 0;
  murv::tof_jorgensen(p[0], p[1], p[2], float(kVar * double(p[3]) * double(p[3])), v, d);
  return v;
};

TEST_F(TofShapes, JorgensenDerivativesAgreeWithDifferences) {
  const std::array<float, 4> p{0.0f, 0.3f, 0.04f, 40.0f};
  expect_derivatives(jorgensen, p, scan(-40, 120, 32),
                     {{"dt", &Deriv_TOF::dt, 0}, {"alfa", &Deriv_TOF::alfa, 1},
                      {"beta", &Deriv_TOF::beta, 2}, {"sigma", &Deriv_TOF::sigma, 3}},
                     2e-3);
  expect_derivatives(jorgensen_by_width, {0.0f, 0.3f, 0.04f, 15.0f}, scan(-40, 120, 32),
                     {{"gamma", &Deriv_TOF::gamma, 3}}, 2e-3);
}

TEST_F(TofShapes, JorgensenIsTheConvolutionOfTheExponentialPair) {
  const double a = 0.3, b = 0.04, h = 15.0;
  auto pulse = [&](double t) { return (a * b / (a + b)) * (t < 0 ? std::exp(a * t) : std::exp(-b * t)); };
  for (float t : scan(-50, 150, 20)) {
    float v = 0;
    murv::tof_jorgensen(t, float(a), float(b), float(kVar * h * h), v);
    const double ref = convolve(pulse, [&](double x) { return gauss_kernel(x, h); }, t, -60 / a, 60 / b, 20000);
    EXPECT_NEAR(v, ref, 2e-6 * 0.02 + 1e-5 * ref) << t;
  }
}

TEST_F(TofShapes, JorgensenStaysFiniteWhereTheExponentialAloneOverflows) {
  // Far after a narrow peak exp(u) exceeds the double range (u about 2400, n = 7 factors)
  // while erfc(y) underflows; the product is tiny but finite, and the derivatives are
  // cut to 0 below 1e-30.
  float v = -1;
  Deriv_TOF d{9, 9, 9, 9, 9, 9, 9};
  murv::tof_jorgensen(-2000.0f, 1.2f, 0.04f, 2.0f, v, &d);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_LE(v, 1e-30f);
  EXPECT_EQ(d.alfa, 0.0f);
  EXPECT_EQ(d.beta, 0.0f);
  EXPECT_EQ(d.dt, 0.0f);
  EXPECT_EQ(d.sigma, 0.0f);
  EXPECT_EQ(d.gamma, 0.0f);
  EXPECT_EQ(d.eta, 9.0f);  // not a field of this shape
  EXPECT_EQ(d.kappa, 9.0f);
  // Positive u of 600 (two factors of exp(300)) on the decay side: a finite, positive value
  // equal to the convolution.
  murv::tof_jorgensen(1000.0f, 0.6f, 0.6f, 1.0f, v);
  EXPECT_TRUE(std::isfinite(v));
}

TEST_F(TofShapes, JorgensenSymmetricForEqualRates) {
  for (float t : {3.0f, 10.0f, 25.0f}) {
    float up = 0, down = 0;
    murv::tof_jorgensen(t, 0.2f, 0.2f, 30.0f, up);
    murv::tof_jorgensen(-t, 0.2f, 0.2f, 30.0f, down);
    EXPECT_FLOAT_EQ(up, down) << t;
  }
}

const Shape<5> vondreele = [](const std::array<float, 5>& p, Deriv_TOF* d) {
  float v = 0;
  murv::tof_jorgensen_vondreele(p[0], p[1], p[2], p[3], p[4], v, d);
  return v;
};

TEST_F(TofShapes, VonDreeleDerivativesAgreeWithDifferencesWithAndWithoutLorentzian) {
  const std::array<float, 5> p{0.0f, 0.3f, 0.04f, 15.0f, 0.35f};
  const std::vector<FieldCheck> checks{{"dt", &Deriv_TOF::dt, 0},     {"alfa", &Deriv_TOF::alfa, 1},
                                       {"beta", &Deriv_TOF::beta, 2}, {"gamma", &Deriv_TOF::gamma, 3},
                                       {"eta", &Deriv_TOF::eta, 4}};
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "Lorentzian on" : "Lorentzian off");
    tof_profiles_state.tof_lorentzian_on = on;
    if (on) {
      expect_derivatives(vondreele, p, scan(-60, 150, 30), checks, 2e-3);
    } else {
      std::vector<FieldCheck> gauss(checks.begin(), checks.end() - 1);
      expect_derivatives(vondreele, p, scan(-60, 150, 30), gauss, 2e-3);
    }
    Deriv_TOF d;
    float v = 0;
    murv::tof_jorgensen_vondreele(12.0f, 0.3f, 0.04f, 15.0f, 0.35f, v, &d);
    EXPECT_NEAR(double(d.sigma), double(d.gamma) / (0.36067376022224085 * 15.0), 1e-6 * std::fabs(double(d.gamma)));
  }
}

TEST_F(TofShapes, VonDreeleIsTheConvolutionWithThePseudoVoigt) {
  const double a = 0.3, b = 0.04, h = 15.0, eta = 0.35;
  auto pulse = [&](double t) { return (a * b / (a + b)) * (t < 0 ? std::exp(a * t) : std::exp(-b * t)); };
  tof_profiles_state.tof_lorentzian_on = true;
  for (float t : scan(-60, 150, 14)) {
    float v = 0;
    murv::tof_jorgensen_vondreele(t, float(a), float(b), float(h), float(eta), v);
    const double g = convolve(pulse, [&](double x) { return gauss_kernel(x, h); }, t, -60 / a, 60 / b, 20000);
    const double l = convolve(pulse, [&](double x) { return lorentz_kernel(x, h); }, t, -60 / a, 60 / b, 40000);
    EXPECT_NEAR(v, (1 - eta) * g + eta * l, 2e-5 * 0.02) << t;
  }
}

TEST_F(TofShapes, VonDreeleLorentzianSwitchIsModuleState) {
  float off = 0, off2 = 0, on = 0;
  Deriv_TOF d{9, 9, 9, 9, 9, 9, 9};
  tof_profiles_state.tof_lorentzian_on = false;
  murv::tof_jorgensen_vondreele(5.0f, 0.3f, 0.04f, 15.0f, 0.2f, off, &d);
  murv::tof_jorgensen_vondreele(5.0f, 0.3f, 0.04f, 15.0f, 0.9f, off2);
  EXPECT_EQ(off, off2);  // eta plays no part
  EXPECT_EQ(d.eta, 0.0f);
  EXPECT_EQ(d.kappa, 9.0f);
  float gauss_only = 0;
  murv::tof_jorgensen(5.0f, 0.3f, 0.04f, float(kVar * 225.0), gauss_only);
  EXPECT_NEAR(off, gauss_only, 2e-6f * off);
  // With the switch on, eta = 0 gives the Gaussian part but still the eta derivative L - Omega.
  tof_profiles_state.tof_lorentzian_on = true;
  murv::tof_jorgensen_vondreele(5.0f, 0.3f, 0.04f, 15.0f, 0.0f, on, &d);
  EXPECT_FLOAT_EQ(on, off);
  EXPECT_NE(d.eta, 0.0f);
  // Far in the tail the Gaussian part is below 1e-30 and only eta times the Lorentzian
  // derivatives remain.
  murv::tof_jorgensen_vondreele(-3000.0f, 0.3f, 0.04f, 15.0f, 0.5f, on, &d);
  EXPECT_GT(on, 0.0f);
  EXPECT_NE(d.dt, 0.0f);
}

// ---- Ikeda-Carpenter ---------------------------------------------------------------------

// parameters: offset, d, alpha, beta, H, eta, kappa, f
const Shape<8> ikeda = [](const std::array<float, 8>& p, Deriv_TOF* d) {
  float v = 0;
  murv::tof_ikeda_carpenter(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], v, d);
  return v;
};

// The Ikeda-Carpenter pulse itself, with the t^2 term exact (unit area).
double ikeda_pulse(double t, double a, double b, double r) {
  if (t < 0) return 0.0;
  const double x = a - b;
  return (a / 2) * ((1 - r) * a * a * t * t * std::exp(-a * t) +
                    2 * r * a * a * b / (x * x * x) *
                        (std::exp(-b * t) - std::exp(-a * t) * (1 + x * t + x * x * t * t / 2)));
}

TEST_F(TofShapes, IkedaCarpenterDerivativesAgreeWithDifferences) {
  const std::array<float, 8> p{0.0f, 2.0f, 0.3f, 0.05f, 12.0f, 0.3f, 40.0f, 0.75f};
  std::vector<FieldCheck> checks{{"dt", &Deriv_TOF::dt, 0},       {"alfa", &Deriv_TOF::alfa, 2},
                                 {"beta", &Deriv_TOF::beta, 3},   {"gamma", &Deriv_TOF::gamma, 4},
                                 {"kappa", &Deriv_TOF::kappa, 6}, {"eta", &Deriv_TOF::eta, 5}};
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "Lorentzian on" : "Lorentzian off");
    tof_profiles_state.tof_lorentzian_on = on;
    if (!on) checks.pop_back();
    expect_derivatives(ikeda, p, scan(-40, 160, 25), checks, 3e-3);
  }
}

TEST_F(TofShapes, IkedaCarpenterIsTheConvolutionOfThePulse) {
  const double a = 0.3, b = 0.05, h = 12.0, eta = 0.3, kappa = 40.0, lambda = 2.0 * 0.75;
  const double r = std::exp(-81.799 / (lambda * lambda * kappa));
  for (double rr : {r, 0.0}) {
    const float kap = rr == 0.0 ? 1e-6f : float(kappa);  // kappa -> 0 drops the storage term
    auto pulse = [&](double t) { return ikeda_pulse(t, a, b, rr); };
    double peak = 0;
    std::vector<std::array<double, 2>> pairs;
    for (bool on : {false, true}) {
      tof_profiles_state.tof_lorentzian_on = on;
      for (float t : scan(-40, 160, 20)) {
        float v = 0;
        murv::tof_ikeda_carpenter(t, 2.0f, float(a), float(b), float(h), float(eta), kap, 0.75f, v);
        const double g = convolve(pulse, [&](double x) { return gauss_kernel(x, h); }, t, 0, 60 / b, 20000);
        double ref = g;
        if (on) {
          const double l = convolve(pulse, [&](double x) { return lorentz_kernel(x, h); }, t, 0, 60 / b, 40000);
          ref = (1 - eta) * g + eta * l;
        }
        pairs.push_back({v, ref});
        peak = std::max(peak, ref);
      }
    }
    // the second difference in the rate stands for t^2 exp(-alpha t): agreement to a few
    // parts in a thousand of the peak
    for (const auto& pr : pairs) EXPECT_NEAR(pr[0], pr[1], 4e-3 * peak) << "R = " << rr;
  }
}

TEST_F(TofShapes, IkedaCarpenterAsymptoticErfcJoinsTheFit) {
  // Fast rates against a wide Gaussian (s = 10): y_k = (r_k sigma^2 - offset) / s is about
  // 28.5, 30 and 31.5 for the three fast rates at offset 0, so up to offsets of 15 to 45 their
  // exp(u) erfc(y) comes from the asymptotic series, beyond from the fitted erfc; the value
  // follows the convolution across every switch.
  tof_profiles_state.tof_lorentzian_on = false;
  const double a = 6.0, b = 1.0, h = std::sqrt(50.0 / kVar), lambda = 1.5;
  const double r = std::exp(-81.799 / (lambda * lambda * 40.0));
  auto pulse = [&](double t) { return ikeda_pulse(t, a, b, r); };
  std::vector<std::array<double, 2>> pairs;
  double peak = 0;
  for (float t : scan(-50, 70, 48)) {
    float v = 0;
    murv::tof_ikeda_carpenter(t, 2.0f, float(a), float(b), float(h), 0.0f, 40.0f, 0.75f, v);
    const double ref = convolve(pulse, [&](double x) { return gauss_kernel(x, h); }, t, 0, 60 / b, 20000);
    pairs.push_back({v, ref});
    peak = std::max(peak, ref);
  }
  for (const auto& pr : pairs) EXPECT_NEAR(pr[0], pr[1], 4e-3 * peak);
}

TEST_F(TofShapes, IkedaCarpenterTinyGaussianPartWithoutLorentzian) {
  tof_profiles_state.tof_lorentzian_on = false;
  Deriv_TOF d{9, 9, 9, 9, 9, 9, 9};
  float v = 0;
  murv::tof_ikeda_carpenter(-400.0f, 2.0f, 0.3f, 0.05f, 2.0f, 0.3f, 40.0f, 0.75f, v, &d);
  EXPECT_LE(v, 1e-30f);
  EXPECT_EQ(d.dt, 0.0f);
  EXPECT_EQ(d.beta, 0.0f);
  EXPECT_EQ(d.gamma, 0.0f);
  EXPECT_EQ(d.kappa, 0.0f);
  EXPECT_EQ(d.sigma, 0.0f);
  EXPECT_EQ(d.eta, 0.0f);
  EXPECT_EQ(d.alfa, float(double(v) / 0.3));
}

// The shapes against scipy's numerical convolutions (tools/gen_tof_shape_fixtures.py): the
// exponential pair with the Gaussian and with the pseudo-Voigt to 1e-5 of each curve's peak;
// the Ikeda-Carpenter shape, whose t^2 e^(-alpha t) term is a second difference in the rate,
// to 4e-3 of its peak.
TEST_F(TofShapes, ShapesAgreeWithScipyConvolutions) {
  std::ifstream in(murv_test::data_path("tof_shapes_scipy.txt"));
  ASSERT_TRUE(in) << "tof_shapes_scipy.txt";
  struct Point {
    double got, ref;
  };
  std::map<std::string, std::vector<Point>> curves;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    std::vector<double> v;
    for (double x; s >> x;) v.push_back(x);
    float got = 0;
    if (kind == "jvd") {
      ASSERT_EQ(v.size(), 7u) << line;
      tof_profiles_state.tof_lorentzian_on = v[4] != 0;
      murv::tof_jorgensen_vondreele(float(v[5]), float(v[0]), float(v[1]), float(v[2]), float(v[3]), got);
    } else {
      ASSERT_EQ(kind, "ikeda");
      ASSERT_EQ(v.size(), 10u) << line;
      tof_profiles_state.tof_lorentzian_on = v[7] != 0;
      murv::tof_ikeda_carpenter(float(v[8]), float(v[0]), float(v[1]), float(v[2]), float(v[3]), float(v[4]),
                                float(v[5]), float(v[6]), got);
    }
    const std::string curve = line.substr(0, line.rfind(' ', line.rfind(' ') - 1));
    curves[curve].push_back({got, v.back()});
  }
  ASSERT_EQ(curves.size(), 6u);
  for (const auto& [curve, points] : curves) {
    double peak = 0;
    for (const Point& p : points) peak = std::max(peak, p.ref);
    const double tol = (curve.rfind("jvd", 0) == 0 ? 1e-5 : 4e-3) * peak;
    for (const Point& p : points) EXPECT_NEAR(p.got, p.ref, tol) << curve;
  }
}

}  // namespace
