// The Qt side of the item-style facade, behind a header without Qt: the main window's menu
// bar, toolbar and status fields built from plain descriptions, pop-up menus, text windows
// that show lines and take typed ones, and the kit's own choosers (colour, font, files)
// when a person answers them. Texts here are UTF-8; the facade converts the programs' bytes.
// Slots only update these windows or post messages; program code runs in the facade's loop.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/script.h"

namespace kit::qt::items {

// One menu position as the facade hands it over; `key` names it for later state changes.
struct MenuNode {
  int32_t key = 0;
  std::string text, help;
  int32_t command = 0;
  bool separator = false;
  bool greyed = false;
  bool checked = false;
  bool toggle = false;  // shows a check box
  std::vector<MenuNode> children;
  bool drop_down = false;
};

// Builds the main window's menu bar (replacing one shown); commands post menu messages and
// are what the script's `menu N` and `hover N` steps act on. Hovering an entry shows its
// help text in the first status field.
void set_menu_bar(const std::vector<MenuNode>& bar);
void set_menu_state(int32_t key, bool greyed, bool checked, bool make_toggle);
// The menu bar as shown: one line a position, two blanks of indent a level: the text, then
// " #command", " greyed", " [x]" or " [ ]" for toggles, " key X" for a mnemonic, and
// separators as "-".
std::string menu_bar_dump();
// A pop-up menu at (x, y) pixels of the drawing area; the chosen command, 0 for none.
// Only a person answers it (the facade takes a script's answer itself).
int32_t popup_menu(const std::vector<MenuNode>& menu, int32_t x, int32_t y);

struct ToolNode {
  int32_t key = 0;
  std::string tip;
  int32_t command = 0;
  bool separator = false;
  bool hidden = false;
  int32_t standard = -1;       // a standard picture: 0 delete, 1 open, 2 save, 3 preview, 4 find, 5 print
  std::string image;           // or image bytes (PNG, BMP) holding `count` pictures side by side
  int32_t count = 1, index = 0;
};
void set_toolbar(const std::vector<ToolNode>& buttons);
void set_tool_hidden(int32_t key, bool hidden);
// The toolbar as shown: one line a button, "#command tip" or "-", hidden ones with " hidden";
// a picture of the program's own adds " picture R,G,B", the colour at its centre.
std::string toolbar_dump();

// The main window placed at fractions of the screen (0 keeps the size or place).
void place_main_window(double x, double y, double width, double height);
void set_main_cursor(int32_t shape);  // 0 arrow, 1 cross, 2 sizing across, 3 sizing up and down
void set_main_background(int32_t bgr);
// Window icons from image bytes (PNG, BMP): the main window's (handle 0) or a text window's;
// whether one is set.
void set_window_icon(int32_t handle, const std::string& image);
bool window_has_icon(int32_t handle);
// A dialog window moved to fractions of the screen.
void place_dialog(int32_t dialog, double x, double y);
// The main window's menu, toolbar and status parts are gone (the window closed).
void forget_main_window();

// Text windows, numbered with the kit's other child windows (from 1). Closing one by the user hides it and posts a close request
// with its handle; typing a line and Enter posts a key message with the handle and keeps
// the line for take_typed_line.
int32_t open_text_window(const std::string& caption, double x, double y, double width, double height,
                         bool popup, const std::string& face, int32_t points);
bool text_window_open(int32_t handle);   // false once the user closed it
bool text_window_known(int32_t handle);
void text_window_close_box(int32_t handle);  // as the window manager's close box does
void close_text_window(int32_t handle);
void text_window_append(int32_t handle, const std::string& line);
std::string text_window_contents(int32_t handle);
std::string text_window_caption(int32_t handle);
void text_window_scroll(int32_t handle, int32_t line);
int32_t text_window_top_line(int32_t handle);
void text_window_front(int32_t handle);
void text_window_flash(int32_t handle);
// Lets the user type into the window (true) or not.
void text_window_accept_input(int32_t handle, bool on);
bool take_typed_line(int32_t handle, std::string& line);

// The kit's own choosers for a person (a script answers them in the facade).
int32_t choose_colour(const std::string& caption, int32_t start_bgr);  // negative on cancel
struct FontChoice {
  bool chosen = false;
  std::string face;
  int32_t points = 0;
  bool italic = false, underline = false, strike = false, bold = false;
};
FontChoice choose_font(const std::string& caption);
// Open or save: the chosen path, "" when cancelled.
std::string choose_file(bool save, const std::string& caption, const std::string& start_dir,
                        const std::string& filter, const std::string& proposed, bool must_exist);
// 1 OK, 2 Cancel, 6 Yes, 7 No.
int32_t message_box(const std::string& text, const std::string& title, int32_t buttons, int32_t icon);

// Drawing: a text's width, ascent and height in pixels for a font of the kit's family code
// (the pinned DejaVu faces), style bits and pixel size.
struct TextBox {
  double width = 0, ascent = 0, height = 0;
};
TextBox text_box(int32_t family, int32_t style, double pixels, const std::string& text);
// Sizes the main window so that its drawing area is width x height pixels.
void set_drawing_area(int32_t width, int32_t height);
// Repaints the drawing area from the picture it keeps (an expose).
void expose_drawing_area();
int32_t drag_distance();
// The clipboard: the system's, or under a script the kit's own (tests).
void set_clipboard(const std::string& text);
std::string clipboard();
// Text windows: the whole lines a mark covers, and the mark removed. A mark made with the
// mouse (or the script's `mark H from,to`, lines from 1) posts a release with the handle.
std::string text_window_marked(int32_t handle);
void text_window_unmark(int32_t handle);

// Makes the script's item-window steps (`mark`) known to the player.
void install_steps();
// Ends the item windows (tests between cases).
void reset();

}  // namespace kit::qt::items
