// tervosin, the bond-valence front end: edits a quendale job, runs quendale on it and shows
// what it wrote.
#include <iostream>
#include <string>
#include <vector>

#include "front_ends/tervosin.h"
#include "kit/front_res/front_res.h"
#include "runtime/errors.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "tervosin", "[[dir/]code.cfl]",
    "The bond-valence front end: edits a quendale job, runs quendale on it and shows what it wrote.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    kit::res::start(tervosin::tervosin_resources(), argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::finish_program(usage, fio::run_main([&] { return tervosin::Bond_Valence_Gui_Main(args); }, std::cerr));
  });
}
