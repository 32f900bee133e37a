// The detector viewer ("2D mode"): a child window with the numor panel beside an image pane,
// its own message loop, the contour images of detector frames and of sections of a
// reciprocal-space grid, the omega scan and cross-section charts, and its toolbar. The state
// it shares is Detector_Viewer_State (state/pelv_detector2d_state.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "murvlib/murv_math_3d.h"
#include "plot/state/pelv_detector2d_state.h"

namespace pelv {

// Controls of the numor panel (dialog 165) that the viewer switches as groups.
inline constexpr int32_t Numor_Panel = 165;
inline constexpr int32_t Viewer_Toolbar = 30107;
inline constexpr std::array<int32_t, 14> Panel_Search_Controls = {1627, 1628, 1579, 1578, 1582, 1583, 1584,
                                                                  1648, 1649, 1650, 1651, 1652, 1653, 1654};
inline constexpr std::array<int32_t, 18> Numor_Info_Controls = {2023, 2017, 2019, 2021, 1585, 2022,
                                                                2016, 2018, 2020, 2024, 1586, 1587,
                                                                1588, 1641, 1589, 1596, 1591, 1590};

// Toolbar commands.
namespace detector_cmd {
inline constexpr int32_t contour = 40189, omega_scan = 40190, cross_section = 40181, plot3d = 40182;
inline constexpr int32_t linear = 40183, logarithmic = 40185, square_root = 40184;
inline constexpr int32_t rectangle = 40186, line = 40187;
}  // namespace detector_cmd

// ---- Window and loop ---------------------------------------------------------------------

// Runs the whole viewer: opens its window, serves every message of the program until the
// window is closed, then hands the main window back in the mode "none".
void Detector2D_Main();
// The loop alone: every message of the program until the viewer window is closed.
void Detector2D_Loop();
// One message of the viewer's loop (the message is main_loop.msg_record); false once the
// viewer window was closed and the loop must end.
bool Detector2D_Dispatch();
// The viewer window opened, its panel and status bar set, the title page drawn.
void Detector2D_Open();
// Closes the child windows and the viewer and returns the program to the mode "none".
void Detector2D_Exit();
// The three centred lines shown in the image pane before anything is drawn.
void Draw_Detector_Title_Page();
// The years of the panel's Year combo: "----", then 1973 up to `current_year` (at most 100).
std::vector<std::string> Detector_Year_List(int32_t current_year);

// Graph frames: Set_Graph_Frame stores the fields given and keeps the others.
struct Graph_Frame_Fields {
  std::optional<std::array<float, 4>> area, units, pg_area, pg_units;
  std::optional<std::array<float, 2>> spare, pg_z;
};
void Set_Graph_Frame(int32_t frame, const Graph_Frame_Fields& fields);
Graph_Frame Get_Graph_Frame(int32_t frame);
// Every field of the frame set to the pair (0, 1).
void Clear_Graph_Frame(int32_t frame);

// ---- Images --------------------------------------------------------------------------------

// Draws the window x1..x2, y1..y2 (pixels, or r.l.u. in map mode) of `image` as a contour
// plot by the contour preferences into the image pane.
void Draw_Detector_Image(float x1, float x2, float y1, float y2);
// The contour image of the current frame (or of all frames), or in map mode a section of
// the reciprocal-space grid, with its title and the intensity scale, drawn.
void Plot_Detector_Contour();
// The cut or projection of the grid in the map view as `image` with its axes and window.
void Build_Reciprocal_Section();
// The title of the image Plot_Detector_Contour builds.
std::string Detector_Image_Title();
// The intensity scale applied in place: 1 natural logarithm of values of at least 1, 2 square
// root of positive values; every other value of those scales becomes 0.
void Apply_Intensity_Scale(std::span<float> values, int32_t scale);

// ---- Reciprocal-space grid -----------------------------------------------------------------

// The hkl map of the current numor: limits, steps, binning, means and gap filling; six lines
// of it go to `out`.
void Build_Reciprocal_Grid(std::ostream& out);
void Build_Reciprocal_Grid();
// The grid from any source of h, k, l (Build_Reciprocal_Grid gives the numor's geometry):
// pixel a (1..nv, vertical) and b (1..nw, horizontal) of frame f lies at hkl_of(a, b, f); its
// count is counts((b - 1) nv + a, f). Without a source, or with no pixel, nothing changes.
struct Grid_Input {
  int32_t nv = 0, nw = 0, nf = 0;
  std::array<float, 3> hkl_min{}, hkl_max{};
  const fio::Array<float, 2>& counts;
  std::function<bool(int32_t, int32_t, int32_t, murv::Vec3f&)> hkl_of;
};
void Build_Grid_From_Hkl(const Grid_Input& input, std::ostream& out);
// Inner cells of hkl_grid below 0.001 take the mean of their six face neighbours (read from
// a copy, so that filled cells do not feed each other); cells on the faces are kept.
void Fill_Grid_Gaps();

// ---- Charts ---------------------------------------------------------------------------------

// The cross-section values (display mode 0) or the omega scan (display mode 1).
void Calc_Scan_Plot_Values();
// The chart of the display mode, drawn into the graphics target selected.
void Draw_Scan_Plot();

// ---- Toolbar and redraw ----------------------------------------------------------------------

void Detector_Menu_Command();
void Refresh_Detector_View();
// The brightest count of the current numor (frames outer, pixels inner, the first strictly
// greater wins) into max_pixel and max_frame; false when there is no numor or no count.
bool Find_Brightest_Pixel();

// ---- The numor panel ------------------------------------------------------------------------

// A field changed in place in the panel: the instrument, the read range, the space, the
// instrument-settings box.
void Detector_Field_Changed();
// The numors of the listing of the data directory; with keep the read range stays.
void Scan_Data_Directory(bool keep);
// The pixels, axes and image of the chosen detector (or of the instrument file's).
void Setup_Detector_Image();
// The panel's push buttons: files, search, reading, UB matrix, preferences and browsing.
void Load_Detector_Numors();
// The eighteen numor-information controls on or off.
void Enable_Numor_Fields(bool on);
// The position of the numor in the list read (0 when absent); when found the frame is 1 and
// the frame count that numor's.
void Find_Numor_In_List(int32_t numor, int32_t& position);
// The frame buttons by the frame shown, and the angles of the frame.
void Show_Frame_Angles();
// The numor's header, title, reflections, angles and scan; its UB matrix and the detector
// geometry handed to the single-crystal geometry.
void Show_Numor_Info();

// ---- Mouse and 3-D surface -----------------------------------------------------------------

void Detector_Mouse_Event();
// The zone as a surface in the 3-D child window, turned and zoomed in a loop of its own until
// that window is closed.
void Plot_Detector_Surface3D();

// Drawing into a window through its own off-screen bitmap (the image pane's or the cross-
// section window's): a new bitmap of the window's size selected, and then put on the window.
void Begin_Window_Bitmap(int32_t window);
void End_Window_Bitmap(int32_t window);
// The bitmap of the cross-section window, or else of the image pane.
int32_t& Window_Bitmap(int32_t window);

// The current numor of the list, or none.
murv::SXTAL_Numor* Current_Detector_Numor();

}  // namespace pelv
