// The drawing of the plot program: its preferences and their defaults, the graphic modes of
// the main window, the 2-D plot with its limits, the window bitmap with the marks drawn over
// it, and the hard copies (print-outs and graphic files). Texts and markers are sized in
// thousandths of the drawing area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelv {

// Every drawing preference to its default, and the environment switches "Always save
// context" (false) and "Use internal text editor" (true); the program paths are left alone.
void Default_Graph_Preferences();

// A size in thousandths as the character width (size / 1000) and height (2 size / 1000),
// fractions of the drawing area.
float Milli_To_Unit(int32_t size);
float Milli_To_Unit2(int32_t size);

}  // namespace pelv

namespace pelv {

// The graphic modes of the main window. Each setter writes the mode word, puts MoveMode back
// to 0, shows the mode in status-bar part 5, sets the mouse messages, the cursor, the
// toolbars and the menu and toolbar item states of its mode; none of them draws.
void Set_Mode_None();
void Set_Mode_Single();
void Set_Mode_Multi();
void Set_Mode_Graph2DContour();
void Set_Mode_Graph3D();
void Set_Mode_Graph3DSurf();
// The calculation sub-mode n (0 none, 1 profile fitting, 2 peak detection, 3 background
// points, 4 generated reflections; any other value acts as 4).
void Set_Mode_Calculation(int32_t n);
// Empties the profile-fitting list: the cycles to 30, every other value and flag to 0.
void Clear_Peak_Lists();

// The trimmed mode word.
std::string Graphic_Mode();

// Toolbars and sub-menu numbers of the main window.
inline constexpr int32_t Toolbar_None = 30101, Toolbar_Single = 30102, Toolbar_Multi = 30103,
                         Toolbar_View = 30104;

}  // namespace pelv

namespace pelv {

// Everything the rebuild of the plot after a change of the loaded profiles does before it
// draws: in "calculation" the tool is left first; the full ranges (narrowed by the excluded
// regions at the sides when the preference asks), the view, the .prf layout, the .prf slot,
// the mixed x space and its menu items, then "single" (one profile, the calculation lists
// emptied) or "multi". Returns false, having changed nothing, when no profile is loaded.
bool Plot_ReMake_State();

// Fits the vertical view to the points strictly inside the present horizontal view and lays
// the .prf zone out again below them; no such point, or all of one height, changes nothing.
void Calc_Focus_Limits();

}  // namespace pelv

namespace pelv {

// ---- The 2-D plot ------------------------------------------------------------------------

// Rebuilds the plot after a change of the loaded profiles: the state of Plot_ReMake_State,
// then the 2-D plot over the full view; with no profile, the empty screen.
void Plot_ReMake();

// The 2-D plot of profiles 1..n for the view xmin..xmax, ymin..ymax (data units) into a new
// window bitmap, which is then put on the window. A range of zero width is widened by 1 % of
// its value (by 1 at 0) before scaling.
void plot_graph2d(int32_t n, float xmin, float xmax, float ymin, float ymax);

// The picture of plot_graph2d drawn into the selected graphics target, which it clears.
void Draw_Graph2D_Picture(int32_t n, float xmin, float xmax, float ymin, float ymax);

// Redraws the window in the present graphic mode with the present view; in "calculation"
// the overlay of the sub-mode follows on the window.
void Refresh_Graph();

// ---- The window bitmap, repaint, marks and cursor label ----------------------------------

// A full drawing of the main window begins: the window bitmap is made again at the window's
// present size and selected. During a hard copy the hard-copy target stays selected.
void New_Window_Bitmap();
// ... and ends: the main window selected and the bitmap put on it (nothing during a hard copy).
void Put_Window_Bitmap();

// Puts the bitmaps back on the main window (and on the quick view when it is open); in
// "calculation" the overlay of the sub-mode is drawn again on top.
void Repaint_Window();
// The picture of the program with no profile.
void Draw_Empty_Screen();
// The overlay of the present calculation sub-mode inside the plot frame with the present
// view, drawn into the selected target; nothing for sub-mode 0 or an empty list.
void Draw_Calculation_Overlay();
// The marks of the profile-fitting sub-mode for the view xmin..xmax, ymin..ymax: the ends of
// the fitting range with the background line between them, each picked peak with its line
// down to that background and its half-width points.
void Draw_Point_Marks(float xmin, float xmax, float ymin, float ymax);
// Thick red ticks of the listed reflections (numbers into the .prf profile's list) on the window.
void Highlight_PRF_Refl(int32_t count, const std::vector<int32_t>& list);
// Thick magenta lines of the listed generated reflections (numbers into their list) on the window.
void Highlight_HKLGen_Refl(int32_t count, const std::vector<int32_t>& list);
// A framed grey box of `count` text lines at the data point (x, y) on the window, `width`
// characters wide: 6 window units a character, 20 a line; the first line at the bottom.
void Draw_Cursor_Label(float x, float y, int32_t count, int32_t width, const std::vector<std::string>& lines);
// The program's name and version in blue at the lower right of the selected target.
void Draw_Program_Banner();

// ---- Printing and graphic files ----------------------------------------------------------

// "Print...": on Linux and Mac the picture as a PostScript file named in the hard-copy options.
void Print_Graph();
// "Save Graphic into file...": the format from dialog 122, the file from the hard-copy options.
void Save_Graphic_File();

inline constexpr int32_t Graphic_Format_Dialog = 122;
// Radio buttons of dialog 122 in the order of its six choices.
inline constexpr int32_t Graphic_Format_Radios[6] = {1020, 1021, 1022, 1023, 1024, 1285};

// ---- The views over several profiles (contour, 3-D, surface) ------------------------------

// The profiles' full horizontal range (narrowed by the excluded regions at the sides when
// the preference asks and something is left) into FullXmin..FullXmax and the view.
void Calc_Contour_Limits();
// Whether profiles first..last over xlow..xhigh form one grid: the x space must be "2theta",
// "TOF" or "mono", every profile must have the same x values, and there must be at least 4
// patterns and 10 points strictly inside the range. On success the grid and ContourYTitle are
// rebuilt ("Temperature" when the sample temperatures of all profiles rise or fall strictly);
// on failure error is set, message says why and the last grid stays.
void Check_Contour_Data(float xlow, float xhigh, int32_t first, int32_t last, bool& error, std::string& message);
// The contour map of the grid by the preferences' contour type, its frame from x xmin..xmax
// and slots first..last remembered for the mouse.
void Plot_Graph2DContour(int32_t n, float xmin, float xmax, int32_t first, int32_t last);
// Profiles 1..n as lines in 3-D, each cut to the shortest profile's points.
void Plot_Graph3D(int32_t n, float xmin, float xmax, float zmin, float zmax, float rotation, float elevation);
// The grid as a shaded surface.
void Plot_Graph3DSurf(float rotation, float elevation);

}  // namespace pelv
