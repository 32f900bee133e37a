// The HKL generation's computation against reflections written by cctbx
// (tools/gen_hklgen_fixtures.py): the set of positions and multiplicities in 2theta, the
// positions in d, q, s and time of flight by both laws, the labels, and every refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "plot/hklgen/pelv_hklgen.h"
#include "plot/state/pelv_xspace_state.h"
#include "runtime/state_registry.h"

namespace {

using namespace pelv;

// One reflection of the fixture, where s is sin(theta)/lambda and d = 1 / (2s). For 111 with an
// edge of 4.05, d = 4.05 / sqrt(3) = 2.338 and s = 0.2138.
struct Expected {
  int h, k, l, mult;
  double s, two_theta, d;
};

std::vector<Expected> fixture() {
  std::ifstream in(std::string(KV_TEST_DATA) + "/hklgen_fm3m.txt");
  std::vector<Expected> rows;
  for (std::string line; std::getline(in, line);) {
    // Blank lines and # lines are skipped. A file that cannot be opened gives no rows, which the
    // size check in the 2theta test catches.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream l(line);
    Expected e{};
    l >> e.h >> e.k >> e.l >> e.mult >> e.s >> e.two_theta >> e.d;
    rows.push_back(e);
  }
  return rows;
}

const std::array<float, 6> Aluminium{4.05f, 4.05f, 4.05f, 90, 90, 90};

std::vector<HklGen_Mark> marks_in(std::string_view xspace, float conv1, float conv2, float xmin, float xmax) {
  float smin = 0, smax = 0;
  // Starts as true, so a call that never sets it fails the check. EXPECT is used because ASSERT
  // cannot leave a function that returns a value.
  bool error = true;
  std::string message;
  HKL_Gen_Limits(xspace, conv1, conv2, xmin, xmax, smin, smax, error, message);
  EXPECT_FALSE(error) << message;
  std::vector<HklGen_Mark> marks;
  // Takes smin and smax from the first call, not the window's own units.
  HKL_Gen_Marks("F m -3 m", Aluminium, xspace, conv1, conv2, smin, smax, marks, error, message);
  EXPECT_FALSE(error) << message;
  return marks;
}

// Resets the program state on both sides, so no test depends on the one before it.
class HklGen_Test : public ::testing::Test {
 protected:
  void SetUp() override { fio::reset_states(fio::State_Scope::Program); }
  void TearDown() override { fio::reset_states(fio::State_Scope::Program); }
};

TEST_F(HklGen_Test, TwoThetaPositionsAndMultiplicitiesMatchCctbx) {
  const std::vector<Expected> want = fixture();
  // s up to 0.5 means d of at least 1, so h² + k² + l² may reach 4.05² = 16.4: that leaves 111,
  // 200, 220, 311, 222 and 400.
  ASSERT_EQ(want.size(), 6u);
  // From 2theta 10 up to the angle of sin(theta)/lambda 0.5 at 1.5406 A.
  const std::vector<HklGen_Mark> got = marks_in("2theta", 1.5406f, 0, 10, 2 * std::asin(0.5 * 1.5406) * 180 / M_PI);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].pos, want[i].two_theta, 2e-3) << i;
    EXPECT_EQ(got[i].mult, want[i].mult) << i;
  }
  EXPECT_EQ(got[0].label.trimmed(), " 1 1 1");
}

TEST_F(HklGen_Test, PositionsInEveryOtherXspace) {
  const std::vector<Expected> want = fixture();
  struct Case {
    const char* xspace;
    float conv1, conv2, xmin, xmax;
    double (*position)(const Expected&);
  };
  // Each window holds the same six reflections. With 5000 * d they run from 5062 to 11691, inside
  // 5000 to 12000.
  const Case cases[] = {
      {"d-space", 0, 0, 1.0f, 3.0f, [](const Expected& e) { return e.d; }},
      {"q-space", 0, 0, 2.0f, 6.3f, [](const Expected& e) { return 12.566370614359172 * e.s; }},
      {"s-space", 0, 0, 0.3f, 1.0f, [](const Expected& e) { return 2 * e.s; }},
      {"TOF", 5000, 0, 5000, 12000, [](const Expected& e) { return 5000 * e.d; }},
      {"TOF", 5000, 30, 5000, 12500, [](const Expected& e) { return 5000 * e.d + 30 * e.d * e.d; }},
  };
  for (const Case& c : cases) {
    const std::vector<HklGen_Mark> got = marks_in(c.xspace, c.conv1, c.conv2, c.xmin, c.xmax);
    ASSERT_EQ(got.size(), want.size()) << c.xspace << c.conv2;
    // Compared by index, so the order stays that of 2theta even where the position falls, as d
    // does. The tolerance is relative because positions range from below 1 to above 11000.
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i].pos, c.position(want[i]), 2e-4 * std::fabs(c.position(want[i]))) << c.xspace << i;
  }
}

TEST_F(HklGen_Test, EveryRefusalHasItsMessageAndKeepsTheMarks) {
  struct Case {
    const char* xspace;
    float xmin, xmax;
    const char* message;
  };
  const Case cases[] = {{"energy", 10, 20, "xspace not permited"},
                        {"s-space", -2, -1, "Bad window limits"},
                        {"2theta", 0, 40, "Error liminf*limsup < 0.0001"}};
  for (const Case& c : cases) {
    float smin = 0, smax = 0;
    bool error = false;
    std::string message;
    HKL_Gen_Limits(c.xspace, 1.5406f, 0, c.xmin, c.xmax, smin, smax, error, message);
    EXPECT_TRUE(error) << c.xspace;
    EXPECT_EQ(message, c.message);
  }
  float smin = 0, smax = 0;
  bool error = true;
  std::string message;
  // With the lower limit raised to 0.0002 and an upper one of sin(60°)/1.5406 = 0.562, the product
  // is 0.000112 and passes. Up to 40 degrees it is 0.0002 * 0.222 = 0.000044, hence the refusal
  // above.
  HKL_Gen_Limits("2theta", 1.5406f, 0, 0, 120, smin, smax, error, message);
  EXPECT_FALSE(error);
  EXPECT_FLOAT_EQ(smin, 0.0002f);

  std::vector<HklGen_Mark> marks(2);
  // 1e38 * 4.05² is about 1.6e39, above the float limit of 3.4e38; 1e20 gives a volume that fits,
  // but its square is 1e40.
  for (const float a : {0.0f, 1e38f, 1e20f}) {  // a zero edge; a volume or a square beyond single precision
    SCOPED_TRACE(a);
    message.clear();
    HKL_Gen_Marks("F m -3 m", {4.05f, a, 4.05f, 90, 90, 90}, "2theta", 1.5406f, 0, 0.1f, 0.5f, marks, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, "Wrong cell parameters");
    // The two marks put in beforehand survive each refusal.
    EXPECT_EQ(marks.size(), 2u);
  }
}

}  // namespace
