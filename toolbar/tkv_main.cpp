// tkv, the launcher toolbar of the suite: starts its programs on the current job.
#include <iostream>
#include <string>
#include <vector>

#include "kit/front_res/front_res.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"
#include "toolbar/tkv_window.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    kit::res::start(tkv::tkv_resources(), argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::run_main([&] { return tkv::Toolbar_Main(args); }, std::cerr);
  });
}
