// The main of every test program: the tests run in a scratch folder of the program's own,
// made empty under the system's temporary folder before the first test and removed with
// everything in it after the last, so that a file a test writes by a relative name (a
// picture, a program's listing, a rendering) never lands in the folder the tests were
// started from, nor in the build or source tree.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  ::testing::InitGoogleTest(&argc, argv);
  std::error_code ec;
  const fs::path started_in = fs::current_path(ec);
  std::string pattern = (fs::temp_directory_path(ec) / "kv_tests_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::cerr << "no scratch folder for the tests: " << pattern << '\n';
    return 1;
  }
  const fs::path scratch = pattern;
  fs::current_path(scratch, ec);
  const int status = RUN_ALL_TESTS();
  fs::current_path(started_in, ec);
  fs::remove_all(scratch, ec);
  return status;
}
