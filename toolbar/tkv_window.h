// The launcher's window: the main routine, the window with its menus, buttons and status
// bar, the event loop, the About box and the dialogs, over the kit's resource facade.
#pragma once

#include <string>
#include <vector>

#include "kit/core/resources.h"

namespace tkv {

const kit::ResourceSet& tkv_resources();
// Fills Toolbar_Ui with the kit's calls.
void bind_toolbar_ui();
void Open_Toolbar_Window();
void Toolbar_Event_Loop();
// The close box's question, then the editor's about its unsaved text; true when the user quits.
bool Confirm_Toolbar_Exit();
void Toolbar_About();
void Toolbar_Settings_Dialog();
// The whole run after the kit has started.
int Toolbar_Main(const std::vector<std::string>& args);

}  // namespace tkv
