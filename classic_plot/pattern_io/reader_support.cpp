// What every pattern reader shares: unit 1, line reads with their status, refusals, the
// point-limit and short-file reports, and the free-format and fixed-field value readers.
#include <charconv>
#include <cmath>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;

namespace {
// The reader is built on the first call and lives until the program ends, so each function here
// works on the same file and the same read position.
fio::LineReader& unit_one() {
  static fio::LineReader unit;
  return unit;
}
}  // namespace

fio::LineReader& unit1() { return unit_one(); }

bool open_unit1(std::string_view name) {
  fio::LineReader& u = unit_one();
  // A fresh reader drops the previous file and its read position. When the open then fails, this
  // reader stays in place for with_unit1_failure to ask for the reason.
  u = fio::LineReader();
  if (!u.open(std::string(name))) return false;
  u.set_unit_number(1);
  return true;
}

// Replacing the reader also discards its failure text, so a message that needs the reason must be
// built before this call.
void close_unit1() { unit_one() = fio::LineReader(); }

std::string with_unit1_failure(const std::string& message) {
  const std::string& reason = unit_one().failure();
  return reason.empty() ? message : message + " (" + reason + ")";
}

namespace reading {

void set_ier(int code) { tavimore_params().ier = code; }

bool next_line(std::string& line, std::size_t width) {
  if (!unit1().next(line)) {
    set_ier(fio::iostat::end_of_file);
    line.clear();
    return false;
  }
  // Longer records are cut but shorter ones are not padded, so a caller must check the length
  // before it takes fixed columns.
  if (line.size() > width) line.resize(width);
  set_ier(0);
  return true;
}

std::string file_name() { return tavimore_params().current_file_name.trim(); }

void refuse(const std::string& text, const std::string& log_line) {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box(fio::trim(text), "Tavimore message:" + file_name());
  if (p.log_file && !log_line.empty()) {
    write_log_file(log_line);
    write_log_file(" ");
  }
  p.Lecture_ok = false;
}

void too_many_points(int32_t count) {
  increase_maxpoints(count);
  tavimore_params().Lecture_ok = false;
}

void short_file(int32_t slot, int32_t read, int32_t announced) {
  Tavimore_params& p = tavimore_params();
  // Without sigma_arrays the deviations of every slot go to column 1.
  const int32_t col = p.sigma_arrays ? slot : 1;
  // With 3 points read of 5 announced, points 4 and 5 are filled; a negative count read starts the
  // filling at point 1.
  for (int32_t i = std::max(read, 0) + 1; i <= announced; ++i) {
    p.Y(i, slot) = 0.0f;
    p.sigY(i, col) = 1.0f;
  }
  if (p.log_file) {
    write_log_file(" => " + file_name() + ": " + std::to_string(read) + " points read of the " +
                   std::to_string(announced) + " announced; the others are set to 0");
    write_log_file(" ");
  }
}

void slots_kept(int32_t kept, const std::string& what) {
  Tavimore_params& p = tavimore_params();
  const std::string text = "! Only " + std::to_string(kept) + " " + what + " kept: Max_Patterns = " +
                           std::to_string(p.MaxCourbes) + " in Tavimore.set !";
  p.info_box = it::message_box(text, "Tavimore Warning!");
  if (p.log_file) {
    write_log_file(" => WARNING: " + text);
    write_log_file(" ");
  }
}

// A count of 100 gives 10, -25 gives 5, and 0 gives 1 so that an empty point does not get a zero
// deviation.
float counting_sigma(float y) {
  const float s = std::sqrt(std::fabs(y));
  return s <= 1.0e-5f ? 1.0f : s;
}

bool read_number(std::string_view token, float& v) {
  // The plain forms directly; the others (a leading "+", "d" exponents) through the
  // list-directed reader, which also refuses what is not a number.
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (first != last && *first != '+') {
    float r = 0;
    // from_chars stops at the first character it cannot use, so ptr must reach the end: "1.5d3"
    // stops at the d and goes on to the list reader. v is written only on success.
    const auto [ptr, ec] = std::from_chars(first, last, r);
    if (ec == std::errc() && ptr == last) {
      v = r;
      return true;
    }
  }
  float r = 0;
  if (!fio::read_list(token, r).ok()) return false;
  v = r;
  return true;
}

namespace {
bool separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }
}  // namespace

// Runs of separators count as one, so "1,,2" gives two values. Each call starts on a new record:
// with room for 3 values, the records "1 2" and "3 4" give 1, 2, 3 and the 4 is lost to the next
// call.
int32_t read_free_values(std::span<float> values) {
  std::size_t n = 0;
  std::string line;
  // Testing the room first keeps a full span from consuming one more record.
  while (n < values.size() && unit1().next(line)) {
    std::size_t i = 0;
    while (n < values.size()) {
      while (i < line.size() && separator(line[i])) ++i;
      if (i >= line.size()) break;
      // Only a slash that begins a field ends the record; one inside a token goes to read_number
      // with it.
      if (line[i] == '/') break;  // the rest of the record is no data
      std::size_t j = i;
      while (j < line.size() && !separator(line[j])) ++j;
      float v = 0;
      if (!read_number(std::string_view(line).substr(i, j - i), v)) {
        // The values before the bad one stay stored and counted; ier tells this stop from the end
        // of the file.
        set_ier(fio::iostat::bad_value);
        return static_cast<int32_t>(n);
      }
      values[n++] = v;
      i = j;
    }
  }
  set_ier(n < values.size() ? fio::iostat::end_of_file : 0);
  return static_cast<int32_t>(n);
}

// per_record must be at least 1, since with 0 no record would add a value and the loop would run
// to the end of the file.
int32_t read_fixed_values(std::string_view fmt, int32_t per_record, std::span<float> values) {
  const fio::Format& f = fio::format(fmt);
  std::size_t n = 0;
  std::string line;
  fio::InTargets targets;
  while (n < values.size() && unit1().next(line)) {
    // The last record may be partly used: 25 values at 10 a record take 10, 10 and 5.
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(per_record), values.size() - n);
    targets.clear();
    for (std::size_t j = 0; j < k; ++j) fio::add_target(targets, values[n + j]);
    if (!fio::read_items(line, f, targets).ok()) {
      set_ier(fio::iostat::bad_value);
      // n counts whole records only, so nothing from the failing record is included.
      return static_cast<int32_t>(n);
    }
    n += k;
  }
  set_ier(n < values.size() ? fio::iostat::end_of_file : 0);
  return static_cast<int32_t>(n);
}

}  // namespace reading

}  // namespace tvm
