// The plot frame of a reciprocal section and the nodes that a resolution limit allows: in
// one plane through the origin (a section spanned by two lattice vectors) or in the whole
// sphere; and the index ranges of the reflection list.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "murvlib/murv_math_3d.h"       // determ_v_r, determ_a_r, invert_sp
#include "murvlib/murv_math_general.h"  // norm_r, scalar_r
#include "murvlib/murv_messages.h"
#include "reciprocal_viewer/kiprel.h"
#include "runtime/allocation.h"
#include "runtime/numeric.h"

namespace kiprel {
namespace {

// Directions tried, in this order, for the third vector of the frame.
constexpr std::array<Vec3f, 16> third_directions = {{
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {-1, 1, 0}, {-1, 0, 1},
    {0, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}}};

// The first direction that is not nearly in the plane of u1 and u2, turned so that its
// triple product with them is positive; the last one when none is.
Vec3f third_vector(const Vec3f& u1, const Vec3f& u2) {
  for (const Vec3f& d : third_directions) {
    const float det = murv::determ_v_r(u1, u2, d);
    if (det > 0.1f) return d;
    if (det < -0.1f) return -d;
  }
  return third_directions.back();
}

[[noreturn]] void no_nodes() { throw std::length_error("no nodes"); }

// A half-width of the search box: nint(s / length), refused when it is not a number.
int64_t half_width(float s, float length) {
  const float q = s / length;
  if (!std::isfinite(q)) no_nodes();
  return fio::nint(q);
}

int32_t box_size(std::initializer_list<int64_t> half_widths) {
  int64_t n = 1;
  for (int64_t m : half_widths) {
    n *= 2 * m + 3;
    if (n <= 0 || n > std::numeric_limits<int32_t>::max()) no_nodes();
  }
  return static_cast<int32_t>(n);
}

void make_node_lists(int32_t n) {
  murv::init_reflist(viewer.estimated_list, n);
  viewer.estimated_coords.assign(static_cast<std::size_t>(n), Vec3f{0, 0, 0});
  viewer.estimated_list.nref = 0;
}

// Keeps the node v (indices as reals) when its d-spacing reaches d_min.
void keep_node(const Vec3f& v, const fio::Mat3f& m, const fio::Mat3f& gr, float d_min) {
  const float d = 1.0f / murv::norm_r(v, gr);
  if (!(d >= d_min)) return;
  murv::Hkl_Reflection_List& list = viewer.estimated_list;
  ++list.nref;
  murv::Hkl_Reflection& r = list.ref(list.nref);
  r.h = {fio::nint(v[0]), fio::nint(v[1]), fio::nint(v[2])};
  r.s = d;
  viewer.estimated_coords[static_cast<std::size_t>(list.nref - 1)] = m * v;
}

// Runs an estimator; a box without nodes (or too large to hold) is reported, and the
// lists stay as they were.
template <class F>
bool estimate(F&& body) {
  try {
    const fio::RecoverableAllocation recoverable;
    body();
    return true;
  } catch (const std::length_error&) {
  } catch (const std::bad_alloc&) {
  }
  murv::Show_Error_Box("Number of estimated reflections was zero!");
  viewer.read_failed = -1;
  return false;
}

}  // namespace

fio::Mat3f Plot_Frame_Matrix(const Vec3f& u1, const Vec3f& u2, const murv::Crystal_Cell& cell) {
  const fio::Mat3f& gr = cell.GR;
  const float a = murv::norm_r(u1, gr), b = murv::norm_r(u2, gr);
  const float cos_phi = murv::scalar_r(u1, u2, gr) / (a * b);
  const float sin_phi = std::sqrt(1.0f - std::min(1.0f, cos_phi * cos_phi));
  const Vec3f c1{a, 0, 0}, c2{b * cos_phi, b * sin_phi, 0};

  const Vec3f u3 = third_vector(u1, u2);
  const float c = murv::norm_r(u3, gr);
  const float cos_psi = murv::scalar_r(u1, u3, gr) / (a * c);
  const float rec_volume = std::sqrt(murv::determ_a_r(gr));
  const float t = std::abs(murv::determ_v_r(u1, u2, u3)) * rec_volume / (a * b * sin_phi * c);
  const Vec3f c3{c * cos_psi, c * std::sqrt(std::max(0.0f, 1.0f - cos_psi * cos_psi - t * t)), c * t};

  const fio::Mat3f t_inv = murv::invert_sp(fio::Mat3f::from_rows({u1, u2, u3}));
  viewer.mark_unit = 0.7f * a;
  return fio::Mat3f::from_columns(c1, c2, c3) * fio::transposed(t_inv);
}

int32_t Estimate_Reflections(const Vec3f& u1, const Vec3f& u2, float d_min) {
  estimate([&] {
    const murv::Crystal_Cell& cell = viewer.cells[0];
    const fio::Mat3f m = Plot_Frame_Matrix(u1, u2, cell);
    const float s = 1.0f / d_min;
    const int64_t m1 = half_width(s, murv::norm_r(u1, cell.GR)), m2 = half_width(s, murv::norm_r(u2, cell.GR));
    make_node_lists(box_size({m2, m1}));
    for (int64_t i = -(m1 + 1); i <= m1 + 1; ++i)
      for (int64_t j = -(m2 + 1); j <= m2 + 1; ++j) {
        if (i == 0 && j == 0) continue;
        keep_node(float(i) * u1 + float(j) * u2, m, cell.GR, d_min);
      }
  });
  return viewer.estimated_list.nref;
}

void Estimate_Reflections_3D() {
  estimate([&] {
    const murv::Crystal_Cell& cell = viewer.cells[0];
    const fio::Mat3f m = Plot_Frame_Matrix({1, 0, 0}, {0, 1, 0}, cell);
    const float s = 1.0f / viewer.d_min;
    const int64_t na = half_width(s, cell.rec_len[0]), nb = half_width(s, cell.rec_len[1]),
                  nc = half_width(s, cell.rec_len[2]);
    make_node_lists(box_size({nb, na, nc}));
    for (int64_t h = -(na + 1); h <= na + 1; ++h)
      for (int64_t k = -(nb + 1); k <= nb + 1; ++k)
        for (int64_t l = -(nc + 1); l <= nc + 1; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          keep_node({float(h), float(k), float(l)}, m, cell.GR, viewer.d_min);
        }

    viewer.points_3d.clear();
    viewer.point_count = 0;
    const murv::Hkl_Reflection_List& refl = viewer.hkl_list;
    for (int32_t r = 1; r <= refl.nref; ++r) {
      const murv::Hkl_Reflection& x = refl.ref(r);
      const Vec3f p = m * Vec3f{float(x.h[0]), float(x.h[1]), float(x.h[2])};
      const float value = viewer.intensity_choice == 0   ? x.fobs
                          : viewer.intensity_choice == 1 ? x.fcalc
                                                         : x.fobs - x.fcalc;
      viewer.points_3d.push_back({p[0], p[1], p[2], value});
    }
    viewer.point_count = refl.nref;
  });
}

void Set_Index_Ranges() {
  viewer.layer = {0, 0, 0, 0};
  viewer.index_min[3] = viewer.index_max[3] = 0;
  const murv::Hkl_Reflection_List& refl = viewer.hkl_list;
  for (int axis = 0; axis < 3; ++axis) {
    viewer.index_min[axis] = viewer.index_max[axis] = 0;
    if (refl.nref <= 0) continue;
    int32_t lo = refl.ref(1).h[axis], hi = lo;
    for (int32_t r = 2; r <= refl.nref; ++r) {
      lo = std::min(lo, refl.ref(r).h[axis]);
      hi = std::max(hi, refl.ref(r).h[axis]);
    }
    viewer.index_min[axis] = lo;
    viewer.index_max[axis] = hi;
    viewer.layer[axis] = std::max(0, lo);
  }
}

}  // namespace kiprel
