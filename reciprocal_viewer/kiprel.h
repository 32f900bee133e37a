// Routines of the reciprocal-space viewer kiprel over its state record (kiprel_state.h):
// the input file and the data files it names, the plot frame and the node estimators, the
// two-dimensional section drawing, and the resolution-circle and zone-axis dialogs.
#pragma once

#include <cstdint>
#include <functional>

#include "kit/core/messages.h"
#include "kit/core/resources.h"
#include "reciprocal_viewer/kiprel_state.h"

namespace kiprel {

// Resource numbers of the dialogs built here.
namespace ctl {
inline constexpr int32_t circle_row_template = 101;
inline constexpr int32_t circles_dialog = 103, d_min_field = 1005, circles_grid = 1009;
inline constexpr int32_t zone_dialog = 105, zone_text = 1034;
inline constexpr int32_t cells_dialog = 106, cell_grids_grid = 1035, move_cells_grid = 1036, cells_exit = 1037;
}  // namespace ctl

const kit::ResourceSet& kiprel_resources();

// Reads `cfl_file` and the files it names into the viewer state; read_failed -1 on failure,
// each failure shown in one error box.
void Read_Reciprocal_Cfl();

// The plot frame of the section spanned by u1 and u2 (reciprocal-lattice units) in cell:
// M maps indices to orthonormal coordinates (1/angstrom) with M.u1 along +x and M.u2 in the
// x-y plane, y >= 0. Sets mark_unit to 0.7 |u1|.
fio::Mat3f Plot_Frame_Matrix(const Vec3f& u1, const Vec3f& u2, const murv::Crystal_Cell& cell);
// Nodes of the section through the origin spanned by u1 and u2 with d >= d_min (angstrom);
// the count kept. A search box without nodes sets read_failed -1.
int32_t Estimate_Reflections(const Vec3f& u1, const Vec3f& u2, float d_min);
// Every node within d_min, and points_3d from hkl_list.
void Estimate_Reflections_3D();
// Index ranges and initial layers of the view axes from hkl_list.
void Set_Index_Ranges();

// The section's scale and graphics units for the main window's size.
void Scale_Section_To_Window();
// The two-dimensional picture into the current drawing target.
void Draw_Reciprocal_Section();
void Draw_Axes_Legend();

// Dialog 103: d_min and the resolution circles.
void Resolution_Circles_Dialog();
// Dialog 105: 0 a zone was set (view_axis 4), 1 no basis within d_min, -1 cancelled or
// fewer than three numbers.
int32_t Zone_Axis_Dialog();
// Tests: sees every message of the two dialogs after it was served, the dialog selected.
std::function<void(const kit::Message&)>& dialog_probe();

}  // namespace kiprel
