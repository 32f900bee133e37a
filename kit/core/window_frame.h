// How a main window stands when it opens: where its frame lies, which size it takes when the
// program names none, and which buttons its title bar carries.
#pragma once

#include <cstdint>

namespace kit {

struct MainWindowFrame {
  // The frame's left and top edges in screen pixels, title bar included; below 0: the
  // window is centred on the screen.
  int32_t left = -1, top = -1;
  // A window whose content is a dialog and that is opened with no size takes the dialog's
  // own size; false: the kit's default, 80 % of the screen's width and height, as any other.
  bool dialog_size = true;
  bool minimise = true;
  bool maximise = true;
};

}  // namespace kit
