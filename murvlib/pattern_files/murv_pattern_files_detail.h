// Helpers the pattern readers, processing routines and writers share: error reports, column
// slices of lines, point counts computed from a header, extrema, and the standard messages.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "murvlib/murv_pattern_files.h"

namespace murv::pattern_detail {

inline constexpr std::string_view msg_instr = " Error in Intensity file, check your instr parameter!";
inline constexpr std::string_view msg_instr2 = " Error in  Intensity file, check your instr parameter!";
inline constexpr std::string_view msg_points = " Error in Intensity file, Number of points negative or zero!";

// Sets the module's error (out of line: messages are often built from temporaries).
void fail(std::string_view message);

// Columns i..j (1-based, inclusive) of a line; columns past its end are absent (blank).
inline std::string_view cols(std::string_view s, std::size_t i, std::size_t j = std::string_view::npos) {
  if (i < 1 || i > s.size() || j < i) return {};
  return s.substr(i - 1, j == std::string_view::npos ? std::string_view::npos : j - i + 1);
}
inline bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
inline bool blank(std::string_view s) { return fio::len_trim(s) == 0; }
inline bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }
// The text without its leading and trailing blanks.
inline std::string left_adjusted(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return fio::trim(s.substr(i));
}

// The next record cut to the reader's line length; false at the end of the file.
inline bool next_line(fio::LineReader& in, std::string& line, std::size_t width) {
  if (!in.next(line)) return false;
  if (line.size() > width) line.resize(width);
  return true;
}

// A point count from the real a header gives (already with its rounding offset), truncated:
// false when it is not finite or beyond max_pattern_points; the caller tests n >= 1.
inline bool count_from(float real, int32_t& n) {
  const double value = real;
  if (!std::isfinite(value) || value >= double(max_pattern_points) + 1.0) return false;
  n = value < 0.0 ? 0 : int32_t(value);
  return true;
}
// Nearest-integer form of the same (halves away from zero).
inline bool nearest_count_from(float real, int32_t& n) {
  const double value = real;
  if (!std::isfinite(value) || value >= double(max_pattern_points) + 0.5) return false;
  n = value < 0.0 ? 0 : int32_t(std::round(value));
  return true;
}

// Points i..j (1-based, inclusive) of an array as a span.
template <class T>
std::span<T> points(fio::Array<T, 1>& a, int32_t i, int32_t j) {
  if (j < i) return {};
  return a.flat().subspan(std::size_t(i - 1), std::size_t(j - i + 1));
}

// Allocates npts points; false (with the allocation's message) when npts < 1.
inline bool allocate_points(Diffraction_Pattern& pat, int32_t n) {
  if (n < 1) {
    Allocate_Diffraction_Pattern(pat, n);
    return false;
  }
  Allocate_Diffraction_Pattern(pat, n);
  return true;
}

inline void zero_conditions(Diffraction_Pattern& pat) {
  pat.tsample = 0.0f;
  pat.tsetting = 0.0f;
  pat.monitor = 0.0f;
  pat.spare_value = 0.0f;
}

// ymin, ymax over points 1..npts.
void set_extrema(Diffraction_Pattern& pat);
// The end of every reader: the extrema, and the points checked (unless the reader failed
// already): a pattern without points, a value that is not a finite number or a negative
// variance is refused.
void finish_points(Diffraction_Pattern& pat);
// x(i) = xmin + (i - 1) step for i = 1..npts.
void set_constant_x(Diffraction_Pattern& pat);
// sigma(i) = y(i) when y(i) > 1e-5, else 1 (the exchange formats' rule).
void counts_as_variances(Diffraction_Pattern& pat);

}  // namespace murv::pattern_detail
