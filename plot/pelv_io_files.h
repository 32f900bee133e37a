// File input and output of the plot program. Here: the preferences file (tvplot050.set),
// the recent-files list (tavimore.mlf) with its menu items, and the program reset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelv {

// The File menu items of recent-file entries 1 to 5.
inline constexpr int32_t Recent_File_Items[5] = {40038, 40067, 40068, 40069, 40070};
// Menu items and status-bar parts the reset touches.
inline constexpr int32_t View_Target_Item = 40111;
inline constexpr int32_t HklGen_Dialog = 156;
inline constexpr int32_t Clipboard_Dialog = 128;

// Where the preferences file is written: on Windows the current directory for "local", else
// Suite_Dir (Startup_Dir when it is blank); on Linux and Mac HOME/.kvh whatever the scope.
// The directory and the name are joined whole, never cut.
std::string preferences_file_path(std::string_view scope);

// Writes the 59-line preferences file (HOME/.kvh is made first where it is the place). error
// is true at entry and false once the whole file is in place; a file that cannot be written
// gives "Unable to write setting file" and leaves an older file as it was.
void Write_Preferences_File(bool& error, std::string& message, std::string_view scope);
// Reads the preferences file at the trimmed path. error is false only when the last line was
// read; otherwise message says which read failed, and the fields read before keep their new
// values. An older file without the refinement-program and console-prefix lines is read too.
void Read_Preferences_File(std::string_view path, bool& error, std::string& message);

// The recent-files list in Startup_Dir: read at start-up (entries beyond the file's lines keep
// their values), saved when the program ends (a list that cannot be saved is lost without a
// word), and shown in the File menu ("1. name", or "1. <Empty>" disabled for "-").
std::string recent_files_path();
void Read_Recent_Files();
void Save_Recent_Files();
void Update_Recent_Files();

// Empties every loaded slot and returns the profile-related state to what it is after
// start-up; the recent files and the preferences are kept.
void Reset_Profiles();

}  // namespace pelv
