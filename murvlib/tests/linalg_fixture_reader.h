// Reader of the linear-algebra fixtures written by tools/gen_linalg_fixtures.py, and a small
// owning column-major matrix for the tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/array.h"

namespace linalg_test {

// A group of a fixture file: its header words and its records by tag.
struct Group {
  std::vector<std::string> head;
  std::map<std::string, std::vector<double>> rec;
};

// A line "<tag> <count> <count values>" is a record of the current group; any other line
// ("case 3", "svd 4 3") starts a group.
inline std::vector<Group> read_groups(const std::string& name) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/" + name);
  EXPECT_TRUE(in) << "missing fixture " << name;
  std::vector<Group> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::vector<std::string> w;
    for (std::string t; ss >> t;) w.push_back(t);
    if (w.size() >= 2 && !out.empty() && std::stoul(w[1]) == w.size() - 2 && w.size() > 2) {
      std::vector<double> v;
      for (std::size_t k = 2; k < w.size(); ++k) v.push_back(std::stod(w[k]));
      out.back().rec[w[0]] = v;
    } else {
      out.push_back(Group{w, {}});
    }
  }
  return out;
}

// A column-major float matrix owning its storage.
struct Mat {
  int r, c;
  std::vector<float> v;
  Mat(int rows, int cols) : r(rows), c(cols), v(std::size_t(rows * cols), 0.0f) {}
  static Mat rows(std::vector<std::vector<float>> rs) {
    Mat m(int(rs.size()), int(rs[0].size()));
    for (int i = 0; i < m.r; ++i)
      for (int j = 0; j < m.c; ++j) m(i + 1, j + 1) = rs[std::size_t(i)][std::size_t(j)];
    return m;
  }
  float& operator()(int i, int j) { return v[std::size_t((i - 1) + (j - 1) * r)]; }
  fio::MatrixView<float> view() { return {v.data(), r, c}; }
  fio::MatrixView<const float> cview() const { return {v.data(), r, c}; }
};

}  // namespace linalg_test
