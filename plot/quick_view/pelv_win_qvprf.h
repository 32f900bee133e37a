// The quick view: a small child window of the main window that leafs through the .prf files
// of one directory, zooms into the file shown with a rubber band and hands that file over to
// the main window. Its state, with the profile it shows outside the slots, is QuickView_State
// in state/pelv_win_qvprf_state.h.
#pragma once

#include <cstdint>
#include <string>

namespace pelv {

inline constexpr int32_t QuickView_Toolbar = 30105;
inline constexpr int32_t QV_Select_Directory = 40127, QV_Previous = 40103, QV_Next = 40131, QV_To_Main = 40126,
                         QV_Close = 40114;
inline constexpr int32_t Quick_View_Item = 40030;  // "Quick View PRF" of the File menu
inline constexpr int32_t QV_Progress_Dialog = 120, QV_Progress_Bar = 1221;
inline constexpr int32_t QV_Width = 400, QV_Height = 300;

// Opens the window (toolbar 30105, a status bar of two parts) with leafing and the hand-over
// greyed, and draws the empty screen.
void Open_QuickView_Window();
// Handles the message the loop stored in main_loop.msg_record for the quick-view window.
void ihand_winqvprf();
// Draws QV_Pattern for x from xmin to xmax and y from ylow to yhigh (data units) into a new
// QV_Bitmap, which is then put on the window.
void Draw_QuickView(float xmin, float xmax, float ylow, float yhigh);
// The picture before a directory is chosen: "Select the directory to view".
void Draw_QuickView_Empty();

// The status-bar text of file i of n: "(  3 / 12 )".
std::string QuickView_Position_Text(int32_t i, int32_t n);

}  // namespace pelv
