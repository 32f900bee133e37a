// Powder numor readers: the dispatcher by instrument name and the D20, D1A, D1B, D2B and
// D4 readers. Each reads the file's lines, takes the block census, locates the blocks and
// copies the values of the blocks it knows into the record. A block that fails stops the
// reader with that block's message; sizes announced by a header are checked against the
// file before anything is allocated for them.
#include <algorithm>

#include "murvlib/murv_math_general.h"
#include "murvlib/numor_data/murv_numor_data_detail.h"

namespace murv {
using namespace numor_detail;

namespace {

// One shared record holds the census, the block positions and the values of the last block read,
// so a reader must take what it needs from a block before it reads the next one of that kind. Two
// readers must not run at the same time.
Numor_Data_State& st() { return numor_data_state; }

using Census = std::array<int32_t, n_block_kinds>;
// A census lists the expected number of blocks per kind, and every entry has to match. The two
// lists below differ only in the fourth entry, 1 against 2, which is how Read_Numor_D1B tells its
// two layouts apart.
constexpr Census census_d20{1, 2, 1, 6, 0, 1, 0};
constexpr Census census_one_f{1, 2, 1, 1, 2, 0, 0};
constexpr Census census_two_f{1, 2, 1, 2, 2, 0, 0};
constexpr int32_t d20_cells = 1600;
constexpr int32_t d4_detectors = 9;
constexpr int32_t d4_cells = 64;
// Three leading rows plus the nine values that d4_header stores in rows 4 to 12.
constexpr int32_t d4_frame_rows = 12;

// The lines of one numor file and its name, for one reader call.
struct Numor_File {
  std::string name;
  std::vector<Numor_Line> lines;
};

// What every reader does first: reset, lines, census. False (with the error) for a file
// without lines.
bool open_numor(std::string_view file_name, Powder_Numor& num, std::string_view problems, Numor_File& f) {
  Init_Powder_Numor(num);
  // Cleared here because block_result takes any error that is set as the failure of the block just
  // read; an old error would make the first read fail.
  numor_error.clear();
  f.name = fio::trim(file_name);
  f.lines = load_numor_lines(f.name);
  if (f.lines.empty()) {
    fail(std::string(problems) + f.name);
    return false;
  }
  // The census has to come before locate and before any block read, since both the format checks
  // and the block lookups use its counts.
  Count_Block_Types(f.lines, int32_t(f.lines.size()));
  return true;
}

bool census_is(const Census& c) { return equal_vector_i(st().block_counts, c, n_block_kinds); }

void locate(const Numor_File& f) { Locate_Numor_Blocks(f.lines, int32_t(f.lines.size())); }

// The number of lines of block (kind, occurrence); 0 when the file lacks it.
int32_t block_length(int32_t kind, int32_t occurrence) {
  // Kinds count from 1 and the census array from 0. Before locate has run there are no positions,
  // and the answer is 0 as well.
  if (occurrence > st().block_counts[std::size_t(kind - 1)] || !st().block_pos.allocated()) return 0;
  return st().block_pos(kind, occurrence, 2) - st().block_pos(kind, occurrence, 1) + 1;
}

// Refuses negative sizes and sizes that need more values than the block could hold.
bool sizes_fit(const Numor_File& f, std::initializer_list<int64_t> sizes, int64_t needed, int64_t capacity) {
  // A single negative size turns needed into -1, which the test below refuses, so a product of two
  // negative sizes cannot pass as a valid amount. With an empty list only needed is compared with
  // capacity.
  for (int64_t s : sizes)
    if (s < 0) needed = -1;
  if (needed >= 0 && needed <= capacity) return true;
  fail(" The sizes announced by the numor file " + f.name + " do not agree with its data blocks");
  return false;
}

bool a_text(const Numor_File& f, int32_t occ, fio::CharSpan text) {
  // The character count is dropped; callers test the text for blanks instead.
  int32_t n = 0;
  return read_block_a(f.lines, occ, f.name, n, text);
}

bool get_f(const Numor_File& f, int32_t occ) { return read_block(f.lines, Block_F, occ, f.name); }
bool get_i(const Numor_File& f, int32_t occ) { return read_block(f.lines, Block_I, occ, f.name); }

// Value k of the last F / I block into a field; false when the block lacks it.
bool real_at(const Numor_File& f, std::string_view blk, int32_t k, float& field) {
  // The block name only serves the error message. The value comes from whichever F block was read
  // last, so the name must match the preceding get_f.
  return block_real(k, field, blk, f.name);
}
bool int_at(const Numor_File& f, std::string_view blk, int32_t k, int32_t& field) {
  return block_int(k, field, blk, f.name);
}
// Values from..to of the last F block into consecutive fields.
bool reals_into(const Numor_File& f, std::string_view blk, int32_t from, std::span<float> fields) {
  // With from = 46 and three fields this takes values 46, 47 and 48. Fields filled before a
  // missing value keep what they got.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (!real_at(f, blk, from + int32_t(i), fields[i])) return false;
  return true;
}

std::string title_from(std::string_view text) {
  std::string t = fio::trim(text);
  // Titles are cut to 32 characters after trimming, so leading blanks do not use up the width.
  if (t.size() > 32) t.resize(32);
  return t;
}

// Characters i..j (1-based) of a text; empty when j < i.
std::string chars(std::string_view s, int64_t i, int64_t j) {
  // Both ends are clamped so that substr stays in range: characters 4 to 9 of "ABCDE" give "DE".
  // Callers rely on the empty result when an end mark was not found and j comes out negative.
  if (i < 1) i = 1;
  if (j > int64_t(s.size())) j = int64_t(s.size());
  if (j < i) return {};
  return std::string(s.substr(std::size_t(i - 1), std::size_t(j - i + 1)));
}
// Counts from 1, with 0 for not found, to match chars.
int64_t position(std::string_view s, std::string_view p) {
  const auto k = s.find(p);
  return k == std::string_view::npos ? 0 : int64_t(k) + 1;
}

// The D20 title from the experiment text: the "Title :" text, preceded by the sample name.
void d20_title(std::string_view text, Powder_Numor& num) {
  // The label has 7 characters, so the title starts at i1 + 7 and ends two before "Local". With
  // the label at 1 and "Local" at 40 that is 8 to 38. Without "Local" the end is -2 and the title
  // becomes empty.
  const int64_t i1 = position(text, "Title :"), i2 = position(text, "Local");
  if (i1 >= 1) num.title = title_from(chars(text, i1 + 7, i2 - 2));
  const int64_t j1 = position(text, "SAMPLE             :"), j2 = position(text, "Experimentalist");
  // Must follow the title step, whose result it appends: sample "Si" and title "scan" give
  // "Si--scan". The joined text is cut to 32 characters again, so a long sample name pushes the
  // title out.
  if (j1 >= 1) num.title = title_from(fio::trim(chars(text, j1 + 20, j2 - 2)) + "--" + num.title.trim());
}

// Reads the D20 blocks after the census check (shared by the dispatcher and Read_Numor_D20).
void read_d20_blocks(const Numor_File& f, Powder_Numor& num) {
  // The positions go into the shared state, not into num, so the reset on the next line does not
  // lose them.
  locate(f);
  Init_Powder_Numor(num);
  num.scan_type = "2theta";
  // Frame count, cell count and scan[1] are fixed for this format and not read from the file. They
  // are set even when a later block fails and counts stays unallocated.
  num.n_frames = 1;
  num.n_pixels = d20_cells;
  num.scan[1] = 0.1f;
  if (!read_block_r(f.lines, f.name, num.numor)) return;
  // The string's length is the room offered to the block reader; the same buffer serves both A
  // blocks.
  std::string text(1024, ' ');
  if (!a_text(f, 1, text)) return;
  header_from_a1(text, num);
  if (!a_text(f, 2, text)) return;
  if (fio::len_trim(text) > 0) d20_title(text, num);
  // The wavelength has to be taken before F5 is read, because F5 overwrites the values of F1. The
  // same holds between F5 and F6.
  if (!get_f(f, 1) || !real_at(f, "F1", 4, num.wavelength)) return;
  if (!get_f(f, 5) || !real_at(f, "F5", 51, num.monitor) || !real_at(f, "F5", 52, num.counting_time)) return;
  if (!get_f(f, 6) || !real_at(f, "F6", 2, num.conditions[0]) || !real_at(f, "F6", 3, num.conditions[1]) ||
      !real_at(f, "F6", 4, num.conditions[2]) || !real_at(f, "F6", 5, num.scan[0]))
    return;
  // A header-only call ends with all header fields set and counts not allocated.
  if (st().header_only) return;
  if (!read_block(f.lines, Block_J, 1, f.name)) return;
  // The exact size check is what keeps the copy loop below inside block_ints.
  if (st().n_block_ints != d20_cells) {
    fail(" Block J1 of the numor file " + f.name + " holds " + int_text(st().n_block_ints) +
         " counts, a D20 numor has 1600");
    return;
  }
  num.counts.allocate_extents({d20_cells, 1});
  // The counts array is indexed from 1 and the block values from 0.
  for (int32_t j = 1; j <= d20_cells; ++j) num.counts(j, 1) = float(st().block_ints[std::size_t(j - 1)]);
}

constexpr std::string_view msg_d20_problems = " Problems trying to read the numor for D20 Instrument in file ";
constexpr std::string_view msg_d20_format = "This numor does not correspond with D20 Format";

}  // namespace

// ---- D20 -------------------------------------------------------------------------------

void Read_Numor_D20(std::string_view file_name, Powder_Numor& num) {
  Numor_File f;
  if (!open_numor(file_name, num, msg_d20_problems, f)) return;
  // On a census mismatch the record stays as open_numor reset it.
  if (!census_is(census_d20)) return fail(msg_d20_format);
  read_d20_blocks(f, num);
}

// ---- D1A -------------------------------------------------------------------------------

namespace {

// The I2 counts of a D1A numor: one record per frame of monitor, time, angle, the other
// angles and the cell counts.
void d1a_frames(const Numor_File& f, Powder_Numor& num) {
  if (!get_i(f, 2) || st().n_block_ints < 1) return;
  // A record is monitor, time and angle, then n_angles - 1 other angles, then the cells, hence
  // n_angles + n_pixels + 2. With 3 angles and 25 cells it has 30 values. The sum is 64-bit so
  // that large header values cannot overflow it.
  const int64_t rec = int64_t(num.n_pixels) + num.n_angles + 2;
  // Only an exact multiple is accepted, so every index formed below from a whole record lies
  // inside the block.
  if (st().n_block_ints != num.n_frames * rec) return fail("Counts problems in Numor format for D1A Instrument");
  const auto& v = st().block_ints;
  float time = 0.0f, monitor = 0.0f;
  for (int32_t k = 1; k <= num.n_frames; ++k) {
    // With records of 30 values frame 2 starts at index 30, and its cells, after 3 angles, at 30 +
    // 3 + 1 + 1 = 35 up to 59.
    const std::size_t base = std::size_t((k - 1) * rec);
    // The file has monitor before time, while frame_values has time in row 1 and monitor in row 2.
    // Time and angle are stored in thousandths, the monitor is not scaled. The other angles are
    // stepped over.
    num.frame_values(1, k) = 0.001f * float(v[base + 1]);
    num.frame_values(2, k) = float(v[base]);
    num.frame_values(3, k) = 0.001f * float(v[base + 2]);
    for (int32_t j = 1; j <= num.n_pixels; ++j)
      num.counts(j, k) = float(v[base + std::size_t(num.n_angles + 1 + j)]);
    time += num.frame_values(1, k);
    monitor += num.frame_values(2, k);
  }
  num.counting_time = time;
  // The time is the sum over the frames but the monitor is their mean: monitors 1000 and 1200 with
  // times 10 and 12 give 1100 and 22.
  num.monitor = num.n_frames > 0 ? monitor / float(num.n_frames) : 0.0f;
}

}  // namespace

void Read_Numor_D1A(std::string_view file_name, Powder_Numor& num) {
  Numor_File f;
  if (!open_numor(file_name, num, " Problems trying to read the Numor for D1A Instrument in file ", f)) return;
  // Read_Numor_D1B accepts this same census, so it cannot identify the instrument alone; the name
  // from block A1 is tested further down.
  if (!census_is(census_one_f)) return fail("This numor does not correspond with D1A Format");
  locate(f);
  if (!read_block_r(f.lines, f.name, num.numor)) return;
  fio::FStr<80> text;
  if (!a_text(f, 1, text)) return;
  header_from_a1(text.view(), num);
  if (!contains(upper(num.instrument.view()), "D1A")) return fail("This numor does not correspond with D1A Format");
  if (!a_text(f, 2, text)) return;
  if (!text.blank()) num.title = title_from(text.view());
  // These sizes come straight from the file and are not yet checked; nothing may be allocated from
  // them before sizes_fit.
  if (!get_i(f, 1) || !int_at(f, "I1", 4, num.principal_angle) || !int_at(f, "I1", 5, num.n_angles) ||
      !int_at(f, "I1", 7, num.n_frames) || !int_at(f, "I1", 24, num.n_pixels))
    return;
  if (!get_f(f, 1)) return;
  num.scan_type = "2theta";
  if (!real_at(f, "F1", 18, num.wavelength) || !reals_into(f, "F1", 46, num.conditions)) return;
  // Monitor and counting time come from I2, so a header-only call leaves them at their reset
  // values.
  if (st().header_only) return;
  const int64_t rec = int64_t(num.n_pixels) + num.n_angles + 2;
  if (!sizes_fit(f, {num.n_pixels, num.n_angles, num.n_frames}, num.n_frames * rec, 10 * int64_t(block_length(Block_I, 2))))
    return;
  num.counts.allocate_extents({num.n_pixels, num.n_frames});
  // At least three rows, because d1a_frames writes rows 1 to 3 even when the header announces no
  // angles.
  num.frame_values.allocate_extents({std::max(num.n_angles + 2, 3), num.n_frames});
  d1a_frames(f, num);
}

// ---- D1B -------------------------------------------------------------------------------

namespace {

void d1b_one_f(const Numor_File& f, Powder_Numor& num) {
  if (!get_i(f, 2) || st().n_block_ints < 1) return;
  const auto& v = st().block_ints;
  // This layout has no cell count in the fields read, so it follows from the block: 403 values are
  // monitor, time, angle and 400 cells.
  num.n_pixels = st().n_block_ints - 3;
  num.monitor = float(v[0]);
  if (st().n_block_ints >= 2) num.counting_time = 0.001f * float(v[1]);
  if (st().n_block_ints >= 3) num.scan[0] = 0.001f * float(v[2]);
  // A block of 1 to 3 values gives -2 to 0 cells, and nothing is allocated. Monitor, time and
  // angle are already stored here, so a header-only call gets them too.
  if (st().header_only || num.n_pixels < 1) return;
  num.counts.allocate_extents({num.n_pixels, 1});
  for (int32_t j = 1; j <= num.n_pixels; ++j) num.counts(j, 1) = float(v[std::size_t(j + 2)]);
}

void d1b_two_f(const Numor_File& f, Powder_Numor& num) {
  // Row count of the single frame column: time, monitor and a third value, followed by the angles,
  // with one row more than a D2B frame has.
  const int32_t rows = num.n_angles + 4;
  // Cells are checked against I2 at ten per line and rows against F2 at five per line. The first
  // call also refuses a negative n_angles, so rows is at least 4 afterwards.
  if (!sizes_fit(f, {num.n_pixels, num.n_angles}, num.n_pixels, 10 * int64_t(block_length(Block_I, 2))) ||
      !sizes_fit(f, {}, rows, 5 * int64_t(block_length(Block_F, 2))))
    return;
  num.counts.allocate_extents({num.n_pixels, 1});
  num.frame_values.allocate_extents({rows, 1});
  num.monitor = 0.0f;
  num.counting_time = 0.0f;
  if (!get_f(f, 2)) return;
  const int32_t n = st().n_block_reals;
  if (n < 1) return fail("Problem reading Time, Monitor, Counts, Angles parameters in Numor:" + six_digits(num.numor));
  const auto& v = st().block_reals;
  // The shorter of block and column sets the end, so a short F2 leaves the remaining rows
  // unwritten and a long one is cut. Rows 2 and 3 are copied as they are; the others are in
  // thousandths, 600000 becoming 600.
  for (int32_t r = 1; r <= std::min(n, rows); ++r)
    num.frame_values(r, 1) = (r == 2 || r == 3) ? v[std::size_t(r - 1)] : 0.001f * v[std::size_t(r - 1)];
  num.counting_time = num.frame_values(1, 1);
  num.monitor = rows >= 2 ? num.frame_values(2, 1) : 0.0f;
  // Time and monitor are known by now; only the counts are left out of a header-only call,
  // although their array is allocated.
  if (st().header_only) return;
  if (!get_i(f, 2)) return;
  if (st().n_block_ints != num.n_pixels) return fail("Problem reading Counts in in Numor:" + six_digits(num.numor));
  for (int32_t j = 1; j <= num.n_pixels; ++j) num.counts(j, 1) = float(st().block_ints[std::size_t(j - 1)]);
}

}  // namespace

void Read_Numor_D1B(std::string_view file_name, Powder_Numor& num) {
  Numor_File f;
  if (!open_numor(file_name, num, " Problems trying to read the Numor for D1B Instrument in file ", f)) return;
  const bool one_f = census_is(census_one_f);
  if (!one_f && !census_is(census_two_f)) return fail("This numor does not correspond with D1B Format");
  locate(f);
  // A second reset that keeps the located blocks, since those live in the shared state.
  Init_Powder_Numor(num);
  num.scan_type = "2theta";
  num.n_frames = 1;
  if (!read_block_r(f.lines, f.name, num.numor)) return;
  // Depends on the number just read from the R block: 102576 gives 0.2, 102577 gives 0.1.
  num.scan[1] = num.numor >= 102577 ? 0.1f : 0.2f;
  fio::FStr<80> text;
  if (!a_text(f, 1, text)) return;
  header_from_a1(text.view(), num);
  if (!a_text(f, 2, text)) return;
  if (!text.blank()) num.title = title_from(text.view());
  if (!get_i(f, 1)) return;
  // The one-F layout takes a single descriptor here and gets its cell count later from the size of
  // I2. The two-F layout takes its sizes from I1 and its seven descriptors from values 25 to 31.
  if (one_f) {
    if (!int_at(f, "I1", 8, num.descriptors[0])) return;
  } else if (!int_at(f, "I1", 4, num.principal_angle) || !int_at(f, "I1", 5, num.n_angles) ||
             !int_at(f, "I1", 9, num.angle_calc_type) || !int_at(f, "I1", 24, num.n_pixels)) {
    return;
  } else {
    for (int32_t i = 0; i < 7; ++i)
      if (!int_at(f, "I1", 25 + i, num.descriptors[std::size_t(i)])) return;
  }
  if (!get_f(f, 1) || !real_at(f, "F1", 18, num.wavelength)) return;
  // Values 46 to 48 for the one-F layout, 46 to 50 for the other.
  if (!reals_into(f, "F1", 46, std::span<float>(num.conditions).first(one_f ? 3 : 5))) return;
  // Everything needed from I1 and F1 is stored by now, because both helpers read further blocks
  // over them.
  if (one_f)
    d1b_one_f(f, num);
  else
    d1b_two_f(f, num);
}

// ---- D2B -------------------------------------------------------------------------------

namespace {

bool d2b_header(const Numor_File& f, Powder_Numor& num) {
  // The chain stops at the first missing value, leaving the error of that value in place.
  if (!get_i(f, 1) || !int_at(f, "I1", 4, num.principal_angle) || !int_at(f, "I1", 5, num.n_angles) ||
      !int_at(f, "I1", 7, num.n_frames) || !int_at(f, "I1", 9, num.angle_calc_type) ||
      !int_at(f, "I1", 24, num.n_pixels))
    return false;
  for (int32_t i = 0; i < 7; ++i)
    if (!int_at(f, "I1", 25 + i, num.descriptors[std::size_t(i)])) return false;
  return get_f(f, 1) && real_at(f, "F1", 18, num.wavelength) && reals_into(f, "F1", 36, num.scan) &&
         reals_into(f, "F1", 46, num.conditions);
}

// Frame k: its time, monitor, counts value and angles (block F(k+1)) and cells (I(k+1)).
// False when the reader stops.
bool d2b_frame(const Numor_File& f, Powder_Numor& num, int32_t k) {
  // F1 and I1 belong to the header, so frame 1 is in F2 and I2.
  if (!get_f(f, k + 1)) return false;
  // The exact count protects both the array rows and the reads from v below.
  if (st().n_block_reals < 1 || st().n_block_reals != num.n_angles + 3) {
    fail("Problem reading Time, Monitor, Counts, Angles parameters in Frame: " + int_text(k) + " Numor:" +
         six_digits(num.numor));
    return false;
  }
  const auto& v = st().block_reals;
  num.frame_values(1, k) = 0.001f * v[0];
  num.frame_values(2, k) = v[1];
  num.frame_values(3, k) = v[2];
  // Angle i is value 3 + i of the block, index 2 + i, and goes to row 3 + i: the first angle lands
  // in row 4.
  for (int32_t i = 1; i <= num.n_angles; ++i) num.frame_values(3 + i, k) = 0.001f * v[std::size_t(2 + i)];
  num.counting_time += num.frame_values(1, k);
  num.monitor += num.frame_values(2, k);
  // Stops without an error after the first frame's parameters. The caller then returns before its
  // division, so the monitor and time are those of frame 1 alone.
  if (st().header_only) return false;
  if (!get_i(f, k + 1)) return false;
  if (st().n_block_ints != num.n_pixels) {
    fail("Problem reading Counts in Frame: " + int_text(k));
    return false;
  }
  for (int32_t j = 1; j <= num.n_pixels; ++j) num.counts(j, k) = float(st().block_ints[std::size_t(j - 1)]);
  return true;
}

}  // namespace

void Read_Numor_D2B(std::string_view file_name, Powder_Numor& num) {
  Numor_File f;
  if (!open_numor(file_name, num, " Problems trying to read the Numor for D2B Instrument in file ", f)) return;
  locate(f);
  fio::FStr<80> text;
  if (!a_text(f, 1, text)) return;
  if (!contains(upper(text.sub_view(1, 4)), "D2B")) return fail("This numor does not correspond to D2B Format");
  if (!read_block_r(f.lines, f.name, num.numor)) return;
  header_from_a1(text.view(), num);
  if (!a_text(f, 2, text)) return;
  if (!text.blank()) {
    // The second A block has fixed columns: title in 1 to 60, scan type in 73 to 80.
    num.title = title_from(text.sub_view(1, 60));
    num.scan_type = fio::trim(text.sub_view(73, 80));
  }
  if (!d2b_header(f, num)) return;
  const int64_t lines = int64_t(f.lines.size());
  const int32_t frames_held = std::min(st().block_counts[Block_F - 1], st().block_counts[Block_I - 1]) - 1;
  // Frames are checked against the blocks present, cells and rows per frame against a loose bound
  // from the length of the whole file. d2b_frame checks the exact sizes per block.
  if (!sizes_fit(f, {num.n_pixels, num.n_angles, num.n_frames}, num.n_frames, frames_held) ||
      !sizes_fit(f, {}, num.n_pixels, 10 * lines) || !sizes_fit(f, {}, num.n_angles + 3, 5 * lines))
    return;
  num.counts.allocate_extents({num.n_pixels, num.n_frames});
  num.frame_values.allocate_extents({num.n_angles + 3, num.n_frames});
  // d2b_frame adds to both fields, so they have to start at zero.
  num.counting_time = 0.0f;
  num.monitor = 0.0f;
  // A frame count of zero passes sizes_fit; leaving here avoids dividing by it.
  if (num.n_frames < 1) return;
  for (int32_t k = 1; k <= num.n_frames; ++k)
    if (!d2b_frame(f, num, k)) return;
  // Turns the summed monitor into the mean per frame; the time stays a sum. A failed frame returns
  // earlier and leaves the partial sum.
  num.monitor /= float(num.n_frames);
}

// ---- D4 --------------------------------------------------------------------------------

namespace {

void d4_title(std::string_view text, Powder_Numor& num) {
  // The search is case sensitive, so "Title" does not match inside "Subtitle".
  const int64_t i1 = position(text, "Title"), i2 = position(text, "Subtitle");
  if (i1 >= 1) {
    // Takes the text between the two labels and keeps what follows the first colon: "Title: Glass
    // Subtitle" gives "Glass". Without "Subtitle" or without a colon the title stays unchanged.
    const std::string t = left_adjusted(i2 == 0 ? std::string() : chars(text, i1 + 5, i2 - 1));
    if (const int64_t c = position(t, ":"); c >= 1) num.title = title_from(chars(t, c + 1, 80));
  }
  num.scan_type = "2Theta";
}

bool d4_header(const Numor_File& f, Powder_Numor& num) {
  if (!get_f(f, 1) || !real_at(f, "F1", 1, num.monitor) || !real_at(f, "F1", 2, num.counting_time) ||
      !real_at(f, "F1", 5, num.wavelength) || !real_at(f, "F1", 12, num.scan[0]))
    return false;
  // Fills the first column only, with time in row 1 and monitor in row 2, the reverse of their
  // order in F1. The array must be allocated before this call.
  if (st().n_block_reals >= 1) {
    if (!real_at(f, "F1", 2, num.frame_values(1, 1)) || !real_at(f, "F1", 1, num.frame_values(2, 1)) ||
        !real_at(f, "F1", 11, num.frame_values(3, 1)))
      return false;
    // Values 31 to 39 go to rows 4 to 12.
    for (int32_t i = 0; i < 9; ++i)
      if (!real_at(f, "F1", 31 + i, num.frame_values(4 + i, 1))) return false;
  }
  // The three values are stored in reverse, the first of F2 in conditions[2] and the third in
  // conditions[0].
  return get_f(f, 2) && real_at(f, "F2", 1, num.conditions[2]) && real_at(f, "F2", 2, num.conditions[1]) &&
         real_at(f, "F2", 3, num.conditions[0]);
}

}  // namespace

void Read_Numor_D4(std::string_view file_name, Powder_Numor& num) {
  Numor_File f;
  if (!open_numor(file_name, num, " Problems trying to read the Numor for D4 Instrument in file ", f)) return;
  locate(f);
  fio::FStr<80> text;
  if (!a_text(f, 1, text)) return;
  if (!contains(upper(text.sub_view(1, 4)), "D4")) return fail("This numor does not correspond with D4 Format");
  num.n_frames = d4_detectors;
  num.n_pixels = d4_cells;
  // Allocated before the header is read because d4_header writes into frame_values. The sizes are
  // constants, so no check against the file is needed.
  num.counts.allocate_extents({d4_cells, d4_detectors});
  num.frame_values.allocate_extents({d4_frame_rows, d4_detectors});
  if (!read_block_r(f.lines, f.name, num.numor)) return;
  header_from_a1(text.view(), num);
  // Replaces the instrument set by header_from_a1 with its upper-case form.
  num.instrument = upper(text.sub_view(1, 4));
  if (!a_text(f, 2, text)) return;
  if (!text.blank()) d4_title(text.view(), num);
  if (!d4_header(f, num) || st().header_only) return;
  for (int32_t d = 1; d <= d4_detectors; ++d) {
    if (!get_i(f, d)) return;
    if (st().n_block_ints != d4_cells)
      return fail("Problem reading Counts for Detector " + int_text(d) + " for D4 Instrument");
    for (int32_t j = 1; j <= d4_cells; ++j) num.counts(j, d) = float(st().block_ints[std::size_t(j - 1)]);
  }
}

// ---- dispatcher ------------------------------------------------------------------------

void Read_Powder_Numor(std::string_view file_name, std::string_view instrument, Powder_Numor& num,
                       std::optional<bool> header_only) {
  Init_Powder_Numor(num);
  numor_error.clear();
  // A blank file name or instrument returns without an error; the caller sees only a reset record.
  if (fio::len_trim(file_name) == 0 || fio::len_trim(instrument) == 0) return;
  // Only the first four characters count, in upper case and without leading blanks: "  d20"
  // selects D20.
  st().numor_instrument = upper(left_adjusted(instrument)).substr(0, 4);
  const std::string name = fio::trim(file_name);
  // Split at the last separator: "data/d20/012345" gives "data/d20/" and "012345". A name without
  // a separator has an empty directory part.
  const auto cut = name.rfind(numor_path_separator());
  st().numor_directory_part = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
  st().numor_name_part = cut == std::string::npos ? name : name.substr(cut + 1);
  // Only the name part is searched, so a directory containing ".Z" does no harm. This return comes
  // before header_only is set and so cannot leave it on.
  if (contains(st().numor_name_part.view(), ".Z"))
    return fail(" Numor file is compressed. Please uncompress the numor before to use this routine");
  const std::string path = st().numor_directory_part.trim() + st().numor_name_part.trim();
  const bool only = header_only.value_or(false);
  // The readers see the choice only through this shared flag. It is touched only when the caller
  // asked for header only, so a flag set elsewhere beforehand stays in force.
  if (only) st().header_only = true;
  const std::string instr = st().numor_instrument.trim();
  if (instr == "D1A") {
    Read_Numor_D1A(path, num);
  } else if (instr == "D1B") {
    Read_Numor_D1B(path, num);
  } else if (instr == "D2B") {
    Read_Numor_D2B(path, num);
  } else if (instr == "D4") {
    Read_Numor_D4(path, num);
  } else if (instr == "D20") {
    Numor_File f;
    // Nested tests instead of early returns, because the flag must still be reset at the end of
    // the function.
    if (open_numor(path, num, msg_d20_problems, f)) {
      if (!census_is(census_d20))
        fail(msg_d20_format);
      else
        read_d20_blocks(f, num);
    }
  } else {
    fail(" Not Implemented for the Powder Instrument name: " + fio::trim(instrument));
  }
  if (only) st().header_only = false;
}

}  // namespace murv
