// Groups and cells of the reflection tests, built from Hall symbols.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "murvlib/murv_reflections_utilities.h"

namespace murv_test {

inline murv::Space_Group hall_group(std::string_view hall) {
  murv::Space_Group g;
  murv::Set_SpaceGroup(hall, g, std::nullopt, std::nullopt, "HAL");
  EXPECT_FALSE(murv::symmetry_error.failed) << hall << ": " << murv::symmetry_error.text();
  return g;
}

inline murv::Crystal_Cell cell_of(float a, float b, float c, float alpha = 90, float beta = 90, float gamma = 90) {
  murv::Crystal_Cell cell;
  murv::set_crystal_cell({a, b, c}, {alpha, beta, gamma}, cell);
  return cell;
}

}  // namespace murv_test
