// The drawing of the plot program: for now its preferences, the defaults of every colour,
// style, font and title (Default_Graph_Preferences), and the size convention of texts and
// markers, integers in thousandths of the drawing area.
#pragma once

#include <cstdint>
#include <string>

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
