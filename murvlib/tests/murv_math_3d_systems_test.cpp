// Solvers of small integer systems: point, line and plane solution sets and inconsistent
// systems of one to three equations, and a sweep of rank-deficient systems checked by substituting the parametric
// solution back into every equation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "murvlib/murv_math_3d.h"

using namespace murv;

namespace {

class Systems : public ::testing::Test {
 protected:
  void SetUp() override { math_3d_state.reset(); }
  void TearDown() override { math_3d_state.reset(); }
};

// X(k) for free-parameter values p(1..3).
Vec3f evaluate(const Vec3f& ts, const Vec3f& x, const Vec3i& ix, const Vec3f& p) {
  Vec3f r{};
  for (int k = 0; k < 3; ++k)
    r[std::size_t(k)] = ix[std::size_t(k)] == 0 ? ts[std::size_t(k)]
                                                 : ts[std::size_t(k)] + x[std::size_t(k)] * p[std::size_t(
                                                     ix[std::size_t(k)] - 1)];
  return r;
}

// Largest residual of W.X - t over a few parameter values.
float residual(const fio::Mat3i& w, const Vec3f& t, const Vec3f& ts, const Vec3f& x, const Vec3i& ix) {
  float worst = 0.0f;
  for (const Vec3f& p : {Vec3f{0, 0, 0}, Vec3f{0.37f, -1.25f, 2.5f}, Vec3f{-3.0f, 0.5f, -0.75f}}) {
    Vec3f X = evaluate(ts, x, ix, p);
    for (int i = 1; i <= 3; ++i) {
      float s = float(w(i, 1)) * X[0] + float(w(i, 2)) * X[1] + float(w(i, 3)) * X[2] - t[std::size_t(i - 1)];
      worst = std::max(worst, std::abs(s));
    }
  }
  return worst;
}

int free_count(const Vec3i& ix) {
  int n = 0;
  for (int k = 1; k <= 3; ++k) {
    bool used = false;
    for (int32_t v : ix) used |= v == k;
    n += used ? 1 : 0;
  }
  return n;
}

int rank3(const fio::Mat3i& w) {
  if (determ_a_i(w) != 0) return 3;
  for (int r1 = 1; r1 <= 3; ++r1)
    for (int r2 = r1 + 1; r2 <= 3; ++r2)
      for (int c1 = 1; c1 <= 3; ++c1)
        for (int c2 = c1 + 1; c2 <= 3; ++c2)
          if (w(r1, c1) * w(r2, c2) - w(r1, c2) * w(r2, c1) != 0) return 2;
  for (int32_t v : w.a)
    if (v != 0) return 1;
  return 0;
}

}  // namespace

TEST_F(Systems, OneEquation) {
  std::array<float, 2> ts2, x2;
  std::array<int32_t, 2> ix2;
  struct C12 {
    std::array<int32_t, 2> w;
    float t;
    std::array<float, 2> ts, x;
    std::array<int32_t, 2> ix;
    const char* err;
  };
  const C12 cases[] = {
      {{2, 4}, 1.0f, {0, 0.25f}, {1, -0.5f}, {1, 1}, ""},
      {{0, 4}, 1.0f, {0, 0.25f}, {1, 0}, {1, 0}, ""},
      {{2, 0}, 1.0f, {0.5f, 0}, {0, 1}, {0, 2}, ""},
      {{0, 0}, 1e-6f, {0, 0}, {1, 1}, {1, 2}, ""},
      {{0, 0}, 1e-5f, {0, 0}, {1, 1}, {0, 0}, "Inconsistent solution (1x2)"},
  };
  for (const C12& c : cases) {
    resolv_sist_1x2(c.w, c.t, ts2, x2, ix2);
    EXPECT_EQ(math_3d_state.error.text(), c.err);
    EXPECT_EQ(ts2, c.ts);
    EXPECT_EQ(x2, c.x);
    EXPECT_EQ(ix2, c.ix);
  }

  Vec3f ts, x;
  Vec3i ix;
  resolv_sist_1x3({2, 0, 4}, 1.0f, ts, x, ix);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_EQ(ix, (Vec3i{1, 2, 1}));
  EXPECT_EQ(ts, (Vec3f{0, 0, 0.25f}));
  EXPECT_EQ(x, (Vec3f{1, 1, -0.5f}));
  resolv_sist_1x3({0, 3, 0}, 1.5f, ts, x, ix);
  EXPECT_EQ(ix, (Vec3i{1, 0, 3}));
  EXPECT_EQ(ts[1], 0.5f);
  resolv_sist_1x3({0, 0, 0}, 0.5f, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent solution (1 x 3)");
  // A plane with three non-zero coefficients has no form with one parameter per variable.
  resolv_sist_1x3({1, 1, 1}, 0.0f, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent case ax+by+cz=t (1x3)");
  EXPECT_EQ(math_3d_state.error.message.size(), 150u);
}

TEST_F(Systems, TwoEquationsInTwoUnknowns) {
  std::array<float, 2> ts, x;
  std::array<int32_t, 2> ix;
  resolv_sist_2x2(Mat2i::from_rows({{{1, 2}, {3, 4}}}), {5, 6}, ts, x, ix);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_FLOAT_EQ(ts[0], -4.0f);
  EXPECT_FLOAT_EQ(ts[1], 4.5f);
  EXPECT_EQ(ix, (std::array<int32_t, 2>{0, 0}));
  // Both rows zero: the tolerance itself still counts as zero.
  resolv_sist_2x2(Mat2i{}, {1e-5f, 0}, ts, x, ix);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_EQ(ix, (std::array<int32_t, 2>{1, 2}));
  resolv_sist_2x2(Mat2i{}, {0.1f, 0}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent solution (2x2)");
  // One zero column: x2 free, x1 fixed.
  resolv_sist_2x2(Mat2i::from_rows({{{2, 0}, {4, 0}}}), {1, 2}, ts, x, ix);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_EQ(ts[0], 0.5f);
  EXPECT_EQ(ix, (std::array<int32_t, 2>{0, 2}));
  // Proportional rows: solved when the right-hand sides agree, reported when they do not;
  // likewise a zero row with a non-zero right-hand side.
  resolv_sist_2x2(Mat2i::from_rows({{{1, 2}, {2, 4}}}), {1, 2}, ts, x, ix);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_EQ(ix, (std::array<int32_t, 2>{1, 1}));
  resolv_sist_2x2(Mat2i::from_rows({{{1, 2}, {2, 4}}}), {1, 3}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent solution (2x2)");
  resolv_sist_2x2(Mat2i::from_rows({{{1, 2}, {0, 0}}}), {1, 0.5f}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent solution (2x2)");
  resolv_sist_2x2(Mat2i::from_rows({{{2, 0}, {4, 0}}}), {1, 1}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent solution (2x2)");
}

TEST_F(Systems, TwoEquationsInThreeUnknowns) {
  Vec3f ts, x;
  Vec3i ix;
  resolv_sist_2x3(Mat23i::from_rows({{{1, 0, 2}, {0, 1, 1}}}), {1, 2}, ts, x, ix);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_EQ(ix, (Vec3i{1, 1, 1}));
  EXPECT_FLOAT_EQ(ts[2], 0.5f);
  EXPECT_FLOAT_EQ(x[2], -0.5f);
  EXPECT_FLOAT_EQ(ts[1], 1.5f);
  EXPECT_FLOAT_EQ(x[1], 0.5f);

  // No zero coefficient at all: a line, solved with x1 as its parameter.
  resolv_sist_2x3(Mat23i::from_rows({{{1, 1, 1}, {1, -1, 2}}}), {1, 0.5f}, ts, x, ix);
  EXPECT_FALSE(math_3d_state.error.failed) << math_3d_state.error.text();
  EXPECT_EQ(ix, (Vec3i{1, 1, 1}));
  for (float p : {0.0f, 1.0f, -2.5f}) {
    Vec3f X = evaluate(ts, x, ix, {p, 0, 0});
    EXPECT_NEAR(X[0] + X[1] + X[2], 1.0f, 1e-5f);
    EXPECT_NEAR(X[0] - X[1] + 2 * X[2], 0.5f, 1e-5f);
  }
  // Zero rows, zero columns.
  resolv_sist_2x3(Mat23i{}, {0, 1e-5f}, ts, x, ix);
  EXPECT_EQ(ix, (Vec3i{1, 2, 3}));
  resolv_sist_2x3(Mat23i{}, {0, 0.1f}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent solution in (2x3)");
  resolv_sist_2x3(Mat23i::from_rows({{{0, 2, 0}, {0, 1, 0}}}), {1, 0.5f}, ts, x, ix);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_EQ(ix, (Vec3i{1, 0, 3}));
  EXPECT_EQ(ts[1], 0.5f);
  // Proportional rows with right-hand sides that disagree.
  resolv_sist_2x3(Mat23i::from_rows({{{1, 2, 0}, {2, 4, 0}}}), {1, 1}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent solution in (2x3)");
  // Proportional rows without zero coefficients: a plane that the one-parameter form cannot
  // hold when they agree, no solution when they do not.
  const Mat23i plane = Mat23i::from_rows({{{1, -2, 3}, {-2, 4, -6}}});
  resolv_sist_2x3(plane, {0.5f, -1.0f}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent case ax+by+cz=t (1x3)");
  resolv_sist_2x3(plane, {0.5f, 1.0f}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent solution in (2x3)");
}

TEST_F(Systems, ThreeEquationsInThreeUnknowns) {
  Vec3f ts, x;
  Vec3i ix;
  resolv_sist_3x3(fio::Mat3i::identity(), {0.5f, 0, 0.25f}, ts, x, ix);
  EXPECT_EQ(ts, (Vec3f{0.5f, 0, 0.25f}));
  EXPECT_EQ(x, (Vec3f{0, 0, 0}));
  EXPECT_EQ(ix, (Vec3i{0, 0, 0}));

  resolv_sist_3x3(fio::Mat3i{}, {0, 0, 0}, ts, x, ix);
  EXPECT_EQ(ix, (Vec3i{1, 2, 3}));
  EXPECT_EQ(x, (Vec3f{1, 1, 1}));
  EXPECT_EQ(ts, (Vec3f{0, 0, 0}));
  resolv_sist_3x3(fio::Mat3i{}, {0, 0, 0.5f}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent system (3 x 3)");

  resolv_sist_3x3(fio::Mat3i::from_rows({{{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}}), {0, 0, 1}, ts, x, ix);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_EQ(ix, (Vec3i{1, 2, 0}));
  EXPECT_EQ(ts[2], 0.5f);

  // Rows 1 and 2 merge; x3 = t3, x1 = p(1), x2 = t1 - p(1).
  const fio::Mat3i w = fio::Mat3i::from_rows({{{1, 1, 0}, {2, 2, 0}, {0, 0, 1}}});
  resolv_sist_3x3(w, {0.5f, 1.0f, 0.25f}, ts, x, ix);
  EXPECT_FALSE(math_3d_state.error.failed);
  EXPECT_EQ(ix, (Vec3i{1, 1, 0}));
  EXPECT_EQ(ts, (Vec3f{0, 0.5f, 0.25f}));
  EXPECT_EQ(x, (Vec3f{1, -1, 0}));
  // The merged row's right-hand side disagrees: no solution.
  resolv_sist_3x3(w, {0.5f, 0.3f, 0.25f}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent system (3 x 3)");

  // Three multiples of one equation without zero coefficients: the plane is reported as not
  // expressible only when the equations agree.
  const fio::Mat3i p = fio::Mat3i::from_rows({{{1, 1, 1}, {2, 2, 2}, {-1, -1, -1}}});
  resolv_sist_3x3(p, {0.5f, 1.0f, -0.5f}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent case ax+by+cz=t (1x3)");
  resolv_sist_3x3(p, {0.5f, 1.0f, 0.5f}, ts, x, ix);
  EXPECT_EQ(math_3d_state.error.text(), "Inconsistent system (3 x 3)");
}

// Cases where rows are dropped without looking at them: rows related by a ratio that is no
// whole number, a third row that is a combination of the first two, a zero row whose
// right-hand side is not zero.
TEST_F(Systems, ThreeEquationsDroppedRowsAreChecked) {
  Vec3f ts, x;
  Vec3i ix;
  struct Case {
    fio::Mat3i w;
    Vec3f t;
    bool consistent;
  };
  const Case cases[] = {
      {fio::Mat3i::from_rows({{{2, 4, 0}, {3, 6, 0}, {0, 0, 1}}}), {1, 1.5f, 0.25f}, true},
      {fio::Mat3i::from_rows({{{2, 4, 0}, {3, 6, 0}, {0, 0, 1}}}), {1, 1.0f, 0.25f}, false},
      {fio::Mat3i::from_rows({{{1, 0, -1}, {0, 1, -1}, {1, 1, -2}}}), {0.1f, 0.2f, 0.3f}, true},
      {fio::Mat3i::from_rows({{{1, 0, -1}, {0, 1, -1}, {1, 1, -2}}}), {0.1f, 0.2f, 0.5f}, false},
      {fio::Mat3i::from_rows({{{1, 0, 0}, {0, 0, 0}, {0, 1, 1}}}), {0.5f, 0.0f, 0.5f}, true},
      {fio::Mat3i::from_rows({{{1, 0, 0}, {0, 0, 0}, {0, 1, 1}}}), {0.5f, 0.5f, 0.5f}, false},
      // Three-fold rotation about [111] minus the identity, with a screw-free translation.
      {fio::Mat3i::from_rows({{{-1, 0, 1}, {1, -1, 0}, {0, 1, -1}}}), {-0.5f, 0.5f, 0.0f}, true},
      {fio::Mat3i::from_rows({{{-1, 0, 1}, {1, -1, 0}, {0, 1, -1}}}), {-0.5f, 0.5f, 0.5f}, false},
  };
  for (const Case& c : cases) {
    resolv_sist_3x3(c.w, c.t, ts, x, ix);
    if (c.consistent) {
      ASSERT_FALSE(math_3d_state.error.failed) << math_3d_state.error.text();
      EXPECT_LT(residual(c.w, c.t, ts, x, ix), 1e-5f);
      EXPECT_EQ(free_count(ix), 3 - rank3(c.w));
    } else {
      EXPECT_EQ(math_3d_state.error.text(), "Inconsistent system (3 x 3)");
    }
  }
  // The first case fixes x3, which the pattern path alone would have left free.
  resolv_sist_3x3(cases[0].w, cases[0].t, ts, x, ix);
  EXPECT_EQ(ix[2], 0);
  EXPECT_FLOAT_EQ(ts[2], 0.25f);
}

// Rank-deficient systems of small integers: consistent right-hand sides W.x0 must be solved
// (unless the solution is a plane with three non-zero coefficients, which has no parametric
// form here) with every equation satisfied and the right number of parameters; perturbed
// right-hand sides outside the column space must be reported.
TEST_F(Systems, SweepOfRankDeficientSystems) {
  std::mt19937 rng(4242);
  std::uniform_int_distribution<int> coef(-2, 2), mix(-2, 2), zero(0, 3);
  std::uniform_real_distribution<float> val(-1.0f, 1.0f);
  int solved = 0, reported = 0, plane = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    fio::Mat3i w;
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 3; ++j) w(i, j) = zero(rng) == 0 ? 0 : coef(rng);
    const int a = mix(rng), b = mix(rng);
    for (int j = 1; j <= 3; ++j) w(3, j) = a * w(1, j) + b * w(2, j);
    // Shuffle the rows so that the dependent one is not always last.
    const int perm = trial % 3;
    if (perm > 0)
      for (int j = 1; j <= 3; ++j) std::swap(w(3, j), w(perm, j));
    const int rank = rank3(w);
    const Vec3f x0{val(rng), val(rng), val(rng)};
    Vec3f t{};
    for (int i = 1; i <= 3; ++i) t[std::size_t(i - 1)] = float(w(i, 1)) * x0[0] + float(w(i, 2)) * x0[1] +
        float(w(i, 3)) * x0[2];
    Vec3f ts, x;
    Vec3i ix;
    resolv_sist_3x3(w, t, ts, x, ix);
    if (math_3d_state.error.failed) {
      // Only a rank-one system whose equation has three non-zero coefficients may fail.
      ASSERT_EQ(rank, 1) << trial;
      ASSERT_EQ(math_3d_state.error.text(), "Inconsistent case ax+by+cz=t (1x3)") << trial;
      ++plane;
    } else {
      ASSERT_LT(residual(w, t, ts, x, ix), 2e-5f) << trial;
      ASSERT_EQ(free_count(ix), 3 - rank) << trial;
      ++solved;
    }
    // Inconsistent: move t off the column space (a left null vector of W exists).
    if (rank == 2 || rank == 1) {
      Vec3f n{};
      bool found = false;
      // For rank 2 the cross product of two independent rows is a null vector of the rows'
      // span; a left null vector is found from the columns instead.
      Vec3f cols[3];
      for (int j = 1; j <= 3; ++j) cols[j - 1] = {float(w(1, j)), float(w(2, j)), float(w(3, j))};
      for (int j1 = 0; j1 < 3 && !found; ++j1)
        for (int j2 = j1 + 1; j2 < 3 && !found; ++j2) {
          Vec3f c = cross_product_sp(cols[j1], cols[j2]);
          if (c[0] != 0 || c[1] != 0 || c[2] != 0) {
            n = c;
            found = true;
          }
        }
      if (!found) {  // rank 1: any vector orthogonal to the one column direction
        for (const Vec3f& c : cols)
          if (c[0] != 0 || c[1] != 0 || c[2] != 0) {
            n = cross_product_sp(c, std::abs(c[0]) < 0.5f ? Vec3f{1, 0, 0} : Vec3f{0, 1, 0});
            found = true;
            break;
          }
      }
      ASSERT_TRUE(found);
      const float nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      Vec3f tb = {t[0] + 0.2f * n[0] / nn, t[1] + 0.2f * n[1] / nn, t[2] + 0.2f * n[2] / nn};
      resolv_sist_3x3(w, tb, ts, x, ix);
      ASSERT_EQ(math_3d_state.error.text(), "Inconsistent system (3 x 3)") << trial;
      ++reported;
    }
  }
  EXPECT_GT(solved, 2000);
  EXPECT_GT(reported, 2000);
  EXPECT_GT(plane, 0);
}

namespace {

fio::Mat3i mul(const fio::Mat3i& a, const fio::Mat3i& b) {
  fio::Mat3i c;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) c(i, j) = a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
  return c;
}

// The point group generated by the given rotations (closure under products).
std::vector<fio::Mat3i> closure(std::vector<fio::Mat3i> g) {
  for (std::size_t i = 0; i < g.size(); ++i)
    for (std::size_t j = 0; j <= i; ++j)
      for (const fio::Mat3i& p : {mul(g[i], g[j]), mul(g[j], g[i])})
        if (std::find(g.begin(), g.end(), p) == g.end()) g.push_back(p);
  return g;
}

// Rank of [W | t] by elimination with partial pivoting in double.
int augmented_rank(const fio::Mat3i& w, const Vec3f& t) {
  double a[3][4];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a[i][j] = w(i + 1, j + 1);
    a[i][3] = double(t[std::size_t(i)]);
  }
  int rank = 0;
  for (int c = 0; c < 4 && rank < 3; ++c) {
    int p = rank;
    for (int i = rank; i < 3; ++i)
      if (std::abs(a[i][c]) > std::abs(a[p][c])) p = i;
    if (std::abs(a[p][c]) < 1e-6) continue;
    std::swap(a[p], a[rank]);
    for (int i = 0; i < 3; ++i)
      if (i != rank) {
        const double f = a[i][c] / a[rank][c];
        for (int j = 0; j < 4; ++j) a[i][j] -= f * a[rank][j];
      }
    ++rank;
  }
  return rank;
}

}  // namespace

// Fixed points of crystallographic operators: W - I against the negated translation, for
// every rotation of the cubic and hexagonal holohedries and translations in twelfths. A
// solution exists exactly when the augmented rank equals the rank of W - I.
TEST_F(Systems, FixedPointsOfSymmetryOperators) {
  const auto cubic = closure({fio::Mat3i::from_rows({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}),
                              fio::Mat3i::from_rows({{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}),
                              fio::Mat3i::from_rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}})});
  const auto hexagonal = closure({fio::Mat3i::from_rows({{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}),
                                  fio::Mat3i::from_rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}),
                                  fio::Mat3i::from_rows({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}})});
  ASSERT_EQ(cubic.size(), 48u);
  ASSERT_EQ(hexagonal.size(), 24u);
  const float tw[] = {0.0f, 3.0f / 12, 4.0f / 12, 6.0f / 12, 8.0f / 12};
  int consistent = 0, inconsistent = 0;
  for (const auto* group : {&cubic, &hexagonal})
    for (const fio::Mat3i& r : *group) {
      fio::Mat3i w = r;
      for (int i = 1; i <= 3; ++i) w(i, i) -= 1;
      for (float a : tw)
        for (float b : tw)
          for (float c : tw) {
            const Vec3f t{-a, -b, -c};
            const bool solvable = augmented_rank(w, t) == rank3(w);
            Vec3f ts, x;
            Vec3i ix;
            resolv_sist_3x3(w, t, ts, x, ix);
            if (solvable) {
              ASSERT_FALSE(math_3d_state.error.failed) << math_3d_state.error.text();
              ASSERT_LT(residual(w, t, ts, x, ix), 1e-5f);
              ASSERT_EQ(free_count(ix), 3 - rank3(w));
              ++consistent;
            } else {
              ASSERT_TRUE(math_3d_state.error.failed);
              ++inconsistent;
            }
          }
    }
  EXPECT_GT(consistent, 1000);
  EXPECT_GT(inconsistent, 1000);
}

// Coefficients at the ends of the integer range give some answer or a report, never
// undefined arithmetic (the sanitizer build checks this).
TEST_F(Systems, ExtremeCoefficientsStayDefined) {
  const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  Vec3f ts, x;
  Vec3i ix;
  for (const fio::Mat3i& w : {fio::Mat3i::from_rows({{{lo, -1, 0}, {-1, lo, 0}, {lo, -1, 0}}}),
                              fio::Mat3i::from_rows({{{hi, hi, hi}, {hi, hi, hi}, {-1, lo, 1}}}),
                              fio::Mat3i::from_rows({{{lo, 0, 0}, {-1, 0, 0}, {0, 0, 0}}})}) {
    resolv_sist_3x3(w, {0.5f, 0.25f, 0.0f}, ts, x, ix);
    (void)determ_a_i(w);
  }
  std::array<float, 2> ts2, x2;
  std::array<int32_t, 2> ix2;
  resolv_sist_2x2(Mat2i::from_rows({{{lo, lo}, {-1, -1}}}), {1, 0}, ts2, x2, ix2);
  EXPECT_EQ(determ_a_i(fio::Mat3i::from_rows({{{hi, 0, 0}, {0, hi, 0}, {0, 0, 1}}})), 1);  // wrapped
}
