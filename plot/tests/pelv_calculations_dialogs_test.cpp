// The calculation commands answered by script: the smoothing dialog's choices and refusals,
// the sum/average and difference dialogs, the efficiency correction from a chosen file and the
// multiply/shift dialog with its accumulations and saved file.
#include <cmath>
#include <memory>

#include "murvlib/tests/scratch_support.h"
#include "pelv_window_test_support.h"
#include "plot/calculations/pelv_calculations.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/state/pelv_calculations_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "runtime/format.h"

namespace {

using namespace pelv;
namespace res = kit::res;

// Fills slot i with points whose x starts at 20.0 and rises by 0.1; the pattern's indices start at
// 1, so y[0] lands in y(1). The count is raised to i but never lowered, so refilling slot 1 while
// slot 2 is loaded leaves nperfiles at 2.
void put_profile(int32_t i, const std::vector<float>& y, const char* kind = "DATA") {
  murv::Diffraction_Pattern& p = profile_slots.Profiles(i);
  murv::Allocate_Diffraction_Pattern(p, int32_t(y.size()));
  for (std::size_t k = 0; k < y.size(); ++k) {
    p.x(int32_t(k + 1)) = 20.0f + 0.1f * float(k);
    p.y(int32_t(k + 1)) = y[k];
  }
  // Needs the points in place already, because the limits are taken from them; the tests below
  // read ymin and ymax.
  Set_XY_Limits(p);
  profile_slots.Profiles_Info(i).kind = kind;
  profile_slots.Profiles_Info(i).file_name = "p" + std::to_string(i) + ".dat";
  profile_slots.nperfiles = std::max(profile_slots.nperfiles, i);
}

// A sine with a three-point ripple on top, so that both filters have something to change. The
// result depends on n and phase alone, so a test may call it again to get the expected values
// instead of keeping a copy.
std::vector<float> wavy(int32_t n, float phase = 0) {
  std::vector<float> y(static_cast<std::size_t>(n));
  for (int32_t k = 0; k < n; ++k) y[std::size_t(k)] = 300.0f + 100.0f * std::sin(0.7f * float(k) + phase) +
      float(k % 3);
  return y;
}

// Returns a copy, so the values stay valid after the slot is changed or cleared.
std::vector<float> y_of(int32_t i) {
  const auto f = profile_slots.Profiles(i).y.flat();
  return {f.begin(), f.end()};
}

// The commands are not told where to write, yet the tests read Efficiency_File_Name back through
// dir_; the scratch directory therefore has to be the place the commands write to while a test
// runs.
class CalculationDialogs : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    dir_ = std::make_unique<murv_test::ScratchDir>("pelv_calc_dialogs", true);
  }
  void TearDown() override {
    // Released before the base class is torn down, the reverse of the order in SetUp.
    dir_.reset();
    Root_Window_Test::TearDown();
  }
  std::unique_ptr<murv_test::ScratchDir> dir_;
};

// Slot 1 holds DATA and slot 2 PRF, so one run shows both the smoothing and the type that is
// passed over. The expected values come from calling the same filter directly on a copy of y1.
TEST_F(CalculationDialogs, SmoothingChoices) {
  const std::vector<float> y1 = wavy(40), y2 = wavy(40, 1.0f);
  struct Case {
    const char* what;
    bool fourier;
    std::string script;
    // 3 means that the result went into a new slot, 2 that slot 1 was overwritten or, for the
    // cancelled case, left alone.
    int32_t profiles;                    // afterwards
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases = {
      {"polynomial into a new profile", false, "click 1\n", 3, {}},
      {"polynomial in place", false, "check 1330\nclick 1\n", 2, {}},
      {"polynomial over all", false, "check 1021\nclick 1\nanswer 1\n", 2,
       {"Error Message | Profile p2.dat\ris of PRF type. It will be ignored"}},
      {"fourier over all", true, "check 1021\nclick 1\nanswer 1\n", 2,
       {"Error Message | Profile p2.dat\ris not of DATA type. It will be ignored"}},
      {"fourier into a new profile", true, "spin 1282 3\nclick 1\n", 3, {}},
      {"cancel", true, "check 1021\nclick 2\n", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Some cases overwrite slot 1 and others add slot 3, so each one starts again from an empty
    // list.
    profile_slots.reset();
    put_profile(1, y1);
    put_profile(2, y2, "PRF");
    // The script has to be queued before the command starts, since the command takes its clicks
    // and answers from it.
    play(c.script);
    if (c.fourier) Fourier_Smoothing();
    else Polynomial_Smoothing();
    EXPECT_TRUE(res::script_finished());
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_FALSE(res::dialog_loaded(Smoothing_Dialog));
    ASSERT_EQ(profile_slots.nperfiles, c.profiles);
    EXPECT_EQ(y_of(2), y2);  // the .prf profile is never smoothed
    std::vector<float> want = y1;
    // The case names steer the expectation, so renaming "cancel" or "fourier over all" changes
    // what is compared. The Fourier case over all profiles never sets the spin control and expects
    // a window of 5 points; the other one sets it to 3. After a cancel, want stays equal to y1.
    if (std::string(c.what) != "cancel") {
      if (c.fourier) Fourier_Smooth_Array(want, 40, std::string(c.what) == "fourier over all" ? 5.0f : 3.0f);
      else LowPass_Filter(want);
    }
    // A new profile is appended after the two loaded ones, hence slot 3; otherwise the result is
    // in slot 1.
    const int32_t smoothed = c.profiles == 3 ? 3 : 1;
    EXPECT_EQ(y_of(smoothed), want);
    // With a new profile the source must stay untouched. Kind, name and title are expected to be
    // the same whichever filter made it.
    if (c.profiles == 3) {
      EXPECT_EQ(y_of(1), y1);
      EXPECT_EQ(profile_slots.Profiles_Info(3).kind, "SMOO");
      EXPECT_EQ(profile_slots.Profiles_Info(3).file_name, "<smoothing>");
      EXPECT_EQ(profile_slots.Profiles(3).title, "Smoothing Fourier of p1.dat");
    }
  }
}

TEST_F(CalculationDialogs, SmoothingRefusals) {
  struct Case {
    const char* what;
    bool fourier;
    const char* kind;
    bool full;
    const char* box;
  };
  const std::vector<Case> cases = {
      {"polynomial of a .prf profile", false, "PRF", false, "Operation not permitted over this profile type"},
      {"fourier of a sum", true, "SUMM", false, "Operation not permitted over this profile type"},
      {"full list", true, "DATA", true, Max_Profiles_Message},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile_slots.reset();
    put_profile(1, wavy(30), c.kind);
    // Only the count is raised; the slots above 1 stay empty. That is enough to make the list look
    // full.
    if (c.full) profile_slots.nperfiles = Max_Profiles;
    const int32_t before = profile_slots.nperfiles;
    play("click 1\nanswer 1\n");
    if (c.fourier) Fourier_Smoothing();
    else Polynomial_Smoothing();
    EXPECT_TRUE(res::script_finished());
    // Exactly one box is expected, its title and text joined by " | ".
    EXPECT_EQ(boxes(), std::vector<std::string>{std::string("Error Message | ") + c.box});
    EXPECT_EQ(profile_slots.nperfiles, before);
    EXPECT_EQ(y_of(1), wavy(30));
  }
}

// Slot 1 keeps the raw values and the smoothed ones go to slot 2, so the expected ratio can be
// worked out from the two slots.
TEST_F(CalculationDialogs, FourierEfficiencyFile) {
  put_profile(1, wavy(64));
  play("check 1647\nclick 1\n");
  Fourier_Smoothing();
  ASSERT_EQ(profile_slots.nperfiles, 2);
  const std::string text = dir_->read(Efficiency_File_Name);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 64);
  // The first line: point 1, 0 and raw over smoothed.
  const float r = Efficiency_Ratio(profile_slots.Profiles(1).y(1), profile_slots.Profiles(2).y(1));
  // I5 and two F14.5 fields make 5 + 14 + 14 = 33 characters, and the newline is the 34th.
  EXPECT_EQ(text.substr(0, 34), fio::line("(I5,2F14.5)", 1, 0.0f, r) + "\n");
}

// The 100s in the PRF profile would show at once if it were taken in: the first sum would be 111
// instead of 1 + 10 = 11. Mode 0 sums and mode 1 averages, giving 5.5 there.
TEST_F(CalculationDialogs, SumSelectAllSkipsPrf) {
  put_profile(1, {1, 2, 3});
  put_profile(2, {100, 100, 100}, "PRF");
  put_profile(3, {10, 20, 30});
  struct Case {
    int32_t mode;
    std::string script;
    bool error;
    const char* message;
    std::vector<float> y;
  };
  // The third case picks its entries one by one and must agree with the first, which selects all.
  // In the fourth, 1333 undoes the selection made by 1332, so nothing is left to add.
  const std::vector<Case> cases = {
      {0, "click 1332\nclick 1\n", false, "", {11, 22, 33}},
      {1, "click 1332\nclick 1\n", false, "", {5.5f, 11, 16.5f}},
      {0, "click 1331 4,1\nclick 1331 4,3\nclick 1\n", false, "", {11, 22, 33}},
      {0, "click 1332\nclick 1333\nclick 1\n", true, "ERROR: No profile selected to make sum/average", {}},
      {0, "click 1332\nclick 2\n", true, "Cancelled", {}},
      {1, "close 141\n", true, "Cancelled", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    play(c.script);
    // Starts as the opposite of the expected value, so the check passes only if the command sets
    // it.
    bool error = !c.error;
    std::string message;
    Sum_Average_Profiles(c.mode, error, message);
    EXPECT_TRUE(res::script_finished());
    EXPECT_FALSE(res::dialog_loaded(Sum_Dialog));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(message, c.message);
    if (!c.error) {
      ASSERT_EQ(profile_slots.nperfiles, 4);
      EXPECT_EQ(y_of(4), c.y);
      // Takes the new profile away again, contents and count, so that the next case also finds
      // three profiles and writes to slot 4.
      Init_Profile(profile_slots.Profiles(4));
      profile_slots.nperfiles = 3;
    }
    EXPECT_EQ(profile_slots.nperfiles, 3);
  }
}

TEST_F(CalculationDialogs, DifferenceOfChosenEntries) {
  put_profile(1, {1, 2, 3});
  put_profile(2, {10, 20, 30});
  // Only the first operand is chosen; the second stays at profile 1, as the title p2.dat - p1.dat
  // shows. The first point is 10 - 1 = 9.
  play("select 1226 2\nclick 1\n");
  bool error = true;
  std::string message;
  Difference_Profiles(error, message);
  EXPECT_FALSE(error) << message;
  ASSERT_EQ(profile_slots.nperfiles, 3);
  EXPECT_EQ(y_of(3), (std::vector<float>{9, 18, 27}));
  EXPECT_EQ(profile_slots.Profiles(3).title, "Difference of profiles: p2.dat - p1.dat");
  // error is false after the first run, so the cancelled run has to set it, and it must add no
  // fourth profile.
  play("click 2\n");
  Difference_Profiles(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(profile_slots.nperfiles, 3);
}

TEST_F(CalculationDialogs, ApplyEfficiencyFile) {
  put_profile(1, {100, 100, 100, 100});
  // Each record holds point number, x shift and divisor. Point 1 becomes 100 / 2 = 50 and point 3
  // becomes 100 / 4 = 25. A divisor of 0 leaves y(2) alone but its shift still counts, 20.1 + 0.5
  // = 20.6. Point 4 has no record and keeps its values.
  const std::string path = dir_->file("det.eff", "1 0 2\n2 0.5 0\n3 0 4\n");
  play("answer 1 \"" + path + "\"\n");
  bool error = true;
  std::string message;
  Apply_Efficiency_File(error, message);
  EXPECT_FALSE(error) << message;
  EXPECT_EQ(y_of(1), (std::vector<float>{50, 100, 25, 100}));
  EXPECT_FLOAT_EQ(profile_slots.Profiles(1).x(2), 20.6f);
  EXPECT_EQ(profile_slots.Profiles(1).ymin, 25.0f);

  struct Case {
    std::string script;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{{"answer 0\n", "Cancelled"},
                                         {"answer 1 \"" + dir_->path("missing.eff") + "\"\n",
                                          "ERROR opening the file "}}) {
    play(c.script);
    Apply_Efficiency_File(error, message);
    EXPECT_TRUE(error);
    // Only the beginning is compared, since the message may go on after the expected text.
    EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message);
    EXPECT_EQ(y_of(1), (std::vector<float>{50, 100, 25, 100}));
  }
  // Loaded profiles without points refuse before the file is asked for.
  Init_Profile(profile_slots.Profiles(1));
  play("");
  Apply_Efficiency_File(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "ERROR zero points in profiles!");
}

// Pressing 1532 twice accumulates: the shift becomes 0.1 + 0.1 = 0.2 and the multiplier 2 * 2 = 4,
// so y goes from 1, 5, 3 to 4, 20, 12. Only entry 1 is selected, so profile 2 must not change.
TEST_F(CalculationDialogs, MultiplyTwiceThenSave) {
  put_profile(1, {1, 5, 3});
  put_profile(2, {7, 8, 9});
  play("type 1530 \"0.1\"\nclick 1528\ntype 1531 \"2\"\nclick 1529\nclick 1527 2,1\n"
       "click 1532\nclick 1532\nclick 1534\nclick 1533\n");
  bool error = false;
  std::string message;
  Multiply_Shift_Profiles(error, message);
  EXPECT_TRUE(res::script_finished());
  // Leaving through 1533 reports "Cancelled" even after changes were applied, and those changes
  // are kept.
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(y_of(1), (std::vector<float>{4, 20, 12}));
  EXPECT_EQ(y_of(2), (std::vector<float>{7, 8, 9}));
  EXPECT_FLOAT_EQ(profile_slots.Profiles(1).x(1), 20.2f);
  EXPECT_EQ(profile_slots.Profiles(1).ymax, 20.0f);
  // The last column is the reciprocal of the accumulated multiplier, 1 / 4 = 0.25. The untouched
  // profile 2 still gets a line, with shift 0 and factor 1.
  EXPECT_EQ(dir_->read(Efficiency_File_Name),
            "    1       0.20000       0.25000\n"
            "    2       0.00000       1.00000\n");
  EXPECT_FALSE(res::dialog_loaded(Multiply_Dialog));
}

TEST_F(CalculationDialogs, NormaliseMaximaAndRefuseEmptyChoice) {
  put_profile(1, {1, 250, 3});
  put_profile(2, {40, 10, 20});
  put_profile(3, {0, -5, 0});
  // The second 1532 comes after 1333 has emptied the selection. That refusal ends the dialog by
  // itself, so the script needs no closing click.
  play("type 1666 \"1000\"\nclick 1665\nclick 1332\nclick 1532\nclick 1333\nclick 1532\n");
  bool error = false;
  std::string message;
  Multiply_Shift_Profiles(error, message);
  EXPECT_TRUE(res::script_finished());
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "ERROR: No profile selected to multiply");
  // The multipliers are 1000 / 250 = 4 and 1000 / 40 = 25, one for each profile.
  EXPECT_EQ(profile_slots.Profiles(1).ymax, 1000.0f);
  EXPECT_EQ(profile_slots.Profiles(2).ymax, 1000.0f);
  EXPECT_EQ(y_of(3), (std::vector<float>{0, -5, 0}));  // no positive maximum: multiplier 1
  // Still 4 after the second press, so the refused one added nothing to the accumulated
  // multiplier.
  EXPECT_EQ(profile_corrections.cum_y_mult(1), 4.0f);
}

}  // namespace
