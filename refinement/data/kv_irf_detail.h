// What the readers of the resolution file's blocks share: its lines as they are examined
// (132 characters, leading blanks removed), values read in free format from a stated column,
// the first word of a text, and the read error that ends the control-file reading.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace kv::irf {

inline constexpr std::size_t Line_Width = 132;

// The next line, cut to 132 characters, its leading blanks removed; false at the end of the file.
bool next_line(fio::LineReader& in, std::string& line);
bool starts(std::string_view line, std::string_view key);
bool is_comment(std::string_view line);
// The text from column col (1-based) to the end of the line.
std::string_view from_column(std::string_view line, std::size_t col);
// The first blank-separated word of a text.
std::string_view first_word(std::string_view text);

// The reading of one pattern's block: the file's reader, for the line numbers of the
// messages, and the first line that gave a value that is not a finite number ("NaN",
// "Infinity", 1e40 beyond single precision): no width or wavelength can be computed from it,
// so the block is refused at that line once it is read (0: none met).
struct Reading {
  const fio::LineReader* in = nullptr;
  std::size_t not_finite_line = 0;
  // The first finite value that no instrument can have (a negative width, a wavelength of 0,
  // a width of thousands of degrees): its line and what is wrong (0: none met).
  std::size_t unusable_line = 0;
  std::string unusable;
};
Reading& reading();
// Notes the current line when one of the values is not finite; true when all are.
bool all_finite(std::initializer_list<double> values);
// Notes the current line (or the line given) and what is wrong with a value of it, unless an
// earlier line was noted; the block is refused at that line once it is read.
void note_unusable(const std::string& what, std::size_t line = 0);

// Values read in free format from column col; false when they cannot be (targets unchanged)
// or when one is not finite (the line is then noted).
template <class... T>
bool values_at(std::string_view line, std::size_t col, T&... v) {
  if (!fio::read_list(from_column(line, col), v...).ok()) return false;
  return all_finite({double(v)...});
}

// Sets Run_Error: "Error reading Instrumental Resolution File: " + the file of pattern p +
// " (pattern" I3 "), line N: " + item, N the line the reading has reached. Returns false,
// for the readers to return.
bool read_error(int32_t p, std::string_view item);
// The same naming the line given.
bool read_error_at(int32_t p, std::size_t line, std::string_view item);
// A row count outside 0 .. 400 is a read error naming the count.
bool check_row_count(int32_t p, int32_t n);

// The time-of-flight block of pattern p; false after a read error.
bool read_tof_block(fio::LineReader& in, int32_t p);

}  // namespace kv::irf
