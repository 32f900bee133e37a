// The numeric cores of the calculations on profiles against outside references: the filter
// weights of scipy, the packed transform against numpy.fft.rfft, Fourier smoothing against a
// numpy float32 transcription, the efficiency lines against gfortran; then the profile
// arithmetic, the corrections and the list operations on the slots.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "murvlib/tests/scratch_support.h"
#include "plot/calculations/pelv_calculations.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/files.h"
#include "runtime/line_reader.h"

namespace {

using namespace pelv;

std::string fixture(const std::string& name) { return std::string(KV_TEST_DATA) + "/calculations/" + name; }

// Read in binary so that golden files are compared byte for byte, line ends included. A file that
// cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads until the first token that is not a T and drops the rest of the line without complaint, so
// the callers check the number of values where it matters.
template <class T>
std::vector<T> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<T> v;
  for (T x; in >> x;) v.push_back(x);
  return v;
}

// The non-comment lines of a fixture.
std::vector<std::string> lines_of(const std::string& name) {
  // A fixture that cannot be opened gives an empty list. Blank lines are dropped too, so the tests
  // can count on fixed groups of lines.
  std::ifstream in(fixture(name));
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') out.push_back(l);
  return out;
}

// Slot i filled with x(k) = x0 + step (k - 1) and the given y, kind "DATA".
void put_profile(int32_t i, const std::vector<float>& y, float x0 = 10.0f, float step = 0.05f,
                 const char* name = nullptr) {
  // With the default x0 and step, profiles of equal length share exactly the same x values, which
  // the sum and difference require.
  murv::Diffraction_Pattern& p = profile_slots.Profiles(i);
  murv::Allocate_Diffraction_Pattern(p, int32_t(y.size()));
  for (std::size_t k = 0; k < y.size(); ++k) {
    p.x(int32_t(k + 1)) = x0 + step * float(k);
    p.y(int32_t(k + 1)) = y[k];
    // Differs from point to point and not with y, so a test can tell whether sigma was copied,
    // scaled or left alone.
    p.sigma(int32_t(k + 1)) = 1.0f + float(k);
  }
  Set_XY_Limits(p);
  profile_slots.Profiles_Info(i).kind = "DATA";
  profile_slots.Profiles_Info(i).file_name = name ? std::string(name) : "p" + std::to_string(i) + ".dat";
  // The count only grows, so slots should be filled from 1 upwards without gaps.
  profile_slots.nperfiles = std::max(profile_slots.nperfiles, i);
}

std::vector<float> y_of(int32_t i) {
  const auto f = profile_slots.Profiles(i).y.flat();
  return {f.begin(), f.end()};
}

// The slots are program-wide state that outlives a test. Resetting before and after keeps one
// test's profiles from reaching the next; any test that touches the slots has to use this fixture.
class Calculations : public ::testing::Test {
 protected:
  void SetUp() override { fio::reset_states(fio::State_Scope::Program); }
  void TearDown() override { fio::reset_states(fio::State_Scope::Program); }
};

// ---- Filters and the transform -------------------------------------------------------------

TEST(Filters, FivePointWeightsAreScipyQuadraticSavitzkyGolay) {
  const std::vector<double> w = numbers<double>(lines_of("savgol.txt").at(0));
  ASSERT_EQ(w.size(), 5u);
  // A unit impulse in the middle of 9 values gives the weights back around it.
  std::vector<float> v(9, 0.0f);
  // An impulse of 35 cancels the filter's divisor of 35, so the output around it is -3, 12, 17,
  // 12, -3.
  v[4] = 35.0f;
  LowPass_Filter(v);
  // The point at 2 + k sees the impulse at distance 2 - k, which is weight number 4 - k; the order
  // of the weights is therefore reversed.
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(v[std::size_t(2 + k)], w[std::size_t(4 - k)], 1e-5) << k;
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[8], 0.0f);
}

// The filter needs two neighbours on each side. Four values have no such point and stay as they
// are; five have only the middle one, which becomes 211 / 35, about 6.03.
TEST(Filters, ShortArrays) {
  std::vector<float> four = {1, 9, 2, 7};
  LowPass_Filter(four);
  EXPECT_EQ(four, (std::vector<float>{1, 9, 2, 7}));
  std::vector<float> five = {1, 9, 2, 7, 4};
  LowPass_Filter(five);
  EXPECT_EQ(five[0], 1.0f);
  EXPECT_EQ(five[1], 9.0f);
  EXPECT_FLOAT_EQ(five[2], (-3.0f + 108.0f + 34.0f + 84.0f - 12.0f) / 35.0f);
  EXPECT_EQ(five[3], 7.0f);
  EXPECT_EQ(five[4], 4.0f);
}

// The fixture has four lines per case: a header with n, the input, then the real and imaginary
// parts from numpy, n / 2 + 1 of each. The transform packs the same numbers into n floats in
// place.
TEST(Transform, RealFftAgreesWithNumpyRfftAndInverts) {
  const std::vector<std::string> l = lines_of("rfft.txt");
  ASSERT_EQ(l.size() % 4, 0u);
  for (std::size_t c = 0; c < l.size(); c += 4) {
    // Skips the two characters in front of the number.
    const int32_t n = std::stoi(l[c].substr(2));
    SCOPED_TRACE(n);
    const std::vector<float> x = numbers<float>(l[c + 1]);
    const std::vector<double> re = numbers<double>(l[c + 2]), im = numbers<double>(l[c + 3]);
    ASSERT_EQ(x.size(), std::size_t(n));
    ASSERT_EQ(re.size(), std::size_t(n / 2 + 1));
    double scale = 0;
    for (float v : x) scale += std::fabs(double(v));
    // No coefficient can be larger than the sum of the absolute inputs, so the tolerance is set
    // relative to that sum.
    const double tol = 2e-6 * scale;
    std::vector<float> d = x;
    Real_FFT(d, 1);
    // The terms at frequency 0 and n / 2 are purely real, so they share the first two places. For
    // n = 8 the array holds re0, re4, re1, -im1, re2, -im2, re3, -im3.
    EXPECT_NEAR(d[0], re[0], tol);
    EXPECT_NEAR(d[1], re[std::size_t(n / 2)], tol);
    for (int32_t j = 1; j < n / 2; ++j) {
      EXPECT_NEAR(d[std::size_t(2 * j)], re[std::size_t(j)], tol) << j;
      // The imaginary parts have the opposite sign to numpy's, so code that uses the packed array
      // must not assume numpy's convention.
      EXPECT_NEAR(d[std::size_t(2 * j + 1)], -im[std::size_t(j)], tol) << j;
    }
    // The way back is not normalised: it returns the input times n / 2, for n = 8 four times the
    // original. A caller has to divide by that itself.
    Real_FFT(d, -1);
    for (int32_t k = 0; k < n; ++k) EXPECT_NEAR(d[std::size_t(k)], float(n / 2) * x[std::size_t(k)], tol) << k;
  }
}

// In these rows N is the smallest power of two not below n + pts, and M is twice N. The rows for
// 1023 and 1024 sit on the edge: 1023 + 1 = 1024 just fits, while 1024 + 1 = 1025 needs N = 2048.
TEST(Transform, WindowSizes) {
  struct Case {
    int32_t n;
    float pts;
    int32_t M, N;
  };
  for (const Case& c : std::vector<Case>{{1000, 20, 2048, 1024},
                                         {100000, 20, 262144, 131072},
                                         {1, 0, 2, 1},
                                         {1023, 1, 2048, 1024},
                                         {1024, 1, 4096, 2048},
                                         {3, 0.5f, 8, 4}}) {
    const Fourier_Sizes s = Fourier_Window_Sizes(c.n, c.pts);
    EXPECT_EQ(s.M, c.M) << c.n << " " << c.pts;
    EXPECT_EQ(s.N, c.N) << c.n << " " << c.pts;
  }
}

// Four cases of three lines each: a header with n, pts, M and N, the input, and the expected
// output.
TEST(Transform, FourierSmoothingMatchesNumpyTranscription) {
  const std::vector<std::string> l = lines_of("fourier_smooth.txt");
  ASSERT_EQ(l.size(), 12u);
  for (std::size_t c = 0; c < l.size(); c += 3) {
    // Skips the first five characters of the header, so that the stream starts at n.
    std::istringstream head(l[c].substr(5));
    int32_t n = 0, M = 0, N = 0;
    float pts = 0;
    head >> n >> pts >> M >> N;
    SCOPED_TRACE(l[c]);
    const Fourier_Sizes s = Fourier_Window_Sizes(n, pts);
    EXPECT_EQ(s.M, M);
    EXPECT_EQ(s.N, N);
    std::vector<float> y = numbers<float>(l[c + 1]);
    const std::vector<float> want = numbers<float>(l[c + 2]);
    ASSERT_EQ(y.size(), std::size_t(n));
    Fourier_Smooth_Array(y, n, pts);
    int32_t differing = 0;
    for (int32_t k = 0; k < n; ++k) {
      EXPECT_NEAR(y[std::size_t(k)], want[std::size_t(k)], 1e-4f * std::fabs(want[std::size_t(k)]) + 1e-3f) << k;
      differing += y[std::size_t(k)] != want[std::size_t(k)];
    }
    // The tolerance above points out a badly wrong value; this count asks for equality to the last
    // bit. Regrouping the float arithmetic in Fourier_Smooth_Array, even into something
    // mathematically equal, can make it fail.
    EXPECT_EQ(differing, 0);  // the same operations in the same order
  }
}

TEST(Transform, ConstantProfileStaysConstantAwayFromItsEnds) {
  std::vector<float> y(1000, 250.0f);
  Fourier_Smooth_Array(y, 1000, 20.0f);
  // Stays 100 points away from either end, well outside the reach of the 20-point window.
  for (int32_t k = 100; k < 900; ++k) EXPECT_NEAR(y[std::size_t(k)], 250.0f, 0.5f) << k;
  EXPECT_GT(std::fabs(y[0] - 250.0f), 1.0f);  // the zero padding pulls the ends down
  // At either end the outermost value equals its neighbour, so the first and last points are not
  // smoothed results of their own.
  EXPECT_EQ(y[0], y[1]);
  EXPECT_EQ(y[999], y[998]);
}

TEST(Transform, OnePointWindowKeepsTheProfile) {
  std::vector<float> y(300);
  for (std::size_t k = 0; k < y.size(); ++k) y[k] = 100.0f + 50.0f * std::sin(0.3f * float(k));
  const std::vector<float> before = y;
  Fourier_Smooth_Array(y, 300, 1.0f);
  // The two outermost points on each side are left out. The input has y[0] = 100 and y[1] about
  // 114.8, but the output makes the two equal, so they cannot both match the input.
  for (std::size_t k = 2; k < 298; ++k) EXPECT_NEAR(y[k], before[k], 0.3f) << k;
  EXPECT_EQ(y[0], y[1]);
}

// ---- Efficiency and shift/multiplier files --------------------------------------------------

TEST(Files, EfficiencyLinesMatchGfortran) {
  murv_test::ScratchDir dir("pelv_efficiency", false);
  std::vector<std::string> l = lines_of("efficiency_input.txt");
  // The first line gives the number of points; each line after it holds one raw and one smoothed
  // value.
  const std::size_t n = std::size_t(std::stoi(l[0]));
  std::vector<float> raw, smo;
  for (std::size_t i = 1; i <= n; ++i) {
    const std::vector<float> v = numbers<float>(l[i]);
    raw.push_back(v[0]);
    smo.push_back(v[1]);
  }
  const std::string out = dir.path(Efficiency_File_Name);
  ASSERT_TRUE(Write_Efficiency_File(out, raw, smo));
  EXPECT_EQ(slurp(out), slurp(fixture("efficiency.golden")));
  fio::Status failure;
  // The directory does not exist, so the file cannot be created. The function returns false, and
  // the reason travels through the optional last argument.
  EXPECT_FALSE(Write_Efficiency_File(dir.path("no/such/dir/x.eff"), raw, smo, &failure));
  EXPECT_EQ(fio::failure_reason(failure), "No such file or directory");
}

// Shifts add up and multipliers multiply for each slot, and the file gives the total shift and the
// reciprocal of the total multiplier: 0.1 + 0.1 = 0.2 and 1 / (2 * 2) = 0.25 for slot 1, 1 / 0.5 =
// 2 for slot 2.
TEST_F(Calculations, ShiftMultiplierFileFollowsSlotNumbers) {
  murv_test::ScratchDir dir("pelv_shift_file", false);
  put_profile(1, {1, 2, 3});
  put_profile(2, {4, 5, 6});
  Apply_Shift_Multiply(1, 0.1f, 2.0f);
  Apply_Shift_Multiply(1, 0.1f, 2.0f);
  Apply_Shift_Multiply(2, -1.5f, 0.5f);
  const std::string out = dir.path(Efficiency_File_Name);
  // The number of lines comes from the argument and not from nperfiles, which is 2 here. Slot 3
  // was never filled and gets the neutral values 0 and 1.
  ASSERT_TRUE(Write_Shift_Multiplier_File(out, 3));
  EXPECT_EQ(slurp(out),
            "    1       0.20000       0.25000\n"
            "    2      -1.50000       2.00000\n"
            "    3       0.00000       1.00000\n");
  // y and its limits follow, sigma does not.
  EXPECT_EQ(y_of(1), (std::vector<float>{4, 8, 12}));
  EXPECT_EQ(profile_slots.Profiles(1).ymax, 12.0f);
  EXPECT_FLOAT_EQ(profile_slots.Profiles(1).xmin, 10.2f);
  // Still 1 + 2 = 3 although y was multiplied by 4.
  EXPECT_EQ(profile_slots.Profiles(1).sigma(3), 3.0f);
}

// ---- Sum, average and difference ------------------------------------------------------------

TEST_F(Calculations, SumAverageAndDifference) {
  // All values are small whole numbers, which float holds exactly, so the sums can be compared for
  // equality.
  std::vector<float> a(1000), b(1000), c(1000);
  for (std::size_t k = 0; k < 1000; ++k) a[k] = float(k), b[k] = 10.0f, c[k] = 20.0f - float(k % 7);
  put_profile(1, a);
  put_profile(2, b);
  put_profile(3, c);
  std::string message;
  const std::vector<int32_t> all = {1, 2, 3};
  // Each successful operation appends its result behind the last profile, so the three results of
  // this test land in slots 4, 5 and 6.
  ASSERT_TRUE(Sum_Average_Chosen(0, all, message)) << message;
  ASSERT_EQ(profile_slots.nperfiles, 4);
  const murv::Diffraction_Pattern& sum = profile_slots.Profiles(4);
  for (int32_t k = 1; k <= 1000; ++k) {
    ASSERT_EQ(sum.y(k), a[std::size_t(k - 1)] + b[std::size_t(k - 1)] + c[std::size_t(k - 1)]);
    ASSERT_EQ(sum.x(k), profile_slots.Profiles(1).x(k));
    // Sigma is copied from the first chosen profile along with x; it is not combined from the
    // summands.
    ASSERT_EQ(sum.sigma(k), profile_slots.Profiles(1).sigma(k));
  }
  EXPECT_EQ(profile_slots.Profiles_Info(4).kind, "SUMM");
  EXPECT_EQ(profile_slots.Profiles_Info(4).file_name, "<summation>");
  EXPECT_EQ(sum.title, "Summation of profiles ");
  // The largest sum is at the last point, 999 + 10 + 20 - 5 = 1024, because 999 % 7 is 5. The
  // smallest is at the first, 0 + 10 + 20 = 30.
  EXPECT_EQ(sum.ymax, 999.0f + 10.0f + 20.0f - float(999 % 7));
  EXPECT_EQ(sum.ymin, 30.0f);

  // The average of 2 and 3 (10 and 20 at k = 1): ymax of the averages, not of the sum.
  const std::vector<int32_t> two = {2, 3};
  ASSERT_TRUE(Sum_Average_Chosen(1, two, message));
  const murv::Diffraction_Pattern& avg = profile_slots.Profiles(5);
  EXPECT_EQ(avg.y(1), 15.0f);
  EXPECT_EQ(avg.ymax, 15.0f);
  // The lowest value of c is 20 - 6 = 14, which gives (10 + 14) / 2 = 12.
  EXPECT_EQ(avg.ymin, 12.0f);
  EXPECT_EQ(profile_slots.Profiles_Info(5).kind, "AVER");
  EXPECT_EQ(profile_slots.Profiles_Info(5).file_name, "<Average>");

  // The same profile may be given twice; the result is zero everywhere, and both limits follow.
  ASSERT_TRUE(Difference_Of(3, 3, message));
  const murv::Diffraction_Pattern& diff = profile_slots.Profiles(6);
  for (float v : diff.y.flat()) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(diff.ymin, 0.0f);
  EXPECT_EQ(diff.ymax, 0.0f);
  EXPECT_EQ(diff.title, "Difference of profiles: p3.dat - p3.dat");
  EXPECT_EQ(profile_slots.Profiles_Info(6).kind, "DIFF");
  EXPECT_EQ(profile_slots.Profiles_Info(6).file_name, "<difference>");
}

TEST_F(Calculations, ArithmeticRefusals) {
  struct Case {
    const char* what;
    int32_t op;  // 0 sum, 1 difference
    std::vector<int32_t> chosen;
    const char* message;
  };
  // Each row breaks one rule and keeps the others. Profile 5, for example, has the same points as
  // profile 1, so only its kind can cause the refusal.
  const std::vector<Case> cases = {
      {"none chosen", 0, {}, "ERROR: No profile selected to make sum/average"},
      {"one chosen", 0, {2}, "ERROR: Only one profile selected to make sum/average"},
      {"other length", 0, {1, 4}, "ERROR: The X step size of selected profiles are not equal"},
      {"last bit of x", 0, {1, 2, 3}, "ERROR: The points of selected profiles are at different positions "},
      {"difference of a .prf profile", 1, {1, 5}, "Difference operation in PRF file is not permitted"},
      {"difference of other lengths", 1, {4, 1}, "Size of selected profiles must be the same"},
      {"difference in the last bit", 1, {1, 3}, "X arrays of each profiles are diferents"},
  };
  const std::vector<float> y(50, 1.0f);
  put_profile(1, y);
  put_profile(2, y);
  put_profile(3, y);
  // Moves one x to the next representable float. Positions are compared exactly, without
  // tolerance, so even this smallest step counts as a different position.
  profile_slots.Profiles(3).x(17) = std::nextafter(profile_slots.Profiles(3).x(17), 100.0f);
  put_profile(4, std::vector<float>(49, 1.0f));
  put_profile(5, y);
  // Has to follow put_profile, which sets the kind to "DATA".
  profile_slots.Profiles_Info(5).kind = "PRF";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string message;
    const bool made = c.op == 0 ? Sum_Average_Chosen(0, c.chosen, message) : Difference_Of(
        c.chosen[0], c.chosen[1], message);
    EXPECT_FALSE(made);
    EXPECT_EQ(message, c.message);
    // A refusal must leave the list as it was, with no half-made profile counted.
    EXPECT_EQ(profile_slots.nperfiles, 5);
  }
  // Only the chosen profiles are compared: 1 and 2 agree although 3 differs.
  std::string message;
  const std::vector<int32_t> ok = {1, 2};
  EXPECT_TRUE(Sum_Average_Chosen(0, ok, message));
  // A full list refuses a new profile and keeps its count.
  profile_slots.nperfiles = Max_Profiles;
  // Profiles 1 and 2 were summed just before, so only the full list can be the reason for refusing
  // them now.
  EXPECT_FALSE(Sum_Average_Chosen(0, ok, message));
  EXPECT_EQ(message, Max_Profiles_Message);
  EXPECT_FALSE(Difference_Of(1, 2, message));
  EXPECT_EQ(profile_slots.nperfiles, Max_Profiles);
}

// ---- Corrections ----------------------------------------------------------------------------

TEST_F(Calculations, EfficiencyFromFourierSmoothingDividesY) {
  murv_test::ScratchDir dir("pelv_efficiency_apply", false);
  std::vector<float> y(200);
  // k is unsigned, so k - 90 wraps round below 90, but the product wraps back to the right square:
  // k = 88 gives 4. The result is a peak of 900 at k = 90 on a level of 500.
  for (std::size_t k = 0; k < y.size(); ++k) y[k] = 500.0f + 400.0f * std::exp(-0.01f * float((k - 90) * (k - 90)));
  put_profile(1, y);
  std::vector<float> smooth = y;
  Fourier_Smooth_Array(smooth, 200, 20.0f);
  const std::string path = dir.path(Efficiency_File_Name);
  // The file stores raw over smoothed, and applying it divides y by that ratio: y / (y / smooth) =
  // smooth. Writing, reading and applying therefore amount to the smoothing itself.
  ASSERT_TRUE(Write_Efficiency_File(path, y, smooth));
  const std::vector<float> x_before(
      profile_slots.Profiles(1).x.flat().begin(), profile_slots.Profiles(1).x.flat().end());
  fio::LineReader in;
  ASSERT_TRUE(in.open(path));
  Apply_Efficiency_Table(Read_Efficiency_Records(in, 200));
  const murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
  for (int32_t k = 1; k <= 200; ++k) {
    // The shift column written for an efficiency is 0, so x must come back unchanged to the last
    // bit.
    ASSERT_EQ(p.x(k), x_before[std::size_t(k - 1)]);
    // The file keeps 5 decimals of the ratio: y ends near the smoothed value.
    ASSERT_NEAR(p.y(k), smooth[std::size_t(k - 1)], 2e-5f * y[std::size_t(k - 1)] + 1e-3f) << k;
  }
  // Scans the corrected values afresh, to show that the stored limits were renewed after the
  // division.
  float lo = p.y(1), hi = p.y(1);
  for (float v : p.y.flat()) lo = std::min(lo, v), hi = std::max(hi, v);
  EXPECT_EQ(p.ymin, lo);
  EXPECT_EQ(p.ymax, hi);
}

// One table is applied to every loaded profile, so two profiles of different length show how
// records and points are matched.
TEST_F(Calculations, EfficiencyRecords) {
  put_profile(1, std::vector<float>(6, 100.0f));
  put_profile(2, std::vector<float>(3, 100.0f));
  // Point 2 below the threshold, 3 negative, 0 and 9 outside 1..P, then a record that does
  // not read ends the file: point 5 keeps its values.
  fio::LineReader in = fio::LineReader::from_text(
      "1 0.5 2\n2 0 0.00009\n3, 0.25, -1\n0 7 7\n9 7 7\n4 0 4\nbad\n5 1 10\n");
  Apply_Efficiency_Table(Read_Efficiency_Records(in, 6));
  // Point 1 becomes 100 / 2 = 50 and point 4 becomes 100 / 4 = 25. Points 2 and 3 keep their y
  // because their divisors are too small or negative, and point 6 has no record.
  EXPECT_EQ(y_of(1), (std::vector<float>{50, 100, 100, 25, 100, 100}));
  EXPECT_EQ(y_of(2), (std::vector<float>{50, 100, 100}));  // longer file, shorter profile
  EXPECT_FLOAT_EQ(profile_slots.Profiles(1).x(1), 10.5f);
  // The shift is used even where the divisor is rejected: 10.1 + 0.25 = 10.35.
  EXPECT_FLOAT_EQ(profile_slots.Profiles(1).x(3), 10.35f);
  EXPECT_EQ(profile_slots.Profiles(1).sigma(1), 1.0f);
  // A file shorter than the profile corrects only its points.
  fio::LineReader shorter = fio::LineReader::from_text("1 0 4\n");
  Apply_Efficiency_Table(Read_Efficiency_Records(shorter, 6));
  // The correction works on the current values, not on the originals: point 1 goes from 50 to 50 /
  // 4 = 12.5.
  EXPECT_EQ(y_of(1), (std::vector<float>{12.5, 100, 100, 25, 100, 100}));
}

// The multiplier is the target divided by the profile's maximum, 1000 / 250 = 4. With a maximum of
// 0 there is nothing to divide by, and 1 leaves the profile as it is.
TEST_F(Calculations, NormalisationMultiplier) {
  put_profile(1, {1, 250, 3});
  put_profile(2, {0, -2, 0});
  EXPECT_EQ(Normalisation_Multiplier(1, 1000.0f), 4.0f);
  EXPECT_EQ(Normalisation_Multiplier(2, 1000.0f), 1.0f);  // no positive maximum
}

// ---- Transformations ------------------------------------------------------------------------

TEST_F(Calculations, ScalingLine) {
  // The line keeps r where it is and carries p to n, so m = (n - r) / (p - r) and k = r - m * r.
  // For r = 10, p = 20, n = 30 that is m = 2 and k = -10, which takes x = 7 to 4.
  struct Case {
    float r, p, n, x, want;
  };
  for (const Case& c : std::vector<Case>{{0, 10, 20, 7, 14}, {10, 20, 30, 7, 4}, {10, 20, 30, 10, 10},
                                         {10, 20, 30, 20, 30}, {5, 1, 3, 0, 2.5f}}) {
    float m = 0, k = 0;
    ASSERT_TRUE(Scaling_Line(c.r, c.p, c.n, m, k));
    EXPECT_FLOAT_EQ(m * c.x + k, c.want) << c.r << " " << c.p << " " << c.n << " " << c.x;
  }
  float m = 0, k = 0;
  // When r equals p the slope would need a division by zero, so the call returns false and gives
  // no line.
  EXPECT_FALSE(Scaling_Line(3, 3, 5, m, k));
}

// Profile i is moved by i - 1 times the given step, so the first one stays put. Each call replaces
// the shift before it: asking for 100 twice leaves profile 3 at 201, and asking for 0 brings
// everything back.
TEST_F(Calculations, ShiftIsCumulative) {
  for (int32_t i = 1; i <= 3; ++i) put_profile(i, {1, 2});
  // Starts at the profile's first x, so one expected number serves for both the region and xmin:
  // 10 + 2 * 0.5 = 11 in the third step.
  Add_Excluded_Region(3, 10.0f, 10.02f);
  struct Step {
    float sx, sy;
    std::vector<float> first_y;  // y(1) of profiles 1..3 afterwards
    float excl3;
  };
  const std::vector<Step> steps = {
      {0, 100, {1, 101, 201}, 10.0f}, {0, 100, {1, 101, 201}, 10.0f}, {0.5f, 0, {1, 1, 1}, 11.0f},
      {0, 0, {1, 1, 1}, 10.0f}};
  for (const Step& s : steps) {
    Shift_All_Profiles(s.sx, s.sy);
    for (int32_t i = 1; i <= 3; ++i) {
      EXPECT_EQ(profile_slots.Profiles(i).y(1), s.first_y[std::size_t(i - 1)]) << s.sx << " " << s.sy << " " << i;
      EXPECT_EQ(profile_slots.Profiles(i).ymin, s.first_y[std::size_t(i - 1)]);
    }
    EXPECT_FLOAT_EQ(profile_slots.Profiles_Info(3).excl_min(1), s.excl3);
    EXPECT_FLOAT_EQ(profile_slots.Profiles(3).xmin, s.excl3);
  }
  EXPECT_EQ(detector_runs.last_shift_x, 0.0f);
}

// ---- Excluded regions and the list ------------------------------------------------------------

TEST_F(Calculations, ExcludedRegionsKeepOrderAndLimit) {
  put_profile(1, {1, 2, 3});
  // Fills the list to its limit of 100; the next region must be refused without changing the
  // count.
  for (int32_t k = 1; k <= Max_Excluded_Regions; ++k) ASSERT_TRUE(Add_Excluded_Region(1, float(k), float(k) + 0.5f));
  EXPECT_FALSE(Add_Excluded_Region(1, 0, 1));
  EXPECT_EQ(profile_slots.Profiles_Info(1).nexcl, 100);
  // The regions after the deleted one move down by one place: the old third is now second, and the
  // old hundredth is number 99. The place left free at the end is set back to 0.
  Delete_Excluded_Region(1, 2);
  EXPECT_EQ(profile_slots.Profiles_Info(1).nexcl, 99);
  EXPECT_EQ(profile_slots.Profiles_Info(1).excl_min(2), 3.0f);
  EXPECT_EQ(profile_slots.Profiles_Info(1).excl_max(99), 100.5f);
  EXPECT_EQ(profile_slots.Profiles_Info(1).excl_max(100), 0.0f);
  EXPECT_EQ(Excluded_Region_Text(1, 10.0f, 12.5f), "( 1)     10.0000 /     12.5000");
  // The number has two places; 100 does not fit and prints as stars.
  EXPECT_EQ(Excluded_Region_Text(100, -1.25f, 3.0f), "(**)     -1.2500 /      3.0000");
}

// Each profile carries its own number in y, region and file name, so the checks can tell which
// parts moved together. Profiles 2 and 4 go, and slot j then holds old profile 2j - 1.
TEST_F(Calculations, RemovedProfilesTakeNeitherRegionsNorFlagsAlong) {
  for (int32_t i = 1; i <= 5; ++i) {
    put_profile(i, {float(i)});
    Add_Excluded_Region(i, float(i), float(i) + 1);
  }
  // Of the two hidden profiles, 3 stays and 4 is removed. The flag of 3 has to move to slot 2, and
  // that of 4 must not pass to the profile that takes its place.
  profile_slots.Profile_Shown(3) = false;
  profile_slots.Profile_Shown(4) = false;
  Remove_Ticked_Profiles({false, true, false, true, false});
  ASSERT_EQ(profile_slots.nperfiles, 3);
  for (int32_t j = 1; j <= 3; ++j) {
    const float old = float(2 * j - 1);  // 1, 3, 5
    EXPECT_EQ(profile_slots.Profiles(j).y(1), old);
    EXPECT_EQ(profile_slots.Profiles_Info(j).excl_min(1), old);
    EXPECT_EQ(profile_slots.Profiles_Info(j).file_name, "p" + std::to_string(2 * j - 1) + ".dat");
  }
  EXPECT_EQ(profile_slots.Profile_Shown(2), false);  // old profile 3 kept its flag
  EXPECT_EQ(profile_slots.Profile_Shown(3), true);
  EXPECT_EQ(profile_slots.Profile_Shown(4), true);   // freed slots are shown again
  EXPECT_FALSE(profile_slots.Profiles(4).y.allocated());
  EXPECT_EQ(profile_slots.Profiles_Info(4).nexcl, 0);
}

// Keys sort in ascending order, and equal keys keep their order: 300, 10, 300 gives old profiles
// 2, 1, 3. The hidden flag of profile 1 moves with it to slot 2.
TEST_F(Calculations, SortMovesShowFlags) {
  for (int32_t i = 1; i <= 3; ++i) put_profile(i, {float(i)});
  profile_slots.Profile_Shown(1) = false;
  std::vector<float> keys = {300, 10, 300};
  Sort_Profiles_And_Flags(1, keys);
  EXPECT_EQ(profile_slots.Profiles(1).y(1), 2.0f);
  EXPECT_EQ(profile_slots.Profiles(2).y(1), 1.0f);
  EXPECT_EQ(profile_slots.Profiles(3).y(1), 3.0f);
  EXPECT_TRUE(profile_slots.Profile_Shown(1));
  EXPECT_FALSE(profile_slots.Profile_Shown(2));
  EXPECT_TRUE(profile_slots.Profile_Shown(3));
}

// Each profile is multiplied by the target over its own monitor: 2000 / 1000 = 2 for the first and
// 2000 / 3000 for the second, so 20 and 60 both end at 40. The second factor is not exact in
// float, hence the looser comparison.
TEST_F(Calculations, MonitorNormalisation) {
  put_profile(1, {10, 20});
  put_profile(2, {30, 60});
  profile_slots.Profiles(1).monitor = 1000;
  profile_slots.Profiles(2).monitor = 3000;
  EXPECT_EQ(Average_Monitor(), 2000.0f);
  Normalize_Monitors(2000.0f);
  EXPECT_EQ(y_of(1), (std::vector<float>{20, 40}));
  EXPECT_FLOAT_EQ(profile_slots.Profiles(2).y(2), 40.0f);
  EXPECT_FLOAT_EQ(profile_slots.Profiles(2).ymax, 40.0f);
  // The monitor keeps its measured value; only y and its limits are rescaled.
  EXPECT_EQ(profile_slots.Profiles(1).monitor, 1000.0f);
}

}  // namespace
