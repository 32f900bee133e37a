// The main of every test program: the tests run in a scratch folder of the program's own,
// made empty under the system's temporary folder before the first test and removed with
// everything in it after the last, so that a file a test writes by a relative name (a
// picture, a program's listing, a rendering) never lands in the folder the tests were
// started from, nor in the build or source tree.
//
// The program also gets a home of its own beside that folder (not in it: a test may look at
// what its working folder holds): HOME and the XDG folders for settings, caches, data, state
// and the runtime files (mode 0700, as the toolkits ask) are fresh, empty folders, removed
// with the rest. A test, and every program it starts, then neither writes into the user's
// home (a file dialog's history, a font cache) nor reads the user's settings, which could
// change its result. A test that needs a HOME of its own still sets one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// An empty folder made under the temporary folder, named after `stem`; empty when it cannot
// be made (said on standard error).
fs::path fresh_folder(const char* stem) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / stem).string() + "_XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::cerr << "no scratch folder for the tests: " << pattern << '\n';
    return {};
  }
  return pattern;
}

// HOME and the XDG folders in `home`, each made empty there; whether all were made.
bool use_own_home(const fs::path& home) {
  struct Folder {
    const char* variable;
    const char* name;
  };
  static constexpr Folder folders[] = {{"HOME", "home"},
                                       {"XDG_CONFIG_HOME", "config"},
                                       {"XDG_CACHE_HOME", "cache"},
                                       {"XDG_DATA_HOME", "data"},
                                       {"XDG_STATE_HOME", "state"},
                                       {"XDG_RUNTIME_DIR", "runtime"}};
  for (const Folder& f : folders) {
    const fs::path dir = home / f.name;
    std::error_code ec;
    fs::create_directory(dir, ec);
    // The runtime folder is the user's alone: Qt refuses one that others may read.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec || setenv(f.variable, dir.c_str(), 1) != 0) {
      std::cerr << "no folder " << dir.string() << " for " << f.variable << '\n';
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::error_code ec;
  const fs::path started_in = fs::current_path(ec);
  const fs::path home = fresh_folder("kv_home");
  if (home.empty() || !use_own_home(home)) {
    if (!home.empty()) fs::remove_all(home, ec);
    return 1;
  }
  const fs::path scratch = fresh_folder("kv_tests");
  if (scratch.empty()) {
    fs::remove_all(home, ec);
    return 1;
  }
  fs::current_path(scratch, ec);
  const int status = RUN_ALL_TESTS();
  fs::current_path(started_in, ec);
  fs::remove_all(scratch, ec);
  fs::remove_all(home, ec);
  return status;
}
