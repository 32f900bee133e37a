// kv_studio, the 3-D structure viewer: a scene file (.kvs) or a CFL file named on the
// command line, drawn with OpenGL, turned, zoomed and shifted with the mouse, edited through
// its menus and dialogs and saved back.
#include <iostream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"
#include "viewer3d/kv_studio.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    const std::vector<std::string> args(argv + 1, argv + argc);
    kit::res::start(kvs::kv_studio_resources(), argc, argv);
    return fio::run_main([&] { return kvs::Structure_Viewer_Main(args); }, std::cerr);
  });
}
