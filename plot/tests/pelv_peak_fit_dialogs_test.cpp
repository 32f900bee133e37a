// The start-value dialogs of the peak fits answered by script: the refused starts, the peak
// grid's rows, what OK reads back into the start values and the parameter list, every grid
// error of both dialogs, and the values a resolution-file load writes.
#include <cmath>

#include "murvlib/tests/scratch_support.h"
#include "pelv_window_test_support.h"
#include "plot/peak_fit/pelv_peak_fit.h"
#include "plot/state/pelv_peak_fit_state.h"
#include "plot/state/pelv_win_root_state.h"

namespace {

using namespace pelv;
namespace res = kit::res;

// Control numbers of the peak grids: the constant-wavelength one has nine columns, the
// time-of-flight one thirteen. The scripts below write 1625 out as a literal, so a changed number
// must be changed there too.
constexpr int32_t CW_Peaks = 1625, TOF_Peaks = 1630;

// The helpers take the list's one-based position k and shift it to the zero-based arrays. In the
// constant-wavelength list, positions 1 to 11 are common values and blocks of four per used peak
// start at 12; in the time-of-flight list, blocks of six start at 9.
float pv(int32_t k) { return peak_fit.fit_parameters.pv[std::size_t(k - 1)]; }
int32_t code(int32_t k) { return peak_fit.fit_parameters.code[std::size_t(k - 1)]; }
// Trimmed, so an entry past the end of the list compares equal to an empty string.
std::string name(int32_t k) { return std::string(peak_fit.fit_parameters.nampar[std::size_t(k - 1)].trimmed()); }

// Plays a script against either dialog, starting from the picked peaks that pick() puts into the
// shared fit state.
class PeakFitDialogs : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    dir_ = std::make_unique<murv_test::ScratchDir>("pelv_peak_fit_dialogs", true);
  }
  void TearDown() override {
    // The probe installed by PeakGridRows captures that test's locals by reference, so it must not
    // outlive the test.
    peak_fit_dialog_probe() = nullptr;
    dir_.reset();
    Root_Window_Test::TearDown();
  }
  // n picked peaks at 10, 11, ... of height 100 j and width 0.1 (none for the widthless
  // ones), the background line selected from 5 to 50 at heights 20 and 30.
  static void pick(int32_t n, const std::vector<int32_t>& widthless = {}) {
    // The reset has to come first, as it would wipe the values set below. It also lets one test
    // call pick() repeatedly without inheriting the previous case's results.
    fio::reset_states(fio::State_Scope::Program);
    root_window.window_open = true;
    Fit_State& f = fit_state;
    f.bck_line(1) = {5.0f, 20.0f, true};
    f.bck_line(2) = {50.0f, 30.0f, true};
    f.lambda1 = 1.5406f, f.lambda2 = 1.5444f, f.ratio = 0.5f;
    // In the order U, V, W, X, Eta0, Z, so W starts at 0.02.
    f.glb = {0.01f, -0.01f, 0.02f, 0.0f, 0.3f, 0.001f};
    f.tof_dtt1 = 10000.0f;
    f.n_fit_peaks = n;
    for (int32_t j = 1; j <= n; ++j) {
      Fit_Peak& p = f.fit_peaks(j);
      p.pos = 9.0f + float(j), p.inten = 100.0f * float(j), p.picked = true, p.use = 1;
      // shape3 carries the width; a zero here makes the constant-wavelength dialog derive a zero
      // intensity.
      p.shape3 = std::find(widthless.begin(), widthless.end(), j) == widthless.end() ? 0.1f : 0.0f;
      p.ref = {1, 1, 0, 0, 0, 0};
    }
  }
  static int32_t cw(const std::string& script) {
    play(script);
    // 99 is neither the 0 of an accepted dialog nor the -1 of a refused or cancelled one, so a
    // dialog that leaves status untouched fails the test.
    int32_t status = 99;
    Fit_CW_Peaks_Dialog(status);
    // Catches a dialog that closes early and leaves script steps unplayed.
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
    return status;
  }
  static int32_t tof(const std::string& script) {
    play(script);
    int32_t status = 99;
    Fit_TOF_Peaks_Dialog(status);
    EXPECT_TRUE(res::script_finished()) << testing::PrintToString(res::log().lines());
    return status;
  }
  std::unique_ptr<murv_test::ScratchDir> dir_;
};

TEST_F(PeakFitDialogs, StartsRefused) {
  struct Case {
    bool background;
    int32_t peaks;
    std::string box;
  };
  // Each case breaks one condition and keeps the other valid, so the box text shows which check
  // refused.
  for (const Case& c : {Case{false, 2, "Error Message | ERROR: The background line is not yet selected!"},
                        Case{true, 0, "Error Message | ERROR: No peak has been selected!"}}) {
    for (bool time_of_flight : {false, true}) {
      pick(c.peaks);
      // The first background point stays selected in both cases: one missing point is enough to
      // refuse the start.
      fit_state.bck_line(2).selected = c.background;
      const int32_t status = time_of_flight ? tof("answer 1\n") : cw("answer 1\n");
      EXPECT_EQ(status, -1);
      EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
    }
  }
}

TEST_F(PeakFitDialogs, PeakGridRows) {
  struct Case {
    int32_t peaks, rows;
  };
  // The grid shows at least five rows: three peaks give five, seven give seven.
  for (const Case& c : {Case{3, 5}, Case{7, 7}}) {
    for (int32_t grid : {CW_Peaks, TOF_Peaks}) {
      SCOPED_TRACE(std::to_string(c.peaks) + " peaks, grid " + std::to_string(grid));
      pick(c.peaks);
      // A probe that is not called would check nothing and still pass; the flag rules that out.
      bool looked = false;
      peak_fit_dialog_probe() = [&](int32_t) {
        looked = true;
        ASSERT_EQ(res::grid_row_count(grid), c.rows);
        const int32_t columns = grid == CW_Peaks ? 9 : 13;
        // Rows beyond the peaks must be read-only in every column: rows 4 and 5 for three peaks,
        // none for seven.
        for (int32_t r = 1; r <= c.rows; ++r)
          for (int32_t col = 1; col <= columns; ++col)
            EXPECT_EQ(res::get_cell_state(grid, col, r) == kit::FieldState::ReadOnly, r > c.peaks) << r << "," << col;
      };
      EXPECT_EQ(grid == CW_Peaks ? cw("click 2\n") : tof("click 2\n"), -1);
      EXPECT_TRUE(looked);
    }
  }
}

TEST_F(PeakFitDialogs, ConstantWavelengthOkBuildsTheList) {
  pick(3, {2});
  fit_state.make_irf = true;
  // Cells are given as column,row. The script unticks peak 1, sets the second wavelength to 1.6
  // and ticks the boxes that give parameters 1, 6 and 10 their code of 1.
  const int32_t status = cw(
      "spin 1612 12\ncheck 1622\nclick 1625 1,1\ncell 1614 2,1 \"1.6\"\nclick 1614 4,1\nclick 1615 6,1\n"
      "click 1624 3,1\nclick 1\n");
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(boxes().empty());
  const Fit_State& f = fit_state;
  EXPECT_EQ(f.fit_cycles, 12);
  EXPECT_EQ(peak_fit.fit_conditions.icyc, 12);
  EXPECT_TRUE(f.make_irf);
  EXPECT_FALSE(f.make_ipc);
  EXPECT_EQ(f.n_bck, 2);
  EXPECT_EQ(f.bck_x, (std::array<float, 2>{5.0f, 50.0f}));
  // The ratio uses the typed 1.6, not the 1.5444 set by pick().
  EXPECT_FLOAT_EQ(f.lambda_ratio, 1.6f / 1.5406f);
  EXPECT_EQ(code(1), 1);
  EXPECT_FLOAT_EQ(pv(1), 0.5f);
  EXPECT_EQ(code(6), 1);  // W
  EXPECT_FLOAT_EQ(pv(6), 0.02f);
  EXPECT_FLOAT_EQ(pv(10), 20.0f);
  EXPECT_EQ(code(10), 1);
  EXPECT_FLOAT_EQ(pv(11), 30.0f);
  EXPECT_EQ(code(11), 0);
  // Peak 1 unticked: peak 2 (no width, so intensity 0) comes first, then peak 3 with its
  // integrated intensity 300 x 0.1 x 1.6064467.
  EXPECT_EQ(f.fit_peaks(1).use, 0);
  EXPECT_FLOAT_EQ(pv(12), 11.0f);
  EXPECT_EQ(pv(13), 0.0f);
  // Picked peak 3 sits at 9 + 3 = 12 and fills the second block, positions 16 to 19.
  EXPECT_FLOAT_EQ(pv(16), 12.0f);
  EXPECT_NEAR(pv(17), 300.0f * 0.1f * 1.6064467f, 1e-3f);
  EXPECT_EQ(code(16), 1);
  EXPECT_EQ(code(18), 0);
  EXPECT_EQ(name(1), "Ka2/Ka1-ratio");
  EXPECT_EQ(name(11), "background_2");
  EXPECT_EQ(name(12), "Bragg_Pos_1");
  EXPECT_EQ(name(19), "Shf_EtaPV_2");
  // Eleven common values and two blocks of four end the list at 19.
  EXPECT_EQ(name(20), "");
}

TEST_F(PeakFitDialogs, NamesAndAFaultyPeakRow) {
  // 12 peaks are named 1 to 12; an unreadable cell of row 3 leaves that peak out.
  pick(12);
  // Unlike a fault in the other grids of this dialog, a bad peak row is reported and the dialog
  // still accepts, hence status 0.
  EXPECT_EQ(cw("cell 1625 4,3 \"abc\"\nclick 1\nanswer 1\n"), 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message |  Error in the Peak parameters on line:  3!"});
  EXPECT_EQ(fit_state.fit_peaks(3).use, 0);
  EXPECT_EQ(fit_state.fit_peaks(3).ref, (std::array<int32_t, 6>{}));
  EXPECT_FLOAT_EQ(pv(12 + 8), 13.0f);  // the third used peak is picked peak 4
  // Names count the used peaks, not the picked ones: eleven remain, so the block at 52 is the last
  // and the one at 56 is empty.
  EXPECT_EQ(name(12 + 4 * 10), "Bragg_Pos_11");
  EXPECT_EQ(name(12 + 4 * 10 + 1), "Intensity_11");
  EXPECT_EQ(name(12 + 4 * 11), "");
  pick(12);
  EXPECT_EQ(tof("click 1\n"), 0);
  EXPECT_EQ(name(9), "TOF___Pos_1");
  EXPECT_EQ(name(9 + 6 * 11 + 5), "Shf___Eta_12");
  EXPECT_EQ(name(9 + 6 * 8 + 4), "Shf__Beta_9");
  EXPECT_EQ(name(7), "background_1");
  EXPECT_EQ(name(6), "Global-eta");
  // The constant-wavelength conversion would have given 100 x 0.1 x 1.6064467, about 16.06.
  EXPECT_FLOAT_EQ(pv(10), 100.0f);  // the TOF intensity unconverted
  // A 100th peak gets its three digits.
  Set_CW_Fit_Names(2, 100);
  EXPECT_EQ(name(12 + 4 * 99), "Bragg_Pos_100");
  EXPECT_EQ(name(12 + 4 * 98 + 3), "Shf_EtaPV_99");
}

TEST_F(PeakFitDialogs, ConstantWavelengthGridErrorsClose) {
  // Each fault closes the dialog; what was read before the faulty grid stays stored.
  struct Case {
    std::string cell, box;
    bool wavelength_stored;
  };
  // The flag follows the reading order: the cycles come before the grids, and the wavelengths are
  // stored before the profile and asymmetry grids are read. A bad third wavelength cell also keeps
  // the valid 1.7 in the first from being stored.
  const std::vector<Case> cases = {
      {"cell 1624 1,1 \"\"", " Error in the limits of Background definitions!", false},
      {"cell 1614 3,1 \"x\"", " Error in the wavelength fields!", false},
      {"cell 1615 11,1 \"\"", " Errors in the Profiles parameters!", true},
      {"cell 1619 3,1 \"?\"", " Errors in the Asymmetry parameters!", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    pick(2);
    const int32_t status = cw("spin 1612 7\ncell 1614 1,1 \"1.7\"\n" + c.cell + "\nclick 1\nanswer 1\n");
    EXPECT_EQ(status, -1);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | " + c.box});
    EXPECT_EQ(fit_state.fit_cycles, 7);
    EXPECT_EQ(fit_state.lambda1, c.wavelength_stored ? 1.7f : 1.5406f);
  }
}

TEST_F(PeakFitDialogs, TimeOfFlightGridErrorsStayOpen) {
  struct Case {
    std::string cell, fix, box;
  };
  // The last two cases hold readable numbers: zero and negative values of field 1631 are refused
  // with the same box as an unreadable profile cell.
  const std::vector<Case> cases = {
      {"cell 1052 4,1 \"\"", "cell 1052 4,1 \"50\"", "Background values were undefined! Please check it!"},
      {"cell 1053 1,1 \"a\"", "cell 1053 1,1 \"0.1\"", "Profiles values were undefined! Please check it!"},
      {"type 1631 \"0\"", "type 1631 \"7000\"", "Profiles values were undefined! Please check it!"},
      {"type 1631 \"-5\"", "type 1631 \"7000\"", "Profiles values were undefined! Please check it!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    pick(2);
    // The fault, OK refused, then the fault mended and OK accepted.
    EXPECT_EQ(tof(c.cell + "\nclick 1\nanswer 1\n" + c.fix + "\nclick 1\n"), 0);
    // Exactly one box means that the second OK passed without complaint.
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message | " + c.box});
    EXPECT_GT(fit_state.tof_dtt1, 0.0f);
  }
}

TEST_F(PeakFitDialogs, ResolutionFileValuesSurviveCancel) {
  const std::string cw_file = dir_->file("cw.irf", "CW instrument\nWAVE 1.54056 1.54439 0.52\nASYM 0.03 0.02\n"
                                                   "  0.011 -0.012 0.013 0.004 0.35 0.005\n");
  pick(2);
  // Types a U of 9, loads the file, then cancels. The load writes straight into the start values,
  // so -1 does not undo it.
  EXPECT_EQ(cw("cell 1615 1,1 \"9\"\nclick 1050\nanswer 1 \"" + cw_file + "\"\nclick 2\n"), -1);
  const Fit_State& f = fit_state;
  EXPECT_EQ(f.lambda1, 1.54056f);
  EXPECT_EQ(f.lambda2, 1.54439f);
  EXPECT_EQ(f.ratio, 0.52f);
  EXPECT_EQ(f.s_l, 0.03f);
  EXPECT_EQ(f.d_l, 0.02f);
  // The row holds U, V, W, X, Eta0, Z; the typed U is dropped.
  const std::array<float, 6> from_row{0.011f, -0.012f, 0.013f, 0.005f, 0.35f, 0.004f};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(f.glb[i], from_row[i]) << i;

  // Wavelengths only: the profile values stay; a cancelled chooser changes nothing.
  const std::string only_wave = dir_->file("w.irf", "title\nWAVE 1.1 1.2 0.4\n");
  pick(2);
  // The first chooser takes the file, the second is cancelled with answer 2, and OK then accepts
  // what the first load left.
  EXPECT_EQ(cw("click 1050\nanswer 1 \"" + only_wave + "\"\nclick 1050\nanswer 2\nclick 1\n"), 0);
  EXPECT_EQ(fit_state.lambda1, 1.1f);
  EXPECT_EQ(fit_state.glb, (std::array<float, 6>{0.01f, -0.01f, 0.02f, 0.0f, 0.3f, 0.001f}));

  const std::string tof_file = dir_->file("t.irf", "TOF\nD2TOF 7456.5\nSIGMA 1.5 44.0 12.5\n");
  pick(2);
  EXPECT_EQ(tof("click 1050\nanswer 1 \"" + tof_file + "\"\nclick 2\n"), -1);
  EXPECT_EQ(fit_state.tof_dtt1, 7456.5f);
  // The three SIGMA numbers replace the third to fifth values; the others keep what pick() set.
  EXPECT_EQ(fit_state.glb, (std::array<float, 6>{0.01f, -0.01f, 1.5f, 44.0f, 12.5f, 0.001f}));

  // A file that cannot be read: its box, and nothing changes.
  pick(2);
  // The file is not created, so the first answer names it in the chooser and the second closes the
  // error box.
  EXPECT_EQ(cw("click 1050\nanswer 1 \"" + dir_->path("gone.irf") + "\"\nanswer 1\nclick 2\n"), -1);
  EXPECT_EQ(boxes().size(), 1u);
  EXPECT_EQ(fit_state.lambda1, 1.5406f);
}

}  // namespace
