// The three pattern writers: golden files made by hand from the layouts, the G41 count limit,
// round trips through the matching readers, and failed writes that leave files alone.
#include <cmath>
#include <string>

#include "murvlib/tests/murv_pattern_files_support.h"
#include "murvlib/tests/test_support.h"

using namespace murv;
using namespace pattern_test;

namespace {

// Writes a known pattern with each of the three writers and checks the file in two ways, against
// stored texts and by reading it back. sample() supplies the pattern, with a fractional and a
// negative count among its points because the layouts treat these differently. Each test works in
// its own TempDir, and message() shows what a writer reported through pattern_error. The round
// trips state which values change on the way, such as rounded or raised counts, so a change to a
// writer or its reader shows up there.
class Writers : public PatternTest {};

// 25 points from 10 by 0.05 with counts 100 i (2.5 and -2.5 at points 3 and 4) and
// variances i^2.
Diffraction_Pattern sample(int n = 25) {
  Diffraction_Pattern p;
  Allocate_Diffraction_Pattern(p, n);
  p.title = "Golden G41";
  p.data_kind = "neutrons_cw";
  p.scattering_variable = "2theta";
  p.instrument = "  5  - G41";
  p.lambda1 = 1.5f;
  p.tsample = 295.0f;
  p.tsetting = 300.0f;
  p.norm_monitor = 100000.0f;
  p.monitor = 50000.0f;
  p.xmin = 10.0f;
  p.step = 0.05f;
  p.xmax = 10.0f + float(n - 1) * 0.05f;
  for (int i = 1; i <= n; ++i) {
    p.x(i) = 10.0f + float(i - 1) * 0.05f;
    p.y(i) = i == 3 ? 2.5f : i == 4 ? -2.5f : float(100 * i);
    p.sigma(i) = float(i * i);
  }
  p.ymin = -2.5f;
  p.ymax = float(100 * n);
  return p;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again without end. The searched text must not be empty, as an empty string is
  // found at every position.
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(
      p, from.size(), to);
  return s;
}

}  // namespace

TEST_F(Writers, GoldenFiles) {
  TempDir dir;
  Diffraction_Pattern p = sample();
  p.title = "Golden free";
  Write_Pattern_Free(dir.path("free.dat"), p);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(slurp(dir.path("free.dat")), murv_test::read_test_data("pattern_files/golden_free.dat"));

  p.title = "Golden G41";
  Write_Pattern_Instrument(dir.path("g41.dat"), p, false);  // passed: deviations written
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(slurp(dir.path("g41.dat")), murv_test::read_test_data("pattern_files/golden_g41.dat"));

  Diffraction_Pattern q = sample(3);
  q.title = "Golden XY";
  const std::string xy = dir.path("xy.dat");
  Write_Pattern_XYSigma(xy, q);
  ASSERT_FALSE(pattern_error.failed) << message();
  // The layout contains the path of the file itself, which depends on the temporary directory, so
  // the stored text holds a mark that is filled in here.
  EXPECT_EQ(slurp(xy), replace_all(murv_test::read_test_data("pattern_files/golden_xysigma.dat"), "@FILE@", xy));
}

TEST_F(Writers, LayoutVariants) {
  TempDir dir;
  Diffraction_Pattern p = sample();
  Write_Pattern_Instrument(dir.path("g.dat"), p);
  const std::string g = slurp(dir.path("g.dat"));
  EXPECT_NE(g.find("    0          100000.0"), std::string::npos);
  // Point 1 has variance 1 and so deviation 1.00, which would appear if deviations were written.
  // Leaving the third argument out suppresses them, whereas passing even false turns them on.
  EXPECT_EQ(g.find("          1.00"), std::string::npos);  // no deviations

  p.ymax = 1.0e9f;
  Write_Pattern_Instrument(dir.path("g.dat"), p);
  EXPECT_FALSE(pattern_error.failed);
  // Only the recorded maximum is raised; the counts themselves still end at 2500. The writer thus
  // goes by ymax, accepts 1.0e9 and reports 1.5e9, but still writes the file, with a warning line
  // ahead of the line that starts with the 25 points.
  p.ymax = 1.5e9f;
  Write_Pattern_Instrument(dir.path("g.dat"), p);
  EXPECT_EQ(message(), murv_test::module_message(
      " Too high counts ... format error in the file: " + dir.path("g.dat") + " at writing!"));
  const auto lines = murv_test::split(slurp(dir.path("g.dat")), '\n');
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], "!  Warning! Maximum number of counts above the allowed format     1500000000.0");
  EXPECT_EQ(lines[4].substr(0, 6), "    25");

  p.constant_step = true;
  p.scattering_variable = "a_very_long_variable";
  Write_Pattern_XYSigma(dir.path("x.dat"), p);
  const auto xy = murv_test::split(slurp(dir.path("x.dat")), '\n');
  EXPECT_EQ(xy[5].substr(0, 25), "INTER   1.0000  1.0000  2");
  // The name of the variable is cut to its first ten characters to keep the columns in place.
  EXPECT_EQ(xy[8], "!     a_very_lon        Y          Sigma ");
}

TEST_F(Writers, RoundTripsThroughTheReaders) {
  TempDir dir;
  const Diffraction_Pattern p = sample();
  // Free layout: counts rounded to integers, the title after the range.
  Write_Pattern_Free(dir.path("f.dat"), p);
  Diffraction_Pattern f;
  Read_Pattern(dir.path("f.dat"), f);
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(f.title, p.title);
  EXPECT_EQ(f.npts, p.npts);
  EXPECT_FLOAT_EQ(f.step, p.step);
  for (int i = 1; i <= p.npts; ++i) {
    // std::round takes halves away from zero, so 2.5 comes back as 3 and -2.5 as -3.
    EXPECT_EQ(f.y(i), std::round(p.y(i)));
    EXPECT_FLOAT_EQ(f.x(i), p.x(i));
  }

  // G41: header, both monitors, points and variances.
  Write_Pattern_Instrument(dir.path("g.dat"), p, true);
  Diffraction_Pattern g;
  Read_Pattern(dir.path("g.dat"), g, "G41");
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(g.title, p.title);
  EXPECT_EQ(g.tsample, p.tsample);
  EXPECT_EQ(g.tsetting, p.tsetting);
  EXPECT_EQ(g.norm_monitor, p.norm_monitor);
  for (int i = 1; i <= p.npts; ++i) {
    // This layout raises small counts to 1.0e-4, so the -2.5 of point 4 is lost, while the 2.5 of
    // point 3 survives unrounded.
    EXPECT_EQ(g.y(i), std::max(p.y(i), 1.0e-4f));
    EXPECT_FLOAT_EQ(g.sigma(i), p.sigma(i));
  }
  // A pattern without a normalisation monitor keeps its monitor.
  Diffraction_Pattern m = p;
  m.norm_monitor = 0.0f;
  m.monitor = 12345.0f;
  Write_Pattern_Instrument(dir.path("m.dat"), m);
  Read_Pattern(dir.path("m.dat"), g, "G41");
  EXPECT_EQ(g.monitor, 12345.0f);
  // Writing what was just read and reading it again must change neither monitor, or files would
  // drift each time they are rewritten.
  Write_Pattern_Instrument(dir.path("m.dat"), g);
  Diffraction_Pattern again;
  Read_Pattern(dir.path("m.dat"), again, "G41");
  EXPECT_EQ(again.monitor, g.monitor);
  EXPECT_EQ(again.norm_monitor, g.norm_monitor);

  // XYSIGMA: every point, the title, the temperature, no constant step.
  Write_Pattern_XYSigma(dir.path("x.dat"), p);
  Diffraction_Pattern x;
  Read_Pattern(dir.path("x.dat"), x, "XYSIGMA");
  ASSERT_FALSE(pattern_error.failed) << message();
  EXPECT_EQ(x.title, p.title);
  EXPECT_EQ(x.tsample, 295.0f);
  EXPECT_EQ(x.tsetting, 295.0f);  // the reader takes the set point from the sample value
  EXPECT_FALSE(x.constant_step);
  ASSERT_EQ(x.npts, p.npts);
  for (int i = 1; i <= p.npts; ++i) {
    EXPECT_FLOAT_EQ(x.x(i), p.x(i));
    EXPECT_EQ(x.y(i), p.y(i) >= 1e-6f ? p.y(i) : 1e-6f);
    // Points raised to 1e-6 are left out here. For the others the variance passes through a
    // printed deviation, so it is compared within one part in a thousand and not exactly.
    if (p.y(i) >= 1e-6f) { EXPECT_NEAR(x.sigma(i), p.sigma(i), 1e-3f * p.sigma(i)); }
  }
}

TEST_F(Writers, FailedWritesLeaveFilesAlone) {
  TempDir dir;
  const Diffraction_Pattern p = sample();
  const std::string bad = dir.path("no/such/dir/out.dat");
  using Writer = void (*)(std::string_view, const Diffraction_Pattern&);
  // The lambda brings Write_Pattern_Instrument, which has a third parameter, down to the two that
  // the pointer type allows.
  for (Writer w : {Writer(Write_Pattern_Free), Writer(Write_Pattern_XYSigma),
                   Writer([](std::string_view f, const Diffraction_Pattern& q) { Write_Pattern_Instrument(f, q); })}) {
    w(bad, p);
    EXPECT_EQ(message(), murv_test::module_message(" Error opening the file: " + bad +
                                                          " for writing! (No such file or directory)"));
    // A failed write must not create the file, nor the directories missing on its path.
    EXPECT_FALSE(std::filesystem::exists(bad));
  }
  // A file that is kept: writing fails when the target is a directory.
  std::filesystem::create_directories(dir.path("taken"));
  Write_Pattern_Free(dir.path("taken"), p);
  EXPECT_TRUE(pattern_error.failed);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path("taken")));
}
