// UXD data files (Ins 9): a header of "_KEY = value" lines up to a data-block keyword, then
// lines of intensities, with or without a 2theta column, separated by blanks, TABs, ";" or
// ",". Consecutive patterns of one file take its consecutive blocks.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/data/kv_pattern_formats.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace kv {

namespace {

constexpr std::size_t Line_Width = 132;
constexpr float Tiny = 1.0e-5f;

[[noreturn]] void uxd_error() {
  Stop_Warning_Box(" Error on Socabim UXD Intensity file, check your instr parameter! ", 1);
  throw fio::ProgramStop("", 1);
}

std::string uxd_line(PatternRead& r) {
  std::string line;
  if (!r.in.next(line)) uxd_error();
  if (line.size() > Line_Width) line.resize(Line_Width);
  return line;
}

struct UxdBlock {
  bool two_theta = false;  // a 2theta column before the intensities
  bool cps = false;        // counts per second, converted with the step time
  bool skip_line = false;  // the keyword line has "=": the line after it is skipped
};

// The value text of a key line: after the first "=", or the whole line without one.
std::string_view key_value(std::string_view line) {
  const std::size_t k = line.find('=');
  return fio::trim_view(k == std::string_view::npos ? line : line.substr(k + 1));
}

bool is_blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// A header value read as a number; a value that is not one stops as a read error of the line.
template <class T>
void read_key(PatternRead& r, std::string_view line, T& target) {
  const std::string_view v = key_value(line);
  if (is_blank(v)) return;
  T x{};
  if (!fio::read_list(v, x).ok()) profile_read_error(int32_t(r.in.line_number()));
  target = x;
}

// The header up to the data-block keyword, echoed to the listing.
UxdBlock read_uxd_header(PatternRead& r, float& step_time, bool& has_step_time, int32_t& step_count) {
  const int32_t n = r.n;
  Pattern_Controls& c = pat(n);
  for (;;) {
    const std::string line = uxd_line(r);
    r.listing << "    " << fio::trim_view(line) << '\n';
    const std::string_view s = line;
    const bool eq = s.find('=') != std::string_view::npos;
    if (s.starts_with("_COUNTS")) return {false, false, eq};
    if (s.starts_with("_CPS")) return {false, true, eq};
    if (s.starts_with("_2THETACOUNTS")) return {true, false, eq};
    if (s.starts_with("_2THETACPS")) return {true, true, eq};
    if (s.starts_with("_2THETA") || s.starts_with("_START")) {
      read_key(r, s, c.Thmin);
    } else if (s.starts_with("_STEPSIZE")) {
      read_key(r, s, c.Step);
    } else if (s.starts_with("_STEPTIME")) {
      const std::string_view v = key_value(s);
      if (!is_blank(v)) {
        read_key(r, s, step_time);
        has_step_time = true;
      }
    } else if (s.starts_with("_STEPCOUNT")) {
      // The limit test reads the count, and a block that gives fewer points is cut short; a
      // count that cannot be read is passed over.
      int32_t count = 0;
      if (fio::read_list(key_value(s), count).ok()) {
        check_point_limit(count);
        step_count = count;
      }
    }
  }
}

// Stores one intensity as point k + 1.
void store_point(int32_t n, int32_t& k, float v) {
  check_point_limit(k + 1, true);
  ++k;
  arrays().Y(k, n) = v;
}

// One data line; false when it does not give its values as numbers (the data end there).
bool read_data_line(int32_t n, std::string_view line, char sep, std::size_t fields, const UxdBlock& b, int32_t& k) {
  if (is_blank(line)) return false;
  std::vector<float> values;
  if (sep != 0) {
    std::size_t pos = 0;
    for (std::size_t f = 0; f < fields && pos <= line.size(); ++f) {
      const std::size_t e = f + 1 == fields ? std::string_view::npos : line.find(sep, pos);
      const std::string_view field = e == std::string_view::npos ? line.substr(pos) : line.substr(pos, e - pos);
      pos = e == std::string_view::npos ? line.size() + 1 : e + 1;
      if (is_blank(field)) continue;  // an empty field, as after a trailing separator
      float v = 0;
      if (!fio::read_list(field, v).ok()) return false;
      values.push_back(v);
    }
  } else {
    std::size_t words = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
      if (line[i] != ' ' && line[i] != '\t' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) ++words;
    values.resize(words);
    if (!fio::read_list(line, std::span<float>(values)).ok()) return false;
  }
  if (values.empty()) return false;
  for (std::size_t i = b.two_theta ? 1 : 0; i < values.size(); ++i) store_point(n, k, values[i]);
  return true;
}

}  // namespace

void Read_Uxd_File(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  r.listing << "\n => Reading intensity in a UXD file, the heading of the file is written below:\n\n";
  float step_time = 1.0f;
  bool has_step_time = false;
  int32_t step_count = 0;
  const UxdBlock b = read_uxd_header(r, step_time, has_step_time, step_count);
  if (b.skip_line) uxd_line(r);
  // The separator and the fields a line comes from the first data line, which is read again.
  const std::string first = uxd_line(r);
  char sep = 0;
  for (const char s : {'\t', ';', ','})
    if (first.find(s) != std::string::npos) {
      sep = s;
      break;
    }
  const std::size_t fields = sep == 0 ? 0 : std::size_t(std::count(first.begin(), first.end(), sep)) + 1;
  r.in.backspace();
  int32_t k = 0;
  std::string line;
  while (r.in.next(line)) {
    if (line.size() > Line_Width) line.resize(Line_Width);
    if (!read_data_line(n, line, sep, fields, b, k)) break;
  }
  check_too_few_points(n, k, 1);
  if (k < step_count)
    refuse_data_value(n, r.in.line_number(),
                      "the block ends after " + std::to_string(k) + " of its " + std::to_string(step_count) +
                          " points (_STEPCOUNT)");
  check_observed(r, a.Y.column(n).first(std::size_t(k)), Observed::count);
  d.NPTS(n) = k;
  c.Thmax = c.Thmin + float(k - 1) * c.Step;
  if (b.cps) {
    if (has_step_time) {
      for (int32_t i = 1; i <= k; ++i) a.Y(i, n) *= step_time;
    } else {
      r.listing << " => UXD: no _STEPTIME, CPS values taken as counts\n";
    }
  }
  for (int32_t i = 1; i <= k; ++i) a.VAR(i, n) = a.Y(i, n);
  std::span<float> var = a.VAR.column(n).first(std::size_t(dims().MaxPOINT));
  for (float& v : var)
    if (v <= Tiny) v = 1.0f;
  constant_step_abscissa(n);
}

}  // namespace kv
