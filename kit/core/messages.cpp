// The message queue and the one-line message descriptions used by test logs.
#include "kit/core/messages.h"

namespace kit {

namespace {
// Queues messages first in, first out and turns a message into one log line. Each kind owns one
// bit of a 32-bit mask, so kind numbers must stay within 0 to 31. post() consults the mask, which
// means filtering happens on arrival and not when peek_take() hands a message out.
uint32_t bit(MsgKind k) { return 1u << static_cast<int>(k); }
}  // namespace

uint32_t MessageQueue::default_enabled() {
  uint32_t all = 0xFFFFFFFFu;
  return all & ~bit(MsgKind::MouseMove) & ~bit(MsgKind::MouseButUp) & ~bit(MsgKind::FieldChanged);
}

void MessageQueue::post(const Message& m) {
  if (enabled(m.kind)) queue_.push_back(m);
}

std::optional<Message> MessageQueue::peek_take() {
  if (queue_.empty()) return std::nullopt;
  Message m = queue_.front();
  queue_.pop_front();
  return m;
}

// Messages already queued when their kind is switched off are still delivered, and switching a
// kind on brings back nothing that post() dropped.
void MessageQueue::enable(MsgKind kind, bool on) {
  if (on) enabled_ |= bit(kind);
  else enabled_ &= ~bit(kind);
}

bool MessageQueue::enabled(MsgKind kind) const { return (enabled_ & bit(kind)) != 0; }

void MessageQueue::reset() {
  queue_.clear();
  enabled_ = default_enabled();
}

std::string Message::describe() const {
  auto n = [](int32_t v) { return std::to_string(v); };
  switch (kind) {
    case MsgKind::MenuSelect: return "menu " + n(value1);
    case MsgKind::PushButton: return "button " + n(value1);
    case MsgKind::MouseMove: return "move " + n(x) + "," + n(y);
    case MsgKind::MouseButDown: return "press " + n(value1) + " " + n(x) + "," + n(y);
    case MsgKind::MouseButUp: return "release " + n(value1) + " " + n(x) + "," + n(y);
    case MsgKind::Expose: return "expose " + n(win);
    case MsgKind::Resize: return "resize " + n(x) + "x" + n(y);
    case MsgKind::CloseRequest: return "close " + n(win);
    case MsgKind::FieldChanged: {
      std::string s = "field " + n(value1) + "->" + n(value2);
      // Grid rows count from 1, so a nonzero row on either side marks a grid cell; a plain change
      // from 1023 to 1003 stops at "field 1023->1003".
      if (row_entered || row_left)
        s += " cell (" + n(col_left) + "," + n(row_left) + ")->(" + n(col_entered) + "," + n(row_entered) + ")";
      return s;
    }
    case MsgKind::TabChanged:
      return "tab " + n(value1) + " page " + n(value2) + " (" + n(page_left) + "->" + n(page_entered) + ")";
    case MsgKind::TimerExpired: return "timer " + n(value1);
    case MsgKind::KeyDown: return "key " + n(value1);
    case MsgKind::None: break;
  }
  return "none";
}

}  // namespace kit
