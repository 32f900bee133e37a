// The dialogs of the classic plot program that set the look of the plot: line style, pen
// width, colours and markers (with the same-for-all question), the plot options, the plot
// ranges and extrema, the frame, graduations, grid, legends and tic rows, the legend
// positions and the reflection labels. Each runs modally, leaves click_on_ok (or its own
// flag of change) and puts the accepted values into the program's store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/front_items/front_items.h"

namespace tvm {

// Patterns.
void dialog_box_same_for_all(const std::string& name);
void dialog_box_select_style(int32_t n, int32_t k = 1);
void dialog_box_select_pen_width(int32_t n, int32_t k = 1);
void change_pattern_color();
void dialog_box_select_marker(int32_t n);

// Plot options.
void dialog_box_write_grad();
void orientation_box();
void dialog_box_3dlines_step();
void select_xy_line_value(const std::string& axis);

// Ranges.
void dialog_box_focus();
void dialog_box_zoom();
void new_dialog_box_zoom();

// Frame and decorations.
void dialog_box_frame_width();
void dialog_box_frame_features();
// The value label after a scroll bar follows the bar while it moves.
int32_t horiz_scroll_proc(kit::items::DialogItems& items, std::size_t index);
void dialog_box_graduations();
void dialog_box_grille();
void dialog_box_legende();
void dialog_box_tics_positions();

// Legends and reflection labels.
void select_legends_positions();
void reflexion_text_dialog_box1();
void reflexion_text_dialog_box_2t_d();
void reflexion_text_dialog_box2();
void reflexion_text_dialog_box3();

// Processing parameters.
void dialog_box_excluded_regions();
void dialog_box_peak_thresholds();

// Data-reading questions. The filter comes back as "description|pattern".
void dialog_box_format(std::string& filter);
void dialog_box_format_raw_data(std::string& filter);
void select_rietveld_format(std::string& filter);
// The microstructure plot a file of that kind draws: WHP_plot or ASS_plot.
void kvmic_dialog_box();

// Zero shift, shifts and offsets: they move the loaded data for good.
void dialog_box_zero_shifts();
void dialog_box_shifts();
// n: one pattern, or -1 for every displayed pattern.
void dialog_box_offsets(int32_t n);

// Which patterns, sections and detectors are drawn.
void new_dialog_box_select_files();
void dialog_box_select_sections();
void dialog_box_select_detecteurs();

// The X space of the loaded data.
void dialog_box_x_space();

}  // namespace tvm
