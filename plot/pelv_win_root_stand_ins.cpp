// The routines the root window starts that are not built yet: each does nothing, so their
// commands have no effect. A part that builds a routine removes it here and from the list
// (tests/data/stand_ins_bound.txt names who builds each).
#include <string>
#include <vector>

#include "plot/pelv_win_root.h"

namespace pelv {

void Detector2D_Main() {}
void Model3D_Main() {}
void Play_Profiles() {}

std::vector<std::string> Root_Stand_Ins() {
  return {"Detector2D_Main", "Model3D_Main", "Play_Profiles"};
}

}  // namespace pelv
