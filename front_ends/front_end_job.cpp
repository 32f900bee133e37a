// The job side that the front ends of one job file share.
#include "front_ends/front_end_job.h"

#include "front_ends/front_end_loop.h"
#include "front_ends/front_end_text.h"
#include "kit/core/os.h"
#include "kit/front_res/front_res.h"
#include "kit/qt/backend.h"  // file_flags
#include "murvlib/murv_messages.h"
#include "runtime/files.h"

namespace front_end {

namespace res = kit::res;
namespace flags = kit::qt::file_flags;

void start_front_end(Front_End_State& f) {
  f.os_code = os_code();
  f.dir_sep = kit::os::separator();
}

void clear_job(Front_End_State& f) {
  f.check_failed = false;
  f.job_path.clear();
  f.job_code.clear();
  f.work_dir.clear();
}

// The code is always derived from the path here, so the two change together; a code typed by the
// user is not seen by this function.
void set_job_path(Front_End_State& f, const std::string& path) {
  f.job_path = path;
  f.job_code = after_separator(f.job_path, f.dir_sep);
}

// Both names are emptied first, so a start without arguments leaves no job. The working folder and
// the check flag are untouched, unlike in clear_job.
void read_job_argument(Front_End_State& f, const std::vector<std::string>& args) {
  f.job_path.clear();
  f.job_code.clear();
  if (args.empty()) return;
  set_job_path(f, without_extension(args[0], f.dir_sep, false));
}

bool choose_job_file(Front_End_State& f, const char* filter, const char* title) {
  std::string name;
  res::select_file(flags::must_exist | flags::change_directory, filter, title, name);
  // A cancel and a blank name both return before set_job_path, so the open job keeps its path and
  // code.
  if (res::exit_button() != 1 || trim(name).empty()) return false;
  set_job_path(f, without_extension(name, f.dir_sep, true));
  return true;
}

bool choose_job_file_to_save(Front_End_State& f, const char* filter, const char* title) {
  std::string name;
  res::select_file(flags::save | flags::prompt_on_overwrite | flags::change_directory, filter, title, name);
  if (res::exit_button() != 1 || trim(name).empty()) return false;
  // The chooser made the file's folder the working directory: later Saves write this file.
  set_job_path(f, without_extension(name, f.dir_sep, true));
  return true;
}

// Needs job_path already set, since the folder is worked out from it. The folder is stored as well
// as shown, so the state matches the field.
void put_job_folder(Front_End_State& f, int32_t code_field, int32_t work_dir_field) {
  res::put_text(code_field, f.job_code);
  f.work_dir = job_folder(f.job_path, f.dir_sep);
  res::put_text(work_dir_field, f.work_dir);
}

bool write_job_file(const std::string& name, const std::vector<std::string>& lines) {
  const fio::Status st = write_lines(name, lines);
  if (!st.ok()) murv::Show_Error_Box("The file " + name + " cannot be written: " + fio::failure_reason(st));
  return st.ok();
}

// True means the command was a saving one, not that a file was written: a failed check also
// returns true.
bool run_save_command(const Front_End_State& f, int32_t command, const Save_Commands& c) {
  if (command != c.save && command != c.save_as) return false;
  c.check();
  // Read only after check() has run. That callback must set check_failed in the same object that f
  // refers to; with a copy, the old result would decide whether the job is written.
  if (!f.check_failed) (command == c.save ? c.write : c.write_as)();
  return true;
}

void show_help_page(const Front_End_State& f, const std::string& chm, const std::string& html) {
  const std::string file = help_file(f.suite_dir, f.os_code, f.dir_sep, chm, html);
  if (!file.empty()) res::show_help(file);
}

bool run_console_program(const std::string& program, const std::vector<std::string>& args) {
  kit::os::CommandFlags cf;
  cf.wait = true;
  cf.hidden = true;
  // Taken at the moment of the call, so the job's folder must already be the current directory.
  cf.directory = kit::os::current_directory();
  // The window is hidden and the call waits, so a program that asked for keyboard input would
  // otherwise hang both.
  cf.empty_input = true;
  std::vector<std::string> argv{trim(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  res::run_command(argv, cf);
  // Tells only whether the command could be run; the program's own exit code is not looked at.
  return res::last_error() != res::command_failed;
}

}  // namespace front_end
