// What the data-file formats share: the reading context handed to each format's reader, the
// table that chooses a reader by the pattern's Ins code (and, for Ins 13, by the extension),
// and the checks and stops every reader uses. Read_Pattern_Data runs a reader with the data
// file open on unit 4 where the previous pattern stopped (or at its start) and with IWW 1,
// CONST_STEP 1 and VAR_RATIO 1.0 already set.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "runtime/line_reader.h"

namespace kv {

inline constexpr int32_t Unit_Data = 4;  // the data file
inline constexpr int32_t Unit_Rpa = 2;   // the .rpa file, where the DATT lines go

// One pattern being read.
struct Pattern_Read {
  int32_t n;              // the pattern
  fio::LineReader& in;    // the data file
  std::ostream& listing;  // the main listing (unit 7), a discarding stream when it is not open
  std::ostream& summary;  // the summary (unit 8), likewise
};
using Format_Reader = void (*)(Pattern_Read& r);

// A row of the format table: the Ins code, its reader, and whether the common DATT line
// follows the reader (formats that write their own, or none, say false).
struct Pattern_Format {
  int32_t instr;
  Format_Reader read;  // null: a valid code whose reader this build does not have
  bool common_datt;
};
std::span<const Pattern_Format> pattern_formats();
// The row of an Ins code, or null when the code is not valid.
const Pattern_Format* find_pattern_format(int32_t instr);

// Ins 13: the reader by the extension the file was opened with, letter case as written.
struct Extension_Format {
  std::string_view ext;
  Format_Reader read;
};
std::span<const Extension_Format> ins13_formats();

// The readers of this module.
void Read_Free_Format(Pattern_Read& r);  // Ins 0
void Read_Xy_Sigma(Pattern_Read& r);     // Ins 10
void Read_Ins13_File(Pattern_Read& r);   // Ins 13, by extension

// ---- shared checks and stops ----

// The data file's name as opened: the data-file code and the stored extension.
std::string data_file_name(int32_t n);
// The count of points of a constant-step scan in single precision:
// int((thmax - thmin) / step + add), with add 1.5 for most formats. A count that is not a
// finite number of at least one point stops as an unusable file.
int32_t scan_point_count(float thmin, float step, float thmax, float add);
// The point limit: a count above MaxPOINT writes the point-limit lines and stops.
void check_point_limit(int32_t count);
// TXV(i, n) = Thmin + (i - 1) Step for i = 1 .. NPTS.
void constant_step_abscissa(int32_t n);
// The DATT line of the .rpa file: "DATT ", numor I8, bank I4, temperature F12.2; written only
// while Rpa is 1 or more and the file is open.
void write_datt_line(int32_t numor, int32_t bank, float tsample);
// Stops with " Error on Intensity file, check your instr parameter! ".
[[noreturn]] void intensity_file_error();
// A data line the format finder rejected: " Error reading a profile DATA file:" and the
// finder's message lines, then the stop " Program interrupted".
[[noreturn]] void profile_line_error();
// A line read without a handling of its own that failed (heading, first data line, TEMP):
// " Error reading a profile DATA file:", " => Please check the data file at line: " I6, and
// the stop " Program interrupted".
[[noreturn]] void profile_read_error(int32_t line);

}  // namespace kv
