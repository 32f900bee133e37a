// The free-format reader: columns of numbers, one point a line, with the XYDATA, GENERAL,
// IGOR and dashes headers and the .chi layout.
#include <cmath>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;
using namespace reading;

namespace {

// Absolute tolerance between neighbouring abscissae. Above about 16 the spacing of floats exceeds
// it, so there only equal values count as the same X.
constexpr float same_x = 1.0e-6f;
// Compared with the first abscissa alone, and strictly: a pattern starting at exactly 180 is still
// constant wavelength.
constexpr float tof_threshold = 180.0f;

bool begins(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// Reopens unit 1 and passes n records.
bool reopen_and_skip(std::size_t n) {
  // Records count from the start of the file, so callers add whatever was passed before their
  // header. Running off the end is not reported here; the caller's next read finds it.
  const std::string name = file_name();
  close_unit1();
  if (!open_unit1(name)) return false;
  std::string line;
  for (std::size_t i = 0; i < n; ++i) (void)unit1().next(line);
  return true;
}

void tabs_to_blanks(std::string& line) {
  for (char& c : line)
    if (c == '\t') c = ' ';
}

// A header or data line that could not be read: the error check with its message.
void read_error(const char* message) {
  // The status is set before the check is called, so that a line read without trouble but with bad
  // content also counts as a failed read.
  set_ier(fio::iostat::bad_value);
  gestion_des_erreurs(file_name(), message);
}

void mixed_kinds() {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box("! Constant wavelength data cannot be mixed with time of flight data !",
                               "Tavimore message: " + file_name());
  if (p.log_file) {
    write_log_file(" => ! Problem: constant wavelength data cannot be mixed with time of flight data !");
    write_log_file(" ");
  }
  p.Lecture_ok = false;
}

void no_data() {
  Tavimore_params& p = tavimore_params();
  p.info_box = it::message_box(file_name() + " file contains no data !!!", "Tavimore message:");
  p.Lecture_ok = false;
}

// The IGOR text layout: X, Y pairs up to the line beginning with "END".
void read_igor(int32_t k) {
  // Reaching the end of the file without an "END" line is accepted too. Points with equal X are
  // kept here, unlike in the other layouts with an X column.
  Tavimore_params& p = tavimore_params();
  std::string line;
  int32_t n = 0;
  while (next_line(line, 512) && !begins(fio::adjustl(line), "END")) {
    if (fio::len_trim(line) == 0) continue;
    float x = 0, y = 0;
    if (!fio::read_list(line, x, y).ok()) return read_error("Error reading X and Y data");
    // Tested before n grows, so no index passes MaxPoints. Reading stops at the first surplus
    // point, hence the reported count is MaxPoints + 1 and not the file's real total.
    if (n >= p.MaxPoints) return too_many_points(p.MaxPoints + 1);
    ++n;
    p.X(n, k) = x;
    p.Y(n, k) = y;
    p.sigY(n, 1) = counting_sigma(y);
  }
  p.nombre_de_points(k) = n;
  p.Lecture_ok = n > 0;
  if (n == 0) no_data();
}

// The .chi layout: after the title line, two header lines, the count, then the pairs.
void read_chi(int32_t k) {
  Tavimore_params& p = tavimore_params();
  std::string line;
  for (int i = 0; i < 2; ++i)
    if (!next_line(line, 512)) return read_error("! Error reading header line !");
  int32_t count = 0;
  if (!next_line(line, 512) || !fio::read_list(line, count).ok() || count < 1)
    return read_error(" ! Error reading the number of points (line 4) !");
  if (count > p.MaxPoints) {
    p.nombre_de_points(k) = p.MaxPoints;
    return too_many_points(count);
  }
  p.nombre_de_points(k) = count;
  int32_t n = 0;
  // Blank lines do not count towards the declared number, and anything after the last declared
  // point is left unread.
  while (n < count && next_line(line, 512)) {
    if (fio::len_trim(line) == 0) continue;
    float x = 0, y = 0;
    if (!fio::read_list(line, x, y).ok()) return read_error("Error reading X and Y data");
    ++n;
    // A repeated X refuses the whole file, whereas read_columns drops the repeated line and goes
    // on.
    if (n > 1 && std::fabs(x - p.X(n - 1, k)) < same_x) {
      p.info_box = it::message_box("!! Continuous points have same X = " + fio::edit_f(x, 12, 5) + " values !!",
                                   "Tavimore message:");
      p.Lecture_ok = false;
      return;
    }
    p.X(n, k) = x;
    p.Y(n, k) = y;
    p.sigY(n, 1) = counting_sigma(y);
  }
  if (n < count) {
    // The abscissae of the missing points follow the last step read.
    const float step = n > 1 ? p.X(n, k) - p.X(n - 1, k) : 0.0f;
    // With X = 1.0 and 1.5 read and a count of 4, the step is 0.5 and points 3 and 4 get 2.0 and
    // 2.5. After a single point the step is 0 and its X is repeated; with no point at all every X
    // is 0.
    for (int32_t i = n + 1; i <= count; ++i) p.X(i, k) = n > 0 ? p.X(n, k) + float(i - n) * step : 0.0f;
    short_file(k, n, count);
  }
  p.Lecture_ok = true;
}

// Column layouts after the first data line (given, tabs already blanks). Returns false
// after a refusal; n is the number of points read.
bool read_columns(int32_t k, int32_t columns, std::string first, int32_t& n) {
  // The column count of the first data line fixes the layout for the whole file. Each loop handles
  // the line in hand and fetches the next in its increment, so a "continue" still moves on.
  Tavimore_params& p = tavimore_params();
  const bool diffax = p.Num_file_format == p.file_format.DIFFAX;
  n = 0;
  std::string line = std::move(first);
  bool have_line = true;
  if (columns == 1) {
    // One value a line (the first of the line); blank lines are passed over.
    for (; have_line; have_line = next_line(line, 512)) {
      const std::string left = fio::adjustl(line);
      if (fio::len_trim(left) == 0) continue;
      float y = 0;
      if (!fio::read_list(left, y).ok()) {
        read_error("Error reading Y data");
        return false;
      }
      if (n >= p.MaxPoints) {
        too_many_points(p.MaxPoints + 1);
        return false;
      }
      ++n;
      // There is no abscissa in the file, so the point number serves: 1, 2, 3 and so on.
      p.X(n, k) = static_cast<float>(n);
      p.Y(n, k) = y;
      p.sigY(n, 1) = counting_sigma(y);
    }
    return true;
  }
  if (columns >= 4) {
    p.file_type.multicolonnes = true;
    // One column is X, the rest are patterns. With 8 columns and MaxCourbes = 5, m is 5 and the
    // last two columns are not read.
    const int32_t m = std::min(columns - 1, p.MaxCourbes);
    if (columns - 1 > p.MaxCourbes) slots_kept(m, "columns of intensities of the file");
    std::vector<float> ys(static_cast<std::size_t>(m));
    for (; have_line; have_line = next_line(line, 512)) {
      tabs_to_blanks(line);
      float x = 0;
      const fio::Status st = fio::read_list(line, x, std::span<float>(ys));
      // An end-of-file status closes the data and keeps the points read so far; any other failure
      // refuses the file.
      if (st.end_of_file()) break;
      if (!st.ok()) {
        read_error("Error reading X and Y data");
        return false;
      }
      // The comparison is with the last point kept, so of several lines with one X the first wins.
      // It precedes the limit test: a repeated line is no overflow when the store is full.
      if (n > 0 && std::fabs(x - p.X(n, 1)) < same_x) continue;
      if (n >= p.MaxPoints) {
        too_many_points(p.MaxPoints + 1);
        return false;
      }
      ++n;
      // This layout fills patterns 1 to m whatever k is, and sets Npat and the point counts
      // itself. The shared X is read into pattern 1 and copied to the others once n is final.
      p.X(n, 1) = x;
      for (int32_t j = 1; j <= m; ++j) p.Y(n, j) = ys[static_cast<std::size_t>(j - 1)];
    }
    p.Npat = m;
    for (int32_t j = 1; j <= m; ++j) {
      p.nombre_de_points(j) = n;
      if (j > 1)
        for (int32_t i = 1; i <= n; ++i) p.X(i, j) = p.X(i, 1);
    }
    return true;
  }
  const bool three = columns == 3;
  bool first_line = true;
  for (; have_line; have_line = next_line(line, 512), first_line = false) {
    tabs_to_blanks(line);
    float x = 0, y = 0, s = 0;
    const fio::Status st = three ? fio::read_list(line, x, y, s) : fio::read_list(line, x, y);
    if (st.end_of_file()) break;
    if (!st.ok()) {
      read_error(!three                    ? "Error reading X and Y data"
                 : diffax && first_line    ? "Error reading .spc DIFFAX data"
                                           : "Error reading X, Y and sigmas data");
      return false;
    }
    if (n > 0 && std::fabs(x - p.X(n, k)) < same_x) continue;
    if (n >= p.MaxPoints) {
      too_many_points(p.MaxPoints + 1);
      return false;
    }
    ++n;
    p.X(n, k) = x;
    if (three && diffax) {
      p.Y(n, k) = s;  // X, (ignored), Y
      p.sigY(n, 1) = counting_sigma(s);
    } else if (three) {
      p.Y(n, k) = y;
      // A zero, tiny or negative sigma is replaced by 1, so no stored sigma from this column is
      // 1.0e-5 or less.
      p.sigY(n, 1) = s <= 1.0e-5f ? 1.0f : s;
    } else {
      p.Y(n, k) = y;
      p.sigY(n, 1) = counting_sigma(y);
    }
  }
  if (!three || !diffax) p.KV_format(k) = 10;
  if (three && !diffax) p.raw_sigma(k) = true;
  return true;
}

}  // namespace

// Recognises the header, leaves unit 1 just before the first data line, then hands over to the
// reader of the layout. The IGOR and .chi readers finish the job themselves; only the plain
// columns go on to the range and the time-of-flight test below.
void lecture_fichier_format1() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  const std::string name = file_name();
  // The extension of the file's own name: a folder such as "x.chi/" chooses no layout.
  const std::size_t dot = name_dot(name);
  const std::string ext = dot == std::string::npos ? std::string() : macros_l_case(name.substr(dot));
  // Records the comment skipper passed: the headers below count from there.
  const std::size_t base = unit1().line_number();

  std::string line;
  if (!next_line(line, 512)) return no_data();
  if (begins(line, "XYDATA")) {
    if (!next_line(line, 512)) return read_error("Error reading \"XYDATA\" line");
    p.legend_main.text = line;
    for (int i = 3; i <= 6; ++i)
      if (!next_line(line, 512)) return no_data();
    std::size_t bangs = 0;
    while (next_line(line, 512) && begins(line, "!")) ++bangs;
    // The loop above has also swallowed the first line without "!", which is data, so the file is
    // reopened to get it back. With base 0 and two "!" lines, 8 records are passed and reading
    // resumes at record 9.
    if (!reopen_and_skip(base + 6 + bangs)) return read_error("Error reading comment line");
  } else if (begins(line, "GENERAL") && begins(ext, ".int")) {
    if (!reopen_and_skip(base + 2)) return read_error("Error reading comment line");
  } else if (begins(line, "IGOR") && begins(ext, ".int")) {
    for (int i = 0; i < 2; ++i)
      if (!next_line(line, 512)) return no_data();
    return read_igor(k);
  } else {
    const bool second = next_line(line, 512);
    // A dashes line in second place means both lines are header and data follow at once. Otherwise
    // the two lines read may be data or comments, so reading restarts from the top through the
    // comment skipper.
    if (!second || !begins(line, "----------")) {
      if (!reopen_and_skip(0)) return read_error("Error reading line 1");
      lecture_lignes_commentaires(1, name);
      if (!p.Lecture_ok) return;
    }
  }

  // The first data line and its columns.
  if (!next_line(line, 512)) return no_data();
  tabs_to_blanks(line);
  int32_t columns = 0;
  // Set beforehand so that the test after the column count sees only a refusal made by that count.
  p.Lecture_ok = true;
  nombre_de_colonnes(line, columns);
  if (!p.Lecture_ok) return;
  if (begins(ext, ".chi")) return read_chi(k);

  int32_t n = 0;
  if (!read_columns(k, columns, line, n)) return;
  if (n == 0) return no_data();
  // For a multi-column file read_columns has already stored the count of every pattern.
  if (!p.file_type.multicolonnes) p.nombre_de_points(k) = n;

  // Npat is read afresh instead of using k, because a multi-column file has changed it. Since n is
  // at least 1 here, point 1 exists.
  const int32_t last = p.nombre_de_points(p.Npat);
  p.THmin = p.X(1, p.Npat);
  p.THmax = p.X(last, p.Npat);
  // The mean step: 101 points from 10 to 20 give 0.1, even if the real spacing varies.
  p.step = last > 1 ? (p.THmax - p.THmin) / float(last - 1) : 0.0f;
  p.npts = last;

  // Time of flight and constant wavelength never share a plot.
  const float x1 = p.X(1, p.Npat);
  if (x1 > tof_threshold) {
    // Pattern 1 or a multi-column file may set the kind of the plot; a later single pattern must
    // find data_tof already true.
    if (!p.file_type.multicolonnes && p.Npat != 1 && !p.data_tof) return mixed_kinds();
    p.data_tof = true;
    p.data_2theta = p.data_energy = false;
  } else if (p.data_tof) {
    return mixed_kinds();
  }
  p.Lecture_ok = true;
}

}  // namespace tvm
