// The last steps of a computed point: the derivatives of the background parameters, the
// calculated value without background, and the weighted point added to the normal equations.
#include <cmath>

#include "refinement/cycle/kv_cycle_detail.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"

namespace kv {

float point_weight(int32_t i, int32_t p, float yo, float yt) {
  Refinement_Arrays& a = arrays();
  switch (pat(p).Iwg) {
    case 1: {
      const int32_t iww = a.IWW(i, p) != 0 ? a.IWW(i, p) : 1;
      a.VAR(i, p) = std::fabs(yt / float(iww)) * data().VAR_RATIO(p);
      return 1.0f / a.VAR(i, p);
    }
    case 2: {
      const float u = (2.0f * yt + yo) * 0.2f / 3.0f;
      return 1.0f / (u * u + a.VAR(i, p));
    }
    case 3: {
      const WeightingRecord& g = a.WGHT(p);
      const float P = g.f * yo + (1.0f - g.f) * yt;
      const float aP = g.a * P;
      return 1.0f / (aP * aP + a.VAR(i, p) + g.b * P + g.d);
    }
    default: return 1.0f / a.VAR(i, p);
  }
}

void point_background_and_lsq(int32_t i, int32_t p, float x, float yc) {
  Refinement_Arrays& a = arrays();
  const int32_t npar = codes().Refined_Count;
  if (npar > 0) background_derivatives(i, p, x);
  a.YC(i, p) = yc;
  if (std::abs(pat(p).Job) >= 2) return;
  const float b = Background_At_Point(i, p);
  const float yo = a.Y(i, p);
  const float yt = yc + b;
  const float w = point_weight(i, p, yo, yt);
  accumulate_observation(npar, w, pat(p).W_PAT, yo - yt);
}

}  // namespace kv
