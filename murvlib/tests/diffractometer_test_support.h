// Comparisons and fixture readers shared by the diffractometer-geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_diffractometer_geometry.h"
#include "test_support.h"
#include "murvlib/tests/test_support.h"

namespace diffractometer_test {

using murv::Vec3f;

// The test is written as !(difference <= tol) so that a NaN, for which every comparison is false,
// counts as a mismatch. A difference equal to the tolerance passes.
inline ::testing::AssertionResult vectors_near(const Vec3f& a, const Vec3f& b, float tol) {
  for (std::size_t i = 0; i < 3; ++i)
    if (!(std::abs(a[i] - b[i]) <= tol))
      return ::testing::AssertionFailure() << "component " << i + 1 << ": (" << a[0] << ", " << a[1] << ", " << a[2]
                                           << ") vs (" << b[0] << ", " << b[1] << ", " << b[2] << ")";
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult matrices_near(const fio::Mat3f& a, const fio::Mat3f& b, float tol) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (!(std::abs(a(i, j) - b(i, j)) <= tol))
        return ::testing::AssertionFailure() << "element (" << i << "," << j << "): " << a(i, j) << " vs " << b(i, j);
  return ::testing::AssertionSuccess();
}

// Angles equal modulo 360.
inline ::testing::AssertionResult angles_near(float a, float b, float tol) {
  // The remainder brings the difference to the nearest multiple of 360: for 359.5 and 0.5 the
  // difference 359 becomes -1, so they agree within a tolerance of 1.
  const float d = std::remainder(a - b, 360.0f);
  if (std::abs(d) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b;
}

// The start-up state of the geometry module and of the numor module (instrument, orientation).
inline void reset_states() {
  murv::diffractometer_geometry_state.reset();
  murv::numor_data_state.reset();
}

inline std::vector<std::vector<std::string>> fixture(const char* name) {
  return murv_test::read_tsv_file(murv_test::data_path(name));
}

// Columns count from 0 and the index is not checked, so the row must be long enough; stof throws
// on a field that does not start with a number.
inline float num(const std::vector<std::string>& row, std::size_t k) { return std::stof(row[k]); }

inline Vec3f vec_at(const std::vector<std::string>& row, std::size_t first) {
  return {num(row, first), num(row, first + 1), num(row, first + 2)};
}

// The nine fields are read row by row, so element (2,3) comes from column first + 5. This differs
// from the column-major order in which the matrix is stored.
inline fio::Mat3f mat_at(const std::vector<std::string>& row, std::size_t first) {
  fio::Mat3f m;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = num(row, first + std::size_t(3 * (i - 1) + (j - 1)));
  return m;
}

}  // namespace diffractometer_test
