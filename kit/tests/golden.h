// Committed expected files of the kit's tests: a file's bytes, and the comparison with a
// golden file in the test's data folder (KV_TEST_DATA) that KV_UPDATE_GOLDEN=1 rewrites.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kit::test {

// The whole file; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void expect_golden(const std::string& name, const std::string& got) {
  const std::string path = std::string(KV_TEST_DATA) + "/" + name;
  if (std::getenv("KV_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << got;
    return;
  }
  const std::string want = read_file(path);
  ASSERT_FALSE(want.empty()) << "missing golden " << path;
  EXPECT_EQ(got, want) << name;
}

}  // namespace kit::test
