// The module `math`: the clamped cubic spline with end-interval slopes (second derivatives,
// value, first derivative, one interpolated value), the fixed-kernel smoothing and the
// exchange sort with companion arrays, all in single precision on 1-based curves stored in
// plain vectors (element 0 is point 1). This spline is not the library's natural spline.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "classic_plot/records/tvm_records.h"

namespace tvm {

// Second derivatives of the spline through (x, y), n points, x increasing.
void derivee_seconde(std::span<const float> x, std::span<const float> y, int32_t n, std::span<float> y2);
// The spline's value at xp; yp unchanged when the bracketing interval has (nearly) equal
// abscissas.
void math_splint(std::span<const float> x, std::span<const float> y, int32_t n, std::span<const float> y2, float xp,
                 float& yp);
// First derivative at every point, from the spline (n >= 2).
void derivee_premiere(std::span<const float> x, std::span<const float> y, int32_t n, std::span<float> dy,
                      std::span<const float> y2);
// The spline's value at xp, with its own second derivatives (kept until the next call).
void interpolation_cubic_spline(std::span<const float> x, std::span<const float> y, int32_t n, float xp, float& yp);
// npass smoothing passes in place (n >= 6).
void smoothing_proc(std::span<float> y, int32_t n, int32_t npass);

// Companions of the sort: texts and 4-byte values moved with x.
struct Sort_companions {
  std::span<Text> labels = {};
  std::span<int32_t> a1_integers = {};
  std::span<float> a1_reals = {};
  std::span<int32_t> a2_integers = {};
  std::span<float> a2_reals = {};
};
// Exchange sort of x increasing; y and the companions move along, equal values never swap.
void classement_par_ordre_croissant(std::span<float> x, std::span<float> y, int32_t n,
                                    const Sort_companions& with = {});

// The module's state: the second derivatives of interpolation_cubic_spline.
struct Math_state {
  std::vector<float> y2;
  void reset() { y2.clear(); }
};
Math_state& math_state();

}  // namespace tvm
