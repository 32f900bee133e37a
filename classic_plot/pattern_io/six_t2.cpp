// The 6T2 single-crystal diffractometer reader: one pattern per scan (a FILE line, a
// seven-line header, then the points of a Q, two-theta or omega scan). A file of several
// scans sizes the store for itself and starts the plot afresh.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/format.h"
#include "runtime/list.h"
#include "runtime/numeric.h"

namespace tvm {

namespace it = kit::items;
using namespace reading;

namespace {

using Vec3 = std::array<float, 3>;

// Scan kinds of the header's line S+4.
constexpr int32_t q_scan = 0, two_theta_scan = 1, omega_scan = 2;
// Patterns the store keeps at least when it is sized for a file.
constexpr int32_t min_slots = 5;

// The shared way out of a reading: the box, then the log line and a blank one when a log file is
// kept, then Lecture_ok cleared. It does not stop anything by itself, so its callers return
// straight after it.
void box_and_log(const std::string& text, const std::string& title, const std::string& log_line) {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box(text, title);
  if (p.log_file) write_log_file(log_line), write_log_file(" ");
  p.Lecture_ok = false;
}

void erroneous_format() { box_and_log("=> Erroneous format !", "Tavimore message: 6T2 data", " => Erroneous format !"); }
void data_line_problem() { box_and_log("! Problem !", "Tavimore message: " + file_name(), " => ! Problem !"); }

// The word has to start in column 1: a line with a blank before FILE is passed over like any other
// line.
bool is_file_line(const std::string& line) { return line.substr(0, 4) == "FILE"; }

// First pass: the scans and the largest declared point count; false on an unreadable count.
bool count_scans(int32_t& scans, int32_t& largest) {
  std::string line;
  scans = largest = 0;
  while (next_line(line)) {
    if (!is_file_line(line)) continue;
    ++scans;
    int32_t n = 0;
    // The count opens the second line after the FILE line, so the first of the two is read only to
    // be skipped.
    if (!next_line(line) || !next_line(line) || !fio::read_list(line, n).ok()) return false;
    largest = std::max(largest, n);
  }
  return true;
}

// The store sized for the scans (at least five slots), set up as at start, the loading's
// own values kept across.
void size_store_for(int32_t scans, int32_t largest) {
  Tavimore_params& p = tavimore_params();
  // These values are copied out before the arrays go and the settings are read again, then put
  // back below.
  const int32_t format = p.Num_file_format, on_screen = p.num_file_on_screen;
  const fio::PathText name = p.current_file_name;
  const bool by_command_line = p.run_Tavimore_by_command_line;
  deallocate_arrays();
  // Twice what the file needs, with a floor: 2 scans give max(5, 4) = 5 slots, 4 scans give 8, and
  // a largest count of 101 gives 202 rows. The floor of 1 covers a file whose counts are zero or
  // negative.
  p.MaxCourbes = std::max(min_slots, 2 * scans);
  p.MaxPoints = std::max(1, 2 * largest);
  allocate_arrays();
  allocate_tmp_arrays();
  read_tavimore_set(0);
  definition_couleurs();
  init_param();
  p.sup_file = true;
  p.current_file_name = name;
  p.scroll_name.selected = name;
  p.scroll_name.raw = name;
  get_name_directory(name.view(), p.current_file, p.data_directory);
  p.file_type.multi_scans = true;
  p.Num_file_format = format;
  p.num_file_on_screen = on_screen;
  p.run_Tavimore_by_command_line = by_command_line;
}

// Run after size_store_for, because the extents come from MaxPoints and MaxCourbes. What the
// arrays held is dropped: they are released first and allocated anew for every slot.
void fresh_sigma_arrays() {
  Tavimore_params& p = tavimore_params();
  for (auto* a : {&p.sigma, &p.raw_sigma})
    if (a->allocated()) a->deallocate();
  if (p.sigY.allocated()) p.sigY.deallocate();
  p.sigY.allocate_extents({p.MaxPoints, p.MaxCourbes});
  p.sigma.allocate_extents({p.MaxCourbes});
  p.raw_sigma.allocate_extents({p.MaxCourbes});
  p.sigma_arrays = true;
}

// "#k (   h   k   l)" for patterns 1 to 99999.
std::string scan_title(int32_t k, const Vec3& position) {
  // Each index is rounded to the nearest integer and set in four columns: pattern 3 at (0.98, 0,
  // 2) gives "#3 (   1   0   2)".
  if (k >= 100000) return "";
  std::string t = "#" + std::to_string(k) + " (";
  for (float v : position) t += fio::edit_i(fio::nint(v), 4);
  return t + ")";
}

// One point of a Q scan: Qh, Qk, Ql, counts, monitor in fixed fields.
bool q_point(const std::string& line, Vec3& q, float& counts, float& monitor) {
  // The widths 7, 7, 7, 6 and 7 cover 34 columns. Reading by column keeps neighbouring numbers
  // apart even when no blank stands between them.
  return fio::read(line, "(F7.3,F7.3,F7.3,F6.0,F7.0)", q[0], q[1], q[2], counts, monitor).ok();
}

}  // namespace

// The n points of one scan into pattern Npat; a refusal leaves Lecture_ok false.
void read_6t2_scan(int32_t kind, int32_t n, const Vec3& position, Vec3& q, Vec3& difference) {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  if (kind != q_scan && kind != two_theta_scan && kind != omega_scan) return;
  // Tested before the first point is stored, since the loop writes rows 1 to n of the pattern's
  // column.
  if (n > p.MaxPoints) return too_many_points(n);
  std::vector<float> monitor;
  // A negative count would turn into a huge size in the cast, hence the floor of 0.
  monitor.reserve(static_cast<std::size_t>(std::max(n, 0)));
  int32_t direction = -1, read = 0;
  std::string line;
  p.Lecture_ok = true;
  for (int32_t i = 1; i <= n; ++i) {
    // The end of the file is no refusal here: the loop stops, `read` keeps the number of points
    // stored, and the tail is dealt with after the legends.
    if (!next_line(line)) break;
    float x = 0, y = 0;
    if (kind == q_scan) {
      float m = 0;
      if (!q_point(line, q, y, m)) return data_line_problem();
      // The normalisation below divides by each monitor, so a value near zero is refused before it
      // can be stored.
      if (m < 0.01f)
        return box_and_log("! Problem with monitor value !", "Tavimore message:" + file_name(),
                           " => ! Problem with monitor value!");
      if (i == 1) {
        // The first point tells which index is scanned: the first one more than 0.01 away from the
        // header's position. With position (1, 0, 2) and a first point at (0.95, 0, 2) the
        // differences are (0.05, 0, 0), so direction is 0 and x is Qh. When no index differs there
        // is no axis, and the scan is refused.
        for (int32_t c = 0; c < 3; ++c) difference[c] = std::fabs(position[c] - q[c]);
        for (int32_t c = 0; c < 3 && direction < 0; ++c)
          if (difference[c] > 0.01f) direction = c;
        if (direction < 0) return box_and_log("! Problem with Q scan", "Tavimore message: " + file_name(), " => ! Problem !");
      }
      monitor.push_back(m);
      x = q[static_cast<std::size_t>(direction)];
    } else {
      int32_t a = 0, b = 0, c = 0, d = 0;
      // Four integers, then the counts. The first integer serves a two-theta scan and the second
      // an omega scan, both in hundredths: 2050 becomes 20.5.
      if (!fio::read_list(line, a, b, c, d, y).ok()) return data_line_problem();
      x = 0.01f * static_cast<float>(kind == two_theta_scan ? a : b);
    }
    p.X(i, k) = x, p.Y(i, k) = y;
    p.sigY(i, k) = counting_sigma(y);
    read = i;
  }
  // Counts normalised to the mean monitor of the points read.
  if (kind == q_scan && read > 0) {
    // With monitors 100 and 300 the mean is 200: 50 counts at monitor 100 become 100, and 60
    // counts at monitor 300 become 40. The sigma takes the same factor, so the relative error of a
    // point does not change.
    float total = 0;
    for (float m : monitor) total += m;
    if (total > 0) {
      const float mean = total / static_cast<float>(read);
      for (int32_t i = 1; i <= read; ++i) {
        const float m = monitor[static_cast<std::size_t>(i - 1)];
        p.Y(i, k) = mean * p.Y(i, k) / m;
        p.sigY(i, k) = mean * p.sigY(i, k) / m;
      }
    }
    static const char* const titles[] = {" Qh (r.l.u.)", " Qk (r.l.u.)", " Ql (r.l.u.)"};
    // Here direction is 0, 1 or 2: read > 0 means that the first point passed the axis test.
    p.legend_X.text = titles[direction];
    p.X_space = 7;
    p.data_2theta = false;
  } else if (kind == two_theta_scan) {
    p.X_space = 1;
  } else if (kind == omega_scan) {
    p.legend_X.text = " Omega (deg.)";
    p.X_space = 6;
    p.data_2theta = false;
  }
  if (read < n) {
    // Rows without a data line repeat the last abscissa: with 5 points read of 8, rows 6 to 8 take
    // X(5). The caller still counts n points, so the upper limit it later takes from X(n) is the
    // last value read.
    for (int32_t i = read + 1; i <= n; ++i) p.X(i, k) = read > 0 ? p.X(read, k) : 0.0f;
    short_file(k, read, n);
  }
  p.Lecture_ok = true;
}

// Format 57.
void read_6t2() {
  Tavimore_params& p = tavimore_params();
  int32_t scans = 0, largest = 0;
  if (!count_scans(scans, largest)) return erroneous_format();
  // A single scan keeps the store and goes into the current pattern Npat. Several scans size the
  // store again and are numbered from 1.
  p.file_type.multi_scans = scans > 1;
  if (p.file_type.multi_scans) size_store_for(scans, largest);
  fresh_sigma_arrays();
  // count_scans has read the file to its end, so the second pass must start again from the top.
  unit1().rewind();
  if (p.file_type.multi_scans) p.Npat = 0;
  std::string line;
  p.Lecture_ok = true;
  while (next_line(line)) {
    if (!is_file_line(line)) continue;
    if (p.file_type.multi_scans) ++p.Npat;
    const int32_t k = p.Npat;
    p.data_file(k).comment = line;
    p.data_file(k).name = p.current_file_name;
    std::string l1, l2, l3, l4, l5, l6, l7;
    int32_t n = 0;
    if (!next_line(l1) || !next_line(l2) || !fio::read_list(l2, n).ok()) return erroneous_format();
    if (!next_line(l3) || !next_line(l4) || l4.find(':') == std::string::npos) return erroneous_format();
    int32_t kind = 0;
    // The kind is the number after the first colon of the fourth line: 0, 1 or 2. A text that
    // cannot be read as a number counts as a Q scan.
    if (!fio::read_list(l4.substr(l4.find(':') + 1), kind).ok()) kind = q_scan;
    Vec3 position{}, q{}, difference{};
    float unused[4] = {};
    if (!next_line(l5) || !next_line(l6) || !next_line(l7)) return erroneous_format();
    // The h, k, l of the scan come fifth to seventh on this line; the four numbers before them are
    // read only to reach them.
    if (!fio::read_list(l7, unused[0], unused[1], unused[2], unused[3], position[0], position[1], position[2]).ok())
      return erroneous_format();
    // The scan's own data lines are consumed here, so the outer loop goes on behind them and looks
    // for the next FILE line.
    read_6t2_scan(kind, n, position, q, difference);
    // A scan refused for its size has n above MaxPoints; the limit keeps the stored count within
    // the rows of the arrays.
    p.nombre_de_points(k) = std::min(n, p.MaxPoints);
    p.data_file(k).title = scan_title(k, position);
  }
  if (p.Npat < 1) return;
  p.num_file_on_screen = p.file_type.multi_scans ? 1 : p.Npat;
  p.legend_Y.text = p.legend_neutron;
  get_num_file_on_screen_features();
}

// Makes pattern num_file_on_screen the current one: its comment becomes the main title, its
// abscissae give the limits and the step, and its points are copied to the tmp_ fields. An index
// outside X or data_file changes nothing.
void get_num_file_on_screen_features() {
  Tavimore_params& p = tavimore_params();
  const int32_t i = p.num_file_on_screen;
  if (i < 1 || i > p.X.extent(2) || i > p.data_file.ubound(1)) return;
  if (p.file_type.multi_scans) {
    // Of a file of several scans one pattern is traced at a time, so every other switch is
    // cleared.
    for (int32_t k = 1; k <= p.trace_pattern.ubound(1); ++k) p.trace_pattern(k) = k == i;
    p.nb_pattern_to_plot = 1;
    p.pattern(i).color = 255;  // red
    p.modif_pattern_color = true;
  }
  if (p.sigma.allocated() && i <= p.sigma.ubound(1)) p.sigma(i) = true;
  p.legend_main.text = p.data_file(i).comment;
  const int32_t n = std::min(p.nombre_de_points(i), p.X.extent(1));
  if (n >= 1) {
    p.THmin = p.X(1, i);
    p.THmax = p.X(n, i);
    // A mean step, from the ends alone: 11 points from 10 to 20 give 1.0. A single point gives 0
    // and avoids a division by n - 1 = 0.
    p.step = n > 1 ? (p.THmax - p.THmin) / static_cast<float>(n - 1) : 0.0f;
  }
  const bool sigmas = p.sigY.allocated() && p.sigY.extent(1) >= n;
  // Column i is used only when sigma_arrays is set and sigY has that column; otherwise the sigmas
  // come from column 1. When sigY is missing or has fewer than n rows, the copied sigmas are 0.
  const int32_t column = p.sigma_arrays && sigmas && i <= p.sigY.extent(2) ? i : 1;
  for (int32_t k = 1; k <= n && k <= p.tmp_X.ubound(1); ++k) {
    p.tmp_X(k) = p.X(k, i);
    p.tmp_Y(k) = p.Y(k, i);
    p.tmp_sigY(k) = sigmas ? p.sigY(k, column) : 0.0f;
  }
  p.tmp_npts = n;
  p.tmp_data_2theta = p.data_2theta;
  p.tmp_data_tof = p.data_tof;
  p.tmp_legende_principale = p.legend_main.text;
  p.tmp_file_format = p.data_file(i).format;
  p.tmp_file_name = p.data_file(i).name;
  p.tmp_fichier_reduit = p.fichier_reduit;
}

}  // namespace tvm
