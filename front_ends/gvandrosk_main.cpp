// gvandrosk, the representation-analysis front end: edits a vandrosk job, runs vandrosk on it and shows
// what it wrote.
#include <iostream>
#include <string>
#include <vector>

#include "front_ends/gvandrosk.h"
#include "kit/front_res/front_res.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    kit::res::start(gvandrosk::gvandrosk_resources(), argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::run_main([&] { return gvandrosk::Repr_Analysis_Gui_Main(args); }, std::cerr);
  });
}
