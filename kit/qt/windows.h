// The resource-style windows of the kit, behind a header without Qt: toolbars from the
// resources at four positions of a window, command states shared by a menu entry and the
// toolbar button of the same number, cursor shapes, and drawing child windows (a menu,
// toolbars, a status bar, a retained picture, and a side pane holding a resource dialog).
// Window 0 is the main window; child windows take handles from the backend's shared count.
// Every message a child window sends carries its handle; a close request is only a message.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/core/writers.h"

namespace kit::qt::win {

// Toolbar positions of a window: 1 the top row, 2 the left side, 3 the right side, 4 a second
// row below the first.
inline constexpr int32_t toolbar_positions = 4;

// Puts resource toolbar `toolbar` at `position` of `window`, replacing the one there; 0
// removes it. Logged "toolbar <window> <position> <toolbar>". Tips come from the string
// table (the button's own tip= when the table has none).
void put_toolbar(int32_t window, int32_t position, int32_t toolbar);
int32_t toolbar_at(int32_t window, int32_t position);
// The toolbar at `position` as shown: one line a button, "#command tip", " greyed", " [x]"
// when checked, " hidden" when not shown; separators as "-".
std::string toolbar_contents(int32_t window, int32_t position);

// What a person sees of a command's pictures: whether its menu entry shows a picture, and
// the colour (0xBBGGRR) at the middle of its button's picture at `position` (-1: the button
// shows no picture, only its word).
bool menu_entry_shows_picture(int32_t window, int32_t command);
int32_t toolbar_picture_colour(int32_t window, int32_t position, int32_t command);

// A command's state in a window: its menu entry and its toolbar buttons together.
void command_enable(int32_t window, int32_t command, bool on);
bool command_is_enabled(int32_t window, int32_t command);
void command_check(int32_t window, int32_t command, bool on);
bool command_is_checked(int32_t window, int32_t command);

// Cursor shapes over a window's drawing area. Logged "cursor <window> <shape>".
enum class Cursor : int32_t { Arrow = 0, Cross = 1, FourWay = 2, Busy = 3 };
void set_cursor(int32_t window, Cursor shape);
Cursor cursor_shape(int32_t window);

struct ChildSpec {
  std::string title;
  int32_t x = 0, y = 0, width = 600, height = 400;  // pixels of the frame's inside
  int32_t menu = 0;                                 // a resource menu, 0 for none
  std::vector<int32_t> status;                      // status-bar parts, 1/10000 of the width
  int32_t pane_dialog = 0;                          // a resource dialog in a side pane, 0 for none
  int32_t pane_width = 0;                           // the pane's width in pixels, 0: the dialog's
  bool gl = false;                                  // the drawing area shows the 3-D model (GL)
};
// Opens a drawing child window: its handle. Logged "window open <handle> <title>". With `gl`
// the drawing area is a GL window of the backend's (same handle): the GL calls draw the 3-D
// model in it, 2-D drawing is refused, and window_picture() is the GL window's picture.
int32_t open_drawing_window(const ChildSpec& spec);
void close_drawing_window(int32_t handle);
bool drawing_window_open(int32_t handle);
void put_window_title(int32_t handle, const std::string& title);
std::string window_title(int32_t handle);
// The frame's place and the drawing area's size.
std::pair<int32_t, int32_t> window_position(int32_t handle);
std::pair<int32_t, int32_t> window_drawing_size(int32_t handle);
void window_status_parts(int32_t handle, const std::vector<int32_t>& widths);
void window_status_text(int32_t handle, int32_t part, const std::string& text);
std::string window_status_contents(int32_t handle, int32_t part);

// Drawing: a list replayed onto the window's retained picture (exclusive-or commands combine
// with what is there), a picture put at (x, y) pixels; exposes only copy the picture.
void draw_on_window(int32_t handle, const gfx::DrawList& list);
void put_picture(int32_t handle, const gfx::Rgba& picture, int32_t x, int32_t y);
gfx::Rgba window_picture(int32_t handle);

// A dialog's picture field showing a picture (a drawing target of the program), and what it
// shows now.
void show_field_picture(int32_t dialog, int32_t field, const gfx::Rgba& picture);
gfx::Rgba field_picture(int32_t dialog, int32_t field);

// The kit's own choosers when a person answers them (the facade answers scripts itself).
// Open with multiple selection: the chosen full paths, none when cancelled.
std::vector<std::string> choose_open_files(const std::string& title, const std::string& filter,
                                           const std::string& start_dir);
// The hard-copy options: an index into `drivers` and into `papers` (from 0), the file name
// and landscape or not; false when cancelled (the choice unchanged).
struct HardCopyChoice {
  int32_t driver = 0;
  std::string file;
  int32_t paper = 0;
  bool landscape = true;
};
bool hard_copy_dialog(const std::string& title, const std::vector<std::string>& drivers,
                      const std::vector<std::string>& papers, HardCopyChoice& choice);
// A read-only text in a window of its own; returns when the person closes it.
void view_text(const std::string& title, const std::string& text);

}  // namespace kit::qt::win
