// Shared set-up of the engine's tests: a clean state with a recording sink, and a temporary
// working directory that the test runs in.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/kv_run.h"
#include "refinement/kv_state.h"

namespace kv_test {

namespace fs = std::filesystem;

// A fresh directory made current for the life of the object, removed afterwards.
class Temp_Dir {
 public:
  Temp_Dir() {
    std::string tmpl = (fs::temp_directory_path() / "kv_engine_XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
    old_ = fs::current_path();
    fs::current_path(path_);
  }
  ~Temp_Dir() {
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_, old_;
};

// The lines of a text without their newlines (a last line without one included).
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> v;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    v.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return v;
}

inline void write_text(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}
inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every test starts from the program's start-up state with a recording sink bound.
class Engine_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::reset_program_state();
    sink_ = std::make_shared<kv::Recording_Sink>();
    kv::bind_sink(sink_);
  }
  void TearDown() override { kv::reset_program_state(); }
  std::vector<std::string> lines() const { return sink_->lines(); }
  std::shared_ptr<kv::Recording_Sink> sink_;
};

// The environment variable set for one scope (unset when value is null).
class Env_Var {
 public:
  Env_Var(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~Env_Var() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

}  // namespace kv_test
