// The TREOR90 input builder: its dialog, the .inp keyword file and the offers to edit and run it.
#pragma once

namespace tvm {

void dialog_box_treor();

}  // namespace tvm
