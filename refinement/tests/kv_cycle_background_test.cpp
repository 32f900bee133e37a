// Backgrounds against numpy (Chebyshev, cosine, polynomial with 1/x and Debye-like terms,
// interpolation), the background of a point with a file background's transformation, and
// every background derivative against central differences of the model.
#include <cmath>
#include <string>
#include <vector>

#include "refinement/tests/kv_cycle_support.h"
#include "refinement/tests/kv_derivative_check.h"

namespace {

using kv_test::cycle_case;
using kv_test::near_scaled;

class CycleBackgroundTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv_test::allocate_small_arrays(4000, 40, 60, 8);
  }
  kv::Refinement_Arrays& a() { return kv::arrays(); }
  float& word(int32_t slot) { return kv::params().Global_Values(slot, 1); }
  void set_nba(int32_t signed_nba) {
    kv::pat(1).Nba = std::abs(signed_nba);
    kv::pat(1).Bkg_Sign = signed_nba < 0 ? -1 : 1;
  }
  void pattern_from(const kv_test::CycleCase& c) {
    kv_test::make_pattern(1, float(c.num("range", 0)), float(c.num("range", 1)), int32_t(c.num("range", 2)));
  }
};

TEST_F(CycleBackgroundTest, ModelsEqualNumpy) {
  for (const char* name : {"chebyshev", "cosine_cw", "cosine_tof", "polynomial", "polynomial_debye_cw",
                           "polynomial_debye_tof"}) {
    SCOPED_TRACE(name);
    const kv_test::CycleCase& c = cycle_case(name);
    pattern_from(c);
    set_nba(int32_t(c.num("nba")));
    kv::pat(1).Uni = int32_t(c.num("uni"));
    kv::pat(1).Bkpos = float(c.num("bkpos"));
    kv::pat(1).Lambda_Pair(1) = float(c.num("lambda"));
    kv::pat(1).Dtt1_Total = float(c.num("dtt1"));
    const auto& b = c.at("coeffs");
    double magnitude = 0;
    for (std::size_t k = 0; k < b.size(); ++k) {
      word(14 + int32_t(k)) = float(b[k]);
      magnitude += std::fabs(b[k]);
    }
    const auto& debye = c.at("debye");
    for (std::size_t k = 0; k < debye.size(); ++k) {
      word(26 + int32_t(k)) = float(debye[k]);
      if (k < 6) magnitude += std::fabs(debye[k]);
    }
    kv::compute_background(1);
    const auto& bk = c.at("bk");
    int failures = 0;
    for (std::size_t i = 0; i < bk.size() && failures < 5; ++i)
      if (!near_scaled(a().BK(int32_t(i + 1), 1), bk[i], 2e-6, magnitude, "BK(" + std::to_string(i + 1) + ")")) {
        ADD_FAILURE() << "BK(" << i + 1 << ") = " << a().BK(int32_t(i + 1), 1) << ", numpy " << bk[i];
        ++failures;
      }
  }
}

TEST_F(CycleBackgroundTest, InterpolationEqualsNumpyWithFlatEnds) {
  for (const char* name : {"interpolation_inside", "interpolation_extended", "interpolation_from_below"}) {
    SCOPED_TRACE(name);
    const kv_test::CycleCase& c = cycle_case(name);
    pattern_from(c);
    const auto& P = c.at("positions");
    const auto& H = c.at("heights");
    set_nba(int32_t(P.size()));
    kv::pat(1).Bkg_Refined_Flag = true;
    kv::pat(1).Bkg_Position.fill(0.0f);
    for (std::size_t j = 0; j < P.size(); ++j) {
      kv::pat(1).Bkg_Position(int32_t(j + 1)) = float(P[j]);
      word(14 + int32_t(j)) = float(H[j]);
    }
    kv::compute_background(1);
    const auto& bk = c.at("bk");
    for (std::size_t i = 0; i < bk.size(); ++i)
      ASSERT_TRUE(near_scaled(a().BK(int32_t(i + 1), 1), bk[i], 1e-5, 300.0, "BK(" + std::to_string(i + 1) + ")"));
    // The stores keep the control file's points.
    EXPECT_EQ(kv::pat(1).Bkg_Position(int32_t(P.size()) + 1), 0.0f);
  }
}

// A point exactly at the last background point holds its height; points closer than 1e-4
// give a flat segment at the first one's height.
TEST_F(CycleBackgroundTest, InterpolationEdgeCases) {
  kv_test::make_pattern(1, 10.0f, 1.0f, 11);  // 10 .. 20
  set_nba(3);
  kv::pat(1).Bkg_Refined_Flag = true;
  const float P[] = {10.0f, 15.0f, 15.00005f}, H[] = {100.0f, 200.0f, 50.0f};
  for (int32_t j = 1; j <= 3; ++j) {
    kv::pat(1).Bkg_Position(j) = P[j - 1];
    word(13 + j) = H[j - 1];
  }
  kv::compute_background(1);
  EXPECT_EQ(a().BK(1, 1), 100.0f);
  EXPECT_EQ(a().BK(3, 1), 140.0f);
  EXPECT_EQ(a().BK(11, 1), 50.0f);  // flat to Thmax after the last point
  kv::pat(1).Thmax = 15.00005f;     // the last point at Thmax itself
  kv::compute_background(1);
  EXPECT_EQ(a().BK(11, 1), 50.0f);
}

// A file background: the transformation of the stored column, and the cases that would read
// past the pattern or divide by zero.
TEST_F(CycleBackgroundTest, BackgroundAtPointTransformsAFileBackground) {
  kv_test::make_pattern(1, 10.0f, 0.5f, 6);
  for (int32_t i = 1; i <= 6; ++i) a().BK(i, 1) = float(10 * i);
  set_nba(-1);  // Debye-like: the stored value
  word(14) = 2.0f;
  EXPECT_EQ(kv::Background_At_Point(3, 1), 30.0f);
  set_nba(1);
  word(14) = 1.0f;
  word(15) = word(16) = word(17) = 0.0f;
  EXPECT_EQ(kv::Background_At_Point(3, 1), 30.0f);
  word(17) = 0.5f;  // one step
  EXPECT_EQ(kv::Background_At_Point(3, 1), 40.0f);
  word(14) = 2.0f;
  word(15) = 5.0f;
  EXPECT_EQ(kv::Background_At_Point(3, 1), 85.0f);
  EXPECT_EQ(kv::Background_At_Point(6, 1), 2.0f * 70.0f + 5.0f);  // extrapolates the last interval
  // Variable step: the first point is never shifted; a point at Thmin keeps its value.
  kv::data().CONST_STEP(1) = 0;
  EXPECT_EQ(kv::Background_At_Point(1, 1), 2.0f * 10.0f + 5.0f);
  a().TXV(2, 1) = 10.0f;
  EXPECT_EQ(kv::Background_At_Point(2, 1), 20.0f);
  kv::data().NPTS(1) = 1;
  EXPECT_EQ(kv::Background_At_Point(1, 1), 10.0f);
}

// Every background derivative against a central difference of the background it belongs to.
TEST_F(CycleBackgroundTest, DerivativesEqualCentralDifferences) {
  struct Model {
    const char* name;
    int32_t nba, uni;
    std::vector<int32_t> words;
  } models[] = {
      {"polynomial", 0, 0, {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
      {"debye", -1, 0, {14, 15, 26, 27, 28, 32, 33, 34}},
      {"cosine", -4, 0, {14, 15, 16, 20, 31}},
      {"cosine_tof", -4, 1, {14, 15, 31}},
      {"chebyshev", -5, 0, {14, 15, 16, 25, 37}},
      {"interpolation", 4, 0, {14, 15, 16, 17}},
      {"file", 1, 0, {14, 15, 16, 17}},
  };
  for (const Model& m : models) {
    SCOPED_TRACE(m.name);
    kv::reset_run_state();
    kv_test::allocate_small_arrays(400, 40, 60, 8);
    kv_test::make_pattern(1, 20.0f, 0.25f, 200);
    kv::pat(1).Uni = m.uni;
    kv::pat(1).Lambda_Pair(1) = 1.54f;
    kv::pat(1).Dtt1_Total = 7000.0f;
    kv::pat(1).Bkpos = 45.0f;
    set_nba(m.nba);
    for (int32_t s = 14; s <= 37; ++s) word(s) = 0.3f + 0.01f * float(s);
    word(32) = 1.7f;
    word(33) = 2.9f;
    word(34) = 3.3f;
    kv::pat(1).Bkg_Refined_Flag = m.nba == 4;
    const float pos[] = {20.0f, 40.0f, 55.0f, 60.0f};
    for (int32_t j = 1; j <= 4; ++j) kv::pat(1).Bkg_Position(j) = pos[j - 1];
    if (m.nba == 1) {
      word(14) = 1.3f;
      word(15) = 2.0f;
      word(16) = 0.01f;
      word(17) = 0.1f;
      for (int32_t i = 1; i <= 200; ++i) a().BK(i, 1) = 50.0f + 0.02f * float(i * i) * 0.1f;
    }
    kv::cycle().Bkg_Recompute(1) = m.nba != 1;
    kv::cycle().Bkg_From_File(1) = m.nba == 1;
    int32_t n = 0;
    for (int32_t s : m.words) kv::params().Global_Numbers(s, 1) = ++n;
    kv::codes().Refined_Count = n;
    const std::vector<float> file_bk(&a().BK(1, 1), &a().BK(1, 1) + 200);
    auto value_at = [&](int32_t i) {
      if (m.nba != 1) kv::compute_background(1);
      return double(kv::Background_At_Point(i, 1));
    };
    for (int32_t i : {3, 57, 120, 171}) {
      const float x = a().TXV(i, 1);
      for (int32_t k = 1; k <= n; ++k) a().DERIV(k) = 0;
      a().Y(i, 1) = 0;
      kv::cycle().Bkg_Search(2, 1) = 0;
      if (m.nba != 1) kv::compute_background(1);
      kv::point_background_and_lsq(i, 1, x, 0.0f);
      for (int32_t k = 1; k <= n; ++k) {
        const int32_t s = m.words[std::size_t(k - 1)];
        const float keep = word(s);
        const float h = std::max(std::fabs(keep) * 1e-3f, 1e-3f);
        const double numeric = kv_test::central_difference_at([&](float d) {
          word(s) = keep + d;
          const double v = value_at(i);
          word(s) = keep;
          return v;
        }, h);
        // The file background's abscissa terms take the slope at the point itself, not at
        // the transformed abscissa the interpolation reads: close on a smooth column.
        const double tol = m.nba == 1 && s >= 16 ? 0.1 : 2e-3;
        EXPECT_TRUE(near_scaled(a().DERIV(k), numeric, tol, std::max(1.0, std::fabs(numeric)),
                                "word " + std::to_string(s) + " at point " + std::to_string(i)));
      }
    }
  }
}

}  // namespace
