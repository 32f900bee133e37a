// Exact conversion of short decimal numbers, shared by the formatted and list-directed
// readers: the usual data values (up to 7 significant digits for float, 15 for double) do
// not need the general correctly rounded parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fio::detail {

// digits[0..n) are decimal digits (leading and trailing zeros allowed) and the value is
// (neg ? -1 : 1) * digits * 10^e10. When the integer mantissa and the power of ten are both
// exact in T (float: below 2^24 and up to 10^10; double: below 2^53 and up to 10^22) one
// multiplication or division gives the correctly rounded value. Returns false, leaving out
// alone, for values outside that range.
//
// A float beyond that range (8 to 15 digits, powers up to 10^22) goes through the correctly
// rounded double of the same value; rounding that double to float is exact unless the
// double lies within one of its units of a point halfway between two floats (its 29 bits
// below float precision then read 0x0FFFFFFF, 0x10000000 or 0x10000001), and those few
// values are left to the general parser. The results stay in float's normal range.
template <class T>
bool exact_short_decimal(const char* digits, std::size_t n, int64_t e10, bool neg, T& out);

inline bool short_decimal_via_double(const char* digits, std::size_t n, int64_t e10, bool neg, float& out) {
  double x;
  if (!exact_short_decimal<double>(digits, n, e10, neg, x)) return false;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const uint64_t low = bits & ((uint64_t(1) << 29) - 1);
  if (low - 0x0FFFFFFFu <= 2u) return false;
  out = static_cast<float>(x);
  return true;
}

template <class T>
bool exact_short_decimal(const char* digits, std::size_t n, int64_t e10, bool neg, T& out) {
  constexpr std::size_t max_digits = sizeof(T) == sizeof(float) ? 7 : 15;
  constexpr int64_t max_pow = sizeof(T) == sizeof(float) ? 10 : 22;
  if constexpr (sizeof(T) == sizeof(float)) {
    std::size_t b = 0, m = n;
    while (b < m && digits[b] == '0') ++b;
    while (m > b && digits[m - 1] == '0') --m;
    const int64_t e = e10 + static_cast<int64_t>(n - m);
    if (m - b > max_digits || e > max_pow || e < -max_pow) return short_decimal_via_double(digits, n, e10, neg, out);
  }
  std::size_t b = 0;
  while (b < n && digits[b] == '0') ++b;
  while (n > b && digits[n - 1] == '0') {
    --n;
    ++e10;
  }
  if (n - b > max_digits) return false;
  if (n == b) e10 = 0;  // zero
  if (e10 > max_pow || e10 < -max_pow) return false;
  uint64_t m = 0;
  for (std::size_t k = b; k < n; ++k) m = m * 10 + uint64_t(digits[k] - '0');
  static constexpr T p10[] = {T(1e0),  T(1e1),  T(1e2),  T(1e3),  T(1e4),  T(1e5),  T(1e6),  T(1e7),
                              T(1e8),  T(1e9),  T(1e10), T(1e11), T(1e12), T(1e13), T(1e14), T(1e15),
                              T(1e16), T(1e17), T(1e18), T(1e19), T(1e20), T(1e21), T(1e22)};
  T x = static_cast<T>(m);
  x = e10 >= 0 ? x * p10[e10] : x / p10[-e10];
  out = neg ? -x : x;
  return true;
}

}  // namespace fio::detail
