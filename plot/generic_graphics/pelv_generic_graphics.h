// The generic graphics mode of the plot program: a child window of the root window with its
// own menu, toolbar and message loop that draws curves which are not diffraction patterns,
// read from a generic data file (.gdf) or from the blocks of a sequential-results file
// (.seq), as polyline, histogram, polar or pie charts. Its state is Generic_Graphics_State in
// state/pelv_generic_graphics_state.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/core/messages.h"

namespace pelv {

// The window and its resources.
inline constexpr int32_t Generic_Menu = 30004, Generic_Toolbar = 30108;
inline constexpr int32_t Generic_Width = 1000, Generic_Height = 600;
inline constexpr int32_t Generic_Open = 40200, Generic_Reload = 40198, Generic_Close = 40203,
                         Generic_Print = 40201, Generic_Export_PS = 40195, Generic_Export_EMF = 40196,
                         Generic_Exit = 40205, Generic_Preferences = 40206;

// The curve choice of a sequential-results file.
inline constexpr int32_t Seq_Dialog = 175, Seq_X_Grid = 1633, Seq_Y_Grid = 1634, Seq_Title = 1635,
                         Seq_Legend_X = 1636, Seq_Legend_Y = 1637, Seq_Polyline = 1638, Seq_Histogram = 1639,
                         Seq_Polar = 1640;

// Runs the mode until Exit or the window's close request, then makes the root window the
// drawing target again and repaints it. With `ask_file` true a file is asked at once; false
// draws nothing; absent, the title screen.
void Generic_Graphics_Main(std::optional<bool> ask_file = std::nullopt);
// The two halves of the mode: the window opened and its first picture; one message of the
// loop, false when the mode ends (Exit, or the window's close request).
void Start_Generic_Graphics(std::optional<bool> ask_file);
bool Generic_Graphics_Message(const kit::Message& m);
// The command of a menu entry or toolbar button: 0 to go on, 1 after a failure or a cancel,
// -1 after Exit.
int32_t Generic_Graphics_Menu(int32_t command);
// Asks a file and reads it by its extension; 1 after a cancel or a failed reading, else 0.
int32_t Open_Generic_File();
// "ps" or "emf": the picture written to a file chosen in the save dialog.
void Export_Generic_Graphics(std::string_view kind);
void Draw_Generic_Title();
// The chart of plot_type ("polyl", "histo", "polar", "piech"; any other word draws nothing)
// on the window, or into the hard copy being made.
void Redraw_Generic_Plot();
void Print_Generic_Plot();
// White background, drawing units 0..1 over the window, polyline, no curve, every flag,
// legend and title blank.
void Reset_Generic_State();

// The readers: true when the reading failed (its message has been shown).
bool Read_GDF_File(const std::string& file_name);
// With `fresh` false the curve choice opens again on the lists of the last reading, which is
// not read again (unless it failed or another file was read since).
bool Read_Sequential_Results(const std::string& file_name, bool fresh);

// The four charts, drawn into the selected graphics target.
void Plot_Generic_Polyline();
void Plot_Generic_Histogram();
void Plot_Generic_Polar();
void Plot_Generic_Pie();

// The data range of a chart kind: x from, x to, y from, y to (polar: 0 to the largest radius;
// pie: the slice values of curve 1).
std::array<float, 4> Generic_Data_Range(std::string_view plot_type);
// The four characters from the last "." of the file part of a name, lower-cased ("" without).
std::string Generic_Extension(std::string_view name);
// The output name of an export: the file part's last dot keeps the name and takes the kind,
// a name without a dot gets "." and the kind appended.
std::string Generic_Export_Name(std::string_view name, std::string_view kind);

}  // namespace pelv
