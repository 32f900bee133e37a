// Shared pieces of the profile tests: the fixture files of tools/gen_profile_fixtures.py and
// tools/gen_cw_path_fixtures.py, read into the cases of kv_cycle_support.h.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/cycle/kv_profiles.h"
#include "refinement/tests/kv_cycle_support.h"

namespace kv_test {

// The cases of a fixture file of the test data folder ("case NAME", then "key v1 v2 ...").
inline std::map<std::string, Cycle_Case> read_cases(const std::string& file) {
  std::map<std::string, Cycle_Case> m;
  std::ifstream in(murv_test::data_path(file));
  std::string line;
  Cycle_Case* cur = nullptr;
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

}  // namespace kv_test
