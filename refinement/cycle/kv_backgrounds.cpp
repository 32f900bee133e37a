// Backgrounds of a powder pattern: the models recomputed at each cycle (interpolation between
// background points, Chebyshev and cosine series, the polynomial with its 1/x and Debye-like
// terms, the extra background profiles), the background of one point (with the four
// transformation coefficients of a background read from a file) and the derivatives of the
// background parameters at a point.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "murvlib/murv_math_general.h"  // cosd_sp, locate_r
#include "refinement/cycle/kv_cycle_detail.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"

namespace kv {

namespace {

constexpr int32_t Chebyshev_Terms = 23, Cosine_Terms = 17, Debye_Terms = 6;
constexpr int32_t Word_Debye_Amplitude = 26, Word_Debye_Distance = 32;

float word(int32_t slot, int32_t p) { return params().Global_Values(slot, p); }

// The reduced abscissa of the Chebyshev series, clamped to [-1, 1].
float chebyshev_t(float x, int32_t p) {
  const Pattern_Controls& c = pat(p);
  const float t = 2.0f * (x - (c.Thmin + c.Thmax) / 2.0f) / (c.Thmax - c.Thmin);
  return std::clamp(t, -1.0f, 1.0f);
}
float cosine_factor(int32_t p) { return pat(p).Uni == 1 ? 180.0f / pat(p).Thmax : 1.0f; }

// The interpolated background's points with the flat end point at Thmax when the last point
// lies below it (kept here, so the pattern's stores stay as the control file gave them).
void background_points(int32_t p, std::vector<float>& P, std::vector<float>& H) {
  const Pattern_Controls& c = pat(p);
  const int32_t n = std::min(c.Nba, IBACP);
  P.assign(std::size_t(n), 0.0f);
  H.assign(std::size_t(n), 0.0f);
  for (int32_t j = 1; j <= n; ++j) {
    P[std::size_t(j - 1)] = c.Bkg_Position(j);
    H[std::size_t(j - 1)] = word(13 + j, p);
  }
  if (n > 0 && P.back() <= c.Thmax) {
    P.push_back(c.Thmax);
    H.push_back(H.back());
  }
}

void interpolated_background(int32_t p, int32_t npts) {
  Refinement_Arrays& a = arrays();
  std::vector<float> P, H;
  background_points(p, P, H);
  if (P.empty()) return;
  int32_t i1 = 1;
  if (P[0] >= pat(p).Thmin) {
    i1 = std::min(point_number(P[0], p, npts), npts);
    for (int32_t i = 1; i <= i1; ++i) a.BK(i, p) = H[0];
  }
  const std::size_t n = P.size();
  std::size_t j = 1;  // 0-based index of the upper end of the segment
  for (int32_t i = std::max(i1, 1); i <= npts; ++i) {
    const float x = a.TXV(i, p);
    while (j < n && !(P[j] - x > 0.0f)) ++j;
    if (j >= n) {
      // At or beyond the last point: its height (the flat extension).
      a.BK(i, p) = H[n - 1];
      j = n - 1;
      continue;
    }
    const float dp = P[j] - P[j - 1];
    const float s = std::fabs(dp) > 1.0e-4f ? (H[j] - H[j - 1]) / dp : 0.0f;
    a.BK(i, p) = H[j - 1] + (x - P[j - 1]) * s;
    j = std::max<std::size_t>(j - 1, 1);
  }
}

float polynomial_background(float x, int32_t p) {
  const float u = std::max(x, 0.1f);
  const float d = u / pat(p).Bkpos - 1.0f;
  float sum = 0.0f, dk = 1.0f;
  for (int32_t k = 0; k <= 8; ++k) {
    sum += word(14 + k, p) * dk;
    dk *= d;
  }
  return sum + word(23, p) / u + word(24, p) / (u * u) + word(25, p) / (u * u * u);
}

}  // namespace

float debye_q(float x, int32_t p) {
  const Pattern_Controls& c = pat(p);
  switch (c.Uni) {
    case 0: return std::sin(x / 114.59156f) * 12.566371f / c.Lambda_Pair(1);
    case 1: return 6.2831855f * c.Dtt1_Total / x;
    case 2: return 6.2831855f * x / c.Dtt1_Total;
    case 3: return x;
    case 4: return x / 12.566371f;
    default: return 0.0f;
  }
}

// sin(z)/z, 1 at z = 0 (its limit: an unused term with distance 0 adds its amplitude, 0).
float sinc(float z) { return z != 0.0f ? std::sin(z) / z : 1.0f; }

float background_value(float x, int32_t p) {
  const Pattern_Controls& c = pat(p);
  const int32_t nba = c.Bkg_Sign < 0 ? -c.Nba : c.Nba;
  if (nba == -5) {
    const float theta = std::acos(chebyshev_t(x, p));
    float sum = word(14, p);
    for (int32_t n = 1; n <= Chebyshev_Terms; ++n) sum += word(14 + n, p) * std::cos(float(n) * theta);
    return sum;
  }
  if (nba == -4) {
    const float f = cosine_factor(p);
    float sum = word(14, p);
    for (int32_t n = 1; n <= Cosine_Terms; ++n) sum += word(14 + n, p) * murv::cosd_sp(float(n) * f * x);
    return sum;
  }
  float sum = polynomial_background(x, p);
  if (nba == -1) {
    const float q = debye_q(x, p);
    if (q > 0.0f)
      for (int32_t k = 0; k < Debye_Terms; ++k)
        sum += word(Word_Debye_Amplitude + k, p) * sinc(q * word(Word_Debye_Distance + k, p));
  }
  return sum;
}

bool interpolated_refined(int32_t p) {
  const Pattern_Controls& c = pat(p);
  return c.Bkg_Sign >= 0 && c.Nba >= 2 && c.Bkg_Refined_Flag;
}

void compute_background(int32_t p) {
  Refinement_Arrays& a = arrays();
  const int32_t npts = data().NPTS(p);
  if (interpolated_refined(p)) {
    interpolated_background(p, npts);
  } else {
    for (int32_t i = 1; i <= npts; ++i) a.BK(i, p) = background_value(a.TXV(i, p), p);
  }
}

// Background profiles: BK += sum c_k P_k over the pattern's extra profiles.
void add_background_profiles(int32_t p) {
  const Pattern_Controls& c = pat(p);
  if (c.MORE != 2 && c.MORE != 3) return;
  const auto& profile = cycle_links().Background_Profile;
  if (!profile) return;
  Refinement_Arrays& a = arrays();
  const int32_t npts = data().NPTS(p);
  const int32_t nprof = std::min(c.Extra_Bkg_Count, N_BKG_PROFILES);
  for (int32_t i = 1; i <= npts; ++i)
    for (int32_t k = 1; k <= nprof; ++k) a.BK(i, p) += word(GS_Extra_Background + k - 1, p) * profile(i, k, p);
}

float Background_At_Point(int32_t i, int32_t p) {
  const Pattern_Controls& c = pat(p);
  Refinement_Arrays& a = arrays();
  if (!(c.Nba == 1 && c.Bkg_Sign >= 0)) return a.BK(i, p);
  const int32_t npts = data().NPTS(p);
  // A single-point pattern has no interval to read: its stored value.
  if (npts < 2) return a.BK(i, p);
  const float s0 = word(14, p), s1 = word(15, p), s2 = word(16, p), s3 = word(17, p);
  const float x = a.TXV(i, p);
  const float xt = (1.0f + s2) * x + s3;
  float h;
  if (data().CONST_STEP(p) != 0) {
    h = 1.0f + (xt - c.Thmin) / c.Step;
  } else if (i <= 1) {
    h = 1.0f;
  } else {
    // The steps between the first point and point i taken as equal; a point at Thmin itself
    // gives no step to scale by and keeps its own value.
    if (x == c.Thmin) return a.BK(i, p);
    h = 1.0f + float(i - 1) * (xt - c.Thmin) / (x - c.Thmin);
  }
  int32_t t = int32_t(h);
  t = std::min(t, npts - 1);
  if (t <= 0) t = 1;
  return (a.BK(t, p) + (h - float(t)) * (a.BK(t + 1, p) - a.BK(t, p))) * s0 + s1;
}

// ---- derivatives of the background parameters at a point ---------------------------------------

namespace {

void add_word_deriv(int32_t slot, int32_t p, float value) {
  const int32_t n = params().Global_Numbers(slot, p);
  if (n <= 0 || n > arrays().DERIV.ubound(1)) return;
  // While the codes are decoded the code array holds the multiplier.
  const float mult = program().Codes_Decoded ? params().Global_Codes(slot, p) : 1.0f;
  arrays().DERIV(n) += value * mult;
}

void interpolation_derivatives(int32_t i, int32_t p, float x) {
  Cycle_State& cs = cycle();
  const Pattern_Controls& c = pat(p);
  const int32_t n = std::min(c.Nba, IBACP);
  if (n < 1) return;
  int32_t& j = cs.Bkg_Search(1, p);
  int32_t& last = cs.Bkg_Search(2, p);
  if (j < 1 || i < last) j = 1;
  last = i;
  if (n == 1) {
    add_word_deriv(14, p, 1.0f);
    return;
  }
  if (j + 1 <= n && x > c.Bkg_Position(j + 1) && j + 1 < n) ++j;
  const float pj = c.Bkg_Position(j), pk = c.Bkg_Position(j + 1);
  // Outside the points the background is flat at the end height: that height gets 1.
  if (x <= pj && j == 1 && pj >= c.Thmin) {
    add_word_deriv(14, p, 1.0f);
    return;
  }
  if (x >= pk && j + 1 == n) {
    add_word_deriv(13 + n, p, 1.0f);
    return;
  }
  const float dp = pk - pj;
  const float t = std::fabs(dp) > 1.0e-4f ? (x - pj) / dp : 0.0f;
  add_word_deriv(13 + j, p, 1.0f - t);
  add_word_deriv(14 + j, p, t);
}

void model_derivatives(int32_t p, float x) {
  const Pattern_Controls& c = pat(p);
  const int32_t nba = c.Bkg_Sign < 0 ? -c.Nba : c.Nba;
  add_word_deriv(14, p, 1.0f);
  if (nba == -4) {
    const float f = cosine_factor(p);
    for (int32_t m = 1; m <= Cosine_Terms; ++m) add_word_deriv(14 + m, p, murv::cosd_sp(f * x * float(m)));
    return;
  }
  if (nba == -5) {
    const float theta = std::acos(chebyshev_t(x, p));
    for (int32_t m = 1; m <= Chebyshev_Terms; ++m) add_word_deriv(14 + m, p, std::cos(float(m) * theta));
    return;
  }
  const float u = std::max(x, 0.1f);
  const float v = u / c.Bkpos - 1.0f;
  float vk = 1.0f;
  for (int32_t k = 1; k <= 8; ++k) {
    vk *= v;
    add_word_deriv(14 + k, p, vk);
  }
  add_word_deriv(23, p, 1.0f / u);
  add_word_deriv(24, p, 1.0f / (u * u));
  add_word_deriv(25, p, 1.0f / (u * u * u));
  if (nba != -1) return;
  const float q = debye_q(x, p);
  if (!(q > 0.0f)) return;
  for (int32_t k = 0; k < Debye_Terms; ++k) {
    const float r = word(Word_Debye_Distance + k, p);
    const float z = q * r;
    add_word_deriv(Word_Debye_Amplitude + k, p, sinc(z));
    if (z != 0.0f)
      add_word_deriv(Word_Debye_Distance + k, p,
                     word(Word_Debye_Amplitude + k, p) * (z * std::cos(z) - std::sin(z)) / (z * r));
  }
}

// The four transformation coefficients of a background read from a file. The slope of the
// transformed background comes from the next point (the previous one at the last point);
// the values already carry the scale s0, so the slope is not scaled again.
void file_background_derivatives(int32_t i, int32_t p, float x) {
  Refinement_Arrays& a = arrays();
  const int32_t npts = data().NPTS(p);
  const float s0 = word(14, p), s1 = word(15, p);
  const float b = Background_At_Point(i, p);
  add_word_deriv(14, p, s0 != 0.0f ? (b - s1) / s0 : 0.0f);
  add_word_deriv(15, p, 1.0f);
  if (npts < 2) return;
  const int32_t i0 = i < npts ? i : i - 1;
  const float dx = a.TXV(i0 + 1, p) - a.TXV(i0, p);
  if (dx == 0.0f) return;
  const float slope = (Background_At_Point(i0 + 1, p) - Background_At_Point(i0, p)) / dx;
  add_word_deriv(16, p, x * slope);
  add_word_deriv(17, p, slope);
}

}  // namespace

void background_derivatives(int32_t i, int32_t p, float x) {
  const Cycle_State& cs = cycle();
  if (cs.Bkg_Recompute(p)) {
    if (interpolated_refined(p)) interpolation_derivatives(i, p, x);
    else model_derivatives(p, x);
  }
  if (cs.Bkg_From_File(p)) file_background_derivatives(i, p, x);
  const Pattern_Controls& c = pat(p);
  if ((c.MORE == 2 || c.MORE == 3) && cycle_links().Background_Profile) {
    const int32_t nprof = std::min(c.Extra_Bkg_Count, N_BKG_PROFILES);
    for (int32_t m = 1; m <= nprof; ++m)
      add_word_deriv(GS_Extra_Background + m - 1, p, cycle_links().Background_Profile(i, m, p));
  }
}

}  // namespace kv
