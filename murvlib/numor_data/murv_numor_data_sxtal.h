// Steps shared by the single-crystal numor readers: the instrument check of A block 1, the
// header decoding and the storing of one frame's values and counts.
#pragma once

#include <string_view>

#include "murvlib/numor_data/murv_numor_data_detail.h"

namespace murv::numor_detail {

// What differs between the single-crystal readers.
struct Sxtal_Header_Rules {
  bool blank_scan_is_q = true;     // a blank scan type becomes "q-scan"
  bool q_scan_marking = true;      // a frame of six or more values marks a q-scan
  bool exact_frame_values = false;  // a frame must give exactly n_angles + 3 values
  std::string_view point_detector_message;  // non-empty: value 2 of I1 must be 2
};

// A block 1 must carry the instrument in its characters 1-4; else wrong_format.
bool sxtal_instrument_check(std::span<const Numor_Line> lines, std::string_view file, std::string_view instrument,
                            std::string_view wrong_format);
// R1, A1, A2, I1 and F1 into the record; a value is taken only when its block holds it.
bool decode_sxtal_header(std::span<const Numor_Line> lines, std::string_view file, const Sxtal_Header_Rules& rules,
                         SXTAL_Numor& num);
// Refuses, before the arrays of `columns` frames are allocated, negative sizes and sizes
// whose values could not stand in value_capacity values of the file.
bool sxtal_sizes_fit(std::string_view file, const SXTAL_Numor& num, int64_t value_capacity, int64_t columns);
// The last F block read into column `column` of frame_values (frame is the number in the
// file, for the messages); the last I block into column `column` of counts.
bool store_frame_values(int32_t column, int32_t frame, const Sxtal_Header_Rules& rules, SXTAL_Numor& num,
                        bool& q_scan);
bool store_frame_counts(int32_t column, int32_t frame, SXTAL_Numor& num);

}  // namespace murv::numor_detail
