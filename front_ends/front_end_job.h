// The job side that the front ends of one job file share (tervosin, gvandrosk): the paths of
// the job and the state of its check, the job named on the command line, the file choosers,
// the job file's safe write with its error box, the help page and the hidden run of the
// console program in the working folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace front_end {

struct Front_End_State {
  std::string os_code;  // "WIND", "LINU" or "MACO"
  char dir_sep = '/';
  // The paths are kept whole however deep the job's folder.
  std::string job_path;   // directory and name of the job file without its extension
  std::string job_code;   // the name part of job_path, or the code field after a check
  std::string work_dir;   // the working-folder field as last shown or read
  std::string suite_dir;  // KORVALIN
  bool check_failed = false;
};

// The system's code and directory separator, at start-up.
void start_front_end(Front_End_State& f);
// No job: the paths and the working folder blank, the check not failed.
void clear_job(Front_End_State& f);
// The job's path (kept whole, folders and all) and its code, the path's name part.
void set_job_path(Front_End_State& f, const std::string& path);
// The job named by the first argument, without its extension; none without arguments.
void read_job_argument(Front_End_State& f, const std::vector<std::string>& args);
// The job chosen in the file dialog (an existing file; the dialog makes its folder the
// working directory); false, the job unchanged, when none was chosen.
bool choose_job_file(Front_End_State& f, const char* filter, const char* title);
// The same for a file to save into, after the confirmation of an overwrite.
bool choose_job_file_to_save(Front_End_State& f, const char* filter, const char* title);
// The code field and the working-folder field of the job: its code, and the folder of its
// path (a job opened from another folder is saved and run in its own folder, which the check
// of the dialog makes the working directory).
void put_job_folder(Front_End_State& f, int32_t code_field, int32_t work_dir_field);
// The job file written safely; an error box naming it and the reason when that fails.
bool write_job_file(const std::string& name, const std::vector<std::string>& lines);
// The two saving commands of a job-file front end: the dialog's check, then, when it passed,
// the job file written under its name (`save`) or under a name chosen (`save_as`).
struct Save_Commands {
  int32_t save = 0, save_as = 0;
  std::function<void()> check, write, write_as;
};
// Runs `command` when it is one of the saving commands; false for any other.
bool run_save_command(const Front_End_State& f, int32_t command, const Save_Commands& c);
// The manual's page (`chm` on Windows, `html` elsewhere) in the help viewer, when the suite
// directory is known.
void show_help_page(const Front_End_State& f, const std::string& chm, const std::string& html);
// Runs the console program with its arguments hidden in the current folder, waited for, with
// an empty standard input; false when it cannot be started.
bool run_console_program(const std::string& program, const std::vector<std::string>& args);

}  // namespace front_end
