// The Bragg angle, the time-of-flight solution, the zero shift and the refinement profile's
// difference line and tic rows, on the store's curves and constants.
#include "classic_plot/utilities/pattern_formulas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/mapping.h"

namespace tvm {

namespace {
constexpr float pi_over_360 = static_cast<float>(0.00872664625997165);
}  // namespace

void bragg_get_2theta(float s, float& tth) {
  if (s * s >= 1.0f) {
    tth = 180.0f;
    return;
  }
  const float root = static_cast<float>(std::sqrt(static_cast<double>(1.0f - s * s)));
  const float angle = static_cast<float>(std::atan(static_cast<double>(s / root)));
  tth = 2.0f * angle * static_cast<float>(180.0 / 3.14159265358979323846);
}

bool solve_tof(float tof, float& t, float& d) {
  const Tavimore_params& p = tavimore_params();
  t = d = 0;
  if (tof < 0.1f) return true;
  if (p.GLB8 == 0) return false;
  const float a = p.GLB9 / (p.GLB8 * p.GLB8), c = p.GLB1 - tof;
  if (std::abs(a) <= 1.0e-4f) {
    t = tof - p.GLB1;
  } else {
    const float disc = 1.0f - 4.0f * a * c;
    if (disc < 0) return false;
    const float r = static_cast<float>(std::sqrt(static_cast<double>(disc)));
    float x1 = (r - 1.0f) / (2.0f * a), x2 = (-1.0f - r) / (2.0f * a);
    // The root of smaller magnitude from the other, free of cancellation.
    if (std::abs(x1) <= std::abs(x2)) {
      if (x2 != 0) x1 = (c / a) / x2;
    } else if (x1 != 0) {
      x2 = (c / a) / x1;
    }
    t = x1 > 0 ? x1 : x2;
  }
  d = t / p.GLB8;
  return true;
}

void calcul_tof(float tof, float& t, float& d) { solve_tof(tof, t, d); }

void decalage_angulaire(float tth, float& shift) {
  const Tavimore_params& p = tavimore_params();
  shift = p.GLB1 + p.GLB8 * std::cos(tth * pi_over_360) + p.GLB9 * std::sin(tth * pi_over_360 * 2.0f);
}

void position_y3y4() {
  Tavimore_params& p = tavimore_params();
  // The readers call this before they book their curves (Npat still counts only the first),
  // so the curve store itself must hold the observed, calculated and difference curves.
  const int32_t slots = p.nombre_de_points.allocated() && p.Y.allocated()
                            ? std::min(p.nombre_de_points.ubound(1), p.Y.ubound(2))
                            : 0;
  if (slots < 3) return;
  float ymin = 1.0e9f, ymax = -1.0e9f;
  for (int32_t n = 1; n <= 2; ++n)
    for (int32_t i = 1; i <= std::min(p.nombre_de_points(1), p.nombre_de_points(n)); ++i) {
      if (p.nombre_de_regions_exclues != 0) {
        bool excluded = false;
        test_zone_exclue(i, n, excluded);
        if (excluded) continue;
      }
      const float x = p.X(i, n);
      if (!(x > p.zoom_Xmin && x < p.zoom_Xmax)) continue;
      ymin = std::min(ymin, p.Y(i, n));
      ymax = std::max(ymax, p.Y(i, n));
    }
  // No point in the drawn range: the extrema of the whole observed and calculated curves.
  if (ymin > ymax)
    for (int32_t n = 1; n <= 2; ++n)
      for (int32_t i = 1; i <= std::min(p.nombre_de_points(1), p.nombre_de_points(n)); ++i) {
        ymin = std::min(ymin, p.Y(i, n));
        ymax = std::max(ymax, p.Y(i, n));
      }
  if (ymin > ymax) return;
  const float range = ymax - ymin;
  p.decalage_difference = ymin - (p.prf_diff_shift * static_cast<float>(p.NPHASE) + 1.0f) * range * 0.2f;
  const int32_t common = std::min({p.nombre_de_points(1), p.nombre_de_points(2), p.nombre_de_points(3)});
  for (int32_t i = 1; i <= common; ++i) {
    p.Y(i, 3) = p.Y(i, 1) - p.Y(i, 2) + p.decalage_difference;
  }
  const bool tics = (p.prof_fit_type.XND && p.XND_hkl_exist) || (!p.KV_Xtal && !p.prof_fit_type.Zadero);
  if (!tics || slots < 4 || p.nombre_de_points(4) <= 0 || p.tics_space.shift == 0) return;
  for (int32_t k = 1; k <= p.nombre_de_points(4); ++k) {
    const int32_t phase = p.H_ref.allocated() && k <= static_cast<int32_t>(p.H_ref.ubound(1)) ? p.H_ref(k).i_phase : 1;
    p.Y(k, 4) = phase <= 1 ? ymin - range / p.tics_space.shift
                           : ymin - p.tics_space.interval * static_cast<float>(phase) * range / p.tics_space.shift;
  }
}

}  // namespace tvm
