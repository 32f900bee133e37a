// What the readers of the resolution file's blocks share: its lines as they are examined
// (132 characters, leading blanks removed), values read in free format from a stated column,
// the first word of a text, and the read error that ends the control-file reading.
#pragma once

#include <cstdint>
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

// Values read in free format from column col; false (targets unchanged) when they cannot be.
template <class... T>
bool values_at(std::string_view line, std::size_t col, T&... v) {
  return fio::read_list(from_column(line, col), v...).ok();
}

// Sets Run_Error: "Error reading Instrumental Resolution File: " + the file of pattern p +
// " (pattern" I3 "): " + item. Returns false, for the readers to return.
bool read_error(int32_t p, std::string_view item);
// A row count outside 0 .. 400 is a read error naming the count.
bool check_row_count(int32_t p, int32_t n);

// The time-of-flight block of pattern p; false after a read error.
bool read_tof_block(fio::LineReader& in, int32_t p);

}  // namespace kv::irf
