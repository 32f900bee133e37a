// The readers of particular diffractometers: the multi-detector ESRF analysers, 3T2 and
// HRMPD G42 files (one pattern per detector), the G41/G61 and 6T1 files and the BAXS DQL
// exports (one pattern each).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;
using namespace reading;

namespace {

// A header line that must exist: a missing or unreadable one reports the line's message.
bool header_line(std::string& line, const std::string& message, std::size_t width = 132) {
  if (next_line(line, width)) return true;
  // The explicit code makes a plain end of file count as an error too, since the header is
  // incomplete.
  set_ier(fio::iostat::bad_value);
  gestion_des_erreurs(file_name(), message);
  return false;
}

// Clearing Lecture_ok last lets a reader return straight after this call; the dispatcher then
// gives the slot back.
void box_and_log(const std::string& text, const std::string& title, const std::string& log_line) {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box(text, title);
  if (p.log_file) write_log_file(log_line), write_log_file(" ");
  p.Lecture_ok = false;
}

// More detectors than pattern slots: refused before anything is stored.
bool slots_for(int32_t detectors, const char* what) {
  Tavimore_params& p = tavimore_params();
  // The readers use the detector number as the column of X and Y, so a larger count would index
  // past the last column.
  if (detectors <= p.MaxCourbes) return true;
  box_and_log("! " + std::to_string(detectors) + " " + what + " but Max_Patterns = " + std::to_string(p.MaxCourbes) +
                  " in Tavimore.set: not loaded !",
              "Tavimore message: " + file_name(), " => ! Too many " + std::string(what) + " for the patterns !");
  return false;
}

// The deviations are computed from the counts, so Y must already hold points 1 to n of slot k.
void one_pattern_sigmas(int32_t k, int32_t n) {
  Tavimore_params& p = tavimore_params();
  for (int32_t i = 1; i <= n; ++i) p.sigY(i, p.sigma_arrays ? k : 1) = counting_sigma(p.Y(i, k));
}

}  // namespace

void data_esrf_multi_analysers() {
  Tavimore_params& p = tavimore_params();
  const std::string message = "Error reading \"ESRF multi analysers\" format";
  std::string line;
  // Lines are taken whole: a line of many analysers is longer than 132 characters.
  if (!header_line(line, message, std::string::npos)) return;
  int32_t columns = 0;
  nombre_de_colonnes(line, columns);
  // Four values come before the counts and two columns at the end are not read: 15 columns give 9
  // analysers, in columns 5 to 13.
  const int32_t analysers = columns - 6;
  if (analysers < 1) {
    box_and_log("! Fewer than seven values on the first line: no analyser !", "Tavimore message: " + file_name(),
                " => ! No analyser in the ESRF file !");
    return;
  }
  if (!slots_for(analysers, "analysers")) return;
  // The first line was read only to count its columns; it is also data and has to be read again.
  unit1().backspace();
  // Slots are filled from 1, not after the loaded patterns, because the dispatcher empties the
  // store before this reader runs.
  p.Npat = analysers;
  int32_t i = 0;
  std::vector<float> y(static_cast<std::size_t>(analysers));
  // The limit is tested before the read; lines beyond MaxPoints are left out without a message.
  while (i < p.MaxPoints && next_line(line, std::string::npos)) {
    line = fio::adjustl(line);
    if (fio::len_trim(line) == 0 || line[0] == '#') continue;
    ++i;
    float angle = 0, r = 0;
    int32_t a = 0, b = 0;
    // Clearing y keeps the previous line's counts out of the analysers that a short last line does
    // not reach.
    std::fill(y.begin(), y.end(), 0.0f);
    const fio::Status s = fio::read_list(line, angle, a, r, b, y);
    if (!s.ok() && !s.end_of_file()) {
      set_ier(s.code);
      gestion_des_erreurs(file_name(), message);
      return;
    }
    for (int32_t j = 1; j <= analysers; ++j) p.X(i, j) = angle, p.Y(i, j) = y[static_cast<std::size_t>(j - 1)];
    if (s.end_of_file()) break;  // a short line ends the data, counted
  }
  for (int32_t j = 1; j <= analysers; ++j) p.nombre_de_points(j) = i;
  p.Lecture_ok = true;
}

void read_3t2(int32_t& n) {
  Tavimore_params& p = tavimore_params();
  static const char* const messages[] = {" line #1", " line #2", " line #3", " line #4: detectors efficiency",
                                         " line #5: detectors shift", " line #6: alpha1 divergency", " line #7: monitor",
                                         " line #8: omega", " line #9: sample temperature", " line #10: sample owner",
                                         " line #11: separator", " line 12: 2Theta_#1"};
  std::vector<float> shift(50, 0.0f);
  std::string line;
  for (int32_t l = 1; l <= 12; ++l) {
    if (!header_line(line, messages[l - 1], 400)) return;
    // The wavelength is the number after the first colon of the line; if it does not read, alpha1
    // stays as it was.
    if (l == 2 && line.find("lambda :") != std::string::npos) {
      float a = p.alpha1;
      if (fio::read_list(line.substr(line.find(':') + 1), a).ok()) p.alpha1 = a;
    }
    if (l == 5) {
      n = 50;
      // A list read fails when values are missing, so 50 shifts are tried first and then 20. The
      // vector is shortened because its size is the number of values asked for.
      if (!fio::read_list(line, shift).ok()) {
        n = 20;
        shift.assign(20, 0.0f);
        if (!fio::read_list(line, shift).ok()) {
          set_ier(fio::iostat::bad_value);
          gestion_des_erreurs(file_name(), messages[4]);
          return;
        }
      }
    }
  }
  if (!slots_for(n, "counters")) return;
  // Every record that reads is a point; one that does not ends the data, uncounted.
  p.npts = 0;
  // One record is the common angle followed by one count per counter.
  std::vector<float> record(static_cast<std::size_t>(n) + 1);
  while (p.npts < p.MaxPoints && read_free_values(record) == n + 1) {
    ++p.npts;
    for (int32_t j = 1; j <= n; ++j) {
      // Each counter gets its own abscissa: at angle 10.0 a shift of -2.5 puts it at 12.5.
      p.X(p.npts, j) = record[0] - shift[static_cast<std::size_t>(j - 1)];
      p.Y(p.npts, j) = record[static_cast<std::size_t>(j)];
    }
  }
  for (int32_t j = 1; j <= n; ++j) p.nombre_de_points(j) = p.npts;
  p.legend_filename.write = false;
  p.Lecture_ok = true;
}

void read_mpd() {
  Tavimore_params& p = tavimore_params();
  constexpr int32_t counters = 70, banks = 7, per_bank = 10;
  std::string line;
  for (int32_t l = 0; l < 7; ++l)
    if (!header_line(line, " ")) return;
  if (!slots_for(counters, "counters")) return;
  auto problem = [&] { box_and_log("! Problem !", "Tavimore message: " + file_name(), " => Problem !"); };
  p.npts = 0;
  // A point takes two reads in a fixed order, 9 angles and then 70 counts.
  std::vector<float> angles(9), counts(static_cast<std::size_t>(counters));
  while (p.npts < p.MaxPoints) {
    const int32_t got = read_free_values(angles);
    if (got < 9) {
      // A positive ier is a read error and refuses the file; otherwise the data simply ended and
      // the points so far are kept.
      if (p.ier > 0) return problem();
      break;
    }
    // angles[2] is the angle of the first bank; the banks use elements 2 to 8.
    if (angles[2] > 360.0f)
      return box_and_log("! Erroneous format: 2THETA > 360. !", "Tavimore message:" + file_name(),
                         " => Problem: ! Erroneous format: 2THETA > 360. !");
    std::fill(counts.begin(), counts.end(), 0.0f);
    const int32_t read = read_free_values(counts);
    if (read < counters && p.ier <= 0) break;  // the record that met the end of the file
    // After a read error the point is still stored, with 0 for the counts that were not filled.
    if (read < counters) p.info_box = it::message_box("! Problem !", "Tavimore message: " + file_name());
    ++p.npts;
    for (int32_t b = 1; b <= banks; ++b)
      for (int32_t m = 1; m <= per_bank; ++m) {
        // Bank 2, counter 3 is slot 13: its abscissa is angles[3] + 4.0 and its count is
        // counts[12].
        const int32_t j = per_bank * (b - 1) + m;
        p.X(p.npts, j) = angles[static_cast<std::size_t>(b + 1)] + 2.0f * static_cast<float>(m - 1);
        p.Y(p.npts, j) = counts[static_cast<std::size_t>(j - 1)];
      }
  }
  for (int32_t j = 1; j <= counters; ++j) p.nombre_de_points(j) = p.npts;
  p.legend_filename.write = false;
  p.Lecture_ok = true;
}

void data_g41_g61() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line;
  if (!header_line(line, " ")) return;
  p.legend_main.text = fio::trim(line);
  for (int32_t l = 0; l < 6; ++l)
    if (!header_line(line, " ")) return;
  int32_t n = 0;
  std::vector<float> v(8);
  while (n < p.MaxPoints && next_line(line)) {
    if (fio::len_trim(line) == 0) continue;
    int32_t number = 0;
    fio::InTargets targets;
    fio::add_target(targets, number);
    for (float& f : v) fio::add_target(targets, f);
    // The leading integer is read and dropped. Every line adds eight points, so 400 points are 50
    // lines and 800 are 100.
    const fio::Status s = fio::read_items(line, "(I3,8F9.0)", targets);
    if (!s.ok()) {
      set_ier(s.code);
      gestion_des_erreurs(file_name(), " ");
      return;
    }
    for (float y : v)
      if (n < p.MaxPoints) p.Y(++n, k) = y;
  }
  p.nombre_de_points(k) = n;
  // The start angle, from the header again.
  unit1().rewind();
  float start = 0;
  bool found = false;
  if (n == 400 || n == 800) {
    p.step = n == 400 ? 0.2f : 0.1f;
    for (int32_t l = 0; l < (n == 400 ? 7 : 6); ++l) next_line(line);
    if (n == 400) {
      found = fio::read_list(line.size() >= 19 ? line.substr(18, 7) : std::string(), start).ok();
      // The offset is applied in hundredths of a degree, before the scaling below: 22300 becomes
      // 343, a start at 3.43.
      start += 343.0f - 22300.0f;
    } else if (const std::size_t at = line.find("DETEC. MOVE"); at != std::string::npos) {
      found = fio::read_list(line.size() > at + 12 ? line.substr(at + 12, 8) : std::string(), start).ok();
    }
  }
  // Any other number of points also ends here, since no step is known for it.
  if (!found) {
    box_and_log("! No start angle for " + std::to_string(n) + " points (400 or 800 expected) !",
                "Tavimore message: " + file_name(), " => ! No start angle in the G4.1/G6.1 header !");
    return;
  }
  p.THmin = 0.01f * start;
  // Multiplying the step, rather than adding it point after point, keeps rounding errors from
  // building up.
  for (int32_t i = 1; i <= n; ++i) p.X(i, k) = p.THmin + static_cast<float>(i - 1) * p.step;
  one_pattern_sigmas(k, n);
  p.Lecture_ok = true;
}

void read_6t1() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line;
  do {
    if (!next_line(line))
      return box_and_log("=> Erroneous format !", "Tavimore message: 6T1 data", " => Erroneous format !");
  } while (line.substr(0, 4) != "FILE");
  for (int32_t l = 0; l < 6; ++l)
    if (!header_line(line, " ")) return;
  int32_t n = 0;
  while (n < p.MaxPoints && next_line(line)) {
    float angle = 0, y = 0;
    int32_t a = 0, b = 0, c = 0;
    // All five values must read; the three integers are dropped. One bad line refuses the whole
    // file.
    if (!fio::read_list(line, angle, a, b, c, y).ok())
      return box_and_log("! Problem !", "Tavimore message: " + file_name(), " => ! Problem !");
    ++n;
    // Angles are in hundredths of a degree: 1250 gives 12.5.
    p.X(n, k) = 0.01f * angle, p.Y(n, k) = y;
  }
  // This must precede the lines below, which read points 1 and n.
  if (n == 0) return box_and_log("=> Erroneous format !", "Tavimore message: 6T1 data", " => Erroneous format !");
  p.nombre_de_points(k) = n;
  p.THmin = p.X(1, k), p.THmax = p.X(n, k);
  // The step is the mean spacing: 101 points from 10 to 20 give 0.1. A single point gives 0 and
  // avoids a division by zero.
  p.step = n > 1 ? (p.THmax - p.THmin) / static_cast<float>(n - 1) : 0.0f;
  one_pattern_sigmas(k, n);
  p.Lecture_ok = true;
}

void data_baxs_dql() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  const auto no_data = [&] {
    box_and_log("! No [Data] section in the DQL file !", "Tavimore message: " + file_name(), " => ! No data in the DQL file !");
  };
  std::string line;
  // The wavelength is picked up on the way to [Data]. If none reads, the dispatcher puts in alpha1
  // when the slot's value is below eps.
  do {
    if (!next_line(line, 256)) return no_data();
    line = fio::adjustl(line);
    if (line.rfind("Alpha1=", 0) == 0) {
      float w = 0;
      if (fio::read_list(line.substr(line.find('=') + 1), w).ok()) p.longueur_d_onde(k) = w;
    }
  } while (line.rfind("[Data]", 0) != 0);
  // The line after [Data] is stepped over without being parsed.
  if (!next_line(line, 256)) return no_data();
  int32_t n = 0;
  while (n < p.MaxPoints && next_line(line, 256)) {
    line = fio::adjustl(line);
    if (fio::len_trim(line) == 0) continue;
    const std::size_t first = line.find(','), last = line.rfind(',');
    float x = 0, y = 0;
    // The ordinate lies between the first and last commas, or after a lone comma: "10.0,250," and
    // "10.0,250" both give 250. Without a comma, first + 1 wraps to 0, which is harmless as the
    // next test refuses the line.
    const std::string y_text = first == last ? line.substr(first + 1) : line.substr(first + 1, last - first - 1);
    if (first == std::string::npos || !fio::read_list(line.substr(0, first), x).ok() || !fio::read_list(y_text, y).ok())
      return box_and_log("! Erroneous data line in the DQL file !", "Tavimore message: " + file_name(),
                         " => ! Erroneous data line: " + fio::trim(line));
    ++n;
    p.X(n, k) = x, p.Y(n, k) = y;
    // A zero count weighs 1, as in the other readers (a zero deviation is an infinite weight).
    p.sigY(n, p.sigma_arrays ? k : 1) = y == 0.0f ? 1.0f : std::sqrt(std::fabs(y));
  }
  p.nombre_de_points(k) = n;
  p.Lecture_ok = true;
}

}  // namespace tvm
