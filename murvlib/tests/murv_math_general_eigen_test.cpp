// Symmetric and Hermitian eigenvalue problems: the small cases of the drivers and of the
// descending sort, the error paths, orthonormal eigenvectors for repeated eigenvalues, and
// agreement with numpy.linalg.eigh (tools/gen_linalg_fixtures.py).
#include <gtest/gtest.h>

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

struct CMat {
  int r, c;
  std::vector<cf> v;
  CMat(int rows, int cols) : r(rows), c(cols), v(static_cast<std::size_t>(rows * cols)) {}
  cf& operator()(int i, int j) { return v[std::size_t((i - 1) + (j - 1) * r)]; }
  fio::MatrixView<cf> view() { return {v.data(), r, c}; }
  fio::MatrixView<const cf> cview() const { return {v.data(), r, c}; }
};

class Eigen : public ::testing::Test {
 protected:
  void SetUp() override { math_general_state.reset(); }
};

// Largest |A v - lambda v| and largest deviation of V^H V from the identity.
void check_hermitian_result(CMat a, int n, const std::vector<float>& w, CMat vec, double tol) {
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      std::complex<double> s = 0;
      for (int k = 1; k <= n; ++k) s += std::complex<double>(a(i, k)) * std::complex<double>(vec(k, j));
      s -= double(w[std::size_t(j - 1)]) * std::complex<double>(vec(i, j));
      EXPECT_LT(std::abs(s), tol) << "residual of eigenvector " << j;
    }
    for (int k = 1; k <= n; ++k) {
      std::complex<double> d = 0;
      for (int i = 1; i <= n; ++i) d += std::conj(std::complex<double>(vec(i, j))) * std::complex<double>(vec(i, k));
      EXPECT_NEAR(std::abs(d), j == k ? 1.0 : 0.0, tol) << "columns " << j << ", " << k;
    }
  }
}

TEST_F(Eigen, SmallSymmetricCases) {
  {  // n = 1: the element itself, eigenvector (1).
    Mat a = Mat::rows({{-2.5f}});
    std::vector<float> w(1);
    Mat v(1, 1);
    Diagonalize_SYMM(a.cview(), 1, w, v.view());
    EXPECT_EQ(w[0], -2.5f);
    EXPECT_EQ(v(1, 1), 1.0f);
  }
  {  // n = 0: no error, the whole eigenvalue vector zeroed.
    Mat a = Mat::rows({{1.0f}});
    std::vector<float> w{7, 7};
    Diagonalize_SYMM(a.cview(), 0, w);
    EXPECT_FALSE(err_mathgen.failed);
    EXPECT_EQ(w, (std::vector<float>{0, 0}));
  }
  {  // ((2,1),(1,2)): (3, 1) with eigenvectors (1,1)/sqrt2 and (1,-1)/sqrt2 up to sign.
    Mat a = Mat::rows({{2, 1}, {1, 2}});
    std::vector<float> w(2);
    Mat v(2, 2);
    Diagonalize_SYMM(a.cview(), 2, w, v.view());
    EXPECT_FLOAT_EQ(w[0], 3.0f);
    EXPECT_FLOAT_EQ(w[1], 1.0f);
    const float r = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(std::fabs(v(1, 1)), r, 1e-6f);
    EXPECT_NEAR(v(1, 1) * v(2, 1), 0.5f, 1e-6f);
    EXPECT_NEAR(v(1, 2) * v(2, 2), -0.5f, 1e-6f);
  }
  {  // diag(1, 3, 2): (3, 2, 1), the eigenvectors the permuted unit vectors.
    Mat a = Mat::rows({{1, 0, 0}, {0, 3, 0}, {0, 0, 2}});
    std::vector<float> w(3);
    Mat v(3, 3);
    Diagonalize_SYMM(a.cview(), 3, w, v.view());
    EXPECT_EQ(w, (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(std::fabs(v(2, 1)), 1.0f);
    EXPECT_EQ(std::fabs(v(3, 2)), 1.0f);
    EXPECT_EQ(std::fabs(v(1, 3)), 1.0f);
    std::vector<float> w2(3);
    Diagonalize_SYMM(a.cview(), 3, w2);  // values only: the same order
    EXPECT_EQ(w2, w);
  }
  {  // The 3x3 identity: a repeated eigenvalue, no failure, orthonormal vectors.
    Mat a = Mat::rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    std::vector<float> w(3);
    Mat v(3, 3);
    Diagonalize_SYMM(a.cview(), 3, w, v.view());
    EXPECT_FALSE(err_mathgen.failed);
    EXPECT_EQ(w, (std::vector<float>{1, 1, 1}));
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k) {
        float d = v(1, j) * v(1, k) + v(2, j) * v(2, k) + v(3, j) * v(3, k);
        EXPECT_NEAR(d, j == k ? 1.0f : 0.0f, 1e-6f);
      }
  }
}

TEST_F(Eigen, DimensionErrorsAndNonConvergence) {
  Mat a = Mat::rows({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}});
  std::vector<float> w{9, 9, 9, 9};
  Mat v(4, 4);
  v.v.assign(16, 5.0f);
  Diagonalize_SYMM(a.cview(), 4, w, v.view());
  EXPECT_TRUE(err_mathgen.failed);
  EXPECT_EQ(err_mathgen.message.view(),
            std::string(" Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n ") +
                std::string(150 - 73, ' '));
  EXPECT_EQ(w, (std::vector<float>(4, 0.0f)));
  EXPECT_EQ(v.v, std::vector<float>(16, 5.0f));

  CMat h(3, 3);
  std::vector<float> wh{9, 9, 9, 9};
  Diagonalize_HERM(h.cview(), 4, wh);
  EXPECT_TRUE(err_mathgen.failed);
  EXPECT_EQ(err_mathgen.text(), " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n");
  EXPECT_EQ(wh, (std::vector<float>(4, 0.0f)));

  // A NaN never converges: the iteration limit ends the work and the values are still returned.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Mat bad = Mat::rows({{1, nan}, {nan, 2}});
  std::vector<float> wb(2);
  Diagonalize_SYMM(bad.cview(), 2, wb);
  EXPECT_TRUE(err_mathgen.failed);
  EXPECT_EQ(err_mathgen.text(), " Too many iterations in TQLI1");
  Mat vb(2, 2);
  Diagonalize_SYMM(bad.cview(), 2, wb, vb.view());
  EXPECT_EQ(err_mathgen.text(), " Too many iterations in TQLI2");
  // A clean call afterwards clears the state.
  Diagonalize_SYMM(a.cview(), 3, w);
  EXPECT_FALSE(err_mathgen.failed);
  EXPECT_TRUE(err_mathgen.message.blank());
}

TEST_F(Eigen, DescendingSortTies) {
  std::vector<float> d{1, 2, 2};
  Mat v = Mat::rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  Mat same = v;
  eigsrt(d, v.view(), 3, 0);
  EXPECT_EQ(d, (std::vector<float>{2, 2, 1}));
  EXPECT_EQ(v.v, same.v);  // io = 0 leaves v alone
  d = {1, 2, 2};
  eigsrt(d, v.view(), 3, 1);
  EXPECT_EQ(d, (std::vector<float>{2, 2, 1}));
  // The last of the equal values (position 3) moved to position 1.
  EXPECT_EQ(v.v, (std::vector<float>{0, 0, 1, 0, 1, 0, 1, 0, 0}));
}

// The building blocks on their own: the reductions give a tridiagonal matrix similar to the
// input (tred2's matrix Q with Q' A Q = T), and the QL routines diagonalise a tridiagonal
// matrix given directly, with the identity as start for the vectors.
TEST_F(Eigen, ReductionAndQlBuildingBlocks) {
  const Mat a = Mat::rows({{4, 1, -2, 2}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {2, 1, -2, -1}});
  const int n = 4;
  Mat q = a;
  std::vector<float> d(4), e(4);
  tred2(q.view(), n, d, e);
  EXPECT_EQ(e[0], 0.0f);
  Mat t(4, 4);  // the tridiagonal matrix of d (diagonal) and e(2..n) (sub-diagonal)
  for (int i = 1; i <= n; ++i) {
    t(i, i) = d[std::size_t(i - 1)];
    if (i > 1) t(i, i - 1) = t(i - 1, i) = e[std::size_t(i - 1)];
  }
  Mat ac = a;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0, o = 0;
      for (int k = 1; k <= n; ++k) {
        o += double(q(k, i)) * double(q(k, j));
        for (int l = 1; l <= n; ++l) s += double(q(k, i)) * double(ac(k, l)) * double(q(l, j));
      }
      EXPECT_NEAR(s, t(i, j), 1e-5) << i << "," << j;
      EXPECT_NEAR(o, i == j ? 1.0 : 0.0, 1e-6) << i << "," << j;
    }
  Mat a1 = a;
  std::vector<float> d1(4), e1(4);
  tred1(a1.view(), n, d1, e1);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(d1[std::size_t(i)], d[std::size_t(i)], 1e-5f);
    EXPECT_NEAR(std::fabs(e1[std::size_t(i)]), std::fabs(e[std::size_t(i)]), 1e-5f);
  }
  // Too small a vector: nothing is written.
  std::vector<float> shortd(2, 7.0f);
  Mat a2 = a;
  tred1(a2.view(), n, shortd, e1);
  EXPECT_EQ(shortd, (std::vector<float>{7, 7}));
  EXPECT_EQ(a2.v, a.v);

  // The tridiagonal matrix with diagonal (2, 2, 2) and off-diagonal (1, 1): eigenvalues
  // 2 + sqrt2, 2 and 2 - sqrt2, unsorted from the QL routines.
  std::vector<float> dt{2, 2, 2}, et{0, 1, 1};
  Mat z = Mat::rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  err_mathgen.set("stale");
  TQLI2(dt, et, 3, z.view());
  EXPECT_FALSE(err_mathgen.failed);
  std::vector<float> dz = dt;
  eigsrt(dz, z.view(), 3, 1);
  const float r2 = std::sqrt(2.0f);
  EXPECT_NEAR(dz[0], 2 + r2, 1e-5f);
  EXPECT_NEAR(dz[1], 2, 1e-5f);
  EXPECT_NEAR(dz[2], 2 - r2, 1e-5f);
  // The eigenvector of 2 + sqrt2 is (1, sqrt2, 1)/2 up to sign.
  EXPECT_NEAR(std::fabs(z(1, 1)), 0.5f, 1e-5f);
  EXPECT_NEAR(z(2, 1) / z(1, 1), r2, 1e-4f);
  EXPECT_NEAR(z(3, 1) / z(1, 1), 1.0f, 1e-4f);
  std::vector<float> dv{2, 2, 2}, ev{0, 1, 1};
  TQLI1(dv, ev, 3);
  eigsrt(dv, z.view(), 3, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(dv[std::size_t(i)], dz[std::size_t(i)], 1e-5f);
}

TEST_F(Eigen, HermitianCases) {
  {  // ((2, i), (-i, 2)): (3, 1); the eigenvector of 3 is proportional to (1, -i).
    CMat a(2, 2);
    a(1, 1) = 2;
    a(1, 2) = cf(0, 1);
    a(2, 1) = cf(0, -1);
    a(2, 2) = 2;
    std::vector<float> w(2);
    CMat v(2, 2);
    Diagonalize_HERM(a.cview(), 2, w, v.view());
    EXPECT_FALSE(err_mathgen.failed);
    EXPECT_NEAR(w[0], 3.0f, 1e-6f);
    EXPECT_NEAR(w[1], 1.0f, 1e-6f);
    cf ratio = v(2, 1) / v(1, 1);
    EXPECT_NEAR(ratio.real(), 0.0f, 1e-5f);
    EXPECT_NEAR(ratio.imag(), -1.0f, 1e-5f);
    check_hermitian_result(a, 2, w, v, 1e-5);
  }
  {  // The 2x2 identity: two independent (orthonormal) eigenvectors.
    CMat a(2, 2);
    a(1, 1) = 1;
    a(2, 2) = 1;
    std::vector<float> w(2);
    CMat v(2, 2);
    Diagonalize_HERM(a.cview(), 2, w, v.view());
    EXPECT_EQ(w, (std::vector<float>{1, 1}));
    check_hermitian_result(a, 2, w, v, 1e-6);
    CMat zero(3, 3), vz(3, 3);
    std::vector<float> wz(3);
    Diagonalize_HERM(zero.cview(), 3, wz, vz.view());
    EXPECT_EQ(wz, (std::vector<float>{0, 0, 0}));
    check_hermitian_result(zero, 3, wz, vz, 1e-6);
  }
  {  // 3 I - 2 u u^H with a complex unit u: eigenvalue 3 twice, 1 once.
    std::vector<cf> u{cf(0.5f, 0.5f), cf(0.0f, -0.5f), cf(0.5f, 0.0f)};
    CMat a(3, 3);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        a(i, j) = (i == j ? cf(3.0f) : cf(0.0f)) - 2.0f * u[std::size_t(i - 1)] * std::conj(u[std::size_t(j - 1)]);
    std::vector<float> w(3);
    CMat v(3, 3);
    Diagonalize_HERM(a.cview(), 3, w, v.view());
    EXPECT_NEAR(w[0], 3.0f, 1e-5f);
    EXPECT_NEAR(w[1], 3.0f, 1e-5f);
    EXPECT_NEAR(w[2], 1.0f, 1e-5f);
    check_hermitian_result(a, 3, w, v, 2e-5);
  }
}

TEST_F(Eigen, AgreesWithNumpyEigh) {
  auto groups = read_groups("linalg_eigen.txt");
  ASSERT_GE(groups.size(), 10u);
  for (const auto& g : groups) {
    int n = std::stoi(g.head[1]);
    SCOPED_TRACE(g.head[0] + " " + g.head[1]);
    const auto& rw = g.rec.at("w");
    std::vector<float> w(static_cast<std::size_t>(n)), w_only(static_cast<std::size_t>(n));
    if (g.head[0] == "symm") {
      Mat a(n, n);
      for (std::size_t k = 0; k < a.v.size(); ++k) a.v[k] = float(g.rec.at("a")[k]);
      Mat v(n, n);
      Diagonalize_SYMM(a.cview(), n, w, v.view());
      ASSERT_FALSE(err_mathgen.failed);
      Diagonalize_SYMM(a.cview(), n, w_only);
      const auto& rv = g.rec.at("v");
      for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(w[std::size_t(j)], rw[std::size_t(j)], 1e-5);
        EXPECT_NEAR(w_only[std::size_t(j)], rw[std::size_t(j)], 1e-5);
        double dot = 0;
        for (int i = 0; i < n; ++i) dot += double(v.v[std::size_t(i + j * n)]) * rv[std::size_t(i + j * n)];
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-4) << "eigenvector " << j + 1;
      }
    } else {
      CMat a(n, n);
      for (std::size_t k = 0; k < a.v.size(); ++k) a.v[k] = cf(float(g.rec.at("re")[k]), float(g.rec.at("im")[k]));
      CMat v(n, n);
      Diagonalize_HERM(a.cview(), n, w, v.view());
      ASSERT_FALSE(err_mathgen.failed);
      Diagonalize_HERM(a.cview(), n, w_only);
      const auto& vr = g.rec.at("vre");
      const auto& vi = g.rec.at("vim");
      for (int j = 0; j < n; ++j) {
        EXPECT_NEAR(w[std::size_t(j)], rw[std::size_t(j)], 1e-5);
        EXPECT_NEAR(w_only[std::size_t(j)], rw[std::size_t(j)], 1e-5);
        std::complex<double> dot = 0;
        for (int i = 0; i < n; ++i) {
          std::size_t k = std::size_t(i + j * n);
          dot += std::conj(std::complex<double>(vr[k], vi[k])) * std::complex<double>(v.v[k]);
        }
        EXPECT_NEAR(std::abs(dot), 1.0, 1e-4) << "eigenvector " << j + 1;
      }
      check_hermitian_result(a, n, w, v, 5e-5);
    }
  }
}

}  // namespace
