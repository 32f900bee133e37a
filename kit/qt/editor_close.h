// The user's close of an editor window on a file (res::open_text_window): once its changes are
// saved or given up the window goes at once, whatever the program does with the close request
// that tells it so; the program's close of it afterwards does nothing. And the script's close
// of a child window through the window manager, as by its title bar. Private to the backend.
#pragma once

#include <string>

#include "kit/qt/backend_impl.h"

namespace kit::qt {

// Text child window `handle` (titled `title`), closed by its user, goes: hidden now, deleted
// when the events are next taken, remembered as closed until the program closes it too.
void forget_closed_editor(Backend::Impl& impl, int32_t handle, const std::string& title);

// Text child window `handle`, an editor the program closed but its user kept (Cancel at the
// question), closed by its user now: it goes as above, and nothing is remembered, the program
// being done with it.
void forget_kept_editor(Backend::Impl& impl, int32_t handle, const std::string& title);

// The close of top-level window `w` asked as a window manager's pager asks it (as by the
// window's close button), or, with no manager, sent to the window as the manager sends it;
// false off an X display.
bool send_frame_close(QWidget* w);

// The script's close of a child window by the window manager:
//   frame-close N   child window N (of any kind: text, drawing, 3-D), or the main window for
//                   0, closed as by its title bar's close button: asked of the window
//                   manager (_NET_CLOSE_WINDOW) on
//                   an X display that has one, else sent to the window as the window
//                   system's close (WM_DELETE_WINDOW); the step
//                   ends once the window has taken the close (and asked its question, whose
//                   answer is the script's next step)
// True when taken; false for any other verb.
bool frame_close_step(Backend::Impl& impl, const ScriptStep& st);

}  // namespace kit::qt
