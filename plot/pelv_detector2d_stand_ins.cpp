// The detector viewer's handlers that are not built yet: each does nothing, so the numor
// panel's fields and buttons, the mouse and the 3-D surface have no effect. A part that
// builds a routine removes it here and from tests/data/stand_ins_bound.txt.
#include <string>
#include <vector>

#include "plot/pelv_detector2d.h"

namespace pelv {

void Detector_Field_Changed() {}
void Load_Detector_Numors() {}
void Detector_Mouse_Event() {}
void Plot_Detector_Surface3D() {}
void Show_Frame_Angles() {}
void Show_Numor_Info() {}

std::vector<std::string> Detector_Stand_Ins() {
  return {"Detector_Field_Changed", "Load_Detector_Numors", "Detector_Mouse_Event",
          "Plot_Detector_Surface3D", "Show_Frame_Angles",   "Show_Numor_Info"};
}

}  // namespace pelv
