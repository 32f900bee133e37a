// The linear fit of microstructural plots, headless: the least-squares line and its
// standard errors against scipy.stats.linregress, the point choice (unchecked points out
// of the sums, the line still drawn at every X), the size and strain lines and the store
// guard.
#include <cmath>
#include <fstream>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/processing/tvm_fit2.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"

namespace {

using tvm_test::lines_of;
using tvm_test::slurp;
using tvm_test::Tavimore;
namespace it = kit::items;
using Lines = std::vector<std::string>;

struct Reference {
  double slope, intercept, stderr_slope, stderr_intercept, chi2;
};

class LinearFit : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::set_redraw_hook(tvm::dessin);
    p.MaxCourbes = 6, p.MaxPoints = 40, p.MaxRefl = 30;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    p.tavimore_file_setup = "";
    tvm::read_tavimore_set(0);
    tvm_test::clear_recorded_calls();
    it::play_script("");
    for (const std::string& l : lines_of(slurp(KV_TEST_DATA + "/processing/linear_fit_reference.tsv"))) {
      std::istringstream in(l[0] == '#' ? l.substr(1) : l);
      if (l[0] != '#') {
        float a = 0, b = 0;
        in >> a >> b;
        x.push_back(a), y.push_back(b);
      } else if (!x.empty()) {
        int points = 0;
        Reference r{};
        in >> points >> r.slope >> r.intercept >> r.stderr_slope >> r.stderr_intercept >> r.chi2;
        refs.push_back(r);
      }
    }
    ASSERT_EQ(x.size(), 8u);
    ASSERT_EQ(refs.size(), 2u);
    p.Npat = 1, p.num_file_on_screen = 1, p.nombre_de_points(1) = 8;
    p.H_ref.allocate_extents({p.MaxPoints});
    for (int32_t i = 1; i <= 8; ++i) {
      p.X(i, 1) = x[static_cast<std::size_t>(i - 1)], p.Y(i, 1) = y[static_cast<std::size_t>(i - 1)];
      p.H_ref(i).hkl = "(  1  1  " + std::to_string(i - 1) + ")";
    }
    p.trace_pattern(1) = true;
    p.current_file_name = "sample.WHP";
  }
  Lines window() const { return lines_of(it::text_window_contents(p.linear_fit_window)); }
  static void script(const std::string& s) { it::play_script(s); }
  static void done() { EXPECT_TRUE(it::script_finished()); }
  static void near(double got, double want, const char* what) {
    EXPECT_NEAR(got, want, 2e-5 * std::max(1.0, std::abs(want))) << what;
  }

  tvm::Tavimore_params& p = tvm::tavimore_params();
  std::vector<float> x, y;
  std::vector<Reference> refs;
};

TEST_F(LinearFit, LineAndStandardErrorsMatchScipy) {
  p.fit_point.allocate_extents({8});
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    for (int32_t i = 1; i <= 8; ++i) p.fit_point(i) = k == 0 || (i != 3 && i != 6);
    const std::vector<float> s(8, 0.0f);
    float a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0;
    tvm::line_fit(x, y, s, 8, 0, a, b, siga, sigb, chi2);
    const Reference& r = refs[static_cast<std::size_t>(k)];
    near(b, r.slope, "slope");
    near(a, r.intercept, "intercept");
    near(sigb, r.stderr_slope, "slope error");
    near(siga, r.stderr_intercept, "intercept error");
    near(chi2, r.chi2, "chi2");
  }
}

// No, then points 3 and 6 unchecked: the six others fitted, the line drawn at all eight X
// and at 0, in increasing X; the Williamson-Hall window stops after chi2.
TEST_F(LinearFit, UncheckedPointsStayOutOfTheSums) {
  script("click 2\ncheck 3 0\ncheck 6 0\nclick 9\n");
  tvm::linear_fit(tvm::trace_des_points);
  done();
  ASSERT_TRUE(p.sup);
  ASSERT_EQ(p.nombre_de_points(2), 9);
  EXPECT_EQ(p.X(1, 2), 0.0f);
  near(p.Y(1, 2), refs[1].intercept, "line at 0");
  for (int32_t i = 2; i <= 9; ++i) {
    EXPECT_EQ(p.X(i, 2), x[static_cast<std::size_t>(i - 2)]);
    near(p.Y(i, 2), refs[1].intercept + refs[1].slope * double(p.X(i, 2)), "line");
  }
  EXPECT_EQ(p.data_file(2).title.trim(), "linear fit");
  EXPECT_EQ(p.pattern(2).color, 255);
  EXPECT_TRUE(p.plot_linear_fit);
  const Lines w = window();
  ASSERT_GE(w.size(), 13u);
  EXPECT_EQ(w[w.size() - 9], "    Data file: sample.WHP");
  EXPECT_EQ(w[w.size() - 5], fio::line("(a,f10.5)", "      a = ", static_cast<float>(refs[1].slope)));
  EXPECT_EQ(w[w.size() - 4], fio::line("(a,f10.5)", "      b = ", static_cast<float>(refs[1].intercept)));
  EXPECT_EQ(w[w.size() - 2].substr(0, 10), "   Chi2 = ");
  EXPECT_EQ(w.back(), " ");
  // No and Cancel in the point dialog: every point; a second fit adds to the window.
  script("click 2\nclick 10\n");
  tvm::linear_fit(tvm::trace_des_points);
  done();
  EXPECT_EQ(window()[window().size() - 5], fio::line("(a,f10.5)", "      a = ", static_cast<float>(refs[0].slope)));
  EXPECT_GT(window().size(), w.size());
}

// The size-strain plot adds the apparent size and strain, or their "not calculated" lines
// below eps; fewer than three points give the line with a note; a full store no line.
TEST_F(LinearFit, SizeStrainLinesAndLimits) {
  p.ASS_plot = true;
  script("click 1\n");
  tvm::linear_fit(tvm::trace_des_points);
  done();
  Lines w = window();
  const float slope = static_cast<float>(refs[0].slope), intercept = static_cast<float>(refs[0].intercept);
  EXPECT_EQ(w[w.size() - 3], fio::line("(a,f8.2)", " ===> Apparent size (A) = 1000./a   : ", 1000.0f / slope));
  EXPECT_EQ(w[w.size() - 2],
            fio::line("(a,f8.2,a)", " ===> Apparent strain   = 2.sqrt(b) : ", 2.0f * std::sqrt(intercept), " E-04"));

  tvm::affichage_info_linear_fit(-1.0f, 0.0f, 0.5f);
  w = window();
  EXPECT_EQ(w[w.size() - 3], " ===> Apparent size is not calculated: no size broadening");
  EXPECT_EQ(w[w.size() - 2], " ===> Apparent strain   = 2.sqrt(b) : not calculated !");

  p.ASS_plot = false;
  script("click 2\ncheck 1 0\ncheck 2 0\ncheck 3 0\ncheck 4 0\ncheck 5 0\ncheck 6 0\nclick 9\n");
  tvm::linear_fit(tvm::trace_des_points);
  done();
  EXPECT_EQ(window().back(), "    (fewer than three points: no standard deviations)");
  EXPECT_EQ(p.nombre_de_points(2), 9);

  p.Npat = 6;
  script("answer 1\n");
  tvm::linear_fit(tvm::trace_des_points);
  done();
  EXPECT_NE(boxes().back().find("No free pattern slot"), std::string::npos);
}

}  // namespace
