// The root window's message handler: commands to the command tables (the exit command here),
// mouse messages to the routine of the graphic mode and the mouse operation in progress,
// expose and resize to the drawing, and the close request to the exit sequence.
#include "plot/root_window/pelv_win_root.h"

#include <string>

#include "kit/front_res/front_res.h"
#include "kit/front_res/front_windows.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "plot/graphics/pelv_graphics.h"
#include "plot/initialize/pelv_initialize.h"
#include "plot/io/pelv_io_files.h"
#include "plot/state/pelv_graphics_state.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_main_state.h"
#include "plot/state/pelv_win_qvprf_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/errors.h"
#include "runtime/fstr.h"

namespace pelv {
namespace {

namespace res = kit::res;
namespace box = kit::qt::box;

// Mouse_Route decides and this function only matches the name it returns, so a routine added there
// needs a branch here too; a name with no branch drops the message silently. For example, mode
// "multi" with MoveMode 3 gives "MouseMovement_OffsetAlign", which is then called with the shared
// list.
void route_mouse() {
  const std::string_view routine = Mouse_Route();
  // A reference, not a copy: the three tools that take the list work on the one vector in
  // root_window, so a change one of them makes is still there at the next mouse message.
  std::vector<int32_t>& list = root_window.MouseProfileList;
  if (routine == "MouseMovement_Dispatch") MouseMovement_Dispatch();
  else if (routine == "MouseMovement_DragPlot") MouseMovement_DragPlot();
  else if (routine == "MouseMovement_SelExclReg") MouseMovement_SelExclReg();
  else if (routine == "MouseMovement_OffsetAlign") MouseMovement_OffsetAlign(list);
  else if (routine == "MouseMovement_ScalingY") MouseMovement_ScalingY(list);
  else if (routine == "MouseMovement_ScalingX") MouseMovement_ScalingX(list);
  else if (routine == "MouseMovement_graph2dcontour") MouseMovement_graph2dcontour();
  else if (routine == "MouseMovement_graph3d") MouseMovement_graph3d();
}

void command(int32_t number) {
  // Both ends belong to the range: 40002 and 40211 go on, 40001 and 40212 are dropped.
  if (number < First_Root_Command || number > Last_Root_Command) return;
  // The exit number lies inside the range, so it has to be picked out before the tables are asked.
  // Exit_Tavimore comes back when the user stays, and the return then ends the command.
  if (number == Exit_Command) {
    Exit_Tavimore();
    return;
  }
  Root_Command(number);
}

}  // namespace

std::string_view Mouse_Route() {
  // The mode word compares over its 20 characters, trailing blanks ignored.
  const fio::FStr<20>& mode = graphics_state.GraphicMode;
  // MoveMode counts in these two modes only; "calculation" goes to the dispatch routine whatever
  // its value.
  if (mode == "single" || mode == "multi") {
    switch (graphics_state.MoveMode) {
      case 0: return "MouseMovement_Dispatch";
      case 1: return "MouseMovement_DragPlot";
      case 2: return "MouseMovement_SelExclReg";
      case 3: return "MouseMovement_OffsetAlign";
      case 4: return "MouseMovement_ScalingY";
      case 5: return "MouseMovement_ScalingX";
      default: throw fio::ProgramStop("Fault: /pelv_win_root/Ihand_WinRoot/17 Unknown MoveMode ");
    }
  }
  if (mode == "calculation") return "MouseMovement_Dispatch";
  if (mode == "graph2dcontour") return "MouseMovement_graph2dcontour";
  if (mode == "graph3d" || mode == "graph3dsurf") return "MouseMovement_graph3d";
  // The empty name matches no branch of route_mouse, so the mouse does nothing in such a mode.
  return "";
}

void ihand_winroot() {
  const kit::Message& m = main_loop.msg_record;
  switch (m.kind) {
    case kit::MsgKind::MenuSelect: command(m.value1); break;
    case kit::MsgKind::MouseButDown:
    case kit::MsgKind::MouseButUp:
    case kit::MsgKind::MouseMove: route_mouse(); break;
    case kit::MsgKind::Expose: Repaint_Window(); break;
    case kit::MsgKind::Resize: Refresh_Graph(); break;
    case kit::MsgKind::CloseRequest: Exit_Tavimore(); break;
    default: break;
  }
}

// Up to the second return nothing has been closed, so a refusal leaves the session as it was. Past
// that point the function ends by throwing, so code after a call to it runs only when the program
// goes on.
void Exit_Tavimore() {
  Startup_Configuration& c = startup;
  c.Last_Dir = kit::os::current_directory();
  // Written before the question on purpose: the directory is kept even when the user stays.
  write_directory_file();
  // With Confirm_Exit clear the box is never shown; with it set, any answer but yes keeps the
  // program running.
  if (c.Confirm_Exit &&
      res::message_box(box::yes_no, box::icon_question, 2, "Are you sure?", "Exit") != box::answer_yes)
    return;
  if (!res::may_end_program()) return;  // an editor's text kept: the program goes on
  Save_Recent_Files();
  if (quickview.QV_Window > 0 && res::drawing_window_open(quickview.QV_Window))
    res::close_drawing_window(quickview.QV_Window);
  // The list is cleared after the loop, not entry by entry inside it, since erasing would
  // invalidate the iteration.
  for (const int32_t editor : root_window.Editor_Windows) res::close_child_window(editor);
  root_window.Editor_Windows.clear();
  root_window.window_open = false;
  res::close_main_window();
  throw fio::ProgramStop("", 0);
}

void Report_Error(bool error, std::string_view message) {
  if (!error) return;
  // Trimming comes before the comparison, so "Cancelled" padded with blanks stays silent too,
  // while "Cancelled by user" would be shown. Sequential_Run_Dialog reports its cancel with this
  // very word and its flag set.
  const std::string_view text = fio::trim_view(message);
  if (text == "Cancelled") return;
  murv::Show_Error_Box(text);
}

void Report_Always(bool error, std::string_view message) {
  if (error) murv::Show_Error_Box(fio::trim_view(message));
}

void Report_With_Prefix(bool error, std::string_view message) {
  // The view is copied into a string because a string_view cannot be joined to a literal with +.
  if (error) murv::Show_Error_Box("ERROR: " + std::string(message));
}

void Handle_Child_Close() {
  const kit::Message& m = main_loop.msg_record;
  // The value is compared only for a push button; a close request counts whatever value1 holds.
  if ((m.kind == kit::MsgKind::PushButton && m.value1 == 2) || m.kind == kit::MsgKind::CloseRequest) {
    // The editor the message names: several may be open, each closed by its own.
    Root_Window_State& w = root_window;
    res::close_child_window(main_loop.msg_window);
    // Taking the number out keeps Exit_Tavimore from closing this editor a second time; a number
    // not in the list changes nothing.
    std::erase(w.Editor_Windows, main_loop.msg_window);
  }
}

void Handle_Modeless_Dialog() {
  const kit::Message& m = main_loop.msg_record;
  if (m.kind == kit::MsgKind::PushButton && m.value1 == Clipboard_Clear) {
    // put_text names only the field, so the dialog it belongs to must be selected first.
    res::select_dialog(Clipboard_Dialog);
    res::put_text(Clipboard_Field, " ");
  } else if ((m.kind == kit::MsgKind::PushButton && m.value1 == Clipboard_Close) ||
             m.kind == kit::MsgKind::CloseRequest) {
    // unload_dialog takes no number and relies on the selection before it, hence the check that
    // the dialog is loaded. The shown flag below is cleared in either case.
    if (res::dialog_loaded(Clipboard_Dialog)) {
      res::select_dialog(Clipboard_Dialog);
      res::unload_dialog();
    }
    startup.Clipboard_Shown = false;
  }
}

}  // namespace pelv
