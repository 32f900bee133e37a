// Where a test program finds the files committed beside it.
//
// The build names each test's data folder relative to the source root
// (KV_TEST_DATA, KV_SOURCE_DIR expand to calls of these functions), so a test's
// objects do not depend on where the checkout lies and compile once, through the
// compiler cache, for every checkout. The root is found when first asked for:
// KV_SOURCE_ROOT when it is set (CTest sets it), else the nearest folder above
// the test program that holds cmake/korvalin.cmake. Force-included into every
// test program by kv_add_test_files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kv_test_paths {

inline const std::string& source_root() {
  static const std::string root = [] {
    if (const char* env = std::getenv("KV_SOURCE_ROOT"); env != nullptr && *env != '\0') return std::string(env);
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    for (fs::path d = exe.parent_path(); !d.empty(); d = d.parent_path()) {
      if (fs::exists(d / "cmake" / "korvalin.cmake", ec)) return d.string();
      if (d == d.root_path()) break;
    }
    std::fprintf(stderr, "test data: the source root was not found above %s; set KV_SOURCE_ROOT\n",
                 exe.string().c_str());
    return std::string(".");
  }();
  return root;
}

// A folder or file given relative to the source root.
inline std::string under_root(const char* relative) { return source_root() + "/" + relative; }

}  // namespace kv_test_paths
