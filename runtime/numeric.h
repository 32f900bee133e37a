// Integer rounding and remainders with the reference semantics: nint rounds halves away
// from zero, mod keeps the sign of the dividend, modulo the sign of the divisor.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace fio {

// Nearest integer, halves away from zero; saturates outside the int32 range.
template <class T>
inline int32_t nint(T x) {
  T r = std::round(x);  // std::round rounds halves away from zero
  if (!(r >= T(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
  if (r >= T(2147483647.0)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}
// Real-valued nearest whole number (anint), halves away from zero.
template <class T>
inline T anint(T x) { return std::round(x); }
// Truncation towards zero (aint).
template <class T>
inline T aint(T x) { return std::trunc(x); }

// Remainder with the sign of the dividend: mod(-7, 3) = -1.
inline int32_t mod(int32_t a, int32_t p) { return a % p; }
template <class T>
inline T mod(T a, T p) { return a - std::trunc(a / p) * p; }

// Remainder with the sign of the divisor: modulo(-7, 3) = 2.
inline int32_t modulo(int32_t a, int32_t p) {
  int32_t r = a % p;
  return (r != 0 && ((r < 0) != (p < 0))) ? r + p : r;
}
template <class T>
inline T modulo(T a, T p) { return a - std::floor(a / p) * p; }

// Fortran sign(a, b): |a| with the sign of b (a negative zero b counts as negative).
template <class T>
inline T sign(T a, T b) { return std::signbit(b) ? -std::abs(a) : std::abs(a); }
inline int32_t sign(int32_t a, int32_t b) { return b < 0 ? -std::abs(a) : std::abs(a); }

}  // namespace fio
