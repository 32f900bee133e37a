// What the tests of the console programs share: the bytes of a file, a scratch folder of one
// test's own (made with a unique name, removed with everything in it afterwards) that the
// test may also work in, a run of a program's main in the test process, and a check that
// texts stand in a listing in order. Compiled once, in scratch_support.cpp (the
// murv_test_support library), but for the template.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace murv_test {

// The bytes of a file (empty when it cannot be read).
std::string slurp(const std::filesystem::path& p);

class ScratchDir {
 public:
  // A new folder <temp>/<prefix>_XXXXXX; with enter, the test works in it until the folder
  // goes (the previous working folder is restored first).
  explicit ScratchDir(const std::string& prefix, bool enter = false);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Writes a file of the folder (a name ending in "/" makes a folder) and gives its path.
  std::string file(const std::string& name, const std::string& text) const;
  std::string path(const std::string& name) const;
  bool has(const std::string& name) const;
  std::string read(const std::string& name) const;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_, old_;
};

// What a program's main gave: its exit status and what it wrote on the console.
struct Outcome {
  int32_t status = -1;
  std::string console;
};

// Runs main(args, console, keyboard), a program's main without the process around it, with
// the console input given; keeps the status and the console.
template <class Main, class Args>
Outcome run_in_process(Main&& main, const Args& args, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream con;
  Outcome o;
  o.status = main(args, con, in);
  o.console = con.str();
  return o;
}

// Each of marks stands in text after the end of the one before.
::testing::AssertionResult in_order(const std::string& text, const std::vector<std::string>& marks);

}  // namespace murv_test
