// The item-style facade of the kit: a program builds its menus, toolbars, status bar and
// dialogs from arrays of item records that it keeps for the whole run, and hands every
// command to one callback, which the facade's loop calls. Records are changed through the
// calls below, which update what is shown. Texts are the programs' single-byte Western
// (Windows-1252) text both ways: "Å" is the byte 0xC5. File names are never converted: the
// choosers and the file-name fields take and give them in the system's bytes (UTF-8), and a
// text that holds one shows it as it is (mixed_to_utf8).
//
// Under a test script every box, chooser, pop-up menu and typed line takes the script's
// next `answer` step (a missing one stops the test at once); dialog items are addressed by
// their position in the array, from 1 (`type 3 "12.5"`, `click 5`).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/script.h"

namespace kit::items {

// Windows: the main window, text windows and modeless dialog boxes. 0 is no window.
using Window = int32_t;

// The command callback: command number, window and the message's two values. It returns 0
// to hand the command back to the kit.
using CommandProc = std::function<int32_t(int32_t command, Window window, int32_t value1, int32_t value2)>;
// Kit commands carry this bit; Exit asks the window's close procedure.
inline constexpr int32_t kit_command_bit = 16384;
inline constexpr int32_t command_exit = 16385;
bool kit_knows_command(int32_t command);

// --- menus ---------------------------------------------------------------------------
namespace menu_flag {
inline constexpr int32_t enabled = 0, greyed = 1, disabled = 2, checked = 8, drop_down = 16, separator = 2048;
}
inline constexpr std::size_t text_length = 128;  // labels, help texts, tooltips, status texts

struct MenuItem;
using Menu = std::vector<MenuItem>;

struct MenuItem {
  std::string text;   // "&" before a letter marks its mnemonic; "&&" is an ampersand
  std::string help;   // shown in the status bar while the entry is highlighted
  std::string accelerator;
  Menu* drop_down = nullptr;
  int32_t command = 0;
  int32_t options = menu_flag::enabled;
  int32_t handle = 0;  // the kit's
};

// Fills one record (texts cut to 128 characters); a drop-down adds its flag itself.
void set_menu_entry(MenuItem& item, const std::string& text, const std::string& help, int32_t command,
                    int32_t options = menu_flag::enabled);
void set_menu_drop_down(MenuItem& item, const std::string& text, const std::string& help, Menu& child,
                        int32_t options = menu_flag::enabled);
void set_menu_separator(MenuItem& item);
// A new state (0/1/2/8) through the record, shown at once. Only entries that were built
// checked, or have been checked since, show a check box.
void change_menu_item(MenuItem& item, int32_t state);
// A pop-up menu at (x, y) pixels of the main window's drawing area. With the flag
// popup_returns_command the chosen command is returned (0 for none) and not delivered;
// without it, the command goes to the callback and the result is 1 when one was chosen.
inline constexpr int32_t popup_returns_command = 256;
int32_t popup_menu(Menu& menu, int32_t x, int32_t y, int32_t flags = 0);

// --- toolbars ------------------------------------------------------------------------
// A set of button pictures: a standard set (number 0: pictures 6 delete, 8 open, 9 save,
// 10 print preview, 13 find, 15 print, counted from 1), or a loaded bitmap of `count`
// pictures side by side.
struct ToolImages {
  int32_t standard = -1;
  int32_t bitmap = 0;
  int32_t count = 1;
};
namespace tool_state {
inline constexpr int32_t shown = 4, hidden = 8;
}
namespace tool_style {
inline constexpr int32_t button = 0, separator = 1;
}
struct ToolButton {
  std::string text;
  std::string help;  // the tooltip
  int32_t image = 1; // from 1
  int32_t command = 0;
  int32_t style = tool_style::button;
  int32_t state = tool_state::shown;
  const ToolImages* images = nullptr;
  int32_t handle = 0;  // the kit's
};
using Toolbar = std::vector<ToolButton>;

// Registers a program's bitmap (PNG or BMP bytes) under a name, matched without case.
void add_bitmap(const std::string& name, const std::string& bytes);
int32_t load_bitmap(const std::string& name);  // a handle; a programming error when unknown
void set_tool_button(ToolButton& button, const ToolImages& images, int32_t image, int32_t command,
                     const std::string& tip, int32_t style = tool_style::button, int32_t state = tool_state::shown);
// Makes the array the main window's toolbar, replacing the one shown; later state changes go
// through the same records.
void show_toolbar(Toolbar& buttons);
void change_tool_button(ToolButton& button, int32_t state);

// --- status bar ----------------------------------------------------------------------
namespace status_kind {
inline constexpr int32_t none = 0, num_lock = 1, caps_lock = 2, time = 4, date = 7, text = 12;
}
struct StatusField {
  double width = 0;  // share of the bar's width
  int32_t kind = status_kind::none;
  std::string text;
};
using StatusBar = std::vector<StatusField>;
// Fills a record; a negative width or kind leaves it as it is.
void set_status_field(StatusField& field, int32_t kind, double width, const std::string& text);
// Shows every field whose kind is not 0, in order (time hh:mm and date mm/dd/yyyy from the
// runtime clock).
void show_status_bar(const StatusBar& bar);
// Shows a new text in one shown field (from 1, counted among the shown fields).
void show_status_text(int32_t field, const std::string& text);
std::string status_text(int32_t field);

// --- the main window and the loop ----------------------------------------------------
struct MainWindowSpec {
  std::string title;         // kept as it is, trailing blanks too
  Menu* menu_bar = nullptr;
  StatusBar* status = nullptr;
  Toolbar* toolbar = nullptr;
  double x = 0, y = 0, width = 0, height = 0;  // fractions of the screen; 0 the kit's default
  int32_t icon = 0, cursor = 0, brush = 0;
  std::function<void(Window)> paint;           // draws the window's picture
  std::function<int32_t(Window)> close;        // 0 refuses to close; none accepts
};
void set_command_proc(CommandProc proc);
Window open_main_window(const MainWindowSpec& spec);
Window main_window();
// Later changes: each of cursor, brush and paint procedure is optional (0 / empty keep it).
void change_main_window(Window window, int32_t cursor, int32_t brush = 0, std::function<void(Window)> paint = {});
void repaint_window(Window window);
// Runs the loop until `window` (0: the main window) no longer exists. It may run nested
// inside a callback; while a modal dialog box is open, menu and toolbar commands are not
// delivered.
void run_loop(Window window = 0);

// Brushes, cursors and icons as handles (the drawing half uses them).
int32_t make_brush(int32_t bgr);
inline constexpr int32_t cursor_arrow = 32512, cursor_cross = 32515, cursor_size_we = 32644, cursor_size_ns = 32645;
int32_t load_cursor(int32_t number);
int32_t load_icon(const std::string& name);  // names matched without case

// --- dialog boxes built from items ---------------------------------------------------
namespace item_kind {
inline constexpr int32_t ok = 1, cancel = 2, close_button = 3, yes = 6, no = 7, group = 8, button = 9, radio = 11,
                         check = 12, edit = 15, list = 16, drop_down = 17, text = 20, scroll_bar = 26;
}
struct DialogItem;
// Button and scroll-bar callbacks: 0 keeps the box open; another value closes it and is the
// box's result. They run from the facade's loop, so they may open boxes and dialogs.
using ItemProc = std::function<int32_t(DialogItem& item)>;

struct DialogItem {
  int32_t kind = 0;
  int32_t style = 0;
  std::string label;          // up to 128 characters: button texts, captions, static texts
  std::string text;           // up to 256: what an edit field holds, also after the box closed
  // Edit fields: what the value is (the text read as an integer or a real after the box).
  enum class Value { text, integer, real } value = Value::text;
  int32_t number = 0;         // integers; radios and checks 0/1; lists from 1; scroll bars
  double real = 0;
  std::string format;         // a real's display, e.g. "(F4.2)"
  bool bounded = false;       // numbers and scroll bars: kept within lower..upper
  double lower = 0, upper = 0, step = 0;
  std::vector<std::string> list;
  int32_t x = 0, y = 0, width = 0, height = 0;  // dialog units; x = y = 0 goes below the previous item
  ItemProc callback;
  int32_t font = 0;
  bool unconverted = false;   // edit fields: a file name, in the system's bytes both ways, never cut
  int32_t handle = 0;         // the kit's: the box while it is open
};
using DialogItems = std::vector<DialogItem>;

// Helpers that fill a record.
DialogItem item(int32_t kind, const std::string& label, int32_t x = 0, int32_t y = 0, int32_t width = 0,
                int32_t height = 0);
DialogItem text_field(const std::string& label, const std::string& text, int32_t x = 0, int32_t y = 0,
                      int32_t width = 0);
// An edit field holding a file name (`unconverted` set): kept whole, in the system's bytes.
DialogItem path_field(const std::string& label, const std::string& path, int32_t x = 0, int32_t y = 0,
                      int32_t width = 0);
DialogItem integer_field(const std::string& label, int32_t value, int32_t lower, int32_t upper, int32_t step = 1,
                         int32_t x = 0, int32_t y = 0, int32_t width = 0);
DialogItem real_field(const std::string& label, double value, const std::string& format, int32_t x = 0,
                      int32_t y = 0, int32_t width = 0);

struct DialogPlacement {
  double x = 0, y = 0;              // screen fractions (0: the kit's place)
  int32_t width = 0, height = 0;    // dialog units (0: fitted to the items)
  Window parent = 0;
};
// Modal: returns the kind of the closing button (1, 2, 3, 6, 7; a kind-9 button without
// callback gives 9; closing the window gives 2), after copying every widget's state back
// into the records. Modeless: returns the box's window at once; the records are filled when
// it closes. `count` (0: all) limits the items used.
int32_t dialog_box(DialogItems& items, const std::string& title, const DialogPlacement& at = {},
                   bool modeless = false, int32_t font = 0, std::size_t count = 0);
// Changes an item's label or text while its box is open (and in the record in any case).
void change_item_text(DialogItem& item, const std::string& text);
// What an item shows (tests), while its box is open.
std::string shown_item_text(const DialogItem& item);

// --- boxes and choosers --------------------------------------------------------------
namespace box_style {
inline constexpr int32_t ok = 0, ok_cancel = 1, yes_no_cancel = 3, yes_no = 4, retry_cancel = 5;
inline constexpr int32_t stop = 16, question = 32, exclamation = 48, information = 64;
}
namespace box_answer {
inline constexpr int32_t ok = 1, cancel = 2, retry = 4, yes = 6, no = 7;
}
// The button pressed, kept as the last answer.
int32_t message_box(const std::string& text, const std::string& title, int32_t style = box_style::ok);
int32_t last_box_answer();
// An unattended run (a command file that no user watches, or a run on a platform that shows
// nothing without a script): a box that would wait for a click instead writes its title and
// text to the error output and stops the program with status 1 (fio::ProgramStop). A test
// script still answers the boxes.
void set_unattended(bool on);
bool unattended();

using FileFilters = std::vector<std::pair<std::string, std::string>>;  // description, patterns
inline constexpr int32_t file_must_exist = 4096;
// The chosen path in `path` (which holds a proposed name); false when cancelled, `path`
// then unchanged. `path` and `start_dir` are in the system's bytes, never converted.
bool choose_open_file(std::string& path, const std::string& caption, const std::string& start_dir,
                      const FileFilters& filters, int32_t flags = 0);
bool choose_save_file(std::string& path, const std::string& caption, const std::string& start_dir,
                      const FileFilters& filters, int32_t flags = 0);
// 0xBBGGRR, negative when cancelled.
int32_t choose_colour(const std::string& caption, int32_t start = 0);

// Fonts: handles from 1, carrying a rotation in degrees.
namespace font_style {
inline constexpr int32_t italic = 1, underline = 2, strike_out = 4, bold = 8;
}
struct FontData {
  std::string face;
  int32_t points = 0;
  int32_t style = 0;  // font_style bits
  double angle = 0;
};
int32_t make_font(const std::string& face, int32_t points, int32_t style = 0, double angle = 0);
FontData font_data(int32_t font);        // a programming error for an unknown handle
int32_t turned_font(int32_t font, double angle);
int32_t choose_font(const std::string& caption, double angle = 0);  // a handle, 0 when cancelled

// --- text windows --------------------------------------------------------------------
inline constexpr int32_t text_window_style = 26624;
inline constexpr int32_t owner_popup_style = static_cast<int32_t>(0x80000000u);
Window open_text_window(const std::string& caption, double x, double y, double width, double height,
                        int32_t style = text_window_style, int32_t font = 0, int32_t icon = 0);
void append_line(Window window, const std::string& line);
// Waits for a line typed into the window (Enter); false when the user closed the window
// meanwhile (in a script, a "close" step in place of the answer).
bool read_line(Window window, std::string& line);
void scroll_to_line(Window window, int32_t line);
bool window_exists(Window window);
void destroy_window(Window window);
void bring_to_front(Window window);
void flash_window(Window window);
std::string text_window_contents(Window window);
// Whether the window shows an icon: one of load_icon's names that the program added with
// add_bitmap (tests).
bool window_has_icon(Window window);

// --- small services ------------------------------------------------------------------
void lower_case(std::string& text);  // A-Z only, in place
void upper_case(std::string& text);
bool delete_file(const std::string& path);

// Handles the messages that arrive within the time (at least one wait), so that a program
// pausing between steps keeps its windows and buttons answering.
void process_messages(int32_t milliseconds);

// --- the classic plot program's names for the calls above ------------------------------
inline void update_dialog_item_s(DialogItem& item, const std::string& text) { change_item_text(item, text); }
inline bool get_open_file_name(std::string& path, const std::string& caption, const std::string& start_dir,
                               const FileFilters& filters, int32_t flags = 0) {
  return choose_open_file(path, caption, start_dir, filters, flags);
}
inline int32_t select_font(const std::string& face, int32_t points, int32_t style = 0) {
  return make_font(face, points, style);
}
inline FontData get_font_data(int32_t font) { return font_data(font); }
inline int32_t choose_color(const std::string& caption, int32_t start = 0) { return choose_colour(caption, start); }
inline void update_menu_item(MenuItem& item, int32_t state) { change_menu_item(item, state); }
inline bool delete_file2(const std::string& path) { return delete_file(path); }

// Windows-1252 and UTF-8 (the widgets' text).
std::string to_utf8(const std::string& cp1252);
std::string from_utf8(const std::string& utf8);
// A program's text that may hold file names in the system's encoding (UTF-8), as the kit
// shows and logs it: each well-formed UTF-8 sequence of two to four bytes is taken as it is,
// every other byte as Windows-1252. A program's own text thus never holds a Western letter
// followed at once by a byte 0x80..0xBF (as "Å°"), which would read as one UTF-8 letter.
// File names never pass through from_utf8: the choosers take and give them in the system's
// bytes, and so does an edit field marked `unconverted`.
std::string mixed_to_utf8(const std::string& text);

// --- tests ---------------------------------------------------------------------------
void start(int argc = 0, char** argv = nullptr);
void play_script(const std::string& text);
bool script_finished();
const KitLog& log();
// The widgets as shown: the menu bar (one line a position; see the Qt side) and the
// toolbar, in the programs' bytes.
std::string shown_menu_bar();
std::string shown_toolbar();
void finish();

}  // namespace kit::items
