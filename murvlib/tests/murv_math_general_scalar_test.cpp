// Degree trigonometry, Bessel functions, integer functions, the arc tangent and the
// negligibility tests, checked against SciPy/NumPy references (tools/gen_math_scalar_fixtures.py)
// and against the cases the module's callers rely on.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/murv_math_general.h"
#include "murvlib/tests/test_support.h"

using namespace murv;

namespace {

// The function returns a value, so it cannot use an ASSERT macro; a missing fixture is recorded as
// a non-fatal failure and the read still goes ahead. Callers add their own ASSERT on the row
// count, because an empty table would run no checks at all.
std::vector<std::vector<std::string>> read_tsv(const std::string& name) {
  const std::string path = murv_test::data_path(name);
  EXPECT_TRUE(std::ifstream(path)) << "missing fixture " << name;
  return murv_test::read_tsv_file(path);
}

float to_f(const std::string& s) { return std::strtof(s.c_str(), nullptr); }
double to_d(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// The tolerance and the error record are shared by the whole module. Resetting on both sides keeps
// a widened tolerance or a stale message from reaching the next test, even when an expectation
// fails halfway.
class MathState : public ::testing::Test {
 protected:
  void SetUp() override { math_general_state.reset(); }
  void TearDown() override { math_general_state.reset(); }
};

}  // namespace

// ---- degree trigonometry -------------------------------------------------------------------

TEST(DegreeTrig, AgreesWithScipyInBothPrecisions) {
  auto rows = read_tsv("math_scalar_trig.tsv");
  ASSERT_GT(rows.size(), 100u);
  for (const auto& r : rows) {
    const std::string& fn = r[0];
    // Both precisions get the argument already rounded to float, so the reference has to belong to
    // that rounded value: 0.1 as a float is off by about 1.5e-9, far more than the double
    // tolerance below.
    const float a = to_f(r[1]);
    const float b = to_f(r[2]);
    const double ref = to_d(r[3]);
    double dp = 0;
    float sp = 0;
    if (fn == "cosd") dp = cosd_dp(a), sp = cosd_sp(a);
    else if (fn == "sind") dp = sind_dp(a), sp = sind_sp(a);
    else if (fn == "tand") dp = tand_dp(a), sp = tand_sp(a);
    else if (fn == "acosd") dp = acosd_dp(a), sp = acosd_sp(a);
    else if (fn == "asind") dp = asind_dp(a), sp = asind_sp(a);
    else if (fn == "atand") dp = atand_dp(a), sp = atand_sp(a);
    else if (fn == "atan2d") dp = atan2d_dp(a, b), sp = atan2d_sp(a, b);
    else if (fn == "rtan_sp") {
      // Rounded step by step as the single-precision member rounds: equal to the last bit.
      rtan_sp(a, b, sp);
      // Leaves the loop body early, since dp was not computed for this row and would fail the
      // double comparison.
      EXPECT_EQ(sp, float(ref)) << "rtan_sp(" << r[1] << ", " << r[2] << ")";
      continue;
    } else if (fn == "rtan") {
      rtan_dp(a, b, dp);
      rtan_sp(a, b, sp);
    } else {
      // Without this branch a misspelt name would compare the initial zeros with the reference,
      // and pass wherever that is 0.
      ADD_FAILURE() << "unknown function " << fn;
      continue;
    }
    // Absolute error up to a reference of 1, relative above it: a reference of 90 allows 9e-11 in
    // double.
    const double scale = std::max(std::fabs(ref), 1.0);
    EXPECT_NEAR(dp, ref, 1e-12 * scale) << fn << "(" << r[1] << ", " << r[2] << ") double";
    // Single precision: a couple of units in the last place of the reference.
    EXPECT_NEAR(sp, ref, 2.5 * double(FLT_EPSILON) * std::max(std::fabs(ref), 1e-6)) << fn << "(" << r[1] << ", " <<
        r[2] << ") single";
  }
}

TEST(DegreeTrig, BoundaryAnglesAndExactCases) {
  // Arguments past 1 in magnitude are held at the end of the range, where std::acos and std::asin
  // would give NaN. The nextafter cases below take the smallest possible excess, as rounding in a
  // normalised product can leave.
  EXPECT_EQ(acosd_dp(1.0000001), 0.0);
  EXPECT_EQ(acosd_dp(-1.5), 180.0);
  EXPECT_EQ(asind_sp(2.0f), 90.0f);
  EXPECT_EQ(asind_sp(-2.0f), -90.0f);
  EXPECT_EQ(asind_dp(1.0 + 1e-15), 90.0);
  EXPECT_EQ(acosd_sp(1.0f), 0.0f);
  EXPECT_EQ(acosd_sp(std::nextafter(1.0f, 2.0f)), 0.0f);
  EXPECT_EQ(acosd_sp(std::nextafter(-1.0f, -2.0f)), 180.0f);
  EXPECT_EQ(atan2d_dp(1, -1), 135.0);
  EXPECT_EQ(atan2d_dp(-1, -1), -135.0);
  EXPECT_EQ(atand_sp(1.0f), 45.0f);
  EXPECT_EQ(cosd_sp(60.0f), 0.5f);
  // No reduction in degrees: the sine of the double nearest pi, and the finite tangent at 90.
  EXPECT_EQ(sind_dp(180.0), std::sin(180.0 * 0.017453292519943295));
  // The value is about 1.22e-16, the distance from pi to its nearest double; folding 180 degrees
  // to an exact 0 would fail here.
  EXPECT_GT(sind_dp(180.0), 1e-16);
  EXPECT_TRUE(std::isfinite(tand_dp(90.0)));
  EXPECT_GT(tand_dp(90.0), 1e15);
}

// ---- Bessel functions ---------------------------------------------------------------------

TEST(Bessel, AgreesWithScipy) {
  auto rows = read_tsv("math_scalar_bessel.tsv");
  ASSERT_GT(rows.size(), 100u);
  for (const auto& r : rows) {
    const int n = std::stoi(r[0]);
    const float x = to_f(r[1]);
    const double ref = to_d(r[2]);
    const float got = bessj(n, x);
    // Orders 0 and 1 must match the dedicated functions bit for bit, not just within the
    // tolerance.
    if (n == 0) {
      EXPECT_EQ(got, bessj0(x)) << r[1];
    } else if (n == 1) {
      EXPECT_EQ(got, bessj1(x)) << r[1];
    }
    // J1 is cut to 0 below 1e-5, where it is x/2 (see SmallArgumentsSymmetryAndBranches).
    if (n == 1 && std::fabs(x) < 1e-5f) continue;
    // The tolerance is absolute because the functions cross zero, where a relative bound would
    // shrink to nothing.
    EXPECT_NEAR(got, ref, 2e-6) << "J" << n << "(" << r[1] << ")";
    // Small arguments, far from the zeros: the tiny values themselves to single precision.
    if (n >= 2 && std::fabs(x) < 1e-3f && x != 0.0f) {
      // The 1e-44 term is about seven steps of the smallest subnormal float, for references too
      // small for a relative bound to mean anything in single precision.
      EXPECT_NEAR(got, ref, 1e-5 * std::fabs(ref) + 1e-44) << "J" << n << "(" << r[1] << ")";
    }
  }
}

TEST(Bessel, SmallArgumentsSymmetryAndBranches) {
  EXPECT_EQ(bessj0(0.0f), 1.0f);
  EXPECT_EQ(bessj0(9e-6f), 1.0f);
  // The true value is about 4.5e-6; below the cut the result is exactly 0.
  EXPECT_EQ(bessj1(9e-6f), 0.0f);
  EXPECT_EQ(bessj1(-3.0f), -bessj1(3.0f));
  EXPECT_EQ(bessj0(-3.0f), bessj0(3.0f));
  EXPECT_EQ(bessj(2, 0.0f), 0.0f);
  EXPECT_EQ(bessj(3, -5.0f), -bessj(3, 5.0f));  // upward recurrence
  EXPECT_EQ(bessj(5, -3.0f), -bessj(5, 3.0f));  // downward recurrence
  EXPECT_EQ(bessj(2, -5.0f), bessj(2, 5.0f));
  // Orders beyond the argument and negative orders stay finite.
  EXPECT_NEAR(bessj(40, 1.0f), 0.0f, 1e-30);
  // A tolerance of 0 demands equality, following J(-n) = (-1)^n J(n), and a NaN would fail it too.
  EXPECT_NEAR(bessj(-3, 2.0f), -bessj(3, 2.0f), 0.0f);
}

// ---- integer functions --------------------------------------------------------------------

TEST(IntegerFunctions, AgreeWithPythonMath) {
  auto rows = read_tsv("math_scalar_integer.tsv");
  ASSERT_GT(rows.size(), 40u);
  for (const auto& r : rows) {
    // Both columns are parsed for every row, so factorial rows also need a number in the second
    // one; std::stoi throws on an empty field.
    const int32_t a = std::stoi(r[1]), b = std::stoi(r[2]);
    const int32_t ref = std::stoi(r[3]);
    if (r[0] == "factorial") EXPECT_EQ(factorial(a), ref) << a;
    else if (r[0] == "pgcd") EXPECT_EQ(pgcd(a, b), ref) << a << "," << b;
    else if (r[0] == "ppcm") {
      EXPECT_EQ(ppcm(a, b), ref) << a << "," << b;
      EXPECT_EQ(ppcm(b, a), ref) << b << "," << a;
    }
  }
}

TEST(IntegerFunctions, OutsideTheDomainNothingFails) {
  // With a zero or negative argument the other one comes back, not the 0 that a common multiple
  // with zero would mathematically be.
  EXPECT_EQ(ppcm(0, 9), 9);
  EXPECT_EQ(ppcm(9, -4), 9);
  EXPECT_EQ(pgcd(0, 0), 0);
  EXPECT_EQ(pgcd(12, 0), 12);
  EXPECT_EQ(pgcd(-12, 8), 4);
  EXPECT_NE(factorial(13), 1932053504 + 1);  // 13! wraps; it is simply not 13!
  // 6227020800 - 2^32 = 1932053504, which still fits a positive int32_t.
  EXPECT_EQ(factorial(13), int32_t(uint32_t(6227020800ULL)));
  EXPECT_EQ(factorial(INT32_MIN), 0);
}

// ---- arc tangent by quadrant ----------------------------------------------------------------

TEST(Rtan, QuadrantsAndTheOrigin) {
  struct Case {
    double y, x, rad;
  };
  const double pi = 3.141592653589793;
  // Three cases differ from std::atan2. (1e-6, -1e-6) counts as the origin and gives 0, not 3
  // pi/4; x = 1e-6 counts as 0, so the angle is exactly -pi/2; and y = -0.0 with x = -1 gives +pi,
  // where std::atan2 returns -pi.
  const Case cases[] = {{0, 0, 0}, {1e-6, -1e-6, 0}, {1, 0, pi / 2}, {-1, 1e-6, -pi / 2},
                        {0, -1, pi}, {-1, -1, -3 * pi / 4}, {-0.0, -1, pi}, {2, 2, pi / 4}};
  for (const auto& c : cases) {
    // -99 is none of the expected angles, so a call that leaves its output unwritten fails.
    double a = -99, d = -99;
    rtan_dp(c.y, c.x, a);
    rtan_dp(c.y, c.x, d, "D");
    EXPECT_NEAR(a, c.rad, 1e-15) << c.y << "," << c.x;
    EXPECT_NEAR(d, c.rad * 57.29577951308232, 1e-12) << c.y << "," << c.x;
    float as = -99, ds = -99;
    rtan_sp(float(c.y), float(c.x), as);
    rtan_sp(float(c.y), float(c.x), ds, "");
    // Neighbouring floats near pi lie about 2.4e-7 apart, and near 180 about 1.5e-5, hence the two
    // tolerances.
    EXPECT_NEAR(as, c.rad, 4e-7) << c.y << "," << c.x;
    EXPECT_NEAR(ds, c.rad * 57.29577951308232, 2e-5) << c.y << "," << c.x;
  }
  double d = -1;
  rtan_dp(0, -1, d, "D");
  EXPECT_EQ(d, 180.0);
}

// ---- tolerance, negligibility and the error state ---------------------------------------------

TEST_F(MathState, NegligibleAtTheToleranceAndAfterWidening) {
  EXPECT_EQ(epsg, 1.0e-5f);
  EXPECT_TRUE(negligibler(epsg));
  // The test is on the magnitude and includes the bound itself; the next float above it no longer
  // passes.
  EXPECT_TRUE(negligibler(-epsg));
  EXPECT_FALSE(negligibler(std::nextafter(epsg, 1.0f)));
  EXPECT_TRUE(negligiblec({6e-6f, 8e-6f}));  // modulus exactly 1e-5 in double, rounded
  // Each part alone is below 1e-5, but the modulus is about 1.08e-5, so the parts are not tested
  // separately.
  EXPECT_FALSE(negligiblec({6e-6f, 9e-6f}));
  EXPECT_FALSE(negligibler(0.0005f));
  set_epsg(0.001f);
  EXPECT_TRUE(negligibler(0.0005f));
  // The modulus is about 7.1e-4, inside the widened 1e-3.
  EXPECT_TRUE(negligiblec({0.0005f, -0.0005f}));
  set_epsg_default();
  EXPECT_FALSE(negligibler(0.0005f));
  EXPECT_EQ(epsg, 1.0e-5f);
}

TEST_F(MathState, InitErrClearsFlagAndMessage) {
  err_mathgen.set(" Too many iterations in TQLI1");
  EXPECT_TRUE(err_mathgen.failed);
  init_err_mathgen();
  EXPECT_FALSE(err_mathgen.failed);
  // The message has a fixed width of 150 characters, so cleared means all blanks, not a string of
  // length 0.
  EXPECT_EQ(err_mathgen.message.view(), std::string(150, ' '));
}
