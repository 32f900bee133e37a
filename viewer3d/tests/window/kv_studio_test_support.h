// The viewer under a script on the offscreen platform: a fresh scene, the program started on
// a file (or none), user actions played and served by the program's own event handling, and
// the GL calls recorded (the offscreen platform has no GL).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "kit/gl/gl_api.h"
#include "murvlib/murv_crystallographic_symmetry.h"
#include "murvlib/tests/scratch_support.h"
#include "viewer3d/kv_studio.h"
#include "viewer3d/scene_file.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_lists.h"
#include "viewer3d/scene_polyhedra.h"

// The platform's libraries keep caches until the process ends (one test program per file).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n"
         "leak:libGLX_mesa.so\nleak:libLLVM\nleak:swrast_dri.so\nleak:libgallium\nleak:libEGL_mesa.so\n"
         "leak:libGLdispatch.so\nleak:libGLX.so\n";
}

namespace kvs_test {

namespace res = kit::res;

inline std::string data_file(const std::string& name) { return (std::filesystem::path(KV_TEST_DATA) / name).string(); }

class Viewer : public ::testing::Test {
 public:
  void SetUp() override {
    // Open and Save change to the chosen file's folder, which a test may remove.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    kvs::frame.reset();
    kvs::scene.reset();
    kvs::shapes.reset();
    kvs::polyhedra = kvs::Scene_Polyhedra_State{};
    kvs::scene_reader.reset();
    kvs::scene_writer.reset();
    murv::init_err_symm();
    kit::gl::bind_gl_api(nullptr);
    kit::gl::gl_recorder().clear();
    res::start(kvs::kv_studio_resources());
  }
  void TearDown() override {
    if (res::script_finished()) res::close_main_window();
    res::finish();
    kit::gl::bind_gl_api(nullptr);
  }
  void restart() {
    TearDown();
    SetUp();
  }
  // The start-up on the arguments (the splash is instant under a script).
  void start(const std::vector<std::string>& args = {}) {
    res::play_script("");
    kvs::Viewer_Start_Up(args);
  }
  // Plays the user's steps and serves every message they cause; false once the program ended.
  bool act(const std::string& script) {
    res::play_script(script);
    while (!res::script_finished()) {
      // As the loop takes its messages: continuous reading peeks, and each step comes after a
      // pass that found nothing (a "wait" step is one more such pass).
      kit::Message m;
      if (kvs::viewer.continuous) {
        if (!res::peek_message(m)) m = kit::Message{};
      } else {
        m = res::wait_message();
      }
      if (!kvs::Viewer_Event(m)) return false;
    }
    kit::Message m;
    while (res::poll_message(m))
      if (!kvs::Viewer_Event(m)) return false;
    return true;
  }
  static kit::gl::Gl_Recorder& rec() { return kit::gl::gl_recorder(); }
  static int count(const std::string& dump, const std::string& start) {
    std::istringstream in(dump);
    int n = 0;
    for (std::string line; std::getline(in, line);)
      if (line.rfind(start, 0) == 0) ++n;
    return n;
  }
  static std::string field_text(int32_t dialog, int32_t field) {
    res::select_dialog(dialog);
    return res::get_text(field);
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The scene as a scene file would hold it.
  static std::string scene_lines() {
    std::ostringstream out;
    kvs::write_scene_lines(out, kvs::mouse.view);
    return out.str();
  }
  static std::vector<std::string> log_of(const std::string& kind) { return res::log().of(kind); }
  // The position of the first log line that starts with `text`, or -1.
  static int log_index(const std::string& text, int from = 0) {
    const auto& lines = res::log().lines();
    for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i)
      if (lines[i].rfind(text, 0) == 0) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace kvs_test
