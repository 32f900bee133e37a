// The menu tree and the two toolbars of the main window: their definition at start-up
// (menus.cpp, toolbars.cpp, from the tables of menu_tables.cpp and toolbar_tables.cpp); the
// states that follow what is loaded are in records/menu_state.h.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/resources.h"

namespace tvm {

// Fills the 35 menu arrays once, before the main window exists: the tables, then the items
// built from the settings file (user files, user programs, web sites, the refinement
// program's help text) and the check mark of "Help Files (ON/OFF)".
void menu_definition();
// "Run ", the refinement program's path from the settings, " Rietveld program": the help
// text of menu item 917 and the tooltip of its button.
std::string refinement_program_help();

// Fill the two toolbars once, after the menus (the pictures loaded into their sets first).
void powder_toolbar_definition();
void single_crystal_toolbar_definition();
// The pictures of the toolbars, embedded in the program, by resource name (tests).
const kit::ResourceSet& toolbar_pictures();
std::string picture_name(const kit::BitmapRes& bitmap);

}  // namespace tvm
