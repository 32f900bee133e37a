// The eigen-analysis of an atom's displacement tensor against numpy's eigh of M B M^T and
// cctbx's adptbx (tools/gen_u_eigen_fixtures.py): eigenvalues compared as a set (the
// listing keeps the order of its diagonalisation), Uequiv and Bequiv, the angles of each
// principal axis with A, B, C where the eigenvalue is not degenerate (the axes of an
// isotropic tensor are any orthonormal set: the diagonalisation turns them by 45 degrees),
// and the non-positive-definite case.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_crystal_metrics.h"
#include "refinement/tests/kv_listings_support.h"

namespace {

class UEigen : public kv_test::ListingTest {};

std::vector<double> numbers_after(const std::string& line, std::size_t col) {
  std::istringstream s(line.substr(std::min(col, line.size())));
  std::vector<double> v;
  std::string w;
  while (s >> w)
    if (w != "----") v.push_back(std::stod(w));
  return v;
}

TEST_F(UEigen, AgainstNumpyAndCctbx) {
  const auto cases = kv_test::read_cases("u_eigen_fixtures.txt");
  ASSERT_EQ(cases.size(), 4u);
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    const auto& cell = c.at("cell");
    murv::set_crystal_cell({float(cell[0]), float(cell[1]), float(cell[2])},
                           {float(cell[3]), float(cell[4]), float(cell[5])}, kv::ph(1).Phase_Cell);
    std::array<float, 6> beta{};
    for (std::size_t k = 0; k < 6; ++k) beta[k] = float(c.at("beta")[k]);
    open_units();
    kv::Write_U_Eigen(1, beta);
    const auto out = file("out");
    std::filesystem::remove("job.out");
    ASSERT_GE(out.size(), 8u);
    EXPECT_EQ(out[0], "");
    EXPECT_EQ(out[1], "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)");
    std::vector<double> lam;
    for (std::size_t k = 2; k < 5; ++k) {
      const auto v = numbers_after(out[k], 0);
      ASSERT_EQ(v.size(), 4u) << out[k];
      lam.push_back(v[0]);
      EXPECT_NEAR(v[1] * v[1] + v[2] * v[2] + v[3] * v[3], 1.0, 1e-4);  // unit eigenvectors
    }
    std::vector<double> sorted = lam;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(sorted[k], c.at("eigen")[k], 1e-5);
    const bool negative = sorted[0] < 0;
    std::size_t at = 5;
    if (negative) {
      EXPECT_EQ(out[at], "");
      EXPECT_EQ(out[at + 1], "   -> Matrix U non-positive definite! ");
      at += 2;
    }
    EXPECT_EQ(out[at], "");
    EXPECT_EQ(out[at + 1].substr(0, 47), "    Isotropic temperature factor Uequiv(A**2): ");
    EXPECT_NEAR(numbers_after(out[at + 1], 47).at(0), c.num("uequiv"), 1e-4);
    EXPECT_EQ(out[at + 2].substr(0, 47), "    Isotropic temperature factor Bequiv(A**2): ");
    EXPECT_NEAR(numbers_after(out[at + 2], 47).at(0), c.num("bequiv"), 1e-4);
    EXPECT_EQ(out[at + 3], "");
    at += 4;
    if (negative) {
      EXPECT_EQ(out.size(), at);  // no r.m.s. block
      continue;
    }
    ASSERT_EQ(out.size(), at + 5);
    EXPECT_EQ(out[at], "     R.M.S. in ANGSTROMS ------       Angles with A, B, C");
    EXPECT_EQ(out[at + 4], " ");
    const auto axes = c.rows.count("axis") ? c.all("axis") : std::vector<std::vector<double>>{};
    for (std::size_t k = 0; k < 3; ++k) {
      const auto v = numbers_after(out[at + 1 + k], 0);
      ASSERT_EQ(v.size(), 4u);
      const auto& ref = c.at("eigen");
      EXPECT_TRUE(std::any_of(ref.begin(), ref.end(), [&](double e) { return std::fabs(v[0] - std::sqrt(e)) < 1e-5; }))
          << out[at + 1 + k];
      // An axis is a direction: its angle with a cell axis is defined up to 180 - angle.
      for (const auto& ax : axes) {
        if (std::fabs(ax[0] - lam[k]) > 2e-5) continue;
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(std::min(v[1 + j], 180.0 - v[1 + j]), ax[1 + j], 0.02);
      }
    }
  }
}

}  // namespace
