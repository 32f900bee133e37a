// The direct cell and its deviations from the metric coefficients against cctbx
// (uctbx.unit_cell(metrical_matrix=...).reciprocal()) and numpy propagation of the
// coefficients' covariance, directly and from the inverted normal matrix with parameter
// numbers and multipliers.
#include <cmath>
#include <string>

#include "refinement/tests/kv_profile_support.h"

namespace {

const std::map<std::string, kv_test::CycleCase>& cases() {
  static const auto m = kv_test::read_cases("direct_cell_fixtures.txt");
  return m;
}

class DirectCellTest : public kv_test::EngineTest {};

TEST_F(DirectCellTest, CellAndDeviationsAgainstCctbx) {
  for (const auto& [name, c] : cases()) {
    float cov[36], val[6];
    for (int32_t i = 0; i < 36; ++i) cov[i] = float(c.at("cov")[std::size_t(i)]);
    for (int32_t i = 0; i < 6; ++i) val[i] = float(c.at("coef")[std::size_t(i)]);
    kv::Direct_Cell_From_Metric(cov, val, 1.0f);
    for (int32_t i = 0; i < 6; ++i) {
      const double want = c.at("cell")[std::size_t(i)], sig = c.at("sigma")[std::size_t(i)];
      EXPECT_NEAR(val[i], want, 2e-6 * want) << name << " " << i;
      EXPECT_NEAR(cov[i], sig, 2e-3 * sig + 1e-9) << name << " sigma " << i;
    }
  }
}

// The monoclinic cell's beta is obtuse; a factor scales the variances; the tetragonal deviations
// of a and b are equal.
TEST_F(DirectCellTest, FactorObtuseAngleAndEqualLengths) {
  const kv_test::CycleCase& m = cases().at("monoclinic");
  float cov[36], val[6];
  for (int32_t i = 0; i < 36; ++i) cov[i] = float(m.at("cov")[std::size_t(i)]);
  for (int32_t i = 0; i < 6; ++i) val[i] = float(m.at("coef")[std::size_t(i)]);
  kv::Direct_Cell_From_Metric(cov, val, 4.0f);
  EXPECT_GT(val[4], 90.0f);
  for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(
      cov[i], 2 * m.at("sigma")[std::size_t(i)], 4e-3 * m.at("sigma")[std::size_t(i)]);
  const kv_test::CycleCase& t = cases().at("tetragonal");
  for (int32_t i = 0; i < 36; ++i) cov[i] = float(t.at("cov")[std::size_t(i)]);
  for (int32_t i = 0; i < 6; ++i) val[i] = float(t.at("coef")[std::size_t(i)]);
  kv::Direct_Cell_From_Metric(cov, val, 1.0f);
  EXPECT_EQ(cov[0], cov[1]);
  EXPECT_EQ(cov[3], 0.0f);  // the cross terms are not refined: no angle deviation
}

// From the inverted normal matrix: A and B one parameter (number 2, multiplier 1), C number
// 4 with multiplier 0.5 of a parameter whose variance is four times C's; nothing refined
// gives zero deviations.
TEST_F(DirectCellTest, FromTheNormalMatrix) {
  kv_test::allocate_small_arrays(10, 10, 6, 2);
  const kv_test::CycleCase& t = cases().at("tetragonal");
  auto& ps = kv::params();
  for (int32_t i = 0; i < 6; ++i) ps.Phase_Values(1, kv::PS_Cell_A + i, 1) = float(t.at("coef")[std::size_t(i)]);
  float work[36], cell[6];
  kv::Covariance_Profile_Params(1, work, cell, 1);
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(cell[i], t.at("cell")[std::size_t(i)], 2e-6 * t.at("cell")[std::size_t(i)]);
    EXPECT_EQ(work[i], 0.0f);
  }
  kv::program().Codes_Decoded = true;
  ps.Phase_Numbers(1, kv::PS_Cell_A, 1) = ps.Phase_Numbers(1, kv::PS_Cell_B, 1) = 2;
  ps.Phase_Codes(1, kv::PS_Cell_A, 1) = ps.Phase_Codes(1, kv::PS_Cell_B, 1) = 1.0f;
  ps.Phase_Numbers(1, kv::PS_Cell_C, 1) = 4;
  ps.Phase_Codes(1, kv::PS_Cell_C, 1) = 0.5f;
  const auto cov = [&](int32_t i, int32_t j) { return float(t.at("cov")[std::size_t(i + 6 * j)]); };
  kv::Refinement_Arrays& a = kv::arrays();
  a.RJAC(2, 2) = cov(0, 0);
  a.RJAC(4, 4) = 4.0f * cov(2, 2);
  a.RJAC(2, 4) = a.RJAC(4, 2) = 2.0f * cov(0, 2);
  a.RJAC(1, 1) = a.RJAC(3, 3) = 99.0f;  // not the cell's
  kv::Covariance_Profile_Params(1, work, cell, 1);
  for (int32_t i = 0; i < 6; ++i)
    EXPECT_NEAR(work[i], t.at("sigma")[std::size_t(i)], 2e-3 * t.at("sigma")[std::size_t(i)] + 1e-9) << i;
}

}  // namespace
