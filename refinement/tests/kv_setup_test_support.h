// Shared set-up of the run set-up's tests: a run of small arrays in a scratch folder with its
// listing, summary and parameter files open and the defaults of a new job, the later set-up
// steps bound to stand-ins that record their calls, and the texts the set-up wrote.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kv_data_test_support.h"
#include "refinement/setup/kv_conditions.h"
#include "refinement/setup/kv_setup_detail.h"  // padded
#include "refinement/state/kv_defaults.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_setup.h"

namespace kv_test {

class SetupTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    kv::setup_stages() = kv::SetupStages{};
  }
  void TearDown() override {
    kv::setup_stages() = kv::SetupStages{};
    DataTest::TearDown();
  }
  // A run of npatt patterns with the defaults of a new job, one phase, and the pattern files.
  void start(int32_t npatt = 1, int32_t max_point = 8000) {
    start_run(npatt, max_point);
    kv::Set_Default_Values();
    kv::runc().Nph = 1;
    kv::runc().NCY = 5;
    for (int32_t p = 1; p <= npatt; ++p) {
      kv::front().File_Code(p) = "pat" + std::to_string(p);
      kv::pat(p).W_PAT = 1.0f;
      kv::pat(p).Pattern_Refine_Flag = 1;
      kv::pat(p).Job = 0;
    }
  }
  // Every later stage bound to a stand-in that records "name(args)".
  void record_stages() {
    kv::SetupStages& s = kv::setup_stages();
    auto rec0 = [this](std::string n) { return [this, n] { calls.push_back(n); }; };
    auto rec1 = [this](std::string n) { return [this, n](
        int32_t a) { calls.push_back(n + "(" + std::to_string(a) + ")"); }; };
    auto rec2 = [this](std::string n) {
      return [this, n](int32_t a, int32_t b) {
        calls.push_back(n + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
      };
    };
    s.Montecarlo_Parameter_Count = rec0("montecarlo");
    s.Annealing_Parameter_Count = rec0("annealing");
    s.Check_Xray_Coefficients = rec2("xray_coefficients");
    s.Phase_Header = rec1("header");
    s.Phase_Data = rec1("data");
    s.Phase_Atoms = rec1("atoms");
    s.Multiple_Cell_Matrix = rec1("multiple_cell");
    s.Phase_Composition = rec1("composition");
    s.Phase_Profile_Block = rec2("profile");
    s.Phase_Constraints = rec1("constraints");
    s.Phase_Reflections = rec2("reflections");
    s.Wavelength_Histogram = rec0("histogram");
    s.Limits_And_Names = rec0("limits");
    s.final_checks = rec0("checks");
    s.Calculation_Modes = rec0("modes");
  }
  // Runs f: nullopt when it returned, else the text of the Stop/Warning box it ended with.
  std::optional<std::string> stop_text(const std::function<void()>& f) {
    try {
      f();
    } catch (const fio::ProgramStop&) {
      const std::vector<std::string> b = boxes();
      return b.empty() ? std::string("(no box)") : b.back();
    }
    return std::nullopt;
  }
  std::vector<std::string> summary() { return split_lines(closed_unit_text(kv::Unit_Summary, "job.sum")); }
  // A free-format data file (Ins 0): Thmin, Step, Thmax, then the counts.
  void write_free_data(const std::string& name, float thmin, float step, int32_t n, float y0 = 100.0f) {
    std::string text = std::to_string(thmin) + " " + std::to_string(step) + " " +
                       std::to_string(thmin + step * float(n - 1)) + "\n";
    for (int32_t i = 0; i < n; ++i) text += std::to_string(y0 + float(i % 7)) + (i % 10 == 9 ? "\n" : " ");
    write_text(name, text + "\n");
  }
  // Pattern_Coeff(j) and its code.
  static float& coeff(int32_t j, int32_t p = 1) { return kv::params().Global_Values(kv::coeff_slot(j), p); }
  static float& code(int32_t j, int32_t p = 1) { return kv::params().Global_Codes(kv::coeff_slot(j), p); }

  std::vector<std::string> calls;
};

// The lines of a listing from the first that begins with `from` (inclusive) up to, not
// including, the first later one that begins with `to` (the end when to is empty).
inline std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& from,
                                        const std::string& to = "") {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines) {
    if (!in && l.rfind(from, 0) == 0) in = true;
    else if (in && !to.empty() && l.rfind(to, 0) == 0) break;
    if (in) out.push_back(l);
  }
  return out;
}

inline bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

}  // namespace kv_test
