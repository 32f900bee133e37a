// Reader of the density-map fixtures written by tools/gen_density_map_fixtures.py, and grid
// helpers for the tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/array.h"

namespace maps_test {

struct Group {
  std::vector<std::string> head;
  std::map<std::string, std::vector<double>> rec;
  const std::vector<double>& at(const std::string& tag) const {
    static const std::vector<double> none;
    auto it = rec.find(tag);
    EXPECT_TRUE(it != rec.end()) << "missing record " << tag;
    return it == rec.end() ? none : it->second;
  }
};

// A group header starts with one of the known words; every other line is a record.
inline std::vector<Group> read_groups() {
  static const char* heads[] = {"stats", "bilinear", "trilinear", "extend", "section", "contour",
                                "peakfit", "maxima", "group"};
  std::ifstream in(std::string(KV_TEST_DATA) + "/density_maps_reference.txt");
  EXPECT_TRUE(in) << "missing fixture density_maps_reference.txt";
  std::vector<Group> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::vector<std::string> w;
    for (std::string t; ss >> t;) w.push_back(t);
    bool head = false;
    for (const char* h : heads) head = head || w[0] == h;
    if (head) {
      out.push_back(Group{w, {}});
    } else if (!out.empty()) {
      std::vector<double> v;
      for (std::size_t k = 2; k < w.size(); ++k) v.push_back(std::stod(w[k]));
      out.back().rec[w[0]] = v;
    }
  }
  return out;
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
