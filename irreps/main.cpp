// vandrosk: representation analysis of magnetic and displacive structures. A stop or a lack of
// memory ends the run with its message and status 1.
#include <iostream>
#include <string>
#include <vector>

#include "irreps/vandrosk.h"
#include "runtime/program_main.h"
#include "runtime/program_options.h"

namespace {

constexpr fio::ProgramUsage usage{
    "vandrosk", "[code | file.smb]",
    "Representation analysis of magnetic and displacive structures: reads code.cfl (or code.smb, or\n"
    "the file named) and writes the listing code.bsr and the basis functions code.kv. Without an\n"
    "argument it asks for the code.\n"};

}  // namespace

int main(int argc, char** argv) {
  return fio::program_entry(usage, argc, argv, [&] {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return fio::finish_program(usage, fio::run_program([&] { return vdk::Repr_Analysis_Main(args, std::cout, std::cin); }, std::cerr));
  });
}
