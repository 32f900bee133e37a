// The numerical derivatives the engine's tests check analytic derivatives against: central
// differences along one parameter, their Richardson extrapolation from the steps d and d/2,
// five-point central differences with an error estimate, and a comparison of a whole vector
// of analytic derivatives with its numerical one.
//
// Two ways to reach the parameter. A move moves it by an amount (the parameter goes +d, then
// -2d, then +d back) and the value is then computed where the parameter stands; a value at an
// offset computes the value with the parameter at its start plus the offset and puts it back.
// T is the type the differences are formed in: double, or float where a test compares float
// differences. Step is the type of the step and the offsets: float, or double where the
// parameter itself is a double.
//
// A value may be a number or a vector of them (anything with size() and []): a vector's
// differences are formed element by element, and values of different lengths are an error.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace kv_test {

template <class X>
concept value_vector = requires(const X& x) {
  x.size();
  x[0];
};

// f(x...) for numbers; for vectors, the vector of f(x[i]...).
template <class F, class... X>
auto elementwise(F&& f, const X&... x) {
  if constexpr ((value_vector<X> && ...)) {
    const std::size_t sizes[] = {std::size_t(x.size())...};
    const std::size_t n = sizes[0];
    if (((x.size() != n) || ...)) throw std::length_error("numerical derivative: values of different lengths");
    std::vector<decltype(f(x[0]...))> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(f(x[i]...));
    return out;
  } else {
    return f(x...);
  }
}

// (f(x + d) - f(x - d)) / 2d with move(delta) moving x and value() computing f at x.
template <class T = double, class Step = float, class Move, class Value>
auto central_difference(Move&& move, Value&& value, std::type_identity_t<Step> d) {
  move(d);
  const auto plus = value();
  move(-2 * d);
  const auto minus = value();
  move(d);
  return elementwise([&](auto p, auto m) { return (T(p) - T(m)) / (T(2) * T(d)); }, plus, minus);
}

// (4 D(d/2) - D(d)) / 3 of the central differences D above: the truncation error is of order
// d^4, so d may be large enough for a float computation's rounding. D(d/2) is taken first
// (a float move need not come back exactly, so the order is fixed).
template <class Step = float, class Move, class Value>
auto richardson_difference(Move&& move, Value&& value, std::type_identity_t<Step> d) {
  const auto half = central_difference<double, Step>(move, value, Step(0.5) * d);
  const auto full = central_difference<double, Step>(move, value, d);
  return elementwise([](double h, double f) { return (4.0 * h - f) / 3.0; }, half, full);
}

// (f(x + d) - f(x - d)) / 2d with at(offset) computing f at x + offset.
template <class T = double, class Step = float, class At>
auto central_difference_at(At&& at, std::type_identity_t<Step> d) {
  const auto plus = at(d);
  const auto minus = at(-d);
  return elementwise([&](auto p, auto m) { return (T(p) - T(m)) / (T(2) * T(d)); }, plus, minus);
}

// The Richardson extrapolation of central_difference_at from d and d/2.
template <class Step = float, class At>
auto richardson_difference_at(At&& at, std::type_identity_t<Step> d) {
  const auto half = central_difference_at<double, Step>(at, Step(0.5) * d);
  const auto full = central_difference_at<double, Step>(at, d);
  return elementwise([](double h, double f) { return (4.0 * h - f) / 3.0; }, half, full);
}

// A five-point central difference and the size of its own error.
template <class D>
struct FivePoint {
  D value;  // (8 (f(x + d) - f(x - d)) - (f(x + 2d) - f(x - 2d))) / 12d
  D error;  // its difference from the same stencil with the step 2d
};

// The five-point central difference with at(offset) computing f at x + offset, at the offsets
// n d for n = -4, -2, -1, 1, 2, 4 in that order. The two stencils differ by their truncation
// errors (the curvature near a peak) and by the rounding of the values and of x + n d, which
// bounds the error of the differences themselves.
template <class T = double, class Step = float, class At>
auto five_point_difference_at(At&& at, std::type_identity_t<Step> d) {
  const auto m4 = at(Step(-4) * d), m2 = at(Step(-2) * d), m1 = at(Step(-1) * d);
  const auto p1 = at(Step(1) * d), p2 = at(Step(2) * d), p4 = at(Step(4) * d);
  auto stencil = [](T step) {
    return [step](auto a, auto b, auto c, auto e) {
      return (T(8) * (T(a) - T(b)) - (T(c) - T(e))) / (T(12) * step);
    };
  };
  auto value = elementwise(stencil(T(d)), p1, m1, p2, m2);
  const auto wide = elementwise(stencil(T(2) * T(d)), p2, m2, p4, m4);
  auto error = elementwise([](T a, T b) { return T(std::fabs(a - b)); }, value, wide);
  return FivePoint<decltype(value)>{std::move(value), std::move(error)};
}

// What a whole vector of analytic derivatives may differ from its numerical one by: rel of the
// largest numerical value compared, plus abs, plus the numerical value's own error where given.
// Only the elements that use marks are compared (all of them where it is absent).
struct Allowance {
  double rel = 0;
  double abs = 0;
  const std::vector<double>* error = nullptr;
  const std::vector<bool>* use = nullptr;
};

struct VectorCheck {
  double largest = 0;             // the largest |numerical| compared
  std::vector<std::size_t> bad;  // the elements beyond the allowance (or not a number)
};

template <class Analytic, class Numeric>
VectorCheck compare_derivatives(const Analytic& analytic, const Numeric& numeric, const Allowance& allow) {
  const std::size_t n = numeric.size();
  if (analytic.size() != n || (allow.error && allow.error->size() != n) || (allow.use && allow.use->size() != n))
    throw std::length_error("derivative comparison: vectors of different lengths");
  auto compared = [&](std::size_t i) { return !allow.use || (*allow.use)[i]; };
  VectorCheck out;
  for (std::size_t i = 0; i < n; ++i)
    if (compared(i)) out.largest = std::max(out.largest, std::fabs(double(numeric[i])));
  for (std::size_t i = 0; i < n; ++i) {
    if (!compared(i)) continue;
    const double limit = allow.rel * out.largest + allow.abs + (allow.error ? (*allow.error)[i] : 0.0);
    if (!(std::fabs(double(analytic[i]) - double(numeric[i])) <= limit)) out.bad.push_back(i);
  }
  return out;
}

}  // namespace kv_test
