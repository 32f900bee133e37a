// kiprel, the reciprocal-space viewer: sections of the reciprocal lattice with observed or
// calculated intensities, and a rotatable three-dimensional view of measured reflections.
#include <iostream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "reciprocal_viewer/kiprel.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "kiprel", "[folder/file]",
    "The reciprocal-space viewer: sections of the reciprocal lattice with observed or calculated\n"
    "intensities, and a rotatable three-dimensional view of measured reflections.\n"
    "Of the argument only its folder is used: kiprel starts in that folder, where its file\n"
    "dialogs open. The file itself is not read: open it with File > Open.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    const std::vector<std::string> args(argv + 1, argv + argc);
    kit::res::start(kiprel::kiprel_resources(), argc, argv);
    return fio::finish_program(usage, fio::run_main([&] { return kiprel::Reciprocal_Viewer_Main(args); }, std::cerr));
  });
}
