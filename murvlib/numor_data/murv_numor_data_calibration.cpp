// Calibration files of the powder instruments: detector positions, cell efficiencies and
// the cells in use, for D1A, D2B, D4 and D20. A calibration is marked loaded only when the
// whole file was read.
#include <algorithm>
#include <fstream>

#include "murvlib/murv_string_utilities.h"
#include "murvlib/numor_data/murv_numor_data_detail.h"
#include "runtime/input_file.h"

namespace murv {
using namespace numor_detail;

namespace {

Numor_Data_State& st() { return numor_data_state; }

constexpr int32_t max_line_numbers = 4096;

// The numbers of a line in free format; -1 when a word is not a number or the line holds
// more than the buffer.
int32_t numbers_of(std::string_view line, std::vector<float>& v) {
  // Both buffers get their full length before GETNUM fills them; v is cut to the numbers found
  // only afterwards.
  v.assign(max_line_numbers, 0.0f);
  std::vector<int32_t> iv(max_line_numbers, 0);
  int32_t n = 0;
  GETNUM(line, v, iv, n);
  // On this path v keeps its full buffer length, so callers must test the returned count before
  // using v.
  if (string_error.failed) return -1;
  v.resize(std::size_t(std::max(n, 0)));
  return n;
}

// Starts a reader: arrays released, error cleared, not loaded; sizes and starting values set.
void start_calibration(Detector_Calibration& c, std::string_view name, int32_t n_det, int32_t n_cells,
                       bool active_start) {
  c = Detector_Calibration{};
  numor_error.clear();
  // Cleared at the start and set again only in finish_calibration, so an early return from a
  // reader leaves the calibration marked as not loaded.
  st().calibration_loaded = false;
  c.name = name;
  c.n_detectors = n_det;
  c.n_cells = n_cells;
  c.positions.allocate_extents({n_det});
  // Indexed (cell, detector), with the same extents as active; finish_calibration relies on the
  // two arrays matching element by element.
  c.efficiency.allocate_extents({n_cells, n_det});
  // A cell for which the file gives no efficiency keeps the factor 1.
  c.efficiency.fill(1.0f);
  c.active.allocate_extents({n_cells, n_det});
  // D2B starts with all cells off and its zones switch cells on; the other readers start with all
  // cells on.
  c.active.fill(active_start);
}

// The last step of every reader, after all efficiencies are stored: a negative efficiency takes
// its cell out of use, then the calibration is marked loaded.
void finish_calibration(Detector_Calibration& c) {
  for (std::size_t i = 0; i < c.efficiency.size(); ++i)
    if (c.efficiency.flat()[i] < 0.0f) c.active.flat()[i] = false;
  st().calibration_loaded = true;
}

// Fails with the message; the D2B and D4 readers also release the arrays.
void calibration_failure(Detector_Calibration& c, std::string_view message, bool release) {
  fail(message);
  if (release) {
    c.positions.deallocate();
    c.efficiency.deallocate();
    c.active.deallocate();
  }
}

// A file that cannot be opened gives an empty list, just as an empty file does. A width of 0 keeps
// the lines whole.
std::vector<std::string> file_lines(std::string_view file_name, std::size_t width) {
  std::vector<std::string> lines;
  fio::InputFile in{fio::trim(file_name)};
  std::string s;
  while (in && std::getline(in, s)) {
    // The carriage return goes before the cut, so that it does not count towards the width.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    if (width > 0 && s.size() > width) s.resize(width);
    lines.push_back(s);
  }
  return lines;
}

// Line number (0-based) of the first line holding the keyword; -1 when none does.
int32_t keyword_line(const std::vector<std::string>& lines, std::string_view key) {
  // Only the line is lowered, so key must be given in lower case. It may stand anywhere in the
  // line, and the first match wins.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (contains(fio::lower(lines[i]), key)) return int32_t(i);
  return -1;
}

}  // namespace

// The layout is fixed by line: positions on the second, efficiencies on the third, exactly 25
// numbers on each. The first line's content is not used.
void Read_Calibration_D1A(std::string_view file_name, Detector_Calibration& calib) {
  start_calibration(calib, "D1A", 25, 1, true);
  const auto lines = file_lines(file_name, 512);
  if (lines.empty()) return calibration_failure(calib, " Problems reading Calibration File for D1A Instrument", false);
  std::vector<float> v;
  if (lines.size() < 2 || numbers_of(lines[1], v) != 25)
    return calibration_failure(calib, " Problems reading Positions of Detectors for D1A Instrument", false);
  for (int32_t d = 1; d <= 25; ++d) calib.positions(d) = v[std::size_t(d - 1)];
  if (lines.size() < 3 || numbers_of(lines[2], v) != 25)
    return calibration_failure(calib, " Problems reading Efficiency values for Detectors of D1A Instrument", false);
  for (int32_t d = 1; d <= 25; ++d) calib.efficiency(1, d) = v[std::size_t(d - 1)];
  finish_calibration(calib);
}

namespace {

constexpr std::string_view msg_d2b_angles = " Problems reading Angles positions for Detectors in D2B Instrument";
constexpr std::string_view msg_d2b_zones = " Problems reading Zones values for Detectors in D2B Instrument";
constexpr std::string_view msg_d2b_active = " Problems reading active zones for Detectors in D2B Instrument";
constexpr std::string_view msg_d2b_effic = " Problems reading Efficiencies values for Detectors in D2B Instrument";
// Serves both as the number of detectors and as the number of cells in each.
constexpr int32_t d2b_n = 128;

bool d2b_angles(const std::vector<std::string>& lines, Detector_Calibration& c) {
  const int32_t k = keyword_line(lines, "angles");
  if (k < 0) return false;
  int32_t stored = 0;
  std::vector<float> v;
  for (std::size_t l = std::size_t(k) + 1; l < lines.size() && stored < d2b_n; ++l) {
    const int32_t n = numbers_of(lines[l], v);
    // Tested before storing, so positions is never written past its end. A blank line gives 0
    // numbers and fails here, as does a line with a word in it.
    if (n < 1 || stored + n > d2b_n) return false;  // more than 128 positions is an error
    for (int32_t i = 0; i < n; ++i) c.positions(++stored) = v[std::size_t(i)];
  }
  return stored == d2b_n || std::size_t(k) + 1 >= lines.size();
}

// Zones: false with the message when a line is bad or the section ends short.
bool d2b_zones(const std::vector<std::string>& lines, Detector_Calibration& c, std::string_view& msg) {
  const int32_t k = keyword_line(lines, "zones");
  // The message is chosen ahead of each stage: one for a missing keyword, the other for anything
  // wrong in the lines below it.
  msg = msg_d2b_zones;
  if (k < 0) return false;
  msg = msg_d2b_active;
  if (std::size_t(k) + 1 >= lines.size()) return true;
  std::vector<float> v;
  int32_t det = 1;
  // Each line serves two detectors, det and det + 1, so 64 lines cover all 128 and leave det at
  // 129.
  for (std::size_t l = std::size_t(k) + 1; l < lines.size() && det < d2b_n; ++l, det += 2) {
    if (numbers_of(lines[l], v) != 4) return false;
    const int32_t a = int32_t(v[0]), b = int32_t(v[1]), cc = int32_t(v[2]), d = int32_t(v[3]);
    // The first pair must lie in 1-128 and the second in 129-256; this keeps both loops below
    // inside the 128 cells.
    if (a <= 0 || b > 128 || cc <= 128 || d > 256) return false;
    for (int32_t m = a; m <= b; ++m) c.active(m, det) = true;
    // The second detector's cells are numbered backwards from 256, so they are mirrored: 139 to
    // 246 switches on cells 257 - 246 = 11 to 257 - 139 = 118.
    for (int32_t m = 257 - d; m <= 257 - cc; ++m) c.active(m, det + 1) = true;
  }
  // A section that ends after 63 lines leaves det at 127 and fails.
  return det > d2b_n;
}

bool d2b_efficiencies(const std::vector<std::string>& lines, Detector_Calibration& c) {
  const int32_t k = keyword_line(lines, "efficiencies");
  if (k < 0) return false;
  std::size_t l = std::size_t(k) + 1;
  if (l >= lines.size()) return true;
  std::vector<float> v;
  for (int32_t det = 1; det <= d2b_n; ++det) {
    int32_t m = 0;
    // One detector takes 22 lines, 21 with six numbers and one with two: 126 + 2 = 128 cells. l
    // runs on from one detector to the next.
    for (int32_t row = 0; row < 22; ++row, ++l) {
      const int32_t want = row < 21 ? 6 : 2;
      if (l >= lines.size() || numbers_of(lines[l], v) != want) return false;
      for (int32_t i = 0; i < want; ++i) {
        ++m;
        // Even detectors are stored in reverse, as in the zones: their first number goes to cell
        // 128, their last to cell 1.
        const int32_t cell = (det % 2 == 1) ? m : 129 - m;
        c.efficiency(cell, det) = v[std::size_t(i)];
      }
    }
  }
  return true;
}

}  // namespace

// Each section is looked up from the top of the file, so the sections need not come in the order
// they are read here. Any failure releases the arrays.
void Read_Calibration_D2B(std::string_view file_name, Detector_Calibration& calib) {
  start_calibration(calib, "D2B", d2b_n, d2b_n, false);
  const auto lines = file_lines(file_name, 512);
  if (lines.empty()) return calibration_failure(calib, " Problems reading Calibration File for D2B Instrument", true);
  if (!d2b_angles(lines, calib)) return calibration_failure(calib, msg_d2b_angles, true);
  std::string_view msg;
  if (!d2b_zones(lines, calib, msg)) return calibration_failure(calib, msg, true);
  if (!d2b_efficiencies(lines, calib)) return calibration_failure(calib, msg_d2b_effic, true);
  finish_calibration(calib);
}

namespace {

constexpr std::string_view msg_d4_angles = " Problems reading Angles positions for Detectors in D4 Instrument";
constexpr std::string_view msg_d4_effic = " Problems reading Efficiencies values for Detectors in D4 Instrument";

// The blank test comes first, so line[0] is not read on an empty line.
bool d4_skipped(const std::string& line) { return fio::len_trim(line) == 0 || line[0] == '#'; }

bool d4_angles(const std::vector<std::string>& lines, Detector_Calibration& c) {
  const int32_t k = keyword_line(lines, "angles");
  if (k < 0) return false;
  if (std::size_t(k) + 1 >= lines.size()) return true;
  int32_t det = 0;
  std::vector<float> v;
  for (std::size_t l = std::size_t(k) + 1; l < lines.size() && det < 9; ++l) {
    if (d4_skipped(lines[l])) continue;
    if (numbers_of(lines[l], v) != 2) return false;
    // Detectors are numbered by the order of their lines; the first number on the line is required
    // but not used.
    c.positions(++det) = v[1];
  }
  return det == 9;
}

bool d4_efficiencies(const std::vector<std::string>& lines, Detector_Calibration& c) {
  const int32_t k = keyword_line(lines, "effic");
  if (k < 0) return false;
  std::vector<float> v;
  // Runs to the end of the file, so this section must come last: every later line that is neither
  // blank nor a # line must hold three numbers.
  for (std::size_t l = std::size_t(k) + 1; l < lines.size(); ++l) {
    if (d4_skipped(lines[l])) continue;
    if (numbers_of(lines[l], v) != 3) return false;
    const int32_t det = int32_t(v[0]), cell = int32_t(v[1]);
    if (det < 1 || det > 9 || cell < 1 || cell > 64) return false;
    c.efficiency(cell, det) = v[2];
  }
  return true;
}

}  // namespace

void Read_Calibration_D4(std::string_view file_name, Detector_Calibration& calib) {
  start_calibration(calib, "D4", 9, 64, true);
  const auto lines = file_lines(file_name, 80);
  if (lines.empty()) return calibration_failure(calib, " Problems reading Calibration File for D4 Instrument", true);
  if (!d4_angles(lines, calib)) return calibration_failure(calib, msg_d4_angles, true);
  if (!d4_efficiencies(lines, calib)) return calibration_failure(calib, msg_d4_effic, true);
  finish_calibration(calib);
}

namespace {

// Reads 1600 numbers from line l on into dest; l ends on the line after the one holding the
// last of them. False when the file ends first or a line holds something else.
bool d20_values(const std::vector<std::string>& lines, std::size_t& l, fio::Array<float, 1>& dest,
                fio::Array<float, 2>* as_cells) {
  int32_t stored = 0;
  std::vector<float> v;
  // l belongs to the caller, so a second call goes on where the first stopped. Blank lines add
  // nothing and are passed over.
  for (; l < lines.size() && stored < 1600; ++l) {
    const int32_t n = numbers_of(lines[l], v);
    if (n < 0) return false;
    // Numbers after the 1600th on the same line are dropped, and the next section starts on a new
    // line.
    for (int32_t i = 0; i < n && stored < 1600; ++i) {
      ++stored;
      // With as_cells given, the values go to its single row of cells and dest is left untouched.
      if (as_cells)
        (*as_cells)(1, stored) = v[std::size_t(i)];
      else
        dest(stored) = v[std::size_t(i)];
    }
  }
  return stored == 1600;
}

}  // namespace

void Read_Calibration_D20(std::string_view file_name, Detector_Calibration& calib) {
  start_calibration(calib, "D20", 1600, 1, true);
  fio::InputFile probe{fio::trim(file_name)};
  // file_lines cannot tell a missing file from an empty one, so opening is tested here; an empty
  // file fails later, at the positions.
  if (fio::len_trim(file_name) == 0 || !probe)
    return calibration_failure(calib, " Problems reading Calibration File for D20 Instrument", false);
  const auto lines = file_lines(file_name, 0);
  st().calibration_title = lines.empty() ? std::string() : lines[0];
  std::size_t l = 1;
  if (!d20_values(lines, l, calib.positions, nullptr))
    return calibration_failure(calib, " Problem reading cell positions of D20 detector", false);
  if (!d20_values(lines, l, calib.positions, &calib.efficiency))
    return calibration_failure(calib, " Problem reading efficiencies of D20 detector", false);
  finish_calibration(calib);
}

void Read_Calibration_File(std::string_view file_name, std::string_view instrument, Detector_Calibration& calib) {
  const std::string instr = upper(left_adjusted(instrument));
  if (instr == "D1A") return Read_Calibration_D1A(file_name, calib);
  if (instr == "D2B") return Read_Calibration_D2B(file_name, calib);
  if (instr == "D4") return Read_Calibration_D4(file_name, calib);
  if (instr == "D20") return Read_Calibration_D20(file_name, calib);
  // An unknown instrument also resets the caller's calibration, so no data from an earlier file
  // remain in it.
  calib = Detector_Calibration{};
  numor_error.clear();
  st().calibration_loaded = false;
  fail(" Problems reading Calibration File for " + fio::trim(instrument) + " Instrument");
}

}  // namespace murv
