// Free-format data files (Ins 0): comment lines, a line with Thmin, Step and Thmax (or the
// BANK line of one bank), then the intensities in free format. The variances are the counts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/data/kv_pattern_formats.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/list.h"

namespace kv {

namespace {

constexpr std::size_t Line_Width = 132;
constexpr int32_t Max_Heading_Lines = 8;  // lines that are neither comments nor a start line

bool is_comment(std::string_view line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }

// Columns first .. last (1-based) of a line, shorter when the line is.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

// "BANK" line: bank number and point count in columns 5-41, Thmin and Step in columns 47-90.
void read_bank_line(std::string_view line, int32_t n) {
  Pattern_Controls& c = pat(n);
  Data_State& d = data();
  int32_t bank = 0, npts = 0;
  float thmin = 0, step = 0;
  if (!fio::read_list(columns(line, 5, 41), bank, npts).ok() ||
      !fio::read_list(columns(line, 47, 90), thmin, step).ok() || npts < 1)
    intensity_file_error();
  d.Bank_No = bank;
  d.NPTS(n) = npts;
  c.Thmin = thmin;
  c.Step = step;
  c.Thmax = thmin + float(npts - 1) * step;
}

// The start line: Thmin, Step, Thmax, and the temperature after "TSAMP" when the line has one.
bool read_start_line(std::string_view line, int32_t n) {
  float thmin = 0, step = 0, thmax = 0;
  if (!fio::read_list(line, thmin, step, thmax).ok()) return false;
  Pattern_Controls& c = pat(n);
  Data_State& d = data();
  c.Thmin = thmin;
  c.Step = step;
  c.Thmax = thmax;
  if (const std::size_t k = line.find("TSAMP"); k != std::string_view::npos) {
    float t = 0;
    d.Tsample(n) = fio::read_list(line.substr(k + 5), t).ok() ? t : 0.0f;
  }
  d.NPTS(n) = scan_point_count(thmin, step, thmax, 1.5f);
  return true;
}

// Up to the line that fixes the scan, passing over comments and at most seven heading lines.
void read_scan_line(PatternRead& r) {
  std::string line;
  int32_t headings = 0;
  for (;;) {
    if (!r.in.next(line)) {
      Stop_Warning_Box(" End of file *.DAT ", 1);
      return;
    }
    if (line.size() > Line_Width) line.resize(Line_Width);
    if (is_comment(line)) continue;
    if (line.compare(0, 4, "BANK") == 0) return read_bank_line(line, r.n);
    if (read_start_line(line, r.n)) return;
    if (++headings >= Max_Heading_Lines) intensity_file_error();
  }
}

[[noreturn]] void refuse_count(int32_t n, std::size_t line, const std::string& why) { refuse_data_value(n, line, why); }

// One count as written: a plain decimal number (a comma, a repeat count or any other text is
// refused) that a float holds: finite, and at most 3.40282e+38 in size (a larger one would be
// stored as an infinite count).
float count_value(int32_t n, std::size_t line, std::string_view word) {
  // Most counts are whole numbers of a few digits: read at once.
  if (word.size() <= 9) {
    std::size_t i = word[0] == '-' || word[0] == '+' ? 1 : 0;
    int32_t v = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) v = 10 * v + (word[i] - '0');
    if (i == word.size() && (word.size() > 1 || (word[0] != '-' && word[0] != '+'))) {
      const int32_t signed_v = word[0] == '-' ? -v : v;
      return float(signed_v);
    }
  }
  std::string_view digits = word;
  if (digits.size() > 1 && digits[0] == '+') digits.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    // Beyond the range of a double (1e400) is a number all the same: refused below.
    if (ec == std::errc::result_out_of_range && end == digits.data() + digits.size()) v = HUGE_VAL;
    else refuse_count(n, line, "\"" + std::string(word) + "\" is not a count");
  }
  if (!std::isfinite(v) && ec != std::errc::result_out_of_range)
    refuse_count(n, line, "the count " + std::string(word) + " is not a finite number");
  if (!(std::abs(v) <= double(std::numeric_limits<float>::max())))
    refuse_count(n, line, "the count " + std::string(word) + " is out of range (at most 3.40282e+38 in size)");
  return float(v);
}

// Whether the words are a scan line of another pattern kept in the file: Thmin, Step and Thmax
// with a positive step, and no fourth number.
bool another_scan_line(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> w;
  for (std::string s; w.size() < 4 && in >> s;) w.push_back(s);
  if (w.empty() || w[0].rfind("BANK", 0) == 0) return !w.empty();
  double v[4] = {};
  for (std::size_t i = 0; i < w.size(); ++i) {
    char* end = nullptr;
    v[i] = std::strtod(w[i].c_str(), &end);
    if (*end != '\0') {
      if (i < 3) return false;
      break;
    }
    if (i == 3) return false;
  }
  return w.size() >= 3 && v[1] > 0.0 && v[2] > v[0];
}

// After the counts of a pattern that is the file's last to be read: blank lines, comments or
// further patterns (each beginning with its scan line); more counts are refused.
void check_after_counts(PatternRead& r, std::size_t announced) {
  std::string line;
  while (r.in.next(line)) {
    if (is_comment(line) || line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (another_scan_line(line)) return;
    refuse_count(r.n, r.in.line_number(), "more counts than the " + std::to_string(announced) + " the scan line announces");
  }
}

// The counts, npts of them, in free format over the lines after the scan line. When the next
// pattern reads on in the same file the reading stops at the line of the last count; else the
// rest of the file may hold blank lines and comments only.
void read_counts(PatternRead& r, std::span<float> y) {
  const int32_t n = r.n;
  const bool shared = n < dims().npatt && data_file_name(n + 1) == data_file_name(n);
  std::size_t k = 0;
  std::string_view line;
  while (k < y.size() && r.in.next_view(line)) {
    if (is_comment(line)) continue;
    const std::size_t at = r.in.line_number();
    for (std::size_t b = line.find_first_not_of(" \t\r"); b != std::string_view::npos;
         b = line.find_first_not_of(" \t\r", b)) {
      const std::size_t e = std::min(line.find_first_of(" \t\r", b), line.size());
      const float v = count_value(n, at, line.substr(b, e - b));
      if (k == y.size())
        refuse_count(n, at, "more counts than the " + std::to_string(y.size()) + " the scan line announces");
      y[k++] = v;
      b = e;
    }
  }
  if (k < y.size())
    refuse_count(n, r.in.line_number(), "the file ends after " + std::to_string(k) + " counts, the scan line announces " +
                                            std::to_string(y.size()));
  if (!shared) check_after_counts(r, y.size());
}

}  // namespace

void read_free_format(PatternRead& r) {
  const int32_t n = r.n;
  read_scan_line(r);
  const int32_t npts = data().NPTS(n);
  check_point_limit(npts);
  Refinement_Arrays& a = arrays();
  std::span<float> y = a.Y.column(n).first(std::size_t(npts));
  read_counts(r, y);
  std::span<float> var = a.VAR.column(n);
  std::copy(y.begin(), y.end(), var.begin());
  constant_step_abscissa(n);
}

}  // namespace kv
