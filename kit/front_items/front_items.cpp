// The item-style facade over the Qt backend: item records turned into the core's menu,
// toolbar and dialog models, the command loop that calls the program's callback, boxes,
// choosers and text windows, all in the programs' Windows-1252 bytes.
#include "kit/front_items/front_items.h"
#include "kit/front_items/loop_hooks.h"
#include "kit/front_items/facade_state.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>

#include "kit/core/dialog_model.h"
#include "kit/core/os.h"
#include "kit/core/text_out.h"
#include "kit/qt/backend.h"
#include "kit/qt/item_windows.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/list.h"

namespace kit::items {

namespace facade {

// Turns the program's item records into menus, a toolbar and a status bar, and carries what the
// user does back to the program's callbacks. Opening the main window numbers the records and hands
// converted copies to the Qt side. From then on step takes one message from the queue and dispatch
// routes it to the command procedure, a box, a text window, the mouse hook or the paint procedure.
// S holds the state these paths share. A scripted run answers boxes and choosers from its script
// instead of from widgets, and finish clears S for a further run.
FacadeState S;

std::string lower(std::string s) {
  // Only A to Z change, whatever the locale. The results serve as bitmap and icon keys, so two
  // names that differ in the case of an accented letter stay different keys.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace facade

using namespace facade;

namespace {

namespace qi = kit::qt::items;

// --- menus ------------------------------------------------------------------------------

std::vector<qi::MenuNode> menu_nodes(Menu& menu, bool keep, int depth) {
  // The bar itself is depth 1, so depths 2, 3 and 4 are the three levels allowed below it. The
  // limit also ends the recursion when a menu is, by mistake, its own drop-down.
  if (depth > 4) usage_error("menus nest at most three levels below the bar");
  std::vector<qi::MenuNode> out;
  for (MenuItem& item : menu) {
    qi::MenuNode n;
    if (keep) {
      // Handle 0 means not numbered yet. A record shown before keeps its number, so
      // change_menu_item still finds it when the bar is built again. The map holds the address of
      // the program's own record, not a copy. Pop-up menus come here with keep false and get no
      // numbers.
      if (item.handle == 0) item.handle = S.next_menu++;
      S.menu_items[item.handle] = &item;
      n.key = item.handle;
    }
    n.text = to_utf8(item.text);
    n.help = to_utf8(item.help);
    n.command = item.command;
    n.separator = (item.options & menu_flag::separator) != 0;
    n.greyed = (item.options & (menu_flag::greyed | menu_flag::disabled)) != 0;
    n.checked = (item.options & menu_flag::checked) != 0;
    // An entry is made a toggle only when it starts out checked.
    n.toggle = n.checked;
    if (item.drop_down) {
      n.drop_down = true;
      n.children = menu_nodes(*item.drop_down, keep, depth + 1);
    }
    out.push_back(std::move(n));
  }
  return out;
}

// --- the loop ------------------------------------------------------------------------------

void close_main() {
  if (!S.main_open) return;
  // The item layer lets go of the window before the backend closes it. S.spec is left in place, so
  // the title is still there for the log line below and for a later refusal message.
  qi::forget_main_window();
  be().close_main_window();
  S.main_open = false;
  be().log().add("window", "close " + mixed_to_utf8(S.spec.title));
}

void ask_close_main() {
  if (!S.main_open) return;
  // A close callback that returns 0 keeps the window open; with no callback the close goes ahead.
  // If the callback has closed the window itself, close_main finds main_open false and does
  // nothing more, so the closing is logged once.
  const int32_t ok = S.spec.close ? S.spec.close(main_handle) : 1;
  if (ok == 0) {
    be().log().add("window", "close refused " + mixed_to_utf8(S.spec.title));
    return;
  }
  close_main();
}

void deliver_command(int32_t command) {
  // The program sees the command first, and a non-zero return means it has dealt with it. The kit
  // acts only on an unhandled command that carries the kit bit, and of those only on command_exit,
  // which asks the close callback as the close box does.
  const int32_t handled = S.proc ? S.proc(command, main_handle, command, 0) : 0;
  if (handled != 0 || !(command & kit_command_bit)) return;
  if (command == command_exit) ask_close_main();
}

// The program's paint procedure draws the picture; without one the retained picture is
// shown again (its list is in portions, so it fits any size).
void paint_main() {
  if (!S.main_open) return;
  // The size is noted before painting so that dispatch can compare it with the size at a later
  // Resize. After a paint at 800 x 600, a Resize message that finds the area still 800 x 600
  // paints nothing.
  S.painted_size = be().drawing_area_size();
  if (S.spec.paint) S.spec.paint(main_handle);
  else if (detail::hooks().replay) detail::hooks().replay(main_handle);
}

void dispatch(const Message& m) {
  switch (m.kind) {
    case MsgKind::MenuSelect:
      // A modal box is open: the menus and toolbar are out of reach.
      if (S.modal_depth > 0) {
        be().log().add("ignored", "menu " + std::to_string(m.value1));
        return;
      }
      deliver_command(m.value1);
      return;
    case MsgKind::CloseRequest:
      // In messages the main window is number 0, not main_handle. Its close request is dropped
      // while a modal box is open. The other numbers are tried as boxes first and then as text
      // windows, and one that is neither is ignored.
      if (m.win == 0) {
        if (S.modal_depth == 0) ask_close_main();
      } else if (S.dialogs.count(m.win)) {
        dialog_message(m);
      } else if (qi::text_window_known(m.win)) {
        be().log().add("window", "close " + qi::text_window_caption(m.win));
        qi::close_text_window(m.win);
      }
      return;
    case MsgKind::PushButton:
    case MsgKind::FieldChanged:
      // A press or scroll change can still be queued when its box has gone; the lookup drops it.
      if (S.dialogs.count(m.win)) dialog_message(m);
      return;
    case MsgKind::MouseButDown:
    case MsgKind::MouseButUp:
    case MsgKind::MouseMove:
      if (detail::hooks().mouse) detail::hooks().mouse(m);
      return;
    case MsgKind::Resize:
      if (m.win == 0 && S.main_open && S.painted_size != be().drawing_area_size()) paint_main();
      return;
    default: return;
  }
}

void process_for(int32_t milliseconds) {
  Message m;
  // Handles one message at most. When none arrives in the time given, m is not dispatched.
  if (be().wait_for(milliseconds, m)) dispatch(m);
}

std::string filters_text(const FileFilters& filters) {
  std::string out;
  // Each pair ends in its own bar, so the pair "Data" and "*.dat" becomes "Data|*.dat|", and no
  // filters give an empty text.
  for (const auto& [d, p] : filters) out += to_utf8(d) + "|" + to_utf8(p) + "|";
  return out;
}

bool choose_file(bool save, std::string& path, const std::string& caption, const std::string& start_dir,
                 const FileFilters& filters, int32_t flags) {
  const std::string filter = filters_text(filters);
  // The proposed name, the folder and the chosen path are file names: the system's bytes.
  const std::string shown_caption = mixed_to_utf8(caption);
  // Logged before the answer is known, so a cancelled dialog leaves the same entry as one that was
  // answered.
  be().log().add("file", shown_caption + " | " + filter + " | " + std::to_string(flags) +
                             (start_dir.empty() ? "" : " | dir " + start_dir) + (path.empty() ? "" : " | " + path));
  std::string got;
  if (be().scripted()) {
    // The first argument of the script's answer is 0 for cancel, and the second is the chosen
    // path. On either kind of cancel the function returns before path is assigned, so the caller
    // keeps its proposed name.
    const ScriptStep& st = be().take_answer("the file dialog \"" + shown_caption + "\"");
    if (st.int_arg(0) == 0) return false;
    got = st.text_arg(1);
  } else {
    got = qi::choose_file(save, shown_caption, start_dir, filter, path, (flags & file_must_exist) != 0);
    if (got.empty()) return false;
  }
  path = got;
  return true;
}

}  // namespace

void facade::step() { dispatch(be().wait()); }

namespace detail {
Hooks& hooks() {
  // A local static is built at the first call, so another file can register its hooks during
  // static initialisation without depending on the order in which files are initialised.
  static Hooks h;
  return h;
}
Window main_handle() { return kit::items::main_handle; }
int32_t main_background() {
  const int32_t b = S.spec.brush;
  // Brush numbers count from 1. With no brush, or a number outside the table, the background is
  // white.
  return b >= 1 && b <= static_cast<int32_t>(S.brushes.size()) ? S.brushes[static_cast<std::size_t>(b - 1)] : 0xFFFFFF;
}
}  // namespace detail

// --- texts ----------------------------------------------------------------------------------

namespace {
// Windows-1252 bytes 0x80..0x9F; the others are Latin-1. 0 marks the five unused bytes.
constexpr char32_t cp1252_high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                      0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
}  // namespace

std::string to_utf8(const std::string& cp1252) {
  std::u32string cps;
  cps.reserve(cp1252.size());
  for (unsigned char b : cp1252) {
    // Only 0x80 to 0x9F need the table: 0x80 gives U+20AC, the euro sign. The unused byte 0x81 has
    // a 0 entry and becomes a question mark. Bytes outside that range equal their code points.
    if (b >= 0x80 && b < 0xA0) cps.push_back(cp1252_high[b - 0x80] ? cp1252_high[b - 0x80] : U'?');
    else cps.push_back(b);
  }
  return gfx::utf8_encode(cps);
}

std::string from_utf8(const std::string& utf8) {
  std::string out;
  for (char32_t c : gfx::utf8_decode(utf8)) {
    // ASCII and U+00A0 to U+00FF are single bytes of the same value. Any other character is looked
    // up in the table, where U+20AC at index 0 gives 0x80. One not found there becomes a question
    // mark, so converting back does not restore it.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char byte = '?';
    for (int i = 0; i < 32; ++i)
      if (cp1252_high[i] == c && c != 0) byte = static_cast<char>(0x80 + i);
    out += byte;
  }
  return out;
}

namespace {
// The length of the well-formed UTF-8 sequence of two to four bytes at `i` (no overlong
// form, no surrogate, nothing beyond U+10FFFF), or 0.
std::size_t utf8_sequence(const std::string& s, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = at(i);
  // C0 and C1 are not accepted as first bytes, since they could only start overlong forms. An
  // ASCII byte also gives 0, so callers must not read 0 as a sign of bad text. The caller must
  // pass an i inside the string.
  const std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  const unsigned char second = at(i + 1);
  // Four first bytes narrow the range of the second. E0 80 80 would be an overlong form, ED A0 80
  // a surrogate, F0 80 an overlong start and F4 90 a value past U+10FFFF. Checking the second byte
  // is enough, because the later ones have the full range.
  const unsigned char lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
  const unsigned char hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
  if (second < lo || second > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return n;
}
}  // namespace

std::string mixed_to_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Well-formed sequences are copied as they are, and the rest is taken as Windows-1252. So C3
    // A9 stays an e with an acute accent, and a lone E9 before a space becomes the same C3 A9. Two
    // Windows-1252 letters that happen to form a valid sequence are read as UTF-8.
    const std::size_t n = utf8_sequence(text, i);
    if (n > 0) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    // The run goes on to the next well-formed sequence. ASCII belongs to the run too, since
    // utf8_sequence gives 0 for it and to_utf8 leaves it unchanged.
    std::size_t end = i + 1;
    while (end < text.size() && utf8_sequence(text, end) == 0) ++end;
    out += to_utf8(text.substr(i, end - i));
    i = end;
  }
  return out;
}

// --- commands and menus ------------------------------------------------------------------------

bool kit_knows_command(int32_t command) { return (command & kit_command_bit) != 0; }

void set_menu_entry(MenuItem& item, const std::string& text, const std::string& help, int32_t command,
                    int32_t options) {
  // The limit counts bytes of the program's text, before conversion. The handle is not touched, so
  // a record filled again keeps its number. Only the record changes here; a bar already shown is
  // not updated.
  item.text = cut(text, text_length);
  item.help = cut(help, text_length);
  item.drop_down = nullptr;
  item.command = command;
  item.options = options;
}

void set_menu_drop_down(MenuItem& item, const std::string& text, const std::string& help, Menu& child,
                        int32_t options) {
  item.text = cut(text, text_length);
  item.help = cut(help, text_length);
  // The child's address is kept and menu_nodes follows it whenever the bar or pop-up is built, so
  // the child menu must still exist then.
  item.drop_down = &child;
  item.command = 0;
  item.options = options | menu_flag::drop_down;
}

void set_menu_separator(MenuItem& item) {
  // Replaces the whole record, its handle included, unlike the two setters above.
  item = MenuItem{};
  item.options = menu_flag::separator;
}

void change_menu_item(MenuItem& item, int32_t state) {
  // The drop-down and separator bits say what the item is and survive; state replaces the others.
  // A greyed drop-down given the checked state becomes a checked drop-down that is no longer
  // greyed.
  item.options = (item.options & (menu_flag::drop_down | menu_flag::separator)) | state;
  if (item.handle != 0 && S.menu_items.count(item.handle))
    qi::set_menu_state(item.handle, (state & (menu_flag::greyed | menu_flag::disabled)) != 0,
                       (state & menu_flag::checked) != 0, (state & menu_flag::checked) != 0);
}

int32_t popup_menu(Menu& menu, int32_t x, int32_t y, int32_t flags) {
  be().log().add("popup", std::to_string(x) + "," + std::to_string(y) + " | " + std::to_string(flags));
  int32_t chosen = 0;
  if (be().scripted()) chosen = be().take_answer("the pop-up menu").int_arg(0);
  else chosen = qi::popup_menu(menu_nodes(menu, false, 1), x, y);
  // With this flag the caller gets the command itself, or 0 for none, and nothing is posted.
  if (flags & popup_returns_command) return chosen;
  if (chosen == 0) return 0;
  // Without the flag the choice is posted as a menu selection and 1 is returned. The command
  // procedure therefore runs when the loop next takes the message, not during this call, and the
  // message is ignored if a modal box is open by then.
  Message m;
  m.kind = MsgKind::MenuSelect;
  m.value1 = chosen;
  be().queue().post(m);
  return 1;
}

// --- toolbars ----------------------------------------------------------------------------------

void add_bitmap(const std::string& name, const std::string& bytes) { S.bitmap_bytes[lower(name)] = bytes; }

int32_t load_bitmap(const std::string& name) {
  // The bytes must have been added under this name, in any ASCII case, before it is loaded. The
  // handle counts from 1, leaving 0 for no bitmap, and loading a name twice gives two handles to
  // the same bytes.
  if (!S.bitmap_bytes.count(lower(name))) usage_error("no bitmap \"" + name + "\" was added to the kit");
  S.bitmaps.push_back(lower(name));
  return static_cast<int32_t>(S.bitmaps.size());
}

void set_tool_button(ToolButton& button, const ToolImages& images, int32_t image, int32_t command,
                     const std::string& tip, int32_t style, int32_t state) {
  // The address is kept and show_toolbar reads through it, so images must still exist when the
  // toolbar is shown. Pictures count from 1, and a number below that is taken as 1.
  button.images = &images;
  button.image = image > 0 ? image : 1;
  button.command = command;
  button.help = cut(tip, text_length);
  button.style = style;
  button.state = state;
}

void show_toolbar(Toolbar& buttons) {
  if (!S.main_open) usage_error("the main window is not open");
  std::vector<qi::ToolNode> nodes;
  for (ToolButton& b : buttons) {
    if (b.handle == 0) b.handle = S.next_tool++;
    S.tool_buttons[b.handle] = &b;
    qi::ToolNode n;
    n.key = b.handle;
    n.tip = to_utf8(b.help);
    n.command = b.command;
    n.separator = b.style == tool_style::separator;
    n.hidden = (b.state & tool_state::hidden) != 0;
    if (!n.separator && b.images) {
      if (b.images->standard >= 0) {
        // The standard set's pictures as the programs count them from 1.
        static const std::map<int32_t, int32_t> standard = {{6, 0}, {8, 1}, {9, 2}, {10, 3}, {13, 4}, {15, 5}};
        // A picture number missing from the map gives -1 rather than a neighbouring picture.
        auto s = standard.find(b.image);
        n.standard = s == standard.end() ? -1 : s->second;
      } else if (b.images->bitmap >= 1 && b.images->bitmap <= static_cast<int32_t>(S.bitmaps.size())) {
        n.image = S.bitmap_bytes[S.bitmaps[static_cast<std::size_t>(b.images->bitmap - 1)]];
        // A bitmap can hold several pictures, and index says which one from 0. With a count of 5,
        // image 3 gives index 2 and image 9 is held to 4. The count is raised to at least 1 first,
        // because clamp needs an upper bound that is not below the lower one.
        n.count = std::max(1, b.images->count);
        n.index = std::clamp(b.image - 1, 0, n.count - 1);
      }
    }
    nodes.push_back(std::move(n));
  }
  qi::set_toolbar(nodes);
}

void change_tool_button(ToolButton& button, int32_t state) {
  button.state = state;
  // Only the hidden bit reaches the shown button; the other state bits are just recorded.
  if (button.handle != 0) qi::set_tool_hidden(button.handle, (state & tool_state::hidden) != 0);
}

// --- status bar ----------------------------------------------------------------------------------

void set_status_field(StatusField& field, int32_t kind, double width, const std::string& text) {
  // A negative kind or width leaves that part of the field as it was, so a caller can change one
  // without knowing the other. The text is replaced each time.
  if (kind >= 0) field.kind = kind;
  if (width >= 0) field.width = width;
  field.text = cut(text, text_length);
}

void show_status_bar(const StatusBar& bar) {
  if (!S.main_open) usage_error("the main window is not open");
  std::vector<int32_t> widths;
  std::vector<std::string> texts;
  // The clock is read once, so time and date fields agree with each other. They show the moment of
  // this call and change only when the bar is shown again.
  const fio::DateTime now = fio::local_date_time();
  auto two = [](int32_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  for (const StatusField& f : bar) {
    if (f.kind == status_kind::none) continue;
    // Portions become whole ten-thousandths, rounded to the nearest: 0.25 gives 2500.
    widths.push_back(static_cast<int32_t>(f.width * 10000 + 0.5));
    switch (f.kind) {
      case status_kind::time: texts.push_back(two(now.hour) + ":" + two(now.minute)); break;
      case status_kind::date:
        texts.push_back(two(now.month) + "/" + two(now.day) + "/" + std::to_string(now.year));
        break;
      // The lock keys' state is not known to the kit on every platform: their fields stay blank.
      case status_kind::num_lock:
      case status_kind::caps_lock: texts.emplace_back(); break;
      default: texts.push_back(mixed_to_utf8(f.text)); break;
    }
  }
  be().status_parts(widths);
  // Fields of kind none were skipped, so parts are numbered by what is shown: in a bar of a none
  // field followed by a text field, the text field is part 1.
  for (std::size_t i = 0; i < texts.size(); ++i) be().status_text(static_cast<int32_t>(i) + 1, texts[i]);
}

void show_status_text(int32_t field, const std::string& text) { be().status_text(field, mixed_to_utf8(cut(text, text_length))); }
std::string status_text(int32_t field) { return from_utf8(be().status_text(field)); }

// --- main window and loop ----------------------------------------------------------------------

void set_command_proc(CommandProc proc) { S.proc = std::move(proc); }

namespace {
void show_icon(int32_t qt_handle, int32_t icon);
}  // namespace

Window open_main_window(const MainWindowSpec& spec) {
  if (S.main_open) usage_error("the main window is already open");
  S.spec = spec;
  be().open_main_window(mixed_to_utf8(spec.title), 0, 0, 0);
  // Set before the toolbar, status bar, cursor and brush are applied, because show_toolbar,
  // show_status_bar and change_main_window stop with a usage error while the main window is not
  // open.
  S.main_open = true;
  qi::place_main_window(spec.x, spec.y, spec.width, spec.height);
  if (spec.menu_bar) qi::set_menu_bar(menu_nodes(*spec.menu_bar, true, 1));
  if (spec.toolbar) show_toolbar(*spec.toolbar);
  if (spec.status) show_status_bar(*spec.status);
  show_icon(0, spec.icon);
  if (spec.cursor) change_main_window(main_handle, spec.cursor, spec.brush);
  else if (spec.brush) change_main_window(main_handle, 0, spec.brush);
  be().log().add("window", "open " + mixed_to_utf8(spec.title));
  // The first painting comes after the backend's pump and after the menu and bars are in place, as
  // they can change the size of the drawing area that paint_main records.
  be().pump();
  paint_main();
  return main_handle;
}

Window main_window() { return S.main_open ? main_handle : 0; }

void change_main_window(Window window, int32_t cursor, int32_t brush, std::function<void(Window)> paint) {
  // A cursor of 0, a brush outside the table and an empty paint function each leave the present
  // setting alone. Nothing is repainted here, so a new paint procedure is first called at the next
  // repaint.
  if (window != main_handle || !S.main_open) usage_error("window " + std::to_string(window) + " is not the main window");
  if (cursor != 0) {
    S.spec.cursor = cursor;
    const int32_t number = cursor;
    // Cursor numbers other than these three give shape 0.
    qi::set_main_cursor(number == cursor_cross ? 1 : number == cursor_size_we ? 2 : number == cursor_size_ns ? 3 : 0);
  }
  if (brush >= 1 && brush <= static_cast<int32_t>(S.brushes.size())) {
    S.spec.brush = brush;
    qi::set_main_background(S.brushes[static_cast<std::size_t>(brush - 1)]);
  }
  if (paint) S.spec.paint = std::move(paint);
}

void repaint_window(Window window) {
  if (window == main_handle) paint_main();
}

void process_messages(int32_t milliseconds) { process_for(std::max<int32_t>(0, milliseconds)); }

void run_loop(Window window) {
  // Window 0 stands for the main window. Existence is tested before each wait, so a window already
  // gone returns at once instead of waiting for a message.
  const Window w = window == 0 ? main_handle : window;
  while (window_exists(w)) step();
}

int32_t make_brush(int32_t bgr) {
  // Each call adds an entry, even for a colour already there. Numbers count from 1, so 0 can mean
  // no brush.
  S.brushes.push_back(bgr);
  return static_cast<int32_t>(S.brushes.size());
}

// Cursors are their numbers: the window shows the shape when it is given.
int32_t load_cursor(int32_t number) { return number; }

int32_t load_icon(const std::string& name) {
  // The name is not checked here, unlike in load_bitmap. An icon without a bitmap of its name is
  // simply not shown.
  S.icons.push_back(lower(name));
  return static_cast<int32_t>(S.icons.size());
}

namespace {
// An icon shows the program's bitmap of its name, when the program added one.
void show_icon(int32_t qt_handle, int32_t icon) {
  if (icon < 1 || icon > static_cast<int32_t>(S.icons.size())) return;
  auto bytes = S.bitmap_bytes.find(S.icons[static_cast<std::size_t>(icon - 1)]);
  if (bytes != S.bitmap_bytes.end()) qi::set_window_icon(qt_handle, bytes->second);
}
}  // namespace

// --- boxes and choosers ------------------------------------------------------------------------

int32_t message_box(const std::string& text, const std::string& title, int32_t style) {
  // Texts that name a file show its name in the system's bytes.
  const std::string shown_title = mixed_to_utf8(title), shown_text = mixed_to_utf8(text);
  be().log().add("box", shown_title + " | " + shown_text + " | style " + std::to_string(style));
  int32_t answer = box_answer::ok;
  if (be().scripted()) {
    // The script is asked before the unattended test, so a scripted run can answer boxes without a
    // display. When there is neither a script nor a person to answer, the run stops with status 1.
    answer = be().take_answer("the box \"" + shown_title + "\"").int_arg(0);
  } else if (S.unattended || be().headless()) {
    // The program's run says the stop's text on standard error.
    throw fio::ProgramStop(qt::unattended_box_text(shown_title, shown_text), 1);
  } else {
    // The style packs two choices: the low four bits pick the buttons and the next four the icon.
    // An icon value not listed gives 0.
    const int32_t icon = (style & 0xF0) == box_style::stop          ? 1
                         : (style & 0xF0) == box_style::question    ? 2
                         : (style & 0xF0) == box_style::exclamation ? 3
                         : (style & 0xF0) == box_style::information ? 4
                                                                    : 0;
    answer = qi::message_box(shown_text, shown_title, style & 0x0F, icon);
  }
  S.last_answer = answer;
  return answer;
}

int32_t last_box_answer() { return S.last_answer; }
void set_unattended(bool on) { S.unattended = on; }
bool unattended() { return S.unattended; }

bool choose_open_file(std::string& path, const std::string& caption, const std::string& start_dir,
                      const FileFilters& filters, int32_t flags) {
  return choose_file(false, path, caption, start_dir, filters, flags);
}

bool choose_save_file(std::string& path, const std::string& caption, const std::string& start_dir,
                      const FileFilters& filters, int32_t flags) {
  return choose_file(true, path, caption, start_dir, filters, flags);
}

int32_t choose_colour(const std::string& caption, int32_t start) {
  be().log().add("colour", to_utf8(caption));
  if (be().scripted()) return be().take_answer("the colour chooser \"" + to_utf8(caption) + "\"").int_arg(0);
  return qi::choose_colour(to_utf8(caption), start);
}

int32_t make_font(const std::string& face, int32_t points, int32_t style, double angle) {
  S.fonts.push_back(FontData{face, points, style, angle});
  return static_cast<int32_t>(S.fonts.size());
}

FontData font_data(int32_t font) {
  // Fonts count from 1 in the order they were made, so font 0 is refused here and callers for whom
  // it means the default must test it first.
  if (font < 1 || font > static_cast<int32_t>(S.fonts.size())) usage_error("no font " + std::to_string(font));
  return S.fonts[static_cast<std::size_t>(font - 1)];
}

// A font turned to an angle already made is handed out again, so a program that turns its
// fonts at every redraw does not grow the table.
int32_t turned_font(int32_t font, double angle) {
  // A copy, so that f stays valid if make_font has to move the table as it grows.
  const FontData f = font_data(font);
  for (std::size_t i = 0; i < S.fonts.size(); ++i) {
    const FontData& g = S.fonts[i];
    // Angles are compared exactly. Passing 90.0 again finds the earlier entry, while an angle that
    // differs in its last digit adds a new one. The given font itself is returned when it already
    // has this angle.
    if (g.face == f.face && g.points == f.points && g.style == f.style && g.angle == angle)
      return static_cast<int32_t>(i + 1);
  }
  return make_font(f.face, f.points, f.style, angle);
}

int32_t choose_font(const std::string& caption, double angle) {
  be().log().add("font", to_utf8(caption));
  if (be().scripted()) {
    // answer 1 "face" points [bold] [italic] [underline] [strike]; answer 0 cancels.
    const ScriptStep& st = be().take_answer("the font chooser \"" + to_utf8(caption) + "\"");
    if (st.int_arg(0) == 0) return 0;
    int32_t style = 0;
    // Style words start at the fourth argument, so the points must be present before them. With 12
    // bold italic after the face, the style is bold and italic together; a word not known adds
    // nothing.
    for (std::size_t i = 3; st.has(i); ++i) {
      const std::string w = st.text_arg(i);
      style |= w == "bold" ? font_style::bold : w == "italic" ? font_style::italic
               : w == "underline" ? font_style::underline : w == "strike" ? font_style::strike_out : 0;
    }
    return make_font(from_utf8(st.text_arg(1)), st.has(2) ? st.int_arg(2) : 10, style, angle);
  }
  const qi::FontChoice c = qi::choose_font(to_utf8(caption));
  if (!c.chosen) return 0;
  const int32_t style = (c.italic ? font_style::italic : 0) | (c.underline ? font_style::underline : 0) |
                        (c.strike ? font_style::strike_out : 0) | (c.bold ? font_style::bold : 0);
  // The angle comes from the caller, not from the chooser. Each accepted choice adds a font, even
  // one equal to an earlier one.
  return make_font(from_utf8(c.face), c.points, style, angle);
}

// --- text windows -------------------------------------------------------------------------------

Window open_text_window(const std::string& caption, double x, double y, double width, double height, int32_t style,
                        int32_t font, int32_t icon) {
  std::string face = "DejaVu Sans";
  int32_t points = 9;
  if (font != 0) {
    const FontData f = font_data(font);
    // Only DejaVu is pinned: a fixed-pitch face asked for gets its fixed-pitch member.
    const std::string asked = lower(f.face);
    if (asked.find("courier") != std::string::npos || asked.find("mono") != std::string::npos ||
        asked.find("fixed") != std::string::npos)
      face = "DejaVu Sans Mono";
    // A point size of 0 or less keeps the default of 9.
    if (f.points > 0) points = f.points;
  }
  // The popup flag is the top bit, which is the sign bit of style, so any negative style opens a
  // popup.
  const bool popup = (static_cast<uint32_t>(style) & 0x80000000u) != 0;
  const Window w = qi::open_text_window(mixed_to_utf8(caption), x, y, width, height, popup, face, points);
  show_icon(w, icon);
  be().log().add("window", "open " + mixed_to_utf8(caption));
  return w;
}

namespace {
void need_text_window(Window w) {
  // Stops the program with a usage error instead of letting a call on a closed window pass
  // unnoticed.
  if (!qi::text_window_open(w)) usage_error("window " + std::to_string(w) + " is not an open text window");
}
}  // namespace

void append_line(Window window, const std::string& line) {
  need_text_window(window);
  qi::text_window_append(window, mixed_to_utf8(line));
}

bool read_line(Window window, std::string& line) {
  need_text_window(window);
  const std::string caption = qi::text_window_caption(window);
  if (be().scripted()) {
    // A "close" step is the user closing the window with its close box instead of typing.
    be().play_looking_steps();
    if (be().next_step_is("close")) {
      be().take_step("close", "the text window \"" + caption + "\"");
      qi::text_window_close_box(window);
      step();  // the loop takes the close message, as it does for a person's click
      return false;
    }
    const ScriptStep& st = be().take_answer("the text window \"" + caption + "\"");
    const std::string typed = st.has(0) ? st.text_arg(0) : "";
    be().log().add("line", caption + " | " + typed);
    // Script text is already UTF-8, so it goes to the window as it is, and only the line given to
    // the program is converted.
    qi::text_window_append(window, typed);
    line = from_utf8(typed);
    return true;
  }
  if (S.unattended || be().headless()) {
    // No one can type in the window, as no one can answer a box: the run ends with status 1
    // and the window's last line, which says what the program stopped at.
    const std::string shown = qi::text_window_contents(window);
    std::string last;
    // Walks back from the end to the last line that is not blank. In "Stop", "File missing" and an
    // empty line, each ended by a newline, it passes the two empty pieces at the end and stops at
    // "File missing". If all lines are blank, end reaches 0 and last stays empty.
    for (std::size_t end = shown.size(); end > 0 && last.empty();) {
      const std::size_t start = shown.rfind('\n', end - 1);
      const std::size_t from = start == std::string::npos ? 0 : start + 1;
      last = fio::trim(shown.substr(from, end - from));
      end = start == std::string::npos ? 0 : start;
    }
    std::cerr << caption << ": no one can answer the text window here" << (last.empty() ? "" : ": ") << last << '\n';
    throw fio::ProgramStop("", 1);
  }
  qi::text_window_accept_input(window, true);
  std::string got;
  while (true) {
    // Closed with its close box: the loop has ended the window by now.
    if (!qi::text_window_known(window)) return false;
    // A typed line is taken before the test for an open window, so one entered just before the
    // window closed is still returned. Input is switched off again only if the window is still
    // open.
    if (qi::take_typed_line(window, got)) {
      if (qi::text_window_open(window)) qi::text_window_accept_input(window, false);
      line = from_utf8(got);
      return true;
    }
    if (!qi::text_window_open(window)) return false;
    // The whole loop keeps running while the line is awaited, so menu commands, paints and closes
    // can call the program's callbacks before read_line returns.
    step();
  }
}

void scroll_to_line(Window window, int32_t line) {
  need_text_window(window);
  qi::text_window_scroll(window, line);
}

bool window_has_icon(Window window) {
  // The Qt side knows the main window as 0, while text windows keep their own numbers.
  if (window == main_handle) return S.main_open && qi::window_has_icon(0);
  return qi::text_window_open(window) && qi::window_has_icon(window);
}

bool window_exists(Window window) {
  if (window == 0) return false;
  // The main window must be tested first: its handle, 1 << 24, also lies above first_dialog, 1 <<
  // 20, and would be looked up as a box. A box marked done counts as gone even while its entry is
  // still in the map.
  if (window == main_handle) return S.main_open;
  if (window >= first_dialog) return S.dialogs.count(window) && !S.dialogs.at(window).done;
  return qi::text_window_open(window);
}

void destroy_window(Window window) {
  if (window == main_handle) {
    // Closes without asking the program's close callback, so it cannot be refused. A box goes
    // through close_dialog with the cancel result, which still copies the widgets' state into the
    // item records.
    close_main();
  } else if (window >= first_dialog) {
    close_dialog(window, item_kind::cancel);
  } else if (qi::text_window_known(window)) {
    be().log().add("window", "close " + qi::text_window_caption(window));
    qi::close_text_window(window);
  }
}

void bring_to_front(Window window) {
  need_text_window(window);
  qi::text_window_front(window);
}

void flash_window(Window window) {
  need_text_window(window);
  be().log().add("window", "flash " + qi::text_window_caption(window));
  qi::text_window_flash(window);
}

std::string text_window_contents(Window window) {
  // Asks for a known window rather than an open one, so this test is looser than the one
  // append_line makes.
  if (!qi::text_window_known(window)) usage_error("no text window " + std::to_string(window));
  return from_utf8(qi::text_window_contents(window));
}

// --- small services ---------------------------------------------------------------------------

void lower_case(std::string& text) {
  // Accented Windows-1252 letters, which lie above 0x7F, are left as they are.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void upper_case(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool delete_file(const std::string& path) { return os::delete_file(path); }

// --- tests ------------------------------------------------------------------------------------

void start(int argc, char** argv) {
  be().start(argc, argv);
  // The backend is given the set that holds the dialogs built from item arrays. A null argv skips
  // the environment script, which leaves play_script to supply one.
  be().set_resources(S.set);
  qi::install_steps();
  // The executable plays the script KIT_SCRIPT names, as the resource-style programs do.
  if (argv) be().take_environment_script();
  // Scroll bars report every move, so their callbacks run while the box is open.
  be().queue().enable(MsgKind::FieldChanged, true);
}

void play_script(const std::string& text) { be().set_script(text); }
bool script_finished() { return be().script_done(); }
const KitLog& log() { return be().log(); }
// Converted to Windows-1252, so the result can be compared with the program's own texts.
std::string shown_menu_bar() { return from_utf8(qi::menu_bar_dump()); }
std::string shown_toolbar() { return from_utf8(qi::toolbar_dump()); }

void finish() {
  // The hooks are reset first, while the windows and S are still in place; then the Qt side and
  // the backend, and S last.
  if (detail::hooks().reset) detail::hooks().reset();
  qi::reset();
  be().reset();
  S.dialogs.clear();
  S.set = ResourceSet{};
  S.main_open = false;
  S.spec = MainWindowSpec{};
  S.proc = nullptr;
  S.painted_size = {-1, -1};
  // The next menu and tool numbers are not set back, because records the program still holds keep
  // their handles, and restarting at 1 could give a new item a number already in use. The added
  // bitmap bytes also stay, but handles from load_bitmap are void and must be loaded again.
  S.menu_items.clear();
  S.tool_buttons.clear();
  S.modal_depth = 0;
  S.last_answer = 0;
  S.unattended = false;
  // Font, brush, bitmap and icon numbers are positions in these tables, so numbers obtained before
  // this point must not be used in a later run.
  S.fonts.clear();
  S.brushes.clear();
  S.bitmaps.clear();
  S.icons.clear();
  S.next_dialog = first_dialog;
  be().queue().enable(MsgKind::FieldChanged, true);
}

}  // namespace kit::items
