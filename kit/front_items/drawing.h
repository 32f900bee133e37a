// The drawing and event half of the item-style facade: pictures retained per window and
// direct drawing over them, bitmaps and the printer, pens, brushes and fonts, mouse
// procedures, the clipboard and file services.
//
// Positions are portions of the surface: x from 0 (left) to 1 (right), y from 0 (top) to 1
// (bottom). Colours are 0xBBGGRR; a background of -1 is transparent. Every surface records
// the kit's drawing list, so a window, a bitmap and a printed page drawn by the same
// painter hold the same commands.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/graphics.h"
#include "kit/core/writers.h"
#include "kit/front_items/front_items.h"
#include "runtime/status.h"

namespace kit::items {

// A surface being drawn on (0: none).
using Surface = int32_t;

// Retained pictures: a new one (cleared to the window's brush), the one kept reopened to add
// to it, and its end, which shows it; repaints replay it. Direct drawing goes over the shown
// picture and is gone at the next repaint.
Surface begin_picture(Window window);
Surface add_to_picture(Window window);
void end_picture(Surface surface);
Surface begin_direct(Window window);
void end_direct(Surface surface);
// The drawing list a window shows (its retained picture).
const gfx::DrawList& window_list(Window window);
gfx::Rgba window_pixels(Window window);
// Sizes the main window so that its drawing area is width x height pixels (tests and
// hard copies that must match a bitmap).
void set_drawing_size(Window window, int32_t width, int32_t height);
std::pair<int32_t, int32_t> drawing_size(Window window);

// Pens: colour, style and width; a width in portions (of the surface's height) scales with
// the surface, a width in pixels does not; neither gives 1 pixel.
namespace pen_style {
inline constexpr int32_t solid = 0, dashed = 1, dotted = 2;
}
void set_pen(Surface surface, int32_t colour, int32_t style = pen_style::solid, double width_portions = 0,
             int32_t width_pixels = 0);
// The brush that fills rectangles, circles and polygons until the next one; -1 fills nothing.
void set_brush(Surface surface, int32_t colour);
void set_font(Surface surface, int32_t font);

// A line; a missing end coordinate takes the start's.
void line(Surface surface, double x1, double y1, std::optional<double> x2, std::optional<double> y2);
// A rectangle; without its second x it is a square on the device (its height in pixels
// across).
void rectangle(Surface surface, double x1, double y1, std::optional<double> x2, double y2);
void circle(Surface surface, double x, double y, double radius);  // radius in portions of the height
void polygon(Surface surface, const std::vector<double>& xs, const std::vector<double>& ys);
void polyline(Surface surface, const std::vector<double>& xs, const std::vector<double>& ys);
// A text at its top-left corner in the surface's font.
void text(Surface surface, const std::string& text, double x, double y, int32_t colour, int32_t background = -1);
// Width and height of a text in the surface's font, in portions.
std::pair<double, double> text_extent(Surface surface, const std::string& text);

// --- mouse procedures -----------------------------------------------------------------
namespace mouse_code {
inline constexpr int32_t left_click = 512, middle_click = 1024, right_click = 2048, move = 4096,
                         left_drag = 32768, mark_drag = 131072;
}
// Keys and buttons held, as the procedures read them.
namespace mouse_keys {
inline constexpr int32_t left = 1, right = 2, shift = 4, control = 8, middle = 16;
}
struct MouseEvent {
  int32_t code = 0;
  int32_t x = 0, y = 0;          // the press, pixels of the window's client area
  int32_t end_x = 0, end_y = 0;  // the release (drags), else the press
  Window window = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // the ordered rectangle of the two
  int32_t keys = 0;
};
using MouseProc = std::function<int32_t(const MouseEvent&)>;
// Replaces the window's mouse procedure; only the events in `mask` reach it. A left drag is
// delivered on release past the system's drag distance, with a rubber band drawn meanwhile;
// a change of buttons or keys during the drag cancels it.
void capture_mouse(Window window, MouseProc proc, int32_t mask);
void release_mouse(Window window);
// Pixels of a window's client area as portions (the size at this moment).
std::pair<double, double> to_portions(Window window, int32_t x, int32_t y);
double x_to_portion(Window window, int32_t x);
double y_to_portion(Window window, int32_t y);
// Text windows: the lines marked by a mark drag, and the mark removed.
std::string marked_lines(Window window);
void cancel_mark(Window window);

// --- bitmaps and the printer ----------------------------------------------------------
int32_t make_bitmap(int32_t width, int32_t height);
Surface begin_bitmap(int32_t bitmap);
void end_bitmap(Surface surface);
const gfx::DrawList& bitmap_list(int32_t bitmap);
gfx::Rgba bitmap_picture(int32_t bitmap);
// Writes the bitmap as a BMP file, whole or not at all; false when it cannot be written (the
// file left alone), a file the program has loaded included (the runtime's write gate,
// fio::pass_write_gate), with the reason in save_problem().
bool save_bitmap(int32_t bitmap, const std::string& path);
// Why the last bitmap could not be written, for the program's box after the file's name: the
// system's reason ("No space left on device", "File too large") or the write gate's refusal.
// Blank after a bitmap written.
std::string save_problem();
// A page for the printer: on this system a PostScript file, whose name the print dialog
// asks (a script answers `answer 1 "file.ps"`); 0 when cancelled, or when the name reaches a
// file the program has loaded (refused by the write gate, which shows the refusal the
// program's way, before anything is drawn). end_print writes the page: ok, or the failure
// naming the file with the system's reason, the file left alone.
Surface begin_print(const std::string& caption = "Print");
fio::Status end_print(Surface surface);

// --- clipboard and files --------------------------------------------------------------
void copy_to_clipboard(const std::string& text);
std::string clipboard_text();
// Names of the files matching a pattern ("dir/*.dat"), sorted.
std::vector<std::string> list_directory(const std::string& pattern);
// Creation, access and write times as year, month, weekday (0 Sunday), day, hour, minute,
// second, millisecond; false, and the outputs unchanged, when the file cannot be read.
using FileTime = std::array<int32_t, 8>;
bool file_times(const std::string& path, FileTime& created, FileTime& accessed, FileTime& written);
bool copy_file(const std::string& from, const std::string& to);
int32_t delete_files(const std::string& pattern);  // the number deleted
// Starts a program from its command line (split into words, no shell); `wait` returns when
// it has ended. The kit's command codes: 0 started, 13 not.
int32_t start_program(const std::string& line, bool wait = false);

}  // namespace kit::items
