// The root window's entry points whose routines are not built yet: each does nothing, so a
// command without its row or a mouse message in those modes has no effect, as in the mode
// "none". A part that builds a routine removes it here and from the
// list (tests/data/stand_ins_bound.txt names who builds each).
#include <string>
#include <vector>

#include "plot/pelv_win_root.h"

namespace pelv {

void Root_Command(int32_t) {}

std::vector<std::string> Root_Stand_Ins() {
  return {"Root_Command"};
}

}  // namespace pelv
