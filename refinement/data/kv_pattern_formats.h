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

#include "runtime/items.h"
#include "runtime/line_reader.h"

namespace kv {

inline constexpr int32_t Unit_Data = 4;  // the data file
inline constexpr int32_t Unit_Rpa = 2;   // the .rpa file, where the DATT lines go

// One pattern being read.
struct PatternRead {
  int32_t n;              // the pattern
  fio::LineReader& in;    // the data file
  std::ostream& listing;  // the main listing (unit 7), a discarding stream when it is not open
  std::ostream& summary;  // the summary (unit 8), likewise
  std::size_t first_line = 0;  // the data file's line read last before this pattern
  // Points at the abscissa of the point before them: how many, the first and its line; and
  // whether the reader checked the abscissae as it stored them (check_point_abscissa).
  int32_t repeats = 0, repeated_point = 0;
  std::size_t repeated_line = 0;
  bool checked_abscissae = false;
};
using FormatReader = void (*)(PatternRead& r);

// A row of the format table: the Ins code, its reader, and whether the common DATT line
// follows the reader (formats that write their own, or none, say false).
struct PatternFormat {
  int32_t instr;
  FormatReader read;  // null: a valid code whose reader this build does not have
  bool common_datt;
};
// The row of an Ins code, or null when the code is not valid.
const PatternFormat* find_pattern_format(int32_t instr);

// Ins 13: the reader by the extension the file was opened with, letter case as written.
struct ExtensionFormat {
  std::string_view ext;
  FormatReader read;
};
std::span<const ExtensionFormat> ins13_formats();

// The readers of this module.
void read_free_format(PatternRead& r);  // Ins 0
void read_xy_sigma(PatternRead& r);     // Ins 10
void read_ins13_file(PatternRead& r);   // Ins 13, by extension
void read_two_axis(PatternRead& r);     // Ins 1: ten (counters, count) pairs a line
void read_dated_numor(PatternRead& r);  // Ins 2: 400 points at a step of 0.2
void read_set_numor(PatternRead& r);    // Ins 3: set, numor and ten instrument values
void read_monitor_pairs(PatternRead& r);  // Ins 6: title, step, monitors, pairs, end line
void read_sigma_lines(PatternRead& r);  // Ins 4: intensity and sigma lines in turn
void read_dated_scans(PatternRead& r);  // Ins -4: dated scans with a dead-time correction
void read_monitor_heading(PatternRead& r);  // Ins 5: heading, temperatures and monitors
void read_triplets(PatternRead& r);     // Ins 7: (x, y, sigma) triplets
void read_sigma_blocks(PatternRead& r);  // Ins 8: a block of intensities, one of sigmas
void read_counting_times(PatternRead& r);  // Ins 11, -11: a counting time a point
void Read_Uxd_File(PatternRead& r);     // Ins 9
void read_tof_banks(PatternRead& r);    // Ins 14, -14: one bank of a time-of-flight file
void Read_Gsas_File(PatternRead& r);    // Ins 12: one bank
void Read_Jcp_File(PatternRead& r);     // Ins 13, .jcp
void Read_Udf_File(PatternRead& r);     // Ins 13, .udf
void Read_Csv_File(PatternRead& r);     // Ins 13, .csv
void Read_Xrdml_File(PatternRead& r);   // Ins 13, .xrdml
// 1 + the number of words after the first: positions past the first column where a non-blank
// follows a blank, up to the last non-blank character. An empty text gives 1.
int32_t Count_Line_Words(std::string_view text);
void Count_Line_Words(std::string_view text, int32_t& count);

// ---- shared checks and stops ----

// The next line of the data file; the end of the file stops as an unusable file.
std::string next_data_line(PatternRead& r);
// One fixed-layout read from the data file (records taken as the layout needs them); a
// failure or the end of the file stops as an unusable file.
void read_layout(PatternRead& r, std::string_view fmt, std::span<const fio::InTarget> targets);
// Heading lines echoed to the listing, each after "   -> ".
void echo_heading_lines(PatternRead& r, int32_t count);

// The data file's name as opened: the data-file code and the stored extension.
std::string data_file_name(int32_t n);
// The count of points of a constant-step scan in single precision:
// int((thmax - thmin) / step + add), with add 1.5 for most formats. A count that is not a
// finite number of at least one point stops as an unusable file.
int32_t scan_point_count(float thmin, float step, float thmax, float add);
// A scan's step above 0; otherwise the stop of an unusable file, saying so. (scan_point_count
// checks it first.)
void check_scan_step(float thmin, float step, float thmax);
// The point limit: a count above MaxPOINT writes the point-limit lines and stops, naming the
// data file's line, the count (announced by the file, or read_so_far), MaxPOINT and the
// dimension file that sets it.
void check_point_limit(int32_t count, bool read_so_far = false);
// The abscissa a reader has just stored for point k, read from line: not below that of point
// k - 1, otherwise the stop naming the line and the values. The first one equal to that of
// point k - 1 is kept for refuse_repeated_abscissa (such points are refined as they stand).
void check_point_abscissa(PatternRead& r, int32_t k, std::size_t line);
// A reader that cannot take two points at one abscissa: the stop naming the first such point
// that check_point_abscissa noted, and why; nothing when there is none.
void refuse_repeated_abscissa(PatternRead& r, const std::string& why);
// A pattern of fewer than least points (2 unless the format can do with one) stops with
// " => Too few points in data file: " and the file's name.
void check_too_few_points(int32_t n, int32_t count, int32_t least = 2);
// TXV(i, n) = Thmin + (i - 1) Step for i = 1 .. NPTS.
void constant_step_abscissa(int32_t n);
// The DATT line of the .rpa file: "DATT ", numor I8, bank I4, temperature F12.2; written only
// while Rpa is 1 or more and the file is open.
void write_datt_line(int32_t numor, int32_t bank, float tsample);
// What an observed value is, for the message of its check: a count or intensity, a standard
// deviation or an abscissa.
enum class Observed { count, sigma, abscissa };
// The values a reader stored, checked as it read them (before it replaces small or negative
// ones): the first that is not finite stops the run, naming the data file
// and its line (line, or when 0 the line among those this pattern read whose text gives it).
void check_observed(PatternRead& r, std::span<const float> values, Observed what, std::size_t line = 0);
// A value of the data file refused: " => Error in data file F at line N: why", then the stop
// " Error on Intensity file, check your instr parameter! ".
[[noreturn]] void refuse_data_value(int32_t n, std::size_t line, const std::string& why);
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
