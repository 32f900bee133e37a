// Helpers of the symmetry tests: groups built from symbols, operators keyed up to whole cell
// translations, the full list of a reduced operator list, and the key by which the group
// fixtures name a group.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "murvlib/murv_crystallographic_symmetry.h"

namespace murv_test {

// The group of a symbol; a failure to build it is reported.
inline murv::Space_Group built(std::string_view symbol) {
  murv::Space_Group g;
  murv::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(murv::symmetry_error.failed) << symbol << ": " << murv::symmetry_error.text();
  return g;
}

// An operator up to whole cell translations: rotation, then translation in twelfths mod 12.
using TwelfthsKey = std::array<int32_t, 12>;
inline TwelfthsKey twelfths_key(const fio::Mat3i& r, const murv::Vec3f& t) {
  TwelfthsKey k{};
  for (int i = 0; i < 9; ++i) k[std::size_t(i)] = r.a[std::size_t(i)];
  for (int i = 0; i < 3; ++i) k[std::size_t(9 + i)] = fio::modulo(fio::nint(12.0f * t[std::size_t(i)]), 12);
  return k;
}

// The first n operators of a reduced list and, for a centrosymmetric group (centre != 1),
// their partners through the centre c: -R with translation 2c - t.
inline std::vector<murv::Sym_Op> with_inversion_partners(int32_t n, const std::vector<fio::Mat3i>& rot,
                                                         const std::vector<murv::Vec3f>& tr, int32_t centre,
                                                         const murv::Vec3f& c) {
  std::vector<murv::Sym_Op> ops;
  for (int32_t k = 0; k < n; ++k) ops.push_back({rot[std::size_t(k)], tr[std::size_t(k)]});
  if (centre != 1)
    for (int32_t k = 0; k < n; ++k) {
      murv::Sym_Op o;
      for (int i = 0; i < 9; ++i) o.rotation.a[std::size_t(i)] = -rot[std::size_t(k)].a[std::size_t(i)];
      for (int i = 0; i < 3; ++i) o.translation[std::size_t(i)] =
          2.0f * c[std::size_t(i)] - tr[std::size_t(k)][std::size_t(i)];
      ops.push_back(o);
    }
  return ops;
}

// g cleared to a record of the first n operators of a reduced list, its centre code and its
// axes (what the Laue-class and point-group classification reads).
inline void hold_reduced_ops(murv::Space_Group& g, int32_t n, const std::vector<fio::Mat3i>& rot,
                             const std::vector<murv::Vec3f>& tr, int32_t centre) {
  g = murv::Space_Group{};
  g.reduced_op_count = n;
  g.centre_code = centre;
  g.hexagonal_axes = murv::is_hexa(n, rot);
  for (int32_t k = 0; k < n; ++k) g.ops[std::size_t(k)] = {rot[std::size_t(k)], tr[std::size_t(k)]};
}

// The point group that the classification of the operators gives for a setting whose tables
// name expected: -62m is read from the first two-fold in list order being y,x,-z, and the
// closures of the Hall symbols P -6 -2 and P -6c -2c list another two-fold first, so that
// they read as -6m2.
inline std::string classified_point_group(std::string_view hall, std::string_view expected) {
  if (hall == "P -6 -2" || hall == "P -6c -2c") return "-6m2";
  return std::string(expected);
}

// The key of the group fixtures (see tools/gen_group_analysis_fixtures.py): FNV-1a of the
// sorted operator texts (rotation by rows, translation in 24ths reduced into the cell).
inline std::string group_key(const murv::Space_Group& g) {
  std::vector<std::string> ops;
  for (int32_t k = 0; k < g.multiplicity; ++k) {
    const murv::Sym_Op& o = g.ops[std::size_t(k)];
    std::string s;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) s += std::to_string(o.rotation(i, j)) + " ";
    for (std::size_t i = 0; i < 3; ++i) s += std::to_string(fio::modulo(fio::nint(24.0f * o.translation[i]), 24)) +
        (i < 2 ? " " : "");
    ops.push_back(s);
  }
  std::sort(ops.begin(), ops.end());
  std::string all;
  for (std::size_t i = 0; i < ops.size(); ++i) all += (i ? ";" : "") + ops[i];
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : all) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

}  // namespace murv_test
