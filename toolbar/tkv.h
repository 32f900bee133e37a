// The launcher toolbar tkv: its three state records (the start-up environment, the settings
// kept in tkv.set, the current job file), the settings file, the job file and the File
// menu's file types. The routines reach the window through Toolbar_Ui, a set of hooks the
// windowed program fills with the kit's calls and the tests with recorders, so this part
// builds and runs without a window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tkv {

struct Toolbar_Environment {
  std::string os_code = "LINU";  // "WIND", "LINU" or "MACO"
  char dir_separator = '/';
  std::string suite_dir;      // KORVALIN with a trailing separator, or ""
  std::string dim_file;       // suite_dir + "korvalin.dim"
  std::string settings_file;  // where tkv.set is read and written
  std::string help_dir;
  std::string docs_dir;
};

struct User_Tool {
  std::string label;  // 20 characters
  std::string path;   // kept whole
};

struct Toolbar_Settings {
  std::string editor, korvalin_program, tavimore_program, browser, pdf_viewer, ps_viewer;
  std::string behaviour;  // "onTop" or "Expose"
  std::string prefix;
  std::array<User_Tool, 4> tools;
  int32_t tool_count = 0;
  std::string last_directory;
};

struct Current_File {
  std::string working_dir;  // ends in the separator once set
  std::string file_name;    // without its directory
  std::string code;         // file_name up to its first dot
  std::string file_type;    // up to three characters after the first dot, "" when none
};

// Widths of the settings that are no file or folder; program paths and folders are kept whole.
inline constexpr size_t label_width = 20, text_width = 512, behaviour_width = 10;

// What the routines need of the window and the system's dialogs.
// The five numbers of korvalin.dim: four array sizes and the window fraction.
struct Dimension_Values {
  int32_t max_point = 50000, max_reflx = 20000, max_param = 300, max_overl = 2000;
  double shorten = 0.7;
};

struct Toolbar_Ui {
  std::function<void(int32_t field, const std::string& text)> status_text;
  std::function<void(int32_t command, bool enabled)> menu_state;
  std::function<void(int32_t command, const std::string& text)> menu_text;
  std::function<void(const std::string& text)> info_box;
  std::function<void(const std::string& title, const std::string& text)> error_box;
  // The file-open dialog: the chosen path (the process moved into its folder), or nothing.
  std::function<std::optional<std::string>(const std::string& filter, const std::string& title)> select_file;
  // The directory chooser preset with a directory: the chosen one (the process moved
  // there), or nothing.
  std::function<std::optional<std::string>(const std::string& start)> select_dir;
  // The dimension dialog (101) shown with the values: false on Cancel, else the values
  // taken back.
  std::function<bool(struct Dimension_Values& values)> dimensions_dialog;
  // The kit's help-file call: shows a document with the system's viewer for its kind.
  std::function<void(const std::string& path)> show_document;
  // Opens the kit's editor window on a file; its handle (above 0).
  std::function<int32_t(const std::string& file)> open_editor_window;
  // The "Run a Script" dialog (103): the field's text on OK, nothing on Cancel.
  std::function<std::optional<std::string>()> script_dialog;
  std::function<void()> settings_dialog;
  std::function<void()> about_box;
  // The toolbar window's left and top edges on the screen.
  std::function<std::pair<int32_t, int32_t>()> window_position;
  // A non-blank PDF viewer handed to the kit.
  std::function<void(const std::string& program)> pdf_viewer;
  // The end of the toolbar asked for: the editor's question about its unsaved text, whose
  // Cancel keeps the toolbar going; true to end.
  std::function<bool()> may_end;
};

Toolbar_Environment& environment();
Toolbar_Settings& settings();
Current_File& current_file();
Toolbar_Ui& ui();
// Tests: the system kind to take instead of the machine's ("WIND", "LINU", "MACO"; "" for
// the machine's own).
std::string& os_override();

// ---- settings (tkv.set) ----
void Read_Toolbar_Settings();
// "dialog_box" confirms in an information box; any other mode writes silently. False (after
// an error box naming the file) when the file could not be written; it then stays as it was.
bool Write_Toolbar_Settings(const std::string& mode);
void Refresh_Tools_Menu();
// The defaults of the settings for a system kind.
Toolbar_Settings default_settings(const std::string& os_code);
// The file's lines for the settings as they stand.
std::vector<std::string> settings_lines(const Toolbar_Settings& s);
// The settings file's rule for the environment and HOME.
std::string settings_path(const Toolbar_Environment& env, const std::string& home);

// ---- the job file and the file types ----
struct File_Type_Row {
  int32_t command;
  const char* menu_text;
  const char* counted;  // "" for the row that is never greyed
  const char* description;
  const char* pattern;
};
const std::vector<File_Type_Row>& file_type_rows();
// The filter text of one row: description + "|" + pattern + "|".
std::string file_type_filter(const File_Type_Row& row);
std::string general_file_filter();

// Splits a name at its first dot into code and (at most three characters of) type.
void split_file_name(const std::string& file_name, std::string& code, std::string& type);
void Set_Start_Directory(const std::vector<std::string>& args);
// Both false when the user cancelled or the name had no directory.
bool Select_Code_File();
bool Select_Code_File_Of_Type(const std::string& filter);
// The choosers' common end: takes a chosen full path into Current_File, type upper-cased.
bool Take_Chosen_File(const std::string& chosen);
void Clear_Code_File();
void Update_File_Type_Menu();
// The working-directory chooser (command 40043). True when a directory was chosen.
bool Select_Working_Directory();
// Information box when the file is newer or of another size than at the previous call.
void Check_File_Modified(const std::string& file_name);

// ---- the dimension file (korvalin.dim) ----
struct Dimension_File {
  std::vector<std::string> lines;  // every line read, or the five default lines
  Dimension_Values values;
};
std::vector<std::string> default_dimension_lines();
Dimension_File read_dimension_file(const std::string& path);
// The file's lines with the values written into their slices; nothing, with `error` naming
// the line and value, when a value does not fit its slice.
std::optional<std::vector<std::string>> dimension_lines(const Dimension_File& file, const Dimension_Values& v,
                                                        std::string& error);
// Reads environment().dim_file, shows the dialog and writes the file back on OK.
void Edit_Dimensions_File();

// ---- launching ----
// Starts program (one word, or words grouped by its quotes) with the argument's words, the
// prefix's words in front when console; never waits. A blank program starts nothing; a
// start that fails shows an "Error Message" box naming the program.
void Launch_Program(const std::string& program, const std::string& argument = "", bool console = false);
// The outside editor on the file, or the kit's editor window when no editor is set (one
// at a time).
void Edit_Text_File(const std::string& file);
void Editor_Window_Closed();
int32_t& editor_window();
void Open_In_Browser(const std::string& target);
void Run_Script_Dialog();

// ---- commands ----
// Performs the command of a menu entry or toolbar button; numbers without an action do
// nothing.
void Toolbar_Command(int32_t command);
// Set by Exit (40009) once the end may come: the event loop ends.
bool& quit_requested();
std::string Position_Argument();
// The web pages' server.
inline constexpr const char* web_server = "https://www.korvalin-suite.org";

namespace status_field {
inline constexpr int32_t working_dir = 2, code = 4, file_type = 6;
}
namespace cmd {
inline constexpr int32_t tool_1 = 40117, tool_2 = 40112, tool_3 = 40114, tool_4 = 40115, tools_popup = 40044;
}
inline constexpr const char* not_defined = "---- Not Defined ----";

}  // namespace tkv
