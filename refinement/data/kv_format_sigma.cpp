// Formats whose variances come from something else than the bare counts: standard deviations
// on lines or in blocks of their own (Ins 4, 8), dated scans with a dead-time correction
// (Ins -4), a heading with monitors (Ins 5), (x, y, sigma) triplets (Ins 7) and a counting
// time per point (Ins 11, -11).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/data/kv_pattern_formats.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

// Fills Y and VAR for layouts that carry standard deviations, monitor counts or counting times
// beside the intensities. Each reader takes its heading, tests the point count against the limit,
// reads the points into the shared arrays and turns what the file gives into variances. Where
// sigmas are read, check_observed sees them before they are squared. Most of the readers also
// leave a mean ratio of variance to intensity in VAR_RATIO, which needs NPTS and the final VAR
// values to be in place.
constexpr float Tiny = 1.0e-5f;
// Multiplied by a count rate cnt / t to give the lost fraction, so it is in the same time unit as
// the t of the scan line.
constexpr float Dead_Time = 2.4621e-6f;

// Removes spaces only, and gives an empty view for a blank text. The result points into the
// argument, so the underlying string has to outlive it.
std::string_view without_leading_blanks(std::string_view s) {
  const std::size_t k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string_view() : s.substr(k);
}

// The mean of VAR / max(Y, floor) over the pattern's points.
float mean_variance_ratio(int32_t n, float floor) {
  // The floor replaces smaller counts in the divisor only; Y itself is not changed. A caller that
  // passes 0 must have made the counts positive first, and NPTS must be set and above zero.
  const Refinement_Arrays& a = arrays();
  const int32_t npts = data().NPTS(n);
  float sum = 0.0f;
  for (int32_t i = 1; i <= npts; ++i) sum += a.VAR(i, n) / std::max(a.Y(i, n), floor);
  return sum / float(npts);
}

// THMIN, STEP, THMAX in free format and the point count they give.
int32_t read_scan_range(PatternRead& r, float add) {
  // The range goes straight into the pattern's controls, but testing the count against the limit
  // and storing it in NPTS is left to the caller.
  Pattern_Controls& c = pat(r.n);
  if (!fio::read_list(r.in, c.Thmin, c.Step, c.Thmax).ok()) intensity_file_error();
  return scan_point_count(c.Thmin, c.Step, c.Thmax, add);
}

}  // namespace

// Skips lines that start with '!', takes the scan range from the next one, and then reads pairs of
// lines. VAR holds plain standard deviations until the checks are done and is squared in place
// afterwards.
void read_sigma_lines(PatternRead& r) {
  const int32_t n = r.n;
  Pattern_Controls& c = pat(n);
  std::string line;
  do {
    line = next_data_line(r);
    if (line.size() > 132) line.resize(132);
  } while (without_leading_blanks(line).starts_with('!'));
  if (!fio::read_list(without_leading_blanks(line), c.Thmin, c.Step, c.Thmax).ok()) intensity_file_error();
  const int32_t npts = scan_point_count(c.Thmin, c.Step, c.Thmax, 1.5f);
  check_point_limit(npts);
  data().NPTS(n) = npts;
  Refinement_Arrays& a = arrays();
  // Groups of ten: a line of intensities, then a line of their standard deviations.
  for (int32_t first = 1; first <= npts; first += 10) {
    std::array<float, 10> y{}, s{};
    read_layout(r, "(10f8.0)", fio::make_targets(y));
    read_layout(r, "(10f8.1)", fio::make_targets(s));
    for (int32_t k = 0; k < 10 && first + k <= npts; ++k) {
      a.Y(first + k, n) = y[std::size_t(k)];
      a.VAR(first + k, n) = s[std::size_t(k)];
    }
  }
  check_observed(r, a.Y.column(n).first(std::size_t(npts)), Observed::count);
  check_observed(r, a.VAR.column(n).first(std::size_t(npts)), Observed::sigma);
  a.VAR(1, n) = a.VAR(1, n) * a.VAR(1, n);
  a.TXV(1, n) = c.Thmin;
  // From the second point on, a sigma below 1e-5 becomes 1 and a count below 1e-5 takes the count
  // before it. Going upwards carries a count through a gap: 40, 0, 0 becomes 40, 40, 40.
  for (int32_t i = 2; i <= npts; ++i) {
    float s = a.VAR(i, n);
    if (s < Tiny) s = 1.0f;
    if (a.Y(i, n) < Tiny) a.Y(i, n) = a.Y(i - 1, n);
    a.VAR(i, n) = s * s;
  }
  constant_step_abscissa(n);
  float sum = 0.0f;
  for (int32_t i = 1; i <= npts; ++i) sum += a.VAR(i, n) / a.Y(i, n);
  data().VAR_RATIO(n) = sum / float(npts);
}

// Joins several scans into one pattern, with npts as the number of points stored so far. The date
// code selects the column layout, and each point is corrected for dead time and scaled to the norm
// monitor before it is stored.
void read_dated_scans(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  fio::FStr<5> code;
  fio::FStr<56> title;
  read_layout(r, "(a5,a56)", fio::make_targets(code, title));
  fio::write(r.listing, "(a56)", title);
  int32_t scans = 0;
  float norm_monitor = 0, unused = 0;
  read_layout(r, "(i8,f8.0,f10.0)", fio::make_targets(scans, norm_monitor, unused));
  const std::string_view date = code.view();
  const bool early = date == "OCT85" || date == "FEB86", late = date == "AUG86";
  // A file without a scan, or of a date whose layout is unknown, has no counts to give.
  if (scans < 1) intensity_file_error();
  if (!early && !late) {
    r.listing << "     When was this data taken. OCT85,FEB86 or AUG86 ?\n";
    intensity_file_error();
  }
  int32_t npts = 0;
  float ratio = 0.0f;
  for (int32_t k = 1; k <= scans; ++k) {
    float x0 = 0, x1 = 0, t = 0, b = 0, rate = 0;
    read_layout(r, "(6f8.0)", fio::make_targets(x0, c.Step, x1, t, b, rate));
    int32_t m = scan_point_count(x0, c.Step, x1, 1.5f);
    // The pattern's range runs from the start of the first scan to the end of the last one, while
    // Step keeps the value of the scan read most recently.
    if (k == 1) c.Thmin = x0;
    if (k == scans) c.Thmax = x1;
    if (k >= 2) {
      // These lines are read again, but one, as the scan's points.
      for (int32_t j = 0; j < m; ++j) {
        float cnt = 0, mon = 0;
        read_layout(r, "(24x,f7.0,1x,f7.0)", fio::make_targets(cnt, mon));
      }
      m -= 1;
    }
    // The limit applies to the running total, so it is tested for each scan before its points are
    // stored.
    check_point_limit(npts + m);
    const std::string_view layout = early ? "(24x,f7.0,1x,f7.0)" : "(51x,f10.0,1x,f10.0)";
    for (int32_t j = npts + 1; j <= npts + m; ++j) {
      float cnt = 0, mon = 0;
      read_layout(r, layout, fio::make_targets(cnt, mon));
      // The index j runs on over all scans, so abscissas are counted from the start of the first
      // scan and not from x0.
      a.TXV(j, n) = c.Thmin + float(j - 1) * c.Step;
      // The measured rate is divided by the live fraction dd. With 10000 counts in t = 1, dd is
      // about 0.9754 and the corrected rate about 10252.
      const float rr = cnt / t;
      const float dd = 1.0f - Dead_Time * rr;
      // This is the divisor that takes raw counts to the normalised scale, with b removed from the
      // monitor. Dividing cnt by its square scales the counting variance to match, and Y has the
      // scan's own rate subtracted before the same normalisation.
      const float aa = dd * t * (mon - b) / norm_monitor;
      a.VAR(j, n) = cnt / (aa * aa);
      a.Y(j, n) = norm_monitor * (rr / dd - rate) / (mon - b);
      // Intensities within 0.01 of zero are set to 1 because the next line divides by them; larger
      // negative ones are kept.
      if (std::abs(a.Y(j, n)) < 0.01f) a.Y(j, n) = 1.0f;
      ratio += a.VAR(j, n) / a.Y(j, n);
    }
    npts += m;
  }
  if (npts < 1) intensity_file_error();
  d.NPTS(n) = npts;
  d.VAR_RATIO(n) = ratio / float(npts);
}

// Reads a heading with monitor values, then all intensities, and then a block of standard
// deviations if the flag asks for it. Without that block the variances are derived from the counts
// and the two monitors.
void read_monitor_heading(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  r.listing << " -> Heading of input data:\n\n";
  echo_heading_lines(r, 3);
  std::string line;
  // Lines starting with '!' are echoed to the listing; the first other line is kept in line and
  // parsed below as the count, temperatures, flag and monitors.
  for (;;) {
    line = next_data_line(r);
    if (!without_leading_blanks(line).starts_with('!')) break;
    r.listing << "   -> " << fio::trim_view(without_leading_blanks(line)) << '\n';
  }
  int32_t npts = 0, flag = 0;
  float tsample = 0, regul = 0, m1 = 0, m2 = 0;
  if (!fio::read_list(line, npts, tsample, regul, flag, m1, m2).ok()) intensity_file_error();
  check_point_limit(npts);
  if (npts < 1) intensity_file_error();
  d.NPTS(n) = npts;
  d.Tsample(n) = tsample;
  fio::write(r.listing, "(a,i5,a,2f8.2)", "   -> NPTS: ", npts, " Temperature (Sample & Regul): ", tsample, regul);
  if (!fio::read_list(r.in, c.Thmin, c.Step, c.Thmax).ok()) intensity_file_error();
  check_scan_step(c.Thmin, c.Step, c.Thmax);
  fio::write(r.listing, "(a,3f12.5,2f12.1)", "   -> THMIN,STEP,THMAX,MONITs: ", c.Thmin, c.Step, c.Thmax, m1, m2);
  // Both spans look into the shared columns, so a change made through them is a change to the
  // pattern's Y and VAR.
  std::span<float> y = a.Y.column(n).first(std::size_t(npts));
  if (!fio::read_list(r.in, y).ok()) intensity_file_error();
  check_observed(r, y, Observed::count);
  std::span<float> var = a.VAR.column(n).first(std::size_t(npts));
  if (flag != 0) {
    r.listing << "   -> Standard deviations of Yi read from file \n\n";
    if (!fio::read_list(r.in, var).ok()) intensity_file_error();
    check_observed(r, var, Observed::sigma);
    for (int32_t i = 0; i < npts; ++i) {
      // Raising small counts to 1e-4 is what permits the floor of 0 in mean_variance_ratio below.
      if (y[std::size_t(i)] < 1.0e-4f) y[std::size_t(i)] = 1.0e-4f;
      const float v = var[std::size_t(i)] * var[std::size_t(i)];
      // A sigma of 3 gives a variance of 9, while 0.0005 squares to 2.5e-7, falls below 1e-6 and
      // becomes 1.
      var[std::size_t(i)] = v < 1.0e-6f ? 1.0f : v;
    }
    d.VAR_RATIO(n) = mean_variance_ratio(n, 0.0f);
  } else {
    const bool monitors = m1 > 1.0f && m2 > 1.0f;
    // With m1 = 50000 and m2 = 100000 the factor is 0.5, so 400 counts get a variance of 200.
    // Unless both monitors exceed 1 the factor is 1.
    const float cnorm = monitors ? m1 / m2 : 1.0f;
    r.listing << (monitors ? "   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) \n\n"
                           : "   -> Standard deviations of Yi assumed SQRT(Yi) \n\n");
    // VAR is set to cnorm times Y, so the ratio is known without averaging.
    d.VAR_RATIO(n) = cnorm;
    for (int32_t i = 0; i < npts; ++i) var[std::size_t(i)] = cnorm * y[std::size_t(i)];
  }
  constant_step_abscissa(n);
}

void read_triplets(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  int32_t npts = 0;
  float tsample = 0;
  fio::FStr<72> title;
  read_layout(r, "(i5,1x,f5.0,1x,a72)", fio::make_targets(npts, tsample, title));
  check_point_limit(npts);
  // The step is taken from the first two abscissas, so two points are the least that will do.
  if (npts < 2) intensity_file_error();
  d.NPTS(n) = npts;
  d.Tsample(n) = tsample;
  // One target list in the order x, y, sigma lets a single formatted read fill three columns, five
  // triplets to a record.
  fio::InTargets t;
  t.reserve(std::size_t(3 * npts));
  for (int32_t i = 1; i <= npts; ++i) {
    fio::add_target(t, a.TXV(i, n));
    fio::add_target(t, a.Y(i, n));
    fio::add_target(t, a.VAR(i, n));
  }
  read_layout(r, "(5(f7.2,1x,f8.1,1x,f5.1))", t);
  check_observed(r, a.TXV.column(n).first(std::size_t(npts)), Observed::abscissa);
  check_observed(r, a.Y.column(n).first(std::size_t(npts)), Observed::count);
  // VAR still holds the file's sigmas here. The loop further down halves their squares, so a sigma
  // of 4 ends as a variance of 8.
  check_observed(r, a.VAR.column(n).first(std::size_t(npts)), Observed::sigma);
  d.CONST_STEP(n) = 0;
  c.Thmin = a.TXV(1, n);
  // This step is only nominal: CONST_STEP is 0 and the abscissas stay as read.
  c.Step = a.TXV(2, n) - a.TXV(1, n);
  c.Thmax = a.TXV(npts, n);
  // The file's sigma is taken as sqrt(2) times the standard deviation.
  for (int32_t i = 1; i <= npts; ++i) a.VAR(i, n) = 0.5f * a.VAR(i, n) * a.VAR(i, n);
  d.VAR_RATIO(n) = mean_variance_ratio(n, 0.001f);
}

// Reads the scan range after two heading lines, then two consecutive blocks with the same layout.
// The sigmas go into a local vector and reach VAR only after both blocks have been read and
// checked.
void read_sigma_blocks(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Refinement_Arrays& a = arrays();
  r.listing << " -> Heading of input data:\n\n";
  echo_heading_lines(r, 2);
  r.listing << '\n';
  const int32_t npts = read_scan_range(r, 1.005f);
  if (npts < 20) intensity_file_error();
  check_point_limit(npts);
  d.NPTS(n) = npts;
  // A block of intensities, then one of standard deviations; a file that ends inside either
  // is cut short and refused (its points would be taken as zero counts).
  std::span<float> y = a.Y.column(n).first(std::size_t(npts));
  // Clearing the column keeps values from an earlier use out of points that the read does not
  // reach.
  std::fill(y.begin(), y.end(), 0.0f);
  std::vector<float> sigma(std::size_t(npts), 1.0f);
  const auto cut_short = [&](const char* block) {
    refuse_data_value(n, r.in.line_number(),
                      std::string("the file ends inside the block of ") + block + " (" + std::to_string(npts) +
                          " points announced)");
  };
  fio::Status st = fio::read(r.in, "(10f8.0)", y);
  // End of file is tested before the general error, so that a truncated file is refused with the
  // name of its block.
  if (st.code == fio::iostat::end_of_file) cut_short("intensities");
  if (!st.ok()) intensity_file_error();
  check_observed(r, y, Observed::count);
  st = fio::read(r.in, "(10f8.0)", std::span<float>(sigma));
  if (st.code == fio::iostat::end_of_file) cut_short("standard deviations");
  if (!st.ok()) intensity_file_error();
  check_observed(r, sigma, Observed::sigma);
  for (int32_t i = 1; i <= npts; ++i) {
    const float s = sigma[std::size_t(i - 1)];
    a.VAR(i, n) = s * s;
    a.IWW(i, n) = 1;
  }
  d.VAR_RATIO(n) = mean_variance_ratio(n, 0.001f);
  constant_step_abscissa(n);
}

// Reads pairs of counting time and count, and brings each count to the mean counting time. The
// mean needs all times, so the scaling waits for a second pass.
void read_counting_times(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  Refinement_Arrays& a = arrays();
  r.listing << " -> Heading of input data:\n\n";
  echo_heading_lines(r, 4);
  const int32_t npts = read_scan_range(r, 1.5f);
  fio::write(r.listing, "(a,3f10.4,i7)", "   -> THMIN,STEP,THMAX, NPTS: ", c.Thmin, c.Step, c.Thmax, npts);
  check_point_limit(npts);
  d.NPTS(n) = npts;
  // The counting times are held in the background column while the points are read.
  std::span<float> times = a.BK.column(n);
  fio::InTargets t;
  t.reserve(std::size_t(2 * npts));
  for (int32_t i = 1; i <= npts; ++i) {
    fio::add_target(t, times[std::size_t(i - 1)]);
    fio::add_target(t, a.Y(i, n));
  }
  read_layout(r, "(5(f6.0,f10.0))", t);
  check_observed(r, times.first(std::size_t(npts)), Observed::count);
  check_observed(r, a.Y.column(n).first(std::size_t(npts)), Observed::count);
  float sum = 0.0f;
  for (int32_t i = 0; i < npts; ++i) {
    // Each time becomes a divisor below, so one under 1e-6 stops the read.
    if (times[std::size_t(i)] < 1.0e-6f) {
      std::fill(times.begin(), times.end(), 0.0f);
      Stop_Warning_Box(" Zero time in *.DAT ", 1);
    }
    sum += times[std::size_t(i)];
  }
  const float mean = sum / float(npts);
  for (int32_t i = 1; i <= npts; ++i) {
    // With a mean time of 20, a point of 100 counts measured for 10 becomes 200.
    a.Y(i, n) = mean * a.Y(i, n) / times[std::size_t(i - 1)];
    a.VAR(i, n) = a.Y(i, n);
  }
  std::fill(times.begin(), times.end(), 0.0f);
  r.listing << " => Variable time data collection,\n";
  fio::write(r.listing, "(a,f10.4)", " Normalizing Time: ", mean);
  constant_step_abscissa(n);
}

}  // namespace kv
