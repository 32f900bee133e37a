// Powder numors to one pattern: the sum of D1B and D20 numors laid out on the detector's own
// step, and the merge of D1A and D4 detectors on one regular grid through cubic splines.
#include <algorithm>
#include <cmath>

#include "murvlib/murv_math_general.h"
#include "murvlib/numor_data/murv_numor_data_detail.h"
#include "runtime/list.h"
#include "runtime/units.h"

namespace murv {
using namespace numor_detail;

namespace {

// Turns a list of powder numors into one diffraction pattern, with the instrument name of the
// first active numor choosing the route. D1B and D20 numors are checked for agreement, added cell
// by cell and laid out on their own step. D1A and D4 numors become one splined curve per detector
// or bank, and the curves are averaged on a regular grid. Outputs are reset before the checks, and
// problems are reported through fail and numor_error, or pattern_error for allocation, so callers
// must look at those and not at a return value. In the patterns, sigma holds a variance.
constexpr std::string_view msg_no_numors = " Number of Numors in the List was zero!";
constexpr std::string_view msg_no_active = " Number of active Numors in the List was zero!";
// Serves both the wavelength and the start angle in the sum. It is measured from the first active
// numor, so with 2.40 first, 2.32 and 2.48 both pass although they lie 0.16 apart.
constexpr float wave_tolerance = 0.1f;

void reset_pattern(Diffraction_Pattern& p) { p = Diffraction_Pattern{}; }

// List positions (0-based) of the active numors; fails with the standard messages.
bool active_list(std::span<const Powder_Numor> numors, int32_t n, std::span<const bool> active,
                 std::vector<std::size_t>& idx) {
  // The positions refer to the full list, not to the active ones: flags true, false, true give 0
  // and 2. The test for n below 1 has to come before the cast to size_t, where a negative n would
  // become huge. A true result means idx is not empty, which is why callers may use idx[0]
  // directly.
  idx.clear();
  if (n < 1) {
    fail(msg_no_numors);
    return false;
  }
  const std::size_t len = std::min({std::size_t(n), numors.size(), active.size()});
  for (std::size_t i = 0; i < len; ++i)
    if (active[i]) idx.push_back(i);
  if (idx.empty()) {
    fail(msg_no_active);
    return false;
  }
  return true;
}

// Gives the key by which instruments are compared and chosen: "d1b" padded with blanks becomes
// "D1B". Characters after the fourth play no part.
std::string first_four_upper(const Powder_Numor& num) {
  return fio::trim(upper(num.instrument.view().substr(0, 4)));
}

// Title, temperatures and wavelength of a pattern from its first numor.
void header_from(const Powder_Numor& num, Diffraction_Pattern& p) {
  p.title = num.title.trim() + ", Instr: " + num.instrument.trim() + ", Header:" + num.header.trim();
  p.data_kind = "neutrons_cw";
  p.scattering_variable = "2theta";
  p.tsetting = num.conditions[0];
  p.tsample = num.conditions[2];
  p.lambda1 = num.wavelength;
}

// Has to run after the last change to y, such as the scaling to a monitor, or the limits would
// belong to the old values. An empty pattern is left as it is, since y(1) would not exist.
void y_range(Diffraction_Pattern& p) {
  if (p.npts < 1) return;
  p.ymin = p.ymax = p.y(1);
  for (int32_t i = 2; i <= p.npts; ++i) {
    p.ymin = std::min(p.ymin, p.y(i));
    p.ymax = std::max(p.ymax, p.y(i));
  }
}

// An efficiency usable as a divisor: a cell at or below 0, or marked out of use, is skipped.
bool usable_cell(const Detector_Calibration& c, int32_t cell, int32_t det) {
  // The bounds are tested before the arrays are read, so callers may pass a detector that the
  // calibration does not have. An unallocated active table counts as all cells in use.
  if (det < 1 || det > c.efficiency.extent(2) || cell < 1 || cell > c.efficiency.extent(1)) return false;
  if (c.active.allocated() && !c.active(cell, det)) return false;
  return c.efficiency(cell, det) > 0.0f;
}

// Checks of the sum: one instrument, enough cells, counts present, same steps.
bool numors_agree(std::span<const Powder_Numor> numors, const std::vector<std::size_t>& idx) {
  // The sum loop relies on this check: it reads cells 1 to first.n_pixels of column 1 in every
  // active numor without testing again. A numor with more cells than the first passes, and its
  // extra cells are ignored. The steps must be exactly equal, unlike the start angle, which has a
  // tolerance.
  const Powder_Numor& first = numors[idx[0]];
  const std::string instr = first_four_upper(first);
  for (std::size_t i : idx) {
    const Powder_Numor& m = numors[i];
    if (first_four_upper(m) != instr) {
      fail(" Impossible to add the numors selected. Not all Numors belong to the instrument " + instr);
      return false;
    }
    if (!m.counts.allocated() || m.counts.extent(1) < first.n_pixels || m.counts.extent(2) < 1) {
      fail(" Impossible to add the numors selected. Numor " + int_text(m.numor) +
           " has fewer cells than the first one, or no counts");
      return false;
    }
    if (m.scan[1] != first.scan[1]) {
      fail(" Impossible to add the numors selected. Not all Numors have the same step");
      return false;
    }
  }
  return true;
}

// True when every active numor's value lies within the tolerance of the first one's.
template <class Value>
bool same_within(std::span<const Powder_Numor> numors, const std::vector<std::size_t>& idx, Value&& value) {
  const float ref = value(numors[idx[0]]);
  for (std::size_t i : idx)
    if (std::fabs(value(numors[i]) - ref) > wave_tolerance) return false;
  return true;
}

}  // namespace

void Sum_Numors_D1B_D20(std::span<const Powder_Numor> numors, int32_t n, std::span<const bool> active,
                        Powder_Numor& sum, const Detector_Calibration* calib) {
  // The result is reset before the list is read, so sum must not be one of the numors passed in. A
  // failed check then leaves the freshly reset numor behind.
  Init_Powder_Numor(sum);
  numor_error.clear();
  std::vector<std::size_t> idx;
  if (!active_list(numors, n, active, idx)) return;
  if (!same_within(numors, idx, [](const Powder_Numor& m) { return m.wavelength; }))
    return fail("Impossible to add the numors selected. Not all Numors have the same Wavelength!");
  if (!same_within(numors, idx, [](const Powder_Numor& m) { return m.scan[0]; }))
    return fail("Impossible to add the numors selected. Not all Numors have the same initial Angle!");
  if (!numors_agree(numors, idx)) return;
  const Powder_Numor& first = numors[idx[0]];
  sum = first;  // header values and frame values of the first active numor
  sum.counts.allocate_extents({first.n_pixels, first.n_frames});
  // The copy brought over the first numor's totals, and the loop below visits that numor again.
  // Without these resets it would count twice: monitors of 1000 and 2000 would give 4000 instead
  // of 3000.
  sum.monitor = 0.0f;
  sum.counting_time = 0.0f;
  for (std::size_t i : idx) {
    const Powder_Numor& m = numors[i];
    sum.monitor += m.monitor;
    sum.counting_time += m.counting_time;
    for (int32_t j = 1; j <= first.n_pixels; ++j) {
      // In these calibrations the pixel number is the detector index and the cell is 1. An
      // unusable pixel adds nothing for any numor; otherwise the count is divided by the
      // efficiency, so 100 counts at 0.8 add 125.
      if (calib && !usable_cell(*calib, 1, j)) continue;
      sum.counts(j, 1) += calib ? m.counts(j, 1) / calib->efficiency(1, j) : m.counts(j, 1);
    }
  }
}

void Powder_Numor_To_Pattern(const Powder_Numor& numor, Diffraction_Pattern& pattern, std::optional<float> mon) {
  reset_pattern(pattern);
  // A zero monitor matters only when scaling is asked for, because it is the divisor of the factor
  // below.
  if (mon && numor.monitor == 0.0f) return fail(" The numor's monitor is zero: it cannot be normalised");
  Allocate_Diffraction_Pattern(pattern, numor.n_pixels);
  if (pattern_error.failed || numor.n_pixels < 1) return;
  if (!numor.counts.allocated() || numor.counts.extent(1) < numor.n_pixels || numor.counts.extent(2) < 1) {
    reset_pattern(pattern);
    return fail(" The numor " + int_text(numor.numor) + " has no counts");
  }
  const float start = numor.scan[0], step = numor.scan[1];
  for (int32_t i = 1; i <= pattern.npts; ++i) {
    // Each angle is worked out from its index and not by adding the step repeatedly, so rounding
    // errors do not build up along the pattern.
    pattern.x(i) = start + float(i - 1) * step;
    pattern.y(i) = numor.counts(i, 1);
    // The variance of a count is taken as the count itself, as in Poisson statistics.
    pattern.sigma(i) = pattern.y(i);
    pattern.contributions(i) = 1;
  }
  header_from(numor, pattern);
  pattern.instrument = numor.instrument.view();
  pattern.monitor = numor.monitor;
  pattern.count_time = numor.counting_time;
  pattern.xmin = start;
  pattern.xmax = pattern.x(pattern.npts);
  pattern.step = step;
  pattern.norm_monitor = pattern.monitor;
  if (mon) {
    pattern.norm_monitor = *mon;
    // Values scale with f and variances with its square. With mon 1000 and a monitor of 2000, f is
    // 0.5, so 400 counts become y = 200 and sigma = 100.
    const float f = *mon / numor.monitor;
    for (int32_t i = 1; i <= pattern.npts; ++i) {
      pattern.y(i) *= f;
      pattern.sigma(i) *= f * f;
    }
  }
  y_range(pattern);
}

void Numors_To_Pattern(std::span<const Powder_Numor> numors, int32_t n, std::span<const bool> active,
                       Diffraction_Pattern& pattern, std::optional<float> mon, std::optional<int32_t> bank,
                       const Detector_Calibration* calib) {
  reset_pattern(pattern);
  numor_error.clear();
  std::vector<std::size_t> idx;
  if (!active_list(numors, n, active, idx)) return;
  const std::string instr = first_four_upper(numors[idx[0]]);
  if (instr.empty()) return fail(" The Instrument name for the first active numor was empty!");
  for (std::size_t i : idx)
    if (first_four_upper(numors[i]) != instr)
      return fail(" The active numors belong to different instruments: " + instr + " and " +
                  first_four_upper(numors[i]));
  // The sum clears and sets numor_error itself, so the conversion goes ahead only when the sum
  // succeeded. The bank argument has an effect on the D4 route alone.
  if (instr == "D1B" || instr == "D20") {
    Powder_Numor sum;
    Sum_Numors_D1B_D20(numors, n, active, sum, calib);
    if (!numor_error.failed) Powder_Numor_To_Pattern(sum, pattern, mon);
  } else if (instr == "D1A") {
    Merge_Numors_D1A(numors, n, active, pattern, mon, calib);
  } else if (instr == "D4") {
    Merge_Numors_D4(numors, n, active, pattern, mon, bank, calib);
  } else {
    fail(" Numors of the instrument " + instr + " cannot be turned into a pattern");
  }
}

// ---- merges ----------------------------------------------------------------------------

namespace {

// One detector's points, ascending in angle, with its spline.
struct Detector_Curve {
  // The three vectors run in parallel, and y2 holds the second derivatives of the spline, filled
  // by close_curve.
  std::vector<float> x, y, y2;
  std::vector<float> weight;  // per point (D4: per cell)
  // The angular range in which the spline may be evaluated. It is not valid until close_curve has
  // run.
  float lo = 0.0f, hi = 0.0f;
  int32_t numor = 0;          // 0-based position in the list of active numors
  int32_t detector = 0;       // D4 bank, D1A detector index
  float spread = 1.0f;        // D1A: weight of the detector's cell
};

// Call once, after the last point is added and before the curve is averaged. The points must
// already run steadily in one direction, as only the two ends are compared: angles 30, 20, 10 with
// values 1, 2, 3 become 10, 20, 30 with 3, 2, 1. Both vectors are reversed together so that the
// pairs stay matched.
void close_curve(Detector_Curve& c) {
  c.y2.assign(c.x.size(), 0.0f);
  if (c.x.empty()) return;
  if (c.x.front() > c.x.back()) {  // a scan run downwards: splines need ascending angles
    std::reverse(c.x.begin(), c.x.end());
    std::reverse(c.y.begin(), c.y.end());
  }
  second_derivative(c.x, c.y, int32_t(c.x.size()), c.y2);
  c.lo = *std::min_element(c.x.begin(), c.x.end());
  c.hi = *std::max_element(c.x.begin(), c.x.end());
}

// The regular grid from lo to hi, each point the mean of the splines that cover it.
template <class Point_Weight>
void average_on_grid(const std::vector<Detector_Curve>& curves, float lo, float hi, float s,
                     Diffraction_Pattern& p, Point_Weight&& weight_at) {
  // Rounding to the nearest whole number keeps the last point when the float division lands just
  // below it. From 10 to 11 in steps of 0.125 this gives 8 + 1 = 9 points. The step must not be
  // zero.
  const int32_t npts = int32_t(std::lround(double(hi - lo) / double(s))) + 1;
  Allocate_Diffraction_Pattern(p, npts);
  if (pattern_error.failed) return;
  for (int32_t i = 1; i <= npts; ++i) {
    const float x = lo + float(i - 1) * s;
    p.x(i) = x;
    float y = 0.0f, sg = 0.0f;
    int32_t count = 0;
    // The curves must be taken by reference: the D4 weight function finds a curve's index from its
    // address, which a copy would not have.
    for (const Detector_Curve& c : curves) {
      if (c.x.size() < 2 || x < c.lo || x > c.hi) continue;
      float w = 0.0f;
      // A false return leaves the curve out of this point altogether, count included, so the mean
      // is taken over the remaining curves.
      if (!weight_at(c, x, w)) continue;
      float v = 0.0f;
      splint(c.x, c.y, c.y2, int32_t(c.x.size()), x, v);
      y += v;
      sg += w * v;
      ++count;
    }
    p.y(i) = count > 0 ? y / float(count) : 0.0f;
    // The variance of a mean is the summed variance over the count squared. Values 100 and 120
    // with weights of 1 give y = 110 and sigma = 220 / 4 = 55. The absolute value is needed
    // because a spline can dip below zero. A point that no curve covers gets y = 0, sigma = 1 and
    // no contributions.
    p.sigma(i) = count > 0 ? std::fabs(sg) / float(count * count) : 1.0f;
    p.contributions(i) = count;
  }
}

bool merge_setup(std::span<const Powder_Numor> numors, int32_t n, std::span<const bool> active,
                 Diffraction_Pattern& pattern, std::vector<std::size_t>& idx) {
  reset_pattern(pattern);
  numor_error.clear();
  if (!active_list(numors, n, active, idx)) return false;
  // Refused up front for the whole list, because the D4 merge divides by the monitor of each
  // active numor.
  for (std::size_t i : idx)
    if (numors[i].monitor == 0.0f) {
      fail(" The monitor of numor " + int_text(numors[i].numor) + " is zero");
      return false;
    }
  return true;
}

// Called after the grid is filled, since y_range reads the finished points.
void merge_header(const Powder_Numor& first, std::string_view instr, float lo, float hi, float s, float m,
                  float t, Diffraction_Pattern& p) {
  header_from(first, p);
  p.instrument = instr;
  p.xmin = lo;
  p.xmax = hi;
  p.step = s;
  p.monitor = m;
  p.count_time = t;
  y_range(p);
}

// True when the calibration's arrays hold cells x detectors.
bool calibration_covers(const Detector_Calibration& c, int32_t cells, int32_t detectors) {
  // Once this holds, the merges can index positions, efficiency and active without further bounds
  // checks. Unlike usable_cell, it insists on an allocated active table.
  return c.positions.allocated() && c.efficiency.allocated() && c.active.allocated() &&
         c.positions.extent(1) >= detectors && c.efficiency.extent(1) >= cells && c.efficiency.extent(2) >= detectors &&
         c.active.extent(1) >= cells && c.active.extent(2) >= detectors;
}

constexpr int32_t d4_banks = 9;
constexpr int32_t d4_cells = 64;
// A bank spans 63 x 0.125 = 7.875, while the banks start 15 apart. One numor thus leaves gaps
// between its banks, which numors taken at other start angles can fill.
constexpr float d4_bank_spacing = 15.0f;
constexpr float d4_cell_spacing = 0.125f;
// The starting range is inside out, so the first angle met replaces both limits.
constexpr float range_start_lo = 1e10f;
constexpr float range_start_hi = -1e10f;

bool d4_shape_ok(const Powder_Numor& m) {
  return m.counts.allocated() && m.counts.extent(1) >= d4_cells && m.counts.extent(2) >= d4_banks &&
         m.frame_values.allocated() && m.frame_values.extent(1) >= 3;
}

}  // namespace

void Merge_Numors_D4(std::span<const Powder_Numor> numors, int32_t n, std::span<const bool> active,
                     Diffraction_Pattern& pattern, std::optional<float> mon, std::optional<int32_t> bank,
                     const Detector_Calibration* calib) {
  std::vector<std::size_t> idx;
  if (!merge_setup(numors, n, active, pattern, idx)) return;
  if (bank && (*bank < 1 || *bank > d4_banks)) return fail(" The D4 bank must lie between 1 and 9");
  if (calib && !calibration_covers(*calib, d4_cells, d4_banks))
    return fail(" The calibration does not describe 9 banks of 64 cells");
  const float m_norm = mon.value_or(numors[idx[0]].monitor);
  float total_time = 0.0f, lo = range_start_lo, hi = range_start_hi;
  std::vector<Detector_Curve> curves;
  // Kept beside curves with the same index. A curve's own x skips cells out of use, so a position
  // in it is not a cell number, whereas a position in this full table is.
  std::vector<std::array<float, d4_cells>> unpacked;  // all 64 cell angles, per curve
  for (std::size_t k = 0; k < idx.size(); ++k) {
    const Powder_Numor& m = numors[idx[k]];
    if (!d4_shape_ok(m)) return fail(" The numor " + int_text(m.numor) + " does not hold 9 banks of 64 cells");
    total_time += m.counting_time;
    const float a = m.frame_values(3, 1), scale = m_norm / m.monitor;
    for (int32_t b = 1; b <= d4_banks; ++b) {
      Detector_Curve c;
      c.numor = int32_t(k);
      c.detector = b;
      std::array<float, d4_cells> ang{};
      const float off = calib ? calib->positions(b) : 0.0f;
      for (int32_t cell = 1; cell <= d4_cells; ++cell) {
        // The angle is stored before the cell may be skipped, so the table has no holes. With a
        // start of 5 and no calibration, cell 9 of bank 3 lies at 5 + 30 + 1 = 36.
        ang[std::size_t(cell - 1)] = a + d4_bank_spacing * float(b - 1) + off + d4_cell_spacing * float(cell - 1);
        if (calib && (!calib->active(cell, b) || calib->efficiency(cell, b) == 0.0f)) continue;
        const float e = calib ? std::fabs(calib->efficiency(cell, b)) : 1.0f;
        c.x.push_back(ang[std::size_t(cell - 1)]);
        // Counts are brought to the common monitor and divided by the efficiency: 400 counts with
        // a scale of 0.5 and an efficiency of 0.8 give 250.
        c.y.push_back(scale * m.counts(cell, b) / e);
        lo = std::min(lo, c.x.back());
        hi = std::max(hi, c.x.back());
      }
      if (c.x.size() < 2) return fail(" Bank " + int_text(b) + " of numor " + int_text(m.numor) +
                                      " has fewer than two cells in use");
      close_curve(c);
      curves.push_back(std::move(c));
      unpacked.push_back(ang);
    }
  }
  const auto weight_at = [&](const Detector_Curve& c, float x, float& w) {
    // Choosing one bank filters the averaging and not the grid, which still spans all the banks.
    // Points outside the chosen bank come out with no contributions.
    if (bank && c.detector != *bank) return false;
    const std::size_t ci = std::size_t(&c - curves.data());
    const int32_t p = locate_r(unpacked[ci], d4_cells, x);
    // The spline runs smoothly across a cell that is out of use, so without this test the grid
    // points at that cell would get values that were not measured.
    if (calib && (!calib->active(p, c.detector) || calib->efficiency(p, c.detector) == 0.0f)) return false;
    // This is the factor that was applied to the counts. Multiplying the scaled value by it once
    // more gives the variance: 400 counts times 0.625 are 250, and 250 x 0.625 = 156.25 equals 400
    // x 0.625 squared.
    w = m_norm / numors[idx[std::size_t(c.numor)]].monitor;
    if (calib) w /= std::fabs(calib->efficiency(p, c.detector));
    return true;
  };
  average_on_grid(curves, lo, hi, d4_cell_spacing, pattern, weight_at);
  merge_header(numors[idx[0]], "D4", lo, hi, d4_cell_spacing, m_norm, total_time, pattern);
}

void Merge_Numors_D1A(std::span<const Powder_Numor> numors, int32_t n, std::span<const bool> active,
                      Diffraction_Pattern& pattern, std::optional<float> mon, const Detector_Calibration* calib) {
  std::vector<std::size_t> idx;
  if (!merge_setup(numors, n, active, pattern, idx)) return;
  const Powder_Numor& first = numors[idx[0]];
  const int32_t nd = numors[0].n_pixels;
  if (!first.frame_values.allocated() || first.n_frames < 2 || first.frame_values.extent(2) < 2)
    return fail(" The first D1A numor needs at least two scan steps");
  // Without a given monitor, the reference is the monitor of the first scan step, since the D1A
  // counts are normalised step by step and not with the numor's total.
  const float m_norm = mon.value_or(first.frame_values(2, 1));
  if (calib && !calibration_covers(*calib, 1, nd)) return fail(" The calibration has fewer detectors than the numors");
  fio::write_list(fio::console(), " Number of    numors: ", n);
  fio::write_list(fio::console(), " Number of detectors: ", nd);
  // The grid takes its step from the first two scan angles. The absolute value allows a scan run
  // downwards: 10.00 then 9.95 gives 0.05. Equal angles are refused below because the step divides
  // the range.
  const float s = std::fabs(first.frame_values(3, 1) - first.frame_values(3, 2));
  if (s == 0.0f) return fail(" The first two scan angles of the first D1A numor are equal");
  float total_time = 0.0f, lo = range_start_lo, hi = range_start_hi;
  std::vector<Detector_Curve> curves;
  for (std::size_t k = 0; k < idx.size(); ++k) {
    const Powder_Numor& m = numors[idx[k]];
    total_time += m.counting_time;
    const int32_t nf = m.n_frames;
    if (m.n_pixels < nd || nf < 2 || !m.counts.allocated() || m.counts.extent(1) < nd ||
        m.counts.extent(2) < nf || !m.frame_values.allocated() || m.frame_values.extent(2) < nf ||
        m.frame_values.extent(1) < 3)
      return fail(" The D1A numor " + int_text(m.numor) + " has fewer cells or scan steps than needed");
    for (int32_t d = 1; d <= nd; ++d) {
      // With 25 detectors, d = 1 reads cell 25 and d = 25 reads cell 1. Without a calibration cell
      // 25 lies 6 x 24 = 144 below the scan angle and cell 1 lies on it, so the curves are built
      // in order of rising angle.
      const int32_t c = nd + 1 - d;  // detectors hold the cells in reverse order
      if (calib && !usable_cell(*calib, 1, c)) continue;
      Detector_Curve cv;
      cv.numor = int32_t(k);
      cv.detector = d;
      cv.spread = calib ? 1.0f / std::fabs(calib->efficiency(1, c)) : 1.0f;
      for (int32_t f = 1; f <= nf; ++f) {
        const float a = m.frame_values(3, f);
        float ang = a - 6.0f * float(c - 1);
        float y = m.counts(c, f);
        if (calib) {
          // The first position is a shift shared by the whole detector set and the others are
          // added to it: cell 1 gets a + positions(1), and cell 3 gets a + positions(1) +
          // positions(3).
          ang = a + calib->positions(1) + (c >= 2 ? calib->positions(c) : 0.0f);
          if (m.frame_values(2, f) == 0.0f) return fail(" A scan step of D1A numor " + int_text(m.numor) +
                                                        " has a zero monitor");
          // Each step is normalised with its own monitor, which is why a zero there is refused
          // just above. With a reference of 1000, 60 counts, an efficiency of 0.8 and a step
          // monitor of 1500, y is 60000 / 1200 = 50.
          y = m_norm * m.counts(c, f) / (calib->efficiency(1, c) * m.frame_values(2, f));
        }
        cv.x.push_back(ang);
        cv.y.push_back(y);
        lo = std::min(lo, ang);
        hi = std::max(hi, ang);
      }
      close_curve(cv);
      curves.push_back(std::move(cv));
    }
  }
  // The weight is the same along a detector's whole curve, so the angle is not used and no point
  // is turned down. Unusable detectors were already left out when the curves were built.
  const auto weight_at = [](const Detector_Curve& c, float, float& w) {
    w = c.spread;
    return true;
  };
  average_on_grid(curves, lo, hi, s, pattern, weight_at);
  merge_header(first, "D1A", lo, hi, s, m_norm, total_time, pattern);
}

}  // namespace murv
