// The CPI reader (a fixed header, then one intensity a line after SCANDATA), the two Rigaku
// exports (tab-separated keyword lines, then X-Y pairs or intensities only) and the report
// every reader gives when a file holds more points than the store takes.
#include <cmath>
#include <limits>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;
using namespace reading;

namespace {

// A read that failed: the check's message with the item's text, Lecture_ok false.
bool fail_read(const std::string& what) {
  set_ier(fio::iostat::bad_value);
  gestion_des_erreurs(file_name(), what);
  return false;
}

// The next line, which must exist; a missing one is a read error of the item.
bool line_of(std::string& line, const std::string& what, std::size_t width = 132) {
  return next_line(line, width) || fail_read(what);
}

template <class T>
bool value_of(const std::string& text, T& value, const std::string& what) {
  T v{};
  if (!fio::read_list(text, v).ok()) return fail_read(what);
  value = v;
  return true;
}

std::string field_check(const std::string& keyword) { return "Error readind the \"" + keyword + "\" field"; }

void set_sigmas(int32_t k, int32_t n) {
  Tavimore_params& p = tavimore_params();
  for (int32_t i = 1; i <= n; ++i) p.sigY(i, 1) = counting_sigma(p.Y(i, k));
}

void equal_steps(int32_t k, int32_t n) {
  Tavimore_params& p = tavimore_params();
  for (int32_t i = 1; i <= n; ++i) p.X(i, k) = p.THmin + static_cast<float>(i - 1) * p.step;
}

// A keyword line: the text before the first TAB (which must come after the first
// character) and the rest; false for lines that are not keyword lines.
bool keyword_line(const std::string& line, std::string& keyword, std::string& rest) {
  const std::size_t tab = line.find('\t', 1);
  if (line.empty() || tab == std::string::npos) return false;
  keyword = line.substr(0, tab);
  rest = line.substr(tab + 1);
  return true;
}

bool comment(const std::string& line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }

}  // namespace

void increase_maxpoints(int32_t count) {
  Tavimore_params& p = tavimore_params();
  p.info_text = "! NPTS = " + std::to_string(count) + ". Please increase Max_Points in \"tavimore.set !";
  p.info_box = it::message_box(p.info_text.trim(), "Tavimore message:");
  if (p.log_file) {
    write_log_file(" => ! Increase Max_Points in \"Tavimore.set\" to plot all data points !");
    write_log_file(" ");
  }
  p.Lecture_ok = false;
}

// Format 12: comment, 2theta min and max, step, target, wavelength, then after the
// SCANDATA line one intensity a line.
void data_cpi() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line;
  if (!line_of(line, ": line 1 (comment)")) return;
  if (!line_of(line, ": line 2 (2Theta_min) ") || !value_of(line, p.THmin, ": line 2 (2Theta_min) ")) return;
  if (!line_of(line, ": line3 (2Theta_max") || !value_of(line, p.THmax, ": line3 (2Theta_max")) return;
  if (p.THmin >= p.THmax) {
    p.info_box = it::message_box("! THmin <= THmax !", "Tavimore message: " + file_name());
    if (p.log_file) write_log_file(" => Problem: ! THmin <= THmax ! "), write_log_file(" ");
    p.Lecture_ok = false;
    return;
  }
  if (!line_of(line, ": line 4 (2theta_step)") || !value_of(line, p.step, ": line 4 (2theta_step)")) return;
  const float q = (p.THmax - p.THmin) / p.step + 1.5f;
  const int32_t n = std::isfinite(q) && q > 0.0f ? (q < 2.0e9f ? static_cast<int32_t>(q) : std::numeric_limits<int32_t>::max()) : 0;
  p.nombre_de_points(k) = n;
  if (n > p.MaxPoints) {
    p.nombre_de_points(k) = p.MaxPoints;
    too_many_points(p.MaxPoints);
    return;
  }
  if (n < 2) {
    refuse("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
    return;
  }
  if (!line_of(line, ": line 5 (target) ")) return;
  float wave = 0;
  if (!line_of(line, ": line 6 (wavelength) ") || !value_of(line, wave, ": line 6 (wavelength) ")) return;
  p.longueur_d_onde(k) = wave;
  do {
    if (!next_line(line, 132)) {
      refuse("! No SCANDATA line: no intensities !", " => ! No SCANDATA line in the file !");
      return;
    }
  } while (line.substr(0, 8) != "SCANDATA");
  int32_t got = 0;
  while (got < n && next_line(line, 132)) {
    float y = 0;
    if (!value_of(line, y, "Error reading intensity " + std::to_string(got + 1))) return;
    p.Y(++got, k) = y;
  }
  equal_steps(k, n);
  if (got < n) short_file(k, got, n);
  set_sigmas(k, n);
  p.Lecture_ok = true;
}

// Format 15, text export: Sample, Start, Stop and Step lines (tab-separated), then X-Y
// pairs; a file without a Step line is data from its first line.
void data_rigaku_txt() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line, keyword, value;
  while (true) {
    if (!next_line(line, 256)) {
      unit1().rewind();
      break;
    }
    line = fio::adjustl(line);
    if (!keyword_line(line, keyword, value)) continue;
    if (keyword == "Sample") p.legend_main.text = fio::trim(value);
    else if (keyword == "Start" && !value_of(value, p.THmin, field_check("Start"))) return;
    else if (keyword == "Stop" && !value_of(value, p.THmax, field_check("Stop"))) return;
    else if (keyword == "Step") {
      if (!value_of(value, p.step, field_check("Step"))) return;
      break;
    }
  }
  int32_t n = 0;
  while (next_line(line, 256)) {
    line = fio::adjustl(line);
    int32_t letter = 0;
    test_alpha_character(line, letter);
    if (fio::len_trim(line) == 0 || comment(line) || letter) continue;
    if (n == p.MaxPoints) {
      too_many_points(p.MaxPoints + 1);
      return;
    }
    std::size_t sep = line.find('\t');
    if (sep == std::string::npos) sep = line.find(',');
    float x = 0, y = 0;
    if (sep != std::string::npos && sep >= 1) {
      if (!value_of(line.substr(0, sep), x, "Error reading X data")) return;
      if (!value_of(line.substr(sep + 1), y, "Error reading Y data")) return;
    } else {
      if (!fio::read_list(line, x, y).ok()) return void(fail_read("Error reading X and Y data"));
    }
    ++n;
    p.X(n, k) = x, p.Y(n, k) = y;
    p.sigY(n, 1) = counting_sigma(y);
  }
  if (n == 0) {
    refuse("! No data point in the file !", " => ! No data point in the file !");
    return;
  }
  p.nombre_de_points(k) = n;
  p.THmin = p.X(1, k);
  p.THmax = p.X(n, k);
  // One point has no step.
  p.step = n > 1 ? (p.THmax - p.THmin) / static_cast<float>(n - 1) : 0.0f;
  p.Lecture_ok = true;
}

// Format 15, ASC file: starred keyword lines with "=" values, then intensities only.
void data_rigaku_asc() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line, keyword, value;
  int32_t declared = -1;
  bool data = false;
  while (!data) {
    if (!next_line(line, 256)) {
      refuse("! No intensities in the file !", " => ! No intensities in the file !");
      return;
    }
    line = fio::adjustl(line);
    if (line.substr(0, 4) == "*END" || line.substr(0, 4) == "*EOF") break;
    if (!keyword_line(line, keyword, value)) continue;
    const std::size_t eq = line.find('=');
    value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    const std::string check = field_check(keyword);
    if (keyword == "*SAMPLE") {
      p.legend_main.text = fio::trim(fio::adjustl(value));
    } else if (keyword == "*WAVE_LENGTH1") {
      if (!value_of(value, p.alpha1, check)) return;
      p.longueur_d_onde(k) = p.alpha1;
    } else if (keyword == "*WAVE_LENGTH2") {
      if (!value_of(value, p.alpha2, check)) return;
    } else if (keyword == "*START") {
      if (!value_of(value, p.THmin, check)) return;
    } else if (keyword == "*STOP") {
      if (!value_of(value, p.THmax, check)) return;
    } else if (keyword == "*STEP") {
      if (!value_of(value, p.step, check)) return;
    } else if (keyword == "*COUNT") {
      if (!value_of(value, declared, check)) return;
      if (declared > p.MaxPoints) return too_many_points(declared);
      data = true;
    }
  }
  // The intensities, never beyond the declared count or the store's limit.
  const int32_t room = declared >= 0 ? declared : p.MaxPoints;
  int32_t n = 0;
  while (next_line(line, 256)) {
    line = fio::adjustl(line);
    if (fio::len_trim(line) == 0 || comment(line)) continue;
    if (line.substr(0, 4) == "*END") break;
    for (char& c : line)
      if (c == ',') c = ' ';
    int32_t columns = 0;
    nombre_de_colonnes(line, columns);
    std::vector<float> values(static_cast<std::size_t>(columns));
    if (!fio::read_list(line, values).ok()) return void(fail_read("Error reading Y data"));
    for (float v : values) {
      if (n == room) {
        if (declared < 0) return too_many_points(p.MaxPoints + 1);
        break;
      }
      p.Y(++n, k) = v;
    }
  }
  const int32_t count = declared >= 0 ? declared : n;
  if (count < 1) {
    refuse("! No intensities in the file !", " => ! No intensities in the file !");
    return;
  }
  p.npts = count;
  equal_steps(k, count);
  if (n < count) short_file(k, n, count);
  set_sigmas(k, count);
  p.nombre_de_points(k) = count;
  p.Lecture_ok = true;
}

}  // namespace tvm
