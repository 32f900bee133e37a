// The help texts of the plot program: guides opened in the editor, guide windows (a whole
// file opened at a fixed line; one section of the program's own guide is in
// utilities/guide_window.h), the settings window, the About box, the help document and the
// no-data warning.
#pragma once

#include <string>

namespace tvm {

// The guide or news file of the docs folder in the editor, not waited for.
void edit_user_guide(const std::string& name);
// Whole guide and news files, each in its own window, which a new one replaces.
void korvalin_ins_affichage();
void windic_ins_affichage();
void treor_ins_affichage();
void lomerine_ins_affichage();
void tavimore_ins();
void tavimore_news();
void korvalin_news();
// The settings file in a window, or the defaults in effect when there is none.
void tavimore_set();
void text_about_tavimore();
// The program's help document opened by the desktop.
void tavimore_hlp();
void warning_no_file();

}  // namespace tvm
