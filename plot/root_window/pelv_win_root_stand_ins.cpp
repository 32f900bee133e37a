// The routines the root window starts that are not built yet: each does nothing, so their
// commands have no effect. A part that builds a routine removes it here and from the list
// (tests/data/stand_ins_bound.txt names who builds each).
#include <string>
#include <vector>

#include "plot/root_window/pelv_win_root.h"

namespace pelv {

std::vector<std::string> Root_Stand_Ins() {
  return {};
}

}  // namespace pelv
