// The axial-divergence profile: the Gauss-Legendre tables against numpy's leggauss, the
// profile against an independent Finger-Cox-Jephcoat integration (both in
// tests/data, written by tools/gen_peak_shape_fixtures.py), its derivatives against central
// differences, the choice of rule and the plain and unfilled cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "murvlib/prof_finger.h"
#include "murvlib/tests/test_support.h"

namespace {

using murv::prof_finger_state;


struct Profile {
  float d_tth0, d_h, d_eta, d_sl, d_dl, value;
};
Profile profile(float eta, float h, float sl, float dl, float tth, float tth0, bool asym = true) {
  Profile p{};
  murv::prof_val(eta, h, sl, dl, tth, tth0, p.d_tth0, p.d_h, p.d_eta, p.d_sl, p.d_dl, p.value, asym);
  return p;
}

class Asymmetry : public ::testing::Test {
 protected:
  void SetUp() override {
    prof_finger_state.reset();
    murv::init_prof_val();
  }
  void TearDown() override { prof_finger_state.reset(); }
};

int32_t ulps(float a, float b) {
  int32_t ia, ib;
  std::memcpy(&ia, &a, 4);
  std::memcpy(&ib, &b, 4);
  return std::abs(ia - ib);
}

TEST_F(Asymmetry, TablesAreTheGaussLegendreRules) {
  const auto rows = murv_test::read_tsv_file(murv_test::data_path("gauss_legendre_nodes.tsv"));
  ASSERT_EQ(rows.size(), std::size_t(murv::gl_table_size));
  std::map<int, int> seen;
  for (std::size_t k = 0; k < 14; ++k) {
    double sum = 0;
    for (int32_t i = 0; i < murv::gl_npoints[k] / 2; ++i) {
      const std::size_t j = std::size_t(murv::gl_offset[k] + i);
      const auto& r = rows[j];
      ASSERT_EQ(std::stoi(r[0]), murv::gl_npoints[k]);
      const float node = float(std::stod(r[1])), weight = float(std::stod(r[2]));
      EXPECT_LE(ulps(prof_finger_state.gl_nodes[j], node), 1) << "rule " << murv::gl_npoints[k] << " node " << i;
      EXPECT_LE(ulps(prof_finger_state.gl_weights[j], weight), 1) << "rule " << murv::gl_npoints[k] << " node " << i;
      sum += double(prof_finger_state.gl_weights[j]);
    }
    EXPECT_NEAR(sum, 1.0, 1e-5) << murv::gl_npoints[k];
  }
  EXPECT_FLOAT_EQ(prof_finger_state.gl_nodes[0], 0.2386192f);
  EXPECT_FLOAT_EQ(prof_finger_state.gl_nodes[2], 0.9324695f);
  EXPECT_FLOAT_EQ(prof_finger_state.gl_weights[0], 0.4679139f);
  EXPECT_FLOAT_EQ(prof_finger_state.gl_weights[2], 0.1713245f);
  EXPECT_FLOAT_EQ(prof_finger_state.gl_nodes[1882], 0.9999971f);
  EXPECT_NEAR(prof_finger_state.gl_weights[1882], 7.413338e-06f, 2e-12f);
  EXPECT_TRUE(prof_finger_state.gl_tables_ready);
  // a second fill writes the same values
  const auto nodes = prof_finger_state.gl_nodes;
  murv::init_prof_val();
  EXPECT_EQ(nodes, prof_finger_state.gl_nodes);
}

TEST(AsymmetryRules, RuleFollowsTheWidthOfTheRange) {
  const std::vector<std::pair<float, int32_t>> cases{
      {0.0045f, 1}, {0.0085f, 2}, {0.0555f, 5}, {1.5f, 14}, {0.2f, 9}, {0.006f, 1}, {0.0061f, 1},
      {0.0071f, 2}, {0.0f, 1},    {-3.0f, 1},   {0.999f, 14}, {0.8f, 13}, {1.0f, 14}, {179.0f, 14},
      {std::nanf(""), 1}};
  for (const auto& [range, rule] : cases) EXPECT_EQ(murv::gl_rule_for_range(range), rule) << range;
}

TEST_F(Asymmetry, OnlyTheChosenRulesNodesEnterTheSums) {
  // 2theta0 = 45, S_L + D_L = 0.04: a range of 0.046 degrees, the 60-point rule (entries 39 to
  // 68). Every other entry poisoned with NaN leaves the profile as it was.
  const Profile clean = profile(0.6f, 0.15f, 0.01f, 0.03f, 44.95f, 45.0f);
  ASSERT_EQ(murv::gl_rule_for_range(0.0458f), 5);
  for (std::size_t j = 0; j < std::size_t(murv::gl_table_size); ++j) {
    if (j >= 38 && j < 68) continue;
    prof_finger_state.gl_nodes[j] = std::nanf("");
    prof_finger_state.gl_weights[j] = std::nanf("");
  }
  const Profile poisoned = profile(0.6f, 0.15f, 0.01f, 0.03f, 44.95f, 45.0f);
  EXPECT_EQ(poisoned.value, clean.value);
  EXPECT_EQ(poisoned.d_sl, clean.d_sl);
  EXPECT_EQ(poisoned.d_tth0, clean.d_tth0);
}

TEST(AsymmetryUnfilled, ZeroBeforeTheTablesAreFilled) {
  prof_finger_state.reset();
  const Profile p = profile(0.3f, 0.1f, 0.02f, 0.015f, 29.98f, 30.0f);
  EXPECT_EQ(p.value, 0.0f);
  EXPECT_EQ(p.d_tth0, 0.0f);
  EXPECT_EQ(p.d_h, 0.0f);
  EXPECT_EQ(p.d_eta, 0.0f);
  EXPECT_EQ(p.d_sl, 0.0f);
  EXPECT_EQ(p.d_dl, 0.0f);
  EXPECT_FALSE(prof_finger_state.gl_tables_ready);
}

TEST_F(Asymmetry, PlainBranchIsThePseudoVoigt) {
  for (const auto& [sl, dl, asym] : {std::tuple{0.02f, 0.015f, false}, std::tuple{0.0f, 0.0f, true},
                                     std::tuple{4e-6f, 5e-6f, true}}) {
    const Profile p = profile(0.4f, 0.1f, sl, dl, 30.03f, 30.0f, asym);
    float dx0, dh, deta, v;
    murv::psvoigtian(30.03f, 30.0f, 0.4f, 0.1f, dx0, dh, deta, v);
    EXPECT_EQ(p.value, v);
    EXPECT_EQ(p.d_tth0, dx0);
    EXPECT_EQ(p.d_h, dh);
    EXPECT_EQ(p.d_eta, deta);
    EXPECT_EQ(p.d_sl, 0.0f);
    EXPECT_EQ(p.d_dl, 0.0f);
  }
}

TEST_F(Asymmetry, ProfileAgreesWithIndependentIntegration) {
  // Peaks of 2theta0 from 2 to 85 degrees, four pairs of slit widths and two peak shapes, with
  // the integral done by scipy's adaptive quadrature: within 0.3 per cent of the peak
  // everywhere, the lowest angles (where the asymmetry matters most) included.
  for (const char* name : {"axial_divergence_profiles.tsv", "axial_divergence_grid.tsv"}) {
    const auto rows = murv_test::read_tsv_file(murv_test::data_path(name));
    ASSERT_GT(rows.size(), 200u) << name;
    // per case (eta, H, S_L, D_L, 2theta0) the largest reference value
    std::map<std::string, double> peak;
    auto key = [](const std::vector<std::string>& r) { return r[0] + " " + r[1] + " " + r[2] + " " + r[3] + " " +
                                                      r[4]; };
    for (const auto& r : rows) peak[key(r)] = std::max(peak[key(r)], std::stod(r[6]));
    for (const auto& r : rows) {
      const Profile p = profile(std::stof(r[0]), std::stof(r[1]), std::stof(r[2]), std::stof(r[3]), std::stof(r[5]),
                                std::stof(r[4]));
      EXPECT_NEAR(p.value, std::stod(r[6]), 3e-3 * peak[key(r)]) << name << ": " << key(r) << " at " << r[5];
    }
  }
}

// Central differences of the profile in one of its inputs.
struct Inputs {
  float eta, h, sl, dl, tth, tth0;
};
float value_of(Inputs in) { return profile(in.eta, in.h, in.sl, in.dl, in.tth, in.tth0).value; }
double difference(Inputs in, float Inputs::*field, double step) {
  Inputs up = in, down = in;
  up.*field = in.*field + float(step);
  down.*field = in.*field - float(step);
  return (double(value_of(up)) - double(value_of(down))) / (double(up.*field) - double(down.*field));
}

TEST_F(Asymmetry, DerivativesAgreeWithCentralDifferences) {
  struct Case {
    float eta, h, sl, dl, tth0;
  };
  // Below and above 90 degrees, each slit the larger, equal slits, and a low angle where
  // 2 phi_min falls to 0. The ranges (1000 (2theta0 - 2phi_min) of about 108, 46, 73, -20 and
  // 3000) keep one rule over the steps of the slit widths.
  const std::vector<Case> cases{{0.3f, 0.1f, 0.02f, 0.015f, 18.0f},  {0.6f, 0.15f, 0.01f, 0.03f, 45.0f},
                                {0.2f, 0.12f, 0.02f, 0.02f, 32.0f},  {0.5f, 0.2f, 0.02f, 0.015f, 120.0f},
                                {0.4f, 0.08f, 0.03f, 0.03f, 3.0f}};
  for (const Case& c : cases) {
    float lo = c.tth0 - 0.5f, hi = c.tth0 + 3 * c.h;
    if (c.tth0 > 90) lo = c.tth0 - 3 * c.h, hi = c.tth0 + 0.8f;
    double scale_sl = 0, scale_h = 0, peak = 0;
    std::vector<std::pair<Inputs, Profile>> pts;
    for (int i = 0; i <= 24; ++i) {
      const Inputs in{c.eta, c.h, c.sl, c.dl, lo + (hi - lo) * float(i) / 24.0f, c.tth0};
      const Profile p = profile(in.eta, in.h, in.sl, in.dl, in.tth, in.tth0);
      pts.emplace_back(in, p);
      scale_sl = std::max({scale_sl, std::fabs(double(p.d_sl)), std::fabs(double(p.d_dl))});
      scale_h = std::max({scale_h, std::fabs(double(p.d_h)), std::fabs(double(p.d_tth0))});
      peak = std::max(peak, double(p.value));
    }
    for (const auto& [in, p] : pts) {
      SCOPED_TRACE(::testing::Message() << "2theta0 " << c.tth0 << " S_L " << c.sl << " D_L " << c.dl << " at "
                                        << in.tth);
      // Steps well above the rounding of 2theta0 + 2theta (about 4e-6 degrees), which
      // jitters the offset of every node. A rigid shift: the derivative by the peak position
      // is minus that by the point.
      EXPECT_NEAR(double(p.d_tth0), -difference(in, &Inputs::tth, 1e-2 * double(c.h)), 5e-3 * scale_h);
      EXPECT_NEAR(double(p.d_h), difference(in, &Inputs::h, 1e-2 * double(c.h)), 5e-3 * scale_h);
      EXPECT_NEAR(double(p.d_eta), difference(in, &Inputs::eta, 1e-2), 3e-3 * peak);
      // The profile bends with the slit widths where the flat part of the weights ends, so
      // the steps stay small; the single-precision results limit the differences to about
      // one per cent of the derivative's size.
      EXPECT_NEAR(double(p.d_sl), difference(in, &Inputs::sl, 2e-4), 2e-2 * scale_sl);
      EXPECT_NEAR(double(p.d_dl), difference(in, &Inputs::dl, 2e-4), 2e-2 * scale_sl);
    }
  }
}

TEST_F(Asymmetry, HighAnglePeakUsesTheSixPointRule) {
  // 2 phi_min lies above 2 theta0 = 120: a range of the 6-point rule, integrated downwards
  const Profile p = profile(0.5f, 0.2f, 0.02f, 0.015f, 120.1f, 120.0f);
  EXPECT_GT(p.value, 0.0f);
  EXPECT_TRUE(std::isfinite(p.d_sl));
  // the asymmetry tilts the peak towards high angles there
  EXPECT_GT(profile(0.5f, 0.2f, 0.02f, 0.015f, 120.15f, 120.0f).value,
            profile(0.5f, 0.2f, 0.02f, 0.015f, 119.85f, 120.0f).value);
}

TEST_F(Asymmetry, OneSlitOfNoWidthTakesTheSecondWeightFormula) {
  // S_L = 0: 2 phi* = 2 theta0, every node has W = (D_L wt - 1) / cd; the profile is a
  // normalised peak pulled to low angles
  double area = 0;
  for (int i = -2000; i <= 1000; ++i) {
    const float x = 30.0f + float(i) * 0.001f;
    area += double(profile(0.0f, 0.05f, 0.0f, 0.02f, x, 30.0f).value) * 0.001;
  }
  EXPECT_NEAR(area, 1.0, 5e-3);
  EXPECT_GT(profile(0.0f, 0.05f, 0.0f, 0.02f, 29.97f, 30.0f).value,
            profile(0.0f, 0.05f, 0.0f, 0.02f, 30.03f, 30.0f).value);
}

}  // namespace
