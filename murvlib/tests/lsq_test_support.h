// Reader of the least-squares fixtures written by tools/gen_lsq_fixtures.py: groups headed by
// a line of words, each with records "<tag> <count> <values...>".
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"

namespace lsq_test {

using Group = murv_test::RecordGroup;

// A line whose first word is one of the record tags is a record; any other starts a group.
inline std::vector<Group> read_groups(const std::string& name) {
  static const std::set<std::string> tags =
      {"start", "x", "y", "cost", "popt", "psd", "chi2", "a", "r", "ipvt", "acnorm"};
  return murv_test::read_record_groups(name, [](const std::vector<std::string>& w) { return tags.count(w[0]) != 0; });
}

inline std::vector<float> as_float(const std::vector<double>& v) { return {v.begin(), v.end()}; }

}  // namespace lsq_test
