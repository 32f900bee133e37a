// The kit's message record and queue: what a windowed program's pull loop waits for.
// Kinds carry the numbers the programs dispatch on (menu 2, push button 3, mouse 4-6,
// expose 7, resize 8, close request 9, field changed 10, tab changed 11); the queue holds
// them in arrival order and drops kinds the program has switched off.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace kit {

enum class MsgKind : int32_t {
  None = 0,
  KeyDown = 1,
  MenuSelect = 2,      // a menu entry or toolbar button: `value1` is the command
  PushButton = 3,      // `value1` is the button's control number
  MouseMove = 4,
  MouseButDown = 5,
  MouseButUp = 6,
  Expose = 7,
  Resize = 8,
  CloseRequest = 9,
  FieldChanged = 10,   // `value1` the field left, `value2` the field entered
  TabChanged = 11,     // `value1` the tab control, `value2` the page entered
  TimerExpired = 12,
};

// Mouse buttons and modifier keys held during a mouse message (bit set).
namespace mouse {
inline constexpr int32_t left = 1, right = 2, middle = 4, shift = 8, control = 16, alt = 32;
// The button a press or release reports in `value1`.
inline constexpr int32_t button_left = 1, button_middle = 2, button_right = 3;
// Wheel turns arrive as button presses with these codes, as the programs read them.
inline constexpr int32_t wheel_up = 4, wheel_down = 5;
}  // namespace mouse

struct Message {
  MsgKind kind = MsgKind::None;
  int32_t win = 0;         // the window or dialog that sent it (0: the main window)
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t x = 0, y = 0;    // mouse position in window pixels; new size for a resize
  int32_t buttons = 0;     // mouse::... bits
  // Grids: the cell left and the cell entered (column, row from 1; 0 when not a grid).
  // Grid cells are addressed column first everywhere in the kit.
  int32_t col_left = 0, row_left = 0, col_entered = 0, row_entered = 0;
  // Tab changes: the dialogs of the page left and the page entered.
  int32_t page_left = 0, page_entered = 0;

  bool operator==(const Message&) const = default;
  // One line for logs: "field 1023->1003", "button 1", "menu 40001", "field 1231->1231 cell (1,2)->(1,2)", cells as (column,row).
  std::string describe() const;
};

// Kinds that a program must ask for before they arrive: mouse move and release, field
// changed. All the others are on from the start.
class MessageQueue {
 public:
  void post(const Message& m);
  // The next message if one is waiting.
  std::optional<Message> peek_take();
  bool empty() const { return queue_.empty(); }
  void clear() { queue_.clear(); }
  void enable(MsgKind kind, bool on);
  bool enabled(MsgKind kind) const;
  void reset();
  std::size_t size() const { return queue_.size(); }

 private:
  std::deque<Message> queue_;
  uint32_t enabled_ = default_enabled();
  static uint32_t default_enabled();
};

}  // namespace kit
