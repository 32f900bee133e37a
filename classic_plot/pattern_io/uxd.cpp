// The Socabim UXD reader (one or several scans, in counts or counts per second, shown in
// either unit) and the constant-time normalisation that joins the scans of a multi-scan
// file, measured with different step times, into one INSTRM=10 file and loads it back.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/records/redraw_hook.h"
#include "classic_plot/records/menu_state.h"
#include "classic_plot/utilities/os_services.h"
#include "classic_plot/utilities/output_files.h"
#include "kit/core/os.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"
#include "murvlib/murv_math_general.h"
#include "runtime/edit.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/list.h"
#include "runtime/os.h"

namespace tvm {

namespace it = kit::items;
using namespace reading;

namespace {

constexpr std::size_t uxd_line = 512;

// What the data keyword says of the lines that follow it.
struct Data_kind {
  bool in_cps = false;      // the file holds counts per second
  bool with_angle = false;  // each line begins with its 2theta
};

// The step time of the file being read (seconds); a scan without its own keeps it.
float& step_time() { return tavimore_params().uxd_step_time; }

// Writes nothing unless log_file is set, so callers need no check of their own. The comma makes
// both calls depend on the one test.
void log_pair(const std::string& line) {
  if (tavimore_params().log_file) write_log_file(line), write_log_file(" ");
}

// Clears Lecture_ok and tells the user, but does not stop the reading itself; read_header
// therefore pairs each call with a false return, which passes up through read_scan.
void erroneous_format() {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box("! Erroneous format !", "Tavimore message: " + file_name());
  log_pair(" => ! Erroneous format !");
  p.Lecture_ok = false;
}

// Plain prefix test: case counts, and a key preceded by blanks does not match. A line shorter than
// the key compares as different.
bool starts(const std::string& line, std::string_view key) { return line.compare(0, key.size(), key) == 0; }

// The text after the first "=" up to its last non-blank character.
std::string value_text(const std::string& line) {
  // A line without "=" gives empty text, which number_after takes as "no value given" rather than
  // as an error.
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : fio::trim(line.substr(eq + 1));
}

// A number after "=": unchanged when the text is blank; false when it is no number.
template <class T>
bool number_after(const std::string& line, T& value) {
  const std::string v = value_text(line);
  if (fio::trim(fio::adjustl(v)).empty()) return true;
  // Read into a local first, so that text which is no number leaves the caller's value untouched.
  T x{};
  if (!fio::read_list(v, x).ok()) return false;
  value = x;
  return true;
}

// The line found is consumed. Callers that only want to look ahead call backspace on unit1
// afterwards so that the next read sees it again.
bool next_non_empty(std::string& line) {
  while (next_line(line, uxd_line))
    if (fio::len_trim(line) > 0) return true;
  return false;
}

void drive(const std::string& line) {
  Tavimore_params& p = tavimore_params();
  // Left-adjusted before the quotes are removed, so that a quote after leading blanks is still the
  // first character: = 'PHI' gives PHI. Drive names other than the three tested below leave the
  // legend and X space as they were.
  std::string v = fio::trim(fio::adjustl(value_text(line)));
  if (!v.empty() && v.front() == '\'') v.erase(0, 1);
  if (!v.empty() && v.back() == '\'') v.pop_back();
  if (v == "COUPLED") {
    p.legend_X.text = p.legend_2theta, p.X_space = 1, p.data_2theta = true;
  } else if (v == "PHI" || v == "OMEGA") {
    p.legend_X.text = v == "PHI" ? p.legend_phi : p.legend_omega;
    p.X_space = v == "PHI" ? 8 : 6;
    p.data_2theta = false;
    p.change_legende = p.data_single_crystal = true;
  }
}

// The header of scan k up to its data keyword; false after the refusal.
bool read_header(int32_t k, Data_kind& kind) {
  Tavimore_params& p = tavimore_params();
  std::string line;
  while (true) {
    // The end of the file before a data keyword is a format error here, unlike in more_scans,
    // where it simply ends the list of scans.
    if (!next_non_empty(line)) return erroneous_format(), false;
    bool number_ok = true;
    // Set by the data keywords other than _CPS, which is recognised on its own further down. Lines
    // that match no keyword fall through the chain and are skipped.
    bool counts = false;
    if (starts(line, "_DRIVE")) drive(line);
    else if (starts(line, "_DATEMEASURED")) p.experiment_date = value_text(line);
    else if (starts(line, "_COUNTS")) kind = {false, false}, counts = true;
    else if (starts(line, "_CPS")) kind = {true, false};
    else if (starts(line, "_2THETACOUNTS")) kind = {false, true}, counts = true;
    else if (starts(line, "_2THETACPS")) kind = {true, true}, counts = true;
    else if (starts(line, "_SAMPLE=")) p.legend_main.text = value_text(line);
    else if (starts(line, "_START")) number_ok = number_after(line, p.THmin);
    else if (starts(line, "_STEPSIZE")) number_ok = number_after(line, p.step), p.step_size(k) = p.step;
    else if (starts(line, "_STEPTIME")) number_ok = number_after(line, step_time()), p.Moniteur(k) = step_time();
    else if (starts(line, "_STEPCOUNT")) {
      // Provisional: store_scan replaces this count with the number of values really read, so a
      // header that announces too many or too few points does no harm to the final count.
      number_ok = number_after(line, p.nombre_de_points(k));
      if (p.nombre_de_points(k) > p.MaxPoints) {
        p.nombre_de_points(k) = p.MaxPoints;
        increase_maxpoints(p.MaxPoints);
      }
    } else if (starts(line, "_WL1")) number_ok = number_after(line, p.longueur_d_onde(k));
    else if (starts(line, "_TEMPERATURE")) number_ok = number_after(line, p.temperature(k));
    // Only text that cannot be converted arrives here as false. A blank value passes, and the
    // field keeps what it held, for instance the step time of the preceding scan.
    if (!number_ok) return erroneous_format(), false;
    const bool data = counts || starts(line, "_CPS");
    if (!data) continue;
    // Some writers put a value line after a data keyword that holds "=".
    if (counts && line.find('=') != std::string::npos && !next_non_empty(line)) return erroneous_format(), false;
    return true;
  }
}

// The separator of the data lines: a tab, ";", "," or blanks (0).
char separator_of(const std::string& line) {
  // The order of the list is the priority: a line holding both ";" and "," is split at ";" alone.
  // The 0 returned at the end sends line_values to its blank-separated branch.
  for (char c : {'\t', ';', ','})
    if (line.find(c) != std::string::npos) return c;
  return 0;
}

std::vector<std::string> fields_of(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (true) {
    const std::size_t s = line.find(sep, at);
    // Empty fields are kept, so n separators always give n + 1 fields: "5;;7" gives "5", "" and
    // "7", and "5;7;" ends with an empty field.
    out.push_back(line.substr(at, s == std::string::npos ? std::string::npos : s - at));
    if (s == std::string::npos) return out;
    at = s + 1;
  }
}

// Always gives false so that line_values can report and leave in one statement. The values already
// collected in raw are not dropped: read_points stops and read_scan still stores them.
bool value_error(const std::string& message) {
  set_ier(fio::iostat::bad_value);
  gestion_des_erreurs(file_name(), message);
  return false;
}

// The intensities of one data line appended to raw; false ends the scan.
bool line_values(const std::string& line, char sep, std::size_t fields, bool with_angle, std::vector<float>& raw) {
  if (sep == 0) {
    int32_t n = 0;
    nombre_de_colonnes(line, n);
    // The list read fills the whole vector, so it is sized to the columns counted on this very
    // line. The max keeps a negative count from turning into a huge unsigned size.
    std::vector<float> v(static_cast<std::size_t>(std::max(n, 0)));
    if (!fio::read_list(line, v).ok())
      return value_error(with_angle ? " >> " + fio::edit_i(static_cast<int32_t>(raw.size()), 6) : " >>  " + fio::trim(line));
    // Nothing is appended until the entire line has been read, so a bad line adds no values. The
    // separator branch below differs: fields before the bad one are already in raw.
    raw.insert(raw.end(), v.begin() + (with_angle && !v.empty() ? 1 : 0), v.end());
    return true;
  }
  std::vector<std::string> f = fields_of(line, sep);
  // Fields beyond the number found on the first data line are ignored; a shorter line simply gives
  // fewer values.
  if (f.size() > fields) f.resize(fields);
  for (std::size_t j = 0; j < f.size(); ++j) {
    float v = 0;
    const bool ok = fio::read_list(f[j], v).ok();
    // The angle is converted only to check it, then skipped. store_scan computes the angles from
    // the header's start and step.
    if (j == 0 && with_angle) {
      if (!ok) return value_error("");
      continue;
    }
    // One-based number of the value about to be read, for the message: with 7 values in raw, a bad
    // field is reported as point 8.
    const int32_t point = static_cast<int32_t>(raw.size()) + 1;
    if (!ok) return value_error(j + 1 == f.size() ? fio::edit_i(point, 6) : "n = " + fio::edit_i(point, 6));
    raw.push_back(v);
  }
  return true;
}

// The points of the scan after its header, into raw values; false on a read failure that
// ends the whole reading.
void read_points(bool single, const Data_kind& kind, std::vector<float>& raw) {
  Tavimore_params& p = tavimore_params();
  std::string line;
  if (!next_non_empty(line)) return;
  // The first data line was read only to settle the separator and the field count for the whole
  // scan; stepping back lets the loop below read it again as data.
  unit1().backspace();
  const char sep = separator_of(line);
  const std::size_t fields = sep ? fields_of(line, sep).size() : 0;
  int32_t count = 0;
  while (true) {
    if (!next_line(line, uxd_line)) break;
    ++count;
    if (fio::len_trim(line) == 0) continue;
    // A ";" in the first column ends the scan. The line is consumed here, so in multi mode the
    // next header search starts after it. In single mode the rest of the file is left unread and
    // the user is told.
    if (line[0] == ';') {
      if (single)
        p.info_box = it::message_box(" ! Only the first scan of this multiple scan file can be displayed  !",
                                     "Tavimore message: " + file_name());
      break;
    }
    if (!line_values(line, sep, fields, kind.with_angle, raw)) break;
    // One line can add several values, so raw may overshoot the limit before this test sees it. It
    // is cut back because store_scan uses its size as the upper index into X, Y and sigY.
    if (static_cast<int32_t>(raw.size()) > p.MaxPoints) {
      raw.resize(static_cast<std::size_t>(p.MaxPoints));
      increase_maxpoints(p.MaxPoints);
      break;
    }
  }
}

// Angles from the header, intensities and deviations in the unit shown, the extremes.
void store_scan(int32_t k, const Data_kind& kind, const std::vector<float>& raw) {
  Tavimore_params& p = tavimore_params();
  const float t = step_time();
  // With per-scan arrays each scan has its own column of deviations; otherwise column 1 serves
  // whichever slot is loaded.
  const int32_t col = p.sigma_arrays ? k : 1;
  const auto n = static_cast<int32_t>(raw.size());
  p.nombre_de_points(k) = n;
  // The extremes start inverted so that the first point replaces them. A scan without points keeps
  // them that way, with Xmin above Xmax.
  float xmin = std::numeric_limits<float>::max(), xmax = -xmin, ymin = xmin, ymax = -xmin;
  for (int32_t i = 1; i <= n; ++i) {
    const float v = raw[static_cast<std::size_t>(i - 1)];
    float y = v, s = 0;
    // The deviation comes from the square root of the counts, whatever the units. With t = 4 s,
    // 400 counts shown as counts give y = 400 and s = 20; shown per second, y = 100 and s = 20 / 4
    // = 5. A file value of 100 per second gives the same two pairs, since t * v restores the 400
    // counts first.
    if (!kind.in_cps && !p.data_CPS) s = std::sqrt(std::fabs(v));
    else if (!kind.in_cps) y = v / t, s = std::sqrt(std::fabs(v)) / t;
    else if (!p.data_CPS) y = t * v, s = std::sqrt(std::fabs(y));
    else s = std::sqrt(std::fabs(t * v)) / t;
    // A zero count would have a zero deviation, so it gets 1 instead. The negated comparison also
    // catches a NaN, which "s <= 1.0e-5f" would let through.
    if (!(s > 1.0e-5f)) s = 1.0f;
    // Computed from the index rather than by adding steps, so rounding does not build up: start 10
    // and step 0.02 put point 3 at 10.04.
    p.X(i, k) = p.THmin + static_cast<float>(i - 1) * p.step;
    p.Y(i, k) = y;
    p.sigY(i, col) = s;
    xmin = std::min(xmin, p.X(i, k)), xmax = std::max(xmax, p.X(i, k));
    ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  }
  p.Xmin(k) = xmin, p.Xmax(k) = xmax, p.Ymin(k) = ymin, p.Ymax(k) = ymax;
}

// The unit question, once per program run; false when cancelled or impossible.
bool unit_chosen() {
  Tavimore_params& p = tavimore_params();
  // A command-line run cannot answer a dialog, so the question counts as answered and data_CPS is
  // used as it stands.
  if (p.run_Tavimore_by_command_line) p.uxd_type = true;
  if (!p.uxd_type) {
    p.click_on_ok = false;
    dialog_box_cps(p.data_CPS);
    if (!p.click_on_ok) return p.Lecture_ok = false, false;
    p.uxd_type = true;
  }
  // store_scan divides by the step time when showing counts per second, so a missing time has to
  // be refused here. This needs the header to have been read already, which is why read_scan calls
  // read_header first.
  if (step_time() < p.eps && p.data_CPS) {
    p.info_box = it::message_box(" \"STEP_TIME\" item not defined in the .UXD file !", "Tavimore message: ");
    p.Lecture_ok = false;
    close_unit1();
    return false;
  }
  return true;
}

// One scan into slot k; false when the reading ends.
bool read_scan(int32_t k, bool single) {
  Data_kind kind;
  if (!read_header(k, kind) || !unit_chosen()) return false;
  std::vector<float> raw;
  // Raised only once the header and the unit are accepted; each refusal before this point has
  // already cleared it.
  tavimore_params().Lecture_ok = true;
  read_points(single, kind, raw);
  store_scan(k, kind, raw);
  return true;
}

// Skips blank lines before deciding, so that blank lines at the end of the file are not taken for
// a further scan with a broken header.
bool more_scans() {
  std::string line;
  if (!next_non_empty(line)) return false;
  unit1().backspace();
  return true;
}

void sigma_arrays_for_scans() {
  Tavimore_params& p = tavimore_params();
  // Runs once; later multi-scan files reuse the arrays. The old deviations are discarded, and
  // store_scan needs the flag and the second dimension before it can write to column k.
  if (p.sigma_arrays) return;
  p.sigma_arrays = true;
  for (auto* a : {&p.sigma, &p.raw_sigma})
    if (a->allocated()) a->deallocate();
  if (p.sigY.allocated()) p.sigY.deallocate();
  p.sigY.allocate_extents({p.MaxPoints, p.MaxCourbes});
  p.sigma.allocate_extents({p.MaxCourbes});
  p.raw_sigma.allocate_extents({p.MaxCourbes});
}

}  // namespace

void data_socabim(const std::string& mode) {
  Tavimore_params& p = tavimore_params();
  // Reset once per file, not per scan: a time from an earlier file must not leak in, while scans
  // of this file may inherit from one another.
  step_time() = 0;
  if (mode != "multi") {
    read_scan(p.Npat, true);
    return;
  }
  sigma_arrays_for_scans();
  p.Npat = 0;
  while (more_scans()) {
    // The last slot is never filled: with MaxCourbes = 30, at most 29 scans are loaded. The test
    // follows more_scans, so the warning appears only when something is left to read.
    if (p.Npat + 1 >= p.MaxCourbes) {
      const std::string text = "!! Max_Patterns = " + fio::edit_i(p.MaxCourbes, 3) + " in Tavimore.set !!";
      p.info_box = it::message_box(text, "Tavimore warning:");
      log_pair(" => WARNING: " + text);
      p.format_correct = false;
      break;
    }
    ++p.Npat;
    // The slot is taken before the read because read_scan stores by slot number, and given back if
    // the scan is refused, so Npat counts accepted scans only.
    if (!read_scan(p.Npat, false)) {
      --p.Npat;
      break;
    }
  }
  p.nb_pattern_to_plot = p.Npat;
}

namespace {

struct Norm_point {
  float x, y, s;
};

// The scans' points at the common time T0, in counts first when they are shown per second.
std::vector<Norm_point> normalised_points(float t0) {
  const Tavimore_params& p = tavimore_params();
  std::vector<Norm_point> out;
  for (int32_t i = 1; i <= p.Npat; ++i) {
    const float t = p.Moniteur(i);
    for (int32_t j = 1; j <= p.nombre_de_points(i); ++j) {
      // Deviations must come from counts, so values shown per second are multiplied back first.
      // With 400 counts in t = 4 s and t0 = 2 s, the point becomes y = 200 and s = 2 * 20 / 4 =
      // 10.
      const float counts = p.data_CPS ? p.Y(j, i) * t : p.Y(j, i);
      out.push_back({p.X(j, i), counts * t0 / t, t0 * std::sqrt(std::fabs(counts)) / t});
    }
  }
  return out;
}

// Sorted by angle; points closer than 1e-6 to the next joined into their mean.
std::vector<Norm_point> joined(const std::vector<Norm_point>& pts) {
  std::vector<float> x(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) x[i] = pts[i].x;
  std::vector<int32_t> order(pts.size());
  // The points stay in place; order receives their one-based positions by rising angle, hence the
  // "- 1" at each use.
  murv::sort_r(x, static_cast<int32_t>(pts.size()), order);
  std::vector<Norm_point> out;
  for (std::size_t i = 0; i < order.size();) {
    const Norm_point& first = pts[static_cast<std::size_t>(order[i] - 1)];
    float sy = first.y, ss = first.s;
    std::size_t j = i + 1;
    // Each point is compared with the one before it, not with the first of the group, so a chain
    // of close points joins as a whole. From 16 upwards neighbouring floats are about 1.9e-6
    // apart, so there only equal angles join.
    while (j < order.size() &&
           std::fabs(pts[static_cast<std::size_t>(order[j] - 1)].x - pts[static_cast<std::size_t>(order[j - 1] - 1)].x) <
               1.0e-6f) {
      sy += pts[static_cast<std::size_t>(order[j] - 1)].y;
      ss += pts[static_cast<std::size_t>(order[j] - 1)].s;
      ++j;
    }
    const auto m = static_cast<float>(j - i);
    // The group keeps the angle of its first point, and its deviations are averaged like its
    // intensities: 100 and 110 with deviations 10 and 10.5 give 105 and 10.25.
    out.push_back({first.x, sy / m, ss / m});
    i = j;
  }
  return out;
}

}  // namespace

void constant_time_normalization(const std::string& mode) {
  Tavimore_params& p = tavimore_params();
  if (p.Num_file_format != p.file_format.UXD_multi) {
    p.info_box = it::message_box("This routine is adapted for UXD files containing several scans",
                                 "Tavimore message: constant time normalization");
    return;
  }
  int32_t total = 0;
  double total_time = 0;
  for (int32_t i = 1; i <= p.Npat; ++i) {
    total += p.nombre_de_points(i);
    total_time += static_cast<double>(p.Moniteur(i)) * p.nombre_de_points(i);
  }
  // The scans end up in one pattern, so their total, counted before any joining, has to fit the
  // points of a single slot. Otherwise nothing is written.
  if (total > p.MaxPoints) return increase_maxpoints(total);
  // Guards the division by total further down and ensures a positive common time.
  if (total == 0 || total_time <= 0) {
    p.info_box = it::message_box("! No data points to normalise !", "Tavimore message: constant time normalization");
    return;
  }
  if (it::window_exists(p.CTN_window)) it::destroy_window(p.CTN_window);
  p.CTN_window = it::open_text_window(" Constant time normalization of UXD data:  ", 0.2, 0.05, 0.6, 0.35,
                                      it::text_window_style, it::select_font("courier", 8),
                                      it::load_icon("tavimore_icon"));
  register_drag_proc(p.CTN_window);
  fio::PathText name, directory;
  get_name_directory(p.data_file(1).name.view(), name, directory);
  p.data_directory = directory;
  const std::string file = name.trim();
  const std::size_t dot = file.rfind('.');
  // "quartz.uxd" gives "quartz_INSTRM10.dat"; a name without a point leaves the base empty and
  // gives "_INSTRM10.dat".
  const std::string base = dot == std::string::npos ? std::string() : file.substr(0, dot);
  const std::string out_name = base + "_INSTRM10.dat";

  std::vector<std::string> lines = {"! file created from: " + base + ".uxd", "! ",
                                    "! DATE:              " + p.experiment_date.trim(),
                                    "! SAMPLE:            " + p.legend_main.text.trim(), "! DIFFRACTOMETER:    ",
                                    fio::line("(a,f10.5)", "! WAVE (A):          ", p.longueur_d_onde(1)), "! ",
                                    "!   Scan number       2Theta_min       2Theta_max             Step        time(sec)    npts      total_time (min)"};
  auto show = [&](const std::string& l) { it::append_line(p.CTN_window, l); };
  show("");
  show("   Scan number       2Theta_min       2Theta_max             Step        time(sec)     npts      total_time (min)");
  show("");
  for (int32_t i = 1; i <= p.Npat; ++i) {
    const float t = p.Moniteur(i), scan_time = t * static_cast<float>(p.nombre_de_points(i));
    const std::string row = fio::line("(i3,5x,4(2x,f15.5),i8,10x,f8.0)", i, p.Xmin(i), p.Xmax(i), p.step_size(i), t,
                                      p.nombre_de_points(i), scan_time / 60.0f);
    lines.push_back("!     #" + row);
    show("      #" + row);
  }
  // The mean step time weighted by points, which keeps the total counting time unchanged: 100
  // points at 1 s and 300 at 5 s give 1600 / 400 = 4 s.
  const auto t0 = static_cast<float>(total_time / total);
  const std::string summary[] = {fio::line("(a,f8.2,a)", " data are normalised to a constant acquisition time: ", t0, " sec."),
                                 fio::line("(a,i8)", " total number of points     : ", total),
                                 fio::line("(a,f8.1)", " total counting time (hours): ", static_cast<float>(total_time / 3600.0))};
  lines.push_back("!");
  show("");
  for (const std::string& s : summary) lines.push_back("!" + s), show(" " + s);
  lines.push_back("!");
  lines.push_back("!" + std::string(120, '-'));
  std::vector<Norm_point> pts = normalised_points(t0);
  // A single scan is written in the order it was read. Several may overlap or come in any order,
  // so they are sorted and joined first.
  if (p.Npat > 1) {
    pts = joined(pts);
    const int32_t col = 1;
    for (std::size_t j = 0; j < pts.size() && static_cast<int32_t>(j) < p.MaxPoints; ++j)
      p.sigY(static_cast<int32_t>(j) + 1, col) = pts[j].s;
  }
  for (const Norm_point& q : pts) lines.push_back(fio::line("(3(1x,f15.5))", q.x, q.y, q.s));
  std::string text;
  for (const std::string& l : lines) text += l + '\n';
  // A refusal or a failed write returns before Npat is reset below, so the scans stay loaded.
  if (output_refused(out_name)) return;
  if (const fio::Status st = fio::write_file_atomic(out_name, text); !st.ok()) {
    p.info_box = it::message_box("! The file " + out_name + " cannot be written ! (" + fio::failure_reason(st) + ")",
                                 "Tavimore message:");
    return;
  }
  // Command files want only the output file; the message, the reload and the redraw belong to
  // interactive use.
  if (mode == "CMD") return;
  p.info_box = it::message_box(" >> The " + out_name + " file has been created. ", "Tavimore message:");
  p.legend_filename.write = true;
  p.Num_file_format = 1;
  // Emptied before lecture_fichier runs, so that the joined pattern takes the place of the scans
  // instead of being added after them.
  p.Npat = 0;
  p.nb_pattern_to_plot = 0;
  // Written in the current directory, loaded back by its full path.
  p.current_file_name = fio::os::current_directory() + kit::os::separator() + out_name;
  lecture_fichier();
  if (!p.Lecture_ok) return;
  modification_menus();
  redraw_plot();
}

}  // namespace tvm
