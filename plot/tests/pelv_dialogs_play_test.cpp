// The profile player on three profiles: the frames by the timer forward and backward, with
// and without auto repeat, the speed while playing, the texts and progress of each frame, and
// the flags and styles put back at the close.
#include "pelv_window_test_support.h"
#include "plot/dialogs/pelv_dialogs.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_dialogs_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"

namespace {

using namespace pelv;
namespace res = kit::res;
using kit::FieldState;
using kit::MsgKind;

// Number of the player's dialog: field messages carry it as their window, and it is selected
// before fields are read or set.
constexpr int32_t Dialog = 147;

// Drives the player by handing messages straight to Play_Handle, so a tick happens only when a
// test sends one and no real time passes.
class Play_Test : public pelv_test::Root_Window_Test {
 protected:
  void SetUp() override {
    Root_Window_Test::SetUp();
    for (int32_t k = 1; k <= 3; ++k) {
      murv::Diffraction_Pattern& p = profile_slots.Profiles(k);
      murv::Allocate_Diffraction_Pattern(p, 11);
      p.scattering_variable = "2theta";
      // The y values of run k are 10 k + i, so run 2 spans 21 to 31, and the limits set below
      // match.
      for (int32_t i = 1; i <= 11; ++i) p.x(i) = float(i), p.y(i) = float(k * 10 + i);
      p.npts = 11, p.xmin = 1, p.xmax = 11, p.ymin = float(k * 10 + 1), p.ymax = float(k * 10 + 11);
      p.title = "run " + std::to_string(k);
      profile_slots.Profiles_Info(k).file_name = "t" + std::to_string(k) + ".dat";
      profile_slots.Profiles_Info(k).kind = "DATA";
    }
    profile_slots.nperfiles = 3;
    ASSERT_TRUE(Plot_ReMake_State());
    Refresh_Graph();
  }
  // A timer message has window 0 and carries Play_Timer, ignoring the value passed; other kinds
  // carry the control's number. The result is false once the dialog should close.
  static bool send(MsgKind kind, int32_t value = 0) {
    kit::Message m;
    m.kind = kind;
    m.win = kind == MsgKind::TimerExpired ? 0 : Dialog;
    m.value1 = m.value2 = kind == MsgKind::TimerExpired ? Play_Timer : value;
    return Play_Handle(m);
  }
  static void tick() { send(MsgKind::TimerExpired); }
  // The frames shown after each of n ticks.
  static std::vector<int32_t> frames(int n) {
    std::vector<int32_t> out;
    for (int k = 0; k < n; ++k) {
      // Ticks are sent even after the player has stopped, so a halted player shows as a repeated
      // frame.
      tick();
      out.push_back(play_state.frame);
    }
    return out;
  }
  static void set_check(int32_t field, bool on) {
    res::select_dialog(Dialog);
    res::put_check(field, on);
    // Setting the box from code is followed by the message that tells the player about it.
    send(MsgKind::FieldChanged, field);
  }
};

TEST_F(Play_Test, ForwardRoundsAgainWithAutoRepeatAndStopsAtTheEndWithout) {
  Play_Open();
  EXPECT_EQ(play_state.frame, 1);
  send(MsgKind::PushButton, 1348);
  EXPECT_TRUE(play_state.playing);
  EXPECT_EQ(play_state.timer_ms, 1000);
  res::select_dialog(Dialog);
  EXPECT_EQ(res::get_state(1348), FieldState::Disabled);
  EXPECT_EQ(res::get_state(1354), FieldState::Disabled);
  // Starting at frame 1 with auto repeat on, the third tick passes the last profile and wraps to
  // 1.
  EXPECT_EQ(frames(4), (std::vector<int32_t>{2, 3, 1, 2}));
  for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(profile_slots.Profile_Shown(k), k == 2) << k;
  res::select_dialog(Dialog);
  EXPECT_EQ(res::get_value(1221), 2);
  EXPECT_EQ(res::get_text(1315), "t2.dat");
  EXPECT_EQ(res::get_text(1352), "run 2");

  set_check(1353, false);
  // From frame 2 one tick reaches 3; without auto repeat the frame then holds there and playing
  // ends.
  EXPECT_EQ(frames(3), (std::vector<int32_t>{3, 3, 3}));
  EXPECT_FALSE(play_state.playing);
  res::select_dialog(Dialog);
  EXPECT_EQ(res::get_state(1348), FieldState::Enabled);
  EXPECT_EQ(res::get_state(1354), FieldState::Enabled);
  Play_Close();
}

TEST_F(Play_Test, ReverseJumpsToTheLastAndSpeedActsAtOnce) {
  Play_Open();
  set_check(1355, true);
  send(MsgKind::PushButton, 1354);
  EXPECT_EQ(play_state.frame, 3);
  send(MsgKind::PushButton, 1348);
  res::select_dialog(Dialog);
  res::put_value(1347, 40);
  send(MsgKind::FieldChanged, 1347);
  // Both speeds tried here fit 10000 / value: 40 gives 250 ms and 2 gives 5000 ms. This one takes
  // hold without pressing 1348 again.
  EXPECT_EQ(play_state.timer_ms, 250);
  EXPECT_EQ(frames(3), (std::vector<int32_t>{2, 1, 3}));
  // Pause keeps the frame, back to the start shows the first, both stop the timer.
  send(MsgKind::PushButton, 1349);
  EXPECT_EQ(play_state.timer_ms, 0);
  // A tick arriving after the pause must not move the frame.
  EXPECT_EQ(frames(1), (std::vector<int32_t>{3}));
  send(MsgKind::PushButton, 1350);
  EXPECT_EQ(play_state.frame, 1);
  EXPECT_FALSE(play_state.playing);
  res::put_value(1347, 2);
  send(MsgKind::FieldChanged, 1347);
  send(MsgKind::PushButton, 1348);
  EXPECT_EQ(play_state.timer_ms, 5000);
  EXPECT_FALSE(send(MsgKind::PushButton, 1351));
  Play_Close();
}

TEST_F(Play_Test, ClosingPutsBackTheFlagsAndStyles) {
  Profile_Slots& s = profile_slots;
  s.Profile_Shown(1) = false;
  s.Profile_Shown(3) = true;
  auto& styles = plot_preferences.profile_styles;
  styles(1).line_colour = 255;
  styles(2).line_colour = 65280;
  // Copied before Play_Open, which gives every profile the style of the first while the player is
  // open.
  const auto before = styles;
  play("click 1354\nclick 1354\nclose\n");
  Play_Open();
  for (int32_t i = 2; i <= N_Profile_Styles; ++i) EXPECT_EQ(styles(i), styles(1)) << i;
  // The queued clicks are handled until the scripted close makes Play_Handle return false;
  // Play_Close then does the restoring.
  while (Play_Handle(res::wait_message())) {
  }
  EXPECT_EQ(play_state.frame, 3);
  Play_Close();
  EXPECT_FALSE(res::dialog_loaded(Dialog));
  EXPECT_EQ(styles, before);
  EXPECT_FALSE(s.Profile_Shown(1));
  // Slot 2 shows that the flags were restored: the player ended on frame 3, and playing leaves
  // just the current frame's flag on.
  EXPECT_TRUE(s.Profile_Shown(2));
  EXPECT_TRUE(s.Profile_Shown(3));
}

}  // namespace
