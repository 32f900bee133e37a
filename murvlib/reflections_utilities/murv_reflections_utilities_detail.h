// Helpers shared by the sources of the reflections module: index arithmetic on row vectors,
// the unique axis of a monoclinic setting, the rhombohedral-axes test and the condition rows.
#pragma once

#include <array>
#include <string_view>

#include "murvlib/murv_reflections_utilities.h"

namespace murv::detail {

inline constexpr float hkl_tolerance = 0.0002f;

// The condition texts, row 1 at [0].
extern const std::array<std::string_view, ref_cond_count> ref_cond_rows;

inline Vec3i neg(const Vec3i& h) { return {-h[0], -h[1], -h[2]}; }
inline Vec3f neg(const Vec3f& h) { return {-h[0], -h[1], -h[2]}; }
inline bool is_zero(const Vec3i& h) { return h[0] == 0 && h[1] == 0 && h[2] == 0; }

// The unique-axis letter of a monoclinic setting code: its first character, or the second
// when the first is "-", leading blanks dropped; 'b' for anything but 'a', 'b' or 'c'.
char unique_axis(const Space_Group& group);

// A trigonal group with a primitive cell on rhombohedral axes (three-fold axis along [111]).
bool rhombohedral_axes(const Space_Group& group);

// Phase h·t in cycles, single precision.
inline float phase_cycles(const Vec3i& h, const Vec3f& t) {
  return float(h[0]) * t[0] + float(h[1]) * t[1] + float(h[2]) * t[2];
}
inline float phase_cycles(const Vec3f& h, const Vec3f& t) { return h[0] * t[0] + h[1] * t[1] + h[2] * t[2]; }

// The number of operators of the point group that the equivalence tests visit: the reduced
// operators and, in a centric group (the inversion at the origin or elsewhere), their
// partners through the centre.
inline int32_t point_group_ops(const Space_Group& g) {
  return (g.centre_code == 1 ? 1 : 2) * g.reduced_op_count;
}

}  // namespace murv::detail
