// A pattern's curve as polylines, one call per run of points: the whole pattern without
// excluded regions, else the runs outside the regions (and, when they are drawn, the runs
// inside them), never joined across a region's boundary.
#include <vector>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/utilities/mapping.h"

namespace tvm {

namespace {

namespace m = mapping;

// The counting points of a run, mapped and clamped, in index order.
struct Run {
  std::vector<double> xs, ys;
  void add(const Tavimore_params& p, int32_t i, int32_t k) {
    const float x = m::px(p, p.X(i, k));
    if (!m::inside(p, x)) return;
    xs.push_back(x);
    ys.push_back(m::clamp_y(p, m::py(p, p.Y(i, k))));
  }
  void draw(Surface& s) {
    if (xs.size() >= 2) s.polyline(xs, ys);
    xs.clear();
    ys.clear();
  }
};

}  // namespace

void plot_continuous_line(Surface& s, int32_t k) {
  const Tavimore_params& p = tavimore_params();
  const int32_t n = m::points_of(p, k);
  Run run;
  if (p.nombre_de_regions_exclues == 0) {
    for (int32_t i = 1; i <= n; ++i) run.add(p, i, k);
    run.draw(s);  // with the pen the caller selected
    return;
  }
  auto finish = [&](bool inside_region) {
    if (run.xs.size() < 2) {
      run.xs.clear();
      run.ys.clear();
      return;
    }
    if (inside_region) s.pen(p.excluded_region_color);
    else s.pen(p.current_color, 0, 0, p.current_pen_width);
    run.draw(s);
  };
  bool in_region = false;
  for (int32_t i = 1; i <= n; ++i) {
    bool excluded = false;
    test_zone_exclue(i, k, excluded);
    if (i > 1 && excluded != in_region) finish(in_region);
    in_region = excluded;
    // Points inside a region count only when the regions are drawn.
    if (!excluded || p.plot_in_excluded_regions) run.add(p, i, k);
  }
  finish(in_region);
}

}  // namespace tvm
