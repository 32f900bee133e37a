// Shared pieces of the least-squares cycle tests: the numpy fixtures of
// tools/gen_cycle_fixtures.py, small refinement arrays and a constant-step pattern.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/cycle/kv_cycles.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_cycle.h"
#include "refinement/state/kv_data.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_reflections.h"
#include "refinement/state/kv_setup.h"
#include "refinement/tests/kv_test_support.h"

namespace kv_test {

// One case of the fixture file: its name and its keyed rows of numbers.
struct CycleCase {
  std::string name;
  std::map<std::string, std::vector<std::vector<double>>> rows;
  const std::vector<double>& at(const std::string& key) const {
    static const std::vector<double> none;
    auto it = rows.find(key);
    return it == rows.end() ? none : it->second.front();
  }
  const std::vector<std::vector<double>>& all(const std::string& key) const { return rows.at(key); }
  double num(const std::string& key, std::size_t i = 0) const { return at(key).at(i); }
};

// The cases of a fixture file of the test data folder ("case NAME", then "key v1 v2 ...").
inline std::map<std::string, CycleCase> read_cases(const std::string& file) {
  std::map<std::string, CycleCase> m;
  std::ifstream in(murv_test::data_path(file));
  std::string line;
  CycleCase* cur = nullptr;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      std::string name;
      s >> name;
      cur = &m[name];
      cur->name = name;
      continue;
    }
    std::vector<double> v;
    double x;
    while (s >> x) v.push_back(x);
    if (cur) cur->rows[key].push_back(v);
  }
  return m;
}

inline const std::map<std::string, CycleCase>& cycle_cases() {
  static const std::map<std::string, CycleCase> cases = read_cases("cycle_fixtures.txt");
  return cases;
}
inline const CycleCase& cycle_case(const std::string& name) { return cycle_cases().at(name); }

// Refinement arrays of the given sizes (one pattern unless npatt says otherwise).
inline void allocate_small_arrays(int32_t max_point, int32_t max_reflx, int32_t max_param, int32_t max_overl,
                                  int32_t npatt = 1) {
  kv::Dimensions& d = kv::dims();
  d.MaxPOINT = max_point;
  d.MaxREFLX = max_reflx;
  d.MaxPARAM = max_param;
  d.MaxOVERL = max_overl;
  d.npatt = npatt;
  kv::Allocate_Refinement_Arrays();
}

// Pattern p as a constant-step pattern of npts points from thmin, refined (Job 0), weight 1.
inline void make_pattern(int32_t p, float thmin, float step, int32_t npts) {
  kv::Pattern_Controls& c = kv::pat(p);
  c.Pattern_Refine_Flag = 1;
  c.W_PAT = 1.0f;
  c.Thmin = thmin;
  c.Step = step;
  c.Thmax = thmin + step * float(npts - 1);
  c.Wdt = 4.0f;
  c.Bkpos = 40.0f;
  kv::Data_State& d = kv::data();
  d.NPTS(p) = npts;
  d.CONST_STEP(p) = 1;
  d.VAR_RATIO(p) = 1.0f;
  d.YMAX(p) = 1.0e6f;
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= npts; ++i) {
    a.TXV(i, p) = thmin + step * float(i - 1);
    a.VAR(i, p) = 1.0f;
    a.IWW(i, p) = 1;
  }
}

// |a - b| within tol times scale, with both values in the message.
inline ::testing::AssertionResult near_scaled(double a, double b, double tol, double scale, const std::string& what) {
  if (std::fabs(a - b) <= tol * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << ": " << a << " against " << b << " (tolerance " << tol * scale
                                       << ")";
}

}  // namespace kv_test
