// Moves of curves on the plot: the cascade shift, the offset of one curve and the layout
// of a refinement profile (difference line and tic rows). They change the stored values;
// the caller redraws.
#include <algorithm>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/processing/x_space.h"
#include "classic_plot/shell/services.h"
#include "classic_plot/shell/tavimore_params.h"

namespace tvm {

namespace {

void move(int32_t n, bool along_x, float by) {
  Tavimore_params& p = tavimore_params();
  for (int32_t i = 1; i <= p.nombre_de_points(n); ++i) (along_x ? p.X(i, n) : p.Y(i, n)) += by;
}

}  // namespace

void shift_calc(const std::string& axis, float shift) {
  Tavimore_params& p = tavimore_params();
  if (axis != "X" && axis != "Y") return;
  const int32_t last = p.Npat + (p.sup ? 1 : 0);
  // The multiplier grows for every curve, plotted or not; curve 1 stays.
  for (int32_t n = 2; n <= last; ++n)
    if (p.trace_pattern(n)) move(n, axis == "X", static_cast<float>(n - 1) * shift);
}

void offset_calc(const std::string& axis, float offset, int32_t n) {
  Tavimore_params& p = tavimore_params();
  if (axis != "X" && axis != "Y") return;
  const int32_t last = p.Npat + (p.sup ? 1 : 0);
  if (n == 0) {
    // Callers that name no curve (command files, a reopened plot) move every plotted curve.
    for (int32_t k = 1; k <= last; ++k)
      if (p.trace_pattern(k)) move(k, axis == "X", offset);
    return;
  }
  if (n >= 1 && n <= static_cast<int32_t>(p.nombre_de_points.ubound(1))) move(n, axis == "X", offset);
}

void position_y3y4() {
  Tavimore_params& p = tavimore_params();
  if (p.Npat < 3) return;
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
  if (!tics || p.Npat < 4 || p.nombre_de_points(4) <= 0 || p.tics_space.shift == 0) return;
  for (int32_t k = 1; k <= p.nombre_de_points(4); ++k) {
    const int32_t phase = p.H_ref.allocated() && k <= static_cast<int32_t>(p.H_ref.ubound(1)) ? p.H_ref(k).i_phase : 1;
    p.Y(k, 4) = phase <= 1 ? ymin - range / p.tics_space.shift
                           : ymin - p.tics_space.interval * static_cast<float>(phase) * range / p.tics_space.shift;
  }
}

void bind_x_space_services() {
  Services& s = services();
  s.transf_x_space.bind(transf_x_space);
  s.bragg_get_2theta.bind(bragg_get_2theta);
  s.calcul_tof.bind(calcul_tof);
  s.decalage_angulaire.bind(decalage_angulaire);
  s.change_x_space_from_x1_to_x2.bind(change_x_space_from_x1_to_x2);
  s.change_wave_length.bind(change_wave_length);
  s.shift_calc.bind(shift_calc);
  s.offset_calc.bind(offset_calc);
  s.position_y3y4.bind(position_y3y4);
}

}  // namespace tvm
