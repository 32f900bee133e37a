// The element table of the molecular-weight calculator filled (classic_plot/processing/weight_module.h).
#pragma once


namespace tvm {

void definition_data();

}  // namespace tvm
