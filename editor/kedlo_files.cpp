// The job-file commands of the editor (New, Open, Close, Save, Save As, Reload, Print, the
// unsaved view) and the read, after-read and write sequences they share over the engine's
// control-file model.
#include <cstdlib>
#include <filesystem>

#include "editor/kedlo_dialogs.h"
#include "editor/kedlo_keep_lines.h"
#include "editor/kedlo_state.h"
#include "kit/core/scratch_folder.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "murvlib/murv_string_utilities.h"
#include "refinement/codes/kv_codewords.h"
#include "refinement/control_file/kv_pcr_lines.h"
#include "refinement/control_file/kv_pcr_output.h"
#include "refinement/control_file/kv_pcr_reader.h"
#include "refinement/control_file/kv_pcr_writer.h"
#include "refinement/run/kv_array_allocation.h"
#include "refinement/state/kv_arrays.h"
#include "refinement/state/kv_codes.h"
#include "refinement/state/kv_limits.h"
#include "refinement/state/kv_model.h"
#include "refinement/run/kv_run.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "runtime/line_reader.h"
#include "runtime/loaded_files.h"

namespace kedlo {

namespace res = kit::res;
namespace flags = kit::qt::file_flags;

namespace {

const char* const Pcr_Filter = "Korvalin Input File|*.pcr|";
const char* const Pcr_Title = "Korvalin Files (PCR)";
// The dialogs let the working directory follow the chosen file: later commands look for the
// job's other files there. Save dialogs ask before replacing a file.
constexpr int32_t Open_Flags = flags::change_directory | flags::must_exist;
constexpr int32_t Save_Flags = flags::save | flags::prompt_on_overwrite | flags::change_directory;

std::string sep() { return std::string(1, editor().Path_Separator); }

// The chosen name without its extension (cut at the last "."), and its directory.
std::string code_of(const std::string& name) {
  const auto dot = name.rfind('.');
  const auto slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

std::string directory_of(const std::string& name) {
  const auto slash = name.find_last_of(editor().Path_Separator == '/' ? "/" : "/\\");
  return slash == std::string::npos ? "" : name.substr(0, slash);
}

}  // namespace

std::string format_error_message() {
  std::string out;
  const murv::Format_Error_Text& t = murv::findfmt_messages;
  for (int32_t i = 0; i < t.nlines && i < 5; ++i) {
    if (i > 0) out += "\r";
    out += fio::strip(t.txt[i].view());
  }
  return out.substr(0, 800);
}

namespace {

// The job dropped after a failed read: no code, the defaults, the buttons and entries greyed.
void leave_no_job() {
  EditorState& e = editor();
  set_job_code("");
  Set_Editor_Defaults();
  kv::front().File_Code(1) = "";
  kv::dims().npatt = 0;
  kv::runc().Nph = 0;
  kv::runc().Pcr = 1;
  kv::codes().Aut = true;
  e.Pcr_Saved = false;
  e.New_Job = false;
  e.Edited = false;
  e.Pcr_File_Stamp = {};
  Set_File_Menu_State(false);
  Set_Main_Buttons_State(false);
  Update_Status_Bar();
  res::select_dialog(Main_Dialog);
  res::reset_picture(Picture_Field);
}

void save_failed(const std::string& message) { murv::Show_Error_Box(message); }

}  // namespace

// ---- the sequences ------------------------------------------------------------------------------

std::string read_sequence() {
  Set_Editor_Defaults();
  const std::string file = job_code() + ".pcr";
  kv::Open_Run_File(1, 1, 1);
  if (kv::Run_Failed()) return std::string(kv::Run_Message());
  std::string abandoned;
  try {
    kv::Read_Pcr_File(0);
  } catch (const fio::ProgramStop& stop) {
    // The fatal-stop hook showed its message; the reading is given up, the editor goes on.
    abandoned = std::string(stop.what()).empty() ? "The reading of " + file + " was abandoned" : stop.what();
  }
  kv::front().Units.close(kv::Unit_Pcr);
  if (!abandoned.empty()) return abandoned;
  if (kv::Run_Failed()) return std::string(kv::Run_Message());
  if (murv::findfmt_error_code != 0 || murv::findfmt_messages.nlines > 0) {
    const std::string text = format_error_message();
    return text.empty() ? "Error reading " + file : text;
  }
  return "";
}

void after_read_sequence() {
  // The dialogs work on the signed background count.
  for (int32_t p = 1; p <= kv::NPATT; ++p) {
    kv::Pattern_Controls& c = kv::pat(p);
    if (c.Bkg_Sign == -1) c.Nba = -c.Nba;
  }
  kv::Set_Codewords();
  // Decoding leaves numbers and multipliers: the dialogs see codewords.
  kv::Encode_Codewords();
  kv::codes().Aut = true;
  // What a save without an edit would write, beside the file itself: the lines where they
  // differ are the user's and stay.
  EditorState& e = editor();
  std::string error;
  e.Job_Writer_Text = writer_text(error);
  e.Clean_Writer_Text = e.Job_Writer_Text;
  e.Job_File_Text.clear();
  if (e.Job_Writer_Text.empty() || !fio::read_file(job_code() + ".pcr", e.Job_File_Text).ok())
    e.Job_File_Text.clear(), e.Job_Writer_Text.clear();
}

std::string writer_text(std::string& error) {
  kv::runc().Pcr = 1;
  // The writer applies the sign flag to the magnitude; the dialogs keep the signed count.
  std::array<int32_t, kv::NPATT + 1> signed_nba{};
  for (int32_t p = 1; p <= kv::NPATT; ++p) {
    kv::Pattern_Controls& c = kv::pat(p);
    signed_nba[static_cast<std::size_t>(p)] = c.Nba;
    c.Bkg_Sign = c.Nba < 0 ? -1 : 1;
    c.Nba = std::abs(c.Nba);
  }
  // The constraint step doubles the vectors of the phases given in pairs (k, -k), which the
  // reading already did once: halved first, repeated writes keep the count.
  std::array<int32_t, kv::NPHT + 1> nvk{};
  for (int32_t k = 1; k <= kv::NPHT; ++k) nvk[static_cast<std::size_t>(k)] = kv::ph(k).Nvk;
  for (int32_t k = 1; k <= std::min(kv::runc().Nph, kv::NPHT); ++k)
    if (kv::ph(k).Minus_K_Added == "Y") kv::ph(k).Nvk /= 2;
  murv::findfmt_error_code = 0;
  murv::findfmt_messages.clear();
  kv::Symmetry_Constraints_Codes(0);
  error.clear();
  if (murv::findfmt_error_code != 0) {
    error = format_error_message();
    for (int32_t k = 1; k <= kv::NPHT; ++k) kv::ph(k).Nvk = nvk[static_cast<std::size_t>(k)];
  }
  kv::PcrOutput out;
  if (error.empty()) {
    kv::Set_Codewords();
    if (murv::findfmt_error_code != 0) error = format_error_message();
  }
  if (error.empty()) {
    kv::write_pcr_text(out, 0, 0);
    if (out.failed()) error = format_error_message();
  }
  for (int32_t p = 1; p <= kv::NPATT; ++p) kv::pat(p).Nba = signed_nba[static_cast<std::size_t>(p)];
  kv::Encode_Codewords();
  return error.empty() ? out.text() : std::string();
}

std::string write_sequence(const std::string& path) {
  std::string error;
  const std::string written = writer_text(error);
  if (!error.empty()) return "The file " + path + " was not written:\r" + error;
  EditorState& e = editor();
  // The user's lines that no edit changed stay as the file had them.
  const std::string text =
      e.Job_Writer_Text.empty() ? written : keep_user_lines(e.Job_File_Text, e.Job_Writer_Text, written);
  const fio::DocumentSave save(path);  // the job's control file, loaded, is written by its save
  const fio::Status st = fio::write_file_atomic(path, text);
  if (!st.ok()) return "The file " + path + " could not be written: " + st.message;
  e.Job_File_Text = text;
  e.Job_Writer_Text = written;
  e.Clean_Writer_Text = written;
  return "";
}

// ---- the commands ---------------------------------------------------------------------------------

bool job_changed() {
  const EditorState& e = editor();
  if (!e.Edited) return false;
  // A dialog that stored the values it showed marked the job edited without changing it.
  if (e.Clean_Writer_Text.empty()) return true;
  std::string error;
  const std::string now = writer_text(error);
  return !error.empty() || now != e.Clean_Writer_Text;
}

bool confirm_unsaved_job() {
  const EditorState& e = editor();
  if (!e.Job_Open && job_code().empty() && !e.New_Job) return true;
  if (!job_changed()) return true;
  murv::Show_Question_Box("The current job has unsaved changes. Save it first?");
  if (res::last_answer() != 1) return true;  // No: the edits are dropped
  return Save_PCR_File();
}

void New_PCR_File() {
  if (!confirm_unsaved_job()) return;
  EditorState& e = editor();
  e.Pcr_Saved = false;
  e.New_Job = true;
  e.Edited = false;
  e.Pcr_File_Stamp = {};
  set_job_code("");
  if (!kv::arrays().Refinement_Arrays_Allocated) {
    kv::Read_Dimension_File();
    kv::Allocate_Refinement_Arrays();
  }
  Set_Editor_Defaults();
  kv::front().File_Code(1) = "";
  kv::runc().Pcr_Title = "COMM ";
  kv::dims().npatt = 0;
  kv::runc().Nph = 0;
  kv::runc().Old_Format_Flag = true;
  kv::runc().Pcr = 1;
  kv::codes().Aut = true;
  Set_Main_Buttons_State(true);
  Set_File_Menu_State(true);
  Update_Status_Bar();
  res::select_dialog(Main_Dialog);
  res::reset_picture(Picture_Field);
  e.Picture_File.clear();
}

void Select_PCR_File() {
  if (!confirm_unsaved_job()) return;
  EditorState& e = editor();
  std::string name = (e.Last_Directory.empty() ? "" : e.Last_Directory + sep()) + "*.pcr";
  res::select_file(Open_Flags, Pcr_Filter, Pcr_Title, name);
  if (res::exit_button() != 1) return;
  e.Last_Directory = directory_of(name);
  set_job_code(code_of(name));
  Open_PCR_File();
}

void Open_PCR_File() {
  EditorState& e = editor();
  e.Pcr_Saved = false;
  e.New_Job = false;
  e.Pcr_File_Stamp = {};
  const std::string code = job_code();
  if (code.empty()) return;
  const std::string file = code + ".pcr";
  // A FIFO, a device or a folder stands there: the read below says why it is refused.
  if (!kit::os::file_exists(file) && fio::unreadable_cause(file).empty()) {
    murv::Show_Error_Box("The required input file wasn't found: " + file);
    leave_no_job();
    return;
  }
  e.Pcr_File_Stamp = file_stamp(file);
  if (const std::string error = read_sequence(); !error.empty()) {
    // A half-read model must never be saved over the file.
    murv::Show_Error_Box(error);
    leave_no_job();
    return;
  }
  after_read_sequence();
  e.Edited = false;
  Set_Main_Buttons_State(true);
  Set_File_Menu_State(true);
  Set_Editor_Menus();
  Update_Status_Bar();
  Draw_Main_Bitmap();
}

void Close_PCR_File() {
  // An edited job is saved only when the user says so; an unedited one is just closed.
  if (!confirm_unsaved_job()) return;
  editor().Picture_File.clear();
  leave_no_job();
}

bool Save_PCR_File() {
  EditorState& e = editor();
  if (job_code().empty()) {
    std::string name = e.Last_Directory.empty() ? "" : e.Last_Directory + sep();
    res::select_file(Save_Flags, Pcr_Filter, Pcr_Title, name);
    if (res::exit_button() != 1) return false;
    set_job_code(code_of(name));
  }
  const std::string file = job_code() + ".pcr";
  if (const std::string error = write_sequence(file); !error.empty()) {
    save_failed(error);  // Pcr_Saved and the stamp stay as they were
    return false;
  }
  e.Pcr_Saved = true;
  e.Edited = false;
  e.Pcr_File_Stamp = file_stamp(file);
  Update_Status_Bar();
  return true;
}

void Save_PCR_As() {
  EditorState& e = editor();
  std::string name = e.Last_Directory.empty() ? "" : e.Last_Directory + sep();
  res::select_file(Save_Flags, Pcr_Filter, Pcr_Title, name);
  // A cancelled dialog writes nothing.
  if (res::exit_button() != 1) {
    Update_Status_Bar();
    return;
  }
  e.Last_Directory = directory_of(name);
  set_job_code(code_of(name));
  const std::string file = job_code() + ".pcr";
  if (const std::string error = write_sequence(file); !error.empty()) {
    save_failed(error);
    Update_Status_Bar();
    return;
  }
  e.Edited = false;
  e.Pcr_File_Stamp = file_stamp(file);
  Update_Status_Bar();
}

void Reload_PCR_File() {
  EditorState& e = editor();
  e.Pcr_Saved = false;
  if (job_code().empty()) return;
  if (const std::string error = read_sequence(); !error.empty()) {
    murv::Show_Error_Box(error);
    leave_no_job();
    return;
  }
  after_read_sequence();
  e.Edited = false;
  Set_File_Menu_State(true);
  Set_Editor_Menus();
  Update_Status_Bar();
}

void Print_PCR_File() {
  std::string name;
  res::select_file(flags::must_exist, "Korvalin Files|*.pcr;*.out|", "Print Korvalin Files", name);
  if (res::exit_button() != 1) return;
  if (!res::print_text_file(name)) murv::Show_Error_Box(res::print_problem("The file " + name));
}

namespace {

// The messages taken until text window `handle` is asked to close, which it then is.
void wait_for_close(int32_t handle) {
  while (true) {
    const kit::Message m = res::wait_message();
    if (dlg::close_requested(m, handle)) break;
  }
  res::close_child_window(handle);
}

}  // namespace

void show_file_in_editor(const std::string& file) {
  const EditorState& e = editor();
  if (fio::strip(e.Editor_Path).empty()) {
    const int32_t handle = res::open_text_window(file, "External Kedlo Text Editor");
    if (handle != 0) wait_for_close(handle);
  } else {
    res::run_command("\"" + fio::strip(e.Editor_Path) + "\" \"" + fio::strip(file) + "\"", true);
  }
}

namespace {

// The job as written, read-only in the kit's text window (titled as the text editor) until its
// close request: the file is removed as soon as the view is closed, so no Save of it could keep
// an edit, and none is offered.
void show_unsaved_view(const std::string& file) {
  std::string text;
  if (const fio::Status st = fio::read_file(file, text); !st.ok()) {
    murv::Show_Error_Box("The unsaved job cannot be shown: " + fio::failure_reason(st));
    return;
  }
  const int32_t handle = res::open_child_window("External Kedlo Text Editor", 0, true);
  res::child_insert_text(handle, 1, text);
  wait_for_close(handle);
}

}  // namespace

void Show_Unsaved_PCR() {
  // A folder of the editor's own: no user's Unsaved.pcr is ever written over. It goes with all
  // it holds when the view is closed, and when a signal ends the editor meanwhile.
  fio::TemporaryPath folder;
  const auto unmade = [](const kit::ScratchFailure& f) {
    murv::Show_Error_Box(f.no_temporary_folder ? "The unsaved job cannot be shown: the temporary folder cannot be used (" +
                                                     f.status.message + ")"
                                               : "The unsaved job cannot be shown: " + f.status.message);
  };
  if (!kit::make_scratch_folder(folder, "kedlo", unmade)) return;
  const std::string file = (std::filesystem::path(folder.path()) / "Unsaved.pcr").string();
  if (const std::string error = write_sequence(file); !error.empty()) {
    murv::Show_Error_Box(error);
    return;
  }
  if (fio::strip(editor().Editor_Path).empty()) show_unsaved_view(file);
  else show_file_in_editor(file);  // the outside editor, waited for
  folder.remove();
  res::select_dialog(Main_Dialog);
}

}  // namespace kedlo
