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

#include "murvlib/tests/test_support.h"
#include "runtime/array.h"

namespace linalg_test {

using Group = murv_test::RecordGroup;

// A line "<tag> <count> <count values>" is a record of the current group; any other line
// ("case 3", "svd 4 3") starts a group.
inline std::vector<Group> read_groups(const std::string& name) {
  return murv_test::read_record_groups(name, [](const std::vector<std::string>& w) {
    return w.size() > 2 && std::stoul(w[1]) == w.size() - 2;
  });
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
