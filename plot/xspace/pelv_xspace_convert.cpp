// The conversions of one profile between the abscissa spaces: the points (reversed where the
// map decreases, so that x increases again), the x and y ranges, the reflection positions and
// the excluded regions. 2pi is the double constant and the Q conversions compute in double;
// 1/x and the 2theta and time-of-flight formulas are single precision.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "murvlib/murv_math_general.h"
#include "murvlib/murv_messages.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/xspace/pelv_xspace.h"
#include "runtime/format.h"

namespace pelv {

namespace {

constexpr double Two_Pi = 6.283185307179586;
constexpr float Huge = 3.4028235e38f;

float two_theta_to_d(float two_theta, float lambda) { return lambda / (2.0f * murv::sind_sp(two_theta * 0.5f)); }
float d_to_two_theta(float d, float lambda) { return 2.0f * murv::asind_sp(lambda / (2.0f * d)); }
float d_to_tof(float d, float dtt1, float dtt2) { return d * (dtt2 * d + dtt1); }
float two_pi_over(float v) { return float(Two_Pi / double(v)); }
float inverse(float v) { return 1.0f / v; }
float times_two_pi(float v) { return float(double(v) * Two_Pi); }
float over_two_pi(float v) { return float(double(v) / Two_Pi); }

// d of a time of flight t = dtt1 d + dtt2 d^2; false when the quadratic has no real root.
bool tof_to_d(float t, float dtt1, float dtt2, float& d) {
  if (std::fabs(dtt2) <= 1.0e-6f) {
    d = t / dtt1;
    return true;
  }
  const float a = dtt2 / dtt1 / dtt1;
  if (std::fabs(a) <= 1.0e-6f) {
    d = t / dtt1;
    return true;
  }
  const float disc = 1.0f + 4.0f * a * t;
  if (disc < 0.0f) return false;
  const float root = std::sqrt(disc);
  float r1 = (root - 1.0f) / (2.0f * a), r2 = (-1.0f - root) / (2.0f * a);
  // The root of smaller magnitude from the product of the roots, -t/a: no cancellation.
  if (std::fabs(r1) > std::fabs(r2)) r2 = -t / (a * r1);
  else r1 = -t / (a * r2);
  d = (r1 > 0.0f ? r1 : r2) / dtt1;
  return true;
}

void update_ranges(murv::Diffraction_Pattern& pat) {
  const auto span = [](const fio::Array<float, 1>& a, float& lo, float& hi) {
    lo = Huge, hi = -Huge;
    if (!a.allocated()) return;
    for (const float v : a.flat()) {
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
  };
  span(pat.x, pat.xmin, pat.xmax);
  span(pat.y, pat.ymin, pat.ymax);
}

int32_t points(const murv::Diffraction_Pattern& pat) {
  return pat.x.allocated() ? std::min(pat.npts, pat.x.extent(1)) : 0;
}

int32_t reflections(const Profile_Info& info) {
  return info.ref_pos.allocated() ? std::min(info.nrefl, info.ref_pos.extent(1)) : 0;
}

// Points 1..n of an array as a plain run of values.
float* first_point(fio::Array<float, 1>& a) { return a.flat().data(); }

template <class F>
void map_points(murv::Diffraction_Pattern& pat, F f) {
  float* x = first_point(pat.x);
  const int32_t n = points(pat);
  for (int32_t i = 0; i < n; ++i) x[i] = f(x[i]);
}

template <class F>
void map_reflections(Profile_Info& info, F f) {
  for (int32_t r = 1; r <= reflections(info); ++r) info.ref_pos(r) = f(info.ref_pos(r));
}

// Both bounds of every region; where the map decreases the new lower bound is the image of
// the old upper one.
template <class F>
void map_regions(Profile_Info& info, F f, bool swapped) {
  for (int32_t k = 1; k <= info.nexcl; ++k) {
    const float lo = f(info.excl_min(k)), hi = f(info.excl_max(k));
    info.excl_min(k) = swapped ? hi : lo;
    info.excl_max(k) = swapped ? lo : hi;
  }
}

// The region is reported and removed; the later ones move down one place.
void delete_region(Profile_Info& info, int32_t k) {
  murv::Show_Error_Box("The excluded region No. " + fio::line("(i3)", k) + " of\r" + info.file_name.trim() +
                       " contains an invalid value.\rThis excluded region will be deleted");
  for (int32_t j = k; j < info.nexcl; ++j) {
    info.excl_min(j) = info.excl_min(j + 1);
    info.excl_max(j) = info.excl_max(j + 1);
  }
  --info.nexcl;
}

// A conversion of points, ranges, reflections and regions by one formula.
template <class F>
void convert_all(murv::Diffraction_Pattern& pat, Profile_Info& info, F f, bool decreasing) {
  map_points(pat, f);
  if (decreasing) Reverse_Profile_Points(pat);
  update_ranges(pat);
  map_reflections(info, f);
  map_regions(info, f, decreasing);
}

// Points whose value cannot be converted (valid(x) false) take the converted value of the
// next point that can, a run at the end that of the last point that can. False when no
// point can: the points are then left as they were.
template <class Valid, class F>
bool map_points_with_neighbours(murv::Diffraction_Pattern& pat, Valid valid, F f) {
  float* x = first_point(pat.x);
  const int32_t n = points(pat);
  int32_t last = n - 1;
  while (last >= 0 && !valid(x[last])) --last;
  if (last < 0) return false;
  const float tail = f(x[last]);
  for (int32_t i = n - 1; i > last; --i) x[i] = tail;
  for (int32_t i = last; i >= 0; --i) x[i] = valid(x[i]) ? f(x[i]) : x[i + 1];
  return true;
}

}  // namespace

void Reverse_Profile_Points(murv::Diffraction_Pattern& pat) {
  const int32_t n = pat.npts;
  const auto reverse = [n](fio::Array<float, 1>& a) {
    if (!a.allocated() || n <= 0 || a.extent(1) < n) return;
    std::reverse(first_point(a), first_point(a) + n);
  };
  reverse(pat.x);
  reverse(pat.y);
  if (pat.ycalc_allocated) reverse(pat.ycalc);
}

void Convert_2Theta_To_D(murv::Diffraction_Pattern& pat, Profile_Info& info) {
  const float lambda = pat.lambda1;
  const auto f = [lambda](float tt) { return two_theta_to_d(tt, lambda); };
  if (map_points_with_neighbours(pat, [](float tt) { return tt > 0.0f; }, f)) Reverse_Profile_Points(pat);
  update_ranges(pat);
  map_reflections(info, f);
  for (int32_t k = info.nexcl; k >= 1; --k) {
    if (info.excl_min(k) <= 0.0f || info.excl_max(k) <= 0.0f) {
      delete_region(info, k);
      continue;
    }
    const float lo = f(info.excl_max(k)), hi = f(info.excl_min(k));
    info.excl_min(k) = lo, info.excl_max(k) = hi;
  }
}

void Convert_D_To_2Theta(murv::Diffraction_Pattern& pat, Profile_Info& info) {
  const float lambda = pat.lambda1;
  convert_all(pat, info, [lambda](float d) { return d_to_two_theta(d, lambda); }, true);
}

void Convert_TOF_To_D(murv::Diffraction_Pattern& pat, Profile_Info& info) {
  const float dtt1 = pat.lambda1, dtt2 = pat.lambda2;
  const auto has_root = [dtt1, dtt2](float t) {
    float d = 0.0f;
    return tof_to_d(t, dtt1, dtt2, d);
  };
  const auto f = [dtt1, dtt2](float t) {
    float d = 0.0f;
    return tof_to_d(t, dtt1, dtt2, d) ? d : t / dtt1;
  };
  map_points_with_neighbours(pat, has_root, f);
  update_ranges(pat);
  map_reflections(info, f);
  for (int32_t k = info.nexcl; k >= 1; --k) {
    const float lo = info.excl_min(k), hi = info.excl_max(k);
    if (lo <= 0.0f || hi <= 0.0f || !has_root(lo) || !has_root(hi)) {
      delete_region(info, k);
      continue;
    }
    info.excl_min(k) = f(lo), info.excl_max(k) = f(hi);
  }
}

void Convert_D_To_TOF(murv::Diffraction_Pattern& pat, Profile_Info& info) {
  const float dtt1 = pat.lambda1, dtt2 = pat.lambda2;
  convert_all(pat, info, [dtt1, dtt2](float d) { return d_to_tof(d, dtt1, dtt2); }, false);
}

void Convert_D_To_Q(murv::Diffraction_Pattern& pat, Profile_Info& info) { convert_all(pat, info, two_pi_over, true); }
void Convert_Q_To_D(murv::Diffraction_Pattern& pat, Profile_Info& info) { convert_all(pat, info, two_pi_over, true); }
void Convert_D_To_S(murv::Diffraction_Pattern& pat, Profile_Info& info) { convert_all(pat, info, inverse, true); }
void Convert_S_To_D(murv::Diffraction_Pattern& pat, Profile_Info& info) { convert_all(pat, info, inverse, true); }
void Convert_S_To_Q(murv::Diffraction_Pattern& pat, Profile_Info& info) {
  convert_all(pat, info, times_two_pi, false);
}
void Convert_Q_To_S(murv::Diffraction_Pattern& pat, Profile_Info& info) {
  convert_all(pat, info, over_two_pi, false);
}

}  // namespace pelv
