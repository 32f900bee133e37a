// The library's messages in a windowed program: boxes through the kit's message box with
// the codes and titles the library gives, and the "Info Window" as a child window holding
// a text editor. A windowed program binds it once at start-up.
#pragma once

#include "murvlib/murv_messages.h"

namespace kit::res {

class WindowMessages : public murv::BoxMessageSink {
 public:
  int32_t open_info_window(int32_t mode) override;
  void append_info_line(int32_t handle, std::string_view text) override;
  void close_info_window(int32_t handle) override;

 protected:
  int32_t show_box(murv::BoxKind kind, std::string_view message, std::string_view title) override;
};

// Binds one WindowMessages for the rest of the program.
void bind_window_messages();

}  // namespace kit::res
