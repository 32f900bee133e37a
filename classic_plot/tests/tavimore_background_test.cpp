// Background subtraction and the crystallinity rate, headless: the linear background of
// drawn points (right to left, zigzag, beyond the ends) against the spline's extrapolation,
// the difference curve, the automatic search run first by command 622, and the rate on
// curve 1 inside the drawn background.
#include <cmath>

#include "classic_plot/processing/tvm_subg.h"
#include "classic_plot/processing/tvm_calc2.h"
#include "classic_plot/shell/menus.h"
#include "classic_plot/utilities/settings_file.h"
#include "classic_plot/utilities/start_values.h"
#include "classic_plot/tests/tavimore_test_support.h"
#include "classic_plot/drawing/drawing.h"
#include "murvlib/tests/scratch_support.h"

namespace {

using tvm_test::Tavimore;
namespace it = kit::items;
using Lines = std::vector<std::string>;

class Background : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::set_redraw_hook(tvm::dessin);
    p.MaxCourbes = 6, p.MaxPoints = 200, p.MaxRefl = 30;
    tvm::allocate_arrays();
    tvm::allocate_tmp_arrays();
    tvm::init_param();
    p.tavimore_file_setup = "";
    tvm::read_tavimore_set(0);
    tvm::menu_definition();
    tvm_test::record_redraws();
    tvm_test::clear_recorded_calls();
    it::play_script("");
  }
  // Pattern 1: X = 1 .. 9, Y = 100 + 10 X.
  void data() {
    p.Npat = 1, p.num_file_on_screen = 1, p.nb_pattern_to_plot = 1, p.nombre_de_points(1) = 9;
    for (int32_t i = 1; i <= 9; ++i) p.X(i, 1) = static_cast<float>(i), p.Y(i, 1) = 100.0f + 10.0f * static_cast<float>(i);
    p.trace_pattern(1) = true;
  }
  // The drawn points as the last curve, in drawing order.
  void drawn(const std::vector<std::pair<float, float>>& points) {
    const int32_t k = ++p.Npat;
    p.nombre_de_points(k) = static_cast<int32_t>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
      p.X(static_cast<int32_t>(i) + 1, k) = points[i].first, p.Y(static_cast<int32_t>(i) + 1, k) = points[i].second;
    p.BG_num = static_cast<int32_t>(points.size());
    p.auto_background_search = false;
  }
  std::vector<float> ys(int32_t k) {
    std::vector<float> v;
    for (int32_t i = 1; i <= p.nombre_de_points(k); ++i) v.push_back(p.Y(i, k));
    return v;
  }
  static void script(const std::string& s) { it::play_script(s); }
  static void done() { EXPECT_TRUE(it::script_finished()); }

  tvm::Tavimore_params& p = tvm::tavimore_params();
  murv_test::ScratchDir dir{"tvm_background", true};  // the automatic search writes background.xy here
};

// Linear: points at or left of the first drawn point take its level, right of the last the
// last level; between, the last drawn point left of x and the one drawn after it.
TEST_F(Background, LinearBackgroundFollowsTheDrawingOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> points;
    std::vector<float> want;
  } cases[] = {
      {"left to right", {{2.5f, 10}, {6.5f, 50}}, {10, 10, 15, 25, 35, 45, 50, 50, 50}},
      {"right to left", {{7.5f, 80}, {2.5f, 20}}, {80, 80, 80, 80, 80, 80, 80, 20, 20}},
      {"zigzag", {{1.5f, 0}, {5.5f, 40}, {3.5f, 20}, {8.5f, 70}}, {0, 5, 15, 25, 35, 45, 55, 65, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.Npat = 0, p.sup = false;
    data();
    drawn(c.points);
    script("click 3\n");
    tvm::remove_background_contribution();
    done();
    EXPECT_EQ(p.data_file(2).title.trim(), "background (linear interpol.)");
    EXPECT_EQ(ys(2), c.want);
    EXPECT_EQ(p.BG_num, 0);
    ASSERT_TRUE(p.sup);
    EXPECT_EQ(p.Y(4, 3), p.Y(4, 1) - c.want[3]);
    EXPECT_EQ(p.data_file(3).title.trim(), "data - background");
    EXPECT_EQ(p.sup_comment.trim(), "! data - background");
    EXPECT_EQ(p.set_pattern(3).color, 128 * 65536);
  }
}

// The spline through three points of a parabola extrapolates it beyond the end points,
// where the linear form stays level.
TEST_F(Background, SplineExtrapolatesBeyondTheEnds) {
  data();
  drawn({{3, 9}, {5, 25}, {7, 49}});
  script("check 2 1\nclick 3\n");
  tvm::remove_background_contribution();
  done();
  EXPECT_EQ(p.data_file(2).title.trim(), "background (spline interpol.)");
  EXPECT_LT(p.Y(1, 2), 9.0f);
  EXPECT_GT(p.Y(9, 2), 49.0f);
  EXPECT_NEAR(p.Y(5, 2), 25.0f, 1e-4f);
}

// Command 622 without points runs the automatic search first: the background it finds
// under a peak on a sloped line leaves the difference flat away from the peak. A straight
// line gives no background point, and a message.
TEST_F(Background, SubtractionWithoutPointsSearchesFirst) {
  // 0 to 10 by 0.1: 100 + 10 X and a peak of 500 at 5.
  p.Npat = 1, p.num_file_on_screen = 1, p.nb_pattern_to_plot = 1, p.nombre_de_points(1) = 101;
  for (int32_t i = 1; i <= 101; ++i) {
    const float x = 0.1f * static_cast<float>(i - 1);
    p.X(i, 1) = x, p.Y(i, 1) = 100.0f + 10.0f * x + 500.0f * std::exp(-0.5f * (x - 5) * (x - 5) / 0.04f);
  }
  p.trace_pattern(1) = true;
  p.borne_inf_x = 0, p.borne_sup_x = 10;
  script("click 3\n");
  tvm::remove_background_contribution();
  done();
  EXPECT_TRUE(dir.has("background.xy"));
  ASSERT_TRUE(p.sup);
  ASSERT_EQ(p.nombre_de_points(3), 101);
  EXPECT_EQ(p.data_file(3).title.trim(), "data - background");
  for (int32_t i : {6, 21, 36, 66, 81, 91}) EXPECT_NEAR(p.Y(i, 3), 0.0f, 0.01f) << i;
  EXPECT_NEAR(p.Y(51, 3), 500.0f, 0.01f);

  p.Npat = 0, p.sup = false;
  data();
  p.borne_inf_x = 1, p.borne_sup_x = 9;
  script("answer 1\nanswer 1\n");
  tvm::remove_background_contribution();
  done();
  const Lines shown = boxes();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2],
            "Tavimore message: Background points search procedure | ! Not enough data points to determine correctly "
            "background points !\n   ==> Increase number of data points or change the background threshold | style 0");
  EXPECT_EQ(shown.back(), "Tavimore message:  |  You have to select background points before ! | style 0");
  EXPECT_FALSE(p.sup);
}

// The rate uses curve 1 inside the drawn range: a background equal to the data gives 0, a
// background of zeros 1; a point on a drawn point counts in both sums; nothing strictly
// inside gives a message and no division.
TEST_F(Background, CrystallinityRateInsideTheDrawnBackground) {
  struct Case {
    std::vector<std::pair<float, float>> points;
    const char* text;
  } cases[] = {
      {{{1, 110}, {9, 190}}, " > Estimated crystallinity rate of polymer:   0.00"},
      {{{0.5f, 0}, {9.5f, 0}}, " > Estimated crystallinity rate of polymer:   1.00"},
      // X 1, 5 and 9 sit on drawn points: 1 - 1050 / 1350.
      {{{1, 150}, {5, 75}, {9, 150}}, " > Estimated crystallinity rate of polymer:   0.22"},
  };
  for (const Case& c : cases) {
    p.Npat = 0;
    data();
    drawn(c.points);
    p.calcul_crystallinity_rate = true;
    script("answer 1\n");
    tvm::crystallinity_rate();
    done();
    EXPECT_EQ(boxes().back(), std::string("Tavimore message:  | ") + c.text + " | style 0");
    EXPECT_FALSE(p.calcul_crystallinity_rate);
  }
  p.Npat = 0;
  data();
  drawn({{7.5f, 0}, {2.5f, 0}});  // right to left: no X between the first and last drawn
  script("answer 1\n");
  tvm::crystallinity_rate();
  done();
  EXPECT_NE(boxes().back().find("no crystallinity rate"), std::string::npos);
}

}  // namespace
