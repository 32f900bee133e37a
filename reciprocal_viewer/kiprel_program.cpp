// kiprel, the reciprocal-space viewer: sections of the reciprocal lattice with observed or
// calculated intensities, and a rotatable three-dimensional view of measured reflections.
#include <iostream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "reciprocal_viewer/kiprel.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    const std::vector<std::string> args(argv + 1, argv + argc);
    kit::res::start(kiprel::kiprel_resources(), argc, argv);
    return fio::run_main([&] { return kiprel::Reciprocal_Viewer_Main(args); }, std::cerr);
  });
}
