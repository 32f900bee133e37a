// Helpers shared by the sources of the reflections module: index arithmetic on row vectors,
// the unique axis of a monoclinic setting, the rhombohedral-axes test and the condition rows.
#pragma once

#include <array>
#include <cmath>
#include <span>
#include <type_traits>
#include <string_view>

#include "murvlib/murv_reflections_utilities.h"

namespace murv::detail {

inline constexpr float hkl_tolerance = 0.0002f;

// The condition texts, row 1 at [0].
extern const std::array<std::string_view, ref_cond_count> ref_cond_rows;

inline Vec3i neg(const Vec3i& h) { return -h; }
inline Vec3f neg(const Vec3f& h) { return -h; }
inline bool is_zero(const Vec3i& h) { return h[0] == 0 && h[1] == 0 && h[2] == 0; }

// The unique-axis letter of a monoclinic setting code: its first character, or the second
// when the first is "-", leading blanks dropped; 'b' for anything but 'a', 'b' or 'c'.
char unique_axis(const Space_Group& group);

// A trigonal group with a primitive cell on rhombohedral axes (three-fold axis along [111]).
bool rhombohedral_axes(const Space_Group& group);

// Phase h·t in cycles, single precision.
inline float phase_cycles(const Vec3i& h, const Vec3f& t) { return dot(Vec3f(h), t); }
inline float phase_cycles(const Vec3f& h, const Vec3f& t) { return dot(h, t); }

// The number of operators of the point group that the equivalence tests visit: the reduced
// operators and, in a centric group (the inversion at the origin or elsewhere), their
// partners through the centre.
inline int32_t point_group_ops(const Space_Group& g) {
  return (g.centre_code == 1 ? 1 : 2) * g.reduced_op_count;
}

// Equality of two triples: exact for integers, within hkl_tolerance for reals.
inline bool near(float a, float b) { return std::abs(a - b) <= hkl_tolerance; }

template <class V>
bool equal_triples(const V& h, const V& k) {
  if constexpr (std::is_same_v<V, Vec3i>) {
    return h == k;
  } else {
    return near(h[0], k[0]) && near(h[1], k[1]) && near(h[2], k[2]);
  }
}

// The image h·R.
template <class V>
V image(const V& h, const fio::Mat3i& r) {
  if constexpr (std::is_same_v<V, Vec3i>) return hr_i(h, r);
  else return hr_r(h, r);
}

// The distinct images of h under the reduced operators; with both_signs an image is a repeat
// also when its negative is listed. Returns the count of listed images.
template <class V>
int32_t distinct_images(const V& h, const Space_Group& group, bool both_signs, std::span<V> list) {
  list[0] = h;
  int32_t count = 1;
  for (int32_t i = 2; i <= group.reduced_op_count; ++i) {
    const V hh = image(h, group.ops[std::size_t(i - 1)].rotation);
    const V mh = detail::neg(hh);
    bool repeat = false;
    for (int32_t j = 0; j < count && !repeat; ++j)
      repeat = equal_triples(hh, list[std::size_t(j)]) || (both_signs && equal_triples(mh, list[std::size_t(j)]));
    if (!repeat && std::size_t(count) < list.size()) list[std::size_t(count++)] = hh;
  }
  return count;
}

}  // namespace murv::detail
