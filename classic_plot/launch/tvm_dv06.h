// The DICVOL06 input builder: its dialog, the .dic file and the offers to edit and run it.
#pragma once

namespace tvm {

void dialog_box_dicvol06();

}  // namespace tvm
