// The detection dialogs answered by script (parameters stored on OK only, the lists' limits,
// the fit's wavelengths and peaks), and the clicks of the calculation mode on the peak, the
// background and the profile-fitting lists.
#include <cmath>
#include <functional>

#include "murvlib/tests/scratch_support.h"
#include "pelv_window_test_support.h"
#include "plot/detection/pelv_detection.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_detection_state.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"

namespace {

using namespace pelv;
namespace res = kit::res;

// Slot 1 as the only profile: n points from x0 by step on a flat background of 100 with
// Gaussian peaks (position, height, FWHM).
void load_profile(int32_t n, float x0, float step, const std::vector<std::array<float, 3>>& peaks,
                  const char* variable = "2theta") {
  // Slot 1 is refilled and nperfiles set back to 1, so a loop can call this again to replace the
  // profile of the previous case. The plot window is set along with the data because the fit's
  // background line and the click tolerances follow from it.
  murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
  murv::Allocate_Diffraction_Pattern(p, n);
  for (int32_t i = 1; i <= n; ++i) {
    const float x = x0 + step * float(i - 1);
    double y = 100.0;
    // Dividing the FWHM by 2.35482 gives the Gaussian's standard deviation. With height 1000 and
    // FWHM 0.5, a point 0.25 from the centre gets half the height, so y is about 600 there on the
    // background of 100.
    for (const auto& [pos, h, w] : peaks)
      y += double(h) * std::exp(-0.5 * std::pow(double(x - pos) / (double(w) / 2.35482), 2));
    p.x(i) = x;
    p.y(i) = float(y);
  }
  p.scattering_variable = variable;
  // The wavelength test expects this 1.7 back for the first radio button, as both lambda1 and
  // lambda2 of the fit.
  p.lambda1 = 1.7f;
  profile_slots.nperfiles = 1;
  graphics_state.PlotXmin = p.x(1), graphics_state.PlotXmax = p.x(n);
  // A height of 1200 shows peaks of 1000 on the background of 100 and fixes the y tolerance of the
  // background clicks at 12.
  graphics_state.PlotYmin = 0, graphics_state.PlotYmax = 1200;
}

// count peaks of height 1000, 0.5 apart from 11.
void load_peaks(int32_t count) {
  std::vector<std::array<float, 3>> peaks;
  for (int32_t k = 0; k < count; ++k) peaks.push_back({11.0f + 0.5f * float(k), 1000.0f, 0.1f});
  // The number of points grows with the peaks so that the data run past the last one. 200 peaks
  // need about 102 / 0.02 = 5100 points, from 10 to nearly 112, with the last peak at 110.5.
  load_profile(int32_t((0.5f * float(count) + 2.0f) / 0.02f), 10.0f, 0.02f, peaks);
}

// Gives each test the root window of the base class and a scratch folder, because the searches
// behind the dialogs write their lists as files named without a folder.
class DetectionDialogs : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    dir_ = std::make_unique<murv_test::ScratchDir>("pelv_detection_dialogs", true);
  }
  void TearDown() override {
    // Released before the base class tears down, the reverse of the order in SetUp.
    dir_.reset();
    Root_Window_Test::TearDown();
  }
  std::unique_ptr<murv_test::ScratchDir> dir_;
};

// A dialog sets status to true for a cancel as well as for an error, and the message tells the two
// apart. Parameters, wavelengths and peak list must either all change or all stay.
TEST_F(DetectionDialogs, ParametersStoredOnlyOnOk) {
  // The background threshold, the iterations and the radio button are set away from their defaults
  // (0.05, 3 and type 1), so a stored value cannot be taken for an untouched one.
  const std::string edits = "type 1356 \"0.03\"\ntype 1357 \"3\"\ntype 1358 \"0.06\"\nspin 1359 2\ncheck 1022\n";
  struct Case {
    const char* what;
    std::string script;
    bool stored;
    std::string message;
  };
  // The last case types a good 0.06 next to the unreadable threshold and still expects the default
  // for it: one bad field keeps the others from being stored.
  const std::vector<Case> cases = {
      {"OK", edits + "click 1\n", true, ""},
      {"Cancel", edits + "click 2\n", false, "Cancelled"},
      {"closed", edits + "close 148\n", false, "Cancelled"},
      {"unreadable threshold", "type 1356 \"abc\"\ntype 1358 \"0.06\"\nclick 1\n", false,
       "Wrong value for peak_threshold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The states are global and outlive a case, so they go back to their starting values first.
    // The open window, the profile and the list rows are set after the reset, which could
    // otherwise undo them.
    fio::reset_states(fio::State_Scope::Program);
    root_window.window_open = true;
    load_peaks(8);
    // A single marker row: a successful search replaces it with the 8 peaks found, while the other
    // outcomes must leave the row count at 1.
    calc_lists.sel_peaks = {{1, 2, 3}};
    play(c.script);
    bool status = false;
    // The text must be overwritten even on success, where an empty message is expected.
    std::string message = "previous";
    Peak_Detection_Dialog(status, message);
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(status, !c.stored);
    EXPECT_EQ(message, c.message);
    const Detection_State d = detection_state, defaults{};
    EXPECT_EQ(d.peak_threshold, c.stored ? 0.03f : defaults.peak_threshold);
    EXPECT_EQ(d.shoulder_threshold, c.stored ? 3.0f : defaults.shoulder_threshold);
    EXPECT_EQ(d.bkg_threshold, c.stored ? 0.06f : defaults.bkg_threshold);
    EXPECT_EQ(d.smooth_iterations, c.stored ? 2 : defaults.smooth_iterations);
    // The radio buttons start at 1020 for type 1, so 1022 gives type 3 and brings 0.70926 as the
    // fit's first wavelength.
    EXPECT_EQ(d.peak_type, c.stored ? 3 : 1);
    EXPECT_EQ(fit_state.lambda1, c.stored ? 0.70926f : 0.0f);
    EXPECT_EQ(calc_lists.sel_peaks.size(), c.stored ? 8u : 1u);
  }
}

// Button 1020 takes the profile's own wavelength twice with ratio 1, and the other three bring a
// fixed pair with ratio 0.5. The satellite dialog stores the same peak_type but leaves the fit's
// wavelengths at the 0 they have after the reset.
TEST_F(DetectionDialogs, FitWavelengthsPresetByPeakDialogOnly) {
  struct Case {
    int32_t radio;
    float l1, l2, ratio;
  };
  const std::vector<Case> cases = {
      {1020, 1.7f, 1.7f, 1.0f},
      {1021, 1.5406f, 1.54439f, 0.5f},
      {1022, 0.70926f, 0.71354f, 0.5f},
      {1023, 1.78892f, 1.79285f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    for (bool satellites : {false, true}) {
      fio::reset_states(fio::State_Scope::Program);
      root_window.window_open = true;
      load_peaks(4);
      play("check " + std::to_string(c.radio) + "\nclick 1\n");
      // Starts as true so that the check for false shows the dialog clearing it.
      bool status = true;
      std::string message;
      if (satellites) Satellite_Detection_Dialog(status, message);
      else Peak_Detection_Dialog(status, message);
      EXPECT_FALSE(status) << message;
      EXPECT_EQ(detection_state.peak_type, c.radio - 1019);
      EXPECT_EQ(fit_state.lambda1, satellites ? 0.0f : c.l1);
      EXPECT_EQ(fit_state.lambda2, satellites ? 0.0f : c.l2);
      EXPECT_EQ(fit_state.ratio, satellites ? 0.0f : c.ratio);
    }
  }
}

TEST_F(DetectionDialogs, ListLimits) {
  struct Case {
    const char* what;
    std::function<void()> load;
    void (*dialog)(bool&, std::string&);
    std::string message;
    std::size_t stored;  // rows of the dialog's list afterwards
  };
  // A stored value of 1 means the limit was hit and the marker row survived. 0 stands for no fixed
  // count, and the check below then asks for at least two points.
  const std::vector<Case> cases = {
      {"200 peaks", [] { load_peaks(200); }, Peak_Detection_Dialog, "", 200},
      {"201 peaks", [] { load_peaks(201); }, Peak_Detection_Dialog, "Maximum number of peaks reached!", 1},
      {"301 satellites", [] { load_peaks(201); }, Satellite_Detection_Dialog, "Maximum number of peaks reached!", 1},
      {"background points", [] { load_peaks(8); }, Background_Detection_Dialog, "", 0},
      // 92,000 points give 303 segments.
      {"301 background points", [] { load_profile(92000, 10, 0.001f, {{50, 1000, 0.1f}}); },
       Background_Detection_Dialog, "Max num. points for background", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fio::reset_states(fio::State_Scope::Program);
    root_window.window_open = true;
    c.load();
    // Both lists get one marker row, so a search that fails or writes to the other list shows up
    // in the row counts.
    calc_lists.sel_peaks = {{1, 2, 3}};
    calc_lists.bkg_points = {{1, 2}};
    play("click 1\n");
    bool status = false;
    std::string message = "previous";
    c.dialog(status, message);
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(status, !c.message.empty());
    // The dialog's address tells which of the two lists it fills.
    const bool background = c.dialog == Background_Detection_Dialog;
    const std::size_t rows = background ? calc_lists.bkg_points.size() : calc_lists.sel_peaks.size();
    if (c.stored == 0) {
      EXPECT_GE(rows, 2u);
      // The profile is flat at 100 under peaks that reach 1100, so a point more than 1 away would
      // have been taken from a peak's flank.
      for (const auto& [x, y] : calc_lists.bkg_points) EXPECT_NEAR(y, 100.0f, 1.0f) << x;
    } else {
      EXPECT_EQ(rows, c.stored);
    }
    // Peak and satellite searches must leave the background list alone, whether they succeed or
    // fail.
    if (!background) {
      EXPECT_EQ(calc_lists.bkg_points.size(), 1u);
    }
  }
}

TEST_F(DetectionDialogs, BackgroundDialogStoresOnOk) {
  load_peaks(8);
  // The typed 0.07 and 4 are dropped by Cancel, so the defaults 0.05 and 3 are still there
  // afterwards.
  play("type 1358 \"0.07\"\nspin 1359 4\nclick 2\n");
  bool status = false;
  std::string message;
  Background_Detection_Dialog(status, message);
  EXPECT_TRUE(status);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(detection_state.bkg_threshold, 0.05f);
  EXPECT_EQ(detection_state.smooth_iterations, 3);
  // bkg_threshold 0: stored, and the search fails with its message.
  play("type 1358 \"0\"\nspin 1359 4\nclick 1\n");
  Background_Detection_Dialog(status, message);
  EXPECT_TRUE(status);
  EXPECT_EQ(message, " The number of determined background points is too low, peak search impossible!");
  // The values are stored before the search runs, so they stay although the search fails.
  EXPECT_EQ(detection_state.bkg_threshold, 0.0f);
  EXPECT_EQ(detection_state.smooth_iterations, 4);
  EXPECT_TRUE(calc_lists.bkg_points.empty());
}

// Fit_Peak_Detection returns no status, so its outcome is read from the message boxes, the number
// of peaks to fit and the lists it leaves behind.
TEST_F(DetectionDialogs, FitPeakDetection) {
  struct Case {
    const char* what;
    std::function<void()> load;
    std::string script;
    std::vector<std::string> boxes;
    int32_t fit_peaks;  // nfit_peaks afterwards (the list held 2 before)
  };
  // The fit takes 100 peaks where the peak dialog takes 200, and it shortens a longer list after a
  // notice instead of refusing it: 120 peaks end as 100. A failed or cancelled search keeps the 2
  // old peaks.
  const std::vector<Case> cases = {
      {"cancelled", [] { load_peaks(8); }, "click 2\n", {}, 2},
      {"2theta", [] { load_peaks(8); }, "click 1\n", {}, 8},
      {"tof", [] { load_profile(300, 10, 0.02f, {{13, 1000, 0.1f}, {14, 800, 0.1f}}, "TOF"); }, "click 1\n", {}, 2},
      {"d-space", [] { load_profile(300, 10, 0.02f, {{13, 1000, 0.1f}}, "d-space"); }, "click 1\n", {}, 1},
      {"120 peaks", [] { load_peaks(120); }, "click 1\nanswer 1\n",
       {"Information Message | The maximum number of peaks to fit was reached!"}, 100},
      {"search fails", [] { load_peaks(8); }, "type 1358 \"0\"\nclick 1\nanswer 1\n",
       {"Error Message |  The number of determined background points is too low, peak search impossible!"}, 2},
      {"every peak below the background", [] { load_profile(1001, 10, 0.05f, {{30, 1, 0.3f}}); }, "click 1\n", {},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fio::reset_states(fio::State_Scope::Program);
    root_window.window_open = true;
    c.load();
    // Values that no case would produce (position 99, shape3 of 7, a label) mark the old entries,
    // so the checks can tell which fields were rewritten and which were kept.
    Fit_Peak old;
    old.pos = 99, old.shape3 = 7, old.width_known = true, old.label = "kept";
    fit_state.fit_peaks(1) = fit_state.fit_peaks(2) = old;
    fit_state.n_fit_peaks = 2;
    play(c.script);
    Fit_Peak_Detection();
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(fit_state.n_fit_peaks, c.fit_peaks);
    // The background line spans the plotted window in every case, Cancel included.
    const murv::Diffraction_Pattern& p = profile_slots.Profiles(1);
    // load_profile made the plotted window equal to the data range, so the line ends at the first
    // and last data points.
    EXPECT_EQ(fit_state.bck_line(1), (Fit_Range_Point{p.x(1), p.y(1), true}));
    EXPECT_EQ(fit_state.bck_line(2), (Fit_Range_Point{p.x(p.npts), p.y(p.npts), true}));
    const std::string what = c.what;
    if (what == "2theta" || what == "120 peaks") {
      ASSERT_EQ(calc_lists.sel_peaks.size(), std::size_t(c.fit_peaks));
      for (int32_t i = 1; i <= c.fit_peaks; ++i) {
        const Fit_Peak& f = fit_state.fit_peaks(i);
        const auto& [pos, inten, bgr] = calc_lists.sel_peaks[std::size_t(i - 1)];
        EXPECT_EQ(f.pos, pos);
        EXPECT_TRUE(f.picked && f.width_known);
        EXPECT_NEAR(f.shape3, 0.1f, 0.01f);
        // shape1 is the position half a width left of the peak and shape2 the level at half
        // height. For the peak at 11 with width 0.1 that is about 10.95 and (1100 - 100) / 2 + 100
        // = 600.
        EXPECT_EQ(f.shape1, pos - f.shape3 / 2.0f);
        EXPECT_EQ(f.shape2, (inten - bgr) / 2.0f + bgr);
        EXPECT_EQ(f.label, i <= 2 ? "kept" : "");  // the fit's own fields are left alone
      }
    }
    if (what == "tof") {
      // For TOF the old width is cleared: shape3 goes from 7 to 0 and width_known from true to
      // false.
      EXPECT_EQ(fit_state.fit_peaks(1).shape3, 0.0f);
      EXPECT_FALSE(fit_state.fit_peaks(2).width_known);
    }
    if (what == "d-space") {
      EXPECT_EQ(fit_state.fit_peaks(1).shape3, 7.0f);  // the width fields keep what they held
      EXPECT_NEAR(fit_state.fit_peaks(1).pos, 13.0f, 0.01f);
    }
    if (what == "every peak below the background") {
      // The height of 1 on a background of 100 does not pass the check, so the selected list is
      // emptied while the peaks to fit stay as they were.
      EXPECT_TRUE(calc_lists.sel_peaks.empty());
      EXPECT_EQ(fit_state.fit_peaks(1).pos, 99.0f);
    }
  }
}

// ---- Clicks ------------------------------------------------------------------------------

TEST_F(DetectionDialogs, BackgroundPointClicks) {
  load_profile(201, 0, 0.5f, {});  // the window 0..100 wide, 0..1200 high: tolerances 1 and 12
  struct Case {
    const char* what;
    bool insert, remove;
    float x, y;
    std::vector<std::array<float, 2>> after;
    std::vector<std::string> boxes;
  };
  const std::vector<std::array<float, 2>> start = {{2, 100}, {5, 100}, {8, 300}};
  const std::string none = "Error Message | No background point found in this position for removing";
  // Both tolerances are strict and both must hold. Against the point (5, 100), the click (5.9,
  // 111) is 0.9 and 11 away and deletes it, y = 113 is 13 away, and x = 6 is exactly 1 away and
  // misses.
  const std::vector<Case> cases = {
      {"insert between", true, false, 6, 50, {{2, 100}, {5, 100}, {6, 50}, {8, 300}}, {}},
      {"delete within both tolerances", false, true, 5.9f, 111, {{2, 100}, {8, 300}}, {}},
      {"y outside", false, true, 5, 113, start, {none}},
      {"x on the tolerance", false, true, 6, 100, start, {none}},
      {"neither switch", false, false, 5, 100, start, {}},
      {"both switches", true, true, 5, 100, start, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calc_lists.bkg_points = start;
    // An answer is scripted just for the cases that expect a box.
    play(c.boxes.empty() ? "" : "answer 1\n");
    Edit_Background_Point(c.x, c.y, c.insert, c.remove);
    EXPECT_EQ(calc_lists.bkg_points, c.after);
    EXPECT_EQ(boxes(), c.boxes);
  }
  // Inserted at 5, 2, 8 they end as 2, 5, 8.
  calc_lists.bkg_points.clear();
  // The insertion keeps the list ascending in x whatever the order of the clicks.
  for (float x : {5.0f, 2.0f, 8.0f}) Edit_Background_Point(x, x * 10, true, false);
  EXPECT_EQ(calc_lists.bkg_points, (std::vector<std::array<float, 2>>{{2, 20}, {5, 50}, {8, 80}}));
  // 300 points are the limit.
  calc_lists.bkg_points.assign(300, {1, 1});
  // At the limit the insertion is refused with a box, and the list keeps its 300 points.
  play("answer 1\n");
  Edit_Background_Point(3, 3, true, false);
  EXPECT_EQ(calc_lists.bkg_points.size(), 300u);
  EXPECT_EQ(
      boxes(), std::vector<std::string>{"Error Message | The limit number of background points has been attained!"});
}

TEST_F(DetectionDialogs, SelectedPeakClicks) {
  load_profile(201, 0, 0.5f, {});  // tolerance 1 in x
  using Rows = std::vector<std::array<float, 3>>;
  struct Case {
    const char* what;
    Rows before;
    bool insert, remove;
    float x;
    Rows after;
    std::vector<std::string> boxes;
  };
  const Rows two = {{10, 50, 10}, {20, 60, 20}};
  const std::string none = "Error Message | No peaks found in this position for removing";
  // An inserted row takes the click's y of 70 as intensity and gets its background from the rows
  // around it: between 10 and 20 it is (10 + 20) / 2 = 15, and a click below the first row uses
  // the same mean.
  const std::vector<Case> cases = {
      {"between two rows: their mean", two, true, false, 15, {{10, 50, 10}, {15, 70, 15}, {20, 60, 20}}, {}},
      {"beyond the last: its background", two, true, false, 30, {{10, 50, 10}, {20, 60, 20}, {30, 70, 20}}, {}},
      {"below the first: rows 1 and 2", two, true, false, 5, {{5, 70, 15}, {10, 50, 10}, {20, 60, 20}}, {}},
      {"one row", {{10, 50, 10}}, true, false, 5, {{5, 70, 10}, {10, 50, 10}}, {}},
      {"empty list: background 0", {}, true, false, 5, {{5, 70, 0}}, {}},
      // The first row in list order within the tolerance goes, not the nearest.
      {"delete", {{10, 1, 1}, {10.5f, 2, 2}, {20, 3, 3}}, false, true, 10.8f, {{10.5f, 2, 2}, {20, 3, 3}}, {}},
      {"delete: tolerance strict", {{10, 1, 1}, {10.5f, 2, 2}}, false, true, 11, {{10, 1, 1}}, {}},
      {"delete: nothing near", two, false, true, 15, two, {none}},
      {"neither switch", two, false, false, 15, two, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calc_lists.sel_peaks = c.before;
    play(c.boxes.empty() ? "" : "answer 1\n");
    // The y of 70 plays no part in a deletion: rows with intensities 1 and 2 are found by x alone.
    Edit_Selected_Peak(c.x, 70, c.insert, c.remove);
    EXPECT_EQ(calc_lists.sel_peaks, c.after);
    EXPECT_EQ(boxes(), c.boxes);
  }
  calc_lists.sel_peaks.assign(200, {1, 1, 1});
  play("answer 1\n");
  Edit_Selected_Peak(3, 3, true, false);
  EXPECT_EQ(calc_lists.sel_peaks.size(), 200u);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | The limit number of peaks has been attained!"});
}

TEST_F(DetectionDialogs, FittingRangeAndPeaksToFit) {
  // Data 10..30 with a peak of FWHM 0.5 at 17; the range is set to 15..20 (t = 0.005).
  load_profile(401, 10, 0.05f, {{17, 1000, 0.5f}, {18.5f, 1000, 0.5f}});
  Set_Mode_Calculation(1);
  const std::string range_error = "ERROR: The maximal X-value CANNOT\r       be lower than the minimal X-value";
  // The text holds a carriage return followed by seven blanks. The length check catches a change
  // to that spacing: 33 + 1 + 7 + 33 = 74.
  ASSERT_EQ(range_error.size(), 74u);
  struct Step {
    float x, y;
    std::string script;
    std::vector<std::string> boxes;
    std::string status;
    int32_t fit_peaks;
  };
  // The steps build on one another and must run in this order. The first two accepted clicks set
  // the range, and later ones add a peak or delete one closer than 0.005. The refused click at 12
  // leaves the upper limit still to be chosen, and the one at 25 leaves the status text as it was.
  const std::vector<Step> steps = {
      {15, 100, "", {}, "Select now the upper limit on background points", 0},
      {12, 100, "answer 1\n", {"Error Message | " + range_error}, "Select now the upper limit on background points", 0},
      {20, 110, "", {}, "From now, you only need add/delete peaks into the range define previously", 0},
      {17, 1100, "", {}, "A peak was added", 1},
      {18.5f, 1100, "", {}, "A peak was added", 2},
      {25, 1100, "", {}, "A peak was added", 2},   // outside the range: nothing
      {17.004f, 500, "", {}, "A peak was deleted", 1},
      {17.01f, 1100, "", {}, "A peak was added", 2},
      {17.016f, 1100, "", {}, "A peak was added", 3},  // 0.006 from 17.01: a new one
  };
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const Step& s = steps[k];
    SCOPED_TRACE(k + 1);
    play(s.script);
    // The click at 17.004 has y = 500 although the peak was stored at 1100, so a deletion goes by
    // x alone.
    Calculation_Click(s.x, s.y);
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(boxes(), s.boxes);
    EXPECT_EQ(res::status_bar_contents(1), s.status);
    EXPECT_EQ(fit_state.n_fit_peaks, s.fit_peaks);
  }
  EXPECT_EQ(fit_state.bck_line(1), (Fit_Range_Point{15, 100, true}));
  EXPECT_EQ(fit_state.bck_line(2), (Fit_Range_Point{20, 110, true}));
  // The remaining peaks in the order they were added, 18.5 first.
  const Fit_Peak& f = fit_state.fit_peaks(1);
  EXPECT_EQ(f.pos, 18.5f);
  EXPECT_EQ(f.inten, 1100.0f);
  EXPECT_TRUE(f.picked && f.width_known);
  // The background under the peak is read from the line between the two range clicks, (15, 100)
  // and (20, 110). At 18.5 it is 100 + 10 * 0.7 = 107, so the half height is 107 + 0.5 * (1100 -
  // 107) = 603.5.
  const float b = 100 + 10 * (3.5f / 5);
  EXPECT_FLOAT_EQ(f.shape2, b + 0.5f * (1100 - b));
  EXPECT_NEAR(f.shape3, 0.5f, 0.05f);
  EXPECT_EQ(f.shape1, 18.5f - 0.5f * f.shape3);
  EXPECT_EQ(fit_state.fit_peaks(2).pos, 17.01f);

  // 100 peaks to fit: every click only tells so, none deletes.
  fit_state.n_fit_peaks = 100;
  play("answer 1\n");
  Calculation_Click(18.5f, 1100);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message | The maximum number of peaks to fit was reached!"});
  EXPECT_EQ(fit_state.n_fit_peaks, 100);
}

TEST_F(DetectionDialogs, FittingClicksByScatteringVariable) {
  struct Case {
    const char* variable;
    float x;
    int32_t fit_peaks;
    bool widths;
  };
  // A manual click refuses d-space, whereas the automatic detection accepts it. Both TOF and
  // 2theta add a peak, but a width is measured for 2theta only.
  const std::vector<Case> cases = {
      {"TOF", 17, 1, false},      // no width is asked for
      {" Tof", 17, 0, false},     // leading blank: not the word
      {"2THETA  ", 17, 1, true},  // case and trailing blanks ignored
      {"2theta", 35, 0, false},   // inside the range, but no half width beyond the data
      {"d-space", 17, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    fio::reset_states(fio::State_Scope::Program);
    root_window.window_open = true;
    load_profile(401, 10, 0.05f, {{17, 1000, 0.5f}}, c.variable);
    Set_Mode_Calculation(1);
    fit_state.bck_line(1) = {12, 100, true};
    // The range is entered directly instead of by two clicks. It ends at 40, past the last data
    // point at 30, so that the click at 35 is inside the range but has no data around it.
    fit_state.bck_line(2) = {40, 100, true};
    // A marker in the first slot: it changes if a width is measured and stays 9 for the added TOF
    // peak and for the refused clicks.
    fit_state.fit_peaks(1).shape3 = 9;
    Calculation_Click(c.x, 1100);
    EXPECT_EQ(fit_state.n_fit_peaks, c.fit_peaks);
    EXPECT_EQ(fit_state.fit_peaks(1).width_known, c.widths);
    EXPECT_EQ(fit_state.fit_peaks(1).shape3 != 9.0f, c.widths);
  }
}

TEST_F(DetectionDialogs, ClicksFollowTheSubMode) {
  load_profile(201, 0, 0.5f, {});
  // Both insert switches are on, so the sub-mode alone decides which list receives the click. Mode
  // 4 must add to none of them.
  detection_state.peak_insert = detection_state.bkg_insert = true;
  for (int32_t mode : {2, 3, 4}) {
    SCOPED_TRACE(mode);
    calc_lists.sel_peaks.clear();
    calc_lists.bkg_points.clear();
    Set_Mode_Calculation(mode);
    Calculation_Click(40, 500);
    EXPECT_EQ(calc_lists.sel_peaks.size(), mode == 2 ? 1u : 0u);
    EXPECT_EQ(calc_lists.bkg_points.size(), mode == 3 ? 1u : 0u);
    EXPECT_EQ(fit_state.n_fit_peaks, 0);
  }
}

}  // namespace
