// The hoskarin executable: the command line to the program's main routine; a stop or a lack of
// memory ends it with its message and status 1.
#include <iostream>
#include <string>
#include <vector>

#include "console_tools/hoskarin.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "hoskarin", "[job[.cfl | .sat]]",
    "The propagation-vector search: indexes the peaks of job.cfl (or job.sat) with propagation\n"
    "vectors and writes job.kup. Without an argument it asks for the input and output names.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::finish_program(usage, fio::run_program([&] { return hoskarin::K_Vector_Search_Main(args, std::cout, std::cin); }, std::cerr));
  });
}
