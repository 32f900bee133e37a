// The calculated profile of a nuclear phase on the general constant-wavelength path, point by
// point, against an independent computation (tools/gen_cw_pattern_fixture.py): a neutron
// pattern of PbSO4 and an X-ray pattern of a P2(1)2(1)2(1) structure with f' and f'', from
// cctbx's direct-summation |F|^2 (the Friedel mean for X-rays), cctbx's multiplicities, numpy's
// 2theta and Lorentz-polarisation factor and pseudo-Voigt peaks. The engine's side is the
// nuclear kernel with the structure's atoms, lengths or form factors, the library's
// multiplicity and the reflection module's Lorentz-polarisation factor. The fast and
// pseudo-Voigt paths give the general path's profile with the same kernel.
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
  static const auto m = kv_test::read_cases("cw_pattern_fixture.txt");
  return m;
}

class CwPatternTest : public kv_test::SfacTest {
 protected:
  void check(const std::string& name, const std::string& source, int32_t job);
};

TEST_F(CwPatternTest, NeutronPatternAgainstCctbxAndNumpy) { check("neutron", "pbso4_neutron", 1); }
TEST_F(CwPatternTest, XrayPatternAgainstCctbxAndNumpy) { check("xray", "p212121_xray_anomalous", 0); }

void CwPatternTest::check(const std::string& name, const std::string& source, int32_t job) {
  SCOPED_TRACE(name);
  const kv_test::CycleCase& fx = cases().at(name);
  const auto& v = fx.at("values");
  const auto& refl = fx.all("refl");
  const auto& xs = fx.at("x");
  const auto& want = fx.at("yc");
  const int32_t npts = int32_t(xs.size()), nref = int32_t(refl.size());
  kv::Deallocate_Refinement_Arrays();
  kv_test::allocate_small_arrays(npts + 10, nref + 10, 4, 64, 2);
  kv_test::SfacCase structure;
  for (const auto& c : kv_test::read_sfac_cases())
    if (c.name == source) structure = c;
  ASSERT_FALSE(structure.atoms.empty());
  load_case(structure, 1);
  kv::ph(1).Jbt = 0;
  kv_test::make_pattern(1, float(xs[0]), 0.05f, npts);
  ASSERT_FALSE(HasFatalFailure());
  kv::Pattern_Controls& pc = kv::pat(1);
  pc.Job = job;  // 1 neutrons, 0 X-rays, constant wavelength
  pc.Cthm = float(v[7]);
  pc.Lambda_Pair(1) = pc.Lambda_Pair(2) = float(v[0]);
  pc.Lambda_Weight(1) = 1.0f;
  pc.Wdt = float(v[6]);
  pc.AsyLim = 0.0f;
  kv::php(1, 1).Npr = 5;
  auto& ps = kv::params();
  ps.Phase_Values(1, kv::PS_U, 1) = float(v[1]);
  ps.Phase_Values(1, kv::PS_V, 1) = float(v[2]);
  ps.Phase_Values(1, kv::PS_W, 1) = float(v[3]);
  ps.Phase_Values(1, kv::PS_Shape1, 1) = float(v[4]);
  ps.Phase_Values(1, kv::PS_Scale, 1) = float(v[5]);
  for (int32_t i = 0; i < 3; ++i)
    ps.Phase_Values(1, kv::PS_Cell_A + i, 1) = 1.0f / (structure.cell[std::size_t(i)] * structure.cell[std::size_t(i)]);
  kv::Refinement_Arrays& a = kv::arrays();
  kv::NREF(1, 1) = nref;
  const float lam = float(v[0]);
  for (int32_t k = 1; k <= nref; ++k) {
    const auto& r = refl[std::size_t(k - 1)];
    const murv::Vec3i h{int32_t(r[0]), int32_t(r[1]), int32_t(r[2])};
    a.IREFS(k, 1) = kv::irefs_code(1, 1, h[0], h[1], h[2]);
    a.MLT(k, 1) = murv::hkl_multi(h, kv::ph(1).Phase_SpaceGroup, true);
    EXPECT_EQ(a.MLT(k, 1), int32_t(r[4])) << h[0] << " " << h[1] << " " << h[2];
    float Q = 0;
    for (int32_t i = 0; i < 3; ++i) Q += float(h[std::size_t(i)] * h[std::size_t(i)]) * ps.Phase_Values(1, 6 + i, 1);
    const float sinth = lam * std::sqrt(Q) / 2, costh = std::sqrt(1 - sinth * sinth);
    float L = 0;
    kv::Lorentz_Polar_Absorption(1, 1, 1 / std::sqrt(Q), sinth, costh, float(r[5]), L, 1);
    EXPECT_NEAR(L, r[6], 2e-6 * r[6]);
    a.REFS(k, 3, 1) = float(a.MLT(k, 1)) * L;
  }
  bool ng = false, nl = false;
  for (int32_t k = 1; k <= nref; ++k) kv::Reflection_Params_Cw(k, 1, ng, nl);
  for (int32_t k = 1; k <= nref; ++k) {
    // Single-precision positions: a few units in the last place of 2theta.
    EXPECT_NEAR(a.REFS(k, 2, 1), refl[std::size_t(k - 1)][5], 2e-5) << k;
    EXPECT_NEAR(a.REFS(k, 1, 1), refl[std::size_t(k - 1)][7], 2e-6) << k;
  }
  // The kernel's F2 against cctbx's |F|^2.
  double fmax = 0;
  for (const auto& r : refl) fmax = std::max(fmax, r[3]);
  for (int32_t k = 1; k <= nref; ++k) {
    const double f = refl[std::size_t(k - 1)][3];
    EXPECT_NEAR(a.FF(k, 1), f, 2e-5 * f + 2e-8 * fmax) << k;
  }
  kv::Order_Reflections_Points(1, npts);
  kv::point_loop(1, kv::Reflection_Params_Cw, kv::Calc_Profile_Cw, ng, nl);
  // The points at the peaks (within 0.15 FWHM of a centre): 1e-4 relative (the float kernel
  // holds F2 of weak reflections to about 1e-4 of cctbx's), plus what the single-precision
  // rounding of a position (up to 2e-5 degrees) moves the profile there.
  int32_t compared = 0;
  for (int32_t i = 1; i <= npts; ++i) {
    bool peak = false;
    for (const auto& r : refl) peak = peak || std::fabs(xs[std::size_t(i - 1)] - r[5]) < 0.15 * r[7];
    if (!peak) continue;
    ++compared;
    const double w = want[std::size_t(i - 1)];
    const double slope = (want[std::size_t(i)] - want[std::size_t(i - 2)]) / (
        xs[std::size_t(i)] - xs[std::size_t(i - 2)]);
    EXPECT_NEAR(a.YC(i, 1), w, 1e-4 * w + 2e-5 * std::fabs(slope)) << "2theta " << xs[std::size_t(i - 1)];
  }
  EXPECT_GT(compared, 40);
  // With the real kernel the fast path (this Npr 5 pattern) and the pseudo-Voigt path (the same
  // phase as Npr 7) give the general path's YC.
  auto same = [&](const std::vector<float>& ref, const char* what) {
    double top = 0;
    for (float y : ref) top = std::max(top, double(y));
    for (int32_t i = 1; i <= npts; ++i)
      EXPECT_NEAR(a.YC(i, 1), ref[std::size_t(i - 1)], 1e-5 * std::fabs(double(ref[std::size_t(i - 1)])) + 1e-7 * top)
          << what << " at 2theta " << xs[std::size_t(i - 1)];
  };
  std::vector<float> general(static_cast<std::size_t>(npts), 0.0f);
  for (int32_t i = 1; i <= npts; ++i) general[std::size_t(i - 1)] = a.YC(i, 1);
  kv::point_loop(1, kv::Reflection_Params_Cw_Fast, kv::Calc_Profile_Cw_Fast, ng, nl);
  same(general, "fast path");
  kv::php(1, 1).Npr = 7;
  ps.Phase_Values(1, kv::PS_Y, 1) = 0.03f;
  for (int32_t k = 1; k <= nref; ++k) kv::Reflection_Params_Cw(k, 1, ng, nl);
  kv::Order_Reflections_Points(1, npts);
  kv::point_loop(1, kv::Reflection_Params_Cw, kv::Calc_Profile_Cw, ng, nl);
  for (int32_t i = 1; i <= npts; ++i) general[std::size_t(i - 1)] = a.YC(i, 1);
  kv::point_loop(1, kv::Reflection_Params_Pv, kv::Calc_Profile_Pv, ng, nl);
  same(general, "pseudo-Voigt path");
}

}  // namespace
