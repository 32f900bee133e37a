// nelvin, the windowed companion of orvast: edits a Fourier job, runs orvast on it and shows
// the map it writes. One optional argument: a control file (run at once) or a map.
#include <iostream>
#include <string>
#include <vector>

#include "density_maps/nelvin_window.h"
#include "kit/front_res/front_res.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    kit::res::start(nelvin::nelvin_resources(), argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::run_main([&] { return nelvin::Fourier_Gui_Main(args); }, std::cerr);
  });
}
