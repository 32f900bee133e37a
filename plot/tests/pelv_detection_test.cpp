// The automatic background and peak search: its spline steps against scipy's CubicSpline,
// the search on numpy's synthetic patterns against their known peaks and scipy.signal's
// find_peaks, the K-alpha2 step at xraylib's line ratios, the edge cases of each step, the
// failure messages, and the two files against gfortran's layouts.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "murvlib/tests/scratch_support.h"
#include "plot/detection/pelv_detection.h"
#include "plot/state/pelv_detection_state.h"
#include "plot/state/pelv_profile_slots_state.h"

namespace {

using namespace pelv;
using murv_test::ScratchDir;

// KV_TEST_DATA is a macro holding the test data folder, so the fixtures are found whatever the
// working folder is, provided the path is absolute.
std::string fixture(const std::string& name) { return std::string(KV_TEST_DATA) + "/detection/" + name; }

std::vector<float> read_floats(std::istream& in, std::size_t n) {
  std::vector<float> v(n);
  // A failed read still returns n entries, with zeros for what is missing, so the caller has to
  // check the stream itself.
  for (float& f : v) in >> f;
  return v;
}

// A synthetic pattern of patterns.txt with its reference peaks.
struct Synthetic {
  std::string name;
  murv::Diffraction_Pattern pat;
  float step = 0, bgr_a = 0, bgr_b = 0;
  std::vector<float> known, companions, scipy;
};

const std::map<std::string, Synthetic>& synthetic() {
  // The file is parsed once, on the first call, and shared by the tests. They get a const
  // reference, so a test that needs a changed pattern must copy it.
  static const std::map<std::string, Synthetic> cases = [] {
    std::map<std::string, Synthetic> m;
    std::ifstream in(fixture("patterns.txt"));
    std::string line;
    while (std::getline(in, line)) {
      // Reading numbers with >> leaves the end of the last line behind. getline returns that
      // remainder first, and it is skipped here like any other line that does not open a case.
      if (line.rfind("case ", 0) != 0) continue;
      std::istringstream head(line.substr(5));
      Synthetic s;
      int32_t n = 0;
      float x0 = 0;
      head >> s.name >> n >> x0 >> s.step >> s.bgr_a >> s.bgr_b;
      // The three peak lists share one layout: a word, a count and that many numbers. The order of
      // the three calls below must match the file.
      auto list = [&](std::vector<float>& v) {
        std::string word;
        std::size_t count = 0;
        in >> word >> count;
        v = read_floats(in, count);
      };
      list(s.known);
      list(s.companions);
      list(s.scipy);
      murv::Allocate_Diffraction_Pattern(s.pat, n);
      std::string word;
      in >> word;
      for (int32_t i = 1; i <= n; ++i) in >> s.pat.x(i);
      in >> word;
      for (int32_t i = 1; i <= n; ++i) in >> s.pat.y(i);
      s.pat.scattering_variable = "2theta";
      // File name and format are set because the search copies them into the header lines of
      // peak.aps, which are compared below.
      s.pat.file_name = "/data/" + s.name + ".dat";
      s.pat.instrument = "  0  - XY";
      // operator[] copies the name as key before the assignment moves the rest of s into the map.
      m[s.name] = std::move(s);
    }
    return m;
  }();
  return cases;
}

class Detection : public ::testing::Test {
 protected:
  // The thresholds, the peak type and the error text live in one global state. Resetting it on
  // both sides of a test keeps one test's settings out of the next.
  void SetUp() override { detection_state.reset(); }
  void TearDown() override { detection_state.reset(); }
};

Peak_Search_Result search(const murv::Diffraction_Pattern& p, const char* mode) {
  Peak_Search_Result r;
  // Searches the whole pattern, from its first to its last x. Failures show in detection_state and
  // not in the result, so callers check detect_error there.
  Detect_Peaks_Background(p, p.x(1), p.x(p.npts), mode, r);
  return r;
}

// Every expected position has a found one within tol, and the counts agree.
::testing::AssertionResult matches(const Peak_Search_Result& r, std::vector<float> expected, float tol) {
  // The known peaks and their companions arrive as two lists joined end to end, so they are sorted
  // before being compared one by one with the found peaks, which are taken to be ascending.
  std::sort(expected.begin(), expected.end());
  // Comparing counts first means that an extra or a missing peak fails by itself and that the loop
  // below stays inside both lists.
  if (r.count != int32_t(expected.size()))
    return ::testing::AssertionFailure() << r.count << " found, " << expected.size() << " expected";
  for (int32_t i = 1; i <= r.count; ++i)
    if (std::fabs(r.positions(i) - expected[std::size_t(i - 1)]) > tol)
      return ::testing::AssertionFailure() << "peak " << i << " at " << r.positions(i) << ", expected "
                                           << expected[std::size_t(i - 1)] << " within " << tol;
  return ::testing::AssertionSuccess();
}

TEST_F(Detection, SplineStepsEqualScipyClampedSpline) {
  std::ifstream in(fixture("spline_steps.txt"));
  std::string comment;
  std::getline(in, comment);
  std::size_t n = 0;
  in >> n;
  const std::vector<float> X = read_floats(in, n), Y = read_floats(in, n);
  const std::vector<float> U = read_floats(in, 2 * n - 1), V = read_floats(in, 2 * n - 1);
  const std::vector<float> d2 = read_floats(in, 2 * n - 1), d1 = read_floats(in, 2 * n - 2);
  // One check after all the reads is enough, because a stream that fails once stays failed.
  ASSERT_TRUE(in) << "spline_steps.txt is short";
  // The last argument of 0 turns smoothing off, so that V can be compared with the plain spline.
  const Fine_Grid g = Resample_Window(X, Y, 0);
  // The fine grid puts one point between each two data points, which makes 2n - 1 points, and N is
  // the last index counted from 0. 4 data points give 7 fine points and N = 6.
  ASSERT_EQ(g.N, int32_t(2 * n - 2));
  auto scale = [](const std::vector<float>& v) {
    float m = 0;
    for (float f : v) m = std::max(m, std::fabs(f));
    return m;
  };
  // x is compared relative to its own size. Values and derivatives are compared relative to the
  // largest in their list, because a derivative may pass through zero, where a relative tolerance
  // would shrink to nothing. d1 has one entry fewer than the others.
  for (std::size_t i = 0; i < 2 * n - 1; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(g.U[i], U[i], 2e-6f * std::fabs(U[i]));
    EXPECT_NEAR(g.V[i], V[i], 2e-5f * scale(V));
    EXPECT_NEAR(g.d2[i], d2[i], 2e-4f * scale(d2));
    if (i < 2 * n - 2) {
      EXPECT_NEAR(g.d1[i], d1[i], 2e-4f * scale(d1));
    }
  }
}

TEST_F(Detection, SyntheticPatternsAgainstKnownPeaksAndScipy) {
  ScratchDir dir("pelv_detection", true);
  for (const auto& [name, s] : synthetic()) {
    SCOPED_TRACE(name);
    // The search works on the grid with halved steps, so one of its steps is the tolerance against
    // the known positions. scipy's peaks are allowed a full data step.
    const float fine_step = s.step / 2.0f;
    std::vector<float> all = s.known;
    all.insert(all.end(), s.companions.begin(), s.companions.end());
    const Peak_Search_Result r = search(s.pat, " ");
    ASSERT_FALSE(detection_state.detect_error) << detection_state.detect_message.str();
    EXPECT_TRUE(matches(r, all, fine_step));
    EXPECT_TRUE(matches(r, s.scipy, s.step));
    for (int32_t i = 1; i <= r.count; ++i) {
      // The true background is the straight line a + b x the pattern was built on. It must be met
      // within 1 % under the peaks and, further down, within 0.5 % at the background points.
      const float b = s.bgr_a + s.bgr_b * r.positions(i);
      EXPECT_NEAR(r.backgrounds(i), b, 0.01f * b) << "peak " << i;
    }
    // peak.aps holds the peaks, three header lines first.
    std::istringstream file(dir.read("peak.aps"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(file, l);) lines.push_back(l);
    // One line per peak follows the header, so the line count also confirms that no peak was left
    // out of the file.
    ASSERT_EQ(lines.size(), std::size_t(3 + r.count));
    EXPECT_EQ(lines[0], "! Data file: /data/" + name + ".dat");
    EXPECT_EQ(lines[1], "! Format:      0  - XY");

    const Peak_Search_Result b = search(s.pat, "background");
    ASSERT_FALSE(detection_state.detect_error) << detection_state.detect_message.str();
    EXPECT_GE(b.count, 2);
    // In background mode the result holds positions and values, and the separate array of
    // backgrounds under the peaks stays unallocated.
    EXPECT_FALSE(b.backgrounds.allocated());
    for (int32_t i = 1; i <= b.count; ++i) {
      const float line = s.bgr_a + s.bgr_b * b.positions(i);
      EXPECT_NEAR(b.values(i), line, 0.005f * line) << "background point " << i << " at " << b.positions(i);
    }
  }
}

TEST_F(Detection, CopperCompanionsRemovedByDoubletTypes) {
  ScratchDir dir("pelv_detection", true);
  const Synthetic& s = synthetic().at("copper_doublets");
  std::vector<float> all = s.known;
  all.insert(all.end(), s.companions.begin(), s.companions.end());
  // The 0.005 tolerance of the ratio test takes copper pairs in for the other doublets too.
  for (int32_t type : {1, 2, 3, 4}) {
    SCOPED_TRACE(type);
    detection_state.peak_type = type;
    const Peak_Search_Result r = search(s.pat, " ");
    EXPECT_TRUE(matches(r, type == 1 ? all : s.known, s.step / 2.0f));
  }
}

TEST_F(Detection, Kalpha2StepAtXraylibRatios) {
  std::ifstream in(fixture("kalpha_ratios.txt"));
  std::string comment;
  std::getline(in, comment);
  int32_t type = 0;
  double ratio = 0;
  int32_t rows = 0;
  // Bragg's law for one lattice spacing at two wavelengths: the sine of half the angle grows by
  // their ratio. At 50 degrees with ratio 1.0025 the companion lies at about 50.13.
  auto companion = [](float p, double r) {
    return float(2.0 * std::asin(r * std::sin(double(p) / 2.0 * M_PI / 180.0)) * 180.0 / M_PI);
  };
  while (in >> type >> ratio) {
    ++rows;
    SCOPED_TRACE(type);
    const float p1 = 50.0f, p2 = companion(p1, ratio), p3 = companion(80.0f, ratio);
    struct Case {
      const char* what;
      int32_t peak_type;
      std::vector<Found_Peak> peaks;
      std::vector<float> kept;
    };
    // The height test uses net heights. 600 and 1100 on a background of 100 give 500 / 1000 = 0.5,
    // and the peak goes; 900 gives 0.8, and it stays. With a peak of 150 in between, the
    // neighbours' ratios are 0.05 and 10, so nothing is removed.
    const std::vector<Case> cases = {
        {"companion dropped", type, {{p1, 1100, 100}, {p2, 600, 100}, {80.0f, 300, 100}, {p3, 200, 100}}, {p1, 80.0f}},
        {"single peaks keep it", 1, {{p1, 1100, 100}, {p2, 600, 100}}, {p1, p2}},
        {"height ratio outside 0.3..0.7", type, {{p1, 1100, 100}, {p2, 900, 100}}, {p1, p2}},
        {"a peak between blocks it", type, {{p1, 1100, 100}, {(p1 + p2) / 2, 150, 100}, {p2, 600, 100}},
         {p1, (p1 + p2) / 2, p2}},
        // Peak i is tested against the one before it as listed, even when that one goes.
        {"chain against the list as it stood", type,
         {{p1, 1700, 100}, {p2, 900, 100}, {companion(p2, ratio), 500, 100}}, {p1}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<Found_Peak> peaks = c.peaks;
      Remove_Kalpha2_Peaks(c.peak_type, peaks);
      std::vector<float> pos;
      for (const Found_Peak& p : peaks) pos.push_back(p.pos);
      EXPECT_EQ(pos, c.kept);
    }
    // The rounded ratios of the search stand within 0.0005 of the measured ones.
    const float rounded = type == 2 ? 1.0025f : type == 3 ? 1.006f : 1.0022f;
    EXPECT_NEAR(rounded, ratio, 0.0005);
  }
  // The loop ends at the first failed read, so without this count an empty or shortened file would
  // pass unnoticed.
  EXPECT_EQ(rows, 3);
}

// A pattern of n points from x0 with the given step: a + b x plus Gaussian peaks (position,
// height, FWHM).
murv::Diffraction_Pattern make_pattern(int32_t n, float x0, float step, float a, float b,
                                       const std::vector<std::array<float, 3>>& peaks) {
  murv::Diffraction_Pattern p;
  murv::Allocate_Diffraction_Pattern(p, n);
  for (int32_t i = 1; i <= n; ++i) {
    const float x = x0 + step * float(i - 1);
    // The peaks are added on top of the sloping line in double precision and rounded once, when y
    // is stored.
    double y = double(a + b * x);
    for (const auto& [pos, h, w] : peaks)
      y += double(h) * std::exp(-0.5 * std::pow(double(x - pos) / (double(w) / 2.35482), 2));
    p.x(i) = x;
    p.y(i) = float(y);
  }
  p.scattering_variable = "2theta";
  return p;
}

TEST_F(Detection, StepEdgeCases) {
  // A peak at or left of the first background point gets -1 and goes in the check.
  const std::vector<Background_Point> bkg = {{10, 100}, {10, 100}, {20, 120}, {30, 100}};
  // One peak left of the first background point at 10, one exactly on it and one inside the range,
  // where a background can be computed.
  std::vector<Found_Peak> peaks = {{9, 500, 0}, {10, 500, 0}, {15, 500, 0}};
  Background_At_Peaks(bkg, peaks);
  EXPECT_EQ(peaks[0].bgr, -1.0f);
  EXPECT_EQ(peaks[1].bgr, -1.0f);
  // The repeated knot at 10 is taken once: a finite value between its neighbours.
  EXPECT_TRUE(std::isfinite(peaks[2].bgr));
  EXPECT_GT(peaks[2].bgr, 100.0f);
  // The spline may rise a little above the knot of 120, so the upper bound leaves some room.
  EXPECT_LT(peaks[2].bgr, 125.0f);

  const murv::Diffraction_Pattern p = make_pattern(201, 10, 0.1f, 100, 0, {{15, 1000, 0.5f}});
  std::vector<float> X, Y;
  for (int32_t i = 1; i <= p.npts; ++i) X.push_back(p.x(i)), Y.push_back(p.y(i));
  const Fine_Grid g = Resample_Window(X, Y, 3);
  // The first entry falls out by its background of -1, and the last because 101 hardly rises above
  // 100. The middle one shares its position with the first and stays, so each entry is judged by
  // its own values.
  std::vector<Found_Peak> checked = {{15, 1000, -1}, {15, 1000, 100}, {25, 101, 100}};
  Check_Peaks_Above_Background(g, checked);
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(checked[0].bgr, 100.0f);

  // Equal positions keep the exchange sort's order, which is not a stable sort's.
  std::vector<float> x = {5, 2, 5, 2}, y = {1, 2, 3, 4}, z = {10, 20, 30, 40};
  Strided zs{z.data(), 1};
  // The third column is passed by pointer and must follow the same exchanges as y.
  Sort_Points_By_X({x.data(), 1}, {y.data(), 1}, 4, &zs);
  EXPECT_EQ(x, (std::vector<float>{2, 2, 5, 5}));
  EXPECT_EQ(y, (std::vector<float>{2, 4, 3, 1}));
  EXPECT_EQ(z, (std::vector<float>{20, 40, 30, 10}));
}

TEST_F(Detection, SearchEdgeCasesAndFailures) {
  ScratchDir dir("pelv_detection", true);
  const murv::Diffraction_Pattern& random = synthetic().at("random1").pat;
  const std::string too_few = " The number of determined background points is too low, peak search impossible!";
  struct Case {
    const char* what;
    std::function<void()> set;
    const murv::Diffraction_Pattern* pat;
    const char* mode;
    std::string message;  // "" for success
    int32_t count;        // -1: the result record is left as it was
  };
  // The weak peak rises 50 above 10000, or 0.5 %. The search finds it but the check drops it,
  // which counts as a success without a result. The patterns are static, and the cases hold
  // pointers to them.
  static const murv::Diffraction_Pattern weak = make_pattern(1001, 10, 0.05f, 10000, 0, {{30, 50, 0.3f}});
  static const murv::Diffraction_Pattern four = make_pattern(4, 10, 0.1f, 100, 1, {{10.15f, 50, 0.1f}});
  static const murv::Diffraction_Pattern three = make_pattern(3, 10, 0.1f, 100, 1, {});
  const std::vector<Case> cases = {
      {"every peak below the background check", [] {}, &weak, " ", "", -1},
      {"bkg_threshold 0", [] { detection_state.bkg_threshold = 0; }, &random, "background", too_few, -1},
      {"bkg_threshold 0, peaks", [] { detection_state.bkg_threshold = 0; }, &random, " ", too_few, -1},
      {"three points", [] {}, &three, " ", too_few, -1},
      // Two background points and the finder on N = 6 fine points, whose noise window is clipped.
      {"four points", [] { detection_state.bkg_threshold = 1e6f; }, &four, " ", " ! No peak detected ! ", -1},
      {"no peak", [] { detection_state.peak_threshold = 2, detection_state.shoulder_threshold = 1e30f; }, &random,
       " ", " ! No peak detected ! ", -1},
      {"iterations 0", [] { detection_state.smooth_iterations = 0; }, &random, " ", "", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset has to come before c.set(), which changes single fields of the same state.
    detection_state.reset();
    c.set();
    // An earlier case may have written the file, and the check below must see what this case does.
    std::filesystem::remove("peak.aps");
    Peak_Search_Result r;
    // A marker value: where no result is due, the count must still be 77, the arrays unallocated
    // and no file written.
    r.count = 77;
    Detect_Peaks_Background(*c.pat, c.pat->x(1), c.pat->x(c.pat->npts), c.mode, r);
    EXPECT_EQ(detection_state.detect_error, !c.message.empty());
    // Both sides are trimmed in the same way, so the blanks around the message do not decide the
    // comparison.
    EXPECT_EQ(detection_state.detect_message.trim(), fio::trim(c.message));
    if (c.count < 0) {
      EXPECT_EQ(r.count, 77);
      EXPECT_FALSE(r.positions.allocated());
      EXPECT_FALSE(dir.has("peak.aps"));
    } else if (c.count > 0) {
      EXPECT_EQ(r.count, c.count);
    }
  }
}

TEST_F(Detection, SatelliteModeOnTheDifferenceCurve) {
  ScratchDir dir("pelv_detection", true);
  const Synthetic& s = synthetic().at("random2");
  const Peak_Search_Result peaks = search(s.pat, " ");
  // Zero calculation and background, allocated or missing, find what the peak mode finds.
  murv::Diffraction_Pattern zero = s.pat, missing = s.pat;
  missing.ycalc.deallocate();
  missing.background.deallocate();
  for (const murv::Diffraction_Pattern* p : {&zero, &missing}) {
    const Peak_Search_Result sat = search(*p, "satellites");
    ASSERT_FALSE(detection_state.detect_error) << detection_state.detect_message.str();
    ASSERT_EQ(sat.count, peaks.count);
    // Exact equality is asked for, since subtracting zeros must not change the curve.
    for (int32_t i = 1; i <= sat.count; ++i) EXPECT_EQ(sat.positions(i), peaks.positions(i));
  }
  // A calculation that accounts for every peak but one leaves that one.
  murv::Diffraction_Pattern one = s.pat;
  // Away from the fourth known peak ycalc equals y, so the difference is 0. Within 0.5 of it ycalc
  // is the bare background, so the peak remains in the difference.
  for (int32_t i = 1; i <= one.npts; ++i) {
    one.background(i) = s.bgr_a + s.bgr_b * one.x(i);
    one.ycalc(i) = std::fabs(one.x(i) - s.known[3]) < 0.5f ? one.background(i) : one.y(i);
  }
  const Peak_Search_Result sat = search(one, "satellites");
  ASSERT_FALSE(detection_state.detect_error) << detection_state.detect_message.str();
  EXPECT_TRUE(matches(sat, {s.known[3]}, s.step / 2.0f));
}

TEST_F(Detection, FilesMatchGfortranLayouts) {
  ScratchDir dir("pelv_detection", true);
  std::ifstream in(fixture("file_values.txt"));
  std::string line, source, format;
  // The first line of the file is skipped, and the next two are read whole because a file name or
  // a format may contain blanks.
  std::getline(in, line);
  std::getline(in, source);
  std::getline(in, format);
  murv::Diffraction_Pattern pat;
  pat.file_name = source + "   ";
  pat.instrument = format;
  std::size_t n = 0;
  in >> n;
  // Each list is preceded by its length, with the background points as pairs and the peaks as
  // triples.
  std::vector<Background_Point> bkg(n);
  for (auto& b : bkg) in >> b.pos >> b.value;
  in >> n;
  std::vector<Found_Peak> peaks(n);
  for (auto& p : peaks) in >> p.pos >> p.inten >> p.bgr;
  ASSERT_TRUE(in);
  // Starts as true, so the check further down shows the writers clearing it.
  bool open_failed = true;
  ASSERT_TRUE(Write_Background_File("background.xy", pat, bkg, open_failed));
  ASSERT_TRUE(Write_Peak_File("peak.aps", pat, peaks, open_failed));
  EXPECT_FALSE(open_failed);
  // The whole text is compared, so column widths, rounding and line ends all have to agree with
  // the stored files.
  EXPECT_EQ(dir.read("background.xy"), murv_test::slurp(fixture("background.golden")));
  EXPECT_EQ(dir.read("peak.aps"), murv_test::slurp(fixture("peak.golden")));
}

// Opening fails in a removed working folder; writing fails past a file-size limit of 0: each
// message gives the system's reason.
TEST_F(Detection, FileFailuresKeepTheResult) {
  const murv::Diffraction_Pattern& random = synthetic().at("random1").pat;
  struct Case {
    const char* mode;
    bool gone;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"background", true, " Problem opening the 'background.xy' file (No such file or directory)"},
      {"background", false,
       " Problem writing in the 'background.xy' file: please check file properties ! (File too large)"},
      {" ", true,
       " Problem opening the 'peak.aps' file: please check the file properties. (No such file or directory)"},
      {" ", false, " Problem writing in the 'peak.aps' file: please check the file properties ! (File too large)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ScratchDir dir("pelv_detection", true);
    // The scratch folder is the working folder. Once it is removed, a file name without a path
    // cannot be created, and the open fails.
    if (c.gone) std::filesystem::remove(dir.dir());
    Peak_Search_Result r;
    r.count = 5;
    {
      struct rlimit old {};
      getrlimit(RLIMIT_FSIZE, &old);
      struct rlimit none = old;
      // The soft limit alone is lowered, because a process without special rights may raise it
      // again up to the hard limit.
      none.rlim_cur = 0;
      // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
      // ignored, the write returns the error "File too large" instead, so this has to come before
      // the limit is set.
      const auto previous = std::signal(SIGXFSZ, SIG_IGN);
      if (!c.gone) setrlimit(RLIMIT_FSIZE, &none);
      Detect_Peaks_Background(random, random.x(1), random.x(random.npts), c.mode, r);
      // The limit is lifted before the signal handler is put back and before the checks run, so
      // that nothing written later is cut off or ends the test program.
      setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, previous);
    }
    EXPECT_TRUE(detection_state.detect_error);
    EXPECT_EQ(detection_state.detect_message.trim(), fio::trim(c.message));
    EXPECT_EQ(r.count, 5);
    // A failed write must not leave an empty or partial list behind.
    EXPECT_FALSE(dir.has("background.xy") || dir.has("peak.aps"));
    if (c.gone) std::filesystem::create_directory(dir.dir());  // for the folder's own clean-up
  }
}

// A loaded pattern that bears the name of the search's list is never replaced by the list:
// the search fails naming both files and the pattern keeps its bytes.
TEST_F(Detection, ListOverALoadedPatternIsRefused) {
  const murv::Diffraction_Pattern& random = synthetic().at("random1").pat;
  for (const char* mode : {"background", " "}) {
    const std::string list = std::string(mode) == "background" ? "background.xy" : "peak.aps";
    SCOPED_TRACE(list);
    ScratchDir dir("pelv_detection", true);
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the search runs.
    std::ofstream(list) << "10 1\n";
    // The loaded file is recorded by its absolute path while the search names its list without a
    // folder, so the two must be recognised as the same file.
    profile_slots.loaded_files = {std::filesystem::absolute(list).string()};
    Peak_Search_Result r;
    r.count = 5;
    Detect_Peaks_Background(random, random.x(1), random.x(random.npts), mode, r);
    // The list is global and not part of detection_state, so the fixture's reset does not cover
    // it. It is emptied here so that later searches are not refused.
    profile_slots.loaded_files.clear();
    EXPECT_TRUE(detection_state.detect_error);
    EXPECT_EQ(detection_state.detect_message.trim(),
              "Cannot open file '" + list + "': it would replace the input file '" +
                  std::filesystem::absolute(list).string() + "' of this run, which is left as it was");
    EXPECT_EQ(r.count, 5);
    // The bytes are compared as well, because a file that had been emptied and then reported as
    // refused would still exist.
    EXPECT_EQ(dir.read(list), "10 1\n");
  }
}

}  // namespace
