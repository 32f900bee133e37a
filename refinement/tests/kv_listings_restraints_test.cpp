// The restraint summaries of the per-cycle results listing: soft distance and angle
// restraints of a phase with their statistics, and the general linear restraints with the
// equation line assembled at run time and a zero Chi2 or S2 printing a ratio of 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "refinement/tests/kv_listings_support.h"

namespace {

using Lines = std::vector<std::string>;

// Checks the restraint blocks of the listings against literal text, column for column. Each test
// fills the shared controls, parameter arrays and cycle state, calls run_cycle, and then looks up
// a block by its heading in the main listing or the summary. What a test sets for its first run is
// still in force for its second, so the later expectations build on the earlier assignments.
class RestraintListing : public kv_test::ListingTest {
 protected:
  static Lines from(const Lines& v, const std::string& first, std::size_t n) {
    auto it = std::find(v.begin(), v.end(), first);
    EXPECT_NE(it, v.end()) << first;
    if (it == v.end()) return {};
    // The length is cut to what is left after the heading, so a truncated listing gives a shorter
    // vector and a failed comparison, not a read past the end.
    return Lines(it, it + std::ptrdiff_t(std::min<std::size_t>(n, std::size_t(v.end() - it))));
  }
};

TEST_F(RestraintListing, DistanceAndAngleRestraints) {
  kv::Phase_Controls& f = kv::ph(1);
  f.Dis = 1;
  kv::DistanceRestraint& d = f.Dist_Restraints(1);
  d.Dist_Atoms(1) = "Fe1", d.Dist_Atoms(2) = "O1";
  // The last printed column is (2.00 - 1.95) / 0.01 = 5.
  d.Dist_Value = 2.0f, d.Dist_Real_C = 1.95f, d.Dist_Sigma = 0.01f;
  kv::Cycle_State& cs = kv::cycle();
  // The mean is stored without Chi2. With the fixture's Chi2 of 1.25 the listing prints SM = 1.25
  // * 24 = 30 and SM/S2 = 30 / 100 = 0.3.
  cs.Dist_Restr_N(1) = 1, cs.Dist_Restr_Mean(1) = 24.0f, cs.Dist_Restr_Rms(1) = 0.05f;
  cs.S2_Sum = 100.0f;
  const Lines dist = {" => Distance  restraints:      Dobs     Dcalc  diff/sigma",
                      "",
                      "    (Fe1  - O1  ):          2.00000   1.95000     5.00000",
                      "",
                      " => Restraints(dist):",
                      "         Sum{W(Dobs-Dcal)**2}/  1 =    24.0         SM/S2 =     0.30000",
                      "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =    30.0    ",
                      "    S2=      Sum{w(yobs-ycal)**2} =    100.    ",
                      "   Rms=Sqrt{Sum[Dobs-Dcal]**2/  1}=    0.0500"};
  // Cycle 5 is the final one, and the summary compared below is written only then.
  Files r = run_cycle(5);
  EXPECT_EQ(from(r.out, dist[0], dist.size()), dist);
  EXPECT_EQ(from(r.sum, dist[0], dist.size()), dist);
  // Angles only, with no restraint in the sum: the counts and SM print as 0.
  f.Dis = 0, f.Ang = 2;
  for (int32_t j = 1; j <= 2; ++j) {
    kv::AngleRestraint& a = f.Angle_Restraints(j);
    a.Angle_Atoms(1) = "Fe1", a.Angle_Atoms(2) = "O1", a.Angle_Atoms(3) = "Fe1";
    a.Angle_Value = 109.5f, a.Angle_Real_C = 108.0f, a.Angle_Sigma = 0.5f;
  }
  r = run_cycle(5);
  // The distance statistics are still set from the first run; Dis = 0 alone must suppress the
  // block.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), dist[0]), 0);
  EXPECT_EQ(from(r.out, " => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ", 9),
            (Lines{" => Angle restraints:       Ang_obs  Ang_calc  diff/sigma    ", "",
                   "    (Fe1  - O1   - Fe1 ):    109.50    108.00     3.00000",
                   "    (Fe1  - O1   - Fe1 ):    109.50    108.00     3.00000", "", " => Restraints(Angles):",
                   "         Sum{W(Angobs-Angcal)**2}/  0 =    0.00         SM/S2 =     0.00000",
                   "    SM= Chi2*Sum{W(Angobs-Angcal)**2} =    0.00    ",
                   "    S2=      Sum{w(yobs-ycal)**2}     =    100.    "}));
  EXPECT_NE(std::find(r.out.begin(), r.out.end(), "   Rms=Sqrt{Sum[Angobs-Angcal]**2/  0}=    0.0000"), r.out.end());
}

TEST_F(RestraintListing, GeneralLinearRestraints) {
  kv::Run_Controls& rc = kv::runc();
  rc.NLI = 1;
  kv::Linear_Restraint& l = rc.Linear_Restraints(1);
  l.Linear_Set_Name = "LR1";
  l.LR_Nterm = 3;
  // With the values printed below, the equation gives 0.2 + 0.3 - 0.5 = 0, equal to LR_Obs.
  l.LR_Coef(1) = 1.0f, l.LR_Coef(2) = 1.0f, l.LR_Coef(3) = -1.0f;
  l.LR_ParNum(1) = 5, l.LR_ParNum(2) = 6, l.LR_ParNum(3) = 7;
  l.LR_Obs = 0.0f, l.LR_Calc = 0.0f, l.LR_Sig = 0.1f;
  // Parameters that no quantity carries keep the values of an earlier cycle.
  kv::Refinement_Arrays& a = kv::arrays();
  // The equation line shows the value before the shift: 0.25 - 0.05 = 0.2 for parameter 5. Numbers
  // 5 to 7 lie above the four fitted parameters, so the cycle does not overwrite them.
  a.VALX(5) = 0.25f, a.DVX(5) = 0.05f, a.VALX(6) = 0.3f, a.VALX(7) = 0.5f;
  kv::Cycle_State& cs = kv::cycle();
  // Unlike the distance mean, LR_Sum already includes Chi2: the listing divides it out, 2.5 / 1.25
  // = 2, and prints LR/S2 = 2.5 / 100 = 0.025.
  cs.LR_Sum = 2.5f, cs.S2_Sum = 100.0f;
  const Lines text = {"",
                      "",
                      " ==> GENERAL LINEAR RESTRAINTS:   Val-obs  Val-calc   diff/sigm",
                      "",
                      "    Indentifier: LR1              0.00000   0.00000     0.00000",
                      "    - Equation# 1 ->    1.00000*   0.20000+   1.00000*   0.30000+  -1.00000*   0.50000 =    "
                      "0.00000"
                      "        Obs:   0.00000",
                      "",
                      " => Sum Restraints(linear):",
                      "         Sum{W(Vobs-Vcal)**2}/  1 =    2.00         LR/S2 =     0.02500",
                      "    LR= Chi2*Sum{W(Vobs-Vcal)**2} =    2.50    ",
                      "    S2=      Sum{w(yobs-ycal)**2} =    100.    "};
  Files r = run_cycle(5);
  auto at = std::find(r.out.begin(), r.out.end(), text[2]);
  ASSERT_NE(at, r.out.end());
  // The search uses the heading because blank lines are not unique; stepping back two then covers
  // the blank lines before it.
  EXPECT_EQ(Lines(at - 2, at - 2 + std::ptrdiff_t(text.size())), text);
  // The summary has the statistics only.
  EXPECT_EQ(from(r.sum, text[7], 4), Lines(text.begin() + 7, text.end()));
  EXPECT_EQ(std::count(r.sum.begin(), r.sum.end(), text[2]), 0);
  // A zero Chi2 and S2 give ratios of 0.
  cs.Chi2_Global = 0.0f, cs.S2_Sum = 0.0f;
  r = run_cycle(5);
  EXPECT_NE(std::find(r.out.begin(), r.out.end(),
                      "         Sum{W(Vobs-Vcal)**2}/  1 =    0.00         LR/S2 =     0.00000"),
            r.out.end());
}

}  // namespace
