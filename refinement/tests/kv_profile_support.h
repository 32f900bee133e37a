// Shared pieces of the profile tests: the fixture files of tools/gen_profile_fixtures.py and
// tools/gen_cw_path_fixtures.py, read into the cases of kv_cycle_support.h (read_cases).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/cycle/kv_profiles.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/tests/kv_cycle_support.h"
#include "refinement/tests/kv_derivative_check.h"

namespace kv_test {

// Parameter j's analytic derivatives of YC (der holds npar of them a point) against its
// five-point differences fd at the points use marks, to tol of the largest plus the
// differences' own error; the first three points beyond that are named by their abscissa
// (axis). False, and a failure, where the parameter does not move YC at all.
inline bool check_yc_derivatives(const std::string& what, const std::vector<float>& der, std::size_t j,
                                 std::size_t npar, const FivePoint<std::vector<double>>& fd,
                                 const std::vector<bool>& use, float tol, const char* axis) {
  std::vector<double> an(fd.value.size(), 0.0);
  for (std::size_t i = 0; i < an.size(); ++i) an[i] = der[i * npar + j];
  const VectorCheck r = compare_derivatives(an, fd.value, {.rel = double(tol), .error = &fd.error, .use = &use});
  if (!(r.largest > 0.0)) {
    ADD_FAILURE() << what << ": no effect on YC";
    return false;
  }
  for (std::size_t n = 0; n < r.bad.size() && n < 3; ++n) {
    const std::size_t i = r.bad[n];
    ADD_FAILURE() << what << " at " << axis << " " << kv::arrays().TXV(int32_t(i) + 1, 1) << ": " << an[i]
                  << " against " << fd.value[i] << " (largest " << r.largest << ")";
  }
  return true;
}

}  // namespace kv_test
