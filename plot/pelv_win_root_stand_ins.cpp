// The root window's entry points whose routines are not built yet: each does nothing, so a
// command without its row, a mouse message in those modes, or a message of dialog 156 has no
// effect, as in the mode "none". A part that builds a routine removes it here and from the
// list (tests/data/stand_ins_bound.txt names who builds each).
#include <string>
#include <vector>

#include "plot/pelv_win_root.h"

namespace pelv {

void Root_Command(int32_t) {}
void MouseMovement_Dispatch() {}
void MouseMovement_DragPlot() {}
void MouseMovement_SelExclReg() {}
void MouseMovement_OffsetAlign(std::vector<int32_t>&) {}
void MouseMovement_ScalingY(std::vector<int32_t>&) {}
void MouseMovement_ScalingX(std::vector<int32_t>&) {}
void HKL_Gen_Handler() {}

std::vector<std::string> Root_Stand_Ins() {
  return {"Root_Command",
          "MouseMovement_Dispatch",
          "MouseMovement_DragPlot",
          "MouseMovement_SelExclReg",
          "MouseMovement_OffsetAlign",
          "MouseMovement_ScalingY",
          "MouseMovement_ScalingX",
          "HKL_Gen_Handler"};
}

}  // namespace pelv
