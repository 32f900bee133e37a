// Helpers shared by the sources of the diffractometer-geometry module.
#pragma once

#include <cmath>

#include "murvlib/murv_diffractometer_geometry.h"

namespace murv::diffractometer_detail {

// Shortest reciprocal vector (1/angstrom) taken as non-zero by the settings.
inline constexpr float min_dstar = 1.0e-4f;

inline float length(const Vec3f& v) { return std::sqrt(dot(v, v)); }
inline float horizontal_length(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1]); }

// The d* tests of the settings: code 1 for a zero vector, 2 beyond reach at this wavelength,
// else 0 with sin(theta) = wave d*/2 in s.
inline int32_t reach(float wave, float dstar, float& s) {
  if (dstar <= min_dstar) return Setting_Zero_Vector;
  s = 0.5f * wave * dstar;
  return std::abs(s) > 1.0f ? Setting_Sine_Beyond_1 : Setting_Ok;
}

}  // namespace murv::diffractometer_detail
