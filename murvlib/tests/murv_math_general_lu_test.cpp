// LU decomposition, back-substitution, determinants and the two inversions: the boundary
// cases of the pivot and determinant thresholds, and agreement with NumPy on random matrices
// (tools/gen_linalg_fixtures.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/tests/linalg_fixture_reader.h"

using namespace murv;
using namespace linalg_test;

namespace {

Mat from_col_major(const std::vector<double>& d, int n) {
  Mat m(n, n);
  for (std::size_t k = 0; k < d.size(); ++k) m.v[k] = float(d[k]);
  return m;
}

double max_abs(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

TEST(LuDecomp, ThresholdAndPivotingCases) {
  {  // A row of zeros: reported at once, nothing changed.
    Mat a = Mat::rows({{1, 2}, {0, 0}});
    Mat before = a;
    float d = 5;
    bool singular = false;
    std::vector<int32_t> indx{-7, -7};
    lu_decomp(a.view(), d, singular, indx);
    EXPECT_TRUE(singular);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(a.v, before.v);
    EXPECT_EQ(indx, (std::vector<int32_t>{-7, -7}));
    float det = 9;
    determinant_r(before.cview(), 2, det);
    EXPECT_EQ(det, 0.0f);
  }
  {  // The exchange matrix: rows exchanged at step 1, odd parity.
    Mat a = Mat::rows({{0, 1}, {1, 0}});
    float d;
    bool singular;
    std::vector<int32_t> indx(2);
    lu_decomp(a.view(), d, singular, indx);
    EXPECT_FALSE(singular);
    EXPECT_EQ(indx, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(d, -1.0f);
    float det;
    determinant_r(Mat::rows({{0, 1}, {1, 0}}).cview(), 2, det);
    EXPECT_FLOAT_EQ(det, -1.0f);
  }
  {  // Second pivot vanishes: set to 1e-20 and reported.
    Mat a = Mat::rows({{1, 2}, {2, 4}});
    float d;
    bool singular;
    lu_decomp(a.view(), d, singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(a(2, 2), 1.0e-20f);
    EXPECT_EQ(a(1, 1), 1.0f);  // scaled products tie: the upper row stays the pivot
    EXPECT_EQ(a(2, 1), 2.0f);
    Mat src = Mat::rows({{1, 2}, {2, 4}});
    Mat b(2, 2);
    bool sing2 = false;
    invert_matrix(src.cview(), b.view(), sing2);
    EXPECT_TRUE(sing2);
    EXPECT_EQ(b.v, a.v);  // the factors as far as the decomposition got
  }
}

TEST(InvertMatrix, DeterminantThresholdAndAliasing) {
  // Pivots above 1e-20, determinant 1e-32 not above 1e-30: singular, b = complete factors.
  Mat a = Mat::rows({{1e-16f, 0}, {0, 1e-16f}});
  Mat b(2, 2);
  bool singular = false;
  std::vector<int32_t> perm(2, 0);
  invert_matrix(a.cview(), b.view(), singular, perm);
  EXPECT_TRUE(singular);
  EXPECT_EQ(b.v, a.v);
  EXPECT_EQ(perm, (std::vector<int32_t>{1, 2}));

  // One array as both argument and result, as the least-squares code passes it.
  Mat m = Mat::rows({{4, 7}, {2, 6}});
  invert_matrix(m.cview(), m.view(), singular);
  EXPECT_FALSE(singular);
  EXPECT_FLOAT_EQ(m(1, 1), 0.6f);
  EXPECT_FLOAT_EQ(m(1, 2), -0.7f);
  EXPECT_FLOAT_EQ(m(2, 1), -0.2f);
  EXPECT_FLOAT_EQ(m(2, 2), 0.4f);
}

TEST(Determinant, SinglePrecisionRangeAndComplex) {
  float det = 0;
  Mat big = Mat::rows({{1e20f, 0, 0}, {0, 1e20f, 0}, {0, 0, -1}});
  determinant_r(big.cview(), 3, det);
  EXPECT_EQ(det, -std::numeric_limits<float>::infinity());

  std::vector<std::complex<float>> z{{3.0f, 4.0f}};
  determinant_c(fio::MatrixView<const std::complex<float>>(z.data(), 1, 1), 1, det);
  EXPECT_NEAR(det, 25.0f, 25.0f * 4e-7f);

  // Leading block of a larger array; an order beyond the array gives 0 instead of a fault.
  Mat a = Mat::rows({{2, 0, 9}, {0, 3, 9}, {9, 9, 9}});
  determinant_r(a.cview(), 2, det);
  EXPECT_FLOAT_EQ(det, 6.0f);
  determinant_r(a.cview(), 4, det);
  EXPECT_EQ(det, 0.0f);
}

TEST(Matinv, SmallCases) {
  Mat one = Mat::rows({{4}});
  matinv(one.view(), 1);
  EXPECT_EQ(one(1, 1), 0.25f);
  Mat dia = Mat::rows({{2, 0}, {0, 4}});
  matinv(dia.view(), 2);
  EXPECT_EQ(dia.v, (std::vector<float>{0.5f, 0, 0, 0.25f}));
  Mat ex = Mat::rows({{0, 1}, {1, 0}});
  matinv(ex.view(), 2);
  EXPECT_EQ(ex.v, (std::vector<float>{0, 1, 1, 0}));
  // Only the leading block is inverted.
  Mat lead = Mat::rows({{2, 5}, {7, 9}});
  matinv(lead.view(), 1);
  EXPECT_EQ(lead.v, (std::vector<float>{0.5f, 7, 5, 9}));
}

TEST(LuBacksub, LeadingZerosAndBadArguments) {
  // Lower-triangular system whose permuted right-hand side starts with zeros.
  Mat a = Mat::rows({{4, 0, 0}, {1, 2, 0}, {3, 1, 5}});
  float d;
  bool singular;
  std::vector<int32_t> indx(3);
  lu_decomp(a.view(), d, singular, indx);
  ASSERT_FALSE(singular);
  std::vector<float> b{0, 0, 10};
  lu_backsub(a.cview(), indx, b);
  EXPECT_FLOAT_EQ(b[0], 0.0f);
  EXPECT_FLOAT_EQ(b[1], 0.0f);
  EXPECT_FLOAT_EQ(b[2], 2.0f);

  // An exchange record pointing outside the matrix or a short right-hand side: b unchanged.
  std::vector<float> b2{1, 2, 3};
  std::vector<int32_t> bad{1, 9, 3};
  lu_backsub(a.cview(), bad, b2);
  EXPECT_EQ(b2, (std::vector<float>{1, 2, 3}));
  std::vector<float> shortb{1, 2};
  lu_backsub(a.cview(), indx, shortb);
  EXPECT_EQ(shortb, (std::vector<float>{1, 2}));

  // A view with fewer columns than rows, or a result too small, is reported singular untouched.
  Mat tall(3, 2);
  tall.v = {1, 2, 3, 4, 5, 6};
  lu_decomp(tall.view(), d, singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(tall.v, (std::vector<float>{1, 2, 3, 4, 5, 6}));
  Mat sq = Mat::rows({{1, 0}, {0, 1}});
  Mat small(1, 1);
  small.v = {7};
  invert_matrix(sq.cview(), small.view(), singular);
  EXPECT_TRUE(singular);
  EXPECT_EQ(small.v[0], 7.0f);
}

TEST(LinalgFixture, AgreesWithNumpy) {
  auto groups = read_groups("linalg_lu.txt");
  ASSERT_GE(groups.size(), 9u);
  for (const auto& g : groups) {
    int n = std::stoi(g.head[1]);
    SCOPED_TRACE("order " + std::to_string(n));
    const auto& rx = g.rec.at("x");
    const auto& rinv = g.rec.at("inv");
    Mat a0 = from_col_major(g.rec.at("a"), n);
    double scale_inv = max_abs(rinv);

    // Solve through lu_decomp and lu_backsub.
    Mat lu = a0;
    float d;
    bool singular;
    std::vector<int32_t> indx(static_cast<std::size_t>(n));
    lu_decomp(lu.view(), d, singular, indx);
    ASSERT_FALSE(singular);
    std::vector<float> b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) b[std::size_t(i)] = float(g.rec.at("b")[std::size_t(i)]);
    lu_backsub(lu.cview(), indx, b);
    double sx = max_abs(rx);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b[std::size_t(i)], rx[std::size_t(i)], 2e-5 * sx * scale_inv + 1e-6);

    float det;
    determinant_r(a0.cview(), n, det);
    double rdet = g.rec.at("det")[0];
    EXPECT_NEAR(det, rdet, 2e-5 * std::fabs(rdet) * n);

    Mat inv(n, n);
    std::vector<int32_t> perm(static_cast<std::size_t>(n));
    invert_matrix(a0.cview(), inv.view(), singular, perm);
    ASSERT_FALSE(singular);
    EXPECT_EQ(perm, indx);
    Mat gj = a0;
    matinv(gj.view(), n);
    for (std::size_t k = 0; k < rinv.size(); ++k) {
      EXPECT_NEAR(inv.v[k], rinv[k], 2e-5 * scale_inv * scale_inv);
      EXPECT_NEAR(gj.v[k], rinv[k], 2e-5 * scale_inv * scale_inv);
    }

    std::vector<std::complex<float>> c(static_cast<std::size_t>(n * n));
    const auto& cim = g.rec.at("cim");
    for (std::size_t k = 0; k < c.size(); ++k) c[k] = {a0.v[k], float(cim[k])};
    determinant_c(fio::MatrixView<const std::complex<float>>(c.data(), n, n), n, det);
    double rc = g.rec.at("cdet")[0];
    EXPECT_NEAR(det, rc, 5e-5 * rc * n);
  }
}

}  // namespace
