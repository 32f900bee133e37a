// The root window of the plot program: its message handler (commands, mouse routing by graphic
// mode and mouse operation, expose, resize and the exit sequence), the rule by which command
// failures are reported, the handlers of the text-editor window and the clipboard dialog, and
// the entry points of the mouse tools and the command tables that the handler calls. The handler's state is Root_Window_State in state/pelv_win_root_state.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelv {

// Commands of menu 30001 and toolbars 30101 to 30104 lie in this range; others do nothing.
inline constexpr int32_t First_Root_Command = 40002, Last_Root_Command = 40211;
inline constexpr int32_t Exit_Command = 40005;

// Handles the message the loop stored in main_loop.msg_record. After a confirmed exit it
// does not return: it throws fio::ProgramStop with status 0.
void ihand_winroot();

// The mouse routine a mouse message of the root window goes to in the present graphic mode
// and MoveMode: "" for none (mode "none" and any unknown mode word), else the routine's name.
// An unknown MoveMode in "single" or "multi" stops the program with
// "Fault: /pelv_win_root/Ihand_WinRoot/17 Unknown MoveMode ".
std::string_view Mouse_Route();

// The exit sequence of the exit command and of the close request: the directory file written,
// the question "Are you sure?" when Confirm_Exit asks for it (No returns), the recent files
// saved, the windows closed and the program ended (fio::ProgramStop, status 0).
void Exit_Tavimore();

// How a command shows the failure an operation returned with its flag and message:
// Report_Error shows the trimmed message unless it is exactly "Cancelled" (only trailing
// blanks are removed); Report_Always shows it in any case; Report_With_Prefix shows
// "ERROR: " and the message as it is, untrimmed. Nothing is shown when the flag is clear.
void Report_Error(bool error, std::string_view message);
void Report_Always(bool error, std::string_view message);
void Report_With_Prefix(bool error, std::string_view message);

// The text-editor child window: a push button 2 or a close request closes it.
void Handle_Child_Close();
// The modeless clipboard dialog 128: Clear empties its field 1264; Close or a close request
// unloads it.
void Handle_Modeless_Dialog();
inline constexpr int32_t Clipboard_Field = 1264, Clipboard_Clear = 1266, Clipboard_Close = 1267;

// ---- Entry points the handler calls, built by the mouse tools and the command tables.

// The rows of the command tables for a command of the range above, other than exit.
void Root_Command(int32_t command);
// The mouse routines of the 2-D modes by MoveMode (0 to 5) and of the mode "calculation".
void MouseMovement_Dispatch();
void MouseMovement_DragPlot();
void MouseMovement_SelExclReg();
void MouseMovement_OffsetAlign(std::vector<int32_t>& profiles);
void MouseMovement_ScalingY(std::vector<int32_t>& profiles);
void MouseMovement_ScalingX(std::vector<int32_t>& profiles);
// The mouse of the contour map and of the 3-D views.
void MouseMovement_graph2dcontour();
void MouseMovement_graph3d();
// The slots a contour zoom from y1 to y2 (vertical units of the map) takes: pattern numbers
// int(y + 0.5), or on a temperature axis at each end the slot whose temperature is just below
// (a falling series searched from its far end); not yet cut to the loaded slots.
void Contour_Drag_Slots(float y1, float y2, int32_t& first, int32_t& last);
// The slot whose stored intensity at the point just below x is nearest to y (a tie keeps the
// lower slot); 0 when no profile covers x.
void Find_Pointed_Pattern(float x, float y, int32_t& slot);
// Puts the first `count` (at most 28) listed reflections of the .prf profile, newest first,
// above the text of the clipboard dialog 128 (loaded and shown when it is not), with a line
// "---------" after the block.
void Show_Clipboard_Values(int32_t count, const std::array<int32_t, 28>& numbers);

}  // namespace pelv
