// The normal equations of integrated data: RJAC and VX of the 5-atom F^2 dataset (groups of
// negative lines, companions, two scale codes or three domains, Shelx-like extinction) against
// J^T W J and J^T W r built by numpy with J the central differences of the implemented
// intensities (tools/gen_sxtal_lsq_fixture.py), for every weighting scheme with Rmuc scaling on
// and off; the rules of the walk on small cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "refinement/integrated/kv_sxtal.h"
#include "refinement/tests/kv_integrated_sxtal_support.h"

namespace {

using kv_test::SxtalFixture;

class SxtalLsqTest : public kv_test::SxtalTest {};

TEST_F(SxtalLsqTest, NormalEquationsAgreeWithNumpy) {
  const SxtalFixture f = kv_test::read_sxtal_fixture();
  ASSERT_EQ(f.cases.size(), 14u);
  for (const SxtalFixture::Case& c : f.cases) {
    SCOPED_TRACE(c.name);
    load(f, c);
    clear_normal_equations(f.npar);
    if (c.domains) kv::Sxtal_Intensities_Lsq_Dom(1, f.npar);
    else kv::Sxtal_Intensities_Lsq(1, f.npar);
    const kv::Refinement_Arrays& ra = kv::arrays();
    for (int32_t j = 1; j <= f.npar; ++j) {
      const std::vector<double>& row = c.rjac[std::size_t(j - 1)];
      for (int32_t k = j; k <= f.npar; ++k) {
        const double want = row[std::size_t(k - j)];
        const double scale = std::sqrt(c.rjac[std::size_t(j - 1)][0] * c.rjac[std::size_t(k - 1)][0]);
        const double tol = j == k ? 1e-5 * std::abs(want) : 1e-5 * scale;
        EXPECT_NEAR(ra.RJAC(j, k), want, tol + 1e-12) << "RJAC(" << j << ", " << k << ")";
      }
      // The vector's terms cancel: relative to the sum of their magnitudes.
      const double want = c.vx[std::size_t(j - 1)];
      EXPECT_NEAR(ra.VX(j), want, 1e-5 * c.vxabs[std::size_t(j - 1)] + 1e-12)
          << "VX(" << j << ")";
    }
    EXPECT_EQ(ra.RJAC(2, 1), 0.0f) << "only the upper triangle is filled";
  }
}

}  // namespace
