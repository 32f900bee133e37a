// Readers of the neutron and older fixed-column layouts: NLS, D1A/D2B and the old D1A
// layout, D1B/D20, G41, DMC/HRPT, and the layout with a counting time per point.
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_pattern_files.h"
#include "murvlib/pattern_files/murv_pattern_files_detail.h"

namespace murv {

using namespace pattern_detail;

namespace {

// ---- NLS ---------------------------------------------------------------------------------

// Title and comment lines, then the range line: xmin, step, xmax. False on failure.
bool nls_header(fio::LineReader& in, Diffraction_Pattern& pat) {
  std::string line;
  bool first = true;
  for (;;) {
    // Lines are cut to 132 columns here, so anything beyond that never reaches the title or the
    // range values.
    if (!next_line(in, line, 132)) {
      fail(" Error in  Intensity file, check your instr parameter!");
      return false;
    }
    line = left_adjusted(line);
    // The first line is the title with or without a leading "!". Without one it also ends the loop
    // and is then read as the range line.
    if (first) pat.title = line;
    first = false;
    if (!starts(line, "!")) break;
  }
  if (!fio::read_list(line, pat.xmin, pat.step, pat.xmax).ok()) {
    fail(" Error in  Intensity file, check your instr parameter!");
    return false;
  }
  int32_t n = 0;
  // The 1.5 is one for the end point plus a half, so truncation rounds to the nearest count: 10 to
  // 20 in steps of 0.1 gives 101.5, hence 101 points, even if the float quotient falls slightly
  // under 100. Writing the test as !(step > 0) also refuses a step that is not a number.
  if (!(pat.step > 0.0f) || !count_from((pat.xmax - pat.xmin) / pat.step + 1.5f, n) || n < 1) {
    fail(msg_points);
    return false;
  }
  pat.npts = n;
  return true;
}

// Every pair of lines the point count needs (the last pair may be short): intensities, then
// their standard deviations, ten per line.
bool nls_pairs(fio::LineReader& in, Diffraction_Pattern& pat) {
  // Blocks are 1-based and the last is clipped to npts: 25 points give 1-10, 11-20 and 21-25, each
  // read as one line of intensities and one of deviations.
  for (int32_t first = 1; first <= pat.npts; first += 10) {
    const int32_t last = std::min(first + 9, pat.npts);
    if (!fio::read(in, "(10F8.0)", points(pat.y, first, last)).ok()) {
      fail(" Error in (NLS) Intensity file, check your instr parameter!1");
      return false;
    }
    if (!fio::read(in, "(10F8.0)", points(pat.sigma, first, last)).ok()) {
      fail(" Error in (NLS) Intensity file, check your instr parameter!2");
      return false;
    }
  }
  return true;
}

// Deviations below 1e-5 become 1 (from point 2 on), deviations become variances, and a zero
// intensity takes the previous point's.
void nls_repair(Diffraction_Pattern& pat) {
  // Point 1 is set apart because the loop's intensity repair reads y(i - 1), which it does not
  // have.
  pat.x(1) = pat.xmin;
  pat.sigma(1) = pat.sigma(1) * pat.sigma(1);
  for (int32_t i = 2; i <= pat.npts; ++i) {
    // The replacement comes before the squaring, so a deviation of 0 ends as variance 1. From here
    // on sigma holds variances, as in the other readers.
    if (pat.sigma(i) < 1.0e-5f) pat.sigma(i) = 1.0f;
    pat.sigma(i) = pat.sigma(i) * pat.sigma(i);
    // Going upwards lets a repaired value carry on through a run of zeros: 120, 0, 0 becomes 120,
    // 120, 120. Negative intensities are under the threshold too and are replaced alike.
    if (pat.y(i) < 1.0e-5f) pat.y(i) = pat.y(i - 1);
    pat.x(i) = pat.xmin + float(i - 1) * pat.step;
  }
}

// ---- D1A/D2B -----------------------------------------------------------------------------

// Title, step, first angle and the two monitor values; f is the variance factor.
bool d1a_header(fio::LineReader& in, Diffraction_Pattern& pat, float& f) {
  std::string line;
  float m = 0.0f, r = 0.0f;
  const bool got_title = next_line(in, line, 180);
  if (got_title) pat.title = line;
  // The reads are chained with &&, so each takes its own record in file order and the first
  // failure stops the rest.
  const bool ok = got_title && fio::read(in, "(16X,F8.3)", pat.step).ok() && fio::read(in, "(F8.3)", pat.xmin).ok() &&
                  fio::read(in, "(2F8.0)", m, r).ok();
  if (!ok) {
    fail(msg_instr);
    return false;
  }
  pat.monitor = m;
  // With monitors 100000 and 50000 the factor is 2. A second value below 1, such as a blank field
  // read as 0, gives 1 instead of a division by almost nothing.
  f = r >= 1.0f ? m / r : 1.0f;
  return true;
}

// True when the pair line ends the data: its first value is -1000 (as the first pair's
// intensity, or written across the first eight columns).
bool d1a_end_line(std::string_view line, float first_y) {
  float whole = 0.0f;
  // Both tests are needed because the pair format splits the columns 2 + 6. "-1000" starting in
  // column 1 is read there as -1 and 000, so just the F8.0 reading sees it; placed within columns
  // 3-8 it is also the first pair's intensity.
  const bool as_real = fio::read(line, "(F8.0)", whole).ok() && std::fabs(whole + 1000.0f) < 0.001f;
  return as_real || std::fabs(first_y + 1000.0f) < 0.001f;
}

// Number of pairs of a pair line that hold something (the rest is padding).
int32_t filled_pairs(std::string_view line) {
  // The index of the last cell with text is kept, so a blank cell between filled ones still counts
  // as a point. Cell k covers columns 8k-7 to 8k, for example 17-24 for k = 3.
  int32_t n = 0;
  for (int32_t k = 1; k <= 10; ++k)
    if (!blank(cols(line, std::size_t(8 * k - 7), std::size_t(8 * k)))) n = k;
  return n;
}

// Data lines up to the -1000 line; npts counts every point of them.
bool d1a_data(fio::LineReader& in, Diffraction_Pattern& pat, std::vector<int32_t>& cells, int32_t lines) {
  std::string line;
  int32_t npts = 0;
  for (int32_t k = 1; k <= lines; ++k) {
    fio::Targets t;
    const int32_t first = 10 * (k - 1) + 1;
    for (int32_t i = first; i < first + 10; ++i) t << cells[std::size_t(i - 1)] << pat.y(i);
    if (!in.next(line) || !fio::read(line, "(10(I2,F6.0))", t).ok()) {
      fail(msg_instr);
      return false;
    }
    // Tested before npts is updated: the end line's values are already stored in y and cells, but
    // they stay beyond npts and are not used.
    if (d1a_end_line(line, pat.y(first))) break;
    // Assigned rather than added up, so the last data line decides the total: a third line with 4
    // filled pairs gives 20 + 4 = 24.
    npts = first - 1 + filled_pairs(line);
  }
  pat.npts = npts;
  return true;
}

// x, clamped intensities and variances y f / counters for the constant-step layouts.
void counter_variances(Diffraction_Pattern& pat, std::vector<int32_t>& cells, float f) {
  for (int32_t i = 1; i <= pat.npts; ++i) {
    pat.x(i) = pat.xmin + float(i - 1) * pat.step;
    // The clamp must precede the variance, which is computed from the clamped value. A zero
    // counter becomes 1 to keep the division defined; y = 400, f = 2 and a counter of 4 give 200.
    if (pat.y(i) <= 1.0e-5f) pat.y(i) = 1.0f;
    int32_t& c = cells[std::size_t(i - 1)];
    if (c == 0) c = 1;
    pat.sigma(i) = pat.y(i) * f / float(c);
  }
}

// ---- D1B/D20 -----------------------------------------------------------------------------

bool d1b_header(fio::LineReader& in, Diffraction_Pattern& pat) {
  std::string l1, l2, l3;
  if (!in.next(l1) || !in.next(l2) || !in.next(l3)) {
    fail(msg_instr2);
    return false;
  }
  // The first of the three lines is read just to move past it; the title joins the second and
  // third.
  pat.title = fio::trim(cols(l2, 1, 180)) + " " + fio::trim(cols(l3, 1, 180));
  float unused = 0.0f;
  int32_t n = 0;
  // The four F9.3 fields go to step, tsetting, unused and tsample in that order; unused has to
  // stay in the list or tsample would take the wrong field.
  if (!fio::read(in, "(F13.0,10X,F8.3,45X,4F9.3)", pat.monitor, pat.xmin, pat.step, pat.tsetting, unused,
                 pat.tsample).ok() ||
      !fio::read(in, "(I4)", n).ok()) {
    fail(msg_instr);
    return false;
  }
  if (n <= 0) {
    fail(msg_points);
    return false;
  }
  pat.npts = n;
  return true;
}

// ---- G41 ---------------------------------------------------------------------------------

struct G41Counts {
  int32_t npts = 0;
  // Non-zero when a block of standard deviations follows the intensities.
  int32_t variance_flag = 0;
  // Divided by counting to scale the variances when the file has no deviations; also stored as the
  // pattern's monitor values.
  float norm = 0.0f;
  float counting = 0.0f;
};

// Title, two unused lines, comment lines, and the count line.
bool g41_header(fio::LineReader& in, Diffraction_Pattern& pat, G41Counts& c) {
  const std::string_view msg = " Error in Intensity file, check your instr parameter! ";
  std::string line;
  if (!next_line(in, line, 180)) return fail(msg), false;
  pat.title = line;
  if (!in.next(line) || !in.next(line)) return fail(msg), false;
  do {
    if (!next_line(in, line, 180)) return fail(msg), false;
    line = left_adjusted(line);
  } while (starts(line, "!"));
  if (!fio::read_list(line, c.npts, pat.tsample, pat.tsetting, c.variance_flag, c.norm, c.counting).ok())
    return fail(msg), false;
  // The count comes straight from the file and sizes both the allocation and the reads in
  // g41_data, so it is bounded here first.
  if (c.npts < 1 || c.npts > max_pattern_points) return fail(msg_points), false;
  pat.monitor = c.norm;
  pat.norm_monitor = c.norm;
  pat.npts = c.npts;
  return true;
}

// Reads the range, the intensities and, if flagged, the deviations, in file order. The arrays must
// already be allocated for npts points. The number of points is the header's, not one derived from
// the range.
bool g41_data(fio::LineReader& in, Diffraction_Pattern& pat, const G41Counts& c) {
  const std::string_view msg = " Error in Intensity file, check your instr parameter! ";
  if (!fio::read_list(in, pat.xmin, pat.step, pat.xmax).ok() ||
      !fio::read_list(in, points(pat.y, 1, pat.npts)).ok())
    return fail(msg), false;
  if (c.variance_flag != 0) {
    if (!fio::read_list(in, points(pat.sigma, 1, pat.npts)).ok()) return fail(msg), false;
    for (int32_t i = 1; i <= pat.npts; ++i) {
      pat.y(i) = std::max(pat.y(i), 1.0e-4f);
      const float s2 = pat.sigma(i) * pat.sigma(i);
      // A deviation of 0.0005 squares to 2.5e-7 and becomes variance 1, while 0.002 gives 4e-6 and
      // is kept.
      pat.sigma(i) = s2 < 1.0e-6f ? 1.0f : s2;
    }
  } else {
    // Both values must exceed 1 for the scaling to apply. With norm 10000 and counting 4000, f is
    // 2.5, and an intensity of -40 gets variance 100.
    const float f = c.norm > 1.0f && c.counting > 1.0f ? c.norm / c.counting : 1.0f;
    // A negative count (a subtracted background) keeps a variance of its size.
    for (int32_t i = 1; i <= pat.npts; ++i) pat.sigma(i) = f * std::fabs(pat.y(i));
  }
  return true;
}

// ---- DMC/HRPT ----------------------------------------------------------------------------

bool dmc_header(fio::LineReader& in, Diffraction_Pattern& pat) {
  std::string line;
  if (!next_line(in, line, 180)) return fail(" Error in Intensity file (first line), check your instr parameter!"), false;
  pat.title = line;
  zero_conditions(pat);
  if (!in.next(line)) return fail(" Error in Intensity file (second line), check your instr parameter!"), false;
  if (!fio::read_list(in, pat.xmin, pat.step, pat.xmax).ok())
    return fail(" Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!"), false;
  // The count stays a double until it has passed the limits, since converting an out-of-range
  // value to int32_t is undefined. The extra 0.005 absorbs float error in the quotient: 5 to 165
  // by 0.1 gives 1601.
  const double n = pat.step > 0.0f ? double(std::trunc((pat.xmax - pat.xmin) / pat.step + 1.005f)) : 0.0;
  // A step that is zero or negative arrives here as 0 and is refused with this message. The
  // minimum of 20 also ensures that the ten-value trial read in dmc_sigmas fits the array.
  if (!std::isfinite(n) || n < 20.0) return fail(" Number of points too low! check your instr parameter!"), false;
  if (n > max_pattern_points) return fail(msg_points), false;
  pat.npts = int32_t(n);
  return true;
}

// Optional standard deviations after the counts: a first line of ten values that reads is
// given back and the whole block read; otherwise the counts are their own variances.
bool dmc_sigmas(fio::LineReader& in, Diffraction_Pattern& pat) {
  if (!fio::read(in, "(10F8.0)", points(pat.sigma, 1, 10)).ok()) {
    // Whatever the failed trial read left in the first ten sigmas is overwritten here.
    for (int32_t i = 1; i <= pat.npts; ++i) pat.sigma(i) = pat.y(i);
    return true;
  }
  // Ten F8.0 values take one line, so one backspace returns to the start of the block.
  in.backspace();
  if (!fio::read(in, "(10F8.0)", points(pat.sigma, 1, pat.npts)).ok())
    return fail(" Error in Intensity file (sigmas), check your instr parameter!"), false;
  for (int32_t i = 1; i <= pat.npts; ++i) pat.sigma(i) = pat.sigma(i) * pat.sigma(i);
  return true;
}

}  // namespace

// Each step needs the one before: the header sets npts, the allocation uses it, and the pairs fill
// the arrays. The chain stops at the first failure, with the error already set.
void Read_Pattern_NLS(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  zero_conditions(pat);
  if (!nls_header(in, pat) || !allocate_points(pat, pat.npts) || !nls_pairs(in, pat)) return;
  nls_repair(pat);
  finish_points(pat);
}

// The header gives no point count, so arrays are sized for a span of 180 in x and d1a_data then
// lowers npts to what the file holds.
void Read_Pattern_D1A_D2B(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  zero_conditions(pat);
  float f = 1.0f;
  if (!d1a_header(in, pat, f)) return;
  int32_t lines = 0;
  // Ten points per line make 18 / step lines: a step of 0.05 gives 360 lines, 3600 points. A zero
  // step yields a non-finite quotient and a negative one yields 0 lines, so both are refused. The
  // upper limit keeps 10 * lines within max_pattern_points.
  if (!nearest_count_from(18.0f / pat.step, lines) || lines < 1 || lines > max_pattern_points / 10) {
    fail(msg_points);
    return;
  }
  if (!allocate_points(pat, 10 * lines)) return;
  std::vector<int32_t> cells(std::size_t(10 * lines), 0);
  if (!d1a_data(in, pat, cells, lines)) return;
  // Has to follow d1a_data, because npts was the allocated size until then.
  pat.xmax = pat.xmin + float(pat.npts - 1) * pat.step;
  counter_variances(pat, cells, f);
  finish_points(pat);
}

// The range is the first record and there is no title line, so a fixed title is set. The variances
// are intensity over counter, with factor 1.
void Read_Pattern_D1A_Old(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  if (!fio::read_list(in, pat.xmin, pat.step, pat.xmax).ok()) {
    fail(msg_instr);
    return;
  }
  pat.title = " No title: data format -> old D1A";
  zero_conditions(pat);
  int32_t n = 0;
  if (!(pat.step > 0.0f) || !count_from((pat.xmax - pat.xmin) / pat.step + 1.5f, n) || n < 1) {
    fail(msg_points);
    return;
  }
  if (!allocate_points(pat, n)) return;
  std::vector<int32_t> cells(std::size_t(n), 0);
  fio::Targets t;
  for (int32_t i = 1; i <= n; ++i) t << cells[std::size_t(i - 1)] << pat.y(i);
  // One read covers all the pairs; the format is reused for each further line of ten.
  if (!fio::read(in, "(10(I2,F6.0))", t).ok()) {
    fail(msg_instr);
    return;
  }
  counter_variances(pat, cells, 1.0f);
  finish_points(pat);
}

void Read_Pattern_D1B_D20(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  if (!d1b_header(in, pat) || !allocate_points(pat, pat.npts)) return;
  std::vector<int32_t> cells(std::size_t(pat.npts), 0);
  fio::Targets t;
  for (int32_t i = 1; i <= pat.npts; ++i) t << cells[std::size_t(i - 1)] << pat.y(i);
  if (!fio::read(in, "(10(I2,F8.0))", t).ok()) {
    fail(msg_instr2);
    return;
  }
  pat.xmax = pat.xmin + float(pat.npts - 1) * pat.step;
  fio::FStr<80> after;
  // A readable item must follow the data, although its value is not used; if this read fails, the
  // whole pattern is refused.
  if (!fio::read_list(in, after).ok()) {
    fail(msg_instr);
    return;
  }
  for (int32_t i = 1; i <= pat.npts; ++i) {
    pat.x(i) = pat.xmin + float(i - 1) * pat.step;
    if (pat.y(i) <= 1.0e-5f) pat.y(i) = 1.0f;
    int32_t& c = cells[std::size_t(i - 1)];
    // Negative counters become 1 as well as zero, so the variance stays positive: intensity 900
    // with counter 3 gives 300.
    if (c < 1) c = 1;
    pat.sigma(i) = pat.y(i) / float(c);
  }
  finish_points(pat);
}

void Read_Pattern_G41(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  G41Counts c;
  if (!g41_header(in, pat, c) || !allocate_points(pat, c.npts) || !g41_data(in, pat, c)) return;
  set_constant_x(pat);
  finish_points(pat);
}

void Read_Pattern_DMC(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  if (!dmc_header(in, pat) || !allocate_points(pat, pat.npts)) return;
  const fio::Status st = fio::read(in, "(10F8.0)", points(pat.y, 1, pat.npts));
  // Running out of file is tolerated for the counts; other read errors stop the reader.
  if (!st.ok() && !st.end_of_file()) {
    fail(" Error in Intensity file (intensities), check your instr parameter!");
    return;
  }
  if (!dmc_sigmas(in, pat)) return;
  set_constant_x(pat);
  finish_points(pat);
}

// Intensities are brought to the mean counting time, which needs two passes: one to check and sum
// the times, one to rescale.
void Read_Pattern_Time_Variable(fio::LineReader& in, Diffraction_Pattern& pat) {
  Clear_Pattern_Error();
  zero_conditions(pat);
  std::string line;
  const bool got_title = next_line(in, line, 180);
  pat.title = got_title ? line : std::string();
  // Three lines after the title are skipped before the range is read.
  if (!got_title || !in.next(line) || !in.next(line) || !in.next(line) ||
      !fio::read_list(in, pat.xmin, pat.step, pat.xmax).ok()) {
    fail(msg_instr2);
    return;
  }
  int32_t n = 0;
  if (!(pat.step > 0.0f) || !count_from((pat.xmax - pat.xmin) / pat.step + 1.5f, n) || n < 1) {
    fail(msg_instr2);
    return;
  }
  if (!allocate_points(pat, n)) return;
  std::vector<float> t(std::size_t(n), 0.0f);
  fio::Targets targets;
  for (int32_t i = 1; i <= n; ++i) targets << t[std::size_t(i - 1)] << pat.y(i);
  if (!fio::read(in, "(5(F6.0,F10.0))", targets).ok()) {
    fail(msg_instr2);
    return;
  }
  float sum = 0.0f;
  for (int32_t i = 1; i <= n; ++i) {
    // Checked for each point before the second loop divides by the time.
    if (t[std::size_t(i - 1)] < 1.0e-6f) {
      fail(" Zero time in *.DAT ");
      return;
    }
    sum += t[std::size_t(i - 1)];
    pat.x(i) = pat.xmin + float(i - 1) * pat.step;
  }
  const float mean = sum / float(n);
  for (int32_t i = 1; i <= n; ++i) {
    // With times 10 and 30 the mean is 20, so counts of 100 and 300 both become 200.
    pat.y(i) = pat.y(i) * mean / t[std::size_t(i - 1)];
    pat.sigma(i) = pat.y(i);
  }
  finish_points(pat);
}

}  // namespace murv
