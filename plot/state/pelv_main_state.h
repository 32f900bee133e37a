// The main routine's state (root_window/pelv_main.h): the command line and the last message.
// Each record has reset() and one instance, registered with the runtime's state registry, so
// that fio::reset_states(fio::State_Scope::Program) puts it back.
#pragma once

#include <cstdint>

#include "kit/core/messages.h"
#include "runtime/fstr.h"
#include "runtime/path_text.h"
#include "runtime/state_registry.h"

namespace pelv {

struct Main_Loop_State {
  fio::PathText cmdline_file;   // the first argument, quotes removed and left-adjusted; kept whole
  fio::PathText startup_dir;    // the directory the program was started from, kept whole
  kit::MsgKind msg_type = kit::MsgKind::None;  // kind of the last message
  kit::Message msg_record;                     // the last message, which the handlers read
  int32_t msg_window = 0;                      // its window, read again after every handler
  // The size the root window was opened with (pixels), and whether the preferences file was
  // found and read.
  int32_t open_width = 0, open_height = 0;
  bool prefs_found = false, prefs_failed = false;
  void reset() { *this = Main_Loop_State{}; }
};
inline Main_Loop_State main_loop;
inline const fio::Registered_State main_loop_registration{"pelv_main", fio::State_Scope::Program,
                                                          [] { main_loop.reset(); }};

}  // namespace pelv
