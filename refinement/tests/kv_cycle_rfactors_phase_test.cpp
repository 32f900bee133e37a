// The Bragg and RF factors of a phase against a numpy partition of a synthetic pattern, the
// listing lines, and the intensity extraction of profile matching (|Jbt| 2), which returns the
// true intensities of the resolved reflections and the sum of an exact overlap.
#include <cmath>
#include <string>
#include <vector>

#include "refinement/tests/kv_profile_support.h"

namespace {

const std::map<std::string, kv_test::CycleCase>& cases() {
  static const auto m = kv_test::read_cases("rfactor_fixtures.txt");
  return m;
}

class RfactorsPhaseTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const auto& pt = cases().at("pattern");
    const auto& rf = cases().at("reflections");
    npts_ = int32_t(pt.at("x").size());
    nref_ = int32_t(rf.at("pos").size());
    kv_test::allocate_small_arrays(npts_ + 10, 40, 4, 8);
    kv_test::make_pattern(1, float(pt.at("x")[0]), 0.02f, npts_);
    kv::runc().Nph = 1;
    kv::php(1, 1).Contrib = 1;
    kv::php(1, 1).Npr = 5;
    kv::ph(1).Jbt = 0;
    const auto& s = rf.at("scalars");
    kv::pat(1).Wdt = float(s[2]);
    kv::pat(1).AsyLim = 0.0f;
    kv::params().Phase_Values(1, kv::PS_Shape1, 1) = float(s[0]);
    kv::params().Phase_Values(1, kv::PS_Scale, 1) = float(s[1]);
    kv::reflections().NREF(1, 1) = nref_;
    kv::Refinement_Arrays& a = kv::arrays();
    float ymax = 0;
    for (int32_t i = 1; i <= npts_; ++i) {
      a.Y(i, 1) = float(pt.at("yobs")[std::size_t(i - 1)]);
      a.YC(i, 1) = float(pt.at("yc")[std::size_t(i - 1)]);
      a.BK(i, 1) = float(s[3]);
      a.KR(i, 1) = 40 * nref_ + 1;
      ymax = std::max(ymax, a.Y(i, 1));
    }
    kv::data().YMAX(1) = ymax;
    for (int32_t k = 1; k <= nref_; ++k) {
      a.IREFS(k, 1) = kv::irefs_code(1, 1, k, 0, 0);
      a.REFS(k, 1, 1) = float(rf.at("fwhm")[std::size_t(k - 1)]);
      a.REFS(k, 2, 1) = float(rf.at("pos")[std::size_t(k - 1)]);
      a.REFS(k, 3, 1) = float(rf.at("q")[std::size_t(k - 1)]);
      a.FF(k, 1) = float(rf.at("calc")[std::size_t(k - 1)]);
      a.CORR(k, 1) = 1.0f;
    }
  }
  // YC from the current FF (the forward model of the fixture).
  void recompute_yc() {
    kv::Refinement_Arrays& a = kv::arrays();
    kv::Peak_Block& b = kv::cycle().Peak;
    b.Iph = 1;
    kv::cycle().Shape_Now(1, 1) = kv::params().Phase_Values(1, kv::PS_Shape1, 1);
    const float scale = kv::params().Phase_Values(1, kv::PS_Scale, 1), W = kv::pat(1).Wdt;
    for (int32_t i = 1; i <= npts_; ++i) {
      float y = 0;
      for (int32_t k = 1; k <= nref_; ++k) {
        const float H = a.REFS(k, 1, 1), d = a.TXV(i, 1) - a.REFS(k, 2, 1);
        const float t = d * d / (H * H);
        if (t > W * W) continue;
        b.Hw = H;
        y += a.FF(k, 1) * scale * a.REFS(k, 3, 1) * kv::Profile_Value(1, 5, t, 0.0f);
      }
      a.YC(i, 1) = y;
    }
  }
  int32_t npts_ = 0, nref_ = 0;
};

TEST_F(RfactorsPhaseTest, BraggAndRfAgainstNumpy) {
  kv_test::Temp_Dir dir;
  auto& u = kv::front().Units;
  ASSERT_TRUE(u.open(kv::Unit_Listing, "listing.txt", fio::OpenMode::Replace).ok());
  kv::Calc_Rfactors_Phase(1, 0);
  u.close(kv::Unit_Listing);
  const auto& want = cases().at("factors").at("rb_rf");
  const float rb = kv::php(1, 1).R_BRAGG_PHASE;
  EXPECT_NEAR(rb, want[0], 2e-4 * want[0]);
  const auto text = kv_test::split_lines(kv_test::read_text("listing.txt"));
  ASSERT_EQ(text.size(), 5u);
  EXPECT_EQ(text[1], " => ---------> Pattern#  1");
  EXPECT_EQ(text[2], " => Phase:  1");
  EXPECT_EQ(text[3], fio::line("(a,g10.3)", " =>    Bragg R-factor:", rb));
  EXPECT_EQ(text[4], fio::line("(a,g10.3)", " =>    RF-factor     :", float(want[1])));
  // Profile-matching FF is unchanged for a structure phase.
  EXPECT_EQ(kv::arrays().FF(1, 1), float(cases().at("reflections").at("calc")[0]));
  // A magnetic phase: one line.
  kv::ph(1).Jbt = -1;
  ASSERT_TRUE(u.open(kv::Unit_Listing, "listing.txt", fio::OpenMode::Replace).ok());
  kv::Calc_Rfactors_Phase(1, 0);
  u.close(kv::Unit_Listing);
  const auto mag = kv_test::split_lines(kv_test::read_text("listing.txt"));
  ASSERT_EQ(mag.size(), 4u);
  EXPECT_EQ(mag[3], fio::line("(a,g10.3)", " => Magnetic R-factor:", rb));
}

// Without a listing asked, nothing is written; a phase outside the pattern, or all its
// reflections in an excluded region, gives 0.
TEST_F(RfactorsPhaseTest, NoListingExcludedAndEmpty) {
  kv::pat(1).Nex = 1;
  kv::pat(1).Excl_Low(1) = 10.0f;
  kv::pat(1).Excl_High(1) = 50.0f;
  kv::Calc_Rfactors_Phase(0, 0);
  EXPECT_EQ(kv::php(1, 1).R_BRAGG_PHASE, 0.0f);
  kv::pat(1).Nex = 0;
  kv::reflections().NREF(1, 1) = 0;
  kv::Calc_Rfactors_Phase(0, 0);
  EXPECT_EQ(kv::php(1, 1).R_BRAGG_PHASE, 0.0f);
}

// Profile matching: repeated partitions converge to the true intensities of the resolved
// reflections within 1 % of the strongest; the pair at one position shares its sum.
TEST_F(RfactorsPhaseTest, ExtractionReturnsTrueIntensities) {
  kv::ph(1).Jbt = 2;
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t k = 1; k <= nref_; ++k) a.FF(k, 1) = 100.0f;
  recompute_yc();
  for (int32_t cycle = 0; cycle < 60; ++cycle) {
    kv::Calc_Rfactors_Phase(0, 0);
    recompute_yc();
  }
  const auto& tr = cases().at("reflections").at("true");
  const float scale = kv::params().Phase_Values(1, kv::PS_Scale, 1);
  double strongest = 0;
  for (double v : tr) strongest = std::max(strongest, v);
  auto I = [&](int32_t k) { return double(a.FF(k, 1) * scale * a.REFS(k, 3, 1)); };
  for (int32_t k = 1; k <= nref_; ++k) {
    if (k == 5 || k == 6) continue;  // 27.9 twice
    EXPECT_NEAR(I(k), tr[std::size_t(k - 1)], 0.01 * strongest) << k;
  }
  EXPECT_NEAR(I(5) + I(6), tr[4] + tr[5], 0.01 * strongest);
  EXPECT_LT(kv::php(1, 1).R_BRAGG_PHASE, 0.5f);
}

// Two wavelengths: the lambda-2 copy takes the FF of its lambda-1 reflection.
TEST_F(RfactorsPhaseTest, SecondWavelengthCopiesFf) {
  kv::ph(1).Jbt = -2;
  kv::Refinement_Arrays& a = kv::arrays();
  a.IREFS(4, 1) = kv::irefs_code(1, 2, 2, 0, 0);  // the lambda-2 copy of reflection 2
  kv::Calc_Rfactors_Phase(0, 0);
  EXPECT_EQ(a.FF(4, 1), a.FF(2, 1));
  EXPECT_NE(a.FF(2, 1), float(cases().at("reflections").at("calc")[1]));
}

}  // namespace
