// Shared set-up of the phase-writer tests: a clean one-phase model and the writer's lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kv_test_support.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_phase_writer.h"

namespace kv_test {

// A value in a C printf field: an independent make of the fixed layouts (fW.D).
inline std::string fixed(double x, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, x);
  return buf;
}

// One phase contributing to one refined pattern, multi-pattern layout.
class PhaseWriteTest : public EngineTextTest {
 protected:
  void SetUp() override {
    EngineTextTest::SetUp();
    kv::runc().Nph = 1;
    kv::dims().npatt = 1;
    kv::pat(1).Pattern_Refine_Flag = 1;
    kv::php(1, 1).Contrib = 1;
    kv::params().Last_Slot(1) = 97;
  }
  static float& v(int32_t p, int32_t s, int32_t k = 1) { return kv::params().Phase_Values(p, s, k); }
  static float& c(int32_t p, int32_t s, int32_t k = 1) { return kv::params().Phase_Codes(p, s, k); }
  template <class F>
  std::vector<std::string> lines_of(F&& f) {
    kv::PcrOutput out;
    f(out);
    failed_ = out.failed();
    text_ = out.text();
    return split_lines(out.text());
  }
  // Whether `part` stands in `all` as consecutive lines.
  static bool contains(const std::vector<std::string>& all, const std::vector<std::string>& part) {
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
  }
  static bool has(const std::vector<std::string>& all, const std::string& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  bool failed_ = false;
  std::string text_;
};

}  // namespace kv_test
