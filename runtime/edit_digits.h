// Quick digit generation for the F and E editors: the digits std::to_chars gives (the exact
// binary value rounded to nearest, ties to even), found with one double multiplication or
// division by an exact power of ten. The product is the exact value correctly rounded, so
// its rounding to an integer is that of the exact value unless the product lies within an
// ulp of a half; those values (and ones outside the exact powers' range) are left to the
// general conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fio::detail {

// Whether the editors use the quick way; the tests turn it off to compare every field with
// the one the general conversion gives.
inline bool quick_digits = true;

// ax 10^d (ax finite, not negative) rounded to an integer as to_chars(fixed, d) rounds it;
// false when the quick way cannot decide.
template <class T>
bool quick_fixed_integer(T ax, int d, uint64_t& n);

// Room for the quick fixed text: up to 16 digits, the point and leading zeros of d <= 22.
inline constexpr std::size_t kQuickFixedChars = 48;

// The text std::to_chars(chars_format::fixed, d) writes for ax (finite, not negative), built
// at the end of buf; an empty view when the quick way cannot decide.
template <class T>
std::string_view quick_fixed(char (&buf)[kQuickFixedChars], T ax, int d);

// The first n significant digits (1 <= n) of ax (finite, positive), as
// std::to_chars(chars_format::scientific, n - 1) gives them without the point, into digits[0..n),
// and the decimal exponent of the first digit; false when the quick way cannot decide.
template <class T>
bool quick_scientific(char* digits, T ax, int n, int& expo10);

extern template bool quick_fixed_integer<float>(float, int, uint64_t&);
extern template bool quick_fixed_integer<double>(double, int, uint64_t&);
extern template std::string_view quick_fixed<float>(char (&)[kQuickFixedChars], float, int);
extern template std::string_view quick_fixed<double>(char (&)[kQuickFixedChars], double, int);
extern template bool quick_scientific<float>(char*, float, int, int&);
extern template bool quick_scientific<double>(char*, double, int, int&);

}  // namespace fio::detail
