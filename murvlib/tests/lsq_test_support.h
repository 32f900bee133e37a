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

namespace lsq_test {

struct Group {
  std::vector<std::string> head;
  std::map<std::string, std::vector<double>> rec;
};

inline std::vector<Group> read_groups(const std::string& name) {
  static const std::set<std::string> tags = {"start", "x", "y", "cost", "popt", "psd", "chi2", "a", "r", "ipvt", "acnorm"};
  std::ifstream in(std::string(KV_TEST_DATA) + "/" + name);
  EXPECT_TRUE(in) << "missing fixture " << name;
  std::vector<Group> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ss(line);
    std::vector<std::string> w;
    for (std::string t; ss >> t;) w.push_back(t);
    if (tags.count(w[0]) && !out.empty()) {
      std::vector<double> v;
      for (std::size_t k = 2; k < w.size(); ++k) v.push_back(std::stod(w[k]));
      out.back().rec[w[0]] = v;
    } else {
      out.push_back(Group{w, {}});
    }
  }
  return out;
}

inline std::vector<float> as_float(const std::vector<double>& v) { return {v.begin(), v.end()}; }

}  // namespace lsq_test
