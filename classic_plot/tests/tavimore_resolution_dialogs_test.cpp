// The instrument-resolution dialogs run headless with scripted answers: the range rule, the
// zero-width rule, where the accepted values go, what the first call shows and what a
// built-once box keeps.
#include <array>

#include "classic_plot/records/dialog_state.h"
#include "classic_plot/dialogs/dialogs.h"
#include "classic_plot/processing/processing_dialogs.h"
#include "classic_plot/fitting/fit_common.h"
#include "classic_plot/processing/cw_diffraction_pv.h"
#include "classic_plot/tests/tavimore_test_support.h"

namespace {

using tvm_test::Tavimore;
namespace it = kit::items;

class ResolutionDialogs : public Tavimore {
 protected:
  void SetUp() override {
    Tavimore::SetUp();
    tvm::dialog_state().reset();
    tvm::cw_diffraction_pv().reset();
    p.vs.pv.fill(0.0f), p.vs.code.fill(0);
    p.my_U = p.my_V = p.my_W = p.my_X = p.my_Y = p.my_Z = 0;
    it::play_script("");
  }
  void TearDown() override {
    tvm::dialog_state().reset();
    Tavimore::TearDown();
  }
  static void run(const std::string& s, void (*open)(float&, float&), float& a, float& b) {
    it::play_script(s);
    open(a, b);
    EXPECT_TRUE(it::script_finished());
  }
  tvm::Tavimore_params& p = tvm::tavimore_params();
  tvm::Dialog_state& st = tvm::dialog_state();
};

TEST_F(ResolutionDialogs, RangeRuleAndFailedReads) {
  struct Case {
    const char *lo, *hi;
    float want_lo, want_hi;
  };
  const Case cases[] = {{"150", "20", 0, 179},    {"20", "20.5", 0, 179}, {"-200", "100", 0, 100},
                        {"10", "400", 10, 179},   {"", "", 0, 179},       {"12.5", "80", 12.5f, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lo) + ".." + c.hi);
    st.reset();
    float a = 10, b = 150;
    run(std::string("type 3 \"") + c.lo + "\"\ntype 5 \"" + c.hi + "\"\nclick 6\n", tvm::dialog_box_irf_ireso_4, a,
        b);
    EXPECT_TRUE(p.click_on_ok);
    EXPECT_FLOAT_EQ(a, c.want_lo);
    EXPECT_FLOAT_EQ(b, c.want_hi);
  }
  // A bad field or Cancel leaves the caller's range and click_on_ok false.
  for (const char* script : {"type 5 \"x\"\nclick 6\n", "type 3 \"50\"\nclick 7\n"}) {
    float a = 10, b = 150;
    run(script, tvm::dialog_box_irf_ireso_4, a, b);
    EXPECT_FALSE(p.click_on_ok);
    EXPECT_EQ(a, 10.0f);
    EXPECT_EQ(b, 150.0f);
  }
  // Built once: the box shows what the user left, not the caller's new range.
  float a = 1, b = 2;
  run("click 7\n", tvm::dialog_box_irf_ireso_4, a, b);
  EXPECT_EQ(st.irf_range[2].text, "50");
}

TEST_F(ResolutionDialogs, WidthDialogStoresIntoTheFitVectorAndCopies) {
  // Four zeros: W becomes 0.05 in both places.
  float a = 10, b = 150;
  run("click 15\n", tvm::dialog_box_caglioti_params, a, b);
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_FLOAT_EQ(p.vs.pv[5], 0.05f);
  EXPECT_FLOAT_EQ(p.my_W, 0.05f);
  EXPECT_EQ(st.caglioti[7].text, "0.05");
  EXPECT_EQ(a, 10.0f);
  EXPECT_EQ(b, 150.0f);
  ASSERT_EQ(st.caglioti.size(), 16u);
  EXPECT_EQ(st.caglioti[0].label, "Enter U,V,W,Z  instrumental parameters:");
  EXPECT_EQ(st.caglioti[14].y, 130);

  // Typed values; one non-zero value keeps W at zero.
  run("type 4 \"0.01\"\ntype 6 \"-0.02\"\ntype 8 \"\"\ntype 10 \"0.003\"\ntype 12 \"-200\"\ntype 14 \"100\"\n"
      "click 15\n",
      tvm::dialog_box_caglioti_params, a, b);
  EXPECT_TRUE(p.click_on_ok);
  const std::array<float, 4> want = {0.01f, -0.02f, 0.0f, 0.003f};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(p.vs.pv[3 + k], want[k]) << k;
  EXPECT_FLOAT_EQ(p.my_U, 0.01f);
  EXPECT_FLOAT_EQ(p.my_Z, 0.003f);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 100.0f);

  // A bad V: U is already in the vector, the copies and the range are untouched.
  run("type 4 \"0.5\"\ntype 6 \"v\"\nclick 15\n", tvm::dialog_box_caglioti_params, a, b);
  EXPECT_FALSE(p.click_on_ok);
  EXPECT_FLOAT_EQ(p.vs.pv[3], 0.5f);
  EXPECT_FLOAT_EQ(p.my_U, 0.01f);
  EXPECT_EQ(b, 100.0f);
}

TEST_F(ResolutionDialogs, WidthDialogFirstShowsRefinedValuesAndTheFitRange) {
  p.my_U = 0.9f;
  tvm::Cw_diffraction_pv& fit = tvm::cw_diffraction_pv();
  fit.vs.pv[3] = 0.0146f, fit.vs.pv[4] = -0.0201f, fit.vs.pv[5] = 0.0129f, fit.vs.pv[6] = 0.0025f;
  fit.ain = 20, fit.afin = 60;
  float a = 10, b = 150;
  // Not all four refined by the peak fit: the user's values and the caller's range.
  p.vs.code = {0, 0, 0, 1, 1, 1, 1};
  fit.vs.code = {0, 0, 0, 1, 1, 1, 0};
  run("click 16\n", tvm::dialog_box_caglioti_params, a, b);
  EXPECT_EQ(st.caglioti[3].text, "0.9");
  EXPECT_EQ(st.caglioti[11].text, "10");
  // All four refined (a new box): the fit's values and range.
  st.reset();
  fit.vs.code = {0, 0, 0, 1, 1, 1, 1};
  run("click 16\n", tvm::dialog_box_caglioti_params, a, b);
  EXPECT_EQ(st.caglioti[3].text, "0.0146");
  EXPECT_EQ(st.caglioti[9].text, "0.0025");
  EXPECT_EQ(st.caglioti[11].text, "20");
  EXPECT_EQ(st.caglioti[13].text, "60");
}

TEST_F(ResolutionDialogs, ResolutionFileDialogKeepsItsFirstFormAndReadsSixValues) {
  float a = 10, b = 150;
  p.my_Y = 0.2f;  // only the first four decide the zero-width rule
  it::play_script("type 17 \"30\"\nclick 20\n");
  tvm::dialog_box_irf_hg_hl(a, b, -1);
  EXPECT_TRUE(it::script_finished());
  EXPECT_TRUE(p.click_on_ok);
  EXPECT_FLOAT_EQ(p.my_W, 0.05f);
  EXPECT_FLOAT_EQ(p.my_Y, 0.2f);
  EXPECT_EQ(a, 30.0f);
  ASSERT_EQ(st.irf_hg_hl.size(), 21u);
  EXPECT_EQ(st.irf_hg_hl[9].label, "Eta0:");
  EXPECT_EQ(st.irf_hg_hl[2].label, "  ETA    = Eta0 + X.2theta + Y.2theta**");
  EXPECT_EQ(st.irf_hg_hl[14].x, 165);

  // Called again for the HG/HL form: the labels stay; six values go to my_U..my_Z in order.
  it::play_script("type 5 \"1\"\ntype 7 \"2\"\ntype 9 \"3\"\ntype 11 \"4\"\ntype 13 \"5\"\ntype 15 \"6\"\nclick 20\n");
  tvm::dialog_box_irf_hg_hl(a, b, 1);
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(st.irf_hg_hl[9].label, "Eta0:");
  const std::array<float, 6> got = {p.my_U, p.my_V, p.my_W, p.my_X, p.my_Y, p.my_Z};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(got[k], static_cast<float>(k + 1)) << k;
}

// The preset box: items 2-9 are the eight presets, 11 OK, 12 Cancel; the U, V, W, Z box has
// its fields at 4, 6, 8, 10 and OK at 11.
TEST_F(ResolutionDialogs, PresetsStoreTheirWidthsAndCodeForTheCurrentPattern) {
  p.my_diffracto.allocate({{{1, 3}}});
  p.num_file_on_screen = 2;
  tvm::Cw_diffraction_pv& fit = tvm::cw_diffraction_pv();
  struct Case {
    int32_t code;
    float u, v, w;
  };
  const Case cases[] = {{1, 0.008f, -0.008f, 0.009f}, {2, 0.015f, -0.01f, 0.008f},  {3, 0, 0, 0.002f},
                        {4, 0.113f, -0.208f, 0.223f}, {5, 0.81f, -0.28f, 0.08f},    {6, 0.306f, -0.468f, 0.236f},
                        {7, 0.086f, -0.229f, 0.254f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    it::play_script("click " + std::to_string(c.code + 1) + "\nclick 11\n");
    tvm::dialog_box_diffractometer();
    EXPECT_TRUE(it::script_finished());
    EXPECT_EQ(p.my_diffracto(2), c.code);
    EXPECT_FLOAT_EQ(fit.vs.pv[3], c.u);
    EXPECT_FLOAT_EQ(fit.vs.pv[4], c.v);
    EXPECT_FLOAT_EQ(fit.vs.pv[5], c.w);
  }
  EXPECT_EQ(p.my_diffracto(1), 0);
  // Only one preset is ever selected, whichever group of the box it sits in.
  int32_t selected = 0;
  for (std::size_t k = 1; k <= 8; ++k) selected += st.diffractometer[k].number;
  EXPECT_EQ(selected, 1);
  // The stored value and the label agree for the second preset.
  EXPECT_NE(st.diffractometer[2].label.find("U=0.015;"), std::string::npos);

  // Cancel leaves no preset.
  it::play_script("click 12\n");
  tvm::dialog_box_diffractometer();
  EXPECT_EQ(p.my_diffracto(2), 0);
}

TEST_F(ResolutionDialogs, OwnValuesGoThroughTheUVWZBoxAndItsCancelLeavesNoPreset) {
  p.my_diffracto.allocate({{{1, 1}}});
  p.num_file_on_screen = 1;
  p.log_file = true;
  tvm::Cw_diffraction_pv& fit = tvm::cw_diffraction_pv();
  it::play_script("click 9\nclick 11\ntype 4 \"0.02\"\ntype 6 \"-0.01\"\ntype 10 \"0.001\"\nclick 11\n");
  tvm::dialog_box_diffractometer();
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(p.my_diffracto(1), 8);
  EXPECT_FLOAT_EQ(fit.vs.pv[3], 0.02f);
  EXPECT_FLOAT_EQ(fit.vs.pv[5], 0.0f);  // one value set: W stays 0
  EXPECT_FLOAT_EQ(fit.vs.pv[6], 0.001f);
  EXPECT_FLOAT_EQ(p.my_Z, 0.001f);
  const std::string log = it::text_window_contents(p.log_file_window);
  EXPECT_NE(log.find(" => diffractometer:   other diffractometer (enter your own U,V,W values)"), std::string::npos);
  EXPECT_NE(log.find("                 U:   0.02000"), std::string::npos);

  // All four at zero: W becomes 0.05. Then the U, V, W, Z box cancelled: no preset.
  it::play_script("click 11\ntype 4 \"\"\ntype 6 \"\"\ntype 10 \"\"\nclick 11\n");
  tvm::dialog_box_diffractometer();
  EXPECT_FLOAT_EQ(fit.vs.pv[5], 0.05f);
  EXPECT_EQ(p.my_diffracto(1), 8);
  it::play_script("click 11\nclick 12\n");
  tvm::dialog_box_diffractometer();
  EXPECT_TRUE(it::script_finished());
  EXPECT_EQ(p.my_diffracto(1), 0);
}

}  // namespace
