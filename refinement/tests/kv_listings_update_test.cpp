// The update step of a refinable quantity and the parameter limits: shared parameters with
// opposite multipliers, a parameter carried only with a negative multiplier, the listed cap
// of a large sigma, limits above the refined count, clamping at either limit with later
// quantities following the stored shift, and the warning that names clamped parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refinement/tests/kv_listings_support.h"

namespace {

using Lines = std::vector<std::string>;

class UpdateStep : public kv_test::ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    kv::listing().size_for_run();
    kv::listing().Par_Stored.fill(0);
  }
};

// Each row: the quantities of one case, updated in order with parameter 1 (VX 0.5,
// variance 0.25, so sigma 0.5 |m|), then what they became and what was recorded.
TEST_F(UpdateStep, EdgeCasesOfTheUpdate) {
  struct Quantity {
    float value, mult;
    int32_t param;
    float new_value, listed_sigma;
  };
  struct Case {
    const char* name;
    float var;
    int32_t nre, refined;
    std::vector<Quantity> q;
    bool recorded;
    float valx, dvx, svalx;
  };
  const std::vector<Case> cases = {
      {"multipliers 1 and -1 share a parameter", 0.25f, 0, 1,
       {{1.0f, 1.0f, 1, 1.5f, 0.5f}, {2.0f, -1.0f, 1, 1.5f, 0.5f}}, true, 1.5f, 0.5f, 0.5f},
      {"carried only with -1", 0.25f, 0, 1, {{1.0f, -1.0f, 1, 0.5f, 0.5f}}, false, 0, 0, 0},
      {"sigma 3.2 listed as 0.999999", 10.24f, 0, 1, {{1.0f, 1.0f, 1, 1.5f, 0.999999f}}, true, 1.5f, 0.5f, 3.2f},
      {"limits in force, parameter above the refined count", 0.25f, 1, 0, {{1.0f, 1.0f, 1, 1.5f, 0.5f}}, true, 1.5f,
       0.5f, 0.5f},
      {"not refined", 0.25f, 0, 1, {{1.0f, 1.0f, 0, 1.0f, 0.0f}}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::listing().Par_Stored.fill(0);
    kv::Refinement_Arrays& a = kv::arrays();
    a.VALX(1) = a.DVX(1) = a.SVALX(1) = 0;
    set_param(1, 0.5f, c.var);
    kv::runc().Nre = c.nre;
    kv::codes().Refined_Count = c.refined;
    // Limits that would stop any shift, were they applied.
    a.NUMPAR(1) = 1, a.VLIM1(1) = 0.9f, a.VLIM2(1) = 1.1f, a.IANA(1) = 0;
    std::vector<float> v;
    for (std::size_t k = 0; k < c.q.size(); ++k) {
      float x = c.q[k].value;
      kv::update_quantity(x, c.q[k].param, c.q[k].mult, 1.0f, int32_t(k + 1), true);
      EXPECT_FLOAT_EQ(x, c.q[k].new_value);
      EXPECT_FLOAT_EQ(kv::listing().Cur_Sigma(int32_t(k + 1)), c.q[k].listed_sigma);
    }
    EXPECT_EQ(kv::listing().Par_Stored(1) != 0, c.recorded);
    EXPECT_FLOAT_EQ(a.VALX(1), c.valx);
    EXPECT_FLOAT_EQ(a.DVX(1), c.dvx);
    EXPECT_FLOAT_EQ(a.SVALX(1), c.svalx);
  }
  // The capped sigma as the two listings print it.
  EXPECT_EQ(fio::line("(f8.5)", 0.999999f), " 1.00000");
  EXPECT_EQ(fio::line("(i3)", int32_t(1000.0f * 0.999999f)), "999");
}

TEST_F(UpdateStep, LimitsClampTheFirstQuantityAndLaterOnesFollow) {
  kv::Refinement_Arrays& a = kv::arrays();
  for (int32_t p = 1; p <= 4; ++p) a.NUMPAR(p) = 1, a.VLIM1(p) = 0.0f, a.VLIM2(p) = 1.0f, a.IANA(p) = 0;
  a.NUMPAR(4) = 0;
  int32_t n = 0;
  // Upper limit: 0.95 + 0.1 stops at 1.0; a second quantity with multiplier -1 moves by -0.05.
  float x = 0.95f, y = 0.5f;
  kv::Apply_Limited_Shift(x, 0.1f, 1.0f, 1, n);
  kv::Apply_Limited_Shift(y, 0.1f, -1.0f, 1, n);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 0.45f);
  EXPECT_FLOAT_EQ(a.SHF(1), 0.05f);
  // Lower limit.
  float z = 0.1f;
  kv::Apply_Limited_Shift(z, -0.3f, 1.0f, 2, n);
  EXPECT_FLOAT_EQ(z, 0.0f);
  // Landing exactly on a limit is within it (strict comparisons): not counted.
  float w = 0.5f;
  kv::Apply_Limited_Shift(w, 0.5f, 1.0f, 3, n);
  EXPECT_FLOAT_EQ(w, 1.0f);
  // No limits line: free, past the limits of the others.
  float u = 0.5f;
  kv::Apply_Limited_Shift(u, 2.0f, 1.0f, 4, n);
  EXPECT_FLOAT_EQ(u, 2.5f);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(a.JPOUT(1), 1);
  EXPECT_EQ(a.JPOUT(2), -2);
  for (int32_t p = 1; p <= 3; ++p) EXPECT_EQ(a.IANA(p), 1);
  EXPECT_EQ(a.IANA(4), 0);
}

TEST_F(UpdateStep, WarningNamesTheClampedParameters) {
  kv::Refinement_Arrays& a = kv::arrays();
  a.VLIM1(2) = -0.5f, a.VLIM2(1) = 1.0f;
  a.JPOUT(1) = 1, a.JPOUT(2) = -2;
  const Lines text = {"",
                      " => WARNING!! the following parameters have gone out of limits!",
                      "",
                      "  -> Parameter no.:   1 Fixed to:     1.0000",
                      "  -> Parameter no.:   2 Fixed to:    -0.5000",
                      " "};
  // Not final: the main listing only.
  open_units();
  kv::Check_Param_Limits(false, 2, 4);
  EXPECT_EQ(file("out"), text);
  EXPECT_TRUE(kv_test::read_text("job.sum").empty());
  // Final: both, and a parameter number above 999 does not fit its field.
  std::filesystem::remove("job.out");
  std::filesystem::remove("job.sum");
  open_units();
  kv::Check_Param_Limits(true, 2, 4);
  EXPECT_EQ(file("out"), text);
  EXPECT_EQ(kv_test::split_lines(kv_test::read_text("job.sum")), text);
  EXPECT_EQ(fio::line("(a,i3,a,f10.4)", "  -> Parameter no.: ", 1000, " Fixed to: ", 1.0f),
            "  -> Parameter no.: *** Fixed to:     1.0000");
}

// The listing's work arrays follow MaxPARAM: parameter numbers above 800 no longer overrun.
TEST_F(UpdateStep, WorkArraysAreSizedForTheRun) {
  kv::dims().MaxPARAM = 900;
  kv::listing().size_for_run();
  EXPECT_EQ(kv::listing().Par_Stored.extent(1), 900);
  EXPECT_EQ(kv::listing().Cur_Sigma.extent(1), 900);
  kv::dims().MaxPARAM = 40;
  kv::listing().size_for_run();
  EXPECT_EQ(kv::listing().Cur_Shift.extent(1), 800);  // slots of a profile table
}

}  // namespace
