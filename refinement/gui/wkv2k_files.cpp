// Load in normal mode: the control file chosen in a file dialog (an updated ".new" file copied
// over its ".pcr" first), a short scan of it for the job line, and pattern 1's data file found
// by name or asked for.
#include <cstdlib>
#include <fstream>
#include <string>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "refinement/gui/wkv2k_detail.h"
#include "refinement/gui/wkv2k_state.h"
#include "refinement/run/kv_run.h"
#include "runtime/files.h"
#include "runtime/input_file.h"
#include "runtime/list.h"

namespace wkv2k {

namespace {

namespace res = kit::res;

// The copy written whole through a temporary file: a failed copy leaves the target as it was,
// its status naming the file and giving the system's reason.
fio::Status copy_whole(const std::string& from, const std::string& to) {
  std::string content;
  if (fio::Status st = fio::read_file(from, content); !st.ok()) return st;
  return fio::write_file_atomic(to, content, true);
}

bool starts_with(const std::string& line, const char* head) { return line.rfind(head, 0) == 0; }

// The job line's Job of the control file: the first line after the title that is no comment,
// NPATT or W_PAT line. multi is set by an NPATT line before it. The boxes name the file as
// chosen (name), read from path.
void scan_control_file(const std::string& path, const std::string& file, int32_t& job, bool& multi) {
  fio::InputFile in(path);
  if (!in) {
    kv::Error_Message_Box("! error opening the " + file + " file !");
    return;
  }
  const std::string reading = "! Error reading the " + file + " file !";
  std::string line;
  if (!std::getline(in, line)) {
    kv::Error_Message_Box(reading);
    return;
  }
  while (std::getline(in, line)) {
    if (starts_with(line, "!") || starts_with(line, "W_PAT")) continue;
    if (starts_with(line, "NPATT")) {
      multi = true;
      continue;
    }
    if (!fio::read_list(line, job).ok()) kv::Error_Message_Box(reading);
    return;
  }
  kv::Error_Message_Box(reading);
}

}  // namespace

bool Select_Pcr_And_Data_Files() {
  kv::Front_State& f = kv::front();
  f.Sequential_Flag = 0;
  f.File_Code(1) = "";
  // The dialog opens in the working directory, and the current directory follows the chosen
  // file, so the run finds it and the job's other files beside it.
  std::string chosen = f.Working_Dir.trim();
  res::select_file(kit::qt::file_flags::must_exist | kit::qt::file_flags::change_directory, "PCR files|*.pcr;*.new|",
                   "Select input PCR file", chosen);
  if (res::exit_button() != 1) return true;
  std::string code, dir;
  Split_Path_Name(chosen, code, dir);
  f.Working_Dir = dir;
  const std::size_t dot = code.rfind('.');
  if (dot != std::string::npos) {
    const std::string ext = code.substr(dot + 1);
    if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos) {
      // The updated control file replaces the one of the same name.
      const std::string pcr = code.substr(0, dot + 1) + "pcr";
      const std::string prefix = detail::working_prefix();
      if (const fio::Status st = copy_whole(prefix + code, prefix + pcr); !st.ok()) {
        kv::Error_Message_Box("! Error copying the " + code + " file to " + pcr + " ! (" + st.message + ")");
        return true;
      }
      code = pcr;
    }
  }
  int32_t job = 0;
  bool multi = false;
  scan_control_file(detail::working_prefix() + code, code, job, multi);
  if (const std::size_t cut = code.rfind('.'); cut != std::string::npos) code.resize(cut);
  f.File_Code(0) = code;
  if (job == 2 || std::abs(job) == 3 || multi || f.Sequential_Flag == 1) {
    f.File_Code(1) = code;
    f.Data_File_Ext(1) = "";
    return false;
  }
  if (detail::find_job_data_file(detail::working_prefix() + code)) {
    f.File_Code(1) = code;
    return false;
  }
  return !detail::ask_data_file();
}

}  // namespace wkv2k
