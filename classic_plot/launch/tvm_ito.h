// The ITO input builder: its dialog and the .ito file.
#pragma once

namespace tvm {

void dialog_box_ito();

}  // namespace tvm
