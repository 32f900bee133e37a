// The questions the readers and writers of pattern files ask on the way, and the box shown
// while a file is read. Each runs modally (the reading box excepted) and leaves click_on_ok
// (or its own flag) and the accepted values in the program's store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/front_items/front_items.h"

namespace tvm {

// --- reading (reading_dialogs.cpp) ------------------------------------------------------
// GSAS data: sets data_tof from the answer; clears Lecture_ok when it would mix the kinds
// on the plot.
void dialog_box_2theta_tof();
// An INSTRM = 11 file: normalised 1 for normalised data, 0 for raw counts.
void instrm11_data_type(int32_t& normalised);
// A UXD file's intensities: cps true for counts per second.
void dialog_box_cps(bool& cps);
// The modeless box shown while a file is read ("read"), prepared ("process") or both.
void create_reading_data_box(const std::string& stage);
// The reading box's one label, kept while the box may be open.
const kit::items::DialogItems& reading_box_items();

// --- the patterns drawn (pattern_selection.cpp) ----------------------------------------
// The patterns drawn, one box a pattern with its name after it.
void dialog_box_select_files();
// The items of either file dialog (with a name label after each box, or the name on the box)
// and the box's width: 20 patterns a column.
kit::items::DialogItems select_files_items(bool with_labels, int32_t& width);
// The run of a file dialog of `count` items that `fill` builds, `width` wide; the check box of
// pattern i is item first + stride (i - 1). OK sets the display flags, the count and the
// pattern on screen from the boxes (select_files); otherwise every pattern is counted.
void run_file_dialog(std::size_t count, int32_t width, int32_t first, int32_t stride,
                     const std::function<void(kit::items::DialogItems&)>& fill);

// --- exports (export_dialogs.cpp) -------------------------------------------------------
// Export ranges into Theta_ini, Theta_fin (and Theta_step): format 1 for the refinement
// program's layout, 0 for Checkcell's; header 1 to write a header line.
void dialog_box_2theta_limits(int32_t& format);
void dialog_box_2theta_limits_xy(int32_t& header);
// The columns an XYN or XYY file takes (1 chosen, 0 not, one a pattern).
void save_colonnes_dialog_box(std::vector<int32_t>& sel_x, std::vector<int32_t>& sel_y);
void save_colonnes_yy_dialog_box(std::vector<int32_t>& sel_y);

}  // namespace tvm
