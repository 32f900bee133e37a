// The pattern writers: the picked background and selected points, the extra pattern, the XY
// export, the constant-step INSTRM=0 export and the single-scan files with their buffer
// file, and the two multi-column layouts (XYN side by side, XYY with TAB cells). Every file
// is written whole through an atomic file; the two point files are appended to by
// rewriting them whole with the new block after their old lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvm {

// --- point lists and XY (point_writers.cpp) ----------------------------------------------
// The background points of slot Npat + sup, appended to a .BGR file.
void save_background_points();
// The selected points of slot Npat + sup, appended to a .PIC file with their abscissa in
// the other X spaces.
void save_selected_points();
// Pattern slot k as a two-column file (.XY) with a six-record header.
void save_as_sup_file(int32_t k);
// The pattern on screen over Theta_ini..Theta_fin; mode "CMD" (command files) names the
// file after current_file_name and asks nothing.
void save_as_xy_file(const std::string& mode);

// --- constant step and single scans (step_exports.cpp) ---------------------------------
// The pattern on screen resampled by the spline at a constant step, as an INSTRM=0 file;
// mode "CMD" takes the whole range and a step of (last - first)/(n - 11).
void save_as_instrm_0_file(const std::string& mode);
// One INSTRM=10 file per loaded scan and the buffer file that lists them.
void save_as_single_scans();

// --- multi-column files (multi_column_writers.cpp) ------------------------------------
void save_as_multi_file();
void save_as_xyy_file();

// --- what the writers share ------------------------------------------------------------
namespace writers {
// The XY export's name: the file name up to its last point, "_", its extension and ".XY"
// ("quartz.dat" gives "quartz_dat.XY", "run" gives "_run.XY"); the directory is kept.
std::string xy_output_name(std::string_view base);
// The file name up to its last point followed by suffix; the directory is kept.
std::string name_with_suffix(std::string_view base, std::string_view suffix);
// The count of an interpolated value: floor(v + 0.5) as a 32-bit integer.
int32_t rounded_count(float v);
// Writes content to path (after the file's present content when append); a failure shows a
// message box naming the file and gives false.
bool write_whole_file(const std::string& path, const std::string& content, bool append = false);
}  // namespace writers

}  // namespace tvm
