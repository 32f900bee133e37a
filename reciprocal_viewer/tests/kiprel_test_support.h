// What the viewer's test programs share: the leak suppressions of the platform libraries and
// the rows of the cctbx and numpy reference (data/frame_reference.tsv). One test program
// includes this header once.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/front_res/window_messages.h"
#include "murvlib/tests/scratch_support.h"
#include "reciprocal_viewer/kiprel.h"

// The platform's font and display libraries keep what they allocate until the process ends:
// not leaks of the program's.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

namespace kiprel_test {

// A test with the kit started, the library's boxes bound to it, an 800 x 600 main window and
// the viewer's start values.
class Viewer_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::res::start(kiprel::kiprel_resources());
    kit::res::bind_window_messages();
    kit::res::open_main_window("Kiprel Program", 0, 800, 600);
    kiprel::Set_Viewer_Defaults();
  }
  void TearDown() override { kit::res::finish(); }
};

// A test at home in a scratch folder: HOME and the working directory are it (so the settings
// file goes to its .kvh), the viewer's state fresh; both put back and the kit ended after.
class Viewer_Home : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", scratch.dir().c_str(), 1);
    start_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch.dir());
    kiprel::viewer = kiprel::Viewer_State{};
  }
  void TearDown() override {
    kit::res::finish();
    std::filesystem::current_path(start_);
    setenv("HOME", home_.c_str(), 1);
  }

  murv_test::ScratchDir scratch{"kiprel_home"};
  std::string home_;
  std::filesystem::path start_;
};

// The reference rows of one kind ("frame", "count", "zone"), split at tabs.
inline std::vector<std::vector<std::string>> reference_rows(const std::string& kind) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/frame_reference.tsv");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::vector<std::string> f;
    for (std::string w; std::getline(s, w, '\t');) f.push_back(w);
    if (!f.empty() && f[0] == kind) rows.push_back(f);
  }
  return rows;
}

}  // namespace kiprel_test
