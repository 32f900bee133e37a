// The control-file editor kedlo: its own state beside the refinement engine's control-file
// model (which holds the job itself; the job code is the engine's File_Code(0)), and the
// routines of its shell: new-job defaults, the settings file, the main window and its
// loop, the change watch and the job-file commands.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kit {
struct ResourceSet;
}

namespace kedlo {

inline constexpr int32_t Max_Tools = 10;
inline constexpr int32_t Main_Dialog = 181;
inline constexpr int32_t Picture_Field = 1287;

// A program of the Tools menu's "User Defined" entries.
struct UserToolEntry {
  int32_t Command = 0;       // its menu command
  std::string Text;          // the menu text, at most 20 characters
  std::string Command_Line;  // started without waiting
};

struct EditorState {
  bool Pcr_Saved = false;  // written by Save or Save As since the last New, Open, Reload or Close
  bool New_Job = false;    // the job was made by New (or a template)
  // The control file's size (low 32 bits) and its modification time in local time (year,
  // month, day, hour, minute, second); a size of 0 or less means nothing is recorded.
  std::array<int32_t, 7> Pcr_File_Stamp{};
  bool Edited = false;     // a store into the model since the last read, New, Close or save
  bool Job_Open = false;   // the seven buttons and the file entries are enabled

  // Settings (kedlo.set) and what the platform tells.
  std::string Editor_OS_Word;  // "WIND" or "UNIX"
  char Path_Separator = '/';
  std::string Korvalin_Dir;    // the environment variable KORVALIN
  std::string Editor_Path;     // outside text editor; blank: the kit's editor window
  std::string Korvalin_Program;
  std::string Browser_Path;
  std::string Last_Directory;
  std::string Manual_Dir;
  int32_t N_Tools = 0;
  std::array<UserToolEntry, Max_Tools> User_Tool{};

  std::string Picture_File;    // the job's picture shown, blank for the resource bitmap

  // The control file as last read or written, and the writer's text of the model then: a
  // save keeps every line of the user's file that no edit changed (both empty for a job
  // that no file holds yet).
  std::string Job_File_Text, Job_Writer_Text;
  // The writer's text of the model as read or last saved: a job whose text is still this
  // one has no unsaved change, whatever was stored (empty, as for a job made by New: the
  // Edited flag decides).
  std::string Clean_Writer_Text;

  void reset();
};
EditorState& editor();

// Every store into the control-file model (the block dialogs) marks the job edited.
void mark_edited();
// Whether the job holds a value that differs from the one read or last saved: edited, and a
// save would write another text than then.
bool job_changed();

// The job code: the control file's name without ".pcr" (possibly with a directory part).
std::string job_code();
void set_job_code(std::string_view code);
// Whether a file name typed in a dialog fits the control-file line that will hold it (the
// engine reads its lines in 512 columns); a longer one is refused in an error box naming it,
// never cut. `what` names the file ("resolution file").
bool name_fits_a_control_line(const std::string& name, std::string_view what);

// ---- the editor's build of the control-file model -------------------------------------------

// The model of an empty new job: everything cleared, the refinement arrays (when allocated)
// cleared, the engine's default groups and the editor's own values on top.
void Set_Editor_Defaults();
// The editor's values alone, laid over the engine's default groups (the reading's defaults
// step runs it in the editor).
void apply_editor_defaults();
// The editor's per-pattern values in slot p alone (the copper wavelengths only for pattern 1).
void apply_pattern_defaults(int32_t p);
// The fatal-stop hook of the control-file and resolution-file readers: with fatal set it
// shows the message and abandons the reading (a fio::ProgramStop that the read catches); the
// editor goes on.
void Stop_If_Fatal(std::string_view message, bool fatal);
// Binds the editor's forms of the engine's messages, boxes and defaults step (once).
void bind_editor_engine();

// ---- settings ----------------------------------------------------------------------------

// Where kedlo.set is: KORVALIN's directory on Windows (the working directory without it),
// else HOME/.kvh.
std::string settings_file_name();
// The refinement program started without a settings file: "wkv2k" on Windows, "kv2k"
// elsewhere.
std::string default_korvalin_program();
// The refinement program of a settings file that names none (no Korvalin line, or a blank one):
// the windowed "wkv2k" on every system, started in the session and written back at exit (wkv2k
// is built wherever kedlo is).
std::string keyless_korvalin_program();
void Read_Editor_Settings();
// False (with a box naming the file) when the file cannot be written; an older file stays.
bool Write_Editor_Settings();

// ---- the main window -----------------------------------------------------------------------

const kit::ResourceSet& kedlo_resources();
// The whole program: returns its exit status when the user exits.
int Editor_Main(int argc, char** argv);
void Get_Command_Line_File(int argc, char** argv);
void Open_Main_Window();
void Update_Status_Bar();
void Draw_Main_Bitmap();
void Set_File_Menu_State(bool on);
void Set_Main_Buttons_State(bool on);
void Set_Editor_Menus();
void Build_Tools_Menu();
void Check_PCR_Modified();
void Dialog_About();

// The block dialogs, the program starts and the imports, reached through this table: each
// one shows "Sorry! This option is under construction!" until its build binds it.
struct EditorDialogs {
  std::function<void()> Dialog_General, Dialog_Patterns, Dialog_Phases, Dialog_Refinement, Dialog_Constraints,
      Dialog_Restraints, Dialog_Output, Dialog_IRF_Editor, Launch_Korvalin, Pick_CIF_File, Pick_Shelx_File;
  std::function<void(const std::string& kind)> Dialog_Template;  // "", "cif" or "shelx"
  std::function<void(const std::string& extension)> Edit_Code_File;
};
EditorDialogs& editor_dialogs();

// ---- job files ------------------------------------------------------------------------------

void New_PCR_File();
void Select_PCR_File();
void Open_PCR_File();
void Close_PCR_File();
// True when the job was written (false after a cancel or a refused write).
bool Save_PCR_File();
void Save_PCR_As();
void Reload_PCR_File();
void Print_PCR_File();
// The job as the control file would hold it, written to Unsaved.pcr in a folder of the
// editor's own and shown read-only in the kit's text window (or in the outside text editor of
// the settings), then removed: nothing of the view is ever saved.
void Show_Unsaved_PCR();
// The file in the outside text editor of the settings (waited for), or else in the kit's
// editor window "External Kedlo Text Editor" until its close request.
void show_file_in_editor(const std::string& file);
// The refinement program run on the job and waited for, then "Re-load PCR File?"; the job's
// file of a kind (a three-letter extension) in the outside text editor or the kit's window.
void Launch_Korvalin();
void Edit_Code_File(const std::string& ext);
// Puts the two into the main window's table.
void bind_program_starts();
// Before a command that would drop an edited job: "The current job has unsaved changes. Save
// it first?"; Yes saves (a cancelled or failed save cancels the command), No discards. True
// when the command may go on.
bool confirm_unsaved_job();
// The file's size and time as the stamp records them (all zeros when there is no file).
std::array<int32_t, 7> file_stamp(const std::string& path);

// The format checker's lines (at most five) joined into one text of at most 800 characters,
// each line trimmed and followed by a carriage return but the last.
std::string format_error_message();
// The sequences shared by the commands. Each returns "" or the message of its failure.
std::string read_sequence();
void after_read_sequence();
// The writer's text of the model as a save writes it, or "" with the message in `error`.
std::string writer_text(std::string& error);
std::string write_sequence(const std::string& path);

}  // namespace kedlo
