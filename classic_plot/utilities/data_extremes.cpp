// The data extremes of the patterns on screen and the plot window they give.
#include <algorithm>

#include "classic_plot/utilities/mapping.h"
#include "classic_plot/utilities/macros.h"
#include "classic_plot/records/tavimore_params.h"

namespace tvm {

namespace m = mapping;
using m::counted;
using m::for_each_walked;
using m::in_slot;
using m::no_maximum;
using m::no_minimum;

namespace {

float largest_sigma(const Tavimore_params& p) {
  float s = no_maximum;
  if (!p.sigY.allocated()) return s;
  for_each_walked(p, [&](int32_t k) {
    if (!m::shown(p, k)) return;
    const int32_t column = p.sigma_arrays ? k : 1;
    if (column > p.sigY.ubound(2)) return;
    const int32_t n = std::min(m::points_of(p, k), p.sigY.ubound(1));
    for (int32_t i = 1; i <= n; ++i) s = std::max(s, p.sigY(i, column));
  });
  return s;
}

}  // namespace

void calcul_extrema() {
  Tavimore_params& p = tavimore_params();
  p.Xmini = p.Ymini = no_minimum;
  p.Xmaxi = p.Ymaxi = no_maximum;
  for_each_walked(p, [&](int32_t k) {
    if (!in_slot(p.Xmin, k)) return;
    p.Xmin(k) = p.Ymin(k) = no_minimum;
    p.Xmax(k) = p.Ymax(k) = no_maximum;
    if (!m::shown(p, k)) return;
    const int32_t n = m::points_of(p, k);
    for (int32_t i = 1; i <= n; ++i) {
      if (!counted(p, i, k)) continue;
      p.Xmin(k) = std::min(p.Xmin(k), p.X(i, k));
      p.Xmax(k) = std::max(p.Xmax(k), p.X(i, k));
      p.Ymin(k) = std::min(p.Ymin(k), p.Y(i, k));
      p.Ymax(k) = std::max(p.Ymax(k), p.Y(i, k));
    }
    // The reflections of a profile do not widen the X range: it is the measured points', and
    // the tics of reflections beyond them stay outside (the reflection list of a profile
    // reaches past the data, 7951.8 us against data from 9000 us in a time-of-flight job).
    if (!m::reflection_row(p, k)) {
      p.Xmini = std::min(p.Xmini, p.Xmin(k));
      p.Xmaxi = std::max(p.Xmaxi, p.Xmax(k));
    }
    p.Ymini = std::min(p.Ymini, p.Ymin(k));
    p.Ymaxi = std::max(p.Ymaxi, p.Ymax(k));
  });
  // No displayed point: a default X window, and Y 0..1 rather than an inverted one.
  if (p.Xmaxi < p.Xmini) {
    p.Xmini = -10;
    p.Xmaxi = 130;
  }
  if (p.Ymaxi < p.Ymini) {
    p.Ymini = 0;
    p.Ymaxi = 1;
  }
  if (!p.fichier_tvm) {
    p.zoom_Xmin = p.Xmini;
    p.zoom_Xmax = p.Xmaxi;
    p.zoom_Ymin = p.Ymini;
    p.zoom_Ymax = p.Ymaxi;
    if (p.KV_Xtal && p.F2calc_F2obs_plot) {  // a square window: F2calc against F2obs
      if (p.Xmini < p.Ymini) p.zoom_Ymin = p.Xmini;
      p.zoom_Xmin = p.zoom_Ymin;
      if (p.Xmaxi <= p.Ymaxi) p.zoom_Xmax = p.Ymaxi;
      else p.zoom_Ymax = p.Xmaxi;
    }
  }
  test_min_max(p.zoom_Xmin, p.zoom_Xmax, p.zoom_Ymin, p.zoom_Ymax);
  test_min_max(p.Xmini, p.Xmaxi, p.Ymini, p.Ymaxi);
  if (p.user_zoom_xmax < p.user_zoom_xmin) {
    p.user_zoom_xmin = p.zoom_Xmin;
    p.user_zoom_xmax = p.zoom_Xmax;
    p.user_zoom_ymin = p.zoom_Ymin;
    p.user_zoom_ymax = p.zoom_Ymax;
  } else if (p.user_zoom_ymax < p.user_zoom_ymin) {
    p.user_zoom_ymin = p.zoom_Ymin;
    p.user_zoom_ymax = p.zoom_Ymax;
  }
  if (p.trace_sigma) p.max_sigY = largest_sigma(p);
}

}  // namespace tvm
