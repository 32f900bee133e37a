// Library messages shown by the kit.
#include "kit/front_res/window_messages.h"

#include <cmath>

#include "kit/front_res/front_res.h"

namespace kit::res {

int32_t WindowMessages::show_box(murv::BoxKind kind, std::string_view message, std::string_view title) {
  murv::BoxCodes codes = murv::box_codes(kind);
  // The question titles are blank-filled buffers: the window shows them without the blanks.
  std::string shown(title.substr(0, title.find_last_not_of(' ') + 1));
  return message_box(codes.buttons, codes.icon, codes.default_button, std::string(message), shown);
}

int32_t WindowMessages::open_info_window(int32_t mode) {
  // Half the screen's height; an editor only for the two modes that have one.
  int32_t height = static_cast<int32_t>(std::lround(screen_height() * 0.5));
  bool editor = murv::info_editor_flags(mode) != 0;
  return open_child_window(std::string(murv::info_window_title), height, editor);
}

void WindowMessages::append_info_line(int32_t handle, std::string_view text) {
  child_insert_text(handle, child_text_length(handle) + 1, std::string(text) + std::string(murv::info_line_end));
}

void WindowMessages::close_info_window(int32_t handle) { close_child_window(handle); }

void bind_window_messages() {
  static WindowMessages sink;
  murv::bind_messages(&sink);
}

}  // namespace kit::res
