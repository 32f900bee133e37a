// The numerical derivatives the engine's tests check analytic derivatives against: central
// differences along one parameter, and their Richardson extrapolation from the steps d and d/2.
//
// Two ways to reach the parameter. A move moves it by an amount (the parameter goes +d, then
// -2d, then +d back) and the value is then computed where the parameter stands; a value at an
// offset computes the value with the parameter at its start plus the offset and puts it back.
// T is the type the differences are formed in: double, or float where a test compares float
// differences.
#pragma once

namespace kv_test {

// (f(x + d) - f(x - d)) / 2d with move(delta) moving x and value() computing f at x.
template <class T = double, class Move, class Value>
T central_difference(Move&& move, Value&& value, float d) {
  move(d);
  const T plus = T(value());
  move(-2 * d);
  const T minus = T(value());
  move(d);
  return (plus - minus) / (T(2) * T(d));
}

// (4 D(d/2) - D(d)) / 3 of the central differences D above: the truncation error is of order
// d^4, so d may be large enough for a float computation's rounding.
template <class Move, class Value>
double richardson_difference(Move&& move, Value&& value, float d) {
  return (4.0 * central_difference(move, value, 0.5f * d) - central_difference(move, value, d)) / 3.0;
}

// (f(x + d) - f(x - d)) / 2d with at(offset) computing f at x + offset.
template <class T = double, class At>
T central_difference_at(At&& at, float d) {
  const T plus = T(at(d));
  const T minus = T(at(-d));
  return (plus - minus) / (T(2) * T(d));
}

// The Richardson extrapolation of central_difference_at from d and d/2.
template <class At>
double richardson_difference_at(At&& at, float d) {
  return (4.0 * central_difference_at(at, 0.5f * d) - central_difference_at(at, d)) / 3.0;
}

}  // namespace kv_test
