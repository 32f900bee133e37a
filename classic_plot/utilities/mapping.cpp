// The excluded-region test and the marker shapes of utilities/mapping.h.
#include "classic_plot/utilities/mapping.h"

#include <algorithm>
#include <optional>

namespace tvm {

// Tells whether a data point lies in an excluded region and draws single point markers, both from
// the shared plot parameters. The counted helper in mapping.h calls the region test for the
// extremes. The marker routine draws at pixel_X and pixel_Y, so these must be set before the call.
void test_zone_exclue(int32_t i, int32_t k, bool& excluded) {
  const Tavimore_params& p = tavimore_params();
  if (p.nombre_de_regions_exclues <= 0) return;
  const float x = p.X(i, k);
  excluded = false;
  // An unallocated ALOW gives 0 regions, so excluded stays false.
  const int32_t regions = std::min(p.nombre_de_regions_exclues, p.ALOW.allocated() ? p.ALOW.ubound(1) : 0);
  for (int32_t r = 1; r <= regions; ++r)
    if (p.ALOW(r) <= x && x <= p.AHIGH(r)) {  // false for an undefined value
      excluded = true;
      return;
    }
}

void trace_symbole(Surface& s, int32_t kind, float size, int32_t colour) {
  const Tavimore_params& p = tavimore_params();
  const double h = 0.002 * static_cast<double>(size);
  const double x = p.pixel_X, y = p.pixel_Y;
  auto plus = [&] {
    s.line(x, y - h, x, y + h);
    s.line(x - 0.8 * h, y, x + 0.8 * h, y);
  };
  auto cross = [&] {
    s.line(x - 0.8 * h, y - h, x + 0.8 * h, y + h);
    s.line(x - 0.8 * h, y + h, x + 0.8 * h, y - h);
  };
  switch (kind) {
    case 1: plus(); break;
    case 2: cross(); break;
    case 3: plus(); cross(); break;
    case 4: s.circle(x, y, h); break;
    case 5:
      s.brush(colour);
      s.circle(x, y, h);
      // The open kinds 4 and 6 set no brush of their own, so the background colour must be put
      // back after a filled marker.
      s.brush(p.back_plot_color);
      break;
    case 6: s.rectangle(x - h, y - h, std::nullopt, y + h); break;
    case 7:
      s.brush(colour);
      s.rectangle(x - h, y - h, std::nullopt, y + h);
      s.brush(p.back_plot_color);
      break;
    case 8: s.line(x, y - 2 * h, x, y + 2 * h); break;
    default: break;
  }
}

}  // namespace tvm
