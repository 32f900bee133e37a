// zentova, the space-group checker: proposes the space groups whose systematic absences agree
// with a single-crystal or powder reflection list.
#include <iostream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"
#include "symmetry_tools/zentova.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    const std::vector<std::string> args(argv + 1, argv + argc);
    kit::res::start(zentova::zentova_resources(), argc, argv);
    return fio::run_main([&] { return zentova::Zentova_Main(args); }, std::cerr);
  });
}
