// Helpers of the pattern-file tests: a reader over a text, temporary files, the fixtures'
// oracle columns, and the number of open file descriptors.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "murvlib/murv_pattern_files.h"
#include "murvlib/murv_string_utilities.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"

namespace pattern_test {

inline fio::LineReader text(const std::string& s) { return fio::LineReader::from_text(s); }

inline std::string fixture(const std::string& name) { return murv_test::data_path("pattern_files/") + name; }

// "x y" columns written by the oracle program beside a fixture.
inline std::vector<std::pair<double, double>> oracle_columns(const std::string& name) {
  std::ifstream in(fixture(name));
  std::vector<std::pair<double, double>> rows;
  double x = 0, y = 0;
  while (in >> x >> y) rows.emplace_back(x, y);
  return rows;
}

inline int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A directory of its own under the system's temporary directory, removed at the end.
class TempDir : public murv_test::ScratchDir {
 public:
  TempDir() : ScratchDir("kv_pattern") {}
};

using murv_test::slurp;

class PatternTest : public ::testing::Test {
 protected:
  void SetUp() override {
    murv::pattern_files_state.reset();
    murv::string_utilities_state.reset();
  }
  static std::string message() { return std::string(murv::pattern_error.message.trimmed()); }
};

}  // namespace pattern_test
