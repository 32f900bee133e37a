// The "Preferences" dialog of the plot program: its frame with eight tab pages, the first
// page chosen by the graphic mode, its own message loop, the working copy of the colours and
// styles that Apply moves into the live preferences, the buttons that save and load the
// preferences file, the environment page with its file and folder choosers, and the seven
// graph pages with their immediate reactions. Its state is Preferences_State in state/pelv_preferences_state.h.
#pragma once

#include <cstdint>

#include "kit/core/messages.h"

namespace pelv {

inline constexpr int32_t Preferences_Dialog_Id = 115, Preferences_Tab = 1075;
inline constexpr int32_t Page_Profiles = 116, Page_Graph2D = 111, Page_Prf = 117, Page_Contour = 125,
                         Page_Graph3D = 112, Page_Surface = 114, Page_QuickView = 113, Page_Environment = 118;
// The pages in the order of their tabs.
inline constexpr int32_t Preference_Pages[8] = {Page_Profiles, Page_Graph2D, Page_Prf,        Page_Contour,
                                                Page_Graph3D,  Page_Surface, Page_QuickView, Page_Environment};
inline constexpr int32_t Pref_Apply = 1, Pref_Exit = 2, Pref_Save_Global = 1076, Pref_Save_Local = 1321,
                         Pref_Load_Local = 1393;

// Runs the dialog until Exit or a close request; parent is the window it is loaded over (0
// for none). While it is open its loop takes every message of the program and serves only
// the repaint of the main window; what was not applied is dropped at the end.
void Preferences_Dialog(int32_t parent = 0);
// Shows the first page by the graphic mode: "none" the environment, "single" and "multi" the
// 2-D graph (the .prf page with a .prf profile loaded), each view its own page with the tabs
// of the profile and .prf pages disabled; the quick-view page while the quick view is open.
void Preferences_First_Page();
// The push button m names: Apply, the save and load buttons, the choosers of the environment
// page and the colour buttons of the graph pages.
void Preferences_Pages(const kit::Message& m);
// Takes the working copy from the live preferences and fills every page from it.
void Fill_Preferences_Pages();
// The immediate reaction of a page to the change of one of its fields.
void Preferences_Field_Changed(const kit::Message& m);
// Fills the calculated-profile page. A .prf profile flagged as loaded whose slot is 0 or past
// the loaded slots stops the program.
void PutFieldSubD_Pref_PRF();
// Colours every swatch of the graph pages from the working copy.
void Colour_Preference_Swatches();

}  // namespace pelv
