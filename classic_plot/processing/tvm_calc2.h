// The crystallinity rate of a polymer, from the background drawn under its pattern with the
// mouse.
#pragma once


namespace tvm {

// Command 627: the mouse drawing of the background under a polymer pattern.
void crystallinity_procedure();
// 1 - (background sum) / (intensity sum) of curve 1 inside the drawn background.
void crystallinity_rate();

}  // namespace tvm
