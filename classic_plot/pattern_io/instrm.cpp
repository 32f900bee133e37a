// The instrument-format readers: a header giving the range or the step, then the
// intensities at equal steps, with or without deviations or counter numbers.
#include <cmath>
#include <limits>

#include "classic_plot/pattern_io/loading.h"
#include "classic_plot/pattern_io/pattern_dialogs.h"
#include "classic_plot/pattern_io/readers.h"
#include "classic_plot/utilities/log_window.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"
#include "kit/front_items/front_items.h"
#include "runtime/edit.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace tvm {

namespace it = kit::items;
using namespace reading;

namespace {

const char* const range_message = "Error reading the \"2Theta_min step 2Theta_max\" line";

// Sets the bad-value status before reporting, so the two go together; callers return straight
// after it.
void header_error(const std::string& message) {
  set_ier(fio::iostat::bad_value);
  gestion_des_erreurs(file_name(), message);
}

// The next header line; a missing one is reported with the line's message.
bool header_line(std::string& line, const std::string& message, std::size_t width = 132) {
  if (next_line(line, width)) return true;
  header_error(message);
  return false;
}

// THmin, step, THmax in free format from the next line.
bool range_line(const std::string& message) {
  Tavimore_params& p = tavimore_params();
  std::string line;
  if (!header_line(line, message)) return false;
  float a = 0, b = 0, c = 0;
  // The three numbers go through locals, so a line that fails to read leaves the THmin, step and
  // THmax already in the record untouched.
  if (!fio::read_list(line, a, b, c).ok()) {
    header_error(message);
    return false;
  }
  p.THmin = a, p.step = b, p.THmax = c;
  return true;
}

bool begins_with_any(const std::string& line) { return !line.empty() && (line[0] == '!' || line[0] == '#'); }

void order_refusal(const char* log_line) { refuse("! THmin <= THmax !", log_line); }

// The point count of the range, the nearest whole number of steps plus one; false after
// reporting a count the store cannot take or (with at_least_two) one below 2.
bool range_count(int32_t& n, bool at_least_two) {
  Tavimore_params& p = tavimore_params();
  // The cast below truncates, so the added 1.5 is one for the first point and a half for rounding.
  // From 10 to 20 by 0.5, q is 21.5 and n is 21; a THmax of 19.99 gives 21.48 and still 21.
  const float q = (p.THmax - p.THmin) / p.step + 1.5f;
  // A zero step makes q infinite or not a number. Neither may be cast to an integer, so such a
  // range ends with n = 0 and is refused below.
  const bool finite = std::isfinite(q) && p.step != 0.0f;
  if (finite && q > float(p.MaxPoints) + 1.0f) {
    // Converting a float outside the int32_t range is undefined, so a huge q is reported as the
    // largest integer instead of being cast.
    n = q < 2.0e9f ? static_cast<int32_t>(q) : std::numeric_limits<int32_t>::max();
    too_many_points(n);
    return false;
  }
  // A range that runs against the sign of its step gives a negative quotient; it becomes 0 here
  // and falls to the refusal below.
  n = finite && q > 0.0f ? static_cast<int32_t>(q) : 0;
  if (n > p.MaxPoints) {
    too_many_points(n);
    return false;
  }
  if (n < (at_least_two ? 2 : 1)) {
    refuse("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
    return false;
  }
  p.npts = n;
  return true;
}

// Each abscissa comes from its index and not from the one before it, so rounding does not build up
// along the pattern. THmin and step must be final before the call.
void equal_steps(int32_t k, int32_t n) {
  Tavimore_params& p = tavimore_params();
  for (int32_t i = 1; i <= n; ++i) p.X(i, k) = p.THmin + float(i - 1) * p.step;
}

// A view of the first n intensities of slot k, which lets the free-format reader write straight
// into the store. It needs n between 1 and MaxPoints, which range_count has checked for its
// callers.
std::span<float> y_of(int32_t k, int32_t n) { return {&tavimore_params().Y(1, k), static_cast<std::size_t>(n)}; }

// Counter/intensity pairs (c, Y) into Y and sigY with the counter weighting.
void counter_weighted(int32_t k, const std::vector<float>& pairs, int32_t points) {
  Tavimore_params& p = tavimore_params();
  float sum_c = 0;
  for (int32_t i = 1; i <= points; ++i) {
    float c = pairs[std::size_t(2 * (i - 1))];
    float y = pairs[std::size_t(2 * (i - 1) + 1)];
    // Both values are raised to 1 before they are used, so the division below cannot meet a zero
    // counter and an empty point gets a deviation above zero.
    if (y <= 1.0e-5f) y = 1.0f;
    if (c <= 1.0e-5f) c = 1.0f;
    p.Y(i, k) = y;
    // The intensity is taken as a mean over c counters: y = 100 with c = 4 gives sqrt(100 / 4) =
    // 5.
    p.sigY(i, 1) = std::sqrt(std::fabs(y) / c);
    sum_c += c;
  }
  // The mean uses the replaced counters, so a blank counter field counts as 1; with no points read
  // it is 1.
  p.nb_det_moy = points > 0 ? sum_c / float(points) : 1.0f;
}

// Works from the intensities already in slot k, so it must run after they are stored and before
// any later change to them.
void counting_sigmas(int32_t k, int32_t n) {
  Tavimore_params& p = tavimore_params();
  for (int32_t i = 1; i <= n; ++i) p.sigY(i, 1) = counting_sigma(p.Y(i, k));
}

// The closing step of a successful reading. It replaces the THmax of the header by the last
// abscissa, so equal_steps must have run: 10 to 11 by 0.3 gives four points, and THmax becomes
// 10.9.
void finish(int32_t k, int32_t n) {
  Tavimore_params& p = tavimore_params();
  p.nombre_de_points(k) = n;
  p.npts = n;
  p.THmax = n > 0 ? p.X(n, k) : p.THmax;
  p.Lecture_ok = true;
}

}  // namespace

// Format 2: the range line among the first 15 lines, then the intensities.
void lecture_fichier_instrm0() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  bool found = false;
  std::string line;
  for (int32_t tries = 0; tries < 15 && !found; ++tries) {
    if (!next_line(line, 132)) break;
    // A blank line still uses up one of the fifteen tries.
    if (fio::len_trim(line) == 0) continue;
    int32_t words = 0;
    // Set to true first, so that the test after the call sees only what nombre_de_colonnes reports
    // about this line.
    p.Lecture_ok = true;
    nombre_de_colonnes(line, words);
    if (!p.Lecture_ok) {
      p.info_box = it::message_box(std::string(" ") + range_message, "Tavimore message: ERROR in file " + file_name());
      return;
    }
    float a = 0, b = 0, c = 0;
    // A line that does not begin with three numbers is taken as text before the range line, and
    // the search goes on.
    if (!fio::read_list(line, a, b, c).ok()) continue;
    p.THmin = a, p.step = b, p.THmax = c;
    if (words >= 4) {
      // The title: the line after its first three words.
      std::string rest = fio::adjustl(line);
      // Each pass drops one word and the blanks after it: "10 0.05 120 Sample A" leaves "Sample
      // A".
      for (int w = 0; w < 3; ++w) {
        const std::size_t blank = rest.find(' ');
        rest = blank == std::string::npos ? std::string() : fio::adjustl(rest.substr(blank));
      }
      p.legend_main.text = fio::trim(rest);
    }
    found = true;
  }
  if (!found) return header_error(std::string(" ") + range_message);
  // Equal limits are refused as well, as this format needs at least two points.
  if (p.THmin >= p.THmax) return order_refusal(" => Problem: ! THmin <= THmax !");
  int32_t n = 0;
  if (!range_count(n, true)) return;
  const int32_t got = read_free_values(y_of(k, n));
  equal_steps(k, n);
  if (got < n) short_file(k, got, n);
  counting_sigmas(k, n);
  finish(k, n);
}

// Format 3: the range, then ten counter/intensity pairs a line.
void lecture_fichier_instrm1() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  if (!range_line(" Error reading the \"2Theta_min step 2theta_max\" line")) return;
  if (p.THmin >= p.THmax) return order_refusal(" => Problem: THmin <= THmax !");
  int32_t n = 0;
  if (!range_count(n, true)) return;
  std::vector<float> pairs(std::size_t(2 * n), 0.0f);
  // Two values make a point, so the count of values is halved; an odd value left over at the end
  // is dropped.
  const int32_t got = read_fixed_values("(10(F2.0,F6.0))", 20, pairs) / 2;
  counter_weighted(k, pairs, got);
  equal_steps(k, n);
  if (got < n) short_file(k, got, n);
  p.raw_sigma(k) = true;
  finish(k, n);
}

// Format 4: the D1B header (title, first angle and step, count), then counter/intensity pairs.
void lecture_fichier_instrm3() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line;
  if (!header_line(line, "Error reading line 1")) return;
  if (!header_line(line, "Error reading line 2", 288)) return;
  // The title starts at column 33; a line of 32 characters or fewer leaves it empty.
  p.legend_main.text = line.size() > 32 ? line.substr(32) : std::string();
  if (!header_line(line, "Error reading line 3")) return;
  if (!header_line(line, "Error reading line 4")) return;
  std::array<float, 8> v{};
  if (!fio::read_list(line, std::span<float>(v)).ok()) return header_error("Error reading line 4");
  p.THmin = v[1];
  p.step = v[7];
  if (p.THmin > 180.0f) return refuse("! Erroneous format: THmin > 180.00 !", " => ! Erroneous format: THmin > 180.00 !");
  int32_t n = 0;
  if (!header_line(line, "Error reading line 5") || !fio::read(line, "(I4)", n).ok())
    return header_error("Error reading line 5");
  // The count comes from the file here and not from range_count, so both bounds are checked before
  // it sizes the buffer and indexes the store.
  if (n > p.MaxPoints) return too_many_points(n);
  if (n < 1) return refuse("! Problem with THmin, step & THmax !", " => ! Problem with THmin, step & THmax !");
  std::vector<float> pairs(std::size_t(2 * n), 0.0f);
  const int32_t got = read_fixed_values("(10(F2.0,F8.0))", 20, pairs) / 2;
  counter_weighted(k, pairs, got);
  equal_steps(k, n);
  if (got < n) short_file(k, got, n);
  p.raw_sigma(k) = true;
  // The last angle is known only once the abscissae are set. From 10 by 0.2, 900 points would end
  // at 189.8 and be refused; finish is then not reached, so the slot's point count is not set
  // here.
  if (p.X(n, k) > 180.0f)
    return refuse("! Erroneous format: THmax > 180.00 !", " => ! Erroneous format: THmax > 180.00 !");
  finish(k, n);
}

// Format 5: the range, then pairs of lines: ten intensities, their ten deviations.
void lecture_fichier_instrm4() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  if (!range_line(range_message)) return;
  int32_t n = 0;
  // One point is enough here: equal limits give q = 1.5 and n = 1. With no order test before it, a
  // falling range with a negative step is accepted too.
  if (!range_count(n, false)) return;
  std::vector<float> y(std::size_t(n), 0.0f), s(std::size_t(n), 0.0f);
  int32_t got = 0;
  std::string line;
  while (got < n) {
    // The last pair of lines may be partly filled: 25 points are read as 10, 10 and 5, and no more
    // than the needed fields are asked for.
    const int32_t m = std::min(10, n - got);
    fio::InTargets ty, ts;
    for (int32_t j = 0; j < m; ++j) {
      fio::add_target(ty, y[std::size_t(got + j)]);
      fio::add_target(ts, s[std::size_t(got + j)]);
    }
    // When the intensities of a block fail, the block is not counted, and got stays at the end of
    // the last block kept.
    if (!unit1().next(line) || !fio::read_items(line, fio::format("(10F8.0)"), ty).ok()) break;
    if (!unit1().next(line) || !fio::read_items(line, fio::format("(10F8.1)"), ts).ok()) {
      got += m;  // the intensities stand; their deviations are missing
      break;
    }
    got += m;
  }
  for (int32_t i = 1; i <= got; ++i) {
    float yi = y[std::size_t(i - 1)];
    // An intensity near zero takes the stored value of the point before it, so 12, 0, 0, 7 becomes
    // 12, 12, 12, 7. This relies on the loop going upwards; the first point has no predecessor and
    // stays as read.
    if (yi < 1.0e-5f && i > 1) yi = p.Y(i - 1, k);
    p.Y(i, k) = yi;
    const float si = s[std::size_t(i - 1)];
    p.sigY(i, 1) = si < 1.0e-5f ? 1.0f : si;
  }
  equal_steps(k, n);
  if (got < n) short_file(k, got, n);
  p.raw_sigma(k) = true;
  finish(k, n);
}

// Format 6: the G4.1 header, the range, the intensities and, when flagged, their deviations.
void lecture_fichier_instrm5() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line;
  if (!header_line(line, "Error reading line 1")) return;
  p.legend_main.text = line;
  if (!header_line(line, "Error reading lines 2 & 3") || !header_line(line, "Error reading lines 2 & 3")) return;
  int32_t count = 0, flag = 0;
  float v1 = 0, v2 = 0, a = 0, b = 0;
  if (!header_line(line, "Error reading line 4") ||
      !fio::read(line, "(I6,1X,2F10.3,I5,2F10.1)", count, v1, v2, flag, a, b).ok())
    return header_error("Error reading line 4");
  // Only provisional: range_count puts the count derived from the range line in its place.
  p.npts = count;
  if (!range_line(range_message)) return;
  if (p.THmax <= p.THmin) return order_refusal(" => ! THmin <= THmax !");
  int32_t n = 0;
  if (!range_count(n, true)) return;
  const int32_t got = read_free_values(y_of(k, n));
  equal_steps(k, n);
  if (got < n) short_file(k, got, n);
  if (flag == 0) {
    // The squared ratio scales the variance and applies only when both numbers exceed 1. With a =
    // 20 and b = 10, f is 4, and an intensity of 100 gets sqrt(400) = 20.
    const float f = (a > 1.0f && b > 1.0f) ? (a / b) * (a / b) : 1.0f;
    for (int32_t i = 1; i <= n; ++i) {
      const float s = std::sqrt(std::fabs(f * p.Y(i, k)));
      p.sigY(i, 1) = s <= 1.0e-5f ? 1.0f : s;
    }
  } else {
    std::vector<float> s(std::size_t(n), 0.0f);
    // The deviations follow the intensities in the file, so this read must come after theirs.
    // Values not read stay 0 and become 1 below.
    const int32_t sg = read_fixed_values("(10F8.2)", 10, s);
    for (int32_t i = 1; i <= n; ++i) p.sigY(i, 1) = s[std::size_t(i - 1)] <= 1.0e-5f ? 1.0f : s[std::size_t(i - 1)];
    // Reports missing deviations only if the intensities were complete, since a shortage of those
    // has already been reported above.
    if (sg < n && got == n) short_file(k, n, n);  // the intensities stand; the deviations are 1
    p.raw_sigma(k) = true;
  }
  finish(k, n);
}

// Format 7: title, step, first angle and monitors, then counter/intensity pairs up to the
// record whose first intensity is -1000.
void lecture_fichier_instrm6() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line;
  if (!header_line(line, "Error reading line 1")) return;
  p.legend_main.text = line;
  float step = 0, thmin = 0, m1 = 0, m2 = 0;
  if (!header_line(line, "Error reading the \"Step\" parameter") || !fio::read(line, "(16X,F8.3)", step).ok())
    return header_error("Error reading the \"Step\" parameter");
  if (!header_line(line, "Error reading the \"2Theta_min\" parameter") || !fio::read(line, "(F8.3)", thmin).ok())
    return header_error("Error reading the \"2Theta_min\" parameter");
  if (!header_line(line, "Error reading the \"Monitor\" parameter") || !fio::read(line, "(2F8.3)", m1, m2).ok())
    return header_error("Error reading the \"Monitor\" parameter");
  p.step = step;
  p.THmin = thmin;
  const float f = m2 >= 1.0f ? m1 / m2 : 1.0f;
  // Each line holds ten points, so limiting the lines to a tenth of MaxPoints keeps every index
  // within the store.
  const int32_t max_lines = p.MaxPoints / 10;
  std::vector<float> pairs;
  pairs.reserve(std::size_t(20) * std::size_t(std::max(max_lines, 0)));
  const fio::Format& fmt = fio::format("(10(F2.0,F6.0))");
  int32_t lines = 0;
  bool end_record = false;
  std::array<float, 20> rec{};
  while (lines < max_lines && unit1().next(line)) {
    // Cleared for each line, so fields that are not filled cannot keep the values of the line
    // before.
    rec.fill(0.0f);
    if (!fio::read_items(line, fmt, fio::make_targets(std::span<float>(rec))).ok()) break;
    // The second value of the record is its first intensity; the small tolerance allows for float
    // rounding.
    if (std::fabs(rec[1] + 1000.0f) < 0.001f) {
      end_record = true;
      break;
    }
    pairs.insert(pairs.end(), rec.begin(), rec.end());
    ++lines;
  }
  // The record before the end record is not part of the pattern.
  const int32_t n = end_record ? 10 * lines - 10 : 10 * lines;
  // Five lines followed by the end record give 40 points. A single line followed by it gives 0 and
  // is refused, which also keeps the mean below from dividing by zero.
  if (n < 1) return refuse(file_name() + " file contains no data !!!", "");
  float sum_c = 0;
  for (int32_t i = 1; i <= n; ++i) {
    float c = pairs[std::size_t(2 * (i - 1))];
    float y = pairs[std::size_t(2 * (i - 1) + 1)];
    if (y < 1.0e-6f) y = 1.0f;
    if (c < 1.0e-6f) c = 1.0f;
    p.Y(i, k) = y;
    // The monitor ratio f scales the variance: y = 50, f = 2 and c = 4 give sqrt(25) = 5.
    p.sigY(i, 1) = std::sqrt(std::fabs(y) * f / c);
    sum_c += c;
  }
  p.nb_det_moy = sum_c / float(n);
  // This header has no upper limit; finish takes THmax from the last abscissa set here.
  equal_steps(k, n);
  p.raw_sigma(k) = true;
  finish(k, n);
}

// Format 8: title, a line, the range, the intensities then their deviations.
void lecture_fichier_instrm8() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  std::string line;
  if (!header_line(line, "Error reading line 1")) return;
  p.legend_main.text = line;
  if (!header_line(line, "Error reading line 2")) return;
  if (!range_line(range_message)) return;
  int32_t n = 0;
  if (!range_count(n, true)) return;
  const int32_t got = read_free_values(y_of(k, n));
  std::vector<float> s(std::size_t(n), 0.0f);
  // The deviations are read only after a complete set of intensities. Otherwise s stays at zero
  // and every deviation becomes 1 in the next loop.
  const int32_t sg = got == n ? read_free_values(s) : 0;
  for (int32_t i = 1; i <= n; ++i) p.sigY(i, 1) = s[std::size_t(i - 1)] <= 1.0e-5f ? 1.0f : s[std::size_t(i - 1)];
  equal_steps(k, n);
  if (got < n) short_file(k, got, n);
  else if (sg < n) short_file(k, n, n);
  p.raw_sigma(k) = true;
  finish(k, n);
}

// Format 10: four lines, the range, then counting time and counts, five pairs a line.
void lecture_fichier_instrm11() {
  Tavimore_params& p = tavimore_params();
  const int32_t k = p.Npat;
  // Stays false in a command-line run, where no question is asked, so the counts are then scaled
  // by their times.
  bool normalised = false;
  if (!p.run_Tavimore_by_command_line) {
    int32_t kind = 0;
    // Set before the dialog, so that a false value afterwards means the question was cancelled.
    p.click_on_ok = true;
    instrm11_data_type(kind);
    if (!p.click_on_ok) {
      p.Lecture_ok = false;
      return;
    }
    normalised = kind != 0;
  }
  std::string line;
  for (int i = 0; i < 4; ++i)
    if (!header_line(line, "Error reading lines 1-4")) return;
  if (!range_line(range_message)) return;
  if (p.THmin >= p.THmax) return order_refusal(" => Problem: ! THmin <= THmax !");
  int32_t n = 0;
  if (!range_count(n, true)) return;
  std::vector<float> pairs(std::size_t(2 * n), 0.0f);
  const int32_t got = read_fixed_values("(5(F6.0,F10.0))", 10, pairs) / 2;
  p.raw_sigma(k) = true;
  equal_steps(k, n);
  for (int32_t i = 1; i <= got; ++i) p.Y(i, k) = pairs[std::size_t(2 * (i - 1) + 1)];
  if (normalised) {
    // Data already normalised keep their intensities, and the times in the file are not used.
    counting_sigmas(k, got);
  } else {
    float sum_t = 0;
    for (int32_t i = 1; i <= got; ++i) {
      const float t = pairs[std::size_t(2 * (i - 1))];
      // The time is a divisor below. All times are checked before any intensity is scaled, so a
      // refusal leaves the stored counts as read.
      if (t < 1.0e-6f) {
        p.info_box = it::message_box(" ! Zero time at " + fio::edit_i(i, 5) + "point !", "");
        p.Lecture_ok = false;
        return;
      }
      sum_t += t;
    }
    const float mean_t = got > 0 ? sum_t / float(got) : 1.0f;
    for (int32_t i = 1; i <= got; ++i) {
      const float t = pairs[std::size_t(2 * (i - 1))];
      // Brings each count to the mean time: counts 100 and 300 over times 10 and 30 have a mean
      // time of 20, and both become 200.
      const float y = mean_t * p.Y(i, k) / t;
      p.Y(i, k) = y;
      p.sigY(i, 1) = std::sqrt(std::fabs(y));
    }
  }
  if (got < n) short_file(k, got, n);
  finish(k, n);
}

// Format 14: banks of X, Y, deviation lines after BANK lines, each bank to its own slot
// from Npat on, intensities and deviations times 1000; RALF banks normalised by the width
// of their channels.
void lecture_fichier_instrm14() {
  Tavimore_params& p = tavimore_params();
  const int32_t first = p.Npat;
  std::string line;
  if (!header_line(line, "Error reading line 1", 512)) return;
  // One flag for the whole file: RALF on any BANK line turns on the division by channel width for
  // all the stored banks.
  bool ralf = false;
  // banks counts the BANK lines met, stored those given a slot, and points the lines of the open
  // bank.
  int32_t banks = 0, stored = 0, points = 0;
  int32_t slot = 0;  // the open bank's slot, 0 while none is open or it is not stored
  const auto close_bank = [&] {
    if (slot == 0) return;
    p.nombre_de_points(slot) = points;
    p.KV_format(slot) = 14;
    p.raw_sigma(slot) = true;
    p.sigma(slot) = true;
    p.data_file(slot).name = file_name();
    p.data_file(slot).format = p.Num_file_format;
    p.data_file(slot).title = " BANK: " + std::to_string(banks);
    slot = 0;
  };
  while (next_line(line, 512)) {
    if (begins_with_any(line)) continue;
    if (line.rfind("BANK", 0) == 0) {
      // Must come before banks and points change, because close_bank writes both into the slot of
      // the bank that ends here.
      close_bank();
      if (line.find("RALF") != std::string::npos) ralf = true;
      ++banks;
      points = 0;
      // A bank beyond the store leaves slot at 0, so its lines are read and passed over. With
      // first = 3 and MaxCourbes = 4, three banks fill slots 3 and 4, and the third is only
      // counted.
      if (first + banks - 1 <= p.MaxCourbes) {
        slot = first + banks - 1;
        ++stored;
      }
      continue;
    }
    float x = 0, y = 0, s = 0;
    // The first line that is not three numbers ends the reading; the banks read so far are kept.
    if (!fio::read_list(line, x, y, s).ok()) break;
    if (slot == 0) continue;  // before the first BANK line, or a bank beyond the store
    if (points >= p.MaxPoints) return too_many_points(p.MaxPoints + 1);
    ++points;
    // Deviations go to the slot's own column when sigma_arrays is set, and to column 1 otherwise;
    // the division below picks the column in the same way.
    const int32_t col = p.sigma_arrays ? slot : 1;
    p.X(points, slot) = x;
    p.Y(points, slot) = 1000.0f * y;
    p.sigY(points, col) = 1000.0f * s;
  }
  // No BANK line follows the last bank, so it is closed here.
  close_bank();
  if (stored == 0) return refuse(file_name() + " file contains no data !!!", "");
  if (stored < banks) slots_kept(stored, "banks of the file");
  // Npat becomes the last slot filled: first = 3 with two banks stored gives 4.
  p.Npat = first - 1 + stored;
  if (ralf) {
    for (int32_t b = first; b <= p.Npat; ++b) {
      const int32_t col = p.sigma_arrays ? b : 1;
      const int32_t n = p.nombre_de_points(b);
      for (int32_t i = 1; i < n; ++i) {
        // The width runs to the next abscissa, so an intensity of 8 between 100 and 104 becomes 2.
        // A zero width leaves the point as it is.
        const float width = p.X(i + 1, b) - p.X(i, b);
        if (width == 0.0f) continue;
        p.Y(i, b) /= width;
        p.sigY(i, col) /= width;
      }
      // The last point has no following abscissa and so no width; it is dropped from the count.
      if (n > 0) p.nombre_de_points(b) = n - 1;
    }
  }
  p.THmin = p.X(1, first);
  p.data_tof = true;
  p.data_2theta = p.data_energy = false;
  p.nb_pattern_to_plot = p.Npat;
  p.Lecture_ok = true;
}

}  // namespace tvm
