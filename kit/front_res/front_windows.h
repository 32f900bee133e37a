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
#include "kit/core/pg.h"
#include "kit/core/writers.h"

namespace kit::res {

// Toolbars: resource toolbar `toolbar` at `position` (1 top, 2 left, 3 right, 4 a second top
// row) of `window`, replacing the one there; 0 empties the position. Every change is logged
// "toolbar <window> <position> <toolbar>". A button's tip is its own tip= text, or else the
// string table's text under its command.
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
  bool gl = false;                                  // the drawing area shows the 3-D model
};
// Opens a drawing child window; its number. The pane dialog is loaded with it (selectable
// as any dialog, its messages carry its own number) and unloaded when the window closes.
// With `gl` the drawing area is a GL window of the same number: select_gl_window,
// draw_model and swap_gl_buffers show the 3-D model there (the projected picture where the
// platform has no GL), gl_window_picture and window_picture give what it shows, and 2-D
// drawing into it is refused; select_window and update_window still keep the graphics
// units for window_to_units. close_gl_window and close_drawing_window both close it.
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
// The same position in the data units of a plot frame drawn in the window (its plot box,
// linear or logarithmic axes).
gfx::Pt window_to_plot(int32_t window, int32_t x, int32_t y, const pg::Plot& plot);

// Off-screen bitmaps by handle (from 1): a white picture of width x height pixels, selected
// as the graphics target, put on a window at (x, y) pixels, destroyed. bitmap_picture is
// the picture with everything drawn so far.
int32_t create_bitmap(int32_t width, int32_t height);
void select_bitmap(int32_t bitmap);
void put_bitmap(int32_t bitmap, int32_t window, int32_t x, int32_t y);
void destroy_bitmap(int32_t bitmap);
bool bitmap_exists(int32_t bitmap);
gfx::Rgba bitmap_picture(int32_t bitmap);

// Common dialogs. Under a script each takes an `answer` step (the viewer a `close` step);
// each is logged with its title.
//
// File open with multiple selection: the directory and the names in it, as many as were
// chosen. A script answers `answer 1 "dir/a.dat" "dir/b.dat" ...` (full paths, as the
// platform's chooser gives them) or `answer 0`; one selection never spans two directories.
// Logged "files <title> | <filter>".
struct FileSelection {
  bool chosen = false;
  std::string directory;
  std::vector<std::string> names;
  // The selection as one text: the directory, then each name, each followed by a NUL.
  std::string joined() const;
};
FileSelection select_files(const std::string& filter, const std::string& title, const std::string& start_dir = "");
// The colour chooser: `colour` (0xBBGGRR) is the start colour and, when confirmed, the
// chosen one. A script answers `answer 1 COLOUR` or `answer 0`. Logged "colour <title>".
bool choose_colour(int32_t& colour, const std::string& title = "");
// The directory chooser: `directory` holds the start and, when chosen, the chosen directory
// (absolute); with `change_current` the current directory becomes it. A script answers
// `answer 1 "dir"` or `answer 0`. Logged as a file dialog with the directory flag.
bool select_directory(const std::string& title, std::string& directory, bool change_current);
// The hard-copy options dialog: driver, file name, paper and orientation in and out. A
// script answers `answer 1 DRIVER "file" PAPER ORIENTATION` with the words below, or `answer
// 0`. Logged "hardcopy <title> | <driver> | <file> | <paper> | <orientation>" (the values
// offered).
enum class HardCopyDriver : int32_t { Printer, PostScript, Eps, Svg, Hpgl, Dxf, Cgm, Bmp, Pcx, Png, Pdf, Wmf, Emf };
enum class Paper : int32_t { A4, Letter, A3 };
struct HardCopyOptions {
  HardCopyDriver driver = HardCopyDriver::PostScript;
  std::string file;
  Paper paper = Paper::A4;
  bool landscape = true;
};
const char* driver_word(HardCopyDriver d);  // printer postscript eps svg hpgl dxf cgm bmp pcx png pdf wmf emf
const char* paper_word(Paper p);            // a4 letter a3
bool hard_copy_options(HardCopyOptions& options, const std::string& title = "Hard copy options");
// A read-only text viewer that returns when it is closed (a script's `close` step closes
// it). Logged "viewer <title>". view_text_file shows a file; false when it cannot be read.
void view_text(const std::string& title, const std::string& text);
bool view_text_file(const std::string& path, const std::string& title);

// Dialog pieces of the selected dialog. Grid columns and cells hidden: they show nothing and
// take no input, and keep their values.
void put_column_hidden(int32_t field, int32_t col, bool hidden);
void put_cell_hidden(int32_t field, int32_t col, int32_t row, bool hidden);
// A picture field as a drawing target: select_picture_field makes it the graphics target at
// width x height pixels; update_picture_field draws what was drawn there since onto its
// picture and shows it; picture_field_picture is what the field shows.
void select_picture_field(int32_t field, int32_t width, int32_t height);
void update_picture_field(int32_t field);
gfx::Rgba picture_field_picture(int32_t field);

// Ends the windows' and bitmaps' state (finish() calls it).
void finish_windows();

}  // namespace kit::res
