// Cell constraints by crystal system: the constrained cell and its metric against cctbx for
// random cells of every Laue class, the code rules (ties, clears, the counter), the first cell
// kept per phase, and a cell that cannot be built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kv_test_support.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_model.h"
#include "refinement/state/kv_params.h"
#include "refinement/state/kv_state.h"
#include "murvlib/tests/test_support.h"

namespace {

using kv::PS_Cell_A;
using kv::PS_Cell_C;
using kv::PS_Cell_D;

// Gives the tests direct access to the six cell code slots of phase 1 and to the working cell. The
// two arrays count differently: the slots start at PS_Cell_A with an offset of 0 to 5, while
// Work_Cell runs from 1 to 6.
class CellConstraints : public kv_test::EngineTextTest {
 protected:
  // Returns a reference into the parameter table, so set_codes writes through it and get_codes
  // reads back what CELL_const changed in place.
  static float& code(int32_t slot, int32_t pattern = 1) { return kv::params().Phase_Codes(1, slot, pattern); }
  static void set_codes(const std::array<float, 6>& c, int32_t pattern = 1) {
    // Relies on the six cell slots being consecutive from PS_Cell_A, in the order a, b, c and then
    // the three angles.
    for (int32_t i = 0; i < 6; ++i) code(PS_Cell_A + i, pattern) = c[std::size_t(i)];
  }
  static std::array<float, 6> get_codes(int32_t pattern = 1) {
    std::array<float, 6> c{};
    for (int32_t i = 0; i < 6; ++i) c[std::size_t(i)] = code(PS_Cell_A + i, pattern);
    return c;
  }
  static void set_work(const std::array<float, 6>& w) {
    for (int32_t i = 1; i <= 6; ++i) kv::codes().Work_Cell(i) = w[std::size_t(i - 1)];
  }
};

// Reading ends at the first token that is not a number, so an empty field gives an empty vector.
// The caller indexes up to element 5 without a size check, hence each field of the data file must
// hold six numbers.
std::vector<float> numbers(const std::string& s) {
  std::istringstream in(s);
  std::vector<float> v;
  for (float x; in >> x;) v.push_back(x);
  return v;
}

TEST_F(CellConstraints, ConstrainedCellAndMetricAgainstCctbx) {
  std::ifstream in(murv_test::data_path("cell_metric_cctbx.txt"));
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    // A row has four fields split at '|': Laue number with axis letter, cell as read, cell
    // expected after the constraints, and six metric terms in the order 11, 22, 33, 12, 13, 23.
    for (std::string part; std::getline(ss, part, '|');) f.push_back(part);
    SCOPED_TRACE(line);
    std::istringstream head(f[0]);
    int32_t laue;
    char axis;
    // The axis letter has to be present in each row, also for classes without a choice of axis,
    // because it is tested below whatever the class. Letters other than b and c end up as "a1".
    head >> laue >> axis;
    const std::vector<float> read = numbers(f[1]), want = numbers(f[2]), g = numbers(f[3]);
    // The reset has to come before the class, setting and cell of the row are filled in, so that
    // no row depends on the one before it.
    kv::reset_run_state();
    kv::codes().Laue(1) = laue;
    // "-b" checks the minus rule of the setting code.
    kv::ph(1).Phase_SpaceGroup.setting_choice = axis == 'b' ? "-b1" : axis == 'c' ? "c1" : "a1";
    for (int32_t i = 1; i <= 6; ++i) kv::codes().Work_Cell(i) = read[std::size_t(i - 1)];
    // Called without a counter, which is the mode that works on the cell and builds the metric.
    ASSERT_TRUE(kv::CELL_const(1, 1));
    for (int32_t i = 1; i <= 6; ++i) EXPECT_FLOAT_EQ(kv::codes().Work_Cell(i), want[std::size_t(i - 1)]) << i;
    const auto& m = kv::codes().Cell_Metric;
    // Each entry is row, column and expected value. The off-diagonal terms are expected at twice
    // the value in the file, for example (1,2) against 2 * g[3], and just the upper triangle is
    // compared.
    const float expect[6][3] = {{1, 1, g[0]}, {2, 2, g[1]}, {3, 3, g[2]},
                                {2, 3, 2 * g[5]}, {1, 3, 2 * g[4]}, {1, 2, 2 * g[3]}};
    // Single precision: the error of a term is relative to the largest diagonal term.
    const float scale = std::max({g[0], g[1], g[2]});
    for (const auto& e : expect) {
      // The indices share a float array with the expected values, so they are cast back before
      // use.
      const float v = m(int(e[0]), int(e[1]));
      EXPECT_NEAR(v, e[2], 1e-6f * scale) << e[0] << "," << e[1];
    }
    ++rows;
  }
  // Without this count a data file that fails to open would pass, since the loop would run zero
  // times.
  EXPECT_EQ(rows, 48);
}

TEST_F(CellConstraints, CodeRules) {
  // The in and out arrays hold the codes in slot order. In the cubic row the 71 of a replaces 81
  // and 91 and the angle codes go to zero; in the hexagonal row the last slot takes the code of a.
  // A bare code draws a new parameter number: counter 12 becomes 13 and the code 13 * 10 + 1 =
  // 131. The rhombohedral row draws two, 5 for the lengths (51) and 6 for the angles (61), while
  // codes that already carry a number leave the counter at 4.
  const struct {
    const char* what;
    int32_t laue;
    const char* setting;
    std::array<float, 6> in, out;
    int32_t counter_in, counter_out;  // counter_in < 0: no counter
  } table[] = {
      {"cubic", 13, "", {71, 81, 91, 5, 6, 7}, {71, 71, 71, 0, 0, 0}, -1, 0},
      {"hexagonal", 11, "", {21, 41, 31, 5, 6, 7}, {21, 21, 31, 0, 0, 21}, -1, 0},
      {"tetragonal", 4, "", {21, 41, 31, 5, 6, 7}, {21, 21, 31, 0, 0, 0}, -1, 0},
      {"orthorhombic", 3, "", {21, 41, 31, 5, 6, 7}, {21, 41, 31, 0, 0, 0}, -1, 0},
      {"monoclinic b", 2, "-b1", {21, 41, 31, 5, 6, 7}, {21, 41, 31, 0, 6, 0}, -1, 0},
      {"monoclinic c", 2, "c1", {21, 41, 31, 5, 6, 7}, {21, 41, 31, 0, 0, 7}, -1, 0},
      {"monoclinic a", 2, "a1", {21, 41, 31, 5, 6, 7}, {21, 41, 31, 5, 0, 0}, -1, 0},
      {"monoclinic, no axis", 2, "x", {21, 41, 31, 5, 6, 7}, {21, 41, 31, 5, 6, 7}, -1, 0},
      {"no class", 0, "", {21, 41, 31, 5, 6, 7}, {21, 41, 31, 5, 6, 7}, -1, 0},
      {"bare A with counter", 1, "", {1.0f, 0, 0, 0, 0, 0}, {131, 0, 0, 0, 0, 0}, 12, 13},
      {"negative bare A", 13, "", {-0.5f, 0, 0, 0, 0, 0}, {131, 131, 131, 0, 0, 0}, 12, 13},
      {"tiny A", 1, "", {0.005f, 0, 0, 0, 0, 0}, {0.005f, 0, 0, 0, 0, 0}, 12, 12},
      {"rhombohedral", 7, "", {1.0f, 0, 0, 1.0f, 0, 0}, {51, 51, 51, 61, 61, 61}, 4, 6},
      {"rhombohedral numbered", 6, "", {21, 0, 0, 31, 0, 0}, {21, 21, 21, 31, 31, 31}, 4, 4},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    kv::reset_run_state();
    kv::codes().Laue(1) = row.laue;
    kv::ph(1).Phase_SpaceGroup.setting_choice = row.setting;
    set_work({5, 6, 7, 80, 95, 100});
    set_codes(row.in);
    int32_t counter = row.counter_in;
    // A null pointer selects the run without a counter; otherwise the counter is passed by address
    // and is advanced in place.
    kv::CELL_const(1, 1, row.counter_in >= 0 ? &counter : nullptr);
    const auto c = get_codes();
    for (std::size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(c[i], row.out[i]) << i;
    if (row.counter_in >= 0) {
      EXPECT_EQ(counter, row.counter_out);
      EXPECT_FALSE(kv::codes().Cell_Set(1));  // no metric work with a counter
    }
  }
  // The hexagonal cell takes 120 degrees whatever the file said.
  set_work({5, 6, 7, 80, 95, 100});
  // This goes on from the state the last table row left, changing just the class and the cell.
  // With no counter the cell itself is constrained: b takes the 5 of a, and alpha goes from 80 to
  // 90.
  kv::codes().Laue(1) = 11;
  kv::CELL_const(1, 1);
  EXPECT_FLOAT_EQ(kv::codes().Work_Cell(6), 120.0f);
  EXPECT_FLOAT_EQ(kv::codes().Work_Cell(2), 5.0f);
  EXPECT_FLOAT_EQ(kv::codes().Work_Cell(4), 90.0f);
}

TEST_F(CellConstraints, FirstCellOfAPhaseIsKept) {
  kv::codes().Laue(1) = 13;
  auto& v = kv::params().Phase_Values;
  // Pattern 1 is already cubic. Pattern 2 breaks the cubic rules in b, c and beta, so the
  // corrections show, and its a differs from 4 so that the two cells can be told apart.
  const float cells[2][6] = {{4, 4, 4, 90, 90, 90}, {5, 5.1f, 4.9f, 90, 91, 90}};
  for (int32_t n = 1; n <= 2; ++n)
    for (int32_t i = 0; i < 6; ++i) v(1, PS_Cell_A + i, n) = cells[n - 1][i];
  // The order of the two calls matters: the pattern constrained first supplies the cell of the
  // phase, and the second call must leave that 4.0 alone.
  ASSERT_TRUE(kv::constrain_cell_line(1, 1));
  ASSERT_TRUE(kv::constrain_cell_line(1, 2));
  EXPECT_FLOAT_EQ(kv::ph(1).Phase_Cell.cell_len[0], 4.0f);
  EXPECT_TRUE(kv::codes().Cell_Set(1));
  EXPECT_FLOAT_EQ(kv::php(1, 2).Cell_Patt(3), 5.0f);  // c := a
  EXPECT_FLOAT_EQ(kv::php(1, 2).Cell_Patt(5), 90.0f);
  // After the call the slots no longer hold lengths and angles. For a = 5 the first slot becomes
  // 1/25 = 0.04, and the slot that held an angle of 90 becomes 0.
  EXPECT_NEAR(v(1, PS_Cell_A, 2), 1.0f / 25.0f, 1e-7f);  // the slots hold the metric terms
  EXPECT_NEAR(v(1, PS_Cell_C, 2), 1.0f / 25.0f, 1e-7f);
  EXPECT_NEAR(v(1, PS_Cell_D, 2), 0.0f, 1e-7f);
}

TEST_F(CellConstraints, CellThatCannotBeBuiltIsAnErrorAndSlotsStayAsRead) {
  kv::codes().Laue(1) = 1;
  auto& v = kv::params().Phase_Values;
  // Three angles can close a cell only if each is smaller than the sum of the other two; here 170
  // is larger than 10 + 10. The squared volume factor 1 - 3 * 0.970 - 2 * 0.955 comes to about
  // -3.82, so it has no real root.
  const float bad[6] = {5, 6, 7, 10, 10, 170};
  // Pattern 2 of phase 1 is used so that a swap of the two numbers in the message would be
  // noticed.
  for (int32_t i = 0; i < 6; ++i) v(1, PS_Cell_A + i, 2) = bad[i];
  EXPECT_FALSE(kv::constrain_cell_line(1, 2));
  EXPECT_EQ(murv::findfmt_error_code, kv::Cell_Error_Code);
  ASSERT_EQ(murv::findfmt_messages.nlines, 2);
  EXPECT_EQ(murv::findfmt_messages.txt[0].trimmed(), " => Error in the cell parameters of phase:  1 for pattern:  2");
  EXPECT_EQ(murv::findfmt_messages.txt[1].trimmed(), "    The provided angles cannot set a unit cell!");
  // Compared exactly, not within a tolerance: on failure the slots must not have been converted to
  // metric terms, even in part.
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(v(1, PS_Cell_A + i, 2), bad[i]);
  // A cell that fails must not count as the first cell of the phase, which leaves the place free
  // for a later valid one.
  EXPECT_FALSE(kv::codes().Cell_Set(1));
}

}  // namespace
