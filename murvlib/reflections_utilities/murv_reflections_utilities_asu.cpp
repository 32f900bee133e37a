// The reciprocal asymmetric unit: one test per Laue class (and setting), the choice of the
// test from a space group and the mapping of a reflection into the unit. Each test first
// picks the representative of h and -h (the first non-zero component, in the test's order,
// positive) and returns it when it satisfies the class's inequalities, else (0,0,0).
#include <algorithm>

#include "murvlib/murv_reflections_utilities.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/reflections_utilities/murv_reflections_utilities_detail.h"

namespace murv {

namespace {

constexpr Vec3i none{0, 0, 0};

// The representative of h and -h; order holds the component positions (0, 1, 2) in the
// order they are looked at.
Vec3i friedel_representative(const Vec3i& h, std::array<int, 3> order) {
  for (int i : order) {
    const int32_t c = h[std::size_t(i)];
    if (c > 0) return h;
    if (c < 0) return detail::neg(h);
  }
  return none;
}

constexpr std::array<int, 3> order_hkl{0, 1, 2};
constexpr std::array<int, 3> order_lhk{2, 0, 1};
constexpr std::array<int, 3> order_lkh{2, 1, 0};
constexpr std::array<int, 3> order_hlk{0, 2, 1};

Vec3i kept_if(const Vec3i& r, bool inside) { return inside ? r : none; }

// The Laue text lower-cased and without trailing blanks.
std::string laue_key(std::string_view laue) { return fio::trim(l_case(laue)); }

// Tetragonal and hexagonal classes share their inequalities.
Vec3i four_six_fold(const Vec3i& h, bool mirrors) {
  const Vec3i r = friedel_representative(h, order_hkl);
  if (detail::is_zero(r)) return none;
  const int32_t a = r[0], b = r[1], c = r[2];
  if (mirrors) return kept_if(r, a >= b && b >= 0 && c >= 0);
  return kept_if(r, c >= 0 && ((a > 0 && b > 0) || (a == 0 && b >= 0)));
}

// Largest member, first component most significant, of the class of h under the signed
// permutations given (the inverse pairs -P are covered through -h).
Vec3i largest_member(const Vec3i& h, bool all_permutations) {
  std::array<int, 3> p{0, 1, 2};
  Vec3i best = none;
  bool first = true;
  auto consider = [&](const Vec3i& v) {
    if (first || v > best) best = v;
    first = false;
  };
  for (int sign : {1, -1}) {
    if (all_permutations) {
      std::sort(p.begin(), p.end());
      do consider({sign * h[std::size_t(p[0])], sign * h[std::size_t(p[1])], sign * h[std::size_t(p[2])]});
      while (std::next_permutation(p.begin(), p.end()));
    } else {
      for (int s = 0; s < 3; ++s)
        consider({sign * h[std::size_t(s)], sign * h[std::size_t((s + 1) % 3)], sign * h[std::size_t((s + 2) % 3)]});
    }
  }
  return best;
}

Vec3i by_number(const Vec3i& h, const Space_Group& group) {
  const int32_t n = group.number;
  if (detail::rhombohedral_axes(group))
    return asu_hkl_rhombohedral(h, n <= 148 ? "-3" : "-3m");
  if (n <= 2) return asu_hkl_triclinic(h);
  if (n <= 15) {
    const char axis = detail::unique_axis(group);
    return asu_hkl_monoclinic(h, std::string_view(&axis, 1));
  }
  if (n <= 74) return asu_hkl_orthorhombic(h);
  if (n <= 88) return asu_hkl_tetragonal(h, "4/m");
  if (n <= 142) return asu_hkl_tetragonal(h, "4/mmm");
  if (n <= 148) return asu_hkl_trigonal(h, "-3");
  if (n <= 167) {
    switch (n) {
      case 149: case 151: case 153: case 157: case 159: case 162: case 163:
        return asu_hkl_trigonal(h, "-31m");
      default:
        return asu_hkl_trigonal(h, "-3m");
    }
  }
  if (n <= 176) return asu_hkl_hexagonal(h, "6/m");
  if (n <= 194) return asu_hkl_hexagonal(h, "6/mmm");
  if (n <= 206) return asu_hkl_cubic(h, "m-3");
  return asu_hkl_cubic(h, "m-3m");
}

// Groups without a table number: by Laue class, the library's own spellings of the same
// classes included ("-3m1", "m3", "m3m", and "-3 R", "-3m R" on rhombohedral axes). "-31m"
// takes the test of the numbered -31m groups; the generators then scan l of both signs.
Vec3i by_laue_class(const Vec3i& h, std::string_view laue) {
  const std::string_view l = fio::trim_view(laue);
  if (l == "-1") return asu_hkl_triclinic(h);
  if (l == "2/m") return asu_hkl_monoclinic(h, "b");
  if (l == "mmm") return asu_hkl_orthorhombic(h);
  if (l == "4/m" || l == "4/mmm") return asu_hkl_tetragonal(h, l);
  if (l == "-3" || l == "-3m" || l == "-31m") return asu_hkl_trigonal(h, l);
  if (l == "-3m1") return asu_hkl_trigonal(h, "-3m");
  if (l == "-3 R") return asu_hkl_rhombohedral(h, "-3");
  if (l == "-3m R") return asu_hkl_rhombohedral(h, "-3m");
  if (l == "6/m" || l == "6/mmm") return asu_hkl_hexagonal(h, l);
  if (l == "m-3" || l == "m3") return asu_hkl_cubic(h, "m-3");
  if (l == "m-3m" || l == "m3m") return asu_hkl_cubic(h, "m-3m");
  return none;
}

}  // namespace

Vec3i asu_hkl_triclinic(const Vec3i& h) { return friedel_representative(h, order_lhk); }

Vec3i asu_hkl_monoclinic(const Vec3i& h, std::optional<std::string_view> axis) {
  char a = 'b';
  if (axis) {
    const std::string key = l_case(*axis);
    a = key.empty() ? ' ' : key[0];
    if (a == ' ') a = 'b';
  }
  if (a == 'a') {
    // Equivalents (h,k,l), (h,-k,-l), (-h,k,l), (-h,-k,-l): h >= 0, l >= 0, and k >= 0 on l = 0.
    const Vec3i r = friedel_representative(h, order_hlk);
    if (detail::is_zero(r)) return none;
    return kept_if(r, r[2] > 0 || (r[2] == 0 && r[1] >= 0));
  }
  const Vec3i r = friedel_representative(h, order_lkh);
  if (detail::is_zero(r)) return none;
  if (a == 'b') return kept_if(r, r[2] != 0 ? r[1] >= 0 : r[0] >= 0);
  if (a == 'c') return kept_if(r, r[1] > 0 || (r[1] == 0 && r[0] >= 0));
  return none;
}

Vec3i asu_hkl_orthorhombic(const Vec3i& h) {
  const Vec3i r = friedel_representative(h, order_hkl);
  return kept_if(r, !detail::is_zero(r) && r[0] >= 0 && r[1] >= 0 && r[2] >= 0);
}

Vec3i asu_hkl_tetragonal(const Vec3i& h, std::string_view laue) {
  const std::string key = laue_key(laue);
  if (key == "4/m") return four_six_fold(h, false);
  if (key == "4/mmm") return four_six_fold(h, true);
  return none;
}

Vec3i asu_hkl_hexagonal(const Vec3i& h, std::string_view laue) {
  const std::string key = laue_key(laue);
  if (key == "6/m") return four_six_fold(h, false);
  if (key == "6/mmm") return four_six_fold(h, true);
  return none;
}

Vec3i asu_hkl_trigonal(const Vec3i& h, std::string_view laue) {
  const std::string key = laue_key(laue);
  const Vec3i r = friedel_representative(h, order_hkl);
  if (detail::is_zero(r)) return none;
  const int32_t a = r[0], b = r[1], c = r[2];
  if (key == "-3")
    return kept_if(r, (c > 0 && a + b > 0) || (a == 0 && b == 0 && c > 0) || (c == 0 && a > 0 && b >= 0));
  // -3m1: the 60-degree sector h, k >= 0 with l >= 0, cut in half on l = 0 only, since the
  // two-fold (h, k, l) -> (k, h, -l) maps the sector onto itself. Every class has one member
  // here over all of reciprocal space, and it is the one the generators (l >= 0) list.
  if (key == "-3m") return kept_if(r, a >= 0 && b >= 0 && c >= 0 && (a >= b || c > 0));
  if (key == "-31m") return kept_if(r, (a >= b && b > 0) || (b == 0 && c >= 0));
  return none;
}

Vec3i asu_hkl_cubic(const Vec3i& h, std::string_view laue) {
  const std::string key = laue_key(laue);
  const Vec3i r = friedel_representative(h, order_hkl);
  if (detail::is_zero(r)) return none;
  const int32_t a = r[0], b = r[1], c = r[2];
  if (key == "m-3") return kept_if(r, c >= 0 && ((a > c && b > c) || (b == c && a >= b)));
  if (key == "m-3m") return kept_if(r, a >= b && b >= c && c >= 0);
  return none;
}

Vec3i asu_hkl_rhombohedral(const Vec3i& h, std::string_view laue) {
  const std::string key = laue_key(laue);
  if (key != "-3" && key != "-3m") return none;
  const Vec3i r = friedel_representative(h, order_hkl);
  if (detail::is_zero(r)) return none;
  return kept_if(r, largest_member(r, key == "-3m") == r);
}

Vec3i asu_hkl(const Vec3i& h, const Space_Group& group) {
  if (group.number >= 1 && group.number <= 230) return by_number(h, group);
  return by_laue_class(h, group.laue_class.view());
}

Vec3i get_hequiv_asu(const Vec3i& h, const Space_Group& group) {
  for (int32_t i = 1; i <= group.reduced_op_count; ++i) {
    const Vec3i r = asu_hkl(hr_i(h, group.ops[std::size_t(i - 1)].rotation), group);
    if (!detail::is_zero(r)) return r;
  }
  return h;
}

}  // namespace murv
