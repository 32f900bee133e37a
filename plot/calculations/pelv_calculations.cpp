// The numeric cores of the calculations on profiles: filters and Fourier smoothing (on
// Murvlib's packed real transform), the efficiency and shift/multiplier files, sums and
// differences, the corrections and transformations of x and y, the excluded regions and the
// list's order. Data stay in single precision.
#include "plot/calculations/pelv_calculations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/line_reader.h"
#include "runtime/list.h"

namespace pelv {

namespace {

// Works in place on the profiles held in profile_slots, addressed by slot numbers that start at 1.
// A routine that makes a new profile runs its checks first, then has New_Profile_Slot copy a
// source slot behind the last one and combines the other data into that copy. Corrections and
// transformations also keep the stored limits in step with x and y, either by a rescan or by the
// same formula. Smoothing works on bare spans, and its ratio file has the three columns that the
// efficiency correction reads back. Running totals live outside the slots, in profile_corrections
// and detector_runs.
constexpr float Huge = std::numeric_limits<float>::max();

murv::Diffraction_Pattern& pattern(int32_t i) { return profile_slots.Profiles(i); }
Profile_Info& info(int32_t i) { return profile_slots.Profiles_Info(i); }

}  // namespace

// ---- Smoothing ---------------------------------------------------------------------------

void LowPass_Filter(std::span<float> v, int32_t, int32_t) {
  const std::size_t n = v.size();
  if (n < 5) return;
  // Results go to a copy, so each sum reads unsmoothed neighbours. The weights add up to 35, which
  // leaves a constant stretch unchanged; a lone 35 among zeros becomes -3, 12, 17, 12, -3.
  std::vector<float> w(v.begin(), v.end());
  for (std::size_t i = 2; i + 2 < n; ++i)
    w[i] = (-3.0f * v[i - 2] + 12.0f * v[i - 1] + 17.0f * v[i] + 12.0f * v[i + 1] - 3.0f * v[i + 2]) / 35.0f;
  std::copy(w.begin(), w.end(), v.begin());
}

Fourier_Sizes Fourier_Window_Sizes(int32_t n, float pts) {
  // For n = 100 and pts = 5 this is 210, so M becomes 256 and N 128. The room beyond the n values
  // stays zero and keeps the two ends of the profile from running into each other in the periodic
  // transform.
  const float wanted = 2.0f * float(n) + 2.0f * pts;
  const int64_t limit = int64_t(wanted);
  int64_t M = 2;
  while (M < limit) M *= 2;
  return {int32_t(M), int32_t(M / 2)};
}

void Fourier_Smooth_Array(std::span<float> y, int32_t n, float pts) {
  if (n < 1) return;
  const auto [M, N] = Fourier_Window_Sizes(n, pts);
  // M elements rather than N, because the damping loop indexes up to 2 (N - 1) + 1 = M - 1. Only
  // the first N take part in the transform; the rest stay zero.
  std::vector<float> w(std::size_t(M), 0.0f);
  std::copy(y.begin(), y.begin() + n, w.begin());
  const std::span<float> values = std::span<float>(w).first(std::size_t(N));
  Real_FFT(values, 1);
  const float c = (pts / float(M)) * (pts / float(M));
  const float fn = float(N);
  // In the packed layout w[0] is the zero frequency and w[1] the highest one, both real. They are
  // scaled apart from the pairs (2j, 2j + 1) that the loop handles.
  w[0] /= fn;
  float f = 1.0f;
  for (int32_t j = 1; j <= N - 1; ++j) {
    float& re = w[std::size_t(2 * j)];
    float& im = w[std::size_t(2 * j + 1)];
    // The factor falls steadily with j, so once it has reached zero it stays there and the
    // remaining pairs are just cleared. With M = 256 and pts = 5 that happens from j = 52, as 256
    // / 5 = 51.2.
    if (std::fabs(f) <= 1e-8f) {
      re = im = 0.0f;
    } else {
      // j squared exactly as an integer, then rounded once (no overflow past 46340).
      f = std::max(0.0f, (1.0f - c * float(int64_t(j) * j)) / fn);
      re *= f;
      im *= f;
    }
  }
  w[1] *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / fn);
  Real_FFT(values, -1);
  if (n < 2) return;
  // The damping factors carry 1 / N and the result is doubled here, so the way back is scaled by 2
  // / N in all. The end points are left out and take their neighbours' values below; for n = 2
  // both end up with the old y[1].
  for (int32_t i = 1; i < n - 1; ++i) y[std::size_t(i)] = 2.0f * w[std::size_t(i)];
  y[0] = y[1];
  y[std::size_t(n - 1)] = y[std::size_t(n - 2)];
}

// A raw 90 over a smoothed 100 gives 0.9, and dividing by it in Apply_Efficiency_Table brings the
// point back to 100.
float Efficiency_Ratio(float raw, float smoothed) { return smoothed > 0.0f ? raw / smoothed : 1.0f; }

// The end of a written file: committed, or the failure of its open or its commit kept in failure.
static bool finish_file(fio::AtomicFile& file, fio::Status* failure) {
  // When the open failed, its own status is reported instead of a commit. On success the caller's
  // failure is left as it was.
  const fio::Status st = file.is_open() ? file.commit() : file.status();
  if (!st.ok() && failure) *failure = st;
  return st.ok();
}

bool Write_Efficiency_File(const std::string& path, std::span<const float> raw, std::span<const float> smoothed,
                           fio::Status* failure) {
  fio::AtomicFile file(path);
  // A file that did not open gives n = 0, so nothing is written to its stream. Spans of unequal
  // length are cut to the shorter one.
  const std::size_t n = file.is_open() ? std::min(raw.size(), smoothed.size()) : 0;
  for (std::size_t i = 0; i < n; ++i)
    fio::write(file.stream(), "(I5,2F14.5)", int32_t(i + 1), 0.0f, Efficiency_Ratio(raw[i], smoothed[i]));
  return finish_file(file, failure);
}

// ---- New profiles ------------------------------------------------------------------------

bool New_Profile_Slot(int32_t source) {
  Profile_Slots& s = profile_slots;
  if (s.nperfiles >= Max_Profiles) return false;
  // The first free slot. The count is raised only after both copies are made, and source must be a
  // loaded slot since it is not checked here.
  const int32_t k = s.nperfiles + 1;
  Copy_Profile(s.Profiles(source), s.Profiles(k));
  Copy_Profile_Info(s.Profiles_Info(source), s.Profiles_Info(k));
  s.nperfiles = k;
  return true;
}

void Set_Y_Limits(murv::Diffraction_Pattern& p) {
  // Starting from reversed extremes lets the first value set both limits, and leaves ymin above
  // ymax when there are no points. A NaN changes neither limit, because comparisons with it are
  // false.
  p.ymin = Huge;
  p.ymax = -Huge;
  if (!p.y.allocated()) return;
  for (float v : p.y.flat()) p.ymin = std::min(p.ymin, v), p.ymax = std::max(p.ymax, v);
}

void Set_XY_Limits(murv::Diffraction_Pattern& p) {
  p.xmin = p.ymin = Huge;
  p.xmax = p.ymax = -Huge;
  // npts is capped by the size of x, so a count larger than the array cannot index past it.
  const int32_t n = p.x.allocated() && p.y.allocated() ? std::min<int32_t>(p.npts, int32_t(p.x.size())) : 0;
  for (int32_t k = 1; k <= n; ++k) {
    p.xmin = std::min(p.xmin, p.x(k)), p.xmax = std::max(p.xmax, p.x(k));
    p.ymin = std::min(p.ymin, p.y(k)), p.ymax = std::max(p.ymax, p.y(k));
  }
}

namespace {

// An unallocated x counts as 0 points, so two slots without x pass the size comparison.
std::size_t x_count(int32_t slot) { return pattern(slot).x.allocated() ? pattern(slot).x.size() : 0; }

// The comparison is exact, without a tolerance: one x that differs in its last bit makes the
// profiles incompatible.
bool same_x(int32_t a, int32_t b) {
  const auto xa = pattern(a).x.flat(), xb = pattern(b).x.flat();
  return std::equal(xa.begin(), xa.end(), xb.begin(), xb.end());
}

// The new slot's y from its own y and the slot `with` by op, point for point.
template <class Op>
void combine_y(murv::Diffraction_Pattern& out, int32_t with, Op op) {
  const auto src = pattern(with).y.flat();
  auto dst = out.y.flat();
  // Stops at the shorter array; points of the new slot beyond it keep the y they were copied with.
  for (std::size_t k = 0; k < dst.size() && k < src.size(); ++k) dst[k] = op(dst[k], src[k]);
}

}  // namespace

// Every refusal comes before the new slot is filled, so a false return leaves the list as it was.
// Profiles with y of 10, 20 and 30 at a point give 60 as a sum and 20 as an average.
bool Sum_Average_Chosen(int32_t mode, std::span<const int32_t> chosen, std::string& message) {
  if (chosen.empty()) {
    message = "ERROR: No profile selected to make sum/average";
    return false;
  }
  if (chosen.size() == 1) {
    message = "ERROR: Only one profile selected to make sum/average";
    return false;
  }
  const int32_t first = chosen[0];
  for (std::size_t c = 1; c < chosen.size(); ++c) {
    // Sizes are compared before positions, so that each kind of mismatch gets its own message.
    if (x_count(chosen[c]) != x_count(first)) {
      message = "ERROR: The X step size of selected profiles are not equal";
      return false;
    }
    if (!same_x(chosen[c], first)) {
      message = "ERROR: The points of selected profiles are at different positions ";
      return false;
    }
  }
  if (!New_Profile_Slot(first)) {
    message = Max_Profiles_Message;
    return false;
  }
  const int32_t k = profile_slots.nperfiles;
  murv::Diffraction_Pattern& out = pattern(k);
  // The first chosen profile's y is already there; the others are added in list order.
  for (std::size_t c = 1; c < chosen.size(); ++c) combine_y(out, chosen[c], [](float o, float v) { return v + o; });
  if (mode == 1)
    for (float& v : out.y.flat()) v /= float(chosen.size());
  // x is still that of the first chosen profile, so only the y limits need a rescan.
  Set_Y_Limits(out);
  const bool average = mode == 1;
  info(k).kind = average ? "AVER" : "SUMM";
  out.title = average ? "Average of profiles " : "Summation of profiles ";
  info(k).file_name = average ? "<Average>" : "<summation>";
  return true;
}

// The new slot starts as a copy of a, and b is then subtracted in it; slots a and b themselves are
// not changed. Choosing the same slot twice is accepted and gives zeros for finite values.
bool Difference_Of(int32_t a, int32_t b, std::string& message) {
  if (info(a).is_prf() || info(b).is_prf()) {
    message = "Difference operation in PRF file is not permitted";
    return false;
  }
  if (x_count(a) != x_count(b)) {
    message = "Size of selected profiles must be the same";
    return false;
  }
  if (!same_x(a, b)) {
    message = "X arrays of each profiles are diferents";
    return false;
  }
  if (!New_Profile_Slot(a)) {
    message = Max_Profiles_Message;
    return false;
  }
  const int32_t k = profile_slots.nperfiles;
  murv::Diffraction_Pattern& out = pattern(k);
  combine_y(out, b, [](float o, float v) { return o - v; });
  Set_Y_Limits(out);
  info(k).kind = "DIFF";
  out.title = "Difference of profiles: " + info(a).file_name.trim() + " - " + info(b).file_name.trim();
  info(k).file_name = "<difference>";
  return true;
}

// ---- Corrections -------------------------------------------------------------------------

Efficiency_Table Read_Efficiency_Records(fio::LineReader& in, int32_t P) {
  Efficiency_Table t;
  t.shift.assign(std::size_t(std::max(P, 0)), 0.0f);
  t.eff.assign(std::size_t(std::max(P, 0)), 1.0f);
  // P limits the records read, not the points filled: a record with an ignored number uses up one
  // of the reads. When a point number comes twice, the later record wins.
  for (int32_t r = 1; r <= P; ++r) {
    int32_t j = 0;
    // Set again for each record, so no value carries over from the one before.
    float s = 0.0f, e = 1.0f;
    if (!fio::read_list(in, j, s, e).ok()) break;
    if (j < 1 || j > P) continue;  // a point no profile has
    t.shift[std::size_t(j - 1)] = s;
    t.eff[std::size_t(j - 1)] = e;
  }
  // Zero, negative and tiny efficiencies are made neutral here because Apply_Efficiency_Table
  // divides by them without a test.
  for (float& e : t.eff)
    if (e < 0.0001f) e = 1.0f;
  return t;
}

void Apply_Efficiency_Table(const Efficiency_Table& t) {
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i) {
    murv::Diffraction_Pattern& p = pattern(i);
    // Record k goes to the k-th point of each profile, whatever its x. A shift of 0.02 with
    // efficiency 0.5 turns the point (10, 100) into (10.02, 200).
    const int32_t n = std::min<int32_t>(p.npts, int32_t(t.eff.size()));
    for (int32_t k = 1; k <= n; ++k) {
      p.x(k) += t.shift[std::size_t(k - 1)];
      p.y(k) /= t.eff[std::size_t(k - 1)];
    }
    Set_XY_Limits(p);
  }
}

void Apply_Shift_Multiply(int32_t d, float s, float m) {
  murv::Diffraction_Pattern& p = pattern(d);
  if (p.x.allocated())
    for (float& x : p.x.flat()) x += s;
  if (p.y.allocated())
    for (float& y : p.y.flat()) y *= m;
  Set_XY_Limits(p);
  // Shifts add up while multipliers are chained: applying 2 and then 3 to a slot leaves 6 times
  // its earlier total.
  profile_corrections.cum_x_shift(d) += s;
  profile_corrections.cum_y_mult(d) *= m;
}

float Normalisation_Multiplier(int32_t d, float v) {
  // Uses the stored limit, which must be up to date. With ymax = 200 and v = 1000 the result is 5;
  // a slot without points has a hugely negative ymax and gets 1.
  const float ymax = pattern(d).ymax;
  return ymax > 0.0f ? v / ymax : 1.0f;
}

bool Write_Shift_Multiplier_File(const std::string& path, int32_t rows, fio::Status* failure) {
  fio::AtomicFile file(path);
  // The last column is an efficiency, by which y is divided, hence the inverse: a total multiplier
  // of 4 is written as 0.25000.
  for (int32_t d = 1; file.is_open() && d <= rows; ++d)
    fio::write(file.stream(), "(I5,2F14.5)", d, profile_corrections.cum_x_shift(d),
               1.0f / profile_corrections.cum_y_mult(d));
  return finish_file(file, failure);
}

// ---- Transformations ----------------------------------------------------------------------

namespace {

template <class F>
void map_x(int32_t i, F f) {
  murv::Diffraction_Pattern& p = pattern(i);
  if (p.x.allocated())
    for (float& x : p.x.flat()) x = f(x);
  Profile_Info& r = info(i);
  // The bounds go through the same function as x, so an excluded region stays on the points it
  // covered. The stored limits are left to the caller here and in map_y.
  for (int32_t k = 1; k <= r.nexcl; ++k) r.excl_min(k) = f(r.excl_min(k)), r.excl_max(k) = f(r.excl_max(k));
}

template <class F>
void map_y(int32_t i, F f) {
  murv::Diffraction_Pattern& p = pattern(i);
  if (p.y.allocated())
    for (float& y : p.y.flat()) y = f(y);
}

}  // namespace

void Offset_Profile(int32_t i, float dx, float dy) {
  map_x(i, [dx](float x) { return x + dx; });
  map_y(i, [dy](float y) { return y + dy; });
  murv::Diffraction_Pattern& p = pattern(i);
  // The limits move with the data, which saves a rescan.
  p.xmin += dx, p.xmax += dx, p.ymin += dy, p.ymax += dy;
}

bool Scaling_Line(float r, float p, float n, float& m, float& c) {
  if (p == r) return false;
  // Solves m r + c = r together with m p + c = n. For r = 10, p = 20, n = 30 this gives m = 2 and
  // c = -10, so 10 stays at 10 and 20 goes to 30.
  m = (n - r) / (p - r);
  c = r * (p - n) / (p - r);
  return true;
}

void Scale_X_Profile(int32_t i, float m, float c) {
  auto f = [m, c](float x) { return m * x + c; };
  map_x(i, f);
  murv::Diffraction_Pattern& p = pattern(i);
  p.xmin = f(p.xmin), p.xmax = f(p.xmax);
}

void Scale_Y_Profile(int32_t i, float m, float c) {
  auto f = [m, c](float y) { return m * y + c; };
  map_y(i, f);
  murv::Diffraction_Pattern& p = pattern(i);
  p.ymin = f(p.ymin), p.ymax = f(p.ymax);
}

void Shift_All_Profiles(float sx, float sy) {
  // sx and sy are totals, so only the change since the last call is applied and repeating a call
  // moves nothing. Going from 0.5 to 0.7 moves profile 3 by a further 0.4, to 1.4 in all; profile
  // 1 stays in place.
  const float dx = sx - detector_runs.last_shift_x, dy = sy - detector_runs.last_shift_y;
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i) {
    const float ox = float(i - 1) * dx, oy = float(i - 1) * dy;
    map_x(i, [ox](float x) { return x + ox; });
    map_y(i, [oy](float y) { return y + oy; });
    Set_XY_Limits(pattern(i));
  }
  detector_runs.last_shift_x = sx;
  detector_runs.last_shift_y = sy;
}

float Average_Monitor() {
  const int32_t n = profile_slots.nperfiles;
  if (n < 1) return 1.0f;
  float sum = 0.0f;
  for (int32_t i = 1; i <= n; ++i) sum += pattern(i).monitor;
  // The floor of 1 also covers monitors that are zero or negative on average.
  return std::max(1.0f, sum / float(n));
}

void Normalize_Monitors(float target) {
  for (int32_t i = 1; i <= profile_slots.nperfiles; ++i) {
    murv::Diffraction_Pattern& p = pattern(i);
    // With a target of 1000, a monitor of 500 doubles y. The stored monitor itself is not changed.
    const float factor = target / p.monitor;
    map_y(i, [factor](float y) { return y * factor; });
    Set_Y_Limits(p);
  }
}

// ---- Excluded regions and the list --------------------------------------------------------

bool Add_Excluded_Region(int32_t i, float lo, float hi) {
  Profile_Info& r = info(i);
  if (r.nexcl >= Max_Excluded_Regions) return false;
  // Regions are kept in the order they were added, without sorting or merging. The count goes up
  // first because it is also the 1-based index of the new entry.
  ++r.nexcl;
  r.excl_min(r.nexcl) = lo;
  r.excl_max(r.nexcl) = hi;
  return true;
}

void Delete_Excluded_Region(int32_t i, int32_t k) {
  Profile_Info& r = info(i);
  if (k < 1 || k > r.nexcl) return;
  for (int32_t j = k; j < r.nexcl; ++j) r.excl_min(j) = r.excl_min(j + 1), r.excl_max(j) = r.excl_max(j + 1);
  // The last entry is now a duplicate, or the deleted region itself, and is cleared while nexcl
  // still points to it.
  r.excl_min(r.nexcl) = r.excl_max(r.nexcl) = 0.0f;
  --r.nexcl;
}

void Clear_Excluded_Regions(int32_t i) {
  Profile_Info& r = info(i);
  r.nexcl = 0;
  r.excl_min.fill(0.0f);
  r.excl_max.fill(0.0f);
}

std::string Excluded_Region_Text(int32_t k, float lo, float hi) {
  return fio::line("(a,i2,a,f12.4,a,f12.4)", "(", k, ")", lo, " /", hi);
}

void Remove_Ticked_Profiles(std::vector<bool> ticked) {
  Profile_Slots& s = profile_slots;
  const int32_t n = s.nperfiles;
  // The flags are a private copy that travels with the exchanges. Missing entries count as not
  // ticked, surplus ones are dropped.
  ticked.resize(std::size_t(std::max(n, 0)), false);
  for (int32_t pass = 1; pass <= n; ++pass)
    for (int32_t k = 1; k < n; ++k) {
      // Only a ticked slot directly before an unticked one is exchanged. With A and C ticked, A B
      // C D becomes B A D C in the first pass and B D A C in the second, so B and D keep their
      // order.
      if (!ticked[std::size_t(k - 1)] || ticked[std::size_t(k)]) continue;
      Swap_Profiles(s.Profiles(k), s.Profiles(k + 1));
      Swap_Profile_Info(s.Profiles_Info(k), s.Profiles_Info(k + 1));
      std::swap(s.Profile_Shown(k), s.Profile_Shown(k + 1));
      ticked[std::size_t(k - 1)] = false;
      ticked[std::size_t(k)] = true;
    }
  const int32_t removed = int32_t(std::count(ticked.begin(), ticked.end(), true));
  for (int32_t k = n - removed + 1; k <= n; ++k) {
    Init_Profile(s.Profiles(k));
    Init_Profile_Info(s.Profiles_Info(k));
    s.Profile_Shown(k) = true;
  }
  s.nperfiles = n - removed;
}

void Sort_Profiles_And_Flags(int32_t order, std::span<float> keys) {
  // The same exchanges as Sort_Profiles, made on the keys paired with the show flags.
  const int32_t n = profile_slots.nperfiles;
  std::vector<std::pair<float, bool>> shadow;
  // Keys and flags are copied before Sort_Profiles receives the keys, which it may rearrange
  // through the span.
  for (int32_t j = 1; j <= n && j <= int32_t(keys.size()); ++j)
    shadow.emplace_back(keys[std::size_t(j - 1)], profile_slots.Profile_Shown(j));
  const int32_t m = int32_t(shadow.size());
  if (order == 1 || order == 2)
    for (int32_t pass = 1; pass <= m; ++pass)
      for (int32_t j = 0; j + 1 < m; ++j) {
        const float a = shadow[std::size_t(j)].first, b = shadow[std::size_t(j + 1)].first;
        // The comparison is strict, so equal keys are not exchanged. Order 1 sorts upwards and 2
        // downwards; for other values the flags stay where they are. If the exchange rule of
        // Sort_Profiles changes, this one must follow, or flags end up on the wrong profiles.
        if (order == 1 ? a > b : b > a) std::swap(shadow[std::size_t(j)], shadow[std::size_t(j + 1)]);
      }
  Sort_Profiles(order, keys);
  for (int32_t j = 1; j <= m; ++j) profile_slots.Profile_Shown(j) = shadow[std::size_t(j - 1)].second;
}

}  // namespace pelv
