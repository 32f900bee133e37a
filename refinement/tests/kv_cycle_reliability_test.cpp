// Reliability factors: every sum and factor of both point sets and Scor against numpy, Scor's
// examples (alternating residuals, a run of one sign), the guards against empty sums and no
// degrees of freedom, and the listing, summary and R-factor file records against gfortran.
#include <cmath>
#include <string>
#include <vector>

#include "refinement/tests/kv_cycle_support.h"

namespace {

using kv_test::cycle_case;
using kv_test::near_scaled;

class CycleReliabilityTest : public kv_test::EngineTest {
 protected:
  static constexpr int32_t R = 20000;  // MaxREFLX of the fixture's KR values
  void SetUp() override {
    EngineTest::SetUp();
    kv_test::allocate_small_arrays(20100, R, 20, 4);
    kv::runc().NCY = 5;
  }
  kv::Refinement_Arrays& a() { return kv::arrays(); }
  void load(const kv_test::CycleCase& c) {
    const int32_t npts = int32_t(c.num("range", 2));
    kv_test::make_pattern(1, float(c.num("range", 0)), float(c.num("range", 1)), npts);
    kv::codes().Refined_Count = int32_t(c.num("npar", 0));
    kv::dims().npatt = int32_t(c.num("npar", 1));
    const auto& ex = c.at("excluded");
    kv::pat(1).Nex = int32_t(ex.size() / 2);
    for (std::size_t r = 0; r < ex.size() / 2; ++r) {
      kv::pat(1).Excl_Low(int32_t(r + 1)) = float(ex[2 * r]);
      kv::pat(1).Excl_High(int32_t(r + 1)) = float(ex[2 * r + 1]);
    }
    for (int32_t i = 1; i <= npts; ++i) {
      const std::size_t k = std::size_t(i - 1);
      a().Y(i, 1) = float(c.at("yobs")[k]);
      a().YC(i, 1) = float(c.at("ycalc")[k]);
      a().BK(i, 1) = float(c.at("bk")[k]);
      a().VAR(i, 1) = float(c.at("var")[k]);
      a().KR(i, 1) = int32_t(c.at("kr")[k]);
    }
    kv::cycle().Nin(1) = int32_t(c.num("all", 0));
    kv::cycle().Nc(1) = int32_t(c.num("bragg", 0));
  }
};

// The fixture's order of the values of one set.
const char* const Keys[] = {"n",      "sum_ydif", "sum_yobs", "sum_ycal", "sum_ynet", "residual", "sum_wyobs2",
                            "sum_wynet2", "x",    "dev",      "dw",       "rp",       "rwp",      "rp_b",
                            "rwp_b",  "dof",      "rexp",     "chi2",     "rexp_b",   "chi2_b",   "dev_star",
                            "q_d",    "n_sigma"};

std::vector<double> values_of(const kv::ReliabilitySet& s) {
  return {double(s.N),      s.Sum_Ydif, s.Sum_Yobs, s.Sum_Ycal, s.Sum_Ynet, s.Residual, s.Sum_wYobs2, s.Sum_wYnet2,
          s.X_Term,         s.Deviance, s.DW,       s.Rp,       s.Rwp,      s.Rp_B,     s.Rwp_B,      double(s.Dof),
          s.Rexp,           s.Chi2,     s.Rexp_B,   s.Chi2_B,   s.Dev_Star, s.Q_D,      s.N_Sigma};
}

TEST_F(CycleReliabilityTest, SumsFactorsAndScorEqualNumpy) {
  for (const char* name : {"reliability_one_pattern", "reliability_two_patterns"}) {
    SCOPED_TRACE(name);
    const kv_test::CycleCase& c = cycle_case(name);
    load(c);
    kv::Scor_Factor(1, 5, 0);  // the last cycle: Scor too
    kv::Rfactor_Stats_Pattern(1);
    const kv::PatternReliability& rel = kv::cycle().Reliability(1);
    for (int set = 0; set < 2; ++set) {
      const std::vector<double> got = values_of(set == 0 ? rel.All : rel.Bragg);
      const std::vector<double>& want = c.at(set == 0 ? "all" : "bragg");
      for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_TRUE(near_scaled(got[k], want[k], 2e-5, std::max(std::fabs(want[k]), 1e-3),
                                std::string(set == 0 ? "all " : "bragg ") + Keys[k]));
    }
    EXPECT_TRUE(near_scaled(rel.Scor, c.num("scor"), 2e-5, c.num("scor"), "Scor"));
    EXPECT_EQ(kv::cycle().S_Pattern(1), rel.All.Residual);
    EXPECT_EQ(kv::cycle().Chi2_Pattern(1), rel.All.Chi2);
  }
}

// Scor: residuals alternating in sign at every Bragg point give sqrt(sum w d^2 of the points
// between the first and the last / S_B); a run of one sign gives more than 1. Not computed before the last cycle.
TEST_F(CycleReliabilityTest, ScorExamples) {
  kv_test::make_pattern(1, 10.0f, 0.1f, 40);
  for (int32_t i = 1; i <= 40; ++i) {
    a().KR(i, 1) = R + 1;
    a().YC(i, 1) = 100.0f;
    a().VAR(i, 1) = 4.0f;
  }
  kv::cycle().Nin(1) = kv::cycle().Nc(1) = 40;
  double s_all = 0, s_but_last = 0;
  for (int32_t i = 1; i <= 40; ++i) {
    const float d = (i % 2 ? 1.0f : -1.0f) * (1.0f + 0.1f * float(i));
    a().Y(i, 1) = 100.0f + d;
    s_all += double(d) * double(d) / 4.0;
    if (i > 1 && i < 40) s_but_last += double(d) * double(d) / 4.0;
  }
  kv::Scor_Factor(1, 4, 0);
  EXPECT_EQ(kv::cycle().Reliability(1).Scor, 0.0f);
  kv::Scor_Factor(1, 4, 123);
  EXPECT_NEAR(kv::cycle().Reliability(1).Scor, std::sqrt(s_but_last / s_all), 1e-5);
  for (int32_t i = 1; i <= 40; ++i) a().Y(i, 1) = 103.0f;
  kv::Scor_Factor(1, 5, 0);
  EXPECT_GT(kv::cycle().Reliability(1).Scor, 3.0f);
}

// No counted point or no degrees of freedom: zeros with a warning, never Inf or NaN.
TEST_F(CycleReliabilityTest, EmptySumsAndNoDegreesOfFreedomGiveZero) {
  kv_test::make_pattern(1, 10.0f, 0.1f, 5);
  kv::pat(1).Nex = 1;
  kv::pat(1).Excl_Low(1) = 0.0f;
  kv::pat(1).Excl_High(1) = 30.0f;
  kv::Scor_Factor(1, 5, 0);
  kv::Rfactor_Stats_Pattern(1);
  for (double v : values_of(kv::cycle().Reliability(1).All)) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(kv::cycle().Reliability(1).All.Rp, 0.0f);
  EXPECT_EQ(kv::cycle().Reliability(1).Scor, 0.0f);
  kv::ReliabilitySet& s = kv::cycle().Reliability(1).All;
  s = kv::ReliabilitySet{};
  s.N = 3;
  s.Sum_wYobs2 = s.Sum_wYnet2 = 10.0f;
  s.Rwp = 5.0f;
  kv::codes().Refined_Count = 3;
  kv::Rfactor_Stats_Pattern(1);
  EXPECT_EQ(s.Dof, 0);
  EXPECT_EQ(s.Rexp, 0.0f);
  EXPECT_EQ(s.Chi2, 0.0f);
  EXPECT_EQ(s.Q_D, 0.0f);
}

// The records of both point sets in the listing, the summary and the R-factor file.
TEST_F(CycleReliabilityTest, ListingSummaryAndRpaRecordsEqualGfortran) {
  kv_test::Temp_Dir dir;
  fio::UnitTable& u = kv::front().Units;
  ASSERT_TRUE(u.open(kv::Unit_Listing, "listing.txt", fio::OpenMode::Replace).ok());
  ASSERT_TRUE(u.open(kv::Unit_Summary, "summary.txt", fio::OpenMode::Replace).ok());
  ASSERT_TRUE(u.open(2, "rpa.txt", fio::OpenMode::Replace).ok());
  kv::runc().NCY = 10;
  kv::runc().Rpa = 1;
  kv::cycle().Condition_Estimate = 2.5e8f;
  const double v[2][22] = {
      {2830, 41234.5, 912345.0, 905000.25, 700123.0, 5432.1, 1.25e7, 3.5e5, 1.5e5, 3.21, 1.2345, 4.52, 0.0456, 12.345,
       9.87, 2795, 8.9, 1234.5, 0.0891, 0.75, 1.9876, 12.5},
      {1900, 30000.0, 800000.0, 790000.0, 600000.0, 4000.0, 9.0e6, 2.0e5, 99.5, 0.052, 1.5, 3.75, 5.5, 15.0, 10.25,
       1865, 7.125, 0.5959, 9.5, 1.1, 1.95, -3.25}};
  for (int k = 0; k < 2; ++k) {
    kv::ReliabilitySet& s = k == 0 ? kv::cycle().Reliability(2).All : kv::cycle().Reliability(2).Bragg;
    const double* x = v[k];
    s.N = int32_t(x[0]);
    s.Sum_Ydif = float(x[1]);
    s.Sum_Yobs = float(x[2]);
    s.Sum_Ycal = float(x[3]);
    s.Sum_Ynet = float(x[4]);
    s.Residual = float(x[5]);
    s.Sum_wYobs2 = float(x[6]);
    s.Sum_wYnet2 = float(x[7]);
    s.Deviance = float(x[8]);
    s.Dev_Star = float(x[9]);
    s.DW = float(x[10]);
    s.Rp = float(x[11]);
    s.Rwp = float(x[12]);
    s.Rp_B = float(x[13]);
    s.Rwp_B = float(x[14]);
    s.Dof = int32_t(x[15]);
    s.Rexp = float(x[16]);
    s.Chi2 = float(x[17]);
    s.Rexp_B = float(x[18]);
    s.Chi2_B = float(x[19]);
    s.Q_D = float(x[20]);
    s.N_Sigma = float(x[21]);
  }
  kv::Write_Reliability_Factors(2, true, true, 3, "L.S.");
  u.close(kv::Unit_Listing);
  u.close(kv::Unit_Summary);
  u.close(2);
  const std::string got = kv_test::read_text("listing.txt") + "==== summary\n" + kv_test::read_text("summary.txt") +
                          "==== rpa\n" + kv_test::read_text("rpa.txt");
  EXPECT_EQ(got, kv_test::read_text(murv_test::data_path("cycle_reliability_listing.txt")));
  EXPECT_EQ(kv::cycle().Rexp_B_All(2), 0.0891f);
  // The message window: the two lines of the first set and the conventional factors.
  const std::vector<std::string> msg = lines();
  ASSERT_EQ(msg.size(), 4u);
  EXPECT_EQ(msg[0], " => R-Factors:   4.52     0.456E-01 Chi2: 0.123E+04 DW-Stat.:  1.2345   Patt#:  2");
  EXPECT_EQ(msg[2], " => Conventional Rietveld R-factors for Pattern:       2");
}

}  // namespace
