// Curve arithmetic, integration and centroid, headless: sums, differences and averages at
// their X tolerances and with too few patterns, the multiplying coefficients, the
// integration of a Gaussian against numpy and its window and results file against
// gfortran-written lines, and the centroid's window and markers.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "classic_plot/utilities/surface.h"
#include "classic_plot/processing/tvm_int.h"
#include "classic_plot/processing/tvm_calc.h"
#include "classic_plot/processing/tvm_X_space.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "classic_plot/drawing/drawing.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::lines_of;
using tvm_test::slurp;
using tvm_test::Tavimore;
namespace it = kit::items;
using Lines = std::vector<std::string>;

std::string data(const std::string& name) { return slurp(KV_TEST_DATA + "/processing/" + name); }

class Calculations : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::set_redraw_hook(tvm::dessin);
    p.MaxCourbes = 6, p.MaxPoints = 120, p.MaxRefl = 30;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    p.tavimore_file_setup = "";
    tvm::read_tavimore_set(0);
    tvm_test::record_redraws();
    tvm_test::clear_recorded_calls();
    before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path(""));
    it::play_script("");
  }
  void TearDown() override {
    tvm::close_integration_results();
    std::filesystem::current_path(before);
    Tavimore::TearDown();
  }
  // Pattern n titled name, plotted, X = x0 + step * (i - 1) and Y = y(i).
  void pattern(int32_t n, const std::string& name, float x0, float step, const std::vector<float>& y) {
    p.Npat = std::max(p.Npat, n);
    p.nombre_de_points(n) = static_cast<int32_t>(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
      p.X(static_cast<int32_t>(i) + 1, n) = x0 + step * static_cast<float>(i);
      p.Y(static_cast<int32_t>(i) + 1, n) = y[i];
    }
    p.trace_pattern(n) = true;
    p.data_file(n).title = name;
    p.data_file(n).name = "/data/" + name;
  }
  std::vector<float> ys(int32_t n) {
    std::vector<float> v;
    for (int32_t i = 1; i <= p.nombre_de_points(n); ++i) v.push_back(p.Y(i, n));
    return v;
  }
  // The Gaussian fixture as pattern 1; the numpy figures in reference.
  void gaussian() {
    std::vector<float> x, y;
    for (const std::string& l : lines_of(data("gaussian_peak.tsv"))) {
      std::istringstream in(l[0] == '#' ? l.substr(1) : l);
      if (l[0] != '#') {
        float a = 0, b = 0;
        in >> a >> b;
        x.push_back(a), y.push_back(b);
      } else if (!x.empty()) {
        for (double v; in >> v;) reference.push_back(v);
      }
    }
    ASSERT_EQ(y.size(), 101u);
    pattern(1, "sample.dat", 0.0f, 0.0f, y);
    for (std::size_t i = 0; i < x.size(); ++i) p.X(static_cast<int32_t>(i) + 1, 1) = x[i];
    p.num_file_on_screen = 1;
  }
  static void script(const std::string& s) { it::play_script(s); }
  static void done() { EXPECT_TRUE(it::script_finished()); }
  // A text window's lines; it shows no empty first line, so one is put back.
  static Lines window_lines(int32_t w) {
    Lines l = lines_of(it::text_window_contents(w));
    l.insert(l.begin(), "");
    return l;
  }

  tvm::Tavimore_params& p = tvm::tavimore_params();
  murv_test::ScratchDir dir{"tvm_calculations"};
  std::filesystem::path before;
  std::vector<double> reference;
};

// Sums at the 0.005 tolerance (a point beyond it is missing, without a message), the
// message for grids of different lengths, and the average with its comment.
TEST_F(Calculations, SumAndAverageTakeTheFirstPlottedGrid) {
  pattern(1, "a.dat", 10.0f, 0.02f, {1, 2, 3, 4});
  pattern(2, "b.dat", 10.004f, 0.02f, {10, 20, 30, 40});
  p.X(3, 2) = p.X(3, 1) + 0.005f;
  pattern(3, "c.dat", 10.0f, 0.02f, {100, 200, 300, 400});
  p.trace_pattern(3) = false;
  tvm::addition();
  ASSERT_TRUE(p.sup);
  EXPECT_EQ(ys(4), (std::vector<float>{11, 22, 3, 44}));
  EXPECT_EQ(p.X(2, 4), p.X(2, 1));
  EXPECT_EQ(p.data_file(4).title.trim(), "summed_curve");

  p.trace_pattern(3) = true;
  p.X(3, 2) = p.X(3, 1);
  p.sup_comment = "";
  tvm::moyenne();
  ASSERT_TRUE(p.sup);
  EXPECT_EQ(ys(4), (std::vector<float>{37, 74, 111, 148}));
  EXPECT_EQ(p.sup_comment.trim(), "! Average curve: a.dat \\ b.dat \\ c.dat \\");
  EXPECT_EQ(p.data_file(4).title.trim(), "averaged_curve");

  // Only the first plotted pattern has its length: no curve, the message.
  p.nombre_de_points(2) = p.nombre_de_points(3) = 5;
  for (auto* op : {&tvm::addition, &tvm::moyenne}) {
    script("answer 1\n");
    op();
    done();
    EXPECT_FALSE(p.sup);
    EXPECT_NE(boxes().back().find("! X values are not identical !"), std::string::npos);
  }
  EXPECT_NE(boxes().back().find("Tavimore message: Averaged curve"), std::string::npos);
}

TEST_F(Calculations, TooFewPlottedPatternsMakeNoCurve) {
  pattern(1, "a.dat", 10.0f, 0.02f, {1, 2, 3});
  p.sup = true;
  script("answer 1\n");
  tvm::soustraction();
  done();
  EXPECT_FALSE(p.sup);
  p.trace_pattern(1) = false;
  for (auto* op : {&tvm::addition, &tvm::moyenne}) {
    p.sup = true;
    script("answer 1\n");
    op();
    done();
    EXPECT_FALSE(p.sup);
  }
  EXPECT_EQ(boxes().size(), 3u);
}

// Steps of 0.02: offsets of 0.004 match every point, 0.006 none; the second button gives
// b - a; a grid starting two points later is found by the search, which starts after the
// points already matched.
TEST_F(Calculations, DifferenceMatchesWithinAQuarterOfTheStep) {
  struct Case {
    float offset;
    const char* choice;
    std::vector<float> want;
  } cases[] = {
      {0.004f, "", {-9, -18, -27, -36, -45}},
      {0.004f, "check 2 1\n", {9, 18, 27, 36, 45}},
      {0.006f, "answer 1\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    p.Npat = 0;
    pattern(1, "a.dat", 10.0f, 0.02f, {1, 2, 3, 4, 5});
    pattern(2, "b.dat", 10.0f + c.offset, 0.02f, {10, 20, 30, 40, 50});
    const bool second = std::string(c.choice).starts_with("check");
    script(second ? std::string(c.choice) + "click 3\n" : "click 3\n" + std::string(c.choice));
    tvm::soustraction();
    done();
    EXPECT_EQ(p.sup, !c.want.empty());
    if (!c.want.empty()) {
      EXPECT_EQ(ys(3), c.want);
    }
    EXPECT_EQ(p.sup_comment.trim(), second ? "! b.dat - a.dat" : "! a.dat - b.dat");
  }
  p.Npat = 0;
  pattern(1, "a.dat", 10.0f, 0.02f, {1, 2, 3, 4, 5});
  pattern(2, "b.dat", 9.96f, 0.02f, {7, 8, 10, 20, 30, 40, 50});
  script("click 3\n");
  tvm::soustraction();
  done();
  ASSERT_TRUE(p.sup);
  EXPECT_EQ(ys(3), (std::vector<float>{-9, -18, -27, -36, -45}));
  EXPECT_FLOAT_EQ(p.X(5, 3), p.X(7, 2));
  EXPECT_EQ(p.data_file(3).title.trim(), "difference_curve");
  // Cancel: no curve.
  script("click 4\n");
  tvm::soustraction();
  done();
  EXPECT_FALSE(p.sup);
}

TEST_F(Calculations, MultiplyingCoefficients) {
  struct Case {
    const char* cx;
    const char* cy;
    float want_x, want_y;
  } cases[] = {{"-2", "0", 10.0f, 4.0f}, {"", "", 10.0f, 4.0f}, {"2", "0.5", 20.0f, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cx) + "/" + c.cy);
    pattern(1, "a.dat", 10.0f, 1.0f, {4, 6});
    script(std::string("type 2 \"") + c.cx + "\"\ntype 4 \"" + c.cy + "\"\nclick 5\n");
    tvm::enter_coef(1);
    done();
    EXPECT_TRUE(p.click_on_ok);
    EXPECT_FLOAT_EQ(p.X(1, 1), c.want_x);
    EXPECT_FLOAT_EQ(p.Y(1, 1), c.want_y);
  }
  script("click 6\n");
  tvm::enter_coef(1);
  done();
  EXPECT_FALSE(p.click_on_ok);
  script("type 2 \"x\"\nclick 5\n");
  tvm::enter_coef(1);
  done();
  EXPECT_FLOAT_EQ(p.X(1, 1), 20.0f);  // unreadable: the curve as it was
}

// The results are appended to the file that stands, through every name it has: a results
// name that is a hard link of a loaded pattern is refused like the pattern's own name, and the
// pattern keeps its bytes; a name of its own is opened.
TEST_F(Calculations, IntegrationResultsNeverAppendToALoadedPattern) {
  gaussian();
  const std::string bytes = "10.0 5.0\n10.5 6.0\n";
  std::ofstream("sample.dat", std::ios::binary) << bytes;
  p.data_file(1).name = "sample.dat";
  std::filesystem::create_hard_link("sample.dat", "linked._INT");
  for (const char* name : {"sample.dat", "linked._INT"}) {
    SCOPED_TRACE(name);
    script("answer 1\n");
    EXPECT_FALSE(tvm::open_integration_results(name));
    done();
    EXPECT_EQ(slurp("sample.dat"), bytes);
  }
  EXPECT_TRUE(tvm::open_integration_results("sample._INT"));
}

// A Gaussian on a flat background clicked at the background level: numpy.trapz, the
// window and the results file line against gfortran; clicked right to left above the
// tails the levels stay with their own limits and a negative part appears.
TEST_F(Calculations, IntegrationOfAGaussianAboveTheClickedLine) {
  gaussian();
  ASSERT_EQ(reference.size(), 3u);
  ASSERT_TRUE(tvm::open_integration_results("sample._INT"));
  const int32_t limits = p.Npat + 1;
  p.Y(1, limits) = p.Y(2, limits) = 50.0f;
  int32_t i1 = 11, i2 = 91;
  tvm::calcul_integration(i1, i2);
  const Lines window = window_lines(p.integration_window);
  EXPECT_EQ(window, lines_of(data("integration_window.golden")));
  double t = 0;
  std::istringstream(window[7].substr(28)) >> t;
  EXPECT_NEAR(t, reference[0], 0.01);

  p.file_type.PELVORA = true;
  for (int32_t i = 1; i <= 101; ++i) p.sigY(i, 1) = std::sqrt(p.Y(i, 1));
  i1 = 11, i2 = 91;
  tvm::calcul_integration(i1, i2);
  EXPECT_EQ(window_lines(p.integration_window), lines_of(data("integration_window_raw.golden")));
  p.file_type.PELVORA = false;

  // The right limit first: its level was clicked first.
  p.Y(1, limits) = 61.25f, p.Y(2, limits) = 48.5f;
  i1 = 91, i2 = 11;
  tvm::calcul_integration(i1, i2);
  EXPECT_EQ(i1, 11);
  EXPECT_EQ(i2, 91);
  tvm::close_integration_results();
  const Lines file = lines_of(dir.read("sample._INT"));
  const Lines golden = lines_of(data("integration_results.golden"));
  ASSERT_EQ(file.size(), 4u);
  EXPECT_EQ(file[0], golden[0]);
  EXPECT_EQ(file[1], golden[1]);
  EXPECT_EQ(file[2], golden[1]);
  EXPECT_EQ(file[3], golden[2]);

  // Equal limits: a message, no window change and no line.
  i1 = i2 = 40;
  script("answer 1\n");
  tvm::calcul_integration(i1, i2);
  done();
  EXPECT_NE(boxes().back().find("No integration"), std::string::npos);
}

// The centroid over the drawn range: the window against gfortran, the centre and the FWHM
// against the Gaussian's, and the markers in the plot's portions.
TEST_F(Calculations, CentroidOfTheDrawnRange) {
  gaussian();
  p.first_X = 20.2f, p.last_X = 21.8f, p.first_y = 0.0f;
  p.coef_gr_X = 0.5f, p.coef_gr_Y = 0.001f, p.cadre.gauche = 0.1f, p.cadre.bas = 0.9f;
  tvm::Surface s(0, true);
  tvm::calcul_centroide(s);
  const Lines window = window_lines(p.centroide_window);
  EXPECT_EQ(window, lines_of(data("centroid_window.golden")));
  double c = 0, fwhm = 0;
  std::istringstream(window[2].substr(28)) >> c;
  std::istringstream(window[5].substr(28)) >> fwhm;
  EXPECT_NEAR(c, reference[1], 2e-4);
  EXPECT_NEAR(fwhm, reference[2], 0.01 * reference[2]);
  // Portions: x = (X - 20.2) 0.5 + 0.1, y = 0.9 - 0.001 Y: the maximum in green, then in red
  // the background, the centroid's height and the FWHM at half of it.
  EXPECT_EQ(s.calls(), (Lines{"pen 00FF00 s0 w1px", "line 0.5100,0.8500 0.5100,-0.1462", "pen 0000FF s0 w1px",
                              "line 0.1000,0.8500 0.9000,0.8500", "line 0.5065,0.8500 0.5065,-0.1429",
                              "line 0.4594,0.3535 0.5536,0.3535"}));

  // Two points in the range: a message, the window left as it was.
  p.first_X = 21.0f, p.last_X = 21.03f;
  const int32_t w = p.centroide_window;
  script("answer 1\n");
  tvm::calcul_centroide(s);
  done();
  EXPECT_EQ(p.centroide_window, w);
  EXPECT_NE(boxes().back().find("centroid"), std::string::npos);
}

// On the d scale X runs downwards: the intensity at the centroid is interpolated between
// the last point above it and the first at or below it.
TEST_F(Calculations, CentroidOnTheDScaleInterpolatesDownwards) {
  pattern(1, "d.dat", 3.0f, -0.1f, {10, 10, 10, 30, 70, 30, 10, 10, 10});
  p.num_file_on_screen = 1;
  p.X_space = 3;
  p.first_X = 2.15f, p.last_X = 3.05f;
  tvm::Surface s(0, true);
  tvm::calcul_centroide(s);
  const Lines window = window_lines(p.centroide_window);
  EXPECT_EQ(window[2], "   . position             =     2.6000");
  EXPECT_EQ(window[3], "   . intensity            =        60.");
}

}  // namespace
