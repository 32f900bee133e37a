// The calculator's peak shapes: values against scipy's unit-area profiles
// (tools/gen_calc_peak_shape_fixtures.py), the values at the centre and at the edges of the
// hat, the limits of the Thompson-Cox-Hastings mixture, and every derivative variant against
// central differences of its value function.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "pattern_calculator/murv_peak_shapes.h"

namespace {

using namespace murv;

using Value_Fn = float (*)(float, Peak_Params);
using Deriv_Fn = void (*)(float, Peak_Params, float&, Peak_Derivs);

struct Shape_Fns {
  Value_Fn value;
  Deriv_Fn deriv;
};

const std::map<std::string, Shape_Fns>& shapes() {
  static const std::map<std::string, Shape_Fns> m{
      {"gaussian", {Peak_Gaussian, Peak_Gaussian_Deriv}},
      {"lorentzian", {Peak_Lorentzian, Peak_Lorentzian_Deriv}},
      {"pseudo_voigt", {Peak_Pseudo_Voigt, Peak_Pseudo_Voigt_Deriv}},
      {"split", {Peak_Split_Pseudo_Voigt, Peak_Split_Pseudo_Voigt_Deriv}},
      {"tch", {Peak_TCH_Pseudo_Voigt, Peak_TCH_Pseudo_Voigt_Deriv}},
      {"hat", {Peak_Hat, Peak_Hat_Deriv}},
      {"exponential", {Peak_Exponential, Peak_Exponential_Deriv}},
      {"back_to_back", {Peak_Back_To_Back_Exp, Peak_Back_To_Back_Exp_Deriv}},
      {"ikeda_carpenter", {Peak_Ikeda_Carpenter, Peak_Ikeda_Carpenter_Deriv}},
  };
  return m;
}

struct Reference_Point {
  std::string shape;
  std::vector<float> par;
  float x = 0.0f;
  double value = 0.0;
};

std::vector<Reference_Point> reference_points() {
  std::ifstream in(murv_test::data_path("calc_peak_shapes.tsv"));
  EXPECT_TRUE(in) << "missing fixture calc_peak_shapes.tsv";
  std::vector<Reference_Point> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    Reference_Point p;
    ss >> p.shape;
    for (std::string w; ss >> w && w != "|";) p.par.push_back(std::stof(w));
    ss >> p.x >> p.value;
    out.push_back(p);
  }
  return out;
}

// Every value within 2e-6 of the profile's height (single precision), so the shapes are
// scipy's unit-area profiles; the derivative variants give the same value.
TEST(PeakShapes, ValuesAreThoseOfUnitAreaProfiles) {
  const std::vector<Reference_Point> points = reference_points();
  ASSERT_EQ(points.size(), 160u);
  std::map<std::string, double> height;
  for (const Reference_Point& p : points) {
    std::ostringstream key;
    key << p.shape;
    for (float v : p.par) key << ' ' << v;
    height[key.str()] = std::max(height[key.str()], p.value);
  }
  for (const Reference_Point& p : points) {
    std::ostringstream key;
    key << p.shape;
    for (float v : p.par) key << ' ' << v;
    const Shape_Fns& fn = shapes().at(p.shape);
    const float v = fn.value(p.x, p.par);
    float dv = -1.0f;
    fn.deriv(p.x, p.par, dv, std::nullopt);
    EXPECT_NEAR(v, p.value, 2e-6 * height[key.str()]) << key.str() << " at x = " << p.x;
    EXPECT_EQ(v, dv) << key.str() << " at x = " << p.x;
  }
}

TEST(PeakShapes, ValuesAtTheCentreAndTheEdges) {
  const float h = 0.7f, eta = 0.3f;
  EXPECT_FLOAT_EQ(Peak_Gaussian(0.0f, std::vector{h}), peak_g / h);
  EXPECT_FLOAT_EQ(Peak_Lorentzian(0.0f, std::vector{h}), peak_l / h);
  EXPECT_FLOAT_EQ(Peak_Pseudo_Voigt(0.0f, std::vector{h, eta}), (1.0f - eta) * peak_g / h + eta * peak_l / h);
  EXPECT_FLOAT_EQ(Peak_Exponential(0.0f, std::vector{2.5f}), 2.5f);
  EXPECT_EQ(Peak_Exponential(-1e-6f, std::vector{2.5f}), 0.0f);
  EXPECT_FLOAT_EQ(Peak_Back_To_Back_Exp(0.0f, std::vector{1.8f, 0.6f}), 0.5f * 1.8f * 0.6f / 2.4f);
  EXPECT_EQ(Peak_Ikeda_Carpenter(0.0f, std::vector{2.2f, 0.7f, 0.4f}), 0.0f);
  // The hat includes both ends.
  const std::vector<float> hat{0.5f};
  EXPECT_EQ(Peak_Hat(0.25f, hat), 2.0f);
  EXPECT_EQ(Peak_Hat(-0.25f, hat), 2.0f);
  EXPECT_EQ(Peak_Hat(std::nextafter(0.25f, 1.0f), hat), 0.0f);
  EXPECT_EQ(Peak_Hat(std::nextafter(-0.25f, -1.0f), hat), 0.0f);
}

TEST(PeakShapes, ThompsonCoxHastingsLimits) {
  // No Lorentzian width: the Gaussian width with the fraction at its floor.
  const Tch_Width g = tch_width(0.4f, 0.0f);
  EXPECT_FLOAT_EQ(g.h, 0.4f);
  EXPECT_EQ(g.eta, 1e-6f);
  // No Gaussian width: the Lorentzian width, fraction 1.36603 - 0.47719 + 0.11116.
  const Tch_Width l = tch_width(0.0f, 0.4f);
  EXPECT_FLOAT_EQ(l.h, 0.4f);
  EXPECT_NEAR(l.eta, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(Peak_TCH_Pseudo_Voigt(0.1f, std::vector{0.0f, 0.4f}), Peak_Lorentzian(0.1f, std::vector{0.4f}));
}

TEST(PeakShapes, SplitPseudoVoigtWithEqualSides) {
  const float h = 0.6f;
  for (float x : {-0.9f, -0.2f, 0.0f, 0.35f, 1.1f}) {
    EXPECT_NEAR(Peak_Split_Pseudo_Voigt(x, std::vector{h, h, 0.0f, 0.0f}), Peak_Gaussian(x, std::vector{h}), 1e-6f);
    EXPECT_NEAR(Peak_Split_Pseudo_Voigt(x, std::vector{h, h, 1.0f, 1.0f}), Peak_Lorentzian(x, std::vector{h}), 1e-6f);
  }
  // A mixture of unit-height halves is not the mixture of unit-area profiles.
  EXPECT_GT(std::abs(Peak_Split_Pseudo_Voigt(0.0f, std::vector{h, h, 0.5f, 0.5f}) -
                     Peak_Pseudo_Voigt(0.0f, std::vector{h, 0.5f})),
            0.01f);
}

// Each derivative variant against central differences of its value function, in x and in
// every parameter, at points on both sides of the centre.
TEST(PeakShapes, DerivativesAgreeWithCentralDifferences) {
  struct Case {
    std::string shape;
    std::vector<float> par;
  };
  const std::vector<Case> cases{
      {"gaussian", {0.8f}},
      {"lorentzian", {0.8f}},
      {"pseudo_voigt", {0.6f, 0.35f}},
      {"split", {0.4f, 0.9f, 0.2f, 0.7f}},
      {"tch", {0.3f, 0.2f}},
      {"tch", {0.1f, 0.9f}},
      {"hat", {1.4f}},
      {"exponential", {2.5f}},
      {"back_to_back", {1.8f, 0.6f}},
      {"ikeda_carpenter", {2.2f, 0.7f, 0.4f}},
  };
  for (const Case& c : cases) {
    const Shape_Fns& fn = shapes().at(c.shape);
    for (float x : {-0.45f, -0.12f, 0.17f, 0.52f, 1.3f}) {
      std::vector<float> d(c.par.size() + 1, -99.0f);
      float v = 0.0f;
      fn.deriv(x, c.par, v, std::span<float>(d));
      // Differences in double of the single-precision function, steps of 1e-3 of the scale.
      auto value_at = [&](float xx, const std::vector<float>& p) { return double(fn.value(xx, p)); };
      const float hx = 1e-3f;
      const double ndx = (value_at(x + hx, c.par) - value_at(x - hx, c.par)) / (2.0 * double(hx));
      const double scale = std::max(1.0, std::abs(ndx));
      if (c.shape != "hat") {
        EXPECT_NEAR(d[0], ndx, 2e-3 * scale) << c.shape << " d/dx at " << x;
      }
      for (std::size_t k = 0; k < c.par.size(); ++k) {
        std::vector<float> up = c.par, down = c.par;
        const float hp = 1e-3f * std::max(0.1f, std::abs(c.par[k]));
        up[k] += hp;
        down[k] -= hp;
        const double nd = (value_at(x, up) - value_at(x, down)) / double(up[k] - down[k]);
        EXPECT_NEAR(d[k + 1], nd, 2e-3 * std::max(1.0, std::abs(nd))) << c.shape << " d/dpar" << k + 1 << " at " << x;
      }
    }
  }
  // The hat: -1/H^2 inside, nothing outside.
  std::vector<float> d(2, 5.0f);
  float v = 0.0f;
  Peak_Hat_Deriv(0.1f, std::vector{0.5f}, v, std::span<float>(d));
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_FLOAT_EQ(d[1], -4.0f);
  Peak_Hat_Deriv(0.3f, std::vector{0.5f}, v, std::span<float>(d));
  EXPECT_EQ(d[1], 0.0f);
}

}  // namespace
