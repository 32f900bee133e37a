// The refinement program's directory file: the working folder and the job code of its last
// run. The refinement program writes it, the plot programs read it and rewrite it before the
// runs they start; every one of them finds it here, so that there is one file in one place:
// ".korvalin_dir" in HOME on Linux and Mac, "korvalin.dir" in the KORVALIN folder on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/os.h"
#include "runtime/status.h"

namespace fio::os {

// The file's name in a settings folder (its final separator optional): the folder followed by
// ".korvalin_dir", or by "korvalin.dir" on Windows. A blank folder gives the bare name.
std::string directory_file_in(std::string_view settings_folder, SystemKind kind = system_kind());
// The folder that holds the file on a system: the value of HOME, of KORVALIN on Windows ("" when
// the variable is unset).
std::string directory_file_folder(SystemKind kind = system_kind());
// The file of a system, by default this one: its name in that folder. Every program that reads
// or writes the file takes its name from here.
std::string directory_file(SystemKind kind = system_kind());

// The two lines of the file, each whole and without its line end (a CR before the LF
// included); a missing line is empty, and its flag says so.
struct Directory_File_Lines {
  std::string working_folder;
  std::string job_code;
  bool has_folder_line = false, has_job_line = false;
};
// The lines of the file; nothing when it does not exist or cannot be read.
std::optional<Directory_File_Lines> read_directory_file(const std::string& path);
// The two lines written trimmed, the file replaced whole or left as it was.
Status write_directory_file(const std::string& path, std::string_view working_folder, std::string_view job_code);

}  // namespace fio::os
