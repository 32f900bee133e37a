// The drag of a mark in a scrolling window: the marked lines go to the clipboard.
#include "classic_plot/utilities/os_services.h"
#include "kit/front_items/drawing.h"
#include "kit/front_items/front_items.h"

namespace tvm {

namespace it = kit::items;

namespace {
inline constexpr int32_t mark_drag_mask = 131072;
}  // namespace

void register_drag_proc(int32_t window) {
  it::capture_mouse(window, [](const it::MouseEvent& e) { return drag_proc(e.window); }, mark_drag_mask);
}

int32_t drag_proc(int32_t window) {
  if (!it::window_exists(window)) return 0;
  it::copy_to_clipboard(it::marked_lines(window));
  it::cancel_mark(window);
  return 0;
}

}  // namespace tvm
