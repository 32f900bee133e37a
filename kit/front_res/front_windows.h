// The resource-style facade's windows beyond the main window's own calls: toolbars at four
// positions of a window, command states shared by menu entries and toolbar buttons, cursor
// shapes, drawing child windows (menu, toolbars, status bar, retained picture, a side pane
// holding a resource dialog), off-screen bitmaps by handle, and mouse positions in user
// units. Window 0 is the main window; child windows are numbered from 1 and every message
// they send carries that number. A child window never closes by itself: a close request is
// a message, and the program closes the window.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/core/writers.h"

namespace kit::res {

// Toolbars: resource toolbar `toolbar` at `position` (1 top, 2 left, 3 right, 4 a second top
// row) of `window`, replacing the one there; 0 empties the position. Every change is logged
// "toolbar <window> <position> <toolbar>". Button tips are the string table's texts.
void put_toolbar(int32_t window, int32_t position, int32_t toolbar);
int32_t toolbar_at(int32_t window, int32_t position);
// The toolbar shown at a position, one button a line ("#40014 tip greyed", "-" a separator).
std::string toolbar_contents(int32_t window, int32_t position);

// A command's state in a window: one call sets its menu entry and its toolbar buttons.
void command_enable(int32_t window, int32_t command, bool on);
bool command_is_enabled(int32_t window, int32_t command);
void command_check(int32_t window, int32_t command, bool on);
bool command_is_checked(int32_t window, int32_t command);

// Cursor shapes over a window's drawing area, logged "cursor <window> <shape>".
enum class CursorShape : int32_t { Arrow = 0, Cross = 1, FourWay = 2, Busy = 3 };
void set_cursor(int32_t window, CursorShape shape);
CursorShape cursor_shape(int32_t window);

struct ChildWindow {
  std::string title;
  int32_t x = 0, y = 0, width = 600, height = 400;  // pixels
  int32_t menu = 0;                                 // resource menu, 0 for none
  std::vector<int32_t> status_parts;                // 1/10000 of the width each; none: no status bar
  int32_t pane_dialog = 0;                          // resource dialog in a fixed side pane
  int32_t pane_width = 0;                           // the pane's pixels; 0: the dialog's own width
};
// Opens a drawing child window; its number. The pane dialog is loaded with it (selectable
// as any dialog, its messages carry its own number) and unloaded when the window closes.
int32_t open_drawing_window(const ChildWindow& spec);
void close_drawing_window(int32_t window);
bool drawing_window_open(int32_t window);
void put_window_title(int32_t window, const std::string& title);
std::string window_title(int32_t window);
std::pair<int32_t, int32_t> window_position(int32_t window);
void window_status_parts(int32_t window, const std::vector<int32_t>& widths);
void window_status_text(int32_t window, int32_t part, const std::string& text);
std::string window_status_contents(int32_t window, int32_t part);

// Drawing in windows. select_window makes the window (0 the main one) the graphics target,
// sized as its drawing area; update_window replays what was drawn there since onto the
// window's retained picture (exclusive-or commands combine with it) and keeps the graphics
// area and units for mouse positions.
void select_window(int32_t window);
void update_window(int32_t window);
void draw_on_window(int32_t window, const gfx::DrawList& list);
gfx::Rgba window_picture(int32_t window);
std::pair<int32_t, int32_t> window_drawing_size(int32_t window);
// A mouse position (pixels of the drawing area) in the user units that were in force when
// the window was last updated.
gfx::Pt window_to_units(int32_t window, int32_t x, int32_t y);

// Off-screen bitmaps by handle (from 1): a white picture of width x height pixels, selected
// as the graphics target, put on a window at (x, y) pixels, destroyed. bitmap_picture is
// the picture with everything drawn so far.
int32_t create_bitmap(int32_t width, int32_t height);
void select_bitmap(int32_t bitmap);
void put_bitmap(int32_t bitmap, int32_t window, int32_t x, int32_t y);
void destroy_bitmap(int32_t bitmap);
bool bitmap_exists(int32_t bitmap);
gfx::Rgba bitmap_picture(int32_t bitmap);

// Ends the windows' and bitmaps' state (finish() calls it).
void finish_windows();

}  // namespace kit::res
