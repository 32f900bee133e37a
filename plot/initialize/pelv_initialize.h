// Start-up configuration of the plot program: its identity texts, the operating-system word
// with the tool programs and program names of that system, the names of its settings files
// (init_configure), then the suite and settings directories, the last working directory and
// the last refinement job from the other programs' settings files (Init_Environment). The
// fields live in state/pelv_initialize_state.h (Startup_Configuration).
#pragma once

#include <cstdint>
#include <string>

namespace kit {
struct ResourceSet;
}

namespace pelv {

// The program's resources (menus, dialogs, strings), compiled into it.
const kit::ResourceSet& tavimore_resources();

// Fills the identity texts, the system's tables, Startup_Dir, Pref_File_Name and the recent
// files. An unknown system shows "Fault: Unknown Operating System " and ends the program
// (fio::ProgramStop), as does a version text without ".".
void init_configure();

// Finds Suite_Dir (the stored one, else KORVALIN; when neither names a folder, the box
// "Warning" and a blank Suite_Dir, and no settings file is read) and Settings_Dir (Suite_Dir
// on Windows, HOME/.kvh elsewhere, made when missing), then restores Last_Dir from tkv.set or
// tavimore.dir (changing the current directory to it) and Last_Job from korvalin.dir.
// Problems are shown in boxes; it never ends the program.
void Init_Environment();

// Writes Settings_Dir/tavimore.dir: the one line Last_Dir, trimmed. The caller sets Last_Dir
// (the current directory when the program ends); a file that cannot be written is left as
// it was and nothing is reported.
void write_directory_file();

// The operating-system word init_configure uses instead of asking the kit ("WIND", "LINU",
// "MACO" or any other text for an unknown system); blank: ask the kit. Tests set it.
std::string& os_word_override();

// Shows the loaded, selected dialog modally and waits for OK (true), Cancel or a close
// request (false). The caller unloads it.
bool Run_Modal_Dialog(int32_t dialog);

// A path in the settings directory: trimmed Settings_Dir, the separator and the name.
std::string settings_file(const std::string& name);

}  // namespace pelv
