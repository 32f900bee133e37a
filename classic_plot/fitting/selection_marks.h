// What the peak fits' mouse selections share: the marks they draw over the plot (gone at
// the next redraw), the mouse procedure's dispatch, the data point of a click, the
// status-bar prompt, the closing of the windows a fit opened, and the ends of a selection.
#pragma once

#include <cstdint>
#include <string>

#include "kit/front_items/drawing.h"

namespace tvm {

class Surface;

// What an accepted click is in a selection: the first or second background point, a peak's
// top, or another click (a cross only).
enum class Selection_Click { First_Background, Second_Background, Peak_Top, Other };

// Draws the click at (x, y) of the plot on `sf`, open on the main window: a red cross; the
// first background point (its pixel kept in first_px, first_py), the line from it to the
// second; at a peak's top the bar from the background line slope·x + intercept (never below
// the frame) up to the click. Leaves the click's pixel in pixel_X, pixel_Y and gives the
// bar's base pixel (the frame's bottom for other clicks).
float draw_selection_click(Surface& sf, Selection_Click kind, float x, float y, float slope, float intercept,
                           float& first_px, float& first_py);

// The mouse procedure of a selection: a left click goes to `left`, a right click to
// `right`, a move shows the cursor's coordinates in the status bar; always 0.
int32_t selection_mouse_proc(const kit::items::MouseEvent& e, void (*left)(const kit::items::MouseEvent&),
                             void (*right)());

// The data point (x, y) of a click in the plot window; false for a click outside the plotted
// range, which the selection ignores.
bool selection_click_point(const kit::items::MouseEvent& e, float& x, float& y);

// The most peaks one selection takes.
inline constexpr int32_t max_selected_peaks = 15;

// A left click of a peak selection: while the selection is not full and inside the plotted
// range, its data point and the click's number in the selection (counted from 1); false for
// a click outside the range, and after the message (`box_title` its title) when the
// selection is full.
bool take_selection_click(const kit::items::MouseEvent& e, const std::string& box_title, float& x, float& y,
                          int32_t& click);

// The selection's prompt in the first field of the main window's status bar.
void selection_prompt(const std::string& text);

// Destroys window w when it exists and forgets it.
void close_fit_window(int32_t& w);

// The end of a selection given up: no fit again, the status bar back, the peaks dropped,
// the prompt cleared and the resolution window closed.
void end_selection();

// A selection ended before any peak: no fit, the profile-fitting menu item cleared, the
// general status bar and a redraw.
void no_peak_selected();

// After a fit of the selected peaks: the extrema of the new curves, the fit marked done (a
// next command fits again) and the general status bar.
void after_selection_fit();

}  // namespace tvm
