// Singular value decomposition (Golub-Reinsch: Householder bidiagonalisation, accumulation of
// the transformations, implicitly shifted QR sweeps), numerical rank, and the test whether a
// vector depends linearly on the rows or columns of a matrix.
#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "murvlib/murv_math_general.h"

namespace murv {

namespace {

constexpr int max_svd_passes = 500;

template <class T>
T sign_of(T x, T y) {
  // A zero y counts as positive, so the result is not zero merely because y is; the reflections
  // and the shift below depend on that.
  return y >= T(0) ? std::fabs(x) : -std::fabs(x);
}

template <class T>
T pythag(T p, T q) {
  // Dividing by the larger magnitude keeps the square at or below 1, so it cannot overflow. For 3
  // and 4, r = 0.75 and the result is 4 * 1.25 = 5. When both are below the smallest normal number
  // the result is 0, which also avoids 0 / 0.
  constexpr T tiny = std::numeric_limits<T>::min();
  T pa = std::fabs(p), qa = std::fabs(q);
  if (pa > qa) {
    T r = qa / pa;
    return pa * std::sqrt(T(1) + r * r);
  }
  if (qa < tiny) return T(0);
  T r = pa / qa;
  return qa * std::sqrt(T(1) + r * r);
}

// Rotation of columns c1 and c2 of a over rows 1..rows.
template <class T>
void rotate(fio::MatrixView<T> a, int rows, int c1, int c2, T c, T s) {
  for (int r = 1; r <= rows; ++r) {
    // Both old values are read before either is written, as each new column needs the two of them.
    T p = a(r, c1), q = a(r, c2);
    a(r, c1) = p * c + q * s;
    a(r, c2) = -p * s + q * c;
  }
}

// The Golub-Reinsch decomposition a = U diag(w) V^T (U overwrites a), in the published
// algorithm's order: Householder reduction to bidiagonal form, accumulation of the right and
// left transformations, then implicit-shift QR sweeps on the bidiagonal form. The stages hand
// on the running g and l and the norm, kept here between them; the results are compared to
// the last bit with this order of operations.
template <class T>
struct GolubReinsch {
  static constexpr T tiny = std::numeric_limits<T>::min();
  // The views and the span refer to the caller's storage, so the factors appear there in place and
  // the storage must outlive this object.
  fio::MatrixView<T> a;
  std::span<T> w;
  fio::MatrixView<T> v;
  int m, n;
  // These vectors are declared after m and n because members are initialised in declaration order
  // and their sizes come from those two. Each has one extra slot so that it can be indexed from 1;
  // tm and tn are scratch space for products.
  std::vector<T> rv1, tm, tn;
  T g = 0, anorm = 0;
  int l = 0;

  GolubReinsch(fio::MatrixView<T> a_, std::span<T> w_, fio::MatrixView<T> v_)
      : a(a_), w(w_), v(v_), m(a_.rows()), n(a_.cols()), rv1(std::size_t(n) + 1, T(0)),
        tm(std::size_t(m) + 1, T(0)), tn(std::size_t(n) + 1, T(0)) {}

  T& W(int i) { return w[std::size_t(i - 1)]; }
  T& RV(int i) { return rv1[std::size_t(i)]; }

  // Householder reduction to bidiagonal form: the diagonal in w, the superdiagonal in rv1.
  void bidiagonalise() {
    T scale = 0;
    for (int i = 1; i <= n; ++i) {
      l = i + 1;
      // This stores the superdiagonal element left by the row step of the previous column. For i =
      // 1 both factors are still 0, which makes RV(1) zero.
      RV(i) = scale * g;
      g = 0;
      scale = 0;
      if (i <= m) {
        // Dividing the column by the sum of its magnitudes keeps the squares below in range. A
        // column with no significant sum gets no reflection and leaves g at 0.
        for (int k = i; k <= m; ++k) scale = scale + std::fabs(a(k, i));
        if (std::fabs(scale) > tiny) {
          for (int k = i; k <= m; ++k) a(k, i) = a(k, i) / scale;
          T s = 0;
          for (int k = i; k <= m; ++k) s = s + a(k, i) * a(k, i);
          T f = a(i, i);
          // Giving g the sign opposite to f makes f - g a sum of magnitudes, without cancellation.
          // For the column (3, 4), scale = 7 and g = -5/7, so W(i) becomes -5; diagonalise turns
          // negative values positive at the end.
          g = -sign_of(std::sqrt(s), f);
          // h is minus half the squared length of the reflection vector, so adding the vector
          // times (product / h) applies the reflection to the remaining columns.
          T h = f * g - s;
          a(i, i) = f - g;
          for (int j = l; j <= n; ++j) {
            T t = 0;
            for (int k = i; k <= m; ++k) t = t + a(k, i) * a(k, j);
            tn[std::size_t(j)] = t / h;
          }
          for (int j = l; j <= n; ++j)
            for (int k = i; k <= m; ++k) a(k, j) = a(k, j) + a(k, i) * tn[std::size_t(j)];
          // The scale is put back, but the column still holds the reflection vector, which
          // accumulate_left needs later.
          for (int k = i; k <= m; ++k) a(k, i) = scale * a(k, i);
        }
      }
      W(i) = scale * g;
      g = 0;
      scale = 0;
      // The last column has nothing to its right, so it has no row step. Rows beyond m do not
      // exist, and for them g and scale stay 0.
      if (i <= m && i != n) {
        for (int k = l; k <= n; ++k) scale = scale + std::fabs(a(i, k));
        if (std::fabs(scale) > tiny) {
          for (int k = l; k <= n; ++k) a(i, k) = a(i, k) / scale;
          T s = 0;
          for (int k = l; k <= n; ++k) s = s + a(i, k) * a(i, k);
          T f = a(i, l);
          g = -sign_of(std::sqrt(s), f);
          T h = f * g - s;
          a(i, l) = f - g;
          // RV(l..n) serves as scratch for the scaled row vector. This does no harm, since the
          // coming columns overwrite those entries with the real superdiagonal.
          for (int k = l; k <= n; ++k) RV(k) = a(i, k) / h;
          for (int j = l; j <= m; ++j) {
            T t = 0;
            for (int k = l; k <= n; ++k) t = t + a(j, k) * a(i, k);
            tm[std::size_t(j)] = t;
          }
          for (int k = l; k <= n; ++k)
            for (int j = l; j <= m; ++j) a(j, k) = a(j, k) + tm[std::size_t(j)] * RV(k);
          for (int k = l; k <= n; ++k) a(i, k) = scale * a(i, k);
        }
      }
    }
    anorm = 0;
    // anorm is the yardstick of diagonalise: an element counts as zero when adding it to anorm
    // leaves anorm unchanged.
    for (int i = 1; i <= n; ++i) anorm = std::max(anorm, std::fabs(W(i)) + std::fabs(RV(i)));
  }

  // Accumulation of the right-hand transformations into v.
  void accumulate_right() {
    // The reflections are applied from the last to the first. g and l carry over from the previous
    // turn, so at row i they are RV(i + 1) and i + 1. For i > m that g is 0, and the missing rows
    // of a are not read.
    for (int i = n; i >= 1; --i) {
      if (i < n) {
        if (std::fabs(g) > tiny) {
          // Two divisions in a row avoid forming the product a(i, l) * g, which could underflow.
          for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
          for (int j = l; j <= n; ++j) {
            T t = 0;
            for (int k = l; k <= n; ++k) t = t + a(i, k) * v(k, j);
            tn[std::size_t(j)] = t;
          }
          for (int j = l; j <= n; ++j)
            for (int k = l; k <= n; ++k) v(k, j) = v(k, j) + v(k, i) * tn[std::size_t(j)];
        }
        // Column i held the reflection vector until the products above were done. It is cleared
        // afterwards, leaving row and column i as those of a unit matrix for the next turn.
        for (int j = l; j <= n; ++j) {
          v(i, j) = 0;
          v(j, i) = 0;
        }
      }
      v(i, i) = 1;
      g = RV(i);
      l = i;
    }
  }

  // Accumulation of the left-hand transformations into a.
  void accumulate_left() {
    for (int i = std::min(m, n); i >= 1; --i) {
      l = i + 1;
      g = W(i);
      // These elements are the row reflection that accumulate_right reads, so that stage must run
      // first; here they are overwritten with zeros.
      for (int j = l; j <= n; ++j) a(i, j) = 0;
      if (std::fabs(g) > tiny) {
        g = T(1) / g;
        for (int j = l; j <= n; ++j) {
          T t = 0;
          for (int k = l; k <= m; ++k) t = t + a(k, i) * a(k, j);
          tn[std::size_t(j)] = (t / a(i, i)) * g;
        }
        for (int j = l; j <= n; ++j)
          for (int k = i; k <= m; ++k) a(k, j) = a(k, j) + a(k, i) * tn[std::size_t(j)];
        for (int k = i; k <= m; ++k) a(k, i) = a(k, i) * g;
      } else {
        // A zero diagonal element has no usable reflection. The column is cleared, and the 1 added
        // below makes it a unit vector.
        for (int k = i; k <= m; ++k) a(k, i) = 0;
      }
      a(i, i) = a(i, i) + T(1);
    }
  }

  // Diagonalisation of the bidiagonal form; false when a singular value does not converge.
  bool diagonalise() {
    // Singular values are settled from the last to the first. They stay in the places where they
    // converge, so w is not sorted by size.
    for (int k = n; k >= 1; --k) {
      for (int its = 1; its <= max_svd_passes; ++its) {
        int nm = 0;
        // The search walks up from k to the start l of a block whose superdiagonal elements are
        // all significant. If l reaches k, the value at k stands alone and has converged.
        for (l = k; l >= 1; --l) {
          nm = l - 1;
          // rv1(1) is always 0, so l = 1 ends the search (also when anorm is not finite).
          if (std::fabs(RV(l)) + anorm == anorm || l == 1) break;
          // A negligible diagonal element above l also splits the matrix, but RV(l) must first be
          // rotated away. The loop pushes it along row nm with rotations that act on the columns
          // of a, until what remains is negligible.
          if (std::fabs(W(nm)) + anorm == anorm) {
            T c = 0, s = 1;
            for (int i = l; i <= k; ++i) {
              T f = s * RV(i);
              RV(i) = c * RV(i);
              if (std::fabs(f) + anorm == anorm) break;
              g = W(i);
              T h = pythag(f, g);
              W(i) = h;
              h = T(1) / h;
              c = g * h;
              s = -f * h;
              rotate(a, m, nm, i, c, s);
            }
            break;
          }
        }
        T z = W(k);
        if (l == k) {
          // Singular values are given as non-negative numbers. Changing the sign of column k of v
          // as well keeps the product U diag(w) V^T the same.
          if (z < T(0)) {
            W(k) = -z;
            for (int r = 1; r <= n; ++r) v(r, k) = -v(r, k);
          }
          break;
        }
        // The limit is tested after the convergence check, so a value that has settled by the last
        // pass is still accepted.
        if (its == max_svd_passes) return false;
        T x = W(l);
        nm = k - 1;
        T y = W(nm);
        g = RV(nm);
        T h = RV(k);
        // The shift comes from the lower 2 by 2 part of the block. With a finite anorm the
        // divisors h, y and x are not zero here: the search would have stopped lower down had any
        // of them been negligible.
        T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
        g = pythag(f, T(1));
        f = ((x - z) * (x + z) + h * ((y / (f + sign_of(g, f))) - h)) / x;
        T c = 1, s = 1;
        // Each turn applies one rotation from the right, gathered in v, and one from the left,
        // gathered in a. Together they push the unwanted element one place down until it leaves
        // the block at k.
        for (int j = l; j <= nm; ++j) {
          int i = j + 1;
          g = RV(i);
          y = W(i);
          h = s * g;
          g = c * g;
          z = pythag(f, h);
          RV(j) = z;
          c = f / z;
          s = h / z;
          f = x * c + g * s;
          g = -x * s + g * c;
          h = y * s;
          y = y * c;
          rotate(v, n, j, i, c, s);
          z = pythag(f, h);
          W(j) = z;
          // If z vanishes, any rotation would do, and the c and s already at hand are kept instead
          // of dividing by zero.
          if (std::fabs(z) > tiny) {
            z = T(1) / z;
            c = f * z;
            s = h * z;
          }
          f = c * g + s * y;
          x = -s * g + c * y;
          rotate(a, m, j, i, c, s);
        }
        // The loop wrote its first z into RV(l), which belongs to the boundary above the block and
        // must be zero. The last f and x are the new elements at k.
        RV(l) = 0;
        RV(k) = f;
        W(k) = x;
      }
    }
    return true;
  }
};

template <class T>
void svd(fio::MatrixView<T> a, std::span<T> w, fio::MatrixView<T> v, const char* dim_message,
         const char* conv_message) {
  init_err_mathgen();
  const int m = a.rows(), n = a.cols();
  // a may have any shape, while v must be n by n and w must hold exactly n values. On a mismatch
  // none of the three is touched.
  if (m < 0 || n < 0 || v.rows() != n || v.cols() != n || w.size() != std::size_t(n)) {
    err_mathgen.set(dim_message);
    return;
  }
  GolubReinsch<T> gr(a, w, v);
  // The order is fixed: the second and third stages read reflections stored by the first, and the
  // second also starts from its g. After a failed convergence a, w and v hold an unfinished
  // decomposition.
  gr.bidiagonalise();
  gr.accumulate_right();
  gr.accumulate_left();
  if (!gr.diagonalise()) err_mathgen.set(conv_message);
}

template <class T>
void rank_of(fio::MatrixView<const T> a, T tol, int32_t& r, void (*decompose)(fio::MatrixView<T>, std::span<T>, fio::MatrixView<T>)) {
  const int m = std::max(a.rows(), 0), n = std::max(a.cols(), 0);
  // The decomposition overwrites its input, so the constant matrix is copied, column by column,
  // into u.
  std::vector<T> u(std::size_t(m) * std::size_t(n)), w(static_cast<std::size_t>(n)), v(std::size_t(n) * std::size_t(n));
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= m; ++i) u[std::size_t(i - 1) + std::size_t(j - 1) * std::size_t(m)] = a(i, j);
  decompose(fio::MatrixView<T>(u.data(), m, n), w, fio::MatrixView<T>(v.data(), n, n));
  r = 0;
  // A failed decomposition leaves the rank at 0 with the error still set, so callers can tell it
  // from a zero matrix.
  if (err_mathgen.failed || n < 1) return;
  // tol is an absolute limit, not relative to the largest value: 3 and 1e-8 with tol = 1e-6 give
  // rank 1.
  for (T x : w)
    if (x > tol) ++r;
}

constexpr double dependence_tol = 1.0e-6;

// Checks the counts and chooses the case: 1 = rows, 2 = columns, 0 = decided (info set).
int dependence_case(const char* name, std::size_t rows_b, std::size_t cols_b, std::size_t size_a,
                    int32_t na, int32_t nb, int32_t mb, bool& info) {
  err_mathgen.clear();
  // info starts as true, meaning dependent, and keeps that value after an error too. The error
  // state has to be consulted before info is used.
  info = true;
  if (na < 0 || nb < 0 || mb < 0 || rows_b < std::size_t(nb) || cols_b < std::size_t(mb) ||
      size_a < std::size_t(na)) {
    err_mathgen.set(std::string(" ") + name + ": Error in dimension of input matrix or vector");
    return 0;
  }
  // A vector as long as a row is compared with the rows. If there are already mb or more of them,
  // adding one more gives more vectors than dimensions, so the set must be dependent and no rank
  // is needed. For a square b this case comes first.
  if (na == mb) return mb <= nb ? 0 : 1;
  if (na == nb) return mb >= nb ? 0 : 2;
  err_mathgen.set(std::string(" ") + name + ": input dimension of vector incompatible with matrix");
  return 0;
}

// Real-valued data (integers go through float first): the rank of the work matrix decides.
template <class A, class B>
void dependent_real(const char* name, std::span<const A> a, int32_t na, fio::MatrixView<const B> b,
                    int32_t nb, int32_t mb, bool& info) {
  int which = dependence_case(name, std::size_t(std::max(b.rows(), 0)), std::size_t(std::max(b.cols(), 0)),
                              a.size(), na, nb, mb, info);
  if (which == 0) return;
  // The extra place takes the vector as a further row or column. The unused part of the square
  // stays zero and adds nothing to the rank.
  const int order = std::max(nb, mb) + 1;
  std::vector<double> work(std::size_t(order) * std::size_t(order), 0.0);
  fio::MatrixView<double> wk(work.data(), order, order);
  // Integers beyond 2^24 may be rounded on the way through float.
  auto val = [](auto x) { return double(float(x)); };
  if (which == 1) {
    for (int j = 1; j <= mb; ++j) {
      for (int i = 1; i <= nb; ++i) wk(i, j) = val(b(i, j));
      wk(nb + 1, j) = val(a[std::size_t(j - 1)]);
    }
  } else {
    for (int i = 1; i <= nb; ++i) {
      for (int j = 1; j <= mb; ++j) wk(i, j) = val(b(i, j));
      wk(i, mb + 1) = val(a[std::size_t(i - 1)]);
    }
  }
  int32_t r = 0;
  rank_dp(fio::MatrixView<const double>(work.data(), order, order), dependence_tol, r);
  int filled = which == 1 ? nb + 1 : mb + 1;
  // Full rank of the whole set proves independence. If rows or columns of b already depend on each
  // other, info therefore stays true whatever the vector is. A failed rank gives r = 0 and also
  // leaves it true.
  if (r == filled) info = false;
}

}  // namespace

float pythag_sp(float p, float q) { return pythag(p, q); }
double pythag_dp(double p, double q) { return pythag(p, q); }

fio::Array<float, 2> outerprod_sp(std::span<const float> x, std::span<const float> y) {
  fio::Array<float, 2> r;
  // The result has one row per element of x and one column per element of y.
  r.allocate_extents({int(x.size()), int(y.size())});
  for (std::size_t j = 0; j < y.size(); ++j)
    for (std::size_t i = 0; i < x.size(); ++i) r(int(i) + 1, int(j) + 1) = x[i] * y[j];
  return r;
}

fio::Array<double, 2> outerprod_dp(std::span<const double> x, std::span<const double> y) {
  fio::Array<double, 2> r;
  r.allocate_extents({int(x.size()), int(y.size())});
  for (std::size_t j = 0; j < y.size(); ++j)
    for (std::size_t i = 0; i < x.size(); ++i) r(int(i) + 1, int(j) + 1) = x[i] * y[j];
  return r;
}

void SVDcmp_sp(fio::MatrixView<float> a, std::span<float> w, fio::MatrixView<float> v) {
  svd<float>(a, w, v, " => Physical dimensions of arguments in SVDcmp_sp are not compatible",
             " => SVDcmp_sp: convergence not reached !");
}

void SVDcmp_dp(fio::MatrixView<double> a, std::span<double> w, fio::MatrixView<double> v) {
  svd<double>(a, w, v, " => Physical dimensions of arguments in SVDcmp_dp are not compatible",
              " => SVDcmp_dp: convergence not reached !");
}

void rank_sp(fio::MatrixView<const float> a, float tol, int32_t& r) { rank_of<float>(a, tol, r, SVDcmp_sp); }
void rank_dp(fio::MatrixView<const double> a, double tol, int32_t& r) { rank_of<double>(a, tol, r, SVDcmp_dp); }

void Linear_DependentI(std::span<const int32_t> a, int32_t na, fio::MatrixView<const int32_t> b,
                       int32_t nb, int32_t mb, bool& info) {
  dependent_real("Linear_DependentI", a, na, b, nb, mb, info);
}

void Linear_DependentR(std::span<const float> a, int32_t na, fio::MatrixView<const float> b,
                       int32_t nb, int32_t mb, bool& info) {
  dependent_real("Linear_DependentR", a, na, b, nb, mb, info);
}

// Each complex vector enters as the two real vectors of itself and of i times itself, so the
// real rank is twice the complex rank.
void Linear_DependentC(std::span<const std::complex<float>> a, int32_t na,
                       fio::MatrixView<const std::complex<float>> b, int32_t nb, int32_t mb, bool& info) {
  int which = dependence_case("Linear_DependentC", std::size_t(std::max(b.rows(), 0)),
                              std::size_t(std::max(b.cols(), 0)), a.size(), na, nb, mb, info);
  if (which == 0) return;
  const int order = 2 * (std::max(nb, mb) + 1);
  std::vector<double> work(std::size_t(order) * std::size_t(order), 0.0);
  fio::MatrixView<double> wk(work.data(), order, order);
  if (which == 1) {
    // Row j parts x + iy are stored as (x, y), and i times the row as (-y, x). For b = (1, i) and
    // a = (i, -1), which is i * b, the four real rows have rank 2 instead of 4, so info stays
    // true.
    for (int j = 1; j <= mb; ++j) {
      for (int i = 1; i <= nb; ++i) {
        double x = b(i, j).real(), y = b(i, j).imag();
        wk(i, j) = x;
        wk(i, mb + j) = y;
        wk(nb + i, j) = -y;
        wk(nb + i, mb + j) = x;
      }
      double x = a[std::size_t(j - 1)].real(), y = a[std::size_t(j - 1)].imag();
      wk(2 * nb + 1, j) = x;
      wk(2 * nb + 1, mb + j) = y;
      wk(2 * nb + 2, j) = -y;
      wk(2 * nb + 2, mb + j) = x;
    }
  } else {
    // In the column case the same pairs stand upright: (x, y) downwards for the vector and (-y, x)
    // for i times it.
    for (int i = 1; i <= nb; ++i) {
      for (int j = 1; j <= mb; ++j) {
        double x = b(i, j).real(), y = b(i, j).imag();
        wk(i, j) = x;
        wk(nb + i, j) = y;
        wk(i, mb + j) = -y;
        wk(nb + i, mb + j) = x;
      }
      double x = a[std::size_t(i - 1)].real(), y = a[std::size_t(i - 1)].imag();
      wk(i, 2 * mb + 1) = x;
      wk(nb + i, 2 * mb + 1) = y;
      wk(i, 2 * mb + 2) = -y;
      wk(nb + i, 2 * mb + 2) = x;
    }
  }
  int32_t r = 0;
  rank_dp(fio::MatrixView<const double>(work.data(), order, order), dependence_tol, r);
  // Two real vectors stand for each complex one, the added vector included, so independence needs
  // twice the complex count.
  int filled = which == 1 ? 2 * nb + 2 : 2 * mb + 2;
  if (r == filled) info = false;
}

}  // namespace murv
