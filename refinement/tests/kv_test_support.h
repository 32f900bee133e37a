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

#include "murvlib/murv_string_utilities.h"
#include "murvlib/tests/scratch_support.h"
#include "murvlib/tests/test_support.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/run/kv_run.h"
#include "refinement/state/kv_state.h"
#include "runtime/line_reader.h"
#include "runtime/process.h"

namespace kv_test {

namespace fs = std::filesystem;

// A fresh directory made current for the life of the object, removed afterwards.
class Temp_Dir : public murv_test::ScratchDir {
 public:
  Temp_Dir() : ScratchDir("kv_engine", true) {}
};

// Runs a program (argv[0] with its arguments) in folder d, as a user runs it there: its
// standard output and error go to d/run.log. The exit status, -1 when it did not end.
inline int run_in_folder(const fs::path& d, const std::vector<std::string>& argv) {
  fio::ProcessOptions o;
  o.stdout_path = (d / "run.log").string();
  o.stderr_to_stdout = true;
  const fs::path old = fs::current_path();
  fs::current_path(d);
  const fio::ProcessResult r = fio::start_process(argv, o);
  fs::current_path(old);
  return r.finished ? r.exit_code : -1;
}

// The lines of a text without their newlines (a last line without one included).
inline std::vector<std::string> split_lines(const std::string& text) { return murv_test::lines(text); }

inline void write_text(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}
inline std::string read_text(const fs::path& p) { return murv_test::slurp(p); }

// The format finder's error record as trimmed lines.
inline std::vector<std::string> error_lines() {
  std::vector<std::string> v;
  for (int32_t i = 0; i < murv::findfmt_messages.nlines; ++i)
    v.emplace_back(murv::findfmt_messages.txt[i].trimmed());
  return v;
}

// Every test starts from the program's start-up state with a recording sink bound.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::reset_program_state();
    sink_ = std::make_shared<kv::RecordingSink>();
    kv::bind_sink(sink_);
  }
  void TearDown() override { kv::reset_program_state(); }
  std::vector<std::string> lines() const { return sink_->lines(); }
  std::shared_ptr<kv::RecordingSink> sink_;
};

// As EngineTest, with the string utilities' state (the format finder's record and messages)
// clean at the start and at the end.
class EngineTextTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    murv::string_utilities_state.reset();
  }
  void TearDown() override {
    murv::string_utilities_state.reset();
    EngineTest::TearDown();
  }
};

// The control-file reader bound to a text for the readers to read, the format finder's record
// clean; bind() again starts on a new text.
class BoundText {
 protected:
  void bind(const std::string& text) {
    binding_.reset();
    reader_ = fio::LineReader::from_text(text);
    binding_ = std::make_unique<kv::PcrBinding>(&reader_);
    murv::init_findfmt(0);
    murv::findfmt_error_code = 0;
  }
  fio::LineReader reader_;
  std::unique_ptr<kv::PcrBinding> binding_;
};

// The environment variable set for one scope (unset when value is null).
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

}  // namespace kv_test
