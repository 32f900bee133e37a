// Numor records, their lists and the helpers the readers share: file lines, block reads
// that name their block and file on failure, header values taken by position.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "murvlib/numor_data/murv_numor_data_detail.h"
#include "runtime/format.h"
#include "runtime/input_file.h"

namespace murv {
using namespace numor_detail;

// The platform's own separator, a backslash on Windows and a slash on POSIX systems. The cast is
// needed because the Windows constant is a wide character.
char numor_path_separator() { return char(std::filesystem::path::preferred_separator); }

namespace {

// Stores the three sizes and allocates the arrays whose counts are both above 0.
template <class Numor>
void size_numor(Numor& num, std::optional<int32_t> n_angles, std::optional<int32_t> n_pixels,
                std::optional<int32_t> n_frames) {
  // An absent size is stored as 0. Sizes are stored even when no array is allocated for them, so a
  // size above 0 does not prove that its array exists.
  num.n_angles = n_angles.value_or(0);
  num.n_pixels = n_pixels.value_or(0);
  num.n_frames = n_frames.value_or(0);
  // Frames are the second extent of both arrays, so without them nothing can be allocated. With 3
  // angles, 400 cells and 10 frames the arrays are 3 by 10 and 400 by 10.
  if (!n_frames) return;
  if (n_angles && num.n_frames > 0 && num.n_angles > 0)
    num.frame_values.allocate_extents({num.n_angles, num.n_frames});
  if (n_pixels && num.n_frames > 0 && num.n_pixels > 0) num.counts.allocate_extents({num.n_pixels, num.n_frames});
}

}  // namespace

void Init_Powder_Numor(Powder_Numor& num, std::optional<int32_t> n_angles, std::optional<int32_t> n_pixels,
                       std::optional<int32_t> n_frames) {
  // Assigning a fresh record drops all values and arrays of the earlier numor, so nothing of it
  // can show through when a later read stops halfway.
  num = Powder_Numor{};
  size_numor(num, n_angles, n_pixels, n_frames);
}

void Init_SXTAL_Numor(SXTAL_Numor& num, std::optional<int32_t> n_angles, std::optional<int32_t> n_pixels,
                      std::optional<int32_t> n_frames) {
  num = SXTAL_Numor{};
  size_numor(num, n_angles, n_pixels, n_frames);
}

// Clears the error only; the census, positions and block values of the last file stay.
void Init_Err_Numor() { numor_error.clear(); }

// Cells come before angles here, while the Init routines take angles first. All three are the same
// type, so a swapped call compiles without complaint.
void Allocate_Powder_Numors(int32_t n, std::optional<int32_t> n_pixels, std::optional<int32_t> n_angles,
                            std::optional<int32_t> n_frames, std::vector<Powder_Numor>& list) {
  // The old list is given up before the new one is built, to avoid holding both sets of counts at
  // once.
  list.clear();
  list.shrink_to_fit();
  // A negative n gives an empty list.
  list.resize(std::size_t(std::max(n, 0)));
  for (auto& r : list) Init_Powder_Numor(r, n_angles, n_pixels, n_frames);
}

void Allocate_SXTAL_Numors(int32_t n, std::optional<int32_t> n_pixels, std::optional<int32_t> n_angles,
                           std::optional<int32_t> n_frames, std::vector<SXTAL_Numor>& list) {
  list.clear();
  list.shrink_to_fit();
  // As in the powder list, zero or a negative n leaves the list empty.
  list.resize(std::size_t(std::max(n, 0)));
  for (auto& r : list) Init_SXTAL_Numor(r, n_angles, n_pixels, n_frames);
}

// ---- helpers of the readers ------------------------------------------------------------

std::string numor_detail::six_digits(int32_t v) { return fio::line("(I6.6)", v); }
std::string numor_detail::int_text(int32_t v) { return std::to_string(v); }

std::vector<Numor_Line> numor_detail::load_numor_lines(std::string_view file_name) {
  std::vector<Numor_Line> lines;
  fio::InputFile in{std::string(file_name)};
  // A file that cannot be opened and a file without content both give an empty list, which
  // open_numor reports as one error.
  if (!in) return lines;
  std::string s;
  while (std::getline(in, s)) {
    // Files with CR LF line ends keep the CR after getline on systems that do not translate it; it
    // would otherwise count as a character of the line.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    lines.emplace_back(std::string_view(s));
  }
  return lines;
}

std::string numor_detail::block_name(int32_t kind, int32_t occurrence) {
  // Kinds count from 1: Block_F with occurrence 2 gives "F2".
  return std::string(1, block_letters[std::size_t(kind - 1)]) + std::to_string(occurrence);
}

namespace {

// The first and last line of a block; false with the error when the census has no such block.
bool block_lines(int32_t kind, int32_t occurrence, std::string_view file, int32_t& first, int32_t& last) {
  auto& s = numor_data_state;
  // Tested before block_pos is read, since the positions exist only after Locate_Numor_Blocks and
  // only for blocks in the census.
  if (occurrence < 1 || occurrence > s.block_counts[std::size_t(kind - 1)] || !s.block_pos.allocated()) {
    fail(" Block " + block_name(kind, occurrence) + " is missing in the numor file " + fio::trim(file));
    return false;
  }
  first = s.block_pos(kind, occurrence, 1);
  last = s.block_pos(kind, occurrence, 2);
  return true;
}

// Adds the block and the file to a block reader's message.
bool block_result(int32_t kind, int32_t occurrence, std::string_view file) {
  // The block readers return nothing and report through numor_error, so this flag is their only
  // result. It must be clear before the read, or an older error would be blamed on this block.
  if (!numor_error.failed) return true;
  // Copied first, because fail replaces the message it is built from.
  const std::string m = fio::trim(numor_error.message.view());
  fail(m + " (block " + block_name(kind, occurrence) + " of the numor file " + fio::trim(file) + ")");
  return false;
}

}  // namespace

bool numor_detail::read_block(std::span<const Numor_Line> lines, int32_t kind, int32_t occurrence,
                              std::string_view file) {
  int32_t first = 0, last = 0;
  if (!block_lines(kind, occurrence, file, first, last)) return false;
  // The values land in the shared state, replacing those of the block read before. A and R blocks
  // have their own functions because they return text or a number; given here they would be
  // located but not read.
  switch (kind) {
    case Block_F: Read_Block_F(lines, first, last); break;
    case Block_I: Read_Block_I(lines, first, last); break;
    case Block_J: Read_Block_J(lines, first, last); break;
    case Block_V: Read_Block_V(lines, first, last); break;
    default: break;
  }
  return block_result(kind, occurrence, file);
}

bool numor_detail::read_block_a(std::span<const Numor_Line> lines, int32_t occurrence, std::string_view file,
                                int32_t& n_chars, fio::CharSpan text) {
  int32_t first = 0, last = 0;
  n_chars = 0;
  // Cleared before the block is looked up, since the readers use one buffer for several A blocks
  // and a missing block must not leave the earlier text in it.
  text.fill();
  if (!block_lines(Block_A, occurrence, file, first, last)) return false;
  Read_Block_A(lines, first, last, n_chars, text);
  return block_result(Block_A, occurrence, file);
}

bool numor_detail::read_block_r(std::span<const Numor_Line> lines, std::string_view file, int32_t& numor) {
  int32_t first = 0, last = 0, v3 = 0;
  if (!block_lines(Block_R, 1, file, first, last)) return false;
  // The block's other number, v3, is not passed on.
  Read_Block_R(lines, first, last, numor, v3);
  return block_result(Block_R, 1, file);
}

namespace {
template <class T>
bool block_value(const std::vector<T>& values, int32_t count, int32_t k, T& v, std::string_view block,
                 std::string_view file) {
  // Values count from 1. Asking for value 52 of a block with 51 ends in the error below and leaves
  // v unchanged; count, not the size of the vector, marks how many values are current.
  if (count >= k && k >= 1) {
    v = values[std::size_t(k - 1)];
    return true;
  }
  if (count < 1) return true;  // a block without values is skipped: the field keeps its value
  fail(" Value " + std::to_string(k) + " is missing in block " + std::string(block) + " of the numor file " +
       fio::trim(file));
  return false;
}
}  // namespace

bool numor_detail::block_real(int32_t k, float& v, std::string_view block, std::string_view file) {
  return block_value(numor_data_state.block_reals, numor_data_state.n_block_reals, k, v, block, file);
}
bool numor_detail::block_int(int32_t k, int32_t& v, std::string_view block, std::string_view file) {
  return block_value(numor_data_state.block_ints, numor_data_state.n_block_ints, k, v, block, file);
}

void numor_detail::header_from_a1(std::string_view text, Powder_Numor& num) {
  // A blank text leaves instrument and header as they were.
  if (fio::len_trim(text) == 0) return;
  std::string t(text);
  // The pieces below use 4 + 10 + 18 = 32 characters. Padding a shorter text keeps substr from
  // throwing when it starts past the end.
  t.resize(std::max<std::size_t>(t.size(), 32), ' ');
  num.instrument = t.substr(0, 4);
  // Characters 5 to 14, three blanks, then characters 15 to 32, 31 characters in all.
  num.header = t.substr(4, 10) + "   " + t.substr(14, 18);
}

}  // namespace murv
