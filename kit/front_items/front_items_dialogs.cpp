// The item-style facade's dialog boxes: item arrays laid out as dialogs of the core's model,
// the widgets' state copied back into the records, the boxes' buttons and callbacks, and the
// item constructors.
#include <algorithm>
#include <cmath>
#include <string>

#include "kit/core/dialog_model.h"
#include "kit/core/text_out.h"
#include "kit/front_items/facade_state.h"
#include "kit/front_items/front_items.h"
#include "kit/qt/backend.h"
#include "kit/qt/item_windows.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kit::items {

using namespace facade;

namespace qi = kit::qt::items;

namespace {

// --- numbers in fields -----------------------------------------------------------------

std::string format_real(double v, const std::string& format) {
  std::string out;
  if (!format.empty()) {
    fio::Status st;
    const std::string f = format.front() == '(' ? format : "(" + format + ")";
    const fio::Format* parsed = fio::parse_format(f, st);
    if (parsed && st.ok()) {
      fio::OutItems items;
      fio::add_item(items, v);
      out = fio::line_items(*parsed, items);
    }
  }
  if (out.empty()) out = fio::list_line(v);
  auto b = out.find_first_not_of(' ');
  auto e = out.find_last_not_of(' ');
  return b == std::string::npos ? "" : out.substr(b, e - b + 1);
}

template <class T>
bool read_number(const std::string& text, T& v) {
  if (text.find_first_not_of(' ') == std::string::npos) return false;
  T got{};
  if (!fio::read_list(text, got).ok()) return false;
  v = got;
  return true;
}

// --- dialogs ------------------------------------------------------------------------------

bool is_closing(int32_t kind) {
  return kind == item_kind::ok || kind == item_kind::cancel || kind == item_kind::close_button ||
         kind == item_kind::yes || kind == item_kind::no;
}

bool spin_field(const DialogItem& it) {
  return it.kind == item_kind::edit && it.value != DialogItem::Value::text && it.bounded && it.step > 0;
}

std::string shown_value(const DialogItem& it) {
  switch (it.value) {
    case DialogItem::Value::integer: return std::to_string(it.number);
    case DialogItem::Value::real: return format_real(it.real, it.format);
    default: return it.text;
  }
}

// The width of a text in dialog units with its margin: measured in the dialogs' font, and
// never below four units a character.
int32_t chars_width(const std::string& text) {
  return std::max(4 * static_cast<int32_t>(gfx::text_length(text)), be().text_dialog_units(text)) + 8;
}

// The caption placed before a field, as a label of its own; gives where the field starts.
int32_t place_caption(DialogRes& res, const DialogItem& it, int32_t pos, const std::string& label, int32_t x,
                      int32_t y) {
  if (it.label.empty()) return x;
  Control lab;
  lab.kind = ControlKind::Label;
  lab.id = caption_offset + pos;
  lab.caption = label;
  lab.has_at = true;
  const int32_t lw = chars_width(label);
  lab.at[0] = x, lab.at[1] = y + 2, lab.at[2] = lw, lab.at[3] = 10;
  res.controls.push_back(lab);
  return x + lw;
}

// An edit item: a spin box when it is a bounded number with a step, else a text field.
void edit_control(const DialogItem& it, Control& c) {
  if (spin_field(it)) {
    c.kind = ControlKind::Spin;
    if (it.value == DialogItem::Value::integer) {
      c.has_range = true;
      c.lo = static_cast<int32_t>(it.lower);
      c.hi = static_cast<int32_t>(it.upper);
      c.value = std::clamp(it.number, c.lo, c.hi);
    } else {
      c.has_real_range = true;
      c.real_lo = it.lower;
      c.real_hi = it.upper;
      c.step = it.step;
      c.real_value = std::clamp(it.real, it.lower, it.upper);
    }
  } else {
    c.kind = it.value == DialogItem::Value::integer ? ControlKind::Integer
             : it.value == DialogItem::Value::real  ? ControlKind::Real
                                                    : ControlKind::Edit;
    // A file name is the system's bytes and kept whole.
    c.text = it.unconverted ? shown_value(it) : mixed_to_utf8(cut(shown_value(it), 256));
  }
}

// The control of one item and its size in dialog units (`w`, `h` given, or 0 for the
// kind's own size).
void item_control(const DialogItem& it, int32_t pos, Control& c, int32_t& w, int32_t& h) {
  switch (it.kind) {
    case item_kind::ok:
    case item_kind::cancel:
    case item_kind::close_button:
    case item_kind::yes:
    case item_kind::no:
    case item_kind::button: {
      c.kind = ControlKind::Button;
      if (c.caption.empty())
        c.caption = it.kind == item_kind::ok       ? "OK"
                    : it.kind == item_kind::cancel ? "Cancel"
                    : it.kind == item_kind::yes    ? "Yes"
                    : it.kind == item_kind::no     ? "No"
                                                   : "";
      c.role = it.kind == item_kind::ok ? ButtonRole::Ok : it.kind == item_kind::cancel ? ButtonRole::Cancel
                                                                                         : ButtonRole::Plain;
      if (w == 0) w = std::max(50, chars_width(c.caption));
      if (h == 0) h = 14;
      break;
    }
    case item_kind::group:
      c.kind = ControlKind::Group;
      if (w == 0) w = 160;
      if (h == 0) h = 40;
      break;
    case item_kind::radio:
    case item_kind::check:
      c.kind = it.kind == item_kind::radio ? ControlKind::Radio : ControlKind::Check;
      c.checked = it.number != 0;
      if (w == 0) w = chars_width(c.caption) + 16;
      if (h == 0) h = 10;
      break;
    case item_kind::edit:
      edit_control(it, c);
      c.format = it.format;
      if (w == 0) w = 64;
      if (h == 0) h = 12;
      break;
    case item_kind::list:
    case item_kind::drop_down:
      c.kind = it.kind == item_kind::list ? ControlKind::List : ControlKind::Combo;
      for (const auto& e : it.list) c.items.push_back(mixed_to_utf8(e));
      c.value = it.number;
      if (w == 0) w = 90;
      if (h == 0) h = it.kind == item_kind::list ? 40 : 12;
      break;
    case item_kind::text:
      c.kind = ControlKind::Label;
      if (w == 0) w = chars_width(c.caption);
      if (h == 0) h = 10;
      break;
    case item_kind::scroll_bar:
      c.kind = ControlKind::Trackbar;
      c.has_range = true;
      c.lo = static_cast<int32_t>(it.lower);
      c.hi = static_cast<int32_t>(it.upper);
      c.value = std::clamp(it.number, c.lo, c.hi);
      if (w == 0) w = 100;
      if (h == 0) h = 10;
      break;
    default:
      usage_error("dialog item " + std::to_string(pos) + " has the unknown kind " + std::to_string(it.kind));
  }
}

// The room a text needs in its control, in dialog units: the text measured in the dialogs'
// font with the control's own margin (a check box's or radio's mark, a button's bevel).
int32_t text_room(const Control& c) {
  const int32_t text = be().text_dialog_units(c.caption);
  switch (c.kind) {
    case ControlKind::Label: return text + 2;
    case ControlKind::Check:
    case ControlKind::Radio: return text + 20;
    case ControlKind::Button: return text + 6;
    default: return 0;
  }
}

// Where the control's text must stop: at the nearest control that begins to its right on
// its row, or at the dialog's right edge (none when the dialog takes its size from its
// items).
int32_t text_limit(const DialogRes& res, const Control& c, int32_t dialog_right) {
  int32_t limit = dialog_right;
  for (const Control& d : res.controls) {
    if (&d == &c || d.kind == ControlKind::Group || d.at[0] <= c.at[0]) continue;
    const bool same_row = d.at[1] < c.at[1] + c.at[3] && c.at[1] < d.at[1] + d.at[3];
    if (same_row) limit = std::min(limit, d.at[0]);
  }
  return limit;
}

// Positions given by the program are dialog units of the fonts it was written for, and the
// dialogs' font here may need more of them for a text. A label, check box, radio or button
// whose text does not fit takes the room up to the next control on its row (or the
// dialog's edge); when even that is too little, every x and width of the dialog grows by
// one factor (at most half as much again), so the arrangement stays and no text is cut.
// `width` is the dialog's width when the program gave one, else 0; returns it grown.
int32_t widen_for_texts(DialogRes& res, int32_t width) {
  constexpr int32_t unbounded = 1 << 20;
  const int32_t right = width > 0 ? width - 4 : unbounded;
  double factor = 1.0;
  for (Control& c : res.controls) {
    if (c.caption.empty()) continue;
    const int32_t need = text_room(c);
    const int32_t limit = text_limit(res, c, right);
    if (c.at[0] + need <= limit) {
      c.at[2] = std::max(c.at[2], need);
      continue;
    }
    factor = std::max(factor, static_cast<double>(need) / std::max(1, limit - c.at[0]));
  }
  factor = std::min(factor, 1.5);
  if (factor <= 1.0) return width;
  auto grown = [factor](int32_t v) { return static_cast<int32_t>(std::ceil(v * factor)); };
  for (Control& c : res.controls) c.at[0] = grown(c.at[0]), c.at[2] = grown(c.at[2]);
  return width > 0 ? grown(width) : 0;
}

// The item array as a dialog of the core's model, laid out in dialog units: an item
// without x and y goes below the previous one; a group frame's items go inside it.
DialogRes build_dialog(const DialogItems& items, std::size_t count, const std::string& title,
                       const DialogPlacement& at, int32_t id) {
  DialogRes res;
  res.id = id;
  res.title = mixed_to_utf8(title);
  res.fixed = true;
  int32_t next_x = 7, next_y = 7, right = 0, bottom = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const DialogItem& it = items[i];
    const int32_t pos = static_cast<int32_t>(i) + 1;
    if (it.kind == 0) continue;
    const std::string label = mixed_to_utf8(cut(it.label, text_length));
    int32_t x = it.x, y = it.y;
    if (x == 0 && y == 0) x = next_x, y = next_y;
    int32_t w = it.width, h = it.height;
    Control c;
    c.id = pos;
    c.caption = label;
    const bool captioned =
        it.kind == item_kind::edit || it.kind == item_kind::list || it.kind == item_kind::drop_down;
    const int32_t fx = captioned ? place_caption(res, it, pos, label, x, y) : x;
    item_control(it, pos, c, w, h);
    c.has_at = true;
    c.at[0] = fx, c.at[1] = y, c.at[2] = w, c.at[3] = h;
    res.controls.push_back(c);
    right = std::max(right, fx + w);
    bottom = std::max(bottom, y + h);
    next_x = x;
    // The items after a frame start inside it, below its caption.
    next_y = it.kind == item_kind::group ? y + 11 : y + h + 3;
    if (it.kind == item_kind::group) next_x = x + 6;
  }
  const int32_t width = widen_for_texts(res, at.width);
  for (const Control& c : res.controls) right = std::max(right, c.at[0] + c.at[2]);
  res.width = width > 0 ? width : right + 7;
  res.height = at.height > 0 ? at.height : bottom + 7;
  return res;
}

// The widgets' state back into the records (every item, whatever closed the box).
void copy_back(int32_t id, OpenDialog& od) {
  DialogState* d = be().dialog(id);
  if (!d) return;
  for (std::size_t i = 0; i < od.count; ++i) {
    DialogItem& it = (*od.items)[i];
    const int32_t pos = static_cast<int32_t>(i) + 1;
    if (!d->has_field(pos)) continue;
    const Field& f = d->field(pos);
    switch (it.kind) {
      case item_kind::radio:
      case item_kind::check: it.number = f.check ? 1 : 0; break;
      case item_kind::list:
      case item_kind::drop_down: it.number = f.option; break;
      case item_kind::scroll_bar:
        it.number = std::clamp(f.value, static_cast<int32_t>(it.lower), static_cast<int32_t>(it.upper));
        break;
      case item_kind::edit:
        if (f.kind == ControlKind::Spin) {
          if (it.value == DialogItem::Value::integer) {
            it.number = f.value;
            it.text = std::to_string(f.value);
          } else {
            it.real = f.real_value;
            it.text = format_real(f.real_value, it.format);
          }
          break;
        }
        it.text = it.unconverted ? f.text : from_utf8(f.text);
        if (it.value == DialogItem::Value::integer) {
          int32_t v = it.number;
          if (read_number(it.text, v)) {
            if (it.bounded) {
              const int32_t kept = std::clamp(v, static_cast<int32_t>(it.lower), static_cast<int32_t>(it.upper));
              if (kept != v) it.text = std::to_string(kept);
              v = kept;
            }
            it.number = v;
          }
        } else if (it.value == DialogItem::Value::real) {
          double v = it.real;
          if (read_number(it.text, v)) {
            if (it.bounded) {
              const double kept = std::clamp(v, it.lower, it.upper);
              if (kept != v) it.text = format_real(kept, it.format);
              v = kept;
            }
            it.real = v;
          }
        }
        break;
      default: break;
    }
  }
}

}  // namespace

void facade::close_dialog(int32_t id, int32_t result) {
  auto found = S.dialogs.find(id);
  if (found == S.dialogs.end() || found->second.done) return;
  OpenDialog& od = found->second;
  copy_back(id, od);
  od.done = true;
  od.result = result;
  for (std::size_t i = 0; i < od.count; ++i) (*od.items)[i].handle = 0;
  be().unload_dialog(id);
  S.set.dialogs.erase(id);
  be().log().add("dialog", "close " + od.title + " | " + std::to_string(result));
  if (!od.modal) S.dialogs.erase(found);
}

namespace {

// An item's callback from the loop: the records are brought up to date first.
void run_item_callback(int32_t id, int32_t pos) {
  OpenDialog& od = S.dialogs.at(id);
  DialogItem& it = (*od.items)[static_cast<std::size_t>(pos - 1)];
  copy_back(id, od);
  const int32_t r = it.callback(it);
  if (r != 0) close_dialog(id, r);
}

}  // namespace

void facade::dialog_message(const Message& m) {
  auto found = S.dialogs.find(m.win);
  if (found == S.dialogs.end() || found->second.done) return;
  OpenDialog& od = found->second;
  const int32_t pos = m.value1;
  if (m.kind == MsgKind::CloseRequest) {
    close_dialog(m.win, item_kind::cancel);
    return;
  }
  if (pos < 1 || pos > static_cast<int32_t>(od.count)) return;
  DialogItem& it = (*od.items)[static_cast<std::size_t>(pos - 1)];
  if (m.kind == MsgKind::PushButton) {
    if (is_closing(it.kind)) close_dialog(m.win, it.kind);
    else if (it.kind == item_kind::button) {
      if (it.callback) run_item_callback(m.win, pos);
      else close_dialog(m.win, item_kind::button);
    }
  } else if (m.kind == MsgKind::FieldChanged && m.value1 == m.value2 && it.kind == item_kind::scroll_bar &&
             it.callback) {
    run_item_callback(m.win, pos);
  }
}

// --- dialog boxes ------------------------------------------------------------------------------

DialogItem item(int32_t kind, const std::string& label, int32_t x, int32_t y, int32_t width, int32_t height) {
  DialogItem it;
  it.kind = kind;
  it.label = cut(label, text_length);
  it.x = x, it.y = y, it.width = width, it.height = height;
  return it;
}

DialogItem text_field(const std::string& label, const std::string& text, int32_t x, int32_t y, int32_t width) {
  DialogItem it = item(item_kind::edit, label, x, y, width);
  it.text = cut(text, 256);
  return it;
}

DialogItem path_field(const std::string& label, const std::string& path, int32_t x, int32_t y, int32_t width) {
  DialogItem it = item(item_kind::edit, label, x, y, width);
  it.text = path;
  it.unconverted = true;
  return it;
}

DialogItem integer_field(const std::string& label, int32_t value, int32_t lower, int32_t upper, int32_t step,
                         int32_t x, int32_t y, int32_t width) {
  DialogItem it = item(item_kind::edit, label, x, y, width);
  it.value = DialogItem::Value::integer;
  it.number = value;
  it.bounded = true;
  it.lower = lower, it.upper = upper, it.step = step;
  it.text = std::to_string(value);
  return it;
}

DialogItem real_field(const std::string& label, double value, const std::string& format, int32_t x, int32_t y,
                      int32_t width) {
  DialogItem it = item(item_kind::edit, label, x, y, width);
  it.value = DialogItem::Value::real;
  it.real = value;
  it.format = format;
  it.text = format_real(value, format);
  return it;
}

int32_t dialog_box(DialogItems& items, const std::string& title, const DialogPlacement& at, bool modeless,
                   int32_t /*font*/, std::size_t count) {
  const std::size_t n = count == 0 ? items.size() : std::min(count, items.size());
  const int32_t id = S.next_dialog++;
  S.set.dialogs[id] = build_dialog(items, n, title, at, id);
  OpenDialog& od = S.dialogs[id];
  od.items = &items;
  od.count = n;
  od.modal = !modeless;
  od.title = mixed_to_utf8(title);
  be().load_dialog(id);
  if (at.x > 0 || at.y > 0) qi::place_dialog(id, at.x, at.y);
  be().show_dialog(id, !modeless);
  for (std::size_t i = 0; i < n; ++i) items[i].handle = id;
  be().log().add("dialog", "open " + od.title + (modeless ? " | modeless" : ""));
  if (modeless) return id;
  ++S.modal_depth;
  try {
    while (!S.dialogs.at(id).done) step();
  } catch (...) {
    --S.modal_depth;
    throw;
  }
  --S.modal_depth;
  const int32_t result = S.dialogs.at(id).result;
  S.dialogs.erase(id);
  return result;
}

namespace {
// The open box and position of an item record, or {0, 0}.
std::pair<int32_t, int32_t> where(const DialogItem& it) {
  auto found = S.dialogs.find(it.handle);
  if (it.handle == 0 || found == S.dialogs.end() || found->second.done) return {0, 0};
  const DialogItems& items = *found->second.items;
  if (&it < items.data() || &it >= items.data() + found->second.count) return {0, 0};
  return {it.handle, static_cast<int32_t>(&it - items.data()) + 1};
}
}  // namespace

void change_item_text(DialogItem& it, const std::string& text) {
  const bool field = it.kind == item_kind::edit;
  const std::string kept = field && it.unconverted ? text : cut(text, field ? 256 : text_length);
  (field ? it.text : it.label) = kept;
  auto [id, pos] = where(it);
  if (id == 0) return;
  DialogState* d = be().dialog(id);
  if (!d || !d->has_field(pos)) return;
  d->field(pos).text = field && it.unconverted ? kept : mixed_to_utf8(kept);
  d->touched(pos);
}

std::string shown_item_text(const DialogItem& it) {
  auto [id, pos] = where(it);
  if (id == 0) usage_error("the dialog item is in no open box");
  const std::string shown = be().shown_text(id, pos);
  return it.unconverted ? shown : from_utf8(shown);
}

}  // namespace kit::items
