// Letter blocks of numor files: the census of block kinds, the first and last line of every
// block, and one reader per kind into the module's shared block buffers.
#include <algorithm>
#include <fstream>

#include "murvlib/numor_data/murv_numor_data_detail.h"
#include "runtime/format.h"
#include "runtime/input_file.h"

namespace murv {
using namespace numor_detail;

namespace {

constexpr std::string_view msg_bad_kind = " A bad Block Type has been found";
constexpr std::string_view msg_line_r = "  Impossible to read a line for this block!";
constexpr std::string_view msg_line = " Impossible to read a line for this block!";
constexpr std::string_view msg_field = " A field of this block does not hold a number";
constexpr std::string_view msg_too_many = " This block announces more values than its file holds";

// Values per data line and the layout of one data line of the F, I and J kinds.
struct Value_Layout {
  // Must equal the repeat count in format and stay at or below 10, the size of the row buffer in
  // read_values.
  int32_t per_line;
  std::string_view format;
};
constexpr Value_Layout layout_f{5, "(5F16.8)"};
constexpr Value_Layout layout_i{10, "(10I8)"};
constexpr Value_Layout layout_j{8, "(8I10)"};

Numor_Data_State& st() { return numor_data_state; }

const Numor_Line& line_at(std::span<const Numor_Line> lines, int32_t l) { return lines[std::size_t(l - 1)]; }

// Clears the error and the text buffer; false (with the error) when line first does not
// open a block of the kind. last is cut to the line array.
bool open_block(std::span<const Numor_Line> lines, int32_t first, int32_t& last, int32_t kind) {
  numor_error.clear();
  st().block_text.clear();
  st().n_text_lines = 0;
  last = std::min<int32_t>(last, int32_t(lines.size()));
  // The range tests come first so that line_at is reached only with a valid number. An empty span
  // cuts last to 0, so first = 1 already fails here.
  if (first < 1 || first > last || block_kind_of(line_at(lines, first)) != kind) {
    fail(msg_bad_kind);
    return false;
  }
  return true;
}

// The ten 8-column integers of the control line first+1; false with the error when the
// line lies past last or holds something other than numbers.
bool control_line(std::span<const Numor_Line> lines, int32_t first, int32_t last, std::string_view past_msg,
                  std::array<int32_t, 10>& v) {
  v.fill(0);
  if (first + 1 > last) {
    fail(past_msg);
    return false;
  }
  if (!fio::read(line_at(lines, first + 1).view(), "(10I8)", v).ok()) {
    fail(msg_field);
    return false;
  }
  return true;
}

// Copies the n text lines after the control line, trailing blanks dropped; a line past last
// sets the error and stops the copying (the count announced stays).
bool copy_text_lines(std::span<const Numor_Line> lines, int32_t first, int32_t last, int32_t n,
                     std::string_view past_msg) {
  // A zero or negative count means no text lines; the buffer stays empty, as open_block left it.
  if (n <= 0) return true;
  if (n > last) {  // more lines than the whole block could hold: never allocate for them
    fail(past_msg);
    return false;
  }
  // Sized in full before copying, so after a failure the lines already copied stay in place and
  // the others remain default lines.
  st().block_text.assign(std::size_t(n), Numor_Line{});
  st().n_text_lines = n;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t l = first + 1 + i;
    if (l > last) {
      fail(past_msg);
      return false;
    }
    st().block_text[std::size_t(i - 1)] = line_at(lines, l).trimmed();
  }
  return true;
}

// Reads the data lines of an F, I or J block into values(1..n).
template <class T>
bool read_values(std::span<const Numor_Line> lines, int32_t first_data, int32_t last, int32_t n,
                 const Value_Layout& lay, std::vector<T>& values) {
  if (n < 1) return true;
  // Rounds up: 12 values at 5 per line need (12 + 4) / 5 = 3 lines. The 64-bit sum cannot overflow
  // for a count near the int32_t limit.
  const int64_t needed = (int64_t(n) + lay.per_line - 1) / lay.per_line;
  // Tested before the allocation, so a wild count in the control line cannot request a huge
  // vector.
  if (needed > int64_t(lines.size())) {
    fail(msg_too_many);
    return false;
  }
  values.assign(std::size_t(n), T{});
  // Number of values on the final data line, from 1 to per_line: 12 values leave 12 - 5 * 2 = 2,
  // while 10 values leave a full 5.
  const int32_t rem = n - lay.per_line * int32_t(needed - 1);
  std::size_t pos = 0;
  std::array<T, 10> row{};
  for (int32_t l = first_data; l <= last && pos < values.size(); ++l) {
    row.fill(T{});
    // Narrows the row to the fields of this layout, so that the format and its destination agree
    // in length.
    std::span<T> fields(row.data(), std::size_t(lay.per_line));
    if (!fio::read(line_at(lines, l).view(), lay.format, fields).ok()) {
      fail(msg_field);
      return false;
    }
    // The block's last line gives only rem values, so 12 reals are taken as 5, 5 and 2; the test
    // on pos stops the copy once values is full.
    const int32_t take = (l == last) ? rem : lay.per_line;
    for (int32_t k = 0; k < take && pos < values.size(); ++k) values[pos++] = row[std::size_t(k)];
  }
  return true;
}

// The common steps of the F, I and J readers.
template <class T>
void read_value_block(std::span<const Numor_Line> lines, int32_t first, int32_t last, int32_t kind,
                      const Value_Layout& lay, std::vector<T>& values, int32_t& count) {
  // List and count are emptied before any check and the count is set last, so a caller that sees a
  // count above zero has a complete list.
  values.clear();
  count = 0;
  if (!open_block(lines, first, last, kind)) return;
  std::array<int32_t, 10> c{};
  if (!control_line(lines, first, last, msg_line, c)) return;
  // Field 1 of the control line is the number of values, field 2 the number of text lines before
  // them.
  if (!copy_text_lines(lines, first, last, c[1], msg_line)) return;
  const int32_t n = std::max(c[0], 0);
  if (!read_values(lines, first + std::max(c[1], 0) + 2, last, n, lay, values)) {
    values.clear();
    return;
  }
  count = n;
}

}  // namespace

// The kind is the 1-based place in block_letters of the letter that fills the first ten columns,
// and 0 for any other line. A line shorter than ten characters matches no kind.
int32_t numor_detail::block_kind_of(const Numor_Line& line) {
  const std::string_view head = line.view().substr(0, 10);
  for (std::size_t k = 0; k < block_letters.size(); ++k)
    if (head == std::string(10, block_letters[k])) return int32_t(k + 1);
  return 0;
}

// Run this before Locate_Numor_Blocks on the same lines: its counts set the size of the position
// table and how many blocks of each kind are entered.
void Count_Block_Types(std::span<const Numor_Line> lines, int32_t n_lines) {
  st().block_counts.fill(0);
  const int32_t n = std::min<int32_t>(n_lines, int32_t(lines.size()));
  for (int32_t l = 1; l <= n; ++l)
    if (const int32_t k = block_kind_of(line_at(lines, l)); k > 0) ++st().block_counts[std::size_t(k - 1)];
}

void Locate_Numor_Blocks(std::span<const Numor_Line> lines, int32_t n_lines) {
  st().block_pos.deallocate();
  // The largest count over the kinds sets the second extent; kinds with fewer blocks leave their
  // remaining entries unused.
  const int32_t m = *std::max_element(st().block_counts.begin(), st().block_counts.end());
  if (m <= 0) return;
  st().block_pos.allocate_extents({n_block_kinds, m, 2});
  const int32_t n = std::min<int32_t>(n_lines, int32_t(lines.size()));
  // Each line is classified once, not once per kind; slot 0 is unused so that the index is the
  // line number.
  std::vector<int32_t> kinds(std::size_t(n) + 1, 0);
  for (int32_t l = 1; l <= n; ++l) kinds[std::size_t(l)] = block_kind_of(line_at(lines, l));
  for (int32_t k = 1; k <= n_block_kinds; ++k) {
    int32_t j = 0;
    const int32_t count = st().block_counts[std::size_t(k - 1)];
    for (int32_t l = 1; l <= n && j <= count; ++l) {
      if (kinds[std::size_t(l)] == 0) continue;
      // A marker of any kind closes the open block, and a stored 0 means still open. This must
      // precede the next step, which advances j and would leave the earlier block without its end.
      if (j >= 1 && st().block_pos(k, j, 2) == 0) st().block_pos(k, j, 2) = l - 1;
      if (kinds[std::size_t(l)] == k && j < count) st().block_pos(k, ++j, 1) = l;
    }
    // No marker follows the last block, so it runs to the end of the lines.
    if (j >= 1 && st().block_pos(k, j, 2) == 0) st().block_pos(k, j, 2) = n;
  }
}

// Returns fields 1 and 3 of the control line; both stay 0 on failure. The text lines counted by
// field 2 are left in block_text.
void Read_Block_R(std::span<const Numor_Line> lines, int32_t first, int32_t last, int32_t& numor,
                  int32_t& value_3) {
  numor = 0;
  value_3 = 0;
  if (!open_block(lines, first, last, Block_R)) return;
  std::array<int32_t, 10> c{};
  if (!control_line(lines, first, last, msg_line_r, c)) return;
  if (!copy_text_lines(lines, first, last, c[1], msg_line_r)) return;
  numor = c[0];
  value_3 = c[2];
}

void Read_Block_A(std::span<const Numor_Line> lines, int32_t first, int32_t last, int32_t& n_chars,
                  fio::CharSpan text) {
  n_chars = 0;
  text.fill();
  if (!open_block(lines, first, last, Block_A)) return;
  std::array<int32_t, 10> c{};
  if (!control_line(lines, first, last, msg_line, c)) return;
  copy_text_lines(lines, first, last, c[1], msg_line);  // A goes on to its characters
  n_chars = c[0];
  const int32_t n = std::max(c[1], 0);
  std::string joined;
  // Characters lie 80 to a line, rounded up: 81 characters take (81 + 79) / 80 = 2 lines. A count
  // of zero or less reads none.
  for (int32_t i = 1; i <= (n_chars + 79) / 80; ++i) {
    const int32_t l = first + n + 1 + i;
    if (l > last) {
      fail(msg_line);
      break;
    }
    joined.resize(fio::len_trim(joined));
    joined += line_at(lines, l).view();
    joined += '\n';
    // Keeps the joined text within the caller's buffer; what lies beyond its size is dropped.
    if (joined.size() > text.size()) joined.resize(text.size());
  }
  if (!joined.empty()) text = joined;
}

// Here the text line count is field 5, not field 2. It is left out of the result: fields 1 2 3 4 5
// 6 give values 1, 2, 3, 4, 6.
void Read_Block_S(std::span<const Numor_Line> lines, int32_t first, int32_t last,
                  std::array<int32_t, 5>& values) {
  values.fill(0);
  if (!open_block(lines, first, last, Block_S)) return;
  std::array<int32_t, 10> c{};
  if (!control_line(lines, first, last, msg_line, c)) return;
  if (!copy_text_lines(lines, first, last, c[4], msg_line)) return;
  values = {c[0], c[1], c[2], c[3], c[5]};
}

void Read_Block_F(std::span<const Numor_Line> lines, int32_t first, int32_t last) {
  read_value_block(lines, first, last, Block_F, layout_f, st().block_reals, st().n_block_reals);
}

void Read_Block_I(std::span<const Numor_Line> lines, int32_t first, int32_t last) {
  read_value_block(lines, first, last, Block_I, layout_i, st().block_ints, st().n_block_ints);
}

void Read_Block_J(std::span<const Numor_Line> lines, int32_t first, int32_t last) {
  read_value_block(lines, first, last, Block_J, layout_j, st().block_ints, st().n_block_ints);
}

// This kind has no control line: everything after the marker is text.
void Read_Block_V(std::span<const Numor_Line> lines, int32_t first, int32_t last) {
  if (!open_block(lines, first, last, Block_V)) return;
  const int32_t n = last - first;
  if (n <= 0) return;
  st().block_text.assign(lines.begin() + first, lines.begin() + last);
  st().n_text_lines = n;
}

// Measures the header and the first frame only. With 100 lines, a marker, 5 lines and another
// marker, it gives 100 header lines and 6 frame lines.
void Get_Numor_Frame_Layout(std::string_view file_name, int32_t& header_lines, int32_t& frame_lines) {
  numor_error.clear();
  header_lines = 0;
  // Starts at 1 because the marker line counts as part of its frame.
  frame_lines = 1;
  const std::string name = fio::trim(file_name);
  fio::InputFile in(name);
  if (name.empty() || !in) {
    fail(" The file " + name + " does not exist.");
    return;
  }
  std::string line;
  bool in_frame = false;
  while (std::getline(in, line)) {
    const bool s_line = line.compare(0, 10, "SSSSSSSSSS") == 0;
    if (!in_frame) {
      if (s_line) {
        in_frame = true;
        if (header_lines == 0) break;
      } else {
        ++header_lines;
      }
    } else {
      if (s_line) break;
      ++frame_lines;
    }
  }
  if (header_lines == 0) {
    fail(" " + name + " has no header.");
  } else if (frame_lines == 1) {
    // Still 1 when no marker was found or nothing followed it before the next marker or the end of
    // the file.
    fail(" " + name + " has no frame.");
  }
}

}  // namespace murv
