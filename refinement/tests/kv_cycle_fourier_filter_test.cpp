// The background by Fourier filtering: four patterns against numpy's rfft/irfft of the same
// zero-filled residual with the same taper (tools/gen_fourier_filter_fixtures.py), a window of
// 0 returning the residual itself, the factors of the harmonics at w = e/4, and the stop when
// the transform does not fit the work array.
#include <cmath>
#include <string>
#include <vector>

#include "refinement/tests/kv_cycle_support.h"

namespace {

class FourierFilterTest : public kv_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    kv_test::allocate_small_arrays(400, 10, 4, 4);
  }
  // Pattern 1 from a fixture case; returns the number of points.
  int32_t load(const kv_test::CycleCase& c) {
    const int32_t n = int32_t(c.num("npts"));
    kv::Pattern_Controls& p = kv::pat(1);
    p.Thmin = float(c.num("range", 0));
    p.Step = float(c.num("range", 1));
    p.Fourier_Window = float(c.num("window"));
    kv::data().NPTS(1) = n;
    kv::data().CONST_STEP(1) = int32_t(c.num("const"));
    p.Nex = 0;
    if (c.rows.count("excl"))
      for (const auto& r : c.all("excl")) {
        ++p.Nex;
        p.Excl_Low(p.Nex) = float(r[0]);
        p.Excl_High(p.Nex) = float(r[1]);
      }
    kv::Refinement_Arrays& a = kv::arrays();
    for (int32_t i = 1; i <= n; ++i) {
      const std::size_t u = std::size_t(i - 1);
      a.TXV(i, 1) = float(c.at("x")[u]);
      a.Y(i, 1) = float(c.at("y")[u]);
      a.YC(i, 1) = float(c.at("yc")[u]);
      a.BK(i, 1) = float(c.at("bk")[u]);
    }
    p.Thmax = a.TXV(n, 1);
    return n;
  }
  static int32_t work(int32_t n) { return 4 * (int32_t(std::lround(kv::pat(1).Fourier_Window)) + n); }
};

TEST_F(FourierFilterTest, EqualsNumpyTransformsWithTheSameTaper) {
  const auto cases = kv_test::read_cases("fourier_filter_fixtures.txt");
  ASSERT_EQ(cases.size(), 4u);
  for (const auto& [name, c] : cases) {
    const int32_t n = load(c);
    kv::Fourier_Filter_Background(1, work(n));
    double big = 0;
    for (double v : c.at("bk_after")) big = std::max(big, std::fabs(v));
    for (int32_t i = 1; i <= n; ++i)
      EXPECT_TRUE(kv_test::near_scaled(kv::arrays().BK(i, 1), c.at("bk_after")[std::size_t(i - 1)], 2e-6, big,
                                       name + " point " + std::to_string(i)));
  }
}

// w = 0 keeps every harmonic: BK becomes Y - YC outside the excluded regions and keeps its
// value inside them.
TEST_F(FourierFilterTest, ZeroWindowReturnsTheResidual) {
  const auto cases = kv_test::read_cases("fourier_filter_fixtures.txt");
  const kv_test::CycleCase& c = cases.at("excluded_middle");
  const int32_t n = load(c);
  kv::pat(1).Fourier_Window = 0.0f;
  kv::Fourier_Filter_Background(1, work(n));
  const kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t i = 1; i <= n; ++i) {
    const float x = a.TXV(i, 1);
    const bool inside = (x >= 12.0f - 0.025f && x <= 12.6f + 0.025f);
    const float want = inside ? float(c.at("bk")[std::size_t(i - 1)]) : a.Y(i, 1) - a.YC(i, 1);
    EXPECT_NEAR(a.BK(i, 1), want, 2e-3f) << i;
  }
}

// At w = e/4 harmonics 1, 2, 3 keep 15/16, 3/4 and 7/16 of their amplitude, the others none.
TEST_F(FourierFilterTest, HarmonicFactorsAtAQuarterOfTheLength) {
  constexpr int32_t npts = 64, m = 2 * npts, e = 256, N = e / 2;
  const float w = float(e) / 4.0f;
  const float keep[6] = {0.0f, 15.0f / 16.0f, 0.75f, 7.0f / 16.0f, 0.0f, 0.0f};
  for (int32_t k = 1; k <= 5; ++k) {
    std::vector<float> a(std::size_t(e) + 1, 0.0f);
    for (int32_t i = 1; i <= N; ++i) a[std::size_t(i)] = std::cos(6.2831853f * float(k * (i - 1)) / float(N));
    kv::Fft_Lowpass_Filter(a.data(), m, w, e, e);
    for (int32_t i = 1; i <= N; ++i)
      EXPECT_NEAR(2.0f * a[std::size_t(i)], keep[k] * std::cos(6.2831853f * float(k * (i - 1)) / float(N)), 2e-6f)
          << "harmonic " << k << " point " << i;
  }
}

TEST_F(FourierFilterTest, TooManyPointsStops) {
  const auto cases = kv_test::read_cases("fourier_filter_fixtures.txt");
  const int32_t n = load(cases.at("plain"));
  const std::vector<float> before(&kv::arrays().BK(1, 1), &kv::arrays().BK(1, 1) + n);
  EXPECT_THROW(kv::Fourier_Filter_Background(1, 2 * n), fio::ProgramStop);
  EXPECT_NE(sink_->events.back().text.find("=> Too many points for Fourier filtering!"), std::string::npos);
  for (int32_t i = 1; i <= n; ++i) EXPECT_EQ(kv::arrays().BK(i, 1), before[std::size_t(i - 1)]);
}

}  // namespace
