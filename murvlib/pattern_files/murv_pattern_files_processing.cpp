// Work on loaded patterns: the half width of a peak, the merging of several patterns onto
// one grid, background curves (automatic, segments, polynomial, from a file) and the
// replacement of isolated noisy points.
#include <cmath>
#include <filesystem>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"      // locate_r, second_derivative, splint
#include "murvlib/murv_pattern_files.h"
#include "murvlib/murv_string_utilities.h"  // u_case
#include "murvlib/pattern_files/murv_pattern_files_detail.h"
#include "runtime/allocation.h"

namespace murv {

using namespace pattern_detail;

namespace {

// A negative n gives an empty span and an n beyond the array is cut to its size, so callers may
// pass npts as it stands.
std::span<const float> used(const fio::Array<float, 1>& a, int32_t n) {
  return a.flat().subspan(0, std::min<std::size_t>(std::size_t(std::max(n, 0)), a.size()));
}

// ---- half width --------------------------------------------------------------------------

// Crossing of the half height on the segment (a, a + 1); false for a flat segment.
bool crossing(const Diffraction_Pattern& p, int32_t a, float half, float& x) {
  // A flat segment has no single crossing and would divide by zero. Otherwise this is linear
  // interpolation: for y going from 10 to 30 while x goes from 1.0 to 1.1, a half of 15 gives 1.0
  // + 0.1 * 5 / 20 = 1.025. The caller must keep a + 1 within the pattern.
  const float dy = p.y(a + 1) - p.y(a);
  if (dy == 0.0f) return false;
  x = p.x(a) + (p.x(a + 1) - p.x(a)) * (half - p.y(a)) / dy;
  return true;
}

// ---- merging -----------------------------------------------------------------------------

struct MergeRange {
  // While any is false no pattern has been selected and the other fields mean nothing. The field
  // order matters, because merge_range fills the struct by position.
  float x_lo = 0.0f, x_hi = 0.0f, step = 0.0f, v = 0.0f;
  int32_t n_max = 0;
  bool any = false;
};

MergeRange merge_range(std::span<const Diffraction_Pattern> pats, std::span<const bool> sel, int32_t n) {
  MergeRange r;
  for (int32_t k = 0; k < n; ++k) {
    if (!sel[std::size_t(k)]) continue;
    const Diffraction_Pattern& p = pats[std::size_t(k)];
    // The first selected pattern seeds the range. Starting from the zeros of the struct would pin
    // x_lo and step at 0 for positive data.
    if (!r.any) r = {p.xmin, p.xmax, p.step, p.ymax, p.npts, true};
    r.x_lo = std::min(r.x_lo, p.xmin);
    r.x_hi = std::max(r.x_hi, p.xmax);
    r.step = std::min(r.step, p.step);
    r.v = std::max(r.v, p.ymax);
    r.n_max = std::max(r.n_max, p.npts);
  }
  return r;
}

// Spline second derivatives of y and of the variances of one pattern.
struct PatternSpline {
  std::vector<float> d2y, d2s;
};

// Worked out once per pattern, so that Rebin_Pattern can evaluate the spline at each grid point
// without solving it again. Both vectors hold npts cells, matching the spans passed with them.
PatternSpline pattern_spline(const Diffraction_Pattern& p) {
  PatternSpline s{std::vector<float>(std::size_t(p.npts), 0.0f), std::vector<float>(std::size_t(p.npts), 0.0f)};
  second_derivative(used(p.x, p.npts), used(p.y, p.npts), p.npts, s.d2y);
  second_derivative(used(p.x, p.npts), used(p.sigma, p.npts), p.npts, s.d2s);
  return s;
}

// ---- automatic background ----------------------------------------------------------------

// Mean of the 2w neighbours of every cell of the range, bounded by the observed intensity.
void smoothing_pass(std::vector<float>& a, const Diffraction_Pattern& p, int32_t lo, int32_t m, int32_t w) {
  // Results go to a second buffer, so each mean uses values of the previous pass only and does not
  // depend on the direction of the loop.
  std::vector<float> b(a.size(), 0.0f);
  for (int32_t i = 1; i <= m; ++i) {
    float sum = 0.0f;
    for (int32_t k = -w; k <= w; ++k)
      if (k != 0) sum += a[std::size_t(w + i + k - 1)];
    // The cell itself is left out of its mean, and the result may not exceed the measured y. That
    // is what wears peaks down: with w = 1, neighbours 10 and 12 around a cell of 50 turn it into
    // min(11, 50) = 11, while a cell already below its neighbours cannot rise above its own
    // intensity.
    b[std::size_t(w + i - 1)] = std::min(sum / float(2 * w), p.y(lo + i - 1));
  }
  // The w border cells on each side take the new value of the nearest end point, so the next pass
  // finds full windows at both ends of the range.
  for (int32_t i = 1; i <= w; ++i) {
    b[std::size_t(i - 1)] = b[std::size_t(w)];
    b[std::size_t(w + m + i - 1)] = b[std::size_t(w + m - 1)];
  }
  a.swap(b);
}

// Work cells of the range: w copies of each end around y(lo..hi), clipped at avg + 2 (avg - ymin).
std::vector<float> clipped_cells(const Diffraction_Pattern& p, int32_t lo, int32_t m, int32_t w) {
  // The layout is w border cells, m range cells, w border cells, so range point i (from 1) sits at
  // index w + i - 1. smoothing_pass and Auto_Background_Points rely on the same offset. m must be
  // at least 1, since it divides the sum.
  float sum = 0.0f, lowest = p.y(lo);
  for (int32_t i = lo; i < lo + m; ++i) {
    sum += p.y(i);
    lowest = std::min(lowest, p.y(i));
  }
  const float avg = sum / float(m);
  // Strong peaks are cut before smoothing so that fewer passes are needed to remove them. An
  // average of 100 with a lowest value of 80 gives a ceiling of 140.
  const float t = avg + 2.0f * (avg - lowest);
  std::vector<float> a(std::size_t(m + 2 * w));
  for (int32_t i = 1; i <= m + 2 * w; ++i) {
    // The clamp repeats the end points in the borders. With lo = 5, m = 4 and w = 2 the eight
    // cells come from points 5, 5, 5, 6, 7, 8, 8, 8.
    const int32_t src = std::clamp(lo + i - w - 1, lo, lo + m - 1);
    a[std::size_t(i - 1)] = std::min(p.y(src), t);
  }
  return a;
}

// ---- segments ----------------------------------------------------------------------------

// First point that follows the flat part before the first background point.
int32_t inter_start(const Diffraction_Pattern& p, float first) {
  // A first position below xmin leaves no flat part, so interpolation begins at point 1.
  if (first - p.xmin < 0.0f) return 1;
  double i1 = 0.0;
  // On a constant step the nearest point is computed directly: from xmin 10 with step 0.02, a
  // position of 10.06 gives trunc(3 + 1.5) = 4, the fourth point. Without a usable step the x
  // array is searched instead.
  if (p.constant_step && p.step > 0.0f) i1 = double(std::trunc((first - p.xmin) / p.step + 1.5f));
  else i1 = locate_r(used(p.x, p.npts), p.npts, first);
  // The value stays a double until it is finite and clamped to 1..npts, because converting an
  // out-of-range number to int32_t is undefined.
  if (!std::isfinite(i1)) i1 = p.npts;
  return int32_t(std::clamp(i1, 1.0, double(p.npts)));
}

// ---- noisy points ------------------------------------------------------------------------

// nint(v) in six columns; asterisks when it does not fit.
std::string i6(float v) {
  // The limits are those of a rounded number with its sign in six characters, -99999 to 999999.
  // Writing the test as a negation also sends NaN to the asterisks.
  if (!(v > -99999.5f && v < 999999.5f)) return "******";
  return fio::line("(i6)", fio::nint(v));
}

// This text describes the test made in noisy and the replacement made in Noisy_Points_Analysis, so
// it has to change along with them. Its 8 * sqrt(sum / 4) equals the 4 * sqrt(sum) computed there.
void report_header(std::ostream& os, const Diffraction_Pattern& p) {
  os << " => Analysis of Noisy points of Pattern " << p.title.trimmed() << "\n\n\n"
     << " => A Noisy point means the following:\n\n"
     << "        NoMono .and. Iosci = .true. \n\n"
     << " where:\n\n"
     << "     ci2 : counts at          left-left position\n"
     << "     ci1 : counts at               left position\n"
     << "     cc  : counts at            current position\n"
     << "     cd1 : counts at              right position\n"
     << "     cd2 : counts at              right position\n"
     << "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)\n"
     << "     dif1: cc -2.0*ci1+ci2\n"
     << "     dif2: cc -2.0*cd1+cd2\n"
     << "    Iosci: .not.(dif1 < sc .or. dif2 < sc)\n"
     << "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2\n"
     << "  cc(new): 0.5*(ci1+cd1)\n\n";
}

void report_summary(std::ostream& os, int32_t n) {
  os << '\n';
  if (n == 0) os << " => No noisy points were found for this Pattern!\n";
  else if (n == 1) os << " => Only one noisy point was found for this Pattern!\n";
  else fio::write(os, "(a,i3,a)", " => A ", n, " noisy points were found for this Pattern!");
}

// True when the window around point i of c is an isolated spike.
bool noisy(const std::vector<float>& c, std::size_t i) {
  // Needs two cells on each side of i; the caller's loop bounds guarantee them.
  const float ci2 = c[i - 2], ci1 = c[i - 1], cc = c[i], cd1 = c[i + 1], cd2 = c[i + 2];
  // A window with a zero or negative count is not judged at all, which also keeps the square root
  // below real.
  if (ci2 <= 0.0f || ci1 <= 0.0f || cc <= 0.0f || cd1 <= 0.0f || cd2 <= 0.0f) return false;
  // A strictly rising or falling window is the flank of a peak, not a spike. Equal neighbours
  // break the strict order and go on to the threshold test.
  if ((ci2 < ci1 && ci1 < cc && cc < cd1 && cd1 < cd2) || (ci2 > ci1 && ci1 > cc && cc > cd1 && cd1 > cd2))
    return false;
  // The point must stand out on both sides by the threshold. For 100, 100, 200, 100, 100 sc is 4 *
  // sqrt(400) = 80 and both differences are 100, so the point is noisy; with 170 in the middle
  // they are 70 and it is kept.
  const float sc = 4.0f * std::sqrt(ci1 + ci2 + cd1 + cd2);
  return cc - 2.0f * ci1 + ci2 >= sc && cc - 2.0f * cd1 + cd2 >= sc;
}

}  // namespace

// Walks from the peak down each flank to the first point below half height, interpolates the
// crossing there and returns the distance between the two crossings, or -1 with the pattern error
// set. For y = 0, 10, 20, 10, 0 at x = 0..4, no background and a search range of 3, the half
// height is 10, the crossings are 1 and 3, and the width is 2.
float Peak_Half_Width(const Diffraction_Pattern& p, float x_peak, float y_peak, float y_back,
                      std::optional<float> search_range) {
  Clear_Pattern_Error();
  const float half = y_back + (y_peak - y_back) * 0.5f;
  if (p.npts < 2 || x_peak < p.x(1) || x_peak > p.x(p.npts)) {
    fail("The index for X(i1) <= x < X(i1+1) was zero!");
    return -1.0f;
  }
  const float d = p.x(2) - p.x(1);
  // The search range is in units of x and is turned into points with the first step of the
  // pattern: the default 0.5 at a step of 0.02 allows 25 points on each side.
  const int32_t c = d > 0.0f ? fio::nint(search_range.value_or(0.5f) / d) : 0;
  const int32_t i = locate_r(used(p.x, p.npts), p.npts, x_peak);
  int32_t j = i, k = i;
  for (int32_t m = i; m >= std::max(i - c, 1); --m)
    if (p.y(m) < half) { j = m; break; }
  for (int32_t m = i; m <= std::min(i + c, p.npts); ++m)
    if (p.y(m) < half) { k = m; break; }
  float xl = 0.0f, xr = 0.0f;
  // The left crossing reads points j and j + 1, the right one k - 1 and k, so j must stay below
  // npts and k above 1.
  if (j >= p.npts || k <= 1) {
    fail("The flank of the peak reaches the end of the pattern");
    return -1.0f;
  }
  if (!crossing(p, j, half, xl) || !crossing(p, k - 1, half, xr)) {
    fail("The flank of the peak holds two points of equal intensity");
    return -1.0f;
  }
  return xr - xl;
}

// Interpolates the selected patterns onto one grid, scales each to a common maximum and averages
// them wherever they overlap. merged is emptied before the inputs are read, so it must not be one
// of pats. With nothing selected it stays empty and no error is raised.
void Rebin_Pattern(std::span<const Diffraction_Pattern> pats, int32_t n_patterns, std::span<const bool> selected,
                   Diffraction_Pattern& merged, std::optional<float> norm_value) {
  merged = Diffraction_Pattern{};
  Clear_Pattern_Error();
  const int32_t n = std::min<int32_t>({n_patterns, int32_t(pats.size()), int32_t(selected.size())});
  const MergeRange r = merge_range(pats, selected, std::max(n, 0));
  if (n < 1 || !r.any) return;
  if (r.n_max < 1) return fail("Number of Points in the new Pattern was zero! ");
  if (std::fabs(r.step) <= 1.0e-5f) return fail("Step size in the new Pattern was close to zero! ");
  // Each selected pattern is later divided by its ymax, so a zero, negative or NaN maximum has to
  // be refused before the merge starts.
  for (int32_t k = 0; k < n; ++k)
    if (selected[std::size_t(k)] && !(pats[std::size_t(k)].ymax > 0.0f))
      return fail("A selected pattern has no positive maximum intensity");
  int32_t np = 0;
  // np counts intervals, and the grid needs one point more: 10 to 20 at a step of 0.02 makes 500
  // intervals and 501 points.
  if (!nearest_count_from((r.x_hi - r.x_lo) / r.step, np) || np + 1 > max_pattern_points)
    return fail("Number of Points in the new Pattern was zero! ");
  std::vector<PatternSpline> splines{std::size_t(n)};
  for (int32_t k = 0; k < n; ++k)
    if (selected[std::size_t(k)]) splines[std::size_t(k)] = pattern_spline(pats[std::size_t(k)]);
  Allocate_Diffraction_Pattern(merged, np + 1);
  const float v = norm_value.value_or(r.v);
  for (int32_t i = 1; i <= merged.npts; ++i) {
    // Computed from the index rather than by repeated addition, so rounding errors do not pile up
    // along the grid.
    const float xi = r.x_lo + float(i - 1) * r.step;
    merged.x(i) = xi;
    int32_t count = 0;
    for (int32_t k = 0; k < n; ++k) {
      const Diffraction_Pattern& p = pats[std::size_t(k)];
      // A pattern contributes only inside its own x range; the spline is not used to extrapolate.
      if (!selected[std::size_t(k)] || p.npts < 1 || xi < p.x(1) || xi > p.x(p.npts)) continue;
      const float scale = v / p.ymax;
      float yv = 0.0f, sv = 0.0f;
      splint(used(p.x, p.npts), used(p.y, p.npts), splines[std::size_t(k)].d2y, p.npts, xi, yv);
      splint(used(p.x, p.npts), used(p.sigma, p.npts), splines[std::size_t(k)].d2s, p.npts, xi, sv);
      merged.y(i) += scale * yv;
      // Scaling y by a factor scales its variance by the square of that factor.
      merged.sigma(i) += scale * scale * sv;
      ++count;
    }
    if (count > 0) {
      // y becomes a mean, and the variance of a mean of count values is their sum divided by count
      // squared: variances 100 and 110 give 210 / 4 = 52.5. The spline through the variances can
      // dip below zero, hence the absolute value. A grid point no pattern covers skips the
      // division and records a count of 0.
      merged.y(i) /= float(count);
      merged.sigma(i) = std::fabs(merged.sigma(i)) / float(count * count);
    }
    merged.contributions(i) = count;
  }
  merged.monitor = v;
  merged.xmin = r.x_lo;
  merged.xmax = r.x_hi;
  merged.step = r.step;
  set_extrema(merged);
}

// Clips the range, smooths it n_iter times and stores the result as background. The work is done
// in a padded copy, so y itself is not changed. With n_iter at zero or below the clipped
// intensities are stored as they are.
void Auto_Background_Points(Diffraction_Pattern& p, int32_t n_iter, int32_t w, std::optional<float> x_low,
                            std::optional<float> x_high) {
  Clear_Pattern_Error();
  if (p.npts < 1) return fail("No Pattern points are defined");
  if (w < 1) return fail("The half window of the background must be at least one point");
  const float a = x_low.value_or(p.xmin), b = x_high.value_or(p.xmax);
  int32_t m = 0, lo = 0, hi = 0;
  for (int32_t i = 1; i <= p.npts; ++i)
    if (p.x(i) >= a && p.x(i) <= b) {
      ++m;
      if (lo == 0) lo = i;
      hi = i;
    }
  if (m < 1) return fail("No background points was determined into the range");
  if (lo == hi) return fail("Lower and Upper index for Xmin and Xmax are the same");
  // The cells are addressed as one run of m points from lo, so the points in range must be
  // contiguous. If x is out of order and only points 3, 4 and 6 qualify, m is 3 but the run is 4
  // long, and the request is refused.
  if (hi - lo + 1 != m) return fail("Error in total numbers of points into the defined range");
  std::vector<float> cells = clipped_cells(p, lo, m, w);
  for (int32_t it = 0; it < n_iter; ++it) smoothing_pass(cells, p, lo, m, w);
  if (!p.background_allocated || int32_t(p.background.size()) < p.npts) {
    p.background.allocate_extents({p.npts});
    p.background_allocated = p.background_given = true;
  }
  // Points outside the chosen range end with a background of zero, including values left from an
  // earlier background.
  for (int32_t i = 1; i <= p.npts; ++i) p.background(i) = 0.0f;
  for (int32_t i = 1; i <= m; ++i) p.background(lo + i - 1) = cells[std::size_t(w + i - 1)];
}

// Draws straight segments through the given positions, with a level part before the first one.
// Positions must ascend. The spans are also outputs: the point added at xmax is written after the
// n_points entries when both have room for it.
void Set_Background_Inter(Diffraction_Pattern& p, std::span<float> bg_values, std::span<float> bg_positions,
                          int32_t n_points) {
  const int32_t n0 = std::min<int32_t>({n_points, int32_t(bg_values.size()), int32_t(bg_positions.size())});
  if (n0 < 1 || p.npts < 1) return;
  if (!p.background_allocated || int32_t(p.background.size()) < p.npts) {
    p.background.allocate_extents({p.npts});
    p.background_allocated = p.background_given = true;
  }
  std::vector<float> P(bg_positions.begin(), bg_positions.begin() + n0), V(bg_values.begin(), bg_values.begin() + n0);
  const int32_t i1 = inter_start(p, P[0]);
  if (P[0] - p.xmin >= 0.0f)
    for (int32_t i = 1; i <= i1; ++i) p.background(i) = V[0];
  // A last position at or before xmax gets a partner at xmax with the same value, which makes the
  // background level from there to the end.
  if (P.back() - p.xmax <= 0.0f) {
    P.push_back(p.xmax);
    V.push_back(V.back());
    if (std::size_t(n0) < bg_positions.size() && std::size_t(n0) < bg_values.size()) {
      bg_positions[std::size_t(n0)] = P.back();
      bg_values[std::size_t(n0)] = V.back();
    }
  }
  const int32_t n = int32_t(P.size());
  int32_t s = 2;
  for (int32_t i = i1; i <= p.npts; ++i) {
    // j becomes the first position beyond x(i), so the segment runs from j - 1 to j. Starting at 2
    // guarantees a left neighbour, and as x ascends the search can resume near the previous
    // segment instead of at the beginning.
    int32_t j = s;
    while (j <= n && !(P[std::size_t(j - 1)] - p.x(i) > 0.0f)) ++j;
    if (j > n) {
      // At or after the last position: the last value.
      if (p.x(i) == P.back()) p.background(i) = V.back();
      continue;
    }
    const float dp = P[std::size_t(j - 1)] - P[std::size_t(j - 2)];
    // Positions that coincide would divide by zero, as when the last one already lies at xmax;
    // such a segment is level. Otherwise, 100 at 10 and 50 at 20 give a slope of -5 and a
    // background of 80 at x = 14.
    const float slope = std::fabs(dp) > 1.0e-4f ? (V[std::size_t(j - 1)] - V[std::size_t(j - 2)]) / dp : 0.0f;
    p.background(i) = V[std::size_t(j - 2)] + (p.x(i) - P[std::size_t(j - 2)]) * slope;
    s = std::max(j - 1, 2);
  }
}

// Evaluates a polynomial in x / x_origin - 1 with the constant term first, so x_origin must not be
// zero. With origin 50 and coefficients 10, 4, 8, x = 75 gives t = 0.5 and 10 + 2 + 2 = 14.
void Set_Background_Poly(Diffraction_Pattern& p, float x_origin, std::span<const float> coefficients, int32_t n_coeff) {
  p.background.deallocate();
  p.background.allocate_extents({std::max(p.npts, 0)});
  p.background_allocated = p.background_given = true;
  const int32_t nc = std::min<int32_t>(n_coeff, int32_t(coefficients.size()));
  for (int32_t i = 1; i <= p.npts; ++i) {
    const float t = p.x(i) / x_origin - 1.0f;
    float sum = 0.0f, power = 1.0f;
    for (int32_t k = 1; k <= nc; ++k) {
      sum += coefficients[std::size_t(k - 1)] * power;
      power *= t;
    }
    p.background(i) = sum;
  }
}

// Goes over the file twice: once to size the arrays, once to read two numbers per line. The first
// three letters of mode then decide what the columns mean.
void Read_Background_File(std::string_view filename, std::string_view mode, Diffraction_Pattern& p) {
  Clear_Pattern_Error();
  const std::string name = fio::trim(filename);
  std::error_code ec;
  if (name.empty() || !std::filesystem::exists(name, ec)) return fail(" The file " + name + " doesn't exist");
  fio::LineReader in;
  if (std::filesystem::is_directory(name, ec)) return fail(" Error opening the file: " + name + " (is a folder)");
  if (!in.open(name)) return fail(" Error opening the file: " + name + " (" + in.failure() + ")");
  std::string line;
  int32_t n = 0;
  // n sizes the arrays and caps the entries read later. The first two lines count here too unless
  // they are blank or hold a "!", so the entries found can be fewer than n.
  while (next_line(in, line, 132))
    if (!blank(line) && !contains(line, "!")) ++n;
  in.rewind();
  // Positions (or coefficients) and values, with room for the point the interpolation
  // appends at xmax.
  fio::Array<float, 1> P, V;
  try {
    // The size depends on the file, so running out of memory is turned into a pattern error
    // instead of an exception that leaves the function.
    const fio::RecoverableAllocation recoverable;
    P.allocate_extents({n + 1});
    V.allocate_extents({n + 1});
  } catch (const std::bad_alloc&) {
    return fail(" Allocation error reading background points");
  } catch (const std::length_error&) {
    return fail(" Allocation error reading background points");
  }
  // The first two lines are skipped whatever they hold; data starts on the third.
  in.next(line);
  in.next(line);
  // Entries come from the lines read; a blank line uses up none.
  int32_t entries = 0;
  while (entries < n && next_line(in, line, 132)) {
    if (blank(line)) continue;
    float a = 0.0f, b = 0.0f;
    if (!fio::read_list(line, a, b).ok()) return fail(" Error reading background file!");
    ++entries;
    P(entries) = a;
    V(entries) = b;
  }
  // From here on this count hides the helper function of the same name.
  const std::size_t used = std::size_t(entries);
  const std::string m = u_case(mode.substr(0, 3));
  if (fio::feq(m, "POL")) {
    // Only the first column serves as coefficients, lowest power first, with 50 as the origin of
    // the polynomial.
    Set_Background_Poly(p, 50.0f, P.flat().first(used), entries);
  } else if (fio::feq(m, "INT")) {
    if (entries == 0) return fail(" Error reading background file!");
    // Values go before positions in this call. The spans are one longer than the entries so that
    // the point at xmax fits; as entries never exceeds n, the n + 1 cells are enough.
    Set_Background_Inter(p, V.flat().first(used + 1), P.flat().first(used + 1), entries);
  } else {
    fail(" Not a valid mode");
  }
}

// Replaces isolated spikes in y by the mean of their two neighbours, counts them, and can write a
// report. Only y is corrected; sigma is not touched.
void Noisy_Points_Analysis(Diffraction_Pattern& p, int32_t& noisy_count, std::optional<bool> report,
                           std::string_view report_dir) {
  Clear_Pattern_Error();
  noisy_count = 0;
  if (p.npts < 1) return fail("No Pattern points are defined");
  const bool write_report = report.value_or(false);
  std::ostringstream os;
  if (write_report) report_header(os, p);
  const std::span<float> ys = points(p.y, 1, p.npts);
  std::vector<float> c(ys.begin(), ys.end());
  // The first two and last two points lack a full window and are never replaced, so a pattern of
  // fewer than five points passes unchanged.
  for (std::size_t i = 2; i + 2 < c.size(); ++i) {
    if (!noisy(c, i)) continue;
    const float repl = 0.5f * (c[i - 1] + c[i + 1]);
    if (write_report)
      os << "   Counts-left: " << i6(c[i - 2]) << i6(c[i - 1]) << " Counts: " << i6(c[i]) << " (" << i6(repl) << ")"
         << " Counts-right: " << i6(c[i + 1]) << i6(c[i + 2]) << '\n';
    ++noisy_count;
    // Replaced in the working copy at once, so the windows of the next points already see the
    // corrected value. One spike is therefore not counted against its neighbours.
    c[i] = repl;
  }
  std::copy(c.begin(), c.end(), ys.begin());
  if (!write_report) return;
  report_summary(os, noisy_count);
  const std::string path = report_dir.empty() ? std::string("NoisyPoints.inf")
                                              : (std::filesystem::path(report_dir) / "NoisyPoints.inf").string();
  // The corrected intensities are already stored by now, so a failed report sets the error but
  // does not undo them.
  if (const fio::Status st = fio::write_file_atomic(path, os.str()); !st.ok())
    fail(" Error opening the file: " + path + " for writing! (" + fio::failure_reason(st) + ")");
}

}  // namespace murv
