// Shared set-up of the data-input tests: a run with its arrays allocated in a scratch folder,
// its listing, summary and .rpa files open, patterns named for their data files, and the
// reading of a pattern that reports the Stop/Warning box it ended with.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kv_test_support.h"
#include "refinement/data/kv_pattern_data.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"

namespace kv_test {

class DataTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    murv::string_utilities_state.reset();
    kv::front().File_Code(0) = "job";
  }
  void TearDown() override {
    kv::close_run_units();
    murv::string_utilities_state.reset();
    EngineTest::TearDown();
  }

  // The pattern arrays as the readers leave them.
  float y(int32_t i, int32_t n = 1) { return kv::arrays().Y(i, n); }
  float var(int32_t i, int32_t n = 1) { return kv::arrays().VAR(i, n); }
  float txv(int32_t i, int32_t n = 1) { return kv::arrays().TXV(i, n); }
  int32_t iww(int32_t i, int32_t n = 1) { return kv::arrays().IWW(i, n); }
  int32_t npts(int32_t n = 1) { return kv::data().NPTS(n); }

  // A clean state between the cases of one test, the recording sink bound again.
  void restart() {
    kv::close_run_units();
    kv::reset_program_state();
    sink_->events.clear();
    kv::bind_sink(sink_);
    murv::string_utilities_state.reset();
    kv::front().File_Code(0) = "job";
  }
  // A run of npatt patterns with small arrays (max_point points per pattern) and its files.
  void start_run(int32_t npatt, int32_t max_point = 8000) {
    kv::Dimensions& d = kv::dims();
    d.npatt = npatt;
    d.MaxPOINT = max_point;
    d.MaxREFLX = 50;
    d.MaxPARAM = 10;
    d.MaxOVERL = 10;
    kv::Allocate_Refinement_Arrays();
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Listing, "job.out", fio::OpenMode::Replace).ok());
    ASSERT_TRUE(kv::front().Units.open(kv::Unit_Summary, "job.sum", fio::OpenMode::Replace).ok());
    ASSERT_TRUE(kv::front().Units.open(2, "job.rpa", fio::OpenMode::Replace).ok());
  }
  // Pattern n reads the data file code + ext in format ins.
  void pattern(int32_t n, const std::string& code, const std::string& ext, int32_t ins) {
    kv::front().File_Code(n) = code;
    kv::front().Data_File_Ext(n) = ext;
    kv::pat(n).Ins = ins;
  }
  // The text of the file written on a unit so far (the unit is closed).
  std::string closed_unit_text(int32_t unit, const std::string& name) {
    kv::front().Units.close(unit);
    return read_text(name);
  }
  std::vector<std::string> listing() { return split_lines(closed_unit_text(kv::Unit_Listing, "job.out")); }
  // The Stop/Warning box texts shown.
  std::vector<std::string> boxes() const {
    std::vector<std::string> v;
    for (const kv::RecordingSink::Event& e : sink_->events)
      if (e.kind == kv::RecordingSink::Kind::Stop_Box) v.push_back(e.text);
    return v;
  }
  // The message lines shown (boxes included, in order).
  std::vector<std::string> shown() const {
    std::vector<std::string> v;
    for (const kv::RecordingSink::Event& e : sink_->events) v.push_back(e.text);
    return v;
  }
  // Reads pattern n: nullopt when it completed, else the text of the box it stopped with.
  std::optional<std::string> read(int32_t n);
  Temp_Dir dir_;
};

inline std::optional<std::string> DataTest::read(int32_t n) {
  try {
    kv::Read_Pattern_Data(n);
  } catch (const fio::ProgramStop&) {
    const std::vector<std::string> b = boxes();
    return b.empty() ? std::string("(no box)") : b.back();
  }
  return std::nullopt;
}

}  // namespace kv_test
