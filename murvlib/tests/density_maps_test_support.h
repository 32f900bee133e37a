// Reader of the density-map fixtures written by tools/gen_density_map_fixtures.py, and grid
// helpers for the tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "runtime/array.h"

namespace maps_test {

using Group = murv_test::RecordGroup;

// A group header starts with one of the known words; every other line is a record.
inline std::vector<Group> read_groups() {
  static const std::set<std::string> heads = {"stats",   "bilinear", "trilinear", "extend", "section",
                                              "contour", "peakfit",  "maxima",    "group"};
  return murv_test::read_record_groups("density_maps_reference.txt",
                                       [](const std::vector<std::string>& w) { return heads.count(w[0]) == 0; });
}

inline std::vector<Group> groups_named(const std::string& name) {
  std::vector<Group> out;
  for (auto& g : read_groups())
    if (g.head[0] == name) out.push_back(g);
  return out;
}

// A grid of the given extents from column-major values.
template <class T = float>
fio::Array<T, 3> grid(int na, int nb, int nc, const std::vector<double>& v) {
  fio::Array<T, 3> g;
  g.allocate_extents({na, nb, nc});
  for (std::size_t e = 0; e < v.size() && e < g.size(); ++e) g.flat()[e] = T(v[e]);
  return g;
}

}  // namespace maps_test
