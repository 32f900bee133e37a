#include "runtime/job_folder.h"

#include <filesystem>
#include <system_error>

#include "runtime/os.h"

namespace fio {

namespace {

std::string_view separators(bool windows) { return windows ? "/\\" : "/"; }

bool full_path(std::string_view p, bool windows) {
  if (!p.empty() && separators(windows).find(p[0]) != std::string_view::npos) return true;
  return windows && p.size() >= 2 && p[1] == ':';
}

bool stands(const std::string& p, std::string_view implied_extension) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(p, ec)) return true;
  return !implied_extension.empty() && std::filesystem::is_regular_file(p + std::string(implied_extension), ec);
}

bool on_windows() { return os::separator() == '\\'; }

}  // namespace

std::size_t job_folder_length(std::string_view job_path, bool windows) {
  const std::size_t cut = job_path.find_last_of(separators(windows));
  return cut == std::string_view::npos ? 0 : cut + 1;
}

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
  if (!typed.empty() && separators(windows).find(typed.back()) == std::string_view::npos)
    typed += separators(windows)[0];
  const std::string path = typed + std::string(name);
  const std::string folder = full_path(job_folder, windows) ? std::string(job_folder) : typed + std::string(job_folder);
  if (!stands(path, implied_extension) && stands(folder + std::string(name), implied_extension)) return std::string(name);
  return path;
}

std::string output_in_job_folder(std::string_view name, bool windows) {
  return std::string(name.substr(job_folder_length(name, windows)));
}

std::string JobFolder::enter(const std::string& job, const std::string& typed) {
  const bool windows = on_windows();
  const std::size_t length = job_folder_length(job, windows);
  if (entered() || length == 0) return job;
  std::string from = typed;
  if (from.empty()) from = os::current_directory();
  if (from.empty()) return job;
  if (separators(windows).find(from.back()) == std::string_view::npos) from += os::separator();
  const std::string folder = job.substr(0, length);
  if (!os::change_directory(full_path(folder, windows) ? folder : from + folder)) return job;
  typed_ = from;
  folder_ = folder;
  return job.substr(length);
}

std::string JobFolder::from_job(const std::string& name) const {
  if (!entered()) return name;
  return name_from_job_folder(name, folder_, typed_, on_windows());
}

std::string JobFolder::path() const {
  if (!entered()) return {};
  return full_path(folder_, on_windows()) ? folder_ : typed_ + folder_;
}

}  // namespace fio
