// The point of an abscissa in a pattern of constant step: int((x - Thmin)/Step + 1.5), the
// conversion held within -1 and npts + 2, so that a position far outside the pattern (a
// refinement driven away, an abscissa of 1e30) or one that is not a number gives a point just
// outside it rather than a number no int holds.
#pragma once

#include <cmath>
#include <cstdint>

namespace kv {

inline int32_t step_point(float x, float thmin, float step, int32_t npts) {
  const float f = (x - thmin) / step + 1.5f;
  if (std::isnan(f) || f <= -1.0f) return -1;
  if (f >= float(npts) + 2.0f) return npts + 2;
  return int32_t(f);
}

}  // namespace kv
