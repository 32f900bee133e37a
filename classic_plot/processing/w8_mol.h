// The molecular-weight calculator: the formula dialog and its result window.
#pragma once


namespace tvm {

void molecular_weight();

}  // namespace tvm
