// The module `math`: clamped spline, derivative, smoothing and exchange sort.
#include "classic_plot/utilities/math.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tvm {

// Fits a cubic spline to a curve and evaluates it, and also smooths and sorts curves in place.
// derivee_seconde must run first on the same points: its second derivatives feed math_splint,
// which derivee_premiere in turn calls around each point. interpolation_cubic_spline chains both
// steps itself and keeps the derivatives in the single state returned here, so each call
// overwrites those of the one before.
Math_state& math_state() {
  static Math_state s;
  return s;
}

// The clamped spline whose end slopes are those of the end intervals, solved by forward
// elimination with the work terms u and back substitution.
void derivee_seconde(std::span<const float> x, std::span<const float> y, int32_t n, std::span<float> y2) {
  if (n < 2) {
    for (int32_t i = 0; i < n; ++i) y2[static_cast<std::size_t>(i)] = 0;
    return;
  }
  const auto X = [&](int32_t i) { return x[static_cast<std::size_t>(i - 1)]; };
  const auto Y = [&](int32_t i) { return y[static_cast<std::size_t>(i - 1)]; };
  const auto Y2 = [&](int32_t i) -> float& { return y2[static_cast<std::size_t>(i - 1)]; };
  std::vector<float> u(static_cast<std::size_t>(n));
  const auto U = [&](int32_t i) -> float& { return u[static_cast<std::size_t>(i - 1)]; };
  const float s1 = (Y(2) - Y(1)) / (X(2) - X(1));
  const float sn = (Y(n) - Y(n - 1)) / (X(n) - X(n - 1));
  Y2(1) = -0.5f;
  // s1 is the slope of this same first interval, so the bracket is zero and U(1) with it. With n =
  // 2 the whole result is zero, a straight line.
  U(1) = (3.0f / (X(2) - X(1))) * ((Y(2) - Y(1)) / (X(2) - X(1)) - s1);
  for (int32_t i = 2; i <= n - 1; ++i) {
    const float sig = (X(i) - X(i - 1)) / (X(i + 1) - X(i - 1));
    const float p = sig * Y2(i - 1) + 2.0f;
    // Until the back substitution, Y2 holds the elimination coefficients and not yet second
    // derivatives.
    Y2(i) = (sig - 1.0f) / p;
    U(i) = (6.0f * ((Y(i + 1) - Y(i)) / (X(i + 1) - X(i)) - (Y(i) - Y(i - 1)) / (X(i) - X(i - 1))) /
                (X(i + 1) - X(i - 1)) -
            sig * U(i - 1)) /
           p;
  }
  const float qn = 0.5f;
  const float un = (3.0f / (X(n) - X(n - 1))) * (sn - (Y(n) - Y(n - 1)) / (X(n) - X(n - 1)));
  Y2(n) = (un - qn * U(n - 1)) / (qn * Y2(n - 1) + 1.0f);
  // Must run downwards: Y2(k + 1) has to be final before Y2(k) is replaced.
  for (int32_t k = n - 1; k >= 1; --k) Y2(k) = Y2(k) * Y2(k + 1) + U(k);
}

void math_splint(std::span<const float> x, std::span<const float> y, int32_t n, std::span<const float> y2, float xp,
                 float& yp) {
  if (n < 2) return;
  const auto X = [&](int32_t i) { return x[static_cast<std::size_t>(i - 1)]; };
  int32_t klo = 1, khi = n;
  // Bisection for the interval around xp. With x = 1, 2, 3, 4, 5 and xp = 2.5 the pair goes from
  // (1, 5) to (1, 3) to (2, 3). An xp outside the curve ends in the first or last interval, whose
  // cubic is then extended.
  while (khi - klo > 1) {
    const int32_t k = (khi + klo) / 2;
    if (X(k) > xp) khi = k;
    else klo = k;
  }
  const float h = X(khi) - X(klo);
  if (std::fabs(h) <= 1.0e-6f) return;
  // a and b are the weights of the two ends and add up to 1; at xp = X(klo) they are 1 and 0, the
  // cubic terms vanish and the result is y[lo].
  const float a = (X(khi) - xp) / h;
  const float b = (xp - X(klo)) / h;
  const auto lo = static_cast<std::size_t>(klo - 1), hi = static_cast<std::size_t>(khi - 1);
  yp = a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) * 0.16666667f;
}

void derivee_premiere(std::span<const float> x, std::span<const float> y, int32_t n, std::span<float> dy,
                      std::span<const float> y2) {
  if (n < 2) return;
  float h = 0;
  for (int32_t i = 1; i <= n; ++i) {
    // The last point has no interval to its right and keeps the h of the one before. For x = 0, 2,
    // 3 the steps are 2, 1, 1, and the slope at 0 comes from the spline at -1 and 1.
    if (i < n) h = x[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(i - 1)];
    const float xi = x[static_cast<std::size_t>(i - 1)];
    float ya = 0, yb = 0;
    math_splint(x, y, n, y2, xi - 0.5f * h, ya);
    math_splint(x, y, n, y2, xi + 0.5f * h, yb);
    dy[static_cast<std::size_t>(i - 1)] = (yb - ya) / h;
  }
}

void interpolation_cubic_spline(std::span<const float> x, std::span<const float> y, int32_t n, float xp, float& yp) {
  std::vector<float>& y2 = math_state().y2;
  // Sized before the call because derivee_seconde writes through a span and cannot grow it.
  y2.assign(static_cast<std::size_t>(std::max<int32_t>(n, 0)), 0.0f);
  derivee_seconde(x, y, n, y2);
  math_splint(x, y, n, y2, xp, yp);
}

// Every point becomes the weighted mean of its neighbours up to three places away (its own
// weight 0), from the values before the pass; the divisors are the weights present.
void smoothing_proc(std::span<float> y, int32_t n, int32_t npass) {
  // The third point reads Y(6) and the third from the end reads Y(n - 5), so six points are the
  // least that work.
  if (n < 6) return;
  std::vector<float> s(static_cast<std::size_t>(n));
  const auto Y = [&](int32_t i) { return y[static_cast<std::size_t>(i - 1)]; };
  const auto S = [&](int32_t i) -> float& { return s[static_cast<std::size_t>(i - 1)]; };
  constexpr float by16 = 1.0f / 16.0f, by26 = 0.03846154f, by31 = 0.032258064f, by32 = 1.0f / 32.0f;
  for (int32_t pass = 1; pass <= npass; ++pass) {
    S(1) = (10 * Y(2) + 5 * Y(3) + Y(4)) * by16;
    // A missing neighbour drops out of the divisor too: here 10 + 10 + 5 + 1 = 26, against 32 in
    // the interior, so a constant curve stays level up to rounding.
    S(2) = (10 * (Y(1) + Y(3)) + 5 * Y(4) + Y(5)) * by26;
    S(3) = (5 * (Y(1) + Y(5)) + 10 * (Y(2) + Y(4)) + Y(6)) * by31;
    for (int32_t i = 4; i <= n - 3; ++i)
      S(i) = (Y(i - 3) + Y(i + 3) + 5 * (Y(i - 2) + Y(i + 2)) + 10 * (Y(i - 1) + Y(i + 1))) * by32;
    S(n - 2) = (5 * (Y(n - 4) + Y(n)) + 10 * (Y(n - 3) + Y(n - 1)) + Y(n - 5)) * by31;
    S(n - 1) = (10 * (Y(n) + Y(n - 2)) + 5 * Y(n - 3) + Y(n - 4)) * by26;
    S(n) = (10 * Y(n - 1) + 5 * Y(n - 2) + Y(n - 3)) * by16;
    std::copy(s.begin(), s.end(), y.begin());
  }
}

void classement_par_ordre_croissant(std::span<float> x, std::span<float> y, int32_t n, const Sort_companions& with) {
  // An empty companion is left out; one that is given must hold at least n elements.
  const auto swap_in = [](auto span, std::size_t i, std::size_t j) {
    if (!span.empty()) std::swap(span[i], span[j]);
  };
  // A negative n is raised to 0 before the unsigned cast, and i + 1 is compared so that a count of
  // 0 cannot wrap round.
  for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(std::max(n, 0)); ++i) {
    for (std::size_t j = i + 1; j < static_cast<std::size_t>(n); ++j) {
      // Equal values are not exchanged directly but can still change order: 2a, 2b, 1 becomes 1,
      // 2b, 2a.
      if (!(x[j] < x[i])) continue;
      std::swap(x[i], x[j]);
      std::swap(y[i], y[j]);
      swap_in(with.labels, i, j);
      swap_in(with.a1_integers, i, j);
      swap_in(with.a1_reals, i, j);
      swap_in(with.a2_integers, i, j);
      swap_in(with.a2_reals, i, j);
    }
  }
}

}  // namespace tvm
