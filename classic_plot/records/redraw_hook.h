// The plot's redraw as every part of the program asks for it. The redraw itself (`dessin`)
// lives in drawing/, above most of its callers (the readers, the dialogs' common steps, the
// calculations, the fits), so they reach it through this hook: the program installs
// `dessin` at its start, and headless tests install a recorder that notes when a redraw is
// asked for instead of painting.
#pragma once

#include <functional>

namespace tvm {

using Redraw_hook = std::function<void()>;
void set_redraw_hook(Redraw_hook hook);  // empty: none
// Asks for the plot's redraw: runs the installed routine; with none installed, nothing.
void redraw_plot();

}  // namespace tvm
