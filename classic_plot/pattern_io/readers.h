// The pattern readers of the loading dispatcher. Each reads unit 1, already open on
// current_file_name and past its comment lines, into slot Npat (or the slots from Npat on),
// fills X, Y, column 1 of sigY and the point count, and clears Lecture_ok on any failure
// after reporting it; none closes the unit.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tvm {

// Free format (formats 1 and 16): XYDATA, GENERAL and IGOR headers, a dashes line, .chi
// files, and one, two, three or more columns.
void lecture_fichier_format1();
// The instrument formats by their INSTRM codes.
void lecture_fichier_instrm0();   // format 2: range line, then intensities
void lecture_fichier_instrm1();   // format 3: range line, counter/intensity pairs
void lecture_fichier_instrm3();   // format 4: D1B header, counter/intensity pairs
void lecture_fichier_instrm4();   // format 5: lines of intensities and of deviations
void lecture_fichier_instrm5();   // format 6: G4.1 header
void lecture_fichier_instrm6();   // format 7: D2B/3T2/G4.2, ended by a -1000 record
void lecture_fichier_instrm8();   // format 8: HRPT/DMC
void lecture_fichier_instrm11();  // format 10: variable counting time
void lecture_fichier_instrm14();  // format 14: ISIS normalised banks, one slot each
// GSAS files (format 11): every bank to its own slot, from Npat on.
void read_gsas();
// Format 13 by extension: PANalytical UDF, JCAMP-DX (JCP), CSV and XRDML files, and the
// old Philips scans of files without extension (scan k into slot Npat + k - 1).
void data_panalytical_udf();
void data_panalytical_jcp();
void data_panalytical_csv();
void data_panalytical_xrdml();
void data_old_philips();
// The multi-detector readers: ESRF analysers (format 51, slots from 1), 3T2 (52; n counters,
// 50 or 20 by the shifts line) and HRMPD G42 (53, 70 counters); and the one-pattern readers
// of G41/G61 (54), 6T1 (55) and BAXS DQL files (format 9, .dql).
void data_esrf_multi_analysers();
void read_3t2(int32_t& n);
void read_mpd();
void data_g41_g61();
void read_6t1();
void data_baxs_dql();
// UXD files (formats 9 and 56): mode "single" reads the first scan into slot Npat, "multi"
// every scan into slots 1, 2, ...; the counts-or-cps question once per program run.
void data_socabim(const std::string& mode);
// The scans of a multi-scan UXD file at one common step time, joined by angle into
// <base>_INSTRM10.dat in the current directory and loaded back (mode "CMD": written only).
void constant_time_normalization(const std::string& mode);
// The multi-column XYY file current_file_name, one curve per run of lines filling the same
// Y column, in a store rebuilt for 1000 curves of 1000 points; result in Lecture_ok.
void lecture_fichier_xyy();
// The tab characters of text(1:length).
void get_tab_nb(std::string_view text, int32_t& count, std::size_t length);
// The report of a file holding more points than the store takes: the count the caller
// passes, the settings key to raise; Lecture_ok false.
void increase_maxpoints(int32_t count);
void data_cpi();          // format 12: CPI header, intensities after SCANDATA
void data_rigaku_txt();   // format 15, .txt: tab-separated keywords, then X-Y pairs
void data_rigaku_asc();   // format 15, .asc: starred keywords, then intensities
// Format 57: the scans of a 6T2 file, one pattern each (a file of several sizes the store).
void read_6t2();
// The n points of one 6T2 scan (kind 0 Q, 1 two-theta, 2 omega) into slot Npat; position:
// h, k, l of the header; q and difference: the current Q and |position - first Q|.
void read_6t2_scan(int32_t kind, int32_t n, const std::array<float, 3>& position, std::array<float, 3>& q,
                   std::array<float, 3>& difference);
// Makes pattern num_file_on_screen the current one: alone on screen in red for a file of
// several scans, its title, range, step and points copied to the tmp_ fields.
void get_num_file_on_screen_features();

namespace reading {

// Status of the last read into ier: 0, -1 at the end of the file, the error number else.
void set_ier(int code);
// The next record of unit 1, cut to width characters; false (ier -1) at the end.
bool next_line(std::string& line, std::size_t width = 132);
// The trimmed name of the file being read.
std::string file_name();
// A refusal: the box titled "Tavimore message:" + the file name, the log line (when given)
// and a blank line while the log is on, and Lecture_ok false.
void refuse(const std::string& text, const std::string& log_line);
// The point-limit report for count points; Lecture_ok false whatever the report does.
void too_many_points(int32_t count);
// A file that ended before its header's count: the missing points of the slot get zero
// intensity (and the deviation 1) and the log gives the count read.
void short_file(int32_t slot, int32_t read, int32_t announced);
// Slots beyond the store's limit were not stored: the box says how many were kept.
void slots_kept(int32_t kept, const std::string& what);
// sqrt(|y|), and 1 when that is at or below 1e-5.
float counting_sigma(float y);
// A number of a free-format field (blank-separated token): false when it does not read.
bool read_number(std::string_view token, float& v);
// Up to n free-format values from the following records (blanks, commas, tabs and
// semicolons separate them); the count read. A value that does not read stops the reading.
int32_t read_free_values(std::span<float> values);
// Fixed-field values, per_record of them a record in the layout fmt (one record's worth),
// until values is full or the file ends; the count read.
int32_t read_fixed_values(std::string_view fmt, int32_t per_record, std::span<float> values);

}  // namespace reading

}  // namespace tvm
