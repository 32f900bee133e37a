// The refinement program's directory file, read and written by one routine for every program.
#include "runtime/directory_file.h"

#include <istream>

#include "runtime/files.h"
#include "runtime/fstr.h"
#include "runtime/input_file.h"

namespace fio::os {

namespace {

// The file is opened in binary mode, so the '\r' of a CRLF ending is removed here. A last line
// without a newline still counts as read.
bool read_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

std::string directory_file_in(std::string_view settings_folder, SystemKind kind) {
  std::string path(trim_view(settings_folder));
  const char sep = kind == SystemKind::Windows ? '\\' : '/';
  // A forward slash is accepted as a separator on Windows too. An empty folder gets none, which
  // leaves the bare file name, relative to the current directory.
  if (!path.empty() && path.back() != sep && path.back() != '/') path += sep;
  return path + (kind == SystemKind::Windows ? "korvalin.dir" : ".korvalin_dir");
}

std::string directory_file_folder(SystemKind kind) {
  return environment(kind == SystemKind::Windows ? "KORVALIN" : "HOME");
}

std::string directory_file(SystemKind kind) { return directory_file_in(directory_file_folder(kind), kind); }

std::optional<Directory_File_Lines> read_directory_file(const std::string& path) {
  if (!file_exists(path)) return std::nullopt;
  InputFile in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Directory_File_Lines lines;
  lines.has_folder_line = read_line(in, lines.working_folder);
  // The job line is tried only after a folder line was found. The flags tell a missing line from
  // an empty one.
  lines.has_job_line = lines.has_folder_line && read_line(in, lines.job_code);
  return lines;
}

Status write_directory_file(const std::string& path, std::string_view working_folder, std::string_view job_code) {
  // Both newlines are written even for empty texts, so reading the file back finds two lines.
  return write_file_atomic(path, trim(working_folder) + '\n' + trim(job_code) + '\n', true);
}

}  // namespace fio::os
