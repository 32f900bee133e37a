// Index sorts (quicksort with insertion for short runs, counting sort), the string sort on
// std::string, cubic splines, the fixed-weight smoothing filter, points on a segment, traces
// and exchanges.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "murvlib/murv_math_general.h"

namespace murv {

namespace {

constexpr int insertion_run = 7;  // runs of at most this many entries are finished by insertion
constexpr int stack_size = 50;    // 25 pairs of pending bounds

// A count of zero or less passes for any size, so callers deal with n <= 0 themselves. The sign is
// tested before the cast because a negative n turned into size_t would become a huge number.
bool count_fits(int32_t n, std::size_t size) { return n <= 0 || std::size_t(n) <= size; }

// indx gets the 1-based order of arr(1..n). Pending partitions wait on a stack of
// stack_size entries (1-based), local to the call: a deeper one is the error it reports.
template <class T>
void index_sort(std::span<const T> arr, int32_t n, std::span<int32_t> indx, const char* name) {
  // The error state is cleared before the checks, so afterwards it speaks for this sort alone.
  // With n <= 0 the call then returns without touching indx.
  err_mathgen.clear();
  std::array<int32_t, stack_size + 1> istack{};
  if (!count_fits(n, arr.size()) || !count_fits(n, indx.size())) {
    err_mathgen.set(std::string(" ") + name + ": Error in dimension of input arrays");
    return;
  }
  if (n <= 0) return;
  auto A = [&](int32_t pos) { return arr[std::size_t(indx[std::size_t(pos - 1)] - 1)]; };
  auto I = [&](int32_t pos) -> int32_t& { return indx[std::size_t(pos - 1)]; };
  // The order starts as 1..n and is changed by exchanges and shifts alone, so indx stays a
  // permutation of 1..n at the end of every step.
  for (int32_t j = 1; j <= n; ++j) I(j) = j;
  int jstack = 0;
  int32_t l = 1, ir = n;
  for (;;) {
    // With l = 1 and ir = 7 the difference is 6 and insertion finishes the run; with ir = 8 it is
    // 7 and the run is partitioned.
    if (ir - l < insertion_run) {
      for (int32_t j = l + 1; j <= ir; ++j) {
        int32_t indxt = I(j);
        T a = arr[std::size_t(indxt - 1)];
        int32_t i = j - 1;
        for (; i >= l; --i) {
          // Stopping at an equal value keeps equal entries in their order within this run. The
          // exchanges of earlier partitions may already have reordered them, so the sort as a
          // whole is not stable.
          if (A(i) <= a) break;
          I(i + 1) = I(i);
        }
        // When no smaller or equal value was found, i has run down to l - 1 and the entry lands at
        // l.
        I(i + 1) = indxt;
      }
      // An empty stack means no partition is waiting, so the whole order is finished. Otherwise
      // the pair pushed last is taken: the upper bound from jstack, the lower bound from the slot
      // below it.
      if (jstack == 0) return;
      ir = istack[std::size_t(jstack)];
      l = istack[std::size_t(jstack - 1)];
      jstack -= 2;
    } else {
      int32_t k = (l + ir) / 2;
      // Taking the middle entry as a candidate lets input that is already sorted split near its
      // middle instead of at one end.
      std::swap(I(k), I(l + 1));
      // The three exchanges leave A(l + 1) <= A(l) <= A(ir). The median then sits at l and serves
      // as the pivot, outside the range that the two scans walk through.
      if (A(l + 1) > A(ir)) std::swap(I(l + 1), I(ir));
      if (A(l) > A(ir)) std::swap(I(l), I(ir));
      if (A(l + 1) > A(l)) std::swap(I(l + 1), I(l));
      int32_t i = l + 1, j = ir;
      int32_t indxt = I(l);
      T a = arr[std::size_t(indxt - 1)];
      // Both scans also stop at values equal to the pivot. That costs some exchanges but splits a
      // run of many duplicates near the middle.
      for (;;) {
        // The median of three leaves sentinels at both ends; the bounds only guard them.
        do ++i; while (i < ir && A(i) < a);
        do --j; while (j > l + 1 && A(j) > a);
        if (j < i) break;
        std::swap(I(i), I(j));
      }
      // Once the scans have crossed, position j holds a value not above the pivot, so it may move
      // to l. The pivot takes its final place j and belongs to neither half afterwards.
      I(l) = I(j);
      I(j) = indxt;
      jstack += 2;
      // The test comes before the bounds are written, since the slots end at stack_size. On this
      // error indx is still a permutation, but not completely sorted.
      if (jstack > stack_size) {
        err_mathgen.set(" NSTACK too small in SORT");
        return;
      }
      // The larger half waits on the stack and the smaller one is sorted next. Each nested level
      // therefore has at most half the entries of the one before, which keeps the depth near
      // log2(n).
      if (ir - i + 1 >= j - l) {
        istack[std::size_t(jstack)] = ir;
        istack[std::size_t(jstack - 1)] = i;
        ir = j - 1;
      } else {
        istack[std::size_t(jstack)] = j - 1;
        istack[std::size_t(jstack - 1)] = l;
        l = i;
      }
    }
  }
}

// The spline's tridiagonal system; natural_1 / natural_n choose a zero second derivative, else
// u1 and un are the end terms of the first derivative conditions.
void spline_system(std::span<const float> x, std::span<const float> y, int32_t n, bool natural_1,
                   float u1, bool natural_n, float un, std::span<float> y2) {
  // u holds the right-hand sides during elimination, while y2 first holds the elimination factors
  // and receives the second derivatives in the back substitution.
  std::vector<float> u(std::size_t(n), 0.0f);
  auto X = [&](int i) { return x[std::size_t(i - 1)]; };
  auto Y = [&](int i) { return y[std::size_t(i - 1)]; };
  auto Y2 = [&](int i) -> float& { return y2[std::size_t(i - 1)]; };
  auto U = [&](int i) -> float& { return u[std::size_t(i - 1)]; };
  if (natural_1) {
    Y2(1) = 0.0f;
    U(1) = 0.0f;
  } else {
    Y2(1) = -0.5f;
    U(1) = u1;
  }
  // Forward elimination, where row i needs the finished row i - 1. Neighbouring abscissas must
  // differ, as the differences are divisors. For x = 1, 2, 3, y = 1, 4, 9 and natural ends: sig =
  // 0.5, p = 2, Y2(2) = -0.25 and U(2) = 3.
  for (int i = 2; i <= n - 1; ++i) {
    float sig = (X(i) - X(i - 1)) / (X(i + 1) - X(i - 1));
    float p = sig * Y2(i - 1) + 2.0f;
    Y2(i) = (sig - 1.0f) / p;
    U(i) = (6.0f * ((Y(i + 1) - Y(i)) / (X(i + 1) - X(i)) - (Y(i) - Y(i - 1)) / (X(i) - X(i - 1))) /
                (X(i + 1) - X(i - 1)) -
            sig * U(i - 1)) /
           p;
  }
  float qn = natural_n ? 0.0f : 0.5f;
  float unn = natural_n ? 0.0f : un;
  Y2(n) = (unn - qn * U(n - 1)) / (qn * Y2(n - 1) + 1.0f);
  // Back substitution has to run downwards, because Y2(k) needs the final Y2(k + 1). In the
  // example above Y2(3) = 0, so Y2(2) = -0.25 * 0 + 3 = 3.
  for (int k = n - 1; k >= 1; --k) Y2(k) = Y2(k) * Y2(k + 1) + U(k);
}

bool spline_args(std::span<const float> x, std::span<const float> y, int32_t n, std::span<float> y2,
                 const char* name) {
  if (!count_fits(n, x.size()) || !count_fits(n, y.size()) || !count_fits(n, y2.size())) {
    err_mathgen.set(std::string(" ") + name + ": Error in dimension of input arrays");
    return false;
  }
  // Fewer than two points have no interval to fit. The zeros are the complete result here, and
  // false tells the caller to stop without an error being set.
  if (n < 2) {
    for (int i = 0; i < n; ++i) y2[std::size_t(i)] = 0.0f;
    return false;
  }
  return true;
}

float spline_value(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a,
                   int32_t n, float x) {
  // Bisection keeps lo and hi as the ends of a bracket that shrinks to one interval. An x outside
  // the table ends in the first or last interval, whose cubic is then extended beyond its knots.
  int lo = 1, hi = n;
  while (hi - lo > 1) {
    int k = (hi + lo) / 2;
    if (xa[std::size_t(k - 1)] > x)
      hi = k;
    else
      lo = k;
  }
  float h = xa[std::size_t(hi - 1)] - xa[std::size_t(lo - 1)];
  float a = (xa[std::size_t(hi - 1)] - x) / h;
  float b = (x - xa[std::size_t(lo - 1)]) / h;
  // The weights a and b add up to 1, and the cubic terms vanish at both knots, so the tabulated
  // values are met there. With the knots 1, 2, 3, values 1, 4, 9 and second derivatives 0, 3, 0, x
  // = 1.5 gives 2.5 - 0.1875 = 2.3125.
  return a * ya[std::size_t(lo - 1)] + b * ya[std::size_t(hi - 1)] +
         ((a * a * a - a) * y2a[std::size_t(lo - 1)] + (b * b * b - b) * y2a[std::size_t(hi - 1)]) * (h * h) / 6.0f;
}

// One pass of the smoothing filter from `in` into `out` (n >= 6).
void smooth_pass(const float* in, float* out, int n) {
  auto v = [&](int i) { return in[i - 1]; };
  // The weights are 1, 5, 10, 10, 5, 1 around a point whose own value is left out. Near the ends
  // the missing neighbours are dropped and the divisor is the sum of the remaining weights (16,
  // 26, 31), so a constant vector stays constant. The input and output must not overlap, since old
  // values are read throughout.
  out[0] = (10.0f * v(2) + 5.0f * v(3) + v(4)) / 16.0f;
  out[1] = (10.0f * v(1) + 10.0f * v(3) + 5.0f * v(4) + v(5)) / 26.0f;
  out[2] = (5.0f * v(1) + 10.0f * v(2) + 10.0f * v(4) + 5.0f * v(5) + v(6)) / 31.0f;
  for (int i = 4; i <= n - 3; ++i)
    out[i - 1] = (v(i - 3) + 5.0f * v(i - 2) + 10.0f * v(i - 1) + 10.0f * v(i + 1) + 5.0f * v(i + 2) + v(i + 3)) / 32.0f;
  out[n - 3] = (v(n - 5) + 5.0f * v(n - 4) + 10.0f * v(n - 3) + 10.0f * v(n - 1) + 5.0f * v(n)) / 31.0f;
  out[n - 2] = (v(n - 4) + 5.0f * v(n - 3) + 10.0f * v(n - 2) + 10.0f * v(n)) / 26.0f;
  out[n - 1] = (v(n - 3) + 5.0f * v(n - 2) + 10.0f * v(n - 1)) / 16.0f;
}

template <class T>
T trace_of(fio::MatrixView<const T> a) {
  T s{};
  // A matrix that is not square is summed along the diagonal it has; an empty one gives zero.
  int k = std::min(a.rows(), a.cols());
  for (int i = 1; i <= k; ++i) s = s + a(i, i);
  return s;
}

template <class T>
void swap_vectors(std::span<T> a, std::span<T> b) {
  std::size_t k = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < k; ++i) std::swap(a[i], b[i]);
}

template <class T>
void swap_matrices(fio::MatrixView<T> a, fio::MatrixView<T> b) {
  int r = std::min(a.rows(), b.rows()), c = std::min(a.cols(), b.cols());
  for (int j = 1; j <= c; ++j)
    for (int i = 1; i <= r; ++i) std::swap(a(i, j), b(i, j));
}

}  // namespace

void sort_i(std::span<const int32_t> arr, int32_t n, std::span<int32_t> indx) {
  index_sort(arr, n, indx, "sort_i");
}

void sort_r(std::span<const float> arr, int32_t n, std::span<int32_t> indx) {
  index_sort(arr, n, indx, "sort_r");
}

void in_sort(std::span<const int32_t> id, int32_t n, std::span<const int32_t> p, std::span<int32_t> q) {
  if (n <= 0) return;
  if (!count_fits(n, p.size()) || !count_fits(n, q.size())) {
    err_mathgen.set(" in_sort: Error in dimension of input arrays");
    return;
  }
  // The indices are checked before any is used. As n >= 1 here, passing this loop also proves that
  // id is not empty, which the dereferenced minimum and maximum below rely on.
  for (int32_t i = 0; i < n; ++i) {
    if (p[std::size_t(i)] < 1 || std::size_t(p[std::size_t(i)]) > id.size()) {
      err_mathgen.set(" in_sort: index outside the array of values");
      return;
    }
  }
  auto value = [&](int32_t i) { return id[std::size_t(p[std::size_t(i)] - 1)]; };
  int32_t kmin = *std::min_element(id.begin(), id.end());
  int32_t kmax = *std::max_element(id.begin(), id.end());
  // The difference is formed in 64 bits because the extremes of int32_t lie further apart than 32
  // bits can hold. The extremes are those of the whole id array, not just of the entries p refers
  // to.
  int64_t range = int64_t(kmax) - int64_t(kmin) + 1;
  if (range > 4 * int64_t(n) + 4096) {
    // A sparse value range: a stable sort gives the same order without the large count array.
    std::vector<int32_t> order(p.begin(), p.begin() + n);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return id[std::size_t(a - 1)] < id[std::size_t(b - 1)];
    });
    std::copy(order.begin(), order.end(), q.begin());
    return;
  }
  std::vector<int32_t> offset(std::size_t(range), 0);
  for (int32_t i = 0; i < n; ++i) ++offset[std::size_t(int64_t(value(i)) - kmin)];
  int32_t run = 0;
  // Counts become starting offsets: counts 2, 0, 2 turn into 0, 2, 2, the first slot of each value
  // in q.
  for (auto& c : offset) {
    int32_t k = c;
    c = run;
    run += k;
  }
  // Entries are placed in the order of p, so equal values keep it and sorts by several keys can be
  // chained from the least important key up. For id = 5, 3, 5, 3 and p = 1, 2, 3, 4, q becomes 2,
  // 4, 1, 3. Here q must not overlap p, which is still being read.
  for (int32_t i = 0; i < n; ++i) {
    auto& o = offset[std::size_t(int64_t(value(i)) - kmin)];
    q[std::size_t(o)] = p[std::size_t(i)];
    ++o;
  }
}

void partition(std::span<std::string> a, int32_t& marker) {
  if (a.empty()) {
    marker = 1;
    return;
  }
  detail_sort::partition_texts(a, marker);
}

void sort_strings(std::span<std::string> a) { detail_sort::sort_texts(a); }

void spline(std::span<const float> x, std::span<const float> y, int32_t n, float yp1, float ypn,
            std::span<float> y2) {
  if (!spline_args(x, y, n, y2, "spline")) return;
  float u1 = (3.0f / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
  std::size_t m = std::size_t(n);
  float un = (3.0f / (x[m - 1] - x[m - 2])) * (ypn - (y[m - 1] - y[m - 2]) / (x[m - 1] - x[m - 2]));
  // An end slope strictly above 1e30 asks for a natural end; the u1 or un computed from it is then
  // ignored by spline_system.
  spline_system(x, y, n, yp1 > 1.0e30f, u1, ypn > 1.0e30f, un, y2);
}

void second_derivative(std::span<const float> x, std::span<const float> y, int32_t n, std::span<float> y2) {
  if (!spline_args(x, y, n, y2, "second_derivative")) return;
  // Zero end terms correspond to end slopes equal to those of the first and last chords, since u1
  // and un in spline are proportional to the difference between the two.
  spline_system(x, y, n, false, 0.0f, false, 0.0f, y2);
}

void splint(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a,
            int32_t n, float x, float& y) {
  if (!count_fits(n, xa.size()) || !count_fits(n, ya.size()) || !count_fits(n, y2a.size())) {
    err_mathgen.set(" splint: Error in dimension of input arrays");
    y = 0.0f;
    return;
  }
  if (n < 2) {
    y = n == 1 ? ya[0] : 0.0f;
    return;
  }
  y = spline_value(xa, ya, y2a, n, x);
}

void first_derivative(std::span<const float> x, std::span<const float> y, int32_t n,
                      std::span<const float> y2, std::span<float> d1y) {
  if (!count_fits(n, x.size()) || !count_fits(n, y.size()) || !count_fits(n, y2.size()) ||
      !count_fits(n, d1y.size())) {
    err_mathgen.set(" first_derivative: Error in dimension of input arrays");
    return;
  }
  if (n < 2) {
    for (int i = 0; i < n; ++i) d1y[std::size_t(i)] = 0.0f;
    return;
  }
  float s = 0.0f;
  for (int i = 1; i <= n; ++i) {
    // The last point has no interval to its right and reuses the spacing of the one before it.
    if (i < n) s = x[std::size_t(i)] - x[std::size_t(i - 1)];
    float xi = x[std::size_t(i - 1)];
    // The derivative is a central difference over one spacing. At both ends one of the two samples
    // lies half a step outside the table and comes from the extended end cubic.
    float hi = spline_value(x, y, y2, n, xi + s / 2.0f);
    float lo = spline_value(x, y, y2, n, xi - s / 2.0f);
    d1y[std::size_t(i - 1)] = (hi - lo) / s;
  }
}

void smoothingvec(std::span<float> y, int32_t n, int32_t niter) {
  // Six points are the least that the filter's end formulas can read. Unsuitable arguments return
  // silently and leave the data as they were.
  if (n < 6 || std::size_t(n) > y.size() || niter < 1) return;
  std::vector<float> work(static_cast<std::size_t>(n));
  for (int it = 0; it < niter; ++it) {
    smooth_pass(y.data(), work.data(), n);
    std::copy(work.begin(), work.end(), y.begin());
  }
}

void smoothingvec(std::span<const float> y, int32_t n, int32_t niter, std::span<float> ys) {
  if (n < 6 || std::size_t(n) > y.size() || std::size_t(n) > ys.size() || niter < 1) return;
  std::vector<float> cur(y.begin(), y.begin() + n), work(static_cast<std::size_t>(n));
  for (int it = 0; it < niter; ++it) {
    smooth_pass(cur.data(), work.data(), n);
    // After the exchange cur holds the newest pass, so the next one reads it without copying.
    cur.swap(work);
  }
  std::copy(cur.begin(), cur.end(), ys.begin());
}

void points_in_line2d(const std::array<float, 2>& x1, const std::array<float, 2>& xn, int32_t n,
                      fio::MatrixView<float> xp) {
  // Everything is zeroed first, so the early returns for too few points, a small matrix or
  // coinciding ends deliver zeros.
  for (int j = 1; j <= xp.cols(); ++j)
    for (int i = 1; i <= xp.rows(); ++i) xp(i, j) = 0.0f;
  if (n <= 1 || xp.rows() < 2 || xp.cols() < n) return;
  const float ax = x1[0], ay = x1[1], bx = xn[0], by = xn[1];
  float dx = bx - ax, dy = by - ay;
  float dist = std::sqrt(dx * dx + dy * dy);
  if (dist <= 1.0e-4f) return;
  xp(1, 1) = ax;
  xp(2, 1) = ay;
  xp(1, n) = bx;
  xp(2, n) = by;
  if (n == 2) return;
  if (std::fabs(dy) <= 1.0e-4f) {
    float step = std::fabs(dx) / float(n - 1);
    for (int i = 2; i <= n - 1; ++i) {
      xp(1, i) = bx > ax ? xp(1, i - 1) + step : xp(1, i - 1) - step;
      xp(2, i) = ay;
    }
  } else if (std::fabs(dx) <= 1.0e-4f) {
    float step = std::fabs(dy) / float(n - 1);
    for (int i = 2; i <= n - 1; ++i) {
      xp(2, i) = by > ay ? xp(2, i - 1) + step : xp(2, i - 1) - step;
      xp(1, i) = ax;
    }
  } else {
    // The line is y = t x + u, and each inner point is where it meets the circle of radius rho
    // around the first end, a quadratic in x. Steep and flat lines were handled above, so dx is
    // not near zero here.
    float t = dy / dx;
    float u = ay - ax * t;
    float qa = t * t + 1.0f;
    float qb = 2.0f * (t * (u - ay) - ax);
    for (int i = 2; i <= n - 1; ++i) {
      float rho = dist * float(i - 1) / float(n - 1);
      float qc = ax * ax + (u - ay) * (u - ay) - rho * rho;
      float root = std::sqrt(qb * qb - 4.0f * qa * qc);
      float r1 = (-qb + root) / (2.0f * qa);
      float r2 = (-qb - root) / (2.0f * qa);
      // The larger root r1 lies towards the second end when bx > ax; when bx < ax the test fails
      // and r2 is taken. From (0, 0) to (3, 4) with n = 6, i = 2 has rho = 1 and gives the point
      // (0.6, 0.8).
      float xi = (ax <= r1 && r1 <= bx) ? r1 : r2;
      xp(1, i) = xi;
      xp(2, i) = t * xi + u;
    }
  }
}

int32_t trace_i(fio::MatrixView<const int32_t> a) { return trace_of(a); }
int32_t trace_i(const fio::Mat3i& a) { return a(1, 1) + a(2, 2) + a(3, 3); }
float trace_r(fio::MatrixView<const float> a) { return trace_of(a); }
float trace_r(const fio::Mat3f& a) { return a(1, 1) + a(2, 2) + a(3, 3); }
std::complex<float> trace_c(fio::MatrixView<const std::complex<float>> a) { return trace_of(a); }

void swap_c(std::complex<float>& a, std::complex<float>& b) { std::swap(a, b); }
void swap_cv(std::span<std::complex<float>> a, std::span<std::complex<float>> b) { swap_vectors(a, b); }
void swap_cm(fio::MatrixView<std::complex<float>> a, fio::MatrixView<std::complex<float>> b) { swap_matrices(a, b); }
void swap_i(int32_t& a, int32_t& b) { std::swap(a, b); }
void swap_iv(std::span<int32_t> a, std::span<int32_t> b) { swap_vectors(a, b); }
void swap_im(fio::MatrixView<int32_t> a, fio::MatrixView<int32_t> b) { swap_matrices(a, b); }
void swap_r(float& a, float& b) { std::swap(a, b); }
void swap_rv(std::span<float> a, std::span<float> b) { swap_vectors(a, b); }
void swap_rm(fio::MatrixView<float> a, fio::MatrixView<float> b) { swap_matrices(a, b); }

void masked_swap_r(float& a, float& b, bool mask) {
  if (mask) std::swap(a, b);
}

void masked_swap_rv(std::span<float> a, std::span<float> b, std::span<const bool> mask) {
  // The shortest of the three spans sets the length, so elements beyond it keep their values.
  std::size_t k = std::min({a.size(), b.size(), mask.size()});
  for (std::size_t i = 0; i < k; ++i)
    if (mask[i]) std::swap(a[i], b[i]);
}

void masked_swap_rm(fio::MatrixView<float> a, fio::MatrixView<float> b, fio::MatrixView<const bool> mask) {
  int r = std::min({a.rows(), b.rows(), mask.rows()}), c = std::min({a.cols(), b.cols(), mask.cols()});
  for (int j = 1; j <= c; ++j)
    for (int i = 1; i <= r; ++i)
      if (mask(i, j)) std::swap(a(i, j), b(i, j));
}

}  // namespace murv
