// pilvore: reduces single-crystal integrated intensities. Usage: pilvore [job-code]; with a
// code the job is read from code.red, without one the program asks for it on the console.
// Exit status 0 after a normal run, 1 after a stop.
#include <iostream>
#include <string>
#include <vector>

#include "data_reduction/pilvore.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "pilvore", "[job-code]",
    "Single-crystal data reduction: reads the job file code.red and writes the listing code.out,\n"
    "the averaged intensities code.int and the rejected reflections code.rej. Without an argument\n"
    "it asks for the job.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::finish_program(usage, fio::run_program([&] { return pilvore::Data_Reduction_Main(args, std::cout, std::cin); }, std::cerr));
  });
}
