// What the tests of the console programs share: the bytes of a file, a scratch folder of one
// test's own (made with a unique name, removed with everything in it afterwards) that the
// test may also work in, a run of a program's main in the test process, and a check that
// texts stand in a listing in order.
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
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ScratchDir {
 public:
  // A new folder <temp>/<prefix>_XXXXXX; with enter, the test works in it until the folder
  // goes (the previous working folder is restored first).
  explicit ScratchDir(const std::string& prefix, bool enter = false) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    dir_ = mkdtemp(tmpl.data());
    if (enter) {
      old_ = std::filesystem::current_path();
      std::filesystem::current_path(dir_);
    }
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!old_.empty()) std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Writes a file of the folder (a name ending in "/" makes a folder) and gives its path.
  std::string file(const std::string& name, const std::string& text) const {
    const std::filesystem::path p = dir_ / name;
    if (name.ends_with("/"))
      std::filesystem::create_directory(p);
    else
      std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  bool has(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
  std::string read(const std::string& name) const { return slurp(dir_ / name); }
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
inline ::testing::AssertionResult in_order(const std::string& text, const std::vector<std::string>& marks) {
  std::size_t at = 0;
  for (const std::string& m : marks) {
    const std::size_t p = text.find(m, at);
    if (p == std::string::npos) return ::testing::AssertionFailure() << "\"" << m << "\" missing or out of order";
    at = p + m.size();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace murv_test
