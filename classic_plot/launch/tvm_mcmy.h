// The McMaille input builder (black-box mode): its dialog and the _mcmy.dat file.
#pragma once

namespace tvm {

void dialog_box_mcmaille();

}  // namespace tvm
