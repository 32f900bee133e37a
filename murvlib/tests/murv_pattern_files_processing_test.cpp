// Work on loaded patterns: peak half widths, the merge of patterns against scipy splines,
// the background routines and file on their worked cases and short of memory, and the
// noisy-point analysis with its report file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "murvlib/tests/address_space_limit.h"
#include "murvlib/tests/murv_pattern_files_support.h"
#include "murvlib/tests/test_support.h"
#include "runtime/format.h"

#if defined(__SANITIZE_ADDRESS__)
// A failed allocation gives no memory instead of ending the test program, so that what the
// reader does with it is what the tests see.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

using namespace murv;
using namespace pattern_test;

namespace {

// Runs the library's processing routines on small patterns and compares the results with
// hand-worked values, fixture files and spline output from scipy. pattern() turns two vectors into
// a record and grid() feeds it evenly spaced x values. Failures show up in the global
// pattern_error, whose text message() returns; the base class resets the module state before each
// test but not between calls inside one, so a check on it belongs right after the call it judges.
// Failure tests plant marks, such as a background of -1, that a failed call must leave in place.
class Processing : public PatternTest {};

// Needs at least one point and as many y as x values, since front(), back() and the dereferenced
// min_element would otherwise read outside the vectors. The record counts from 1, hence i + 1. The
// counts also serve as sigma, which holds variances; a test that needs others overwrites them
// afterwards.
Diffraction_Pattern pattern(const std::vector<float>& x, const std::vector<float>& y) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, int32_t(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) {
    p.x(int(i + 1)) = x[i];
    p.y(int(i + 1)) = y[i];
    p.sigma(int(i + 1)) = y[i];
  }
  p.xmin = x.front();
  p.xmax = x.back();
  // Mean spacing; a single point gets 0 because the division would be by zero.
  p.step = x.size() > 1 ? (x.back() - x.front()) / float(x.size() - 1) : 0.0f;
  p.ymin = *std::min_element(y.begin(), y.end());
  p.ymax = *std::max_element(y.begin(), y.end());
  p.constant_step = true;
  return p;
}

// x = first, first + step, ... (n points) with y from the function.
template <class F>
Diffraction_Pattern grid(float first, float step, int n, F f) {
  std::vector<float> x, y;
  for (int i = 0; i < n; ++i) {
    // Each x is computed from first and not from the x before it, so rounding errors do not add up
    // along the grid.
    x.push_back(first + float(i) * step);
    y.push_back(f(i));
  }
  return pattern(x, y);
}

Diffraction_Pattern triangle() {
  return grid(1.0f, 0.1f, 11, [](int i) { return float(100 - 20 * std::abs(i - 5)); });
}

}  // namespace

// ---- half width -----------------------------------------------------------------------------

TEST_F(Processing, HalfWidthOfATriangle) {
  const Diffraction_Pattern p = triangle();
  // Half height is 50, midway between the counts 40 and 60, so the flanks cross at 1.25 and 1.75.
  EXPECT_NEAR(Peak_Half_Width(p, 1.5f, 100.0f, 0.0f), 0.5f, 1e-5);
  // The flanks are walked from the last point below the peak position (x = 1.4): within
  // three points the right flank stays above half height, so its crossing comes from the
  // segment before that point, extended (1.25), and the width is 0.
  EXPECT_NEAR(Peak_Half_Width(p, 1.5f, 100.0f, 0.0f, 0.3f), 0.0f, 1e-5);
  EXPECT_FALSE(pattern_error.failed);
}

TEST_F(Processing, HalfWidthFailures) {
  const Diffraction_Pattern p = triangle();
  struct Case {
    Diffraction_Pattern pat;
    float x_peak, y_peak;
    const char* message;
  };
  // Peaks at 0.5 and 2.5 lie outside x = 1 to 2 and have no interval to sit in. On the flat
  // pattern of 100 nothing falls to the half height of 50, so the search runs off the end, once
  // from the last point and once from the first. On the flat pattern of 10 the counts are below
  // 50, but two equal counts give no slope from which to work out a crossing.
  const Case cases[] = {
      {p, 0.5f, 100.0f, "The index for X(i1) <= x < X(i1+1) was zero!"},
      {p, 2.5f, 100.0f, "The index for X(i1) <= x < X(i1+1) was zero!"},
      {grid(1.0f, 0.1f, 11, [](int) { return 100.0f; }), 2.0f, 100.0f,
       "The flank of the peak reaches the end of the pattern"},
      {grid(1.0f, 0.1f, 11, [](int) { return 100.0f; }), 1.0f, 100.0f,
       "The flank of the peak reaches the end of the pattern"},
      {grid(1.0f, 0.1f, 11, [](int) { return 10.0f; }), 1.55f, 100.0f,
       "The flank of the peak holds two points of equal intensity"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Peak_Half_Width(c.pat, c.x_peak, c.y_peak, 0.0f, 1.0f), -1.0f) << c.message;
    EXPECT_EQ(message(), c.message);
  }
}

// ---- merging --------------------------------------------------------------------------------

TEST_F(Processing, MergeMatchesScipySplinesInsideEachRange) {
  std::vector<std::vector<float>> x(2), y(2), s(2);
  for (const auto& row : murv_test::read_tsv_file(fixture("rebin_patterns.tsv"))) {
    const std::size_t k = std::size_t(std::stoi(row[0]) - 1);
    x[k].push_back(std::stof(row[1]));
    y[k].push_back(std::stof(row[2]));
    s[k].push_back(std::stof(row[3]));
  }
  std::vector<Diffraction_Pattern> pats;
  for (int k = 0; k < 2; ++k) {
    pats.push_back(pattern(x[std::size_t(k)], y[std::size_t(k)]));
    for (std::size_t i = 0; i < s[std::size_t(k)].size(); ++i) pats.back().sigma(int(i + 1)) = s[std::size_t(k)][i];
  }
  const bool selected[2] = {true, true};
  Diffraction_Pattern merged;
  Rebin_Pattern(pats, 2, selected, merged);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(merged.monitor, pats[0].ymax);
  EXPECT_EQ(merged.step, 0.25f);
  EXPECT_EQ(merged.xmin, 10.0f);
  EXPECT_EQ(merged.xmax, 90.0f);
  std::ifstream in(fixture("rebin.expected"));
  double gx = 0, gy = 0, gv = 0;
  int count = 0, i = 0;
  while (in >> gx >> gy >> gv >> count) {
    ++i;
    // Stops before the record is indexed past its end. The comparison after the loop catches the
    // opposite case, too few rows, which includes a fixture that could not be opened.
    ASSERT_LE(i, merged.npts);
    ASSERT_NEAR(merged.x(i), gx, 1e-5) << i;
    ASSERT_EQ(merged.contributions(i), count) << gx;
    ASSERT_NEAR(merged.y(i), gy, 2e-4 * std::fabs(gy) + 1e-3) << gx;
    ASSERT_NEAR(merged.sigma(i), gv, 2e-4 * std::fabs(gv) + 1e-3) << gx;
  }
  EXPECT_EQ(i, merged.npts);

  // One pattern alone: its own grid, one contribution everywhere.
  const bool first_only[2] = {true, false};
  Rebin_Pattern(pats, 2, first_only, merged);
  EXPECT_EQ(merged.npts, 81);
  EXPECT_NEAR(merged.y(5), pats[0].y(5), 1e-3);
  EXPECT_EQ(merged.contributions(81), 1);
}

TEST_F(Processing, MergeFailuresLeaveAnEmptyPattern) {
  std::vector<Diffraction_Pattern> pats = {grid(10.0f, 0.0f, 3, [](int) { return 5.0f; }),
                                           grid(10.0f, 0.5f, 3, [](int) { return 0.0f; })};
  struct Case {
    bool sel[2];
    const char* message;
  };
  // Selecting nothing is no error: the message stays empty and so does the result. This case runs
  // first, before the other two have left a message.
  const Case cases[] = {{{false, false}, ""},
                        {{true, false}, "Step size in the new Pattern was close to zero!"},
                        {{false, true}, "A selected pattern has no positive maximum intensity"}};
  for (const Case& c : cases) {
    Diffraction_Pattern merged;
    // Allocated beforehand so that the checks below show old contents being dropped, not just an
    // array that was never filled.
    Allocate_Diffraction_Pattern(merged, 4);
    Rebin_Pattern(pats, 2, c.sel, merged);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(merged.npts, 0);
    EXPECT_FALSE(merged.y.allocated());
  }
}

// ---- backgrounds ---------------------------------------------------------------------------

TEST_F(Processing, AutomaticBackground) {
  Diffraction_Pattern flat = grid(10.0f, 0.1f, 30, [](int) { return 10.0f; });
  Auto_Background_Points(flat, 3, 4);
  ASSERT_FALSE(pattern_error.failed) << message();
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(flat.background(i), 10.0f);

  // Index 50 of the function is point 51. The spike must vanish fully: a plain mean over the 11
  // points centred on it would leave 1100 / 11 = 100 there.
  Diffraction_Pattern spike = grid(10.0f, 0.1f, 101, [](int i) { return i == 50 ? 1000.0f : 10.0f; });
  Auto_Background_Points(spike, 1, 5);
  for (int i = 1; i <= 101; ++i) EXPECT_EQ(spike.background(i), 10.0f) << i;

  // Bounds between grid points: exactly the points inside, zero outside.
  Diffraction_Pattern ramp = grid(10.0f, 1.0f, 11, [](int i) { return float(i); });
  Auto_Background_Points(ramp, 0, 1, 12.5f, 16.5f);
  ASSERT_FALSE(pattern_error.failed) << message();
  // x runs from 10 to 20, so the range 12.5 to 16.5 holds 13, 14, 15 and 16, with counts 3 to 6.
  // With 0 as the second argument those counts come through unchanged.
  const float expected[] = {0, 0, 0, 3, 4, 5, 6, 0, 0, 0, 0};
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(ramp.background(i), expected[i - 1]) << i;
}

TEST_F(Processing, AutomaticBackgroundFailures) {
  Diffraction_Pattern empty;
  Auto_Background_Points(empty, 1, 2);
  EXPECT_EQ(message(), "No Pattern points are defined");
  Diffraction_Pattern p = grid(10.0f, 1.0f, 11, [](int i) { return float(i); });
  p.background(1) = 99.0f;
  struct Case {
    int w;
    float a, b;
    const char* message;
  };
  // The points sit at whole x values: 12.2 to 12.8 holds none and 12.5 to 13.5 holds only 13,
  // which is refused because both ends of the range are then the same point.
  for (const Case c : {Case{0, 10, 20, "The half window of the background must be at least one point"},
                       Case{2, 12.2f, 12.8f, "No background points was determined into the range"},
                       Case{2, 12.5f, 13.5f, "Lower and Upper index for Xmin and Xmax are the same"}}) {
    Auto_Background_Points(p, 1, c.w, c.a, c.b);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(p.background(1), 99.0f);
  }
}

TEST_F(Processing, BackgroundSegmentsAndPolynomial) {
  Diffraction_Pattern p = grid(10.0f, 1.0f, 21, [](int) { return 0.0f; });
  // One slot more than the count of 2 passed below. The routine writes a closing point behind the
  // given ones when they end before the pattern does, and shorter arrays would be overrun.
  float values[3] = {100.0f, 200.0f, 0.0f};
  float positions[3] = {15.0f, 25.0f, 0.0f};
  Set_Background_Inter(p, values, positions, 2);
  for (int i = 1; i <= 21; ++i) {
    const float x = p.x(i);
    // Flat up to the first point and from the last one on, linear between them: x = 20 gives 100 +
    // 10 * 5 = 150.
    const float want = x <= 15.0f ? 100.0f : x >= 25.0f ? 200.0f : 100.0f + 10.0f * (x - 15.0f);
    EXPECT_FLOAT_EQ(p.background(i), want) << x;
  }
  EXPECT_EQ(positions[2], 30.0f);  // the appended point
  EXPECT_EQ(values[2], 200.0f);

  float far_v[2] = {5.0f, 0.0f}, far_p[2] = {100.0f, 0.0f};
  Set_Background_Inter(p, far_v, far_p, 1);  // beyond the pattern: the flat fill stops at npts
  EXPECT_EQ(p.background(21), 5.0f);

  const float coeff[2] = {10.0f, 5.0f};
  Diffraction_Pattern q = grid(0.0f, 50.0f, 3, [](int) { return 0.0f; });
  // The variable of the polynomial is t = x / 50 - 1, so x = 0, 50 and 100 give t = -1, 0 and 1,
  // and 10 + 5 t gives 5, 10 and 15.
  Set_Background_Poly(q, 50.0f, coeff, 2);
  EXPECT_EQ(q.background(1), 5.0f);
  EXPECT_EQ(q.background(2), 10.0f);
  EXPECT_EQ(q.background(3), 15.0f);
}

TEST_F(Processing, BackgroundFile) {
  TempDir dir;
  const std::string points = dir.file("bg.dat", "! header\n! second\n20 150\n\n60, 120\n100 140\n");
  Diffraction_Pattern p = grid(0.0f, 10.0f, 13, [](int) { return 0.0f; });
  Read_Background_File(points, "int", p);
  ASSERT_FALSE(pattern_error.failed) << message();
  // x steps by 10 from 0 to 120. Between 20 and 60 the line drops by 30 over 40, so x = 30 gives
  // 150 - 7.5 = 142.5; between 60 and 100 it rises by 20 over 40. Outside the entries the end
  // values hold.
  const float want[] = {150, 150, 150, 142.5f, 135, 127.5f, 120, 125, 130, 135, 140, 140, 140};
  for (int i = 1; i <= 13; ++i) EXPECT_FLOAT_EQ(p.background(i), want[i - 1]) << i;

  Read_Background_File(points, "POLYNOMIAL", p);
  ASSERT_FALSE(pattern_error.failed) << message();
  for (int i = 1; i <= 13; ++i) {
    const float t = p.x(i) / 50.0f - 1.0f;
    // In this mode the first number of each entry is a coefficient, here 20, 60 and 100 for rising
    // powers of t, and the second number does not enter the result. At x = 100, t is 1 and the
    // background 180.
    EXPECT_NEAR(p.background(i), 20.0f + 60.0f * t + 100.0f * t * t, 1e-3) << i;
  }

  // Header lines without "!" are counted: the file runs out, only entries read are used.
  const std::string plain = dir.file("plain.dat", "header\nsecond\n20 150\n100 140\n");
  Read_Background_File(plain, "INT", p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_FLOAT_EQ(p.background(7), 150.0f - 10.0f * 40.0f / 80.0f);

  struct Case {
    std::string file, mode, message;
  };
  const Case cases[] = {
      {dir.path("none.dat"), "INT", " The file " + dir.path("none.dat") + " doesn't exist"},
      {dir.file("c.dat", "! a\n! b\n! c\n20 150\n"), "INT", " Error reading background file!"},
      {points, "XYZ", " Not a valid mode"},
  };
  for (const Case& c : cases) {
    p.background(1) = -1.0f;
    Read_Background_File(c.file, c.mode, p);
    EXPECT_EQ(message(), murv_test::module_message(c.message));
    EXPECT_EQ(p.background(1), -1.0f);
  }
}

// Run in a child process: the address space limited to a little more than the process holds,
// so that the work arrays of a file of 400000 entries (1.6 MB each) cannot be had, and the
// file read. Exits 0 when the reading failed with its message and left the background as it
// was; otherwise says what differed and exits 1.
[[noreturn]] void read_background_short_of_memory(const std::string& file, Diffraction_Pattern& p) {
  // The room is 1048576 bytes, less than one array of 400000 * 4 = 1600000 bytes. A smaller file
  // or a larger room could let the reading succeed and the check fail.
  const bool limited = murv_test::run_with_address_space_room(std::size_t(1) << 20,
                                                             [&] { Read_Background_File(file, "INT", p); });
  const std::string said(pattern_error.message.trimmed());
  std::string faults;
  if (!limited) faults += "the address space could not be limited; ";
  if (!pattern_error.failed || said != " Allocation error reading background points")
    faults += "not the allocation error: '" + said + "'; ";
  if (p.background(1) != -1.0f) faults += "the background changed; ";
  std::fputs(faults.c_str(), stderr);
  // _Exit leaves out exit handlers and static destructors, so the child does not repeat the
  // closing work of the test program it was started from.
  std::_Exit(faults.empty() ? 0 : 1);
}

TEST_F(Processing, BackgroundFileTooLongForTheMemory) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 400000; ++i) text += "1 1\n";
  const std::string file = dir.file("long.dat", text);
  Diffraction_Pattern p = grid(0.0f, 10.0f, 13, [](int) { return 0.0f; });
  p.background(1) = -1.0f;
  // The limit holds for a whole process, so it is set in the child that EXPECT_EXIT starts and
  // later tests keep their memory. The empty pattern accepts whatever the child prints; the exit
  // code carries the verdict.
  EXPECT_EXIT(read_background_short_of_memory(file, p), ::testing::ExitedWithCode(0), "");
}

// ---- noisy points ---------------------------------------------------------------------------

TEST_F(Processing, NoisyPoints) {
  struct Case {
    std::vector<float> y;
    int noisy;
    std::vector<float> after;
  };
  // Spikes between level neighbours are counted and replaced. A ramp stays as it is, and so does a
  // spike with a zero beside it or one in a pattern of only four points. Two spikes one point
  // apart are both found, and the 10 between them keeps its value.
  const Case cases[] = {
      {{10, 10, 100, 10, 10}, 1, {10, 10, 10, 10, 10}},
      {{1, 2, 3, 4, 5}, 0, {1, 2, 3, 4, 5}},
      {{5, 5, 100, 5, 5}, 1, {5, 5, 5, 5, 5}},
      {{10, 0, 100, 10, 10}, 0, {10, 0, 100, 10, 10}},
      {{10, 10, 200, 10, 200, 10, 10}, 2, {10, 10, 10, 10, 10, 10, 10}},
      {{10, 10, 100, 10}, 0, {10, 10, 100, 10}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<float> x(c.y.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = float(i);
    Diffraction_Pattern p = pattern(x, c.y);
    // -1 cannot be a count, so a 0 found afterwards was written by the routine.
    int32_t n = -1;
    Noisy_Points_Analysis(p, n, true, dir.path(""));
    EXPECT_EQ(n, c.noisy);
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(p.y(int(i + 1)), c.after[i]);
  }
  Diffraction_Pattern empty;
  int32_t n = -1;
  Noisy_Points_Analysis(empty, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(message(), "No Pattern points are defined");
}

TEST_F(Processing, NoisyPointsReport) {
  TempDir dir;
  Diffraction_Pattern p = pattern({1, 2, 3, 4, 5, 6, 7}, {10, 10, 200, 10, 200, 10, 10});
  p.title = "Spiky pattern";
  int32_t n = 0;
  Noisy_Points_Analysis(p, n, true, dir.path(""));
  EXPECT_EQ(slurp(dir.path("NoisyPoints.inf")), murv_test::read_test_data("pattern_files/NoisyPoints.inf"));

  Diffraction_Pattern four = pattern({1, 2, 3, 4}, {10, 10, 100, 10});
  four.title = "Four points";
  // The report goes to the same name as before; an exact match with the second text shows that it
  // replaces the earlier one and is not appended.
  Noisy_Points_Analysis(four, n, true, dir.path(""));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(slurp(dir.path("NoisyPoints.inf")), murv_test::read_test_data("pattern_files/NoisyPoints_none.inf"));

  // No report asked for: an existing report is left alone.
  const std::string old = dir.file("NoisyPoints.inf", "old report\n");
  Noisy_Points_Analysis(p, n, false, dir.path(""));
  Noisy_Points_Analysis(p, n, std::nullopt, dir.path(""));
  EXPECT_EQ(slurp(old), "old report\n");

  // A report that cannot be written: the analysis still runs.
  Diffraction_Pattern q = pattern({1, 2, 3, 4, 5}, {10, 10, 100, 10, 10});
  // The directory does not exist, so the report fails and sets pattern_error, yet the count and
  // the repaired point are still delivered. A failed flag after this routine therefore does not
  // mean that the pattern is unchanged.
  Noisy_Points_Analysis(q, n, true, dir.path("no/such/dir"));
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(pattern_error.failed);
  EXPECT_EQ(q.y(3), 10.0f);
}
