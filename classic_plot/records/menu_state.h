// The states of the menu items and toolbar buttons that follow what is loaded and plotted,
// and the status-bar layouts (menu_state.cpp), over the records of menu_module.h.
#pragma once

namespace tvm {

// The states of the data-dependent menu items and of the profile-fitting button, from the
// loaded files and the plot mode.
void modification_menus();
// The same items back to their state with nothing loaded (after a re-initialisation).
void redefinition_menus();
// Hides every button group that depends on the loaded file and empties the main window's
// picture.
void effacer_ecran();

// The status-bar layouts: the main window's six fields, the three of a mouse-picking mode,
// and those three blanked.
void general_status_bar();
void new_status();
void clear_status();

}  // namespace tvm
