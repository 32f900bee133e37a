// Point lists: named points in fractional coordinates, their re-expression in a new cell and
// their orbits under a space group.
#include <new>
#include <stdexcept>
#include <string>

#include "murvlib/geometry/murv_geometry_detail.h"
#include "murvlib/murv_math_general.h"
#include "runtime/allocation.h"

namespace murv {

void Alloc_Point_List(int32_t n, Point_List& list, int32_t& status) {
  if (n <= 0) {
    status = point_list_bad_request;
    return;
  }
  status = point_list_ok;
  try {
    const fio::RecoverableAllocation recoverable;
    if (!list.label.allocated()) list.label.allocate_extents({n});
    if (!list.tag.allocated()) list.tag.allocate_extents({n});
    if (!list.coord.allocated()) list.coord.allocate_extents({3, n});
  } catch (const std::bad_alloc&) {
    status = point_list_no_memory;
  } catch (const std::length_error&) {
    status = point_list_no_memory;
  }
  if (list.label.allocated()) list.label.fill(fio::FStr<12>());
  if (list.tag.allocated()) list.tag.fill(0);
  if (list.coord.allocated()) list.coord.fill(0.0f);
  list.num_points = 0;
}

void Free_Point_List(Point_List& list) {
  if (list.label.allocated()) list.label.deallocate();
  if (list.tag.allocated()) list.tag.deallocate();
  if (list.coord.allocated()) list.coord.deallocate();
}

namespace {

// The lattice translations to scan along each old axis: from min(0, nint of the smallest
// corner coordinate) to max(1, nint of the largest), over the seven corners of the new cell
// other than its origin.
void scan_ranges(const fio::Mat3f& m, Vec3i& lo, Vec3i& hi) {
  for (int k = 1; k <= 3; ++k) {
    const float v[7] = {m(1, k), m(2, k), m(3, k), m(1, k) + m(2, k), m(1, k) + m(3, k), m(2, k) + m(3, k),
                        m(1, k) + m(2, k) + m(3, k)};
    int32_t l = 1000, h = -1000;
    for (float x : v) {
      if (float(l) > x) l = fio::nint(std::min(x, 0.0f));
      if (float(h) < x) h = fio::nint(std::max(x, 1.0f));
    }
    lo[std::size_t(k - 1)] = l;
    hi[std::size_t(k - 1)] = h;
  }
}

Vec3f point_of(const Point_List& list, int32_t p) {
  return {list.coord(1, p), list.coord(2, p), list.coord(3, p)};
}

// Whether x differs from one of the points 1..n of the list by a lattice translation.
bool copy_of_found(const Point_List& list, int32_t n, const Vec3f& x) {
  for (int32_t q = n; q >= 1; --q)
    if (lattice_trans(point_of(list, q) - x, "P")) return true;
  return false;
}

// "<label>_<n>" in 12 characters; a long label is cut so that the number is kept whole.
fio::FStr<12> numbered_label(std::string_view label, int32_t n) {
  const std::string suffix = "_" + std::to_string(n);
  const std::string_view base = fio::trim_view(label);
  const std::size_t room = suffix.size() >= 12 ? 0 : 12 - suffix.size();
  return fio::FStr<12>(std::string(base.substr(0, std::min(base.size(), room))) + suffix);
}

}  // namespace

void Points_In_New_Cell(const fio::Mat3f& transformation, const Vec3f& origin, const Point_List& list,
                        Point_List& new_list, int32_t& status) {
  status = point_list_ok;
  fio::Mat3f inv;
  int32_t ierr = 0;
  matrix_inverse(transformation, inv, ierr);
  if (ierr != 0) {
    status = point_list_bad_request;
    return;
  }
  Vec3i lo, hi;
  scan_ranges(transformation, lo, hi);
  int32_t n = 0;
  for (int32_t p = 1; p <= list.num_points; ++p)
    for (int32_t t1 = lo[0]; t1 <= hi[0]; ++t1)
      for (int32_t t2 = lo[1]; t2 <= hi[1]; ++t2)
        for (int32_t t3 = lo[2]; t3 <= hi[2]; ++t3) {
          const Vec3f y = point_of(list, p) + Vec3f{float(t1), float(t2), float(t3)} - origin;
          const Vec3f xn = modulo_lat(y * inv);
          if (copy_of_found(new_list, n, xn)) continue;
          if (n >= new_list.capacity()) {
            new_list.num_points = n;
            status = point_list_full;
            return;
          }
          ++n;
          for (int j = 1; j <= 3; ++j) new_list.coord(j, n) = xn[std::size_t(j - 1)];
          new_list.label(n) = numbered_label(list.label(p).view(), n);
        }
  new_list.num_points = n;
}

void Set_Orbits_Point_List(const Space_Group& group, Point_List& list) {
  if (list.tag.allocated()) list.tag.fill(0);
  int32_t orbit = 0;
  for (int32_t i = 1; i <= list.num_points; ++i) {
    if (list.tag(i) != 0) continue;
    list.tag(i) = ++orbit;
    const Vec3f x0 = point_of(list, i);
    for (int32_t j = 1; j <= group.multiplicity; ++j) {
      const Vec3f y = modulo_lat(applyso(group.ops[std::size_t(j - 1)], x0));
      for (int32_t k = 1; k <= list.num_points; ++k)
        if (list.tag(k) == 0 && lattice_trans(point_of(list, k) - y, group.lattice_letter.view()))
          list.tag(k) = orbit;
    }
  }
}

}  // namespace murv
