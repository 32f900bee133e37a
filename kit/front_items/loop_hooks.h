// What the two halves of the item-style facade share: the loop hands the mouse messages and
// repaints to the drawing half, and the drawing half asks the loop about the main window.
#pragma once

#include <functional>

#include "kit/core/messages.h"
#include "kit/front_items/front_items.h"

namespace kit::items::detail {

struct Hooks {
  std::function<void(const Message&)> mouse;  // presses, moves and releases of kit windows
  std::function<void(Window)> replay;         // a window shows its retained picture again
  std::function<void()> reset;                // the drawing state ends (tests)
};
Hooks& hooks();
Window main_handle();
int32_t main_background();  // the colour of the main window's brush (white without one)

}  // namespace kit::items::detail
