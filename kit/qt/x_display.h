// The X display under the xcb platform: its connection, its atoms and its window manager.
#pragma once

#ifdef KIT_HAVE_XCB
#include <xcb/xcb.h>

namespace kit::qt {

// The connection to the program's X display; null off the xcb platform.
xcb_connection_t* x_connection();

// The atom named `name`. With `only_if_exists`, XCB_NONE while the server has no such atom
// (a property nobody has set yet); else the atom is made when it does not exist.
xcb_atom_t x_atom(xcb_connection_t* c, const char* name, bool only_if_exists);

// Whether a window manager runs on the display: a root window names its check window, and
// that window names itself (a manager that ended leaves the root's property behind).
bool window_manager_on_display();

}  // namespace kit::qt
#endif
