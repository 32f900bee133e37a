// A job folder deeper than a user's usual one, for the tests that run a program on its files
// there: more than 300 characters of path under a scratch folder, made of names no longer
// than a file system allows for one name. The programs must find and write their files in it
// whatever width their own fields once had.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace murv_test {

// Makes <base>/job_folder_of_a_long_name_.../... until the whole path holds at least
// min_length characters, and gives it.
inline std::filesystem::path make_long_job_folder(const std::filesystem::path& base, std::size_t min_length = 300) {
  std::filesystem::path dir = base;
  const std::string piece = "job_folder_of_a_long_name_" + std::string(74, 'x');
  for (int i = 1; dir.string().size() < min_length; ++i) dir /= piece + std::to_string(i);
  std::filesystem::create_directories(dir);
  return dir;
}

// Every file under base, as paths relative to it (what a run left anywhere in the scratch).
inline std::vector<std::string> files_under(const std::filesystem::path& base) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(base))
    if (!e.is_directory()) out.push_back(std::filesystem::relative(e.path(), base).string());
  return out;
}

}  // namespace murv_test
