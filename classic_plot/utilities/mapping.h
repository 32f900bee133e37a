// The data-to-window mapping, the clipping rule, the excluded regions and the marker shapes
// that every curve routine shares, the fits' marks and the calculations included.
#pragma once

#include <algorithm>
#include <cstdint>

#include "classic_plot/records/tavimore_params.h"
#include "classic_plot/utilities/surface.h"

namespace tvm::mapping {

// A point computed onto the frame's left or right edge may land one rounding step beyond
// it in single precision; it still counts as on the edge.
inline constexpr float edge_tolerance = 1.0e-6f;

inline float px(const Tavimore_params& p, float x) { return (x - p.first_X) * p.coef_gr_X + p.cadre.gauche; }
inline float py(const Tavimore_params& p, float y) { return p.cadre.bas - (y - p.first_y) * p.coef_gr_Y; }
// Whether a point at pX is drawn: inside the frame horizontally, both edges included.
inline bool inside(const Tavimore_params& p, float x) {
  return x >= p.cadre.gauche - edge_tolerance && x <= p.cadre.droite + edge_tolerance;
}
inline float clamp_y(const Tavimore_params& p, float y) { return std::clamp(y, p.cadre.haut, p.cadre.bas); }
// The last pattern slot of the walk: the loaded patterns and the picked-points slot.
inline int32_t last_slot(const Tavimore_params& p) { return p.Npat + (p.sup ? 1 : 0); }
// Whether the profile of one of the refinement programs named is loaded.
inline bool refinement_profile(const Tavimore_params& p) {
  return p.prof_fit_type.Korvalin || p.prof_fit_type.Rietan2000 || p.prof_fit_type.JANA2000_2006;
}
// Whether pattern k holds the reflections of a powder refinement profile (their positions
// and tic heights) rather than points of a curve.
inline bool reflection_row(const Tavimore_params& p, int32_t k) {
  const auto& t = p.prof_fit_type;
  return k == 4 && p.file_type.RIETVELD && !p.KV_Xtal &&
         (refinement_profile(p) || t.CIF || (t.XND && p.XND_hkl_exist));
}
// The number of points of pattern k, 0 for a slot outside the store.
inline int32_t points_of(const Tavimore_params& p, int32_t k) {
  if (k < 1 || !p.nombre_de_points.allocated() || k > p.nombre_de_points.ubound(1)) return 0;
  const int32_t n = p.nombre_de_points(k);
  return p.X.allocated() ? std::min(n, p.X.ubound(1)) : 0;
}
inline bool shown(const Tavimore_params& p, int32_t k) {
  return k >= 1 && p.trace_pattern.allocated() && k <= p.trace_pattern.ubound(1) && bool(p.trace_pattern(k));
}

}  // namespace tvm::mapping

namespace tvm {

// Sets excluded when point i of pattern k lies in an excluded region; without regions it
// leaves excluded alone.
void test_zone_exclue(int32_t i, int32_t k, bool& excluded);
// One marker of a kind 1-8 and size (half-size 0.002 size) at (pixel_X, pixel_Y); colour
// fills the filled kinds.
void trace_symbole(Surface& surface, int32_t kind, float size, int32_t colour);

// The data extremes of the patterns the redraw walks (first_file to last_file by
// step_file): per pattern and overall, the plot window set from them unless a plot file
// fixes it, and the user zoom's window when none is kept.
void calcul_extrema();

}  // namespace tvm

namespace tvm::mapping {

inline constexpr float no_minimum = 1.0e9f, no_maximum = -1.0e9f;

template <class F>
void for_each_walked(const Tavimore_params& p, F f) {
  if (p.step_file == 0) return;
  for (int32_t k = p.first_file; p.step_file > 0 ? k <= p.last_file : k >= p.last_file; k += p.step_file) f(k);
}

inline bool in_slot(const Vec<float>& v, int32_t k) { return v.allocated() && k >= 1 && k <= v.ubound(1); }

// Whether point i of pattern k counts for the extremes.
inline bool counted(const Tavimore_params& p, int32_t i, int32_t k) {
  if (p.nombre_de_regions_exclues == 0 || p.plot_in_excluded_regions) return true;
  bool excluded = false;
  test_zone_exclue(i, k, excluded);
  return !excluded;
}

}  // namespace tvm::mapping
