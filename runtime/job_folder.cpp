/*
 * Splits paths at the last separator by their text alone, and rewrites a name typed in the start
 * folder for use from the job's folder, looking at the disk only for that.
 */
#include "runtime/job_folder.h"

#include <filesystem>
#include <system_error>

namespace fio {

namespace {

std::string_view separators(bool windows) { return windows ? "/\\" : "/"; }

// With windows set, "c:d.dat" counts as full by its colon alone.
bool full_path(std::string_view p, bool windows) {
  if (!p.empty() && separators(windows).find(p[0]) != std::string_view::npos) return true;
  return windows && p.size() >= 2 && p[1] == ':';
}

// The error code overload keeps a failed lookup from throwing: it counts as no file.
bool stands(const std::string& p, std::string_view implied_extension) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(p, ec)) return true;
  return !implied_extension.empty() && std::filesystem::is_regular_file(p + std::string(implied_extension), ec);
}

}  // namespace

std::size_t job_folder_length(std::string_view job_path, bool windows) {
  const std::size_t cut = job_path.find_last_of(separators(windows));
  return cut == std::string_view::npos ? 0 : cut + 1;
}

// In "a.b/c" the name starts at 4 and the last dot is at 1, so the result is npos.
std::size_t name_dot(std::string_view path, bool windows, bool last) {
  const std::size_t start = job_folder_length(path, windows);
  const std::size_t dot = last ? path.rfind('.') : path.find('.', start);
  return dot == std::string_view::npos || dot < start ? std::string_view::npos : dot;
}

std::string name_from_job_folder(std::string_view name, std::string_view job_folder, std::string_view typed_folder,
                                 bool windows, std::string_view implied_extension) {
  if (job_folder.empty() || name.empty() || full_path(name, windows)) return std::string(name);
  // Beside the job or below it: the same letters after the job's folder as typed.
  if (name.size() > job_folder.size() && name.starts_with(job_folder))
    return std::string(name.substr(job_folder.size()));
  std::string typed(typed_folder);
  // An empty folder gets no separator, which would turn a relative name into one from the root.
  if (!typed.empty() && separators(windows).find(typed.back()) == std::string_view::npos)
    typed += separators(windows)[0];
  const std::string path = typed + std::string(name);
  const std::string folder = full_path(job_folder, windows) ? std::string(job_folder) : typed + std::string(job_folder);
  // A file in both places, or in neither, gets the start folder's path.
  if (!stands(path, implied_extension) && stands(folder + std::string(name), implied_extension)) return std::string(name);
  return path;
}

}  // namespace fio
