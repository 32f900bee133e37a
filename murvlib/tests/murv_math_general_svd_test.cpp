// Singular value decomposition, rank, the overflow-free hypotenuse and the linear-dependence
// tests: small exact cases, the messages, and agreement with numpy.linalg.svd and matrix_rank
// (tools/gen_linalg_fixtures.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/tests/linalg_fixture_reader.h"

using namespace murv;
using namespace linalg_test;

namespace {

using cf = std::complex<float>;

// Checks the decomposition a = U diag(w) V', the ranks counted from it and the dependence tests,
// first on matrices small enough to verify by hand and then on fixture matrices. SVDcmp_sp and
// SVDcmp_dp overwrite a with U, so any later step that needs the original matrix must start from a
// fresh copy, while the rank functions take a const view. Matrices are flat vectors stored by
// columns, with element (i, j) of an m-row matrix at i - 1 + (j - 1) * m. The fixture resets the
// module state before each test, and failures are read from err_mathgen.
class Svd : public ::testing::Test {
 protected:
  void SetUp() override { math_general_state.reset(); }
};

TEST_F(Svd, SmallExactCases) {
  {  // (-3): the sign goes to U, not to v.
    // The product must give back the input: (-1) * 3 * 1 = -3, with the singular value itself
    // non-negative.
    std::vector<float> a{-3}, w(1), v(1);
    SVDcmp_sp(fio::MatrixView<float>(a.data(), 1, 1), w, fio::MatrixView<float>(v.data(), 1, 1));
    EXPECT_FALSE(err_mathgen.failed);
    EXPECT_EQ(w[0], 3.0f);
    EXPECT_EQ(a[0], -1.0f);
    EXPECT_EQ(v[0], 1.0f);
  }
  {  // Zero matrix: zero values, U and v the identity, rank 0 for any tol >= 0.
    std::vector<double> a(4, 0.0), w(2), v(4);
    SVDcmp_dp(fio::MatrixView<double>(a.data(), 2, 2), w, fio::MatrixView<double>(v.data(), 2, 2));
    EXPECT_EQ(w, (std::vector<double>{0, 0}));
    EXPECT_EQ(a, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(v, (std::vector<double>{1, 0, 0, 1}));
    // A new zero matrix is needed because a now holds U, the identity, whose rank would be 2.
    std::vector<double> z(4, 0.0);
    // The start value -1 is no possible rank, so it shows whether the call assigned r.
    int32_t r = -1;
    rank_dp(fio::MatrixView<const double>(z.data(), 2, 2), 0.0, r);
    EXPECT_EQ(r, 0);
  }
  {  // Identity: values equal to tol do not count.
    std::vector<double> id{1, 0, 0, 1};
    int32_t r = -1;
    rank_dp(fio::MatrixView<const double>(id.data(), 2, 2), 1e-6, r);
    EXPECT_EQ(r, 2);
    rank_dp(fio::MatrixView<const double>(id.data(), 2, 2), 1.0, r);
    EXPECT_EQ(r, 0);
    std::vector<float> idf{1, 0, 0, 1};
    rank_sp(fio::MatrixView<const float>(idf.data(), 2, 2), 0.5f, r);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(idf, (std::vector<float>{1, 0, 0, 1}));  // a is not changed
  }
}

TEST_F(Svd, DimensionMessagesLeaveArgumentsAlone) {
  // v is given 2 x 3 where a matrix with two columns needs 2 x 2. The distinct fillers show that
  // the check comes before anything is written.
  std::vector<float> a{1, 2, 3, 4}, w{7, 7}, v(6, 9.0f);
  SVDcmp_sp(fio::MatrixView<float>(a.data(), 2, 2), w, fio::MatrixView<float>(v.data(), 2, 3));
  EXPECT_TRUE(err_mathgen.failed);
  EXPECT_EQ(err_mathgen.text(), " => Physical dimensions of arguments in SVDcmp_sp are not compatible");
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(w, (std::vector<float>{7, 7}));
  EXPECT_EQ(v, std::vector<float>(6, 9.0f));
  // Here w is the misfit, with three entries for two columns. The new message replaces the one
  // left by the previous call.
  std::vector<double> ad{1, 2, 3, 4}, wd(3), vd(4);
  SVDcmp_dp(fio::MatrixView<double>(ad.data(), 2, 2), wd, fio::MatrixView<double>(vd.data(), 2, 2));
  EXPECT_EQ(err_mathgen.text(), " => Physical dimensions of arguments in SVDcmp_dp are not compatible");
  // A NaN never converges: the iteration limit reports it and the rank counts nothing.
  std::vector<double> bad{1, std::numeric_limits<double>::quiet_NaN(), 3, 4};
  int32_t r = -1;
  rank_dp(fio::MatrixView<const double>(bad.data(), 2, 2), 1e-6, r);
  EXPECT_TRUE(err_mathgen.failed);
  EXPECT_EQ(err_mathgen.text(), " => SVDcmp_dp: convergence not reached !");
  EXPECT_EQ(r, 0);
}

TEST_F(Svd, PythagAndOuterProduct) {
  struct Case { float p, q, r; };
  // Squaring 1e30 overflows single precision and squaring 1e-30 underflows to 0, so a plain square
  // root of p*p + q*q would fail the last two cases. The others cover a negative side, a zero side
  // and both sides zero.
  for (Case c : {Case{3, 4, 5}, Case{-3, 0, 3}, Case{0, 0, 0}, Case{1e30f, 1e30f, 1.41421356e30f},
                 Case{1e-30f, -1e-30f, 1.41421356e-30f}}) {
    EXPECT_FLOAT_EQ(pythag_sp(c.p, c.q), c.r) << c.p << " " << c.q;
    // The tolerance is relative because r is only a float literal. For r = 0 it becomes 0, so that
    // case must be exact.
    EXPECT_NEAR(pythag_dp(double(c.p), double(c.q)), double(c.r), 1e-6 * double(c.r)) << c.p << " " << c.q;
  }
  // The same overflow in double precision, where 1e300 squared is out of range.
  EXPECT_DOUBLE_EQ(pythag_dp(1e300, 1e300), 1e300 * std::sqrt(2.0));
  std::vector<float> x{1, 2, 3}, y{4, 5};
  // Element (i, j) is x(i) * y(j), so the result has one row per x and one column per y: m(3, 2) =
  // 3 * 5 and m(2, 1) = 2 * 4.
  auto m = outerprod_sp(x, y);
  ASSERT_EQ(m.extent(1), 3);
  ASSERT_EQ(m.extent(2), 2);
  EXPECT_EQ(m(3, 2), 15.0f);
  EXPECT_EQ(m(2, 1), 8.0f);
}

TEST_F(Svd, LinearDependence) {
  bool info = false;
  {  // Row case with mb <= nb: dependent without any decomposition.
    // The three unit rows already span the whole space, so (5, 6, 7) is a combination of them
    // whatever its values.
    std::vector<float> b{1, 0, 0, 0, 1, 0, 0, 0, 1}, a{5, 6, 7};
    Linear_DependentR(a, 3, fio::MatrixView<const float>(b.data(), 3, 3), 3, 3, info);
    EXPECT_TRUE(info);
    EXPECT_FALSE(err_mathgen.failed);
  }
  {  // Column case against the columns (1,0,0) and (0,1,0).
    // The vector length 3 equals the row count, which makes this the column case. (0, 0, 1) leaves
    // the plane of the two columns, while (1, 1, 0) is their sum.
    std::vector<float> b{1, 0, 0, 0, 1, 0};
    std::vector<float> a1{0, 0, 1}, a2{1, 1, 0};
    Linear_DependentR(a1, 3, fio::MatrixView<const float>(b.data(), 3, 2), 3, 2, info);
    EXPECT_FALSE(info);
    Linear_DependentR(a2, 3, fio::MatrixView<const float>(b.data(), 3, 2), 3, 2, info);
    EXPECT_TRUE(info);
  }
  {  // Complex: i times the column is dependent, (1, -i) is not.
    // The column is (1, i). Multiplied by i it gives (i, -1), which is a1. For a2 the first
    // element forces the factor 1, but then the second would have to be i, not -i; losing the sign
    // of the imaginary parts would confuse the two.
    std::vector<cf> b{cf(1, 0), cf(0, 1)};
    std::vector<cf> a1{cf(0, 1), cf(-1, 0)}, a2{cf(1, 0), cf(0, -1)};
    Linear_DependentC(a1, 2, fio::MatrixView<const cf>(b.data(), 2, 1), 2, 1, info);
    EXPECT_TRUE(info);
    EXPECT_FALSE(err_mathgen.failed);
    Linear_DependentC(a2, 2, fio::MatrixView<const cf>(b.data(), 2, 1), 2, 1, info);
    EXPECT_FALSE(info);
    // Row case: the row (1, i) of a 1 x 2 matrix against (2i, -2) and (1, 1).
    std::vector<cf> a3{cf(0, 2), cf(-2, 0)}, a4{cf(1, 0), cf(1, 0)};
    Linear_DependentC(a3, 2, fio::MatrixView<const cf>(b.data(), 1, 2), 1, 2, info);
    EXPECT_TRUE(info);
    Linear_DependentC(a4, 2, fio::MatrixView<const cf>(b.data(), 1, 2), 1, 2, info);
    EXPECT_FALSE(info);
  }
  {  // Integers, row case: the row (1, 2) against (2, 4) and (2, 5).
    // (2, 4) is twice the row; (2, 5) has the ratios 2 and 2.5.
    std::vector<int32_t> b{1, 2};
    std::vector<int32_t> a1{2, 4}, a2{2, 5};
    Linear_DependentI(a1, 2, fio::MatrixView<const int32_t>(b.data(), 1, 2), 1, 2, info);
    EXPECT_TRUE(info);
    Linear_DependentI(a2, 2, fio::MatrixView<const int32_t>(b.data(), 1, 2), 1, 2, info);
    EXPECT_FALSE(info);
    // Integers pass through single precision: 2^24 + 1 becomes 2^24, so these two rows,
    // independent as integers, are dependent as the work matrix holds them.
    std::vector<int32_t> big{16777217, 1}, near{16777216, 1};
    Linear_DependentI(near, 2, fio::MatrixView<const int32_t>(big.data(), 1, 2), 1, 2, info);
    EXPECT_TRUE(info);
    EXPECT_FALSE(err_mathgen.failed);
  }
  {  // Messages: vector length fitting neither case, and counts beyond the arrays.
    // The counts 3 x 2 fit inside the 3 x 4 view, so only the vector length 4 is wrong, matching
    // neither 3 nor 2. After a refusal info reads true, so a caller has to look at err_mathgen
    // before believing it.
    std::vector<int32_t> b(12, 1), a(4, 1);
    Linear_DependentI(a, 4, fio::MatrixView<const int32_t>(b.data(), 3, 4), 3, 2, info);
    EXPECT_TRUE(info);
    EXPECT_TRUE(err_mathgen.failed);
    EXPECT_EQ(err_mathgen.text(), " Linear_DependentI: input dimension of vector incompatible with matrix");
    std::vector<float> bf(4, 1.0f), af(2, 1.0f);
    // The row count 3 exceeds the two rows of the view, which is a different message from a length
    // that fits neither case.
    Linear_DependentR(af, 2, fio::MatrixView<const float>(bf.data(), 2, 2), 3, 2, info);
    EXPECT_TRUE(info);
    EXPECT_EQ(err_mathgen.text(), " Linear_DependentR: Error in dimension of input matrix or vector");
    std::vector<cf> bc(4), ac(3);
    // Here the vector is the short one: a count of 4 for three elements. The next call has valid
    // counts, but length 1 fits neither dimension.
    Linear_DependentC(ac, 4, fio::MatrixView<const cf>(bc.data(), 2, 2), 2, 2, info);
    EXPECT_EQ(err_mathgen.text(), " Linear_DependentC: Error in dimension of input matrix or vector");
    Linear_DependentC(ac, 1, fio::MatrixView<const cf>(bc.data(), 2, 2), 2, 2, info);
    EXPECT_EQ(err_mathgen.text(), " Linear_DependentC: input dimension of vector incompatible with matrix");
    // Negative counts are refused instead of indexing row 0 of the work matrix.
    Linear_DependentR(af, 2, fio::MatrixView<const float>(bf.data(), 2, 2), -1, 2, info);
    EXPECT_TRUE(info);
    EXPECT_EQ(err_mathgen.text(), " Linear_DependentR: Error in dimension of input matrix or vector");
  }
}

TEST_F(Svd, AgreesWithNumpy) {
  auto groups = read_groups("linalg_svd.txt");
  ASSERT_GE(groups.size(), 12u);
  for (const auto& g : groups) {
    int m = std::stoi(g.head[1]), n = std::stoi(g.head[2]);
    SCOPED_TRACE("svd " + g.head[1] + "x" + g.head[2]);
    const auto& ra = g.rec.at("a");
    std::vector<double> rs = g.rec.at("s");
    std::vector<float> a(ra.size()), w(static_cast<std::size_t>(n)), v(static_cast<std::size_t>(n * n));
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = float(ra[k]);
    std::vector<double> ad(ra), wd(static_cast<std::size_t>(n)), vd(static_cast<std::size_t>(n * n));
    // The double matrix is taken back from the rounded floats, so both precisions decompose the
    // same numbers. The 1e-12 comparisons with the stored values therefore need fixture entries
    // that survive rounding to float.
    for (std::size_t k = 0; k < ad.size(); ++k) ad[k] = double(a[k]);
    SVDcmp_sp(fio::MatrixView<float>(a.data(), m, n), w, fio::MatrixView<float>(v.data(), n, n));
    ASSERT_FALSE(err_mathgen.failed);
    SVDcmp_dp(fio::MatrixView<double>(ad.data(), m, n), wd, fio::MatrixView<double>(vd.data(), n, n));
    ASSERT_FALSE(err_mathgen.failed);

    // Only copies are sorted. w and wd must keep their order, since entry k belongs to column k of
    // U and V in the reconstruction below.
    std::vector<float> ws(w);
    std::vector<double> wds(wd);
    std::sort(ws.rbegin(), ws.rend());
    std::sort(wds.rbegin(), wds.rend());
    for (int j = 0; j < n; ++j) {
      // rs[0] is the largest singular value, so the tolerance grows with the scale of the matrix;
      // the added 1 keeps it above zero for a zero matrix.
      EXPECT_NEAR(ws[std::size_t(j)], rs[std::size_t(j)], 2e-5 * (1.0 + rs[0]));
      EXPECT_NEAR(wds[std::size_t(j)], rs[std::size_t(j)], 1e-12 * (1.0 + rs[0]));
    }
    // U diag(w) V' reproduces a, and V is orthogonal.
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= n; ++j) {
        // a and ad hold U by now, so each sum runs over U(i,k) * w(k) * V(j,k). The float factors
        // are widened first, which keeps the rounding of the check itself out of the result.
        double s = 0, sd = 0;
        for (int k = 1; k <= n; ++k) {
          s += double(a[std::size_t(i - 1 + (k - 1) * m)]) * double(w[std::size_t(k - 1)]) *
               double(v[std::size_t(j - 1 + (k - 1) * n)]);
          sd += ad[std::size_t(i - 1 + (k - 1) * m)] * wd[std::size_t(k - 1)] * vd[std::size_t(j - 1 + (k - 1) * n)];
        }
        EXPECT_NEAR(s, ra[std::size_t(i - 1 + (j - 1) * m)], 2e-5 * (1.0 + rs[0]));
        EXPECT_NEAR(sd, ra[std::size_t(i - 1 + (j - 1) * m)], 1e-12 * (1.0 + rs[0]));
      }
    for (int j = 1; j <= n; ++j)
      for (int k = 1; k <= n; ++k) {
        // Column j times column k of V must give 1 on the diagonal and 0 elsewhere. Only the
        // double result is checked here.
        double s = 0;
        for (int i = 1; i <= n; ++i) s += vd[std::size_t(i - 1 + (j - 1) * n)] * vd[std::size_t(i - 1 + (k - 1) * n)];
        EXPECT_NEAR(s, j == k ? 1.0 : 0.0, 1e-12);
      }

    int32_t r_sp = -1, r_dp = -1;
    // The ranks start again from the fixture values, because a and ad have been overwritten. Both
    // precisions use the tolerance 1e-4 and must agree with the stored rank.
    std::vector<float> af(ra.begin(), ra.end());
    rank_sp(fio::MatrixView<const float>(af.data(), m, n), 1e-4f, r_sp);
    std::vector<double> a64(ra);
    rank_dp(fio::MatrixView<const double>(a64.data(), m, n), 1e-4, r_dp);
    EXPECT_EQ(r_dp, int32_t(g.rec.at("rank")[0]));
    EXPECT_EQ(r_sp, int32_t(g.rec.at("rank")[0]));
  }
}

}  // namespace
