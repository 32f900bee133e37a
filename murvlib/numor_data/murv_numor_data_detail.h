// Helpers shared by the numor module's sources: column slices, case and search helpers,
// error reports, and the fixed names of the block letters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "murvlib/murv_numor_data.h"

namespace murv::numor_detail {

inline constexpr std::string_view block_letters = "RASFIJV";

inline void fail(std::string_view message) { numor_error.set(message); }

// Columns i..j (1-based, inclusive) of a line; columns past its end are absent.
inline std::string_view cols(std::string_view s, std::size_t i, std::size_t j) {
  if (i < 1 || i > s.size() || j < i) return {};
  return s.substr(i - 1, j - i + 1);
}
inline bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }
inline std::string upper(std::string_view s) { return fio::upper(s); }
inline std::string trimmed(std::string_view s) { return fio::trim(s); }
inline std::string left_adjusted(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return fio::trim(s.substr(i));
}
// An integer written in six digits with leading zeros (I6.6); wider numbers overflow to
// asterisks as the fixed field does.
std::string six_digits(int32_t v);
// An integer left-adjusted without blanks.
std::string int_text(int32_t v);

// Kind (1..7) of the letter line, 0 when the line opens no block.
int32_t block_kind_of(const Numor_Line& line);

// Lines of a text file, each cut to 80 columns; empty when the file is missing or empty.
std::vector<Numor_Line> load_numor_lines(std::string_view file_name);

// Reads block (kind, occurrence) of the located lines through its block reader. A block
// beyond the census, or a block reader's failure, sets the module error naming the letter,
// the occurrence and the file and returns false.
bool read_block(std::span<const Numor_Line> lines, int32_t kind, int32_t occurrence, std::string_view file);
bool read_block_a(std::span<const Numor_Line> lines, int32_t occurrence, std::string_view file, int32_t& n_chars,
                  fio::CharSpan text);
bool read_block_r(std::span<const Numor_Line> lines, std::string_view file, int32_t& numor);
// Value k (1-based) of the last F / I or J block read. A block that gave values but fewer
// than k sets the module error naming the block and returns false.
bool block_real(int32_t k, float& v, std::string_view block, std::string_view file);
bool block_int(int32_t k, int32_t& v, std::string_view block, std::string_view file);
// Block name such as "F5".
std::string block_name(int32_t kind, int32_t occurrence);

// Header and instrument texts from the text of block A1.
void header_from_a1(std::string_view text, Powder_Numor& num);

}  // namespace murv::numor_detail
