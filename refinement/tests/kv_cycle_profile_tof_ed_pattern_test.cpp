// The calculated profile of a nuclear phase on the time-of-flight and energy-dispersive paths,
// point by point, against an independent computation (tools/gen_tof_ed_pattern_fixtures.py):
// cctbx's direct-summation |F|^2 (the Friedel mean for X-rays) and multiplicities, numpy's
// d-spacings, positions and Lorentz factors, and the peak shapes: back-to-back exponentials
// with a Gaussian in closed form for time of flight (profile 9; scipy's erfc, checked there
// against a numerical convolution), pseudo-Voigt peaks for energy (profile 5 with its
// energy-dependent eta, profile 7 with the Thompson-Cox-Hastings widths). The engine's side is
// the nuclear kernel with the structure's atoms, the library's multiplicity, the reflection
// module's Lorentz factor and the paths' reflection and point routines.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "murvlib/murv_reflections_utilities.h"
#include "refinement/reflections/kv_reflection_lists.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/tests/kv_profile_support.h"
#include "refinement/tests/kv_sfac_support.h"

namespace {

const std::map<std::string, kv_test::CycleCase>& cases() {
  static const auto m = kv_test::read_cases("tof_ed_pattern_fixture.txt");
  return m;
}

class TofEdPatternTest : public kv_test::SfacTest {
 protected:
  // The structure `source` as phase 1 of a pattern of the fixture's points and its reflections
  // (the fixture's rows, in their order) with the library's multiplicities, checked against
  // the fixture's (column 4).
  void setup(const kv_test::CycleCase& fx, const std::string& source, int32_t uni, float x0, float step) {
    const auto& refl = fx.all("refl");
    npts_ = int32_t(fx.at("x").size());
    nref_ = int32_t(refl.size());
    kv::Deallocate_Refinement_Arrays();
    kv_test::allocate_small_arrays(npts_ + 10, nref_ + 10, 4, 64, 2);
    kv_test::SfacCase structure;
    for (const auto& c : kv_test::read_sfac_cases())
      if (c.name == source) structure = c;
    ASSERT_FALSE(structure.atoms.empty());
    load_case(structure, 1);
    kv::ph(1).Jbt = 0;
    kv_test::make_pattern(1, x0, step, npts_);
    kv::pat(1).Uni = uni;
    for (int32_t i = 0; i < 3; ++i)
      kv::params().Phase_Values(1, kv::PS_Cell_A + i, 1) =
          1.0f / (structure.cell[std::size_t(i)] * structure.cell[std::size_t(i)]);
    kv::Refinement_Arrays& a = kv::arrays();
    kv::NREF(1, 1) = nref_;
    for (int32_t k = 1; k <= nref_; ++k) {
      const auto& r = refl[std::size_t(k - 1)];
      const murv::Vec3i h{int32_t(r[0]), int32_t(r[1]), int32_t(r[2])};
      a.IREFS(k, 1) = kv::irefs_code(1, 1, h[0], h[1], h[2]);
      a.MLT(k, 1) = murv::hkl_multi(h, kv::ph(1).Phase_SpaceGroup, true);
      EXPECT_EQ(a.MLT(k, 1), int32_t(r[4])) << h[0] << " " << h[1] << " " << h[2];
    }
  }
  // The reflection module's Lorentz factor (against the fixture's, column 7) times the
  // multiplicity, once the pattern's values are in place.
  void intensity_factors(const kv_test::CycleCase& fx) {
    const auto& refl = fx.all("refl");
    kv::Refinement_Arrays& a = kv::arrays();
    for (int32_t k = 1; k <= nref_; ++k) {
      const auto& r = refl[std::size_t(k - 1)];
      float L = 0;
      kv::Lorentz_Polar_Absorption(1, 1, float(r[5]), 0.0f, 1.0f, float(r[6]), L, 1);
      EXPECT_NEAR(L, r[7], 2e-6 * r[7]);
      a.REFS(k, 3, 1) = float(a.MLT(k, 1)) * L;
    }
  }
  // The kernel's F2 against cctbx's |F|^2 (column 3).
  void expect_structure_factors(const kv_test::CycleCase& fx) {
    const auto& refl = fx.all("refl");
    double fmax = 0;
    for (const auto& r : refl) fmax = std::max(fmax, r[3]);
    for (int32_t k = 1; k <= nref_; ++k) {
      const double f = refl[std::size_t(k - 1)][3];
      EXPECT_NEAR(kv::arrays().FF(k, 1), f, 2e-5 * f + 2e-8 * fmax) << k;
    }
  }
  // YC at the points within 0.15 FWHM of a peak centre: 1e-4 relative (the float kernel holds
  // F2 of weak reflections to about 1e-4 of cctbx's), plus what the single-precision rounding
  // of a position moves the profile there (`position_error` in the axis' units).
  void expect_peaks(const kv_test::CycleCase& fx, std::size_t centre_col, const std::vector<double>& fwhm,
                    double position_error) {
    const auto& refl = fx.all("refl");
    const auto& xs = fx.at("x");
    const auto& want = fx.at("yc");
    int32_t compared = 0;
    for (int32_t i = 2; i < npts_; ++i) {
      bool peak = false;
      for (std::size_t k = 0; k < refl.size(); ++k)
        peak = peak || std::fabs(xs[std::size_t(i - 1)] - refl[k][centre_col]) < 0.15 * fwhm[k];
      if (!peak) continue;
      ++compared;
      const double w = want[std::size_t(i - 1)];
      const double slope =
          (want[std::size_t(i)] - want[std::size_t(i - 2)]) / (xs[std::size_t(i)] - xs[std::size_t(i - 2)]);
      EXPECT_NEAR(kv::arrays().YC(i, 1), w, 1e-4 * w + position_error * std::fabs(slope))
          << "at " << xs[std::size_t(i - 1)];
    }
    EXPECT_GT(compared, 100);
  }
  int32_t npts_ = 0, nref_ = 0;
};

TEST_F(TofEdPatternTest, TofPatternAgainstCctbxAndScipy) {
  const kv_test::CycleCase& fx = cases().at("pbso4_tof");
  const auto& v = fx.at("values");
  setup(fx, "pbso4_neutron", 1, float(v[12]), float(v[13]));
  ASSERT_FALSE(HasFatalFailure());
  kv::pat(1).Wdt = 12.0f;  // the exponential tails beyond the window stay below 1e-7 of a peak
  kv::php(1, 1).Npr = 9;
  auto& ps = kv::params();
  ps.Global_Values(kv::GS_Zero, 1) = float(v[0]);
  ps.Global_Values(kv::GS_Dtt1, 1) = kv::pat(1).Dtt1_Total = float(v[1]);
  ps.Global_Values(kv::GS_Dtt2, 1) = kv::pat(1).Dtt2_Total = float(v[2]);
  ps.Global_Values(kv::GS_Lambda, 1) = float(v[3]);  // the bank factor 2 sin(theta_bank)
  const int32_t rows[] = {3, 4, 5, 14, 36, 35, 37};  // Sig-2, Sig-1, Sig-0, alph0, alph1, beta0, beta1
  for (int32_t k = 0; k < 7; ++k) ps.Phase_Values(1, rows[k], 1) = float(v[std::size_t(4 + k)]);
  ps.Phase_Values(1, kv::PS_Scale, 1) = float(v[11]);
  intensity_factors(fx);
  bool ng = false, nl = false;
  for (int32_t k = 1; k <= nref_; ++k) kv::Reflection_Params_Tof(k, 1, ng, nl);
  const kv::Refinement_Arrays& a = kv::arrays();
  const auto& refl = fx.all("refl");
  std::vector<double> fwhm;
  for (int32_t k = 1; k <= nref_; ++k) {
    SCOPED_TRACE(k);
    const auto& r = refl[std::size_t(k - 1)];
    const double d = a.REFS(k, 4, 1);
    EXPECT_NEAR(d, r[5], 1e-6 * r[5]);
    // The variable part of the time of flight; the profile adds Zero and Dtt2 d^2.
    EXPECT_NEAR(double(a.REFS(k, 2, 1)) + v[0] + v[2] * d * d, r[6], 2e-6 * r[6]);
    EXPECT_NEAR(a.REFS(k, 5, 1), r[8], 2e-6 * r[8]);
    EXPECT_NEAR(a.REFS(k, 6, 1), r[9], 2e-6 * r[9]);
    EXPECT_NEAR(a.HALFG(k, 1), r[10], 2e-6 * r[10]);
    EXPECT_EQ(a.GAM(k, 1), 0.0f);  // no Lorentzian width
    fwhm.push_back(2.35482 * std::sqrt(r[10]));
  }
  expect_structure_factors(fx);
  kv::Order_Reflections_Points(1, npts_);
  kv::point_loop(1, kv::Reflection_Params_Tof, kv::Calc_Profile_Tof, ng, nl);
  EXPECT_FALSE(ng || nl);
  expect_peaks(fx, 6, fwhm, 4e-3);  // a few 1e-3 us near 20,000 us
}

// Profiles 5 and 7 on an energy-dispersive X-ray pattern.
TEST_F(TofEdPatternTest, EdPatternsAgainstCctbxAndNumpy) {
  for (const char* name : {"p212121_ed_5", "p212121_ed_7"}) {
    SCOPED_TRACE(name);
    const kv_test::CycleCase& fx = cases().at(name);
    const auto& v = fx.at("values");
    const int32_t npr = int32_t(v[0]);
    setup(fx, "p212121_xray_anomalous", 2, float(v[14]), float(v[15]));
    ASSERT_FALSE(HasFatalFailure());
    auto& ps = kv::params();
    ps.Global_Values(kv::GS_Zero, 1) = float(v[1]);
    ps.Global_Values(kv::GS_Dtt1, 1) = float(v[2]);  // StE1
    ps.Global_Values(kv::GS_Dtt2, 1) = float(v[3]);  // StE2
    kv::pat(1).Dtt1_Total = float(v[2]);
    kv::pat(1).Dtt2_Total = float(v[3]);
    kv::pat(1).Wdt = float(v[13]);
    kv::php(1, 1).Npr = npr;
    ps.Phase_Values(1, kv::PS_U, 1) = float(v[4]);
    ps.Phase_Values(1, kv::PS_V, 1) = float(v[5]);
    ps.Phase_Values(1, kv::PS_W, 1) = float(v[6]);
    ps.Phase_Values(1, 34, 1) = float(v[7]);  // G-Size
    ps.Phase_Values(1, 17, 1) = npr == 5 ? float(v[8]) : 0.0f;  // eta0
    ps.Phase_Values(1, 15, 1) = npr == 5 ? float(v[9]) : float(v[10]);  // X
    ps.Phase_Values(1, 16, 1) = npr == 5 ? 0.0f : float(v[11]);  // Y
    ps.Phase_Values(1, kv::PS_Scale, 1) = float(v[12]);
    intensity_factors(fx);
    bool ng = false, nl = false;
    for (int32_t k = 1; k <= nref_; ++k) kv::Reflection_Params_Ed(k, 1, ng, nl);
    const kv::Refinement_Arrays& a = kv::arrays();
    const auto& refl = fx.all("refl");
    std::vector<double> fwhm;
    for (int32_t k = 1; k <= nref_; ++k) {
      SCOPED_TRACE(k);
      const auto& r = refl[std::size_t(k - 1)];
      const double d = a.REFS(k, 4, 1);
      EXPECT_NEAR(d, r[5], 1e-6 * r[5]);
      EXPECT_NEAR(double(a.REFS(k, 2, 1)) + v[1] + v[3] / (d * d), r[6], 2e-6 * r[6]);
      EXPECT_NEAR(a.REFS(k, 1, 1), r[8], 2e-6 * r[8]);
      if (npr == 7) {
        EXPECT_NEAR(a.GAM(k, 1), r[9], 2e-6);
      }
      fwhm.push_back(r[8]);
    }
    expect_structure_factors(fx);
    kv::Order_Reflections_Points(1, npts_);
    kv::point_loop(1, kv::Reflection_Params_Ed, kv::Calc_Profile_Ed, ng, nl);
    EXPECT_FALSE(ng || nl);
    expect_peaks(fx, 6, fwhm, 2e-5);  // a few 1e-6 keV near 90 keV
  }
}

}  // namespace
