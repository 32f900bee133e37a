// Shared set-up of the Laue tests: the integrated-data run of kv_integrated_support.h with
// Laue patterns (Uni 10) whose intensity files are copied from refinement/tests/data/laue into
// the scratch directory, phases from Hall symbols, and the fixture tables of that folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/test_support.h"
#include "refinement/integrated/kv_laue.h"
#include "refinement/state/kv_integrated.h"
#include "refinement/state/kv_state.h"
#include "refinement/tests/kv_integrated_support.h"

namespace kv_test {

// The tab-separated fields of the records of a laue/ fixture whose first field is tag.
inline std::vector<std::vector<std::string>> laue_records(const std::string& file, const std::string& tag) {
  std::ifstream in(murv_test::data_path("laue/" + file));
  std::vector<std::vector<std::string>> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream w(line);
    for (std::string x; std::getline(w, x, '\t');) f.push_back(x);
    if (!tag.empty() && f[0] != tag) continue;
    out.push_back(f);
  }
  return out;
}
// The numbers of a blank-separated field.
inline std::vector<double> numbers(const std::string& field) {
  std::vector<double> v;
  std::istringstream w(field);
  for (double x; w >> x;) v.push_back(x);
  return v;
}

class LaueTest : public IntegratedTest {
 protected:
  void SetUp() override {
    IntegratedTest::SetUp();
    kv::pat(1).Uni = 10;
  }
  // Pattern p as a Laue pattern of the named intensity files (copied from the fixtures).
  static void laue_files(int32_t p, const std::vector<std::string>& files) {
    auto& names = kv::program().Laue_File_Name;
    const int32_t rows = std::max<int32_t>(int32_t(files.size()), names.allocated() ? names.ubound(1) : 0);
    if (!names.allocated() || names.ubound(1) < rows) {
      fio::Array<fio::PathText, 2> grown;
      grown.allocate_extents({rows, kv::NPATT});
      if (names.allocated())
        for (int32_t j = 1; j <= names.ubound(1); ++j)
          for (int32_t q = 1; q <= kv::NPATT; ++q) grown(j, q) = names(j, q);
      names = std::move(grown);
    }
    for (std::size_t j = 0; j < files.size(); ++j) {
      std::filesystem::copy_file(murv_test::data_path("laue/" + files[j]), files[j],
                                 std::filesystem::copy_options::overwrite_existing);
      names(int32_t(j + 1), p) = files[j];
    }
    kv::Pattern_Controls& c = kv::pat(p);
    c.Uni = 10;
    c.Laue_Sets = int32_t(files.size());
  }
  static void lambda_range(int32_t p, float lmin, float lmax) {
    kv::pat(p).Lambda_min = lmin;
    kv::pat(p).Lambda_max = lmax;
  }
  // Phase ph of a Laue pattern: Irf 4, job 0.
  void laue_phase(int32_t ph, const std::string& hall, const murv::Vec3f& len, const murv::Vec3f& ang,
                  int32_t p = 1) {
    set_phase(ph, hall, len, ang, p);
    kv::php(ph, p).Irf = 4;
    kv::ph(ph).Jbt = 0;
    kv::runc().Nph = std::max(kv::runc().Nph, ph);
  }
  static int32_t row(int32_t g) { return kv::integrated_row(g); }
};

}  // namespace kv_test
