// The profile player (dialog 147): the loaded profiles shown one at a time in the main window,
// forward or backward, stepped or timed, all in the first curve's style; the main window's
// flags and styles are put back when it closes.
#include <string>

#include "kit/front_res/front_res.h"
#include "plot/dialogs/pelv_dialogs.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/state/pelv_dialogs_state.h"
#include "plot/state/pelv_preferences_state.h"
#include "plot/state/pelv_profile_slots_state.h"

namespace pelv {
namespace {

namespace res = kit::res;
using kit::FieldState;
using kit::MsgKind;

// The dialog and the frame timer share the number 147. They do not clash: the dialog is matched
// against a message's win, the timer against value1 of a timer message.
constexpr int32_t Play_Dialog = 147;
constexpr int32_t Button_Play = 1348, Button_Start = 1350, Button_Pause = 1349, Button_Close = 1351,
                  Button_Step = 1354, Speed_Bar = 1347, Check_Repeat = 1353, Check_Reverse = 1355,
                  Progress = 1221, Text_File = 1315, Text_Title = 1352;

// Milliseconds between frames, falling as the speed rises: speed 1 gives 10000, 4 gives 2500 and 3
// gives 3333 by whole-number division. The speed must not be 0.
int32_t interval_of(int32_t speed) { return 10000 / speed; }

// Also called when nothing is playing, by Pause and Start. Clearing the playing flag matters
// besides stopping the timer: Play_Handle then ignores a timer message that was already waiting.
void stop_playing() {
  Play_State& p = play_state;
  res::select_dialog(Play_Dialog);
  res::put_state(Button_Play, FieldState::Enabled);
  res::put_state(Button_Step, FieldState::Enabled);
  res::stop_timer(Play_Timer);
  p.playing = false;
  p.timer_ms = 0;
}

// Play and Step stay disabled until stop_playing enables them, so frames advance by the timer
// alone. The timer is set here and on a speed change, not at each frame.
void start_playing() {
  Play_State& p = play_state;
  res::select_dialog(Play_Dialog);
  res::put_state(Button_Play, FieldState::Disabled);
  res::put_state(Button_Step, FieldState::Disabled);
  p.timer_ms = interval_of(p.speed);
  res::start_timer(Play_Timer, p.timer_ms, true);
  p.playing = true;
}

// c must be a loaded profile, from 1 to nperfiles. All shown flags are cleared before one is set,
// so the redraw finds a single visible profile; the user's own flags are held in saved_shown
// meanwhile.
void show_frame(int32_t c) {
  Profile_Slots& s = profile_slots;
  play_state.frame = c;
  s.Profile_Shown.fill(false);
  s.Profile_Shown(c) = true;
  res::select_dialog(Play_Dialog);
  res::put_value(Progress, c);
  res::put_text(Text_File, s.Profiles_Info(c).file_name.trim());
  res::put_text(Text_Title, s.Profiles(c).title.trim());
  Refresh_Graph();
}

// The next frame in the direction chosen; at the end, round again with auto repeat, else stop.
void next_frame() {
  // With 5 profiles, forward from 5 goes to 1 under auto repeat, and backward from 1 goes to 5.
  // Without repeat the frame stays where it is, which the test below takes as the end.
  const Play_State& p = play_state;
  const int32_t n = profile_slots.nperfiles, c = p.frame;
  int32_t next = c;
  if (!p.reverse) next = c < n ? c + 1 : p.auto_repeat ? 1 : c;
  else next = c > 1 ? c - 1 : p.auto_repeat ? n : c;
  // A single profile under auto repeat also gives next equal to c, but it has to keep playing, so
  // that case is let through and redraws the same frame.
  if (next == c && !(n == 1 && p.auto_repeat)) {
    stop_playing();
    return;
  }
  show_frame(next);
}

void read_flags() {
  Play_State& p = play_state;
  res::select_dialog(Play_Dialog);
  p.auto_repeat = res::get_check(Check_Repeat);
  p.reverse = res::get_check(Check_Reverse);
}

// While playing, the timer is restarted so that the new interval takes effect at once. Otherwise
// the speed is only stored, and start_playing works out the interval later.
void new_speed() {
  Play_State& p = play_state;
  res::select_dialog(Play_Dialog);
  p.speed = res::get_value(Speed_Bar);
  if (p.playing) {
    p.timer_ms = interval_of(p.speed);
    res::start_timer(Play_Timer, p.timer_ms, true);
  }
}

}  // namespace

void Play_Open() {
  Profile_Slots& s = profile_slots;
  Play_State& p = play_state;
  p = Play_State{};
  // Flags and styles are saved before anything below changes them. All Max_Profiles flags are
  // kept, not just the loaded ones, because show_frame clears the whole array.
  p.saved_shown.assign(std::size_t(Max_Profiles), false);
  for (int32_t i = 1; i <= Max_Profiles; ++i) p.saved_shown[std::size_t(i - 1)] = s.Profile_Shown(i);
  auto& styles = plot_preferences.profile_styles;
  p.saved_styles.assign(styles.a.begin(), styles.a.end());
  // Starts at 2 because style 1 is the source. Each profile is then drawn alike whatever its slot.
  for (int32_t i = 2; i <= N_Profile_Styles; ++i) styles(i) = styles(1);
  res::load_dialog(Play_Dialog);
  // The lower bound of 1 keeps the range from running from 1 to 0 with an empty list.
  res::put_range(Progress, 1, std::max(1, s.nperfiles));
  res::show_dialog(res::Show::Modal);
  res::enable_messages(MsgKind::FieldChanged, true);
  res::put_value(Speed_Bar, p.speed);
  res::put_check(Check_Repeat, true);
  res::put_check(Check_Reverse, false);
  show_frame(1);
}

// Handles one message and returns false when the player is to close. Main-window repaints and
// timer messages are dealt with before the filter on the dialog's number, as they need not carry
// it.
bool Play_Handle(const kit::Message& m) {
  if (m.kind == MsgKind::Expose && m.win == 0) Repaint_Window();
  if (m.kind == MsgKind::TimerExpired && m.value1 == Play_Timer && play_state.playing) next_frame();
  if (m.win != Play_Dialog) return true;
  if (m.kind == MsgKind::CloseRequest) return false;
  if (m.kind == MsgKind::PushButton) {
    switch (m.value1) {
      case Button_Play: start_playing(); break;
      // Going back to the first frame also ends the playing; the user has to press Play again.
      case Button_Start:
        stop_playing();
        show_frame(1);
        break;
      case Button_Pause: stop_playing(); break;
      case Button_Step: next_frame(); break;
      case Button_Close: return false;
      default: break;
    }
  } else if (m.kind == MsgKind::FieldChanged && m.value1 == m.value2) {
    if (m.value1 == Speed_Bar) new_speed();
    if (m.value1 == Check_Repeat || m.value1 == Check_Reverse) read_flags();
  }
  return true;
}

// Undoes Play_Open. The timer is stopped before the dialog is unloaded, and the size tests in the
// loops restore only as many entries as were saved.
void Play_Close() {
  Profile_Slots& s = profile_slots;
  Play_State& p = play_state;
  res::enable_messages(MsgKind::FieldChanged, false);
  res::stop_timer(Play_Timer);
  p.playing = false;
  p.timer_ms = 0;
  res::select_dialog(Play_Dialog);
  res::unload_dialog();
  for (int32_t i = 1; i <= Max_Profiles && std::size_t(i) <= p.saved_shown.size(); ++i)
    s.Profile_Shown(i) = p.saved_shown[std::size_t(i - 1)];
  for (int32_t i = 1; i <= N_Profile_Styles && std::size_t(i) <= p.saved_styles.size(); ++i)
    plot_preferences.profile_styles(i) = p.saved_styles[std::size_t(i - 1)];
}

void Play_Profiles() {
  Play_Open();
  // The body is empty because the condition does the work: it waits for a message, handles it and
  // ends the loop on false.
  while (Play_Handle(res::wait_message())) {
  }
  Play_Close();
}

}  // namespace pelv
