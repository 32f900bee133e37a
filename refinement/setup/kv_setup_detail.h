// What the set-up's listing routines share: the two listing streams, one write to both, the
// global coefficients of a pattern by the control file's index (-12 .. 287), blank-padded
// buffers and the stop after a message.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "refinement/setup/kv_conditions.h"
#include "refinement/state/kv_params.h"
#include "runtime/format.h"

namespace kv::setup_detail {

inline constexpr int32_t Unit_Sym = 3, Unit_Rpa_File = 2;

// A stream on a run unit, or one that drops what it is given when the unit is not open.
std::ostream& unit_stream(int32_t unit);

// One write statement to the listing, then the same to the summary.
template <class... A>
void both(std::string_view fmt, const A&... a) {
  fio::write(listing_out(), fmt, a...);
  fio::write(summary_out(), fmt, a...);
}
template <class... A>
void out7(std::string_view fmt, const A&... a) {
  fio::write(listing_out(), fmt, a...);
}
template <class... A>
void out8(std::string_view fmt, const A&... a) {
  fio::write(summary_out(), fmt, a...);
}

// Pattern_Coeff(j) and Pattern_Coeff_Code(j) of pattern p, j = -12 .. 287.
inline float& coeff(int32_t j, int32_t p) { return params().Global_Values(coeff_slot(j), p); }
inline float& coeff_code(int32_t j, int32_t p) { return params().Global_Codes(coeff_slot(j), p); }

// text cut or blank-padded to n characters (a fixed-width buffer written whole).
inline std::string padded(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, n));
  s.resize(n, ' ');
  return s;
}

// Stops the program with the message in the Stop/Warning box.
[[noreturn]] void stop(std::string_view message);

}  // namespace kv::setup_detail
