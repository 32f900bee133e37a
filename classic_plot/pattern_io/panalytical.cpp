// The PANalytical readers of format 13 (UDF, JCAMP-DX JCP, CSV and XRDML, the last read
// line by line without an XML parser) and the old Philips scan files without extension.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;
using namespace reading;

namespace {

bool starts(const std::string& line, std::string_view key) { return line.compare(0, key.size(), key) == 0; }

// Columns a..b (1-based) of the line; empty when b < a.
std::string columns(const std::string& line, std::size_t a, std::size_t b) {
  if (b < a || a > line.size()) return "";
  return line.substr(a - 1, std::min(b, line.size()) - a + 1);
}

// A header value by free-format input; the item's message on a read error (an empty text
// leaves the value as it was).
template <class... T>
bool header_value(const std::string& text, const std::string& message, T&... values) {
  std::tuple<T...> copy{values...};
  const fio::Status s = std::apply([&](auto&... v) { return fio::read_list(text, v...); }, copy);
  set_ier(s.code);
  if (s.ok()) std::tie(values...) = copy;
  gestion_des_erreurs(file_name(), message);
  return tavimore_params().Lecture_ok;
}

void erroneous_format(bool with_log = true) {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box("! Erroneous format !", "Tavimore message: " + file_name());
  if (with_log && p.log_file) write_log_file(" => ! Erroneous format !"), write_log_file(" ");
  p.Lecture_ok = false;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The point count of the range, nearest whole number of steps plus one (0 when none).
int32_t range_points(float first, float last, float step) {
  const float q = (last - first) / step + 1.5f;
  if (!std::isfinite(q) || q <= 0.0f) return 0;
  return q < 2.0e9f ? static_cast<int32_t>(q) : std::numeric_limits<int32_t>::max();
}

// A header count above MaxPoints becomes MaxPoints, with the report; the reading goes on.
int32_t within_limit(int32_t n) {
  Tavimore_params& p = tavimore_params();
  if (n <= p.MaxPoints) return n;
  increase_maxpoints(p.MaxPoints);
  return p.MaxPoints;
}

void finish(int32_t k, int32_t n, bool steps) {
  Tavimore_params& p = tavimore_params();
  const int32_t col = p.sigma_arrays ? k : 1;
  for (int32_t i = 1; i <= n; ++i) {
    if (steps) p.X(i, k) = p.THmin + static_cast<float>(i - 1) * p.step;
    p.sigY(i, col) = counting_sigma(p.Y(i, k));
  }
  p.nombre_de_points(k) = n;
  p.Lecture_ok = true;
}

// Fixed fields of one record into values; the count read (0 when the record does not read).
int32_t fixed_record(const std::string& line, const std::string& fmt, std::span<float> values) {
  fio::InTargets targets;
  for (float& v : values) fio::add_target(targets, v);
  return fio::read_items(line, fmt, targets).ok() ? static_cast<int32_t>(values.size()) : 0;
}

bool refuse_range() {
  refuse("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
  return false;
}

// The UDF intensities: N / 8 lines of eight 8-character fields, then the partial line.
void udf_data(int32_t k, int32_t n) {
  Tavimore_params& p = tavimore_params();
  int32_t got = 0;
  std::string line;
  std::vector<float> v(8);
  for (int32_t l = 0; l < n / 8 && next_line(line); ++l) {
    if (fixed_record(line, "(7(F8.0,1X),F8.0)", v) == 8)
      for (float y : v) p.Y(++got, k) = y;
    else break;
  }
  p.npts = n - 8 * (n / 8);
  if (p.npts > 0 && got == 8 * (n / 8) && next_line(line)) {
    std::vector<float> rest(static_cast<std::size_t>(p.npts));
    if (fixed_record(line, "(" + std::to_string(p.npts) + "(F8.0,1X))", rest) == p.npts)
      for (float y : rest) p.Y(++got, k) = y;
  }
  if (got < n) short_file(k, got, n);
  finish(k, n, true);
}

}  // namespace

void data_panalytical_udf() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line;
  while (next_line(line)) {
    const std::size_t n = fio::len_trim(line);
    const auto value = [&](std::size_t from) { return columns(line, from, n >= 2 ? n - 2 : 0); };
    if (starts(line, "SampleIdent,")) {
      p.legend_main.text = value(13);
    } else if (starts(line, "LabdaAlpha1,")) {
      if (!header_value(value(23), "Error reading the " + quoted("LabdaAlpha1") + " value", p.alpha1)) return;
      p.longueur_d_onde(k) = p.alpha1;
    } else if (starts(line, "LabdaAlpha2,")) {
      if (!header_value(value(23), "Error reading the " + quoted("LabdaAlpha2") + " value", p.alpha2)) return;
    } else if (starts(line, "RatioAlpha21,")) {
      if (!header_value(value(14), "Error reading the " + quoted("RatioAlpha21") + " value", p.ratio_I)) return;
    } else if (starts(line, "DataAngleRange,")) {
      const std::string range = value(16);
      const std::size_t comma = range.find(',');
      if (comma == std::string::npos) return void(p.Lecture_ok = false);
      if (!header_value(range.substr(0, comma), "Error reading the " + quoted("2Thmin") + " value", p.THmin)) return;
      if (!header_value(fio::trim(range.substr(comma + 1)), "Error reading the " + quoted("2Thmax") + " value", p.THmax))
        return;
    } else if (starts(line, "ScanStepSize,")) {
      if (!header_value(value(14), "Error reading the " + quoted("ScanStepSize") + " value", p.step)) return;
      p.nombre_de_points(k) = within_limit(range_points(p.THmin, p.THmax, p.step));
    } else if (starts(line, "RawScan")) {
      if (p.nombre_de_points(k) < 1) return void(refuse_range());
      return udf_data(k, p.nombre_de_points(k));
    }
  }
  erroneous_format();
}

void data_panalytical_jcp() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  int32_t declared = 0, n = 0;
  std::string line;
  auto message = [](const char* key) { return "Error reading the " + quoted(key) + " line"; };
  while (next_line(line)) {
    const std::size_t end = fio::len_trim(line);
    if (starts(line, "## TITLE=")) {
      p.legend_main.text = columns(line, 10, end);
    } else if (starts(line, "##$WAVELENGTH ALPHA1=")) {
      if (!header_value(columns(line, 22, end), message("##$WAVELENGTH ALPHA1="), p.alpha1)) return;
      p.longueur_d_onde(k) = p.alpha1;
    } else if (starts(line, "##$WAVELENGTH ALPHA2=")) {
      if (!header_value(columns(line, 22, end), message("##$WAVELENGTH ALPHA2="), p.alpha2)) return;
    } else if (starts(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      if (!header_value(columns(line, 34, end), message("##$INTENSITY RATIO ALPHA2/ALPHA1="), p.ratio_I)) return;
    } else if (starts(line, "## FIRSTX=")) {
      if (!header_value(columns(line, 11, end), message("## FIRSTX="), p.THmin)) return;
    } else if (starts(line, "## LASTX= ")) {
      if (!header_value(columns(line, 11, end), message("## LASTX="), p.THmax)) return;
    } else if (starts(line, "## DELTAX=")) {
      if (!header_value(columns(line, 11, end), message("## DELTAX="), p.step)) return;
    } else if (starts(line, "## NPOINTS=")) {
      if (!header_value(columns(line, 12, end), message("## NPOINTS="), declared)) return;
      declared = within_limit(declared);
    } else if (starts(line, "## XYDATA= X++<Y..Y>")) {
      // Five intensities a line after the line's first angle; the points read are kept up
      // to the declared count.
      n = 0;
      std::vector<float> v(6);
      while (n < declared && next_line(line)) {
        if (fixed_record(line, "(F9.3,1X,5F11.3)", v) != 6) {
          unit1().backspace();  // a header line again
          break;
        }
        for (int32_t j = 0; j < 5 && n < declared; ++j) {
          ++n;
          p.X(n, k) = v[0] + static_cast<float>(j) * p.step;
          p.Y(n, k) = v[static_cast<std::size_t>(j) + 1];
        }
      }
      if (n < declared) short_file(k, n, declared);
      for (int32_t i = n + 1; i <= declared; ++i) p.X(i, k) = p.THmin + static_cast<float>(i - 1) * p.step;
      n = declared;
      p.Lecture_ok = true;
    } else if (starts(line, "## END=")) {
      return finish(k, n, false);
    }
  }
  erroneous_format();
}

void data_panalytical_csv() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line;
  auto message = [](const char* key) { return "Error reading the " + quoted(key) + " line"; };
  while (next_line(line)) {
    const std::size_t end = fio::len_trim(line);
    if (starts(line, "Title 1")) {
      p.legend_main.text = columns(line, 9, end);
    } else if (starts(line, "K-Alpha1 wavelength")) {
      if (!header_value(columns(line, 21, end), message("K-Alpha1 wavelength"), p.alpha1)) return;
      p.longueur_d_onde(k) = p.alpha1;
    } else if (starts(line, "K-Alpha2 wavelength")) {
      if (!header_value(columns(line, 21, end), message("K-Alpha2 wavelength"), p.alpha2)) return;
    } else if (starts(line, "Ratio K-Alpha2/K-Alpha1")) {
      if (!header_value(columns(line, 25, end), message("Ratio K-Alpha2/K-Alpha1"), p.ratio_I)) return;
    } else if (starts(line, "Data angle range")) {
      if (!header_value(columns(line, 18, end), message("Data angle range"), p.THmin, p.THmax)) return;
    } else if (starts(line, "Scan step size")) {
      if (!header_value(columns(line, 16, end), message("Scan step size"), p.step)) return;
    } else if (starts(line, "No. of points")) {
      int32_t n = 0;
      if (!header_value(columns(line, 15, end), message("No. of points"), n)) return;
      p.nombre_de_points(k) = within_limit(n);
    } else if (starts(line, "[Scan points]")) {
      if (!next_line(line)) return erroneous_format();
      const int32_t n = std::max(p.nombre_de_points(k), 0);
      int32_t got = 0;
      while (got < n && next_line(line)) {
        float x = 0, y = 0;
        if (!fio::read_list(line, x, y).ok()) break;
        ++got;
        p.X(got, k) = x, p.Y(got, k) = y;
      }
      if (got < n) {
        for (int32_t i = got + 1; i <= n; ++i) p.X(i, k) = got > 0 ? p.X(got, k) : 0.0f;
        short_file(k, got, n);
      }
      return finish(k, n, false);
    }
  }
  erroneous_format();
}

namespace {

// Reads on until a line holds the marker; false after its message at the end of the file.
bool find_marker(std::string& line, const std::string& marker, std::size_t& at) {
  while (next_line(line, std::string::npos)) {
    at = line.find(marker);
    if (at != std::string::npos) return true;
  }
  set_ier(fio::iostat::bad_value);
  gestion_des_erreurs(file_name(), " " + quoted(marker) + " string has not been found");
  return false;
}

// The number between a marker at `at` (of `length` characters) and its closing tag.
bool position_value(const std::string& line, std::size_t at, std::size_t length, const std::string& close,
                    float& value, const char* what) {
  const std::size_t start = at + length, stop = line.find(close, start);
  const std::string text = line.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
  float v = 0;
  if (fio::trim(fio::adjustl(text)).empty() || !fio::read_list(text, v).ok()) {
    refuse(std::string("! The XRDML ") + what + " position is not a number !",
           std::string(" => ! The XRDML ") + what + " position is not a number !");
    return false;
  }
  value = v;
  return true;
}

}  // namespace

void data_panalytical_xrdml() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line;
  std::size_t at = 0;
  if (!find_marker(line, "<positions axis=\"2Theta\" unit=\"deg\">", at)) return;
  if (!find_marker(line, "<startPosition>", at) ||
      !position_value(line, at, 15, "</startPosition>", p.THmin, "start"))
    return;
  if (!find_marker(line, "<endPosition>", at) || !position_value(line, at, 13, "</endPosition>", p.THmax, "end"))
    return;
  const std::string open = "<intensities unit=\"counts\">";
  if (!find_marker(line, open, at)) return;
  std::string values;
  std::size_t from = at + open.size();
  while (true) {
    const std::size_t close = line.find("</intensities>", from), bang = line.find('!', from);
    const std::size_t stop = close != std::string::npos ? close : bang;
    if (stop == std::string::npos) return erroneous_format(false);
    values = fio::trim(values) + " " + fio::trim(line.substr(from, stop - from));
    if (close != std::string::npos) break;
    if (!next_line(line, std::string::npos)) return erroneous_format(false);
    from = 0;
  }
  int32_t n = 0;
  nombre_de_colonnes(fio::trim(values), n);
  std::vector<float> y(static_cast<std::size_t>(std::max(n, 0)));
  if (n < 1 || !fio::read_list(values, y).ok()) return erroneous_format(false);
  n = within_limit(n);
  // One value has no step.
  p.step = n > 1 ? (p.THmax - p.THmin) / static_cast<float>(n - 1) : 0.0f;
  for (int32_t i = 1; i <= n; ++i) p.Y(i, k) = y[static_cast<std::size_t>(i - 1)];
  finish(k, n, true);
}

namespace {

// The next value, alone on its line; false at the end of the file or an unreadable line.
bool next_value(float& v) {
  std::string line;
  if (!next_line(line)) return false;
  return fio::read_list(line, v).ok();
}

}  // namespace

void data_old_philips() {
  Tavimore_params& p = tavimore_params();
  const int32_t first = p.Npat;
  int32_t slot = first, scan = 0;
  while (true) {
    float count = 0, number = 0, monitor = 0, low = 0, high = 0;
    if (!next_value(count)) break;
    if (!next_value(number)) break;
    scan = static_cast<int32_t>(number);
    const int32_t target = first + scan - 1;
    if (scan < 1 || target > p.MaxCourbes) {
      slots_kept(slot - first + 1, "scans");
      break;
    }
    slot = target;
    p.npts = static_cast<int32_t>(count) + 1;
    if (p.npts > p.MaxPoints) return too_many_points(p.npts);
    if (!next_value(monitor) || !next_value(low) || !next_value(high)) return erroneous_format();
    p.Moniteur(slot) = monitor;
    p.THmin = 0.1f * low, p.THmax = 0.1f * high;
    p.step = (p.THmax - p.THmin) / (static_cast<float>(p.npts) - 1.5f);
    int32_t got = 0;
    for (float y = 0; got < p.npts && next_value(y);) p.Y(++got, slot) = y;
    if (got < p.npts) short_file(slot, got, p.npts);
    p.Npat = slot;
    finish(slot, p.npts, true);
  }
  p.file_type.Old_Philips_multi = scan > 1;
  p.Npat = slot;
  p.Lecture_ok = true;
}

}  // namespace tvm
