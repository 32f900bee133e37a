// Where a test program finds the files committed beside it.
//
// The build names each test's data folder relative to the source root
// (KV_TEST_DATA, KV_SOURCE_DIR expand to calls of these functions), so a test's
// objects do not depend on where the checkout lies and compile once, through the
// compiler cache, for every checkout. The root is found when first asked for:
// KV_SOURCE_ROOT when it is set (CTest sets it for the tests), else the nearest
// folder above the test program that holds cmake/korvalin.cmake, else the source
// folder the build's own CMakeCache.txt names (a build outside the checkout, whose
// tests CTest lists before it runs them, without KV_SOURCE_ROOT). Force-included
// into every test program by kv_add_test_files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace kv_test_paths {

// The source folder a build's CMakeCache.txt names (CMAKE_HOME_DIRECTORY), or "".
inline std::string cached_source_folder(const std::filesystem::path& cache) {
  std::ifstream in(cache);
  constexpr std::string_view key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(key)) return line.substr(key.size());
  }
  return "";
}

inline bool is_source_root(const std::filesystem::path& d) {
  std::error_code ec;
  return !d.empty() && std::filesystem::exists(d / "cmake" / "korvalin.cmake", ec);
}

inline const std::string& source_root() {
  static const std::string root = [] {
    if (const char* env = std::getenv("KV_SOURCE_ROOT"); env != nullptr && *env != '\0') return std::string(env);
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // The folders from the program's own up to the file system's root.
    auto each_folder_above = [&](auto found) -> std::string {
      for (fs::path d = exe.parent_path(); !d.empty(); d = d.parent_path()) {
        if (std::string r = found(d); !r.empty()) return r;
        if (d == d.root_path()) break;
      }
      return "";
    };
    std::string r = each_folder_above([](const fs::path& d) { return is_source_root(d) ? d.string() : ""; });
    if (r.empty())
      r = each_folder_above([](const fs::path& d) {
        std::error_code e;
        if (!fs::is_regular_file(d / "CMakeCache.txt", e)) return std::string();
        const std::string named = cached_source_folder(d / "CMakeCache.txt");
        return is_source_root(named) ? named : std::string();
      });
    if (!r.empty()) return r;
    std::fprintf(stderr,
                 "test data: the source root was not found above %s, nor named by its build; set KV_SOURCE_ROOT\n",
                 exe.string().c_str());
    return std::string(".");
  }();
  return root;
}

// A folder or file given relative to the source root.
inline std::string under_root(const char* relative) { return source_root() + "/" + relative; }

}  // namespace kv_test_paths
