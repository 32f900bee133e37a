// The profile player's state (dialogs/pelv_dialogs.h).
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <cstdint>
#include <vector>

#include "plot/state/pelv_preferences_state.h"
#include "runtime/state_registry.h"

namespace pelv {

// The profile player (dialog 147): the frame shown, the speed, the flags, and the interval of
// the running timer (0 while stopped).
struct Play_State {
  int32_t frame = 1;
  int32_t speed = 10;  // 2 to 40: frames every 10 seconds
  bool playing = false, auto_repeat = true, reverse = false;
  int32_t timer_ms = 0;
  // What the main window showed before: the slots' flags and the style table.
  std::vector<bool> saved_shown;
  std::vector<Profile_Style> saved_styles;
  void reset() { *this = Play_State{}; }
};
inline Play_State play_state;
inline const fio::Registered_State play_state_registration{"pelv_dialogs_play", fio::State_Scope::Program,
                                                           [] { play_state.reset(); }};

}  // namespace pelv
