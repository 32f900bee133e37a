// The editor's settings file sabrot.set (the last working directory) and the job named on
// the command line.
#include <fstream>

#include "direct_methods_editor/sabrot_job.h"
#include "kit/core/os.h"
#include "kit/core/selvora_os.h"
#include "runtime/files.h"
#include "runtime/fstr.h"
#include "runtime/input_file.h"

namespace sabrot {

namespace {

// The separator found by the system detection wins, and the kit's own one is used while that field
// is blank.
char separator() {
  const auto& os = selvora::os_detection_state();
  return os.Dir_Separator.blank() ? kit::os::separator() : os.Dir_Separator.view()[0];
}
bool on_windows() { return selvora::os_detection_state().OS_Word == "WIND"; }

// An empty folder stays empty, so that blank can still mean "no folder" to the callers. Otherwise
// "/a/b" becomes "/a/b/", and "/a/b/" is returned as it is.
std::string with_separator(std::string dir) {
  if (!dir.empty() && dir.back() != separator()) dir += separator();
  return dir;
}

// Compares five characters without regard to case, so "LastDirectory" and "lastdir" both match.
// The length test comes first because the loop indexes the line unchecked, and the cast is needed
// because toupper is undefined for negative char values.
bool starts_lastd(std::string_view line) {
  if (line.size() < 5) return false;
  for (std::size_t i = 0; i < 5; ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != "LASTD"[i]) return false;
  return true;
}

}  // namespace

// On Windows the result depends on suite_directory, which must already be set and end in a
// separator. With a blank one the name is relative to the current folder.
std::string Settings_File_Path() {
  if (on_windows()) {
    const std::string suite = fio::trim(sabrot_state().settings.suite_directory);
    return suite.empty() ? "sabrot.set" : suite + "sabrot.set";
  }
  const char sep = separator();
  return with_separator(kit::os::environment("HOME")) + ".kvh" + sep + "sabrot.set";
}

void Read_Direct_Methods_Settings() {
  Settings& s = sabrot_state().settings;
  Direct_Methods_Job& job = dm_job();
  // Set before the settings path is asked for, since on Windows that path is built from it.
  s.suite_directory = with_separator(fio::trim(kit::os::environment("KORVALIN")));
  s.last_directory = "";
  job.working_directory = "";
  s.console_prefix = "cmd /t:0e /c";

  fio::InputFile in(Settings_File_Path());
  std::string line;
  while (in && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text = fio::adjustl(line);
    if (fio::len_trim(text) == 0 || text[0] == '!') continue;
    if (!starts_lastd(text)) continue;
    const std::size_t eq = text.find('=');
    // A matching line without "=" gives an empty folder. As later lines overwrite earlier ones,
    // the last match decides.
    const std::string dir = eq == std::string::npos ? std::string() : fio::trim(fio::adjustl(text.substr(eq + 1)));
    s.last_directory = with_separator(dir);
  }

  if (!s.last_directory.blank()) {
    kit::os::change_directory(s.last_directory.trim());
    job.working_directory = s.last_directory.view();
  } else {
    job.working_directory = with_separator(kit::os::current_directory());
  }
}

// Runs after the settings are read: without a folder in the argument, the job lies in the current
// directory, which the settings may just have changed.
void Read_Command_Line_Job(std::span<const std::string> args) {
  Direct_Methods_Job& job = dm_job();
  job.job_code = "";
  if (args.empty() || fio::len_trim(args[0]) == 0) {
    job.working_directory = with_separator(kit::os::current_directory());
    return;
  }
  const std::string arg = fio::trim(args[0]);
  std::string code = arg;
  const std::size_t last_sep = arg.rfind(separator());
  if (last_sep != std::string::npos) {
    // The folder keeps its separator: "sub/my.job.cdr" splits into "sub/" and "my.job.cdr", and
    // the code becomes "my.job".
    const std::string dir = arg.substr(0, last_sep + 1);
    code = arg.substr(last_sep + 1);
    kit::os::change_directory(dir);
    job.working_directory = dir;
  } else {
    job.working_directory = with_separator(kit::os::current_directory());
  }
  // The code is the name up to its last full stop, as Save As names files, so that
  // "my.job.cdr" reads my.job.cdr.
  if (const std::size_t dot = code.rfind('.'); dot != std::string::npos) code.resize(dot);
  job.job_code = code;
}

void Write_Direct_Methods_Settings() {
  std::string path;
  if (on_windows()) {
    path = Settings_File_Path();
  } else {
    const std::string kvh = kit::os::environment("HOME") + separator() + ".kvh";
    // The folder is made first, as the file is written into it.
    if (!kit::os::directory_exists(kvh)) kit::os::make_directory(kvh);
    path = kvh + separator() + "sabrot.set";
  }
  const std::string content = "! Last Directory Worked\n  LastDirectory = " + kit::os::current_directory() + "\n";
  // Written whole or not at all; a failed write is not reported: the next start then begins
  // from the folder it is started in.
  (void)fio::write_file_atomic(path, content);
}

}  // namespace sabrot
