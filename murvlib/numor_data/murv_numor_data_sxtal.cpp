// Single-crystal numor readers: the dispatcher by instrument name, the header shared by the
// D9, D10, D16 and D19 numors, and the D9, D10 and D16 readers, which read the whole file
// and take frame i from F block i + 1 and I block i + 1.
#include <algorithm>

#include "murvlib/numor_data/murv_numor_data_sxtal.h"

namespace murv {
using namespace numor_detail;

namespace {

Numor_Data_State& st() { return numor_data_state; }

// Value k of the last I / F block into a field, only when the block holds it.
void take_int(int32_t k, int32_t& field) {
  if (k <= st().n_block_ints) field = st().block_ints[std::size_t(k - 1)];
}
void take_real(int32_t k, float& field) {
  if (k <= st().n_block_reals) field = st().block_reals[std::size_t(k - 1)];
}

// The first 80 characters of A block occ; its character count through n_chars.
bool a_block_text(std::span<const Numor_Line> lines, int32_t occ, std::string_view file, int32_t& n_chars,
                  std::string& text) {
  std::string buf(1024, ' ');
  if (!read_block_a(lines, occ, file, n_chars, buf)) return false;
  text = buf.substr(0, 80);
  return true;
}

void take_i1_values(SXTAL_Numor& num) {
  take_int(4, num.principal_angle);
  take_int(5, num.n_angles);
  take_int(7, num.n_frames);
  take_int(9, num.angle_calc_type);
  take_int(24, num.n_pixels);
  for (int32_t k = 1; k <= 7; ++k) take_int(24 + k, num.descriptors[std::size_t(k - 1)]);
}

void take_f1_values(SXTAL_Numor& num) {
  for (int32_t k = 1; k <= 3; ++k) take_real(k, num.hkl_min[std::size_t(k - 1)]);
  for (int32_t k = 1; k <= 5; ++k) take_real(3 + k, num.angles[std::size_t(k - 1)]);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) take_real(8 + 3 * (i - 1) + j, num.ub(i, j));
  take_real(18, num.wavelength);
  for (int32_t k = 1; k <= 3; ++k) take_real(21 + k, num.hkl_max[std::size_t(k - 1)]);
  for (int32_t k = 1; k <= 3; ++k) take_real(24 + k, num.hkl_step[std::size_t(k - 1)]);
  take_real(30, num.real_value_30);
  for (int32_t k = 1; k <= 3; ++k) take_real(35 + k, num.scan[std::size_t(k - 1)]);
  take_real(39, num.preset);
  take_real(43, num.coupling_factor);
  for (int32_t k = 1; k <= 5; ++k) take_real(45 + k, num.conditions[std::size_t(k - 1)]);
}

}  // namespace

bool numor_detail::sxtal_instrument_check(std::span<const Numor_Line> lines, std::string_view file,
                                          std::string_view instrument, std::string_view wrong_format) {
  int32_t n = 0;
  std::string text;
  if (!a_block_text(lines, 1, file, n, text)) return false;
  if (text.substr(0, 4).find(instrument) == std::string::npos) {
    fail(wrong_format);
    return false;
  }
  return true;
}

bool numor_detail::decode_sxtal_header(std::span<const Numor_Line> lines, std::string_view file,
                                       const Sxtal_Header_Rules& rules, SXTAL_Numor& num) {
  if (!read_block_r(lines, file, num.numor)) return false;
  int32_t n = 0;
  std::string text;
  if (!a_block_text(lines, 1, file, n, text)) return false;
  if (n >= 1) {
    num.instrument = text.substr(0, 4);
    num.header = text.substr(4, 10) + "   " + text.substr(14, 18);
  }
  if (!a_block_text(lines, 2, file, n, text)) return false;
  if (n >= 1) {
    num.title = text.substr(0, 32);
    num.scan_type = text.substr(72, 8);
    if (rules.blank_scan_is_q && num.scan_type.trimmed().empty()) num.scan_type = "q-scan";
  }
  if (!read_block(lines, Block_I, 1, file)) return false;
  if (!rules.point_detector_message.empty() && st().n_block_ints >= 2 && st().block_ints[1] != 2) {
    fail(rules.point_detector_message);
    return false;
  }
  take_i1_values(num);
  if (!read_block(lines, Block_F, 1, file)) return false;
  take_f1_values(num);
  return true;
}

bool numor_detail::sxtal_sizes_fit(std::string_view file, const SXTAL_Numor& num, int64_t value_capacity,
                                   int64_t columns) {
  // A frame's I block holds at most ten counts a line and its F block five values a line.
  if (num.n_pixels >= 0 && num.n_angles >= 0 && num.n_frames >= 0 && columns >= 0 &&
      int64_t(num.n_pixels) * std::max<int64_t>(columns, 1) <= value_capacity &&
      int64_t(num.n_angles + 3) * std::max<int64_t>(columns, 1) <= value_capacity)
    return true;
  fail(" The sizes announced by the numor file " + fio::trim(file) + " do not agree with its data blocks");
  return false;
}

bool numor_detail::store_frame_values(int32_t column, int32_t frame, const Sxtal_Header_Rules& rules,
                                      SXTAL_Numor& num, bool& q_scan) {
  const int32_t n = st().n_block_reals;
  const bool accepted = rules.exact_frame_values ? n == num.n_angles + 3 : (n == 0 || n >= 4);
  if (!accepted) {
    fail("Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " + int_text(frame) +
         ", Numor:" + fio::line("(i6)", num.numor));
    return false;
  }
  if (n == 0) return true;
  const int32_t rows = num.frame_values.extent(1);
  const auto& v = st().block_reals;
  for (int32_t r = 1; r <= std::min(n, rows); ++r)
    num.frame_values(r, column) = (r == 2 || r == 3) ? v[std::size_t(r - 1)] : v[std::size_t(r - 1)] * 0.001f;
  if (rules.q_scan_marking && n >= 6) q_scan = true;
  return true;
}

bool numor_detail::store_frame_counts(int32_t column, int32_t frame, SXTAL_Numor& num) {
  if (st().n_block_ints != num.n_pixels) {
    fail("Problem reading Counts in the Frame: " + int_text(frame));
    return false;
  }
  for (int32_t p = 1; p <= num.n_pixels; ++p) num.counts(p, column) = float(st().block_ints[std::size_t(p - 1)]);
  return true;
}

namespace {

// Which of the three whole-file readers, with its texts and rules.
struct Whole_File_Reader {
  std::string_view instrument;
  Sxtal_Header_Rules rules;
};

// Frames 1..n_frames from F and I blocks 2..n_frames + 1.
void read_whole_file_frames(const std::vector<Numor_Line>& lines, const std::string& name,
                            const Whole_File_Reader& r, SXTAL_Numor& num) {
  num.counts.allocate_extents({num.n_pixels, num.n_frames});
  num.frame_values.allocate_extents({num.n_angles + 3, num.n_frames});
  bool q_scan = false;
  for (int32_t i = 1; i <= num.n_frames; ++i) {
    if (!read_block(lines, Block_F, i + 1, name)) return;
    if (!store_frame_values(i, i, r.rules, num, q_scan)) return;
    if (!read_block(lines, Block_I, i + 1, name)) return;
    if (!store_frame_counts(i, i, num)) return;
  }
  if (q_scan) num.scan_type = "q-scan";
}

void read_whole_file_numor(std::string_view file_name, SXTAL_Numor& num, const Whole_File_Reader& r) {
  Init_SXTAL_Numor(num);
  numor_error.clear();
  const std::string name = fio::trim(file_name);
  const std::string instr(r.instrument);
  const std::vector<Numor_Line> lines = load_numor_lines(name);
  if (lines.empty()) {
    fail(" Problems trying to read the Numor for " + instr + " Instrument in file " + name);
    return;
  }
  Count_Block_Types(lines, int32_t(lines.size()));
  Locate_Numor_Blocks(lines, int32_t(lines.size()));
  if (!sxtal_instrument_check(lines, name, instr, "This numor does not correspond with " + instr + " Format"))
    return;
  if (!decode_sxtal_header(lines, name, r.rules, num)) return;
  if (st().header_only) return;
  if (!sxtal_sizes_fit(name, num, int64_t(lines.size()) * 10, num.n_frames)) return;
  read_whole_file_frames(lines, name, r, num);
}

}  // namespace

void Read_Numor_D9(std::string_view file_name, SXTAL_Numor& num) {
  read_whole_file_numor(file_name, num, {"D9", {true, true, false, ""}});
}

void Read_Numor_D10(std::string_view file_name, SXTAL_Numor& num) {
  read_whole_file_numor(file_name, num,
                        {"D10", {true, true, false, "This numor was made using Point detector in the D10 Instrument"}});
}

void Read_Numor_D16(std::string_view file_name, SXTAL_Numor& num) {
  read_whole_file_numor(file_name, num,
                        {"D16", {true, false, true, "This numor was made using Point detector in the D16 Instrument"}});
}

void Read_SXTAL_Numor(std::string_view file_name, std::string_view instrument, SXTAL_Numor& num,
                      std::optional<bool> header_only, std::optional<std::span<const int32_t>> frames) {
  numor_error.clear();
  const std::string name = fio::trim(file_name);
  const std::string given = fio::trim(instrument);
  if (name.empty() || given.empty()) return;
  std::string code = upper(left_adjusted(instrument));
  if (code.size() > 4) code.resize(4);
  code = fio::trim(code);
  if (contains(name, ".Z")) {
    fail(" Numor file is compressed. Please uncompress the numor before to use this routine");
    return;
  }
  const bool only_header = header_only.value_or(false);
  if (only_header) st().header_only = true;
  if (code == "D9") Read_Numor_D9(name, num);
  else if (code == "D10") Read_Numor_D10(name, num);
  else if (code == "D16") Read_Numor_D16(name, num);
  else if (code == "D19") Read_Numor_D19(name, num, frames);
  else fail(" Not Implemented for the SXTAL Instrument name: " + given);
  if (only_header) st().header_only = false;
}

}  // namespace murv

namespace murv {

namespace {

// Pixel k (1-based) of frame f laid out at image (x, y) by orientation; false for an
// orientation that copies nothing.
bool pixel_of(int32_t orientation, int32_t h, int32_t v, int32_t x, int32_t y, int64_t& k) {
  switch (orientation) {
    case 1:
    case 2: k = int64_t(y - 1) * h + x; return true;
    case 3: k = int64_t(h - x) * v + y; return true;
    case 4: k = int64_t(v - y) * h + (h - x) + 1; return true;
    default: return false;
  }
}

}  // namespace

Frame_Image_Status Get_Frame_Image(int32_t frame, int32_t orientation, const SXTAL_Numor& num,
                                   fio::Array<float, 2>& image, std::optional<bool> apply_efficiency) {
  const Instrument_Def& ins = Current_Instrument;
  const int32_t h = ins.Horiz_Pixels, v = ins.Vert_Pixels;
  const bool copy = h > 0 && v > 0;
  const bool efficiency = apply_efficiency.value_or(false);
  if (copy && (!num.counts.allocated() || frame < 1 || frame > num.counts.extent(2) ||
               int64_t(num.counts.extent(1)) < int64_t(h) * v))
    return Frame_Image_No_Frame;
  if (copy && (!image.allocated() || image.extent(1) < h || image.extent(2) < v)) return Frame_Image_Too_Small;
  if (efficiency && !ins.alphas_cover(image.extent(1), image.extent(2))) return Frame_Image_No_Efficiency;
  const int32_t x0 = image.lbound(1) - 1, y0 = image.lbound(2) - 1;
  int64_t k = 0;
  if (copy)
    for (int32_t y = 1; y <= v; ++y)
      for (int32_t x = 1; x <= h && pixel_of(orientation, h, v, x, y, k); ++x)
        image(x0 + x, y0 + y) = num.counts(int32_t(k), frame);
  if (efficiency)
    for (int32_t y = 1; y <= image.extent(2); ++y)
      for (int32_t x = 1; x <= image.extent(1); ++x) image(x0 + x, y0 + y) *= ins.alpha_hv(x, y);
  return Frame_Image_Ok;
}

}  // namespace murv
