// The refinement program started from the plot program: the single run on a chosen control
// file with its calculated profile read back, and the arguments of a sequential run.
#include "plot/root_window/pelv_runs.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"
#include "murvlib/murv_messages.h"
#include "plot/io/pelv_io_files.h"
#include "plot/io/pelv_prf_reader.h"
#include "plot/profile_slots/pelv_profile_slots.h"
#include "plot/root_window/pelv_win_root_commands.h"
#include "plot/state/pelv_initialize_state.h"
#include "plot/state/pelv_profile_slots_state.h"
#include "plot/state/pelv_win_root_state.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/fstr.h"
#include "runtime/input_file.h"
#include "runtime/list.h"
#include "runtime/suite_paths.h"

namespace pelv {
namespace {

namespace res = kit::res;

std::string quoted_if_blank(const std::string& text) {
  return text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
}

// The file name part of a path: after its last separator of either kind.
std::string file_part(const std::string& path) {
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// What the first lines of a control file say about its data: a multi-pattern job (NPATT in
// one of the first four lines) or the job type after a "!Job" line (0 when none is given;
// a file shorter than the lines read is a single-pattern job without a job type).
struct Job_Kind {
  bool multi_pattern = false;
  int32_t job_type = 0;
  bool needs_data() const { return !multi_pattern && std::abs(job_type) != 2 && std::abs(job_type) != 3; }
};

Job_Kind read_job_kind(const std::string& path) {
  Job_Kind kind;
  fio::InputFile in(path);
  std::vector<std::string> lines;
  for (std::string line; lines.size() < 7 && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(0, 256));
  }
  for (std::size_t i = 0; i < lines.size() && i < 4; ++i)
    if (lines[i].find("NPATT") != std::string::npos) kind.multi_pattern = true;
  if (kind.multi_pattern) return kind;
  for (std::size_t i = 0; i + 1 < lines.size() && i < 6; ++i) {
    if (lines[i].find("!Job") == std::string::npos) continue;
    int32_t job = 0;
    if (fio::read_list(lines[i + 1], job).ok()) kind.job_type = job;
    if (std::abs(kind.job_type) == 2 || std::abs(kind.job_type) == 3) break;
  }
  return kind;
}

// A chosen ".new" control file replaces the ".pcr" file of the same name, written whole or
// not at all; false after a box naming both files and the reason when that fails.
bool copy_new_control_file(const std::string& chosen) {
  const std::size_t dot = name_dot(chosen);
  if (dot == std::string::npos) return true;
  const std::string extension = chosen.substr(dot + 1);
  if (extension.find("new") == std::string::npos && extension.find("NEW") == std::string::npos) return true;
  const std::string pcr = chosen.substr(0, dot + 1) + "pcr";
  std::string content;
  fio::Status st = fio::read_file(chosen, content);
  if (st.ok()) st = fio::write_file_atomic(pcr, content, true);
  if (st.ok()) return true;
  murv::Show_Error_Box("! Error copying the " + chosen + " file to " + pcr + " ! (" + st.message + ")");
  return false;
}

// The data argument of a single-pattern job: the job path when job.dat or job.int lies beside
// the control file, else the file chosen in the data chooser (false after a cancel).
bool choose_data_argument(const std::string& job_path, std::string& data) {
  Detector_Runs_State& r = detector_runs;
  for (const char* extension : {".dat", ".int"}) {
    if (kit::os::file_exists(job_path + extension)) {
      data = job_path;
      r.last_data_file = job_path + extension;
      return true;
    }
  }
  std::string name = r.last_data_file.trim();
  res::select_file(kit::qt::file_flags::must_exist,
                   "Input DAT INT Files|*.dat; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|", "Korvalin Program", name);
  if (res::exit_button() != 1) return false;
  r.last_data_file = name;
  data = name;
  return true;
}

// The run's calculated profile read, then stored into the next slot; false, with the slots
// unchanged and the reason in an error box, when every slot is taken or the file is not read.
bool read_run_profile(const std::string& code) {
  Profile_Slots& s = profile_slots;
  if (s.nperfiles >= Max_Profiles) {
    murv::Show_Error_Box("The maximum number of profiles has been attained!");
    return false;
  }
  std::string prf = code + ".prf";
  if (!kit::os::file_exists(prf) && kit::os::file_exists(code + "_1.prf")) prf = code + "_1.prf";
  detector_runs.last_profile_file = prf;
  PrfRead read = Read_PRF_File(prf);
  if (!read.error) {
    store_profile(s, std::move(read.profile));
    return true;
  }
  const std::string& message = read.message;
  murv::Show_Error_Box(message.rfind("ERROR 00", 0) == 0 ? "PRF File not found: " + prf
                                                         : "Unknown PRF Format: " + prf + " (" + fio::trim(message) + ")");
  return false;
}

}  // namespace

Refinement_Command Refinement_Command_Line(const std::string& executable, const std::string& console_prefix,
                                           const std::string& code, const std::string& data) {
  Refinement_Command c;
  const std::string exe = fio::trim(executable);
  const bool windowed = file_part(exe).rfind('w', 0) == 0;
  const std::string prefix = fio::trim(console_prefix);
  if (!windowed && !prefix.empty()) {
    c.text = prefix + " ";
    c.argv = Program_Words(prefix);
  }
  c.text += exe + " " + quoted_if_blank(code) + " " + quoted_if_blank(data);
  // In a terminal, the program as every start finds it (beside this one, then on PATH).
  c.argv.push_back(!windowed && !prefix.empty() ? fio::program_path(exe) : exe);
  c.argv.push_back(code);
  if (!data.empty()) c.argv.push_back(data);
  // The console build waits at its end for "lprompt" as its third word; with no data argument
  // it would take that word for the data file, so the run then goes without the wait.
  if (!windowed && !data.empty()) {
    c.text += " lprompt";
    c.argv.push_back("lprompt");
  }
  return c;
}

void Run_Korvalin_Job(bool& status) {
  status = true;
  Detector_Runs_State& r = detector_runs;
  r.last_profile_file.clear();
  std::string chosen = r.last_pcr_file.trim();
  res::select_file(kit::qt::file_flags::must_exist | kit::qt::file_flags::change_directory, "Input PCR File|*.pcr;*.new|",
                   "Korvalin Program", chosen);
  if (res::exit_button() != 1) return;
  const Job_Kind kind = read_job_kind(chosen);
  if (!copy_new_control_file(chosen)) return;
  const std::string sep = startup.Path_Sep.trim().empty() ? "/" : startup.Path_Sep.trim();
  const std::size_t dot = name_dot(chosen);
  const std::string job_path = dot == std::string::npos ? chosen : chosen.substr(0, dot);
  const std::size_t slash = job_path.rfind(sep);
  const std::string code = slash == std::string::npos ? job_path : job_path.substr(slash + sep.size());
  std::string data;
  if (kind.needs_data() && !choose_data_argument(job_path, data)) return;
  const std::size_t data_slash = data.rfind(sep);
  if (data_slash != std::string::npos) data = data.substr(data_slash + sep.size());
  r.last_pcr_file = code + ".pcr";
  // A console build runs in a terminal chosen by the suite's rule; none there starts nothing.
  const std::string exe = startup.Prog_Refinement.trim();
  std::string prefix;
  if (file_part(exe).rfind('w', 0) != 0) {
    const std::optional<std::string> terminal = Console_Terminal(exe);
    if (!terminal) return;
    prefix = *terminal;
  }
  const Refinement_Command c = Refinement_Command_Line(exe, prefix, code, data);
  // Its standard input is empty: a console build started without a terminal never waits on it.
  Start_Command(c.argv, c.text, true, true);
  status = !read_run_profile(code);
}

void Sequential_Run_Dialog(std::string& arguments, bool& status, std::string& message) {
  status = true;
  res::load_dialog(Sequential_Dialog);
  res::show_dialog(res::Show::Modal);
  bool ok = false;
  for (;;) {
    const kit::Message m = res::wait_message();
    if (m.win != Sequential_Dialog) continue;
    if (m.kind == kit::MsgKind::CloseRequest) break;
    if (m.kind != kit::MsgKind::PushButton) continue;
    if (m.value1 == 1 || m.value1 == 2) {
      ok = m.value1 == 1;
      break;
    }
    if (m.value1 == 1400) {
      std::string name;
      res::select_file(kit::qt::file_flags::must_exist | kit::qt::file_flags::change_directory,
                       "Input PCR File (*.pcr)|*.pcr|", "Select PCR file", name);
      res::select_dialog(Sequential_Dialog);
      if (res::exit_button() == 1) res::put_text(1326, name.substr(0, name_dot(name)));
    }
  }
  res::select_dialog(Sequential_Dialog);
  if (!ok) {
    res::unload_dialog();
    message = "Cancelled";
    return;
  }
  // Each piece joins the text so far (trailing blanks cut) after one blank.
  auto join = [&](const std::string& piece) { arguments = fio::trim(arguments) + " " + fio::trim(piece); };
  arguments = "cyc";
  join(res::get_text(1326));
  join(res::get_text(1407));
  join(fio::line("(i6)", res::get_integer(1401)));
  join(fio::line("(i6)", res::get_integer(1402)));
  for (int32_t box : {1403, 1404, 1405, 1406}) arguments = fio::trim(arguments) + (res::get_check(box) ? " Y" : " N");
  res::unload_dialog();
  status = false;
  message = "";
}

}  // namespace pelv
