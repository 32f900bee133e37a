// Routines of the reciprocal-space viewer kiprel over its state record (kiprel_state.h):
// the shell (settings, command line, main window, status bar, start screen), the event loop
// and its commands, the input file and the data files it names, the plot frame and the node
// estimators, the two-dimensional section drawing, the diffractometer angles and the
// three-dimensional view, the mouse, and the resolution-circle and zone-axis dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/graphics.h"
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
inline constexpr int32_t about_dialog = 122, about_version = 1180, about_date = 1181, about_credit = 1179;
inline constexpr int32_t main_menu = 30001, main_toolbar = 30101, toolbar_2d = 30102, toolbar_3d = 30103;
}  // namespace ctl

// Menu and toolbar commands.
namespace cmd {
inline constexpr int32_t about = 40005, help = 40006, open = 40007, export_ps = 40008, export_emf = 40009,
                         close = 40010, circles = 40012, obs = 40013, calc = 40014, diff = 40017,
                         edit_file = 40018, view_b = 40101, view_c = 40102, view_user = 40103, up = 40104,
                         points = 40105, absences = 40106, print = 40107, help_button = 40108,
                         cell_plot = 40109, down = 40110, circles_on = 40111, view_3d = 40112, exit = 40113,
                         view_a = 40114, edit_cfl = 40115, rotate_z = 40116, view_2d = 40117,
                         rotate_xy = 40118, zoom = 40119, translate = 40120, new_centre = 40122;
}

inline constexpr const char* version = "01.00";
inline constexpr const char* version_date = "April - 2009";

// ---- shell -----------------------------------------------------------------------------
// The whole program: settings, command line, window, event loop, settings written at exit.
int Reciprocal_Viewer_Main(const std::vector<std::string>& args);
// The settings file's name for the system, KORVALIN and HOME (reading spells it "Kipr.set"
// on Windows, writing "kipr.set": the same file there).
std::string Viewer_Settings_Path(bool for_writing);
void Read_Viewer_Settings();
void Write_Viewer_Settings();
void Read_Viewer_Command_Line(const std::vector<std::string>& args);
void Open_Viewer_Window();
void Set_Status_Bar_Labels();
void Show_Cell_Status(const murv::Crystal_Cell& cell);
void Show_Space_Group_Status(const murv::Space_Group& group);
void Show_Hkl_Status(int32_t h, int32_t k, int32_t l);
// The status texts, as written into their parts.
std::string Cell_Status_Text(const murv::Crystal_Cell& cell);
std::string Hkl_Status_Text(int32_t h, int32_t k, int32_t l);
void Draw_Title_Screen();
void Show_About_Box();

// ---- event loop and commands -----------------------------------------------------------
void Reciprocal_Viewer_Loop();
void Reciprocal_Viewer_Menu(int32_t command);
void Select_Cfl_File();

// ---- angles and the three-dimensional view ---------------------------------------------
void Angles_To_Reciprocal();
void Set_Cell_Axes_3D();
// The frame into `bitmap` (made the window's size when there is none) and onto the window.
void Draw_Reciprocal_3D();
void Clear_Drawing_Area();
// The frame into the current drawing target (what Draw_Reciprocal_3D puts on the bitmap).
void Draw_Reciprocal_3D_Frame();
// Palette index 1..20 of a value between vmin and vmax (20 steps).
int32_t Value_Colour_Index(float value, float vmin, float vmax);

// ---- mouse -----------------------------------------------------------------------------
void Reciprocal_Mouse_Move(const kit::Message& m);
// The indices of the first node drawn within 5 graphics units of (x, y), the view axis's
// index replaced by its layer.
std::optional<Vec3i> Node_Near(float x, float y);
void Plot_Node_Profile(const Vec3i& hkl, int32_t kind);
// The reference points near a node (in-plane position and intensity), at most 1000.
std::vector<std::array<float, 3>> Node_Profile_Points(const Vec3i& hkl);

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
