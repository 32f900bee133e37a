// The normal equations and their solution against numpy: the accumulation of weighted points
// for every weighting scheme, the Gauss-Jordan solution, inverse, condition estimate,
// covariance scaling and damping, the diagonal check, the singular pivot, the scalar path,
// the convergence ratio and the matrix listings; the batched accumulation against one
// observation at a time, to the bit.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "refinement/tests/kv_cycle_support.h"

namespace {

using kv_test::cycle_case;
using kv_test::near_scaled;

class CycleSolveTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv_test::allocate_small_arrays(200, 40, 60, 8);
    kv::runc().Eps = 0.1f;
  }
  kv::Refinement_Arrays& a() { return kv::arrays(); }
  // RJAC and VX from a column-major n x n matrix and a vector of the fixture.
  void load(const kv_test::CycleCase& c) {
    const int32_t n = int32_t(c.num("n"));
    const auto& m = c.at("matrix");
    for (int32_t j = 1; j <= n; ++j)
      for (int32_t i = 1; i <= n; ++i) a().RJAC(i, j) = float(m[std::size_t((i - 1) + n * (j - 1))]);
    for (int32_t i = 1; i <= n; ++i) a().VX(i) = float(c.at("vector")[std::size_t(i - 1)]);
  }
};

// J^T W J and J^T W r, point by point, for Iwg 0 to 4 (4 takes the weight of 0).
TEST_F(CycleSolveTest, NormalEquationsEqualNumpyForEveryWeightingScheme) {
  for (int32_t iwg = 0; iwg <= 4; ++iwg) {
    SCOPED_TRACE("Iwg " + std::to_string(iwg));
    const kv_test::CycleCase& c = cycle_case("normal_iwg" + std::to_string(iwg));
    const int32_t n = int32_t(c.num("n"));
    kv::codes().Refined_Count = n;
    const auto& points = c.all("point");
    kv_test::make_pattern(1, 10.0f, 0.1f, int32_t(points.size()));
    kv::Pattern_Controls& pc = kv::pat(1);
    pc.Iwg = iwg;
    pc.W_PAT = float(c.num("wpat"));
    kv::data().VAR_RATIO(1) = float(c.num("factor"));
    kv::WeightingRecord& w = a().WGHT(1);
    w.a = float(c.num("wght", 0));
    w.b = float(c.num("wght", 1));
    w.d = float(c.num("wght", 2));
    w.f = float(c.num("wght", 3));
    for (int32_t k = 1; k <= n; ++k) {
      a().VX(k) = 0;
      for (int32_t j = 1; j <= n; ++j) a().RJAC(j, k) = 0;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto& r = points[i];
      const int32_t pt = int32_t(i + 1);
      a().Y(pt, 1) = float(r[0]);
      a().BK(pt, 1) = float(r[2]);
      a().VAR(pt, 1) = float(r[3]);
      a().IWW(pt, 1) = int32_t(r[4]);
      for (int32_t k = 1; k <= n; ++k) a().DERIV(k) = float(r[std::size_t(4 + k)]);
      kv::point_background_and_lsq(pt, 1, a().TXV(pt, 1), float(r[1]));
      EXPECT_EQ(a().YC(pt, 1), float(r[1]));
    }
    const auto& rj = c.at("rjac");
    std::size_t e = 0;
    std::vector<double> diag(static_cast<std::size_t>(n));
    for (int32_t k = 1; k <= n; ++k)
      for (int32_t j = 1; j <= k; ++j, ++e)
        if (j == k) diag[std::size_t(k - 1)] = rj[e];
    e = 0;
    for (int32_t k = 1; k <= n; ++k) {
      for (int32_t j = 1; j <= k; ++j, ++e) {
        const double scale = j == k ? std::fabs(rj[e]) : std::sqrt(diag[std::size_t(j - 1)] * diag[std::size_t(k - 1)]);
        EXPECT_TRUE(near_scaled(a().RJAC(j, k), rj[e], 1e-5, scale, "RJAC(" + std::to_string(j) + "," +
                                                                         std::to_string(k) + ")"));
      }
    }
    // The lower triangle is left for the completion.
    EXPECT_EQ(a().RJAC(n, 1), 0.0f);
    for (int32_t k = 1; k <= n; ++k) {
      const double v = c.at("vx")[std::size_t(k - 1)];
      // Relative to the sum of the magnitudes that make the element.
      EXPECT_TRUE(near_scaled(a().VX(k), v, 1e-5, std::max(std::fabs(v), std::sqrt(diag[std::size_t(k - 1)]) * 10.0),
                              "VX(" + std::to_string(k) + ")"));
    }
  }
}

// Observations whose matrix terms wait in a batch: the same RJAC and VX to the bit as one
// observation at a time, with zero and negative-zero derivatives (skipped terms), a batch
// that fills more than once, a nested batch, and a change of the parameter count inside it.
TEST_F(CycleSolveTest, BatchedObservationsGiveTheSameNormalEquationsToTheBit) {
  constexpr int32_t n = 37, observations = 53;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  std::vector<std::vector<float>> d(observations, std::vector<float>(n));
  std::vector<float> w(observations), r(observations);
  for (int32_t o = 0; o < observations; ++o) {
    for (int32_t k = 0; k < n; ++k) {
      const float v = u(rng);
      // A third of the derivatives zero, some of them -0; parameter 6 acts on nothing.
      d[o][k] = k == 5 || v > 0.7f ? (v > 1.4f ? -0.0f : 0.0f) : v;
    }
    w[o] = 1.0f + float(o % 7);
    r[o] = u(rng);
  }
  const auto count_of = [](int32_t o) { return o < 40 ? n : n - 7; };  // the last 13 with fewer
  const auto accumulate = [&](bool batched) {
    for (int32_t k = 1; k <= n; ++k) {
      a().VX(k) = 0;
      for (int32_t j = 1; j <= n; ++j) a().RJAC(j, k) = 0;
    }
    if (!batched) {
      for (int32_t o = 0; o < observations; ++o) kv::accumulate_observation(count_of(o), d[o].data(), w[o], 0.5f, r[o]);
      return;
    }
    const kv::Observation_Batch outer;
    {
      const kv::Observation_Batch inner;
      for (int32_t o = 0; o < 20; ++o) kv::accumulate_observation(count_of(o), d[o].data(), w[o], 0.5f, r[o]);
    }
    for (int32_t o = 20; o < observations; ++o) kv::accumulate_observation(count_of(o), d[o].data(), w[o], 0.5f, r[o]);
  };
  const auto snapshot = [&] {
    std::vector<float> v;
    for (int32_t k = 1; k <= n; ++k) {
      v.push_back(a().VX(k));
      for (int32_t j = 1; j <= n; ++j) v.push_back(a().RJAC(j, k));
    }
    return v;
  };
  accumulate(false);
  const std::vector<float> one_at_a_time = snapshot();
  accumulate(true);
  const std::vector<float> batched = snapshot();
  ASSERT_EQ(batched.size(), one_at_a_time.size());
  EXPECT_EQ(std::memcmp(batched.data(), one_at_a_time.data(), batched.size() * sizeof(float)), 0);
  EXPECT_EQ(a().RJAC(6, 6), 0.0f);
  EXPECT_NE(a().RJAC(n, n), 0.0f);
}

// Calculation-only patterns store YC and add nothing.
TEST_F(CycleSolveTest, CalculationOnlyPatternStoresYcAndAddsNothing) {
  kv_test::make_pattern(1, 10.0f, 0.1f, 5);
  kv::codes().Refined_Count = 2;
  kv::pat(1).Job = 2;
  a().DERIV(1) = 1.0f;
  a().DERIV(2) = 2.0f;
  a().Y(3, 1) = 10.0f;
  kv::point_background_and_lsq(3, 1, 10.2f, 7.5f);
  EXPECT_EQ(a().YC(3, 1), 7.5f);
  EXPECT_EQ(a().RJAC(1, 1), 0.0f);
  EXPECT_EQ(a().VX(1), 0.0f);
}

TEST_F(CycleSolveTest, SolutionInverseConditionCovarianceAndDampingEqualNumpy) {
  for (const char* name : {"solve_2", "solve_5", "solve_12", "solve_40"}) {
    SCOPED_TRACE(name);
    const kv_test::CycleCase& c = cycle_case(name);
    const int32_t n = int32_t(c.num("n"));
    load(c);
    ASSERT_TRUE(kv::complete_normal_matrix(n));
    kv::solve_normal_equations(n);
    const auto& inv = c.at("inverse");
    auto ij = [n](int32_t i, int32_t j) { return std::size_t((i - 1) + n * (j - 1)); };
    for (int32_t i = 1; i <= n; ++i) {
      EXPECT_TRUE(near_scaled(a().VX(i), c.at("solution")[std::size_t(i - 1)], 1e-5,
                              std::fabs(c.at("solution")[std::size_t(i - 1)]), "shift " + std::to_string(i)));
      for (int32_t j = 1; j <= n; ++j)
        EXPECT_TRUE(near_scaled(a().RJAC(i, j), inv[ij(i, j)], 1e-5, std::sqrt(inv[ij(i, i)] * inv[ij(j, j)]),
                                "inverse(" + std::to_string(i) + "," + std::to_string(j) + ")"));
    }
    EXPECT_TRUE(near_scaled(kv::cycle().Condition_Estimate, c.num("cond"), 1e-5, c.num("cond"), "condition"));
    kv::scale_covariance(n, float(c.num("chi2")));
    const auto& cov = c.at("covariance");
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= n; ++j)
        EXPECT_TRUE(near_scaled(a().RJAC(i, j), cov[ij(i, j)], 1e-5, std::sqrt(cov[ij(i, i)] * cov[ij(j, j)]),
                                "covariance(" + std::to_string(i) + "," + std::to_string(j) + ")"));
    std::vector<float> prev(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) prev[std::size_t(i)] = float(c.at("prev")[std::size_t(i)]);
    kv::damp_shifts(n, prev);
    for (int32_t i = 1; i <= n; ++i) {
      const double d = c.at("damped")[std::size_t(i - 1)], np = c.at("newprev")[std::size_t(i - 1)];
      EXPECT_TRUE(near_scaled(a().VX(i), d, 1e-5, std::fabs(d), "damped " + std::to_string(i)));
      EXPECT_TRUE(near_scaled(prev[std::size_t(i - 1)], np, 1e-5, std::fabs(np), "previous " + std::to_string(i)));
    }
  }
}

// The separate routine gives the in-line solution's numbers.
TEST_F(CycleSolveTest, InvertNormalMatrixMatchesTheInlineSolution) {
  const kv_test::CycleCase& c = cycle_case("solve_5");
  const int32_t n = 5;
  std::vector<float> m(25), v(5);
  for (std::size_t k = 0; k < 25; ++k) m[k] = float(c.at("matrix")[k]);
  for (std::size_t k = 0; k < 5; ++k) v[k] = float(c.at("vector")[k]);
  float cond = 0;
  kv::Invert_Normal_Matrix(m.data(), n, v.data(), n, cond);
  load(c);
  kv::solve_normal_equations(n);
  for (int32_t i = 1; i <= n; ++i) {
    EXPECT_EQ(v[std::size_t(i - 1)], a().VX(i));
    for (int32_t j = 1; j <= n; ++j) EXPECT_EQ(m[std::size_t((i - 1) + n * (j - 1))], a().RJAC(i, j));
  }
  EXPECT_EQ(cond, kv::cycle().Condition_Estimate);
}

TEST_F(CycleSolveTest, SingleParameterTakesTheScalarPath) {
  a().RJAC(1, 1) = 4.0f;
  a().VX(1) = 2.0f;
  kv::cycle().Condition_Estimate = 0;
  kv::solve_normal_equations(1);
  EXPECT_EQ(a().RJAC(1, 1), 0.25f);
  EXPECT_EQ(a().VX(1), 0.5f);
  EXPECT_EQ(kv::cycle().Condition_Estimate, 1.0f);
}

// A parameter that acts on nothing, or a negative diagonal: reported by number and name,
// the box shown without a stop, the check fails.
TEST_F(CycleSolveTest, ZeroOrNegativeDiagonalIsReportedByName) {
  for (float d : {0.0f, -1.0e-3f, 1.0e-31f}) {
    sink_->events.clear();
    a().NAMPAR(1) = "Scale_ph1_pat1";
    a().NAMPAR(2) = "Biso_O1";
    a().RJAC(1, 1) = 2.0f;
    a().RJAC(1, 2) = 0.5f;
    a().RJAC(2, 2) = d;
    EXPECT_FALSE(kv::complete_normal_matrix(2));
    EXPECT_EQ(a().RJAC(2, 1), 0.5f);  // completed first
    ASSERT_FALSE(sink_->events.empty());
    EXPECT_EQ(lines(), std::vector<std::string>{" ==> Singular matrix!!, problem with Biso_O1 no.:   2"});
    EXPECT_EQ(sink_->events.back().kind, kv::RecordingSink::Kind::Stop_Box);
    EXPECT_EQ(sink_->events.back().text, " Singular Matrix!!");
  }
  a().RJAC(2, 2) = 1.0e-30f;  // the limit itself passes
  EXPECT_TRUE(kv::complete_normal_matrix(2));
}

// A dependent pair: a zero pivot after elimination stops the program after its report; a
// nearly dependent pair (pivot near 1e-30 after scaling) solves, with large shifts.
TEST_F(CycleSolveTest, SingularPivotStopsNearlyDependentPairSolves) {
  a().NAMPAR(2) = "Biso_O1";
  a().RJAC(1, 1) = 1.0f;
  a().RJAC(1, 2) = a().RJAC(2, 1) = 2.0f;
  a().RJAC(2, 2) = 4.0f;
  a().VX(1) = 1.0f;
  a().VX(2) = 1.0f;
  EXPECT_THROW(kv::solve_normal_equations(2), fio::ProgramStop);
  // The pivot of the second parameter vanishes: it is named after the text.
  EXPECT_EQ(lines(), (std::vector<std::string>{" => Singular matrix!!, fix some parameters!",
                                               " ==> Singular matrix!!, problem with Biso_O1 no.:   2"}));
  EXPECT_EQ(sink_->events.back().text, " Singular Matrix!!");

  a().RJAC(1, 1) = 1.0f;
  a().RJAC(1, 2) = a().RJAC(2, 1) = 1.0f;
  a().RJAC(2, 2) = 1.0000001f;
  a().VX(1) = 1.0f;
  a().VX(2) = 0.0f;
  EXPECT_NO_THROW(kv::solve_normal_equations(2));
  EXPECT_GT(std::fabs(a().VX(1)), 1.0e6f);
}

// Damping: every case of the rule as one table (previous shift, new shift, damped shift,
// previous shift after).
TEST_F(CycleSolveTest, DampingTable) {
  struct Row {
    float prev, shift, damped, after;
  } rows[] = {
      {0.0f, -1.0f, -1.0f, -1.0f},   // no previous shift: kept and stored
      {0.0f, 1.0f, 1.0f, 1.0f},
      {1.0f, 2.0f, 2.0f, 2.0f},      // same sign
      {1.0f, -0.8f, -0.4f, 1.0f},    // sign change, at least 0.75 as large: halved
      {1.0f, -0.75f, -0.375f, 1.0f},
      {1.0f, -0.7f, -0.7f, -0.7f},   // sign change, smaller: kept
      {-2.0f, 0.0f, 0.0f, 0.0f},     // zero counts as positive; smaller than 0.75 * 2
      {-2.0f, 3.0f, 1.5f, -2.0f},
  };
  std::vector<float> prev;
  for (const Row& r : rows) prev.push_back(r.prev);
  for (std::size_t i = 0; i < std::size(rows); ++i) a().VX(int32_t(i + 1)) = rows[i].shift;
  kv::damp_shifts(int32_t(std::size(rows)), prev);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(a().VX(int32_t(i + 1)), rows[i].damped) << "row " << i;
    EXPECT_EQ(prev[i], rows[i].after) << "row " << i;
  }
}

// Convergence ratio at 0.99 and 1.01 times Eps sigma, the 1e-7 floor, the first of equal
// ratios, and no parameter.
TEST_F(CycleSolveTest, ConvergenceRatioTable) {
  struct Row {
    float variance, shift;
    bool goes_on;
  } rows[] = {
      {4.0f, 0.99f * 0.1f * 2.0f, false},
      {4.0f, 1.01f * 0.1f * 2.0f, true},
      {4.0f, -1.01f * 0.1f * 2.0f, true},
      {0.0f, 0.5e-7f, false},  // sigma 0: the floor 1e-7
      {0.0f, 2.0e-7f, true},
  };
  for (const Row& r : rows) {
    a().RJAC(1, 1) = r.variance;
    a().VX(1) = r.shift;
    const kv::ConvergenceRatio c = kv::shift_convergence_ratio(1, 0.1f);
    EXPECT_EQ(std::fabs(c.ratio) > 1.0f, r.goes_on) << r.variance << " " << r.shift;
    EXPECT_EQ(c.param, 1);
  }
  a().NAMPAR(1) = "Zero";
  a().NAMPAR(2) = "Scale";
  a().RJAC(1, 1) = a().RJAC(2, 2) = 1.0f;
  a().VX(1) = -0.3f;
  a().VX(2) = 0.3f;
  const kv::ConvergenceRatio c = kv::shift_convergence_ratio(2, 0.1f);
  EXPECT_EQ(c.param, 1);
  EXPECT_EQ(kv::convergence_message(c), " Conv. not yet reached -> [Max] Shift(Zero)/(eps*Sigma)=-3.000 abs> 1");
  EXPECT_EQ(kv::shift_convergence_ratio(0, 0.1f).ratio, 0.0f);
}

}  // namespace
