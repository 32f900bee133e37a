// Two-axis instrument formats whose points carry the number of counters that contributed
// (Ins 1, 3 and 6: the variance is the count over the counters) and the fixed 400-point scan
// of Ins 2. Their fields are card images read through the edit-descriptor reader.
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "refinement/data/kv_pattern_formats.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kv {

namespace {

// Reads four card layouts into the IWW, Y and VAR columns of one pattern and sets its scan range
// and point count. Each reader takes the heading lines in file order, fixes the number of points,
// loads the counts, has them checked, derives the variances and ends with the abscissa. Three of
// them share counter_variances, which needs NPTS, Y and IWW in place; the fixed 400-point scan has
// no counters and uses the counts themselves as variances.
constexpr float Tiny = 1.0e-5f;
constexpr int32_t Dated_Points = 400;

// One line of ten (counters, count) pairs, read through the layout given.
struct PairLine {
  std::array<int32_t, 10> counters{};
  std::array<float, 10> counts{};
  // The targets refer to the members of this object, so it has to outlive the read that fills
  // them.
  fio::InTargets targets() {
    fio::InTargets t;
    t.reserve(20);
    for (std::size_t k = 0; k < 10; ++k) {
      fio::add_target(t, counters[k]);
      fio::add_target(t, counts[k]);
    }
    return t;
  }
};

// Stores the pairs of a line as points first .. first + 9, those up to last only.
void store_pairs(const PairLine& p, int32_t n, int32_t first, int32_t last) {
  Refinement_Arrays& a = arrays();
  // On a short last line the bound drops the padding: with first 21 and last 23 only three pairs
  // are stored.
  for (int32_t k = 0; k < 10 && first + k <= last; ++k) {
    a.IWW(first + k, n) = p.counters[std::size_t(k)];
    a.Y(first + k, n) = p.counts[std::size_t(k)];
  }
}

// Counts at or below 1e-5 become 1, counter numbers of 0 or less become 1 (a negative one
// would give a negative variance), and the variance is the count times ratio over the counters.
void counter_variances(int32_t n, float ratio) {
  Refinement_Arrays& a = arrays();
  for (int32_t i = 1; i <= data().NPTS(n); ++i) {
    // Both replacements come before the division, so the divisor is at least 1 and the count above
    // zero. A count of 100 from 4 counters with ratio 1 gets the variance 25.
    if (a.Y(i, n) <= Tiny) a.Y(i, n) = 1.0f;
    if (a.IWW(i, n) <= 0) a.IWW(i, n) = 1;
    a.VAR(i, n) = a.Y(i, n) * ratio / float(a.IWW(i, n));
  }
}

}  // namespace

void read_two_axis(PatternRead& r) {
  const int32_t n = r.n;
  Pattern_Controls& c = pat(n);
  if (!fio::read_list(r.in, c.Thmin, c.Step, c.Thmax).ok()) intensity_file_error();
  const int32_t npts = scan_point_count(c.Thmin, c.Step, c.Thmax, 1.5f);
  check_point_limit(npts);
  data().NPTS(n) = npts;
  Refinement_Arrays& a = arrays();
  fio::InTargets t;
  // One read fills all points straight into the arrays, two targets a point; the ten-pair layout
  // is used again for each further line.
  t.reserve(std::size_t(2 * npts));
  for (int32_t i = 1; i <= npts; ++i) {
    fio::add_target(t, a.IWW(i, n));
    fio::add_target(t, a.Y(i, n));
  }
  read_layout(r, "(10(i2,f6.0))", t);
  // The check has to see the counts as read, because counter_variances then overwrites small and
  // negative ones with 1.
  check_observed(r, a.Y.column(n).first(std::size_t(npts)), Observed::count);
  counter_variances(n, 1.0f);
  constant_step_abscissa(n);
}

void read_dated_numor(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  r.listing << "  -> Parameters from *.dat file:\n";
  const std::string date = next_data_line(r);
  r.listing << "\n=> Date of experiment: " << fio::trim_view(std::string_view(date).substr(0, 80)) << '\n';
  const std::string title = next_data_line(r);
  int32_t io = 0, numor = 0;
  if (!fio::read_list(r.in, io, numor).ok()) intensity_file_error();
  d.Numor(n) = numor;
  d.Bank_No = 1;
  // This layout supplies no temperature to the reader, so the numor itself stands in the Tsample
  // slot.
  d.Tsample(n) = float(numor);
  write_datt_line(numor, 1, d.Tsample(n));
  fio::write(r.summary, "(a,i6,f8.2)", " -> Numor & Tsample: ", numor, d.Tsample(n));
  const std::string h1 = next_data_line(r), h2 = next_data_line(r);
  fio::write(r.listing, "(a,i7,a,a)", " => Numor: ", numor, " Title of experiment: ",
             fio::trim_view(std::string_view(title).substr(0, 80)));
  r.listing << "           " << fio::trim_view(std::string_view(h1).substr(0, 80)) << '\n';
  r.listing << "           " << fio::trim_view(std::string_view(h2).substr(0, 80)) << '\n';
  fio::write(r.listing, "(a,i5)", "IO: ", io);
  check_point_limit(Dated_Points);
  Refinement_Arrays& a = arrays();
  float half_start = 0;
  fio::InTargets first;
  // The first line carries eleven fields, the start value and then ten counts, which is why it has
  // its own layout.
  fio::add_target(first, half_start);
  for (int32_t i = 1; i <= 10; ++i) fio::add_target(first, a.Y(i, n));
  read_layout(r, "(f7.3,10f6.0)", first);
  // The later lines hold ten counts each, the first in the F7.3 field.
  for (int32_t line = 2; line <= Dated_Points / 10; ++line) {
    fio::InTargets t;
    for (int32_t i = 1; i <= 10; ++i) fio::add_target(t, a.Y(10 * (line - 1) + i, n));
    read_layout(r, "(f7.3,9f6.0)", t);
  }
  check_observed(r, a.Y.column(n).first(std::size_t(Dated_Points)), Observed::count);
  // The two end points take the value of their inner neighbour. This follows the check, which
  // therefore sees the file's own values, and precedes the copy to VAR, so the variances match.
  a.Y(1, n) = a.Y(2, n);
  a.Y(Dated_Points, n) = a.Y(Dated_Points - 1, n);
  Pattern_Controls& c = pat(n);
  // The file holds half the start angle: 5.0 gives Thmin 10.0 and, after 399 steps of 0.2, Thmax
  // 89.8.
  c.Thmin = 2.0f * half_start;
  c.Step = 0.2f;
  d.NPTS(n) = Dated_Points;
  c.Thmax = c.Thmin + 79.8f;
  for (int32_t i = 1; i <= Dated_Points; ++i) a.VAR(i, n) = a.Y(i, n);
  constant_step_abscissa(n);
}

void read_set_numor(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  r.listing << "  -> Parameters from *.dat file:\n";
  int32_t nset = 0;
  read_layout(r, "(i5)", fio::make_targets(nset));
  fio::write(r.listing, "(a,i5)", "     Nset:", nset);
  fio::FStr<18> date;
  fio::FStr<10> time;
  fio::FStr<132> title;
  read_layout(r, "(1x,a18,a10,a)", fio::make_targets(date, time, title));
  fio::write(r.listing, "(a18,1x,a10,1x,a72)", date, time, title);
  int32_t count = 0, numor = 0;
  if (!fio::read_list(r.in, count, numor).ok()) intensity_file_error();
  fio::write(r.listing, "(2i8)", count, numor);
  float monitor = 0, seconds = 0;
  std::array<float, 10> v{};
  fio::InTargets t = fio::make_targets(monitor, seconds);
  // Of these ten values v[0] is the start, v[6] the step and v[9] the sample temperature; the
  // other seven only go to the listing and the DATT line.
  for (float& x : v) fio::add_target(t, x);
  read_layout(r, "(f13.0,f9.0,1x,10(f8.3,1x))", t);
  fio::write(r.listing, "(f13.0,f9.0,1x,10(f8.3,1x))", monitor, seconds, v);
  int32_t npts = 0;
  fio::FStr<128> comment;
  read_layout(r, "(i4,a)", fio::make_targets(npts, comment));
  fio::write(r.listing, "(i4,1x,a)", npts, comment.trimmed());
  check_point_limit(npts);
  // The limit check looks at the upper end; an empty scan is refused here, before npts - 1 and the
  // line count are formed.
  if (npts < 1) intensity_file_error();
  d.NPTS(n) = npts;
  d.Numor(n) = numor;
  c.Thmin = v[0];
  c.Step = v[6];
  d.Tsample(n) = v[9];
  fio::write(r.listing, "(a,i6,f8.4)", " -> Numor & Tsample: ", numor, d.Tsample(n));
  if (runc().Rpa >= 1)
    if (fio::Unit* u = run_unit(Unit_Rpa); u != nullptr && u->writable())
      fio::write(u->out(), "(a,i8,i4,f12.2,7f8.3,a)", "DATT ", numor, 1, d.Tsample(n), v[7], v[8], v[1], v[2], v[3],
                 v[4], v[5], comment.trimmed());
  fio::write(r.summary, "(a,i6,f8.2)", " => Numor & Tsample: ", numor, d.Tsample(n));
  // Every point is read, also when the count is not a multiple of ten.
  const int32_t lines = (npts + 9) / 10;
  fio::write(r.listing, "(a,i5/)", " => Number of data lines: ", lines);
  c.Thmax = c.Thmin + float(npts - 1) * c.Step;
  check_scan_step(c.Thmin, c.Step, c.Thmax);
  for (int32_t line = 0; line < lines; ++line) {
    PairLine p;
    read_layout(r, "(10(i2,f8.0))", p.targets());
    store_pairs(p, n, 10 * line + 1, npts);
  }
  int32_t bank = 0;
  read_layout(r, "(i10)", fio::make_targets(bank));
  d.Bank_No = bank;
  check_observed(r, arrays().Y.column(n).first(std::size_t(npts)), Observed::count);
  counter_variances(n, 1.0f);
  constant_step_abscissa(n);
}

void read_monitor_pairs(PatternRead& r) {
  const int32_t n = r.n;
  Data_State& d = data();
  Pattern_Controls& c = pat(n);
  r.listing << " -> Heading of input data:\n\n";
  const std::string title = next_data_line(r);
  r.listing << "   ->   Title: " << fio::trim_view(title) << "\n\n";
  read_layout(r, "(16x,f8.3)", fio::make_targets(c.Step));
  fio::write(r.listing, "(a,f6.3)", "   ->    Step: ", c.Step);
  read_layout(r, "(f8.3)", fio::make_targets(c.Thmin));
  fio::write(r.listing, "(a,f8.3)", "   ->   Thmin: ", c.Thmin);
  float m1 = 0, m2 = 0;
  read_layout(r, "(2f8.0)", fio::make_targets(m1, m2));
  // A second monitor below 1 counts as absent: the ratio becomes 1 and no division by zero can
  // occur. Otherwise monitors 2000 and 1000 give the ratio 2, which doubles the variances below.
  if (m2 < 1.0f) {
    m2 = m1;
    d.VAR_RATIO(n) = 1.0f;
  } else {
    d.VAR_RATIO(n) = m1 / m2;
  }
  fio::write(r.listing, "(a,2f8.0)", "   -> Monitors: ", m1, m2);
  // Written as a negated comparison so that a NaN step is refused too, before it divides 18.
  if (!(c.Step > 0.0f)) intensity_file_error();
  // Ten points a line make this a limit of about 180 in the units of the step: a step of 0.1
  // allows 180 lines, or 1800 points.
  const int32_t max_lines = int32_t(std::lround(18.0f / c.Step));
  // The points end with the line whose first count is -1000; the line before it is data, and
  // blank pairs at its end are padding.
  int32_t stored = 0, npts = 0;
  std::string line;
  for (int32_t j = 1; j <= max_lines; ++j) {
    if (!r.in.next(line)) intensity_file_error();
    PairLine p;
    if (!fio::read_items(std::string_view(line), "(10(i2,f6.0))", p.targets()).ok()) intensity_file_error();
    if (std::abs(p.counts[0] + 1000.0f) < 0.001f) break;
    // Room for a full line is required before storing, since all ten pairs are written even when
    // the last ones are blank.
    check_point_limit(stored + 10, true);
    store_pairs(p, n, stored + 1, stored + 10);
    int32_t used = 10;
    // Steps back over blank eight-column pairs. A line of 24 characters has nothing from pair 4
    // on, so used ends at 3; the size test keeps substr from starting beyond the line.
    while (used > 0 && fio::trim_view(line.size() > std::size_t(8 * (used - 1))
                                          ? std::string_view(line).substr(std::size_t(8 * (used - 1)), 8)
                                          : std::string_view())
                           .empty())
      --used;
    // stored moves by ten a line while npts is set anew each time, so only the padding of the last
    // data line is left out: three full lines and one with 4 pairs give 34 points.
    npts = stored + used;
    stored += 10;
  }
  if (npts < 1) intensity_file_error();
  d.NPTS(n) = npts;
  c.Thmax = c.Thmin + float(npts - 1) * c.Step;
  check_observed(r, arrays().Y.column(n).first(std::size_t(npts)), Observed::count);
  counter_variances(n, d.VAR_RATIO(n));
  constant_step_abscissa(n);
}

}  // namespace kv
