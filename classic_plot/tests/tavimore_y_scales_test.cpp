// The Y-scale modes: the in-place transforms with the one-mode undo, the exact round trips
// (intensities the logarithm or Y.Q**2 cannot keep are given back), the titles, the
// logarithm's guard, the refinement profile's rebuilt difference and the refitted window.
#include <algorithm>
#include <cmath>

#include "classic_plot/drawing/drawing.h"
#include "classic_plot/tests/tavimore_test_support.h"

namespace {

namespace it = kit::items;

class YScales : public tvm_test::Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    p.MaxCourbes = 4, p.MaxPoints = 10, p.MaxRefl = 4;
    tvm::allocate_arrays();
    p.legend_intensity = "Intensity (arb. units)";
    p.scale_Y.linear = true;
    // One pattern: X (as Q), intensities.
    const float x[] = {2.0f, 1.0f, 0.0f, 3.0f, 1.5f, 0.5f};
    const float y[] = {3.0f, 9.0f, 5.0f, -4.0f, 100.0f, 0.0f};
    p.Npat = p.nb_pattern_to_plot = 1;
    p.nombre_de_points(1) = 6;
    p.trace_pattern(1) = true;
    for (int32_t i = 1; i <= 6; ++i) p.X(i, 1) = x[i - 1], p.Y(i, 1) = y[i - 1];
    p.zoom_Xmin = -1, p.zoom_Xmax = 10;
    tvm_test::clear_recorded_calls();
  }
  std::vector<float> ys() const {
    std::vector<float> out;
    for (int32_t i = 1; i <= p.nombre_de_points(1); ++i) out.push_back(p.Y(i, 1));
    return out;
  }
  tvm::Tavimore_params& p = tvm::tavimore_params();
};

void expect_values(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f * std::max(1.0f, std::fabs(want[i]))) << what << " " << i;
}

TEST_F(YScales, EveryModeAndItsWayBack) {
  p.Ymini = 1;  // the guard looks at the last extremes, not at the data
  const std::vector<float> start = ys();
  struct Step {
    void (*mode)();
    std::vector<float> values;
    const char* title;
  };
  const Step steps[] = {
      {tvm::sqrt_y_scale, {1.7320508f, 3, 2.2360680f, -2, 10, 0}, "SQRT[Intensity (arb. units)]"},
      {tvm::linear_y_scale, start, "Intensity (arb. units)"},
      {tvm::log_y_scale, {1.0986123f, 2.1972246f, 1.6094379f, 0, 4.6051702f, 0}, "log[Intensity (arb. units)]"},
      {tvm::linear_y_scale, start, "Intensity (arb. units)"},  // -4 and 0 come back as they were
      {tvm::y_q2_scale, {12, 9, 0, -36, 225, 0}, "Y(Q).Q**2"},
      {tvm::linear_y_scale, start, "Intensity (arb. units)"},  // X = 0 keeps its 5
      // Through the undo-one-mode rule: sqrt to log passes by linear, and back.
      {tvm::sqrt_y_scale, {1.7320508f, 3, 2.2360680f, -2, 10, 0}, "SQRT[Intensity (arb. units)]"},
      {tvm::log_y_scale, {1.0986123f, 2.1972246f, 1.6094379f, 0, 4.6051702f, 0}, "log[Intensity (arb. units)]"},
      {tvm::y_q2_scale, {12, 9, 0, -36, 225, 0}, "Y(Q).Q**2"},
      {tvm::sqrt_y_scale, {1.7320508f, 3, 2.2360680f, -2, 10, 0}, "SQRT[Intensity (arb. units)]"},
      {tvm::linear_y_scale, start, "Intensity (arb. units)"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.title);
    p.Ymini = 1;
    s.mode();
    expect_values(ys(), s.values, s.title);
    EXPECT_EQ(p.legend_Y.text.trim(), s.title);
    const int flags = p.scale_Y.linear + p.scale_Y.SQRT + p.scale_Y.LOG + p.scale_Y.Y_Q2;
    EXPECT_EQ(flags, 1);
  }
  // 16 stored as 4 under the square root is ln 16 under the logarithm.
  p.Y(1, 1) = 16;
  tvm::sqrt_y_scale();
  EXPECT_FLOAT_EQ(p.Y(1, 1), 4.0f);
  p.Ymini = 1;
  tvm::log_y_scale();
  EXPECT_NEAR(p.Y(1, 1), 2.7726f, 1e-4);
  // Each change refits the windows and redraws.
  EXPECT_FLOAT_EQ(p.user_zoom_ymax, p.Ymaxi);
  EXPECT_EQ(tvm_test::recorded_calls().back(), "dessin()");
}

TEST_F(YScales, TheLogarithmRefusesANegativeWindowUnlessAProfileIsShown) {
  p.Ymini = -0.5f;  // error-bar margins below zero
  it::play_script("answer 1\n");
  tvm::log_y_scale();
  EXPECT_TRUE(it::script_finished());
  EXPECT_TRUE(p.scale_Y.linear);
  EXPECT_FLOAT_EQ(p.Y(5, 1), 100.0f);
  EXPECT_EQ(boxes().back(), "Tavimore message: From linear to LOG scale: |  >> At least one point has a negative Y "
                            "value: LOG(Y) can not be calculated ! | style 0");
  EXPECT_TRUE(tvm_test::recorded_calls().empty());

  // A refinement profile: no guard, and its difference and tics are rebuilt in the new scale.
  p.prof_fit_type.Korvalin = true;
  for (int32_t n : {2, 3}) {
    p.nombre_de_points(n) = 6;
    for (int32_t i = 1; i <= 6; ++i) p.X(i, n) = p.X(i, 1), p.Y(i, n) = n == 2 ? 2.0f : 0.0f;
  }
  tvm::log_y_scale();
  EXPECT_TRUE(p.scale_Y.LOG);
  for (int32_t i = 1; i <= 6; ++i) {
    EXPECT_FLOAT_EQ(p.Y(i, 3), p.Y(i, 1) - p.Y(i, 2) + p.decalage_difference) << i;
    EXPECT_LT(p.decalage_difference, std::min(p.Y(i, 1), p.Y(i, 2))) << i;
  }
  EXPECT_EQ(tvm_test::recorded_calls(), (std::vector<std::string>{"dessin()"}));

  // Titles are cut to fit the 256-character legend.
  p.legend_intensity = std::string(256, 'I');
  tvm::sqrt_y_scale();
  EXPECT_EQ(p.legend_Y.text.trim(), "SQRT[" + std::string(251, 'I'));
}

}  // namespace
