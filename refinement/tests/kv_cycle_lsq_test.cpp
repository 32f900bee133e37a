// A whole sequence of refinement cycles on a small constant-wavelength case, with the general
// profile path and the Chebyshev background, against scipy.optimize.least_squares on the same
// model (tools/gen_cycle_lsq_fixture.py): the refined values, their deviations and Chi2. The
// results listing is a stand-in that applies the shifts and keeps the deviations.
#include <cmath>
#include <string>
#include <vector>

#include "refinement/setup/kv_build_stages.h"
#include "refinement/tests/kv_profile_support.h"

namespace {

const std::map<std::string, kv_test::CycleCase>& cases() {
  // The fixture is parsed on the first call and kept, so references such as pt, rf and fit stay
  // valid for the whole test.
  static const auto m = kv_test::read_cases("cycle_lsq_fixture.txt");
  return m;
}

class CycleLsqTest : public kv_test::EngineTest {};

TEST_F(CycleLsqTest, CyclesReachScipyLeastSquares) {
  const auto& pt = cases().at("pattern");
  const auto& rf = cases().at("reflections");
  const auto& fit = cases().at("fit");
  // Entries in order: first 2theta, step, number of points, wavelength, and the window half-width
  // in units of FWHM.
  const auto& r = pt.at("range");
  const int32_t npts = int32_t(r[2]);
  const auto& refl = rf.all("refl");
  const int32_t nref = int32_t(refl.size());
  // Ten points and ten reflections to spare. The last argument is the overlap limit: ordering
  // stops the run if more than 40 reflections reach one point.
  kv_test::allocate_small_arrays(npts + 10, nref + 10, 12, 40);
  kv_test::make_pattern(1, float(r[0]), float(r[1]), npts);
  kv::Pattern_Controls& pc = kv::pat(1);
  pc.Wdt = float(r[4]);
  pc.Lambda_Pair(1) = pc.Lambda_Pair(2) = float(r[3]);
  pc.Lambda_Weight(1) = 1.0f;
  pc.AsyLim = 0.0f;
  pc.Nba = 5;
  pc.Bkg_Sign = -1;
  kv::Run_Controls& rc = kv::runc();
  rc.Nph = 1;
  // A ceiling only: the run is expected to end on its shifts well before 40 cycles.
  rc.NCY = 40;
  rc.Eps = 0.1f;
  rc.R_at = rc.R_an = rc.R_pr = rc.R_gl = 1.0f;
  rc.Current_Global_Chi2 = 1.0e8f;
  kv::setup().Shift_Conv_Test = true;
  kv::setup().Cal_Mode_Patt(1) = 0;
  kv::front().File_Code(0) = "job";
  kv::front().File_Code(1) = "job";
  kv::ph(1).Jbt = 2;
  kv::php(1, 1).Contrib = 1;
  kv::php(1, 1).Npr = 5;
  kv::Refinement_Arrays& a = kv::arrays();
  float ymax = 0;
  for (int32_t i = 1; i <= npts; ++i) {
    a.Y(i, 1) = float(pt.at("yobs")[std::size_t(i - 1)]);
    // The variance is the observed intensity itself, as in counting statistics: a point of 400 has
    // a deviation of 20.
    a.VAR(i, 1) = a.Y(i, 1);
    ymax = std::max(ymax, a.Y(i, 1));
  }
  kv::data().YMAX(1) = ymax;
  auto& ps = kv::params();
  for (int32_t i = 0; i < 3; ++i) ps.Phase_Values(1, kv::PS_Cell_A + i, 1) = float(pt.at("cell")[std::size_t(i)]);
  kv::NREF(1, 1) = nref;
  for (int32_t k = 1; k <= nref; ++k) {
    const auto& v = refl[std::size_t(k - 1)];
    a.IREFS(k, 1) = kv::irefs_code(1, 1, int32_t(v[0]), int32_t(v[1]), int32_t(v[2]));
    // Slot 3 carries multiplicity times the Lorentz factor in the pattern test; 1 leaves the
    // fixture's FF unscaled by either.
    a.REFS(k, 3, 1) = 1.0f;
    a.FF(k, 1) = float(v[3]);
  }
  // The eight parameters: Scale, U, V, W, eta0, Zero, the two background coefficients.
  std::vector<float*> value = {&ps.Phase_Values(1, kv::PS_Scale, 1), &ps.Phase_Values(1, kv::PS_U, 1),
                               &ps.Phase_Values(1, kv::PS_V, 1),     &ps.Phase_Values(1, kv::PS_W, 1),
                               &ps.Phase_Values(1, kv::PS_Shape1, 1), &ps.Global_Values(kv::GS_Zero, 1),
                               &ps.Global_Values(14, 1),             &ps.Global_Values(15, 1)};
  // Runs parallel to value: entry j of both must be the same parameter, in the order of the
  // fixture's start, solution and sigma.
  std::vector<int32_t*> number = {&ps.Phase_Numbers(1, kv::PS_Scale, 1), &ps.Phase_Numbers(1, kv::PS_U, 1),
                                  &ps.Phase_Numbers(1, kv::PS_V, 1),     &ps.Phase_Numbers(1, kv::PS_W, 1),
                                  &ps.Phase_Numbers(1, kv::PS_Shape1, 1), &ps.Global_Numbers(kv::GS_Zero, 1),
                                  &ps.Global_Numbers(14, 1),             &ps.Global_Numbers(15, 1)};
  const int32_t npar = int32_t(value.size());
  // Numbers run from 1 because 0 marks a parameter that is not refined. The cell gets no number
  // and stays fixed.
  for (int32_t j = 0; j < npar; ++j) {
    *value[std::size_t(j)] = float(fit.at("start")[std::size_t(j)]);
    *number[std::size_t(j)] = j + 1;
    a.NAMPAR(j + 1) = "P" + std::to_string(j + 1);
  }
  kv::codes().Refined_Count = npar;
  // Reset first, then bind, then hook the listing: a reset after either would drop what was
  // installed.
  kv::cycle_links() = kv::CycleLinks{};
  kv::bind_cw_profile_path();
  std::vector<float> sigma(static_cast<std::size_t>(npar), 0.0f);
  int32_t cycles = 0, last_marker = -1;
  // Called once per pass. Marker 123 is the final pass, where the shifts are left unapplied but
  // the deviations are still taken from the diagonal of RJAC.
  kv::cycle_links().Write_Refinement_Results = [&](int32_t, int32_t marker) {
    ++cycles;
    last_marker = marker;
    for (int32_t j = 1; j <= npar; ++j) {
      if (marker != 123) *value[std::size_t(j - 1)] += a.VX(j);
      sigma[std::size_t(j - 1)] = std::sqrt(a.RJAC(j, j));
    }
  };
  // The first ordering of the points needs the reflections' widths and positions.
  bool ng = false, nl = false;
  for (int32_t k = 1; k <= nref; ++k) kv::Reflection_Params_Cw(k, 1, ng, nl);
  // Starts at a value other than 0, so the check below shows that the routine set it.
  int32_t ierr = -1;
  kv::Refinement_Cycles(ierr, npar);
  // The hook holds references to this test's locals, and the links outlive the test.
  kv::cycle_links() = kv::CycleLinks{};
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(last_marker, 123);  // converged on the shifts: the final pass
  EXPECT_LE(cycles, 10);  // five cycles and the final pass
  // Nc counts the points reached by a reflection, so here the windows must cover the whole
  // pattern.
  EXPECT_EQ(kv::cycle().Nc(1), npts);
  const auto& want = fit.at("solution");
  const auto& sig = fit.at("sigma");
  for (int32_t j = 0; j < npar; ++j) {
    const std::size_t u = std::size_t(j);
    // The tolerance follows each parameter's own precision: with a sigma of 0.02 the value may
    // differ by 0.0002, and the deviation by 0.00002.
    EXPECT_NEAR(*value[u], want[u], 0.01 * sig[u]) << "parameter " << j + 1;
    EXPECT_NEAR(sigma[u], sig[u], 1e-3 * sig[u]) << "sigma " << j + 1;
  }
  EXPECT_NEAR(kv::cycle().Chi2_Global, fit.num("chi2"), 1e-4 * fit.num("chi2"));
}

}  // namespace
