// The x-space model of the plot program: the conversions of one profile against cctbx and
// numpy (tools/gen_plot_xspace_reference.py) and their edge cases, the deletion of excluded
// regions that cannot be converted, the axis titles with the X space menu, every cell of the
// merge check with its dialogs answered by script, the X space command with its dialogs, and
// the Change commands.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "kit/qt/backend.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "plot/state/pelv_xspace_state.h"
#include "plot/tests/pelv_window_test_support.h"
#include "plot/xspace/pelv_xspace.h"

namespace {

namespace res = kit::res;
using pelv::profile_slots;
using pelv::xspace;

// The largest finite single-precision value. The empty-profile case below expects it as the
// minimum of both ranges and its negative as the maximum.
constexpr float Huge = 3.4028235e38f;

// A profile at these abscissae: y(i) = i, ycalc(i) = 10 i.
murv::Diffraction_Pattern profile(const std::vector<float>& x, const char* scat_var = "2theta", float lambda1 = 1.5406f,
                                  float lambda2 = 0.0f) {
  // Ordinates encode the starting position of each point, so a reversal shows up in y alone: after
  // one reversal of ten points y(1) is 10 and ycalc(1) is 100.
  murv::Diffraction_Pattern p;
  murv::Allocate_Diffraction_Pattern(p, int32_t(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The vector counts from 0 and the pattern from 1. For x = {10, 20} the second pass stores
    // x(2) = 20, y(2) = 2 and ycalc(2) = 20.
    p.x(int32_t(i + 1)) = x[i];
    p.y(int32_t(i + 1)) = float(i + 1);
    p.ycalc(int32_t(i + 1)) = 10.0f * float(i + 1);
  }
  p.scattering_variable = scat_var;
  // The two wavelength fields double as dtt1 and dtt2 when the scattering variable is TOF, so
  // time-of-flight cases pass their constants through the same two parameters.
  p.lambda1 = lambda1, p.lambda2 = lambda2;
  return p;
}

// The name matters because the messages under test quote it; callers may pass trailing blanks to
// see them trimmed.
pelv::Profile_Info info_named(const char* name) {
  pelv::Profile_Info info;
  info.file_name = name;
  info.kind = "DATA";
  return info;
}

// Copies the abscissae in point order, so a whole profile can be compared with a list. A pattern
// with no points gives an empty vector.
std::vector<float> xs(const murv::Diffraction_Pattern& p) {
  std::vector<float> v;
  for (int32_t i = 1; i <= p.npts; ++i) v.push_back(p.x(i));
  return v;
}

// An empty field between two tabs is kept, but nothing is added after a final tab: "a\t\tb" gives
// three fields and "a\t" gives one. An empty line gives no field at all, so callers must skip it
// before reading f[0].
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  std::istringstream in(line);
  for (std::string w; std::getline(in, w, '\t');) f.push_back(w);
  return f;
}

// Counts UTF-8 characters by leaving out continuation bytes, whose top two bits are 10. The
// angstrom sign is C3 85: C3 is counted, 85 is not, so its two bytes make one character.
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Fixture for the tests that need profiles in the global slots. Commands under test read and write
// profile_slots and xspace directly, so a test that runs several cases resets the program state
// between them.
class TavimoreXspace : public pelv_test::Root_Window_Test {
 protected:
  // Static, so that the captureless lambdas further down can call it. Profile k gets the name
  // pk.dat, which is how the expected messages identify the offending profile.
  static void load(const std::vector<murv::Diffraction_Pattern>& patterns) {
    for (std::size_t k = 0; k < patterns.size(); ++k) {
      profile_slots.Profiles(int32_t(k + 1)) = patterns[k];
      profile_slots.Profiles_Info(int32_t(k + 1)) = info_named(("p" + std::to_string(k + 1) + ".dat").c_str());
    }
    // The commands loop up to this count only. Slots above it are left as they were, so loading
    // fewer profiles than before does not need to clear them.
    profile_slots.nperfiles = int32_t(patterns.size());
  }
};

// Works through a table of reference values. A "tt" row holds the angle, the wavelength, then the
// expected d, Q, s and the angle recovered from d; the other rows hold the time, dtt1, dtt2 and d.
// Each row is also converted back, which checks the inverse against the input itself.
TEST_F(TavimoreXspace, ConversionsAgreeWithCctbxAndNumpy) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/xspace_reference.tsv");
  // Stops here if the table cannot be opened; the loop would otherwise read nothing and the
  // deviations would stay at 0, inside their limits.
  ASSERT_TRUE(in) << "xspace_reference.tsv";
  double worst_d = 0, worst_q = 0, worst_s = 0, worst_back = 0, worst_tof = 0;
  int rows = 0;
  // Relative deviation, so one limit serves small and large values alike. The reference value must
  // not be 0.
  const auto rel = [](double got, double want) { return std::fabs(got - want) / std::fabs(want); };
  for (std::string line; std::getline(in, line);) {
    // Must come before the split, since an empty line has no first field to look at.
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = fields(line);
    ++rows;
    pelv::Profile_Info info = info_named("ref.dat");
    if (f[0] == "tt") {
      const float tt = std::stof(f[1]), lambda = std::stof(f[2]);
      murv::Diffraction_Pattern p = profile({tt}, "2theta", lambda);
      pelv::Convert_2Theta_To_D(p, info);
      worst_d = std::max(worst_d, rel(p.x(1), std::stod(f[3])));
      // The conversions work in place, so each one gets its own copy of the d profile and no error
      // carries over from one to the next.
      murv::Diffraction_Pattern q = p, s = p, back = p;
      pelv::Convert_D_To_Q(q, info);
      pelv::Convert_D_To_S(s, info);
      pelv::Convert_D_To_2Theta(back, info);
      worst_q = std::max(worst_q, rel(q.x(1), std::stod(f[4])));
      worst_s = std::max(worst_s, rel(s.x(1), std::stod(f[5])));
      // Near 180 degrees the arc sine of a single-precision argument close to 1 loses the
      // angle's last digits: 1e-4 degrees holds up to 150.
      if (tt <= 150.0f) {
        // Only angles up to 150 degrees count towards the printed and limited maximum. The larger
        // ones have their own, wider bound in the other branch.
        worst_back = std::max(worst_back, std::fabs(double(back.x(1)) - std::stod(f[6])));
        EXPECT_NEAR(back.x(1), tt, 1e-4) << line;
      } else {
        // The error grows as 1/cos(theta). One step of 6e-8 in the sine moves 2theta by about
        // 2.6e-5 degrees at 150, but by about 3.9e-4 degrees at 178, which the narrower bound
        // would reject.
        EXPECT_NEAR(back.x(1), tt, 2e-3) << line;
      }
    } else {
      const float t = std::stof(f[1]);
      murv::Diffraction_Pattern p = profile({t}, "TOF", std::stof(f[2]), std::stof(f[3]));
      pelv::Convert_TOF_To_D(p, info);
      worst_tof = std::max(worst_tof, rel(p.x(1), std::stod(f[4])));
      pelv::Convert_D_To_TOF(p, info);
      // The tolerance scales with the time: at t = 5000 it allows 0.01.
      EXPECT_NEAR(p.x(1), t, 2e-6 * double(t)) << line;
    }
  }
  // Guards against a shortened table, which would satisfy the limits below with fewer checks. The
  // number has to follow when rows are added or removed.
  EXPECT_EQ(rows, 57);
  // The limits are tested after the loop and do not stop the test, so the summary line is printed
  // even when one of them fails.
  EXPECT_LT(worst_d, 2e-6);
  EXPECT_LT(worst_q, 2e-6);
  EXPECT_LT(worst_s, 2e-6);
  EXPECT_LT(worst_back, 1e-4);
  EXPECT_LT(worst_tof, 2e-6);
  std::printf("largest relative deviations: d %.2g, Q %.2g, s %.2g, TOF d %.2g; 2theta back %.2g deg\n", worst_d,
              worst_q, worst_s, worst_tof, worst_back);
}

TEST_F(TavimoreXspace, ConversionEdgeCases) {
  pelv::Profile_Info info = info_named("e.dat");
  const float lambda = 1.5406f;
  // Bragg's law, d = lambda / (2 sin(theta)) with theta half the given angle. At 60 degrees the
  // sine is 0.5, so d equals the wavelength, 1.5406.
  const auto d_of = [lambda](float tt) {
    return lambda / (2.0f * float(std::sin(double(tt * 0.5f) * M_PI / 180.0)));
  };
  // The size check returns from this lambda only, not from the test. It is needed because the loop
  // indexes both vectors with the same counter.
  const auto near = [](const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "point " << i + 1;
  };

  // 10 to 100 degrees: d increases again, y and ycalc reversed, the ranges from the ends.
  murv::Diffraction_Pattern p = profile({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
  pelv::Convert_2Theta_To_D(p, info);
  // 100 degrees gives d of about 1.006 and 10 degrees about 8.838. The largest angle therefore has
  // to come first for d to increase.
  EXPECT_FLOAT_EQ(p.x(1), d_of(100.0f));
  EXPECT_FLOAT_EQ(p.x(10), d_of(10.0f));
  for (int32_t i = 1; i < 10; ++i) EXPECT_LT(p.x(i), p.x(i + 1));
  // The tenth point has become the first. Had only x been reversed, y(1) would still be 1.
  EXPECT_EQ(p.y(1), 10.0f);
  EXPECT_EQ(p.ycalc(1), 100.0f);
  EXPECT_EQ(p.sigma(1), 0.0f);
  // Compared exactly: the range is expected to hold the end points themselves, not values computed
  // a second time.
  EXPECT_EQ(p.xmin, p.x(1));
  EXPECT_EQ(p.xmax, p.x(10));
  // The y range is unaffected by the reversal, because the same ordinates are present in another
  // order.
  EXPECT_EQ(p.ymin, 1.0f);
  EXPECT_EQ(p.ymax, 10.0f);

  struct Case {
    const char* what;
    std::vector<float> x;
    std::vector<float> expected;  // after the conversion, in point order
  };
  const float d20 = d_of(20.0f), d10 = d_of(10.0f), d30 = d_of(30.0f);
  // Expected values are listed after the reversal. For {10, 20, 0} the last point first takes the
  // d of 20 degrees, giving d10, d20, d20, and the reversal turns that into d20, d20, d10.
  const std::vector<Case> two_theta = {
      {"three points at 0 degrees or below take the d of the fourth", {-2, -1, 0, 10, 20}, {d20, d10, d10, d10, d10}},
      {"a last point at 0 takes the d of the point before", {10, 20, 0}, {d20, d20, d10}},
      {"a run at the end too", {10, 30, -1, 0}, {d30, d30, d30, d10}},
      {"no valid angle: the points stay as they are", {0, -1}, {0, -1}},
  };
  for (const Case& c : two_theta) {
    SCOPED_TRACE(c.what);
    // A fresh profile for each case, because the conversion overwrites its input.
    murv::Diffraction_Pattern q = profile(c.x);
    pelv::Convert_2Theta_To_D(q, info);
    near(xs(q), c.expected);
  }

  // d below lambda/2 gives exactly 180 degrees; a negative d a negative angle.
  murv::Diffraction_Pattern d = profile({-1.0f, 0.5f}, "2theta");
  pelv::Convert_D_To_2Theta(d, info);
  // With d = 0.5 the sine would be 1.5406 / 1 = 1.5406, above 1, so the angle is held at 180. This
  // was the second point; it comes first because the conversion reverses the order.
  EXPECT_EQ(d.x(1), 180.0f);
  // The sine is 1.5406 / -2 = -0.7703, which gives about -100.8 degrees.
  EXPECT_FLOAT_EQ(d.x(2), 2.0f * float(std::asin(double(1.5406f / -2.0f)) * 180.0 / M_PI));

  // Time of flight: linear below the thresholds, the quadratic root above, and back.
  struct Tof {
    const char* what;
    // What selects the formula is a = dtt2 / dtt1^2 together with the size of dtt2. With 5000 and
    // -2, a is -8e-8 and the linear form t / dtt1 applies; with 100 and -1, a is -1e-4 and the
    // root is taken.
    float dtt1, dtt2;
    // An expected 0 means the value is not compared. It is used for a first point, which is still
    // required to be finite.
    std::vector<float> t, expected;
  };
  // The root of t = dtt1 d + dtt2 d^2 for t = 2000, dtt1 = 100, dtt2 = -1. The discriminant is 1 -
  // 0.8 = 0.2, so d is about 27.64, and 2763.9 - 763.9 gives back 2000.
  const float root_2000 = (std::sqrt(1.0f - 4.0f * 1e-4f * 2000.0f) - 1.0f) / (2.0f * -1e-4f) / 100.0f;
  // In the last case t = 3000 makes the discriminant 1 - 1.2 = -0.2. Point 2 then takes the d of
  // point 3, the next one with a root, and point 4, which has none after it, takes the d of the
  // point before.
  const std::vector<Tof> tofs = {
      {"dtt2 0", 5000, 0, {1000, 2500}, {0.2f, 0.5f}},
      {"|dtt2| <= 1e-6", 5000, 5e-7f, {1000}, {0.2f}},
      {"a = -8e-8: linear", 5000, -2, {1000, 2500}, {0.2f, 0.5f}},
      {"no real root: the neighbour's d", 100, -1, {1000, 3000, 2000, 3000}, {0, root_2000, root_2000, root_2000}},
  };
  for (const Tof& c : tofs) {
    SCOPED_TRACE(c.what);
    murv::Diffraction_Pattern q = profile(c.t, "TOF", c.dtt1, c.dtt2);
    pelv::Convert_TOF_To_D(q, info);
    const std::vector<float> got = xs(q);
    // Values are compared at their original positions: unlike an angle, a time of flight grows
    // with d here, so the points are not reversed.
    for (std::size_t i = 0; i < got.size(); ++i)
      if (c.expected[i] != 0.0f) {
        EXPECT_FLOAT_EQ(got[i], c.expected[i]) << i;
      }
    EXPECT_TRUE(std::isfinite(got[0]));
  }
  murv::Diffraction_Pattern quad = profile({150.0f, 5432.1f}, "TOF", 100.0f, 1.0f);
  pelv::Convert_TOF_To_D(quad, info);
  // The linear form would give exactly 150 / 100 = 1.5. The root is about 1.478, since 147.8 + 2.2
  // = 150.
  EXPECT_NE(quad.x(1), 1.5f) << "a = 1e-4 takes the root";
  pelv::Convert_D_To_TOF(quad, info);
  // The way back applies the quadratic term as well; with dtt1 alone the result would be about
  // 147.8.
  EXPECT_NEAR(quad.x(1), 150.0f, 1e-3);
  EXPECT_NEAR(quad.x(2), 5432.1f, 1e-2);

  // Empty arrays give the largest magnitudes.
  murv::Diffraction_Pattern empty = profile({});
  pelv::Convert_D_To_Q(empty, info);
  // The minimum lies above the maximum, which is how a profile without points can be told from one
  // whose range is a single value.
  EXPECT_EQ(empty.xmin, Huge);
  EXPECT_EQ(empty.xmax, -Huge);
  EXPECT_EQ(empty.ymin, Huge);
  EXPECT_EQ(empty.ymax, -Huge);

  // s -> Q -> s restores every value and keeps the order; so do d -> Q -> d and d -> s -> d.
  pelv::Profile_Info regions = info_named("r.dat");
  // One region travels along through the conversions below, to show that the bounds are converted
  // with the points.
  regions.nexcl = 1, regions.excl_min(1) = 0.2f, regions.excl_max(1) = 0.3f;
  murv::Diffraction_Pattern s = profile({0.1f, 0.25f, 0.5f});
  pelv::Convert_S_To_Q(s, regions);
  // Q = 2 pi s, so 0.1 becomes about 0.6283.
  EXPECT_FLOAT_EQ(s.x(1), float(0.1 * 6.283185307179586));
  // Multiplying by a positive constant keeps the order, so the first point stays first and the
  // bounds are not swapped.
  EXPECT_EQ(s.y(1), 1.0f);
  EXPECT_FLOAT_EQ(regions.excl_min(1), float(0.2 * 6.283185307179586));
  pelv::Convert_Q_To_S(s, regions);
  EXPECT_FLOAT_EQ(s.x(1), 0.1f);
  EXPECT_FLOAT_EQ(regions.excl_max(1), 0.3f);
  murv::Diffraction_Pattern dq = profile({1.0f, 2.0f, 4.0f});
  pelv::Convert_D_To_Q(dq, regions);
  // Q = 2 pi / d turns 1, 2, 4 into about 6.28, 3.14, 1.57. Sorted upwards, the third point comes
  // first.
  EXPECT_EQ(dq.y(1), 3.0f) << "d -> Q reverses";
  // Read as d values, 0.2 and 0.3 become about 31.4 and 20.9. Without the swap the lower bound
  // would exceed the upper one.
  EXPECT_LT(regions.excl_min(1), regions.excl_max(1)) << "and swaps the bounds";
  pelv::Convert_Q_To_D(dq, regions);
  // Exact equality is required here, not just closeness: the second reversal must restore the
  // order and the divisions must return these values unchanged.
  EXPECT_EQ(xs(dq), (std::vector<float>{1.0f, 2.0f, 4.0f}));
  pelv::Convert_D_To_S(dq, regions);
  pelv::Convert_S_To_D(dq, regions);
  EXPECT_EQ(xs(dq), (std::vector<float>{1.0f, 2.0f, 4.0f}));
  EXPECT_EQ(dq.y(1), 1.0f);
}

// Regions 1 and 3 start at 0 degrees, where d has no finite value, and region 2 is valid. Working
// from the last region down means that a deletion moves only entries already examined, so the
// numbers shown in the boxes are the ones the regions had at the start.
TEST_F(TavimoreXspace, InvalidExcludedRegionsAreDeletedFromTheLast) {
  // The trailing blanks are there on purpose: the message is expected to show the name without
  // them.
  pelv::Profile_Info info = info_named("run.dat   ");
  info.nexcl = 3;
  info.excl_min(1) = 0.0f, info.excl_max(1) = 5.0f;
  info.excl_min(2) = 40.0f, info.excl_max(2) = 45.0f;
  info.excl_min(3) = 0.0f, info.excl_max(3) = 150.0f;
  info.nrefl = 2;
  // Reflection positions count from 1, like the points, so the array is allocated with explicit
  // bounds.
  info.ref_pos.allocate({fio::Bounds{1, 2}});
  info.ref_pos(1) = 30.0f, info.ref_pos(2) = -1.0f;
  murv::Diffraction_Pattern p = profile({10, 20, 30, 40, 50});
  // One line for each expected message box.
  play("answer 1\nanswer 1\n");
  pelv::Convert_2Theta_To_D(p, info);
  const std::string tail = " of\rrun.dat contains an invalid value.\rThis excluded region will be deleted";
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message | The excluded region No.   3" + tail,
                                               "Error Message | The excluded region No.   1" + tail}));
  // Region 2 is the one left, and it has moved into the first place.
  EXPECT_EQ(info.nexcl, 1);
  const float d40 = 1.5406f / (2.0f * float(std::sin(20.0 * M_PI / 180.0)));
  const float d45 = 1.5406f / (2.0f * float(std::sin(22.5 * M_PI / 180.0)));
  // The bounds change places: 45 degrees gives d of about 2.013 and 40 degrees about 2.252, and
  // the smaller value has to be the minimum.
  EXPECT_FLOAT_EQ(info.excl_min(1), d45);
  EXPECT_FLOAT_EQ(info.excl_max(1), d40);
  EXPECT_TRUE(std::isfinite(info.ref_pos(1)));
  EXPECT_LT(info.ref_pos(2), 0.0f) << "reflection positions are converted without the test";

  // Time of flight: the same test before the conversion, bounds in place.
  pelv::Profile_Info tof = info_named("t.dat");
  tof.nexcl = 2;
  tof.excl_min(1) = 1000.0f, tof.excl_max(1) = 2000.0f;
  // A negative lower bound is enough to make the region invalid, although its upper bound is
  // positive.
  tof.excl_min(2) = -5.0f, tof.excl_max(2) = 10.0f;
  murv::Diffraction_Pattern t = profile({1000, 2000}, "TOF", 5000.0f, 0.0f);
  play("answer 1\n");
  pelv::Convert_TOF_To_D(t, tof);
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_EQ(tof.nexcl, 1);
  // With dtt2 = 0 the bounds are 1000 / 5000 and 2000 / 5000. They stay in place because d
  // increases with the time.
  EXPECT_FLOAT_EQ(tof.excl_min(1), 0.2f);
  EXPECT_FLOAT_EQ(tof.excl_max(1), 0.4f);
}

// Goes from space to space without a reset, so that marks and enabled items left over from the
// previous space would be noticed.
TEST_F(TavimoreXspace, AxisTitlesAndMenuMarks) {
  const auto checked = [](int32_t item) { return res::menu_is_checked(item); };
  const auto enabled = [](int32_t item) { return res::menu_is_enabled(item); };
  pelv::Set_Axis_Titles("d-space   ");
  // The present space is a fixed field of 20 characters: 7 for the word and 13 blanks. The blanks
  // passed in are trimmed first.
  EXPECT_EQ(xspace.PresentXspace.view(), "d-space" + std::string(13, ' '));
  // The title is 30 characters but 31 bytes long: 13 characters in 14 bytes, then 17 blanks.
  // Padding counted in bytes would come out one blank short.
  EXPECT_EQ(xspace.XAxisTitle, "d-spacing (\xC3\x85)" + std::string(17, ' '));
  EXPECT_EQ(characters(xspace.XAxisTitle), 30u);
  EXPECT_EQ(characters(xspace.XAxisTitle.substr(0, xspace.XAxisTitle.find(')') + 1)), 13u);
  EXPECT_EQ(xspace.YAxisTitle, "Intensity (arb. units)" + std::string(8, ' '));
  EXPECT_TRUE(checked(pelv::Item_Xspace_D));
  EXPECT_FALSE(enabled(pelv::Item_Change_Wavelength));
  EXPECT_FALSE(enabled(pelv::Item_Change_Dtt));
  // Q stays available because d space can be converted to it without any constant being asked for.
  EXPECT_TRUE(enabled(pelv::Item_Xspace_Q));

  pelv::Set_Axis_Titles("2theta");
  EXPECT_TRUE(checked(pelv::Item_Xspace_2Theta));
  EXPECT_TRUE(enabled(pelv::Item_Change_Wavelength));
  EXPECT_FALSE(checked(pelv::Item_Xspace_D));
  pelv::Set_Axis_Titles("TOF");
  EXPECT_FALSE(checked(pelv::Item_Xspace_2Theta));
  EXPECT_TRUE(checked(pelv::Item_Xspace_TOF));
  EXPECT_FALSE(enabled(pelv::Item_Change_Wavelength));
  EXPECT_TRUE(enabled(pelv::Item_Change_Dtt));
  // Eleven bytes are taken for ten characters, since the micro sign occupies two.
  EXPECT_EQ(xspace.XAxisTitle.substr(0, 11), "TOF (\xC2\xB5sec)");
  EXPECT_EQ(characters(xspace.XAxisTitle), 30u);

  pelv::Set_Axis_Titles("Energy");
  // A general abscissa gets its titles from the table, but no conversion is offered for it, hence
  // the disabled items below.
  EXPECT_EQ(fio::trim(xspace.XAxisTitle), "Energy");
  EXPECT_EQ(fio::trim(xspace.YAxisTitle), "F(Energy).");
  for (int32_t item : {pelv::Item_Xspace_D, pelv::Item_Xspace_Q, pelv::Item_Xspace_S, pelv::Item_Change_Wavelength,
                       pelv::Item_Change_Dtt})
    EXPECT_FALSE(enabled(item)) << item;
  pelv::Set_Axis_Titles("Time");
  EXPECT_EQ(fio::trim(xspace.YAxisTitle), "F(time)");

  // Sets a known space first, so that there are titles and marks to keep or clear when the next
  // word is not in the table.
  pelv::Set_Axis_Titles("q-space");
  pelv::Set_Axis_Titles("d-spacing");
  EXPECT_EQ(xspace.PresentXspace, "d-spacing");
  EXPECT_EQ(fio::trim(xspace.XAxisTitle), "Q (\xC3\x85-1)") << "a word outside the table keeps the titles";
  // The menu is cleared before the word is looked up, so it ends with nothing checked or enabled
  // even though the titles stay.
  for (int32_t item : {pelv::Item_Xspace_D, pelv::Item_Xspace_Q, pelv::Item_Xspace_S}) {
    EXPECT_FALSE(enabled(item));
    EXPECT_FALSE(checked(item));
  }
}

// Runs the check for pairs of present space and file variable, comparing status and message
// exactly. Cases that open a dialog carry the script that answers it.
TEST_F(TavimoreXspace, MergeCheckOfEveryCell) {
  const std::string X = "It is not possible to merge different x-spaces";
  struct Case {
    std::string present, file;
    int32_t status;
    std::string message;  // "previous" when the check leaves it alone
    // A valid wavelength by default, so a case opens a dialog only if it sets this to 0 or below
    // for angles, or to a negative value for time of flight.
    float lambda1 = 1.5406f;
    std::string script = "";
    float x_after = 0;  // the converted first point, 0 for unconverted
  };
  // The converted cases start from 60 and 90 degrees at 1.5. In d space the points are reversed,
  // so the first is 1.5 / (2 sin 45) or about 1.061; in Q space a second reversal puts 60 degrees
  // first again, with d = 1.5 and Q of about 4.189.
  std::vector<Case> cases = {
      {"2theta", "2theta", 0, "noerror"},
      {"2theta",
       "TOF", -1, "Present space: 2theta, file in TOF,\rIt is not possible to merge different scattering variables "},
      {"2theta",
       "mono", -1, "Present Space: 2theta, file type Integrated Intensity,\rconversion of xspace is not permitted"},
      {"2theta", "Lambda", -1, "Present Space: 2theta, file type: General Abcisa,\r" + X},
      {"2theta", "2Theta", -1, "Unknown scattering variable: 2Theta"},
      {"TOF", "2theta",
       -1, "Present space: TOF, file in 2theta,\rIt is not possible to merge different scattering variables"},
      {"TOF", "TOF", 0, "noerror"},
      {"TOF", "mono", -1, "Present space: TOF, file type Integrated Intensity,\rconversion of xspace is not permitted"},
      {"TOF", "Time", -1, "Present Space: TOF, file type: General Abcisa,\r" + X},
      {"mono",
       "2theta", -1, "Present space: Integrated Intensity, file in 2theta,\rconversion of xspace is not permitted"},
      {"mono", "TOF", -1, "Present space: Integrated Intensity, file in TOF,\rconversion of xspace is not permitted"},
      {"mono", "mono", -1,
       "Present space: Integrated Intensity, file type Integrated Intensity,\ronly one profile of type Integrated "
       "Intensity can be plotted at same time"},
      {"mono", "Energy", -1, "Present Space: Integrated Intensity, file type: General Abcisa,\r" + X},
      {"d-space", "mono", -1,
       "Present space: d-spacing, file type Integrated Intensity,\ronly a single Integrated Intensity type is allowed "
       "at the same time"},
      {"d-space", "Frequency", -1, "Present Space: d-spacing, file type: General Abcisa,\r" + X},
      {"q-space", "mono", -1,
       "Present Space: q-space, file type Integrated Intensity ,\ronly one profile of type Integrated Intensity is "
       "allowed at same time"},
      {"q-space", "Temperature", -1, "Present Space: q-space, file type: General Abcisa,\r" + X},
      {"s-space", "mono", -1,
       "Present Space: s-space, file type Integrated Intensity,\ronly one Integrated Intensity pattern is allowed at "
       "the "
       "same time"},
      {"s-space", "Lambda", -1, "Present Space: s-space, file type: General Abcisa,\r" + X},
      {"d-space", "d-space", -1, "Unknown scattering variable: d-space"},
      // Conversions into d, Q and s space, with and without the dialogs.
      {"d-space", "2theta", 0, "previous", 1.5f, "", 1.5f / (2.0f * float(std::sin(45.0 * M_PI / 180.0)))},
      {"q-space", "2theta", 0, "previous", 1.5f, "", float(6.283185307179586 / 1.5)},
      {"s-space", "2theta", -1, "Load profile cancelled", 0.0f, "click 2\n"},
      {"d-space", "2theta", 0, "previous", 0.0f, "type 1314 \"1.5\"\nclick 1\n",
       1.5f / (2.0f * float(std::sin(45.0 * M_PI / 180.0)))},
      {"d-space", "2theta", -1, "lambda<=0 - Value incorrect for new.dat\rOperation cancelled.", 0.0f,
       "type 1314 \"-2\"\nclick 1\n"},
      {"d-space", "TOF", 0, "previous", 5000.0f, "", 0.012f},
      {"q-space", "TOF", 0, "previous", -1.0f, "type 1316 \"0\"\nclick 1\n"},
      {"s-space", "TOF", -1, "vtt1 < 0 - Value incorrect for new.dat\rOperation cancelled.", -1.0f,
       "type 1316 \"-3\"\nclick 1\n"},
      {"s-space", "TOF", -1, "Load profile cancelled", -1.0f, "close 134\n"},
      {"Energy", "Frequency", 0, "noerror"},  // placeholder replaced below
      {"----", "Temperature", 0, "noerror"},
      {"----", "2Theta", -1, "Unknown scattering variable: 2Theta"},
      {"Unheard", "2theta", -1, "Tavimore in unknown X-space "},
  };
  // Has to run before the loop below adds the real Energy rows, because it removes the first row
  // found for that space. It also relies on the placeholder being there: erasing the end position
  // is undefined.
  cases.erase(std::find_if(cases.begin(), cases.end(), [](const Case& c) { return c.present == "Energy"; }));
  for (const char* g : {"Lambda", "Energy", "Temperature", "Frequency", "Time"}) {
    // A general word different from the space itself, so the case tests a refusal; Time needs a
    // partner other than Time.
    const std::string w = g, other = w == "Time" ? "Lambda" : "Time";
    cases.push_back({w, "2theta", -1, "Present space: " + w + ", file in 2Theta,\r" + X});
    cases.push_back({w, "TOF", -1, "Present space: " + w + ", file in TOF,\r" + X});
    cases.push_back({w, "mono", -1, "Present Space: " + w + ", file type Integrated Intensity \r" + X});
    cases.push_back({w, other, -1, "Present Space: " + w + ", file type General Abcisa \r" + X});
    cases.push_back({w, w, 0, "noerror"});
    // Words are compared with their case, so "energy" is unknown even where Energy is the present
    // space.
    cases.push_back({w, "energy", -1, "Unknown scattering variable: energy"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.present + " <- " + c.file);
    // Needed for each case, because a file accepted into "----" changes the present space, the
    // titles and the menu.
    fio::reset_states(fio::State_Scope::Program);
    pelv::root_window.window_open = true;
    xspace.PresentXspace = c.present;
    murv::Diffraction_Pattern p = profile({60.0f, 90.0f}, c.file.c_str(), c.lambda1, 0.0f);
    pelv::Profile_Info info = info_named("new.dat");
    play(c.script);
    // Start values the check itself does not produce. A status still at 7 would mean it was never
    // written, and "previous" must survive a successful conversion.
    int32_t status = 7;
    std::string message = "previous";
    pelv::Check_Xspace_Merge(p, info, status, message);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(message, c.message);
    // Catches a dialog that was expected but did not open, since its script lines would be left
    // over.
    EXPECT_TRUE(res::script_finished());
    if (c.x_after != 0) {
      EXPECT_FLOAT_EQ(p.x(1), c.x_after);
    }
    // "----" stands for no space chosen yet: the first accepted file sets it, and a refused one
    // leaves it as it was.
    if (c.present == "----") EXPECT_EQ(xspace.PresentXspace, c.status == 0 ? c.file : "----");
    else EXPECT_EQ(xspace.PresentXspace, c.present) << "a later profile never changes the space";
  }
}

// First the refusals, which must change neither the points nor the space, then a long chain of
// conversions that must end where it began.
TEST_F(TavimoreXspace, XspaceCommand) {
  struct Case {
    std::string present, target;
    // Set when profiles of different scattering variables are loaded. It blocks only the way back
    // to 2theta or TOF, so the other rows leave it false.
    bool mixed;
    std::string message;
  };
  const std::vector<Case> refusals = {
      {"d-space", "d-space", false, "Same xspace..."},
      {"d-space", "2theta", true,
       "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin."},
      {"d-space", "TOF", true,
       "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin."},
      {"d-space", "Q-space", false, "Unknown Xspace target"},
      {"2theta", "TOF", false, "Fault in Tavimore: Impossible to convert 2theta -> TOF"},
      {"TOF", "2theta", false, "Fault in Tavimore: Impossible to convert TOF -> 2theta"},
      {"mono", "2theta", false, "Conversion not possible"},
      {"mono", "TOF", false, "Conversion not possible"},
      {"mono", "d-space", false, "Conversion not possible"},
      {"mono", "q-space", false, "Conversion not possible"},
      {"mono", "s-space", false, "Conversion not posible"},
      {"Energy", "d-space", false, "Tavimore in unknown xspace : Energy"},
      {"Energy", "q-space", false, "Tavimore in unknown xspace  : Energy"},
      {"Energy", "s-space", false, "Tavimore in unknown xspace : Energy"},
      {"Energy", "TOF", false, "Tavimore in unknown xspace : Energy"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.present + " -> " + c.target);
    fio::reset_states(fio::State_Scope::Program);
    load({profile({10, 20}, "2theta")});
    xspace.PresentXspace = c.present;
    xspace.MixedXspace = c.mixed;
    // Starts at the success value, so the -1 below must come from the command.
    int32_t status = 0;
    std::string message;
    pelv::Convert_Xspace(c.target, status, message);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(profile_slots.Profiles(1).x(1), 10.0f) << "nothing converted";
    EXPECT_EQ(xspace.PresentXspace, c.present);
  }

  // Every chain, through every space and back to 2theta (the wavelength serving as dtt1 in
  // time of flight): the points come back to their angles.
  fio::reset_states(fio::State_Scope::Program);
  pelv::root_window.window_open = true;
  load({profile({20, 40, 60}), profile({30, 50})});
  pelv::Set_Axis_Titles("2theta");
  // The chain never goes directly between 2theta and TOF, which is refused; it passes through d, Q
  // or s space each time.
  for (const char* target : {"q-space", "s-space", "d-space", "q-space", "2theta", "s-space", "TOF", "d-space",
                             "TOF", "q-space", "TOF", "s-space", "d-space", "2theta"}) {
    SCOPED_TRACE(target);
    int32_t status = -1;
    // A text the command does not use, to prove that a success writes nothing into it.
    std::string message = "kept";
    pelv::Convert_Xspace(target, status, message);
    EXPECT_EQ(status, 0) << message;
    EXPECT_EQ(message, "kept") << "a success leaves the message";
    EXPECT_EQ(xspace.PresentXspace, target);
  }
  EXPECT_NEAR(profile_slots.Profiles(1).x(1), 20.0f, 1e-3);
  // The last point is checked as well as the first, because an odd number of reversals would swap
  // 20 and 60.
  EXPECT_NEAR(profile_slots.Profiles(1).x(3), 60.0f, 1e-3);
  EXPECT_NEAR(profile_slots.Profiles(2).x(2), 50.0f, 1e-3);
  EXPECT_TRUE(res::menu_is_checked(pelv::Item_Xspace_2Theta));
}

// Leaving 2theta or TOF needs valid constants in every loaded profile. These cases fix, ignore or
// cancel the grid dialog and check that a failure converts no profile.
TEST_F(TavimoreXspace, WavelengthDialogBeforeTheCommand) {
  const auto three = [] {
    fio::reset_states(fio::State_Scope::Program);
    pelv::root_window.window_open = true;
    // Only the second wavelength is invalid, and that is enough to open the dialog for all three.
    load({profile({20, 40}, "2theta", 1.54f), profile({20, 40}, "2theta", 0.0f), profile({20, 40}, "2theta", 1.54f)});
    pelv::Set_Axis_Titles("2theta");
  };
  struct Case {
    const char* what;
    std::string script;
    int32_t status;
    std::string message;  // "kept" on success
    std::vector<float> lambdas;
  };
  // Button 1 is OK, 2 is Cancel and 1328 copies the field into each row, valid ones included, so
  // 1.54 becomes 1.5406 too. "2,2" means column 2, row 2: the wavelength of p2.dat.
  const std::vector<Case> cases = {
      {"Set all 1.5406, then OK", "type 1327 \"1.5406\"\nclick 1328\nclick 1\n", 0, "kept",
       {1.5406f, 1.5406f, 1.5406f}},
      {"OK with the second still 0", "click 1\n", -1, "Invalid value of wavelength found in:\rp2.dat\r",
       {1.54f, 0, 1.54f}},
      {"a row typed in, then OK", "cell 1305 2,2 \"2.2897\"\nclick 1\n", 0, "kept", {1.54f, 2.2897f, 1.54f}},
      {"Cancel", "type 1327 \"1.5406\"\nclick 1328\nclick 2\n", -1, "Conversion of xspace cancelled",
       {1.54f, 0, 1.54f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    three();
    play(c.script);
    int32_t status = 9;
    std::string message = "kept";
    pelv::Convert_Xspace("d-space", status, message);
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(message, c.message);
    for (int32_t k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(profile_slots.Profiles(k).lambda1, c.lambdas[std::size_t(k - 1)]);
    EXPECT_EQ(xspace.PresentXspace, c.status == 0 ? "d-space" : "2theta");
    // On success the first point is the d of 40 degrees, about 2.25, so it can equal 20 only when
    // nothing was converted.
    EXPECT_EQ(profile_slots.Profiles(1).x(1) == 20.0f, c.status != 0);
  }
  // All wavelengths valid, or time-of-flight profiles with dtt1 = 0: no dialog at all.
  three();
  // With this the last invalid wavelength is gone, and the empty script has no answer ready for a
  // dialog.
  profile_slots.Profiles(2).lambda1 = 1.2f;
  play("");
  int32_t status = -1;
  std::string message;
  pelv::Convert_Xspace("q-space", status, message);
  EXPECT_EQ(status, 0);
  const auto two_tof = [](float dtt1) {
    fio::reset_states(fio::State_Scope::Program);
    pelv::root_window.window_open = true;
    load({profile({1000, 2000}, "TOF", dtt1, 1.0f), profile({1000, 2000}, "TOF", 5000.0f)});
    pelv::Set_Axis_Titles("TOF");
  };
  // Zero is a valid dtt1, unlike a zero wavelength; only a negative value is rejected.
  two_tof(0.0f);
  play("");
  pelv::Convert_Xspace("d-space", status, message);
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(xspace.PresentXspace, "d-space");
  // A negative dtt1 opens the time-of-flight dialog; OK leaves it invalid and stops.
  two_tof(-1.0f);
  play("click 1\n");
  pelv::Convert_Xspace("d-space", status, message);
  EXPECT_TRUE(res::script_finished());
  EXPECT_EQ(status, -1);
  // Only the profile at fault is listed; p2.dat has a valid dtt1.
  EXPECT_EQ(message, "Invalid values of ddt1/dtt2 found for:\rp1.dat\r");
  EXPECT_EQ(xspace.PresentXspace, "TOF");
  // The second profile could have been converted, but one invalid profile stops the command before
  // the first conversion.
  EXPECT_EQ(profile_slots.Profiles(2).x(1), 1000.0f);
}

// Change commands write the constants and nothing else: points already converted are not computed
// again with the new values.
TEST_F(TavimoreXspace, ChangeCommandsStoreTheConstantsOnly) {
  load({profile({1000, 2000}, "TOF", 5000.0f, 0.0f), profile({3000}, "TOF", 4000.0f, 1.0f)});
  // Fills the two fields, copies them to the rows with Set all, then presses OK. Without OK the
  // profiles would keep their values.
  play("type 1306 \"6000\"\ntype 1307 \"-1.5\"\nclick 1328\nclick 1\n");
  int32_t status = 9;
  pelv::Change_Dtt(status);
  EXPECT_EQ(status, 0);
  for (int32_t k = 1; k <= 2; ++k) {
    EXPECT_EQ(profile_slots.Profiles(k).lambda1, 6000.0f);
    EXPECT_EQ(profile_slots.Profiles(k).lambda2, -1.5f);
  }
  EXPECT_EQ(profile_slots.Profiles(1).x(2), 2000.0f) << "the abscissae do not change";
  // Both commands edit the same lambda1 field, so the wavelength grid can be tried on
  // time-of-flight profiles. The cell is column 2, row 1.
  play("cell 1305 2,1 \"0.7093\"\nclick 2\n");
  pelv::Change_Wavelength(status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(profile_slots.Profiles(1).lambda1, 6000.0f) << "Cancel stores nothing";
  // The same edit as before, now with OK, so the only difference between the two outcomes is the
  // button.
  play("cell 1305 2,1 \"0.7093\"\nclick 1\n");
  pelv::Change_Wavelength(status);
  EXPECT_EQ(status, 0);
  EXPECT_FLOAT_EQ(profile_slots.Profiles(1).lambda1, 0.7093f);
  EXPECT_EQ(profile_slots.Profiles(1).x(1), 1000.0f);
}

}  // namespace
