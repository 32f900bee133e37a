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

namespace pattern_test {

inline fio::LineReader text(const std::string& s) { return fio::LineReader::from_text(s); }

inline std::string fixture(const std::string& name) { return std::string(KV_TEST_DATA) + "/pattern_files/" + name; }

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
class TempDir {
 public:
  TempDir() {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("kv_pattern_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name, const std::string& content) const {
    const std::string p = (path_ / name).string();
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  std::string path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class PatternTest : public ::testing::Test {
 protected:
  void SetUp() override {
    murv::pattern_files_state.reset();
    murv::string_utilities_state.reset();
  }
  static std::string message() { return std::string(murv::pattern_error.message.trimmed()); }
};

}  // namespace pattern_test
