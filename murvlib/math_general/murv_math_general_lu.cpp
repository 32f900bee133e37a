// LU decomposition with scaled partial pivoting, back-substitution, determinants from the LU
// factors, inversion through the factors and in-place Gauss-Jordan inversion, all in single
// precision on column-major matrix views.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "murvlib/murv_math_general.h"

namespace murv {

namespace {

// Absolute limit, applied both to the largest element of a row and to each pivot.
constexpr float lu_tiny = 1.0e-20f;   // pivot threshold of the decomposition
// Also absolute, so the outcome depends on scale and order: a diagonal matrix of order 4 with
// elements 1e-8 has a determinant near 1e-32 and counts as singular.
constexpr float det_tiny = 1.0e-30f;  // determinant threshold of invert_matrix

// A local n x n column-major matrix.
struct Work {
  int n;
  std::vector<float> v;
  explicit Work(int order) : n(order), v(std::size_t(order) * std::size_t(order), 0.0f) {}
  fio::MatrixView<float> view() { return fio::MatrixView<float>(v.data(), n, n); }
};

// The decomposition on an n x n view; indx may be null.
void decompose(fio::MatrixView<float> a, int n, float& d, bool& singular, int32_t* indx) {
  // On success U lies on and above the diagonal and the multipliers of L below it, with the unit
  // diagonal of L not stored. d is 1 or -1 by the parity of the row exchanges. An early return
  // leaves the later columns unfactored and their indx entries unwritten.
  singular = false;
  d = 1.0f;
  std::vector<float> vv(std::size_t(n), 0.0f);
  for (int i = 1; i <= n; ++i) {
    float big = 0.0f;
    // fmax passes over a NaN when the other argument is a number, so a row made only of NaN keeps
    // big = 0 and is reported singular below.
    for (int j = 1; j <= n; ++j) big = std::fmax(big, std::fabs(a(i, j)));
    vv[std::size_t(i - 1)] = big;
  }
  for (int i = 0; i < n; ++i) {
    // Tested before the reciprocals are taken, which would otherwise divide by zero; the matrix is
    // still unchanged at this return.
    if (vv[std::size_t(i)] <= lu_tiny) {
      singular = true;
      return;
    }
  }
  for (float& s : vv) s = 1.0f / s;

  for (int j = 1; j <= n; ++j) {
    int imax = j;
    float best = -std::numeric_limits<float>::infinity();
    for (int i = j; i <= n; ++i) {
      // Candidates are weighed against the largest element of their row. For rows (10, 1000) and
      // (1, 1) they are 0.01 and 1, so the second row becomes the pivot although 10 is larger.
      float t = vv[std::size_t(i - 1)] * std::fabs(a(i, j));
      if (t > best) {
        best = t;
        imax = i;
      }
    }
    if (imax != j) {
      // Whole rows are exchanged, stored multipliers included, so the factors belong to the fully
      // permuted matrix.
      for (int k = 1; k <= n; ++k) std::swap(a(imax, k), a(j, k));
      d = -d;
      // One-way copy: the scale of the row now at j is not needed again.
      vv[std::size_t(imax - 1)] = vv[std::size_t(j - 1)];
    }
    if (indx) indx[j - 1] = imax;
    if (std::fabs(a(j, j)) <= lu_tiny) {
      a(j, j) = lu_tiny;
      singular = true;
      return;
    }
    for (int i = j + 1; i <= n; ++i) a(i, j) = a(i, j) / a(j, j);
    // Subtracts the outer product of the multipliers and the pivot row from the remaining block,
    // walking down columns to match the storage order.
    for (int k = j + 1; k <= n; ++k)
      for (int i = j + 1; i <= n; ++i) a(i, k) = a(i, k) - a(i, j) * a(j, k);
  }
}

// The two passes of the back-substitution; indx entries are known to lie in 1..n.
void backsub(fio::MatrixView<const float> a, int n, const int32_t* indx, float* b) {
  // ii marks the first nonzero element of b. Until it is found the sums are skipped, which saves
  // work for the unit vectors passed by invert_matrix.
  int ii = 0;
  for (int i = 1; i <= n; ++i) {
    int ll = indx[i - 1];
    float s = b[ll - 1];
    // Replays the row exchanges on b in the order of the decomposition, one per step. No division
    // follows, since L has a unit diagonal.
    b[ll - 1] = b[i - 1];
    if (ii != 0) {
      for (int k = ii; k <= i - 1; ++k) s = s - a(i, k) * b[k - 1];
    } else if (s != 0.0f || std::isnan(s)) {
      ii = i;
    }
    b[i - 1] = s;
  }
  for (int i = n; i >= 1; --i) {
    float s = b[i - 1];
    for (int k = i + 1; k <= n; ++k) s = s - a(i, k) * b[k - 1];
    b[i - 1] = s / a(i, i);
  }
}

// d * signs of the diagonal * exp(sum of ln|u(i,i)|), all in single precision.
float det_from_factors(fio::MatrixView<const float> lu, int n, float d) {
  // Summing logarithms keeps intermediate products from overflowing. For diagonal (2, -3) and d =
  // -1 the sign turns to 1 and exp(ln 6) gives 6.
  float sign = d;
  float sum = 0.0f;
  for (int i = 1; i <= n; ++i) {
    float u = lu(i, i);
    if (u < 0.0f) sign = -sign;
    sum = sum + std::log(std::fabs(u));
  }
  return sign * std::exp(sum);
}

fio::MatrixView<const float> as_const(fio::MatrixView<float> m) {
  return fio::MatrixView<const float>(m.data(), m.rows(), m.cols(), m.ld());
}

}  // namespace

// indx receives, for each step j, the 1-based row exchanged with row j. If the sizes do not fit, a
// is left alone and singular is set.
void lu_decomp(fio::MatrixView<float> a, float& d, bool& singular, std::span<int32_t> indx) {
  int n = a.rows();
  d = 1.0f;
  if (n < 0 || a.cols() < n || indx.size() < std::size_t(n)) {
    singular = true;
    return;
  }
  decompose(a, n, d, singular, indx.data());
}

// The row exchanges are not recorded here, only their parity in d, which is enough for a
// determinant but not for lu_backsub.
void lu_decomp(fio::MatrixView<float> a, float& d, bool& singular) {
  int n = a.rows();
  d = 1.0f;
  if (n < 0 || a.cols() < n) {
    singular = true;
    return;
  }
  decompose(a, n, d, singular, nullptr);
}

// Expects the factors and indx from lu_decomp and overwrites b with the solution. All indices are
// checked before the first write, so a bad one leaves b unchanged.
void lu_backsub(fio::MatrixView<const float> a, std::span<const int32_t> indx, std::span<float> b) {
  int n = a.rows();
  if (n <= 0) return;
  if (a.cols() < n || indx.size() < std::size_t(n) || b.size() < std::size_t(n)) return;
  for (int i = 0; i < n; ++i)
    if (indx[std::size_t(i)] < 1 || indx[std::size_t(i)] > n) return;
  backsub(a, n, indx.data(), b.data());
}

// Factors a copy. An unsuitable n or a singular matrix gives 0, while n = 0 gives 1, the empty
// product.
void determinant_r(fio::MatrixView<const float> a, int32_t n, float& determ) {
  determ = 0.0f;
  if (n < 0 || n > a.rows() || n > a.cols()) return;
  Work w(n);
  auto lu = w.view();
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) lu(i, j) = a(i, j);
  float d;
  bool singular;
  decompose(lu, n, d, singular, nullptr);
  determ = singular ? 0.0f : det_from_factors(as_const(lu), n, d);
}

// The result is the determinant of the real 2n x 2n embedding, which equals the squared modulus of
// the complex determinant. For the single element 3 + 4i the embedding is [3, -4; 4, 3] and determ
// is 25.
void determinant_c(fio::MatrixView<const std::complex<float>> a, int32_t n, float& determ) {
  determ = 0.0f;
  if (n < 0 || n > a.rows() || n > a.cols()) return;
  Work w(2 * n);
  auto m = w.view();
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      float x = a(i, j).real(), y = a(i, j).imag();
      m(i, j) = x;
      m(n + i, j) = y;
      m(i, n + j) = -y;
      m(n + i, n + j) = x;
    }
  float d;
  bool singular;
  decompose(m, 2 * n, d, singular, nullptr);
  determ = singular ? 0.0f : det_from_factors(as_const(m), 2 * n, d);
}

void invert_matrix(fio::MatrixView<const float> a, fio::MatrixView<float> b, bool& singular,
                   std::span<int32_t> perm) {
  int n = a.rows();
  if (n < 0 || a.cols() < n || b.rows() < n || b.cols() < n ||
      (!perm.empty() && perm.size() < std::size_t(n))) {
    singular = true;
    return;
  }
  Work w(n);
  auto lu = w.view();
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) lu(i, j) = a(i, j);
  std::vector<int32_t> indx(std::size_t(n), 0);
  float d;
  decompose(lu, n, d, singular, indx.data());
  // Copied before the singular test, so perm is filled either way; steps that the decomposition
  // did not reach read 0.
  for (std::size_t i = 0; i < perm.size() && i < indx.size(); ++i) perm[i] = indx[i];

  auto copy_factors = [&] {
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) b(i, j) = lu(i, j);
  };
  if (singular) {
    // When singular is set after factoring, b holds the factors as far as they were computed, not
    // an inverse.
    copy_factors();
    return;
  }
  float det = det_from_factors(as_const(lu), n, d);
  if (std::fabs(det) <= det_tiny) {
    singular = true;
    copy_factors();
    return;
  }
  std::vector<float> col(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    // backsub overwrites col with the solution, so the unit vector is rebuilt for each column of
    // the inverse.
    std::fill(col.begin(), col.end(), 0.0f);
    col[std::size_t(i - 1)] = 1.0f;
    backsub(as_const(lu), n, indx.data(), col.data());
    for (int k = 1; k <= n; ++k) b(k, i) = col[std::size_t(k - 1)];
  }
}

void invert_matrix(fio::MatrixView<const float> a, fio::MatrixView<float> b, bool& singular) {
  invert_matrix(a, b, singular, std::span<int32_t>());
}

// Inverts in place, taking each pivot from the whole remaining block. ik and jk record the pivot
// rows and columns, 1-based with slot 0 unused.
void matinv(fio::MatrixView<float> a, int32_t n) {
  if (n <= 0 || n > a.rows() || n > a.cols()) return;
  std::vector<int> ik(std::size_t(n) + 1, 0), jk(std::size_t(n) + 1, 0);
  for (int k = 1; k <= n; ++k) {
    float amax = 0.0f;
    ik[std::size_t(k)] = k;
    jk[std::size_t(k)] = k;
    for (int i = k; i <= n; ++i)
      for (int j = k; j <= n; ++j) {
        // Not greater than 0 also when a NaN is involved.
        if (!(std::fabs(amax) - std::fabs(a(i, j)) > 0.0f)) {
          amax = a(i, j);
          ik[std::size_t(k)] = i;
          jk[std::size_t(k)] = j;
        }
      }
    int i0 = ik[std::size_t(k)];
    if (i0 != k) {
      for (int j = 1; j <= n; ++j) {
        float t = a(k, j);
        a(k, j) = a(i0, j);
        // One of the two exchanged rows changes sign; the final loop reverses both the exchange
        // and the sign.
        a(i0, j) = -t;
      }
    }
    int j0 = jk[std::size_t(k)];
    if (j0 != k) {
      for (int i = 1; i <= n; ++i) {
        float t = a(i, k);
        a(i, k) = a(i, j0);
        a(i, j0) = -t;
      }
    }
    // The order matters: column k is scaled first because the update uses it, and row k last
    // because the update needs its old values. [4, 2; 2, 2] becomes [0.25, 0.5; -0.5, 1] after k =
    // 1 and [0.5, -0.5; -0.5, 1], the inverse, after k = 2.
    for (int i = 1; i <= n; ++i)
      if (i != k) a(i, k) = a(i, k) / (-amax);
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      for (int j = 1; j <= n; ++j)
        if (j != k) a(i, j) = a(i, j) + a(i, k) * a(k, j);
    }
    for (int j = 1; j <= n; ++j)
      if (j != k) a(k, j) = a(k, j) / amax;
    a(k, k) = 1.0f / amax;
  }
  // Exchanges are undone last to first. A row exchange in the matrix is a column exchange in its
  // inverse, so ik now acts on columns and jk on rows.
  for (int k = n; k >= 1; --k) {
    int i0 = ik[std::size_t(k)];
    if (i0 > k) {
      for (int i = 1; i <= n; ++i) {
        float t = a(i, k);
        a(i, k) = -a(i, i0);
        a(i, i0) = t;
      }
    }
    int j0 = jk[std::size_t(k)];
    if (j0 > k) {
      for (int j = 1; j <= n; ++j) {
        float t = a(k, j);
        a(k, j) = -a(j0, j);
        a(j0, j) = t;
      }
    }
  }
}

}  // namespace murv
