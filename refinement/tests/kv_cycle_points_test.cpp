// The reflections that reach each point: the packing of KR, excluded regions, the first-point
// rule, windows beyond the pattern, the overlap limit, the stops for no reflection, unusable
// asymmetry and preferred orientation, and the point loop's counts and calls.
#include <functional>
#include <string>
#include <vector>

#include "refinement/tests/kv_cycle_support.h"

namespace {

class CyclePointsTest : public kv_test::EngineTest {
 protected:
  static constexpr int32_t R = 50;  // MaxREFLX
  void SetUp() override {
    EngineTest::SetUp();
    kv_test::allocate_small_arrays(500, R, 10, 3);
    kv::runc().Nph = 1;
    kv_test::make_pattern(1, 10.0f, 0.1f, 101);  // 10 .. 20 degrees
    kv::pat(1).Wdt = 1.0f;
    kv::pat(1).AsyLim = 90.0f;
    kv::php(1, 1).Npr = 5;
  }
  // Reflections of phase 1 at the given positions with FWHM h (window +- h with Wdt 1).
  void reflections(const std::vector<float>& pos, float h) {
    kv::NREF(1, 1) = int32_t(pos.size());
    for (std::size_t k = 0; k < pos.size(); ++k) {
      const int32_t r = int32_t(k + 1);
      kv::arrays().IREFS(r, 1) = kv::irefs_code(1, 1, r, 0, 0);
      kv::arrays().REFS(r, 1, 1) = h;
      kv::arrays().REFS(r, 2, 1) = pos[k];
    }
  }
  int32_t first(int32_t i) { return kv::arrays().KR(i, 1) % R; }
  int32_t last(int32_t i) { return kv::arrays().KR(i, 1) / R % R; }
};

TEST_F(CyclePointsTest, PacksFirstAndLastWithExcludedRegionsAndTheFirstPointRule) {
  reflections({12.02f, 12.33f, 16.02f}, 0.2f);  // points 19-23, 22-26, 59-63
  kv::Pattern_Controls& c = kv::pat(1);
  c.Nex = 2;
  c.Excl_Low(1) = 15.93f;  // points 60-62
  c.Excl_High(1) = 16.07f;
  c.Excl_Low(2) = 19.53f;  // points 96 to the end
  c.Excl_High(2) = 25.0f;
  kv::Order_Reflections_Points(1, 101);
  EXPECT_EQ(kv::arrays().KR(1, 1), 0);
  EXPECT_EQ(kv::arrays().KR(19, 1), R * 1 + 1);
  EXPECT_EQ(first(22), 1);
  EXPECT_EQ(last(22), 2);
  EXPECT_EQ(first(24), 1);  // reflection 2 alone: the earliest point with a later first
  EXPECT_EQ(last(24), 2);
  EXPECT_EQ(first(25), 2);
  EXPECT_EQ(first(59), 3);
  for (int32_t i : {60, 61, 62, 96, 101}) EXPECT_EQ(kv::arrays().KR(i, 1), R) << i;
  EXPECT_EQ(first(63), 3);
  EXPECT_EQ(lines().front(), " => Ordering reflections contributing to each point for pattern:       1");
}

// The earliest point whose first reflection is 2 or more gets 1; later points keep theirs.
TEST_F(CyclePointsTest, OnlyTheEarliestPointWithALaterFirstGetsOne) {
  reflections({12.02f, 14.02f}, 0.2f);
  kv::Order_Reflections_Points(1, 101);
  EXPECT_EQ(first(19), 1);
  EXPECT_EQ(first(39), 1);
  EXPECT_EQ(first(41), 2);
}

// Windows beyond the first point: a constant step maps none of it; a variable step puts it
// on point 1 through the bisection.
TEST_F(CyclePointsTest, WindowBelowThePatternLandsOnPointOneOnlyWithAVariableStep) {
  reflections({5.0f, 15.0f}, 0.2f);
  kv::Order_Reflections_Points(1, 101);
  EXPECT_EQ(kv::arrays().KR(1, 1), 0);
  kv::data().CONST_STEP(1) = 0;
  kv::Order_Reflections_Points(1, 101);
  EXPECT_EQ(first(1), 1);
  EXPECT_EQ(last(1), 1);
}

// MaxOVERL 3: reflections 1-3 over one point pass, four stop the run with the listing lines.
TEST_F(CyclePointsTest, OverlapLimit) {
  reflections({15.0f, 15.01f, 15.02f}, 0.3f);
  EXPECT_NO_THROW(kv::Order_Reflections_Points(1, 101));
  reflections({15.0f, 15.01f, 15.02f, 15.03f}, 0.3f);
  EXPECT_THROW(kv::Order_Reflections_Points(1, 101), fio::ProgramStop);
  EXPECT_EQ(lines().back(), " => Excessive peak overlap! (see *.OUT)");
  EXPECT_EQ(sink_->events.back().text, " Excessive peak overlap");
}

TEST_F(CyclePointsTest, StopsOfTheReflectionSet) {
  struct Row {
    const char* name;
    std::function<void()> set;
    const char* box;
    const char* where = "";  // the message naming the values of the control file at fault
  } rows[] = {
      {"no reflection", [] { kv::NREF(1, 1) = 0; }, " NO REFLECTIONS FOUND -> Check your input data"},
      {"asymmetry",
       [] {
         kv::pat(1).AsyLim = 11.0f;
         kv::params().Phase_Numbers(1, kv::PS_Asy1, 1) = 3;
       },
       " Asymmetry parameters usage invalid !!",
       " => Pattern 1: Asy1 of phase 1 is refined, but the first reflection lies beyond AsyLim (11.000)"},
      {"preferred orientation", [] { kv::params().Phase_Numbers(1, 13, 1) = 2; },
       " Preferred orientation usage invalid !!",
       " => Phase 1, pattern 1: Pref2 is refined while Pref1 and Pref2 are both 0"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    kv::params().Phase_Numbers.fill(0);
    kv::pat(1).AsyLim = 90.0f;
    reflections({12.02f}, 0.2f);
    r.set();
    EXPECT_THROW(kv::Order_Reflections_Points(1, 101), fio::ProgramStop);
    EXPECT_EQ(sink_->events.back().text, r.box);
    if (*r.where == 0) continue;
    bool named = false;
    for (const auto& e : sink_->events) named = named || e.text == r.where;
    std::string all;
    for (const auto& e : sink_->events) all += "[" + e.text + "]";
    EXPECT_TRUE(named) << r.where << all;
  }
  // Asymmetry refined below AsyLim, or a preferred orientation with a value: no stop.
  kv::params().Phase_Numbers.fill(0);
  reflections({12.02f}, 0.2f);
  kv::params().Phase_Numbers(1, kv::PS_Asy1, 1) = 3;
  kv::params().Phase_Numbers(1, 13, 1) = 2;
  kv::params().Phase_Values(1, 12, 1) = 0.1f;
  EXPECT_NO_THROW(kv::Order_Reflections_Points(1, 101));
}

// The point loop: excluded points skipped and counted nowhere, points without reflections
// counted in Nin and computed only with a recomputed background, reflection parameters once
// each in increasing order before the first point they reach.
TEST_F(CyclePointsTest, PointLoopCountsAndCalls) {
  reflections({12.02f, 12.33f, 16.02f}, 0.2f);
  kv::pat(1).Nex = 1;
  kv::pat(1).Excl_Low(1) = 19.03f;
  kv::pat(1).Excl_High(1) = 25.0f;
  kv::Order_Reflections_Points(1, 101);
  for (bool recompute : {false, true}) {
    SCOPED_TRACE(recompute);
    kv::Cycle_State& cs = kv::cycle();
    cs.Nin(1) = cs.Nc(1) = 0;
    cs.Bkg_Recompute(1) = recompute;
    std::vector<int32_t> params, points;
    bool g = false, l = false;
    kv::point_loop(
        1, [&](int32_t r, int32_t, bool&, bool&) { params.push_back(r * 1000 + int32_t(points.size())); },
        [&](int32_t& i, int32_t, float) { points.push_back(i); }, g, l);
    EXPECT_EQ(cs.Nin(1), 90);  // points 91 .. 101 excluded
    int32_t with = 0;
    for (int32_t i = 1; i <= 101; ++i)
      if (kv::arrays().KR(i, 1) != 0 && kv::arrays().KR(i, 1) != R) ++with;
    EXPECT_EQ(cs.Nc(1), with);
    EXPECT_EQ(int32_t(points.size()), recompute ? 90 : with);
    // Once each, in order, just before the first point each reaches (points 19, 22, 59).
    ASSERT_EQ(params.size(), 3u);
    const int32_t before[3] = {recompute ? 18 : 0, recompute ? 21 : 3, recompute ? 58 : 8};
    for (int32_t r = 0; r < 3; ++r) {
      EXPECT_EQ(params[std::size_t(r)] / 1000, r + 1);
      EXPECT_EQ(params[std::size_t(r)] % 1000, before[r]) << "reflection " << r + 1;
    }
  }
}

}  // namespace

namespace {

// Windows by the pattern's kind: the split pseudo-Voigt's right side, the time-of-flight
// exponential tails (profile 7 keeps W H), and a phase-9 reflection's negative code word.
TEST_F(CyclePointsTest, WindowsOfSplitPseudoVoigtTimeOfFlightAndPhaseNine) {
  reflections({15.02f}, 0.2f);
  kv::php(1, 1).Npr = 11;
  kv::arrays().HALFL(1, 1) = 1.0f;  // right side 1.0: points 49 .. 61
  kv::Order_Reflections_Points(1, 101);
  EXPECT_EQ(kv::arrays().KR(48, 1), 0);
  EXPECT_EQ(last(49), 1);
  EXPECT_EQ(last(61), 1);
  EXPECT_EQ(kv::arrays().KR(62, 1), 0);

  kv::pat(1).Uni = 1;
  kv::php(1, 1).Npr = 9;
  kv::arrays().REFS(1, 4, 1) = 1.0f;
  kv::arrays().REFS(1, 5, 1) = 1.3862944f / 0.3f;  // left tail 0.3
  kv::arrays().REFS(1, 6, 1) = 1.3862944f / 0.8f;  // right tail 0.8
  kv::Order_Reflections_Points(1, 101);
  EXPECT_EQ(kv::arrays().KR(45, 1), 0);  // 15.02 - 0.5 = 14.52: from point 46
  EXPECT_EQ(last(46), 1);
  EXPECT_EQ(last(61), 1);                // 15.02 + 1.0 = 16.02: to point 61
  EXPECT_EQ(kv::arrays().KR(62, 1), 0);
  kv::php(1, 1).Npr = 7;
  kv::Order_Reflections_Points(1, 101);
  EXPECT_EQ(kv::arrays().KR(48, 1), 0);  // W H on both sides: points 49 .. 53
  EXPECT_EQ(last(49), 1);
  EXPECT_EQ(last(53), 1);
  EXPECT_EQ(kv::arrays().KR(54, 1), 0);

  kv::pat(1).Uni = 0;
  kv::runc().Nph = 9;
  kv::NREF(1, 1) = 0;
  kv::NREF(9, 1) = 1;
  kv::php(9, 1).Npr = 5;
  kv::arrays().IREFS(1, 1) = kv::irefs_code(9, 1, 1, 1, 1);
  ASSERT_LT(kv::arrays().IREFS(1, 1), 0);
  kv::Order_Reflections_Points(1, 101);
  EXPECT_EQ(last(52), 1);
}

// The constant-wavelength path by the pattern's calculation mode.
TEST_F(CyclePointsTest, DispatchByCalculationMode) {
  reflections({15.02f}, 0.2f);
  kv::Order_Reflections_Points(1, 101);
  std::string used;
  kv::CycleLinks& l = kv::cycle_links();
  l = kv::CycleLinks{};
  l.Calc_Profile_Cw = [&](int32_t&, int32_t, float) { used = "general"; };
  l.Calc_Profile_Cw_Fast = [&](int32_t&, int32_t, float) { used = "fast"; };
  l.Calc_Profile_Pv = [&](int32_t&, int32_t, float) { used = "pv"; };
  const std::pair<int32_t, const char*> rows[] = {{0, "general"}, {1, "fast"}, {5, "fast"}, {6, "general"},
                                                  {10, "pv"},     {11, "pv"},  {15, "pv"}};
  for (const auto& [mode, path] : rows) {
    kv::setup().Cal_Mode_Patt(1) = mode;
    used.clear();
    bool g = false, lo = false;
    kv::Profile_Path_Dispatch(1, g, lo);
    EXPECT_EQ(used, path) << "mode " << mode;
  }
  l = kv::CycleLinks{};
}

}  // namespace
