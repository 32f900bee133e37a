// The operating-system word and path separator that the powder pattern calculator and the
// direct-methods editor build their paths with, set once at start-up.
#pragma once

#include <optional>

#include "kit/core/os.h"
#include "runtime/fstr.h"

namespace selvora {

struct Os_Detection_State {
  fio::FStr<4> OS_Word;        // "WIND" or "UNIX"; blank until detected
  fio::FStr<1> Dir_Separator;  // the system's path separator; blank until detected
  // Tests pretend to run on another system; unset, the kit's query decides.
  std::optional<kit::os::SystemKind> forced_kind;
  void reset() { *this = Os_Detection_State{}; }
};
Os_Detection_State& os_detection_state();

// Sets OS_Word ("WIND" on Windows, "UNIX" elsewhere) and Dir_Separator ("\" on Windows,
// "/" elsewhere).
void Detect_Operating_System();

}  // namespace selvora
