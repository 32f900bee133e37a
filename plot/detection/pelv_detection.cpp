// The automatic background and peak search: the window's points resampled by a cubic spline
// onto a grid twice as fine, the smoothed first derivative, background points where it is
// flat, peaks where it crosses zero downwards and shoulders from its shape, then the checks
// against the background and the two result files. All arithmetic is in single precision,
// as the thresholds were tuned in it.
#include "plot/detection/pelv_detection.h"

#include <cmath>
#include <string>

#include "murvlib/murv_math_general.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_detection_state.h"
#include "runtime/files.h"
#include "runtime/format.h"

namespace pelv {

namespace {

// Seeds for a running maximum and a running minimum: any ordinary value replaces them at once, so
// Run_Max is the very negative one. A scan that meets no value returns the seed itself.
constexpr float Run_Max = -1.0e30f, Run_Min = 1.0e30f;

const char* const Too_Few_Background =
    " The number of determined background points is too low, peak search impossible!";
const char* const No_Peak = " ! No peak detected ! ";
const char* const Background_Open = " Problem opening the 'background.xy' file";
const char* const Background_Write = " Problem writing in the 'background.xy' file: please check file properties ! ";
const char* const Peak_Open = " Problem opening the 'peak.aps' file: please check the file properties. ";
const char* const Peak_Write = " Problem writing in the 'peak.aps' file: please check the file properties ! ";

// 1-based reading of a 0-based array, so that the index arithmetic reads as the method's.
struct At {
  // A view only: the array read must outlive it. Indices run from 1 to the size; 0 would wrap to a
  // huge unsigned index, so callers bound their loops first.
  std::span<const float> a;
  float operator()(int32_t i) const { return a[std::size_t(i - 1)]; }
};

void fail(std::string_view message) {
  detection_state.detect_error = true;
  detection_state.detect_message = message;
}

// The list file is one of the loaded files: refused, with the reason in the message.
bool list_refused(const std::string& path) {
  const fio::Status st = check_output_file(path);
  if (!st.ok()) fail(st.message);
  return !st.ok();
}

// Spread (max - min) of d1(first..last), clipped to 1..N.
float spread(At d1, int32_t N, int32_t first, int32_t last) {
  // Clipping lets callers ask for windows that overhang the ends, such as 0..6. A window wholly
  // outside 1..N gives a large negative spread, not zero.
  float hi = Run_Max, lo = Run_Min;
  for (int32_t i = std::max(first, 1); i <= std::min(last, N); ++i) {
    hi = std::max(hi, d1(i));
    lo = std::min(lo, d1(i));
  }
  return hi - lo;
}

// The file's two header lines; false when the stream failed on them.
bool write_header(std::ostream& out, const murv::Diffraction_Pattern& pat) {
  fio::write(out, "(a)", "! Data file: " + pat.file_name.trim());
  fio::write(out, "(a)", "! Format:    " + pat.instrument.trim());
  return bool(out);
}

}  // namespace

// The strict comparison does not make the sort stable: rows 2a, 2b, 1 become 1, 2b, 2a, because
// the exchange with 1 carries 2a past 2b. Another sort routine could therefore change the order of
// equal positions.
void Sort_Points_By_X(Strided x, Strided y, int32_t count, Strided* z) {
  for (int32_t j = 1; j <= count - 1; ++j) {
    for (int32_t k = j + 1; k <= count; ++k) {
      if (!(x(j) > x(k))) continue;
      std::swap(x(j), x(k));
      std::swap(y(j), y(k));
      if (z) std::swap((*z)(j), (*z)(k));
    }
  }
}

Fine_Grid Resample_Window(std::span<const float> X, std::span<const float> Y, int32_t smoothing) {
  const int32_t n = int32_t(X.size());
  Fine_Grid g;
  // Four measured points give N = 6 derivative points on a fine grid of 7. The extra last point
  // belongs to U, V and d2 but not to d1.
  g.N = 2 * n - 2;
  const std::size_t m = std::size_t(2 * n - 1);
  g.U.assign(m, 0.0f);
  g.V.assign(m, 0.0f);
  g.d2.assign(m, 0.0f);
  g.d1.assign(std::size_t(g.N), 0.0f);
  // The fine grid is uniform even when the measured points are not, so fine point 2c - 1 falls on
  // measured point c only for evenly spaced data. At least two points are needed, or the division
  // is by zero.
  const float h = (X[std::size_t(n - 1)] - X[0]) / float(n - 1) / 2.0f;
  std::vector<float> y2(std::size_t(n), 0.0f);
  murv::second_derivative(X, Y, n, y2);
  for (int32_t i = 1; i <= g.N; ++i) {
    const std::size_t k = std::size_t(i - 1);
    g.U[k] = X[0] + float(i - 1) * h;
    murv::splint(X, Y, y2, n, g.U[k], g.V[k]);
  }
  // The end point is copied rather than computed, so rounding in (i - 1) * h cannot move it off
  // the last measured position.
  g.U[m - 1] = X[std::size_t(n - 1)];
  g.V[m - 1] = Y[std::size_t(n - 1)];
  // The second derivatives come from the resampled curve, not from y2, and must exist before
  // first_derivative uses them. Only d1 is smoothed here; d2 leaves unsmoothed and
  // Find_Derivative_Peaks smooths the copy it is given.
  murv::second_derivative(g.U, g.V, int32_t(m), g.d2);
  murv::first_derivative(g.U, g.V, g.N, g.d2, g.d1);
  murv::smoothingvec(g.d1, g.N, smoothing);
  return g;
}

std::vector<Background_Point> Find_Background_Points(std::span<const float> Xs, std::span<const float> Ys,
                                                     std::span<const float> d1s) {
  const At X{Xs}, Y{Ys}, d1{d1s};
  const int32_t n = int32_t(Xs.size()), N = int32_t(d1s.size());
  float dmax = Run_Max;
  // Two fine steps make one mean measured step. The largest change of d1 over that distance sets
  // the scale of "flat", which makes bkg_threshold a relative number, independent of the intensity
  // units.
  for (int32_t i = 1; i <= N - 2; ++i) dmax = std::max(dmax, std::fabs(d1(i) - d1(i + 2)));
  const float flat = detection_state.bkg_threshold * dmax;
  const int32_t s = int32_t(std::sqrt(float(n)));
  std::vector<Background_Point> points;
  // j is the first measured point not yet passed and c the current candidate. Points 1 and n are
  // never candidates, because the averaged value below needs a neighbour on both sides.
  int32_t j = 2, c = 2;
  for (int32_t k = 1; k <= s; ++k) {
    // Segments have equal width in x, not equal numbers of points: ten points at x = 0..9 give s =
    // 3 and limits 3, 6 and 9.
    const float limit = X(1) + float(k) * (X(n) - X(1)) / float(s);
    // A segment with no points skips the scan and keeps the old c, so the same point can be tested
    // and stored again.
    if (j <= n - 1 && X(j) < limit) {
      float lowest = Run_Min;
      int32_t i = j;
      for (; i <= n - 1 && X(i) < limit; ++i) {
        if (Y(i) < lowest) {
          lowest = Y(i);
          c = i;
        }
      }
      // When the scan runs to the end, j stays where it was; a later segment then rescans the same
      // stretch and finds the same candidate.
      if (i <= n - 1) j = i;
    }
    // The three fine points centred on measured point c: c = 5 is fine point 9, so 8..10 are
    // compared. The test is strict, so a d1 that is constant everywhere gives flat = 0 and no
    // background point. The stored value is the mean of three intensities, not the minimum itself.
    if (spread(d1, N, 2 * c - 2, 2 * c) < flat) points.push_back({X(c), (Y(c - 1) + Y(c) + Y(c + 1)) / 3.0f});
  }
  return points;
}

namespace {

// Walks from a maximum of the curve between fine points k and k + 1 down each side of d1:
// the derivative's swing there.
float swing_at(At d1, int32_t N, int32_t k) {
  // For d1 = 0, 1, 5, 3, -2, -6, -4 and k = 4, the left walk stops at 5 and the right walk at -6,
  // a swing of 11. Both walks stay inside 2..N - 1, leaving out the two end values of d1.
  int32_t l = k;
  while (l - 1 >= 2 && d1(l - 1) > d1(l)) --l;
  int32_t r = k + 1;
  while (r + 1 <= N - 1 && d1(r + 1) < d1(r)) ++r;
  return d1(l) - d1(r);
}

// Both signs are strict, so d1(k + 1) - d1(k) is negative whenever this holds and main_peaks can
// divide by it.
bool is_maximum(At d1, int32_t k) { return d1(k) > 0.0f && d1(k + 1) < 0.0f; }

void main_peaks(const Fine_Grid& g, std::vector<Found_Peak>& out) {
  const At U{g.U}, V{g.V}, d1{g.d1};
  const int32_t N = g.N;
  // A first pass finds the largest swing, since the threshold is a fraction of it: with a largest
  // swing of 11 and a peak_threshold of 0.1, a maximum needs a swing above 1.1.
  float f = Run_Max;
  for (int32_t k = 2; k <= N - 2; ++k)
    if (is_maximum(d1, k)) f = std::max(f, swing_at(d1, N, k));
  for (int32_t k = 2; k <= N - 2; ++k) {
    if (!is_maximum(d1, k) || !(swing_at(d1, N, k) > detection_state.peak_threshold * f)) continue;
    const float du = U(k + 1) - U(k);
    // Linear interpolation of the zero of d1: U(k) = 10, du = 0.5 and derivatives 3 and -2 give 10
    // + 3 * 0.5 / 5 = 10.3. The height is then read from V at the same fraction of the step.
    const float x0 = U(k) - d1(k) * du / (d1(k + 1) - d1(k));
    const float y0 = V(k) + (V(k + 1) - V(k)) * (x0 - U(k)) / du;
    out.push_back({x0, y0, 0.0f});
  }
}

// The largest spread of d1 over seven fine points around each background point.
float derivative_noise(const Fine_Grid& g, std::span<const Background_Point> bkg) {
  const At U{g.U}, d1{g.d1};
  const int32_t N = g.N;
  float e = Run_Max;
  for (const Background_Point& b : bkg) {
    // Used when no fine point in 4..N - 3 lies right of the background point. With N = 6 that
    // range is empty, so j = 3 and spread clips the window 0..6 to 1..6.
    int32_t j = N == 6 ? 3 : N - 3;
    for (int32_t i = 4; i <= N - 3; ++i) {
      if (U(i) > b.pos) {
        j = i;
        break;
      }
    }
    // The worst background point sets the noise level. The caller guarantees at least two points;
    // with none, e would stay hugely negative and a positive shoulder_threshold would reject no
    // shoulder.
    e = std::max(e, spread(d1, N, j - 3, j + 3));
  }
  return e;
}

void falling_shoulders(const Fine_Grid& g, At d2, float limit, std::vector<Found_Peak>& out) {
  const At U{g.U}, V{g.V}, d1{g.d1};
  const int32_t N = g.N;
  for (int32_t k = 4; k <= N - 3; ++k) {
    // A shoulder on a falling flank does not bring d1 up to zero; it shows as a local maximum of
    // d1 below zero, strictly monotonic over three points on each side. The loop bounds keep k - 3
    // and k + 3 inside 1..N.
    if (!(d1(k) < 0.0f && d1(k - 3) < d1(k - 2) && d1(k - 2) < d1(k - 1) && d1(k - 1) < d1(k) && d1(k) > d1(k + 1) &&
          d1(k + 1) > d1(k + 2) && d1(k + 2) > d1(k + 3)))
      continue;
    // j moves right to the next minimum of d1. The drop from k to j must exceed the noise limit,
    // otherwise the bump is taken for a fluctuation.
    int32_t j = k;
    while (j <= N - 3 && d1(j + 1) <= d1(j)) ++j;
    if (!(std::fabs(d1(j) - d1(k)) > limit)) continue;
    // The shoulder is placed where d2 stops falling, the point of strongest downward curvature,
    // and not at the bump of d1. Its position is a fine grid point, without interpolation.
    int32_t m = k;
    while (m <= N - 3 && d2(m + 1) <= d2(m)) ++m;
    out.push_back({U(m), V(m), 0.0f});
  }
}

void rising_shoulders(const Fine_Grid& g, At d2, float limit, std::vector<Found_Peak>& out) {
  const At U{g.U}, V{g.V}, d1{g.d1};
  const int32_t N = g.N;
  for (int32_t k = 4; k <= N - 3; ++k) {
    // The mirror case: on a rising flank the shoulder is a local minimum of d1 that stays above
    // zero.
    if (!(d1(k) > 0.0f && d1(k - 3) > d1(k - 2) && d1(k - 2) > d1(k - 1) && d1(k - 1) > d1(k) && d1(k) < d1(k + 1) &&
          d1(k + 1) < d1(k + 2) && d1(k + 2) < d1(k + 3)))
      continue;
    // Both walks go left here, j to the preceding maximum of d1 and m to the nearest minimum of
    // d2, since the shoulder lies before the point where the slope recovers.
    int32_t j = k;
    while (j >= 4 && d1(j) <= d1(j - 1)) --j;
    if (!(std::fabs(d1(j) - d1(k)) > limit)) continue;
    int32_t m = k;
    while (m >= 4 && d2(m - 1) <= d2(m)) --m;
    out.push_back({U(m), V(m), 0.0f});
  }
}

}  // namespace

std::vector<Found_Peak> Find_Derivative_Peaks(const Fine_Grid& g, std::span<float> d2s,
                                              std::span<const Background_Point> bkg) {
  // This must come before the shoulder searches, which place their peaks by d2. It changes the
  // caller's array, so the caller passes a copy and g.d2 keeps its values.
  murv::smoothingvec(d2s, g.N, detection_state.smooth_iterations);
  const At d2{d2s};
  // Room for every candidate: main peaks and shoulders together can outnumber the points.
  std::vector<Found_Peak> peaks;
  main_peaks(g, peaks);
  const float limit = detection_state.shoulder_threshold * derivative_noise(g, bkg);
  falling_shoulders(g, d2, limit, peaks);
  rising_shoulders(g, d2, limit, peaks);
  // The exchange sort of the peak lists: its order of equal positions is the one users know.
  std::vector<float> pos, inten;
  // The sort works on plain float views, so the fields are split out and put back. Backgrounds are
  // still zero at this stage, so nothing is lost when the peaks are rebuilt.
  for (const Found_Peak& p : peaks) pos.push_back(p.pos), inten.push_back(p.inten);
  Sort_Points_By_X({pos.data(), 1}, {inten.data(), 1}, int32_t(peaks.size()));
  for (std::size_t i = 0; i < peaks.size(); ++i) peaks[i] = {pos[i], inten[i], 0.0f};
  return peaks;
}

void Background_At_Peaks(std::span<const Background_Point> bkg, std::vector<Found_Peak>& peaks) {
  // A segment without points repeats the previous candidate; a spline knot is taken once.
  std::vector<float> x, y;
  for (const Background_Point& b : bkg) {
    // Comparing with the last knot is enough because candidates are found from left to right. Two
    // knots at one position would give the spline an interval of zero width.
    if (!x.empty() && b.pos == x.back()) continue;
    x.push_back(b.pos);
    y.push_back(b.value);
  }
  const int32_t n = int32_t(x.size());
  std::vector<float> y2(x.size(), 0.0f);
  murv::second_derivative(x, y, n, y2);
  for (Found_Peak& p : peaks) {
    // There is no upper limit: a peak right of the last knot is also evaluated by splint, from the
    // last stretch of the background points.
    if (n > 0 && p.pos > x[0]) murv::splint(x, y, y2, n, p.pos, p.bgr);
    else p.bgr = -1.0f;
  }
}

void Check_Peaks_Above_Background(const Fine_Grid& g, std::vector<Found_Peak>& peaks) {
  const At U{g.U}, V{g.V};
  const int32_t N = g.N;
  std::vector<Found_Peak> kept;
  for (const Found_Peak& p : peaks) {
    // Removes peaks marked -1 for having no background to the left, and also those where the
    // background spline itself dips below zero.
    if (p.bgr < 0.0f) continue;
    // j becomes the first fine point right of the peak, or N - 1 if none is found up to N - 2. The
    // five points j - 3..j + 1 then stay within 1..N.
    int32_t j = N - 1;
    for (int32_t i = 4; i <= N - 2; ++i) {
      if (U(i) > p.pos) {
        j = i;
        break;
      }
    }
    // With a background of 100 and a peak_threshold of 0.1 the level is about 110; a single one of
    // the five points at 109 drops the peak.
    const float level = p.bgr * (1.0f + detection_state.peak_threshold);
    bool above = true;
    for (int32_t i = j - 3; i <= j + 1; ++i) above = above && V(i) > level;
    if (above) kept.push_back(p);
  }
  peaks = std::move(kept);
}

void Remove_Kalpha2_Peaks(int32_t peak_type, std::vector<Found_Peak>& peaks) {
  // r is the expected ratio of the two wavelengths. By Bragg's law it equals the ratio of the
  // sines of the half angles, as both lines reflect from the same planes. Other peak types leave
  // the list unchanged.
  float r = 0.0f;
  if (peak_type == 2) r = 1.0025f;
  else if (peak_type == 3) r = 1.006f;
  else if (peak_type == 4) r = 1.0022f;
  else return;
  std::vector<bool> keep(peaks.size(), true);
  for (std::size_t i = 1; i < peaks.size(); ++i) {
    const Found_Peak &a = peaks[i - 1], &b = peaks[i];
    // Positions are taken as 2-theta in degrees. For r = 1.0025, a peak at 40 has its companion
    // near 40.104.
    const float ratio = murv::sind_sp(b.pos / 2.0f) / murv::sind_sp(a.pos / 2.0f);
    // The companion should have about half the net height: 500 against 1000 gives 0.5, and values
    // between 0.3 and 0.7 pass. The backgrounds must already be filled in.
    const float heights = (b.inten - b.bgr) / (a.inten - a.bgr);
    // Peaks are only flagged here, so each one is compared with its neighbour in the full list
    // even when that neighbour is itself to be removed.
    if (std::fabs(ratio - r) < 0.005f && std::fabs(heights - 0.5f) < 0.2f) keep[i] = false;
  }
  std::vector<Found_Peak> kept;
  for (std::size_t i = 0; i < peaks.size(); ++i)
    if (keep[i]) kept.push_back(peaks[i]);
  peaks = std::move(kept);
}

// The end of a search file: committed, or its failure (the open's or the commit's) kept.
static bool finish_file(fio::AtomicFile& file, bool opened, fio::Status* failure) {
  // The result rests on the file's status alone, so a header that failed to write still goes
  // through commit. When the open failed, there is nothing to commit and the open's own status is
  // reported.
  const fio::Status st = opened ? file.commit() : file.status();
  if (!st.ok() && failure) *failure = st;
  return st.ok();
}

bool Write_Background_File(const std::string& path, const murv::Diffraction_Pattern& pat,
                           std::span<const Background_Point> points, bool& open_failed, fio::Status* failure) {
  fio::AtomicFile file(path);
  // Tells the caller which message to show, since the return value is false for both an open and a
  // write failure.
  open_failed = !file.is_open();
  if (!open_failed && write_header(file.stream(), pat)) {
    fio::write(file.stream(), "(a)", "! position      background_value");
    for (const Background_Point& b : points) fio::write(file.stream(), "(2f15.5)", b.pos, b.value);
  }
  return finish_file(file, !open_failed, failure);
}

bool Write_Peak_File(const std::string& path, const murv::Diffraction_Pattern& pat,
                     std::span<const Found_Peak> peaks, bool& open_failed, fio::Status* failure) {
  fio::AtomicFile file(path);
  open_failed = !file.is_open();
  if (!open_failed && write_header(file.stream(), pat)) {
    fio::write(file.stream(), "(a)", "! peak_position   peak_intensity   background");
    for (const Found_Peak& p : peaks) fio::write(file.stream(), "(3f15.5)", p.pos, p.inten, p.bgr);
  }
  return finish_file(file, !open_failed, failure);
}

namespace {

// The search window: its first point (the first at or past x_lo, else point 1) and its number
// of points up to x_hi.
void window_of(const murv::Diffraction_Pattern& pat, float x_lo, float x_hi, int32_t& i1, int32_t& n) {
  i1 = 1;
  for (int32_t i = 1; i <= pat.npts; ++i) {
    if (!(pat.x(i) < x_lo)) {
      i1 = i;
      break;
    }
  }
  n = 0;
  // Counting stops at the first point beyond x_hi, so x must be ascending. For x = 10, 11, 12, 13
  // and a window of 10.5 to 12, i1 = 2 and n = 2.
  for (int32_t i = i1; i <= pat.npts && !(pat.x(i) > x_hi); ++i) ++n;
}

// The value of an optional array of the pattern; an array a loader left without values is 0.
float value_or_zero(const fio::Array<float, 1>& a, int32_t i) {
  return a.allocated() && i >= a.lbound(1) && i <= a.ubound(1) ? a(i) : 0.0f;
}

void fill(fio::Array<float, 1>& a, int32_t n) {
  // The result may still hold arrays of an earlier search with another length, so they are
  // released first.
  if (a.allocated()) a.deallocate();
  a.allocate({fio::Bounds{1, n}});
}

void background_result(std::span<const Background_Point> points, Peak_Search_Result& result) {
  const int32_t n = int32_t(points.size());
  fill(result.positions, n);
  fill(result.values, n);
  // Clears what an earlier peak search may have left, so that allocated backgrounds always mean a
  // peak result.
  if (result.backgrounds.allocated()) result.backgrounds.deallocate();
  for (int32_t i = 1; i <= n; ++i) {
    result.positions(i) = points[std::size_t(i - 1)].pos;
    result.values(i) = points[std::size_t(i - 1)].value;
  }
  result.count = n;
}

void peak_result(std::span<const Found_Peak> peaks, Peak_Search_Result& result) {
  const int32_t n = int32_t(peaks.size());
  fill(result.positions, n);
  fill(result.values, n);
  fill(result.backgrounds, n);
  for (int32_t i = 1; i <= n; ++i) {
    const Found_Peak& p = peaks[std::size_t(i - 1)];
    result.positions(i) = p.pos;
    result.values(i) = p.inten;
    result.backgrounds(i) = p.bgr;
  }
  result.count = n;
}

}  // namespace

void Detect_Peaks_Background(const murv::Diffraction_Pattern& pat, float x_lo, float x_hi, std::string_view mode,
                             Peak_Search_Result& result) {
  // Cleared first because a search can end without peaks and without error; an old message would
  // otherwise look like its outcome.
  detection_state.detect_error = false;
  detection_state.detect_message = "";
  const std::string word(fio::trim(mode));
  const bool satellites = word == "satellites";
  int32_t i1 = 1, n = 0;
  window_of(pat, x_lo, x_hi, i1, n);
  // Fewer than four points cannot give two background segments.
  if (n < 4) return fail(Too_Few_Background);
  std::vector<float> X(static_cast<std::size_t>(n)), Y(static_cast<std::size_t>(n));
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t i = i1 + k - 1;
    X[std::size_t(k - 1)] = pat.x(i);
    float y = pat.y(i);
    // The calculated pattern includes the background, which is added back so the background search
    // still has a level to find. Observed 150, calculated 130 and background 20 give 40; observed
    // 100 gives -10, stored as 0. Only the copy Y changes.
    if (satellites) y = std::max(0.0f, y - value_or_zero(pat.ycalc, i) + value_or_zero(pat.background, i));
    Y[std::size_t(k - 1)] = y;
  }
  Fine_Grid g = Resample_Window(X, Y, detection_state.smooth_iterations);
  const std::vector<Background_Point> bkg = Find_Background_Points(X, Y, g.d1);
  if (bkg.size() < 2) return fail(Too_Few_Background);

  bool open_failed = false;
  fio::Status failure;
  // The message of the step that failed, then the system's reason.
  auto failed = [&](const char* message) {
    // The constants end in blanks, which are cut so that the reason in brackets follows after one
    // space. The lambda reads failure by reference, so it is called only after a write has filled
    // it.
    std::string text = message;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    fail(text + " (" + fio::failure_reason(failure) + ")");
  };
  if (word == "background") {
    if (list_refused("background.xy")) return;
    if (!Write_Background_File("background.xy", pat, bkg, open_failed, &failure))
      return failed(open_failed ? Background_Open : Background_Write);
    // The result is filled only once the file is committed, so every earlier return leaves the
    // caller's previous result intact.
    return background_result(bkg, result);
  }
  std::vector<float> d2(g.d2);
  std::vector<Found_Peak> peaks = Find_Derivative_Peaks(g, d2, bkg);
  if (peaks.empty()) return fail(No_Peak);
  // The order matters: the level check needs the backgrounds, and it removes the peaks marked -1
  // before the K-alpha2 test subtracts backgrounds from heights.
  Background_At_Peaks(bkg, peaks);
  Check_Peaks_Above_Background(g, peaks);
  Remove_Kalpha2_Peaks(detection_state.peak_type, peaks);
  if (peaks.empty()) return;
  if (list_refused("peak.aps")) return;
  if (!Write_Peak_File("peak.aps", pat, peaks, open_failed, &failure)) return failed(open_failed ? Peak_Open : Peak_Write);
  peak_result(peaks, result);
}

}  // namespace pelv
