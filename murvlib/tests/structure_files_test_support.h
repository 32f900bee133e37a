// What the structure-file tests share: the opening lines of a reference reading of a
// structure ("cell a b c alpha beta gamma", "ops N"), written by the fixture scripts from
// gemmi's or cctbx's reading of the same file.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <istream>
#include <string>

#include "murvlib/murv_crystal_metrics.h"
#include "murvlib/murv_crystallographic_symmetry.h"

namespace murv_test {

// Reads the cell and operator lines from ref (and the rest of the operator line), checks the
// cell and the group's multiplicity against them and gives the reference's operator count.
inline int expect_reference_cell_and_ops(std::istream& ref, const murv::Crystal_Cell& cell,
                                         const murv::Space_Group& group) {
  std::string tag;
  double c[6];
  int ops = 0;
  ref >> tag >> c[0] >> c[1] >> c[2] >> c[3] >> c[4] >> c[5] >> tag >> ops;
  std::getline(ref, tag);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(cell.cell_len[k], c[k], 1e-5);
    EXPECT_NEAR(cell.cell_ang[k], c[k + 3], 1e-5);
  }
  EXPECT_EQ(group.multiplicity, ops);
  return ops;
}

}  // namespace murv_test
