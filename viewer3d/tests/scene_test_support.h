// Shared set-up of the scene tests: a fresh frame, scene and shapes, drawing into the
// process's GL recorder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "kit/gl/gl_api.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_lists.h"

namespace kvs_test {

class Scene : public ::testing::Test {
 public:
  void SetUp() override {
    kvs::frame.reset();
    kvs::scene.reset();
    kvs::shapes.reset();
    murv::init_err_symm();
    kit::gl::bind_gl_api(nullptr);
    rec().clear();
  }
  static kit::gl::Gl_Recorder& rec() { return kit::gl::gl_recorder(); }
  // Number of lines of the dump that start with the text.
  static int count(const std::string& dump, const std::string& start) {
    std::istringstream in(dump);
    int n = 0;
    for (std::string line; std::getline(in, line);)
      if (line.rfind(start, 0) == 0) ++n;
    return n;
  }
  // The dump from the line "NewList <list> COMPILE" to its EndList.
  static std::string list_body(const std::string& dump, uint32_t list) {
    const std::string head = "NewList " + std::to_string(list) + " COMPILE\n";
    const auto b = dump.rfind(head);
    if (b == std::string::npos) return "";
    const auto e = dump.find("EndList\n", b);
    return dump.substr(b, e + 8 - b);
  }
};

// A file of the test's own in the test program's scratch folder (its working folder),
// holding the text.
inline std::string scratch_file(const std::string& name, const std::string& text) {
  const std::string path = (std::filesystem::current_path() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace kvs_test
