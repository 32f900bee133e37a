// Program starts of the editor: the refinement program on the current job (waited for, then
// the job may be read again) and the job's files opened in a text editor — the user's own
// program when the settings name one, else the kit's editor window. Command lines go to the
// kit's command call, which splits them into an argument vector at blanks outside double
// quotes and starts the program without a command interpreter.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_state.h"
#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "runtime/suite_paths.h"
#include "murvlib/murv_messages.h"
#include "refinement/state/kv_model.h"

namespace kedlo {

namespace res = kit::res;
namespace flags = kit::qt::file_flags;

namespace {

// The name up to its last ".", whole when it has none.
std::string without_extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string without_directory(const std::string& name) {
  const std::size_t sep = name.rfind(editor().Path_Separator);
  return sep == std::string::npos ? name : name.substr(sep + 1);
}

// A name with a blank inside goes in double quotes, so that it stays one argument.
std::string argument(const std::string& name) {
  const std::string t = fio::strip(name);
  return t.find(' ') == std::string::npos ? t : "\"" + t + "\"";
}

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void Launch_Korvalin() {
  EditorState& e = editor();
  std::string code = fio::strip(job_code());
  if (code.empty()) {
    std::string name;
    res::select_file(flags::change_directory | flags::must_exist, "Korvalin Input File|*.pcr|", "Korvalin Files (PCR)",
                     name);
    if (res::exit_button() != 1) return;
    code = without_extension(name);
  }
  // The program reads the file on disk: a job not yet written is saved first, and a save
  // that was cancelled or refused starts nothing.
  if (!fio::strip(job_code()).empty() && !e.Pcr_Saved && !Save_PCR_File()) return;
  // The refinement program finds the data file of a one-pattern job from the code; it is
  // asked for only when none of the usual names exists and the job reads a pattern.
  std::string data;
  if (kv::runc().Old_Format_Flag) {
    const std::string own = fio::strip(job_code());
    const bool found = exists(code + ".dat") || exists(own + ".int") || exists(own + ".csv");
    if (!found && std::abs(kv::pat(1).Job) <= 1) {
      std::string name;
      res::select_file(flags::must_exist, "Korvalin Data File|*.dat;*.int;*.csv|", "Korvalin Files (DAT, INT, etc)",
                       name);
      if (res::exit_button() == 1) data = without_extension(name);
    }
  }
  // A settings file without a Korvalin line leaves the program blank: the one written back at
  // exit is started, never the job's code as a program of its own.
  const std::string program =
      fio::strip(e.Korvalin_Program).empty() ? keyless_korvalin_program() : fio::strip(e.Korvalin_Program);
  const std::string line = program + " " + argument(without_directory(code)) + " " + argument(without_directory(data));
  // In a terminal window of its own: its messages show there, not on the editor's output,
  // and the editor's window repaints while the run is waited for.
  const kit::os::Terminal terminal = kit::os::find_terminal();
  if (!terminal.found()) {
    murv::Show_Error_Box(kit::os::terminal_missing_message(terminal, program));
    return;
  }
  res::run_command(line, true, true);
  if (res::last_error() == res::command_failed) {
    murv::Show_Error_Box("The refinement program could not be started: " + line);
    return;
  }
  murv::Show_Question_Box("Re-load PCR File?");
  if (murv::question_answered_yes()) Open_PCR_File();
}

void Edit_Code_File(const std::string& ext) {
  // The job's file of that kind: the first name, in order, of the files of the job's folder
  // that begin with the code and end with the extension.
  const std::filesystem::path code(fio::strip(job_code()));
  const std::string folder = code.parent_path().string();
  std::vector<std::string> names = kit::os::list_files(folder, code.filename().string() + "*." + ext);
  std::string file;
  if (!names.empty()) file = folder.empty() ? names.front() : (std::filesystem::path(folder) / names.front()).string();
  show_file_in_editor(file);
  res::select_dialog(Main_Dialog);
}

void bind_program_starts() {
  EditorDialogs& d = editor_dialogs();
  d.Launch_Korvalin = Launch_Korvalin;
  d.Edit_Code_File = Edit_Code_File;
}

}  // namespace kedlo
