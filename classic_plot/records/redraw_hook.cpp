// The plot's redraw hook.
#include "classic_plot/records/redraw_hook.h"

#include <utility>

namespace tvm {

namespace {

Redraw_hook& installed() {
  static Redraw_hook hook;
  return hook;
}

}  // namespace

void set_redraw_hook(Redraw_hook hook) { installed() = std::move(hook); }

void redraw_plot() {
  // A copy: the routine may install another hook while it runs.
  const Redraw_hook hook = installed();
  if (hook) hook();
}

}  // namespace tvm
