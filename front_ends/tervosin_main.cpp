// tervosin, the bond-valence front end: edits a quendale job, runs quendale on it and shows
// what it wrote.
#include <iostream>
#include <string>
#include <vector>

#include "front_ends/tervosin.h"
#include "kit/front_res/front_res.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"

int main(int argc, char** argv) {
  return fio::program_entry([&] {
    kit::res::start(tervosin::tervosin_resources(), argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::run_main([&] { return tervosin::Bond_Valence_Gui_Main(args); }, std::cerr);
  });
}
