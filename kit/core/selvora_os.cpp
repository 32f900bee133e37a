// The operating-system word and separator, from the kit's query of the system.
#include "kit/core/selvora_os.h"

#include "runtime/state_registry.h"

namespace selvora {

namespace {
Os_Detection_State os_state;
// Defined after os_state, which is therefore constructed first. The reset also clears forced_kind,
// so a pretended system does not outlast it.
const fio::Registered_State os_registration{"selvora::os_detection", fio::State_Scope::Program,
                                            [] { os_state.reset(); }};
}  // namespace

Os_Detection_State& os_detection_state() { return os_state; }

// Rewrites both words but leaves forced_kind alone, so repeated calls give the same answer.
void Detect_Operating_System() {
  os_state.OS_Word = "";
  os_state.Dir_Separator = "";
  const kit::os::SystemKind kind = os_state.forced_kind.value_or(kit::os::system_kind());
  const bool windows = kind == kit::os::SystemKind::Windows;
  os_state.OS_Word = windows ? "WIND" : "UNIX";
  // A forced kind must bring its own separator, as the kit's would be that of the real system.
  os_state.Dir_Separator = os_state.forced_kind ? std::string(1, windows ? '\\' : '/')
                                                : std::string(1, kit::os::separator());
}

}  // namespace selvora
