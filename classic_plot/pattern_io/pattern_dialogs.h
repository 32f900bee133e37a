// The questions the readers and writers of pattern files ask on the way, and the box shown
// while a file is read. Each runs modally (the reading box excepted) and leaves click_on_ok
// (or its own flag) and the accepted values in the program's store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/front_items/front_items.h"

namespace tvm {

// --- reading (reading_dialogs.cpp) ------------------------------------------------------
// A UXD file's intensities: cps true for counts per second.
void dialog_box_cps(bool& cps);
// The modeless box shown while a file is read ("read"), prepared ("process") or both.
void create_reading_data_box(const std::string& stage);
// The reading box's one label, kept while the box may be open.
const kit::items::DialogItems& reading_box_items();

// --- exports (export_dialogs.cpp) -------------------------------------------------------
// Export ranges into Theta_ini, Theta_fin (and Theta_step): format 1 for the refinement
// program's layout, 0 for Checkcell's; header 1 to write a header line.
void dialog_box_2theta_limits(int32_t& format);
void dialog_box_2theta_limits_xy(int32_t& header);
// The columns an XYN or XYY file takes (1 chosen, 0 not, one a pattern).
void save_colonnes_dialog_box(std::vector<int32_t>& sel_x, std::vector<int32_t>& sel_y);
void save_colonnes_yy_dialog_box(std::vector<int32_t>& sel_y);

}  // namespace tvm
