// Integer rounding and remainders with the reference semantics: nint rounds halves away
// from zero, mod keeps the sign of the dividend, modulo the sign of the divisor.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace fio {

// Nearest integer, halves away from zero; saturates outside the int32 range.
template <class T>
inline int32_t nint(T x) {
  T r = std::round(x);  // std::round rounds halves away from zero
  if (!(r >= T(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
  if (r >= T(2147483647.0)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// Remainder with the sign of the dividend: mod(-7, 3) = -1. A zero divisor gives 0 (the
// reference run time traps; nothing here may stop the program), and mod(INT_MIN, -1) is 0.
inline int32_t mod(int32_t a, int32_t p) {
  if (p == 0 || p == -1) return 0;
  return a % p;
}
// Reals: the exact remainder a - p*trunc(a/p), as fmod computes it (no rounding of a/p:
// mod(0.3f, 0.1f) is 7.45e-9, not 0); the result has the sign of a; a zero p gives NaN.
template <class T>
  requires std::is_floating_point_v<T>
inline T mod(T a, T p) { return std::fmod(a, p); }

// Remainder with the sign of the divisor: modulo(-7, 3) = 2 (zero divisor: 0).
inline int32_t modulo(int32_t a, int32_t p) {
  if (p == 0 || p == -1) return 0;
  int32_t r = a % p;
  return (r != 0 && ((r < 0) != (p < 0))) ? r + p : r;
}
// Reals: the exact remainder, moved by p when its sign differs from p's; a zero result takes
// the sign of p (modulo(-0.0, 3.0) = 0.0, modulo(7.0, -7.0) = -0.0).
template <class T>
  requires std::is_floating_point_v<T>
inline T modulo(T a, T p) {
  T r = std::fmod(a, p);
  if (r != T(0)) {
    if ((r < T(0)) != (p < T(0))) r += p;
  } else {
    r = std::copysign(T(0), p);
  }
  return r;
}

// Fortran sign(a, b): |a| with the sign of b (a negative zero b counts as negative).
template <class T>
inline T sign(T a, T b) { return std::signbit(b) ? -std::abs(a) : std::abs(a); }
inline int32_t sign(int32_t a, int32_t b) { return b < 0 ? -std::abs(a) : std::abs(a); }

}  // namespace fio
