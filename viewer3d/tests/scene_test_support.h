// Shared set-up of the scene tests: a fresh frame, scene and shapes, drawing into the
// process's GL recorder.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

}  // namespace kvs_test
