// Eigenvalues and eigenvectors of real symmetric and complex Hermitian matrices: Householder
// reduction to tridiagonal form, the QL algorithm with implicit shifts and a descending sort,
// in single precision. The Hermitian problem is solved on its real symmetric embedding.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "murvlib/murv_math_general.h"

namespace murv {

namespace {

// The tests do not scale with the matrix. In the split test the float sum (|e| + dd) - dd drops an
// e too small to change dd: with dd = 1 and e = 1e-8 the difference is 0 and the matrix splits
// there.
constexpr float zero_tol = 1.0e-12f;  // absolute threshold of the zero tests
constexpr int max_ql_iterations = 40;

// A local n x n column-major matrix.
struct Work {
  // The view points into v, so a Work must outlive each view taken from it.
  int n;
  std::vector<float> v;
  explicit Work(int order) : n(order), v(std::size_t(order) * std::size_t(order), 0.0f) {}
  fio::MatrixView<float> view() { return fio::MatrixView<float>(v.data(), n, n); }
};

// Larger views are accepted; the routines then use just the leading n x n block.
bool fits(fio::MatrixView<float> a, int n) { return a.rows() >= n && a.cols() >= n; }

// Householder reduction; with_vectors selects the accumulation of tred2.
void householder(fio::MatrixView<float> a, int n, float* d, float* e, bool with_vectors) {
  // Rows are reduced from the last upwards. Row i left of the diagonal gives the reflector u,
  // which leaves one element, kept in e[i - 1] as the coupling of i - 1 and i. The reduction reads
  // the lower triangle of the input only.
  for (int i = n; i >= 2; --i) {
    int l = i - 1;
    float h = 0.0f;
    if (l > 1) {
      float scale = 0.0f;
      // Dividing by the sum of magnitudes keeps the squares in h in range. A row with a negligible
      // sum gets no reflector, and h stays 0 to record that.
      for (int k = 1; k <= l; ++k) scale = scale + std::fabs(a(i, k));
      if (std::fabs(scale) <= zero_tol) {
        e[i - 1] = a(i, l);
      } else {
        for (int k = 1; k <= l; ++k) {
          a(i, k) = a(i, k) / scale;
          h = h + a(i, k) * a(i, k);
        }
        float f = a(i, l);
        // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits. For the
        // row (3, 4): scale = 7, f = 4/7, h = 25/49, g = -5/7, so e = -5, the new h is 45/49 and
        // the last element of u is 9/7.
        float g = f < 0.0f ? std::sqrt(h) : -std::sqrt(h);
        e[i - 1] = scale * g;
        h = h - f * g;
        a(i, l) = f - g;
        f = 0.0f;
        for (int j = 1; j <= l; ++j) {
          // Column i above the diagonal keeps u/h, while row i keeps u; the accumulation below
          // needs both.
          if (with_vectors) a(j, i) = a(i, j) / h;
          g = 0.0f;
          for (int k = 1; k <= j; ++k) g = g + a(j, k) * a(i, k);
          for (int k = j + 1; k <= l; ++k) g = g + a(k, j) * a(i, k);
          // The first l places of e are free at this stage and serve as scratch for A u / h, with
          // the missing upper half of A read through its mirror elements.
          e[j - 1] = g / h;
          f = f + e[j - 1] * a(i, j);
        }
        // With p = A u / h and hh = (u . p) / 2h, the update is A - u q' - q u' where q = p - hh
        // u. Storing q(j) before the inner loop matters, since that loop reads e up to k = j.
        float hh = f / (h + h);
        for (int j = 1; j <= l; ++j) {
          f = a(i, j);
          g = e[j - 1] - hh * f;
          e[j - 1] = g;
          for (int k = 1; k <= j; ++k) a(j, k) = a(j, k) - f * e[k - 1] - g * a(i, k);
        }
      }
    } else {
      e[i - 1] = a(i, l);
    }
    // d holds h for now; the second phase reads it as a flag, 0 meaning no reflector, and then
    // replaces it with the diagonal.
    d[i - 1] = h;
  }
  if (n >= 1) {
    e[0] = 0.0f;
    if (with_vectors) d[0] = 0.0f;
  }
  // The transformation is built in place from the top. At step i the leading l x l block holds the
  // product of the earlier reflectors, and row and column i still hold u and u/h. They are reset
  // to the identity only after use, ready for the next step.
  for (int i = 1; i <= n; ++i) {
    if (!with_vectors) {
      d[i - 1] = a(i, i);
      continue;
    }
    int l = i - 1;
    if (std::fabs(d[i - 1]) > zero_tol) {
      for (int j = 1; j <= l; ++j) {
        float g = 0.0f;
        for (int k = 1; k <= l; ++k) g = g + a(i, k) * a(k, j);
        for (int k = 1; k <= l; ++k) a(k, j) = a(k, j) - g * a(k, i);
      }
    }
    d[i - 1] = a(i, i);
    a(i, i) = 1.0f;
    for (int j = 1; j <= l; ++j) {
      a(i, j) = 0.0f;
      a(j, i) = 0.0f;
    }
  }
}

// QL iteration with implicit shifts; z null for eigenvalues only.
void ql_implicit(float* d, float* e, int n, fio::MatrixView<float>* z, const char* message) {
  err_mathgen.clear();
  // Moves the couplings down one place, so that e[i - 1] now joins d[i - 1] and d[i]. Callers
  // therefore pass e in the layout left by the reduction, with e[0] unused, and its contents are
  // destroyed.
  for (int i = 2; i <= n; ++i) e[i - 2] = e[i - 1];
  if (n >= 1) e[n - 1] = 0.0f;
  for (int l = 1; l <= n; ++l) {
    int iter = 0;
    for (;;) {
      // Looks for the first negligible coupling at or after l. The block l..m is then worked on
      // alone, and m == l means that d[l - 1] has converged.
      int m = n;
      for (int mm = l; mm <= n - 1; ++mm) {
        float dd = std::fabs(d[mm - 1]) + std::fabs(d[mm]);
        if (std::fabs((std::fabs(e[mm - 1]) + dd) - dd) <= zero_tol) {
          m = mm;
          break;
        }
      }
      if (m == l) break;
      if (iter == max_ql_iterations) {
        err_mathgen.set(message);
        // Leaves the loop for this l only: the remaining eigenvalues are still processed, and the
        // message stays set for the caller.
        break;
      }
      ++iter;
      // The shift is an eigenvalue of the 2 x 2 block at l, and g becomes d(m) minus that shift.
      // The sign of r follows g to avoid cancellation. The division is possible because a coupling
      // of 0 would have given m == l.
      float g = (d[l] - d[l - 1]) / (2.0f * e[l - 1]);
      float r = std::sqrt(g * g + 1.0f);
      if (g >= 0.0f)
        g = d[m - 1] - d[l - 1] + e[l - 1] / (g + r);
      else
        g = d[m - 1] - d[l - 1] + e[l - 1] / (g - r);
      float s = 1.0f, c = 1.0f, p = 0.0f;
      bool restart = false;
      // Rotations run from the bottom of the block up to l. With d = (2, 2) and a coupling of 1
      // the shift is 1; the single rotation has s = c = 0.7071 and p = 1, giving d = (1, 3) and a
      // coupling of 0, so one sweep is enough.
      for (int i = m - 1; i >= l; --i) {
        float f = s * e[i - 1];
        float b = c * e[i - 1];
        r = std::sqrt(f * f + g * g);
        e[i] = r;
        // No rotation can be formed from a vanishing r. The matrix has split here, so the pending
        // p is taken off d[i] and the search for m starts again, skipping the closing updates
        // below.
        if (std::fabs(r) <= zero_tol) {
          d[i] = d[i] - p;
          e[m - 1] = 0.0f;
          restart = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[i] - p;
        r = (d[i - 1] - g) * s + 2.0f * c * b;
        p = s * r;
        d[i] = g + p;
        g = c * r - b;
        if (z) {
          auto& zz = *z;
          // Applies the same rotation to columns i and i + 1, so that column j of z stays paired
          // with d[j - 1].
          for (int k = 1; k <= n; ++k) {
            f = zz(k, i + 1);
            zz(k, i + 1) = s * zz(k, i) + c * f;
            zz(k, i) = c * zz(k, i) - s * f;
          }
        }
      }
      if (restart) continue;
      d[l - 1] = d[l - 1] - p;
      e[l - 1] = g;
      e[m - 1] = 0.0f;
    }
  }
}

// Descending selection sort; among equal values the last one found moves forward.
void sort_descending(float* d, fio::MatrixView<float>* v, int n) {
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    float p = d[i - 1];
    for (int j = i + 1; j <= n; ++j) {
      if (d[j - 1] >= p) {
        k = j;
        p = d[j - 1];
      }
    }
    if (k != i) {
      d[k - 1] = d[i - 1];
      d[i - 1] = p;
      if (v) {
        auto& vv = *v;
        for (int r = 1; r <= n; ++r) std::swap(vv(r, i), vv(r, k));
      }
    }
  }
}

using cplx = std::complex<double>;

// Eigenvectors of the Hermitian matrix from the sorted embedding (columns 2j-1 give x + iy).
// An eigenvalue of multiplicity k appears 2k times in the embedding, and its columns at the odd
// positions need not be independent over the complex numbers (the pair (x, y), (-y, x) is one
// complex vector times i). Within each group of equal eigenvalues a column is kept as it is when
// it is orthogonal to the vectors already chosen; otherwise the vectors of the group are chosen
// by Gram-Schmidt with pivoting over all 2k columns of the group, which always spans the
// eigenspace.
void hermitian_vectors(const std::vector<float>& dsorted, fio::MatrixView<float> w, int n,
                       fio::MatrixView<std::complex<float>> out) {
  float scale = 0.0f;
  for (float x : dsorted) scale = std::max(scale, std::fabs(x));
  // The tolerance is relative to the largest eigenvalue magnitude. For a zero matrix it is 0, and
  // all values still fall into one group because their differences are 0.
  const float group_tol = 1.0e-4f * scale;

  auto column = [&](int c) {
    std::vector<cplx> v(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) v[std::size_t(k - 1)] = cplx(double(w(k, c)), double(w(n + k, c)));
    return v;
  };
  // Conjugates the first argument, so dot(u, v) is the coefficient of v along a unit vector u.
  auto dot = [&](const std::vector<cplx>& a, const std::vector<cplx>& b) {
    cplx s = 0.0;
    for (int k = 0; k < n; ++k) s += std::conj(a[std::size_t(k)]) * b[std::size_t(k)];
    return s;
  };
  auto residual = [&](std::vector<cplx> v, const std::vector<std::vector<cplx>>& basis) {
    // The second pass removes what rounding leaves after the first. The basis vectors must have
    // unit length.
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& u : basis) {
        cplx c = dot(u, v);
        for (int k = 0; k < n; ++k) v[std::size_t(k)] -= c * u[std::size_t(k)];
      }
    return v;
  };
  auto norm = [&](const std::vector<cplx>& v) { return std::sqrt(std::real(dot(v, v))); };

  int p0 = 1;
  while (p0 <= n) {
    int p1 = p0;
    // Pair p1 sits at indices 2 p1 - 2 and 2 p1 - 1, so this compares its last value with the
    // first of the next pair. Sorted values (3, 3, 1, 1) give two groups. Neighbours are compared,
    // so a chain of close values can span more than group_tol.
    while (p1 < n && std::fabs(dsorted[std::size_t(2 * p1)] - dsorted[std::size_t(2 * p1 - 1)]) <= group_tol)
      ++p1;
    std::vector<std::vector<cplx>> chosen;
    for (int j = p0; j <= p1; ++j) {
      std::vector<cplx> v = column(2 * j - 1);
      bool orthogonal = true;
      for (const auto& u : chosen)
        if (std::abs(dot(u, v)) > 1.0e-3) orthogonal = false;
      if (orthogonal) {
        for (int k = 1; k <= n; ++k) out(k, j) = w(k, 2 * j - 1) + std::complex<float>(0.0f, w(n + k, 2 * j - 1));
        chosen.push_back(std::move(v));
        continue;
      }
      std::vector<cplx> best;
      // Starts below zero so that even a residual of length 0 fills best; the division below is
      // then skipped.
      double best_norm = -1.0;
      for (int c = 2 * p0 - 1; c <= 2 * p1; ++c) {
        std::vector<cplx> r = residual(column(c), chosen);
        double rn = norm(r);
        if (rn > best_norm) {
          best_norm = rn;
          best = std::move(r);
        }
      }
      if (best_norm > 0.0)
        for (auto& x : best) x /= best_norm;
      for (int k = 1; k <= n; ++k)
        out(k, j) = std::complex<float>(float(best[std::size_t(k - 1)].real()), float(best[std::size_t(k - 1)].imag()));
      chosen.push_back(std::move(best));
    }
    p0 = p1 + 1;
  }
}

}  // namespace

// Overwrites a. On return d is the diagonal, e[0] is 0 and e[i - 1] couples i - 1 and i.
// Unsuitable sizes return with nothing changed.
void tred1(fio::MatrixView<float> a, int32_t n, std::span<float> d, std::span<float> e) {
  if (n <= 0 || !fits(a, n) || d.size() < std::size_t(n) || e.size() < std::size_t(n)) return;
  householder(a, n, d.data(), e.data(), false);
}

// As tred1, but a is replaced by the orthogonal transformation, which is what TQLI2 expects in z.
void tred2(fio::MatrixView<float> a, int32_t n, std::span<float> d, std::span<float> e) {
  if (n <= 0 || !fits(a, n) || d.size() < std::size_t(n) || e.size() < std::size_t(n)) return;
  householder(a, n, d.data(), e.data(), true);
}

// Leaves the eigenvalues in d unsorted. Spans shorter than n leave d and e as they were and
// err_mathgen cleared.
void TQLI1(std::span<float> d, std::span<float> e, int32_t n) {
  if (n > 0 && (d.size() < std::size_t(n) || e.size() < std::size_t(n))) {
    err_mathgen.clear();
    return;
  }
  ql_implicit(d.data(), e.data(), std::max(n, 0), nullptr, " Too many iterations in TQLI1");
}

// On entry z is the matrix from tred2, or the identity when the problem is tridiagonal from the
// start. On return column j belongs to d[j - 1], still unsorted.
void TQLI2(std::span<float> d, std::span<float> e, int32_t n, fio::MatrixView<float> z) {
  if (n > 0 && (d.size() < std::size_t(n) || e.size() < std::size_t(n) || !fits(z, n))) {
    err_mathgen.clear();
    return;
  }
  ql_implicit(d.data(), e.data(), std::max(n, 0), &z, " Too many iterations in TQLI2");
}

// Columns of v are moved, and its size checked, only for io equal to 1.
void eigsrt(std::span<float> d, fio::MatrixView<float> v, int32_t n, int32_t io) {
  if (n <= 0 || d.size() < std::size_t(n)) return;
  if (io == 1 && !fits(v, n)) return;
  sort_descending(d.data(), io == 1 ? &v : nullptr, n);
}

namespace {

// Works on a copy, so a is unchanged, and uses eigenvalues directly as the diagonal. The span is
// zeroed first: places past n stay 0, as does everything after a dimension error. If the iteration
// limit is hit, results are still written and err_mathgen holds the message.
void symm(fio::MatrixView<const float> a, int32_t n, std::span<float> eigenvalues,
          fio::MatrixView<float>* vectors) {
  std::fill(eigenvalues.begin(), eigenvalues.end(), 0.0f);
  err_mathgen.clear();
  if (a.rows() < n || a.cols() < n || eigenvalues.size() < std::size_t(std::max(n, 0)) ||
      (vectors && !fits(*vectors, n))) {
    err_mathgen.set(" Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n ");
    return;
  }
  if (n <= 0) return;
  Work work(n);
  auto wv = work.view();
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) wv(i, j) = a(i, j);
  std::vector<float> e(std::size_t(n), 0.0f);
  float* d = eigenvalues.data();
  householder(wv, n, d, e.data(), vectors != nullptr);
  ql_implicit(d, e.data(), n, vectors ? &wv : nullptr,
              vectors ? " Too many iterations in TQLI2" : " Too many iterations in TQLI1");
  if (n >= 2) sort_descending(d, vectors ? &wv : nullptr, n);
  if (vectors) {
    auto& out = *vectors;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) out(i, j) = wv(i, j);
  }
}

void herm(fio::MatrixView<const std::complex<float>> a, int32_t n, std::span<float> eigenvalues,
          fio::MatrixView<std::complex<float>>* vectors) {
  std::fill(eigenvalues.begin(), eigenvalues.end(), 0.0f);
  err_mathgen.clear();
  if (a.rows() < n || a.cols() < n || eigenvalues.size() < std::size_t(std::max(n, 0)) ||
      (vectors && (vectors->rows() < n || vectors->cols() < n))) {
    err_mathgen.set(" Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n ");
    return;
  }
  if (n <= 0) return;
  const int n2 = 2 * n;
  Work work(n2);
  auto wv = work.view();
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      // For A + iB the embedding is [A, -B; B, A], symmetric because B is antisymmetric. An
      // eigenvector x + iy becomes the column (x, y).
      float re = a(i, j).real(), im = a(i, j).imag();
      wv(i, j) = re;
      wv(i, n + j) = -im;
      wv(n + i, j) = im;
      wv(n + i, n + j) = re;
    }
  std::vector<float> d(std::size_t(n2), 0.0f), e(std::size_t(n2), 0.0f);
  householder(wv, n2, d.data(), e.data(), vectors != nullptr);
  ql_implicit(d.data(), e.data(), n2, vectors ? &wv : nullptr,
              vectors ? " Too many iterations in TQLI2" : " Too many iterations in TQLI1");
  sort_descending(d.data(), vectors ? &wv : nullptr, n2);
  // Each eigenvalue occurs twice in a row after sorting, so every second one is taken: (3, 3, 1,
  // 1) gives (3, 1).
  for (int j = 1; j <= n; ++j) eigenvalues[std::size_t(j - 1)] = d[std::size_t(2 * j - 2)];
  if (vectors) hermitian_vectors(d, wv, n, *vectors);
}

}  // namespace

void Diagonalize_SYMM(fio::MatrixView<const float> a, int32_t n, std::span<float> eigenvalues,
                      fio::MatrixView<float> eigenvectors) {
  symm(a, n, eigenvalues, &eigenvectors);
}

void Diagonalize_SYMM(fio::MatrixView<const float> a, int32_t n, std::span<float> eigenvalues) {
  symm(a, n, eigenvalues, nullptr);
}

void Diagonalize_HERM(fio::MatrixView<const std::complex<float>> a, int32_t n,
                      std::span<float> eigenvalues, fio::MatrixView<std::complex<float>> eigenvectors) {
  herm(a, n, eigenvalues, &eigenvectors);
}

void Diagonalize_HERM(fio::MatrixView<const std::complex<float>> a, int32_t n,
                      std::span<float> eigenvalues) {
  herm(a, n, eigenvalues, nullptr);
}

}  // namespace murv
